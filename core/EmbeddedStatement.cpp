/*
 * Runs prepared SQLite statements directly on the engine and keeps them in one shared list, most
 * recently used first. Constructing an EmbeddedStatement borrows a matching idle entry or prepares
 * a new one; Bind, Exec and Next then work on it, and the destructor hands it back. The busy flag
 * marks a borrowed entry, which others neither reuse, evict nor finalize. An entry forgotten while
 * borrowed loses its text, which tells the destructor to finalize it. Values are bound before
 * Exec, and Exec comes before Next.
 */
#include "core/EmbeddedStatement.h"

#include "core/Database.h"
#include "core/KeptStatements.h"

#include <QSqlDriver>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {
// Statements kept for the next use of the same text; the least recently used go first.
constexpr size_t kMaxKept = 32;

// A prepared statement belongs to the connection it was prepared on, so a match needs the same
// handle as well as the same text.
struct Kept {
    QString sql;
    sqlite3 *handle = nullptr;
    sqlite3_stmt *stmt = nullptr;
    bool busy = false;
};

std::vector<Kept> &KeptStatements()
{
    // Never destroyed: the statements go with ForgetEmbeddedStatements, before their connection.
    static auto *kept = new std::vector<Kept>;
    return *kept;
}

sqlite3 *EmbeddedHandle(const QSqlDatabase &db)
{
    if (db.connectionName() != SharedConnectionName() || db.driverName() != QLatin1String("QSQLITE") || !db.isOpen()
        || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}
} // namespace

bool EmbeddedStatement::Serves(const QSqlDatabase &db) { return EmbeddedHandle(db) != nullptr; }

void ForgetEmbeddedStatements()
{
    std::vector<Kept> &kept = KeptStatements();
    for (Kept &k : kept)
        if (!k.busy)
            sqlite3_finalize(k.stmt);
    // One still in use is finalized by its user.
    kept.erase(std::remove_if(kept.begin(), kept.end(), [](const Kept &k) { return !k.busy; }), kept.end());
    for (Kept &k : kept)
        k.sql.clear();  // never handed out again
}

EmbeddedStatement::EmbeddedStatement(const QSqlDatabase &db, const QString &sql)
{
    sqlite3 *handle = EmbeddedHandle(db);
    if (!handle)
        return;
    m_applies = true;
    m_handle = handle;
    std::vector<Kept> &kept = KeptStatements();
    for (size_t i = 0; i < kept.size(); ++i) {
        if (!kept[i].busy && kept[i].handle == handle && !kept[i].sql.isEmpty() && kept[i].sql == sql) {
            // Moves entry i to the front and shifts those before it back by one: with i = 2, a b c
            // becomes c a b.
            std::rotate(kept.begin(), kept.begin() + long(i), kept.begin() + long(i) + 1);
            kept.front().busy = true;
            m_stmt = kept.front().stmt;
            return;
        }
    }
    sqlite3_stmt *stmt = nullptr;
    const int code = sqlite3_prepare16_v2(handle, sql.utf16(), int(sql.size() * sizeof(QChar)), &stmt, nullptr);
    // Text with nothing to run, such as a lone comment, prepares with SQLITE_OK and a null
    // statement, so the null is tested too.
    if (code != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        failWith(code, QStringLiteral("Unable to execute statement"));
        return;
    }
    if (kept.size() >= kMaxKept) {
        // Searching from the back finds the least recently used idle entry. When every entry is
        // borrowed nothing is evicted, and the list grows past the limit.
        const auto idle = std::find_if(kept.rbegin(), kept.rend(), [](const Kept &k) { return !k.busy; });
        if (idle != kept.rend()) {
            sqlite3_finalize(idle->stmt);
            kept.erase(std::next(idle).base());
        }
    }
    kept.insert(kept.begin(), Kept{sql, handle, stmt, true});
    m_stmt = stmt;
}

EmbeddedStatement::~EmbeddedStatement()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    // A reset alone keeps the bound values; clearing them stops the next borrower from inheriting
    // values it did not bind.
    sqlite3_clear_bindings(m_stmt);
    std::vector<Kept> &kept = KeptStatements();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->stmt == m_stmt) {
            it->busy = false;
            if (it->sql.isEmpty()) {  // let go while in use
                sqlite3_finalize(m_stmt);
                kept.erase(it);
            }
            return;
        }
    }
}

// The engine's message describes the latest failed call on the connection, so this runs before
// further calls there can replace it.
void EmbeddedStatement::failWith(int code, const QString &what)
{
    const auto *text = static_cast<const QChar *>(sqlite3_errmsg16(static_cast<sqlite3 *>(m_handle)));
    m_error = QSqlError(what, QString(text), QSqlError::StatementError, QString::number(code));
}

bool EmbeddedStatement::Bind(int index, const QVariant &value)
{
    if (!m_stmt)
        return false;
    const int at = index + 1;
    int code = SQLITE_OK;
    if (IsNullValue(value)) {
        code = sqlite3_bind_null(m_stmt, at);
    } else {
        switch (value.typeId()) {
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because this local
            // array is gone before Exec.
            code = sqlite3_bind_blob(m_stmt, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool: code = sqlite3_bind_int(m_stmt, at, value.toInt()); break;
        case QMetaType::Double: code = sqlite3_bind_double(m_stmt, at, value.toDouble()); break;
        case QMetaType::UInt:
        case QMetaType::LongLong: code = sqlite3_bind_int64(m_stmt, at, value.toLongLong()); break;
        case QMetaType::QString: {
            const auto *text = static_cast<const QString *>(value.constData());
            code = sqlite3_bind_text16(m_stmt, at, text->utf16(), int(text->size() * sizeof(QChar)), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QString text = value.toString();
            code = sqlite3_bind_text16(m_stmt, at, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
        }
        }
    }
    if (code != SQLITE_OK) {
        failWith(code, QStringLiteral("Unable to bind parameters"));
        return false;
    }
    return true;
}

// Takes the first step at once, so that errors surface here. A first row is held back through
// m_rowPending for Next. Bindings survive the reset, so a repeated run uses the same values.
bool EmbeddedStatement::Exec()
{
    if (!m_stmt)
        return false;
    m_rowPending = false;
    m_done = false;
    sqlite3_reset(m_stmt);
    const int code = sqlite3_step(m_stmt);
    if (code == SQLITE_ROW) {
        m_rowPending = true;
        return true;
    }
    if (code == SQLITE_DONE) {
        m_done = true;
        return true;
    }
    failWith(code, QStringLiteral("Unable to fetch row"));
    sqlite3_reset(m_stmt);
    return false;
}

// False means either the end of the rows or a failure; Error() tells them apart.
bool EmbeddedStatement::Next()
{
    if (!m_stmt || m_done)
        return false;
    if (m_rowPending) {
        m_rowPending = false;
        return true;
    }
    const int code = sqlite3_step(m_stmt);
    if (code == SQLITE_ROW)
        return true;
    m_done = true;
    if (code != SQLITE_DONE)
        failWith(code, QStringLiteral("Unable to fetch row"));
    return false;
}

bool EmbeddedStatement::IsNull(int column) const
{
    return !m_stmt || sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString EmbeddedStatement::Text(int column) const
{
    if (IsNull(column))
        return QString();
    // The text is fetched before its length, because fetching may convert the value and the byte
    // count must be that of the converted form.
    const auto *text = static_cast<const QChar *>(sqlite3_column_text16(m_stmt, column));
    return QString(text, sqlite3_column_bytes16(m_stmt, column) / int(sizeof(QChar)));
}

// The count belongs to the connection, not to this statement, so it is read before another change
// runs there.
int EmbeddedStatement::Changes() const { return m_handle ? sqlite3_changes(static_cast<sqlite3 *>(m_handle)) : 0; }
