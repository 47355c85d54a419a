#include "records/DoorPollStep.h"

#include "core/CardNumber.h"
#include "core/Globals.h"
#include "devicelib/pubOpterDerviceMJ.h"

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
    const ExchangeResult count = m_link.SendControllerCommand(address, QStringLiteral("18"), true);
    if (ClassifyExchange(count.errCode, count.reply, true) != ExchangeOutcome::Ok)
        return -1;
    bool ok = false;
    const int records = m_link.Device().MJGetCountRecordsFromRunInfo(count.reply).toInt(&ok);
    return ok && records >= 0 ? records : -1;
}

DoorPollStep::Reply DoorPollStep::Poll(const ControllerAddress &address, int &index, Positioning rule)
{
    Reply out;
    if (index == 0) {
        const int records = RecordCount(address);
        if (records < 0)
            return out;
        index = StartIndex(records, rule);
    }
    const QString controller = address.macId + QLatin1Char('|') + address.serial;
    out = Read(address, index);
    if (out.answered && !out.record.isEmpty() && m_read[controller].ReadElsewhere(out.record, index))
        out = Read(address, index);  // asked once more, the answer stands
    if (!out.answered)
        return out;
    const Slot slot(controller, index);
    if (!out.record.isEmpty()) {
        m_idleReads.remove(slot);
        const bool waited = m_waited.remove(slot);
        if (!SlotsHold(address, controller, index, out.record, waited))
            Reposition(controller, index, out);
        else
            m_read[controller].Remember(index, out.record);
        return out;
    }
    if (index <= 1) {
        m_idleReads.remove(slot);
        return out;
    }
    // Emptied and refilled past this slot while the door waits here, before a count could tell:
    // the door finds out when it resumes, by the slot before.
    m_waited.insert(slot);
    // A controller emptied since (by a collection elsewhere) or whose record memory was reset
    // keeps its new records from slot 1 on, and this slot stays empty for ever: every few empty
    // reads the count tells, and a count below the records read puts the door at the first.
    if (++m_idleReads[slot] < kIdleReadsPerCount)
        return out;
    m_idleReads.remove(slot);
    const int records = RecordCount(address);
    if (records < 0)
        return out;
    // A count is no proof: a late copy of an earlier one (the positioning count's) may stand for
    // it, even twice in a row. The slot before, read last, tells: empty or holding another record
    // now, the controller was emptied since. Read now as well if it never was, for the door to
    // compare when it resumes.
    if (records < index - 1 || m_read[controller].RecordAt(index - 1).isEmpty()) {
        if (EmptiedBefore(address, controller, index))
            Reposition(controller, index, out);
    }
    return out;
}

bool DoorPollStep::EmptiedBefore(const ControllerAddress &address, const QString &controller, int index)
{
    const Reply before = Read(address, index - 1);
    if (!before.answered)
        return false;
    // Looked up again: the exchange ran the event loop meanwhile.
    SlotMemory &read = m_read[controller];
    const QString held = read.RecordAt(index - 1);
    if (before.record.isEmpty()) {
        // An empty answer is alike for every slot past the last record, so it may be a copy of
        // one read here: believed only when asked again.
        const Reply again = Read(address, index - 1);
        return again.answered && again.record.isEmpty();
    }
    if (before.record == held)
        return false;
    // A record read at another slot may be a copy of that answer: it proves nothing.
    if (read.ReadElsewhere(before.record, index - 1))
        return false;
    if (held.isEmpty()) {
        read.Remember(index - 1, before.record);
        return false;
    }
    return true;
}

bool DoorPollStep::SlotsHold(const ControllerAddress &address, const QString &controller, int index, const QString &record,
                             bool waited)
{
    const SlotMemory &read = m_read[controller];
    const QString before = read.RecordAt(index);
    // A copy asked again that still names another slot proves nothing either way.
    if (read.Known(record) && before != record)
        return true;
    if (!before.isEmpty())
        return before == record;
    if (!waited || index <= 1)
        return true;
    const QString anchor = read.RecordAt(index - 1);
    if (anchor.isEmpty())
        return true;
    const Reply again = Read(address, index - 1);
    return !again.answered || again.record.isEmpty() || again.record == anchor || m_read[controller].Known(again.record);
}

void DoorPollStep::Reposition(const QString &controller, int &index, Reply &out)
{
    index = 1;
    out.record.clear();  // read again at its slot among the others
    out.repositioned = true;
    m_read.remove(controller);
    const auto ofController = [&](const Slot &slot) { return slot.first == controller; };
    m_idleReads.removeIf([&](const QHash<Slot, int>::iterator &it) { return ofController(it.key()); });
    m_waited.removeIf(ofController);
}

void DoorPollStep::Forget()
{
    m_idleReads.clear();
    m_waited.clear();
    m_read.clear();
}

DoorPollStep::Reply DoorPollStep::Read(const ControllerAddress &address, int index)
{
    Reply out;
    const QString command = QStringLiteral("20") + m_link.Device().NumToStrHex(index, 3);
    const ExchangeResult read = m_link.SendControllerCommand(address, command, false, Framer::CardProtocol);
    if (ClassifyExchange(read.errCode, read.reply, true) != ExchangeOutcome::Ok)
        return out;
    out.answered = true;
    out.record = m_link.Device().MJGetRecordRunInfo34OR26(read.reply, gCardProtocol);
    out.states = m_link.Device().MJGetRecordStatusRunInfo34OR26(read.reply, gCardProtocol);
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
