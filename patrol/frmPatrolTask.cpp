/*
 * Lists patrol tasks with guard, route and time, and starts the dialogs that plan and change them.
 * The constructor registers the commands and hands the query to the base window; each handler
 * changes the table and then has LoadData() refresh the grid. Changing works on the current row,
 * deleting on the ticked rows, and both find the task through the id column.
 */
#include "patrol/frmPatrolTask.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "patrol/frmPatrolTaskAdd.h"
#include "patrol/frmPatrolTaskUpdate.h"
#include "platform/Ui.h"
#include "shell/TimeTextBox.h"
#include "shell/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {
// Passed to the base window; the planning dialog checks the delete right under the same number.
constexpr int kPatrolTaskFunction = 47;
const QString kPatrolTaskSection = QStringLiteral("frmPatrolTask");
// The query starts with an empty field for the tick column, grid column 1, so cId as the second
// field lands in column 2. Moving a field in the select list moves this index too.
constexpr int kIdCol = 2;
} // namespace

frmPatrolTask::frmPatrolTask(QWidget *parent) : BoundListWindow(kPatrolTaskSection, kPatrolTaskFunction, parent)
{
    // Commands that change, export or print the list name a RightKind; those that just search,
    // tick or close pass 0.
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), 0, [this] { LoadData(); });
    AddCommand(QStringLiteral("cmdNew"), QStringLiteral("Add"), RightKind::Add, [this] { cmdNew_Click(); });
    AddCommand(QStringLiteral("cmdModify"), QStringLiteral("Update"), RightKind::Change, [this] { cmdModify_Click(); });
    AddCommand(QStringLiteral("cmdDel"), QStringLiteral("Dele"), RightKind::Delete, [this] { cmdDel_Click(); });
    AddCommand(QStringLiteral("cmdExport"), QStringLiteral("Export"), RightKind::Export,
               [this] { RunExportWindow(this, kPatrolTaskSection); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { PrintList(QStringLiteral("PatrolTask")); });
    AddCommand(QStringLiteral("cmdAll"), QStringLiteral("SeleAll"), 0, [this] { SelectAll(); });
    AddCommand(QStringLiteral("cmdDeleAll"), QStringLiteral("DeleAll"), 0, [this] { ClearAll(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });
    setWindowTitle(Text(QStringLiteral("Caption")));
    // The joins leave out a task whose employee or route no longer exists.
    QString sql = QStringLiteral("select '',PT.cId,E.vEmp_name,PR.RouteName,PT.dDateTime,PR.RouteDescription from PatrolRoute as PR,"
                                 "Employee as E,PatrolTask as PT where PT.vEmp_Id=E.vEmp_id and PT.vRouteId=PR.cRouteId");
    QVariantList params;
    // An operator limited to departments gets the extra condition. Its text and its parameters
    // have to be added together, or the placeholders would not match the values.
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    // Tasks planned together share the same time, so cId as second key keeps their order fixed.
    SetList(sql + QStringLiteral(" order by PT.dDateTime,PT.cId"), params);
}

void frmPatrolTask::FormatGrid()
{
    CoolGrid *grid = Grid();
    // One column ahead of the six query fields. The tick column is the only editable one, and
    // cmdDel_Click() reads its ticks.
    grid->SetCols(7);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetRowHeightMin(300);
    grid->SetColBoolean(1, true);
    grid->SetEditableCols({1});
    const int widths[] = {300, 500, 1500, 3000, 2000, 2500, 4000};
    for (int c = 0; c < 7; ++c)
        grid->SetColWidth(c, widths[c]);
}

bool frmPatrolTask::Empty() const { return Grid()->Rows() <= Grid()->FixedRows(); }

void frmPatrolTask::GridDoubleClicked(int) { RunCommand(QStringLiteral("cmdModify")); }

void frmPatrolTask::cmdNew_Click()
{
    frmPatrolTaskAdd planning(this);
    // Runs while the planning dialog is still open, after each successful change there, so the
    // list behind it stays current.
    planning.TasksChanged = [this] {
        ReopenConnection();
        LoadData();
    };
    Ui::RunModal(&planning);
    LoadData();
}

void frmPatrolTask::cmdModify_Click()
{
    if (Empty())
        return;
    // Falls back to the first task when the current row lies in the headings: row 0 with one fixed
    // row gives 1.
    const QString id = Grid()->TextMatrix(qMax(Grid()->Row(), Grid()->FixedRows()), kIdCol).trimmed();
    frmPatrolTaskUpdate editor(this);
    editor.txtTaskId->setText(id);
    // Read again from the table because the grid shows the names of guard and route, while the
    // editor's fields take their ids.
    Recordset rs = ExecuteSql(QStringLiteral("select vEmp_Id,vRouteId,dDateTime from PatrolTask where cId=?"), {id.toLongLong()});
    if (rs.IsOpen() && !rs.Eof()) {
        // In "yyyy-MM-dd HH:mm:ss" the first 10 characters are the date, and the 5 from position
        // 11 are hours and minutes. The seconds are not carried into the editor.
        const QString when = ValueToText(rs.Value(2));
        editor.cmbEmp->setEditText(rs.Text(0).trimmed());
        editor.cmbPatrolRoute->setEditText(rs.Text(1).trimmed());
        editor.dtpDate->setDate(TextToDate(when.left(10)));
        editor.txtTime->SetText(when.mid(11, 5));
    }
    Ui::RunModal(&editor);
    ReopenConnection();
    LoadData();
}

void frmPatrolTask::cmdDel_Click()
{
    if (Empty())
        return;
    // Ticks first: without one there is nothing to ask about.
    const QVector<int> ticked = Grid()->TickedRows();
    if (ticked.isEmpty()) {
        Ui::MsgBox(Text(QStringLiteral("TaskSele")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    if (Ui::MsgBox(Text(QStringLiteral("DeleAsk")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::OkCancel, this) == Ui::Answer::Ok) {
        // One delete for each ticked row, sent as a single batch: three ticks make three
        // statements.
        QList<SqlStatement> batch;
        for (int row : ticked)
            batch.append({QStringLiteral("delete from PatrolTask where cId=?"), {Grid()->TextMatrix(row, kIdCol).trimmed().toLongLong()}});
        ExecuteBatch(batch);
    }
    // Also reached after Cancel or a failed batch, so the grid shows what the table holds in each
    // case.
    ReopenConnection();
    LoadData();
}
