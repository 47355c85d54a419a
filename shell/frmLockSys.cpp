#include "shell/frmLockSys.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/PasswordHash.h"
#include "core/TextRules.h"
#include "platform/Ui.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QString T(const char *key) { return LangText(QStringLiteral("frmLockSys"), QString::fromLatin1(key)); }
} // namespace

bool OperatorMayUnlock(const QString &name, const QString &password)
{
    Recordset rs = ExecuteSql(QStringLiteral("select cPassword,isStop from Users where cUserName=?"), {name}, true);
    if (!rs.IsOpen() || rs.Eof())
        return false;
    // A stopped operator, or one who never set a password, cannot unlock.
    if (Val(rs.Text(QStringLiteral("isStop"))) != 0)
        return false;
    return VerifyPassword(password, rs.Text(QStringLiteral("cPassword")));
}

frmLockSys::frmLockSys(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLockSys"));
    setModal(true);
    auto *grid = new QGridLayout(this);
    auto *tip = new QLabel(T("Tip1"), this);
    tip->setObjectName(QStringLiteral("Label3"));
    auto *l1 = new QLabel(T("UserName"), this);
    l1->setObjectName(QStringLiteral("Label1"));
    auto *l2 = new QLabel(T("Pwd"), this);
    l2->setObjectName(QStringLiteral("Label2"));
    m_user = new QComboBox(this);
    m_user->setObjectName(QStringLiteral("cmbUserName"));
    m_user->setEditable(true);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *unlock = new QPushButton(T("Unlock"), this);
    unlock->setObjectName(QStringLiteral("cmdUnlock"));
    unlock->setDefault(true);
    grid->addWidget(tip, 0, 0, 1, 2);
    grid->addWidget(l1, 1, 0);
    grid->addWidget(m_user, 1, 1);
    grid->addWidget(l2, 2, 0);
    grid->addWidget(m_password, 2, 1);
    grid->addWidget(unlock, 3, 1);
    connect(unlock, &QPushButton::clicked, this, &frmLockSys::cmdUnlock_Click);

    Recordset rs = ExecuteSql(QStringLiteral("select cUserName from Users"), true);
    if (rs.IsOpen())
        for (; !rs.Eof(); rs.MoveNext())
            m_user->addItem(rs.Text(0));
    m_user->setEditText(gUserId);
}

void frmLockSys::cmdUnlock_Click()
{
    const QString name = m_user->currentText().trimmed();
    const QString password = m_password->text().trimmed();
    if (!OperatorMayUnlock(name, password)) {
        Ui::MsgBox(T("ErrTip1"), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        return;
    }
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
