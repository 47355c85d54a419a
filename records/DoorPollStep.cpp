#include "records/DoorPollStep.h"

#include "core/CardNumber.h"
#include "core/Globals.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "devicelib/DecisiveAnswers.h"

#include <algorithm>
#include <utility>

namespace {
int CardLength() { return gCardProtocol == QLatin1String("1") ? 10 : 8; }
} // namespace

QString LiveRecord::CardOf(const QString &record) { return record.left(CardLength()); }

LiveRecord LiveRecord::Parse(const QString &record)
{
    LiveRecord r;
    const int length = CardLength();
    r.card = record.left(length);
    r.status = record.mid(length, 2);
    // Written out in one go: a few thousand records a second are shown.
    const QStringView t = QStringView(record).mid(length + 2, 14);
    r.time.reserve(19);
    r.time.append(t.mid(0, 4)).append(QLatin1Char('-')).append(t.mid(4, 2)).append(QLatin1Char('-')).append(t.mid(6, 2))
        .append(QLatin1Char(' ')).append(t.mid(8, 2)).append(QLatin1Char(':')).append(t.mid(10, 2)).append(QLatin1Char(':'))
        .append(t.mid(12, 2));
    r.reader = r.status.size() > 1 ? r.status.at(1) : QChar();
    bool ok = false;
    r.code = r.status.toInt(&ok, 16);
    if (!ok)
        r.code = -1;
    r.event = gShowAlarm && CardFieldReadsAsEvent(r.card);
    return r;
}

int DoorPollStep::StartIndex(int count, Positioning rule)
{
    if (rule == Positioning::MonitorRule && count == 1)
        return 1;
    return count + 1;
}

int DoorPollStep::RecordCount(const ControllerAddress &address)
{
    // It places a door: a copy of a count taken before is no answer to it.
    const DecisiveAnswers decisive(m_link.Device());
    const ExchangeResult count = m_link.SendControllerCommand(address, QStringLiteral("18"), true);
    if (ClassifyExchange(count.errCode, count.reply, true) != ExchangeOutcome::Ok)
        return -1;
    bool ok = false;
    const int records = m_link.Device().MJGetCountRecordsFromRunInfo(count.reply).toInt(&ok);
    return ok && records >= 0 ? records : -1;
}

DoorPollStep::Reply DoorPollStep::Poll(const QString &door, const ControllerAddress &address, int &index, Positioning rule)
{
    const QString controller = address.macId + QLatin1Char('|') + address.serial;
    DoorMark &mark = m_doors[door];
    if (mark.controller != controller)
        mark = DoorMark{controller};
    if (!mark.earlier.isEmpty()) {
        Reply out;
        out.answered = true;
        out.earlier = true;
        const QPair<int, QString> read = mark.earlier.dequeue();
        out.slot = read.first;
        out.record = read.second;
        return out;
    }
    if (index == 0) {
        const int records = RecordCount(address);
        if (records < 0)
            return {};
        index = StartIndex(records, rule);
        // Even a count asked decisively may be a copy of one from before what the door read: it
        // steps past those reads rather than taking them again.
        DoorMark &placed = m_doors[door];
        if (index < placed.reached)
            placed.resumeAt = placed.reached;
        else
            placed.reached = index;
        // The slot before the start slot is what the door's first run is checked against (an
        // emptying and refill before that run would hide the new records below it). Found empty,
        // the controller was emptied since it was counted.
        if (index > 1 && EmptiedBefore(address, controller, index)) {
            Reply out;  // nothing read at the door's slot yet
            Reposition(controller, index, out);
            return out;
        }
    } else if (mark.resumeAt == 0) {
        mark.reached = index;
    }
    Reply out;
    while (true) {
        out = ReadSlot(address, controller, index);
        if (!out.answered)
            return out;
        // Looked up again: the exchange ran the event loop meanwhile.
        DoorMark &placed = m_doors[door];
        const ControllerReads &reads = m_read[controller];
        const QString now = reads.now.RecordAt(index);
        if (index < placed.resumeAt) {
            // An empty answer may be a copy, and a slot never read tells nothing: the door takes
            // what it finds there and steps past what it read further on.
            const QString was = reads.before.RecordAt(index);
            if (out.record.isEmpty() || was.isEmpty())
                break;
            if (was == out.record && (now.isEmpty() || now == out.record)) {
                m_read[controller].now.Remember(index, out.record);
                ++index;
                continue;
            }
            // Another record than it read: new, and taken. The slots after it may still hold what
            // was read there after an emptying (a run checked only once it ended): stepped past.
            break;
        }
        // Caught up.
        placed.resumeAt = 0;
        placed.reached = index;
        break;
    }
    const Slot slot(controller, index);
    out.slot = index;
    if (!out.record.isEmpty()) {
        m_idleReads.remove(slot);
        const bool firstRead = m_read[controller].now.RecordAt(index).isEmpty();
        if (!SlotsHold(controller, index, out.record)) {
            const QString record = out.record;
            const bool readBefore = ReadBeforeTheEmptying(address, index, record);
            Reposition(controller, index, out);
            if (readBefore)
                out.record = record;
        } else {
            m_read[controller].now.Remember(index, out.record);
            // Taken past unless the caller comes back to it (a store refused): a new start
            // before its next turn steps past it as well.
            DoorMark &taken = m_doors[door];
            taken.reached = qMax(taken.reached, index + 1);
            if (firstRead)
                TakeIntoRun(address, controller, door, index, out);
        }
        return out;
    }
    // A run of new records ends at the first slot found empty.
    if (m_doors[door].runAnchor > 0 && !RunHeld(address, controller, door)) {
        Reposition(controller, index, out);
        return out;
    }
    if (index <= 1) {
        m_idleReads.remove(slot);
        return out;
    }
    // A controller emptied since (by a collection elsewhere) or whose record memory was reset
    // keeps its new records from slot 1 on, and this slot stays empty for ever, or is refilled to
    // the same count: every few empty reads the slot before tells. A count would not: a copy of
    // an earlier one may stand for it, and one equal to the slot before says nothing of a refill.
    if (++m_idleReads[slot] < kIdleReadsPerCount)
        return out;
    m_idleReads.remove(slot);
    if (EmptiedBefore(address, controller, index))
        Reposition(controller, index, out);
    return out;
}

DoorPollStep::Reply DoorPollStep::ReadSlot(const ControllerAddress &address, const QString &controller, int index)
{
    Reply out = Read(address, index);
    // A record read at another slot is more likely a late, stray or repeated copy of that answer:
    // asked again, decisively; a copy delivered twice, or before each of two asks, still leaves
    // the true answer to the last ask.
    for (int ask = 1; ask < kAsksOfACopy && out.answered && !out.record.isEmpty()
                      && m_read[controller].ReadElsewhere(out.record, index);
         ++ask) {
        const DecisiveAnswers decisive(m_link.Device());
        out = Read(address, index);
    }
    return out;
}

bool DoorPollStep::EmptiedBefore(const ControllerAddress &address, const QString &controller, int index)
{
    const DecisiveAnswers decisive(m_link.Device());
    const Reply before = Read(address, index - 1);
    if (!before.answered)
        return false;
    // Looked up again: the exchange ran the event loop meanwhile.
    ControllerReads &reads = m_read[controller];
    const QString held = reads.now.RecordAt(index - 1);
    if (before.record.isEmpty()) {
        // An empty answer is alike for every slot past the last record, so it may be a copy of
        // one read here, even delivered twice: believed only when asked twice more.
        for (int ask = 1; ask < kAsksOfACopy; ++ask) {
            const Reply again = Read(address, index - 1);
            if (!again.answered || !again.record.isEmpty())
                return false;
        }
        return true;
    }
    if (before.record == held)
        return false;
    // A record read at another slot may be a copy of that answer: it proves nothing.
    if (reads.ReadElsewhere(before.record, index - 1))
        return false;
    if (held.isEmpty()) {
        reads.now.Remember(index - 1, before.record);
        return false;
    }
    return true;
}

bool DoorPollStep::SlotsHold(const QString &controller, int index, const QString &record)
{
    const ControllerReads &reads = m_read[controller];
    const QString before = reads.now.RecordAt(index);
    // A copy asked again that still names another slot proves nothing either way.
    if (reads.Known(record) && before != record && reads.before.RecordAt(index) != record)
        return true;
    // A slot read first tells nothing by itself: its run is checked once it ends.
    return before.isEmpty() || before == record;
}

void DoorPollStep::TakeIntoRun(const ControllerAddress &address, const QString &controller, const QString &door, int &index,
                               Reply &out)
{
    // The controller may be emptied and refilled past the door while it waits or while it reads
    // a run: the slot before the run, read again once the run ends, tells either. One read a run
    // rather than one a record keeps a door at the pace of the bare reads.
    DoorMark &mark = m_doors[door];
    if (mark.runAnchor == 0) {
        const bool before = index > 1 && !m_read[controller].now.RecordAt(index - 1).isEmpty();
        mark.runAnchor = before ? index - 1 : index;
        mark.runRecords = 0;
    }
    if (++mark.runRecords < kRecordsPerRunCheck)
        return;
    if (RunHeld(address, controller, door)) {
        DoorMark &goesOn = m_doors[door];
        goesOn.runAnchor = index;
        return;
    }
    // Taken already: once the doors read from the first slot again, it is stepped past where it
    // still stands.
    const QString record = out.record;
    Reposition(controller, index, out);
    out.record = record;
}

bool DoorPollStep::RunHeld(const ControllerAddress &address, const QString &controller, const QString &door)
{
    DoorMark &mark = m_doors[door];
    const int anchor = std::exchange(mark.runAnchor, 0);
    mark.runRecords = 0;
    return !EmptiedBefore(address, controller, anchor + 1);
}

bool DoorPollStep::ReadBeforeTheEmptying(const ControllerAddress &address, int index, const QString &record)
{
    // The slot holds another record now: the one read was there before. The same record again
    // (or a copy of it) may have come with the refill: it is read again among the others.
    const DecisiveAnswers decisive(m_link.Device());
    const Reply now = Read(address, index);
    return now.answered && now.record != record;
}

void DoorPollStep::Reposition(const QString &controller, int &index, Reply &out)
{
    index = 1;
    out.record.clear();  // read again at its slot among the others
    out.repositioned = true;
    OweEarlierReads(controller);
    m_read[controller].Settle();
    // Taken for emptied on what copies may have given, the slots still hold what the doors read:
    // each door steps past it rather than taking it again.
    for (DoorMark &mark : m_doors) {
        if (mark.controller != controller)
            continue;
        mark.resumeAt = qMax(mark.resumeAt, mark.reached);
        mark.runAnchor = 0;
        mark.runRecords = 0;
    }
    m_idleReads.removeIf([&](const QHash<Slot, int>::iterator &it) { return it.key().first == controller; });
}

void DoorPollStep::OweEarlierReads(const QString &controller)
{
    // A door shows only the records of its own readers: one read by another door at a slot this
    // door had not reached would never show at it once the doors read from the first slot.
    const SlotMemory &now = m_read[controller].now;
    for (DoorMark &mark : m_doors) {
        if (mark.controller != controller || mark.reached == 0)
            continue;
        for (const QPair<int, QString> &read : now.From(mark.reached)) {
            mark.earlier.enqueue(read);
            mark.reached = read.first + 1;  // stepped past where it still stands
        }
    }
}

void DoorPollStep::PlaceDoorsOfController(QHash<QString, int> &readIndexes, const QString &doorId, const QString &macId, int index,
                                          const std::function<QString(const QString &)> &macIdOf)
{
    for (auto it = readIndexes.begin(); it != readIndexes.end(); ++it) {
        if (it.value() != 0 && (it.key() == doorId || macIdOf(it.key()) == macId))
            it.value() = index;
    }
    readIndexes.insert(doorId, index);
}

void DoorPollStep::MovePast(QHash<QString, int> &readIndexes, const QString &doorId, int slot)
{
    int &index = readIndexes[doorId];
    index = qMax(index, slot + 1);
}

void DoorPollStep::Restart()
{
    m_idleReads.clear();
    for (DoorMark &mark : m_doors) {
        mark.runAnchor = 0;
        mark.runRecords = 0;
        mark.earlier.clear();
    }
    for (ControllerReads &reads : m_read)
        reads.Settle();
}

DoorPollStep::Reply DoorPollStep::ReadRecordAt(ControllerExchange &link, const ControllerAddress &address, int index)
{
    Reply out;
    const QString command = QStringLiteral("20") + link.Device().NumToStrHex(index, 3);
    const ExchangeResult read = link.SendControllerCommand(address, command, false, Framer::CardProtocol);
    if (ClassifyExchange(read.errCode, read.reply, true) != ExchangeOutcome::Ok)
        return out;
    out.answered = true;
    out.record = link.Device().MJGetRecordRunInfo34OR26(read.reply, gCardProtocol);
    out.states = link.Device().MJGetRecordStatusRunInfo34OR26(read.reply, gCardProtocol);
    return out;
}

bool DoorPollStep::SlotMemory::ReadElsewhere(const QString &record, int index) const
{
    const auto found = m_slotOf.constFind(record);
    return found != m_slotOf.constEnd() && *found != index && m_recordAt.value(index) != record;
}

void DoorPollStep::SlotMemory::Remember(int index, const QString &record)
{
    const auto known = m_recordAt.constFind(index);
    if (known != m_recordAt.constEnd()) {
        if (*known == record) {
            m_slotOf.insert(record, index);
            return;
        }
        if (m_slotOf.value(*known) == index)
            m_slotOf.remove(*known);
    } else {
        m_order.enqueue(index);
    }
    m_recordAt.insert(index, record);
    m_slotOf.insert(record, index);
    while (m_order.size() > kKept) {
        const int oldest = m_order.dequeue();
        const QString gone = m_recordAt.take(oldest);
        if (m_slotOf.value(gone) == oldest)
            m_slotOf.remove(gone);
    }
}

QList<QPair<int, QString>> DoorPollStep::SlotMemory::From(int index) const
{
    QList<QPair<int, QString>> reads;
    for (auto it = m_recordAt.cbegin(); it != m_recordAt.cend(); ++it) {
        if (it.key() >= index)
            reads.append({it.key(), it.value()});
    }
    std::sort(reads.begin(), reads.end());
    return reads;
}

void DoorPollStep::SlotMemory::Absorb(const SlotMemory &newer)
{
    for (const int index : newer.m_order)
        Remember(index, newer.m_recordAt.value(index));
}

bool DoorPollStep::ControllerReads::ReadElsewhere(const QString &record, int index) const
{
    // Read at this very slot before is no copy of another slot's answer.
    if (now.RecordAt(index) == record || before.RecordAt(index) == record)
        return false;
    return now.ReadElsewhere(record, index) || before.ReadElsewhere(record, index);
}

void DoorPollStep::ControllerReads::Settle()
{
    before.Absorb(now);
    now = SlotMemory();
}
