/*
 * Each function here runs one statement or one batch on the map tables and copies the result into
 * plain values, so callers hold no recordset. A recordset that is not open means the query failed:
 * the functions returning a list then give an empty one, the same as for no rows, while DoorOnMap
 * keeps failure and absence apart. The lookups made for the live cycle pass a closing `true` to
 * ExecuteSql, the others do not.
 */
#include "maps/MapStore.h"

#include "core/Database.h"
#include "core/Globals.h"

namespace MapStore {

QList<MapRow> AllMaps()
{
    QList<MapRow> maps;
    Recordset rs = ExecuteSql(QStringLiteral("select iMapId,cMapName,vMapFile from MJ_MacMap order by iMapId"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        maps << MapRow{rs.Value(0).toInt(), rs.Text(1), rs.Text(2)};
    return maps;
}

std::optional<MapRow> FindMap(const QString &name)
{
    if (name.isEmpty())
        return std::nullopt;
    Recordset rs = ExecuteSql(QStringLiteral("select iMapId,cMapName,vMapFile from MJ_MacMap where cMapName=? order by iMapId"),
                              {name});
    if (!rs.IsOpen() || rs.Eof())
        return std::nullopt;
    return MapRow{rs.Value(0).toInt(), rs.Text(1), rs.Text(2)};
}

QList<MapDoor> DoorsOfMap(int mapId)
{
    QList<MapDoor> doors;
    // The join with MJ_DoorInfo drops placements whose door has been deleted there and supplies
    // the name shown with the door.
    Recordset rs = ExecuteSql(QStringLiteral("select MM.cDoorId,MD.vDoorName,MM.iDoorLocationX,MM.iDoorLocationY "
                                             "from MJ_MacMapDoor as MM,MJ_DoorInfo as MD "
                                             "where MM.iMapId=? and MM.cDoorId=MD.cDoorId order by MD.cMacId,MD.cDoorId"),
                              {mapId});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        doors << MapDoor{rs.Text(0), rs.Text(1), rs.Value(2).toInt(), rs.Value(3).toInt()};
    return doors;
}

QStringList PolledDoorIds(const QString &mapName)
{
    QStringList ids;
    // A door on two maps of the same name comes out twice. The sort puts both rows next to each
    // other, and the live cycle relies on that to skip the repeat by comparing with the previous
    // id alone.
    Recordset rs = ExecuteSql(QStringLiteral("select D.cDoorId from MJ_MacMap as M,MJ_MacMapDoor as D,MJ_DoorInfo as MD "
                                             "where D.iMapId=M.iMapId and M.cMapName=? and MD.cDoorId=D.cDoorId "
                                             "order by MD.cMacId,MD.cDoorId,D.iMapId"),
                              {mapName}, true);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        ids << rs.Text(0);
    return ids;
}

std::optional<bool> DoorOnMap(const QString &mapName, const QString &doorId)
{
    Recordset rs = ExecuteSql(QStringLiteral("select D.cDoorId from MJ_MacMap as M,MJ_MacMapDoor as D "
                                             "where D.iMapId=M.iMapId and M.cMapName=? and D.cDoorId=?"),
                              {mapName, doorId.trimmed()}, true);
    if (!rs.IsOpen())
        return std::nullopt;
    return !rs.Eof();
}

bool SaveDoorPosition(const QString &doorId, int x, int y)
{
    ExecuteSql(QStringLiteral("update MJ_MacMapDoor set iDoorLocationX=?,iDoorLocationY=? where cDoorId=?"), {x, y, doorId});
    return gLastSqlOk;
}

bool DeleteMap(int mapId)
{
    // Door rows go first, so no placement is left pointing at a map that is already gone.
    return ExecuteBatch(QList<SqlStatement>{{QStringLiteral("delete from MJ_MacMapDoor where iMapId=?"), {mapId}},
                                            {QStringLiteral("delete from MJ_MacMap where iMapId=?"), {mapId}}});
}

} // namespace MapStore

QString GetDoorId(const QString &doorName)
{
    QString id;
    Recordset rs = ExecuteSql(QStringLiteral("select cDoorId from MJ_DoorInfo where vDoorName=?"), {doorName.trimmed()});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        id = rs.Text(0);
    return id;
}
