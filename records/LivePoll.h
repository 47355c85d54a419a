// The poll cycle of a live window (the monitor, the meeting sign-in): a tick of the window's
// timer starts a cycle of passes over its doors, one record a door a pass (DoorPollStep), and
// while records come the next pass follows at once. What the passes read is stored in one
// transaction, on a connection and thread of its own while the doors are read on (LiveStore), and
// handed to the window to show once stored; only then does the event loop run on purpose, so the
// window repaints once for all the rows a showing adds. A batch refused drops the reads made past
// it at its doors: they read again from the first record not stored.
//
//     LivePoll m_poll{this, *this, m_deferral};   // the window is the Client
//     connect(timer, &QTimer::timeout, this, [this] { m_poll.Tick(timer, true); });
//
// One cycle runs at a time; Stop and close take effect at the next door.
#pragma once

#include "controllers/ControllerExchange.h"
#include "controllers/ControllerWindows.h"
#include "records/DoorPollStep.h"
#include "records/LiveLookups.h"
#include "records/LiveStore.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class QTimer;
class QWidget;

struct LiveDoor {
    QString doorId, doorName;
    ControllerAddress address;
};

// What a door gave in one pass: a record ("" when none) and the door states.
struct LiveRead {
    LiveDoor door;
    QString record, states;
    int index = 0;         // where the record was read
    bool toStore = false;  // read to be stored, not stored yet
    bool moves = true;     // moves the door's index on once stored (not once the door was positioned again)
};
// Lists of reads grow by a few thousand a second while records come: moved as bytes, not one by one.
Q_DECLARE_TYPEINFO(LiveRead, Q_RELOCATABLE_TYPE);

class LivePoll {
public:
    class Client {
    public:
        virtual bool Polling() const = 0;
        // The doors as the window lists them now; a door not chosen is passed over.
        virtual int DoorCount() const = 0;
        virtual bool DoorAt(int i, QString *doorId, QString *doorName) const = 0;
        // Shows the reads of a showing (a record whose store failed comes without it), their
        // readers and persons in the poll's Lookups(); false when the window went away meanwhile.
        virtual bool Show(const QList<LiveRead> &reads) = 0;
        // Each door's read is shown at once rather than every few milliseconds.
        virtual bool ShowsEachDoor() const { return false; }
        // A showing is done and the event loop runs next.
        virtual void Showed() {}
        // Storing failed (said once until a store succeeds again), or succeeds again.
        virtual void StoreFailed(const QString &error) = 0;
        virtual void StoreRecovered() = 0;

    protected:
        ~Client() = default;
    };

    LivePoll(QWidget *window, Client &client, CloseDeferral &deferral) : m_window(window), m_client(client), m_deferral(deferral) {}

    ControllerExchange &Exchange() { return m_exchange; }
    // Every door is positioned again; what was read before only lets a door placed before it step past it.
    void Start();
    // A tick of the window's timer; `storing`: the records go to the record tables before they show.
    void Tick(QTimer *timer, bool storing);
    bool CycleRunning() const { return m_cycleRunning; }
    // The next index to read at the door once what was read is stored (0: not positioned yet).
    int ReadIndex(const QString &doorId) const { return m_recIndex.value(doorId, 0); }
    // How often a controller was taken for silent and left unasked for a while (a test reads it).
    int SilentTakings() const { return m_silentTakings; }
    // Shows what is due and lets the event loop run when it has not for a few milliseconds; false
    // when the window went away meanwhile.
    bool YieldIfDue();
    bool YieldDue() const { return !m_sinceYield.isValid() || m_sinceYield.elapsed() >= kYieldEveryMs; }
    // The readers and persons of the records being shown (while the client's Show runs).
    const LiveLookups &Lookups() const;
    // The door's controller as the register holds it, read again once a second.
    ControllerAddress AddressOfDoor(const QString &doorId);

private:
    // One pass of the cycle, then the next at once or the records read shown.
    void RunPass(QTimer *timer, bool storing);
    // One pass over the doors; false when the window went away meanwhile.
    bool PollPass(bool storing);
    // The door's controller holds other records now: each of its doors reads again from `index`.
    void Reposition(const LiveDoor &door, int index);
    bool ConnectionReached();  // the shared connection, opened again when lost
    bool ConnectionOpen();     // the same, asked now; false (said once) when it will not open
    // Shows the batch stored meanwhile (waiting for it when `wait`), then sends what was read
    // since to be stored when that is due, or `sendNow` (what holds nothing to store is shown at once).
    bool ShowQueued(bool wait, bool sendNow = false);
    // Everything read stored and shown.
    bool ShowAll();
    bool ShowingDue() const;
    bool SendDue() const;  // the reads waiting have waited long enough to be sent together
    bool InFlight() const { return m_store && m_store->Busy(); }
    static QString StoredKey(const LiveDoor &door, int index, const QString &record);
    // Sends the records of `reads` not stored yet to be stored, all in one transaction; false
    // when there are none.
    bool SendQueued(const QList<LiveRead> &reads);
    // Applies what became of the reads' records: their doors move on past them, or, refused, the
    // records are taken out of `reads` and the reads made past them at their doors dropped (their
    // doors read them again). Once the poll has stopped, a batch cut off by its connection is
    // taken out of `reads` whole, to be sent again.
    void Settle(QList<LiveRead> &reads, const DecodeResult &stored);
    // The doors move on past the records of `reads` once `stored`; else see Settle.
    void Advance(QList<LiveRead> &reads, bool stored);
    // Shows `reads` with the readers and persons read with their batch, and what those left out.
    bool ShowReads(const QList<LiveRead> &reads, LiveLookups lookups = LiveLookups());

    QWidget *m_window;
    Client &m_client;
    CloseDeferral &m_deferral;
    ControllerExchange m_exchange;
    DoorPollStep m_step{m_exchange};
    std::unique_ptr<LiveStore> m_store;  // made at the first batch
    const LiveLookups *m_lookups = nullptr;  // of the showing in progress
    QList<LiveRead> m_inFlight;          // the reads of the batch being stored
    std::optional<CloseDeferral::Scope> m_cycleWait;  // held from a cycle's first pass to its end
    // The read index of every door polled since the start, by door id: a list rebuilt while
    // polling keeps them, and a door new to the list is positioned first.
    QHash<QString, int> m_recIndex;
    // The next index to read of a door whose records read wait to be stored: the pass after
    // reads on, and the index above moves on only once they are committed.
    QHash<QString, int> m_readAhead;
    // Records stored since the start ("controller/index|record"): doors of one controller read the
    // same records, and each is stored (with its day-file line) once, also across an emptying.
    QSet<QString> m_stored;
    bool m_cycleRunning = false;
    bool m_decodeFailShown = false;
    int m_uncommittedInARow = 0;  // batches whose rows were not committed, one after the other
    bool m_unreachableShown = false;  // the database could not be reached: said once
    qint64 m_unreachableUntil = 0;    // on m_runClock: no new try before
    qint64 m_connectionSeenAt = -1;   // on m_runClock: when the connection last answered
    bool m_tickWhileBusy = false;
    bool m_passRead = false;  // the last pass read a record: more may be waiting
    // Read since the last showing (by this pass or the ones before), not shown yet.
    QList<LiveRead> m_toShow;
    QHash<QString, ControllerAddress> m_addresses;  // door id -> its controller
    QElapsedTimer m_addressAge;
    QHash<QString, qint64> m_silentUntil;  // controller -> when it is asked again
    int m_silentTakings = 0;
    QElapsedTimer m_runClock;
    QElapsedTimer m_sinceYield;
    QElapsedTimer m_unshownAge;  // since the oldest read not shown yet
    qint64 m_showCost = 0;       // ms the last showing of records took
    static constexpr int kAddressAgeMs = 1000;
    static constexpr int kSilentRetryMs = 5000;
    static constexpr int kConnectionCheckMs = 1000;
    static constexpr int kYieldEveryMs = 30;
    static constexpr int kShowCostFactor = 30;
    static constexpr int kShowLatestMs = 200;
};
