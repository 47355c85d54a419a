/*
 * Lists single recorded meals, filtered by people, time window, ticked readers and the operator's
 * doors. Query checks the times, notes the period for the printout, has Statement build SQL and
 * values together, and passes both to SetList. Print works from the stored statement, values and
 * period, so filter boxes edited after a query do not alter what is printed.
 */
#include "meals/frmMealReport.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "platform/SplitPanel.h"
#include "platform/Ui.h"
#include "shell/RecordListPrint.h"
#include "shell/WindowRegistry.h"
#include "shell/frmMessage.h"
#include "shell/TimeTextBox.h"

#include <QDateEdit>
#include <QLabel>

namespace {
// The list's columns after the fixed column 0, with their widths in twips.
enum Column { EmpId = 1, EmpName, Depart, MealTime, MealName, Price, DoorName, ColumnCount };
// Indexed by Column, with entry 0 for the fixed column. A new column needs its place in the enum,
// here, in the select list of Statement and in the FormatString text.
const int kWidths[ColumnCount] = {300, 1500, 1500, 2000, 2000, 1500, 1500, 2000};
} // namespace

frmMealReport::frmMealReport(QWidget *parent)
    : MealReportWindow(QStringLiteral("frmMealReport"), 41, QStringLiteral("WorkData"), QStringLiteral("Employee"),
                       RecordFilterPanel::Rows::PeopleAndWindow, parent)
{
    // A million meals: the first screen does not wait for the count.
    SetCountAfterFirstScreen(true);
    SplitPanel1->setControl1(Grid());
    FormatGrid();
    // Export is offered before the first query: it then writes the empty list.
    gListSql = Statement(false, &m_params);
    setWindowTitle(Text(QStringLiteral("Caption")));
}

void frmMealReport::FormatGrid()
{
    CoolGrid *grid = Grid();
    grid->SetCols(ColumnCount);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetRowHeightMin(300);
    grid->SetEditableCols({});
    grid->SetColBoolean(1, false);
    for (int c = 0; c < ColumnCount; ++c)
        grid->SetColWidth(c, kWidths[c]);
}

// SQL text and values grow in step. Placeholders are bound by position, so each append to params
// must keep the order in which its condition joins the text.
QString frmMealReport::Statement(bool withChoices, QVariantList *params) const
{
    // Meal name and price come from MealSetting when the list is read, so changed settings also
    // show on meals recorded earlier. These are inner joins: a meal without its employee, setting,
    // reader or door row is not listed.
    QString sql = QStringLiteral("select M.vEmp_id,E.vEmp_name,E.vDepart,") + Dialect::DateTimeText(QStringLiteral("M.dMealTime"))
                  + QStringLiteral(" as dMealTime1,MS.cUnit,MS.cParameter,D.vDoorName"
                                   " from MealDetail M,Employee E,MealSetting MS,MJ_DoorInfo D,MJ_ReadInfo R"
                                   " where M.vEmp_id=E.vEmp_id and M.vMealName=MS.cId and R.cMacId=M.vMacId"
                                   " and R.cReadId=M.vMealReader and R.cDoorId=D.cDoorId");
    const SqlFilter doors = DoorCondition(QStringLiteral("D.cDoorId"));
    if (!withChoices) {
        // An empty department list adds no restriction.
        if (!gUserDeparts.isEmpty()) {
            sql += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
            *params += gDepartFilter.params;
        }
        *params += doors.params;
        return sql + doors.sql;
    }
    // cValue is the tick of the meal period, stored as 1 or 0 by frmMealSetting::cmdSave_Click;
    // meals of a period switched off are left out.
    sql += QStringLiteral(" and MS.cValue=1");
    sql += ReaderCondition(QStringLiteral("M.vMacId"), QStringLiteral("M.vMealReader"), params);
    // The end time takes in every second of its minute.
    sql += QStringLiteral(" and M.dMealTime>=? and M.dMealTime<?");
    *params << Frame1->Begin() << Frame1->EndBefore();
    sql += Frame1->PersonCondition(QStringLiteral("E.vEmp_id"), QStringLiteral("E.vDepart"), params);
    *params += doors.params;
    return sql + doors.sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("M.vEmp_id")) + QStringLiteral(",M.dMealTime");
}

void frmMealReport::Query()
{
    // A refused query returns before anything is changed, so the list, the period and IsQueried
    // stay as the last accepted query left them.
    if (!Frame1->TimesValid()) {
        Ui::MsgBox(Text(QStringLiteral("ValidTimeNeed")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    IsQueried = true;
    // Shows the end as entered, not EndBefore, which is the exclusive limit bound in the
    // statement.
    m_period = Frame1->Begin().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" - ")
               + QDateTime(Frame1->txtEndDate->date(), QTime::fromString(Frame1->endTime->Text(), QStringLiteral("HH:mm")))
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QVariantList params;
    const QString sql = Statement(true, &params);
    SetList(sql, params);
}

void frmMealReport::LoadData()
{
    frmMessage::ShowWait(Text(QStringLiteral("Reading")));
    BoundListWindow::LoadData();
    frmMessage::CloseWait();
}

void frmMealReport::Export()
{
    // Tests the statement rather than IsQueried, because the constructor has already stored one.
    if (!gListSql.isEmpty())
        RunExportWindow(this, QStringLiteral("frmMealReport"));
}

void frmMealReport::Print()
{
    if (IsQueried)
        PrintRecordList(this, ACRptEngine1, QStringLiteral("MealDetail"), gListSql, m_params, QString(),
                        {{QStringLiteral("Period"), m_period}});
}
