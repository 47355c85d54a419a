#include "core/Database.h"

#include "core/BulkWriter.h"
#include "core/ConnectionCopies.h"
#include "core/ConnectionKeeper.h"
#include "core/EmbeddedStatement.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/KeptStatements.h"
#include "core/LangText.h"
#include "core/TextRules.h"

#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <iterator>
#include <libpq-fe.h>
#include <poll.h>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString kConnection = QStringLiteral("velmora");
constexpr int kCommandTimeoutSeconds = 900;

// Statements without values run as they are: the server cannot prepare DDL such as DROP TABLE.
bool RunStatement(QSqlQuery &q, const QString &sql, const QVariantList &params)
{
    if (params.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &p : params)
        q.addBindValue(BindableValue(p));
    return q.exec();
}

int ErrorNumber(const QSqlError &e)
{
    bool ok = false;
    const int n = e.nativeErrorCode().toInt(&ok);
    return ok ? n : int(e.type());
}

// Statements with values on the shared connection, prepared once and kept for the next use of
// the same text, by ExecuteSql and BulkWriter alike. A few dozen texts cover a window's statements
// and a writer's gathered inserts; the least recently used go first.
class StatementCache {
public:
    QSqlQuery *Take(QSqlDatabase &db, const QString &sql, bool keep, QSqlError *error)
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
        if (!keep) {
            m_loose = std::move(query);
            return m_loose.get();
        }
        if (m_entries.size() >= kMax)
            m_entries.pop_back();
        m_entries.insert(m_entries.begin(), Entry{sql, std::move(query)});
        return m_entries.front().query.get();
    }
    void Drop(const QSqlQuery *query)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->query.get() == query) {
                m_entries.erase(it);
                return;
            }
    }
    void Clear()
    {
        m_entries.clear();
        m_loose.reset();
    }

private:
    static constexpr size_t kMax = 64;
    struct Entry {
        QString sql;
        std::unique_ptr<QSqlQuery> query;
    };
    std::vector<Entry> m_entries;
    std::unique_ptr<QSqlQuery> m_loose; // the last one not to keep, alive until the next
};

// Never destroyed: it must not outlive the connection registry at exit; CloseConnection empties it.
StatementCache &Statements()
{
    static StatementCache *cache = new StatementCache;
    return *cache;
}

// The embedded driver sizes a statement's columns once: a "select *" kept across a change of
// columns made by another road would read past them. There, statements that change rows and
// selects that name their columns are kept; the server reports such a change (IsStalePlan).
bool Keepable(const QSqlDatabase &db, const QString &sql)
{
    if (db.driverName() != QLatin1String("QSQLITE"))
        return true;
    const QString text = sql.trimmed();
    const QString first = text.section(QLatin1Char(' '), 0, 0).toUpper();
    if (first == QLatin1String("INSERT") || first == QLatin1String("UPDATE") || first == QLatin1String("DELETE"))
        return true;
    if (first != QLatin1String("SELECT"))
        return false;
    static const QRegularExpression from(QStringLiteral("\\sfrom\\s"), QRegularExpression::CaseInsensitiveOption);
    const int at = int(text.indexOf(from));
    return at > 0 && !text.left(at).contains(QLatin1Char('*'));
}

// A change of tables or columns can leave a kept statement describing the old ones.
bool ChangesSchema(const QString &sql)
{
    const QString first = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
    return first != QLatin1String("SELECT") && first != QLatin1String("INSERT") && first != QLatin1String("UPDATE") &&
           first != QLatin1String("DELETE");
}

// The server refuses a kept statement whose tables changed under it ("cached plan must not
// change result type"); such a statement is prepared again once.
bool IsStalePlan(const QSqlError &e)
{
    return e.nativeErrorCode() == QLatin1String("0A000");
}

// Runs a statement with values through the kept statements: the query that ran (owned by the
// cache; finish() it after reading), or null with `error`.
QSqlQuery *RunKept(QSqlDatabase &db, const QString &sql, const QVariantList &params, QSqlError *error)
{
    StatementCache &cache = Statements();
    const bool keep = Keepable(db, sql);
    for (int attempt = 0; attempt < 2; ++attempt) {
        QSqlQuery *q = cache.Take(db, sql, keep, error);
        if (!q)
            return nullptr;
        for (int i = 0; i < params.size(); ++i)
            q->bindValue(i, BindableValue(params[i]));
        if (q->exec())
            return q;
        *error = q->lastError();
        cache.Drop(q);
        if (!IsStalePlan(*error))
            break;
    }
    return nullptr;
}

} // namespace

// Splits "host:port" or "host,port" into its parts.
void SplitServerName(const QString &server, QString *host, int *port)
{
    QString s = server.trimmed();
    *port = -1;
    const int sep = qMax(s.lastIndexOf(QLatin1Char(':')), s.lastIndexOf(QLatin1Char(',')));
    if (sep > 0) {
        bool ok = false;
        const int p = s.mid(sep + 1).toInt(&ok);
        if (ok) {
            *port = p;
            s = s.left(sep);
        }
    }
    *host = s;
}

bool OpenServerConnection(QSqlDatabase &db, const QString &server, const QString &database, bool useLogin,
                          const QString &login, const QString &password)
{
    QString host;
    int port = -1;
    SplitServerName(server, &host, &port);
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(database);
    if (useLogin) {
        db.setUserName(login);
        db.setPassword(password);
    }
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    return db.open();
}

bool ServerDatabaseClosed(const QString &server, const QString &database, bool useLogin, const QString &login,
                          const QString &password)
{
    QString host;
    int port = -1;
    SplitServerName(server, &host, &port);
    const QByteArray values[] = {host.toUtf8(), port > 0 ? QByteArray::number(port) : QByteArray(), database.toUtf8(),
                                 useLogin ? login.toUtf8() : QByteArray(), useLogin ? password.toUtf8() : QByteArray(),
                                 QByteArrayLiteral("5")};
    const char *const keys[] = {"host", "port", "dbname", "user", "password", "connect_timeout", nullptr};
    const char *given[std::size(values) + 1] = {};
    for (size_t i = 0; i < std::size(values); ++i)
        given[i] = values[i].isEmpty() ? nullptr : values[i].constData();
    // The refusal's code, not its words, which follow the server's language: a connection made
    // step by step, so that its errors are set to name only their code before the server answers.
    const std::unique_ptr<PGconn, decltype(&PQfinish)> c(PQconnectStartParams(keys, given, 0), &PQfinish);
    if (!c || PQstatus(c.get()) == CONNECTION_BAD)
        return false;
    PQsetErrorVerbosity(c.get(), PQERRORS_SQLSTATE);
    PostgresPollingStatusType step = PGRES_POLLING_WRITING;
    while (step == PGRES_POLLING_READING || step == PGRES_POLLING_WRITING) {
        pollfd ready{PQsocket(c.get()), short(step == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (ready.fd < 0 || ::poll(&ready, 1, 5000) <= 0)
            return false;
        step = PQconnectPoll(c.get());
    }
    // "... FATAL:  55000": object not in prerequisite state, which a closed database is.
    return step == PGRES_POLLING_FAILED && QString::fromUtf8(PQerrorMessage(c.get())).trimmed().endsWith(QLatin1String(" 55000"));
}

bool UsesServerLogin()
{
    qint64 mode = 0;
    return gConnectMode.trimmed().isEmpty() || (ReadWholeNumber(gConnectMode, &mode) && mode == 0);
}

QVariant BindableValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return DateToText(v.toDate());
    case QMetaType::QDateTime: return DateTimeToText(v.toDateTime());
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    default: return v;
    }
}

bool IsNullValue(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    case QMetaType::QDate: return v.toDate().isNull();
    case QMetaType::QTime: return v.toTime().isNull();
    case QMetaType::QDateTime: return v.toDateTime().isNull();
    default: return false;
    }
}

bool RunOn(QSqlDatabase &db, const QString &sql, const QVariantList &params, QString *error)
{
    QSqlQuery q(db);
    if (RunStatement(q, sql, params))
        return true;
    *error = q.lastError().text() + QStringLiteral("\n") + sql;
    return false;
}

bool IsServerKind(const QString &kind)
{
    return !kind.isEmpty() && kind != QLatin1String("Access");
}

DbEngine CurrentEngine() { return IsServerKind(gDbKind) ? DbEngine::PostgreSQL : DbEngine::SQLite; }

QString SharedConnectionName() { return kConnection; }

QSqlDatabase SharedDb() { return QSqlDatabase::database(kConnection, false); }

QString EmbeddedDatabasePath(const QString &appPath, const QString &language)
{
    return appPath + QStringLiteral("Database/") + language + QStringLiteral("/MJDataBase.db");
}

void BuildConnectionString()
{
    if (IsServerKind(gDbKind)) {
        gConnectionString = QStringLiteral("Driver=QPSQL;Server=%1;Database=%2;%3")
                                .arg(gServerName, gServerDbName,
                                     UsesServerLogin() ? QStringLiteral("User=") + gLoginId
                                                          : QStringLiteral("Integrated=1"));
    } else {
        gConnectionString = QStringLiteral("Driver=QSQLITE;Database=") + EmbeddedDatabasePath(gAppPath, gLanguage);
    }
}

namespace {
QString &LastConnectionErrorText()
{
    static QString text;
    return text;
}

// The shared connection was lost while another workstation's restore shut the database (it ends
// every connection to it), and has not opened again since.
bool g_shutForRestore = false;

// Server connections whose server said it is ending them. The server sends its reason, then
// closes; a statement sent between the two is lost with the connection, so the reason alone
// already counts as the end.
QMutex g_toldEndsLock;
QSet<const PGconn *> g_toldEnds;

void NoteServerMessage(void *server, const PGresult *message)
{
    const char *severity = PQresultErrorField(message, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (severity && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0)) {
        QMutexLocker lock(&g_toldEndsLock);
        g_toldEnds.insert(static_cast<const PGconn *>(server));
    }
}

// What the server sends outside a statement (its reason for ending the connection among it) is
// watched on `server`, newly opened.
void WatchServerMessages(PGconn *server)
{
    {
        QMutexLocker lock(&g_toldEndsLock);
        g_toldEnds.remove(server); // an earlier connection's, at the same address
    }
    PQsetNoticeReceiver(server, NoteServerMessage, server);
}

// Whether the server of `server` said it is ending that connection.
bool ToldItEnds(const PGconn *server)
{
    // Asked with no receiver given, libpq names the current one and changes nothing.
    if (PQsetNoticeReceiver(const_cast<PGconn *>(server), nullptr, nullptr) != NoteServerMessage)
        return false;
    QMutexLocker lock(&g_toldEndsLock);
    return g_toldEnds.contains(server);
}

// Whether the opened server connection `server` has ended: closed, or said by its server to be ending.
bool ServerEnded(const PGconn *server) { return PQstatus(server) != CONNECTION_OK || ToldItEnds(server); }

void CloseSharedConnection()
{
    ForgetPreparedStatements();
    if (!QSqlDatabase::contains(kConnection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

// Whether the server connection `db` has lost its server: found so by a statement, or by what
// the server sent since, read without waiting (a connection it ends is sent the reason, which a
// statement may take as its failure, then closed).
bool ServerConnectionLost(const QSqlDatabase &db)
{
    PGconn *server = ServerConnectionHandle(db.driver());
    if (!server)
        return false;
    for (int read = 0; read < 2 && PQstatus(server) == CONNECTION_OK; ++read) {
        PQconsumeInput(server);
        PQisBusy(server); // what was read is taken in: the server's messages reach their receiver
    }
    return ServerEnded(server);
}

} // namespace

bool ConnectionGone(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return true;
    PGconn *server = ServerConnectionHandle(db.driver());
    return server && ServerEnded(server);
}

namespace {

// Whether the server answers but takes no connection to the program's database: another
// workstation's restore keeps it so while it runs (connections refused, or the database under
// another name while the restored one takes its place).
bool DatabaseShutOut()
{
    const QString name = QStringLiteral("velmora-restore-probe");
    bool shut = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (OpenServerConnection(db, gServerName, QStringLiteral("postgres"), UsesServerLogin(), gLoginId, gLoginPassword)) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select datallowconn from pg_database where datname=?"));
            q.addBindValue(gServerDbName);
            shut = q.exec() && (!q.next() || !q.value(0).toBool());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return shut;
}

// The shared connection was just lost: noted as lost to a restore elsewhere when the server keeps
// the database shut (asked once, until the connection opens again).
void NoteLostForRestore()
{
    if (!g_shutForRestore)
        g_shutForRestore = DatabaseShutOut();
}
} // namespace

QString LastConnectionError() { return LastConnectionErrorText(); }

namespace {
// What every connection of the program sets for its session: on the server a limit to each
// statement; on SQLite the sync mode (write-ahead logging is the file's and stays with it).
void ApplySessionSettings(QSqlDatabase &db)
{
    QSqlQuery session(db);
    if (PGconn *server = ServerConnectionHandle(db.driver()))
        WatchServerMessages(server);
    if (db.driverName() == QLatin1String("QPSQL"))
        session.exec(QStringLiteral("SET statement_timeout = '%1s'").arg(kCommandTimeoutSeconds));
    else
        session.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
}
} // namespace

bool OpenConnection() { return OpenConnection(QString()); }

bool OpenConnection(const QString &embeddedFile)
{
    LastConnectionErrorText().clear();
    CloseSharedConnection();
    BuildConnectionString();
    if (IsServerKind(gDbKind)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kConnection);
        if (!OpenServerConnection(db, gServerName, gServerDbName, UsesServerLogin(), gLoginId, gLoginPassword)) {
            // The server's own reason (wrong password, no such database, ...) is what the operator needs.
            LastConnectionErrorText() = db.lastError().databaseText().trimmed();
            if (LastConnectionErrorText().isEmpty())
                LastConnectionErrorText() = db.lastError().text().trimmed();
            return false;
        }
        g_shutForRestore = false;
        ApplySessionSettings(db);
        return true;
    }
    const QString programFile = EmbeddedDatabasePath(gAppPath, gLanguage);
    const QString path = embeddedFile.isEmpty() ? programFile : embeddedFile;
    // Never create an empty database where the shipped one is missing.
    if (!QFileInfo(path).isFile())
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kCommandTimeoutSeconds * 1000));
    if (!db.open())
        return false;
    // A file that is not a database opens fine but fails its first read.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        db.close();
        return false;
    }
    probe.finish();
    // Write-ahead logging: a commit appends to the log instead of waiting on the disk twice, and
    // readers never wait on a writer. The mode stays with the file; where the file system cannot
    // hold it the database keeps its rollback journal. A file prepared beside the program's keeps
    // its journal, so that nothing is left beside it. The change of mode waits for every reader of
    // the file to end: at most the operator's wait (the file keeps its journal until a later open),
    // not the long command timeout.
    if (path == programFile) {
        probe.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(ShortLockWaitMs()));
        const bool refused = !probe.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && IsLockedOut(probe.lastError());
        probe.finish();
        // A reader elsewhere that kept the file out of write-ahead logging holds off every write
        // until it ends: the connection, and the copies made of it, then wait no longer than the
        // operator's wait for it, and a write answers "in use" with nothing written.
        if (refused)
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(ShortLockWaitMs()));
        else
            probe.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(kCommandTimeoutSeconds * 1000));
    }
    probe.finish();
    ApplySessionSettings(db);
    return true;
}

namespace {
constexpr int kShortLockWaitMs = 30000;
int g_shortLockWaitMs = kShortLockWaitMs;
} // namespace

int ShortLockWaitMs() { return g_shortLockWaitMs; }

void SetShortLockWaitMs(int milliseconds) { g_shortLockWaitMs = milliseconds > 0 ? milliseconds : kShortLockWaitMs; }

ShortLockWait::ShortLockWait(int milliseconds)
{
    QSqlDatabase db = SharedDb();
    m_embedded = db.isOpen() && db.driverName() == QLatin1String("QSQLITE");
    m_server = db.isOpen() && db.driverName() == QLatin1String("QPSQL");
    // The server's own limit to each statement is far longer than an operator waits.
    if (m_embedded) {
        // The connection's own wait comes back after: the long one, or the short one it keeps.
        QSqlQuery q(db);
        m_embeddedWaitMs = kCommandTimeoutSeconds * 1000;
        if (q.exec(QStringLiteral("PRAGMA busy_timeout")) && q.next())
            m_embeddedWaitMs = q.value(0).toInt();
        q.finish();
        q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(milliseconds));
    } else if (m_server) {
        QSqlQuery(db).exec(QStringLiteral("SET lock_timeout = %1").arg(milliseconds));
    }
}

ShortLockWait::~ShortLockWait()
{
    QSqlDatabase db = SharedDb();
    if (m_embedded && db.isOpen() && db.driverName() == QLatin1String("QSQLITE"))
        QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(m_embeddedWaitMs));
    else if (m_server && db.isOpen() && db.driverName() == QLatin1String("QPSQL"))
        QSqlQuery(db).exec(QStringLiteral("RESET lock_timeout"));
}

QString StatementFailureText(const QSqlError &error, const QSqlDatabase &db)
{
    // Lost to a restore elsewhere, and not open again since: the operator is told of the restore
    // rather than the server's words.
    if (g_shutForRestore && ConnectionGone(db))
        return EndedForRestoreText();
    if (!error.isValid())
        return QStringLiteral("The database is not open.");
    if (IsLockedOut(error))
        return LangText(QStringLiteral("mdlExeSql"), QStringLiteral("InUseNothingWritten")).arg(db.databaseName());
    return error.text();
}

bool IsLockedOut(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    // busy, locked; the server's lock_not_available
    return code == QLatin1String("5") || code == QLatin1String("6") || code == QLatin1String("55P03");
}

bool OpenConnectionCopy(const QString &name, QString *error) { return OpenConnectionCopy(name, error, CopyEnder()); }

bool OpenConnectionCopy(const QString &name, QString *error, CopyEnder end)
{
    // Known before it opens, so that a rewrite of the files that starts meanwhile ends it too.
    if (!ConnectionCopies::Add(name, std::move(end), error))
        return false;
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(kConnection, name);
        // Never an empty database made where the file went away.
        if (db.driverName() == QLatin1String("QSQLITE") && !QFileInfo(db.databaseName()).isFile())
            *error = db.databaseName() + QStringLiteral(": no such file");
        else if (!db.open())
            *error = db.lastError().text().trimmed();
        else
            opened = true;
        if (opened)
            ApplySessionSettings(db);
    }
    if (!opened)
        CloseConnectionCopy(name);
    return opened;
}

void CloseConnectionCopy(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    ConnectionCopies::Remove(name);
}

void ForgetPreparedStatements()
{
    Statements().Clear();
    ForgetEmbeddedStatements();
}

QSqlQuery *TakeKeptStatement(QSqlDatabase &db, const QString &sql, QSqlError *error)
{
    return Statements().Take(db, sql, true, error);
}

void DropKeptStatement(const QSqlQuery *query) { Statements().Drop(query); }

bool LookUpIn(QSqlDatabase &db, const QString &select, const QStringList &values, int perList,
              const std::function<void(const QSqlQuery &)> &row)
{
    // A few values go in a shorter list (a quarter, a sixteenth, ...): the null marks of a long
    // one cost a small batch more than its rows.
    while (perList > 4 && values.size() <= perList / 4)
        perList /= 4;
    QStringList marks;
    for (int i = 0; i < perList; ++i)
        marks << QStringLiteral("?");
    const QString sql = select + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    // Statements are kept on the shared connection only; another (a thread's own) prepares its own.
    const bool shared = db.connectionName() == SharedConnectionName();
    std::optional<QSqlQuery> own;
    QSqlError error;
    QSqlQuery *query = nullptr;
    if (shared) {
        query = TakeKeptStatement(db, sql, &error);
    } else {
        query = &own.emplace(db);
        query->setForwardOnly(true);
        if (!query->prepare(sql))
            return false;
    }
    if (!query) {
        NoteStatementFailure(db);
        return false;
    }
    for (int from = 0; from < values.size(); from += perList) {
        for (int i = from; i < from + perList; ++i)
            query->bindValue(i - from, i < values.size() ? QVariant(values.at(i)) : QVariant());
        if (!query->exec()) {
            NoteStatementFailure(db);
            if (shared)
                DropKeptStatement(query);
            return false;
        }
        while (query->next())
            row(*query);
        query->finish();
    }
    return true;
}

bool ReadEach(QSqlDatabase &db, const QString &sql, const QVariantList &values, const std::function<void(const QSqlQuery &)> &row,
              QString *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = q.prepare(sql);
    for (int i = 0; ok && i < values.size(); ++i)
        q.bindValue(i, BindableValue(values[i]));
    if (!ok || !q.exec()) {
        NoteStatementFailure(db);
        if (error)
            *error = q.lastError().text() + QLatin1Char('\n') + sql;
        return false;
    }
    while (q.next())
        row(q);
    q.finish();
    return true;
}

void CloseConnection()
{
    // Closed by the program itself: no statement opens it again by itself.
    g_shutForRestore = false;
    CloseSharedConnection();
}

void NoteStatementFailure(const QSqlDatabase &db)
{
    if (db.connectionName() == kConnection && !g_shutForRestore && ServerConnectionLost(db))
        NoteLostForRestore();
}

bool EndedForRestore() { return g_shutForRestore; }

QString EndedForRestoreText() { return LangText(QStringLiteral("mdlExeSql"), QStringLiteral("RestoredElsewhere")); }

bool ReopenConnection() { return OpenConnection(); }

QString EngineWords(const QSqlError &error)
{
    // The server's text starts with its severity and ends with its code on a line of its own.
    QString words = error.databaseText().trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    words.remove(QRegularExpression(QStringLiteral("^(ERROR|FATAL):\\s*")));
    return words.isEmpty() ? error.text().trimmed() : words;
}

namespace {
// Whether the shared connection still reaches its database.
bool ConnectionAlive()
{
    QSqlDatabase db = SharedDb();
    if (!db.isOpen())
        return false;
    PGconn *server = ServerConnectionHandle(db.driver());
    if (!server)
        return CurrentEngine() == DbEngine::SQLite;
    if (ServerEnded(server))
        return false;
    // Inside a transaction the connection is in use: its statement's own failure tells. An idle
    // one is asked with an empty statement (one short round trip).
    if (PQtransactionStatus(server) != PQTRANS_IDLE)
        return true;
    PGresult *probe = PQexec(server, "");
    const bool answered = probe && PQresultStatus(probe) == PGRES_EMPTY_QUERY;
    PQclear(probe);
    return answered && PQstatus(server) == CONNECTION_OK;
}
} // namespace

bool EnsureConnection(QString *reason, bool *reopened)
{
    if (reopened)
        *reopened = false;
    if (ConnectionAlive())
        return true;
    // A server connection opened and ended since has kept its handle (one that never opened, or
    // that the program closed, has none): lost just now, though the driver no longer calls it open.
    const bool lostNow = ServerConnectionHandle(SharedDb().driver()) != nullptr;
    if (OpenConnection()) {
        if (reopened)
            *reopened = true;
        return true;
    }
    // Lost just now, whichever statement met the end first: told as a restore's when it is one.
    if (lostNow)
        NoteLostForRestore();
    if (reason) {
        *reason = g_shutForRestore ? EndedForRestoreText() : LastConnectionError();
        if (reason->isEmpty())
            *reason = gConnectionString;
    }
    return false;
}

bool ReopenLostConnection()
{
    bool lost = g_shutForRestore;
    {
        QSqlDatabase db = SharedDb();
        if (db.isOpen())
            lost = ServerConnectionLost(db);
    }
    if (!lost)
        return false;
    if (!OpenConnection())
        NoteLostForRestore();
    return true;
}

bool TestMasterConnection(const QString &server, const QString &login, const QString &password, const QString &mode)
{
    const QString name = QStringLiteral("velmora-master-test");
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        opened = OpenServerConnection(db, server, QStringLiteral("postgres"), mode == QLatin1String("0"), login, password);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}

bool IsExecuteOnlyStatement(const QString &sql)
{
    // Looked up as a part of the list: a text that starts with a blank has an empty first word,
    // which is found, so it is executed.
    const int blank = sql.indexOf(QLatin1Char(' '));
    const QString first = (blank < 0 ? sql : sql.left(blank)).toUpper();
    return QStringLiteral("INSERT,DELETE,UPDATE,ALTER").contains(first);
}

Recordset ExecuteSql(const QString &sql) { return ExecuteSql(sql, QVariantList(), false); }

Recordset ExecuteSql(const QString &sqlIn, const QVariantList &params, bool quiet)
{
    QString sql = sqlIn;
    if (gDbKind == QLatin1String("SQL"))
        sql.replace(QLatin1Char('#'), QLatin1Char('\''));
    const bool executeOnly = IsExecuteOnlyStatement(sql);
    if (!executeOnly)
        sql = sql.trimmed();

    ReopenLostConnection();
    QSqlDatabase db = SharedDb();
    QSqlError error;
    QSqlQuery plain(db);
    QSqlQuery *q = nullptr;
    if (!db.isOpen()) {
        error = db.lastError();
    } else if (params.isEmpty()) {
        plain.setForwardOnly(true);
        if (plain.exec(sql))
            q = &plain;
        else
            error = plain.lastError();
        if (ChangesSchema(sql))
            ForgetPreparedStatements();
    } else {
        q = RunKept(db, sql, params, &error);
    }
    if (!q) {
        gLastSqlOk = false;
        NoteStatementFailure(db);
        if (!quiet) {
            const QString text = StatementFailureText(error, db);
            ShowErrorMessage(QStringLiteral("mdlExeSql"), QStringLiteral("prcExecuteSQL"),
                             RuntimeError(ErrorNumber(error), text, db.driverName()), sql);
        }
        return Recordset();
    }
    gLastSqlOk = true;
    Recordset rs = executeOnly || !q->isSelect() ? Recordset::Empty() : Recordset::FromQuery(*q, kConnection, sql);
    FinishStatement(*q); // a kept statement holds no rows or locks between calls
    return rs;
}

void FinishStatement(QSqlQuery &q)
{
    // The server's results still coming keep its connection busy; only the statement run last
    // may read them (the driver drops an older one's with a warning). An idle connection owes
    // nothing: a statement run since (such as the release of a kept one) took the rest.
    PGconn *server = ServerConnectionHandle(q.driver());
    if (!server || PQtransactionStatus(server) == PQTRANS_ACTIVE) {
        while (q.nextResult()) {
        }
    }
    q.finish();
}

PGconn *ServerConnectionHandle(const QSqlDriver *driver)
{
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    // The driver names the handle by the struct behind libpq's typedef ("pg_conn*") or by the
    // typedef itself, depending on the Qt build.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

namespace {

// Runs `count` statements through one writer: all of them, or none, with the failure reported
// (or, with `failure` given, described there instead).
template <typename StatementAt>
bool RunBatch(int count, StatementAt statementAt, QString *failure = nullptr)
{
    BulkWriter writer;
    bool schemaChanged = false;
    for (int i = 0; i < count && writer.Ok(); ++i) {
        const SqlStatement st = statementAt(i);
        if (st.sql.trimmed().isEmpty())
            continue;
        schemaChanged = schemaChanged || ChangesSchema(st.sql);
        QString sql = st.sql;
        if (gDbKind == QLatin1String("SQL"))
            sql.replace(QLatin1Char('#'), QLatin1Char('\''));
        writer.Run(sql, st.params);
    }
    const bool committed = writer.Commit();
    if (schemaChanged)
        ForgetPreparedStatements();
    if (committed) {
        gLastSqlOk = true;
        return true;
    }
    gLastSqlOk = false;
    const QSqlError e = writer.LastError();
    QSqlDatabase db = SharedDb();
    const QString text = StatementFailureText(e, db);
    if (failure) {
        *failure = text;
        return false;
    }
    ShowErrorMessage(QStringLiteral("mdlExeSql"), QStringLiteral("prcExecuteSQLTrans"),
                     RuntimeError(ErrorNumber(e), text, db.driverName()),
                     writer.FailedStatement());
    return false;
}

} // namespace

bool ExecuteBatch(const QStringList &statements)
{
    return RunBatch(int(statements.size()), [&](int i) { return SqlStatement{statements[i], {}}; });
}

bool ExecuteBatch(const QList<SqlStatement> &statements)
{
    return RunBatch(int(statements.size()), [&](int i) { return statements[i]; });
}

bool ExecuteBatch(const QList<SqlStatement> &statements, QString *failure)
{
    return RunBatch(int(statements.size()), [&](int i) { return statements[i]; }, failure);
}

namespace Dialect {

static bool Server() { return CurrentEngine() == DbEngine::PostgreSQL; }

QString Year(const QString &c)
{
    return Server() ? QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(c)
                    : QStringLiteral("CAST(strftime('%Y',%1) AS INTEGER)").arg(c);
}

QString Month(const QString &c)
{
    return Server() ? QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(c)
                    : QStringLiteral("CAST(strftime('%m',%1) AS INTEGER)").arg(c);
}

QString Day(const QString &c)
{
    return Server() ? QStringLiteral("CAST(EXTRACT(DAY FROM %1) AS INTEGER)").arg(c)
                    : QStringLiteral("CAST(strftime('%d',%1) AS INTEGER)").arg(c);
}

QString DateText(const QString &c)
{
    return Server() ? QStringLiteral("to_char(%1,'YYYY-MM-DD')").arg(c) : QStringLiteral("substr(%1,1,10)").arg(c);
}

QString DateTimeText(const QString &c)
{
    return Server() ? QStringLiteral("to_char(%1,'YYYY-MM-DD HH24:MI:SS')").arg(c)
                    : QStringLiteral("substr(%1,1,19)").arg(c);
}

QString Now()
{
    return Server() ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now','localtime')");
}

QString Today()
{
    return Server() ? QStringLiteral("to_char(CURRENT_DATE,'YYYY-MM-DD')") : QStringLiteral("date('now','localtime')");
}

QString ByCharacters(const QString &c)
{
    // SQLite compares text by its bytes unless told otherwise, which for UTF-8 is code point order.
    return Server() ? c + QStringLiteral(" COLLATE \"C\"") : c;
}

} // namespace Dialect
