/*
 * Reads the connection's cache_size, raises it and puts the old value back on destruction;
 * m_raised stays false when the connection is unsuitable or a statement fails, and the destructor
 * then changes nothing.
 */
#include "core/PageCacheScope.h"

#include <QSqlQuery>

PageCacheScope::PageCacheScope(int mebibytes, const QSqlDatabase &db) : m_db(db)
{
    if (!m_db.isOpen() || m_db.driverName() != QLatin1String("QSQLITE"))
        return;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("PRAGMA cache_size")) || !q.next())
        return;
    m_previous = q.value(0).toLongLong();
    q.finish();
    // A negative size is in KiB.
    m_raised = q.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(qint64(mebibytes) * 1024));
}

PageCacheScope::~PageCacheScope()
{
    if (m_raised && m_db.isOpen())
        QSqlQuery(m_db).exec(QStringLiteral("PRAGMA cache_size=%1").arg(m_previous));
}
