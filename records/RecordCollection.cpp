#include "records/RecordCollection.h"

#include "core/Globals.h"
#include "core/LangText.h"
#include "devicelib/DecisiveAnswers.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "devicelib/pubOpterPublic.h"
#include "devicelib/RecordParser.h"
#include "records/DoorPollStep.h"

#include <algorithm>
#include <optional>

namespace {
// Rounds of reading a count that grew, or a controller found emptied, before "21" is given up
// for this run.
constexpr int kClearRounds = 4;
// Asks of a batch answered each time with another batch's records before the batch counts as
// unanswered.
constexpr int kAsksOfACopiedBatch = 3;

// The pause before a UDP request set aside while it lives: the last look and "21" follow each
// other as fast as the line allows.
class WithoutPause {
public:
    explicit WithoutPause(pubOpterDerviceMJ &device) : m_device(device), m_pause(device.UdpPause())
    {
        device.setUdpPause(0);
    }
    ~WithoutPause() { m_device.setUdpPause(m_pause); }
    WithoutPause(const WithoutPause &) = delete;
    WithoutPause &operator=(const WithoutPause &) = delete;

private:
    pubOpterDerviceMJ &m_device;
    int m_pause;
};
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
    m_lastCount = 0;
    m_safeBatches.clear();
    m_readAt.clear();
    m_reads = 0;
    m_staleBatches.clear();
    m_failedBatches.clear();
    m_counts = DecodeCounts();
    m_emptied = 0;
    m_lookOwed = false;
    m_decoder.SetController(address.macId);
    m_decoder.BeginRun();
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
        step.mayBeCopy = m_link.Device().LastAnswerMayBeCopy();
        m_count = step.records;
        m_lastCount = step.records;
    }
    return step;
}

RecordCollection::CountStep RecordCollection::FreshCount()
{
    // The count decides the deletion: a copy of a count taken before is no answer to this one.
    const int covered = Covered();
    CountStep step;
    {
        const DecisiveAnswers decisive(m_link.Device());
        step = Count();
    }
    // Fewer records than this collection has read: the controller was emptied since (by another
    // workstation, or a reset), and what it holds now was never read. This count is taken after
    // it: it still tells the holes.
    if (step.outcome == ExchangeOutcome::Ok && step.records < covered) {
        noteEmptied(-1);
        m_count = step.records;
    }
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

RecordCollection::BatchStep RecordCollection::readBatch(int index, bool look)
{
    BatchStep step;
    const int readAt = ++m_reads;
    const QString command = QStringLiteral("2F") + m_link.Device().NumToStrHex(index, 2);
    bool isBatch = true;
    QStringList slotTexts;
    // The records of another batch read in this run are that batch's answer copied, unless the
    // batch's own slots, read one by one, hold them too: a copy is asked again, and given up after
    // a few. A look's answer so confirmed is asked once more, so that it comes last.
    // Every read of a batch is screened alike, the first pass's, the one after an emptying and the
    // looks: another workstation's answer to its own request is taken on no road.
    QStringList confirmed;
    for (int ask = 0, copies = 0;; ++ask) {
        step.outcome = m_link.ExchangeWithController(m_address, command, SendKeyMode::Without, true);
        step.mayBeCopy = m_link.Device().LastAnswerMayBeCopy();
        slotTexts = step.outcome == ExchangeOutcome::Ok
                    ? RecordParser::batchSlots(m_link.LastReply(), gCardProtocol, &isBatch)
                    : QStringList();
        if (step.outcome != ExchangeOutcome::Ok || !isBatch || slotTexts == confirmed)
            break;
        const bool copied = HeldByAnotherBatch(index, slotTexts);
        // An answer holding more records than the count last taken allows may be another
        // workstation's answer to its own request: the slots past the count tell. Records that
        // did arrive are new, and a look that found new ones is followed by another. A batch
        // holding none past the count costs no request more.
        const int unvouched = copied ? -1 : FirstUnvouchedRecord(index, slotTexts);
        if (!copied && unvouched < 0)
            break;
        if (ask < kAsksOfACopiedBatch && SlotsHold(index, slotTexts, copied ? 0 : unvouched)) {
            if (!look || !copied)
                break;
            confirmed = slotTexts;
            continue;
        }
        m_link.Device().DisownLastAnswer();
        if (++copies == kAsksOfACopiedBatch || ask >= kAsksOfACopiedBatch) {
            step.outcome = ExchangeOutcome::NoAnswer;
            break;
        }
    }
    const bool readBefore = m_safeBatches.contains(index);
    // A batch read before an emptying was noted is expected to differ: that is no new emptying.
    const bool stale = m_staleBatches.contains(index);
    const QStringList before = m_safeBatches.value(index);
    QStringList read;
    // Units of the other card protocol's size: no batch read, as over a serial line.
    if (!isBatch)
        step.outcome = ExchangeOutcome::DeviceError;
    if (step.outcome == ExchangeOutcome::Ok) {
        if (readBefore && !stale) {
            for (int i = 0; i < before.size() && !step.changed; ++i)
                step.changed = slotTexts.value(i) != before.at(i);
            // Empty where records were read: every empty batch answers alike, so a copy of one
            // looks the same. Only a count below what was read tells an emptying then.
            if (step.changed && HoldsRecord(index) && std::all_of(slotTexts.cbegin(), slotTexts.cend(),
                                                                  [](const QString &slot) { return slot.isEmpty(); })) {
                step.changed = false;
                step.emptyUnconfirmed = true;
                return step;
            }
        }
        // Empty slots the count says records follow are holes in the controller's memory; a count
        // taken before the emptying says nothing of what it holds now.
        int used = RecordParser::usedSlots(slotTexts, step.changed ? 0 : m_count - index * RecordsPerBatch);
        if (readBefore && !stale && !step.changed)
            used = qMax(used, static_cast<int>(before.size()));
        read = slotTexts.mid(0, used);
        QStringList records;
        for (int i = 0; i < used; ++i) {
            // A slot holding what it held when read is that record, stored then.
            if (!read.at(i).isEmpty() && (i >= before.size() || read.at(i) != before.at(i)))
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
            for (auto it = m_safeBatches.upperBound(index); it != m_safeBatches.end(); ++it)
                m_staleBatches.insert(it.key());
        }
        m_safeBatches.insert(index, read);
        m_readAt.insert(index, readAt);
        m_staleBatches.remove(index);
        m_failedBatches.remove(index);
        // Another record where one was read: the controller was emptied since.
        if (step.changed)
            noteEmptied(index);
    } else if (!look) {
        // A look that failed leaves the batch as it was read; a read that failed does not.
        m_safeBatches.remove(index);
        m_readAt.remove(index);
        m_staleBatches.remove(index);
        m_failedBatches.insert(index);
    }
    return step;
}

bool RecordCollection::HeldByAnotherBatch(int index, const QStringList &slotTexts) const
{
    QStringList filled = slotTexts;
    while (!filled.isEmpty() && filled.last().isEmpty())
        filled.removeLast();
    if (filled.isEmpty())
        return false;  // every empty batch answers alike
    for (auto it = m_safeBatches.constBegin(); it != m_safeBatches.constEnd(); ++it) {
        if (it.key() == index)
            continue;
        QStringList other = *it;
        while (!other.isEmpty() && other.last().isEmpty())
            other.removeLast();
        if (other == filled)
            return true;
    }
    return false;
}

int RecordCollection::FirstUnvouchedRecord(int index, const QStringList &slotTexts) const
{
    int vouched = m_lastCount - index * RecordsPerBatch;
    if (!m_staleBatches.contains(index))
        vouched = qMax(vouched, static_cast<int>(m_safeBatches.value(index).size()));
    for (int i = qMax(vouched, 0); i < slotTexts.size(); ++i) {
        if (!slotTexts.at(i).isEmpty())
            return i;
    }
    return -1;
}

bool RecordCollection::SlotsHold(int index, const QStringList &slotTexts, int from)
{
    for (int i = from; i < slotTexts.size(); ++i) {
        if (slotTexts.at(i).isEmpty())
            continue;
        const DoorPollStep::Reply read = DoorPollStep::ReadRecordAt(m_link, m_address, index * RecordsPerBatch + i + 1);
        if (!read.answered || read.record != slotTexts.at(i))
            return false;
    }
    return true;
}

int RecordCollection::Covered() const
{
    int covered = 0;
    for (int j = 0; m_safeBatches.contains(j) && !m_staleBatches.contains(j); ++j) {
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
        if (m_staleBatches.contains(it.key()))
            continue;
        for (const QString &slot : *it) {
            if (!slot.isEmpty())
                return it.key();
        }
    }
    return -1;
}

bool RecordCollection::HoldsRecord(int index) const
{
    if (m_staleBatches.contains(index))
        return false;
    for (const QString &slot : m_safeBatches.value(index)) {
        if (!slot.isEmpty())
            return true;
    }
    return false;
}

int RecordCollection::EarliestRead() const
{
    int earliest = -1;
    for (auto it = m_safeBatches.constBegin(); it != m_safeBatches.constEnd(); ++it) {
        if (HoldsRecord(it.key()) && (earliest < 0 || m_readAt.value(it.key()) < m_readAt.value(earliest)))
            earliest = it.key();
    }
    return earliest;
}

int RecordCollection::NextBatchToRead(int count) const
{
    for (int j = 0;; ++j) {
        // Every batch before it is full: it holds records when the count reaches it.
        const auto it = m_safeBatches.constFind(j);
        if (it == m_safeBatches.constEnd() || m_staleBatches.contains(j))
            return j * RecordsPerBatch < count ? j : -1;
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
    // What the batches held stays known: a slot still holding it is not stored (nor lined) again.
    for (auto it = m_safeBatches.constBegin(); it != m_safeBatches.constEnd(); ++it) {
        if (it.key() != keep)
            m_staleBatches.insert(it.key());
    }
    m_count = 0;
}

RecordCollection::ClearOutcome RecordCollection::ClearWhenSafe(const std::function<bool()> &goOn)
{
    if (!m_failedBatches.isEmpty())
        return ClearOutcome::Kept;
    // A count or look left unanswered once records arrived and were stored: every record read is
    // stored, and what the controller holds besides stays for the next collection.
    const int readInPass = m_counts.read;
    const auto unanswered = [&] {
        return m_counts.read > readInPass && m_failedBatches.isEmpty() && m_counts.NotStored() == 0
                   ? ClearOutcome::StillArriving
                   : ClearOutcome::Kept;
    };
    for (int round = 0; round < kClearRounds; ++round) {
        if (!goOn())
            return ClearOutcome::Kept;
        const CountStep fresh = FreshCount();
        if (fresh.outcome != ExchangeOutcome::Ok)
            return unanswered();
        // Records arrived meanwhile, or the controller is read again: the batches not read yet.
        QSet<int> readNow;
        bool countAgain = false;
        for (int j = NextBatchToRead(fresh.records); j >= 0 && !countAgain; j = NextBatchToRead(fresh.records)) {
            // A batch read once that still falls short of the count: count again.
            countAgain = readNow.contains(j);
            if (countAgain)
                break;
            if (!goOn())
                return ClearOutcome::Kept;
            const BatchStep step = readBatch(j, false);
            if (!step.Safe())
                return ClearOutcome::Kept;
            readNow.insert(j);
            countAgain = step.changed || step.emptyUnconfirmed;  // emptied since this count, maybe
        }
        if (countAgain)
            continue;
        // The last thing seen before "21" must show both an emptying since the slots were read (a
        // slot read before holding another record, or none) and a record past the last slot read.
        // A look at the batch read earliest that holds a record shows an emptying since any
        // batch was read; the batch of the last slot read shows what arrived after it, unless it
        // is full (or holds no record to compare): then a count straight after the look does.
        const int covered = Covered();
        const int last = covered == 0 ? 0 : (covered - 1) / RecordsPerBatch;
        const int earliest = EarliestRead();
        const bool lastAlone = m_safeBatches.value(last).size() < RecordsPerBatch
                               && (HoldsRecord(last) || earliest < 0);
        // The looks in turn; the last of them (and the count after it) and "21" go without the
        // pause, one round trip apart: only a record arriving within that round trip is deleted
        // unread. (The exchange waits out a possible copy before it takes an answer, never after.)
        QList<int> looks;
        if (earliest >= 0 && (earliest != last || !lastAlone))
            looks << earliest;
        if (lastAlone)
            looks << last;
        std::optional<WithoutPause> brisk;
        bool emptied = false;
        bool foundNew = false;  // by the last look
        // An answer this pass decides on (a look, or the count after it) was held as a possible copy.
        bool decidedByHeld = false;
        for (int i = 0, again = 0; i < looks.size() && !emptied; ++i) {
            if (!goOn())
                return ClearOutcome::Kept;
            if (i == looks.size() - 1 && !brisk)
                brisk.emplace(m_link.Device());
            const int held = static_cast<int>(m_safeBatches.value(looks.at(i)).size());
            // A look decides the deletion: a copy of an earlier answer (an empty batch's too) is
            // no answer to it.
            const DecisiveAnswers decisive(m_link.Device());
            const BatchStep look = readBatch(looks.at(i), true);
            if (look.outcome != ExchangeOutcome::Ok)
                return unanswered();
            if (!look.Safe())
                return ClearOutcome::Kept;
            // An empty answer where records were read: the next round's count tells an emptying.
            emptied = look.changed || look.emptyUnconfirmed;
            // A last look that found new records is no last look: they are stored by now, and
            // what arrived while they were is seen only by another look.
            const int read = static_cast<int>(m_safeBatches.value(looks.at(i)).size());
            foundNew = !emptied && read > held;
            decidedByHeld = decidedByHeld || look.mayBeCopy;
            if (i == looks.size() - 1 && foundNew && read < RecordsPerBatch && again++ < kClearRounds)
                looks << looks.at(i);
        }
        if (emptied || foundNew)
            continue;
        if (lastAlone) {
            // So many arrived that the next batch may hold more: count again.
            if (m_safeBatches.value(last).size() == RecordsPerBatch || NextBatchToRead(fresh.records) >= 0)
                continue;
        } else {
            if (!brisk)
                brisk.emplace(m_link.Device());
            if (!goOn())
                return ClearOutcome::Kept;
            const CountStep after = FreshCount();
            if (after.outcome != ExchangeOutcome::Ok)
                return unanswered();
            if (after.records != Covered())
                continue;
            decidedByHeld = decidedByHeld || after.mayBeCopy;
        }
        if (!goOn())
            return ClearOutcome::Kept;
        if (decidedByHeld) {
            // That answer came again after one alike was passed over, and a copy of the one passed
            // over, heard before the controller's own, looks the same: records arriving between
            // the two asks would be deleted unread. The last slot read shows an emptying since,
            // the first slot past it what arrived; "21" follows the last answer at once.
            const std::optional<bool> unchanged = LastSlotsUnchanged();
            if (!unchanged)
                return unanswered();
            if (!*unchanged)
                continue;
            if (!goOn())
                return ClearOutcome::Kept;
        }
        return Clear();
    }
    // Every record read is stored; more kept arriving, and they stay for the next collection.
    return ClearOutcome::StillArriving;
}

std::optional<bool> RecordCollection::LastSlotsUnchanged()
{
    const int covered = Covered();
    if (covered > 0) {
        const int last = (covered - 1) / RecordsPerBatch;
        const DoorPollStep::Reply held = DoorPollStep::ReadRecordAt(m_link, m_address, covered);
        if (!held.answered)
            return std::nullopt;
        if (held.record != m_safeBatches.value(last).value((covered - 1) % RecordsPerBatch))
            return false;
    }
    const DoorPollStep::Reply past = DoorPollStep::ReadRecordAt(m_link, m_address, covered + 1);
    if (!past.answered)
        return std::nullopt;
    return past.record.isEmpty();
}

RecordCollection::ClearOutcome RecordCollection::Clear()
{
    const ExchangeOutcome sent = m_link.ExchangeWithController(m_address, QStringLiteral("21"), SendKeyMode::Without, true);
    return sent == ExchangeOutcome::Ok ? ClearOutcome::Cleared : ClearOutcome::NoAnswer;
}
