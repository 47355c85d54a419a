// The communication password of the network controllers: typed twice, stored (six digits, "0"
// appended), made the shared one, and handed back in ReturnValue when the switch TCPPwd is on.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class frmUpdateMacPwd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ReturnValue MEMBER ReturnValue)
public:
    explicit frmUpdateMacPwd(QWidget *parent = nullptr);

    QString ReturnValue;
    QLineEdit *txtPassword, *txtAPassword;
    QLabel *Label3, *Label4;
    QPushButton *cmdOK, *cmdCancel;

    void cmdOK_Click();
};
