// The data layer on both engines: statements and recordsets, the "#" rule, quiet failures,
// bound values, batches, and rows written back through recordsets; on the server, a connection
// another workstation's restore ends.
#include "HeldEndProxy.h"
#include "ServerAdmin.h"
#include "TestApp.h"

#include "core/BulkWriter.h"
#include "core/ConnectionKeeper.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/PageCacheScope.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <cerrno>

#include <QtTest>

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void classification_data();
    void classification();
    void statementsAndQueries_data() { TestApp::AddEngineRows(); }
    void statementsAndQueries();
    void failureIsReportedUnlessQuiet_data() { TestApp::AddEngineRows(); }
    void failureIsReportedUnlessQuiet();
    void valuesAreBoundNotSpliced_data() { TestApp::AddEngineRows(); }
    void valuesAreBoundNotSpliced();
    void hashRuleOnlyForServerKind();
    void batchIsAllOrNothing_data() { TestApp::AddEngineRows(); }
    void batchIsAllOrNothing();
    void connectionEndedByRestoreSaysSo_data();
    void connectionEndedByRestoreSaysSo();
    void pageCacheScopeGivesTheSizeBack();
    void recordsetReadsAndMoves_data() { TestApp::AddEngineRows(); }
    void recordsetReadsAndMoves();
    void recordsetWritesBack_data() { TestApp::AddEngineRows(); }
    void recordsetWritesBack();
    void recordsetWithoutKeyAndJoins_data() { TestApp::AddEngineRows(); }
    void recordsetWithoutKeyAndJoins();
    void dialectDateParts_data() { TestApp::AddEngineRows(); }
    void dialectDateParts();
    void errorReportLayout();
    void masterConnectionTest();
};

void TestDatabase::classification_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("executeOnly");
    QTest::newRow("insert") << "insert into Log(LogText) values('x')" << true;
    QTest::newRow("lower delete") << "delete from Log" << true;
    QTest::newRow("update") << "UPDATE Log set LogText=''" << true;
    QTest::newRow("alter") << "alter table Log add x int" << true;
    QTest::newRow("leading blank") << " select * from Log" << true;
    QTest::newRow("select") << "select * from Log" << false;
    QTest::newRow("drop") << "drop table Log" << false;
    QTest::newRow("create") << "create table t(a int)" << false;
    QTest::newRow("fragment of a listed word") << "DATE x" << true;
    QTest::newRow("no blank at all") << "select" << false;
}

void TestDatabase::classification()
{
    QFETCH(QString, sql);
    QFETCH(bool, executeOnly);
    QCOMPARE(IsExecuteOnlyStatement(sql), executeOnly);
}

void TestDatabase::statementsAndQueries()
{
    TESTAPP_FOR_ENGINE(app);
    Recordset none = ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values('a','2024-03-05 14:03:07')"));
    QVERIFY(gLastSqlOk);
    QVERIFY(none.IsOpen());
    QCOMPARE(none.RecordCount(), 0);

    Recordset rs = ExecuteSql(QStringLiteral("select LogText, dTime from Log  "));
    QVERIFY(gLastSqlOk);
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.Text(QStringLiteral("logtext")), QStringLiteral("a"));
    QCOMPARE(rs.Text(1), QStringLiteral("2024-03-05 14:03:07"));

    // A max() over no rows is one row holding null.
    Recordset max = ExecuteSql(QStringLiteral("select max(iLogId) from Log where LogText='none'"));
    QCOMPARE(max.RecordCount(), 1);
    QVERIFY(max.Value(0).isNull());
    QCOMPARE(max.Text(0), QString());

    // Statements that give no rows through the query road leave an open, empty recordset.
    Recordset created = ExecuteSql(QStringLiteral("create table Scratch (a integer)"));
    QVERIFY(gLastSqlOk);
    QVERIFY(created.IsOpen());
    QVERIFY(created.Eof());
    ExecuteSql(QStringLiteral("drop table Scratch"));
    QVERIFY(gLastSqlOk);
    QVERIFY(app.ui().shown.empty());
}

void TestDatabase::failureIsReportedUnlessQuiet()
{
    TESTAPP_FOR_ENGINE(app);
    Recordset rs = ExecuteSql(QStringLiteral("select * from NoSuchTable"));
    QVERIFY(!gLastSqlOk);
    QVERIFY(!rs.IsOpen());
    QCOMPARE(int(app.ui().shown.size()), 1);
    const Ui::Message &m = app.ui().shown.back();
    QCOMPARE(m.icon, Ui::Icon::Critical);
    QVERIFY(m.title.isEmpty());
    QVERIFY(m.text.startsWith(QStringLiteral("mdlExeSql  -  prcExecuteSQL\n\n  ")));
    QVERIFY(m.text.endsWith(QStringLiteral("\n\n  select * from NoSuchTable")));

    // Using the failed recordset raises an error the handler can catch; it never crashes.
    try {
        rs.MoveNext();
        QFAIL("no error raised");
    } catch (const RuntimeError &e) {
        QCOMPARE(e.number, ErrNo::ObjectClosed);
    }
    QVERIFY_THROWS_EXCEPTION(RuntimeError, rs.Text(0));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, rs.Eof());

    app.ui().clear();
    ExecuteSql(QStringLiteral("delete from NoSuchTable"), true);
    QVERIFY(!gLastSqlOk);
    QVERIFY(app.ui().shown.empty());
    // The next good statement sets the flag again.
    ExecuteSql(QStringLiteral("select * from Log"));
    QVERIFY(gLastSqlOk);
}

void TestDatabase::valuesAreBoundNotSpliced()
{
    TESTAPP_FOR_ENGINE(app);
    const QString hostile = QStringLiteral("x'); delete from Users; --#");
    ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values(?,?)"),
               {hostile, QDateTime(QDate(2024, 3, 5), QTime(14, 3, 7))});
    QVERIFY(gLastSqlOk);
    Recordset rs = ExecuteSql(QStringLiteral("select LogText, dTime from Log where LogText=?"), {hostile});
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.Text(0), hostile);
    QCOMPARE(rs.Text(1), QStringLiteral("2024-03-05 14:03:07"));
    QCOMPARE(ExecuteSql(QStringLiteral("select * from Users")).RecordCount(), 1);
    // A single value in braces is a bound value, never the quiet flag.
    QCOMPARE(ExecuteSql(QStringLiteral("select * from PowerHeader where iPowerId=?"), {1}).RecordCount(), 1);
    QVERIFY(gLastSqlOk);
}

void TestDatabase::hashRuleOnlyForServerKind()
{
    TestApp app;
    QVERIFY(app.ok());
    ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values('a','2024-01-02 00:00:00')"));
    // The embedded kind leaves "#" alone, so this text is an error there...
    ExecuteSql(QStringLiteral("select * from Log where dTime>#2024-01-01#"), true);
    QVERIFY(!gLastSqlOk);
    // ...while kind "SQL" (exactly) turns every "#" into a quote first.
    gDbKind = QStringLiteral("SQL");
    Recordset rs = ExecuteSql(QStringLiteral("select * from Log where dTime>#2024-01-01#"));
    QVERIFY(gLastSqlOk);
    QCOMPARE(rs.RecordCount(), 1);
    gDbKind = QStringLiteral("sql");
    ExecuteSql(QStringLiteral("select * from Log where dTime>#2024-01-01#"), true);
    QVERIFY(!gLastSqlOk);
    gDbKind = QStringLiteral("Access");
}

void TestDatabase::batchIsAllOrNothing()
{
    TESTAPP_FOR_ENGINE(app);
    QVERIFY(ExecuteBatch(QList<SqlStatement>{
        {QStringLiteral("insert into Log(LogText,dTime) values(?,?)"), {QStringLiteral("one"), QDate(2024, 1, 1)}},
        {QString(), {}},
        {QStringLiteral("insert into Log(LogText,dTime) values(?,?)"), {QStringLiteral("two"), QDate(2024, 1, 2)}}}));
    QVERIFY(gLastSqlOk);
    QCOMPARE(ExecuteSql(QStringLiteral("select * from Log")).RecordCount(), 2);

    QVERIFY(!ExecuteBatch(QStringList{QStringLiteral("delete from Log"), QStringLiteral("insert into NoSuchTable values(1)")}));
    QVERIFY(!gLastSqlOk);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(app.ui().shown.back().text.startsWith(QStringLiteral("mdlExeSql  -  prcExecuteSQLTrans")));
    QCOMPARE(ExecuteSql(QStringLiteral("select * from Log")).RecordCount(), 2);
}

namespace {
// The roads a write takes, each giving what the operator is shown of its failure.
const struct {
    const char *name;
    QString (*write)(TestApp &app);
} kWriteRoads[] = {
    {"statement",
     [](TestApp &app) {
         ExecuteSql(QStringLiteral("insert into Log(LogText) values(?)"), {QStringLiteral("cut off")});
         return gLastSqlOk ? QStringLiteral("written") : app.ui().lastText();
     }},
    {"batch",
     [](TestApp &app) {
         return ExecuteBatch(QList<SqlStatement>{{QStringLiteral("insert into Log(LogText) values(?)"), {QStringLiteral("cut off")}}})
                    ? QStringLiteral("written")
                    : app.ui().lastText();
     }},
    {"bulk writer",
     [](TestApp &) {
         BulkWriter writer;
         writer.Run(QStringLiteral("insert into Log(LogText) values(?)"), {QStringLiteral("cut off")});
         return writer.Commit() ? QStringLiteral("written") : writer.Error();
     }},
    // A window that checks the connection before it writes (the monitor, the collection) is the
    // first to find it ended.
    {"connection check",
     [](TestApp &app) {
         QString reason;
         if (!EnsureConnection(&reason))
             return reason;
         ExecuteSql(QStringLiteral("insert into Log(LogText) values(?)"), {QStringLiteral("cut off")});
         return gLastSqlOk ? QStringLiteral("written") : app.ui().lastText();
     }},
};
} // namespace

void TestDatabase::connectionEndedByRestoreSaysSo_data()
{
    QTest::addColumn<int>("road");        // in kWriteRoads
    QTest::addColumn<bool>("restoring");  // the restore still keeps the database shut at the write
    for (int i = 0; i < int(std::size(kWriteRoads)); ++i) {
        QTest::addRow("%s, restore running", kWriteRoads[i].name) << i << true;
        QTest::addRow("%s, restore done", kWriteRoads[i].name) << i << false;
    }
}

// Another workstation's restore shuts the database and ends every connection to it, this one's
// too: a write while the restore runs says the database is being restored from another
// workstation and nothing was written, not the server's words, and so does the next statement
// while it still runs. The next write after the restore connects again and stores its row.
void TestDatabase::connectionEndedByRestoreSaysSo()
{
    QFETCH(int, road);
    QFETCH(bool, restoring);
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ServerAdmin admin;
    QVERIFY2(admin.open(), qPrintable(admin.error()));
    const QString name = app.serverDatabase();
    // The program reaches the server through a relay that holds back the server's close: the
    // connection has its reason for the end, not yet the end, when the write comes.
    HeldEndProxy relay(qEnvironmentVariableIntValue("VELMORA_TEST_PG_PORT"));
    QVERIFY(relay.port() > 0);
    const QString serverName = gServerName;
    const auto direct = qScopeGuard([&] { gServerName = serverName; });
    gServerName = QStringLiteral("127.0.0.1:%1").arg(relay.port());
    QVERIFY(OpenConnection());
    relay.HoldEnds(true);
    const auto letIn = qScopeGuard([&] { admin.AllowConnections(name, true); });
    QVERIFY2(admin.AllowConnections(name, false), qPrintable(admin.error()));
    QVERIFY2(admin.EndConnections(name), qPrintable(admin.error()));
    QVERIFY(relay.WaitForEnds(1));
    if (!restoring)
        QVERIFY2(admin.AllowConnections(name, true), qPrintable(admin.error()));

    app.ui().clear();
    const QString said = kWriteRoads[road].write(app);
    // The rows the write stored; -1 when the statement fails.
    const auto cutOff = [] {
        Recordset rs = ExecuteSql(QStringLiteral("select count(*) from Log where LogText=?"), {QStringLiteral("cut off")});
        return rs.IsOpen() && !rs.Eof() ? rs.Value(0).toInt() : -1;
    };
    if (!restoring) {
        QCOMPARE(said, QStringLiteral("written"));
        QVERIFY(app.ui().shown.empty());
        QCOMPARE(cutOff(), 1);
        return;
    }
    QVERIFY2(said.contains(EndedForRestoreText()), qPrintable(said));
    // None of the server's words: the connection's end, nor the refusal of a new one.
    for (const char *raw : {"FATAL", "administrator", "accepting connections", "no connection"})
        QVERIFY2(!said.contains(QLatin1String(raw)), qPrintable(said));
    // A window that checks the connection before it reads is told the same.
    QString reason;
    QVERIFY(!EnsureConnection(&reason));
    QCOMPARE(reason, EndedForRestoreText());
    app.ui().clear();
    ExecuteSql(QStringLiteral("select count(*) from Log"));
    QVERIFY(!gLastSqlOk);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY2(app.ui().lastText().contains(EndedForRestoreText()), qPrintable(app.ui().lastText()));
    QVERIFY(EndedForRestore());

    QVERIFY2(admin.AllowConnections(name, true), qPrintable(admin.error()));
    app.ui().clear();
    QCOMPARE(cutOff(), 0);
    QVERIFY(gLastSqlOk);
    QVERIFY(!EndedForRestore());
    QCOMPARE(kWriteRoads[road].write(app), QStringLiteral("written"));
    QVERIFY(app.ui().shown.empty());
    QCOMPARE(cutOff(), 1);
}

void TestDatabase::pageCacheScopeGivesTheSizeBack()
{
    TestApp app;
    QVERIFY(app.ok());
    const auto cacheSize = [] {
        QSqlQuery q(SharedDb());
        return q.exec(QStringLiteral("PRAGMA cache_size")) && q.next() ? q.value(0).toLongLong() : 0;
    };
    QVERIFY(QSqlQuery(SharedDb()).exec(QStringLiteral("PRAGMA cache_size=321")));
    {
        const PageCacheScope outer(64);
        QCOMPARE(cacheSize(), -64 * 1024);
        {
            const PageCacheScope inner;
            QCOMPARE(cacheSize(), -qint64(PageCacheScope::DefaultMebibytes) * 1024);
        }
        QCOMPARE(cacheSize(), -64 * 1024);
    }
    QCOMPARE(cacheSize(), 321);
}

void TestDatabase::recordsetReadsAndMoves()
{
    TESTAPP_FOR_ENGINE(app);
    Recordset empty = ExecuteSql(QStringLiteral("select * from Log"));
    QVERIFY(empty.Eof());
    QVERIFY(empty.Bof());
    QVERIFY_THROWS_EXCEPTION(RuntimeError, empty.Value(0));

    Recordset rs = ExecuteSql(QStringLiteral("select iPowerId, PowerName from PowerHeader where iPowerId<=3 order by iPowerId"));
    QCOMPARE(rs.RecordCount(), 3);
    QCOMPARE(rs.FieldCount(), 2);
    QCOMPARE(rs.Value(QStringLiteral("IPOWERID")).toInt(), 1);
    QCOMPARE(rs.Text(1), QStringLiteral("Company information"));
    rs.MoveLast();
    QCOMPARE(rs.Value(0).toInt(), 3);
    rs.MovePrevious();
    QCOMPARE(rs.Value(0).toInt(), 2);
    rs.MoveNext();
    rs.MoveNext();
    QVERIFY(rs.Eof());
    QVERIFY_THROWS_EXCEPTION(RuntimeError, rs.MoveNext());
    rs.MoveFirst();
    QCOMPARE(rs.Value(0).toInt(), 1);
    try {
        rs.Value(QStringLiteral("NoSuchField"));
        QFAIL("no error raised");
    } catch (const RuntimeError &e) {
        QCOMPARE(e.number, ErrNo::ItemNotFound);
    }
}

void TestDatabase::recordsetWritesBack()
{
    TESTAPP_FOR_ENGINE(app);
    // Add: generated ids come back into the recordset.
    Recordset rs = ExecuteSql(QStringLiteral("select * from Log"));
    rs.AddNew();
    rs.SetValue(QStringLiteral("LogText"), QStringLiteral("first"));
    rs.SetValue(QStringLiteral("dTime"), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    rs.Update();
    QVERIFY(rs.Value(QStringLiteral("iLogId")).toInt() > 0);
    rs.AddNew();
    rs.SetValue(1, QStringLiteral("second"));
    rs.MoveFirst(); // moving off an added row stores it
    QCOMPARE(ExecuteSql(QStringLiteral("select * from Log")).RecordCount(), 2);

    // Change by key: only that row changes.
    Recordset users = ExecuteSql(QStringLiteral("select * from Users where cUserName='admin'"));
    users.SetValue(QStringLiteral("isStop"), 1);
    users.Update();
    QCOMPARE(ExecuteSql(QStringLiteral("select isStop from Users")).Value(0).toInt(), 1);

    // Delete: the row goes, the recordset moves on past it.
    Recordset logs = ExecuteSql(QStringLiteral("select * from Log order by LogText"));
    logs.Delete();
    QCOMPARE(logs.RecordCount(), 1);
    QVERIFY_THROWS_EXCEPTION(RuntimeError, logs.Value(0));
    logs.MoveNext();
    QCOMPARE(logs.Text(QStringLiteral("LogText")), QStringLiteral("second"));
    Recordset left = ExecuteSql(QStringLiteral("select LogText from Log"));
    QCOMPARE(left.RecordCount(), 1);
    QCOMPARE(left.Text(0), QStringLiteral("second"));

    // A row changed underneath is not overwritten silently.
    Recordset stale = ExecuteSql(QStringLiteral("select * from Log"));
    ExecuteSql(QStringLiteral("delete from Log"));
    stale.SetValue(QStringLiteral("LogText"), QStringLiteral("lost"));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, stale.Update());
}

void TestDatabase::recordsetWithoutKeyAndJoins()
{
    TESTAPP_FOR_ENGINE(app);
    ExecuteSql(QStringLiteral("create table NoKey (a integer, b varchar(10))"));
    ExecuteSql(QStringLiteral("insert into NoKey values(1,'x')"));
    ExecuteSql(QStringLiteral("insert into NoKey values(2,'y')"));
    // Without a key the row is found by all its values.
    Recordset rs = ExecuteSql(QStringLiteral("select * from NoKey where a=2"));
    rs.SetValue(QStringLiteral("b"), QStringLiteral("z"));
    rs.Update();
    QCOMPARE(ExecuteSql(QStringLiteral("select b from NoKey where a=2")).Text(0), QStringLiteral("z"));
    QCOMPARE(ExecuteSql(QStringLiteral("select b from NoKey where a=1")).Text(0), QStringLiteral("x"));

    // Rows that only their values tell apart: a change or a deletion through one of them would
    // reach the others too, so it is refused and every row stays as it was.
    ExecuteSql(QStringLiteral("insert into NoKey values(3,'d')"));
    ExecuteSql(QStringLiteral("insert into NoKey values(3,'d')"));
    ExecuteSql(QStringLiteral("insert into NoKey values(4,'d')"));
    Recordset twin = ExecuteSql(QStringLiteral("select * from NoKey where a=3"));
    twin.SetValue(QStringLiteral("b"), QStringLiteral("e"));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, twin.Update());
    twin.CancelUpdate();
    QVERIFY_THROWS_EXCEPTION(RuntimeError, twin.Delete());
    // Reading only some columns leaves out what tells rows apart.
    Recordset partial = ExecuteSql(QStringLiteral("select b from NoKey where a=4"));
    partial.SetValue(0, QStringLiteral("f"));
    QVERIFY_THROWS_EXCEPTION(RuntimeError, partial.Update());
    QCOMPARE(ExecuteSql(QStringLiteral("select * from NoKey where b='d'")).RecordCount(), 3);

    Recordset joined = ExecuteSql(QStringLiteral("select u.cUserName, l.LogText from Users u, Log l"));
    QVERIFY(joined.IsOpen());
    QVERIFY_THROWS_EXCEPTION(RuntimeError, joined.AddNew());
}

void TestDatabase::dialectDateParts()
{
    TESTAPP_FOR_ENGINE(app);
    ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values(?,?)"),
               {QStringLiteral("d"), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58))});
    Recordset rs = ExecuteSql(QStringLiteral("select %1, %2, %3, %4, %5 from Log")
                                  .arg(Dialect::Year(QStringLiteral("dTime")), Dialect::Month(QStringLiteral("dTime")),
                                       Dialect::Day(QStringLiteral("dTime")), Dialect::DateText(QStringLiteral("dTime")),
                                       Dialect::DateTimeText(QStringLiteral("dTime"))));
    QVERIFY(gLastSqlOk);
    QCOMPARE(rs.Value(0).toInt(), 2024);
    QCOMPARE(rs.Value(1).toInt(), 2);
    QCOMPARE(rs.Value(2).toInt(), 29);
    QCOMPARE(rs.Text(3), QStringLiteral("2024-02-29"));
    QCOMPARE(rs.Text(4), QStringLiteral("2024-02-29 23:59:58"));
    Recordset today = ExecuteSql(QStringLiteral("select %1").arg(Dialect::Today()));
    QCOMPARE(today.Text(0), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void TestDatabase::errorReportLayout()
{
    RuntimeError withLine(3021, QStringLiteral("No current record."), QStringLiteral("Recordset"), 12);
    QCOMPARE(FormatErrorMessage(QStringLiteral("frmViewLog"), QStringLiteral("LoadData"), withLine, QString()),
             QStringLiteral("frmViewLog  -  LoadData  12\n\n  Recordset\n  No current record.(3021)"));
    RuntimeError system(0, QString(), QStringLiteral("Velmora"));
    system.systemError = ENOENT;
    QCOMPARE(FormatErrorMessage(QStringLiteral("mdlExeSql"), QStringLiteral("fBackupDatabaseSQL"), system, QStringLiteral("x.db")),
             QStringLiteral("mdlExeSql  -  fBackupDatabaseSQL\n\n  Velmora\n  No such file or directory(%1)\n\n  x.db").arg(ENOENT));
}

void TestDatabase::masterConnectionTest()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QString shared = gConnectionString;
    const QString server = gServerName;
    QVERIFY(TestMasterConnection(server, gLoginId, QString(), QStringLiteral("0")));
    QVERIFY(!TestMasterConnection(QStringLiteral("127.0.0.1:1"), gLoginId, QString(), QStringLiteral("0")));
    // Only "0" logs in with the given login: a role that does not exist cannot open it.
    QVERIFY(!TestMasterConnection(server, QStringLiteral("velmora_no_such_role"), QString(), QStringLiteral("0")));
    // The shared connection is left as it was.
    QCOMPARE(gConnectionString, shared);
    QVERIFY(SharedDb().isOpen());
    QVERIFY(ExecuteSql(QStringLiteral("select * from Version")).RecordCount() > 0);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
