/*
 * Lists the controllers with their alarm settings and runs the operations on the selected one. The
 * command buttons start from SelectedController, which turns the grid row into a controller
 * address, and most send through m_exchange or open a dialog. LoadData reads the list again after
 * a change and puts the selection back. The alarm reset works in two stages, first the duress
 * password and then the stored outputs, and the second stage runs only when the first has
 * succeeded.
 */
#include "doors/frmBJPassword.h"

#include "controllers/ControllerWindows.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/OperationLog.h"
#include "core/Settings.h"
#include "doors/DoorOptionCommands.h"
#include "doors/frmBJChangPassword.h"
#include "doors/frmBJSet.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/DeviceResultLines.h"

#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kBJPasswordSection = QStringLiteral("frmBJPassword");
// A set duress password shows as six stars: the list never shows the secret itself.
const QString kBJPasswordListSql = QStringLiteral(
    "select cMacId,cMacSn,vConnType,vIP,vCom,"
    "case when coalesce(cPassword,'')<>'' then '******' else '' end as cPassword,iOverTimeOpen from MJ_MacInfo");
// Has to be six digits with no leading zero: ResetPassword turns it into text without the
// completion that DuressPasswordOf gives, and a leading zero would be lost in the number.
constexpr int kDefaultResetPassword = 481937;
} // namespace

frmBJPassword::frmBJPassword(QWidget *parent) : ListWindow(kBJPasswordSection, 21, parent)
{
    ToolBar()->setObjectName(QStringLiteral("ToolBarFrm"));
    SetCountKey(QStringLiteral("Tip5"));
    Grid()->setObjectName(QStringLiteral("CoolGrid"));
    Grid()->SetColBoolean(1, false);
    Grid()->SetEditableCols({});
    Picture1 = NamedControl<QWidget>("Picture1", this);
    Label1 = NamedControl<QLabel>("Label1", Picture1);
    Label2 = NamedControl<QLabel>("Label2", Picture1);
    for (QLabel *l : {Label1, Label2})
        l->setWordWrap(true);
    auto *labels = new QVBoxLayout(Picture1);
    labels->addWidget(Label1);
    labels->addWidget(Label2);
    // Puts the two hint labels at position 1 of the base window's layout, after its first item.
    if (auto *layout = qobject_cast<QVBoxLayout *>(this->layout()))
        layout->insertWidget(1, Picture1);

    // The first argument is the name a command is run by; GridDoubleClicked relies on "cmdBJSet".
    AddCommand(QStringLiteral("cmdBJSet"), QStringLiteral("Seeting"), 0, [this] { cmdBJSet_Click(); });
    AddCommand(QStringLiteral("cmdBJReset"), QStringLiteral("BJReset"), 0, [this] { cmdBJReset_Click(); });
    AddCommand(QStringLiteral("cmdBJChangPassword"), QStringLiteral("UpdatePwd"), 0, [this] { cmdBJChangPassword_Click(); });
    AddCommand(QStringLiteral("cmdOverTimeOpen"), QStringLiteral("UpdateDoorTime"), 0, [this] { cmdOverTimeOpen_Click(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    // Called here and not left to the base constructor, where a virtual call would not yet reach
    // this class's override.
    LoadData();
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("Tip1")));
    Label2->setText(Text(QStringLiteral("Tip2")));
}

void frmBJPassword::LoadData()
{
    // The operator's controller stays chosen when the list is read again after an operation.
    const int row = Grid()->Row();
    // Remembers the controller's code and not its row number, since rows may move when the list is
    // read again. Row 0 is the heading, so a selection starts at 1.
    const QString chosen = row >= 1 ? Grid()->TextMatrix(row, 1) : QString();
    // The base LoadData takes no argument; the query is handed over through this global, which
    // must be set before the call.
    gListSql = kBJPasswordListSql;
    ListWindow::LoadData();
    if (chosen.isEmpty())
        return;
    Grid()->FetchAll();
    for (int r = 1; r < Grid()->Rows(); ++r)
        if (Grid()->TextMatrix(r, 1) == chosen) {
            // TextMatrix counts the heading as row 0 but setCurrentCell counts from the first data
            // row, so a match at row 3 selects cell row 2.
            Grid()->setCurrentCell(r - 1, 1);
            break;
        }
}

void frmBJPassword::FormatGrid()
{
    // Column 0 and the query's seven fields make eight columns; the controller code is in column
    // 1, where LoadData and SelectedController expect it.
    Grid()->SetCols(8);
    Grid()->SetColBoolean(1, false);
    Grid()->SetFormatString(Text(QStringLiteral("ForMatString")));
    Grid()->SetColWidth(0, 300);
    for (int c = 1; c <= 6; ++c)
        Grid()->SetColWidth(c, 1500);
    Grid()->SetColWidth(7, 4000);
}

void frmBJPassword::GridDoubleClicked(int) { RunCommand(QStringLiteral("cmdBJSet")); }

bool frmBJPassword::SelectedController(ControllerAddress *to, bool needCode) const
{
    const int row = Grid()->Row();
    if (Grid()->Rows() <= 1 || row < 1)
        return false;
    *to = TargetOfRow(Grid(), row, 1);
    // `to` is already filled at this point, even when a missing code makes the result false.
    return !needCode || !to->macId.trimmed().isEmpty();
}

QString frmBJPassword::ResetPassword()
{
    // The setting passes through the same check as a typed password, so a short one is completed
    // with zeros and an invalid one gives way to the default.
    const QString set = DuressPasswordOf(ReadSetting(QStringLiteral("BJReset"), QStringLiteral("Password")).trimmed());
    return set.isEmpty() ? QString::number(kDefaultResetPassword) : set;
}

void frmBJPassword::cmdOverTimeOpen_Click()
{
    ControllerAddress to;
    if (!SelectedController(&to, false))
        return;
    const QString answer = Ui::InputBox(Text(QStringLiteral("Tip3")), to.macId + QLatin1Char('-') + to.serial,
                                        QString(), this);
    // An empty answer ends the operation without a message, and nothing is sent.
    if (answer.isEmpty())
        return;
    // One to three plain digits, at most 255: the seconds are stored as that number.
    bool digits = answer.size() <= 3;
    for (QChar c : answer)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // The digit and length test runs first, so toInt sees at most 999. "007" gives 7 and "0" is
    // accepted, while "256" is refused.
    if (!digits || answer.toInt() > 255) {
        ShowError(Text(QStringLiteral("Tip4")));
        return;
    }
    const int seconds = answer.toInt();
    try {
        const ExchangeResult r = m_exchange.SendControllerCommand(to, OvertimeCommand(seconds), true);
        if (ClassifyExchange(r.errCode, r.reply, false) != ExchangeOutcome::Ok) {
            ShowError(Text(QStringLiteral("DoorTimeErr1")));
            WriteLog(DeviceOutcomeLine(Text(QStringLiteral("DoorTimeErr2")), to.macId, to.serial));
            return;
        }
        ShowSuccess(Text(QStringLiteral("DoorTimeOk")));
        WriteLog(DeviceOutcomeLine(Text(QStringLiteral("DoorTimeOk")), to.macId, to.serial));
        ExecuteSql(QStringLiteral("update MJ_MacInfo set iOverTimeOpen=? where cMacId=?"), {seconds, to.macId});
        LoadData();
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdOverTimeOpen_Click"), e);
        WriteLog(DeviceOutcomeLine(Text(QStringLiteral("DoorTimeErr2")), to.macId, to.serial));
    }
}

bool frmBJPassword::ResetBJPassword(QString &code)
{
    try {
        const ControllerAddress to = ControllerAddressOfMac(code);
        // An unknown code returns false before anything is sent, and `code` keeps the caller's
        // text.
        if (to.macId.isEmpty())
            return false;
        code = to.macId;
        const QString password = ResetPassword();
        const ExchangeResult r = m_exchange.SendControllerCommand(to, DuressPasswordCommand(password), true);
        if (ClassifyExchange(r.errCode, r.reply, false) != ExchangeOutcome::Ok)
            return false;
        // Runs after the controller has accepted the password, so a refused one is not recorded.
        // The result then depends on this statement alone.
        ExecuteSql(QStringLiteral("update MJ_MacInfo set cPassword=? where cMacId=?"), {password, code});
        return gLastSqlOk;
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("ResetBJPassword"), e);
        return false;
    }
}

void frmBJPassword::cmdBJReset_Click()
{
    ControllerAddress selected;
    if (!SelectedController(&selected, true))
        return;
    // A copy, because ResetBJPassword may replace it with the stored code, which the queries below
    // then use.
    QString code = selected.macId;
    if (!ResetBJPassword(code)) {
        ShowError(Text(QStringLiteral("BJResetErr1")));
        return;
    }
    ControllerAddress to;
    try {
        to = ControllerAddressOfMac(code);
        Recordset rs = ExecuteSql(QStringLiteral("select iFPort,cDoorId,iTimeOut from MJ_MacExtensionBoard"
                                                 " where cMacId=? order by iFPort"),
                                  {code});
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
            // Events and source stay empty here because the reset command sends those bytes as
            // zero whatever the record holds.
            AlarmOutput o;
            o.port = rs.Value(0).toInt();
            o.doorId = rs.Text(1);
            o.timeOut = rs.Value(2).toInt();
            const ExchangeResult r = m_exchange.SendControllerCommand(to, AlarmResetCommand(o), true);
            // Stops at the first output that fails. With outputs 1 to 4 stored and 3 failing, rows
            // 3 and 4 stay in the table, and the next reset sends those two again after the
            // password. The list is still reloaded, as the duress password has already changed.
            if (ClassifyExchange(r.errCode, r.reply, false) != ExchangeOutcome::Ok) {
                ShowError(Text(QStringLiteral("BJResetErr1")));
                WriteLog(DeviceOutcomeLine(Text(QStringLiteral("BJResetErr2")), code, to.serial));
                LoadData();
                return;
            }
            // Only the output just cleared on the controller leaves the table.
            ExecuteSql(QStringLiteral("delete from MJ_MacExtensionBoard where cMacId=? and iFPort=?"), {code, o.port});
        }
        // Also reached when the controller has no stored outputs: the loop does not run, and the
        // password reset counts as the whole job.
        ShowSuccess(Text(QStringLiteral("BJResetOk")));
        WriteLog(DeviceOutcomeLine(Text(QStringLiteral("BJResetOk")), code, to.serial));
        LoadData();
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdBJReset_Click"), e);
        WriteLog(DeviceOutcomeLine(Text(QStringLiteral("BJResetErr2")), code, to.serial));
    }
}

void frmBJPassword::cmdBJChangPassword_Click()
{
    ControllerAddress to;
    if (!SelectedController(&to, true))
        return;
    frmBJChangPassword dialog(this);
    // Puts the controller's code and serial in front of the caption that the dialog's constructor
    // has set, so this has to follow the construction.
    dialog.setWindowTitle(to.macId + QLatin1Char('-') + to.serial + QStringLiteral("  ") + dialog.windowTitle());
    dialog.MacId = to.macId;
    Ui::RunModal(&dialog);
    // Reloads however the dialog was closed, which shows whether a password is now set.
    LoadData();
}

void frmBJPassword::cmdBJSet_Click()
{
    ControllerAddress to;
    if (!SelectedController(&to, true))
        return;
    frmBJSet window(this);
    window.SetMacId(to.macId);
    // No reload follows: this window stores into MJ_MacExtensionBoard, and the list shows
    // MJ_MacInfo.
    Ui::RunModal(&window);
}
