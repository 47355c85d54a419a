// The upgrade road of an older database and the start-up column migrations, on fixture
// databases of both engines: each runs once, and does nothing on a current database.
#include "TestApp.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/SchemaInfo.h"
#include "core/SchemaUpgrade.h"
#include "core/Startup.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QLabel>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QWindow>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <thread>

namespace {

// The test program started as a child that runs one start of the program folder given after it
// (on the server database named third, when one is), to be killed in its middle. Each status note it shows goes to stdout as a line "status:<text>".
const QString kStartChild = QStringLiteral("--start-child");

class PrintingBackend : public Ui::ScriptedBackend {
public:
    void showStatus(const QString &text) override
    {
        std::printf("status:%s\n", qPrintable(text));
        std::fflush(stdout);
    }
    Ui::Answer showMessage(const Ui::Message &m, QWidget *parent) override
    {
        std::printf("box:%s\n", qPrintable(QString(m.text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
        return ScriptedBackend::showMessage(m, parent);
    }
};

// Waits, with events served, until `done` holds; false when it did not within `ms` (a guard
// against a hang only, long enough for a machine with every core busy).
bool SchemaTestWaitUntil(const std::function<bool()> &done, int ms = 120000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

// A second connection to the server database of `shared`, as another workstation's; made in the
// thread that uses it.
QSqlDatabase OtherWorkstation(const QString &name, const QSqlDatabase &shared = SharedDb())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(shared.hostName());
    db.setPort(shared.port());
    db.setDatabaseName(shared.databaseName());
    db.setUserName(shared.userName());
    db.setPassword(shared.password());
    db.setConnectOptions(shared.connectOptions());
    return db;
}

// Whether a connection other than `observer`'s own waits for a lock in its database.
bool AnotherWaitsForALock(QSqlDatabase &observer)
{
    QSqlQuery q(observer);
    return q.exec(QStringLiteral("select count(*) from pg_stat_activity where datname=current_database() "
                                 "and wait_event_type='Lock' and pid<>pg_backend_pid()"))
           && q.next() && q.value(0).toInt() > 0;
}

int RunStartChild(const QString &appPath, const QString &serverDb)
{
    // The test's server databases are named in the test, not in the folder's settings.
    gServerDbName = serverDb;
    PrintingBackend ui;
    Ui::SetBackend(&ui);
    return RunStartup(appPath) == StartupResult::LoginShown ? 0 : 1;
}

} // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { gCardProtocol = QStringLiteral("0"); }
    void upgradeRoad_data() { TestApp::AddEngineRows(); }
    void upgradeRoad();
    void failedUpgradeChangesNothing();
    void migrationsOnOlderTables_data() { TestApp::AddEngineRows(); }
    void migrationsOnOlderTables();
    void migrationsOnCurrentDatabaseDoNothing_data() { TestApp::AddEngineRows(); }
    void migrationsOnCurrentDatabaseDoNothing();
    void repeatsGoBeforeTheKey_data();
    void repeatsGoBeforeTheKey();
    void refusedBuildIsSaidOnceAndLeavesEverything_data() { TestApp::AddEngineRows(); }
    void refusedBuildIsSaidOnceAndLeavesEverything();
    void serverLoginNotOwningTheTablesIsToldOnce();
    void upgradedRecordTablesGetTodaysIndexes_data() { TestApp::AddEngineRows(); }
    void upgradedRecordTablesGetTodaysIndexes();
    void employeeOrderServedByAnIndex_data() { TestApp::AddEngineRows(); }
    void employeeOrderServedByAnIndex();
    void startBuildsOnlyMissingOrChangedIndexes_data();
    void startBuildsOnlyMissingOrChangedIndexes();
    void indexBuildIsShown_data();
    void indexBuildIsShown();
    void startKilledWhileBuildingIsFinishedNext_data() { TestApp::AddEngineRows(); }
    void startKilledWhileBuildingIsFinishedNext();
    void onlyAMissingRightIsRemembered_data();
    void onlyAMissingRightIsRemembered();
    void serverLoginGivenTheRightLaterBuilds_data();
    void serverLoginGivenTheRightLaterBuilds();
    void storesDuringTheKeysBuildWaitForIt();
    void twoStartsTogether_data() { TestApp::AddEngineRows(); }
    void twoStartsTogether();
    void noteIsShownBeforeTheFirstBuild_data() { TestApp::AddEngineRows(); }
    void noteIsShownBeforeTheFirstBuild();

private:
    static void MakeVersion40(const TestApp &app);
    static QString One(const QString &sql, const QVariantList &params = {})
    {
        Recordset rs = ExecuteSql(sql, params);
        return rs.IsOpen() && !rs.Eof() ? rs.Text(0) : QStringLiteral("<none>");
    }
    static int Count(const QString &sql) { return One(sql).toInt(); }
};

// A database as an older release left it: no PowerHeader, no vMemo in SysInfo, fewer settings.
void TestSchemaUpgrade::MakeVersion40(const TestApp &)
{
    for (const char *sql : {"drop table PowerHeader", "alter table SysInfo drop column vMemo", "delete from SysInfo where Id>=14",
                            "update Version set VersionNo='V4.0', PublishDate='2009-01-01'"})
        QVERIFY2(ExecuteSql(QString::fromLatin1(sql)).IsOpen(), sql);
}

void TestSchemaUpgrade::upgradeRoad()
{
    TESTAPP_FOR_ENGINE(app);
    MakeVersion40(app);
    ExecuteSql(QStringLiteral("insert into Log(LogText) values('kept')"));
    CloseConnection();
    app.ui().answers = {Ui::Answer::Yes, Ui::Answer::Yes};
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QCOMPARE(app.ui().shown.size(), size_t(2)); // the two questions, nothing else

    QCOMPARE(int(CheckDatabaseVersion()), int(VersionState::Current));
    QCOMPARE(One(QStringLiteral("select VersionNo from Version where id=2")), QStringLiteral("V4.1"));
    QCOMPARE(One(QStringLiteral("select PublishDate from Version where id=1")).left(10), QString::fromLatin1(kSchemaPublishDate));
    QCOMPARE(Count(QStringLiteral("select count(*) from PowerHeader")), 74);
    QCOMPARE(One(QStringLiteral("select PowerName from PowerHeader where iPowerId=4")), QStringLiteral("Controllers"));
    QVERIFY(ColumnExists(QStringLiteral("SysInfo"), QStringLiteral("vMemo")));
    QCOMPARE(One(QStringLiteral("select vValue from SysInfo where Id=41")), QStringLiteral("0"));
    QCOMPARE(One(QStringLiteral("select LogText from Log")), QStringLiteral("kept"));

    // The next start finds a current database and asks nothing.
    app.ui().shown.clear();
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QVERIFY(app.ui().shown.empty());
}

void TestSchemaUpgrade::failedUpgradeChangesNothing()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    MakeVersion40(app);
    ExecuteSql(QStringLiteral("create table PowerHeader (iPowerId integer primary key, PowerName varchar(100))"));
    ExecuteSql(QStringLiteral("insert into PowerHeader values(1,'old name')"));
    QFile script(app.file(QStringLiteral("Update/English/UpdateAccess.txt")));
    QVERIFY(script.open(QIODevice::Append));
    script.write("\nINSERT INTO NoSuchTable VALUES (1);\n");
    script.close();
    CloseConnection();

    app.ui().answers = {Ui::Answer::Yes, Ui::Answer::Yes};
    QCOMPARE(RunStartup(app.path()), StartupResult::UpgradeFailed);
    QVERIFY(app.ui().lastText().contains(QStringLiteral("NoSuchTable")));
    QVERIFY(OpenConnection());
    QCOMPARE(One(QStringLiteral("select VersionNo from Version where id=1")), QStringLiteral("V4.0"));
    QCOMPARE(One(QStringLiteral("select PowerName from PowerHeader")), QStringLiteral("old name"));
    QVERIFY(!ColumnExists(QStringLiteral("SysInfo"), QStringLiteral("vMemo")));
}

void TestSchemaUpgrade::migrationsOnOlderTables()
{
    TESTAPP_FOR_ENGINE(app);
    const QString stamp = app.engine() == TestApp::Engine::PostgreSQL ? QStringLiteral("timestamp(0)") : QStringLiteral("datetime");
    for (const QString &sql : {
             QStringLiteral("create table Employee (EId integer primary key, vEmp_id varchar(20), vCardNo varchar(10))"),
             QStringLiteral("create table MJ_MacPower (cCardNo varchar(10), cDoorId varchar(10), cTimeId integer)"),
             QStringLiteral("create table MJ_MacRecord (cCardNo varchar(10), dTime %1, cDoorId varchar(10), cReadId varchar(2), "
                            "cStatus varchar(2), vStatusType varchar(20))").arg(stamp),
             QStringLiteral("create table MJ_MacJBRecord (cMacId varchar(10), cDoorId varchar(10), dTime %1, iStatus integer, "
                            "vMemo varchar(50))").arg(stamp),
             QStringLiteral("create table CardTempManage (Id integer primary key, cId varchar(20), vEmpId varchar(20), "
                            "vCardNo26 varchar(10), vCardNo34 varchar(10))"),
             QStringLiteral("create table CardTempPower (cId varchar(20), Id integer, vDoorId varchar(10))"),
             QStringLiteral("create table MJ_MacInfo (cMacId varchar(10) primary key, cMacSn varchar(20))"),
         }) {
        // The fresh schema may hold a table's current form already: the older form replaces it.
        const QString table = sql.section(QLatin1Char(' '), 2, 2);
        if (sql.startsWith(QLatin1String("create table ")))
            ExecuteSql(QStringLiteral("drop table if exists ") + table);
        QVERIFY2(ExecuteSql(sql).IsOpen(), qPrintable(sql));
    }
    ExecuteSql(QStringLiteral("insert into Employee values(1,'E1','00100001')"));
    ExecuteSql(QStringLiteral("insert into Employee values(2,'E2','00010001')"));
    ExecuteSql(QStringLiteral("insert into Employee values(3,'E3',null)"));
    // "00100001" becomes "00010001", which is itself a display form here: it must not be taken
    // up a second time.
    ExecuteSql(QStringLiteral("insert into MJ_MacPower values('00100001','M0001-1',1)"));
    ExecuteSql(QStringLiteral("insert into MJ_MacPower values('00010001','M0001-1',1)"));
    ExecuteSql(QStringLiteral("insert into MJ_MacRecord values('12345678','2024-03-05 08:00:00','M0001-1','1','1','x')"));
    ExecuteSql(QStringLiteral("insert into CardTempManage values(1,'T1','V1','12345678','0123456789')"));
    ExecuteSql(QStringLiteral("insert into CardTempPower values('T1',1,'M0001-1')"));

    RunColumnMigrations();
    QVERIFY(app.ui().shown.empty());
    const auto check = [&] {
        QCOMPARE(One(QStringLiteral("select vCardNoD from Employee where EId=1")), QStringLiteral("0000065537"));
        QCOMPARE(One(QStringLiteral("select vCardNoH from Employee where EId=1")), QStringLiteral("00010001"));
        QCOMPARE(One(QStringLiteral("select vCardNoH from Employee where EId=2")), QStringLiteral("00002711"));
        QCOMPARE(One(QStringLiteral("select vCardNo from Employee where EId=1")), QStringLiteral("00100001"));
        QCOMPARE(One(QStringLiteral("select count(*) from MJ_MacPower where cCardNo='00010001'")), QStringLiteral("1"));
        QCOMPARE(One(QStringLiteral("select count(*) from MJ_MacPower where cCardNo='00002711'")), QStringLiteral("1"));
        QCOMPARE(One(QStringLiteral("select cCardNo from MJ_MacRecord")), QStringLiteral("007BB26E"));
        QCOMPARE(One(QStringLiteral("select vCardNo from CardTempManage")), QStringLiteral("12345678"));
        QCOMPARE(One(QStringLiteral("select vCardNoD from CardTempManage")), QStringLiteral("0008106606"));
        QCOMPARE(One(QStringLiteral("select vCardNoH from CardTempManage")), QStringLiteral("007BB26E"));
        QCOMPARE(One(QStringLiteral("select vCardNo from CardTempPower")), QStringLiteral("007BB26E"));
        QVERIFY(!ColumnExists(QStringLiteral("CardTempManage"), QStringLiteral("vCardNo26")));
        QVERIFY(!ColumnExists(QStringLiteral("CardTempManage"), QStringLiteral("vCardNo34")));
        QVERIFY(ColumnExists(QStringLiteral("CardTempManage"), QStringLiteral("cId")));
        QVERIFY(ColumnExists(QStringLiteral("MJ_MacInfo"), QStringLiteral("SendKey")));
    };
    check();
    // The record indexes are in place: the same record cannot be stored twice.
    QVERIFY(!ExecuteSql(QStringLiteral("insert into MJ_MacRecord values('007BB26E','2024-03-05 08:00:00','M0001-1','1','1','x')"), true).IsOpen());
    QVERIFY(ExecuteSql(QStringLiteral("insert into MJ_MacJBRecord values('M0001','M0001-1','2024-03-05 08:00:00',1,'a')")).IsOpen());
    QVERIFY(!ExecuteSql(QStringLiteral("insert into MJ_MacJBRecord values('M0001','M0001-1','2024-03-05 08:00:00',1,'a')"), true).IsOpen());

    // A second start changes nothing.
    RunColumnMigrations();
    check();
    QVERIFY(app.ui().shown.empty());
}

void TestSchemaUpgrade::migrationsOnCurrentDatabaseDoNothing()
{
    TESTAPP_FOR_ENGINE(app);
    const QStringList before = SharedDb().tables();
    RunColumnMigrations();
    QVERIFY(app.ui().shown.empty());
    QCOMPARE(SharedDb().tables(), before);

    // A current Employee table keeps its values.
    ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vCardNo,vCardNoH,vCardNoD) values('E1','00100001','00010001','0000065537')"));
    ExecuteSql(QStringLiteral("insert into MJ_MacPower values('00010001','M0001-1',1)"));
    QVERIFY(MigrateEmployeeCardColumns());
    QCOMPARE(One(QStringLiteral("select cCardNo from MJ_MacPower")), QStringLiteral("00010001"));
}

// Every index of the record tables with its engine's definition, in name order.
static QStringList RecordIndexes()
{
    const bool pg = CurrentEngine() == DbEngine::PostgreSQL;
    const QString sql = pg ? QStringLiteral("select indexname,indexdef from pg_indexes where schemaname=current_schema() and "
                                            "lower(tablename) in('mj_macrecord','mj_macanrecord','mj_macjbrecord','mj_liftrecords',"
                                            "'mj_liftbjrecords') order by 1")
                           : QStringLiteral("select lower(name),sql from sqlite_master where type='index' and sql is not null and "
                                            "lower(tbl_name) in('mj_macrecord','mj_macanrecord','mj_macjbrecord','mj_liftrecords',"
                                            "'mj_liftbjrecords') order by 1");
    QStringList out;
    for (Recordset rs = ExecuteSql(sql); rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        out << rs.Text(0) + QLatin1Char('=') + rs.Text(1);
    return out;
}

void TestSchemaUpgrade::upgradedRecordTablesGetTodaysIndexes()
{
    TESTAPP_FOR_ENGINE(app);
    const QStringList fresh = RecordIndexes();
    QVERIFY(fresh.size() > 3);
    // As an older release left them: the record keys hold the status and memo texts, and the
    // date indexes are missing.
    for (const QString &ix : {"MJ_MacRecord_INDEX", "MacANRecord_INDEX", "MJ_MacJBRecord_INDEX", "ix_MJ_MacRecord_dTime",
                              "ix_MJ_MacANRecord_dTime", "ix_MJ_MacJBRecord_dTime", "ix_MJ_LiftRecords_card",
                              "ix_MJ_LiftBJRecords_card"}) {
        ExecuteSql(QStringLiteral("drop index ") + ix);
        QVERIFY2(gLastSqlOk, qPrintable(ix));
    }
    ExecuteSql(QStringLiteral("create unique index MJ_MacRecord_INDEX on MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType)"));
    ExecuteSql(QStringLiteral("create unique index MacANRecord_INDEX on MJ_MacANRecord(cMacId,cDoorId,dTime,iStatus,vMemo)"));
    ExecuteSql(QStringLiteral("create unique index MJ_MacJBRecord_INDEX on MJ_MacJBRecord(cMacId,cDoorId,dTime,iStatus,vMemo)"));
    QVERIFY(RecordIndexes() != fresh);

    CreateRecordIndexes();
    QCOMPARE(RecordIndexes(), fresh);
    QVERIFY(app.ui().shown.empty());
    // Run again, nothing changes.
    CreateRecordIndexes();
    QCOMPARE(RecordIndexes(), fresh);

    // A record read again after a change of language is the row it was.
    const QString insert = QStringLiteral("insert into MJ_MacRecord values(?,?,?,?,?,?,?) on conflict do nothing");
    const QDateTime at(QDate(2026, 3, 1), QTime(8, 0));
    ExecuteSql(insert, {QStringLiteral("000A0001"), at, QStringLiteral("M0001-1"), 1, QStringLiteral("Passed"), 1, QStringLiteral("E1")});
    ExecuteSql(insert, {QStringLiteral("000A0001"), at, QStringLiteral("M0001-1"), 1, QStringLiteral("通过"), 1, QStringLiteral("E1")});
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacRecord")), 1);
}

// An older record table that holds one record stored more than once, with its unique key missing
// or made without UNIQUE: each row names the table, the older index (none when empty), the rows
// stored, how many stay, and a check of which one stayed.
struct RepeatCase {
    const char *table;
    const char *key;
    const char *older;
    const char *insert;
    QList<QVariantList> rows;
    int kept;
    const char *firstCheck;  // a select whose one value shows the first stored of the repeat stayed
    const char *firstValue;
};

static const QList<RepeatCase> &RepeatCases()
{
    static const QDateTime t1(QDate(2026, 3, 2), QTime(8, 0)), t2(QDate(2026, 3, 2), QTime(9, 0));
    static const QString door = QStringLiteral("M0001-1");
    static const QList<QVariantList> swipes{
        {QStringLiteral("000A0001"), t1, door, 1, QStringLiteral("Passed"), 1, QStringLiteral("E1")},
        // the same swipe stored again under another language's status text
        {QStringLiteral("000A0001"), t1, door, 1, QString::fromUtf8("通过"), 1, QStringLiteral("E1")},
        {QStringLiteral("000A0002"), t1, door, 1, QStringLiteral("Passed"), 1, QStringLiteral("E2")},
        // an empty status code: the key takes each such row, so both stay
        {QStringLiteral("000A0003"), t2, door, 1, QStringLiteral("Passed"), QVariant(QMetaType(QMetaType::Int)), QStringLiteral("E3")},
        {QStringLiteral("000A0003"), t2, door, 1, QStringLiteral("Passed"), QVariant(QMetaType(QMetaType::Int)), QStringLiteral("E3")},
    };
    static const QList<QVariantList> alarms{
        {QStringLiteral("M0001"), door, t1, 1, QStringLiteral("forced")},
        {QStringLiteral("M0001"), door, t1, 1, QStringLiteral("forced (read again)")},
        // alarms 144 differ by the card at the memo's end: two cards, two alarms
        {QStringLiteral("M0001"), door, t1, 144, QStringLiteral("a [0000A001]")},
        {QStringLiteral("M0001"), door, t1, 144, QStringLiteral("a [0000A002]")},
    };
    static const QList<RepeatCase> cases{
        {"MJ_MacRecord", "MJ_MacRecord_INDEX", "", "insert into MJ_MacRecord values(?,?,?,?,?,?,?)", swipes, 4,
         "select cStatus from MJ_MacRecord where cCardNo='000A0001'", "Passed"},
        {"MJ_MacRecord", "MJ_MacRecord_INDEX",
         "create index MJ_MacRecord_INDEX on MJ_MacRecord(cCardNo, dTime, cDoorId, cReadId, vStatusType)",
         "insert into MJ_MacRecord values(?,?,?,?,?,?,?)", swipes, 4, "select cStatus from MJ_MacRecord where cCardNo='000A0001'",
         "Passed"},
        {"MJ_MacJBRecord", "MJ_MacJBRecord_INDEX", "", "insert into MJ_MacJBRecord values(?,?,?,?,?)", alarms, 3,
         "select vMemo from MJ_MacJBRecord where iStatus=1", "forced"},
    };
    return cases;
}

void TestSchemaUpgrade::repeatsGoBeforeTheKey_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("kase");
    const char *names[] = {"swipe, no key", "swipe, key without UNIQUE", "alarm, no key"};
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
        for (int i = 0; i < int(RepeatCases().size()); ++i)
            QTest::addRow("%s: %s", engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres", names[i]) << engine << i;
}

// The start gives such a table its key, the repeat removed (the first stored kept, the rows the key
// takes as they are), and a record read again is then stored once.
void TestSchemaUpgrade::repeatsGoBeforeTheKey()
{
    QFETCH(int, kase);
    TESTAPP_FOR_ENGINE(app);
    const RepeatCase &c = RepeatCases().at(kase);
    const QString table = QLatin1String(c.table);
    const QStringList fresh = RecordIndexes();
    ExecuteSql(QStringLiteral("drop index ") + QLatin1String(c.key));
    QVERIFY(gLastSqlOk);
    if (qstrlen(c.older) > 0) {
        ExecuteSql(QLatin1String(c.older));
        QVERIFY(gLastSqlOk);
    }
    ForgetPreparedStatements();
    for (const QVariantList &row : c.rows) {
        ExecuteSql(QLatin1String(c.insert), row);
        QVERIFY(gLastSqlOk);
    }
    QCOMPARE(Count(QStringLiteral("select count(*) from ") + table), int(c.rows.size()));
    CloseConnection();

    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QVERIFY(app.ui().shown.empty());
    QCOMPARE(RecordIndexes(), fresh);
    QCOMPARE(Count(QStringLiteral("select count(*) from ") + table), c.kept);
    QCOMPARE(One(QLatin1String(c.firstCheck)), QString::fromUtf8(c.firstValue));
    // Read again (the monitor stored it, the evening's collection reads it once more): stored once.
    for (const QVariantList &row : c.rows.mid(0, 3)) {
        ExecuteSql(QLatin1String(c.insert) + QStringLiteral(" on conflict do nothing"), row);
        QVERIFY(gLastSqlOk);
    }
    QCOMPARE(Count(QStringLiteral("select count(*) from ") + table), c.kept);
}

// The reports' order, employee number by its characters and then the row's time: whether the
// engine reads it from an index rather than sorting every row first. The server is told not to
// sort wherever anything else serves.
static bool OrderServedByIndex(const QString &table, const QString &employee, const QString &rest)
{
    const QString select = QStringLiteral("select * from ") + table + QStringLiteral(" order by ") + Dialect::ByCharacters(employee)
                           + QLatin1Char(',') + rest;
    const bool pg = CurrentEngine() == DbEngine::PostgreSQL;
    if (pg)
        ExecuteSql(QStringLiteral("set enable_sort=off"));
    QStringList plan;
    for (Recordset rs = ExecuteSql((pg ? QStringLiteral("explain ") : QStringLiteral("explain query plan ")) + select); rs.IsOpen() && !rs.Eof();
         rs.MoveNext())
        plan << rs.Text(pg ? 0 : 3);
    if (pg)
        ExecuteSql(QStringLiteral("reset enable_sort"));
    const QString text = plan.join(QLatin1Char('\n'));
    return !text.isEmpty() && !text.contains(QStringLiteral("Sort")) && !text.contains(QStringLiteral("TEMP B-TREE"));
}

// The report tables' employee order is served by an index on both engines, on a server database
// made before the server's own indexes too once the start-up migrations ran.
void TestSchemaUpgrade::employeeOrderServedByAnIndex()
{
    TESTAPP_FOR_ENGINE(app);
    const struct {
        const char *table, *employee, *rest, *index;
    } orders[] = {{"WorkReportDay", "vEmp_id", "dDate", "ix_WorkReportDay_empchars"},
                  {"MJ_MacRecord", "vEmp_id", "dTime", "ix_MJ_MacRecord_empchars"},
                  {"MealDetail", "vEmp_id", "dMealTime", "ix_MealDetail_empchars"},
                  {"PatrolReportDetail", "vEmp_Id", "YMD,dPatrolTime", "ix_PatrolReportDetail_empchars"},
                  {"MoreShiftSchcme", "vEmp_ID", "EmpShiftDate", "ix_MoreShiftSchcme_empchars"}};
    for (const auto &o : orders)
        QVERIFY2(OrderServedByIndex(QLatin1String(o.table), QLatin1String(o.employee), QLatin1String(o.rest)), o.table);
    if (CurrentEngine() != DbEngine::PostgreSQL)
        return;
    for (const auto &o : orders) {
        ExecuteSql(QStringLiteral("drop index ") + QLatin1String(o.index));
        QVERIFY2(!OrderServedByIndex(QLatin1String(o.table), QLatin1String(o.employee), QLatin1String(o.rest)), o.table);
    }
    QVERIFY(RunColumnMigrations());
    for (const auto &o : orders)
        QVERIFY2(OrderServedByIndex(QLatin1String(o.table), QLatin1String(o.employee), QLatin1String(o.rest)), o.table);
    QVERIFY(app.ui().shown.empty());
}

// Counts the CREATE INDEX statements the database runs from now on, whether they are kept or
// rolled back: on the embedded engine through the connection's authorizer (asked at every
// prepare), on the server through an event trigger that draws from a sequence (which no rollback
// gives back).
class IndexBuildCounter {
public:
    IndexBuildCounter()
    {
        QSqlDatabase db = SharedDb();
        if (CurrentEngine() == DbEngine::PostgreSQL) {
            QSqlQuery q(db);
            for (const char *sql : {"create sequence test_index_builds",
                                    "create function test_count_index_build() returns event_trigger language plpgsql as "
                                    "$$ begin perform nextval('test_index_builds'); end $$",
                                    "create event trigger test_index_builds on ddl_command_start when tag in ('CREATE INDEX') "
                                    "execute function test_count_index_build()"})
                m_ok = m_ok && q.exec(QString::fromLatin1(sql));
            return;
        }
        const QVariant handle = db.driver()->handle();
        m_ok = handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0;
        if (m_ok) {
            m_sqlite = *static_cast<sqlite3 *const *>(handle.data());
            sqlite3_set_authorizer(m_sqlite, &IndexBuildCounter::Authorize, this);
        }
    }
    ~IndexBuildCounter()
    {
        if (m_sqlite)
            sqlite3_set_authorizer(m_sqlite, nullptr, nullptr);
    }
    IndexBuildCounter(const IndexBuildCounter &) = delete;
    IndexBuildCounter &operator=(const IndexBuildCounter &) = delete;

    bool Ok() const { return m_ok; }
    // From now on each build of index `name` is refused (the engine's words name the test), as a
    // login that does not own the table is; on the server with the error code `code` (another
    // cause stood for); an empty name lifts that.
    bool Refuse(const QString &name, const QString &code = QStringLiteral("insufficient_privilege"))
    {
        m_refused = name;
        if (m_sqlite)
            return true;
        QSqlQuery q(SharedDb());
        if (name.isEmpty())
            return q.exec(QStringLiteral("drop event trigger test_refuse_build"));
        return q.exec(QStringLiteral("create or replace function test_refuse_build() returns event_trigger language plpgsql as $$ begin "
                                     "if exists (select 1 from pg_event_trigger_ddl_commands() where object_identity like '%%.' || '%1') "
                                     "then raise exception 'build refused by the test' using errcode = '%2'; end if; end $$")
                          .arg(name.toLower(), code))
               && q.exec(QStringLiteral("create event trigger test_refuse_build on ddl_command_end when tag in ('CREATE INDEX') "
                                        "execute function test_refuse_build()"));
    }
    int Count() const
    {
        if (m_sqlite)
            return m_count;
        QSqlQuery q(SharedDb());
        return q.exec(QStringLiteral("select case when is_called then last_value else 0 end from test_index_builds")) && q.next()
                   ? q.value(0).toInt()
                   : -1;
    }

private:
    static int Authorize(void *self, int action, const char *index, const char *, const char *, const char *)
    {
        auto *counter = static_cast<IndexBuildCounter *>(self);
        if (action != SQLITE_CREATE_INDEX && action != SQLITE_CREATE_TEMP_INDEX)
            return SQLITE_OK;
        ++counter->m_count;
        return !counter->m_refused.isEmpty() && counter->m_refused.compare(QString::fromUtf8(index), Qt::CaseInsensitive) == 0
                   ? SQLITE_DENY
                   : SQLITE_OK;
    }

    QString m_refused;
    bool m_ok = true;
    sqlite3 *m_sqlite = nullptr;
    int m_count = 0;
};

void TestSchemaUpgrade::startBuildsOnlyMissingOrChangedIndexes_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QStringList>("change"); // what happened to the database since it was made
    QTest::addColumn<int>("builds");         // indexes the next start builds
    const QStringList none;
    const QStringList missing{QStringLiteral("drop index ix_MJ_MacRecord_emp"), QStringLiteral("drop index MJ_MacJBRecord_INDEX")};
    const QStringList older{QStringLiteral("drop index MJ_MacJBRecord_INDEX"),
                            QStringLiteral("create unique index MJ_MacJBRecord_INDEX on MJ_MacJBRecord(cMacId,cDoorId,dTime,iStatus,vMemo)"),
                            QStringLiteral("drop index ix_MJ_MacRecord_dTime"),
                            QStringLiteral("create index ix_MJ_MacRecord_dTime on MJ_MacRecord(dTime,cCardNo)")};
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *name = engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres";
        QTest::addRow("%s: today's indexes", name) << engine << none << 0;
        QTest::addRow("%s: two missing", name) << engine << missing << 2;
        QTest::addRow("%s: two of an older key", name) << engine << older << 2;
        QTest::addRow("%s: a key made without UNIQUE", name)
            << engine
            << QStringList{QStringLiteral("drop index MacANRecord_INDEX"),
                           QStringLiteral("create index MacANRecord_INDEX on MJ_MacANRecord(cMacId,cDoorId,dTime,iStatus)")}
            << 1;
        QTest::addRow("%s: a key in another order", name)
            << engine
            << QStringList{QStringLiteral("drop index MJ_MacRecord_INDEX"),
                           QStringLiteral("create unique index MJ_MacRecord_INDEX on MJ_MacRecord(dTime,cCardNo,cDoorId,cReadId,vStatusType)")}
            << 1;
    }
    // The day, meal, patrol and shift-schedule tables: an index of the program's name made to
    // another key (the columns swapped, or the characters' order left out) is not today's either.
    QTest::addRow("postgres: server indexes of another key")
        << int(TestApp::Engine::PostgreSQL)
        << QStringList{QStringLiteral("drop index ix_WorkReportDay_empchars"),
                       QStringLiteral("create index ix_WorkReportDay_empchars on WorkReportDay(dDate, vEmp_id collate \"C\")"),
                       QStringLiteral("drop index ix_MealDetail_empchars"),
                       QStringLiteral("create index ix_MealDetail_empchars on MealDetail(vEmp_id, dMealTime)"),
                       QStringLiteral("drop index ix_PatrolReportDetail_empchars"),
                       QStringLiteral("create index ix_PatrolReportDetail_empchars on PatrolReportDetail(vEmp_Id collate \"C\", dPatrolTime, YMD)"),
                       QStringLiteral("drop index ix_MoreShiftSchcme_empchars"),
                       QStringLiteral("create unique index ix_MoreShiftSchcme_empchars on MoreShiftSchcme(vEmp_ID collate \"C\", EmpShiftDate)")}
        << 4;
    QTest::addRow("postgres: a server index missing")
        << int(TestApp::Engine::PostgreSQL)
        << QStringList{QStringLiteral("drop index ix_MJ_MacRecord_empchars"), QStringLiteral("drop index ix_MealDetail_empchars")} << 2;
}

// A start builds the indexes that are missing or made to another key, and no other: on a
// database whose indexes are today's it runs no CREATE INDEX at all.
void TestSchemaUpgrade::startBuildsOnlyMissingOrChangedIndexes()
{
    QFETCH(QStringList, change);
    QFETCH(int, builds);
    TESTAPP_FOR_ENGINE(app);
    const auto allIndexes = [] {
        return QStringList{RecordIndexes().join(QLatin1Char('\n')),
                           One(CurrentEngine() == DbEngine::PostgreSQL
                                   ? QStringLiteral("select string_agg(indexdef, ';' order by indexname) from pg_indexes where schemaname=current_schema()")
                                   : QStringLiteral("select group_concat(sql, ';') from (select sql from sqlite_master where type='index' order by name)"))};
    };
    const QStringList fresh = allIndexes();
    for (const QString &sql : change) {
        ExecuteSql(sql);
        QVERIFY2(gLastSqlOk, qPrintable(sql));
    }
    QCOMPARE(allIndexes() != fresh, !change.isEmpty());

    IndexBuildCounter counter;
    QVERIFY(counter.Ok());
    QVERIFY(RunColumnMigrations());
    QCOMPARE(counter.Count(), builds);
    QCOMPARE(allIndexes(), fresh);
    // The next start finds them all today's.
    QVERIFY(RunColumnMigrations());
    CreateRecordIndexes();
    CreateServerIndexes();
    QCOMPARE(counter.Count(), builds);
    QCOMPARE(allIndexes(), fresh);
    QVERIFY(app.ui().shown.empty());
}

// A unique key whose build is refused (as the server refuses a login that does not own the table):
// the removal of its repeats, the drop of the older index and the build stand or fall together, so
// every row and the older index stay. The start says so once, in the engine's words, and does not
// try again at the next start; once the table changed it tries again and builds it.
void TestSchemaUpgrade::refusedBuildIsSaidOnceAndLeavesEverything()
{
    TESTAPP_FOR_ENGINE(app);
    const QString key = QStringLiteral("MJ_MacRecord_INDEX");
    const QStringList fresh = RecordIndexes();
    ExecuteSql(QStringLiteral("drop index ") + key);
    ExecuteSql(QStringLiteral("create index MJ_MacRecord_INDEX on MJ_MacRecord(cCardNo, dTime, cDoorId, cReadId, vStatusType)"));
    ForgetPreparedStatements();
    const QString insert = QStringLiteral("insert into MJ_MacRecord values(?,?,?,?,?,?,?)");
    const QVariantList swipe{QStringLiteral("000A0001"), QDateTime(QDate(2026, 3, 2), QTime(8, 0)), QStringLiteral("M0001-1"), 1,
                             QStringLiteral("Passed"), 1, QStringLiteral("E1")};
    for (int i = 0; i < 2; ++i)
        ExecuteSql(insert, swipe);
    const QStringList older = RecordIndexes();
    QVERIFY(older != fresh);

    IndexBuildCounter counter;
    QVERIFY(counter.Ok());
    QVERIFY(counter.Refuse(key));
    QVERIFY(RunColumnMigrations());
    QCOMPARE(counter.Count(), 1);
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacRecord")), 2);
    QCOMPARE(RecordIndexes(), older);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    const QString said = app.ui().lastText();
    QVERIFY2(said.startsWith(LangText(QStringLiteral("mdlMain"), QStringLiteral("IndexRefused"))), qPrintable(said));
    QVERIFY2(said.contains(key + QStringLiteral(" (MJ_MacRecord): ")), qPrintable(said));
    QVERIFY2(said.contains(app.engine() == TestApp::Engine::SQLite ? QStringLiteral("not authorized") : QStringLiteral("build refused by the test")),
             qPrintable(said));

    // The next starts neither try nor say it again, refused or not, while nothing changed.
    QVERIFY(RunColumnMigrations());
    QVERIFY(counter.Refuse(QString()));
    QVERIFY(RunColumnMigrations());
    QCOMPARE(counter.Count(), 1);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(RecordIndexes(), older);

    // The table changed: the start tries again, and builds the key.
    ExecuteSql(QStringLiteral("alter table MJ_MacRecord add vNote varchar(10)"));
    QVERIFY(gLastSqlOk);
    QVERIFY(RunColumnMigrations());
    QCOMPARE(counter.Count(), 2);
    QCOMPARE(RecordIndexes(), fresh);
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacRecord")), 1);
    QCOMPARE(app.ui().shown.size(), size_t(1));
}

// A server login of the test's database that may store rows in every table but owns none; it
// goes, with what it owns, when the object does, the shared connection back on the owner's login.
class ClerkLogin {
public:
    explicit ClerkLogin(const TestApp &app) : m_name(app.serverDatabase().toLower() + QStringLiteral("_clerk")), m_owner(gLoginId)
    {
        for (const QString &sql : {QStringLiteral("create role %1 login").arg(m_name),
                                   QStringLiteral("grant select, insert, update, delete on all tables in schema public to %1").arg(m_name)})
            m_ok = m_ok && ExecuteSql(sql).IsOpen();
    }
    ~ClerkLogin()
    {
        LogInAsOwner();
        ExecuteSql(QStringLiteral("drop owned by %1").arg(m_name));
        ExecuteSql(QStringLiteral("drop role %1").arg(m_name));
    }
    ClerkLogin(const ClerkLogin &) = delete;
    ClerkLogin &operator=(const ClerkLogin &) = delete;

    bool Ok() const { return m_ok; }
    const QString &Name() const { return m_name; }
    const QString &Owner() const { return m_owner; }
    bool LogIn()
    {
        gLoginId = m_name;
        return OpenConnection();
    }
    bool LogInAsOwner()
    {
        gLoginId = m_owner;
        return OpenConnection();
    }

private:
    QString m_name;
    QString m_owner;
    bool m_ok = true;
};

// A server login that may store rows but does not own the tables cannot build indexes: its first
// start says so once, in the server's words, and its next start neither tries nor shows the note
// of a build. The owner's login builds them at its next start.
void TestSchemaUpgrade::serverLoginNotOwningTheTablesIsToldOnce()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app(TestApp::Engine::PostgreSQL);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    for (const char *ix : {"ix_MJ_MacRecord_emp", "ix_MealDetail_empchars"}) {
        ExecuteSql(QStringLiteral("drop index ") + QLatin1String(ix));
        QVERIFY2(gLastSqlOk, ix);
    }
    ClerkLogin clerk(app);
    QVERIFY(clerk.Ok());
    QVERIFY(clerk.LogIn());

    QVERIFY(RunColumnMigrations());
    QCOMPARE(app.ui().shown.size(), size_t(1));
    const QString said = app.ui().lastText();
    for (const char *ix : {"ix_MJ_MacRecord_emp", "ix_MealDetail_empchars"})
        QVERIFY2(said.contains(QLatin1String(ix)), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("must be owner")), qPrintable(said));
    QVERIFY(!app.ui().statuses.empty());

    app.ui().clear();
    QVERIFY(OpenConnection());
    QVERIFY(RunColumnMigrations());
    QVERIFY(app.ui().shown.empty());
    QVERIFY(app.ui().statuses.empty());

    QVERIFY(clerk.LogInAsOwner());
    QVERIFY(RunColumnMigrations());
    QVERIFY(app.ui().shown.empty());
    for (const char *ix : {"ix_mj_macrecord_emp", "ix_mealdetail_empchars"})
        QCOMPARE(One(QStringLiteral("select count(*) from pg_indexes where indexname=?"), {QLatin1String(ix)}), QStringLiteral("1"));
}

void TestSchemaUpgrade::indexBuildIsShown_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("second"); // how the note of the second of two builds reads
    // A wrapped note keeps the count together: no line ends inside "index 2 of 2".
    QTest::newRow("English") << QStringLiteral("English") << QStringLiteral("index\u00A02\u00A0of\u00A02");
    QTest::newRow("ChineseSimple") << QStringLiteral("ChineseSimple") << QStringLiteral("第 2 个索引（共 2 个）");
    QTest::newRow("ChineseTraditional") << QStringLiteral("ChineseTraditional") << QStringLiteral("第 2 個索引（共 2 個）");
}

// Keeps each status note with the number of `indexes` there when it was shown.
class IndexWatchingBackend : public Ui::ScriptedBackend {
public:
    explicit IndexWatchingBackend(QStringList indexes) : m_indexes(std::move(indexes)) {}
    void showStatus(const QString &text) override
    {
        ScriptedBackend::showStatus(text);
        QSqlQuery q(SharedDb());
        q.prepare(QStringLiteral("select count(*) from sqlite_master where type='index' and name in ('%1')").arg(m_indexes.join(QStringLiteral("','"))));
        there.push_back(q.exec() && q.next() ? q.value(0).toInt() : -1);
    }
    std::vector<int> there;

private:
    QStringList m_indexes;
};

// A start that builds indexes says so before each build, in the program's language, and takes
// the note away when it is done; a start with nothing to build shows nothing.
void TestSchemaUpgrade::indexBuildIsShown()
{
    QFETCH(QString, language);
    QFETCH(QString, second);
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QStringList dropped{QStringLiteral("ix_MJ_MacRecord_emp"), QStringLiteral("ix_MJ_MacANRecord_dTime")};
    for (const QString &ix : dropped)
        ExecuteSql(QStringLiteral("drop index ") + ix);
    CloseConnection();

    IndexWatchingBackend ui(dropped);
    Ui::SetBackend(&ui);
    const StartupResult started = RunStartup(app.path());
    Ui::SetBackend(&app.ui());
    QCOMPARE(started, StartupResult::LoginShown);
    const QString note = GetLangText(language, QStringLiteral("mdlMain"), QStringLiteral("IndexBuilding"));
    QVERIFY(!note.isEmpty());
    QCOMPARE(QStringList(ui.statuses.begin(), ui.statuses.end()), (QStringList{note.arg(1).arg(2), note.arg(2).arg(2), QString()}));
    QVERIFY(ui.statuses.at(1).contains(second));
    QCOMPARE(ui.there, (std::vector<int>{0, 1, 2}));
    QVERIFY(ui.shown.empty());

    ui.clear();
    ui.there.clear();
    Ui::SetBackend(&ui);
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    Ui::SetBackend(&app.ui());
    QVERIFY(ui.statuses.empty());
}

// A start killed while it builds the door records' indexes leaves every record, and the next
// start finds what is missing and builds it.
void TestSchemaUpgrade::startKilledWhileBuildingIsFinishedNext()
{
    TESTAPP_FOR_ENGINE(app);
    const QStringList fresh = RecordIndexes();
    constexpr int kRows = 200000;
    {
        BulkWriter w;
        const QDateTime base(QDate(2026, 1, 1), QTime(0, 0));
        for (int i = 0; i < kRows; ++i)
            w.Insert(QStringLiteral("insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) values(?,?,?,?,?,?,?)"),
                     {QStringLiteral("%1").arg(0x100000 + i % 5000, 8, 16, QLatin1Char('0')), base.addSecs(i), QStringLiteral("M0001-1"), 1,
                      QStringLiteral("1"), 1, QStringLiteral("E%1").arg(i % 5000)});
        QVERIFY(w.Flush());
        QVERIFY(w.Commit());
    }
    for (const char *ix : {"MJ_MacRecord_INDEX", "ix_MJ_MacRecord_dTime", "ix_MJ_MacRecord_emp"}) {
        ExecuteSql(QStringLiteral("drop index ") + QLatin1String(ix));
        QVERIFY2(gLastSqlOk, ix);
    }
    CloseConnection();

    QProcess child;
    child.start(TestApp::ThisTestProgram(), {kStartChild, app.path(), app.serverDatabase()});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    while (!said.contains("status:") && child.state() == QProcess::Running && child.waitForReadyRead(120000))
        said += child.readAllStandardOutput();
    // An ended child has no id left: a kill of id 0 would reach this test itself.
    if (child.state() == QProcess::Running && child.processId() > 0)
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(30000);
    QCOMPARE(child.state(), QProcess::NotRunning);
    said += child.readAllStandardOutput() + child.readAllStandardError();
    QVERIFY2(said.contains("status:"), said.constData());
    QVERIFY2(!said.contains("status:\n"), "the start ended before it was killed");

    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QCOMPARE(RecordIndexes(), fresh);
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacRecord")), kRows);
}


// A build that fails is remembered, and not tried while nothing changed, only where the login
// lacks a right: a full disk or a deadlock is gone by the next start, which tries again. Where
// the memory cannot be written, the box says the next start tries again, and it does.
void TestSchemaUpgrade::onlyAMissingRightIsRemembered_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("cause");         // the server's error code, or "full" for the embedded file's
    QTest::addColumn<bool>("memoryWritable");
    QTest::addColumn<bool>("remembered");
    const QString right = QStringLiteral("insufficient_privilege");
    const int sqlite = int(TestApp::Engine::SQLite), postgres = int(TestApp::Engine::PostgreSQL);
    QTest::newRow("sqlite: denied") << sqlite << right << true << true;
    QTest::newRow("sqlite: disk full") << sqlite << QStringLiteral("full") << true << false;
    QTest::newRow("sqlite: denied, memory unwritable") << sqlite << right << false << false;
    QTest::newRow("postgres: missing right") << postgres << right << true << true;
    QTest::newRow("postgres: disk full") << postgres << QStringLiteral("disk_full") << true << false;
    QTest::newRow("postgres: deadlock") << postgres << QStringLiteral("deadlock_detected") << true << false;
    QTest::newRow("postgres: lock not available") << postgres << QStringLiteral("lock_not_available") << true << false;
    QTest::newRow("postgres: missing right, memory unwritable") << postgres << right << false << false;
}

void TestSchemaUpgrade::onlyAMissingRightIsRemembered()
{
    QFETCH(QString, cause);
    QFETCH(bool, memoryWritable);
    QFETCH(bool, remembered);
    TESTAPP_FOR_ENGINE(app);
    const QString key = QStringLiteral("MJ_MacRecord_INDEX");
    const QStringList fresh = RecordIndexes();
    ExecuteSql(QStringLiteral("drop index ") + key);
    QVERIFY(gLastSqlOk);
    // A folder where the memory's file would be: it cannot be written.
    if (!memoryWritable)
        QVERIFY(QDir().mkpath(app.file(QStringLiteral("RefusedIndexes.ini"))));
    ExecuteSql(QStringLiteral("insert into MJ_MacRecord values(?,?,?,?,?,?,?)"), RepeatCases().at(0).rows.at(0));
    QVERIFY(gLastSqlOk);

    const bool full = cause == QLatin1String("full");
    QSqlQuery pragma(SharedDb());
    if (full) {
        // The file as small as it can be and no room to grow: the key finds no page to write.
        QVERIFY(pragma.exec(QStringLiteral("vacuum")));
        QVERIFY(pragma.exec(QStringLiteral("pragma page_count")) && pragma.next());
        QVERIFY(pragma.exec(QStringLiteral("pragma max_page_count=%1").arg(pragma.value(0).toInt())));
    }
    IndexBuildCounter counter;
    QVERIFY(counter.Ok());
    if (!full)
        QVERIFY(counter.Refuse(key, cause));
    QVERIFY(RunColumnMigrations());
    QCOMPARE(counter.Count(), 1);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    const QString said = app.ui().lastText();
    const QString heading = LangText(QStringLiteral("mdlMain"), remembered ? QStringLiteral("IndexRefused") : QStringLiteral("IndexNotBuilt"));
    QVERIFY2(said.startsWith(heading + QStringLiteral("\n\n") + key + QStringLiteral(" (MJ_MacRecord): ")), qPrintable(said));
    QVERIFY2(!said.contains(LangText(QStringLiteral("mdlMain"), remembered ? QStringLiteral("IndexNotBuilt") : QStringLiteral("IndexRefused"))),
             qPrintable(said));

    // The cause is gone by the next start: only the build refused for a right waits for a change.
    if (full)
        QVERIFY(pragma.exec(QStringLiteral("pragma max_page_count=2147483646")));
    else
        QVERIFY(counter.Refuse(QString()));
    QVERIFY(RunColumnMigrations());
    QCOMPARE(counter.Count(), remembered ? 1 : 2);
    QCOMPARE(RecordIndexes() == fresh, !remembered);
    QCOMPARE(app.ui().shown.size(), size_t(1));
}

void TestSchemaUpgrade::serverLoginGivenTheRightLaterBuilds_data()
{
    QTest::addColumn<QString>("grant"); // {owner} the tables' owner, {login} the login refused before
    QTest::newRow("member of the owner's role") << QStringLiteral("grant {owner} to {login}");
    QTest::newRow("made superuser") << QStringLiteral("alter role {login} superuser");
}

// A login refused for not owning the table is given the owner's rights later, with nothing else
// changed: its next start tries again and builds the index.
void TestSchemaUpgrade::serverLoginGivenTheRightLaterBuilds()
{
    QFETCH(QString, grant);
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app(TestApp::Engine::PostgreSQL);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ExecuteSql(QStringLiteral("drop index ix_MJ_MacRecord_emp"));
    QVERIFY(gLastSqlOk);
    ClerkLogin clerk(app);
    QVERIFY(clerk.Ok());
    QVERIFY(clerk.LogIn());
    QVERIFY(RunColumnMigrations());
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY2(app.ui().lastText().startsWith(LangText(QStringLiteral("mdlMain"), QStringLiteral("IndexRefused"))), qPrintable(app.ui().lastText()));
    QVERIFY(RunColumnMigrations());
    QCOMPARE(app.ui().shown.size(), size_t(1));

    QVERIFY(clerk.LogInAsOwner());
    ExecuteSql(QString(grant).replace(QStringLiteral("{owner}"), clerk.Owner()).replace(QStringLiteral("{login}"), clerk.Name()));
    QVERIFY(gLastSqlOk);
    QVERIFY(clerk.LogIn());
    QVERIFY(RunColumnMigrations());
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(One(QStringLiteral("select count(*) from pg_indexes where indexname='ix_mj_macrecord_emp'")), QStringLiteral("1"));
}

// Another workstation stores swipes, some of them ones it stored before, while the start removes
// the repeats of a table without its key and builds the key: the stores wait for the build and
// land after it, each repeat refused by the key, so the key is built and every new swipe is kept.
void TestSchemaUpgrade::storesDuringTheKeysBuildWaitForIt()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app(TestApp::Engine::PostgreSQL);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const RepeatCase &c = RepeatCases().at(0);
    const QStringList fresh = RecordIndexes();
    ExecuteSql(QStringLiteral("drop index MJ_MacRecord_INDEX"));
    QVERIFY(gLastSqlOk);
    ForgetPreparedStatements();
    for (const QVariantList &row : c.rows) {
        ExecuteSql(QLatin1String(c.insert), row);
        QVERIFY(gLastSqlOk);
    }
    CloseConnection();

    QVariantList newSwipe = c.rows.at(0);
    newSwipe[0] = QStringLiteral("000A0009");
    const QList<QVariantList> stores{c.rows.at(0), c.rows.at(1), newSwipe};
    const QString store = QLatin1String(c.insert) + QStringLiteral(" on conflict do nothing");
    std::thread other;
    std::atomic<bool> stored{false};
    QString storeError;
    bool underWay = false;
    SetBetweenRemovalAndBuildHook([&](const QString &table) {
        if (other.joinable() || table.compare(QLatin1String(c.table), Qt::CaseInsensitive) != 0)
            return;
        other = std::thread([&, shared = SharedDb()] {
            {
                QSqlDatabase db = OtherWorkstation(QStringLiteral("test_storing_workstation"), shared);
                if (!db.open())
                    storeError = db.lastError().text();
                for (const QVariantList &row : stores) {
                    QSqlQuery q(db);
                    q.prepare(store);
                    for (const QVariant &v : row)
                        q.addBindValue(v);
                    if (storeError.isEmpty() && !q.exec())
                        storeError = q.lastError().text();
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("test_storing_workstation"));
            stored = true;
        });
        {
            QSqlDatabase observer = OtherWorkstation(QStringLiteral("test_observer"));
            // Stored already, or waiting for the table: either way the store is under way.
            underWay = observer.open() && SchemaTestWaitUntil([&] { return stored || AnotherWaitsForALock(observer); });
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test_observer"));
    });
    const auto unhook = qScopeGuard([&] {
        SetBetweenRemovalAndBuildHook({});
        if (other.joinable())
            other.join();
    });

    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QVERIFY(other.joinable());
    other.join();
    QVERIFY(underWay);
    QVERIFY2(storeError.isEmpty(), qPrintable(storeError));
    QVERIFY2(app.ui().shown.empty(), qPrintable(app.ui().lastText()));
    QCOMPARE(RecordIndexes(), fresh);
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacRecord")), c.kept + 1);
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacRecord where cCardNo='000A0009'")), 1);
}

// Two workstations start together on an older database that lacks record indexes: the second
// begins its builds while the first is in the middle of its first one. Both end quiet, every
// index as wanted, each record once, and nothing remembered as refused.
void TestSchemaUpgrade::twoStartsTogether()
{
    TESTAPP_FOR_ENGINE(app);
    const bool server = app.engine() == TestApp::Engine::PostgreSQL;
    const RepeatCase &c = RepeatCases().at(0);
    const QStringList fresh = RecordIndexes();
    for (const char *ix : {"MJ_MacRecord_INDEX", "ix_MJ_MacRecord_dTime", "MacANRecord_INDEX", "ix_MJ_MacANRecord_dTime", "MJ_MacJBRecord_INDEX"}) {
        ExecuteSql(QStringLiteral("drop index ") + QLatin1String(ix));
        QVERIFY2(gLastSqlOk, ix);
    }
    ForgetPreparedStatements();
    for (const QVariantList &row : c.rows) {
        ExecuteSql(QLatin1String(c.insert), row);
        QVERIFY(gLastSqlOk);
    }
    CloseConnection();

    QProcess second;
    QByteArray said;
    bool begun = false;
    SetBetweenRemovalAndBuildHook([&](const QString &) {
        if (second.state() != QProcess::NotRunning || !said.isEmpty())
            return;
        second.start(TestApp::ThisTestProgram(), {kStartChild, app.path(), app.serverDatabase()});
        // The second start has read the catalog and shows the note of its first build.
        begun = second.waitForStarted() && SchemaTestWaitUntil([&] {
                    second.waitForReadyRead(100);
                    said += second.readAllStandardOutput();
                    return said.contains("status:") || second.state() == QProcess::NotRunning;
                });
        if (!begun || !server)
            return;
        // On the server it goes on until it waits for this start.
        {
            QSqlDatabase observer = OtherWorkstation(QStringLiteral("test_observer"));
            begun = observer.open() && SchemaTestWaitUntil([&] { return second.state() == QProcess::NotRunning || AnotherWaitsForALock(observer); });
        }
        QSqlDatabase::removeDatabase(QStringLiteral("test_observer"));
    });
    const auto unhook = qScopeGuard([&] {
        SetBetweenRemovalAndBuildHook({});
        if (second.state() != QProcess::NotRunning && second.processId() > 0)
            ::kill(static_cast<pid_t>(second.processId()), SIGKILL);
        second.waitForFinished(30000);
    });

    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QVERIFY(begun);
    QVERIFY(second.waitForFinished(600000));
    said += second.readAllStandardOutput() + second.readAllStandardError();
    QCOMPARE(second.exitCode(), 0);
    QVERIFY2(!said.contains("box:"), said.constData());
    QVERIFY2(app.ui().shown.empty(), qPrintable(app.ui().lastText()));
    QCOMPARE(RecordIndexes(), fresh);
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacRecord")), c.kept);
    const IniFile refused(app.file(QStringLiteral("RefusedIndexes.ini")));
    for (const QString &index : refused.keys(QStringLiteral("Refused")))
        QVERIFY2(refused.read(QStringLiteral("Refused"), index).isEmpty(), qPrintable(index));
}

// The note of the index builds is on the screen, its text drawn, when the first build begins:
// the window system has shown the window before the build keeps the thread.
void TestSchemaUpgrade::noteIsShownBeforeTheFirstBuild()
{
    TESTAPP_FOR_ENGINE(app);
    for (const char *ix : {"MJ_MacRecord_INDEX", "ix_MJ_MacANRecord_dTime"}) {
        ExecuteSql(QStringLiteral("drop index ") + QLatin1String(ix));
        QVERIFY2(gLastSqlOk, ix);
    }
    const QString first = LangText(QStringLiteral("mdlMain"), QStringLiteral("IndexBuilding")).arg(1).arg(2);
    // The program's own note window; every box stays scripted.
    Ui::SetBackend(nullptr);
    Ui::Backend &widgets = Ui::CurrentBackend();
    class NoteOnScreen : public Ui::ScriptedBackend {
    public:
        explicit NoteOnScreen(Ui::Backend &widgets) : m_widgets(widgets) {}
        void showStatus(const QString &text) override { m_widgets.showStatus(text); }
    private:
        Ui::Backend &m_widgets;
    } ui(widgets);
    Ui::SetBackend(&ui);
    const auto back = qScopeGuard([&] {
        SetBetweenRemovalAndBuildHook({});
        ui.showStatus(QString());
        Ui::SetBackend(&app.ui());
    });
    QString shownText;
    bool exposed = false;
    int colours = 0;
    SetBetweenRemovalAndBuildHook([&](const QString &) {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto found = std::find_if(windows.cbegin(), windows.cend(),
                                        [](const QWidget *w) { return w->objectName() == QLatin1String("lblStatus"); });
        const auto *note = found == windows.cend() ? nullptr : qobject_cast<QLabel *>(*found);
        if (!note)
            return;
        shownText = note->text();
        exposed = note->isVisible() && note->windowHandle() && note->windowHandle()->isExposed();
        // What the window system holds of the window, not a fresh paint of the widget.
        const QImage image = note->screen()->grabWindow(note->winId()).toImage();
        QSet<QRgb> seen;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                seen.insert(image.pixel(x, y));
        colours = int(seen.size());
    });
    QVERIFY(RunColumnMigrations());
    QVERIFY(ui.shown.empty());
    QCOMPARE(shownText, first);
    QVERIFY(exposed);
    // Drawn text has its glyphs' colours beside the background's; an empty frame has one.
    QVERIFY2(colours > 1, qPrintable(QString::number(colours)));
}

int main(int argc, char *argv[])
{
    // Widgets: the note of the index builds is a window of its own.
    QApplication app(argc, argv);
    if (app.arguments().value(1) == kStartChild)
        return RunStartChild(app.arguments().value(2), app.arguments().value(3));
    QTEST_SET_MAIN_SOURCE_PATH
    TestSchemaUpgrade test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_schemaupgrade.moc"
