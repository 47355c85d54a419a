/*
 * Holds the program behind a modal dialog until a name and password pass the login's own check.
 * cmdUnlock_Click reads both fields, and a pass sets m_unlocked and accepts the dialog. Until then
 * closeEvent turns each close away. The name may be that of another operator than the one logged
 * in; unlocking leaves gUserId as it was.
 */
#include "shell/frmLockSys.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/PasswordHash.h"
#include "core/TextRules.h"
#include "platform/Ui.h"
#include "shell/OperatorFields.h"
#include "shell/frmLogin.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QString LockSysText(const char *key) { return LangText(QStringLiteral("frmLockSys"), QString::fromLatin1(key)); }
} // namespace

bool OperatorMayUnlock(const QString &name, const QString &password)
{
    // A stopped operator, or one who never set a password, cannot unlock.
    return CheckLogin(name, password) == LoginResult::Ok;
}

frmLockSys::frmLockSys(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLockSys"));
    setModal(true);
    auto *grid = new QGridLayout(this);
    auto *tip = new QLabel(LockSysText("Tip1"), this);
    tip->setObjectName(QStringLiteral("Label3"));
    auto *unlock = new QPushButton(LockSysText("Unlock"), this);
    unlock->setObjectName(QStringLiteral("cmdUnlock"));
    unlock->setDefault(true);
    grid->addWidget(tip, 0, 0, 1, 2);
    const OperatorFields fields = OperatorFields::AddTo(grid, 1, QStringLiteral("frmLockSys"), this);
    m_user = fields.user;
    m_password = fields.password;
    grid->addWidget(unlock, 3, 1);
    connect(unlock, &QPushButton::clicked, this, &frmLockSys::cmdUnlock_Click);

    // The logged-in operator's name is offered, yet it can be overtyped.
    m_user->setEditText(gUserId);
}

void frmLockSys::cmdUnlock_Click()
{
    const QString name = EnteredName(m_user);
    const QString password = EnteredPassword(m_password);
    // Wrong password, stopped operator, missing password and a failed query all give the same
    // message, and the dialog stays open for another try.
    if (!OperatorMayUnlock(name, password)) {
        Ui::MsgBox(LockSysText("ErrTip1"), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        return;
    }
    // The flag is set before accept(), because closeEvent refuses a close that reaches it while
    // the flag is still false.
    m_unlocked = true;
    accept();
}

void frmLockSys::closeEvent(QCloseEvent *event)
{
    if (m_unlocked)
        event->accept();
    else
        event->ignore();
}
