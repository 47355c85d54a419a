// Shared set-up of the monitor tests: areas and their doors, controllers on the simulator, and
// the door list's rows found by door id.
#pragma once

#include "../doors/DoorFixture.h"

#include "monitor/AreaDoors.h"

#include <QListWidget>

// Ports of this folder's programs, away from the other test folders.
inline quint16 MonitorTestPort(int program, int index) { return static_cast<quint16>(49500 + program * 40 + index); }

inline void AddArea(const QString &id, const QString &parent)
{
    ExecuteSql(QStringLiteral("insert into LayerInfo(vLayerId,vLayerName,vUperLayerId) values(?,?,?)"), {id, id, parent});
    QVERIFY(gLastSqlOk);
}

inline void AddMembership(const QString &area, const QString &doorId)
{
    ExecuteSql(QStringLiteral("insert into LayerDoorInfo(vLayerId,vDoorId) values(?,?)"), {area, doorId});
    QVERIFY(gLastSqlOk);
}

// New doors join the root area (or the empty area while there is none): tests that build their
// own areas start without those memberships.
inline void ClearMemberships() { ExecuteSql(QStringLiteral("delete from LayerDoorInfo")); }

inline QStringList ListedDoors(const QListWidget *list)
{
    QStringList ids;
    for (int i = 0; i < list->count(); ++i)
        ids << DoorIdOf(list->item(i));
    return ids;
}

inline void SelectDoors(QListWidget *list, const QStringList &doorIds)
{
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(doorIds.contains(DoorIdOf(list->item(i))));
}
