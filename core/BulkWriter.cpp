#include "core/BulkWriter.h"

#include "core/EmbeddedStatement.h"
#include "core/KeptStatements.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <libpq-fe.h>
#include <algorithm>
#include <utility>

namespace {
// Writers run a handful of distinct statements; past this many the least used are let go.
constexpr size_t kMaxStatements = 32;
// Values one statement may bind: the embedded engine takes at most 32766.
constexpr int kMaxValues = 32000;

// "insert into T(a,b) values(?,?)" with an optional "on conflict do nothing", or an
// "on conflict (a) do update set ..." naming columns of the list: the text before the row of
// placeholders, the row, the text after it and the number of columns; for the update, the places
// of the conflict's columns in the row in `keys`. False for any other text.
bool SplitInsert(const QString &sql, QString *head, QString *row, QString *tail, int *columns, QVector<int> *keys)
{
    static const QRegularExpression shape(
        QStringLiteral("^(\\s*insert\\s+into\\s.*\\bvalues\\s*)(\\(\\s*\\?(?:\\s*,\\s*\\?)*\\s*\\))"
                       "(\\s*(?:on\\s+conflict\\s+do\\s+nothing\\s*)?)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression updating(
        QStringLiteral("^(\\s*insert\\s+into\\s+\\w+\\s*\\(([\\w\\s,]+)\\)\\s*values\\s*)(\\(\\s*\\?(?:\\s*,\\s*\\?)*\\s*\\))"
                       "(\\s*on\\s+conflict\\s*\\(([\\w\\s,]+)\\)\\s*do\\s+update\\s+set\\s.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    keys->clear();
    QRegularExpressionMatch m = shape.match(sql);
    if (m.hasMatch()) {
        *head = m.captured(1);
        *row = m.captured(2);
        *tail = m.captured(3);
        *columns = int(row->count(QLatin1Char('?')));
        return true;
    }
    m = updating.match(sql);
    if (!m.hasMatch())
        return false;
    QStringList names;
    for (const QString &name : m.captured(2).split(QLatin1Char(',')))
        names << name.trimmed().toLower();
    for (const QString &key : m.captured(5).split(QLatin1Char(','))) {
        const int at = int(names.indexOf(key.trimmed().toLower()));
        if (at < 0)
            return false;
        keys->append(at);
    }
    *head = m.captured(1);
    *row = m.captured(3);
    *tail = m.captured(4);
    *columns = int(row->count(QLatin1Char('?')));
    return *columns == names.size();
}
// Rows changed by a statement with values: such texts are kept across writers on the shared
// connection (a statement giving rows is sized by the embedded engine once, so it is not).
bool ChangesRows(const QString &sql)
{
    const QString first = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    return first == QLatin1String("INSERT") || first == QLatin1String("UPDATE") || first == QLatin1String("DELETE");
}

// The server's COPY takes gathered rows of a plain insert in one stream, far faster than a
// statement of bound rows: from this many rows on it is worth its two exchanges with the server.
constexpr int kCopyFromRows = 32;
// Rows gathered for one COPY.
constexpr int kRowsPerCopy = 2000;
// Rows that pass over those already there go by COPY through a temporary table from this many on:
// that takes four exchanges with the server, which a smaller batch does not make up for.
constexpr int kStageFromRows = 128;
// Rows a transaction stages before the staging tables are truncated.
constexpr int kStagedBeforeTruncate = 5 * kRowsPerCopy;

// The libpq connection under a server connection that is idle inside its transaction (no rows of
// another statement still being read), or null.
PGconn *IdleServerConnection(const QSqlDatabase &db)
{
    PGconn *connection = ServerConnectionHandle(db.driver());
    return connection && PQtransactionStatus(connection) == PQTRANS_INTRANS ? connection : nullptr;
}

// One value in COPY's text form: \N for null, else its text with the separators escaped.
void AppendCopyValue(QByteArray &out, const QVariant &v)
{
    if (IsNullValue(v)) {
        out += "\\N";
        return;
    }
    QByteArray text;
    switch (v.typeId()) {
    case QMetaType::QByteArray: text = "\\x" + v.toByteArray().toHex(); break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        text = qIsNaN(d) ? QByteArray("NaN") : qIsInf(d) ? QByteArray(d > 0 ? "Infinity" : "-Infinity")
                                                        : QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
        break;
    }
    default: text = v.toString().toUtf8();
    }
    for (const char c : std::as_const(text)) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

QSqlError CopyError(PGconn *connection, const PGresult *result)
{
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString text = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(connection)).trimmed();
    return QSqlError(QStringLiteral("QPSQL: Unable to copy rows"), text, QSqlError::StatementError,
                     state ? QString::fromLatin1(state) : QString());
}

// Streams `rows` rows of `columns` values into `target` ("T" or "T(a,b)") by COPY, after the
// statements of `before` (each ending in ";", without values) in the same exchange. The rows added,
// or -1 with `error`; a failed COPY fails the transaction, as a failed statement does.
qint64 CopyRows(PGconn *connection, const QString &target, const QVariantList &values, int columns, QSqlError *error,
                const QString &before = QString())
{
    PGresult *result =
        PQexec(connection, (before + QStringLiteral("COPY ") + target + QStringLiteral(" FROM STDIN")).toUtf8().constData());
    const bool started = PQresultStatus(result) == PGRES_COPY_IN;
    if (!started)
        *error = CopyError(connection, result);
    PQclear(result);
    if (!started) {
        while ((result = PQgetResult(connection)))
            PQclear(result);
        return -1;
    }
    QByteArray data;
    data.reserve(1 << 17);
    bool sent = true;
    for (int i = 0; i < values.size() && sent; ++i) {
        AppendCopyValue(data, values.at(i));
        data += (i + 1) % columns == 0 ? '\n' : '\t';
        if (data.size() >= (1 << 16)) {
            sent = PQputCopyData(connection, data.constData(), int(data.size())) == 1;
            data.clear();
        }
    }
    if (sent && !data.isEmpty())
        sent = PQputCopyData(connection, data.constData(), int(data.size())) == 1;
    PQputCopyEnd(connection, sent ? nullptr : "the rows could not be sent");
    qint64 added = -1;
    result = PQgetResult(connection);
    if (PQresultStatus(result) == PGRES_COMMAND_OK)
        added = QByteArray(PQcmdTuples(result)).toLongLong();
    else
        *error = CopyError(connection, result);
    PQclear(result);
    while ((result = PQgetResult(connection)))
        PQclear(result);
    return added;
}
// Runs one statement without values on the connection; false with `error` when it fails.
bool RunOnServer(PGconn *connection, const QString &sql, QSqlError *error, qint64 *affected = nullptr)
{
    PGresult *result = PQexec(connection, sql.toUtf8().constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!ok)
        *error = CopyError(connection, result);
    else if (affected)
        *affected = QByteArray(PQcmdTuples(result)).toLongLong();
    PQclear(result);
    while ((result = PQgetResult(connection)))
        PQclear(result);
    return ok;
}

// Streams the rows into a temporary table shaped as `target`'s table ("T" or "T(a,b)"), then
// inserts them into it in one statement ending in `onConflict` (ON CONFLICT DO NOTHING, or an
// update of the rows already there), as it does row by row. The rows added (or changed), or -1
// with `error`.
qint64 CopyRowsStaged(PGconn *connection, const QString &target, const QVariantList &values, int columns, const QString &onConflict,
                      bool truncate, QSqlError *error)
{
    const int open = target.indexOf(QLatin1Char('('));
    const QString table = (open < 0 ? target : target.left(open)).trimmed();
    const QString list = open < 0 ? QString() : target.mid(open).trimmed();  // "(a,b)" or ""
    QString staging = QStringLiteral("velmora_staging_");
    for (QChar c : table)
        staging += c.isLetterOrNumber() ? c.toLower() : QLatin1Char('_');
    // Made once a session (again after a transaction that made it was rolled back), in the
    // exchange that starts the COPY; emptied at every commit.
    // The server's notice that the table is there already says nothing: it is not printed.
    const PQnoticeProcessor printing = PQsetNoticeProcessor(connection, +[](void *, const char *) {}, nullptr);
    const qint64 copied = CopyRows(connection, staging + list, values, columns, error,
                                   QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (LIKE %2) ON COMMIT DELETE ROWS;").arg(staging, table));
    PQsetNoticeProcessor(connection, printing, nullptr);
    if (copied < 0)
        return -1;
    // The rows leave the staging table in the statement that inserts them: a TRUNCATE after each
    // use cost an exchange, and the server a new file for the table each time. What they leave
    // behind is gone at the commit, or at `truncate` (a long transaction's scans would pass over it).
    const QString chosen = list.isEmpty() ? QStringLiteral("*") : list.mid(1, list.size() - 2);
    qint64 added = 0;
    if (!RunOnServer(connection,
                     QStringLiteral("WITH moved AS (DELETE FROM %4 RETURNING %3) INSERT INTO %1%2 SELECT %3 FROM moved ")
                             .arg(table, list, chosen, staging)
                         + onConflict.trimmed(),
                     error, &added)
        || (truncate && !RunOnServer(connection, QStringLiteral("TRUNCATE %1").arg(staging), error)))
        return -1;
    return added;
}

// Commits the transaction of `db`; false with `error`. The embedded driver's own commit leaves the
// engine's code out of its failure, so that a commit refused for another process's lock would not
// read as locked (IsLockedOut): there COMMIT runs as a statement, whose failure keeps the code.
bool CommitTransaction(QSqlDatabase &db, QSqlError *error)
{
    if (db.driverName() != QLatin1String("QSQLITE")) {
        if (db.commit())
            return true;
        *error = db.lastError();
        return false;
    }
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("COMMIT")))
        return true;
    const QSqlError refused = q.lastError();
    *error = QSqlError(QStringLiteral("Unable to commit transaction"), refused.databaseText(), QSqlError::TransactionError,
                       refused.nativeErrorCode());
    return false;
}
} // namespace

struct BulkWriter::Prepared {
    QString sql;
    QSqlQuery query;
    explicit Prepared(const QSqlDatabase &db) : query(db) {}
};

BulkWriter::BulkWriter(const QSqlDatabase &db) : m_db(db)
{
    // The shared connection lost since its last statement (a restore elsewhere, a restart) is
    // opened again first, as for any statement.
    if (m_db.connectionName() == SharedConnectionName()) {
        m_db = QSqlDatabase();
        ReopenLostConnection();
        m_db = SharedDb();
    }
    if (!m_db.isOpen()) {
        fail(m_db.lastError(), QString());
        return;
    }
    if (!m_db.transaction()) {
        fail(m_db.lastError(), QString());
        return;
    }
    m_open = true;
}

BulkWriter::~BulkWriter() { Rollback(); }

bool BulkWriter::KeepsAcrossWriters(const QString &sql) const
{
    return m_db.connectionName() == SharedConnectionName() && ChangesRows(sql);
}

bool BulkWriter::failKept(QSqlQuery *query, const QString &sql)
{
    // A kept statement that failed is let go after the rollback, so the server releases it
    // outside the failed transaction, and prepared anew next time.
    const QSqlError error = query->lastError();
    fail(error, sql);
    DropKeptStatement(query);
    return false;
}

bool BulkWriter::fail(const QSqlError &error, const QString &sql)
{
    m_error = error;
    m_failedSql = sql;
    NoteStatementFailure(m_db);
    if (m_inRow && m_open) {
        // Only the row in hand goes; the transaction goes on for the rows before it.
        UndoRow();
        if (m_open && m_ok) {
            m_rowUndone = true;
            return false;
        }
    }
    m_ok = false;
    Rollback();
    return false;
}

bool BulkWriter::BeginRow()
{
    if (!m_ok || !m_open || !Flush())
        return false;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SAVEPOINT bulk_row")))
        return fail(q.lastError(), QStringLiteral("SAVEPOINT bulk_row"));
    m_inRow = true;
    m_rowUndone = false;
    return true;
}

bool BulkWriter::EndRow()
{
    if (!m_inRow)
        return false;
    if (!Flush())
        return false;
    m_inRow = false;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("RELEASE SAVEPOINT bulk_row")))
        return fail(q.lastError(), QStringLiteral("RELEASE SAVEPOINT bulk_row"));
    return true;
}

void BulkWriter::UndoRow()
{
    if (!m_inRow || !m_open)
        return;
    m_inRow = false;
    m_gathered.rows = 0;
    m_gathered.values.clear();
    m_gathered.keys.clear();
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT bulk_row")) || !q.exec(QStringLiteral("RELEASE SAVEPOINT bulk_row"))) {
        m_error = q.lastError();
        m_ok = false;
        Rollback();
    }
}

void BulkWriter::Rollback()
{
    // Rolled back before the statements go, so that the server can release them outside a
    // failed transaction.
    if (m_open) {
        m_db.rollback();
        m_open = false;
    }
    forgetStatements();
}

void BulkWriter::forgetStatements()
{
    m_statements.clear();
    m_gathered = Gathered();
}

QSqlQuery *BulkWriter::statement(const QString &sql, bool keep, QSqlError *error)
{
    if (keep)
        return TakeKeptStatement(m_db, sql, error);
    for (auto &p : m_statements)
        if (p->sql == sql)
            return &p->query;
    if (m_statements.size() >= kMaxStatements)
        m_statements.erase(m_statements.begin());
    auto p = std::make_unique<Prepared>(m_db);
    p->sql = sql;
    p->query.setForwardOnly(true);
    if (!p->query.prepare(sql)) {
        *error = p->query.lastError();
        return nullptr;
    }
    m_statements.push_back(std::move(p));
    return &m_statements.back()->query;
}

bool BulkWriter::Run(const QString &sql, const QVariantList &values)
{
    if (!m_ok || !m_open || !Flush())
        return false;
    if (values.isEmpty()) {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            return fail(q.lastError(), sql);
        m_affected = q.numRowsAffected();
        ++m_rows;
        return true;
    }
    QSqlError error;
    QSqlQuery *q = statement(sql, KeepsAcrossWriters(sql), &error);
    if (!q)
        return fail(error, sql);
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, BindableValue(values[i]));
    if (!q->exec())
        return failKept(q, sql);
    m_affected = q->numRowsAffected();
    // Finished at once: the server's connection is left idle in the transaction, as a COPY of
    // gathered rows after it needs.
    FinishStatement(*q);
    ++m_rows;
    return true;
}

bool BulkWriter::Insert(const QString &sql, const QVariantList &values)
{
    if (!m_ok || !m_open)
        return false;
    if (sql != m_gathered.sql) {
        if (!Flush())
            return false;
        m_gathered = Gathered();
        m_gathered.sql = sql;
        if (!SplitInsert(sql, &m_gathered.head, &m_gathered.row, &m_gathered.tail, &m_gathered.columns, &m_gathered.keyColumns))
            m_gathered.columns = 0;
        m_gathered.most = m_gathered.columns > 0 ? qBound(1, kMaxValues / m_gathered.columns, RowsPerStatement) : 1;
        m_gathered.gatherUpTo = m_gathered.most;
        // A plain insert on the server goes by COPY: rows are gathered longer for it.
        static const QRegularExpression plainTarget(QStringLiteral("^\\s*insert\\s+into\\s+(.*\\S)\\s*values\\s*$"),
                                                    QRegularExpression::CaseInsensitiveOption
                                                        | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression skipTaken(QStringLiteral("^\\s*on\\s+conflict\\s+do\\s+nothing\\s*$"),
                                                  QRegularExpression::CaseInsensitiveOption);
        const bool plain = m_gathered.tail.trimmed().isEmpty();
        // Rows that pass over or update those already there go through a staging table.
        const bool skips = !plain && (skipTaken.match(m_gathered.tail).hasMatch() || !m_gathered.keyColumns.isEmpty());
        if (m_gathered.columns > 0 && (plain || skips) && m_db.driverName() == QLatin1String("QPSQL")) {
            const QRegularExpressionMatch m = plainTarget.match(m_gathered.head);
            if (m.hasMatch()) {
                m_gathered.copyTarget = m.captured(1);
                m_gathered.skipsTaken = skips;
                m_gathered.gatherUpTo = kRowsPerCopy;
            }
        }
    }
    if (m_gathered.columns == 0 || values.size() != m_gathered.columns)
        return Run(sql, values);
    if (!m_gathered.keyColumns.isEmpty()) {
        // One statement may change a row once only: a row whose key is gathered already sends
        // the rows before it first, so that it changes what they stored, as one at a time would.
        QString key;
        for (const int at : std::as_const(m_gathered.keyColumns)) {
            const QVariant v = BindableValue(values.at(at));
            key += QString::number(v.typeId()) + QLatin1Char(':') + v.toString().replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                   + QStringLiteral("\\|");
        }
        if (m_gathered.keys.contains(key) && !sendGathered())
            return false;
        m_gathered.keys.insert(key);
    }
    for (const QVariant &v : values)
        m_gathered.values << BindableValue(v);
    ++m_gathered.rows;
    ++m_rows;
    return m_gathered.rows < m_gathered.gatherUpTo || sendGathered();
}

bool BulkWriter::Flush()
{
    if (!m_ok || !m_open)
        return false;
    return m_gathered.rows == 0 || sendGathered();
}

QString BulkWriter::gatheredText(int rows) const
{
    QString text;
    text.reserve(m_gathered.head.size() + (m_gathered.row.size() + 1) * rows + m_gathered.tail.size());
    text += m_gathered.head;
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            text += QLatin1Char(',');
        text += m_gathered.row;
    }
    text += m_gathered.tail;
    return text;
}

QSqlQuery *BulkWriter::gatheredStatement(int rows, QSqlError *error)
{
    return statement(gatheredText(rows), m_db.connectionName() == SharedConnectionName(), error);
}

bool BulkWriter::sendGathered()
{
    // Failures name the one-row text the caller gave.
    const QString sql = m_gathered.sql;
    const int columns = m_gathered.columns;
    const QVariantList values = std::exchange(m_gathered.values, QVariantList());
    const int rows = std::exchange(m_gathered.rows, 0);
    m_gathered.keys.clear();
    m_affected = 0;
    if (rows >= (m_gathered.skipsTaken ? kStageFromRows : kCopyFromRows) && !m_gathered.copyTarget.isEmpty()) {
        if (PGconn *connection = IdleServerConnection(m_db)) {
            QSqlError error;
            m_staged += m_gathered.skipsTaken ? rows : 0;
            const bool truncate = m_staged >= kStagedBeforeTruncate;
            if (truncate)
                m_staged = 0;
            const qint64 added = m_gathered.skipsTaken
                                     ? CopyRowsStaged(connection, m_gathered.copyTarget, values, columns, m_gathered.tail, truncate, &error)
                                     : CopyRows(connection, m_gathered.copyTarget, values, columns, &error);
            if (added < 0)
                return fail(error, sql);
            m_affected = int(added);
            m_inserted += added;
            return true;
        }
    }
    for (int done = 0; done < rows;) {
        // Whole statements, then the rows left in pieces of powers of two: a batch of any size
        // is sent by statements of a few counts, which stay prepared.
        const int left = rows - done;
        const int piece = left >= m_gathered.most ? m_gathered.most : 1 << (31 - qCountLeadingZeroBits(quint32(left)));
        EmbeddedStatement embedded(m_db, gatheredText(piece));
        if (embedded.Applies()) {
            bool ran = true;
            for (int i = 0; i < piece * columns && ran; ++i)
                ran = embedded.Bind(i, values.at(done * columns + i));
            if (!ran || !embedded.Exec())
                return fail(embedded.Error(), sql);
            const int added = embedded.Changes();
            m_affected += added;
            m_inserted += added;
            done += piece;
            continue;
        }
        QSqlError error;
        QSqlQuery *q = gatheredStatement(piece, &error);
        if (!q)
            return fail(error, sql);
        for (int i = 0; i < piece * columns; ++i)
            q->bindValue(i, values.at(done * columns + i));
        if (!q->exec())
            return failKept(q, sql);
        const int added = qMax(0, q->numRowsAffected());
        FinishStatement(*q);
        m_affected += added;
        m_inserted += added;
        done += piece;
    }
    return true;
}

bool BulkWriter::Commit()
{
    if (!m_ok || !m_open || !Flush())
        return false;
    forgetStatements();
    QSqlError error;
    if (!CommitTransaction(m_db, &error))
        return fail(error, QString());
    m_open = false;
    return true;
}

QString BulkWriter::Error() const
{
    // Every window that shows it says a refusal for another's lock, or a restore elsewhere, in the
    // program's words, as a failed statement does.
    QString text = StatementFailureText(m_error, m_db);
    if (!m_failedSql.isEmpty())
        text += QLatin1Char('\n') + m_failedSql;
    return text;
}
