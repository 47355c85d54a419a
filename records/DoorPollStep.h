// One door's turn in a live poll (the monitor, the map, the meeting sign-in): the door's read
// index is positioned from the controller's record count ("18", send key) while it is 0, then one
// stored record is read at the index ("20" + the index as three bytes, no send key):
//
//     DoorPollStep step(link);
//     const DoorPollStep::Reply r = step.Poll(address, index, DoorPollStep::Positioning::CountPlusOne);
//     if (r.answered && !r.record.isEmpty()) { ...store, show...; if (stored) ++index; }
//
// The step never advances the index past a record: the caller does, once the record is safe.
// A "20" reply does not name its slot: a reply holding a record already read at another slot of
// the controller (by this door or another) is asked once more, as it is more likely a late, stray
// or repeated copy of that answer. A slot read before that holds another record now, and a door
// that waited at its slot and resumes to find the slot before it changed, tell that the controller
// was emptied and refilled since: the door reads again from the first slot.
#pragma once

#include "controllers/ControllerExchange.h"

#include <QHash>
#include <QPair>
#include <QQueue>
#include <QSet>
#include <QString>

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
        bool repositioned = false;
    };
    // `index` 0 is positioned first; a silent controller leaves it 0 and the reply unanswered.
    // A slot found empty this many times in a row has the count asked: a count below index - 1
    // has the slot before read again, and that slot empty or holding another record now means
    // the controller was emptied or reset since: index becomes 1.
    static constexpr int kIdleReadsPerCount = 4;
    Reply Poll(const ControllerAddress &address, int &index, Positioning rule);
    // Nothing read before is remembered (a new start positions every door from the count).
    void Forget();

private:
    // What was read at the slots of one controller: the newest reads, by slot and by record.
    class SlotMemory {
    public:
        QString RecordAt(int index) const { return m_recordAt.value(index); }
        // The record was read at another slot: an answer holding it is a copy of that one.
        bool ReadElsewhere(const QString &record, int index) const;
        bool Known(const QString &record) const { return m_slotOf.contains(record); }
        void Remember(int index, const QString &record);

    private:
        // Enough for every door of a controller to find what another door read lately, far more
        // than any late copy lags behind.
        static constexpr int kKept = 1024;
        QHash<int, QString> m_recordAt;
        QHash<QString, int> m_slotOf;  // a record read at two slots: the later one
        QQueue<int> m_order;           // slots, oldest read first
    };
    using Slot = QPair<QString, int>;  // (controller, index)

    int RecordCount(const ControllerAddress &address);  // -1 when not answered
    Reply Read(const ControllerAddress &address, int index);
    // A read of `index` that holds a record: false when it tells the controller was emptied and
    // refilled since the slots were read. A door that `waited` at the slot reads the one before again.
    bool SlotsHold(const ControllerAddress &address, const QString &controller, int index, const QString &record,
                   bool waited);
    // Whether slot index - 1 shows the controller was emptied since it was read (empty, asked
    // twice, or holding another record); what it holds is remembered when it never was read.
    bool EmptiedBefore(const ControllerAddress &address, const QString &controller, int index);
    // The controller's slots hold other records now: the door reads again from the first.
    void Reposition(const QString &controller, int &index, Reply &out);

    ControllerExchange &m_link;
    // All by the controller as "code|serial": a controller put in under the same code with
    // another serial starts afresh.
    QHash<Slot, int> m_idleReads;  // (controller, slot) -> empty reads of it in a row
    QSet<Slot> m_waited;           // slots a door found empty and waits at
    QHash<QString, SlotMemory> m_read;
};
