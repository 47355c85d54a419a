#include "records/RecordCollection.h"

#include "core/Globals.h"
#include "core/LangText.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "devicelib/pubOpterPublic.h"
#include "devicelib/RecordParser.h"

namespace {
// Rounds of reading a count that grew before "21" is given up for this run.
constexpr int kClearRounds = 3;
} // namespace

RecordCollection::RecordCollection(ControllerExchange &link, Mode mode)
    : m_link(link), m_mode(mode),
      m_decoder(mode == Mode::TimedService ? RecordDecoder::Variant::TimedService : RecordDecoder::Variant::Collection)
{
}

int RecordCollection::LastBatchIndex(int count)
{
    return count < RecordsPerBatch ? 0 : count / RecordsPerBatch + 1;
}

void RecordCollection::Begin(const ControllerAddress &address)
{
    m_address = address;
    m_count = 0;
    m_safeBatches.clear();
    m_failedBatches.clear();
    m_counts = DecodeCounts();
    m_emptied = 0;
    m_lookOwed = false;
    m_decoder.SetController(address.macId);
    if (address.connType == QLatin1String("NET") && !address.handedOver) {
        // One lookup per controller; every exchange of this controller uses that address.
        m_address.address = m_link.Public().URL_TO_IP(address.address.trimmed());
        m_address.handedOver = true;
        if (m_mode == Mode::Collection)
            m_address.connType = QStringLiteral("TCP/IP");
        if (m_address.address.isEmpty())
            m_address.connType = QStringLiteral("NET-unresolved");  // reaches nobody
    }
}

RecordCollection::CountStep RecordCollection::Count()
{
    CountStep step;
    step.outcome = m_link.ExchangeWithController(m_address, QStringLiteral("18"), SendKeyMode::With, true);
    if (step.outcome == ExchangeOutcome::Ok) {
        step.records = m_link.Device().MJGetCountRecordsFromRunInfo(m_link.LastReply()).toInt();
        m_count = step.records;
    }
    return step;
}

RecordCollection::CountStep RecordCollection::FreshCount()
{
    // The count decides the deletion: a copy of a count taken before is no answer to this one.
    pubOpterDerviceMJ &device = m_link.Device();
    const bool refused = device.RefuseCountCopy();
    device.setRefuseCountCopy(true);
    const CountStep step = Count();
    device.setRefuseCountCopy(refused);
    return step;
}

RecordCollection::BatchStep RecordCollection::ReadBatch(int index)
{
    if (m_lookOwed) {
        const int last = LastRecordBatch();
        if (last >= 0 && last != index) {
            const BatchStep look = readBatch(last, true);
            if (!look.Safe())
                return look;
        }
        m_lookOwed = false;
    }
    return readBatch(index, false);
}

RecordCollection::BatchStep RecordCollection::readBatch(int index, bool check)
{
    BatchStep step;
    const QString command = QStringLiteral("2F") + m_link.Device().NumToStrHex(index, 2);
    step.outcome = m_link.ExchangeWithController(m_address, command, SendKeyMode::Without, true);
    const bool readBefore = m_safeBatches.contains(index);
    const QStringList before = m_safeBatches.value(index);
    QStringList read;
    bool isBatch = true;
    const QStringList slotTexts = step.outcome == ExchangeOutcome::Ok
                                  ? RecordParser::batchSlots(m_link.LastReply(), gCardProtocol, &isBatch)
                                  : QStringList();
    // Units of the other card protocol's size: no batch read, as over a serial line.
    if (!isBatch)
        step.outcome = ExchangeOutcome::DeviceError;
    if (step.outcome == ExchangeOutcome::Ok) {
        // Empty slots the count says records follow are holes in the controller's memory.
        int used = RecordParser::usedSlots(slotTexts, m_count - index * RecordsPerBatch);
        int from = 0;
        if (readBefore) {
            for (int i = 0; i < before.size() && !step.changed; ++i)
                step.changed = slotTexts.value(i) != before.at(i);
            if (!step.changed) {
                from = static_cast<int>(before.size());  // stored before: only what follows is new
                used = qMax(used, from);
            }
        }
        read = slotTexts.mid(0, used);
        QStringList records;
        for (int i = from; i < used; ++i) {
            if (!read.at(i).isEmpty())
                records << read.at(i);
        }
        if (!records.isEmpty()) {
            records << QString();  // the decoder never reads the last element
            step.decoded = gCardProtocol == QLatin1String("1") ? m_decoder.FormatDateBase34(records, m_address.serial)
                                                               : m_decoder.FormatDateBase(records, m_address.serial);
            m_counts += step.decoded.counts;
        }
    }
    if (step.Safe()) {
        // A batch that filled up since: what was read after it, while it was not full, is not all.
        if (readBefore && read.size() == RecordsPerBatch && before.size() < RecordsPerBatch) {
            for (auto it = m_safeBatches.upperBound(index); it != m_safeBatches.end();)
                it = m_safeBatches.erase(it);
        }
        m_safeBatches.insert(index, read);
        m_failedBatches.remove(index);
        // Another record where one was read: the controller was emptied since.
        if (step.changed)
            noteEmptied(index);
    } else if (!check) {
        // A look that failed leaves the batch as it was read; a read that failed does not.
        m_safeBatches.remove(index);
        m_failedBatches.insert(index);
    }
    return step;
}

int RecordCollection::Covered() const
{
    int covered = 0;
    for (int j = 0; m_safeBatches.contains(j); ++j) {
        const int read = static_cast<int>(m_safeBatches.value(j).size());
        covered += read;
        if (read < RecordsPerBatch)
            break;
    }
    return covered;
}

int RecordCollection::LastRecordBatch() const
{
    for (auto it = m_safeBatches.constEnd(); it != m_safeBatches.constBegin();) {
        --it;
        for (const QString &slot : *it) {
            if (!slot.isEmpty())
                return it.key();
        }
    }
    return -1;
}

int RecordCollection::NextBatchToRead(int count) const
{
    for (int j = 0;; ++j) {
        const auto it = m_safeBatches.constFind(j);
        if (it == m_safeBatches.constEnd())
            return j;  // every batch before it is full: it may hold records
        const int read = static_cast<int>(it->size());
        if (read < RecordsPerBatch)
            return j * RecordsPerBatch + read < count ? j : -1;
    }
}

void RecordCollection::noteEmptied(int keep)
{
    ++m_emptied;
    m_decoder.Note(m_address.serial + QLatin1Char(' ')
                   + LangText(QStringLiteral("frmMacData"), QStringLiteral("EmptiedByOther")));
    const bool kept = m_safeBatches.contains(keep);
    const QStringList slotTexts = m_safeBatches.value(keep);
    m_safeBatches.clear();
    if (kept)
        m_safeBatches.insert(keep, slotTexts);
}

RecordCollection::ClearOutcome RecordCollection::ClearWhenSafe(const std::function<bool()> &goOn)
{
    if (!m_failedBatches.isEmpty())
        return ClearOutcome::Kept;
    for (int round = 0; round < kClearRounds; ++round) {
        if (!goOn())
            return ClearOutcome::Kept;
        const CountStep fresh = FreshCount();
        if (fresh.outcome != ExchangeOutcome::Ok)
            return ClearOutcome::Kept;
        // Fewer records than this collection has read: the controller was emptied since (by
        // another workstation, or a reset), and what it holds now was never read.
        if (fresh.records < Covered())
            noteEmptied(-1);
        // A count proves nothing of what the slots hold: the slot of the last record read must
        // still hold it, else the controller was emptied and filled again. Records past the
        // count in that batch are read and stored with it.
        // With no record read (none yet, or all gone with an emptying) the first batch is looked at.
        const int last = qMax(0, LastRecordBatch());
        if (!goOn())
            return ClearOutcome::Kept;
        if (!readBatch(last, true).Safe())
            return ClearOutcome::Kept;
        QSet<int> readNow{last};
        // Records arrived meanwhile, or the controller is read again: the batches not read yet.
        bool readMore = false;
        for (int j = NextBatchToRead(fresh.records); j >= 0 && !readNow.contains(j); j = NextBatchToRead(fresh.records)) {
            if (!goOn())
                return ClearOutcome::Kept;
            readNow.insert(j);
            readMore = true;
            if (!readBatch(j, false).Safe())
                return ClearOutcome::Kept;
        }
        if (!readMore) {
            if (!goOn())
                return ClearOutcome::Kept;
            return Clear();
        }
    }
    // Every record read is stored; more kept arriving, and they stay for the next collection.
    return ClearOutcome::StillArriving;
}

RecordCollection::ClearOutcome RecordCollection::Clear()
{
    // Records that arrive between the last look and "21" are deleted unread: the window is kept
    // as short as the line allows, without the pause before a UDP request.
    pubOpterDerviceMJ &device = m_link.Device();
    const int pause = device.UdpPause();
    device.setUdpPause(0);
    const ExchangeOutcome sent = m_link.ExchangeWithController(m_address, QStringLiteral("21"), SendKeyMode::Without, true);
    device.setUdpPause(pause);
    return sent == ExchangeOutcome::Ok ? ClearOutcome::Cleared : ClearOutcome::NoAnswer;
}
