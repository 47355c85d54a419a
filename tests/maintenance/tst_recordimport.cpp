// The record-file import: what each kind of line becomes, the counts, and that nothing is lost or
// stored twice when the database is full, the process is killed, or the file is damaged; and the
// duplicate clean-up of door-record tables without their unique key. Both engines, real files.
#include "Controls.h"
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/SchemaUpgrade.h"
#include "maintenance/MaintenanceWindows.h"
#include "maintenance/RecordFileImport.h"
#include "maintenance/frmDataInRecord.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <functional>

namespace {

// Drives the record import mostly through its window and then compares the tables, the window's
// labels and the file's hash with what is expected. Test files are built from text lines, written
// under the test folder and imported by a click that returns when the run is over. The card
// protocol and the alarm switch are globals that are set again before each data row. The fault,
// kill and close tests share one pattern: import in part, check that what is stored is whole, then
// import the same file again and expect the full set with no row twice. The program also has a
// second role, since the kill test starts it again as a child process that does the importing.
const QString kSerial = QStringLiteral("0200001");
const QString kLiftSerial = QStringLiteral("0600001");
const QString kSecondSerial = QStringLiteral("0200002");

// A controller M0001 of serial 0200001 with readers 1 and 2 on doors M0001-1 and M0001-2, a
// controller M0002 of serial 0200002 with reader 1 on door M0002-1, and employee E1 holding card
// 00112345 (26-bit display form) and 0000077881 (34-bit).
void AddSite()
{
    // E1 holds the 26-bit form and E2 the 34-bit one, although both cards come out as the same
    // stored number, so the employee in a card row shows which form was looked up. Only readers 1
    // and 2 of M0001 and reader 1 of M0002 have doors, and the lift serial is not registered here.
    QVERIFY(ExecuteBatch(QList<SqlStatement>{
        {QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn) values('M0001',?)"), {kSerial}},
        {QStringLiteral("insert into MJ_ReadInfo(cMacId,cReadId,cDoorId) values('M0001',1,'M0001-1')"), {}},
        {QStringLiteral("insert into MJ_ReadInfo(cMacId,cReadId,cDoorId) values('M0001',2,'M0001-2')"), {}},
        {QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn) values('M0002',?)"), {kSecondSerial}},
        {QStringLiteral("insert into MJ_ReadInfo(cMacId,cReadId,cDoorId) values('M0002',1,'M0002-1')"), {}},
        {QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo) values('E1','One','00112345')"), {}},
        {QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo) values('E2','Two','0000077881')"), {}}}));
}

QString Line(const QString &card, const QString &status, const QDateTime &t, const QString &serial = kSerial)
{
    return card + status + t.toString(QStringLiteral("yyyyMMddHHmmss")) + serial;
}

QString WriteFile(TestApp &app, const QString &name, const QByteArray &bytes)
{
    // An empty path comes back when the file cannot be opened. An existing file of the same name
    // is replaced.
    const QString path = app.file("Data/" + name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    // Written without text translation, so line ends, NULs and stray bytes reach the disk exactly
    // as given. The file is closed when f goes out of scope, so the bytes are complete before an
    // import opens it.
    f.write(bytes);
    return path;
}

// `n` distinct card lines, one a minute from 2024-01-31 08:00.
QByteArray CardLines(int n, int offset = 0)
{
    QByteArray bytes;
    for (int i = offset; i < offset + n; ++i)
        bytes += Line("00112345", "81", QDateTime(QDate(2024, 1, 31), QTime(8, 0)).addSecs(60 * i)).toLatin1() + "\r\n";
    return bytes;
}

QByteArray Hash(const QString &path)
{
    QFile f(path);
    // A file that cannot be read gives an empty array, which differs from the 32 bytes that even
    // an empty file hashes to.
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

QStringList SortedTableRows(const QString &table)
{
    // A select without an order may return rows in any sequence, so they are sorted here, and
    // expected lists must be written in sorted order too. Equal rows are kept, which lets
    // NoneTwice find them. Cells follow the table's own column order.
    QStringList rows;
    for (Recordset rs = ExecuteSql(QStringLiteral("select * from ") + table); rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.FieldCount(); ++i)
            cells << rs.Text(i);
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

int TableCount(const QString &table) { return ExecuteSql(QStringLiteral("select count(*) from ") + table).Value(0).toInt(); }

// The set drops equal rows, so a smaller size means a repeat. Whole rows are compared: two that
// differ in one column count as different.
bool NoneTwice(const QStringList &rows) { return QSet<QString>(rows.begin(), rows.end()).size() == rows.size(); }

// click() runs the button's handler before it returns, so callers can check labels and tables on
// the next line.
void ImportThroughWindow(frmDataInRecord &w, const QString &path)
{
    Control<QLineEdit>(&w, "txtRecordPath")->setText(path);
    Control<QPushButton>(&w, "cmdDataIn")->click();
}

QString Label(QWidget *w, const char *name) { return Control<QLabel>(w, name)->text(); }

// The test program started as the importing child: "--import-child <folder> <engine> <server
// database> <file>" imports in batches of 50 and says on stdout when each batch is about to go.
const QString kChildSwitch = QStringLiteral("--import-child");

// Argument 0 is the program and 1 the switch, so the folder, engine, server database and file are
// 2 to 5, in the order the kill test passes them. Exit code 2 means that the database could not be
// attached.
int RunImportChild(const QStringList &args)
{
    Ui::ScopedScript script;
    QString error;
    if (!TestApp::Attach(args.value(2), TestApp::Engine(args.value(3).toInt()), args.value(4), &error))
        return 2;
    // The test class's init() does not run in the child, so the protocol is set here to match the
    // 26-bit lines it is given.
    gCardProtocol = QStringLiteral("0");
    RecordFileImport import(args.value(5));
    import.SetBatchLines(50);
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    QFile in;
    in.open(stdin, QIODevice::ReadOnly);
    // Each batch goes once the test has read the report before it, so that however slowly the
    // test is let run, the import is never more than a batch ahead of it.
    import.Run([&out, &in](int lines, const QString &) {
        out.write(QByteArray::number(lines) + "\n");
        // Without the flush the number could stay in the buffer while the child waits for an
        // answer, and both processes would then wait for each other.
        out.flush();
        // Blocks until the parent writes a line. If the pipe is closed, the read ends empty and
        // the import goes on.
        in.readLine();
        return true;
    });
    return 0;
}

} // namespace

// Qt Test runs each test slot once for every row its _data partner adds, with init() before each
// row. The test bodies open their own TestApp and build their own site, so no row depends on what
// another one stored.
class TestRecordImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterMaintenanceWindows(); }
    void init()
    {
        // linesBecomeRecords changes the protocol and the alarm switch; without this reset its
        // last values would carry over into the tests that follow.
        gCardProtocol = QStringLiteral("0");
        gShowAlarm = true;
        gCardShowType = 1;
    }

    void linesBecomeRecords_data();
    void linesBecomeRecords();
    void missingAndEmptyFiles_data() { TestApp::AddEngineRows(); }
    void missingAndEmptyFiles();
    void faultsLoseNothing_data();
    void faultsLoseNothing();
    void killedImportLosesNothing_data() { TestApp::AddEngineRows(); }
    void killedImportLosesNothing();
    void duplicatesOfAnUnkeyedTable_data() { TestApp::AddEngineRows(); }
    void duplicatesOfAnUnkeyedTable();
    void failedCleanUpKeepsTheTable_data() { TestApp::AddEngineRows(); }
    void failedCleanUpKeepsTheTable();
    void closeStopsTheRunAfterItsBatch_data() { TestApp::AddEngineRows(); }
    void closeStopsTheRunAfterItsBatch();
};

void TestRecordImport::linesBecomeRecords_data()
{
    // The test body does not fetch this column itself; the engine is picked through
    // TESTAPP_FOR_ENGINE.
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("alarms");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("counts"); // read, handed over, fresh, already, set aside
    const QDateTime t(QDate(2024, 1, 31), QTime(8, 30, 5));
    const QString passed = "Passed", unregistered = "Unregistered card";
    struct Case {
        const char *name;
        QString protocol;
        bool alarms;
        QStringList lines;
        QString table;
        QStringList rows;
        QList<int> counts;
    };
    // Card 00112345 is 001 and 12345; 12345 is hex 3039, which gives 00013039. The 34-bit 77881 is
    // hex 13039, hence the same stored number. Status 8C is stored as 140, its decimal value.
    // Blank lines and notes count as read but in no other column, so the sum in the comment below
    // holds for record lines. A line of an unknown controller is set aside without being handed
    // over, while a hidden alarm is handed over first and then set aside. Lift statuses 86 and 06
    // end as one row.
    const QList<Case> cases = {
        {"26-bit card", "0", true, {Line("00112345", "81", t)}, "MJ_MacRecord",
         {"00013039|2024-01-31 08:30:05|M0001-1|1|" + passed + "|1|E1"}, {1, 1, 1, 0, 0}},
        {"34-bit card", "1", true, {Line("0000077881", "82", t)}, "MJ_MacRecord",
         {"00013039|2024-01-31 08:30:05|M0001-2|2|" + passed + "|1|E2"}, {1, 1, 1, 0, 0}},
        {"exit button, alarms shown", "0", true, {Line("00000002", "8C", t)}, "MJ_MacANRecord",
         {"M0001|M0001-2|2024-01-31 08:30:05|140|Door opened by the exit button"}, {1, 1, 1, 0, 0}},
        {"exit button, alarms hidden", "0", false, {Line("00000002", "8C", t)}, "MJ_MacANRecord", {}, {1, 1, 0, 0, 1}},
        {"unregistered card", "0", true, {Line("00100001", "81", t)}, "MJ_MacJBRecord",
         {"M0001|M0001-1|2024-01-31 08:30:05|144|" + unregistered + "[00100001]"}, {1, 1, 1, 0, 0}},
        {"lift card twice", "0", true, {Line("00112345", "86", t, kLiftSerial), Line("00112345", "06", t, kLiftSerial)},
         "MJ_LiftRecords", {"00013039|2024-01-31 08:30:05|6|0600001|Refused"}, {2, 2, 1, 1, 0}},
        {"empty line", "0", true, {"", Line("00112345", "81", t)}, "MJ_MacRecord",
         {"00013039|2024-01-31 08:30:05|M0001-1|1|" + passed + "|1|E1"}, {2, 1, 1, 0, 0}},
        {"a collection's note", "0", true, {"# 0400001 emptied by someone else", Line("00112345", "81", t)}, "MJ_MacRecord",
         {"00013039|2024-01-31 08:30:05|M0001-1|1|" + passed + "|1|E1"}, {2, 1, 1, 0, 0}},
        {"unregistered controller", "0", true, {Line("00112345", "81", t, "0299999")}, "MJ_MacRecord", {}, {1, 0, 0, 0, 1}},
        // Two equal lines are one card swiped twice: both read, one row; the second's row is the
        // first one's, stored by then. read = new + already stored + set aside.
        {"the same line twice", "0", true, {Line("00112345", "81", t), Line("00112345", "81", t)}, "MJ_MacRecord",
         {"00013039|2024-01-31 08:30:05|M0001-1|1|" + passed + "|1|E1"}, {2, 2, 1, 1, 0}},
        {"the same line twice, its reader without a door", "0", true, {Line("00112345", "85", t), Line("00112345", "85", t)},
         "MJ_MacRecord", {}, {2, 2, 0, 0, 2}},
        {"lines of two controllers mixed", "0", true,
         {Line("00112345", "81", t), Line("00112345", "81", t.addSecs(60), kSecondSerial), Line("00112345", "82", t.addSecs(120))},
         "MJ_MacRecord",
         {"00013039|2024-01-31 08:30:05|M0001-1|1|" + passed + "|1|E1", "00013039|2024-01-31 08:31:05|M0002-1|1|" + passed + "|1|E1",
          "00013039|2024-01-31 08:32:05|M0001-2|2|" + passed + "|1|E1"},
         {3, 3, 3, 0, 0}},
    };
    // Every case runs on both engines against the same expected rows, so the two must store and
    // show values alike.
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
        for (const Case &c : cases)
            QTest::addRow("%s, %s", c.name, engine ? "postgres" : "sqlite")
                << engine << c.protocol << c.alarms << c.lines << c.table << c.rows << c.counts;
}

void TestRecordImport::linesBecomeRecords()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, protocol);
    QFETCH(bool, alarms);
    QFETCH(QStringList, lines);
    QFETCH(QString, table);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, counts);
    AddSite();
    // Set after init() has put back the defaults and before the import starts, so the case's own
    // values apply to both runs below.
    gCardProtocol = protocol;
    gShowAlarm = alarms;
    // The last line gets its line end too; a file cut off in mid-line is a case of the fault test.
    const QString path = WriteFile(app, "records.txt", (lines.join("\r\n") + "\r\n").toLatin1());
    const QByteArray before = Hash(path);
    frmDataInRecord w;
    ImportThroughWindow(w, path);
    QCOMPARE(SortedTableRows(table), rows);
    QCOMPARE(Label(&w, "TotalRecordMsg"), QString::number(counts[0]));
    QCOMPARE(Label(&w, "correctRecordMsg"), QString::number(counts[1]));
    QCOMPARE(Label(&w, "lbFreshRecord"), QString::number(counts[2]));
    QCOMPARE(Label(&w, "lbStoredRecord"), QString::number(counts[3]));
    QCOMPARE(Label(&w, "lbSetAside"), QString::number(counts[4]));
    QCOMPARE(Label(&w, "lbProcedureMsg"), LangText("frmDataInRecord", "ImportOK"));
    // The import must leave its source file byte for byte as it was, or a rerun after a failure
    // could not recover the rest.
    QCOMPARE(Hash(path), before);
    // No day-file line comes of an import.
    QVERIFY(QDir(app.file("Data")).entryList({"DCJL*"}).isEmpty());
    // A rerun stores nothing new.
    ImportThroughWindow(w, path);
    QCOMPARE(SortedTableRows(table), rows);
    QCOMPARE(Label(&w, "lbFreshRecord"), QStringLiteral("0"));
}

void TestRecordImport::missingAndEmptyFiles()
{
    TESTAPP_FOR_ENGINE(app);
    AddSite();
    frmDataInRecord w;
    // No path: asked for one.
    ImportThroughWindow(w, "  ");
    // A path of blanks is treated like no path at all.
    QCOMPARE(app.ui().lastText(), LangText("frmDataInRecord", "Tip1"));
    // A missing file is reported and not made.
    const QString missing = app.file("Data/none.txt");
    ImportThroughWindow(w, missing);
    // Checked with contains, so the message may carry more than the fixed text.
    QVERIFY(app.ui().lastText().contains(LangText("frmDataInRecord", "FileErr")));
    QVERIFY(!QFile::exists(missing));
    // An empty file: zero lines, finished.
    ImportThroughWindow(w, WriteFile(app, "empty.txt", QByteArray()));
    QCOMPARE(Label(&w, "TotalRecordMsg"), QStringLiteral("0"));
    QCOMPARE(Label(&w, "correctRecordMsg"), QStringLiteral("0"));
    QCOMPARE(Label(&w, "lbProcedureMsg"), LangText("frmDataInRecord", "ImportOK"));
    // One window serves all three attempts, so Import must be usable again after a refused path
    // and after an empty run.
    QVERIFY(Control<QPushButton>(&w, "cmdDataIn")->isEnabled());
}

// A fault, made before the run and undone before the clean rerun.
struct Fault {
    // The name also steers the test: one that starts with "disk full" is expected to stop with an
    // error, and its setAside is then not checked.
    const char *name;
    QByteArray file;                         // the file imported (with 300 good lines in it)
    int setAside;                            // lines the run sets aside
    std::function<void(TestApp &)> make;     // the fault in the database, when there is one
    std::function<void(TestApp &)> undo;
};

// Built once and handed out by reference, so the index stored in a data row means the same fault
// when the test looks it up.
const QList<Fault> &Faults()
{
    static const QByteArray good = CardLines(300);
    static const QByteArray line = Line("00112345", "81", QDateTime(QDate(2024, 2, 1), QTime(9, 0))).toLatin1();
    // Damage is added after the 300 good lines, which must all survive it. left(17) ends inside
    // the time: 8 card digits, 2 of status and 7 of 14 time digits. The binary and NUL cases
    // overwrite leading characters, so the length stays 31 and the content alone is wrong. Month
    // 13 is patched at offset 14, after card, status and year. A 34-bit line does not fit protocol
    // 0. CR alone must end a line, hence nothing is set aside there.
    static const QList<Fault> faults = {
        {"disk full mid-import", good, 0,
         [](TestApp &app) {
             if (app.engine() == TestApp::Engine::SQLite) {
                 // The cap sits three pages above the present size, so a database of 60 pages may
                 // grow to 63 and the next page needed fails as a full disk would.
                 const int pages = ExecuteSql(QStringLiteral("PRAGMA page_count")).Value(0).toInt();
                 ExecuteSql(QStringLiteral("PRAGMA max_page_count=%1").arg(pages + 3));
             } else {
                 // A sequence is not wound back by a rollback, so the count passes 120 once and
                 // the fault strikes a single time. SQLSTATE 53100 is PostgreSQL's own code for a
                 // full disk.
                 ExecuteSql(QStringLiteral("create sequence fault_n"));
                 ExecuteSql(QStringLiteral("create function fault() returns trigger language plpgsql as $$ begin "
                                           "if nextval('fault_n')=120 then raise exception 'disk full' using errcode='53100'; "
                                           "end if; return new; end $$"));
                 ExecuteSql(QStringLiteral("create trigger fault before insert on MJ_MacRecord for each row execute function fault()"));
             }
         },
         [](TestApp &app) {
             if (app.engine() == TestApp::Engine::SQLite)
                 ExecuteSql(QStringLiteral("PRAGMA max_page_count=1073741823"));
             else
                 ExecuteSql(QStringLiteral("drop trigger fault on MJ_MacRecord"));
         }},
        {"cut last line", good + line.left(17), 1, {}, {}},
        {"binary bytes", good + "\x01\x02\xff\xfe" + line.mid(4) + "\n", 1, {}, {}},
        {"NULs", good + QByteArray(5, '\0') + line.mid(5) + "\n" + QByteArray(40, '\0') + "\n", 2, {}, {}},
        {"10 MB line", good + QByteArray(10 * 1024 * 1024, '7') + "\n", 1, {}, {}},
        {"CR-only ends", QByteArray(good).replace("\r\n", "\r"), 0, {}, {}},
        {"month 13", good + Line("00112345", "81", QDateTime(QDate(2024, 1, 1), QTime(8, 0))).replace(4 + 10, 2, "13").toLatin1() + "\n", 1, {}, {}},
        {"other protocol", good + Line("0000077881", "81", QDateTime(QDate(2024, 3, 1), QTime(8, 0))).toLatin1() + "\n", 1, {}, {}},
        {"leftover Tmp", good, 0,
         [](TestApp &) {
             // A table with this name may already be in the database. The undo step repairs
             // nothing here: it checks that the foreign row is still there after the import.
             ExecuteSql(QStringLiteral("create table Tmp (cCardNo varchar(10))"));
             ExecuteSql(QStringLiteral("insert into Tmp values('FFFFFFFF')"));
         },
         [](TestApp &) { QCOMPARE(TableCount("Tmp"), 1); }},
    };
    return faults;
}

void TestRecordImport::faultsLoseNothing_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("fault");
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
        for (int f = 0; f < Faults().size(); ++f)
            QTest::addRow("%s, %s", Faults()[f].name, engine ? "postgres" : "sqlite") << engine << f;
}

void TestRecordImport::faultsLoseNothing()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, fault);
    const Fault &f = Faults()[fault];
    AddSite();
    // Rows held before: 40 of the file's records and one of their own.
    RecordFileImport(WriteFile(app, "before.txt", CardLines(40, 200))).Run();
    // This record is not in the file, so the final total is 300 + 1 = 301, while the 40 imported
    // before are part of the 300.
    ExecuteSql(QStringLiteral("insert into MJ_MacRecord values('0000AAAA','2023-05-01 08:00:00','M0001-1',1,'x',1,'E1')"));
    const QStringList before = SortedTableRows("MJ_MacRecord");
    QCOMPARE(before.size(), 41);
    const QString path = WriteFile(app, "faulty.txt", f.file);
    const QByteArray hash = Hash(path);
    // Made after the first rows are stored, so the fault meets the run under test and not its
    // preparation.
    if (f.make)
        f.make(app);

    frmDataInRecord w;
    // 300 lines in batches of 50 make six batches, so a fault part way leaves some stored and
    // others not.
    w.SetBatchLines(50);
    ImportThroughWindow(w, path);
    const QStringList after = SortedTableRows("MJ_MacRecord");
    for (const QString &row : before)
        QVERIFY2(after.contains(row), qPrintable(row));
    QVERIFY(NoneTwice(after));
    QCOMPARE(Hash(path), hash);
    QVERIFY(Control<QPushButton>(&w, "cmdDataIn")->isEnabled());
    if (f.make && QByteArray(f.name).startsWith("disk full")) {
        // Only the text before the placeholder is compared, since what is filled in differs by
        // engine.
        QVERIFY2(app.ui().lastText().startsWith(LangText("frmDataInRecord", "ImportErr").section("%1", 0, 0)),
                 qPrintable(app.ui().lastText()));
        // Shows that the fault did strike: a run that stored everything would have reached 301.
        QVERIFY(after.size() < 301);
    } else {
        QCOMPARE(Label(&w, "lbSetAside"), QString::number(f.setAside));
    }
    if (f.undo)
        f.undo(app);

    // A clean rerun adds the distinct records of the file, nothing else.
    ImportThroughWindow(w, path);
    QCOMPARE(Label(&w, "lbProcedureMsg"), LangText("frmDataInRecord", "ImportOK"));
    const QStringList rerun = SortedTableRows("MJ_MacRecord");
    // Damaged lines are set aside again on the rerun and add no row, so every fault ends at the
    // same 301.
    QCOMPARE(rerun.size(), 301);
    QVERIFY(NoneTwice(rerun));
    QCOMPARE(Hash(path), hash);
}

void TestRecordImport::killedImportLosesNothing()
{
    TESTAPP_FOR_ENGINE(app);
    AddSite();
    const QString path = WriteFile(app, "big.txt", CardLines(1000));
    const QByteArray hash = Hash(path);
    QProcess child;
    // The arguments must keep the order that RunImportChild reads by position.
    child.start(TestApp::ThisTestProgram(),
                {kChildSwitch, app.path(), QString::number(int(app.engine())), app.serverDatabase(), path});
    QVERIFY(child.waitForStarted());
    // Killed when the fourth batch is about to go (three are stored), while it is stored.
    int batches = 0;
    bool killed = false;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &child, [&] {
        while (child.canReadLine()) {
            child.readLine();
            // Reports that arrive after the kill are read and dropped, so nothing is answered or
            // killed twice.
            if (killed)
                continue;
            // The answer releases the batch just announced. At the fourth report three batches,
            // 150 rows, are stored; the answer lets the fourth go, and the child then waits at its
            // fifth report, so it cannot run on to the end.
            child.write("\n");
            if (++batches == 4) {
                // Gives the child a moment to get into storing the batch. SIGKILL cannot be
                // caught, so the child has no chance to tidy up.
                QThread::msleep(40);
                ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
                killed = true;
            }
        }
    });
    // Runs the event loop while waiting, which is what delivers the child's output to the handler
    // above.
    QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 60000);
    QVERIFY(killed);
    const int stored = TableCount("MJ_MacRecord");
    // A multiple of 50 means that no batch was stored in part.
    QVERIFY2(stored >= 150 && stored < 1000 && stored % 50 == 0, qPrintable(QString::number(stored)));
    QCOMPARE(Hash(path), hash);
    frmDataInRecord w;
    ImportThroughWindow(w, path);
    QCOMPARE(TableCount("MJ_MacRecord"), 1000);
    // The rerun must recognise every row the killed child left, neither storing it again nor
    // setting it aside.
    QCOMPARE(Label(&w, "lbStoredRecord"), QString::number(stored));
    QVERIFY(NoneTwice(SortedTableRows("MJ_MacRecord")));
}

void TestRecordImport::duplicatesOfAnUnkeyedTable()
{
    TESTAPP_FOR_ENGINE(app);
    AddSite();
    // An upgraded database: the card records without their key, some rows stored twice.
    ExecuteSql(QStringLiteral("drop index MJ_MacRecord_INDEX"));
    // Forgotten once the index is gone, so later statements are prepared against the table as it
    // now stands.
    ForgetPreparedStatements();
    // Three copies each of two records, and one more row for E9 below, make seven rows that must
    // shrink to two.
    for (int i = 0; i < 3; ++i) {
        ExecuteSql(QStringLiteral("insert into MJ_MacRecord values('00013039','2024-01-31 08:00:00','M0001-1',1,'Passed',1,'E1')"));
        ExecuteSql(QStringLiteral("insert into MJ_MacRecord values('00013039','2024-01-31 09:00:00','M0001-1',1,'Passed',1,'E1')"));
    }
    ExecuteSql(QStringLiteral("insert into MJ_MacRecord values('00013039','2024-01-31 09:00:00','M0001-1',1,'Passed',1,'E9')"));
    frmDataInRecord w;
    // An empty file brings no records, so any change in the table comes from the clean-up.
    ImportThroughWindow(w, WriteFile(app, "empty.txt", QByteArray()));
    // Each record once: equal rows, and the row that differs from the first stored only in the
    // employee (not in the record's identity), go; the key is made at the clean-up's end.
    QCOMPARE(TableCount("MJ_MacRecord"), 2);
    QCOMPARE(ExecuteSql(QStringLiteral("select count(*) from MJ_MacRecord where vEmp_id='E9'")).Text(0), QStringLiteral("0"));
    // A second equal row is refused.
    ExecuteSql(QStringLiteral("insert into MJ_MacRecord values('00013039','2024-01-31 08:00:00','M0001-1',1,'Passed',1,'E1')"), true);
    QCOMPARE(TableCount("MJ_MacRecord"), 2);
}

void TestRecordImport::failedCleanUpKeepsTheTable()
{
    TESTAPP_FOR_ENGINE(app);
    AddSite();
    ExecuteSql(QStringLiteral("drop index MJ_MacRecord_INDEX"));
    ForgetPreparedStatements();
    for (int i = 0; i < 2; ++i)
        ExecuteSql(QStringLiteral("insert into MJ_MacRecord values('00013039','2024-01-31 08:00:00','M0001-1',1,'Passed',1,'E1')"));
    // The trigger makes each delete from the table fail, so the clean-up breaks when it tries to
    // remove the extra copy.
    if (app.engine() == TestApp::Engine::SQLite) {
        ExecuteSql(QStringLiteral("create trigger disk_full before delete on MJ_MacRecord begin select raise(abort,'disk full'); end"));
    } else {
        ExecuteSql(QStringLiteral("create function full_disk() returns trigger language plpgsql as $$ begin "
                                  "raise exception 'disk full' using errcode='53100'; end $$"));
        ExecuteSql(QStringLiteral("create trigger full_disk before delete on MJ_MacRecord for each row execute function full_disk()"));
    }
    frmDataInRecord w;
    ImportThroughWindow(w, WriteFile(app, "empty.txt", QByteArray()));
    // Only the first line of the message is fixed; it must name the table.
    QCOMPARE(app.ui().lastText().section("\n", 0, 0), LangText("frmDataInRecord", "RebuildErr").arg("MJ_MacRecord"));
    QCOMPARE(TableCount("MJ_MacRecord"), 2);
}

// While a run goes, Import is disabled and the window will not close; Close stops the run once the
// batch in work is stored, the window then goes, and a rerun stores the rest.
void TestRecordImport::closeStopsTheRunAfterItsBatch()
{
    TESTAPP_FOR_ENGINE(app);
    AddSite();
    const QString path = WriteFile(app, "records.txt", CardLines(300));
    frmDataInRecord w;
    w.SetBatchLines(50);
    w.show();
    // closed starts as true, so the later check passes only if close() was really called and
    // refused.
    bool importDisabled = false, closed = true, pressed = false;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, &w, [&] {
        // The timer keeps firing during the run, so pressed lets the steps below happen once, and
        // the limit of 100 waits until the run is well under way.
        if (pressed || Label(&w, "lbCurrentTotal").toInt() < 100)
            return;
        pressed = true;
        importDisabled = !Control<QPushButton>(&w, "cmdDataIn")->isEnabled();
        // Tried before Close is clicked, while nothing has asked the run to stop, so a refusal
        // here is due to the run itself.
        closed = w.close();
        Control<QPushButton>(&w, "cmdClose")->click();
    });
    // An interval of zero fires whenever events are handled, so the handler gets its turn inside
    // the click that runs the import.
    during.start(0);
    ImportThroughWindow(w, path);
    during.stop();
    QVERIFY(pressed);
    QVERIFY(importDisabled);
    QVERIFY(!closed);
    QVERIFY(!w.isVisible());
    const int stored = TableCount("MJ_MacRecord");
    // Fewer than 300 rows shows that the run stopped early, and whole fifties that the batch in
    // work was finished first.
    QVERIFY2(stored >= 50 && stored < 300 && stored % 50 == 0, qPrintable(QString::number(stored)));
    QVERIFY(Control<QPushButton>(&w, "cmdDataIn")->isEnabled());
    // The window is hidden but the object still lives on the stack, so the rerun can go through
    // it.
    ImportThroughWindow(w, path);
    QCOMPARE(Label(&w, "lbProcedureMsg"), LangText("frmDataInRecord", "ImportOK"));
    QCOMPARE(TableCount("MJ_MacRecord"), 300);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Decided before Qt Test sees the arguments, since it would not know the switch. The
    // application object already exists, so the child has it as well.
    if (app.arguments().value(1) == kChildSwitch)
        return RunImportChild(app.arguments());
    QTEST_SET_MAIN_SOURCE_PATH
    TestRecordImport test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_recordimport.moc"
