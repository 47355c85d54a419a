/*
 * Keeps further PostgreSQL connections beside the shared one, so that a statement can run on the
 * server while the program goes on. Get picks a slot and has Connect check or reopen its line,
 * Send and SendText hand statements to libpq, and Result collects the outcome. m_pending links
 * them: a send sets it, Result or a reconnect clears it. Qt's driver owns each connection;
 * m_connection borrows its handle.
 */
#include "core/ServerSideLine.h"

#include "core/Database.h"
#include "core/KeptStatements.h"

#include <QSqlDriver>
#include <QSqlError>
#include <libpq-fe.h>

#include <array>
#include <memory>
#include <vector>

namespace {
// "?" placeholders become the server's "$1", "$2", ...; a "?" inside quotes stays.
QByteArray ServerText(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    bool quoted = false;
    for (QChar c : sql) {
        // A doubled quote flips the flag twice, so in 'it''s ?' the ? still counts as quoted and
        // is kept.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == QLatin1Char('?') && !quoted)
            out += QLatin1Char('$') + QString::number(++n);
        else
            out += c;
    }
    return out.toUtf8();
}

// Which server, database and login a connection is to: the line follows the shared one.
QString IdentityOf(const QSqlDatabase &db)
{
    return db.driverName() + QLatin1Char('|') + db.hostName() + QLatin1Char('|') + QString::number(db.port())
           + QLatin1Char('|') + db.databaseName() + QLatin1Char('|') + db.userName() + QLatin1Char('|')
           + db.connectOptions();
}
} // namespace

ServerSideLine *ServerSideLine::Get(int slot)
{
    static std::array<std::unique_ptr<ServerSideLine>, Slots> lines;
    if (slot < 0 || slot >= Slots || CurrentEngine() != DbEngine::PostgreSQL)
        return nullptr;
    if (!lines[slot])
        lines[slot].reset(new ServerSideLine(slot));
    return lines[slot]->Connect() ? lines[slot].get() : nullptr;
}

ServerSideLine::ServerSideLine(int slot)
    : m_connectionName(QStringLiteral("velmora-side-%1").arg(slot))
{
}

bool ServerSideLine::Connect()
{
    const QSqlDatabase shared = SharedDb();
    const QString identity = IdentityOf(shared);
    // PQstatus tells what libpq last saw and does not ask the server, so a drop shows here only
    // after a call has met it.
    if (m_connection && identity == m_identity && PQstatus(m_connection) == CONNECTION_OK) {
        return true;
    }
    // The handle ends with the driver's connection closed below, and unread results go with it, so
    // both members are reset first.
    m_connection = nullptr;
    m_pending = false;
    {
        // The inner block ends the life of old before removeDatabase, because Qt wants no copy of
        // a connection in use when it is removed.
        QSqlDatabase old = QSqlDatabase::database(m_connectionName, false);
        if (old.isValid())
            old.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    if (!shared.isValid() || !shared.isOpen())
        return false;
    QSqlDatabase line = QSqlDatabase::cloneDatabase(shared, m_connectionName);
    if (!line.open()) {
        m_error = line.lastError().text();
        return false;
    }
    m_connection = ServerConnectionHandle(line.driver());
    m_identity = identity;
    return m_connection != nullptr;
}

bool ServerSideLine::Send(const QString &sql, const QVariantList &values)
{
    if (m_pending)
        Result();
    // This also drops the error of a statement just read above, so a caller who needs that outcome
    // calls Result before sending again.
    m_error.clear();
    if (!m_connection) {
        m_error = QStringLiteral("No connection to the server.");
        return false;
    }
    std::vector<QByteArray> texts;
    std::vector<const char *> params;
    texts.reserve(values.size());
    params.reserve(values.size());
    for (const QVariant &v : values) {
        if (IsNullValue(v)) {
            // libpq takes a null pointer as SQL NULL. The other entries of params point into
            // texts, which must live until PQsendQueryParams returns.
            texts.emplace_back();
            params.push_back(nullptr);
            continue;
        }
        texts.push_back(v.toString().toUtf8());
        params.push_back(texts.back().constData());
    }
    const QByteArray text = ServerText(sql);
    if (!PQsendQueryParams(m_connection, text.constData(), int(params.size()), nullptr, params.data(), nullptr, nullptr, 0)) {
        m_error = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        return false;
    }
    m_pending = true;
    return true;
}

bool ServerSideLine::SendText(const QString &statements)
{
    if (m_pending)
        Result();
    m_error.clear();
    if (!m_connection || !PQsendQuery(m_connection, statements.toUtf8().constData())) {
        m_error = m_connection ? QString::fromUtf8(PQerrorMessage(m_connection)).trimmed() : QStringLiteral("No connection to the server.");
        return false;
    }
    m_pending = true;
    return true;
}

bool ServerSideLine::Result(int *affected)
{
    if (affected)
        *affected = 0;
    // With nothing pending the last error decides: false after a failed send, true when nothing
    // went wrong.
    if (!m_pending)
        return m_error.isEmpty();
    m_pending = false;
    bool ok = true;
    // Every result of the statement is read, so that the connection is free for the next one.
    while (PGresult *result = PQgetResult(m_connection)) {
        // The last good result sets affected: "COMMIT; BEGIN" leaves 0, since neither reports a
        // row count and the empty text reads as 0.
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            if (ok)
                m_error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            ok = false;
        } else if (affected) {
            *affected = QByteArray(PQcmdTuples(result)).toInt();
        }
        PQclear(result);
    }
    if (ok && PQstatus(m_connection) != CONNECTION_OK) {
        m_error = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
        ok = false;
    }
    return ok;
}

bool ServerSideLine::Run(const QString &sql, const QVariantList &values, int *affected)
{
    // When Send fails, Result is not called and affected keeps the caller's value.
    return Send(sql, values) && Result(affected);
}
