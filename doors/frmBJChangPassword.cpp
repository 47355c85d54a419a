/*
 * Checks a twice-typed duress password, sends it to one controller and then records it.
 * cmdOK_Click leads the way: DuressPasswordOf validates and completes the text, the controller's
 * address is looked up from MacId, the command goes out, and the table follows after the
 * controller's acceptance. MacId has to be set before OK is pressed. The dialog closes on full
 * success alone; after any failure it stays open.
 */
#include "doors/frmBJChangPassword.h"

#include "controllers/ControllerWindows.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "doors/DoorOptionCommands.h"
#include "platform/NamedControl.h"
#include "shell/DeviceResultLines.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kBJChangPasswordSection = QStringLiteral("frmBJChangPassword");
} // namespace

// For example, "12" becomes "120000", while "000", "12a" and the seven-digit "1234567" give an
// empty string. Callers therefore test for empty to detect a refusal.
QString DuressPasswordOf(const QString &typed)
{
    if (typed.isEmpty() || typed.size() > 6)
        return QString();
    bool nonZero = false;
    for (QChar c : typed) {
        // Compared with '0' and '9' directly because QChar::isDigit would also accept the digits
        // of other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
        nonZero = nonZero || c != QLatin1Char('0');
    }
    // The zeros follow the typed digits, as the controller's keypad takes them.
    return nonZero ? typed.leftJustified(6, QLatin1Char('0')) : QString();
}

frmBJChangPassword::frmBJChangPassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(kBJChangPasswordSection);
    Label4 = NamedControl<QLabel>("Label4", this);
    txtPassword = NamedControl<QLineEdit>("txtPassword", this);
    Label3 = NamedControl<QLabel>("Label3", this);
    txtAPassword = NamedControl<QLineEdit>("txtAPassword", this);
    cmdOK = NamedControl<QPushButton>("cmdOK", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    for (QLineEdit *box : {txtPassword, txtAPassword})
        box->setEchoMode(QLineEdit::Password);
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(txtPassword, 0, 1, 1, 2);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(txtAPassword, 1, 1, 1, 2);
    grid->addWidget(cmdOK, 2, 1);
    grid->addWidget(cmdCancel, 2, 2);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmBJChangPassword::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label4->setText(Text(QStringLiteral("Password")));
    Label3->setText(Text(QStringLiteral("RePassword")));
    cmdOK->setText(Text(QStringLiteral("OK")));
    cmdCancel->setText(Text(QStringLiteral("Close")));
}

QString frmBJChangPassword::Text(const QString &key) const { return LangText(kBJChangPasswordSection, key); }

void frmBJChangPassword::cmdOK_Click()
{
    const QString typed = txtPassword->text();
    if (typed.trimmed().isEmpty()) {
        ShowError(Text(QStringLiteral("ErrTip1")));
        return;
    }
    // Compares the entries as typed, before zeros are added: "12" and "120000" count as different
    // although both complete to the same six digits.
    if (txtAPassword->text().trimmed() != typed) {
        ShowError(Text(QStringLiteral("ErrTip2")));
        txtAPassword->setFocus();
        return;
    }
    const QString password = DuressPasswordOf(typed);
    if (password.isEmpty()) {
        ShowError(Text(QStringLiteral("ErrTip1")));
        return;
    }
    txtPassword->setText(password);
    // Declared outside the try so that the catch can log it; it is still empty when the address
    // lookup itself throws.
    QString serial;
    try {
        // A found row replaces MacId with the code as the lookup returns it, and the update and
        // the log lines below use that form.
        const ControllerAddress to = ControllerAddressOfMac(MacId);
        if (!to.macId.isEmpty())
            MacId = to.macId;
        serial = to.serial;
        // A code without its row sends nothing and fails like a controller that did not answer.
        const ExchangeResult r = to.macId.isEmpty()
                                     ? ExchangeResult{1, QString()}
                                     : m_exchange.SendControllerCommand(to, DuressPasswordCommand(password), true);
        // A refusal leaves before the update, so the table keeps the password it had.
        if (ClassifyExchange(r.errCode, r.reply, false) != ExchangeOutcome::Ok) {
            ShowError(Text(QStringLiteral("UpdateErr1")));
            WriteLog(DeviceOutcomeLine(Text(QStringLiteral("UpdateErr2")), MacId, serial));
            return;
        }
        ExecuteSql(QStringLiteral("update MJ_MacInfo set cPassword=? where cMacId=?"), {password, MacId});
        // gLastSqlOk is a shared flag about the last statement, so it has to be read before
        // another statement runs. A failed update is logged and leaves the dialog open.
        if (!gLastSqlOk) {
            WriteLog(DeviceOutcomeLine(Text(QStringLiteral("UpdateErr2")), MacId, serial));
            return;
        }
        ShowSuccess(Text(QStringLiteral("UpdateOK1")));
        WriteLog(DeviceOutcomeLine(Text(QStringLiteral("UpdateOK1")), MacId, serial));
        accept();
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), cmdOK->text(), e);
        WriteLog(DeviceOutcomeLine(Text(QStringLiteral("UpdateErr2")), MacId, serial));
    }
}
