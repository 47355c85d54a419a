/*
 * Keeps a register of the open connection copies and holds new ones back while a CopiesEnded
 * object lives. A copy is registered before it opens and removed once closed; CopiesEnded raises
 * the hold count, ends the copies it finds and remembers those still registered. One mutex guards
 * the map, the count and the refusal text.
 */
#include "core/ConnectionCopies.h"

#include "core/Database.h"
#include "core/LangText.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <map>
#include <vector>

namespace {

struct ConnectionCopiesEntry {
    CopyEnder end;
    QThread *thread = nullptr;  // where the copy was opened, and must be closed
};

struct ConnectionCopiesRegistry {
    QMutex mutex;
    std::map<QString, ConnectionCopiesEntry> open;
    // A count rather than a flag, so that overlapping holders keep copies out until the last one
    // goes.
    int held = 0;
    QString refusal;  // read on the thread that holds the files: language texts are read there only
};

ConnectionCopiesRegistry &Registry()
{
    static ConnectionCopiesRegistry *registry = new ConnectionCopiesRegistry;  // outlives every copy's thread
    return *registry;
}

bool StillOpen(const QString &name)
{
    ConnectionCopiesRegistry &r = Registry();
    QMutexLocker lock(&r.mutex);
    return r.open.count(name) > 0;
}

} // namespace

bool ConnectionCopies::Add(const QString &name, CopyEnder end, QString *refusal)
{
    ConnectionCopiesRegistry &r = Registry();
    QMutexLocker lock(&r.mutex);
    // Tested under the same lock as the insertion below, so a copy is either refused or already in
    // the list that CopiesEnded takes.
    if (r.held > 0) {
        *refusal = r.refusal;
        return false;
    }
    r.open[name] = ConnectionCopiesEntry{std::move(end), QThread::currentThread()};
    return true;
}

void ConnectionCopies::Remove(const QString &name)
{
    ConnectionCopiesRegistry &r = Registry();
    QMutexLocker lock(&r.mutex);
    r.open.erase(name);
}

CopiesEnded::CopiesEnded()
{
    std::vector<std::pair<QString, ConnectionCopiesEntry>> open;
    const QString refusal = LangText(QStringLiteral("mdlExeSql"), QStringLiteral("Rewriting"));
    {
        ConnectionCopiesRegistry &r = Registry();
        QMutexLocker lock(&r.mutex);
        ++r.held;
        r.refusal = refusal;
        // A list of its own, because closing a copy erases its entry from the map during the loop.
        open.assign(r.open.begin(), r.open.end());
    }
    // The enders run unlocked: a copy's owner closes it through CloseConnectionCopy meanwhile.
    for (const auto &[name, entry] : open) {
        if (entry.end)
            entry.end();
        else if (entry.thread == QThread::currentThread())
            CloseConnectionCopy(name);
        // The register decides, not the ender's result. A copy without an ender that was opened on
        // another thread is left alone and ends up here.
        if (StillOpen(name))
            m_remaining << name;
    }
}

CopiesEnded::~CopiesEnded()
{
    ConnectionCopiesRegistry &r = Registry();
    QMutexLocker lock(&r.mutex);
    --r.held;
}

QString CopiesEnded::Error() const
{
    if (Ended())
        return QString();
    return LangText(QStringLiteral("mdlExeSql"), QStringLiteral("InUse")).arg(Remaining());
}
