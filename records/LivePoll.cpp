#include "records/LivePoll.h"

#include "core/ConnectionKeeper.h"
#include "core/RuntimeError.h"
#include "devicelib/ExchangeSettings.h"
#include "devicelib/Yield.h"
#include "shell/ConnectionCheck.h"
#include "shell/StatusPanels.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <utility>

void LivePoll::Start()
{
    if (InFlight())
        m_store->Take();  // stored; the doors are positioned again
    m_inFlight.clear();
    m_recIndex.clear();
    m_readAhead.clear();
    m_stored.clear();
    m_step.Restart();
    m_decodeFailShown = false;
    m_uncommittedInARow = 0;
    m_unreachableUntil = 0;  // the line of an earlier run stays until the database is reached
    m_connectionSeenAt = -1;
    m_toShow.clear();
    m_showCost = 0;
    m_addresses.clear();
    m_silentUntil.clear();
    m_runClock.start();
}

void LivePoll::Tick(QTimer *timer, bool storing)
{
    // One cycle at a time: a tick while one runs (it yields between doors) starts nothing then.
    if (m_cycleRunning) {
        m_tickWhileBusy = true;
        return;
    }
    m_cycleRunning = true;
    m_cycleWait.emplace(m_deferral);  // a close waits for the end of the cycle
    RunPass(timer, storing);
}

void LivePoll::RunPass(QTimer *timer, bool storing)
{
    m_tickWhileBusy = false;
    QPointer<QWidget> alive(m_window);
    QElapsedTimer passClock;
    passClock.start();
    if (!PollPass(storing))
        return;  // the window went away
    // What is due to be shown does not wait for the next pass (a slow one can be long), nor what
    // was read when this pass read nothing more.
    const bool readAll = !m_passRead && !InFlight() && !m_toShow.isEmpty();
    if (ShowingDue() || readAll) {
        if (!ShowQueued(false, readAll) || !alive)
            return;
        m_client.Showed();
        m_sinceYield.start();
    }
    // A tick passed over while the pass ran would leave the next pass waiting up to another
    // interval idle (the timer does not even tell its own handler of a tick it passed over). The
    // cycle goes on from the event loop at once instead (not from here: whoever runs that loop
    // must get to its own work), and what this pass read is shown with the next one's.
    if (timer->isActive() && (m_tickWhileBusy || m_passRead || passClock.elapsed() >= timer->interval())) {
        QTimer::singleShot(0, m_window, [this, timer, storing] { RunPass(timer, storing); });
        return;
    }
    // While a batch is stored the doors are read on at the timer's pace, and the cycle ends only
    // once everything read is stored and shown (a stop or close waits for that).
    if (timer->isActive() && InFlight()) {
        QTimer::singleShot(timer->interval(), m_window, [this, timer, storing] { RunPass(timer, storing); });
        return;
    }
    if (!ShowAll() || !alive)
        return;
    m_client.Showed();
    m_cycleRunning = false;
    m_cycleWait.reset();
}

bool LivePoll::PollPass(bool storing)
{
    QPointer<QWidget> alive(m_window);
    if (m_toShow.isEmpty())
        m_sinceYield.start();
    m_passRead = false;
    if (!ConnectionReached())
        return true;
    const bool showEachDoor = m_client.ShowsEachDoor();
    for (int i = 0; i < m_client.DoorCount(); ++i) {
        if (!YieldIfDue())
            return false;
        LiveDoor door;
        if (!m_client.Polling() || i >= m_client.DoorCount())
            break;
        if (!m_client.DoorAt(i, &door.doorId, &door.doorName))
            continue;
        door.address = AddressOfDoor(door.doorId);
        if (!door.address.HasKnownConnection() || m_silentUntil.value(door.address.macId, -1) > m_runClock.elapsed())
            continue;
        // A door whose records wait to be stored reads on after them.
        int index = m_readAhead.value(door.doorId, m_recIndex.value(door.doorId, 0));
        const int readFrom = index;
        DoorPollStep::Reply reply;
        try {
            reply = m_step.Poll(door.doorId, door.address, index, DoorPollStep::Positioning::MonitorRule);
        } catch (const RuntimeError &) {
            continue;  // a serial or port that is no number: this door cannot be reached
        }
        if (!alive)
            return false;
        // Positioned, or stepped past records read before.
        if (index != readFrom && !reply.repositioned)
            (m_readAhead.contains(door.doorId) ? m_readAhead : m_recIndex).insert(door.doorId, index);
        // A record read before an emptying and stored already (read by another door) is not
        // stored again.
        const bool storedBefore = !reply.record.isEmpty() && m_stored.contains(StoredKey(door, reply.slot, reply.record));
        if (reply.repositioned)
            Reposition(door, index);
        // A controller that does not answer at all is asked again a few seconds later, not at
        // every pass: each time it would hold every other door up for all its waits.
        if (!reply.answered && m_exchange.ErrCode() == ErrCodes::NoReply) {
            m_silentUntil.insert(door.address.macId, m_runClock.elapsed() + kSilentRetryMs);
            ++m_silentTakings;
        } else {
            m_silentUntil.remove(door.address.macId);
        }
        if (!reply.answered)
            continue;
        LiveRead read{std::move(door), QString(), reply.states};
        if (!reply.record.isEmpty()) {
            m_passRead = true;
            read.record = reply.record;
            read.index = reply.slot;
            // Stored with the others read since the last showing, in one transaction; the
            // door's index moves on once that is committed.
            read.toStore = storing && !storedBefore;
            // Read before its controller was emptied (by this door or another): kept, while the
            // door reads from the first slot.
            read.moves = !reply.repositioned && !reply.earlier;
            // Behind a record waiting to be stored, even one stored already moves the door on
            // only after it.
            if (read.moves)
                DoorPollStep::MovePast(read.toStore || m_readAhead.contains(read.door.doorId) ? m_readAhead : m_recIndex,
                                       read.door.doorId, index);
        }
        if (m_toShow.isEmpty())
            m_unshownAge.start();
        m_toShow.append(std::move(read));
        if (showEachDoor && !ShowAll())
            return false;
    }
    return true;
}

void LivePoll::Reposition(const LiveDoor &door, int index)
{
    // The controller was emptied or reset: its slots hold other records now, for each of its doors.
    const QString &macId = door.address.macId;
    const auto macIdOf = [this](const QString &doorId) { return m_addresses.value(doorId).macId; };
    DoorPollStep::PlaceDoorsOfController(m_recIndex, door.doorId, macId, index, macIdOf);
    m_readAhead.removeIf([&](const QHash<QString, int>::iterator &it) { return it.key() == door.doorId || macIdOf(it.key()) == macId; });
    for (QList<LiveRead> *pending : {&m_inFlight, &m_toShow})
        for (LiveRead &r : *pending)
            r.moves = r.moves && r.door.address.macId != macId;
    // What was stored is kept by slot and record: a read of the same record queued meanwhile by
    // another door is not stored again, and a slot refilled with another record is.
}

bool LivePoll::ConnectionReached()
{
    // Reopened before the pass when lost; while it will not open, no record is read (each stays
    // on its controller), one line says why, and it is tried again a few seconds later.
    if (m_unreachableUntil > m_runClock.elapsed())
        return false;
    // On a server each ask is a round trip, as long as a whole pass over quick controllers: it is
    // asked once a second, and at once when a store fails.
    if (m_connectionSeenAt >= 0 && m_runClock.elapsed() - m_connectionSeenAt < kConnectionCheckMs)
        return true;
    return ConnectionOpen();
}

bool LivePoll::ConnectionOpen()
{
    QString reason;
    if (EnsureConnection(&reason)) {
        m_connectionSeenAt = m_runClock.elapsed();
        if (m_unreachableShown) {
            m_unreachableShown = false;
            SetStatusPanelText(2, QString());
        }
        return true;
    }
    m_connectionSeenAt = -1;
    m_unreachableUntil = m_runClock.elapsed() + kSilentRetryMs;
    if (!m_unreachableShown) {
        m_unreachableShown = true;
        SetStatusPanelText(2, UnreachableText(reason));
    }
    return false;
}

ControllerAddress LivePoll::AddressOfDoor(const QString &doorId)
{
    // The register is read again every second, for every chosen door in one query: a controller
    // whose address or connection changes while polling is reached at the new one soon after.
    if (!m_addressAge.isValid() || m_addressAge.elapsed() >= kAddressAgeMs) {
        QStringList chosen;
        QString id, name;
        for (int i = 0; i < m_client.DoorCount(); ++i) {
            if (m_client.DoorAt(i, &id, &name))
                chosen << id;
        }
        m_addresses = ControllerAddressesOfDoors(chosen);
        m_addressAge.start();
    }
    auto address = m_addresses.find(doorId);
    if (address == m_addresses.end())
        address = m_addresses.insert(doorId, ControllerAddressOfDoor(doorId));
    return *address;
}

QString LivePoll::StoredKey(const LiveDoor &door, int index, const QString &record)
{
    return door.address.macId + QLatin1Char('/') + QString::number(index) + QLatin1Char('|') + record;
}

bool LivePoll::SendQueued(const QList<LiveRead> &reads)
{
    QList<ControllerRecords> batches;
    QSet<QString> listed;
    for (const LiveRead &r : reads) {
        // Doors of one controller may have read the same record, in this batch or one before;
        // a slot read again after its controller was emptied holds another record.
        const QString key = StoredKey(r.door, r.index, r.record);
        if (!r.toStore || listed.contains(key) || m_stored.contains(key))
            continue;
        listed.insert(key);
        batches.append({r.door.address.macId, r.door.address.serial, {r.record, QString()}});
    }
    if (batches.isEmpty())
        return false;
    if (!m_store)
        m_store = std::make_unique<LiveStore>();
    m_inFlight = reads;
    m_store->Send(batches);
    return true;
}

void LivePoll::Settle(QList<LiveRead> &reads, const DecodeResult &stored)
{
    const bool safe = stored.Complete();
    // A store that fails because the connection ended says so, and the connection is opened
    // again before the next pass.
    if (!safe && !stored.committed)
        m_connectionSeenAt = -1;
    // A store cut off by a connection that ended (a server restart) is read again and stored
    // once the connection opens again: only a second failure in a row is a store that fails.
    // While the database cannot be reached, the line says that instead.
    m_uncommittedInARow = stored.committed ? 0 : m_uncommittedInARow + 1;
    // One line, not a box a tick: the same records are read again until they are stored.
    if (!safe && !m_decodeFailShown && (stored.committed || (m_uncommittedInARow > 1 && ConnectionOpen()))) {
        m_decodeFailShown = true;
        m_client.StoreFailed(stored.error);
    }
    if (safe && m_decodeFailShown) {
        m_decodeFailShown = false;
        m_client.StoreRecovered();
    }
    // A stopped poll reads no door again: what a batch cut off by its connection held is kept and
    // sent once more (the store opens its connection again), ahead of what was read after it.
    if (!stored.committed && m_uncommittedInARow == 1 && !m_client.Polling()) {
        if (m_toShow.isEmpty())
            m_unshownAge.start();
        m_toShow = std::exchange(reads, {}) + m_toShow;
        return;
    }
    Advance(reads, safe);
}

void LivePoll::Advance(QList<LiveRead> &reads, bool stored)
{
    // Refused: the door reads again from its first record not stored, and every read of it made
    // after that one is dropped.
    QSet<QString> refused;
    for (LiveRead &r : reads) {
        if (r.record.isEmpty())
            continue;
        if (!stored && (r.toStore || refused.contains(r.door.doorId))) {
            refused.insert(r.door.doorId);
            r.record.clear();  // not shown until it is stored
            r.toStore = false;
            continue;
        }
        if (r.toStore)
            m_stored.insert(StoredKey(r.door, r.index, r.record));
        if (r.moves)
            DoorPollStep::MovePast(m_recIndex, r.door.doorId, r.index);
        // Reads past it waiting for the next batch keep the door reading on after them.
        if (m_readAhead.value(r.door.doorId, 0) <= m_recIndex.value(r.door.doorId, 0))
            m_readAhead.remove(r.door.doorId);
    }
    for (LiveRead &r : m_toShow) {
        if (refused.contains(r.door.doorId)) {
            r.record.clear();
            r.toStore = false;
        }
    }
    for (const QString &doorId : refused)
        m_readAhead.remove(doorId);
}

const LiveLookups &LivePoll::Lookups() const
{
    static const LiveLookups none;
    return m_lookups ? *m_lookups : none;
}

bool LivePoll::ShowReads(const QList<LiveRead> &reads, LiveLookups lookups)
{
    QElapsedTimer cost;
    cost.start();
    const bool anyRecord = std::any_of(reads.cbegin(), reads.cend(), [](const LiveRead &r) { return !r.record.isEmpty(); });
    lookups.LoadFor(reads);
    // A showing the client's own yields start meanwhile has lookups of its own.
    const LiveLookups *outer = std::exchange(m_lookups, &lookups);
    QPointer<QWidget> alive(m_window);
    const bool shown = m_client.Show(reads);
    if (alive)
        m_lookups = outer;
    if (!shown)
        return false;
    if (anyRecord)
        m_showCost = cost.elapsed();
    return true;
}

bool LivePoll::ShowQueued(bool wait, bool sendNow)
{
    // Rows show in the order read: a yield of the client's while it shows a batch neither shows
    // a batch stored after it nor sends or shows the reads made after it. They follow once that
    // showing has ended.
    if (m_lookups)
        return true;
    // Every record is stored before it is shown.
    if (InFlight()) {
        if (!wait && !m_store->Done())
            return true;
        QList<LiveRead> reads = std::exchange(m_inFlight, {});
        LiveStore::Stored stored = m_store->Take();
        Settle(reads, stored.result);
        if (!ShowReads(reads, std::move(stored.lookups)))
            return false;
    }
    // Sent a few milliseconds' reads together, as a showing of them costs lookups too.
    if (m_toShow.isEmpty() || !(wait || sendNow || SendDue()))
        return true;
    // Taken out first: a yield while they are shown finds nothing left to show.
    QList<LiveRead> reads = std::exchange(m_toShow, {});
    if (SendQueued(reads))
        return true;
    Advance(reads, true);  // nothing of them to store
    return ShowReads(reads);
}

bool LivePoll::ShowAll()
{
    QPointer<QWidget> alive(m_window);
    while (InFlight() || !m_toShow.isEmpty()) {
        if (!ShowQueued(true) || !alive)
            return false;
    }
    return true;
}

bool LivePoll::ShowingDue() const
{
    // A batch stored meanwhile is shown at once.
    if (InFlight())
        return m_store->Done();
    return SendDue();
}

bool LivePoll::SendDue() const
{
    // Every batch costs a commit and every showing the lookups, on a server a few round trips:
    // while records come slowly they go a few together rather than each on its own, at worst a
    // fifth of a second late.
    const qint64 every = qBound(qint64(kYieldEveryMs), kShowCostFactor * m_showCost, qint64(kShowLatestMs));
    return !m_toShow.isEmpty() && m_unshownAge.elapsed() >= every;
}

bool LivePoll::YieldIfDue()
{
    // The exchanges run the event loop while they wait. The records read meanwhile are shown
    // together every few milliseconds, and only then does the event loop run on purpose: the
    // window's grids then fit their columns and repaint once for all the rows added, not once a row.
    if (!YieldDue())
        return true;
    QPointer<QWidget> alive(m_window);
    if (ShowingDue()) {
        if (!ShowQueued(false) || !alive)
            return false;
        m_client.Showed();
    }
    Yield::pause(0);
    if (!alive)
        return false;
    m_sinceYield.start();
    return true;
}

