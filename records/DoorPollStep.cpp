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
    if (out.answered && !out.record.isEmpty() && out.record == RecordReadAt(controller, index - 1))
        out = Read(address, index);  // asked once more, the answer stands
    if (!out.answered)
        return out;
    const QPair<QString, int> slot(controller, index);
    if (!out.record.isEmpty() || index <= 1) {
        if (!out.record.isEmpty())
            Remember(controller, index, out.record);
        m_idleReads.remove(slot);
        return out;
    }
    // A controller emptied since (by a collection elsewhere) or whose record memory was reset
    // keeps its new records from slot 1 on, and this slot stays empty for ever: every few empty
    // reads the count tells, and a count below the records read puts the door at the first.
    if (++m_idleReads[slot] < kIdleReadsPerCount)
        return out;
    m_idleReads.remove(slot);
    const int records = RecordCount(address);
    if (records >= 0 && records < index - 1) {
        index = 1;
        out.repositioned = true;
        m_lastRead.remove(controller);  // the slots hold other records now
    }
    return out;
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

QString DoorPollStep::RecordReadAt(const QString &controller, int index) const
{
    const auto found = m_lastRead.constFind(controller);
    if (found == m_lastRead.constEnd())
        return QString();
    for (const QPair<int, QString> &read : *found) {
        if (read.first == index)
            return read.second;
    }
    return QString();
}

void DoorPollStep::Remember(const QString &controller, int index, const QString &record)
{
    constexpr int kKept = 8;  // two a door of the largest controller
    QList<QPair<int, QString>> &reads = m_lastRead[controller];
    for (int i = 0; i < reads.size(); ++i) {
        if (reads.at(i).first == index) {
            reads.removeAt(i);
            break;
        }
    }
    reads.append({index, record});
    if (reads.size() > kKept)
        reads.removeFirst();
}
