// The duress password of one controller: typed twice, sent with "23" and stored once the
// controller has taken it. The password reaches no log line and no error report.
#pragma once

#include "controllers/ControllerExchange.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class frmBJChangPassword : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString MacId MEMBER MacId)
public:
    explicit frmBJChangPassword(QWidget *parent = nullptr);

    QString MacId;
    void cmdOK_Click();
    ControllerExchange &Exchange() { return m_exchange; }

private:
    QString Text(const QString &key) const;

    ControllerExchange m_exchange;
    QLabel *Label4, *Label3;
    QLineEdit *txtPassword, *txtAPassword;
    QPushButton *cmdOK, *cmdCancel;
};

// A duress password as typed: one to six plain digits, not all zero; completed with "0" at its
// end to six digits. Empty when the text is no such password.
QString DuressPasswordOf(const QString &typed);
