// Backup, copy, restore and compaction of the embedded database, the files of the exit sequence,
// the server database's dump and restore, and month-wise deletion on both engines. The rewrites
// of the embedded file meet the program's other connections and a kill half-way.
#include "SlowCompaction.h"
#include "TestApp.h"

#include "core/BulkWriter.h"
#include "core/CardTables.h"
#include "core/ConnectionCopies.h"
#include "core/Database.h"
#include "core/DatabaseFiles.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/SchemaInfo.h"
#include "core/SchemaScript.h"
#include "core/Startup.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A connection copy as the program's storing threads hold one: opened, written and closed on a
// thread of its own, which lives until the copy goes.
class CopyOnThread {
public:
    // How the copy's owner meets a rewrite: it never ends the copy; it stores and ends it when
    // asked, as a store does; or it ends it and at once tries to open it again.
    enum class Owner { Stuck, Store, Eager };
    explicit CopyOnThread(Owner owner) : m_endable(owner != Owner::Stuck), m_eager(owner == Owner::Eager)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~CopyOnThread()
    {
        Close();
        m_thread.quit();
        m_thread.wait();
    }
    // Opens the copy when it is not open (again, once a rewrite ended it) and stores `rows` log
    // entries in one transaction; false when they were not stored.
    bool Write(const QString &text, int rows)
    {
        bool ok = false;
        Run([&] {
            if (!m_open)
                m_open = OpenConnectionCopy(m_name, &m_refusal, m_endable ? CopyEnder([this] { return End(); }) : CopyEnder());
            if (!m_open)
                return;
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            ok = db.transaction();
            QSqlQuery q(db);
            ok = ok && q.prepare(QStringLiteral("insert into Log(LogText) values(?)"));
            for (int i = 0; ok && i < rows; ++i) {
                q.addBindValue(text);
                ok = q.exec();
            }
            q = QSqlQuery();
            ok = ok ? db.commit() : (db.rollback(), false);
        });
        return ok;
    }
    void Close()
    {
        Run([this] {
            if (m_open)
                CloseConnectionCopy(m_name);
            m_open = false;
        });
    }
    // Why the copy last did not open.
    QString Refusal() const { return m_refusal; }

private:
    void Run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }
    bool End()
    {
        Close();
        if (m_eager)
            Write(QStringLiteral("eager"), 1);
        return true;
    }

    const QString m_name = QStringLiteral("test-copy");
    bool m_endable;
    bool m_eager;
    QString m_refusal;
    bool m_open = false;  // on the thread
    QThread m_thread;
    QObject m_context;
};

// What the next start finds in `file`: "ok" and the log entries by text, read as a start opens it
// (read and write, so that a log left beside it is read into it).
struct FileState {
    QString integrity;
    QMap<QString, int> entries;
};

FileState StateOf(const QString &file)
{
    FileState state;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("next-start"));
        db.setDatabaseName(file);
        if (QFileInfo(file).isFile() && db.open()) {
            QSqlQuery q(db);
            state.integrity = q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() ? q.value(0).toString()
                                                                                            : q.lastError().text();
            q.exec(QStringLiteral("select LogText, count(*) from Log group by LogText"));
            while (q.next())
                state.entries[q.value(0).toString()] = q.value(1).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("next-start"));
    return state;
}

QStringList BesideTheDatabase()
{
    QStringList left = QFileInfo(CurrentAccessDatabaseFile()).dir().entryList(QDir::Files);
    left.removeAll(QStringLiteral("MJDataBase.db"));
    return left;
}

// The same, less the log and its index of a connection that is open.
QStringList CopiesBesideTheDatabase()
{
    QStringList left = BesideTheDatabase();
    left.removeAll(QStringLiteral("MJDataBase.db-wal"));
    left.removeAll(QStringLiteral("MJDataBase.db-shm"));
    return left;
}

// Runs the rewrite named "exit", "compaction" or "restore" (from `backup`) of the live file; false
// when it was not done, with what it said in `why`.
bool RunRewrite(TestApp &app, const QString &rewrite, const QString &backup, QString *why)
{
    if (rewrite == QLatin1String("exit")) {
        const bool done = RunExitSequence();
        *why = app.ui().lastText();
        return done;
    }
    if (rewrite == QLatin1String("compaction"))
        return CompactAccessDatabase(CurrentAccessDatabaseFile(), true, why);
    *why = RestoreAccessDatabase(backup);
    return *why == QLatin1String("0");
}

QByteArray BytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes over two pages in the middle of the closed database `file`, leaving its first page whole.
bool OverwritePages(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadWrite) && f.seek(2 * 4096) && f.write(QByteArray(8192, 'X')) == 8192;
}

// How long another process holds a lock that the program must answer beside within its short wait
// (1 s in those tests): a stalled machine still finds it held, and it is let go before the
// program's own short wait would end, so an answer after that wait is seen as one.
constexpr int kHeldSeconds = 25;

// Another process writing into the database file with the sqlite3 command-line program, one row at
// a time ("w<n>" in Log), until told to stop: a new process for each row (in the file's journal
// mode, or putting the file in write-ahead logging as it opens it, as this program does), or one
// process that keeps the file open throughout. Gives the numbers of the rows it found stored after writing them.
class OutsideWriter {
public:
    enum class Kind { ProcessARow, ProcessARowInLog, OneProcess };
    OutsideWriter(const QString &file, Kind kind, const QString &stopFile) : m_stop(stopFile)
    {
        const QString mode = kind == Kind::ProcessARowInLog ? QStringLiteral("-cmd 'PRAGMA journal_mode=WAL'") : QString();
        QString script = kind == Kind::OneProcess
            ? QStringLiteral("i=0; while [ ! -e \"$STOP\" ]; do i=$((i+1));"
                             " echo \"insert into Log(LogText) values('w$i'); REPORT\";"
                             " sleep 0.005; done | stdbuf -oL sqlite3 -cmd '.timeout 20000' \"$DB\"")
            : QStringLiteral("i=0; while [ ! -e \"$STOP\" ]; do i=$((i+1));"
                             " sqlite3 -cmd '.timeout 20000' MODE \"$DB\" \"insert into Log(LogText) values('w$i'); REPORT\";"
                             " sleep 0.01; done").replace(QStringLiteral("MODE"), mode);
        // The row just inserted is found by its key: a search through the whole log at every row
        // would leave the writer far behind the rows asked of it on a loaded machine.
        script.replace(QStringLiteral("REPORT"), QStringLiteral("select substr(LogText,2) from Log where rowid=last_insert_rowid() and LogText='w$i';"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DB"), file);
        env.insert(QStringLiteral("STOP"), stopFile);
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
    }
    ~OutsideWriter() { Stop(); }
    // Waits until `more` further rows are stored; false when the writer stops or stalls first.
    bool WaitFor(int more)
    {
        const int wanted = int(m_stored.size()) + more;
        QDeadlineTimer stall(120000);
        while (m_stored.size() < wanted && m_process.state() != QProcess::NotRunning && !stall.hasExpired()) {
            m_process.waitForReadyRead(100);
            Read();
        }
        return m_stored.size() >= wanted;
    }
    // The rows reported so far: all that the writer has written out by now.
    const QList<int> &Stored()
    {
        while (m_process.waitForReadyRead(1)) {
        }
        Read();
        return m_stored;
    }
    void Stop()
    {
        QFile(m_stop).open(QIODevice::WriteOnly);
        m_process.waitForFinished(60000);
        Read();
    }

private:
    void Read()
    {
        while (m_process.canReadLine()) {
            bool number = false;
            const int n = m_process.readLine().trimmed().toInt(&number);
            if (number)
                m_stored << n;
        }
    }
    QString m_stop;
    QProcess m_process;
    QList<int> m_stored;
};

// The test program started as a child that runs one rewrite, to be killed in its middle:
// "--exit-child <folder>" the exit sequence, "--restore-child <folder> <backup>" a restore. It
// says "started" on stdout first.
const QString kExitChild = QStringLiteral("--exit-child");
const QString kRestoreChild = QStringLiteral("--restore-child");

int RunRewriteChild(const QStringList &args)
{
    Ui::ScopedScript script;
    QString error;
    if (!TestApp::Attach(args.value(2), TestApp::Engine::SQLite, QString(), &error))
        return 2;
    std::fputs("started\n", stdout);
    std::fflush(stdout);
    if (args.value(1) == kExitChild)
        return RunExitSequence() ? 0 : 1;
    return RestoreAccessDatabase(args.value(3)) == QLatin1String("0") ? 0 : 1;
}

// The batch writes that meet a reader beside the embedded file, each giving what it said.
struct BatchBesideAReader {
    const char *name;
    std::function<QString(TestApp &app)> write;
};
const BatchBesideAReader kBatchesBesideAReader[] = {
    {"batch, its failure shown",
     [](TestApp &app) {
         ExecuteBatch(QStringList{QStringLiteral("insert into Log(LogText) values('batch')")});
         return app.ui().lastText();
     }},
    {"batch, its failure told to the caller",
     [](TestApp &) {
         QString failure;
         ExecuteBatch({{QStringLiteral("insert into Log(LogText) values(?)"), {QStringLiteral("batch")}}}, &failure);
         return failure;
     }},
    {"gathered rows",
     [](TestApp &) {
         BulkWriter writer;
         for (int i = 0; i < 600; ++i)
             writer.Insert(QStringLiteral("insert into Log(LogText) values(?)"), {QStringLiteral("gathered")});
         return writer.Commit() ? QStringLiteral("committed") : StatementFailureText(writer.LastError(), SharedDb());
     }},
};

// The roads that replace the server database while another workstation uses it: what each
// answers, and the log the program has after (the dump holds "dumped", the live content besides
// "live only").
struct ReplaceRoad {
    const char *name;
    std::function<QString(const QString &dump)> run;
    QString answer;
    QStringList logAfter;
};
const ReplaceRoad kReplaceRoads[] = {
    {"restore from a dump", [](const QString &dump) { return RestoreSqlDatabase(dump, QString(), 1, true); }, QStringLiteral("0"), {QStringLiteral("dumped")}},
    {"database built anew", [](const QString &) { return BuildServerDatabase(CurrentServerLogin(), gServerDbName); },
     QStringLiteral("0"), {}},
    {"fill that fails",
     [](const QString &) {
         return ReplaceServerDatabase(CurrentServerLogin(), gServerDbName, true, [](const QString &, QString *error) {
             *error = QStringLiteral("fill refused");
             return false;
         });
     },
     QStringLiteral("fill refused"), {QStringLiteral("dumped"), QStringLiteral("live only")}},
};

} // namespace

class TestDatabaseFiles : public QObject {
    Q_OBJECT
private slots:
    void backupAndRestoreRoundTrip();
    void copyLeavesTheConnectionOpen();
    void restoreThatDoesNotReopenIsAFailure();
    void restoreRefusesWhatIsNoDatabase_data();
    void restoreRefusesWhatIsNoDatabase();
    void compactionShrinksAndKeepsData();
    void failedCompactionKeepsTheFile();
    void exitSequenceFiles_data();
    void exitSequenceFiles();
    void rewritesEndEveryConnection_data();
    void rewritesEndEveryConnection();
    void killedExitLeavesAWholeDatabase_data();
    void killedExitLeavesAWholeDatabase();
    void exitOnADamagedFileKeepsTheOlderCopy_data();
    void exitOnADamagedFileKeepsTheOlderCopy();
    void outsideWriterLosesNoRow_data();
    void outsideWriterLosesNoRow();
    void copiesKeepOrCloseAccess();
    void backupNamesNeverCollide();
    void serverDumpAndRestore();
    void serverRestoreFailuresKeepTheDatabase();
    void serverRestoreEndsTheProgramsConnections_data();
    void serverRestoreEndsTheProgramsConnections();
    void rewriteLogRowAnswersWhileLocked_data() { TestApp::AddEngineRows(); }
    void rewriteLogRowAnswersWhileLocked();
    void reopenAfterARestoreAnswersBesideAReader();
    void batchBesideAReaderSaysInUse_data();
    void batchBesideAReaderSaysInUse();
    void serverReplaceKeepsOtherWorkstationsOut_data();
    void serverReplaceKeepsOtherWorkstationsOut();
    void serverCompactionWaitsTheShortWaitInAll_data();
    void serverCompactionWaitsTheShortWaitInAll();
    void serverCompactionWorkOutlastsTheShortWait();
    void rewritesWaitOnlyTheShortWait_data();
    void rewritesWaitOnlyTheShortWait();
    void serverRestoreRefusesAnotherDatabase_data();
    void serverRestoreRefusesAnotherDatabase();
    void restoreChecksColumns_data();
    void restoreChecksColumns();
    void killedRestoreLeavesNoCopy_data();
    void killedRestoreLeavesNoCopy();
    void failedSideCopyNamesItsReason();
    void failedRestoreChangesNothing_data();
    void failedRestoreChangesNothing();
    void restoreWritesWhereTheFileLies();
    void exitCopyIsOneMoment();
    void startRollsBackACutShortRewrite();
    void deleteMonthData_data() { TestApp::AddEngineRows(); }
    void deleteMonthData();
    void deleteMonthDataIsAllOrNothing();
    void deleteMonthDataClearsMeals_data() { TestApp::AddEngineRows(); }
    void deleteMonthDataClearsMeals();

private:
    static void AddLog(const QString &text)
    {
        ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values(?,?)"), {text, QDateTime(QDate(2024, 3, 5), QTime(8, 0))});
    }
    static QStringList LogTexts()
    {
        QStringList out;
        Recordset rs = ExecuteSql(QStringLiteral("select LogText from Log order by iLogId"));
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.Text(0);
        return out;
    }
    // Opens a database file on a side connection and gives its log texts.
    static QStringList LogTextsOf(const QString &file)
    {
        QStringList out;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(file);
            if (db.open()) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("select LogText from Log order by iLogId"));
                while (q.next())
                    out << q.value(0).toString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        return out;
    }
    // Runs `statements` on server database `name` (the test cluster's maintenance one by default).
    static bool OnServer(const QStringList &statements, const QString &name = QStringLiteral("postgres"))
    {
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("side"));
            db.setHostName(qEnvironmentVariable("VELMORA_TEST_PG_HOST"));
            db.setPort(qEnvironmentVariableIntValue("VELMORA_TEST_PG_PORT"));
            db.setUserName(gLoginId);
            db.setDatabaseName(name);
            ok = db.open();
            for (const QString &sql : statements)
                ok = ok && QSqlQuery(db).exec(sql);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("side"));
        return ok;
    }
    // Statements that give a source our tables by name, each with its first column only.
    static QStringList TablesByNameOnly()
    {
        QString script, error;
        if (!ReadSchemaScript(gAppPath, DbEngine::SQLite, &script, &error))
            return {};
        QStringList out;
        for (const TableDefinition &t : ScriptTableDefinitions(script))
            out << QStringLiteral("create table %1 (%2 integer)").arg(t.table, DefinedColumnName(t.columns.value(0)));
        return out;
    }
    // Statements that turn a database of ours into one of an older version: without the columns
    // the upgrade and the start-up migrations add, a rebuilt table of other columns, the older
    // temporary-card column, and one log line.
    static QStringList OlderVersion()
    {
        QStringList out{QStringLiteral("drop index ixEmployeeCardH"), QStringLiteral("drop index ix_CardTempManage_card")};
        const char *dropped[][2] = {{"Employee", "vCardNoH"}, {"Employee", "vCardNoD"}, {"SysInfo", "vMemo"},
                                    {"Users", "isPassword"},  {"MJ_MacInfo", "SendKey"}, {"CardTempManage", "vCardNo"},
                                    {"CardTempManage", "vCardNoH"}, {"CardTempManage", "vCardNoD"}, {"CardTempPower", "vCardNo"}};
        for (const auto &c : dropped)
            out << QStringLiteral("alter table %1 drop column %2").arg(QLatin1String(c[0]), QLatin1String(c[1]));
        return out << QStringLiteral("alter table CardTempManage add vCardNo26 varchar(8)") << QStringLiteral("drop table PowerHeader")
                   << QStringLiteral("create table PowerHeader (iPowerId integer, PowerText varchar(20))")
                   << QStringLiteral("delete from Log") << QStringLiteral("insert into Log(LogText,dTime) values('older','2024-03-05 08:00:00')")
                   << QStringLiteral("update Version set VersionNo='V4.0'");
    }
    // Leaves the live file as a restore leaves it, out of write-ahead logging (the shared connection
    // closed), with `reader`, another process, reading it from then on: until it is killed, or
    // `seconds` pass and the file "ended" appears in the program folder.
    static bool StartReaderBesideRestored(QProcess &reader, TestApp &app, int seconds)
    {
        const QString live = CurrentAccessDatabaseFile();
        CloseConnection();
        if (!Rewritten(live, {QStringLiteral("PRAGMA journal_mode=DELETE")}))
            return false;
        const QString reading = app.file(QStringLiteral("reading")), ended = app.file(QStringLiteral("ended"));
        reader.start(QStringLiteral("sqlite3"), {live});
        if (!reader.waitForStarted())
            return false;
        reader.write(QStringLiteral("begin;\nselect count(*) from Log;\n.shell touch '%1'\n.shell sleep %3\n.shell touch '%2'\ncommit;\n")
                         .arg(reading, ended)
                         .arg(seconds)
                         .toUtf8());
        reader.closeWriteChannel();
        return QTest::qWaitFor([&] { return QFile::exists(reading); }, 30000);
    }
    // Runs `statements` on the closed database `file`, on a connection of its own.
    static bool Rewritten(const QString &file, const QStringList &statements)
    {
        bool ok = true;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rewritten"));
            db.setDatabaseName(file);
            ok = db.open();
            for (const QString &sql : statements) {
                QSqlQuery q(db);
                ok = ok && q.exec(sql);
                if (!ok)
                    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rewritten"));
        return ok;
    }
    // An older database whose upgrade stops at its last step: the Version row refuses to change.
    static QStringList OlderRefusingUpgrade()
    {
        return OlderVersion() << QStringLiteral("create trigger refuse_upgrade before update on Version begin select raise(abort, 'upgrade refused'); end");
    }
    // Stores `rows` log entries of `text` in one transaction.
    static void FillLog(int rows, const QString &text)
    {
        BulkWriter w;
        for (int i = 0; i < rows; ++i)
            w.Insert(QStringLiteral("insert into Log(LogText) values(?)"), {text});
        w.Flush();
        w.Commit();
    }
    // The shared server connection's limits to a lock wait and to a statement.
    static QStringList ServerLimits()
    {
        QStringList limits;
        QSqlQuery q(SharedDb());
        for (const char *name : {"lock_timeout", "statement_timeout"})
            limits << (q.exec(QStringLiteral("SHOW %1").arg(QLatin1String(name))) && q.next() ? q.value(0).toString() : QString());
        return limits;
    }
    static int Count(const QString &table)
    {
        Recordset rs = ExecuteSql(QStringLiteral("select count(*) from ") + table);
        return rs.Value(0).toInt();
    }
};

void TestDatabaseFiles::backupAndRestoreRoundTrip()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("before"));
    const QString target = app.file(QStringLiteral("DBBak(2024-03-05).db"));
    QFile::copy(app.file(QStringLiteral("dbconnect.ini")), target); // an older file is replaced
    QCOMPARE(BackupAccessDatabase(target), QStringLiteral("0"));
    QVERIFY(SharedDb().isOpen());
    QCOMPARE(LogTextsOf(target), QStringList{QStringLiteral("before")});

    AddLog(QStringLiteral("after"));
    QCOMPARE(LogTexts().size(), 2);
    QCOMPARE(RestoreAccessDatabase(target), QStringLiteral("0"));
    QVERIFY(gConnected);
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("before")});
    // Nothing is left beside the live file but the open connection's write-ahead log.
    const QDir dir = QFileInfo(CurrentAccessDatabaseFile()).dir();
    QStringList left = dir.entryList(QDir::Files);
    left.removeAll(QStringLiteral("MJDataBase.db-wal"));
    left.removeAll(QStringLiteral("MJDataBase.db-shm"));
    QCOMPARE(left, QStringList{QStringLiteral("MJDataBase.db")});
}

void TestDatabaseFiles::restoreThatDoesNotReopenIsAFailure()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("backed up"));
    const QString backup = app.file(QStringLiteral("backup.db"));
    QCOMPARE(BackupAccessDatabase(backup), QStringLiteral("0"));
    AddLog(QStringLiteral("live"));
    const QString live = CurrentAccessDatabaseFile();
    // The shared connection cannot open on the restored content (it points at a server that is not
    // there): the restore reports that before it touches the live file.
    gDbKind = QStringLiteral("SQL");
    gServerName = QStringLiteral("127.0.0.1:1");
    gLoginId = QStringLiteral("nobody");
    const QString result = RestoreAccessDatabase(backup);
    QVERIFY(result != QLatin1String("0"));
    QCOMPARE(result, LangText(QStringLiteral("mdlExeSql"), QStringLiteral("ReopenErr")));
    QVERIFY(!gConnected);
    gDbKind = QStringLiteral("Access");
    QCOMPARE(LogTextsOf(live), (QStringList{QStringLiteral("backed up"), QStringLiteral("live")}));
    QCOMPARE(QFileInfo(live).dir().entryList(QDir::Files), QStringList{QStringLiteral("MJDataBase.db")});
}

void TestDatabaseFiles::copyLeavesTheConnectionOpen()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("kept"));
    const QString target = app.file(QStringLiteral("copy.db"));
    QCOMPARE(CopyAccessDatabase(target), QStringLiteral("0"));
    QVERIFY(SharedDb().isOpen());
    AddLog(QStringLiteral("later"));
    QCOMPARE(LogTextsOf(target), QStringList{QStringLiteral("kept")});
    QVERIFY(CopyAccessDatabase(app.file(QStringLiteral("no/such/folder/copy.db"))) != QLatin1String("0"));
}

void TestDatabaseFiles::restoreRefusesWhatIsNoDatabase_data()
{
    QTest::addColumn<QByteArray>("content"); // "-" for a missing file, "sqlite" for a foreign database
    QTest::newRow("missing") << QByteArray("-");
    QTest::newRow("text") << QByteArray("not a database at all");
    QTest::newRow("foreign database") << QByteArray("sqlite");
    QTest::newRow("only a Version table") << QByteArray("version");
    QTest::newRow("ours less one table") << QByteArray("partial");
}

void TestDatabaseFiles::restoreRefusesWhatIsNoDatabase()
{
    QFETCH(QByteArray, content);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("live"));
    const QString source = app.file(QStringLiteral("chosen.db"));
    if (content == "partial")
        QCOMPARE(CopyAccessDatabase(source), QStringLiteral("0"));
    if (content == "sqlite" || content == "version" || content == "partial") {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(source);
        QVERIFY(db.open());
        QSqlQuery q(db);
        if (content == "sqlite")
            QVERIFY(q.exec(QStringLiteral("create table Other (a integer)")));
        if (content == "version")
            QVERIFY(q.exec(QStringLiteral("create table Version (id integer, VersionNo varchar(10), PublishDate varchar(10))"))
                    && q.exec(QStringLiteral("insert into Version values(2,'V4.1','2026-12-14')")));
        if (content == "partial")
            QVERIFY(q.exec(QStringLiteral("drop table Users")));
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    } else if (content != "-") {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QString result = RestoreAccessDatabase(source);
    QVERIFY(result != QLatin1String("0"));
    QVERIFY(!result.isEmpty());
    QVERIFY(SharedDb().isOpen());
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("live")});
}

void TestDatabaseFiles::compactionShrinksAndKeepsData()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    QList<SqlStatement> rows;
    for (int i = 0; i < 12000; ++i)
        rows.append({QStringLiteral("insert into Log(LogText) values(?)"), {QString(200, QLatin1Char('x'))}});
    QVERIFY(ExecuteBatch(rows));
    ExecuteSql(QStringLiteral("delete from Log"));
    AddLog(QStringLiteral("stays"));
    const QString file = CurrentAccessDatabaseFile();
    // The rows written go to the write-ahead log first; the file holds them once it is checkpointed.
    QVERIFY(QSqlQuery(SharedDb()).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
    const qint64 before = QFileInfo(file).size();
    QVERIFY(CompactAccessDatabase(file, true));
    QVERIFY(QFileInfo(file).size() < before / 4);
    QVERIFY(SharedDb().isOpen()); // it was open, so it is open again
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("stays")});

    CloseConnection();
    QVERIFY(CompactAccessDatabase(file, true));
    QVERIFY(!SharedDb().isOpen());
    QVERIFY(!CompactAccessDatabase(app.file(QStringLiteral("missing.db")), true));
}

void TestDatabaseFiles::failedCompactionKeepsTheFile()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QString broken = app.file(QStringLiteral("broken.db"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QByteArray bytes("SQLite format 3\0 but nothing after", 34);
    f.write(bytes);
    f.close();
    QVERIFY(!CompactAccessDatabase(broken, true));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
    QVERIFY(!QFile::exists(broken + QStringLiteral(".part")));
    QVERIFY(SharedDb().isOpen());
}

void TestDatabaseFiles::exitSequenceFiles_data()
{
    QTest::addColumn<QString>("autoBak");
    QTest::addColumn<int>("copies");
    QTest::newRow("AutoBak 1") << "1" << 1;
    QTest::newRow("AutoBak 0") << "0" << 0;
    QTest::newRow("AutoBak unset") << "" << 0;
}

void TestDatabaseFiles::exitSequenceFiles()
{
    QFETCH(QString, autoBak);
    QFETCH(int, copies);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.setIni(QStringLiteral("Database"), QStringLiteral("AutoBak"), autoBak);
    AddLog(QStringLiteral("on exit"));
    RunExitSequence();
    QVERIFY(!SharedDb().isOpen());
    QVERIFY(!gConnected);
    QCOMPARE(LogTextsOf(app.file(QStringLiteral("bak.db"))), QStringList{QStringLiteral("on exit")});
    QCOMPARE(LogTextsOf(CurrentAccessDatabaseFile()), QStringList{QStringLiteral("on exit")});
    const QStringList saved = QDir(app.file(QStringLiteral("DBBakUp"))).entryList(QDir::Files);
    QCOMPARE(saved.size(), copies);
    if (copies) {
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{14}\\.db$")).match(saved[0]).hasMatch());
        QCOMPARE(LogTextsOf(app.file(QStringLiteral("DBBakUp/")) + saved[0]), QStringList{QStringLiteral("on exit")});
    }
    QVERIFY(OpenConnection());
}

// Rows written through a connection copy before the exit sequence, a compaction or a restore, and
// after it, then the copy closed: the file the next start opens is whole and holds every row stored
// (a restore: those of the restored file and after). A copy that cannot be ended stops the
// rewrite with a message, and the file stays as it was.
void TestDatabaseFiles::rewritesEndEveryConnection_data()
{
    QTest::addColumn<QString>("rewrite");
    QTest::addColumn<QString>("copy");  // "here": opened on this thread; "stuck": a thread that never ends it; "store";
                                        // "eager": a store that opens its copy again as soon as it is ended
    for (const char *rewrite : {"exit", "compaction", "restore"})
        for (const char *copy : {"here", "stuck", "store", "eager"})
            QTest::addRow("%s, copy %s", rewrite, copy) << QString::fromLatin1(rewrite) << QString::fromLatin1(copy);
}

void TestDatabaseFiles::rewritesEndEveryConnection()
{
    QFETCH(QString, rewrite);
    QFETCH(QString, copy);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("backed up"));
    const QString backup = app.file(QStringLiteral("backup.db"));
    QCOMPARE(BackupAccessDatabase(backup), QStringLiteral("0"));
    const QString live = CurrentAccessDatabaseFile();
    // Room to gain, so that the exit rewrites the file as a compaction does.
    QList<SqlStatement> filler;
    for (int i = 0; i < 500; ++i)
        filler.append({QStringLiteral("insert into Log(LogText) values(?)"), {QString(900, QLatin1Char('y'))}});
    QVERIFY(ExecuteBatch(filler));
    ExecuteSql(QStringLiteral("delete from Log where LogText=?"), {QString(900, QLatin1Char('y'))});

    QString error;
    std::unique_ptr<CopyOnThread> thread;
    const auto write = [&](const QString &text, int rows) {
        if (thread)
            return thread->Write(text, rows);
        if (!QSqlDatabase::database(QStringLiteral("here-copy"), false).isOpen()
            && !OpenConnectionCopy(QStringLiteral("here-copy"), &error))
            return false;
        for (int i = 0; i < rows; ++i)
            if (!QSqlQuery(QSqlDatabase::database(QStringLiteral("here-copy"), false))
                     .exec(QStringLiteral("insert into Log(LogText) values('%1')").arg(text)))
                return false;
        return true;
    };
    if (copy != QLatin1String("here"))
        thread = std::make_unique<CopyOnThread>(copy == QLatin1String("stuck")   ? CopyOnThread::Owner::Stuck
                                                : copy == QLatin1String("eager") ? CopyOnThread::Owner::Eager
                                                                                 : CopyOnThread::Owner::Store);
    QVERIFY(write(QStringLiteral("before"), 2000));

    QString why;
    const bool done = RunRewrite(app, rewrite, backup, &why);
    const bool stuck = copy == QLatin1String("stuck");
    QCOMPARE(done, !stuck);
    // The exit's word fits a program that has ended: nothing to try again.
    if (stuck)
        QCOMPARE(why, LangText(QStringLiteral("mdlExeSql"), rewrite == QLatin1String("exit") ? QStringLiteral("InUseAtExit") : QStringLiteral("InUse"))
                          .arg(QStringLiteral("test-copy")));
    // No copy opens while the file is rewritten.
    if (copy == QLatin1String("eager"))
        QCOMPARE(thread->Refusal(), LangText(QStringLiteral("mdlExeSql"), QStringLiteral("Rewriting")));
    // A clean exit leaves nothing beside the file: no log, no index.
    const QStringList beside = BesideTheDatabase();

    // The copy goes on storing where it can, then closes.
    if (rewrite != QLatin1String("exit"))
        QVERIFY(SharedDb().isOpen());
    const bool after = write(QStringLiteral("after"), 300);
    if (thread)
        thread->Close();
    CloseConnectionCopy(QStringLiteral("here-copy"));
    CloseConnection();

    const FileState state = StateOf(live);
    QCOMPARE(state.integrity, QStringLiteral("ok"));
    QMap<QString, int> expected{{QStringLiteral("backed up"), 1}};
    if (rewrite != QLatin1String("restore") || stuck)
        expected[QStringLiteral("before")] = 2000;
    if (after)
        expected[QStringLiteral("after")] = 300;
    QCOMPARE(state.entries, expected);
    if (rewrite == QLatin1String("exit") && !stuck)
        QCOMPARE(beside, QStringList());
}

void TestDatabaseFiles::killedExitLeavesAWholeDatabase_data()
{
    QTest::addColumn<QString>("point");  // a file whose appearance marks the moment; "" at the start;
                                         // "written:<file>" once <file> itself changes beside its journal
    QTest::addColumn<bool>("loose");     // a fifth of the file free: it is rewritten, not only copied
    QTest::newRow("as the exit begins") << "" << true;
    QTest::newRow("while the journal of the compaction is written") << "Database/English/MJDataBase.db-journal>16777216" << true;
    // The journal is on the disk and the file half written over: the journal is hot.
    QTest::newRow("while the file itself is compacted") << "written:Database/English/MJDataBase.db" << true;
    QTest::newRow("while bak.db is written from the compacted file") << "bak.db.part" << true;
    QTest::newRow("while bak.db is copied from a compact file") << "bak.db.part" << false;
    QTest::newRow("while the automatic backup is written") << "DBBakUp/*.part" << false;
}

void TestDatabaseFiles::killedExitLeavesAWholeDatabase()
{
    QFETCH(QString, point);
    const qint64 grownPast = point.section(QLatin1Char('>'), 1).toLongLong();  // "file>bytes": once it is that large
    point = point.section(QLatin1Char('>'), 0, 0);
    QFETCH(bool, loose);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.setIni(QStringLiteral("Database"), QStringLiteral("AutoBak"), QStringLiteral("1"));
    // Large enough that each file takes a while to write; the log left unemptied for the child.
    {
        BulkWriter w;
        const QString filler(900, QLatin1Char('x'));
        for (int i = 0; i < 60000; ++i)
            w.Insert(QStringLiteral("insert into Log(LogText) values(?)"), {filler});
        for (int i = 0; loose && i < 15000; ++i)
            w.Insert(QStringLiteral("insert into Log(LogText) values(?)"), {QString(900, QLatin1Char('y'))});
        w.Flush();
        w.Commit();
    }
    if (loose)
        ExecuteSql(QStringLiteral("delete from Log where LogText=?"), {QString(900, QLatin1Char('y'))});
    AddLog(QStringLiteral("last"));
    const QString live = CurrentAccessDatabaseFile();
    CloseConnection();

    QProcess child;
    child.start(TestApp::ThisTestProgram(), {kExitChild, app.path()});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForReadyRead(30000));
    const bool written = point.startsWith(QLatin1String("written:"));
    const QFileInfo mark(app.file(point.section(QLatin1Char(':'), -1)));
    std::optional<QDateTime> journalSeen;  // the file's time when its journal was first seen
    const auto reached = [&] {
        if (point.isEmpty())
            return true;
        if (written) {
            if (!QFileInfo::exists(mark.absoluteFilePath() + QStringLiteral("-journal")))
                return false;
            const QDateTime now = QFileInfo(mark.absoluteFilePath()).lastModified();
            if (!journalSeen)
                journalSeen = now;
            return now != *journalSeen;
        }
        const QStringList found = mark.dir().entryList({mark.fileName()}, QDir::Files | QDir::Hidden);
        return !found.isEmpty() && QFileInfo(mark.dir().filePath(found.first())).size() > grownPast;
    };
    bool hit = false;
    while (!hit && child.state() == QProcess::Running) {
        hit = reached();
        if (!hit)
            QThread::usleep(100);
    }
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(30000));
    QVERIFY2(hit, "the child ended before the point was reached");

    // The next start: side files of unfinished copies go, the file opens whole with every row,
    // and nothing is said.
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QVERIFY(app.ui().shown.empty());
    CloseConnection();
    const FileState state = StateOf(live);
    QCOMPARE(state.integrity, QStringLiteral("ok"));
    QCOMPARE(state.entries.value(QStringLiteral("last")), 1);
    QCOMPARE(state.entries.value(QString(900, QLatin1Char('x'))), 60000);
    QVERIFY(!QFileInfo::exists(live + QStringLiteral(".part")));
    if (QFileInfo::exists(app.file(QStringLiteral("bak.db"))))
        QCOMPARE(StateOf(app.file(QStringLiteral("bak.db"))).integrity, QStringLiteral("ok"));
    QVERIFY(OpenConnection());
}

void TestDatabaseFiles::exitOnADamagedFileKeepsTheOlderCopy_data()
{
    QTest::addColumn<bool>("loose");  // a fifth of the file free: the exit compacts it before copying
    QTest::newRow("compact file, copied") << false;
    QTest::newRow("a fifth free, compacted") << true;
}

// A file damaged while the program did not run, and used since: the exit finds it, says so, leaves
// the file as it is and keeps the older bak.db.
void TestDatabaseFiles::exitOnADamagedFileKeepsTheOlderCopy()
{
    QFETCH(bool, loose);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("good"));
    QVERIFY(RunExitSequence());
    const QString live = CurrentAccessDatabaseFile(), bak = app.file(QStringLiteral("bak.db"));
    const QByteArray goodCopy = BytesOf(bak);
    QCOMPARE(LogTextsOf(bak), QStringList{QStringLiteral("good")});
    if (loose) {
        QVERIFY(OpenConnection());
        QList<SqlStatement> filler;
        for (int i = 0; i < 2000; ++i)
            filler.append({QStringLiteral("insert into Log(LogText) values(?)"), {QString(900, QLatin1Char('y'))}});
        QVERIFY(ExecuteBatch(filler));
        ExecuteSql(QStringLiteral("delete from Log where LogText=?"), {QString(900, QLatin1Char('y'))});
        CloseConnection();
    }
    QVERIFY(OverwritePages(live));
    QVERIFY(OpenConnection());
    app.ui().clear();
    QVERIFY(!RunExitSequence());
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), LangText(QStringLiteral("mdlExeSql"), QStringLiteral("DamagedKept")).arg(live));
    QVERIFY(BytesOf(bak) == goodCopy);
    QVERIFY(!QFile::exists(bak + QStringLiteral(".part")));
    QVERIFY(!QFile::exists(QFileInfo(live).dir().filePath(QStringLiteral(".MJDataBase.db.whole"))));
    // The copy kept restores the damaged file.
    QCOMPARE(RestoreAccessDatabase(bak), QStringLiteral("0"));
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("good")});
    CloseConnection();
    QCOMPARE(StateOf(live).integrity, QStringLiteral("ok"));
}

void TestDatabaseFiles::outsideWriterLosesNoRow_data()
{
    QTest::addColumn<QString>("rewrite");
    QTest::addColumn<int>("kind");
    const std::pair<OutsideWriter::Kind, const char *> kinds[] = {{OutsideWriter::Kind::ProcessARow, "a process a row"},
                                                                  {OutsideWriter::Kind::ProcessARowInLog, "a process a row, write-ahead logging"},
                                                                  {OutsideWriter::Kind::OneProcess, "one writing process throughout"}};
    for (const char *rewrite : {"compaction", "exit", "restore", "failed restore"})
        for (const auto &[kind, name] : kinds)
            QTest::addRow("%s, %s", rewrite, name) << QString::fromLatin1(rewrite) << int(kind);
}

// Another process inserts rows one at a time while the file is compacted, the exit runs, or a
// backup is restored: every row it stored is in the file afterwards (a restore replaces those
// stored before it), and the file is whole; or the rewrite is refused and says why. A process that
// keeps the file open throughout holds off the exit. A backup of an older version whose upgrade
// fails is refused with that reason, and the live file loses nothing.
void TestDatabaseFiles::outsideWriterLosesNoRow()
{
    QFETCH(QString, rewrite);
    QFETCH(int, kind);
    const bool oneProcess = kind == int(OutsideWriter::Kind::OneProcess);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("backed up"));
    const QString backup = app.file(QStringLiteral("backup.db"));
    QCOMPARE(BackupAccessDatabase(backup), QStringLiteral("0"));
    const bool failing = rewrite == QLatin1String("failed restore");
    if (failing)
        QVERIFY(Rewritten(backup, OlderRefusingUpgrade()));
    // Large enough that a rewrite takes a while, with a fifth free so that the exit compacts it.
    constexpr int kRows = 60000;
    {
        BulkWriter w;
        for (int i = 0; i < kRows; ++i)
            w.Insert(QStringLiteral("insert into Log(LogText) values(?)"), {QString(900, i < kRows / 5 ? QLatin1Char('y') : QLatin1Char('x'))});
        w.Flush();
        w.Commit();
    }
    ExecuteSql(QStringLiteral("delete from Log where LogText=?"), {QString(900, QLatin1Char('y'))});
    const QString live = CurrentAccessDatabaseFile();

    OutsideWriter writer(live, OutsideWriter::Kind(kind), app.file(QStringLiteral("stop")));
    // A few rounds, each while rows arrive, the program opening the file again after an exit.
    int replacedUpTo = 0;  // a restore replaces the rows stored before it: those up to this one
    bool anyDone = false;
    // A failed restore is quick: more rounds, so that one meets a row in flight.
    for (int round = 0, rounds = failing ? 8 : 3; round < rounds; ++round) {
        QVERIFY(writer.WaitFor(5));
        if (!SharedDb().isOpen())
            QVERIFY(OpenConnection());
        // Every exit finds room to gain, and compacts.
        if (rewrite == QLatin1String("exit") && round > 0) {
            BulkWriter w;
            for (int i = 0; i < 9000; ++i)
                w.Insert(QStringLiteral("insert into Log(LogText) values(?)"), {QString(900, QLatin1Char('y'))});
            w.Flush();
            w.Commit();
            ExecuteSql(QStringLiteral("delete from Log where LogText=?"), {QString(900, QLatin1Char('y'))});
        }
        app.ui().clear();
        QString why;
        const bool done = RunRewrite(app, rewrite, backup, &why);
        // The row in flight as the restore ended may have been stored before it.
        if (rewrite == QLatin1String("restore") && done)
            replacedUpTo = (writer.Stored().isEmpty() ? 0 : writer.Stored().last()) + 1;
        if (!done)
            QVERIFY2(why.startsWith(LangText(QStringLiteral("mdlExeSql"), QStringLiteral("InUse")).section(QLatin1Char('('), 0, 0))
                         || (failing && why.contains(QLatin1String("upgrade refused"))),
                     qPrintable(why));
        QVERIFY(!failing || !done);
        if (rewrite == QLatin1String("exit") && oneProcess)
            QVERIFY(!done);
        anyDone = anyDone || done;
    }
    QVERIFY(writer.WaitFor(5));
    writer.Stop();
    CloseConnection();

    // Only the rows reported before the file is read: a writer still behind (a loaded machine)
    // goes on storing rows while it is read.
    const QList<int> reported = writer.Stored();
    const FileState state = StateOf(live);
    QCOMPARE(state.integrity, QStringLiteral("ok"));
    const bool replaced = rewrite == QLatin1String("restore") && anyDone;
    QCOMPARE(state.entries.value(QStringLiteral("backed up")), 1);
    QCOMPARE(state.entries.value(QString(900, QLatin1Char('x'))), replaced ? 0 : kRows / 5 * 4);
    int counted = 0;
    for (int n : reported) {
        if (n <= replacedUpTo)
            continue;
        QVERIFY2(state.entries.value(QStringLiteral("w%1").arg(n)) == 1, qPrintable(QStringLiteral("row w%1 lost").arg(n)));
        ++counted;
    }
    QVERIFY(counted >= 4);
}

static QFileDevice::Permissions Mode(const QString &file) { return QFileInfo(file).permissions(); }
static const QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                 | QFileDevice::WriteUser;

// Compaction and restore keep the live file's mode, owner and group; backups and copies are
// readable by their owner only.
void TestDatabaseFiles::copiesKeepOrCloseAccess()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.setIni(QStringLiteral("Database"), QStringLiteral("AutoBak"), QStringLiteral("1"));
    const QString live = CurrentAccessDatabaseFile();
    QCOMPARE(Mode(live), kPrivate); // a new database file starts private
    const QByteArray livePath = QFile::encodeName(live);
    // Another owner and group where the test may give them (it runs as root in CI).
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 1 : ::getuid();
    const gid_t group = root ? 1 : ::getgid();
    QCOMPARE(::chown(livePath.constData(), owner, group), 0);
    QCOMPARE(::chmod(livePath.constData(), 0640), 0);
    const auto sameAccess = [&] {
        struct stat st {};
        return ::stat(livePath.constData(), &st) == 0 && (st.st_mode & 07777) == 0640 && st.st_uid == owner && st.st_gid == group;
    };

    QVERIFY(CompactAccessDatabase(live, true));
    QVERIFY(sameAccess());
    const QString backup = app.file(QStringLiteral("backup.db"));
    QCOMPARE(BackupAccessDatabase(backup), QStringLiteral("0"));
    QCOMPARE(Mode(backup), kPrivate);
    QCOMPARE(CopyAccessDatabase(app.file(QStringLiteral("copy.db"))), QStringLiteral("0"));
    QCOMPARE(Mode(app.file(QStringLiteral("copy.db"))), kPrivate);
    QCOMPARE(RestoreAccessDatabase(backup), QStringLiteral("0"));
    QVERIFY(sameAccess());

    RunExitSequence();
    QVERIFY(sameAccess());
    QCOMPARE(Mode(app.file(QStringLiteral("bak.db"))), kPrivate);
    const QStringList saved = QDir(app.file(QStringLiteral("DBBakUp"))).entryList(QDir::Files);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(Mode(app.file(QStringLiteral("DBBakUp/")) + saved[0]), kPrivate);
    QVERIFY(OpenConnection());
}

// Backups written within one second each get a name of their own; none replaces another.
void TestDatabaseFiles::backupNamesNeverCollide()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    QStringList written;
    for (int i = 0; i < 3; ++i) {
        AddLog(QStringLiteral("exit %1").arg(i));
        written << AutoBakDatabase();
        QVERIFY(!written.last().isEmpty());
    }
    written.removeDuplicates();
    QCOMPARE(written.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(QRegularExpression(QStringLiteral("/DBBakUp/\\d{14}(_\\d+)?\\.db$")).match(written[i]).hasMatch());
        QCOMPARE(LogTextsOf(written[i]).size(), i + 1);
    }
    QCOMPARE(QDir(app.file(QStringLiteral("DBBakUp"))).entryList(QDir::Files).size(), 3);
}

void TestDatabaseFiles::serverDumpAndRestore()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("dumped"));
    const QString dump = app.file(QStringLiteral("DBBak(2024-03-05).bak"));
    QCOMPARE(BackupSqlDatabase(dump, true), QStringLiteral("0"));
    QVERIFY(QFileInfo(dump).size() > 0);
    QCOMPARE(Mode(dump), kPrivate);
    QCOMPARE(BackupSqlDatabase(dump, true), QStringLiteral("0")); // a second run replaces the file

    AddLog(QStringLiteral("after the dump"));
    QCOMPARE(RestoreSqlDatabase(dump, QString(), 1, true), QStringLiteral("0"));
    QVERIFY(gConnected);
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("dumped")});
    QVERIFY(app.ui().shown.empty());
    // Restoring with create set also works where the database is gone.
    const QString live = gServerDbName;
    gServerDbName = live + QStringLiteral("_new");
    QCOMPARE(RestoreSqlDatabase(dump, QString(), 1, false), QStringLiteral("The database does not exist on the server."));
    QCOMPARE(RestoreSqlDatabase(dump, QString(), 1, true), QStringLiteral("0"));
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("dumped")});
    CloseConnection();
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        admin.setHostName(qEnvironmentVariable("VELMORA_TEST_PG_HOST"));
        admin.setPort(qEnvironmentVariableIntValue("VELMORA_TEST_PG_PORT"));
        admin.setUserName(gLoginId);
        admin.setDatabaseName(QStringLiteral("postgres"));
        QVERIFY(admin.open());
        QVERIFY(QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE ") + gServerDbName));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    gServerDbName = live;
    QVERIFY(OpenConnection());
}

void TestDatabaseFiles::serverRestoreFailuresKeepTheDatabase()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("live"));
    const QString notADump = app.file(QStringLiteral("dbconnect.ini"));
    const QString reason = RestoreSqlDatabase(notADump, QString(), 1, true);
    QVERIFY(reason != QLatin1String("0") && !reason.isEmpty());
    QVERIFY(app.ui().shown.empty()); // the reason goes back to the caller, whose message shows it
    QVERIFY(SharedDb().isOpen());
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("live")});
    QVERIFY(BackupSqlDatabase(app.file(QStringLiteral("no/such/folder/x.bak")), true) != QLatin1String("0"));
    QVERIFY(app.ui().shown.empty());
    QVERIFY(!QFile::exists(app.file(QStringLiteral("no/such/folder/x.bak"))));
}

void TestDatabaseFiles::serverRestoreEndsTheProgramsConnections_data()
{
    QTest::addColumn<QString>("copy");  // as in rewritesEndEveryConnection
    for (const char *copy : {"stuck", "store", "eager"})
        QTest::newRow(copy) << QString::fromLatin1(copy);
}

// The server restore ends the program's connection copies as the embedded road does, not by the
// server's force: a store's copy stores its work in hand, closes, and opens again on the restored
// database; none opens while the database is swapped; a copy that does not end leaves the database
// as it is, said.
void TestDatabaseFiles::serverRestoreEndsTheProgramsConnections()
{
    QFETCH(QString, copy);
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("dumped"));
    const QString dump = app.file(QStringLiteral("dump.bak"));
    QCOMPARE(BackupSqlDatabase(dump, true), QStringLiteral("0"));
    const bool stuck = copy == QLatin1String("stuck");
    CopyOnThread thread(stuck ? CopyOnThread::Owner::Stuck
                              : copy == QLatin1String("eager") ? CopyOnThread::Owner::Eager : CopyOnThread::Owner::Store);
    QVERIFY(thread.Write(QStringLiteral("before"), 20));

    const QString result = RestoreSqlDatabase(dump, QString(), 1, true);
    QCOMPARE(result, stuck ? LangText(QStringLiteral("mdlExeSql"), QStringLiteral("InUse")).arg(QStringLiteral("test-copy"))
                           : QStringLiteral("0"));
    if (copy == QLatin1String("eager"))
        QCOMPARE(thread.Refusal(), LangText(QStringLiteral("mdlExeSql"), QStringLiteral("Rewriting")));
    QVERIFY(SharedDb().isOpen());
    // The copy goes on storing, into the database the program now has.
    QVERIFY(thread.Write(QStringLiteral("after"), 3));
    thread.Close();
    QStringList expected{QStringLiteral("dumped")};
    for (int i = 0; stuck && i < 20; ++i)
        expected << QStringLiteral("before");
    for (int i = 0; i < 3; ++i)
        expected << QStringLiteral("after");
    QCOMPARE(LogTexts(), expected);
}

// The log row before a compaction or a restore waits for another client's lock on the log table
// as long as an operator waits (here shortened), not the long command timeout: the "in use" word
// comes while the other still holds the lock, and nothing is written.
void TestDatabaseFiles::rewriteLogRowAnswersWhileLocked()
{
    TESTAPP_FOR_ENGINE(app);
    const bool server = app.engine() == TestApp::Engine::PostgreSQL;
    ExecuteSql(QStringLiteral("delete from Log"));
    SetShortLockWaitMs(1000);
    const auto restoreWait = qScopeGuard([] { SetShortLockWaitMs(0); });
    // The holder lets go of its own after some seconds, so that a wait for it ends too.
    const QString letGo = app.file(QStringLiteral("let-go"));
    QProcess holder;
    const QString holderName = QStringLiteral("log-holder");
    const auto holderQuery = [&] { return QSqlQuery(QSqlDatabase::database(holderName, false)); };
    if (server) {
        QSqlDatabase::cloneDatabase(SharedDb(), holderName).open();
        QVERIFY(holderQuery().exec(QStringLiteral("SET idle_in_transaction_session_timeout = '%1s'").arg(kHeldSeconds)));
        QVERIFY(holderQuery().exec(QStringLiteral("BEGIN")));
        QVERIFY(holderQuery().exec(QStringLiteral("LOCK TABLE Log IN SHARE MODE")));
    } else {
        const QString held = app.file(QStringLiteral("held"));
        holder.start(QStringLiteral("sqlite3"), {CurrentAccessDatabaseFile()});
        QVERIFY(holder.waitForStarted());
        holder.write(QStringLiteral("begin immediate;\ninsert into Log(LogText) values('outside');\n.shell touch '%1'\n.shell sleep %3\n.shell touch '%2'\ncommit;\n")
                         .arg(held, letGo)
                         .arg(kHeldSeconds).toUtf8());
        holder.closeWriteChannel();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(held), 30000);
    }
    const QString said = LogBeforeRewrite(QStringLiteral("rewrite"));
    // The word came while the other still held the lock.
    if (server) {
        QVERIFY(holderQuery().exec(QStringLiteral("ROLLBACK")));
        QSqlDatabase::removeDatabase(holderName);
    } else {
        QVERIFY(!QFile::exists(letGo));
        holder.kill();
        holder.waitForFinished();
    }
    QCOMPARE(said, LangText(QStringLiteral("mdlExeSql"), QStringLiteral("InUse")).arg(server ? gServerDbName : CurrentAccessDatabaseFile()));
    QCOMPARE(LogTexts(), QStringList());
    // Free again, the row is written and the commands wait the long timeout again.
    QCOMPARE(LogBeforeRewrite(QStringLiteral("rewrite")), QStringLiteral("0"));
    QCOMPARE(LogTexts().size(), 1);
}

// A reader that began while a restore had the file out of write-ahead logging: the reopen after
// the restore answers within the operator's wait (here shortened) instead of waiting for the read
// to end, and the program goes on with its database, in its journal until a later open.
void TestDatabaseFiles::reopenAfterARestoreAnswersBesideAReader()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("restored"));
    const QString live = CurrentAccessDatabaseFile();
    SetShortLockWaitMs(1000);
    const auto restoreWait = qScopeGuard([] { SetShortLockWaitMs(0); });
    const QString ended = app.file(QStringLiteral("ended"));
    QProcess reader;
    QVERIFY(StartReaderBesideRestored(reader, app, kHeldSeconds));
    QVERIFY(OpenConnection());
    QVERIFY(!QFile::exists(ended));  // it answered while the read went on
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("restored")});
    // The first write, the reader still reading, waits no longer either: it says the database is
    // in use and writes nothing. So does a write on a copy of the connection (the storing threads').
    app.ui().clear();
    ExecuteSql(QStringLiteral("insert into Log(LogText) values('while read')"));
    QVERIFY(!gLastSqlOk);
    QVERIFY(!QFile::exists(ended));
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY2(app.ui().lastText().contains(LangText(QStringLiteral("mdlExeSql"), QStringLiteral("InUseNothingWritten")).arg(live)),
             qPrintable(app.ui().lastText()));
    {
        const QString copy = QStringLiteral("test-copy");
        QString error;
        QVERIFY2(OpenConnectionCopy(copy, &error), qPrintable(error));
        {
            QSqlQuery q(QSqlDatabase::database(copy, false));
            QVERIFY(!q.exec(QStringLiteral("insert into Log(LogText) values('copy while read')")));
            QVERIFY2(IsLockedOut(q.lastError()), qPrintable(q.lastError().text()));
        }
        CloseConnectionCopy(copy);
    }
    QVERIFY(!QFile::exists(ended));
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("restored")});
    reader.kill();
    reader.waitForFinished();
    // The next open puts the file in write-ahead logging again.
    QVERIFY(OpenConnection());
    QSqlQuery q(SharedDb());
    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
}

void TestDatabaseFiles::batchBesideAReaderSaysInUse_data()
{
    QTest::addColumn<int>("batch");  // in kBatchesBesideAReader
    for (int i = 0; i < int(std::size(kBatchesBesideAReader)); ++i)
        QTest::newRow(kBatchesBesideAReader[i].name) << i;
}

// After a restore beside a reader, a batch write is refused at its commit, the reader still
// reading: it says the database is in use and nothing was written, not the engine's own words.
void TestDatabaseFiles::batchBesideAReaderSaysInUse()
{
    QFETCH(int, batch);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("restored"));
    const QString live = CurrentAccessDatabaseFile();
    SetShortLockWaitMs(1000);
    const auto restoreWait = qScopeGuard([] { SetShortLockWaitMs(0); });
    const QString ended = app.file(QStringLiteral("ended"));
    QProcess reader;
    QVERIFY(StartReaderBesideRestored(reader, app, kHeldSeconds));
    QVERIFY(OpenConnection());
    app.ui().clear();
    const QString said = kBatchesBesideAReader[batch].write(app);
    QVERIFY2(!QFile::exists(ended), qPrintable(said));  // refused while the reader read
    reader.kill();
    reader.waitForFinished();
    QVERIFY2(said.contains(LangText(QStringLiteral("mdlExeSql"), QStringLiteral("InUseNothingWritten")).arg(live)), qPrintable(said));
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("restored")});
}

void TestDatabaseFiles::serverReplaceKeepsOtherWorkstationsOut_data()
{
    QTest::addColumn<int>("road");  // in kReplaceRoads
    for (int i = 0; i < int(std::size(kReplaceRoads)); ++i)
        QTest::newRow(kReplaceRoads[i].name) << i;
}

// Another workstation on the same server stores while the database is replaced: from the start of
// the fill its open connection's store fails and a new connection is refused, so nothing it stores
// is dropped with the old content; once the replacement is done, or has failed, it connects and
// stores into the database the program has.
void TestDatabaseFiles::serverReplaceKeepsOtherWorkstationsOut()
{
    QFETCH(int, road);
    const ReplaceRoad &replace = kReplaceRoads[road];
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("dumped"));
    const QString dump = app.file(QStringLiteral("dump.bak"));
    QCOMPARE(BackupSqlDatabase(dump, true), QStringLiteral("0"));
    AddLog(QStringLiteral("live only"));

    const QString other = QStringLiteral("other-workstation"), anew = QStringLiteral("other-anew");
    QVERIFY(QSqlDatabase::cloneDatabase(SharedDb(), other).open());
    const auto storeOn = [](const QString &connection, const QString &text) {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (!db.isOpen() && !db.open())
            return false;
        QSqlQuery q(db);
        return q.prepare(QStringLiteral("insert into Log(LogText) values(?)")) && (q.addBindValue(text), q.exec());
    };
    bool storedOpen = false, storedAnew = false;
    SetReplaceStepHook([&](ReplaceStep step) {
        if (step != ReplaceStep::FillStart)
            return;
        storedOpen = storeOn(other, QStringLiteral("open during the fill"));
        QSqlDatabase::cloneDatabase(other, anew);
        storedAnew = storeOn(anew, QStringLiteral("anew during the fill"));
        QSqlDatabase::database(anew, false).close();
        QSqlDatabase::removeDatabase(anew);
    });
    const auto cleanup = qScopeGuard([&] {
        SetReplaceStepHook({});
        QSqlDatabase::database(other, false).close();
        QSqlDatabase::removeDatabase(other);
    });

    QCOMPARE(replace.run(dump), replace.answer);
    QVERIFY(SharedDb().isOpen());
    const QStringList after = LogTexts();
    // A store into the content being dropped would be lost: it failed, or it is there still.
    QCOMPARE(after.contains(QStringLiteral("open during the fill")), storedOpen);
    QCOMPARE(after.contains(QStringLiteral("anew during the fill")), storedAnew);
    // Kept out from the start of the fill, whatever became of it.
    QVERIFY(!storedOpen);
    QVERIFY(!storedAnew);
    QCOMPARE(after, replace.logAfter);
    // The workstation is let back in, to the database the program has.
    QSqlDatabase::database(other, false).close();
    QVERIFY(storeOn(other, QStringLiteral("after")));
    QVERIFY(LogTexts().contains(QStringLiteral("after")));
}

void TestDatabaseFiles::serverCompactionWaitsTheShortWaitInAll_data()
{
    // How long other clients hold one table each, in the order the compaction comes to the tables;
    // the short wait is 6 s here. They take their locks before the compaction starts, or in the
    // instant between the compaction's having the first table's lock and its work on that table.
    // "In use" stops the compaction at a table; the tables before it stay compacted, and the text
    // says the work stopped there rather than that the database is as it was.
    QTest::addColumn<QList<double>>("holdSeconds");
    QTest::addColumn<bool>("takenBetween");
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<int>("compactedBefore");  // in use: the tables compacted before the stop
    QTest::newRow("a lock let go within the wait") << QList<double>{2} << false << false << 0;
    QTest::newRow("a lock held past the wait") << QList<double>{20} << false << true << 0;
    QTest::newRow("two locks, each let go within the wait, past it together") << QList<double>{5, 10.5} << false << true << 1;
    QTest::newRow("three locks, let go within the wait in all") << QList<double>{1.5, 3, 4.5} << false << false << 0;
    QTest::newRow("three locks, each let go within the wait, past it together") << QList<double>{3, 5.5, 8.5} << false << true << 2;
    QTest::newRow("a lock taken between a table's wait and its work, let go within the wait") << QList<double>{2} << true << false << 0;
    QTest::newRow("two locks, the first taken between its wait and its work, past the wait together")
        << QList<double>{4, 8} << true << true << 1;
}

// The server compaction waits for other clients' locks the operator's short wait in all, however
// many tables they hold one after another, and whenever they took them; the connection keeps its
// own lock and statement limits after.
// The holders let go at the server's own times, counted from the compaction's first wait, so the
// outcome does not hang on this machine's speed: each lock is let go within the wait after the
// compaction comes to it.
void TestDatabaseFiles::serverCompactionWaitsTheShortWaitInAll()
{
    QFETCH(QList<double>, holdSeconds);
    QFETCH(bool, takenBetween);
    QFETCH(bool, inUse);
    QFETCH(int, compactedBefore);
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QString psql = FindPgTool(QStringLiteral("psql"));
    if (psql.isEmpty())
        QSKIP("psql not installed");
    SetShortLockWaitMs(6000);
    const auto restoreWait = qScopeGuard([] { SetShortLockWaitMs(0); });
    QSqlQuery q(SharedDb());
    QVERIFY(q.exec(QStringLiteral("SET lock_timeout = '45s'")));
    const QStringList limits = ServerLimits();
    // The compaction takes the database's own tables first, by name.
    QStringList tables;
    QVERIFY(q.exec(QStringLiteral("select relname from pg_class where relnamespace='public'::regnamespace and relkind='r' order by relname")));
    while (q.next() && tables.size() < holdSeconds.size())
        tables << q.value(0).toString();
    QCOMPARE(tables.size(), holdSeconds.size());

    // Each holder counts its seconds from the moment the compaction waits for the first table, as
    // the server sees it: how long this machine took to start the holders and the compaction
    // changes none of the waits.
    const QString holderName = QStringLiteral("velmora-lock-holder");
    const auto held = [&q](const QString &table) {
        q.prepare(QStringLiteral("select 1 from pg_locks l join pg_class c on c.oid=l.relation "
                                 "where c.relname=? and l.mode='ShareLock' and l.granted"));
        q.addBindValue(table);
        const bool found = q.exec() && q.next();
        q.finish();
        return found;
    };
    std::vector<std::unique_ptr<QProcess>> holders;
    const auto endHolders = qScopeGuard([&] {
        SetCompactTableStartHook({});
        QSqlQuery(SharedDb()).exec(
            QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where application_name='%1'").arg(holderName));
        for (auto &holder : holders)
            holder->waitForFinished(30000);
    });
    // True once every holder holds its table.
    const auto startHolders = [&] {
        for (int i = int(tables.size()) - 1; i >= 0; --i) {
            auto holder = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PGAPPNAME"), holderName);
            holder->setProcessEnvironment(env);
            holder->start(psql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), qEnvironmentVariable("VELMORA_TEST_PG_HOST"),
                                 QStringLiteral("-p"), qEnvironmentVariable("VELMORA_TEST_PG_PORT"), QStringLiteral("-U"), gLoginId,
                                 QStringLiteral("-d"), gServerDbName, QStringLiteral("-c"),
                                 QStringLiteral("BEGIN; LOCK TABLE %1 IN SHARE MODE; DO $$BEGIN WHILE NOT EXISTS (SELECT 1 FROM pg_locks l "
                                                "JOIN pg_class c ON c.oid=l.relation WHERE c.relname='%2' AND NOT l.granted) LOOP "
                                                "PERFORM pg_sleep(0.01); END LOOP; END$$; SELECT pg_sleep(%3); COMMIT;")
                                     .arg(tables[i], tables.first())
                                     .arg(holdSeconds[i])});
            const bool started = holder->waitForStarted();
            holders.push_back(std::move(holder));
            QDeadlineTimer guard(60000);
            while (started && !held(tables[i]) && !guard.hasExpired())
                QThread::msleep(10);
            if (!started || !held(tables[i]))
                return false;
        }
        return true;
    };
    std::optional<bool> holding;
    if (takenBetween)
        SetCompactTableStartHook([&](const QString &) {
            if (!holding)
                holding = startHolders();
        });
    else
        holding = startHolders();
    QVERIFY(!holding || *holding);

    TablesCompacted came;
    const QString said = CompactSqlDatabase(&came);
    QCOMPARE(holding, std::optional<bool>(true));
    const QString inUseText = LangText(QStringLiteral("mdlExeSql"), compactedBefore > 0 ? QStringLiteral("InUseCompactingStopped") : QStringLiteral("InUse"));
    QCOMPARE(said, inUse ? inUseText.arg(gServerDbName) : QStringLiteral("0"));
    QVERIFY(came.of > int(tables.size()));
    QCOMPARE(came.done, inUse ? compactedBefore : came.of);
    QCOMPARE(ServerLimits(), limits);
}

// A server compaction whose work outlasts the short wait (here 1 s; the work takes 2.5 s or more
// on any machine), with no other client's lock to wait for, runs to its end: it says so, the dead
// rows' pages are gone, and the connection keeps its own limits after.
void TestDatabaseFiles::serverCompactionWorkOutlastsTheShortWait()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    SlowCompaction slow;
    QVERIFY2(slow.ok(), qPrintable(slow.error()));
    SetShortLockWaitMs(1000);
    const auto restoreWait = qScopeGuard([] { SetShortLockWaitMs(0); });
    const QStringList limits = ServerLimits();

    QCOMPARE(CompactSqlDatabase(), QStringLiteral("0"));
    QCOMPARE(slow.Pages(), 0);
    QCOMPARE(ServerLimits(), limits);
}

void TestDatabaseFiles::rewritesWaitOnlyTheShortWait_data()
{
    QTest::addColumn<QString>("rewrite");
    QTest::addColumn<QString>("hold");  // what the other process runs before it sleeps with the file held
    QTest::newRow("compaction beside a writer") << "compaction" << "begin immediate;\ninsert into Log(LogText) values('outside');";
    QTest::newRow("copy beside a process holding the whole file")
        << "copy" << "pragma locking_mode=exclusive;\nbegin exclusive;\ninsert into Log(LogText) values('outside');";
}

// The rewrites' own connections to the file wait for another process's lock as long as an operator
// waits (here shortened), not the long command timeout: they answer while it still holds the file,
// and leave everything as it was.
void TestDatabaseFiles::rewritesWaitOnlyTheShortWait()
{
    QFETCH(QString, rewrite);
    QFETCH(QString, hold);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("kept"));
    const QString live = CurrentAccessDatabaseFile(), copy = app.file(QStringLiteral("copy.db"));
    // A process that holds the whole file waits for none of the program's connections.
    CloseConnection();
    SetShortLockWaitMs(1000);
    const auto restoreWait = qScopeGuard([] { SetShortLockWaitMs(0); });
    const QString held = app.file(QStringLiteral("held")), letGo = app.file(QStringLiteral("let-go"));
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {live});
    QVERIFY(holder.waitForStarted());
    holder.write(QStringLiteral("%1\n.shell touch '%2'\n.shell sleep %4\n.shell touch '%3'\nrollback;\n").arg(hold, held, letGo).arg(kHeldSeconds).toUtf8());
    holder.closeWriteChannel();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(held), 30000);
    QString why;
    if (rewrite == QLatin1String("compaction")) {
        QVERIFY(!CompactAccessDatabase(live, true, &why));
        QCOMPARE(why, LangText(QStringLiteral("mdlExeSql"), QStringLiteral("InUse")).arg(live));
    } else {
        why = CopyAccessDatabase(copy);
        QVERIFY(why != QLatin1String("0"));
        QVERIFY(!QFileInfo::exists(copy));
    }
    QVERIFY2(!QFile::exists(letGo), qPrintable(why));  // the answer came while the other held the file
    holder.kill();
    holder.waitForFinished();
    QVERIFY(OpenConnection());
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("kept")});
}

void TestDatabaseFiles::serverRestoreRefusesAnotherDatabase_data()
{
    QTest::addColumn<QString>("kind");    // "foreign": another program's database with a Version table;
                                          // "partial": ours less one table
    QTest::addColumn<QString>("lacking"); // a table the refusal names
    QTest::newRow("another database") << "foreign" << "SysInfo";
    QTest::newRow("ours less one table") << "partial" << "Users";
}

// A dump of another database is refused before anything is swapped: ours stays, with its data.
void TestDatabaseFiles::serverRestoreRefusesAnotherDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, lacking);
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("ours"));
    const QString live = gServerDbName;
    const QString other = live + QStringLiteral("_other");
    QVERIFY(OnServer({QStringLiteral("DROP DATABASE IF EXISTS ") + other}));
    if (kind == QLatin1String("foreign")) {
        QVERIFY(OnServer({QStringLiteral("CREATE DATABASE ") + other}));
        QVERIFY(OnServer({QStringLiteral("create table Version (id integer, VersionNo varchar(10), PublishDate varchar(10))"),
                          QStringLiteral("insert into Version values(2,'V4.1','2026-12-14')"),
                          QStringLiteral("create table Log (iLogId integer, LogText varchar(255))")},
                         other));
    } else {
        QCOMPARE(BuildServerDatabase(CurrentServerLogin(), other), QStringLiteral("0"));
        QVERIFY(OnServer({QStringLiteral("drop table ") + lacking}, other));
    }
    const QString dump = app.file(QStringLiteral("other.bak"));
    gServerDbName = other;
    const QString dumped = BackupSqlDatabase(dump, true);
    gServerDbName = live;
    QVERIFY(OnServer({QStringLiteral("DROP DATABASE ") + other}));
    QCOMPARE(dumped, QStringLiteral("0"));
    app.ui().clear();

    // pg_restore is watched: the refused dump is only listed, never restored anywhere.
    const QString real = FindPgTool(QStringLiteral("pg_restore"));
    QVERIFY(!real.isEmpty());
    const QString watch = app.file(QStringLiteral("watch"));
    const QString calls = app.file(QStringLiteral("pg_restore.calls"));
    QVERIFY(QDir().mkpath(watch));
    QFile script(watch + QStringLiteral("/pg_restore"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"$*\" >> '%1'\nexec '%2' \"$@\"\n").arg(calls, real).toUtf8());
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(watch) + ':' + path);
    const QString result = RestoreSqlDatabase(dump, QString(), 1, true);
    qputenv("PATH", path);
    QVERIFY2(result.startsWith(LangText(QStringLiteral("mdlExeSql"), QStringLiteral("NotDatabase")) + QStringLiteral(": ") + dump),
             qPrintable(result));
    QVERIFY2(result.contains(lacking), qPrintable(result));
    QFile called(calls);
    QVERIFY(called.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(called.readAll()).trimmed(), QStringLiteral("--list ") + dump);
    QVERIFY(app.ui().shown.empty()); // the restore window shows the reason
    QVERIFY(SharedDb().isOpen());
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("ours")});
    bool exists = true;
    QString error;
    for (const char *side : {"_restore", "_previous"}) {
        QVERIFY(ServerDatabaseExists(CurrentServerLogin(), live + QLatin1String(side), &exists, &error));
        QVERIFY2(!exists, side);
    }
}

void TestDatabaseFiles::deleteMonthData()
{
    TESTAPP_FOR_ENGINE(app);
    const bool server = app.engine() == TestApp::Engine::PostgreSQL;
    const QString stamp = server ? QStringLiteral("timestamp(0)") : QStringLiteral("datetime");
    for (const QString &sql : {QStringLiteral("create table Regleave (cId varchar(20), begin_time %1)").arg(stamp),
                               QStringLiteral("create table TimeRecords (card_id varchar(10), sign_time %1)").arg(stamp),
                               QStringLiteral("create table WorkReportMonth (ym varchar(7))"),
                               QStringLiteral("create table PatrolReportDetail (YMD varchar(10))"),
                               QStringLiteral("create table MeetingSign (vSignTime varchar(19))"),
                               QStringLiteral("create table MJ_MacRecord (cCardNo varchar(10), dTime %1)").arg(stamp)}) {
        // The record table of the schema makes way for the small one of this test.
        ExecuteSql(QStringLiteral("drop table if exists ") + sql.section(QLatin1Char(' '), 2, 2));
        QVERIFY(ExecuteSql(sql).IsOpen());
    }
    // The next month's 1st also as a date alone: the embedded engine holds it as the shorter text.
    for (const QVariant &t : {QVariant(QDateTime(QDate(2024, 3, 1), QTime(0, 0))), QVariant(QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59))),
                              QVariant(QDateTime(QDate(2024, 4, 1), QTime(0, 0))), QVariant(QDateTime(QDate(2023, 3, 15), QTime(12, 0))),
                              QVariant(QDate(2024, 4, 1))}) {
        ExecuteSql(QStringLiteral("insert into Regleave(cId,begin_time) values('x',?)"), QVariantList{t});
        ExecuteSql(QStringLiteral("insert into TimeRecords(card_id,sign_time) values('x',?)"), QVariantList{t});
        ExecuteSql(QStringLiteral("insert into MJ_MacRecord(cCardNo,dTime) values('x',?)"), QVariantList{t});
        ExecuteSql(QStringLiteral("insert into MeetingSign(vSignTime) values(?)"), QVariantList{t});
    }
    for (const char *ym : {"2024-3", "2024-03", "2024-4"})
        ExecuteSql(QStringLiteral("insert into WorkReportMonth(ym) values(?)"), QVariantList{QString::fromLatin1(ym)});
    for (const char *d : {"2024-03-05", "2024-03-31", "2024-04-01"})
        ExecuteSql(QStringLiteral("insert into PatrolReportDetail(YMD) values(?)"), QVariantList{QString::fromLatin1(d)});

    std::array<bool, 12> kinds{};
    QVERIFY(DeleteMonthData(QDate(2024, 3, 20), kinds, false, nullptr)); // nothing chosen, nothing deleted
    QCOMPARE(Count(QStringLiteral("TimeRecords")), 5);

    kinds[0] = kinds[3] = kinds[10] = true;
    ExecuteSql(QStringLiteral("drop table MealDetail"));
    kinds[6] = true; // a table this database does not have
    QVERIFY(DeleteMonthData(QDate(2024, 3, 20), kinds, false, nullptr));
    QCOMPARE(Count(QStringLiteral("Regleave")), 3);
    QCOMPARE(Count(QStringLiteral("TimeRecords")), 3);
    QCOMPARE(Count(QStringLiteral("WorkReportMonth")), 2);   // "2024-3" only
    QCOMPARE(Count(QStringLiteral("PatrolReportDetail")), 1);
    QCOMPARE(Count(QStringLiteral("MeetingSign")), 5);      // not chosen
    QCOMPARE(Count(QStringLiteral("MJ_MacRecord")), 5);     // records kept

    std::array<bool, 12> meeting{};
    meeting[9] = true;
    QVERIFY(DeleteMonthData(QDate(2024, 3, 1), meeting, true, nullptr));
    QCOMPARE(Count(QStringLiteral("MeetingSign")), 3);
    QCOMPARE(Count(QStringLiteral("MJ_MacRecord")), 3);
    QVERIFY(app.ui().shown.empty());
}

void TestDatabaseFiles::deleteMonthDataIsAllOrNothing()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // The schema's own SignCard makes way for a small one of the month column.
    ExecuteSql(QStringLiteral("drop table if exists SignCard"));
    ExecuteSql(QStringLiteral("create table SignCard (cId varchar(20), sign_time datetime)"));
    ExecuteSql(QStringLiteral("drop table MealTotal"));
    ExecuteSql(QStringLiteral("create table MealTotal (YM varchar(7))"));
    ExecuteSql(QStringLiteral("insert into SignCard values('a','2024-03-05 08:00:00')"));
    ExecuteSql(QStringLiteral("insert into MealTotal values('2024-3')"));
    QSqlQuery(SharedDb()).exec(QStringLiteral("create trigger keep before delete on MealTotal begin select raise(abort,'kept'); end"));
    std::array<bool, 12> kinds{};
    kinds[1] = kinds[7] = true;
    QString failure;
    QVERIFY(!DeleteMonthData(QDate(2024, 3, 1), kinds, false, &failure));
    QCOMPARE(Count(QStringLiteral("SignCard")), 1);
    // The reason comes back for the window's own message; nothing is shown here.
    QVERIFY2(failure.contains(QLatin1String("kept")), qPrintable(failure));
    QVERIFY(app.ui().shown.empty());
}

void TestDatabaseFiles::deleteMonthDataClearsMeals()
{
    TESTAPP_FOR_ENGINE(app);
    for (const QDateTime &t : {QDateTime(QDate(2024, 3, 1), QTime(0, 0)), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)),
                               QDateTime(QDate(2024, 4, 1), QTime(0, 0)), QDateTime(QDate(2024, 2, 29), QTime(23, 0))})
        ExecuteSql(QStringLiteral("insert into MealDetail values('1',?,2,1,'M0001')"), QVariantList{t});
    for (const char *ym : {"2024-3", "2024-03", "2024-4"}) {
        ExecuteSql(QStringLiteral("insert into MealTotal(vEmp_id,YM) values('1',?)"), QVariantList{QString::fromLatin1(ym)});
        ExecuteSql(QStringLiteral("insert into MealPlaceTotal(cMacId,cReaderId,YM) values('M0001',1,?)"),
                   QVariantList{QString::fromLatin1(ym)});
    }
    std::array<bool, 12> kinds{};
    kinds[6] = kinds[7] = kinds[8] = true;
    QVERIFY(DeleteMonthData(QDate(2024, 3, 9), kinds, false, nullptr));
    QCOMPARE(Count(QStringLiteral("MealDetail")), 2);
    QCOMPARE(Count(QStringLiteral("MealTotal")), 2);      // "2024-03" is another month text
    QCOMPARE(Count(QStringLiteral("MealPlaceTotal")), 2);
    QVERIFY(app.ui().shown.empty());
}

void TestDatabaseFiles::restoreChecksColumns_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("kind"); // "names": our tables by name, one column each; "older": a backup of an older version
    for (int engine : {0, 1})
        for (const char *kind : {"names", "older"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(engine ? "server dump" : "embedded file", kind))) << engine << QString(kind);
}

// A source is ours only when its tables hold the columns every version has: one of our table
// names alone is refused and nothing changes; a backup of an older version is restored.
void TestDatabaseFiles::restoreChecksColumns()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, kind);
    const bool server = engineRow == int(TestApp::Engine::PostgreSQL);
    AddLog(QStringLiteral("ours"));
    const QStringList statements = kind == QLatin1String("names") ? TablesByNameOnly() : OlderVersion();
    QVERIFY(!statements.isEmpty());
    QString source, result;
    if (server) {
        const QString live = gServerDbName, other = live + QStringLiteral("_source");
        QVERIFY(OnServer({QStringLiteral("DROP DATABASE IF EXISTS ") + other}));
        if (kind == QLatin1String("names"))
            QVERIFY(OnServer({QStringLiteral("CREATE DATABASE ") + other}));
        else
            QCOMPARE(BuildServerDatabase(CurrentServerLogin(), other), QStringLiteral("0"));
        QVERIFY(OnServer(statements, other));
        source = app.file(QStringLiteral("source.bak"));
        gServerDbName = other;
        const QString dumped = BackupSqlDatabase(source, true);
        gServerDbName = live;
        QVERIFY(OnServer({QStringLiteral("DROP DATABASE ") + other}));
        QCOMPARE(dumped, QStringLiteral("0"));
        result = RestoreSqlDatabase(source, QString(), 1, true);
    } else {
        source = app.file(QStringLiteral("source.db"));
        if (kind == QLatin1String("older"))
            QCOMPARE(CopyAccessDatabase(source), QStringLiteral("0"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("source"));
            db.setDatabaseName(source);
            QVERIFY(db.open());
            for (const QString &sql : statements) {
                QSqlQuery q(db);
                QVERIFY2(q.exec(sql), qPrintable(sql));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("source"));
        result = RestoreAccessDatabase(source);
    }
    QVERIFY(app.ui().shown.empty()); // the restore window shows the outcome
    if (kind == QLatin1String("older")) {
        QCOMPARE(result, QStringLiteral("0"));
        QCOMPARE(LogTexts(), QStringList{QStringLiteral("older")});
        // The restored database has the current shape at once, on either engine, restarted or not:
        // upgraded, its columns migrated, and the card check works on it.
        QCOMPARE(CheckDatabaseVersion(), VersionState::Current);
        QVERIFY(ColumnExists(QStringLiteral("Employee"), QStringLiteral("vCardNoH")));
        QVERIFY(ColumnExists(QStringLiteral("CardTempManage"), QStringLiteral("vCardNoH")));
        QCOMPARE(CardTakenBy(QStringLiteral("0000000001"), QStringLiteral("00000001")), CardHolderKind::None);
        QVERIFY(app.ui().shown.empty());
        return;
    }
    QVERIFY2(result.startsWith(LangText(QStringLiteral("mdlExeSql"), QStringLiteral("NotDatabase")) + QStringLiteral(": ") + source),
             qPrintable(result));
    QVERIFY2(result.contains(QStringLiteral("Version.VersionNo")), qPrintable(result));
    QVERIFY(SharedDb().isOpen());
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("ours")});
    if (server) {
        bool exists = true;
        QString error;
        for (const char *side : {"_restore", "_previous"}) {
            QVERIFY(ServerDatabaseExists(CurrentServerLogin(), gServerDbName + QLatin1String(side), &exists, &error));
            QVERIFY2(!exists, side);
        }
    }
}

void TestDatabaseFiles::killedRestoreLeavesNoCopy_data()
{
    QTest::addColumn<QString>("point");  // a file whose appearance (past a size) marks the moment
    QTest::newRow("while the restored content is copied beside the file") << "Database/English/MJDataBase.db.restore.part";
    QTest::newRow("while the live file is written") << "Database/English/MJDataBase.db-journal>8388608";
}

// A restore of an older backup killed half-way: the next start leaves no copy of the database
// beside the file, says nothing, and the file is whole with either its own rows or the backup's.
void TestDatabaseFiles::killedRestoreLeavesNoCopy()
{
    QFETCH(QString, point);
    const qint64 grownPast = point.section(QLatin1Char('>'), 1).toLongLong();
    point = point.section(QLatin1Char('>'), 0, 0);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    FillLog(40000, QString(900, QLatin1Char('b')));
    const QString backup = app.file(QStringLiteral("backup.db"));
    QCOMPARE(CopyAccessDatabase(backup), QStringLiteral("0"));
    // An older version, with its rows: the restore copies it, upgrades it, and writes it in.
    QStringList older = OlderVersion();
    older.removeAll(QStringLiteral("delete from Log"));
    older.erase(std::remove_if(older.begin(), older.end(), [](const QString &sql) { return sql.contains(QLatin1String("'older'")); }), older.end());
    QVERIFY(Rewritten(backup, older));
    ExecuteSql(QStringLiteral("delete from Log"));
    FillLog(40000, QString(900, QLatin1Char('x')));
    const QString live = CurrentAccessDatabaseFile();
    CloseConnection();

    QProcess child;
    child.start(TestApp::ThisTestProgram(), {kRestoreChild, app.path(), backup});
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForReadyRead(30000));
    const QFileInfo mark(app.file(point));
    bool hit = false;
    while (!hit && child.state() == QProcess::Running) {
        hit = mark.dir().exists(mark.fileName()) && QFileInfo(mark.absoluteFilePath()).size() > grownPast;
        if (!hit)
            QThread::usleep(100);
    }
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(30000));
    QVERIFY2(hit, "the child ended before the point was reached");

    app.ui().clear();
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QVERIFY2(app.ui().shown.empty(), qPrintable(app.ui().lastText()));
    CloseConnection();
    QCOMPARE(CopiesBesideTheDatabase(), QStringList());
    const FileState state = StateOf(live);
    QCOMPARE(state.integrity, QStringLiteral("ok"));
    // All of one content: its own rows, or the backup's.
    QCOMPARE(state.entries.size(), 1);
    QCOMPARE(state.entries.first(), 40000);
    QVERIFY(OpenConnection());
}

// The restored content cannot be written beside the file (files may grow no further, as on a full
// disk): the restore says why, and the live file and its folder are as they were.
void TestDatabaseFiles::failedSideCopyNamesItsReason()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("backed up"));
    FillLog(8000, QString(900, QLatin1Char('b')));
    const QString backup = app.file(QStringLiteral("backup.db"));
    QCOMPARE(BackupAccessDatabase(backup), QStringLiteral("0"));
    ExecuteSql(QStringLiteral("delete from Log"));
    AddLog(QStringLiteral("live"));
    struct rlimit was {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = was;
    small.rlim_cur = 1 << 20;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString result = RestoreAccessDatabase(backup);
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    QVERIFY(result != QLatin1String("0"));
    QVERIFY2(result.contains(QLatin1String("disk")) || result.contains(QLatin1String("large")), qPrintable(result));
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("live")});
    QCOMPARE(CopiesBesideTheDatabase(), QStringList());
}

void TestDatabaseFiles::failedRestoreChangesNothing_data()
{
    QTest::addColumn<QStringList>("statements");  // what makes the backup fail
    QTest::addColumn<QString>("reason");           // in the result
    QTest::newRow("older version, its upgrade fails") << OlderRefusingUpgrade() << "upgrade refused";
    // An employee whose card number the migration rewrites, and a table that refuses the rewrite.
    QTest::newRow("older columns, their migration fails")
        << (OlderVersion().mid(0, OlderVersion().size() - 1)
            << QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo) values('E1','One','0000012345')")
            << QStringLiteral("create trigger refuse_migration before update on Employee begin select raise(abort, 'migration refused'); end"))
        << "migration refused";
    QTest::newRow("a version this program does not know") << QStringList{QStringLiteral("update Version set VersionNo='V9.9'")}
                                                           << LangText(QStringLiteral("mdlExeSql"), QStringLiteral("RestoreVersionUnknown"));
}

// A backup that cannot be brought to the current shape is refused with the reason, shown nowhere
// here (the restore window shows it once): the live file is as it was, and nothing is left beside it.
void TestDatabaseFiles::failedRestoreChangesNothing()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, reason);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QString backup = app.file(QStringLiteral("backup.db"));
    QCOMPARE(CopyAccessDatabase(backup), QStringLiteral("0"));
    QVERIFY(Rewritten(backup, statements));
    AddLog(QStringLiteral("live"));
    const QString result = RestoreAccessDatabase(backup);
    QVERIFY2(result != QLatin1String("0") && result.contains(reason), qPrintable(result));
    QVERIFY(app.ui().shown.empty());
    QVERIFY(SharedDb().isOpen());
    QCOMPARE(LogTexts(), QStringList{QStringLiteral("live")});
    QCOMPARE(CheckDatabaseVersion(), VersionState::Current);
    QCOMPARE(CopiesBesideTheDatabase(), QStringList());
}

// Another process holds the live file open through a restore and writes after it: the restore
// writes where the file lies, so that process writes on into the restored content and loses no row.
void TestDatabaseFiles::restoreWritesWhereTheFileLies()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("backed up"));
    const QString backup = app.file(QStringLiteral("backup.db"));
    QCOMPARE(BackupAccessDatabase(backup), QStringLiteral("0"));
    AddLog(QStringLiteral("replaced"));
    const QString live = CurrentAccessDatabaseFile();
    CloseConnection();
    // In its rollback journal, so that the other process may keep it open while it is restored.
    QVERIFY(Rewritten(live, {QStringLiteral("PRAGMA journal_mode=DELETE")}));
    OutsideWriter writer(live, OutsideWriter::Kind::OneProcess, app.file(QStringLiteral("stop")));
    QVERIFY(writer.WaitFor(5));
    QCOMPARE(RestoreAccessDatabase(backup), QStringLiteral("0"));
    const int replacedUpTo = writer.Stored().last() + 1;  // the row in flight may have gone before
    QVERIFY(writer.WaitFor(5));
    writer.Stop();
    CloseConnection();
    const FileState state = StateOf(live);
    QCOMPARE(state.integrity, QStringLiteral("ok"));
    QCOMPARE(state.entries.value(QStringLiteral("backed up")), 1);
    QCOMPARE(state.entries.value(QStringLiteral("replaced")), 0);
    int after = 0;
    for (int n : writer.Stored()) {
        if (n <= replacedUpTo)
            continue;
        QVERIFY2(state.entries.value(QStringLiteral("w%1").arg(n)) == 1, qPrintable(QStringLiteral("row w%1 lost").arg(n)));
        ++after;
    }
    QVERIFY(after >= 4);
}

// The exit copies a compact file byte for byte while another connection updates a row near its
// start and one at its end in one transaction, committed (or tried) when half the file is copied:
// every bak.db holds both rows of one moment, never halves of two (which would read whole all
// the same).
void TestDatabaseFiles::exitCopyIsOneMoment()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddLog(QStringLiteral("000000"));
    FillLog(60000, QString(900, QLatin1Char('x')));
    AddLog(QStringLiteral("000000"));
    const QString live = CurrentAccessDatabaseFile(), bak = app.file(QStringLiteral("bak.db"));
    CloseConnection();
    QVERIFY(Rewritten(live, {QStringLiteral("PRAGMA journal_mode=DELETE")}));
    const QString ends = QStringLiteral("select LogText from Log where iLogId in ((select min(iLogId) from Log), (select max(iLogId) from Log))");
    // Both rows take the same number, six digits wide, so that they stay on their pages. The
    // writer does not wait for a lock: a copy that holds the file refuses its commit at once.
    int tries = 0;
    SetPlainCopyHalfwayHook([&] {
        ++tries;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("halfway"));
            db.setDatabaseName(live);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            if (db.open() && db.transaction()) {
                QSqlQuery q(db);
                bool ok = true;
                for (const char *end : {"min", "max"}) {
                    ok = ok && q.prepare(QStringLiteral("update Log set LogText=? where iLogId=(select %1(iLogId) from Log)").arg(QLatin1String(end)));
                    q.addBindValue(QStringLiteral("%1").arg(tries, 6, 10, QLatin1Char('0')));
                    ok = ok && q.exec();
                }
                q = QSqlQuery();
                if (!ok || !db.commit())
                    db.rollback();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("halfway"));
    });
    const auto noHook = qScopeGuard([] { SetPlainCopyHalfwayHook({}); });
    for (int round = 1; round <= 2; ++round) {
        QVERIFY(RunExitSequence());
        QCOMPARE(tries, round);
        QStringList found;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bak"));
            db.setDatabaseName(bak);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(ends));
            while (q.next())
                found << q.value(0).toString();
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bak"));
        QCOMPARE(found.size(), 2);
        QVERIFY2(found[0] == found[1], qPrintable(found.join(QStringLiteral(" / "))));
    }
    QVERIFY(OpenConnection());
}

// A rewrite cut short leaves its journal beside a file half written: the start rolls it back
// before it checks the file, finds it sound, says nothing, and the file holds what it held before
// that rewrite.
void TestDatabaseFiles::startRollsBackACutShortRewrite()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    FillLog(20000, QString(300, QLatin1Char('x')));
    const QString live = CurrentAccessDatabaseFile();
    CloseConnection();
    QVERIFY(Rewritten(live, {QStringLiteral("PRAGMA journal_mode=DELETE")}));
    // The file and its journal as a rewrite leaves them when the program stops in its middle: the
    // journal on the disk, pages of the file already written over from a cache too small to hold them.
    const QString cutFile = app.file(QStringLiteral("cut.db")), cutJournal = app.file(QStringLiteral("cut.db-journal"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rewrite"));
        db.setDatabaseName(live);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("PRAGMA cache_size=10")));
        QVERIFY(q.exec(QStringLiteral("begin")));
        QVERIFY(q.exec(QStringLiteral("update Log set LogText=substr(LogText,1,100)")));
        QVERIFY(QFile::exists(live + QStringLiteral("-journal")));
        QVERIFY(QFile::copy(live, cutFile) && QFile::copy(live + QStringLiteral("-journal"), cutJournal));
        QVERIFY(q.exec(QStringLiteral("rollback")));
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rewrite"));
    QVERIFY(BytesOf(cutFile) != BytesOf(live));  // the file itself was written
    QVERIFY(QFile::remove(live) && QFile::rename(cutFile, live) && QFile::rename(cutJournal, live + QStringLiteral("-journal")));

    app.ui().clear();
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QVERIFY(app.ui().shown.empty());
    CloseConnection();
    const FileState state = StateOf(live);
    QCOMPARE(state.integrity, QStringLiteral("ok"));
    QCOMPARE(state.entries.value(QString(300, QLatin1Char('x'))), 20000);
    QVERIFY(OpenConnection());
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == kExitChild || app.arguments().value(1) == kRestoreChild)
        return RunRewriteChild(app.arguments());
    QTEST_SET_MAIN_SOURCE_PATH
    TestDatabaseFiles test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_databasefiles.moc"
