/*
 * Sends time rules or holidays from the database to the ticked controllers and lists the outcome
 * of each command. Prepare fills the controller list and, by Mode, the toolbar, whose upload and
 * clear actions lead to small routines that describe their work as a Pass; RunPass does the
 * sending for them. The counts it leaves in a Tally decide what the time-rule uploads record in
 * SysInfo. The flag m_stop, set when a close is held back, ends the loops, and m_running keeps a
 * second batch from starting.
 */
#include "timezones/frmMacUpTime.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/LangText.h"
#include "core/Recordset.h"
#include "core/Settings.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/DeviceResultLines.h"
#include "shell/NamedAction.h"
#include "timezones/TimeRules.h"
#include "timezones/UploadWindowLayout.h"

#include <QAction>
#include <QCloseEvent>
#include <QToolBar>

namespace {
const QString kMacUpTimeSection = QStringLiteral("frmMacUpTime");
// The first field fills the tick column, which puts cMacId in column 2, where RunPass starts
// reading the address, and vExposition in column 7.
const QString kControllerSql = QStringLiteral("select '',cMacId,cMacSn,vConnType,vIP,vCom,vExposition from MJ_MacInfo");

// SysInfo row 1 after a run, from what reached the controllers: the advanced model records time
// groups when any command succeeded; a run that sent nothing leaves the row.
void RecordTimeRuleKind(bool advanced, int sent, int succeeded)
{
    if (sent == 0)
        return;
    UpdateSysInfoValue(1, advanced && succeeded > 0 ? QStringLiteral("1") : QStringLiteral("0"));
}
} // namespace

frmMacUpTime::frmMacUpTime(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacUpTimeSection);
    const UploadWindowParts parts = LayOutUploadWindow(this);
    ToolBarFrm = parts.toolBar;
    Grid = parts.targets;
    ResultGrid = parts.results;
    resize(900, 600);
}

QString frmMacUpTime::T(const char *key) const { return LangText(kMacUpTimeSection, QLatin1String(key)); }

// Mode must be set before this runs, and it is meant to run once, since AddCommand appends and a
// second call would double the buttons. With a Mode other than the two tested here the controllers
// are listed but no command or caption appears.
void frmMacUpTime::Prepare()
{
    LoadData();
    const bool timeGroups = Mode == QLatin1String("MacTimeGroup");
    const bool holidays = Mode == QLatin1String("MJHoliday");
    if (timeGroups || holidays) {
        AddCommand(QStringLiteral("cmdUpTime"), timeGroups ? QStringLiteral("UploadTimeGroup") : QStringLiteral("UpMJHoliday"),
                   [this] { cmdUpTime_Click(); });
        AddCommand(QStringLiteral("cmdClearTime"), timeGroups ? QStringLiteral("ClearTimeGroup") : QStringLiteral("ClearMJHoliday"),
                   [this] { cmdClearTime_Click(); });
        AddCommand(QStringLiteral("cmdSeleAll"), QStringLiteral("SeleAll"), [this] { Grid->TickAll(true); });
        AddCommand(QStringLiteral("cmdDeleAll"), QStringLiteral("DeleAll"), [this] { Grid->TickAll(false); });
        AddCommand(QStringLiteral("cmdCancel"), QStringLiteral("Close"), [this] { close(); });
        setWindowTitle(T(timeGroups ? "Caption" : "Caption1"));
    }
}

void frmMacUpTime::AddCommand(const QString &key, const QString &captionKey, std::function<void()> run)
{
    QAction *action = AddNamedAction(ToolBarFrm, key, LangText(kMacUpTimeSection, captionKey));
    connect(action, &QAction::triggered, this, std::move(run));
    m_actions << action;
}

void frmMacUpTime::LoadData()
{
    Grid->ClearRows();
    Recordset rs = ExecuteSql(kControllerSql, QVariantList(), true);
    if (rs.IsOpen() && rs.RecordCount() > 0)
        Grid->LoadRecordset(rs);
    Grid->SetCols(8);
    Grid->SetFormatString(T("FormatString1"));
    Grid->SetRowHeightMin(300);
    Grid->SetColWidth(1, 500);
    for (int c = 2; c <= 6; ++c)
        Grid->SetColWidth(c, 2000);
    Grid->SetColWidth(7, 4000);
    Grid->SetColBoolean(1, true);
    ResultGrid->SetCols(5);
    ResultGrid->SetFormatString(T("FormatString2"));
    ResultGrid->SetRowHeightMin(300);
    ResultGrid->SetColBoolean(1, false);
    ResultGrid->SetColWidth(0, 250);
    ResultGrid->SetColWidth(1, 1500);
    ResultGrid->SetColWidth(2, 1500);
    ResultGrid->SetColWidth(3, 1500);
    ResultGrid->SetColWidth(4, 4000);
    ResultGrid->SetColAlignment(4, CoolGrid::LeftCenter);
    // Reported only after both grids have their headings and widths, so the window is laid out
    // even when the read fails.
    if (!rs.IsOpen())
        ShowErrorMessage(windowTitle(), QStringLiteral("LoadData"),
                         RuntimeError(ErrNo::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed.")));
    else if (Grid->Rows() > 1)
        Grid->SetRow(Grid->Rows() - 1);
}

// Close stays enabled because it is the user's way to stop a batch. The test relies on each
// action's object name being the key given to AddCommand.
void frmMacUpTime::SetBusy(bool busy)
{
    for (QAction *action : std::as_const(m_actions))
        if (action->objectName() != QLatin1String("cmdCancel"))
            action->setEnabled(!busy);
}

// For each ticked controller the query is executed anew and every record becomes one command and
// one result row, so 2 controllers and 3 records give 6 of each. A RuntimeError is shown and ends
// the pass, yet the result is still true and the tally keeps what was sent before it.
bool frmMacUpTime::RunPass(const Pass &pass, Tally *tally)
{
    if (Grid->Rows() <= 1)
        return false;
    bool ticked = false;
    try {
        // m_stop is looked at between controllers and between commands, so an exchange under way
        // is finished, counted and listed before the loops end.
        for (int row = 1; row < Grid->Rows() && !m_stop; ++row) {
            if (Grid->TextMatrix(row, 1) != QLatin1String("-1"))
                continue;
            ticked = true;
            const ControllerAddress to = TargetOfRow(Grid, row, 2);
            Recordset rs = ExecuteSql(pass.sql);
            if (!rs.IsOpen())
                throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
            while (!rs.Eof() && !m_stop) {
                const QString command = pass.command(rs);
                const ExchangeResult r = m_exchange.SendControllerCommand(to, command, pass.sendKey);
                const bool ok = ClassifyExchange(r.errCode, r.reply, pass.testEmpty) == ExchangeOutcome::Ok;
                ++tally->sent;
                tally->succeeded += ok ? 1 : 0;
                QString text = T(ok ? pass.ok : pass.err);
                // With idField set, a record whose id is 4 gets "[4]" before its text, which tells
                // the result rows of one controller apart.
                if (pass.idField)
                    text = QLatin1Char('[') + rs.Text(QLatin1String(pass.idField)) + QLatin1Char(']') + text;
                AddResultRow(ResultGrid, T(pass.action), to.macId, text);
                rs.MoveNext();
            }
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QLatin1String(pass.procedure), e);
        return true;
    }
    // Skipped after a stop, because the loop may then have ended before it reached a ticked row.
    if (!ticked && !m_stop)
        Ui::MsgBox(T("MacSele"), ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    return true;
}

void frmMacUpTime::cmdUpTime_Click()
{
    if (Running())
        return;
    // Lives until the function is left, so it still covers the lines that enable the buttons and
    // lower m_running again.
    CloseDeferral::Scope wait(m_deferral);
    ++m_running;
    SetBusy(true);
    if (Mode == QLatin1String("MacTimeGroup")) {
        if (AdvancedModel) {
            // Two passes, the second whatever the first gave; the row is written once for both.
            m_inAdvancedRun = true;
            m_advancedSent = m_advancedSucceeded = 0;
            UploadTimeZones();
            UpTime_New();
            m_inAdvancedRun = false;
            // Both passes count together: with 2 controllers, 8 zones and 3 groups a full run
            // sends 22 commands, and a single success among them is enough to record 1.
            RecordTimeRuleKind(true, m_advancedSent, m_advancedSucceeded);
        } else {
            UpTime_Old();
        }
    } else if (Mode == QLatin1String("MJHoliday")) {
        UpHoliday_Click();
    }
    SetBusy(false);
    --m_running;
}

void frmMacUpTime::cmdClearTime_Click()
{
    if (Running())
        return;
    CloseDeferral::Scope wait(m_deferral);
    ++m_running;
    SetBusy(true);
    if (Mode == QLatin1String("MacTimeGroup"))
        cmdClearTimeGroup_Click();
    else if (Mode == QLatin1String("MJHoliday"))
        cmdClearMJHoliday_Click();
    SetBusy(false);
    --m_running;
}

// Asks before clearing, but not when the list is empty. The query "select 1" serves to yield one
// record, so RunPass sends the fixed command once per ticked controller. The tally is dropped:
// clearing does not touch SysInfo.
void frmMacUpTime::cmdClearTimeGroup_Click()
{
    if (Grid->Rows() <= 1)
        return;
    if (Ui::MsgBox(T("ClearAsk"), ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) != Ui::Answer::Yes)
        return;
    Tally tally;
    RunPass({"cmdClearTimeGroup_Click", QStringLiteral("select 1"), [](const Recordset &) { return QStringLiteral("1C"); },
             nullptr, true, false, "ClearTimeGroup", "ClearTimeOk", "ClearTimeErr"},
            &tally);
}

void frmMacUpTime::UploadTimeZones()
{
    Tally tally;
    RunPass({"UploadTimeZones", QStringLiteral("select *from MJ_MacTime order by cId"),
             [](const Recordset &rs) { return TimeRules::TimeZoneCommand(rs, false); }, "cID", false, false,
             "UploadBaseTimeField", "UploadBaseTimeFieldOK", "UploadBaseTimeFieldErr"},
            &tally);
    m_advancedSent += tally.sent;
    m_advancedSucceeded += tally.succeeded;
    // Called on its own, this pass records its own result; within cmdUpTime_Click the sum of both
    // passes is recorded there instead.
    if (!m_inAdvancedRun)
        RecordTimeRuleKind(true, tally.sent, tally.succeeded);
}

void frmMacUpTime::UpTime_New()
{
    Tally tally;
    RunPass({"UpTime_New", QStringLiteral("select *from MJ_MacTimeHeader order by cTimeId"),
             [](const Recordset &rs) { return TimeRules::TimeGroupCommand(rs); }, "cTimeId", false, false,
             "UploadTimeGroup", "UploadTimeGroupOK", "UploadTimeGroupErr"},
            &tally);
    m_advancedSent += tally.sent;
    m_advancedSucceeded += tally.succeeded;
    if (!m_inAdvancedRun)
        RecordTimeRuleKind(true, tally.sent, tally.succeeded);
}

// Reads the same table as UploadTimeZones but passes true to TimeZoneCommand and sets sendKey.
// Once anything was sent it records 0, whatever the replies were.
void frmMacUpTime::UpTime_Old()
{
    Tally tally;
    RunPass({"UpTime_Old", QStringLiteral("select *from MJ_MacTime order by cId"),
             [](const Recordset &rs) { return TimeRules::TimeZoneCommand(rs, true); }, "cID", true, false,
             "UploadTimeGroup", "UploadTimeGroupOK", "UploadTimeGroupErr"},
            &tally);
    RecordTimeRuleKind(false, tally.sent, tally.succeeded);
}

void frmMacUpTime::UpHoliday_Click()
{
    Tally tally;
    RunPass({"UpHoliday_Click", QStringLiteral("select *from MJ_Holiday order by cHolidayId"),
             [](const Recordset &rs) { return TimeRules::HolidayCommand(rs); }, "cHolidayId", false, true,
             "UpMJHoliday", "UpMJHolidayOK", "UpMJHolidayErr"},
            &tally);
}

// Clearing means sending the stored record with cHolidayId 0, so without that row there is nothing
// to send and the user is told. If this read fails, RunPass repeats the query and reports a
// renewed failure when it reaches a ticked controller.
void frmMacUpTime::cmdClearMJHoliday_Click()
{
    if (Grid->Rows() <= 1)
        return;
    const QString sql = QStringLiteral("select * from MJ_Holiday where cHolidayId=0 order by cHolidayId");
    Recordset row0 = ExecuteSql(sql);
    if (row0.IsOpen() && row0.Eof()) {
        Ui::MsgBox(T("NoClearRow"), ErrorTitle(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    Tally tally;
    RunPass({"cmdClearMJHoliday_Click", sql, [](const Recordset &rs) { return TimeRules::HolidayCommand(rs); }, nullptr,
             false, true, "ClearMJHoliday", "ClearMJHolidayOK", "ClearMJHolidayErr"},
            &tally);
}

// A deferred close leaves the window open for now. Nothing resets m_stop, so in an advanced run it
// ends the first pass and also keeps the second from sending.
void frmMacUpTime::closeEvent(QCloseEvent *event)
{
    if (m_deferral.Defer(event)) {
        m_stop = true;
        return;
    }
    QDialog::closeEvent(event);
}
