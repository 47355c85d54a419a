/*
 * Fills door lists and keeps the state picture of their items. Each item carries its door id and
 * its icon state as data, so the other functions can find a door or read its state from the list
 * alone. ListVisibleDoors lists all doors the operator may see, ShowAreaDoors those of the area
 * selected in a tree; both pass their items through SetDoorIcon.
 */
#include "monitor/AreaDoors.h"

#include "core/Database.h"
#include "core/DoorPictures.h"
#include "core/LangText.h"
#include "shell/DepartTree.h"
#include "core/Rights.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QListWidget>
#include <QPixmap>
#include <QSet>
#include <QStyle>
#include <QTreeWidget>

namespace {
// One above Qt::UserRole, which already holds the door id of the same item.
constexpr int kIconRole = Qt::UserRole + 1;

// A closed or open door shows the door pictures the map shows too (the style's dialog close and
// open buttons are a red cross and a folder, which an operator reads as a fault and a file); a
// door of unknown state the map's door button before its first read.
QIcon PictureOf(DoorIcon icon)
{
    QStyle *style = QApplication::style();
    switch (icon) {
    case DoorIcon::Door:
    case DoorIcon::Closed:
    case DoorIcon::Open: {
        // Only Open asks for the open picture; Door and Closed share the other one.
        const QPixmap door(DoorPictureFile(icon == DoorIcon::Open));
        if (!door.isNull())
            return QIcon(door);
        // A picture that cannot be loaded leaves the switch and ends at the folder icon below, so
        // the item is never without an icon.
        break;
    }
    case DoorIcon::Alarm: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    }
    return style->standardIcon(QStyle::SP_DirIcon);
}
} // namespace

// State and picture are set together, because the state cannot be read back from a QIcon; setting
// the icon directly would leave DoorIconOf with the old state.
void SetDoorIcon(QListWidgetItem *item, DoorIcon icon)
{
    item->setData(kIconRole, int(icon));
    item->setIcon(PictureOf(icon));
}

// An item that never went through SetDoorIcon reads as the value 0. Unlike DoorIdOf, this needs a
// non-null item.
DoorIcon DoorIconOf(const QListWidgetItem *item) { return DoorIcon(item->data(kIconRole).toInt()); }

QString DoorIdOf(const QListWidgetItem *item) { return item ? item->data(Qt::UserRole).toString() : QString(); }

// Compares ids exactly as stored, which is trimmed, so an id with padding finds nothing and gives
// null.
QListWidgetItem *FindDoorItem(const QListWidget *list, const QString &doorId)
{
    for (int i = 0; i < list->count(); ++i)
        if (DoorIdOf(list->item(i)) == doorId)
            return list->item(i);
    return nullptr;
}

void ListVisibleDoors(QListWidget *list, DoorIcon icon)
{
    // The rights filter is the only condition of this statement, so it has to bring its own
    // "where".
    const SqlFilter doors = DoorCondition(QStringLiteral("cDoorId"), QStringLiteral(" where "));
    Recordset rs = ExecuteSql(QStringLiteral("select cDoorId,vDoorName from MJ_DoorInfo") + doors.sql
                                  + QStringLiteral(" order by cMacId,cDoorId"),
                              doors.params);
    list->clear();
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        auto *item = new QListWidgetItem(rs.Text(1).trimmed(), list);
        item->setData(Qt::UserRole, rs.Text(0).trimmed());
        SetDoorIcon(item, icon);
    }
}

// Returns false, with the list unchanged, if the tree is empty, no node is selected or the door
// query fails. Only the empty tree is reported to the operator here.
bool ShowAreaDoors(QTreeWidget *tree, QListWidget *list, bool isSortByMac, DoorIcon icon, const QString &noAreaMessage)
{
    if (tree->topLevelItemCount() == 0) {
        Ui::MsgBox(noAreaMessage, LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, list->window());
        return false;
    }
    QTreeWidgetItem *node = DepartTreeBuilder::SelectedNode(tree);
    if (!node)
        return false;
    const QString id = DepartTreeBuilder::DepartOf(node);
    // Stays empty for an area without a parent, and also if its row is not found. The area test is
    // then left out, so a top area shows the doors of all areas.
    QString parent;
    Recordset area = ExecuteSql(QStringLiteral("select vUperLayerId from LayerInfo where vLayerId=?"), {id}, true);
    for (; area.IsOpen() && !area.Eof(); area.MoveNext())
        parent = area.Text(0);
    QString sql = QStringLiteral("select L.vDoorId,D.vDoorName from LayerDoorInfo as L,MJ_DoorInfo as D where D.cDoorId=L.vDoorId");
    QVariantList params;
    if (!parent.isEmpty()) {
        sql += QStringLiteral(" and L.vLayerId=?");
        params << id;
    }
    // Its parameters go after the area id, as its text does in the statement.
    const SqlFilter doors = DoorCondition(QStringLiteral("L.vDoorId"));
    sql += doors.sql;
    params += doors.params;
    sql += isSortByMac ? QStringLiteral(" order by D.cMacId,D.vDoorName") : QStringLiteral(" order by D.vDoorName desc");
    Recordset rs = ExecuteSql(sql, params, true);
    if (!rs.IsOpen())
        return false;
    // Cleared only once the query is known to be open, so a failed read keeps the doors shown
    // before.
    list->clear();
    // Without the area test, a door assigned to two areas comes back in two rows; only the first
    // is listed.
    QSet<QString> listed;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString doorId = rs.Text(0).trimmed();
        if (listed.contains(doorId))
            continue;
        listed.insert(doorId);
        auto *item = new QListWidgetItem(rs.Text(1).trimmed(), list);
        item->setData(Qt::UserRole, doorId);
        SetDoorIcon(item, icon);
    }
    return true;
}
