// Switches every controller between the 26-bit and the 34-bit card protocol ("0F"), stores the
// choice and starts the program again, since the protocol is read only at start-up.
#pragma once

#include "controllers/ControllerExchange.h"

#include <QDialog>
#include <QString>

class CoolGrid;
class QLabel;
class QPushButton;
class QRadioButton;

class frmSetCardProtocol : public QDialog {
    Q_OBJECT
public:
    explicit frmSetCardProtocol(QWidget *parent = nullptr);

    Q_INVOKABLE void LoadData();
    // The OK button: send to every listed controller, store, restart.
    Q_INVOKABLE void SendCardProtocol();
    Q_INVOKABLE void cmdCancel_Click();

    ControllerExchange &Exchange() { return m_exchange; }

private:
    void FormatGrids();
    QString Text(const QString &key) const;

    QRadioButton *optSetCardProtocol_0, *optSetCardProtocol_1;
    CoolGrid *m_list;    // "CoolGrid": the controllers
    CoolGrid *m_results; // "CoolGrid1": one row per controller sent
    QLabel *Label1;
    QPushButton *cmdOK, *cmdCancel;
    ControllerExchange m_exchange;
    bool m_sending = false;
};
