// A test's own administrator connection to the PostgreSQL test cluster, beside the shared one:
// it ends the test database's connections as a server restart would, or stops new ones.
#pragma once

#include "core/Database.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QStringList>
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
        QSqlQuery q(QSqlDatabase::database(kName, false));
        // The ending in the select list, which is worked out only for the rows the filter keeps.
        q.prepare(QStringLiteral("select pid, pg_terminate_backend(pid) from pg_stat_activity where datname=?"));
        q.addBindValue(database);
        if (!q.exec()) {
            m_error = q.lastError().text();
            return false;
        }
        QStringList ended;
        while (q.next())
            ended << QString::number(q.value(0).toInt());
        // Ended once their server processes are gone, however long a busy machine takes to end
        // them; then the server's notice reaches the ended connections.
        const QString left = QStringLiteral("select count(*) from pg_stat_activity where pid in (%1)").arg(ended.join(','));
        QDeadlineTimer guard(60000);
        while (!ended.isEmpty() && !guard.hasExpired()) {
            QSqlQuery count(QSqlDatabase::database(kName, false));
            if (!count.exec(left) || !count.next()) {
                m_error = count.lastError().text();
                return false;
            }
            if (count.value(0).toInt() == 0)
                break;
            QTest::qWait(20);
        }
        QTest::qWait(50);
        return true;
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
