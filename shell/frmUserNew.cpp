#include "shell/frmUserNew.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/PasswordHash.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "platform/Ui.h"
#include "shell/ColumnLimit.h"
#include "shell/OperatorFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QString UserNewText(const char *key) { return LangText(QStringLiteral("frmUserNew"), QString::fromLatin1(key)); }
} // namespace

frmUserNew::frmUserNew(const QString &userName, QWidget *parent) : QDialog(parent), m_user(userName)
{
    setObjectName(QStringLiteral("frmUserNew"));
    setWindowTitle(UserNewText("Caption"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    auto label = [&](const char *key) {
        auto *l = new QLabel(UserNewText(key), this);
        l->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(key));
        grid->addWidget(l, row, 0);
    };
    label("UserName");
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txtUserName"));
    LimitToColumn(m_name, QStringLiteral("Users"), QStringLiteral("cUserName"));
    grid->addWidget(m_name, row++, 1);
    label("Level");
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("cmbLevel"));
    for (int level = 1; level <= 4; ++level)
        m_level->addItem(UserNewText(QStringLiteral("Level%1").arg(level).toLatin1().constData()), level);
    m_level->setCurrentIndex(3);
    grid->addWidget(m_level, row++, 1);
    label("Pwd");
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_password, row++, 1);
    label("ConfirmPwd");
    m_confirm = new QLineEdit(this);
    m_confirm->setObjectName(QStringLiteral("txtConfirmPwd"));
    m_confirm->setEchoMode(QLineEdit::Password);
    grid->addWidget(m_confirm, row++, 1);
    m_stop = new QCheckBox(UserNewText("Stop"), this);
    m_stop->setObjectName(QStringLiteral("chkStop"));
    grid->addWidget(m_stop, row++, 1);
    m_mayChangePassword = new QCheckBox(UserNewText("MayChangePwd"), this);
    m_mayChangePassword->setObjectName(QStringLiteral("chkPassword"));
    m_mayChangePassword->setChecked(true);
    grid->addWidget(m_mayChangePassword, row++, 1);
    auto *ok = new QPushButton(UserNewText("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(UserNewText("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    grid->addWidget(ok, row, 0);
    grid->addWidget(cancel, row, 1);
    connect(ok, &QPushButton::clicked, this, &frmUserNew::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    if (!m_user.isEmpty()) {
        Recordset rs = ExecuteSql(QStringLiteral("select iLevel,isStop,isPassword from Users where cUserName=?"), {m_user});
        if (rs.IsOpen() && !rs.Eof()) {
            m_storedLevel = int(Val(rs.Text(QStringLiteral("iLevel"))));
            const int index = m_level->findData(m_storedLevel);
            if (index >= 0)
                m_level->setCurrentIndex(index);
            m_stop->setChecked(Val(rs.Text(QStringLiteral("isStop"))) != 0);
            m_mayChangePassword->setChecked(Val(rs.Text(QStringLiteral("isPassword"))) != 0);
        }
        m_name->setText(m_user);
        m_name->setReadOnly(true);
    }
}

void frmUserNew::cmdOK_Click()
{
    const QString name = EnteredName(m_name);
    if (name.isEmpty()) {
        Ui::MsgBox(UserNewText("ErrTip1"), ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        m_name->setFocus();
        return;
    }
    if (RefuseOuterBlanks(m_password->text(), this)) {
        m_password->setFocus();
        return;
    }
    if (m_password->text() != m_confirm->text()) {
        Ui::MsgBox(UserNewText("ErrTip3"), ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        m_confirm->setFocus();
        return;
    }
    const int level = m_level->currentData().toInt();
    const int stop = m_stop->isChecked() ? 1 : 0;
    const int mayChange = m_mayChangePassword->isChecked() ? 1 : 0;
    // An empty password leaves a new operator without one (asked at the first login) and keeps
    // the stored one of an operator being changed.
    const QVariant hash = m_password->text().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(HashPassword(m_password->text()));
    if (!hash.isNull() && hash.toString().isEmpty()) { // never store a password that could not be hashed
        ShowErrorMessage(QStringLiteral("frmUserNew"), QStringLiteral("cmdOK_Click"), QStringLiteral("The password could not be hashed."));
        return;
    }
    if (m_user.isEmpty()) {
        Recordset exists = ExecuteSql(QStringLiteral("select cUserName from Users where cUserName=?"), {name});
        if (!exists.IsOpen())
            return;
        if (!exists.Eof()) {
            Ui::MsgBox(UserNewText("ErrTip2"), ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
            m_name->setFocus();
            return;
        }
        ExecuteSql(QStringLiteral("insert into Users(cUserName,cPassword,iLevel,isStop,isPassword,PowerDetail,DepartDetail,DoorDetail) "
                                  "values(?,?,?,?,?,?,'','')"),
                   {name, hash, level, stop, mayChange, DefaultPowerDetail(level)});
    } else {
        QString sql = QStringLiteral("update Users set iLevel=?,isStop=?,isPassword=?");
        QVariantList params{level, stop, mayChange};
        // The level's default rights replace the stored ones only when the level changes, so a
        // change of another field keeps what the rights editor set.
        if (level != m_storedLevel) {
            sql += QStringLiteral(",PowerDetail=?");
            params << DefaultPowerDetail(level);
        }
        if (!m_password->text().isEmpty()) {
            sql += QStringLiteral(",cPassword=?");
            params << hash;
        }
        sql += QStringLiteral(" where cUserName=?");
        params << name;
        ExecuteSql(sql, params);
    }
    if (!gLastSqlOk)
        return;
    WriteLog(windowTitle() + QLatin1Char(':') + name);
    accept();
}
