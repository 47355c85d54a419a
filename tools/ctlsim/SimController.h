// One simulated controller: its state and the answers it gives, free of any transport.
#pragma once
#include "tools/ctlsim/SimDoorOptions.h"
#include "tools/ctlsim/SimTimeRules.h"
#include "tools/ctlsim/SimFault.h"
#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QString>

struct SimRecord {
    quint32 card = 0;
    quint8 status = 0;
    QDateTime time;
    bool blank = false;  // an all-F slot where a record should be (memory past a gap)
};

struct SimRight {
    quint32 card = 0;
    int door = 0;           // 0 for a lift (floor) right
    QByteArray empId;       // 5 bytes
    QByteArray begin, end;  // YY MM DD, BCD
    quint8 timeZone = 0;
    QByteArray password;    // 3 bytes
    QByteArray name;        // 8 bytes: the name, or the floor mask of a lift right
};

struct SimDoor {
    quint8 mode = 3;   // 1 open always, 2 closed always, 3 online
    quint16 delay = 3; // seconds; "18" reports its low byte
    quint8 chnShow = 0;
    quint8 readerBuzzer = 0;
    quint8 passwordFlags = 0;  // readers asking for card and password, 0 to 3
    bool inOutConfirm = false; // "15": the door's in/out confirmation flag
    QList<quint32> inOutCards; //   and its cards (zero slots left out)
};

// A temporary card's right ("41"), held under its index.
struct SimTempRight {
    quint32 card = 0;
    int door = 0;
    QByteArray begin, end;  // YY MM DD hh mm, BCD
};

// Something that befalls a controller at one of its requests, whatever the command (counted from
// 1 over every request it takes): the record memory emptied (another workstation's "21", or a
// reset), then records arriving (after an emptying: a refill), once that request is answered; or
// a copy of the answer to an earlier request sent just before this request's answer.
struct SimStep {
    int atRequest = 0;
    bool emptied = false;
    bool byReset = false;       // that emptying is a reset of the record memory
    QList<SimRecord> arrive;
    int copyOfAnswer = 0;       // the request whose answer goes again; 0 for none
    int copyTimes = 1;          // that copy so many times back to back (a datagram delivered twice)
    // That copy also before the answers to so many requests in a row from this one (any command).
    int copyRequests = 1;
    // The records arrive this long after the answer has gone out, not with it (0: with it).
    int arriveAfterMs = 0;
    // The copy goes this long after the answer, not just before it (0: before it).
    int copyAfterMs = 0;
    // This request's answer held back until just after the answer to the next request: the
    // workstation has moved on, on what came before it, by the time it comes.
    bool answerAfterNext = false;
};

// A copy of an earlier answer given with a request's answer.
struct SimCopy {
    QByteArray bytes;
    int afterMs = 0;  // 0: just before the answer; else this long after it
};

// A request frame taken apart.
struct SimRequest {
    bool wellFormed = false;
    quint8 typeByte = 0;
    quint16 number = 0;
    quint8 code = 0;       // as sent
    quint8 baseCode = 0;   // without the send key
    bool keyed = false;
    QByteArray data;       // bytes 6 .. L-4
};

class SimController
{
public:
    SimController(int type, int number);

    int type() const { return m_type; }
    int number() const { return m_number; }
    quint8 typeByte() const;
    QString serial() const;  // "0400012"

    // Identity on the network.
    QHostAddress ip{QStringLiteral("127.0.0.2")};
    QHostAddress gateway{QStringLiteral("127.0.0.1")};
    QHostAddress mask{QStringLiteral("255.0.0.0")};
    quint16 port = 60000;
    QByteArray mac = QByteArray::fromHex("00A0B0C0D0E0");
    QByteArray commPassword = QByteArray::fromHex("000000");
    bool searchNeedsPassword = false;  // answer "49" only to the right password

    // Configuration shared with the workstation.
    bool wide34 = false;   // card protocol 0x34 (else 0x26)
    quint8 sendKey = 0;
    // A code that is an unkeyed command and also a keyed one plus the key (key 10: "2F" and a
    // keyed "1F") is taken for the unkeyed command, or for the keyed one when this is set.
    bool keyedBeforeUnkeyed = false;

    // State.
    QList<SimRecord> records;     // index 1 is records[0]
    QList<SimRight> rights;       // insertion order
    QMap<int, SimTempRight> tempRights;  // "41" by index; all zeros clear them
    SimDoor doors[4];
    SimDoorOptions options;       // interlock, anti-passback, first-card, multi-card, alarms
    SimTimeRules timeRules;       // time groups and zones, holidays, timed opening
    // "25": two door passwords a door, 3 bytes each (six digits, one a half-byte); FFFFFF for none.
    QList<QByteArray> doorPasswords = QList<QByteArray>(4, QByteArray(6, '\xFF'));
    quint8 doorStates = 0;        // bit 4 door 1 ... bit 7 door 4, 1 open
    // A door opened from the workstation ("1A" for its delay, "16" for the time sent) stays open
    // on the controller's clock until then; "20" reports it with the door states.
    QDateTime openUntil[4];
    int opens = 0;                // "1A" received
    int holdOpens = 0;            // "16" received
    quint8 currentDoorStates() const;
    quint16 liftDelay = 6;        // lift settings ("22" on a lift controller)
    bool liftPassword = false;
    int restarts = 0;             // "10" received
    int initialises = 0;          // "1F" received
    QByteArray rawClock;          // 7 bytes "18" sends instead of the clock (a test's invalid date)
    bool readingMode = false;
    bool hasPendingCard = false;  // a card swiped in reading mode, not yet polled by "37"
    quint32 pendingCard = 0;
    QList<SimFault> faults;
    // Replies `ms` late from now on; the next `count` only when count > 0. Delays set before it go
    // first, until their count runs out: a link that changes speed within a run.
    void delayReplies(int ms, int count = -1);

    // Clock: runs with the machine's clock from the value last set, or stands still.
    QDateTime clock() const;
    void setClock(const QDateTime &time);
    void freezeClock(const QDateTime &time);

    // Events at the controller. Each gives the push frame to send on a serial line in
    // card-reading mode ("" otherwise).
    QByteArray swipe(quint32 card, int reader = 1, bool passed = true);
    void button(int door);
    void alarm(int door, int code);
    // A lift controller's record: 0x86 passed, 0x06 refused.
    void liftSwipe(quint32 card, bool passed = true);

    // Records that arrive while a collection runs: appended once this many "2F" have been
    // answered (0 or less: never).
    QList<SimRecord> arrivals;
    int arrivalsAfterBatches = 0;
    int batchesAnswered = 0;      // "2F" requests taken so far
    int clears = 0;               // "21" received
    // Another workstation's "21" taken between two of this one's requests: emptied once this
    // many "2F" have been answered (0 or less: never), before that batch's arrivals come.
    int emptiedAfterBatches = 0;
    bool emptiedByReset = false;  // that emptying is a reset of the record memory instead
    int emptiedByOthers = 0;      // emptyings by another client
    int memoryResets = 0;         // resets of the record memory
    // Steps at given requests, and the answers given so far (the n-th request's at n - 1, "" when
    // it got none), for a copy of one.
    QList<SimStep> steps;
    int requestsTaken = 0;
    QList<QByteArray> answersGiven;
    // Every record this workstation's "21" deleted, in the order they were held.
    QList<SimRecord> deletedByClear;
    // Another client's "21": every record is gone, the count is 0.
    void emptyByOtherClient();
    // The record memory reset (a power fault, a reset at the controller): every record is gone,
    // as after a "21", with no request at all.
    void resetRecordMemory();

    // Protocol.
    SimRequest decode(const QByteArray &frame) const;
    bool addressedBy(const SimRequest &request) const;
    // The answer to a request (one or more frames), "" for none; note says what happened.
    QByteArray answer(const SimRequest &request, QString *note);
    // The reply to the network search "49" (null when this controller keeps silent).
    QByteArray searchReply(const SimRequest &request) const;
    // Counts a request taken and gives the copies of earlier answers its steps send with this
    // request's answer, in order (none: empty).
    QList<SimCopy> takeRequest();
    // Records the answer to the request taken last and does what its steps bring after it.
    void answered(const QByteArray &reply);
    // Takes the fault that applies to this request of a command, if any; called once a request.
    bool takeFault(quint8 baseCode, SimFault *fault);

    QByteArray cardBytes(quint32 card) const;
    QByteArray recordBytes(const SimRecord &record) const;

private:
    QByteArray reply(const SimRequest &request, const QByteArray &data, int length = 0) const;
    QByteArray runInfo() const;
    QByteArray batch(int index, const SimRequest &request) const;
    QByteArray oneRecord(int index, const SimRequest &request) const;
    QByteArray user(int index) const;
    void storeRight(const QByteArray &data);
    void deleteRight(const QByteArray &data);
    void storeTempRight(const QByteArray &data);
    void setInOutConfirm(const QByteArray &data);
    void setNetwork(const QByteArray &data);
    void setDoorParameters(const QByteArray &data);

    int m_type;
    int m_number;
    qint64 m_clockOffsetMs = 0;
    bool m_clockFrozen = false;
    QDateTime m_frozenAt;
};
