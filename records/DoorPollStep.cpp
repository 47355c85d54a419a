#include "records/DoorPollStep.h"

#include "core/CardNumber.h"
#include "core/Globals.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "devicelib/DecisiveAnswers.h"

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
        }
        // Caught up, or the slot holds another record than it read: the controller changed.
        placed.resumeAt = 0;
        placed.reached = index;
        break;
    }
    const Slot slot(controller, index);
    out.slot = index;
    if (!out.record.isEmpty()) {
        m_idleReads.remove(slot);
        if (!SlotsHold(address, controller, index, out.record)) {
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
        }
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

bool DoorPollStep::SlotsHold(const ControllerAddress &address, const QString &controller, int index, const QString &record)
{
    const ControllerReads &reads = m_read[controller];
    const QString before = reads.now.RecordAt(index);
    // A copy asked again that still names another slot proves nothing either way.
    if (reads.Known(record) && before != record && reads.before.RecordAt(index) != record)
        return true;
    if (!before.isEmpty())
        return before == record;
    // A slot read first: the controller may have been emptied and refilled past it since the
    // slot before was read, whether the door waited here or was still reading.
    if (index <= 1)
        return true;
    const QString anchor = reads.now.RecordAt(index - 1);
    if (anchor.isEmpty())
        return true;
    const DecisiveAnswers decisive(m_link.Device());
    const Reply again = Read(address, index - 1);
    // What was read at either slot may come again as a copy: it proves nothing.
    return !again.answered || again.record.isEmpty() || again.record == anchor || again.record == record
           || m_read[controller].Known(again.record);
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
    m_read[controller].Settle();
    // Taken for emptied on what copies may have given, the slots still hold what the doors read:
    // each door steps past it rather than taking it again.
    for (DoorMark &mark : m_doors) {
        if (mark.controller == controller)
            mark.resumeAt = qMax(mark.resumeAt, mark.reached);
    }
    m_idleReads.removeIf([&](const QHash<Slot, int>::iterator &it) { return it.key().first == controller; });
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

void DoorPollStep::Restart()
{
    m_idleReads.clear();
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
