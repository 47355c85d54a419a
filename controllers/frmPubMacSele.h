// The controller picker with actions: restart ("10") or initialise ("1F") the chosen controller,
// or hand it to the interlock or "Return" window. Mode ("MacReStart", "MacInit", "Locks",
// "Return") is set before the window is shown; setting it loads the list.
#pragma once

#include "controllers/ControllerExchange.h"
#include "core/Recordset.h"

#include <QDialog>
#include <QString>

class CoolGrid;
class QPlainTextEdit;
class QPushButton;

class frmPubMacSele : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode READ Mode WRITE SetMode)
public:
    explicit frmPubMacSele(QWidget *parent = nullptr);

    QString Mode() const { return m_mode; }
    void SetMode(const QString &mode);

    Q_INVOKABLE void LoadData();
    void cmdOK_Click();

    CoolGrid *Grid() const { return m_grid; }
    ControllerExchange &Exchange() { return m_exchange; }

protected:
    void done(int result) override;

private:
    void Form_Load();
    void FormatGrid();
    void HandOver(const QString &window, const QString &titleKey);
    void SendAction(bool initialise);
    QString Text(const QString &key) const;

    QString m_mode;
    QString m_listSql;
    CoolGrid *m_grid;
    QPlainTextEdit *Text1;
    QPushButton *cmdOK, *cmdCancel;
    Recordset m_data;
    ControllerExchange m_exchange;
};
