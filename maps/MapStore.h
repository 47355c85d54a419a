// The map tables: maps (a name and the path of its picture) and the doors placed on them, by the
// left and top of the door's button in twips from the picture's top-left corner.
#pragma once

#include <QList>
#include <QString>
#include <optional>

struct MapRow {
    int id = 0;
    QString name;  // cMapName
    QString file;  // vMapFile
};

struct MapDoor {
    QString doorId;
    QString name;
    int x = 0, y = 0;  // twips
};

namespace MapStore {
// Every map, by id.
QList<MapRow> AllMaps();
// The first map of that name; none for an empty name.
std::optional<MapRow> FindMap(const QString &name);
// The doors of a map that still exist, in the order the map's door list shows them (by
// controller and door).
QList<MapDoor> DoorsOfMap(int mapId);
// The door ids of every map of that name that still exist (the live cycle's list, in the door
// list's order), quiet.
QStringList PolledDoorIds(const QString &mapName);
// Whether the door stands on a map of that name, quiet; none when the lookup failed.
std::optional<bool> DoorOnMap(const QString &mapName, const QString &doorId);
// A door stands at one place on every map that holds it.
bool SaveDoorPosition(const QString &doorId, int x, int y);
// The map's door rows, then the map; the picture file stays.
bool DeleteMap(int mapId);
} // namespace MapStore

// The door id of a door name (blanks around it ignored): that of the last door of the name, ""
// when there is none.
QString GetDoorId(const QString &doorName);
