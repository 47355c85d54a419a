/*
 * Sends the weekly door-opening schedule to the controller of each ticked door and lists one
 * result per door. The constructor fills the door list and the toolbar at once, so no separate
 * preparation call is needed. A run first asks the schedule window, when that is the parent,
 * whether timed opening is in force, then sends either the stored week or an empty one. Closing
 * during a run sets a flag that the loop checks before it takes the next door.
 */
#include "timezones/frmMacUpTimeOpenDoor.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Recordset.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/DeviceResultLines.h"
#include "shell/NamedAction.h"
#include "timezones/TimeRules.h"
#include "timezones/UploadWindowLayout.h"
#include "timezones/frmMacTimeOpenDoor.h"

#include <QAction>
#include <QCloseEvent>
#include <QToolBar>

namespace {
const QString kMacUpTimeOpenDoorSection = QStringLiteral("frmMacUpTimeOpenDoor");
} // namespace

frmMacUpTimeOpenDoor::frmMacUpTimeOpenDoor(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacUpTimeOpenDoorSection);
    const UploadWindowParts parts = LayOutUploadWindow(this);
    ToolBarFrm = parts.toolBar;
    Grid = parts.targets;
    ResultGrid = parts.results;
    resize(800, 600);
    LoadDoors();
    const struct {
        const char *key, *caption;
    } buttons[] = {{"cmdUpTime", "Caption"}, {"cmdSeleAll", "SeleAll"}, {"cmdDeleAll", "DeleAll"}, {"cmdCancel", "Close"}};
    for (const auto &b : buttons) {
        const QString key = QLatin1String(b.key);
        QAction *action = AddNamedAction(ToolBarFrm, key, T(b.caption));
        m_actions << action;
        connect(action, &QAction::triggered, this, [this, key] {
            if (key == QLatin1String("cmdUpTime"))
                cmdUpTime_Click_New();
            else if (key == QLatin1String("cmdSeleAll"))
                Grid->TickAll(true);
            else if (key == QLatin1String("cmdDeleAll"))
                Grid->TickAll(false);
            else
                close();
        });
    }
    setWindowTitle(T("Caption"));
}

QString frmMacUpTimeOpenDoor::T(const char *key) const { return LangText(kMacUpTimeOpenDoorSection, QLatin1String(key)); }

void frmMacUpTimeOpenDoor::BindGrid()
{
    Grid->SetCols(5);
    Grid->SetFormatString(T("FormatString1"));
    Grid->SetColBoolean(1, true);
    Grid->SetColWidth(0, 250);
    Grid->SetColWidth(1, 350);
    for (int c = 2; c <= 4; ++c)
        Grid->SetColWidth(c, 2000);
    Grid->SetSortable(true);
    ResultGrid->SetCols(5);
    ResultGrid->SetFormatString(T("FormatString2"));
    ResultGrid->SetColBoolean(1, false);
    ResultGrid->SetColWidth(0, 250);
    ResultGrid->SetColWidth(1, 2000);
    ResultGrid->SetColWidth(2, 2000);
    ResultGrid->SetColWidth(3, 1500);
    ResultGrid->SetColWidth(4, 4000);
    ResultGrid->SetSortable(true);
}

// Lists every door, or only those the filter lets through when gUserDoors is not empty. The filter
// text is joined straight to the column name, so gDoorFilter.sql must bring its own separator and
// operator, and its placeholders must match its params.
void frmMacUpTimeOpenDoor::LoadDoors()
{
    BindGrid();
    // Fields start at the tick column, column 1, so the upload reads cDoorId back from column 2.
    QString sql = QStringLiteral("select '',cDoorId,vDoorName,Delay from MJ_DoorInfo");
    QVariantList params;
    if (!gUserDoors.isEmpty()) {
        sql += QStringLiteral(" where cDoorId") + gDoorFilter.sql;
        params = gDoorFilter.params;
    }
    sql += QStringLiteral(" order by cDoorId");
    Recordset rs = ExecuteSql(sql, params, true);
    if (rs.IsOpen() && rs.RecordCount() > 0)
        Grid->LoadRecordset(rs);
    // Applied again so that headings, widths and the tick column are as set here, whatever the
    // load did to the grid.
    BindGrid();
}

void frmMacUpTimeOpenDoor::SetBusy(bool busy)
{
    // Close is left out because it is the way to stop a run.
    for (QAction *action : std::as_const(m_actions))
        if (action->objectName() != QLatin1String("cmdCancel"))
            action->setEnabled(!busy);
}

void frmMacUpTimeOpenDoor::cmdUpTime_Click_New()
{
    if (m_running)
        return;
    // With no door listed the last row is the header, whose door-number text is not empty.
    if (Grid->TextMatrix(Grid->Rows() - 1, 2).isEmpty())
        return;
    // Replaces the value given before the window was shown; it is read once here and holds for all
    // doors of this run.
    if (auto *schedule = qobject_cast<frmMacTimeOpenDoor *>(parentWidget()))
        TimedOpening = schedule->TimedOpeningInForce();
    CloseDeferral::Scope wait(m_deferral);
    m_running = true;
    SetBusy(true);
    bool ticked = false;
    try {
        for (int row = 1; row < Grid->Rows() && !m_stop; ++row) {
            if (Grid->TextMatrix(row, 1) != QLatin1String("-1"))
                continue;
            ticked = true;
            const QString door = Grid->TextMatrix(row, 2);
            // A door without its controller row gets the address that sends nothing (code 1).
            const ControllerAddress to = ControllerAddressOfDoor(door.trimmed());
            QString week;
            // The week is put together again for each door, one record per weekday row in iWeekId
            // order. With timed opening off, the door still gets a command, carrying the empty
            // week.
            if (TimedOpening) {
                Recordset rs = ExecuteSql(QStringLiteral("select *from MJ_MacTimeOpenDoor order by iWeekId"));
                if (!rs.IsOpen())
                    throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
                for (; !rs.Eof(); rs.MoveNext())
                    week += TimeRules::TimedOpeningRecord(rs);
            } else {
                week = TimeRules::EmptyTimedOpeningWeek();
            }
            const ExchangeResult r = m_exchange.SendControllerCommand(to, TimeRules::TimedOpeningCommand(door, week), false);
            const bool ok = ClassifyExchange(r.errCode, r.reply, false) == ExchangeOutcome::Ok;
            AddResultRow(ResultGrid, T("Caption"), door, T(ok ? "UploadTimeOpenDoorOk" : "UploadTimeOpenDoorErr"));
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(T("Caption"), QStringLiteral("cmdUpTime_Click_New"), e);
        // Counts the run as having had a door, so the request to tick one does not follow the
        // error message.
        ticked = true;
    }
    // Reached after a RuntimeError too, since the handler above does not pass it on; otherwise the
    // buttons would stay disabled and m_running would turn away each later run.
    SetBusy(false);
    m_running = false;
    // Also shown when no door is listed, as the loop then has no row to look at.
    if (!ticked && !m_stop)
        Ui::MsgBox(T("DoorSele"), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
}

// When the close is deferred, the exchange in progress is finished and listed first, and the flag
// then ends the loop before another door is contacted.
void frmMacUpTimeOpenDoor::closeEvent(QCloseEvent *event)
{
    if (m_deferral.Defer(event)) {
        m_stop = true;
        return;
    }
    QDialog::closeEvent(event);
}
