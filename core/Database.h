// The one shared database connection and the statements run on it.
#pragma once

#include "core/Recordset.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <type_traits>

class QSqlError;

enum class DbEngine { SQLite, PostgreSQL };

// "Access" or empty selects the embedded database; any other kind the server database.
bool IsServerKind(const QString &kind);
DbEngine CurrentEngine();

// Name of the shared connection in QSqlDatabase's registry.
QString SharedConnectionName();
QSqlDatabase SharedDb();

// Path of the embedded database file for a program folder and language.
QString EmbeddedDatabasePath(const QString &appPath, const QString &language);

// Splits a server name "host:port" or "host,port" into its parts (port -1 when none is given).
void SplitServerName(const QString &server, QString *host, int *port);
// Points a server connection at `database` on `server` ("host:port"), with `login` and `password`
// when `useLogin`, else with the operating-system login, and opens it.
bool OpenServerConnection(QSqlDatabase &db, const QString &server, const QString &database, bool useLogin,
                          const QString &login, const QString &password);
// Whether the server refuses connections to `database` because it is closed to them (ALTER
// DATABASE ... ALLOW_CONNECTIONS false), told by the server's code in whatever language its
// messages are; false where it opens, or is refused for anything else, or cannot be reached.
bool ServerDatabaseClosed(const QString &server, const QString &database, bool useLogin, const QString &login,
                          const QString &password);
// Whether the server connection `db` no longer reaches its database: closed, or its server
// connection lost (found so by a statement, or ended by its server).
bool ConnectionGone(const QSqlDatabase &db);
// The engine's own words for `error`, without the driver's additions.
QString EngineWords(const QSqlError &error);
// Whether the server connection logs in with gLoginId and gLoginPassword (ConnectMode empty or 0).
bool UsesServerLogin();

// Builds gConnectionString from gDbKind and the server settings (never including a password).
void BuildConnectionString();
// Opens the shared connection from the shared state; false on any error.
bool OpenConnection();
// The same, on the embedded database `embeddedFile` in place of the program's own file when the
// kind is embedded (a file prepared beside it, to be brought to the current shape before it takes
// the program file's place). That file stays in its rollback journal.
bool OpenConnection(const QString &embeddedFile);
// Why the last OpenConnection failed, in the server's words (empty when it opened or gave none).
QString LastConnectionError();
void CloseConnection();
// Closes the shared connection and opens it again; false when it does not open again.
bool ReopenConnection();
// A connection of its own under `name`, to the database the shared connection is open on and
// with its session settings, for work on another thread: made, used and closed on that thread.
// False, with the engine's reason in `error`, when it does not open.
bool OpenConnectionCopy(const QString &name, QString *error);
void CloseConnectionCopy(const QString &name);
// Whether a connection of its own to the server's maintenance database opens: with `login` and
// `password` when `mode` is exactly "0", else with the operating-system login. The shared
// connection and gConnectionString stay as they are.
bool TestMasterConnection(const QString &server, const QString &login, const QString &password, const QString &mode);

// How long an operator's step waits for another process's or client's lock before it answers:
// about 30 s unless set otherwise (a test shortens it); 0 or less sets the 30 s again.
int ShortLockWaitMs();
void SetShortLockWaitMs(int milliseconds);

// While it lives, a statement on the shared connection waits at most `milliseconds` (by default
// ShortLockWaitMs) for another process's or client's lock instead of the long command timeout, for
// an operator's step that must answer soon: it then fails as locked (IsLockedOut) and nothing is
// written.
class ShortLockWait {
public:
    explicit ShortLockWait(int milliseconds = ShortLockWaitMs());
    ~ShortLockWait();
    ShortLockWait(const ShortLockWait &) = delete;
    ShortLockWait &operator=(const ShortLockWait &) = delete;

private:
    bool m_embedded = false;
    bool m_server = false;
    int m_embeddedWaitMs = 0;
};
// Whether the engine refused for another connection's lock: busy or locked on the embedded
// database, a lock not granted within the wait on the server.
bool IsLockedOut(const QSqlError &error);
// What a failed statement on `db` says: the engine's text, or, refused for another connection's
// lock, that the database is in use elsewhere and nothing was written; its connection lost to a
// restore from another workstation (which ends every connection to the database), and not open
// again since, that the database is being restored elsewhere and nothing was written.
QString StatementFailureText(const QSqlError &error, const QSqlDatabase &db);
// Notes a failed statement on `db`: the shared connection lost while the database is shut for a
// restore is said as the restore's (core/ConnectionKeeper.h) until it opens again.
void NoteStatementFailure(const QSqlDatabase &db);
// Before a statement on the shared connection: opens it again where the server lost it (ended it
// for a restore elsewhere, or stopped), so that the next statement after a restore or a restart
// runs. A connection the program closed itself stays closed. True when it was lost (then opened
// again, or not when the database is still shut).
bool ReopenLostConnection();

// One statement with its bound values.
struct SqlStatement {
    QString sql;
    QVariantList params;
};

// Runs one statement on the shared connection. When gDbKind is exactly "SQL" every "#" of the text
// becomes "'" first. A text whose first word (before the first blank, upper-cased) is found in
// "INSERT,DELETE,UPDATE,ALTER" is executed and gives an empty recordset; any other text is opened
// as a recordset. A failure sets gLastSqlOk false, shows the error unless quiet, and gives a closed
// recordset. Values from operators, files and devices always go in `params`, never into `sql`.
Recordset ExecuteSql(const QString &sql, const QVariantList &params, bool quiet = false);
Recordset ExecuteSql(const QString &sql);
// Takes only a real bool, so that ExecuteSql(sql, {value}) always binds the value instead of
// quietly converting it into the quiet flag.
template <typename Bool, std::enable_if_t<std::is_same_v<Bool, bool>, int> = 0>
Recordset ExecuteSql(const QString &sql, Bool quiet)
{
    return ExecuteSql(sql, QVariantList(), quiet);
}

// Runs one statement on a connection of its own (not the shared one): bound values when there
// are any, else the text as it is. False with the engine's reason and the statement.
bool RunOn(QSqlDatabase &db, const QString &sql, const QVariantList &params, QString *error);

// Runs the statements in one transaction (through a BulkWriter, core/BulkWriter.h: each text
// prepared once); on a failure everything is rolled back and the failure is reported.
bool ExecuteBatch(const QStringList &statements);
bool ExecuteBatch(const QList<SqlStatement> &statements);
// The same, with the failure not shown: `failure` gets the database's description of it, for a
// caller whose own message says what was not done.
bool ExecuteBatch(const QList<SqlStatement> &statements, QString *failure);

// ExecuteSql keeps the statements it ran with values prepared for the next call with the same
// text. Code that changes tables or columns on the shared connection by other roads lets them go.
void ForgetPreparedStatements();

// Dates and flags as both engines store them: ISO date text and 0/1.
QVariant BindableValue(const QVariant &value);

// Whether a statement's first word sends it down the "execute, return nothing" road.
bool IsExecuteOnlyStatement(const QString &sql);

// The dialect fragments where the two engines differ: date parts, dates as text, text order.
namespace Dialect {
QString Year(const QString &column);
QString Month(const QString &column);
QString Day(const QString &column);
QString DateText(const QString &column);     // 'yyyy-MM-dd'
QString DateTimeText(const QString &column); // 'yyyy-MM-dd HH:mm:ss'
QString Now();                               // current date and time, as stored
QString Today();                             // current date, as 'yyyy-MM-dd' text
// A text column to order by its characters (code point order), the same on both engines: a
// server database made with a language collation would order "A_1" before "A%2" and "A01".
QString ByCharacters(const QString &column);
} // namespace Dialect
