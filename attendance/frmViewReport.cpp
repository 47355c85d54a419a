/*
 * Lists card swipes joined with their reader, door and employee. The constructor fills the reader
 * list with tickable entries, and a changed tick or the Find command leads to RunQuery, which puts
 * the statement together from the ticked readers, the time window, the person filter and the doors
 * of DoorCondition. Each part appends its values to one parameter list, so parts and values must
 * be added in the same order. Printing waits until a query has run.
 */
#include "attendance/frmViewReport.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "platform/SplitPanel.h"
#include "platform/Ui.h"
#include "records/RecordFilterPanel.h"
#include "records/ReportControls.h"
#include "records/TickList.h"
#include "shell/OpeningSize.h"
#include "shell/WindowRegistry.h"

#include <QListWidget>

frmViewReport::frmViewReport(QWidget *parent) : BoundListWindow(QStringLiteral("frmViewReport"), 23, parent)
{
    // Millions of records: the first screen does not wait for the count.
    SetCountAfterFirstScreen(true);
    SetCountKeyInside(true);
    AddCommand(QStringLiteral("cmdFind"), QStringLiteral("Find"), RightKind::Open, [this] { RunQuery(); });
    AddCommand(QStringLiteral("cmdTO"), QStringLiteral("Export"), RightKind::Export,
               [this] { RunExportWindow(this, QStringLiteral("frmViewReport")); });
    AddCommand(QStringLiteral("cmdPrint"), QStringLiteral("Print"), RightKind::Print, [this] { cmdPrint_Click(); });
    AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [this] { CloseWindow(); });

    Frame1 = new RecordFilterPanel(Section(), this);
    const ReportPanes panes = PlaceReportPanes(this, Frame1, 75);
    listAllReader = panes.listAllReader;
    SplitPanel1 = panes.SplitPanel1;
    FormatGrid();

    // Each reader carries its door and number: the query never reads them back from the text.
    AddTickItem(listAllReader, QLatin1Char('<') + Text(QStringLiteral("All")) + QLatin1Char('>'));
    // The same door condition limits the readers offered here and the records found in RunQuery.
    const SqlFilter doors = DoorCondition(QStringLiteral("D.cDoorId"));
    for (Recordset rs = ExecuteSql(QStringLiteral("select R.cReadId,D.cDoorId,D.vDoorName,R.vImpact from MJ_ReadInfo R,MJ_DoorInfo D"
                                                  " where R.cDoorId=D.cDoorId")
                                       + doors.sql + QStringLiteral(" order by D.cDoorId,R.cReadId"),
                                   doors.params);
         rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        // Door 3 named Main with reader 7 and the vImpact text In reads "3(Main)--In-7".
        const QString text = rs.Text(1) + QLatin1Char('(') + rs.Text(2) + QStringLiteral(")--") + rs.Text(3) + QLatin1Char('-') + rs.Text(0);
        // The door goes along with the reader number because the query matches records to readers
        // by both.
        AddTickItem(listAllReader, text, QVariantList{rs.Text(1), rs.Value(0)});
    }
    FitListsToEntries({listAllReader});
    // Connected once the list is filled: before that, a change to an entry could start a search
    // while the window is still being built.
    connect(listAllReader, &QListWidget::itemChanged, this, &frmViewReport::ReaderTicked);
    setWindowTitle(Text(QStringLiteral("Caption")));
}

void frmViewReport::FormatGrid()
{
    CoolGrid *grid = Grid();
    // Column 0 and the eight columns RunQuery selects; the widths below follow the same order.
    grid->SetCols(9);
    grid->SetFormatString(Text(QStringLiteral("FormatString")));
    grid->SetEditableCols({});
    // Column 1 shows the employee number here, so it must not be drawn as a tick.
    grid->SetColBoolean(1, false);
    const int widths[] = {300, 1500, 1500, 1500, 1500, 2000, 2000, 1000, 1500};
    for (int c = 0; c < 9; ++c)
        grid->SetColWidth(c, widths[c]);
}

void frmViewReport::ReaderTicked(QListWidgetItem *item)
{
    // The ticks are settled between the All entry and the readers first, so the search that
    // follows works with the final state.
    KeepAllApart(listAllReader, item);
    RunCommand(QStringLiteral("cmdFind"));
}

void frmViewReport::RunQuery()
{
    // A window of times that is not valid leaves the list, and whether it can be printed, as they
    // were.
    if (!Frame1->TimesValid()) {
        Ui::MsgBox(Text(QStringLiteral("ValidDateNeed")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                   Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    IsQueried = true;
    QVariantList params;
    // The joins drop a swipe whose employee, reader or door has no row. Depart comes from the
    // employee's present record, not from the time of the swipe.
    QString sql = QStringLiteral("select E.vEmp_id,E.vCardNo,E.vemp_name,E.vDepart,") + Dialect::DateTimeText(QStringLiteral("M.dTime"))
                  + QStringLiteral(" as dTime,D.vDoorName,R.vImpact,M.cStatus from MJ_MacRecord M,MJ_ReadInfo R,MJ_DoorInfo D,Employee E"
                                   " where M.vEmp_id=E.vEmp_id and M.cReadId=R.cReadId and M.cDoorId=R.cDoorId and R.cDoorId=D.cDoorId");
    sql += TickedCondition(listAllReader, QStringLiteral("M.cDoorId"), QStringLiteral("M.cReadId"), &params);
    sql += QStringLiteral(" and M.dTime>=? and M.dTime<?");
    // These two belong to the question marks just added, after the values of TickedCondition and
    // before those of the person and the doors. The end itself is excluded, so EndBefore has to
    // lie just past the last moment wanted.
    params << Frame1->Begin() << Frame1->EndBefore();
    sql += Frame1->PersonCondition(QStringLiteral("E.vEmp_id"), QStringLiteral("E.vDepart"), &params);
    const SqlFilter doors = DoorCondition(QStringLiteral("D.cDoorId"));
    // Employee, then time; taken from the record itself, whose own index serves that order.
    sql += doors.sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("M.vEmp_id")) + QStringLiteral(",M.dTime");
    // Last, since the door condition is the last part of the statement with values.
    params += doors.params;
    SetList(sql, params);
}

void frmViewReport::cmdPrint_Click()
{
    // Before the first query there is no list to print, and the command does nothing.
    if (IsQueried)
        PrintList(QStringLiteral("ViewReport"));
}
