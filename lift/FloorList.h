// The 64-floor check list of the lift windows: one checkable item per floor in floor order, keyed
// by a prefix, "-" and the floor number; checks in and out as floor masks.
#pragma once

#include <QString>
#include <QVector>

class QListWidget;
class QListWidgetItem;

// Empties `list` and adds the 64 floors: key `keyPrefix` + "-" + n, text `layerText` + "[n]".
void LoadLayerItems(QListWidget *list, const QString &keyPrefix, const QString &layerText);
// The item of a floor by its key; null when there is none.
QListWidgetItem *FloorItem(const QListWidget *list, const QString &keyPrefix, int floor);
// Sets the 64 checks from a digit text (HEX_to_BIN of a mask); missing digits clear their floors.
void ShowFloorChecks(QListWidget *list, const QString &keyPrefix, const QString &digits);
// The checked floors (index 0 is floor 1).
QVector<bool> CheckedFloors(const QListWidget *list, const QString &keyPrefix);
// Sets the check of floors `first` to `last` (1-based, inclusive).
void SetFloorChecks(QListWidget *list, const QString &keyPrefix, int first, int last, bool checked);
