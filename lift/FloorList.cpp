/*
 * Builds and reads a check list of floors whose items are found by key rather than by bare
 * position. LoadLayerItems has to run first with the same prefix that the other functions are
 * given; with another prefix FloorItem finds nothing, the setters change nothing and CheckedFloors
 * reports no floor.
 */
#include "lift/FloorList.h"

#include "rights/LiftPower.h"

#include <QListWidget>

namespace {
// Prefix "A" and floor 3 give "A-3".
QString FloorKey(const QString &prefix, int floor) { return prefix + QLatin1Char('-') + QString::number(floor); }
} // namespace

// Clearing deletes the old items, so pointers got from FloorItem before this call must not be used
// afterwards.
void LoadLayerItems(QListWidget *list, const QString &keyPrefix, const QString &layerText)
{
    list->clear();
    for (int n = 1; n <= kFloors; ++n) {
        auto *item = new QListWidgetItem(layerText + QLatin1Char('[') + QString::number(n) + QLatin1Char(']'), list);
        item->setData(Qt::UserRole, FloorKey(keyPrefix, n));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Floor 3 is tried at row 2 first; the scan runs only if that row is missing or carries another
// key.
QListWidgetItem *FloorItem(const QListWidget *list, const QString &keyPrefix, int floor)
{
    const QString key = FloorKey(keyPrefix, floor);
    // The items stand in floor order; the key is checked all the same.
    QListWidgetItem *item = list->item(floor - 1);
    if (item && item->data(Qt::UserRole).toString() == key)
        return item;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == key)
            return list->item(i);
    return nullptr;
}

void ShowFloorChecks(QListWidget *list, const QString &keyPrefix, const QString &digits)
{
    const QVector<bool> floors = FloorsOfDigits(digits);
    for (int n = 1; n <= kFloors; ++n)
        if (QListWidgetItem *item = FloorItem(list, keyPrefix, n))
            item->setCheckState(floors.at(n - 1) ? Qt::Checked : Qt::Unchecked);
}

QVector<bool> CheckedFloors(const QListWidget *list, const QString &keyPrefix)
{
    // Floors without an item keep the false set here.
    QVector<bool> floors(kFloors, false);
    for (int n = 1; n <= kFloors; ++n)
        if (const QListWidgetItem *item = FloorItem(list, keyPrefix, n))
            floors[n - 1] = item->checkState() == Qt::Checked;
    return floors;
}

void SetFloorChecks(QListWidget *list, const QString &keyPrefix, int first, int last, bool checked)
{
    // The range is cut to the floors that exist: 0 to 70 becomes 1 to 64, and a first above last
    // changes nothing.
    for (int n = qMax(1, first); n <= qMin(kFloors, last); ++n)
        if (QListWidgetItem *item = FloorItem(list, keyPrefix, n))
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
