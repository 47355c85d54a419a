// What the windows that list doors by area share: the door list of the area selected in the area
// tree, and the list's door pictures.
//
//     if (!ShowAreaDoors(TV, ListView, isSortByMac, DoorIcon::Open, noAreaMessage)) ...
//
// A list item's key (Qt::UserRole) is the door id, its text the door name; DoorIconOf reads the
// picture number it shows (1 door, 2 closed, 3 open, 4 alarm).
#pragma once

#include <QString>

class QListWidget;
class QListWidgetItem;
class QTreeWidget;

enum class DoorIcon { Door = 1, Closed = 2, Open = 3, Alarm = 4 };

void SetDoorIcon(QListWidgetItem *item, DoorIcon icon);
DoorIcon DoorIconOf(const QListWidgetItem *item);
// The list item whose key is `doorId`; nullptr when the list has none.
QListWidgetItem *FindDoorItem(const QListWidget *list, const QString &doorId);
QString DoorIdOf(const QListWidgetItem *item);

// Refills `list` with every door the operator may see, by controller and door.
void ListVisibleDoors(QListWidget *list, DoorIcon icon);

// Refills `list` with the doors of the area selected in `tree`: the root area (or an area whose
// row is gone) lists every door with a membership, another area the doors of its own memberships;
// limited to the operator's doors; by name descending, or by controller then name. A door listed
// twice by its memberships shows once. An empty tree shows `noAreaMessage` (title "Public"/"Error")
// and leaves the list; no selected area leaves it too. False in both cases.
bool ShowAreaDoors(QTreeWidget *tree, QListWidget *list, bool isSortByMac, DoorIcon icon, const QString &noAreaMessage);
