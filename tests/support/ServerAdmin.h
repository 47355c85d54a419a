// A test's own administrator connection to the PostgreSQL test cluster, beside the shared one:
// it ends the test database's connections as a server restart would, or stops new ones.
#pragma once

#include "core/Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class ServerAdmin {
public:
    ServerAdmin()
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(SharedDb(), kName);
        db.setDatabaseName(QStringLiteral("postgres"));
        m_open = db.open();
        m_error = db.lastError().text();
    }
    ~ServerAdmin() { QSqlDatabase::removeDatabase(kName); }
    bool open() const { return m_open; }
    QString error() const { return m_error; }

    // Runs one statement; false with the reason in error().
    bool Run(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(kName, false));
        if (q.exec(sql))
            return true;
        m_error = q.lastError().text() + QStringLiteral(": ") + sql;
        return false;
    }
    // Every connection to `database` ends, as at a server restart.
    bool EndConnections(const QString &database)
    {
        const bool ended = Run(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname='%1'").arg(database));
        QTest::qWait(50);  // the server's notice reaches the ended connections
        return ended;
    }
    bool AllowConnections(const QString &database, bool allow)
    {
        return Run(QStringLiteral("alter database \"%1\" allow_connections %2").arg(database, allow ? "true" : "false"));
    }

private:
    static constexpr const char *kName = "velmora-test-admin";
    bool m_open = false;
    QString m_error;
};
