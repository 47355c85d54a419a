// Backup, copy, restore and compaction of the database, month-wise deletion, and the files the
// program writes on exit. The embedded database is an SQLite file; the routine names keep "Access"
// because the rest of the program calls them so.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

// The embedded database file of the current program folder and language.
QString CurrentAccessDatabaseFile();

// Whether the embedded database `file` reads whole, opened for reading only: nothing is written
// to it. False with the reason when it is damaged or no database.
bool DatabaseFileWhole(const QString &file, QString *error);
// Whether `file` is, by its size, times and inode, as the last exit found it whole: nothing has
// written to it since. False when no exit has recorded it.
bool UnchangedSinceFoundWhole(const QString &file);
// Lets go of that record, before `file` is opened for writing.
void ForgetFoundWhole(const QString &file);
// Rolls back what a rewrite cut short left in the rollback journal beside `file` (the engine's own
// recovery), so that the file can be read as it was before that rewrite.
void RollBackCutShortRewrite(const QString &file);
// The copies of the embedded database that a restore can take, newest first: gAppPath + "bak.db"
// and the automatic copies in DBBakUp.
QStringList DatabaseCopies();

// Creates `path` as an empty file only its owner may read and write; false when it exists or
// cannot be made. Backups and new database files start so.
bool CreatePrivateFile(const QString &path, QString *error);
// Removes the side files a copy leaves when the program stops while writing it (DBBakUp/*.db.part,
// bak.db.part and the database's own .part). Run at start, while no copy can be under way.
void RemoveLeftoverCopies();

// Writes the operation-log row of a command that rewrites the database files (compaction,
// restore) before it starts, waiting at most about 30 s (ShortLockWaitMs, core/Database.h) for
// another process's or client's lock instead of the long command timeout. The "in use" text when
// locked, with nothing written: the command then does nothing. Else "0", also when the row failed
// for another reason (shown as any log line's failure unless `sayOtherFailure` is false).
QString LogBeforeRewrite(const QString &text, bool sayOtherFailure = true);

// Closes the shared connection, writes a consistent copy of the embedded database to `target`
// (replacing it) and reopens the connection whether or not the copy worked. Backups are
// readable by their owner only. "0", or the reason it failed.
QString BackupAccessDatabase(const QString &target);
// Writes a consistent copy to `target` (replacing it) without closing the shared connection.
QString CopyAccessDatabase(const QString &target);
// Replaces the embedded database with `source` after checking that it is a sound database
// holding every table of our schema, and brings it to the current shape (an older version is
// upgraded at once). The live file keeps its mode, owner and group, and the previous content is
// kept until the new one has opened; "0", or the reason it failed.
// Files the program rewrites or replaces, here and below, are touched only once every other
// connection of the program has ended (core/ConnectionCopies.h) and the write-ahead log is in
// the file; a connection that does not end leaves the file as it is, said in the result or in
// a message.
QString RestoreAccessDatabase(const QString &source);
// Compacts `file` where it lies, under the engine's locks, once it has read whole; a damaged file
// is left as it is. Reopens the shared connection when it was open. Shows nothing; false when it
// failed, with the reason in `why`.
bool CompactAccessDatabase(const QString &file, bool flag = true, QString *why = nullptr);
// Server database: compacts it (VACUUM) on the shared connection, table by table. It waits at
// most about 30 s (ShortLockWaitMs) in all for other clients' locks that hold it off, however many
// tables they hold; the work itself runs to its end, under the connection's own statement limit.
// "0", the "in use" text when such a lock was not had within that wait (no row is changed; the
// text says the compaction stopped there when tables were compacted before), or the server's
// reason. `compacted`, when given, says how many of the tables it took were compacted. The
// connection's lock and statement limits are as before after.
struct TablesCompacted {
    int done = 0;
    int of = 0;
};
QString CompactSqlDatabase(TablesCompacted *compacted = nullptr);
// Called before each table's compaction, once its lock was had; empty unless a test sets it, to
// watch or slow the work.
using CompactTableStart = std::function<void(const QString &table)>;
void SetCompactTableStartHook(CompactTableStart hook);
// Closes the shared connection; when `flag` and `file` exists, copies it to gAppPath + "bak.db".
bool SaveDatabaseCopy(const QString &file, bool flag = true);
// Creates gAppPath + "DBBakUp" and copies the database to DBBakUp/<yyyyMMddhhnnss>.db, or to
// <yyyyMMddhhnnss>_<n>.db when that name is taken. Gives the written file, or "" on failure.
QString AutoBakDatabase();

// How a server is reached: the server text ("host[:port]"), and the login when `useLogin`, else
// the operating-system login.
struct ServerLogin {
    QString server;
    bool useLogin = true;
    QString login;
    QString password;
};
// The shared connection's server settings.
ServerLogin CurrentServerLogin();

// Whether `name` may name a server database: letters, digits and "_", not starting with a digit,
// short enough to take the suffixes of the staging road.
bool IsPlainDatabaseName(const QString &name);
// The PostgreSQL tool `name` (pg_dump, pg_restore): on the path, else of the newest server
// installed; "" when there is none.
QString FindPgTool(const QString &name);
// Whether the database `name` exists on the server; false with `error` when the server refused.
bool ServerDatabaseExists(const ServerLogin &login, const QString &name, bool *exists, QString *error);
// Builds database `name` anew: a staging database is filled by `fill` (given its name), and
// only a complete one is renamed in; a database of that name stays untouched until then, and
// the shared connection is closed from the fill to the swap and reopened. The program's other
// connections to the database in use end first, their work in hand stored (core/ConnectionCopies.h);
// one that does not end leaves the database as it is, said in the result. Every other client
// (another workstation) is ended and kept out of the database from the start of the fill, so that
// nothing it stores meanwhile is dropped with the old content; a failure lets them back in. With
// `sharedUsesIt`, a shared connection that does not reopen on the new database puts the old one
// back. While it runs it holds a lock on the server that tells it from one cut short (the server
// frees it when the program's connection dies): a second replacement of the same database is
// refused with the "in use" text meanwhile. The staging database and the live one from before it
// is shut out bear the replacement's mark (their comment), by which a start knows them; a database
// under the staging or previous name without it is someone's own: the replacement refuses,
// naming it, and touches nothing. "0" or the reason.
using StagingFill = std::function<bool(const QString &staging, QString *error)>;
QString ReplaceServerDatabase(const ServerLogin &login, const QString &name, bool sharedUsesIt, const StagingFill &fill);
// The steps of the replacement that a test may stop the program at.
enum class ReplaceStep {
    FillStart,         // other clients are kept out, the fill begins
    PreviousSetAside,  // the live database has its previous name, the staging one not yet the live name
    Swapped,           // both renamed, the shared connection not yet reopened
    Reopened,          // reopened, the previous database not yet dropped
};
// Called at each step; empty unless a test sets it.
using ReplaceStepHook = std::function<void(ReplaceStep)>;
void SetReplaceStepHook(ReplaceStepHook hook);

// What a start finds of a replacement of the server database `name` cut short (the program killed,
// a crash, a power cut), once it has put right what it could.
struct CutShortRestore {
    enum class Found {
        Nothing,       // no replacement was cut short, or the server could not be asked
        UnderWay,      // a replacement still runs elsewhere and the database cannot be used now
        DataBefore,    // put right: the database has its content from before the replacement
        DataRestored,  // put right: the swap was done, the database has the replacement's content
        Unrepaired,    // this login may not put it right
        ClosedUnseen,  // the database refuses connections, and this login may not look on the maintenance database
    };
    Found found = Found::Nothing;
    QString error;       // Unrepaired: the server's reason
    QStringList toRun;   // Unrepaired: the statements still to run on the maintenance database
};
// Looks for what a replacement cut short left on the server, on its maintenance database, and puts
// it right: the database let back in, its previous content renamed back where the swap was not
// done, the staging or previous database dropped with whatever still works in it. Only databases
// bearing a replacement's mark are touched; a replacement still running (another workstation) is
// left alone.
CutShortRestore SettleCutShortRestore(const ServerLogin &login, const QString &name);
// What the operator reads of `left` (put right, or the statements still to run), for `name`.
QString CutShortRestoreText(const CutShortRestore &left, const QString &name);
// Whether a replacement of `name` runs now on the server; false with `error` when it cannot be asked.
bool ServerRestoreUnderWay(const ServerLogin &login, const QString &name, bool *underWay, QString *error);

// Builds the server database `name` from our schema script, seeded with the texts of gLanguage,
// through the staging road above. "0" or the reason.
QString BuildServerDatabase(const ServerLogin &login, const QString &name);

// Server database: pg_dump of the whole database to `target` (custom format). `append` is kept
// for callers; a dump file always holds one set, so it is replaced. "0" or the reason it failed,
// shown by nothing here: the caller's own message carries it.
QString BackupSqlDatabase(const QString &target, bool append = true);
// Restores a dump written by BackupSqlDatabase. `dataFolder` and `backupSet` are accepted for
// callers and unused (a dump holds one set). With `create` false, the database must exist.
// "0", or the reason it failed (the "DBNotExist" text when it does not exist), for the caller to show.
QString RestoreSqlDatabase(const QString &source, const QString &dataFolder = QString(),
                           int backupSet = 1, bool create = true);

// Deletes one month of the chosen kinds of data (0..11, see the table in the .cpp), and with
// `clearRecords` the controller records of that month, in one transaction. False when it failed
// (nothing is deleted then), with the database's reason in `failure`; a null `failure` leaves the
// report to the shared error box.
bool DeleteMonthData(const QDate &month, const std::array<bool, 12> &kinds, bool clearRecords, QString *failure);

// What the main window runs on unload after its children are closed: closes the connection and,
// for the embedded database, compacts it, writes bak.db and, when [Database] AutoBak is "1", the
// DBBakUp copy. A connection that does not end, and a file that does not read whole, are said and
// the file is left as it is (bak.db keeps the older copy); false then. Other failures are silent.
// A file found whole is recorded so (UnchangedSinceFoundWhole).
bool RunExitSequence();
// Called when the exit's byte copy of the file (to bak.db) has copied half of it, once the file was
// read through for its check, before the other half; empty unless a test sets it, to commit from
// another connection between the halves.
using PlainCopyHalfway = std::function<void()>;
void SetPlainCopyHalfwayHook(PlainCopyHalfway hook);
