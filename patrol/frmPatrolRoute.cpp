/*
 * Lists patrol routes with one row per stop and opens the route editor for adding and changing.
 * The list is set once in the constructor, and later actions only reload it. Adding, changing and
 * deleting end by reopening the connection and loading the list again. The route number in grid
 * column 1 is what changing and deleting work on, and a door limit can keep a route from being
 * deleted.
 */
#include "patrol/frmPatrolRoute.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "patrol/frmPatrolRouteAdd.h"
#include "platform/Ui.h"
#include "shell/WindowRegistry.h"

#include <QLineEdit>

namespace {
// Used for the window itself and for the Add right that cmdNew_Click tests again.
constexpr int kPatrolRouteFunction = 46;
const QString kPatrolRouteSection = QStringLiteral("frmPatrolRoute");
} // namespace

frmPatrolRoute::frmPatrolRoute(QWidget *parent) : BoundListWindow(kPatrolRouteSection, kPatrolRouteFunction, parent)
{
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), 0, [this] { cmdFind_Click(); });
    AddCommand(QStringLiteral("cmdNew"), QStringLiteral("Add"), RightKind::Add, [this] { cmdNew_Click(); });
    AddCommand(QStringLiteral("cmdModify"), QStringLiteral("Update"), RightKind::Change, [this] { ModifyRoute(); });
    AddCommand(QStringLiteral("cmdDel"), QStringLiteral("Dele"), RightKind::Delete, [this] { DeleteRoute(); });
    // With no rows the export window is not opened.
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export, [this] {
        if (!Empty())
            RunExportWindow(this, kPatrolRouteSection);
    });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { PrintList(QStringLiteral("PatrolRoute")); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    setWindowTitle(Text(QStringLiteral("Caption")));
    QVariantList params;
    // Must run before SetList, because it also fills the values passed there.
    const QString doors = DoorCondition(QStringLiteral("D.cDoorId"), &params);
    // A stop is listed while its reader is registered; the stops of a route stay together in
    // the order they were stored.
    SetList(QStringLiteral("select PR.cRouteId,PR.RouteName,(coalesce(D.vDoorName,'') || '(  ' || PRD.cReaderId || ')') as "
                           "cPatrolPlace,PRD.cInterval,PR.RouteDescription from PatrolRoute as PR,PatrolRouteDetail as PRD,"
                           "MJ_DoorInfo as D,MJ_ReadInfo as R where PRD.cRouteId=PR.cRouteId and R.cDoorId=D.cDoorId and "
                           "R.cMacId=PRD.cMacId and R.cReadId=PRD.cReaderId")
                + doors + QStringLiteral(" order by PRD.cId"),
            params);
}

// Five query columns follow the narrow column 0, so the six widths line up with the select list.
void frmPatrolRoute::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(6);
    grid->SetColBoolean(1, false);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetRowHeightMin(300);
    grid->SetEditableCols({});
    const int widths[] = {300, 1000, 2000, 2000, 4000, 5000};
    for (int c = 0; c < 6; ++c)
        grid->SetColWidth(c, widths[c]);
    // The route number repeats for each stop, so equal neighbours in column 1 are merged.
    grid->SetMergeCells(1, true);
}

// Only the fixed heading rows are left when there is no data.
bool frmPatrolRoute::Empty() const { return Grid()->Rows() <= Grid()->FixedRows(); }

// If the current row is a heading, the first data row is taken: with one fixed row and Row() 0 the
// result comes from row 1. An empty list gives an empty string.
QString frmPatrolRoute::CurrentRoute() const
{
    return Empty() ? QString() : Grid()->TextMatrix(qMax(Grid()->Row(), Grid()->FixedRows()), 1).trimmed();
}

void frmPatrolRoute::GridDoubleClicked(int) { RunCommand(QStringLiteral("cmdModify")); }

void frmPatrolRoute::cmdFind_Click() { LoadData(); }

// Mode and route number are set before Load() so that they are in place when it runs. The list is
// reloaded however the editor was closed, and the result tells whether the operator wants to go on
// with another route.
bool frmPatrolRoute::RunEditor(const QString &mode, const QString &route)
{
    frmPatrolRouteAdd editor(this);
    editor.Mode = mode;
    editor.txtRouteId->setText(route);
    editor.Load();
    Ui::RunModal(&editor);
    ReopenConnection();
    LoadData();
    return editor.GoOn;
}

void frmPatrolRoute::cmdNew_Click()
{
    // Each pass offers one new route, until the editor closes without GoOn. The right is tested on
    // each pass, because ModifyRoute also comes here and its own command asks only for the Change
    // right.
    for (bool next = true; next;) {
        if (!HasRight(gUserRights, kPatrolRouteFunction, RightKind::Add)) {
            ShowNoRight(RightKind::Add, QString::number(kPatrolRouteFunction));
            return;
        }
        Recordset rs = ExecuteSql(QStringLiteral("select max(cRouteId) from PatrolRoute"));
        if (!rs.IsOpen())
            return;
        // max() over an empty table gives null, so the first route gets 1; with 7 as the highest
        // number the next is 8. It is read anew on each pass to count the route just saved.
        const qint64 number = rs.Eof() || rs.Value(0).isNull() ? 1 : rs.Value(0).toLongLong() + 1;
        next = RunEditor(QStringLiteral("new"), QString::number(number));
    }
}

void frmPatrolRoute::ModifyRoute()
{
    if (Empty())
        return;
    // Going on after a change leads to adding a new route, not to changing the next one.
    if (RunEditor(QStringLiteral("Update"), CurrentRoute()))
        cmdNew_Click();
}

// Compares the stops the operator can see with all stored stops of the route.
bool frmPatrolRoute::HasHiddenStops(const QString &route) const
{
    // An empty gUserDoors means no limit by door, so nothing counts as hidden.
    if (gUserDoors.isEmpty())
        return false;
    // The route number goes in first, as its placeholder stands before those of the door
    // condition.
    QVariantList params{route.toLongLong()};
    const QString doors = DoorCondition(QStringLiteral("D.cDoorId"), &params);
    // A stop whose reader is no longer registered also falls out of this count, so it counts as
    // hidden.
    const int shown = ExecuteSql(QStringLiteral("select count(*) from PatrolRouteDetail as PRD,MJ_ReadInfo as R,MJ_DoorInfo as D "
                                                "where PRD.cRouteId=? and R.cMacId=PRD.cMacId and R.cReadId=PRD.cReaderId and "
                                                "R.cDoorId=D.cDoorId")
                                     + doors,
                                 params)
                          .Value(0)
                          .toInt();
    const int stored = ExecuteSql(QStringLiteral("select count(*) from PatrolRouteDetail where cRouteId=?"), {route.toLongLong()})
                           .Value(0)
                           .toInt();
    // With 5 stops stored and 3 shown the answer is true, and the route is kept.
    return stored > shown;
}

void frmPatrolRoute::DeleteRoute()
{
    if (Empty())
        return;
    // Read before the question is shown, so the answer applies to the route that was current then.
    const QString route = CurrentRoute();
    const QString error = LangText(QStringLiteral("Public"), QStringLiteral("Error"));
    if (Ui::MsgBox(Text(QStringLiteral("DeleAsk")), error, Ui::Icon::Exclamation, Ui::Buttons::OkCancel, this) == Ui::Answer::Ok) {
        // Stops the operator cannot see keep their route.
        if (HasHiddenStops(route))
            Ui::MsgBox(Text(QStringLiteral("HiddenStops")), error, Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        else
            ExecuteBatch(QList<SqlStatement>{{QStringLiteral("delete from PatrolRouteDetail where cRouteId=?"), {route.toLongLong()}},
                                             {QStringLiteral("delete from PatrolRoute where cRouteId=?"), {route.toLongLong()}}});
    }
    // Runs after a cancel or a refusal too, so the list is fresh in each case.
    ReopenConnection();
    LoadData();
}
