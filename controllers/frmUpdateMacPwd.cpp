/*
 * Builds a dialog with two masked boxes and, on OK, replaces the stored controller password with
 * the one typed. The input is checked first, then padded and written to the table. Only after a
 * successful write are the shared globals refreshed from the settings and the table, and the
 * dialog accepted. A failed check or write leaves the dialog open and the globals as they were.
 */
#include "controllers/frmUpdateMacPwd.h"

#include "controllers/ControllerWindows.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Settings.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kUpdateMacPwdSection = QStringLiteral("frmUpdateMacPwd");
} // namespace

frmUpdateMacPwd::frmUpdateMacPwd(QWidget *parent) : QDialog(parent)
{
    setObjectName(kUpdateMacPwdSection);
    Label4 = NamedControl<QLabel>("Label4", this);
    txtPassword = NamedControl<QLineEdit>("txtPassword", this);
    Label3 = NamedControl<QLabel>("Label3", this);
    txtAPassword = NamedControl<QLineEdit>("txtAPassword", this);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    for (QLineEdit *box : {txtPassword, txtAPassword}) {
        box->setEchoMode(QLineEdit::Password);
        // Six is also the length cmdOK_Click pads to, so the padding never meets a longer text.
        box->setMaxLength(6);
    }
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(txtPassword, 0, 1, 1, 2);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(txtAPassword, 1, 1, 1, 2);
    grid->addWidget(cmdOK, 2, 1);
    grid->addWidget(cmdCancel, 2, 2);
    setTabOrder(txtPassword, txtAPassword);
    connect(cmdOK, &QPushButton::clicked, this, &frmUpdateMacPwd::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    const auto t = [](const char *key) { return LangText(kUpdateMacPwdSection, QString::fromLatin1(key)); };
    setWindowTitle(t("Caption"));
    Label4->setText(t("ConnPwd"));
    Label3->setText(t("ReConnPwd"));
    cmdOK->setText(t("OK"));
    cmdCancel->setText(t("Close"));
}

void frmUpdateMacPwd::cmdOK_Click()
{
    const auto text = [](const char *key) { return LangText(kUpdateMacPwdSection, QString::fromLatin1(key)); };
    const QString typed = txtPassword->text();
    const QString trimmed = typed.trimmed();
    // Digits only: the password travels as the hex digits of its bytes.
    if (!IsDecimalDigits(trimmed)) {
        ShowError(text("TipErr1"));
        return;
    }
    if (typed != txtAPassword->text().trimmed()) {
        ShowError(text("TipErr2"));
        txtAPassword->setFocus();
        return;
    }
    QString password = typed;
    // Zeros go on the right: "12" becomes "120000", while six typed digits stay as they are.
    while (password.size() < 6)
        password += QLatin1Char('0');
    txtPassword->setText(password);
    // The old password goes only when the new one is stored.
    if (!ExecuteBatch(QList<SqlStatement>{{QStringLiteral("delete from MJ_TcpMacPwd"), {}},
                                          {QStringLiteral("insert into MJ_TcpMacPwd(vTcpPassword) values(?)"), {password.trimmed()}}})) {
        // Puts the unpadded text back, so that another OK compares it with the second box, which
        // was never padded.
        txtPassword->setText(typed);
        return;
    }
    gTcpPwdEnabled = SwitchOn(ReadSetting(QStringLiteral("TCPPwd"), QStringLiteral("Display")));
    gTcpPassword.clear();
    // The shared password comes from the table, not from the box: the last row read wins, and it
    // stays empty if the query gives none.
    Recordset rs = ExecuteSql(QStringLiteral("select * from MJ_TcpMacPwd"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        gTcpPassword = rs.Text(QStringLiteral("vTcpPassword"));
    // With the switch off ReturnValue keeps its earlier value, though the dialog is still
    // accepted.
    if (gTcpPwdEnabled)
        ReturnValue = gTcpPassword;
    accept();
}
