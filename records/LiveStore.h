// The storing of a live poll's records on a connection and a thread of their own, so that the
// doors are read on while a batch is stored: one batch at a time.
//
//     LiveStore store;
//     store.Send(batches);                 // not Busy() before
//     ... poll on; Done() once the batch is stored or refused ...
//     const LiveStore::Stored r = store.Take(); // Busy() no more
//
// A batch stored has the readers and persons its records show read with it, on the same
// connection. A batch that fails leaves its connection closed: the next opens it again, as does
// the next batch after a rewrite of the database's files has ended the connection.
#pragma once

#include "records/LiveLookups.h"
#include "records/RecordDecoder.h"

#include <QList>
#include <QObject>
#include <QThread>

class LiveStoreWorker;

class LiveStore final : public QObject {
    Q_OBJECT
public:
    LiveStore();
    ~LiveStore() override;  // after the batch in flight, which it waits for

    struct Stored {
        DecodeResult result;
        LiveLookups lookups;  // empty when the batch was not stored
    };

    bool Busy() const { return m_busy; }
    bool Done() const { return m_busy && m_done; }
    void Send(const QList<ControllerRecords> &batches);
    // For tests that must know when a batch is done: each batch sent is stored before Send
    // returns (the event loop runs meanwhile, as in Wait).
    static void SetStoreAtOnce(bool atOnce);
    // Runs the event loop until the batch in flight is done.
    void Wait();
    Stored Take();

signals:
    void Finished();

private:
    // Asked, before the database's files are rewritten, to store the batch in flight and close the
    // connection; true once it is closed.
    bool EndConnection();
    static constexpr int kEndWaitMs = 30000;

    QThread m_thread;
    LiveStoreWorker *m_worker;
    bool m_busy = false;
    bool m_done = false;
    Stored m_result;
};
