#include "core/BulkWriter.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <utility>

namespace {
// Writers run a handful of distinct statements; past this many the least used are let go.
constexpr size_t kMaxStatements = 32;
// Values one statement may bind: the embedded engine takes at most 32766.
constexpr int kMaxValues = 32000;

// "insert into T(a,b) values(?,?)" with an optional "on conflict do nothing" after it: the text
// before the row of placeholders, the row, the text after it and the number of columns. False
// for any other text.
bool SplitInsert(const QString &sql, QString *head, QString *row, QString *tail, int *columns)
{
    static const QRegularExpression shape(
        QStringLiteral("^(\\s*insert\\s+into\\s.*\\bvalues\\s*)(\\(\\s*\\?(?:\\s*,\\s*\\?)*\\s*\\))"
                       "(\\s*(?:on\\s+conflict\\s+do\\s+nothing\\s*)?)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(sql);
    if (!m.hasMatch())
        return false;
    *head = m.captured(1);
    *row = m.captured(2);
    *tail = m.captured(3);
    *columns = int(row->count(QLatin1Char('?')));
    return true;
}
// Rows changed by a statement with values: such texts are kept across writers on the shared
// connection (a statement giving rows is sized by the embedded engine once, so it is not).
bool ChangesRows(const QString &sql)
{
    const QString first = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    return first == QLatin1String("INSERT") || first == QLatin1String("UPDATE") || first == QLatin1String("DELETE");
}

// Statements that change rows on the shared connection, kept prepared from one writer to the
// next: a collection stores batch after batch, a window saves pair after pair, with the same few
// texts. The least recently used go first; ForgetPreparedStatements lets them all go.
class KeptStatements {
public:
    static KeptStatements &Instance()
    {
        // Never destroyed: it must not outlive the connection registry at exit.
        static KeptStatements *kept = new KeptStatements;
        return *kept;
    }
    QSqlQuery *Take(const QSqlDatabase &db, const QString &sql, QSqlError *error)
    {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].sql == sql) {
                std::rotate(m_entries.begin(), m_entries.begin() + long(i), m_entries.begin() + long(i) + 1);
                return m_entries.front().query.get();
            }
        }
        auto query = std::make_unique<QSqlQuery>(db);
        query->setForwardOnly(true);
        if (!query->prepare(sql)) {
            *error = query->lastError();
            return nullptr;
        }
        if (m_entries.size() >= kMax)
            m_entries.pop_back();
        m_entries.insert(m_entries.begin(), Entry{sql, std::move(query)});
        return m_entries.front().query.get();
    }
    // A statement that failed is prepared anew next time.
    void Drop(const QSqlQuery *query)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->query.get() == query) {
                m_entries.erase(it);
                return;
            }
    }
    void Clear() { m_entries.clear(); }

private:
    static constexpr size_t kMax = 64;
    struct Entry {
        QString sql;
        std::unique_ptr<QSqlQuery> query;
    };
    std::vector<Entry> m_entries;
};
} // namespace

struct BulkWriter::Prepared {
    QString sql;
    QSqlQuery query;
    explicit Prepared(const QSqlDatabase &db) : query(db) {}
};

BulkWriter::BulkWriter(const QSqlDatabase &db) : m_db(db)
{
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
    KeptStatements::Instance().Drop(query);
    return false;
}

bool BulkWriter::fail(const QSqlError &error, const QString &sql)
{
    m_error = error;
    m_failedSql = sql;
    m_ok = false;
    Rollback();
    return false;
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
        return KeptStatements::Instance().Take(m_db, sql, error);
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
    if (q->isSelect())
        q->finish();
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
        if (!SplitInsert(sql, &m_gathered.head, &m_gathered.row, &m_gathered.tail, &m_gathered.columns))
            m_gathered.columns = 0;
        m_gathered.most = m_gathered.columns > 0 ? qBound(1, kMaxValues / m_gathered.columns, RowsPerStatement) : 1;
    }
    if (m_gathered.columns == 0 || values.size() != m_gathered.columns)
        return Run(sql, values);
    for (const QVariant &v : values)
        m_gathered.values << BindableValue(v);
    ++m_gathered.rows;
    ++m_rows;
    return m_gathered.rows < m_gathered.most || sendGathered();
}

bool BulkWriter::Flush()
{
    if (!m_ok || !m_open)
        return false;
    return m_gathered.rows == 0 || sendGathered();
}

QSqlQuery *BulkWriter::gatheredStatement(int rows, QSqlError *error)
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
    return statement(text, m_db.connectionName() == SharedConnectionName(), error);
}

bool BulkWriter::sendGathered()
{
    // Failures name the one-row text the caller gave.
    const QString sql = m_gathered.sql;
    const int columns = m_gathered.columns;
    const QVariantList values = std::exchange(m_gathered.values, QVariantList());
    const int rows = std::exchange(m_gathered.rows, 0);
    m_affected = 0;
    for (int done = 0; done < rows;) {
        // Whole statements, then the rest in pieces of 128, 64, ... rows: a handful of texts
        // serves every count, each prepared once.
        int piece = rows - done;
        if (piece < m_gathered.most)
            piece = 1 << (31 - qCountLeadingZeroBits(quint32(piece)));
        QSqlError error;
        QSqlQuery *q = gatheredStatement(piece, &error);
        if (!q)
            return fail(error, sql);
        for (int i = 0; i < piece * columns; ++i)
            q->bindValue(i, values.at(done * columns + i));
        if (!q->exec())
            return failKept(q, sql);
        const int added = qMax(0, q->numRowsAffected());
        m_affected += added;
        m_inserted += added;
        done += piece;
    }
    return true;
}

void BulkWriter::ForgetKeptStatements() { KeptStatements::Instance().Clear(); }

bool BulkWriter::Commit()
{
    if (!m_ok || !m_open || !Flush())
        return false;
    forgetStatements();
    if (!m_db.commit())
        return fail(m_db.lastError(), QString());
    m_open = false;
    return true;
}

QString BulkWriter::Error() const
{
    QString text = m_error.isValid() ? m_error.text() : QStringLiteral("The database is not open.");
    if (!m_failedSql.isEmpty())
        text += QLatin1Char('\n') + m_failedSql;
    return text;
}
