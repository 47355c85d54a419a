// The login: operator name (the last one offered) and password. A good login sets the operator's
// rights, visible departments and doors and the rest of the login state, then opens the main window.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

enum class LoginResult { Ok, WrongPassword, Stopped, NeedsPassword, Failed };

// Checks a name and password against Users. NeedsPassword: the operator has no password yet.
LoginResult CheckLogin(const QString &name, const QString &password);
// Sets the login state of `name` (rights, departments, doors, filters, the communication
// password, identity-card captions) and writes Database/LastLoginID. False when the row is gone.
bool ApplyLogin(const QString &name);

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);
    // Shows the login window (not modal); the start-up road ends here.
    static void ShowLogin();
    static frmLogin *Current();

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    // Esc is the Cancel button: it ends the program like Cancel does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QComboBox *m_user;
    QLineEdit *m_password;
    bool m_done = false;
};
