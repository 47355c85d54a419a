/*
 * Checks an operator's name and password, loads that operator's state into the global variables
 * and opens the main window. cmdOK_Click drives it: CheckLogin judges the entry, a first password
 * is chosen where none is stored, ApplyLogin fills the globals, and then frmMDI is built from
 * them. That order matters, as the main window's constructor reads the rights and the user name.
 * ShowLogin keeps a single current login window through a guarded pointer.
 */
#include "shell/frmLogin.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/PasswordHash.h"
#include "core/Rights.h"
#include "core/Settings.h"
#include "core/TextRules.h"
#include "platform/Ui.h"
#include "shell/OperatorFields.h"
#include "shell/ShellHooks.h"
#include "shell/frmMDI.h"
#include "shell/frmUserPassword.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
QString LoginText(const char *key) { return LangText(QStringLiteral("frmLogin"), QString::fromLatin1(key)); }

// The QPointer turns null by itself when the login window is deleted, so Current() gives nullptr
// after that and not a dangling pointer.
QPointer<frmLogin> &CurrentLogin()
{
    static QPointer<frmLogin> login;
    return login;
}
} // namespace

// Compares the typed password with the stored hash and looks at the stop flag last, so a stopped
// operator who mistypes is told of a wrong password, not of the stop. The frmLockSys dialog uses
// the same function and lets in the Ok result alone.
LoginResult CheckLogin(const QString &name, const QString &password)
{
    Recordset rs = ExecuteSql(QStringLiteral("select cPassword,isStop from Users where cUserName=?"), {name}, true);
    if (!rs.IsOpen())
        return LoginResult::Failed;
    if (rs.Eof()) {
        SpendPasswordCheck(password); // refused as slowly as a known name, so names cannot be probed
        return LoginResult::WrongPassword; // an unknown name reads like a wrong password
    }
    const QString stored = rs.Text(QStringLiteral("cPassword"));
    const bool stopped = Val(rs.Text(QStringLiteral("isStop"))) != 0;
    // With no stored hash there is nothing to verify, so the stop flag alone decides between
    // Stopped and NeedsPassword.
    if (stored.isEmpty())
        return stopped ? LoginResult::Stopped : LoginResult::NeedsPassword;
    if (!VerifyPassword(password, stored))
        return LoginResult::WrongPassword;
    return stopped ? LoginResult::Stopped : LoginResult::Ok;
}

// Called after CheckLogin has accepted the name, or after a first password was set; it checks no
// password itself.
bool ApplyLogin(const QString &name)
{
    Recordset rs = ExecuteSql(QStringLiteral("select PowerDetail,DepartDetail,DoorDetail from Users where cUserName=?"),
                              {name});
    if (!rs.IsOpen() || rs.Eof())
        return false;
    rs.MoveLast();
    // The old state is cleared after the row was found and before the new values go in: a failed
    // lookup leaves the globals as they were, and a successful one carries nothing over from the
    // operator before.
    ClearLoginState();
    gUserId = name;
    gUserRights = rs.Text(QStringLiteral("PowerDetail"));
    gUserDeparts = rs.Text(QStringLiteral("DepartDetail"));
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    gUserDoors = rs.Text(QStringLiteral("DoorDetail"));
    gDoorFilter = BuildDoorFilter(gUserDoors);
    gTcpPwdEnabled = SwitchOn(ReadSetting(QStringLiteral("TCPPwd"), QStringLiteral("Display")));
    gTcpPassword.clear();
    // The communication-password table comes with the controller settings; without it there is none.
    Recordset pwd = ExecuteSql(QStringLiteral("select * from MJ_TcpMacPwd"), true);
    // If the table holds several rows, the last one supplies the password; if it holds none, the
    // text cleared above stays empty.
    if (pwd.IsOpen() && !pwd.Eof()) {
        pwd.MoveLast();
        gTcpPassword = pwd.Text(QStringLiteral("vTcpPassword"));
    }
    gIdCardCaptions.clear();
    // The list is filled from Tip1 to Tip18 in order, so caption number n sits at index n - 1.
    for (int i = 1; i <= 18; ++i)
        gIdCardCaptions << LangText(QStringLiteral("mdlOCR"), QStringLiteral("Tip%1").arg(i));
    WriteSetting(QStringLiteral("Database"), QStringLiteral("LastLoginID"), name);
    return true;
}

frmLogin::frmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(LoginText("Caption"));
    auto *grid = new QGridLayout(this);
    auto *title = new QLabel(gCompanyName, this);
    title->setObjectName(QStringLiteral("lblTitle"));
    // A long company name wraps instead of widening the dialog.
    title->setWordWrap(true);
    auto *ok = new QPushButton(LoginText("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(LoginText("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    grid->addWidget(title, 0, 0, 1, 2);
    const OperatorFields fields = OperatorFields::AddTo(grid, 1, QStringLiteral("frmLogin"), this);
    m_user = fields.user;
    m_password = fields.password;
    grid->addWidget(ok, 3, 0);
    grid->addWidget(cancel, 3, 1);
    connect(ok, &QPushButton::clicked, this, &frmLogin::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &frmLogin::cmdCancel_Click);

    // The last name is offered only where this database holds it: another database's operator
    // would only be refused.
    const QString last = ReadSetting(QStringLiteral("Database"), QStringLiteral("LastLoginID"));
    // These match flags ask for the whole text with the same case, so a name that merely begins
    // like an entry is not offered.
    m_user->setEditText(m_user->findText(last, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0 ? last : QString());
    // Typing starts in the fields, and Tab walks them before the buttons made ahead of them.
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, ok);
    setTabOrder(ok, cancel);
    // With a name already offered, the operator can type the password at once.
    if (m_user->currentText().isEmpty())
        m_user->setFocus();
    else
        m_password->setFocus();
}

// An earlier login window is closed before the pointer moves to the new one. The new window
// deletes itself on close, so nobody has to keep or free it.
void frmLogin::ShowLogin()
{
    if (CurrentLogin())
        CurrentLogin()->close();
    CurrentLogin() = new frmLogin;
    CurrentLogin()->show();
}

frmLogin *frmLogin::Current() { return CurrentLogin(); }

// Ok, and a first password that was accepted, leave the switch and go on to ApplyLogin. The other
// results return and leave the dialog open for another try.
void frmLogin::cmdOK_Click()
{
    const QString name = EnteredName(m_user);
    switch (CheckLogin(name, EnteredPassword(m_password))) {
    case LoginResult::Ok:
        break;
    case LoginResult::NeedsPassword: {
        // No built-in password exists: an operator without one chooses it before going on.
        frmUserPassword first(name, frmUserPassword::Mode::FirstPassword, this);
        if (Ui::RunModal(&first) != QDialog::Accepted)
            return;
        break;
    }
    case LoginResult::Stopped:
        Ui::MsgBox(LoginText("ErrTip2"), ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    case LoginResult::WrongPassword:
        Ui::MsgBox(LoginText("ErrTip1"), ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        // The refused password is selected, so the next typing replaces it.
        m_password->selectAll();
        m_password->setFocus();
        return;
    case LoginResult::Failed:
        return;
    }
    if (!ApplyLogin(name))
        return;
    m_done = true;
    // The window deletes itself only once control is back in the event loop, so the lines after
    // close() may still use this object.
    close();
    auto *main = new frmMDI;
    main->show();
    WriteLog(LoginText("Caption"));
}

// QDialog answers Esc with reject(), which would hide the window without calling programEnded, so
// Esc is caught here first. Esc with a modifier and all other keys go to QDialog.
void frmLogin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmLogin::cmdCancel_Click()
{
    close();
    if (ShellHooks().programEnded)
        ShellHooks().programEnded();
}
