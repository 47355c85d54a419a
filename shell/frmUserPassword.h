// The operator's password: a change (old password asked) or the first password of an operator who
// has none yet (asked at login).
#pragma once

#include <QDialog>

class QLineEdit;
class QLabel;

class frmUserPassword : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Change, FirstPassword };
    frmUserPassword(const QString &userName, Mode mode, QWidget *parent = nullptr);
    void cmdOK_Click();

private:
    QString m_user;
    Mode m_mode;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
};
