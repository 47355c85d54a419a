#include "records/LiveStore.h"

#include "core/ConnectionCopies.h"
#include "core/Database.h"
#include "devicelib/Yield.h"

#include <QAtomicInt>
#include <QSemaphore>
#include <QSqlDatabase>

#include <functional>
#include <memory>
#include <utility>

namespace {
bool gStoreAtOnce = false;
} // namespace

// Lives on the store's thread: its connection is made, used and closed there.
class LiveStoreWorker final : public QObject {
public:
    explicit LiveStoreWorker(std::function<bool()> end) : m_end(std::move(end))
    {
        static QAtomicInt made;
        m_connection = QStringLiteral("velmora_live_store_%1").arg(made.fetchAndAddRelaxed(1));
    }

    LiveStore::Stored Store(const QList<ControllerRecords> &batches, const RecordTexts &texts)
    {
        LiveStore::Stored stored;
        stored.result = Decode(batches, texts);
        if (stored.result.committed) {
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            stored.lookups.LoadFor(db, batches);
        }
        return stored;
    }

    void Close()
    {
        if (m_open)
            CloseConnectionCopy(m_connection);
        m_open = false;
    }

private:
    DecodeResult Decode(const QList<ControllerRecords> &batches, const RecordTexts &texts)
    {
        if (!m_open) {
            QString error;
            m_open = OpenConnectionCopy(m_connection, &error, m_end);
            if (!m_open) {
                CloseConnectionCopy(m_connection);
                DecodeResult refused;
                refused.committed = false;
                refused.error = error;
                return refused;
            }
        }
        m_decoder.UseConnection(m_connection, texts);
        const DecodeResult result = m_decoder.DecodeAll(batches);
        if (!result.committed)
            Close();  // opened again for the next batch: the connection may be what failed
        return result;
    }

    QString m_connection;
    std::function<bool()> m_end;  // how the database's file rewrites have the connection ended
    bool m_open = false;
    RecordDecoder m_decoder;
};

LiveStore::LiveStore() : m_worker(new LiveStoreWorker([this] { return EndConnection(); }))
{
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

LiveStore::~LiveStore()
{
    // Queued behind the batch in flight; the connection closes on its own thread.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->Close(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

bool LiveStore::EndConnection()
{
    // Queued behind the batch in flight, which is stored first; a store that does not end in time
    // leaves the connection open, and the files as they are.
    auto closed = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, closed] {
        worker->Close();
        closed->release();
    }, Qt::QueuedConnection);
    return closed->tryAcquire(1, kEndWaitMs);
}

void LiveStore::Send(const QList<ControllerRecords> &batches)
{
    m_busy = true;
    m_done = false;
    // The language files are read on this thread only.
    const RecordTexts texts = RecordTexts::Read();
    QMetaObject::invokeMethod(m_worker, [this, worker = m_worker, batches, texts] {
        const Stored result = worker->Store(batches, texts);
        // Back on the store's own thread (the store outlives its batch: its end waits for it).
        QMetaObject::invokeMethod(this, [this, result] {
            m_result = result;
            m_done = true;
            emit Finished();
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    if (gStoreAtOnce)
        Wait();
}

void LiveStore::SetStoreAtOnce(bool atOnce) { gStoreAtOnce = atOnce; }

void LiveStore::Wait()
{
    while (m_busy && !m_done)
        Yield::waitFor(this, &LiveStore::Finished, 1000);
}

LiveStore::Stored LiveStore::Take()
{
    Wait();
    m_busy = false;
    m_done = false;
    return std::exchange(m_result, Stored());
}
