#include "core/DatabaseFiles.h"

#include "core/ConnectionCopies.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/PageCacheScope.h"
#include "core/SchemaInfo.h"
#include "core/SchemaScript.h"
#include "core/SchemaUpgrade.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "platform/Ui.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sqlite3.h>
#include <thread>
#include <optional>
#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kOk = QStringLiteral("0");

// A connection of its own, removed from Qt's registry when it goes.
class PrivateConnection {
public:
    explicit PrivateConnection(const QString &driver)
        : m_name(QStringLiteral("velmora-files-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        m_db = QSqlDatabase::addDatabase(driver, m_name);
    }
    ~PrivateConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase &db() { return m_db; }
    // Opens the database file `file` with the driver's `options`; false with the reason.
    bool Open(const QString &file, const QString &options, QString *error)
    {
        m_db.setDatabaseName(file);
        m_db.setConnectOptions(options);
        if (m_db.open())
            return true;
        *error = m_db.lastError().text();
        return false;
    }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The options of a private connection that waits for another process's lock as an operator
// waits (ShortLockWaitMs), not the long command timeout.
QString BusyOptions(const QString &options = QString())
{
    return options + QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(ShortLockWaitMs());
}

// Whether what was written to `path` (a file, or a folder's entries) is on the disk.
bool Synced(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Replaces `target` by `source` in one step (same file system), so a reader never sees half.
// `durably` for the live database: its content is on the disk before the name moves, and the
// move before it returns, so that not even a power cut leaves a file half written in its place.
bool ReplaceFile(const QString &source, const QString &target, QString *error, bool durably = false)
{
    if ((!durably || Synced(source)) && std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0) {
        if (durably)
            Synced(QFileInfo(target).absolutePath());
        return true;
    }
    *error = QStringLiteral("Cannot replace %1").arg(target);
    return false;
}

// Copies `source` to `target` byte for byte; `target` exists, empty and private. False with the
// system's reason (a full disk, no right to write) in `error`. `halfway`, when given, is called
// once the first half of the file is copied, before the rest.
bool CopyBytes(const QString &source, const QString &target, QString *error, const std::function<void()> &halfway = {})
{
    const auto failed = [&](int code) {
        *error = QStringLiteral("Cannot copy %1 to %2: %3").arg(source, target, QString::fromLocal8Bit(std::strerror(code)));
        return false;
    };
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failed(errno);
    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    int code = out >= 0 ? 0 : errno;
    bool inKernel = true;  // the kernel copies without the bytes coming through here, where it can
    struct stat st {};
    qint64 pauseAt = halfway && ::fstat(in, &st) == 0 ? qint64(st.st_size) / 2 : -1;
    qint64 copied = 0;
    while (code == 0) {
        if (copied == pauseAt) {
            halfway();
            pauseAt = -1;
        }
        const qint64 chunk = pauseAt > copied ? std::min<qint64>(pauseAt - copied, 1 << 30) : qint64(1) << 30;
        ssize_t n = inKernel ? ::copy_file_range(in, nullptr, out, nullptr, size_t(chunk), 0) : -1;
        if (n < 0 && inKernel && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            inKernel = false;
            continue;
        }
        if (!inKernel) {
            static thread_local char buffer[1 << 20];
            n = ::read(in, buffer, size_t(std::min<qint64>(chunk, qint64(sizeof buffer))));
            for (ssize_t at = 0; n > 0 && at < n;) {
                const ssize_t w = ::write(out, buffer + at, size_t(n - at));
                if (w <= 0) {
                    if (w == 0)
                        errno = ENOSPC;
                    n = -1;
                    break;
                }
                at += w;
            }
        }
        if (n == 0)
            break;
        if (n < 0)
            code = errno;
        else
            copied += n;
    }
    if (out >= 0 && ::close(out) != 0 && code == 0)
        code = errno;
    ::close(in);
    return code == 0 || failed(code);
}

// The log files the engine keeps beside a database in write-ahead logging.
const char *const kLogSuffixes[] = {"-wal", "-shm"};

// The journal and logs the engine may keep beside a database file.
const char *const kBesideSuffixes[] = {"-journal", "-wal", "-shm"};

// Removes a database file the program made for itself, with whatever the engine kept beside it.
void RemoveDatabaseFile(const QString &file)
{
    QFile::remove(file);
    for (const char *suffix : kBesideSuffixes)
        QFile::remove(file + QLatin1String(suffix));
}

QString InUseText(const QString &what)
{
    return LangText(QStringLiteral("mdlExeSql"), QStringLiteral("InUse")).arg(what);
}

// What became of making a database file alone before it is rewritten or replaced.
enum class Settled { Alone, Held, Unreadable };

// Makes the database `file` whole and alone: its write-ahead log checkpointed into it and the file
// taken out of write-ahead logging (its next open puts that back), so that no log beside it
// outlives it and is read into the file that takes its place. Only the file's last connection can
// do so: Held when another still holds it. The shared connection and the copies close first.
Settled SettleFile(const QString &file, QString *error)
{
    {
        PrivateConnection c(QStringLiteral("QSQLITE"));
        if (!c.Open(file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"), error))
            return Settled::Unreadable;
        QSqlQuery q(c.db());
        if (!q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")) || !q.next()) {
            const bool busy = IsLockedOut(q.lastError());
            *error = busy ? InUseText(file) : q.lastError().text();
            return busy ? Settled::Held : Settled::Unreadable;
        }
        if (q.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
            *error = InUseText(file);
            return Settled::Held;
        }
    }
    // The engine removes both once the log is emptied into the file; a log that came back meanwhile
    // belongs to a connection outside the program.
    if (QFileInfo(file + QStringLiteral("-wal")).size() > 0) {
        *error = InUseText(file);
        return Settled::Held;
    }
    for (const char *suffix : kLogSuffixes)
        QFile::remove(file + QLatin1String(suffix));
    return Settled::Alone;
}

// Said by the exit when `what` still holds the file: the program has ended by then, so nothing is
// left to try again; the file stays as it is, not compacted and not copied.
void ShowStillInUseAtExit(const QString &what)
{
    Ui::MsgBox(LangText(QStringLiteral("mdlExeSql"), QStringLiteral("InUseAtExit")).arg(what), ErrorTitle(), Ui::Icon::Exclamation);
}

bool SameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Gives `copy` the mode, owner and group of `model`, so that a replaced live file stays readable
// by exactly whom it was before. False when the owner or group cannot be given.
bool TakeAccessOf(const QString &model, const QString &copy, QString *error)
{
    struct stat st {};
    if (::stat(QFile::encodeName(model).constData(), &st) != 0)
        return true; // nothing to keep: the copy stays private
    const QByteArray path = QFile::encodeName(copy);
    struct stat own {};
    if (::stat(path.constData(), &own) != 0 || ((own.st_uid != st.st_uid || own.st_gid != st.st_gid)
                                                && ::chown(path.constData(), st.st_uid, st.st_gid) != 0)) {
        *error = QStringLiteral("Cannot give %1 the owner of %2").arg(copy, model);
        return false;
    }
    if (::chmod(path.constData(), st.st_mode & 07777) != 0) {
        *error = QStringLiteral("Cannot give %1 the mode of %2").arg(copy, model);
        return false;
    }
    return true;
}

// The tables of our schema source with their columns; empty (with the reason) when it cannot be read.
QList<TableDefinition> SchemaTables(QString *error)
{
    QString script;
    if (!ReadSchemaScript(gAppPath, DbEngine::SQLite, &script, error))
        return {};
    const QList<TableDefinition> tables = ScriptTableDefinitions(script);
    if (tables.isEmpty())
        *error = QStringLiteral("The schema names no table");
    return tables;
}

// The tables of `needed` that are not among `present` (names in any case).
QStringList LackingTables(const QList<TableDefinition> &needed, const QStringList &present)
{
    QSet<QString> have;
    for (const QString &t : present)
        have.insert(t.toLower());
    QStringList lacking;
    for (const TableDefinition &t : needed)
        if (!have.contains(t.table.toLower()))
            lacking.append(t.table);
    return lacking;
}

// The tables of our schema that are not among `present` (names in any case); false with the reason
// when the schema cannot be read.
bool MissingSchemaTables(const QStringList &present, QStringList *missing, QString *error)
{
    const QList<TableDefinition> needed = SchemaTables(error);
    if (needed.isEmpty())
        return false;
    *missing = LackingTables(needed, present);
    return true;
}

// What database `db` lacks of our schema: its tables, and of each table the columns that every
// version we upgrade from has (all but those an upgrade adds; none of a table the upgrade builds
// anew), as "table.column". A file holding our tables by name only is no database of ours. False
// with the reason when the schema or the upgrade files cannot be read.
bool MissingSchemaParts(QSqlDatabase &db, QStringList *missing, QString *error)
{
    const QList<TableDefinition> needed = SchemaTables(error);
    if (needed.isEmpty())
        return false;
    const QStringList present = db.tables(QSql::Tables);
    *missing = LackingTables(needed, present);
    UpgradeAdditions additions;
    if (!ReadUpgradeAdditions(&additions, error))
        return false;
    QHash<QString, QString> stored; // lower-case name -> the name the engine keeps
    for (const QString &t : present)
        stored.insert(t.toLower(), t);
    for (const TableDefinition &t : needed) {
        const QString key = t.table.toLower();
        if (!stored.contains(key) || additions.rebuiltTables.contains(key))
            continue;
        const QSqlRecord record = db.record(stored.value(key));
        QSet<QString> has;
        for (int i = 0; i < record.count(); ++i)
            has.insert(record.fieldName(i).toLower());
        for (const QString &definition : t.columns) {
            const QString column = DefinedColumnName(definition);
            const QString name = key + QLatin1Char('.') + column.toLower();
            if (!column.isEmpty() && !has.contains(column.toLower()) && !additions.columns.contains(name))
                missing->append(t.table + QLatin1Char('.') + column);
        }
    }
    return true;
}

// Why a file is refused as none of our databases: the file and the first tables it lacks, with
// how many more (a foreign database lacks them all).
QString NotOurDatabase(const QString &path, const QStringList &missing)
{
    constexpr int kNamed = 5;
    QString names = missing.mid(0, kNamed).join(QStringLiteral(", "));
    if (missing.size() > kNamed)
        names += QStringLiteral(", ... (+%1)").arg(missing.size() - kNamed);
    return LangText(QStringLiteral("mdlExeSql"), QStringLiteral("NotDatabase")) + QStringLiteral(": ") + path
           + QStringLiteral(" (") + names + QLatin1Char(')');
}

// What a database file of ours holds at the least: a copy of ours needs its Version table; a
// restore source every table of our schema with the columns every version has, else a foreign
// database that merely has a Version table, or our table names, would replace ours. A file only
// asked whether it reads whole holds anything.
enum class Holds { Anything, VersionTable, EverySchemaTable };

// How reading a database file through went.
enum class Reading { Whole, Unopened, Damaged };

// Opens `path` on `c`, read only, and reads it through; the engine's reason in `error` when it
// does not open. Touches no language text: it runs beside the user-interface thread too.
// Reads the open file on `q`'s connection through (quick_check): true when it reads whole.
bool QuickCheckPasses(QSqlQuery &q)
{
    // Read through a mapping of the file, the check takes half the time it takes through the cache.
    q.exec(QStringLiteral("PRAGMA mmap_size=%1").arg(qint64(1) << 40));
    return q.exec(QStringLiteral("PRAGMA quick_check")) && q.next() && q.value(0).toString() == QLatin1String("ok");
}

// Whether `path` is a file in write-ahead logging with no log beside it to read: nothing but the
// file holds its content, and no connection has it open in that mode (the first makes the log).
bool LoggingFileAlone(const QString &path)
{
    QFile f(path);
    const QByteArray header = f.open(QIODevice::ReadOnly) ? f.read(20) : QByteArray();
    return header.size() == 20 && header.startsWith("SQLite format 3") && header.at(18) == 2 && header.at(19) == 2
           && QFileInfo(path + QStringLiteral("-wal")).size() == 0;
}

Reading ReadThrough(PrivateConnection &c, const QString &path, QString *error)
{
    // Even a reader makes the log and its index beside a file in write-ahead logging; one with no
    // log to read is read as it lies, so that a check leaves nothing beside it.
    const bool opened = LoggingFileAlone(path)
        ? c.Open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) + QStringLiteral("?immutable=1"),
                 QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"), error)
        : c.Open(path, QStringLiteral("QSQLITE_OPEN_READONLY"), error);
    if (!opened)
        return Reading::Unopened;
    QSqlQuery q(c.db());
    return QuickCheckPasses(q) ? Reading::Whole : Reading::Damaged;
}

QString DamagedText(const QString &path)
{
    return LangText(QStringLiteral("mdlExeSql"), QStringLiteral("NotDatabase")) + QStringLiteral(": ") + path;
}

// Opens an embedded database file and checks that it is sound and is one of ours.
bool CheckDatabaseFile(const QString &path, QString *error, Holds holds = Holds::VersionTable)
{
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("No such file: %1").arg(path);
        return false;
    }
    PrivateConnection c(QStringLiteral("QSQLITE"));
    switch (ReadThrough(c, path, error)) {
    case Reading::Whole:
        break;
    case Reading::Unopened:
        return false;
    case Reading::Damaged:
        *error = DamagedText(path);
        return false;
    }
    QStringList missing;
    if (holds == Holds::Anything)
        return true;
    if (holds == Holds::EverySchemaTable) {
        if (!MissingSchemaParts(c.db(), &missing, error))
            return false;
    } else if (!TableExists(QStringLiteral("Version"), c.db())) {
        missing << QStringLiteral("Version");
    }
    if (!missing.isEmpty()) {
        *error = NotOurDatabase(path, missing);
        return false;
    }
    return true;
}

// Writes a compacted, consistent copy of the database `source` to `target`: the copy goes to a
// side file first, is checked, and only then replaces the target. On any failure the target is left as it was. The copy takes the mode, owner and group
// of `accessOf` when that file exists, else only its owner may read and write it.
bool WriteCheckedCopy(const QString &source, const QString &target, QString *error, const QString &accessOf = QString())
{
    if (!QFileInfo(source).isFile()) {
        *error = QStringLiteral("No such file: %1").arg(source);
        return false;
    }
    const QString side = target + QStringLiteral(".part");
    RemoveDatabaseFile(side);
    // The engine writes into an empty file made private beforehand, so the copy is never readable
    // by others, not even while it is written.
    if (!CreatePrivateFile(side, error))
        return false;
    {
        PrivateConnection c(QStringLiteral("QSQLITE"));
        if (!c.Open(source, BusyOptions(QStringLiteral("QSQLITE_OPEN_READONLY;")), error))
            return false;
        QSqlQuery q(c.db());
        if (!q.prepare(QStringLiteral("VACUUM INTO ?"))) {
            *error = q.lastError().text();
            return false;
        }
        q.addBindValue(side);
        if (!q.exec()) {
            *error = q.lastError().text();
            RemoveDatabaseFile(side);
            return false;
        }
    }
    if (!CheckDatabaseFile(side, error)) {
        RemoveDatabaseFile(side);
        return false;
    }
    // Taking the place of the live file (`accessOf`), the copy is on the disk first.
    if ((!accessOf.isEmpty() && !TakeAccessOf(accessOf, side, error)) || !ReplaceFile(side, target, error, !accessOf.isEmpty())) {
        RemoveDatabaseFile(side);
        return false;
    }
    return true;
}

// What a file's inode says of its last change: any write to it, or a move of another file into
// its place, gives another stamp.
struct FileStamp {
    qint64 size = -1, modifiedNs = 0, changedNs = 0, inode = 0, device = 0;
    QString Text() const { return QStringLiteral("%1 %2 %3 %4 %5").arg(size).arg(modifiedNs).arg(changedNs).arg(inode).arg(device); }
};

std::optional<FileStamp> StampOf(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return std::nullopt;
    FileStamp s;
    s.size = st.st_size;
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.inode = qint64(st.st_ino);
    s.device = qint64(st.st_dev);
    return s;
}

// How copying a database file byte for byte went.
enum class PlainCopy { Done, Damaged, Failed };

// What SetPlainCopyHalfwayHook set; empty in the program.
PlainCopyHalfway &PlainCopyHalfwayHook()
{
    static PlainCopyHalfway hook;
    return hook;
}

// Copies the database `source` to `target` as it is, byte for byte, private to its owner; only
// the copy of a file that reads whole replaces `target`. For a file already compact, where a
// rewrite would gain nothing. The source is read through while it is copied, both under one read
// transaction, so that no connection commits to it meanwhile (a file in write-ahead logging is
// not copied so: its log moves on under readers). `wholeStamp` gets the stamp of the file found
// whole.
PlainCopy WriteCheckedPlainCopy(const QString &source, const QString &target, QString *error, std::optional<FileStamp> *wholeStamp = nullptr)
{
    const QString side = target + QStringLiteral(".part");
    QFile::remove(side);
    if (!CreatePrivateFile(side, error))
        return PlainCopy::Failed;
    std::promise<bool> heldPromise;
    std::future<bool> held = heldPromise.get_future();
    std::promise<void> copiedPromise;
    std::future<void> copied = copiedPromise.get_future();
    std::promise<void> checkedPromise;
    std::future<void> checked = checkedPromise.get_future();
    QString unopened;
    bool inUse = false;  // the texts are made on this thread: the reader touches no language text
    std::optional<FileStamp> stamp;
    auto reading = std::async(std::launch::async, [&] {
        PrivateConnection c(QStringLiteral("QSQLITE"));
        const bool opened = c.Open(source, BusyOptions(QStringLiteral("QSQLITE_OPEN_READONLY;")), &unopened);
        QSqlQuery q(c.db());
        const bool wal = opened && q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next()
                         && q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        const bool locked = opened && !wal && q.exec(QStringLiteral("BEGIN")) && q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))
                            && q.next();
        const bool busy = opened && !locked && IsLockedOut(q.lastError());
        q.finish();
        if (locked)
            stamp = StampOf(source);
        inUse = opened && !locked && (busy || wal);
        heldPromise.set_value(locked);
        if (!locked)
            return !opened || inUse ? Reading::Unopened : Reading::Damaged;
        const bool whole = QuickCheckPasses(q);
        q.finish();
        checkedPromise.set_value();
        copied.wait();
        q.exec(QStringLiteral("ROLLBACK"));
        return whole ? Reading::Whole : Reading::Damaged;
    });
    QString copyError;
    // A test's look between the halves comes once the check has read the file through, so that
    // nothing but the read transaction holds the file then.
    const auto halfway = [&checked] {
        checked.wait();
        PlainCopyHalfwayHook()();
    };
    const bool copiedWhole = held.get() && CopyBytes(source, side, &copyError, PlainCopyHalfwayHook() ? halfway : std::function<void()>());
    copiedPromise.set_value();
    const Reading read = reading.get();
    PlainCopy result = PlainCopy::Done;
    if (read == Reading::Damaged) {
        *error = DamagedText(source);
        result = PlainCopy::Damaged;
    } else if (read == Reading::Unopened) {
        *error = inUse ? InUseText(source) : unopened;
        result = PlainCopy::Failed;
    } else if (!copiedWhole) {
        *error = copyError;
        result = PlainCopy::Failed;
    }
    if (result != PlainCopy::Done || !ReplaceFile(side, target, error)) {
        QFile::remove(side);
        return result == PlainCopy::Done ? PlainCopy::Failed : result;
    }
    if (wholeStamp)
        *wholeStamp = stamp;
    return PlainCopy::Done;
}

// How compacting a database file where it lies went.
enum class Compacted { Done, Damaged, InUse, Failed };

// Compacts `file` where it lies, under the engine's own locks: a writer elsewhere waits for the
// rewrite or the rewrite for it, and no row it committed is lost. A file that does not read whole
// is left as it is. The engine builds the compacted form in its temporary folder first.
Compacted CompactInPlace(const QString &file, QString *error)
{
    PrivateConnection c(QStringLiteral("QSQLITE"));
    if (!c.Open(file, BusyOptions(), error))
        return Compacted::Failed;
    QSqlQuery q(c.db());
    const auto failed = [&](Compacted otherwise) {
        if (IsLockedOut(q.lastError())) {
            *error = InUseText(file);
            return Compacted::InUse;
        }
        *error = otherwise == Compacted::Damaged ? DamagedText(file) : q.lastError().text();
        return otherwise;
    };
    if (!QuickCheckPasses(q))
        return failed(Compacted::Damaged);
    q.finish();
    q.exec(QStringLiteral("PRAGMA mmap_size=0"));
    // A cache that holds a good part of the file: each time the cache fills, the journal is
    // synced to the disk before the file is written.
    q.exec(QStringLiteral("PRAGMA cache_size=-65536"));
    if (!q.exec(QStringLiteral("VACUUM")))
        return failed(Compacted::Failed);
    // A file in write-ahead logging shrinks once its log is in it.
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return Compacted::Done;
}

sqlite3 *EngineHandle(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Writes the whole of database `source` into the database file `target` where it lies, through
// the engine's backup: under the target's own locks, in one transaction, so that a connection
// elsewhere reads the new content at its next statement and commits into it. "In use" when the
// target stays locked.
bool BackUpInto(const QString &source, const QString &target, QString *error)
{
    PrivateConnection from(QStringLiteral("QSQLITE")), to(QStringLiteral("QSQLITE"));
    if (!from.Open(source, BusyOptions(QStringLiteral("QSQLITE_OPEN_READONLY;")), error)
        || !to.Open(target, BusyOptions(), error))
        return false;
    sqlite3 *dst = EngineHandle(to.db());
    sqlite3 *src = EngineHandle(from.db());
    sqlite3_backup *backup = dst && src ? sqlite3_backup_init(dst, "main", src, "main") : nullptr;
    if (!backup) {
        *error = dst ? QString::fromUtf8(sqlite3_errmsg(dst)) : QStringLiteral("No engine handle");
        return false;
    }
    int rc = SQLITE_OK;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ShortLockWaitMs());
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && std::chrono::steady_clock::now() < until);
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        return true;
    *error = rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? InUseText(target) : QString::fromUtf8(sqlite3_errstr(rc));
    return false;
}

// Whether compacting `file` gains enough to rewrite it: at least a tenth of it is free pages. A
// compact file rewritten at every exit would cost the whole file's rewrite for nothing.
bool WorthCompacting(const QString &file)
{
    PrivateConnection c(QStringLiteral("QSQLITE"));
    QString unopened;
    if (!c.Open(file, QStringLiteral("QSQLITE_OPEN_READONLY"), &unopened))
        return true;  // the rewrite finds out what is wrong, and leaves the file as it is
    QSqlQuery q(c.db());
    qint64 free = 0, pages = 0;
    if (q.exec(QStringLiteral("PRAGMA freelist_count")) && q.next())
        free = q.value(0).toLongLong();
    if (q.exec(QStringLiteral("PRAGMA page_count")) && q.next())
        pages = q.value(0).toLongLong();
    return pages == 0 || free * 10 >= pages;
}

bool SharedConnectionOpen() { return SharedDb().isValid() && SharedDb().isOpen(); }

// The record of the last time the exit found `file` whole: the file's stamp then. It lies beside
// the file, never in it, so that keeping it changes nothing the stamp covers; hidden, as a file
// only the program reads.
QString WholeRecordPath(const QString &file)
{
    const QFileInfo info(file);
    return info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".whole"));
}

// Records `stamp` as the stamp of `file` found whole; written in one step, so that a start never
// reads half a record.
void RecordFoundWhole(const QString &file, const FileStamp &stamp)
{
    const QString record = WholeRecordPath(file), side = record + QStringLiteral(".part");
    QFile::remove(side);
    QString error;
    if (!CreatePrivateFile(side, &error))
        return;
    QFile f(side);
    const bool written = f.open(QIODevice::WriteOnly) && f.write(stamp.Text().toLatin1()) > 0 && f.flush();
    f.close();
    if (!written || !ReplaceFile(side, record, &error))
        QFile::remove(side);
}

// A restored backup of an older version takes the current shape at once, as the next start would
// give it; one of a version this program does not know is refused. Runs on the shared connection,
// opened on the restored database; shows nothing: the reason goes back to the restore's message.
bool BringRestoredUpToDate(QString *error)
{
    switch (CheckDatabaseVersion()) {
    case VersionState::Unknown:
        *error = LangText(QStringLiteral("mdlExeSql"), QStringLiteral("RestoreVersionUnknown"));
        return false;
    case VersionState::NeedsUpgrade:
        if (!UpgradeDatabase(error))
            return false;
        break;
    case VersionState::Current:
        break;
    }
    return RunColumnMigrations(error, false);
}

// Where a restore makes the restored content ready beside the live file `live`.
QString RestoreSideFile(const QString &live) { return live + QStringLiteral(".restore"); }

// Brings the restored embedded database `file` to the current shape through the shared connection,
// opened on it as it will open on the live file; closed again after. A connection that does not
// open so (or opens on a server) leaves it as it is: the restore would leave the program without
// its database.
bool PrepareRestored(const QString &file, QString *error)
{
    if (!OpenConnection(file) || CurrentEngine() != DbEngine::SQLite) {
        CloseConnection();
        *error = LangText(QStringLiteral("mdlExeSql"), QStringLiteral("ReopenErr"));
        return false;
    }
    const bool ready = BringRestoredUpToDate(error);
    CloseConnection();
    return ready;
}

// The same for the restored server database `staging`, before it replaces the live one: the shared
// connection is opened on it for the work and left closed.
bool PrepareRestoredServer(const QString &staging, QString *error)
{
    const QString live = gServerDbName;
    CloseConnection();
    gConnected = false;
    gServerDbName = staging;
    bool ready = OpenConnection();
    if (!ready)
        *error = LastConnectionError();
    ready = ready && BringRestoredUpToDate(error);
    CloseConnection();
    gServerDbName = live;
    return ready;
}

// Whether the files `a` and `b` hold the same bytes.
bool SameBytes(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    return true;
}

// An earlier version of the program kept the live content beside the file as ".before-restore"
// while it restored; one stopped half-way left it there. It goes unless it is a sound database
// other than the live one: that is moved among the automatic copies, which a restore offers, and
// the operator is told where.
void KeepOrRemovePreviousContent(const QString &live)
{
    const QString previous = live + QStringLiteral(".before-restore");
    if (!QFileInfo::exists(previous))
        return;
    QString error;
    const bool own = SameFile(previous, live) || (QFileInfo(previous).isFile() && SameBytes(previous, live));
    // Its log, moved beside it with it, is taken in first.
    const bool sound = !own && QFileInfo(previous).isFile()
                       && (!QFileInfo::exists(previous + QStringLiteral("-wal")) || SettleFile(previous, &error) == Settled::Alone)
                       && CheckDatabaseFile(previous, &error);
    const QString kept = gAppPath + QStringLiteral("DBBakUp/") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                         + QStringLiteral("_before_restore.db");
    if (sound && QDir(gAppPath).mkpath(QStringLiteral("DBBakUp")) && !QFileInfo::exists(kept)
        && std::rename(QFile::encodeName(previous).constData(), QFile::encodeName(kept).constData()) == 0) {
        Ui::MsgBox(LangText(QStringLiteral("mdlMain"), QStringLiteral("PreviousKept")).arg(kept),
                   LangText(QStringLiteral("mdlMain"), QStringLiteral("PreviousKeptTitle")), Ui::Icon::Exclamation);
        return;
    }
    if (sound) {  // it cannot be moved: it stays where it is, said
        Ui::MsgBox(LangText(QStringLiteral("mdlMain"), QStringLiteral("PreviousKept")).arg(previous),
                   LangText(QStringLiteral("mdlMain"), QStringLiteral("PreviousKeptTitle")), Ui::Icon::Exclamation);
        return;
    }
    RemoveDatabaseFile(previous);
}

// ---- server database ----

} // namespace

QString FindPgTool(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString p = lib.filePath(v + QStringLiteral("/bin/") + name);
        if (QFileInfo(p).isExecutable())
            return p;
    }
    return QString();
}

namespace {

// How soon a server connection whose other end has gone silent (a workstation's power cut, a
// dropped network) is found dead, from either end: asked after 10 s of silence, then every 5 s,
// given up after 3 unanswered. Without them the system waits two hours, or for ever.
struct Keepalives {
    int idle;
    int interval;
    int count;
};
constexpr Keepalives kKeepalives{10, 5, 3};

// A value of a libpq connection string, quoted.
QString ConnInfoValue(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// The connection arguments of the pg tools to `database`; the password goes through the
// environment only. A tool whose server went silent ends, as the program's own connections do:
// the same keepalives.
QStringList PgConnectionArgs(const ServerLogin &login, const QString &database)
{
    QString host;
    int port = -1;
    SplitServerName(login.server, &host, &port);
    QStringList args{QStringLiteral("--no-password")};
    if (!host.isEmpty())
        args << QStringLiteral("--host=") + host;
    if (port > 0)
        args << QStringLiteral("--port=") + QString::number(port);
    if (login.useLogin && !login.login.isEmpty())
        args << QStringLiteral("--username=") + login.login;
    args << QStringLiteral("--dbname=dbname=%1 keepalives=1 keepalives_idle=%2 keepalives_interval=%3 keepalives_count=%4")
                .arg(ConnInfoValue(database))
                .arg(kKeepalives.idle)
                .arg(kKeepalives.interval)
                .arg(kKeepalives.count);
    return args;
}

bool RunPgTool(const QString &tool, const QStringList &args, QString *error, const ServerLogin &login = ServerLogin{},
               QByteArray *output = nullptr)
{
    const QString program = FindPgTool(tool);
    if (program.isEmpty()) {
        *error = LangText(QStringLiteral("mdlExeSql"), QStringLiteral("NoPgTool")) + QStringLiteral(" ") + tool;
        return false;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (login.useLogin && !login.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), login.password);
    p.setProcessEnvironment(env);
    // A tool left running by a program killed in its middle would go on writing into the server
    // behind the next start's back: it ends with the program.
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
    p.start(program, args);
    if (!p.waitForStarted() || !p.waitForFinished(-1)) {
        *error = p.errorString();
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (error->isEmpty())
            *error = QStringLiteral("%1 failed (%2)").arg(tool).arg(p.exitCode());
        return false;
    }
    if (output)
        *output = p.readAllStandardOutput();
    return true;
}

// The tables of the public schema that a custom-format dump holds, from pg_restore's list of its
// contents; false with the reason when the file is no dump pg_restore can read.
bool DumpTables(const QString &source, const ServerLogin &login, QStringList *tables, QString *error)
{
    QByteArray list;
    if (!QFileInfo(source).isFile()) {
        *error = QStringLiteral("No such file: ") + source;
        return false;
    }
    if (!RunPgTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), source}, error, login, &list))
        return false;
    // An entry reads "<id>; <oid> <oid> TABLE <schema> <name> <owner>".
    static const QRegularExpression table(QStringLiteral(R"(^\d+;\s*\d+\s+\d+\s+TABLE\s+public\s+(\S+)\s)"));
    for (const QString &line : QString::fromUtf8(list).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = table.match(line);
        if (m.hasMatch())
            tables->append(m.captured(1));
    }
    return true;
}

// What SetReplaceStepHook set; empty in the program.
ReplaceStepHook &StepHook()
{
    static ReplaceStepHook hook;
    return hook;
}

void AtStep(ReplaceStep step)
{
    if (StepHook())
        StepHook()(step);
}

// While it lives, the server connection `db` has its setting `name` as set here; the
// connection's own value comes back after.
class ServerSetting {
public:
    ServerSetting(const QSqlDatabase &db, const QString &name) : m_db(db), m_name(name)
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("select current_setting(?)"));
        q.addBindValue(m_name);
        if (q.exec() && q.next())
            m_before = q.value(0).toString();
    }
    ~ServerSetting()
    {
        if (!m_before.isEmpty())
            Set(m_before);
    }
    ServerSetting(const ServerSetting &) = delete;
    ServerSetting &operator=(const ServerSetting &) = delete;

    void Set(const QString &value)
    {
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("select set_config(?, ?, false)"));
        q.addBindValue(m_name);
        q.addBindValue(value);
        q.exec();
    }

private:
    QSqlDatabase m_db;
    QString m_name;
    QString m_before;
};

// A connection to the server's maintenance database.
bool OpenMaintenance(PrivateConnection &c, const ServerLogin &login, QString *error)
{
    QSqlDatabase &db = c.db();
    if (!OpenServerConnection(db, login.server, QStringLiteral("postgres"), login.useLogin, login.login, login.password)) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

bool DatabaseExists(QSqlDatabase &db, const QString &name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select 1 from pg_database where datname=?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

bool EndConnections(QSqlDatabase &db, const QString &name, QString *error)
{
    return RunOn(db, QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname=? and pid<>pg_backend_pid()"),
                {name}, error);
}

// Lets clients connect to the database `ident` (quoted) again; once shut out, a database stays so
// until told otherwise, past the program's end.
void LetOthersBackIn(QSqlDatabase &db, const QString &ident)
{
    QString ignored;
    RunOn(db, QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true").arg(ident), {}, &ignored);
}

// Whether another client is still connected to the database `name` (one ended goes within moments).
bool OthersConnected(QSqlDatabase &db, const QString &name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select 1 from pg_stat_activity where datname=? and pid<>pg_backend_pid() and backend_type='client backend'"));
    q.addBindValue(name);
    return !q.exec() || q.next();
}

// Keeps every other client out of the database `name` while it is replaced: it takes no new
// connection, and those open are ended and gone before this returns; a store begun elsewhere then
// fails, and never lands in content about to be dropped. False with the reason, and the
// connections let back, when that cannot be done.
bool ShutOthersOut(QSqlDatabase &db, const QString &name, const QString &ident, QString *error)
{
    if (!RunOn(db, QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(ident), {}, error))
        return false;
    // An ended connection finishes the statement step it is in first; a busy server takes longer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ShortLockWaitMs());
    bool gone = EndConnections(db, name, error);
    while (gone && OthersConnected(db, name)) {
        if (std::chrono::steady_clock::now() >= until) {
            gone = false;
            *error = InUseText(name);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gone = EndConnections(db, name, error);
    }
    if (!gone)
        LetOthersBackIn(db, ident);
    return gone;
}

// The server's advisory locks (on its maintenance database) kept for a replacement of a database:
// the replacement holds Replace for its length on its own connection, which the server frees when
// that connection dies, so a start tells a live replacement from a dead one; a start holds Replace
// shared while it looks, and Repair while it puts right, one start at a time.
enum class ReplaceLock : qint32 { Replace = 0x564c4d52, Repair = 0x564c4d53 };

// The second key of a database's locks: its name, hashed (FNV-1a) into 32 bits.
qint32 LockKey(const QString &name)
{
    quint32 h = 2166136261u;
    for (const char c : name.toUtf8()) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return qint32(h);
}

// How a lock is taken: at once or not at all, alone or beside other shared holders; or waited for.
enum class Take { Try, TryShared, Wait };

// Takes `lock` of the database `name` on `db`; `taken` says whether it was got. False with the
// reason when the server refused, or the wait outlasted the statement limit.
bool TakeLock(QSqlDatabase &db, ReplaceLock lock, const QString &name, Take how, bool *taken, QString *error)
{
    static const char *const calls[] = {"pg_try_advisory_lock", "pg_try_advisory_lock_shared", "pg_advisory_lock"};
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select %1(cast(? as integer), cast(? as integer))").arg(QLatin1String(calls[int(how)])));
    q.addBindValue(qint32(lock));
    q.addBindValue(LockKey(name));
    if (!q.exec() || !q.next()) {
        *error = q.lastError().text();
        return false;
    }
    *taken = how == Take::Wait || q.value(0).toBool();
    return true;
}

// A replacement leaves its mark on each database it makes (the staging one) and on the live one
// before it shuts it out (set aside under the previous name, the mark goes with it): the database's
// comment, a first line naming the replacement by a token of its own, then the comment the live
// database had, to be put back. A comment stays with a database through a rename, and no copy
// takes it (CREATE DATABASE ... TEMPLATE, createdb, a dump restored without --create), nor can a
// shut database be dumped: a database made by hand never carries the mark, and a start or a
// replacement acts on no database without it.
const QLatin1String kMarkHead("Velmora restore ");

// What the maintenance connection sees of one database.
struct ServerDatabase {
    bool there = false;
    bool open = false;  // takes connections
    QString comment;

    bool Marked() const
    {
        static const QRegularExpression head(QStringLiteral("\\A") + kMarkHead + QStringLiteral("[0-9a-f]{32}(\\n|\\z)"));
        return there && head.match(comment).hasMatch();
    }
    // The comment the database had before it was marked ("" for none).
    QString Kept() const
    {
        const int end = comment.indexOf(QLatin1Char('\n'));
        return end < 0 ? QString() : comment.mid(end + 1);
    }
};

ServerDatabase LookAt(QSqlDatabase &db, const QString &name)
{
    ServerDatabase seen;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select datallowconn, coalesce(shobj_description(oid, 'pg_database'), '') from pg_database where datname=?"));
    q.addBindValue(name);
    if (q.exec() && q.next()) {
        seen.there = true;
        seen.open = q.value(0).toBool();
        seen.comment = q.value(1).toString();
    }
    return seen;
}

// A new replacement's mark, with `kept` (the live database's comment) after it.
QString NewMark(const QString &kept)
{
    QString mark = kMarkHead + QUuid::createUuid().toString(QUuid::Id128);
    if (!kept.isEmpty())
        mark += QLatin1Char('\n') + kept;
    return mark;
}

// The statement that sets the comment of the database `name` to `comment` ("" takes it away),
// quoted by the server; "" when the server would not build it, with the reason in `error`.
QString CommentStatement(QSqlDatabase &db, const QString &name, const QString &comment, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select format('COMMENT ON DATABASE %I IS %L', cast(? as text), nullif(cast(? as text), ''))"));
    q.addBindValue(name);
    q.addBindValue(comment);
    if (q.exec() && q.next())
        return q.value(0).toString();
    *error = q.lastError().text();
    return QString();
}

bool SetComment(QSqlDatabase &db, const QString &name, const QString &comment, QString *error)
{
    const QString statement = CommentStatement(db, name, comment, error);
    return !statement.isEmpty() && RunOn(db, statement, {}, error);
}

// Takes the mark off the database `name`, putting back the comment it kept.
void Unmark(QSqlDatabase &db, const QString &name)
{
    const ServerDatabase seen = LookAt(db, name);
    QString ignored;
    if (seen.Marked())
        SetComment(db, name, seen.Kept(), &ignored);
}

// Puts right what a replacement of `live` cut short left on the server, seen from the maintenance
// connection `db` while no replacement of it runs; only databases with the replacement's mark
// count: the previous content renamed back where the swap was not done (the database missing),
// or dropped where it was; the database let back in where a replacement shut it, and its own
// comment put back; the staging database dropped, ending whatever still works in it. A database
// without the mark is never touched, and a database kept out without it was not kept out by a
// replacement.
CutShortRestore PutRightCutShort(QSqlDatabase &db, const QString &live)
{
    CutShortRestore result;
    const auto ident = [&db](const QString &name) { return db.driver()->escapeIdentifier(name, QSqlDriver::TableName); };
    const QString staging = live + QStringLiteral("_restore");
    const QString previous = live + QStringLiteral("_previous");
    const ServerDatabase liveSeen = LookAt(db, live);
    const bool stagingLeft = LookAt(db, staging).Marked();
    const ServerDatabase previousSeen = LookAt(db, previous);
    const bool previousLeft = previousSeen.Marked();
    const bool shutByOne = liveSeen.Marked() && !liveSeen.open;
    // The database that ends under the live name: the previous content where the swap was not done.
    const ServerDatabase &ending = !liveSeen.there && previousLeft ? previousSeen : liveSeen;
    QStringList plan;
    if (!liveSeen.there && previousLeft)
        plan << QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(ident(previous), ident(live));
    if (ending.Marked() && !ending.open)
        plan << QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true").arg(ident(live));
    QString unbuilt;
    const QString comment = ending.Marked() ? CommentStatement(db, live, ending.Kept(), &unbuilt) : QString();
    if (!comment.isEmpty())
        plan << comment;
    if (!stagingLeft && !previousLeft && !shutByOne) {
        // A replacement that made the database anew, cut short after its swap: only its mark is left.
        for (const QString &statement : plan)
            QSqlQuery(db).exec(statement);
        return result;
    }
    const bool swapped = liveSeen.there && previousLeft;
    if (stagingLeft)
        plan << QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(ident(staging));
    if (swapped)
        plan << QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(ident(previous));
    for (int i = 0; i < plan.size(); ++i) {
        QSqlQuery q(db);
        if (!q.exec(plan[i])) {
            result.found = CutShortRestore::Found::Unrepaired;
            result.error = EngineWords(q.lastError());
            result.toRun = plan.mid(i);
            return result;
        }
    }
    result.found = swapped ? CutShortRestore::Found::DataRestored : CutShortRestore::Found::DataBefore;
    return result;
}

} // namespace

QString CurrentAccessDatabaseFile() { return EmbeddedDatabasePath(gAppPath, gLanguage); }

bool DatabaseFileWhole(const QString &file, QString *error) { return CheckDatabaseFile(file, error, Holds::Anything); }

QStringList DatabaseCopies()
{
    QFileInfoList found = QDir(gAppPath + QStringLiteral("DBBakUp")).entryInfoList({QStringLiteral("*.db")}, QDir::Files);
    const QFileInfo bak(gAppPath + QStringLiteral("bak.db"));
    if (bak.isFile())
        found << bak;
    std::sort(found.begin(), found.end(), [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() > b.lastModified(); });
    QStringList copies;
    for (const QFileInfo &f : found)
        copies << f.absoluteFilePath();
    return copies;
}

bool CreatePrivateFile(const QString &path, QString *error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = QStringLiteral("Cannot create %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(fd);
    return true;
}

void RemoveLeftoverCopies()
{
    QDir backups(gAppPath + QStringLiteral("DBBakUp"));
    for (const QString &name : backups.entryList({QStringLiteral("*.db.part")}, QDir::Files | QDir::Hidden))
        backups.remove(name);
    const QString live = CurrentAccessDatabaseFile();
    for (const QString &side : {gAppPath + QStringLiteral("bak.db.part"), live + QStringLiteral(".part"),
                                WholeRecordPath(live) + QStringLiteral(".part")})
        QFile::remove(side);
    // A restore stopped half-way: the restored content made ready beside the live file (its backup
    // is still where it was chosen from), with the journal of its upgrade.
    const QString incoming = RestoreSideFile(live);
    for (const QString &copy : {incoming, incoming + QStringLiteral(".part")})
        RemoveDatabaseFile(copy);
    KeepOrRemovePreviousContent(live);
}

bool UnchangedSinceFoundWhole(const QString &file)
{
    QFile record(WholeRecordPath(file));
    const std::optional<FileStamp> now = StampOf(file);
    return now && record.open(QIODevice::ReadOnly) && QString::fromLatin1(record.read(256)) == now->Text();
}

void ForgetFoundWhole(const QString &file) { QFile::remove(WholeRecordPath(file)); }

void RollBackCutShortRewrite(const QString &file)
{
    if (!QFileInfo::exists(file + QStringLiteral("-journal")))
        return;
    PrivateConnection c(QStringLiteral("QSQLITE"));
    QString error;
    if (c.Open(file, QString(), &error))
        QSqlQuery(c.db()).exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
}

QString LogBeforeRewrite(const QString &text, bool sayOtherFailure)
{
    const ShortLockWait wait;
    const SqlStatement row = LogStatement(text);
    QSqlQuery q(SharedDb());
    bool ok = q.prepare(row.sql);
    for (const QVariant &value : row.params)
        q.addBindValue(BindableValue(value));
    ok = ok && q.exec();
    if (!ok && IsLockedOut(q.lastError()))
        return InUseText(IsServerKind(gDbKind) ? gServerDbName : CurrentAccessDatabaseFile());
    // Any other failure is the ordinary log line's, said as such, and the command goes on.
    if (!ok && sayOtherFailure)
        WriteLog(text);
    return kOk;
}

QString BackupAccessDatabase(const QString &target)
{
    CloseConnection();
    QString error;
    const bool copied = WriteCheckedCopy(CurrentAccessDatabaseFile(), target, &error);
    gConnected = OpenConnection();
    if (!copied)
        return error;
    if (!gConnected)
        return LangText(QStringLiteral("mdlExeSql"), QStringLiteral("ReopenErr"));
    return kOk;
}

QString CopyAccessDatabase(const QString &target)
{
    QString error;
    return WriteCheckedCopy(CurrentAccessDatabaseFile(), target, &error) ? kOk : error;
}

QString RestoreAccessDatabase(const QString &source)
{
    QString error;
    if (!CheckDatabaseFile(source, &error, Holds::EverySchemaTable))
        return error;
    const QString live = CurrentAccessDatabaseFile();
    const QString incoming = RestoreSideFile(live);
    const CopiesEnded ended;
    if (!ended.Ended())
        return ended.Error();
    CloseConnection();
    gConnected = false;
    // The restored content is made ready beside the live file first: copied, checked, an older
    // version upgraded and its columns migrated. The live file is touched only once all of that
    // worked, so that no failure has anything to put back.
    RemoveDatabaseFile(incoming);
    bool ok = WriteCheckedCopy(source, incoming, &error, live) && PrepareRestored(incoming, &error);
    // A sound live file is written over where it lies, through the engine's backup under its own
    // locks and in one transaction, so that a process that has it open goes on in the restored
    // content and commits into it. A damaged or missing one is replaced, with the journal and logs
    // of the damaged content. One still held by a connection is left as it is.
    if (ok) {
        switch (QFileInfo(live).isFile() ? SettleFile(live, &error) : Settled::Unreadable) {
        case Settled::Alone:
            ok = BackUpInto(incoming, live, &error);
            break;
        case Settled::Held:
            ok = false;
            break;
        case Settled::Unreadable:
            for (const char *suffix : kBesideSuffixes)
                QFile::remove(live + QLatin1String(suffix));
            ok = ReplaceFile(incoming, live, &error, true);
            break;
        }
    }
    RemoveDatabaseFile(incoming);
    gConnected = OpenConnection();
    if (ok && !gConnected)
        error = LangText(QStringLiteral("mdlExeSql"), QStringLiteral("ReopenErr"));
    return ok && gConnected ? kOk : error;
}

bool CompactAccessDatabase(const QString &file, bool, QString *why)
{
    QString error;
    const auto failed = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!QFileInfo(file).isFile())
        return failed(QStringLiteral("No such file: %1").arg(file));
    // The program's other connections hold the live file only.
    std::optional<CopiesEnded> ended;
    if (SameFile(file, CurrentAccessDatabaseFile())) {
        ended.emplace();
        if (!ended->Ended())
            return failed(ended->Error());
    }
    const bool wasOpen = SharedConnectionOpen();
    CloseConnection();
    const bool ok = CompactInPlace(file, &error) == Compacted::Done;
    if (wasOpen)
        gConnected = OpenConnection();
    return ok || failed(error);
}

namespace {

// What SetCompactTableStartHook set; empty in the program.
CompactTableStart &CompactTableStartHook()
{
    static CompactTableStart hook;
    return hook;
}

// The tables a compaction of the whole database takes that this login may compact and lock: the
// database's own (schema public) first, then the rest, each by schema and name; quoted by the server.
bool CompactableTables(QSqlDatabase &db, QStringList *tables, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "select format('%I.%I', n.nspname, c.relname) from pg_class c join pg_namespace n on n.oid=c.relnamespace "
            "where c.relkind='r' and c.relpersistence<>'t' and (pg_has_role(c.relowner, 'USAGE') or (not c.relisshared "
            "and has_table_privilege(c.oid, 'UPDATE,DELETE,TRUNCATE') "
            "and pg_has_role((select datdba from pg_database where datname=current_database()), 'USAGE'))) "
            "order by n.nspname<>'public', n.nspname, c.relname"))) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        tables->append(q.value(0).toString());
    return true;
}

// How long the compaction of a table, once its lock was had, waits for a client that took the
// lock in the instant between: then the lock is waited for again, as at first.
constexpr qint64 kLockAgainMs = 100;

} // namespace

void SetCompactTableStartHook(CompactTableStart hook) { CompactTableStartHook() = std::move(hook); }

QString CompactSqlDatabase(TablesCompacted *compacted)
{
    // The short wait bounds the waits for other clients' locks, never the work: a table's
    // compaction that has its lock runs to its end under the connection's own statement limit.
    // The waits are counted apart from the work, table by table: the table's lock is first taken
    // alone (a lock, no work), with what is left of the short wait as its limit and its time
    // counted; it is let go and at once asked again by the compaction of that table, whose limit
    // is a moment (kLockAgainMs): only a client asking in that instant can come between, and such
    // a refused moment is counted too before the lock is taken alone again. A lock not had within
    // what is left of the wait is "in use"; the tables compacted by then stay compacted, and the
    // text says the work stopped part-way.
    QSqlDatabase db = SharedDb();
    ServerSetting lockWait(db, QStringLiteral("lock_timeout"));
    QStringList tables;
    QString error;
    if (!CompactableTables(db, &tables, &error))
        return error;
    TablesCompacted ignored;
    TablesCompacted &came = compacted ? *compacted : ignored;
    came = TablesCompacted{0, int(tables.size())};
    const auto inUse = [&came] {
        return came.done == 0 ? InUseText(gServerDbName)
                              : LangText(QStringLiteral("mdlExeSql"), QStringLiteral("InUseCompactingStopped")).arg(gServerDbName);
    };
    const qint64 wait = ShortLockWaitMs();
    qint64 waited = 0;
    QSqlQuery q(db);
    for (const QString &table : tables) {
        for (;;) {
            const qint64 left = wait - waited;
            if (left <= 0)
                return inUse();
            lockWait.Set(QString::number(left));
            const auto asked = std::chrono::steady_clock::now();
            const bool had = q.exec(QStringLiteral("BEGIN"))
                             && q.exec(QStringLiteral("LOCK TABLE %1 IN SHARE UPDATE EXCLUSIVE MODE").arg(table));
            waited += std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
            const QSqlError refused = q.lastError();
            q.exec(had ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
            if (!had)
                return IsLockedOut(refused) ? inUse() : refused.text();
            const qint64 again = std::clamp(wait - waited, qint64(1), kLockAgainMs);
            lockWait.Set(QString::number(again));
            if (CompactTableStartHook())
                CompactTableStartHook()(table);
            if (q.exec(QStringLiteral("VACUUM %1").arg(table))) {
                ++came.done;
                break;
            }
            if (!IsLockedOut(q.lastError()))
                return q.lastError().text();
            waited += again;
        }
    }
    return kOk;
}

bool SaveDatabaseCopy(const QString &file, bool flag)
{
    CloseConnection();
    gConnected = false;
    if (!flag || !QFileInfo(file).isFile())
        return false;
    QString error;
    return WriteCheckedCopy(file, gAppPath + QStringLiteral("bak.db"), &error);
}

QString AutoBakDatabase()
{
    if (!QDir(gAppPath).mkpath(QStringLiteral("DBBakUp")))
        return QString();
    const QString stem = gAppPath + QStringLiteral("DBBakUp/") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    // A second exit within the same second takes the next free "_n" name; the name is held by
    // an empty file until the copy replaces it, so no earlier backup is ever overwritten.
    QString target, error;
    for (int n = 1; target.isEmpty() && n <= 1000; ++n) {
        const QString name = stem + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".db");
        if (CreatePrivateFile(name, &error))
            target = name;
        else if (!QFileInfo::exists(name))
            return QString(); // the folder refuses new files
    }
    if (target.isEmpty())
        return QString();
    if (CopyAccessDatabase(target) == kOk)
        return target;
    QFile::remove(target);
    return QString();
}

void SetPlainCopyHalfwayHook(PlainCopyHalfway hook) { PlainCopyHalfwayHook() = std::move(hook); }

bool RunExitSequence()
{
    const bool autoBak = ReadSetting(QStringLiteral("Database"), QStringLiteral("AutoBak")) == QLatin1String("1");
    if (IsServerKind(gDbKind)) {
        CloseConnection();
        gConnected = false;
        return true;
    }
    // Every connection ends before the file is touched: one left open would write its log onto
    // the rewritten file.
    const CopiesEnded ended;
    CloseConnection();
    gConnected = false;
    if (!ended.Ended()) {
        ShowStillInUseAtExit(ended.Remaining());
        return false;
    }
    const QString file = CurrentAccessDatabaseFile();
    const QString bak = gAppPath + QStringLiteral("bak.db");
    // Until this exit has found the file whole, no start may trust it unchecked.
    ForgetFoundWhole(file);
    // A damaged file is left as it is, for a restore to replace, and bak.db keeps the older copy.
    const auto damaged = [&file] {
        Ui::MsgBox(LangText(QStringLiteral("mdlExeSql"), QStringLiteral("DamagedKept")).arg(file), ErrorTitle(), Ui::Icon::Critical);
        return false;
    };
    QString error;
    if (!QFileInfo(file).isFile()) {
        if (autoBak)
            AutoBakDatabase();
        return true;
    }
    switch (SettleFile(file, &error)) {
    case Settled::Alone:
        break;
    case Settled::Held:
        ShowStillInUseAtExit(file);
        return false;
    case Settled::Unreadable:
        return damaged();
    }
    // A file with little to gain is not rewritten; a rewrite is done where the file lies.
    if (WorthCompacting(file)) {
        switch (CompactInPlace(file, &error)) {
        case Compacted::Done:
        case Compacted::Failed:  // the file stays as it was: it is copied as it is
            break;
        case Compacted::Damaged:
            return damaged();
        case Compacted::InUse:
            ShowStillInUseAtExit(file);
            return false;
        }
    }
    // bak.db is a copy of the file found whole as it was copied; the next start trusts a file
    // unchanged since.
    std::optional<FileStamp> whole;
    switch (WriteCheckedPlainCopy(file, bak, &error, &whole)) {
    case PlainCopy::Done:
        if (whole)
            RecordFoundWhole(file, *whole);
        break;
    case PlainCopy::Damaged:
        return damaged();
    case PlainCopy::Failed:
        SaveDatabaseCopy(file, true);
        break;
    }
    if (autoBak)
        AutoBakDatabase();
    return true;
}

QString BackupSqlDatabase(const QString &target, bool)
{
    // The dump goes to a side file first, so a failed run never spoils an earlier backup.
    const QString side = target + QStringLiteral(".part");
    QFile::remove(side);
    QString error;
    if (!CreatePrivateFile(side, &error)) // pg_dump writes into it and keeps it private
        return error;
    const ServerLogin login = CurrentServerLogin();
    QStringList args = PgConnectionArgs(login, gServerDbName);
    args << QStringLiteral("--format=custom") << QStringLiteral("--file=") + side;
    if (!RunPgTool(QStringLiteral("pg_dump"), args, &error, login) || !ReplaceFile(side, target, &error)) {
        QFile::remove(side);
        return error;
    }
    return kOk;
}

ServerLogin CurrentServerLogin() { return ServerLogin{gServerName, UsesServerLogin(), gLoginId, gLoginPassword}; }

bool IsPlainDatabaseName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,53}$"));
    return plain.match(name).hasMatch();
}

bool ServerDatabaseExists(const ServerLogin &login, const QString &name, bool *exists, QString *error)
{
    PrivateConnection admin(QStringLiteral("QPSQL"));
    if (!OpenMaintenance(admin, login, error))
        return false;
    *exists = DatabaseExists(admin.db(), name);
    return true;
}

void SetReplaceStepHook(ReplaceStepHook hook) { StepHook() = std::move(hook); }

QString CutShortRestoreText(const CutShortRestore &left, const QString &name)
{
    const auto say = [](const char *key) { return LangText(QStringLiteral("mdlMain"), QLatin1String(key)); };
    switch (left.found) {
    case CutShortRestore::Found::DataBefore:
        return say("RestoreCutBefore").arg(name);
    case CutShortRestore::Found::DataRestored:
        return say("RestoreCutRestored").arg(name);
    case CutShortRestore::Found::Unrepaired:
        return say("RestoreCutUnrepaired").arg(name, left.error) + QStringLiteral("\n\n") + left.toRun.join(QStringLiteral(";\n"))
               + QLatin1Char(';');
    case CutShortRestore::Found::UnderWay:
        return say("RestoreUnderWay").arg(name);
    case CutShortRestore::Found::ClosedUnseen:
        return say("RestoreCutUnseen").arg(name);
    case CutShortRestore::Found::Nothing:
        break;
    }
    return QString();
}

namespace {
// Opens `admin` on the maintenance database and looks whether a replacement of `name` runs now;
// a look holds the replacement's lock shared while `admin` stays open, so none begins meanwhile.
bool LookForReplacement(PrivateConnection &admin, const ServerLogin &login, const QString &name, bool *underWay, QString *error)
{
    bool free = false;
    if (!OpenMaintenance(admin, login, error) || !TakeLock(admin.db(), ReplaceLock::Replace, name, Take::TryShared, &free, error))
        return false;
    *underWay = !free;
    return true;
}
} // namespace

bool ServerRestoreUnderWay(const ServerLogin &login, const QString &name, bool *underWay, QString *error)
{
    PrivateConnection admin(QStringLiteral("QPSQL"));
    return LookForReplacement(admin, login, name, underWay, error);
}

CutShortRestore SettleCutShortRestore(const ServerLogin &login, const QString &name)
{
    CutShortRestore result;
    if (!IsPlainDatabaseName(name))
        return result;
    PrivateConnection admin(QStringLiteral("QPSQL"));
    QString error;
    bool underWay = false;
    if (!LookForReplacement(admin, login, name, &underWay, &error)) {
        // A login the server keeps off its maintenance database cannot look: a database closed to
        // connections is then said as what a replacement cut short may have left. Otherwise the
        // server cannot be asked, and the connection says what is wrong.
        if (ServerDatabaseClosed(login.server, name, login.useLogin, login.login, login.password))
            result.found = CutShortRestore::Found::ClosedUnseen;
        return result;
    }
    QSqlDatabase &db = admin.db();
    if (underWay) {
        // A replacement runs elsewhere: its databases are its own. The database is usable when it
        // is there and takes connections (before the fill, or once swapped).
        if (!LookAt(db, name).open)
            result.found = CutShortRestore::Found::UnderWay;
        return result;
    }
    // One start puts right at a time; a second one waits for it and then finds it done.
    bool repairing = false;
    {
        ServerSetting limit(db, QStringLiteral("statement_timeout"));
        limit.Set(QString::number(ShortLockWaitMs()));
        if (!TakeLock(db, ReplaceLock::Repair, name, Take::Wait, &repairing, &error))
            return result;
    }
    return PutRightCutShort(db, name);
}

namespace {
// What a replacement of `live` left when its maintenance connection ended under it (the server
// found this workstation silent, or the network dropped), put right over a new connection as a
// start would; the program's words for what the site has, the next start being left to put it
// right where the server cannot be reached.
QString PutRightAfterLostConnection(const ServerLogin &login, const QString &live)
{
    const auto say = [&live](const char *key) { return LangText(QStringLiteral("mdlExeSql"), QLatin1String(key)).arg(live); };
    PrivateConnection admin(QStringLiteral("QPSQL"));
    QString error;
    bool mine = false;
    if (!OpenMaintenance(admin, login, &error) || !TakeLock(admin.db(), ReplaceLock::Replace, live, Take::Try, &mine, &error))
        return say("ReplaceLostUnreached");
    // Held elsewhere, a start there is putting it right now, or a replacement of its own runs.
    if (mine) {
        const CutShortRestore left = PutRightCutShort(admin.db(), live);
        if (left.found == CutShortRestore::Found::Unrepaired)
            return CutShortRestoreText(left, live);
    }
    return say("ReplaceLost");
}
} // namespace

QString ReplaceServerDatabase(const ServerLogin &login, const QString &live, bool sharedUsesIt, const StagingFill &fill)
{
    QString error;
    // Database names go into statements as identifiers: only plain ones, quoted besides.
    if (!IsPlainDatabaseName(live))
        return QStringLiteral("Not a database name: ") + live;
    PrivateConnection admin(QStringLiteral("QPSQL"));
    if (!OpenMaintenance(admin, login, &error))
        return error;
    QSqlDatabase &db = admin.db();
    bool mine = false;
    if (!TakeLock(db, ReplaceLock::Replace, live, Take::Try, &mine, &error))
        return error;
    if (!mine)
        return InUseText(live);
    // A workstation that loses its power holds the lock until the server finds its connection
    // dead: found within a minute, not the system's two hours.
    QString ignored;
    RunOn(db, QStringLiteral("select set_config('tcp_keepalives_idle', ?, false), set_config('tcp_keepalives_interval', ?, false), "
                             "set_config('tcp_keepalives_count', ?, false)"),
          {QString::number(kKeepalives.idle), QString::number(kKeepalives.interval), QString::number(kKeepalives.count)}, &ignored);
    // What a replacement cut short left is put right first, and said, and nothing more is done: the
    // site's only content may lie under the previous name, which this one would drop, or be what an
    // operator would otherwise be asked before replacing.
    const CutShortRestore left = PutRightCutShort(db, live);
    if (left.found != CutShortRestore::Found::Nothing)
        return CutShortRestoreText(left, live);
    const ServerDatabase liveSeen = LookAt(db, live);
    const bool exists = liveSeen.there;
    const auto ident = [&db](const QString &name) { return db.driver()->escapeIdentifier(name, QSqlDriver::TableName); };
    const QString staging = live + QStringLiteral("_restore");
    const QString previous = live + QStringLiteral("_previous");
    // What still bears the names the replacement needs was not made by one (its own were put
    // right above): someone's copy, kept as it is.
    QStringList inTheWay;
    for (const QString &name : {staging, previous})
        if (DatabaseExists(db, name))
            inTheWay << name;
    if (!inTheWay.isEmpty())
        return LangText(QStringLiteral("mdlExeSql"), QStringLiteral("NameTaken")).arg(inTheWay.join(QStringLiteral(", ")));
    // The swap ends every connection to the database by force: the program's own store theirs
    // first and stay closed until it is done, as on the embedded road.
    std::optional<CopiesEnded> ended;
    if (live == gServerDbName) {
        ended.emplace();
        if (!ended->Ended())
            return ended->Error();
    }

    // The new database is built in one of its own first; the live one is untouched until it is
    // complete. Both bear this replacement's mark, the live one from before it is shut out.
    const QString mark = NewMark(liveSeen.comment);
    if (!RunOn(db, QStringLiteral("CREATE DATABASE ") + ident(staging), {}, &error))
        return error;
    if (!SetComment(db, staging, mark, &error) || (exists && !SetComment(db, live, mark, &error))) {
        Unmark(db, live);
        RunOn(db, QStringLiteral("DROP DATABASE IF EXISTS ") + ident(staging), {}, &ignored);
        return error;
    }
    // The filling may use the shared connection for its own work and leave it closed.
    const bool sharedWasOpen = SharedConnectionOpen();
    // What another workstation stores from now on would be dropped with the live content: it is
    // kept out until the swap, and let back in when the restore fails. The shared connection is
    // one of those on the live database.
    if (exists) {
        if (live == gServerDbName) {
            CloseConnection();
            gConnected = false;
        }
        if (!ShutOthersOut(db, live, ident(live), &error)) {
            Unmark(db, live);
            RunOn(db, QStringLiteral("DROP DATABASE IF EXISTS ") + ident(staging), {}, &ignored);
            if (sharedWasOpen)
                gConnected = OpenConnection();
            return error;
        }
    }
    // Where the maintenance connection ended under the replacement, the undoing on it was not done:
    // it is done over a new one.
    const auto undoneWhereLost = [&](QString *error) {
        if (ConnectionGone(db))
            *error = PutRightAfterLostConnection(login, live);
    };
    AtStep(ReplaceStep::FillStart);
    if (!fill(staging, &error)) {
        // Let back in first, then unmarked: cut short between, the marks say whose the closing was.
        if (exists) {
            LetOthersBackIn(db, ident(live));
            Unmark(db, live);
        }
        RunOn(db, QStringLiteral("DROP DATABASE IF EXISTS ") + ident(staging), {}, &ignored);
        undoneWhereLost(&error);
        if (sharedWasOpen && !SharedConnectionOpen())
            gConnected = OpenConnection();
        return error;
    }

    CloseConnection();
    gConnected = false;
    bool swapped = true;
    if (exists) {
        swapped = EndConnections(db, live, &error) &&
                  RunOn(db, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(ident(live), ident(previous)), {}, &error);
        if (swapped)
            AtStep(ReplaceStep::PreviousSetAside);
    }
    swapped = swapped && RunOn(db, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(ident(staging), ident(live)), {}, &error);
    if (swapped) {
        AtStep(ReplaceStep::Swapped);
        if (sharedWasOpen)
            gConnected = OpenConnection();
        if (gConnected || !sharedUsesIt) {
            AtStep(ReplaceStep::Reopened);
            Unmark(db, live);
            RunOn(db, QStringLiteral("DROP DATABASE IF EXISTS ") + ident(previous), {}, &ignored);
            return kOk;
        }
        error = LangText(QStringLiteral("mdlExeSql"), QStringLiteral("ReopenErr"));
        RunOn(db, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(ident(live), ident(staging)), {}, &ignored);
    }
    // Put the previous database back under its name, open to every client again.
    if (exists && LookAt(db, previous).Marked())
        RunOn(db, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(ident(previous), ident(live)), {}, &ignored);
    if (exists) {
        LetOthersBackIn(db, ident(live));
        Unmark(db, live);
    }
    RunOn(db, QStringLiteral("DROP DATABASE IF EXISTS ") + ident(staging), {}, &ignored);
    undoneWhereLost(&error);
    if (sharedWasOpen)
        gConnected = OpenConnection();
    return error;
}

QString BuildServerDatabase(const ServerLogin &login, const QString &name)
{
    return ReplaceServerDatabase(login, name, false, [&login](const QString &staging, QString *error) {
        PrivateConnection c(QStringLiteral("QPSQL"));
        if (!OpenServerConnection(c.db(), login.server, staging, login.useLogin, login.login, login.password)) {
            *error = c.db().lastError().text();
            return false;
        }
        return RunSchemaScript(c.db(), DbEngine::PostgreSQL, gAppPath, gLanguage, error);
    });
}

QString RestoreSqlDatabase(const QString &source, const QString &, int, bool create)
{
    const ServerLogin login = CurrentServerLogin();
    QString error;
    QStringList tables, missing;
    if (!DumpTables(source, login, &tables, &error) || !MissingSchemaTables(tables, &missing, &error))
        return error;
    // A dump of another database is refused before anything is touched, as the embedded road does.
    if (!missing.isEmpty())
        return NotOurDatabase(source, missing);
    bool exists = false;
    if (!ServerDatabaseExists(login, gServerDbName, &exists, &error))
        return error;
    if (!create && !exists)
        return LangText(QStringLiteral("mdlExeSql"), QStringLiteral("DBNotExist"));
    const QString result = ReplaceServerDatabase(login, gServerDbName, true, [&](const QString &staging, QString *why) {
        QStringList args = PgConnectionArgs(login, staging);
        args << QStringLiteral("--no-owner") << QStringLiteral("--exit-on-error") << QStringLiteral("--single-transaction") << source;
        if (!RunPgTool(QStringLiteral("pg_restore"), args, why, login))
            return false;
        // The restored database must open and hold every table of ours, with their columns, before
        // it replaces the live one.
        PrivateConnection c(QStringLiteral("QPSQL"));
        if (!OpenServerConnection(c.db(), login.server, staging, login.useLogin, login.login, login.password)) {
            *why = c.db().lastError().text();
            return false;
        }
        QStringList lacking;
        if (!MissingSchemaParts(c.db(), &lacking, why))
            return false;
        if (!lacking.isEmpty()) {
            *why = NotOurDatabase(source, lacking);
            return false;
        }
        c.db().close();
        // An older version takes the current shape before it replaces the live one, as on the
        // embedded road: the program goes on with it at once, restarted or not.
        return PrepareRestoredServer(staging, why);
    });
    return result;
}

bool DeleteMonthData(const QDate &month, const std::array<bool, 12> &kinds, bool clearRecords, QString *failure)
{
    struct Target {
        const char *table;
        const char *column;
        enum { DateRange, YearMonth, YearMonthPadded } form;
    };
    // Kinds 0..11, in the order of the deletion window's list.
    static const Target targets[12] = {
        {"Regleave", "begin_time", Target::DateRange},     {"SignCard", "sign_time", Target::DateRange},
        {"WorkReportDay", "dDate", Target::DateRange},     {"WorkReportMonth", "ym", Target::YearMonth},
        {"MJ_MacANRecord", "dTime", Target::DateRange},    {"MJ_MacJBRecord", "dTime", Target::DateRange},
        {"MealDetail", "dMealTime", Target::DateRange},    {"MealTotal", "YM", Target::YearMonth},
        {"MealPlaceTotal", "YM", Target::YearMonth},       {"MeetingSign", "vSignTime", Target::DateRange},
        {"PatrolReportDetail", "YMD", Target::YearMonthPadded}, {"PatrolReportMonth", "YM", Target::YearMonth},
    };
    const QDate first(month.year(), month.month(), 1);
    const QString from = first.toString(QStringLiteral("yyyy-MM-dd"));
    const QString to = first.addMonths(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString ym = QStringLiteral("%1-%2").arg(first.year()).arg(first.month());
    const QString ymPadded = first.toString(QStringLiteral("yyyy-MM"));

    // Dates compare as ISO text on the embedded database and as dates on the server alike.
    QList<SqlStatement> statements;
    auto add = [&](const Target &t) {
        const QString table = QString::fromLatin1(t.table), column = QString::fromLatin1(t.column);
        if (!ColumnExists(table, column))
            return; // a table this database does not have holds nothing to delete
        switch (t.form) {
        case Target::DateRange:
            statements.append({QStringLiteral("delete from %1 where %2>=? and %2<?").arg(table, column), {from, to}});
            break;
        case Target::YearMonth:
            statements.append({QStringLiteral("delete from %1 where %2=?").arg(table, column), {ym}});
            break;
        case Target::YearMonthPadded:
            statements.append({QStringLiteral("delete from %1 where substr(%2,1,7)=?").arg(table, column), {ymPadded}});
            break;
        }
    };
    bool any = false;
    for (int i = 0; i < 12; ++i) {
        if (!kinds[size_t(i)])
            continue;
        add(targets[i]);
        any = true;
    }
    // Every chosen kind also clears the month's attendance work rows.
    if (any)
        add({"TimeRecords", "sign_time", Target::DateRange});
    if (clearRecords)
        add({"MJ_MacRecord", "dTime", Target::DateRange});
    if (statements.isEmpty())
        return true;
    const PageCacheScope cache;
    return ExecuteBatch(statements, failure);
}
