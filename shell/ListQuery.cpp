#include "shell/ListQuery.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/TextRules.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

int ErrorNumber(const QSqlError &e)
{
    bool ok = false;
    const int n = e.nativeErrorCode().toInt(&ok);
    return ok ? n : int(e.type());
}

// The query text without the blanks and semicolons at its end, so that it can be wrapped.
QString Body(const QString &sql)
{
    QString body = sql.trimmed();
    while (body.endsWith(QLatin1Char(';')))
        body = body.chopped(1).trimmed();
    return body;
}

// Rows per FETCH of a server cursor: a first screen in one, then slices the grid reads on.
constexpr int kCursorBatch = 1000;

bool WordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The server prepares no DECLARE, so a cursor over a query with bound values reads each value
// from a setting of the cursor's own transaction, set through a bound statement: no value ever
// becomes SQL text. Gives the query with every "?" outside quotes replaced, or "" when the marks
// and the values do not pair up or a setting cannot be made (the caller then runs it plainly).
QString WithValuesFromSettings(QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QString out;
    int next = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        if (c != QLatin1Char('?')) {
            out += c;
            continue;
        }
        if (next >= params.size())
            return QString();
        const QVariant value = params.at(next);
        const QString name = QStringLiteral("velmora.list_value_%1").arg(next++);
        if (value.isNull()) {
            out += QStringLiteral("NULL");
            continue;
        }
        QString cast;
        switch (value.typeId()) {
        case QMetaType::QDate: cast = QStringLiteral("::date"); break;
        case QMetaType::QDateTime: cast = QStringLiteral("::timestamp"); break;
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Bool: cast = QStringLiteral("::bigint"); break;
        case QMetaType::Double: cast = QStringLiteral("::float8"); break;
        default: break;
        }
        QSqlQuery set(db);
        if (!set.prepare(QStringLiteral("select set_config(?, ?, true)")))
            return QString();
        set.addBindValue(name);
        set.addBindValue(BindableValue(value).toString());
        if (!set.exec())
            return QString();
        out += QStringLiteral("current_setting('%1')%2").arg(name, cast);
    }
    return next == params.size() ? out : QString();
}

} // namespace

ListQuery::~ListQuery() { Close(); }

QSqlDatabase ListQuery::Connection() const
{
    return m_ownConnection.isEmpty() ? SharedDb() : QSqlDatabase::database(m_ownConnection, false);
}

bool ListQuery::Open(const QString &sql, RuntimeError *error) { return Open(sql, QVariantList(), error); }

bool ListQuery::Open(const QString &sqlIn, const QVariantList &params, RuntimeError *error)
{
    Close();
    m_sql = sqlIn;
    m_params = params;
    if (gDbKind == QLatin1String("SQL"))
        m_sql.replace(QLatin1Char('#'), QLatin1Char('\''));
    m_sql = m_sql.trimmed();
    m_paged = true;
    if (CurrentEngine() == DbEngine::PostgreSQL && SharedDb().isOpen()) {
        static int serial = 0;
        const QString name = QStringLiteral("velmora-list-%1").arg(++serial);
        bool opened = false;
        {
            QSqlDatabase own = QSqlDatabase::cloneDatabase(SharedDb(), name);
            opened = own.open();
        }
        if (opened) {
            m_ownConnection = name;
        } else {
            QSqlDatabase::removeDatabase(name);
            m_paged = false; // no second connection to be had: read every row at once
        }
    }
    m_read = 0;
    m_expected = -1;
    m_resumedAt = -1;
    return Execute(m_sql, error);
}

bool ListQuery::Execute(const QString &sql, RuntimeError *error)
{
    QSqlDatabase db = Connection();
    m_query = std::make_unique<QSqlQuery>(db);
    m_query->setForwardOnly(true);
    m_cursor.clear();
    QString run = sql;
    // A cursor needs a transaction; it is only used on the list's own connection.
    if (!m_ownConnection.isEmpty() && db.isOpen()
        && sql.left(6).compare(QLatin1String("select"), Qt::CaseInsensitive) == 0 && db.transaction()) {
        static int serial = 0;
        const QString cursor = QStringLiteral("velmora_list_%1").arg(++serial);
        const QString body = m_params.isEmpty() ? sql : WithValuesFromSettings(db, sql, m_params);
        QSqlQuery declare(db);
        // A fresh connection that compiles a large plan first loads the compiler: a few hundred
        // milliseconds before the first screen, more than compiling saves on a page of rows.
        declare.exec(QStringLiteral("SET LOCAL jit = off"));
        if (!body.isEmpty() && declare.exec(QStringLiteral("DECLARE ") + cursor + QStringLiteral(" NO SCROLL CURSOR FOR ") + body)) {
            m_cursor = cursor;
            run = FetchSql();
        } else {
            db.rollback(); // the plain query below reports what is wrong with it
        }
    }
    m_batchRows = 0;
    const bool ran = m_cursor.isEmpty() ? Run(*m_query, run) : m_query->exec(run);
    if (!db.isOpen() || !ran) {
        const QSqlError e = db.isOpen() ? m_query->lastError() : db.lastError();
        if (error)
            *error = RuntimeError(ErrorNumber(e), e.isValid() ? e.text() : QStringLiteral("The database is not open."),
                                  db.driverName());
        m_query.reset();
        return false;
    }
    m_fields = m_query->isSelect() ? m_query->record().count() : 0;
    return true;
}

QString ListQuery::FetchSql() const { return QStringLiteral("FETCH FORWARD %1 FROM ").arg(kCursorBatch) + m_cursor; }

bool ListQuery::NextBatch()
{
    if (m_cursor.isEmpty() || m_batchRows < kCursorBatch)
        return false;
    const int fields = m_fields;
    m_query = std::make_unique<QSqlQuery>(Connection());
    m_query->setForwardOnly(true);
    m_batchRows = 0;
    if (!m_query->exec(FetchSql()))
        return false;
    m_fields = fields;
    return true;
}

bool ListQuery::Resume()
{
    m_resumedAt = m_read;
    const QString rest = QStringLiteral("select * from (") + Body(m_sql) + QStringLiteral(") as listrest ")
                         + (CurrentEngine() == DbEngine::SQLite ? QStringLiteral("limit -1 ") : QString())
                         + QStringLiteral("offset ") + QString::number(m_read);
    const int fields = m_fields;
    if (!Execute(rest, nullptr))
        return false;
    m_fields = fields;
    return true;
}

bool ListQuery::Run(QSqlQuery &query, const QString &sql) const
{
    if (m_params.isEmpty())
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : m_params)
        query.addBindValue(BindableValue(value)); // dates and flags as every statement stores them
    return query.exec();
}

qint64 ListQuery::Count(const QString &sqlIn, const QVariantList &params)
{
    QString sql = sqlIn.trimmed();
    if (gDbKind == QLatin1String("SQL"))
        sql.replace(QLatin1Char('#'), QLatin1Char('\''));
    QSqlQuery q(SharedDb());
    bool ok = params.isEmpty() ? q.exec(CountSql(sql)) : q.prepare(CountSql(sql));
    if (!params.isEmpty()) {
        for (const QVariant &value : params)
            q.addBindValue(BindableValue(value));
        ok = ok && q.exec();
    }
    return ok && q.next() ? q.value(0).toLongLong() : -1;
}

bool ListQuery::Fetch(GridRowStore &store, int rows)
{
    while (rows > 0) {
        if (!m_query)
            return false;
        if (!m_query->next()) {
            if (NextBatch())
                continue;
            // A cursor that stops short of the count was cut off (its connection was closed):
            // the rest is read once more from where it stopped.
            if (m_expected > m_read && m_resumedAt != m_read && Resume())
                continue;
            Close();
            return false;
        }
        store.BeginRow();
        store.AddCell(QString());
        for (int f = 0; f < m_fields; ++f)
            store.AddCell(ValueToText(m_query->value(f)));
        store.EndRow();
        ++m_read;
        ++m_batchRows;
        --rows;
    }
    return true;
}

void ListQuery::Close()
{
    m_query.reset();
    if (!m_ownConnection.isEmpty()) {
        {
            QSqlDatabase own = QSqlDatabase::database(m_ownConnection, false);
            if (!m_cursor.isEmpty())
                own.rollback(); // the cursor's read-only transaction
            own.close();
        }
        QSqlDatabase::removeDatabase(m_ownConnection);
        m_ownConnection.clear();
    }
}

QString ListQuery::CountSql(const QString &sql)
{
    const QString body = Body(sql);
    // Find a top-level ORDER BY (outside brackets and quotes); it only costs a sort when counting,
    // unless a LIMIT, OFFSET or FETCH after it picks rows by that order.
    int depth = 0;
    QChar quote;
    int orderAt = -1;
    bool picks = false;
    for (int i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && c.isLetter() && (i == 0 || !WordChar(body[i - 1]))) {
            int end = i;
            while (end < body.size() && WordChar(body[end]))
                ++end;
            const QString word = body.mid(i, end - i).toLower();
            if (word == QLatin1String("order")) {
                int next = end;
                while (next < body.size() && body[next].isSpace())
                    ++next;
                if (body.mid(next, 2).toLower() == QLatin1String("by") && (next + 2 >= body.size() || !WordChar(body[next + 2])))
                    orderAt = i;
            } else if (word == QLatin1String("limit") || word == QLatin1String("offset") || word == QLatin1String("fetch")) {
                picks = true;
            }
            i = end - 1;
        }
    }
    const QString counted = orderAt >= 0 && !picks ? body.left(orderAt).trimmed() : body;
    return QStringLiteral("select count(*) from (") + counted + QStringLiteral(") as listcount");
}
