// Shared set-up of the monitor tests: areas and their doors, controllers on the simulator, and
// the door list's rows found by door id.
#pragma once

#include "../doors/DoorFixture.h"

#include "core/Globals.h"
#include "monitor/AreaDoors.h"
#include "monitor/frmMacReal.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <algorithm>
#include <functional>

// Ports of this folder's programs (see TestPorts.h); program 5 is the maps folder's, 6 and 7 the
// refill table's (a port a row).
inline quint16 MonitorTestPort(int program, int index) { return TestPort(TestPortBlock::Monitor, program, index); }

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

// The day file of today's records and its lines.
inline QString DayFilePath()
{
    return gAppPath + QStringLiteral("Data/DCJL") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt");
}

inline int DayFileLines()
{
    QFile f(DayFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().count('\n');
}

// Employees E1 to E<count> hold the cards 100/00001 on (the simulator's card 100 * 65536 + n).
inline void AddCardHolders(int count)
{
    for (int n = 1; n <= count; ++n)
        ExecuteSql("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo) values(?,?,'Sales',?)",
                   {QStringLiteral("E%1").arg(n), QStringLiteral("P%1").arg(n), QStringLiteral("100%1").arg(n, 5, 10, QLatin1Char('0'))});
}

inline QStringList CardsFrom(int first, int last)
{
    QStringList cards;
    for (int n = first; n <= last; ++n)
        cards << QStringLiteral("100%1").arg(n, 5, 10, QLatin1Char('0'));
    return cards;
}

// The "20" reads the simulator took of a slot, by every door.
inline int ReadsOfSlot(const Simulator &sim, int slot)
{
    const QString at = QStringLiteral("%1").arg(slot, 6, 16, QLatin1Char('0')).toUpper();
    const QStringList reads = DataOf(sim, "20");
    return int(std::count_if(reads.begin(), reads.end(), [&](const QString &d) { return d.startsWith(at); }));
}

inline QStringList ShownCards(CoolGrid *grid)
{
    QStringList shown;
    for (const QStringList &row : GridRows(grid, 6))
        shown << row.at(0);
    return shown;
}

// Polls in the given mode until `done` holds or `limitMs` pass; then stops. `positioned` runs once
// every chosen door has been read once (records added then come after the doors' start index).
// The limit only ends a hang: a busy machine may take long to let the poll act.
inline bool PollMonitorUntil(frmMacReal &window, const Simulator &sim, bool storing, const std::function<bool()> &done,
                             const std::function<void()> &positioned = {}, int limitMs = 60000)
{
    storing ? window.StartMacDataReal() : window.StartMacReal();
    QElapsedTimer clock;
    clock.start();
    if (positioned) {
        // Each start positions its doors again: reads of an earlier run do not count.
        const int due = DataOf(sim, "20").size() + window.findChild<QListWidget *>("ListView")->selectedItems().size();
        while (DataOf(sim, "20").size() < due && clock.elapsed() < limitMs)
            QTest::qWait(10);
        positioned();
    }
    while (!done() && clock.elapsed() < limitMs)
        QTest::qWait(20);
    window.StopMacReal();
    clock.start();
    while (window.CycleRunning() && clock.elapsed() < 60000)
        QTest::qWait(10);
    return done() && !window.CycleRunning();
}
