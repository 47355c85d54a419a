// One door's turn in a live poll (the monitor, the map, the meeting sign-in): the door's read
// index is positioned from the controller's record count ("18", send key) while it is 0, then one
// stored record is read at the index ("20" + the index as three bytes, no send key):
//
//     DoorPollStep step(link);
//     const DoorPollStep::Reply r = step.Poll(doorId, address, index, DoorPollStep::Positioning::CountPlusOne);
//     if (r.answered && !r.record.isEmpty()) { ...store, show...; if (stored) ++index; }
//
// The step never advances the index past a record it returns: the caller does, once the record is
// safe; the caller keeps any other index the step sets (a positioning, the first slot again, a
// step past records read before). A reply that puts the index back to the first slot may still
// hold a record, read before the controller was emptied: the caller keeps it, at its slot, and
// reads on from the first slot.
// An answer may come late, however late, and twice, and its bytes cannot tell it from a fresh
// one: what the step decides never rests on one answer that such a copy could have given. A "20"
// reply does not name its slot: a record already read at another slot of the controller is asked
// again. A count alone never places a door: a door placed before what it read (a copied count at
// a new start, or a controller taken for emptied) steps past each slot that still holds the record
// it read there, never showing it again. The slot before a waiting door's slot, read now and then,
// and the slot before a run of records first found (once the run ends, and every so many records
// of a long run) tell an emptying: empty each time it is asked (three times), or holding another
// record than was read there; the door then reads again from the first slot, and so does every
// other door of its controller (its caller moves them: PlaceDoorsOfController). A door positioned
// by a count reads the slot before its start slot, so that its first run has one to read again.
// A record another door of the controller read at a slot a door had not reached when an emptying
// moved it is handed to that door (`earlier`), so that it shows at its own door.
#pragma once

#include "controllers/ControllerExchange.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QQueue>
#include <QString>
#include <functional>

// A record text a live poll read, taken apart by the character positions of the card protocol
// in use (8 card characters under 26 bits, 10 under 34).
struct LiveRecord {
    QString card;
    QString status;  // the status byte, two hex characters
    QString time;    // "yyyy-MM-dd HH:mm:ss"
    QChar reader;    // the status's second character
    int code = -1;   // the status byte's value
    // A button press or alarm (the card's digits but the last are all 0), and events are shown.
    bool event = false;
    bool Passed() const { return status.startsWith(QLatin1Char('8')); }
    static LiveRecord Parse(const QString &record);
    static QString CardOf(const QString &record);  // the card field alone
};

class DoorPollStep {
public:
    // Where a door starts from a record count C: the monitor reads the one record a controller
    // holding a single record has (C + 1, but 1 for C = 1); the map starts after them (C + 1).
    enum class Positioning { MonitorRule, CountPlusOne };

    explicit DoorPollStep(ControllerExchange &link) : m_link(link) {}

    static int StartIndex(int count, Positioning rule);

    struct Reply {
        bool answered = false;  // both exchanges answered (ErrCode 0 and a reply)
        QString record;         // the record text, "" when the index holds none yet
        QString states;         // the four door-state bits, door 4 first
        // Index put back to 1: the controller holds fewer records than were read, or other ones.
        // A record it still gives was read before the controller was emptied, at `slot`: the
        // caller keeps it but does not move past it.
        bool repositioned = false;
        // Read by another door of the controller before an emptying moved this door back: the
        // caller shows it but neither stores it again nor moves past it. No exchange was made.
        bool earlier = false;
        int slot = 0;  // where the record was read
    };
    // `index` 0 is positioned first; a silent controller leaves it 0 and the reply unanswered.
    // `door` names the door for what it read before (any text, one per door polled).
    // A slot found empty this many times in a row has the slot before read again, as above.
    static constexpr int kIdleReadsPerCount = 4;
    // A run of records read at slots not read before has the slot before it read again when it
    // ends, and at least once every this many records while it goes on.
    static constexpr int kRecordsPerRunCheck = 64;
    Reply Poll(const QString &door, const ControllerAddress &address, int &index, Positioning rule);
    // One "20" read of slot `index` through `link`: its record ("" for an empty slot) and the door
    // states; not answered when no answer came.
    static Reply ReadRecordAt(ControllerExchange &link, const ControllerAddress &address, int index);
    // A new start: every door is positioned again from the count, and what was read before is
    // kept only for a door placed before it to step past.
    void Restart();
    // A reply `repositioned` at `doorId` (on controller `macId`): that door, and every door of the
    // controller already placed, reads again from `index`. `readIndexes` holds the callers' read
    // indexes by door id (0: not placed yet); `macIdOf` names a door's controller.
    static void PlaceDoorsOfController(QHash<QString, int> &readIndexes, const QString &doorId, const QString &macId, int index,
                                       const std::function<QString(const QString &)> &macIdOf);
    // A record the door read at `slot` is kept: the door reads on after it. A read kept late (a
    // showing or a batch behind the door's turns) never puts the door back below an index it
    // reached since: the slots it stepped past then hold what it had shown, and their marks are gone.
    static void MovePast(QHash<QString, int> &readIndexes, const QString &doorId, int slot);

private:
    // What was read at the slots of one controller: the newest reads, by slot and by record.
    class SlotMemory {
    public:
        QString RecordAt(int index) const { return m_recordAt.value(index); }
        // The record was read at another slot: an answer holding it is a copy of that one.
        bool ReadElsewhere(const QString &record, int index) const;
        bool Known(const QString &record) const { return m_slotOf.contains(record); }
        void Remember(int index, const QString &record);
        // What was read at `index` and the slots after it, by slot.
        QList<QPair<int, QString>> From(int index) const;
        // Takes in what `newer` read, over what this one read at the same slots.
        void Absorb(const SlotMemory &newer);

    private:
        // Enough for every door of a controller to find what another door read lately, far more
        // than any late copy lags behind.
        static constexpr int kKept = 1024;
        QHash<int, QString> m_recordAt;
        QHash<QString, int> m_slotOf;  // a record read at two slots: the later one
        QQueue<int> m_order;           // slots, oldest read first
    };
    // A controller's reads since its doors were last placed (what tells an emptying), and before
    // that (what a door placed before them steps past; a copy of any of them is known).
    struct ControllerReads {
        SlotMemory now, before;
        bool ReadElsewhere(const QString &record, int index) const;
        bool Known(const QString &record) const { return now.Known(record) || before.Known(record); }
        void Settle();  // the doors are placed anew
    };
    // Where a door got to: the index its caller last gave while it was not stepping past reads.
    struct DoorMark {
        QString controller;
        int reached = 0;
        int resumeAt = 0;  // placed before reads of its own: steps past them up to this slot
        // A run of records read at slots not read before is open: the slot read again when it
        // ends (0: none), and the records it has so far.
        int runAnchor = 0;
        int runRecords = 0;
        // Read by other doors at slots it had not reached when an emptying moved it back.
        QQueue<QPair<int, QString>> earlier;
    };
    using Slot = QPair<QString, int>;  // (controller, index)

    int RecordCount(const ControllerAddress &address);  // -1 when not answered
    Reply Read(const ControllerAddress &address, int index) { return ReadRecordAt(m_link, address, index); }
    // A read of `index`; a record read at another slot is asked again, up to kAsksOfACopy in all,
    // and the first answer that is no such record is the answer (the same record each time is).
    Reply ReadSlot(const ControllerAddress &address, const QString &controller, int index);
    static constexpr int kAsksOfACopy = 3;
    // A read of `index` that holds a record: false when it tells the controller was emptied and
    // refilled since the slots were read. A slot never read before tells nothing by itself: the
    // run it belongs to is checked (RunHeld).
    bool SlotsHold(const QString &controller, int index, const QString &record);
    // A record just read at a slot not read before: it opens the door's run or lengthens it, and a
    // long run is checked on the way.
    void TakeIntoRun(const ControllerAddress &address, const QString &controller, const QString &door, int &index, Reply &out);
    // Closes the door's open run: false when the slot before it tells an emptying since.
    bool RunHeld(const ControllerAddress &address, const QString &controller, const QString &door);
    // A record read at `index` that told an emptying: whether it was read before the emptying
    // (the slot holds another record now).
    bool ReadBeforeTheEmptying(const ControllerAddress &address, int index, const QString &record);
    // Whether slot index - 1 shows the controller was emptied since it was read (empty each of
    // kAsksOfACopy times, or holding another record); what it holds is remembered when it never was read.
    bool EmptiedBefore(const ControllerAddress &address, const QString &controller, int index);
    // The controller's slots hold other records now: the door reads again from the first, and
    // every door of it steps past what still holds what it read.
    void Reposition(const QString &controller, int &index, Reply &out);
    // Hands each door of the controller what the others read at slots it has not reached.
    void OweEarlierReads(const QString &controller);

    ControllerExchange &m_link;
    // All by the controller as "code|serial": a controller put in under the same code with
    // another serial starts afresh.
    QHash<Slot, int> m_idleReads;  // (controller, slot) -> empty reads of it in a row
    QHash<QString, ControllerReads> m_read;
    QHash<QString, DoorMark> m_doors;  // by the caller's door name
};
