// One door's turn in a live poll (the monitor, the map, the meeting sign-in): the door's read
// index is positioned from the controller's record count ("18", send key) while it is 0, then one
// stored record is read at the index ("20" + the index as three bytes, no send key):
//
//     DoorPollStep step(link);
//     const DoorPollStep::Reply r = step.Poll(address, index, DoorPollStep::Positioning::CountPlusOne);
//     if (r.answered && !r.record.isEmpty()) { ...store, show...; if (stored) ++index; }
//
// The step never advances the index past a record: the caller does, once the record is safe.
// A "20" reply does not name its slot: a reply holding the record just read at the slot before
// is asked once more, as it is more likely a late or repeated copy of that answer.
#pragma once

#include "controllers/ControllerExchange.h"

#include <QHash>
#include <QList>
#include <QPair>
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
        bool repositioned = false;  // index put back to 1: the controller holds fewer records than were read
    };
    // `index` 0 is positioned first; a silent controller leaves it 0 and the reply unanswered.
    // A slot found empty this many times in a row has the count asked: a count below index - 1
    // means the controller was emptied or reset since, and index becomes 1.
    static constexpr int kIdleReadsPerCount = 4;
    Reply Poll(const ControllerAddress &address, int &index, Positioning rule);

private:
    int RecordCount(const ControllerAddress &address);  // -1 when not answered
    Reply Read(const ControllerAddress &address, int index);
    // The record last read at a slot of the controller ("" when unknown), and a slot's record read.
    QString RecordReadAt(const QString &controller, int index) const;
    void Remember(const QString &controller, int index, const QString &record);

    ControllerExchange &m_link;
    // Both by the controller as "code|serial": a controller put in under the same code with
    // another serial starts afresh.
    QHash<QPair<QString, int>, int> m_idleReads;  // (controller, slot) -> empty reads of it in a row
    // The records last read at each controller, by slot, newest last; a few a controller, enough
    // for each of its doors to find the slot before its own.
    QHash<QString, QList<QPair<int, QString>>> m_lastRead;
};
