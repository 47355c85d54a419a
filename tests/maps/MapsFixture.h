// Shared set-up of the map tests: maps and the doors placed on them.
#pragma once

#include "../monitor/MonitorFixture.h"

// A map of that name over the picture `file`; its id.
inline int AddMap(const QString &name, const QString &file)
{
    ExecuteSql("insert into MJ_MacMap(cMapName,vMapFile) values(?,?)", {name, file});
    Recordset rs = ExecuteSql("select max(iMapId) from MJ_MacMap");
    return rs.Value(0).toInt();
}

// The door at (x, y) twips on the map.
inline void PlaceDoor(const QString &doorId, int mapId, int x, int y)
{
    ExecuteSql("insert into MJ_MacMapDoor values(?,?,?,?)", {doorId, mapId, x, y});
    QVERIFY(gLastSqlOk);
}
