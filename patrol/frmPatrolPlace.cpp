/*
 * Shows registered readers on the left and the stored checkpoints on the right, and writes the
 * right-hand list back on save. Both queries give the same four columns, which Fill places in list
 * order. Loading and deleting share the same joins and door condition, so what is not shown is not
 * deleted. A reader is identified by cMacId and cReaderId together.
 */
#include "patrol/frmPatrolPlace.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "shell/PickerLists.h"

#include <QTreeWidget>
#include <climits>

namespace {
// The left list is filled from the database by LoadData1, so the chooser works without its search
// panel.
CardChooserRules CheckpointRules()
{
    CardChooserRules r;
    r.section = QStringLiteral("frmPatrolPlace");
    r.oneFromKey = QStringLiteral("SeleOne");
    r.allFromKey = QStringLiteral("SeleAll");
    r.oneToKey = QStringLiteral("DeleOne");
    r.allToKey = QStringLiteral("DeleAll");
    // The largest int, so in practice the number of checkpoints has no limit.
    r.limit = INT_MAX;
    r.refuseEmptyText = false;
    r.walkAllMoves = true;
    r.compareEarlierRows = true;
    // Four headers for the four columns that Fill writes, in the same order.
    r.headerKeys = QStringList{QStringLiteral("MacNo"), QStringLiteral("ReaderId"), QStringLiteral("ReaderImpact"),
                               QStringLiteral("DoorName")};
    r.searchPanel = false;
    r.readerIdentity = true;
    r.heldLeavesSource = true;
    return r;
}

// Columns 0 and 1 must hold the machine and reader numbers, because SaveStatements builds its rows
// from them.
void Fill(QTreeWidget *list, const QString &sql, const QVariantList &params)
{
    Recordset rs = ExecuteSql(sql, params);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{rs.Text(0).trimmed(), rs.Text(1), rs.Text(2), rs.Text(3)}));
    WidenToContents(list);
    // Makes the first row current unless one already is; an empty list stays without a current
    // row.
    if (!list->currentItem() && list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
}
} // namespace

frmPatrolPlace::frmPatrolPlace(QWidget *parent)
    : PatrolChooserWindow(CheckpointRules(), "Label2", "PlaceUnSele", "Label3", "PlaceSele", parent)
{
    LoadData1();
    LoadData2();
}

void frmPatrolPlace::LoadData1()
{
    QVariantList params;
    // DoorCondition fills params as well as returning text, so it must run before params is passed
    // on. Its text continues the where clause and so stands before "order by".
    const QString doors = DoorCondition(QStringLiteral("D.cDoorId"), &params);
    Fill(Chooser->SearchList(),
         QStringLiteral("select R.cMacId,R.cReadId,R.vImpact,D.vDoorName from MJ_DoorInfo as D,MJ_ReadInfo as R "
                        "where R.cDoorId=D.cDoorId")
             + doors + QStringLiteral(" order by R.cMacId,R.cReadId"),
         params);
}

// The inner joins leave out a checkpoint whose reader or door is no longer registered.
void frmPatrolPlace::LoadData2()
{
    QVariantList params;
    const QString doors = DoorCondition(QStringLiteral("D.cDoorId"), &params);
    Fill(Chooser->GroupList(),
         QStringLiteral("select P.cMacId,P.cReaderId,R.vImpact,D.vDoorName from PatrolReader as P,MJ_DoorInfo as D,MJ_ReadInfo as R "
                        "where P.cMacId=R.cMacId and P.cReaderId=R.cReadId and R.cDoorId=D.cDoorId")
             + doors + QStringLiteral(" order by P.cMacId,P.cReaderId"),
         params);
}

QList<SqlStatement> frmPatrolPlace::SaveStatements() const
{
    // Checkpoints the operator cannot see (other doors, or readers no longer registered) stay.
    QVariantList params;
    const QString doors = DoorCondition(QStringLiteral("D.cDoorId"), &params);
    // The subquery ties each stored row to its reader by both numbers, since matching the reader
    // number alone could catch a reader of another machine. The door condition sits inside the
    // brackets, where D is known.
    QList<SqlStatement> statements{
        {QStringLiteral("delete from PatrolReader where exists (select 1 from MJ_ReadInfo as R,MJ_DoorInfo as D where "
                        "R.cMacId=PatrolReader.cMacId and R.cReadId=PatrolReader.cReaderId and R.cDoorId=D.cDoorId")
             + doors + QStringLiteral(")"),
         params}};
    const QTreeWidget *chosen = Chooser->GroupList();
    for (int i = 0; i < chosen->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = chosen->topLevelItem(i);
        // No column names are given, so the two values follow the table's own order, machine then
        // reader; another column in PatrolReader would break this insert. A row "12 " and "2"
        // becomes '12' and the number 2.
        statements.append({QStringLiteral("insert into PatrolReader values(?,?) on conflict do nothing"),
                           {row->text(0).trimmed(), row->text(1).trimmed().toInt()}});
    }
    return statements;
}
