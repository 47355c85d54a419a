#include "core/BulkWriter.h"

#include <QSqlQuery>

namespace {
// Writers run a handful of distinct statements; past this many the least used are let go.
constexpr size_t kMaxStatements = 32;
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

void BulkWriter::forgetStatements() { m_statements.clear(); }

QSqlQuery *BulkWriter::prepared(const QString &sql)
{
    for (auto &p : m_statements)
        if (p->sql == sql)
            return &p->query;
    if (m_statements.size() >= kMaxStatements)
        m_statements.erase(m_statements.begin());
    auto p = std::make_unique<Prepared>(m_db);
    p->sql = sql;
    p->query.setForwardOnly(true);
    if (!p->query.prepare(sql)) {
        fail(p->query.lastError(), sql);
        return nullptr;
    }
    m_statements.push_back(std::move(p));
    return &m_statements.back()->query;
}

bool BulkWriter::Run(const QString &sql, const QVariantList &values)
{
    if (!m_ok || !m_open)
        return false;
    if (values.isEmpty()) {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            return fail(q.lastError(), sql);
        m_affected = q.numRowsAffected();
        ++m_rows;
        return true;
    }
    QSqlQuery *q = prepared(sql);
    if (!q)
        return false;
    for (int i = 0; i < values.size(); ++i)
        q->bindValue(i, BindableValue(values[i]));
    if (!q->exec())
        return fail(q->lastError(), sql);
    m_affected = q->numRowsAffected();
    if (q->isSelect())
        q->finish();
    ++m_rows;
    return true;
}

bool BulkWriter::Commit()
{
    if (!m_ok || !m_open)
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
