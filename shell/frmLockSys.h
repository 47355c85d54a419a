// The lock screen: borderless, modal, closed only by a name and password that unlock.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

class frmLockSys : public QDialog {
    Q_OBJECT
public:
    explicit frmLockSys(QWidget *parent = nullptr);
    void cmdUnlock_Click();

protected:
    void reject() override {}                    // Esc does not unlock
    void closeEvent(QCloseEvent *event) override; // nor does closing the window

private:
    QComboBox *m_user;
    QLineEdit *m_password;
    bool m_unlocked = false;
};

// Whether `name` and `password` (as EnteredName / EnteredPassword give them, the login's rules)
// name an operator who may unlock: the password matches the stored hash and the operator is not stopped.
bool OperatorMayUnlock(const QString &name, const QString &password);
