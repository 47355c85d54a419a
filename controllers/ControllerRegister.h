// The register's rules for a controller's doors, readers and area links, shared by the editor and
// the adder of controllers found on the network: which rows a controller of each type gets, and
// the statements that add the missing ones.
#pragma once

#include "core/Database.h"

#include <QList>
#include <QString>

// The controller type: the serial's first two characters as a number, 0 when they are none.
int ControllerType(const QString &serial);
// Doors of a door controller type: 1, 2 or 4; 0 for a lift (06) and any other type.
int DoorCount(int type);
// The door id of door n: controller id, "-", n.
QString DoorId(const QString &macId, int door);

struct ReaderSlot {
    int door = 0;
    int reader = 0;   // cReadId, 1 to 4 across the controller
    int impact = 1;   // lImpact: 1 entry ("DoorIn"), 2 exit ("DoorOut")
};
// Types 01 and 02 have an entry and an exit reader per door, type 04 one entry reader per door.
QList<ReaderSlot> ReaderLayout(int type);

// The area new doors join: vLayerId of the last top-level area read, "" when there is none.
QString RootAreaId();

// The statements that add the missing area links, door rows and reader rows of a door controller;
// existing rows are left as they are. With `replaceDoors` the controller's door and reader rows
// are first deleted and then all created again with their defaults (a changed serial). Reader
// names come from `readerSection` keys "DoorIn" and "DoorOut".
QList<SqlStatement> DoorRowStatements(const QString &macId, const QString &serial, const QString &readerSection,
                                      bool replaceDoors);
