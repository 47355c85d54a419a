// Reading one controller's stored records into the record tables, for the collection window and
// the timed service: the count ("18", send key), the batches ("2F" and the batch index as two
// bytes, 51 records a batch) each decoded and committed as it comes, and the deletion ("21") that
// may follow only when every record the controller holds is safely stored:
//
//     RecordCollection collection(link);
//     collection.Begin(ControllerAddressOfMac(id));
//     const auto count = collection.Count();
//     for (int j = 0; j <= RecordCollection::LastBatchIndex(count.records); ++j)
//         collection.ReadBatch(j);                 // the caller retries or stops on a failure
//     collection.ClearWhenSafe(stillRunning);      // a fresh "18" and looks at the controller
//                                                  // first; never after a failed batch
//
// A batch is safe when the controller answered it, every record in it has its line in the day's
// record file and the batch's rows are committed. A record is never lost: when anything is not
// safe the controller keeps its records, and the next collection reads them again (the records
// already stored are passed over). A slot that holds what it held when it was read is that
// record: it is stored, and lined, once a run.
#pragma once

#include "controllers/ControllerExchange.h"
#include "records/RecordDecoder.h"

#include <QMap>
#include <QSet>
#include <functional>
#include <optional>

class RecordCollection {
public:
    // Collection: a "NET" controller's name is resolved once per controller and its exchanges
    // wait as "TCP/IP" ones do. TimedService: the name is resolved once per controller and the
    // exchanges wait as long as "NET" exchanges do; its lift rows follow the service's rule.
    enum class Mode { Collection, TimedService };

    explicit RecordCollection(ControllerExchange &link, Mode mode = Mode::Collection);

    static constexpr int RecordsPerBatch = 51;
    // The last batch index read for a count: 0 below 51 records, else count div 51 + 1.
    static int LastBatchIndex(int count);

    // Makes `address` the controller in hand and forgets what was read before.
    void Begin(const ControllerAddress &address);
    const ControllerAddress &Address() const { return m_address; }

    struct CountStep {
        ExchangeOutcome outcome = ExchangeOutcome::NoAnswer;
        int records = 0;  // the stored record count when the outcome is Ok
        // The answer was held as a possible copy of a count taken before: a copy looks the same.
        bool mayBeCopy = false;
    };
    // The batches read after it read past empty slots up to the count.
    CountStep Count();

    struct BatchStep {
        ExchangeOutcome outcome = ExchangeOutcome::NoAnswer;
        DecodeResult decoded;  // when the outcome is Ok
        // A slot read before holds another record now, or none: the controller was emptied since.
        bool changed = false;
        // Every slot read before answered empty: an emptying, or copies of an empty batch's
        // answer; the batch keeps what it was read with until a fresh count tells.
        bool emptyUnconfirmed = false;
        // The answer was held as a possible copy of a batch taken before: a copy looks the same.
        bool mayBeCopy = false;
        bool Safe() const { return outcome == ExchangeOutcome::Ok && decoded.Complete(); }
    };
    // Reads and stores a batch. A batch read before is compared slot by slot with that read, and
    // only the slots holding another record than then are stored (and counted).
    BatchStep ReadBatch(int index);
    // After a wait of any length (the operator asked whether to try a batch again): the next
    // ReadBatch first reads again the batch holding the last record read, and a controller
    // emptied meanwhile is read again from its first record.
    void AfterWait() { m_lookOwed = true; }

    // Record slots from index 1 on that are read and safely stored, batch after batch (an empty
    // slot the count says records follow is a hole in the controller's memory: read, nothing to
    // store). A batch read before the controller was last found emptied counts once read again.
    int Covered() const;
    // What the controller was last seen to hold: its last count, or the slots read past it.
    int Held() const { return qMax(m_lastCount, Covered()); }
    // The counts of every record read since Begin.
    const DecodeCounts &Counts() const { return m_counts; }

    enum class ClearOutcome {
        Cleared,      // "21" answered
        NoAnswer,     // "21" sent, no answer: the records may still be there
        Kept,         // "21" not sent: the records stay on the controller
        // "21" not sent: every record read is stored, and more kept arriving (or the controller
        // left a count or look after them unanswered)
        StillArriving,
    };
    // Sends a fresh "18" and reads the batches it shows not read yet. Then the looks: at the
    // batch read longest ago that holds a record (an emptying since any batch was read puts
    // another record in its slots, however far the controller was filled again), and last at
    // the batch of the last slot read, whose new records are read and stored. When that batch is
    // full, what arrives lands in the next one: the look at the batch read longest ago is last,
    // and a count straight after it. "21" follows at once; the last look (and count) and "21"
    // go without the pause, so that only a record arriving within that one round trip is deleted
    // unread. A last look that found new records stores them and looks again: "21" follows only a
    // look (or count) that found nothing new; where that answer was held as a possible copy and
    // taken as it came again, "20" reads of the last slot read (still its record) and of the first
    // slot past it (empty) must find nothing new too, and "21" follows the last of them. A look
    // whose batch filled up, or a count that grew,
    // goes round again (a few rounds at most). `goOn` is asked before every exchange.
    // A fresh count below the records read, or another record in a slot read before, means the
    // controller was emptied since (by another workstation, or a reset): no "21" then, a note in
    // the day's record file (the serial and the window's EmptiedByOther text), and the
    // controller is read again from its first record in the same run.
    ClearOutcome ClearWhenSafe(const std::function<bool()> &goOn);
    // How often the controller was found emptied by someone else since Begin.
    int Emptied() const { return m_emptied; }

    ControllerExchange &Link() { return m_link; }

private:
    // Count, where a copy of an earlier answer is no answer; a count below the records read
    // notes the emptying.
    CountStep FreshCount();
    // Reads a batch (a look when `look`: it leaves the batch as read when it fails); an answer
    // holding records past the count and the batch's last read is taken once its slots hold them.
    BatchStep readBatch(int index, bool look);
    // "21", sent at once.
    ClearOutcome Clear();
    // Whether the last slot read still holds what it was read with and the first slot past it is
    // empty, each read alone with "20" (no copy of a count's or a batch's answer answers it);
    // nullopt when a read went unanswered.
    std::optional<bool> LastSlotsUnchanged();
    // The controller was emptied: what was read before may no longer be on it, save batch `keep`
    // (read after the emptying; -1 for none). Those batches are read again before they count.
    void noteEmptied(int keep);
    // The batch holding the last record read since the controller was last found emptied; -1
    // when none is read.
    int LastRecordBatch() const;
    // The first batch that holds a record not read yet, by a count; -1 when none.
    int NextBatchToRead(int count) const;
    // Whether the records of a batch's answer are those another batch of this run was read with:
    // a copy of that batch's answer, or the same records stored again (one card used in a row
    // while the controller's clock stood still).
    bool HeldByAnotherBatch(int index, const QStringList &slotTexts) const;
    // Whether the batch's slots from `from` on, each read alone ("20", which no copy of a "2F"
    // answer answers), hold the records of its answer.
    bool SlotsHold(int index, const QStringList &slotTexts, int from);
    // The first slot of a batch's answer holding a record that neither the count last taken nor
    // the batch's last read vouches for; -1 when none.
    int FirstUnvouchedRecord(int index, const QStringList &slotTexts) const;
    // Whether a batch read since the controller was last found emptied holds a record.
    bool HoldsRecord(int index) const;
    // Of those batches, the one read longest ago; -1 when none.
    int EarliestRead() const;

    ControllerExchange &m_link;
    Mode m_mode;
    RecordDecoder m_decoder;
    ControllerAddress m_address;
    int m_count = 0;                      // the record count last read; 0 once found emptied since
    int m_lastCount = 0;                  // the record count last read
    QMap<int, QStringList> m_safeBatches;  // batch index -> its slots read, holes ("") included
    QMap<int, int> m_readAt;              // batch index -> the read (m_reads) its slots are from
    int m_reads = 0;                      // batch reads since Begin
    QSet<int> m_staleBatches;             // of those, read before the controller was last emptied
    QSet<int> m_failedBatches;            // batches whose last read was not safe
    DecodeCounts m_counts;
    int m_emptied = 0;
    bool m_lookOwed = false;  // see AfterWait
};
