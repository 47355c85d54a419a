#include "shell/frmUserPassword.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/LangText.h"
#include "core/Globals.h"
#include "core/PasswordHash.h"
#include "platform/Ui.h"
#include "shell/OperatorFields.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QString UserPasswordText(const char *key) { return LangText(QStringLiteral("frmUserPassword"), QString::fromLatin1(key)); }
} // namespace

frmUserPassword::frmUserPassword(const QString &userName, Mode mode, QWidget *parent)
    : QDialog(parent), m_user(userName), m_mode(mode)
{
    setObjectName(QStringLiteral("frmUserPassword"));
    setWindowTitle(UserPasswordText("Caption"));
    auto *grid = new QGridLayout(this);
    auto addRow = [&](int row, const char *labelKey, const char *name) {
        auto *label = new QLabel(UserPasswordText(labelKey), this);
        label->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name).mid(3));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setEchoMode(QLineEdit::Password);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    auto *tip = new QLabel(mode == Mode::FirstPassword ? UserPasswordText("FirstTip") : QString(), this);
    tip->setObjectName(QStringLiteral("lblTip"));
    tip->setWordWrap(true);
    grid->addWidget(tip, 0, 0, 1, 2);
    auto *user = new QLabel(UserPasswordText("UserName") + QStringLiteral(" ") + userName, this);
    user->setObjectName(QStringLiteral("lblUser"));
    grid->addWidget(user, 1, 0, 1, 2);
    m_old = addRow(2, "OldPwd", "txtOldPwd");
    m_new = addRow(3, "NewPwd", "txtNewPwd");
    m_confirm = addRow(4, "ConfirmPwd", "txtConfirmPwd");
    if (mode == Mode::FirstPassword) {
        m_old->hide();
        grid->itemAtPosition(2, 0)->widget()->hide();
    }
    auto *ok = new QPushButton(UserPasswordText("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(UserPasswordText("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    grid->addWidget(ok, 5, 0);
    grid->addWidget(cancel, 5, 1);
    connect(ok, &QPushButton::clicked, this, &frmUserPassword::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmUserPassword::cmdOK_Click()
{
    if (m_mode == Mode::Change) {
        Recordset rs = ExecuteSql(QStringLiteral("select cPassword from Users where cUserName=?"), {m_user}, true);
        if (!rs.IsOpen() || rs.Eof() || !VerifyPassword(EnteredPassword(m_old), rs.Text(0))) {
            Ui::MsgBox(UserPasswordText("ErrTip1"), ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
            m_old->setFocus();
            return;
        }
    }
    if (m_new->text().isEmpty()) {
        Ui::MsgBox(UserPasswordText("ErrTip3"), ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        m_new->setFocus();
        return;
    }
    if (RefuseOuterBlanks(m_new->text(), this)) {
        m_new->setFocus();
        return;
    }
    if (m_new->text() != m_confirm->text()) {
        Ui::MsgBox(UserPasswordText("ErrTip2"), ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        m_confirm->setFocus();
        return;
    }
    const QString hash = HashPassword(m_new->text());
    if (hash.isEmpty()) { // the old password stays rather than one that could not be hashed
        ShowErrorMessage(QStringLiteral("frmUserPassword"), QStringLiteral("cmdOK_Click"), QStringLiteral("The password could not be hashed."));
        return;
    }
    ExecuteSql(QStringLiteral("update Users set cPassword=? where cUserName=?"), {hash, m_user});
    if (!gLastSqlOk)
        return; // the failure was shown; the old password stays
    Ui::MsgBox(UserPasswordText("SaveOk"), LangText(QStringLiteral("Public"), QStringLiteral("Success")), Ui::Icon::Information,
               Ui::Buttons::Ok, this);
    accept();
}
