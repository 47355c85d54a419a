#include "records/RecordCollection.h"

#include "core/Globals.h"
#include "core/LangText.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "devicelib/pubOpterPublic.h"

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

RecordCollection::BatchStep RecordCollection::ReadBatch(int index)
{
    BatchStep step;
    const QString command = QStringLiteral("2F") + m_link.Device().NumToStrHex(index, 2);
    step.outcome = m_link.ExchangeWithController(m_address, command, SendKeyMode::Without, true);
    int slotsRead = 0;
    if (step.outcome == ExchangeOutcome::Ok) {
        // Empty slots the count says records follow are holes in the controller's memory.
        const QString texts = m_link.Device().MJGetModRecordRunInfo34OR26(
            m_link.LastReply(), gCardProtocol, m_count - index * RecordsPerBatch, &slotsRead);
        const QStringList records = texts.split(QLatin1Char(' '));
        step.decoded = gCardProtocol == QLatin1String("1") ? m_decoder.FormatDateBase34(records, m_address.serial)
                                                           : m_decoder.FormatDateBase(records, m_address.serial);
        m_counts += step.decoded.counts;
    }
    if (step.Safe()) {
        m_safeBatches.insert(index, slotsRead);
        m_failedBatches.remove(index);
    } else {
        m_safeBatches.remove(index);
        m_failedBatches.insert(index);
    }
    return step;
}

int RecordCollection::Covered() const
{
    int covered = 0;
    for (int j = 0; m_safeBatches.contains(j); ++j) {
        const int read = m_safeBatches.value(j);
        covered += read;
        if (read < RecordsPerBatch)
            break;
    }
    return covered;
}

RecordCollection::ClearOutcome RecordCollection::ClearWhenSafe(const std::function<bool()> &goOn)
{
    if (!m_failedBatches.isEmpty())
        return ClearOutcome::Kept;
    for (int round = 0; round < kClearRounds; ++round) {
        if (!goOn())
            return ClearOutcome::Kept;
        const CountStep fresh = Count();
        if (fresh.outcome != ExchangeOutcome::Ok)
            return ClearOutcome::Kept;
        int covered = Covered();
        if (fresh.records < covered) {
            // Fewer records than this collection has read: the controller was emptied since (by
            // another workstation, or a reset), and what it holds now was never read. No "21":
            // it is read again from its first record.
            ++m_emptied;
            m_decoder.Note(m_address.serial + QLatin1Char(' ')
                           + LangText(QStringLiteral("frmMacData"), QStringLiteral("EmptiedByOther")));
            m_safeBatches.clear();
            covered = 0;
        }
        if (covered >= fresh.records) {
            if (!goOn())
                return ClearOutcome::Kept;
            const ExchangeOutcome sent = m_link.ExchangeWithController(m_address, QStringLiteral("21"),
                                                                       SendKeyMode::Without, true);
            return sent == ExchangeOutcome::Ok ? ClearOutcome::Cleared : ClearOutcome::NoAnswer;
        }
        // Records arrived meanwhile: read from the batch holding the first unread record on.
        for (int j = covered / RecordsPerBatch; j <= LastBatchIndex(fresh.records); ++j) {
            if (!goOn() || !ReadBatch(j).Safe())
                return ClearOutcome::Kept;
        }
    }
    return ClearOutcome::Kept;
}
