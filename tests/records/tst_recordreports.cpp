// The button-event, alarm and in/out people reports on both engines: the period's bounds, the
// door ticks, the operator's doors, rights of print and export, the templates, and the in/out
// work table's rules.
#include "RecordsFixture.h"

#include "core/BulkWriter.h"
#include "reports/ACRptEngine.h"
#include "records/PersonDistribute.h"
#include "records/RecordEventReports.h"
#include "shell/RecordListPrint.h"
#include "records/frmViewDoorInOutPeopleReport.h"
#include "shell/StatusPanels.h"
#include "shell/ShellWindows.h"
#include "shell/WindowRegistry.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QTimer>

namespace {
// Adds one row to an event table, taking the controller from the first five characters of the
// door, so M0001-2 gives M0001. The door need not exist, which lets a test store an event at an
// unknown one. The table name is put into the statement because SQL cannot bind it, while the
// values are bound. A failing check in here returns from the helper only: the test is marked
// failed but runs on.
void AddEvent(const char *table, const QString &door, const QDateTime &t, int code)
{
    ExecuteSql(QStringLiteral("insert into %1 values(?,?,?,?,?)").arg(QLatin1String(table)),
               {door.left(5), door, t, code, QStringLiteral("memo")});
    QVERIFY(gLastSqlOk);
}

// Adds one card record directly, without a decoder. The outcome is given twice, as a text and as 1
// or 0. The last column, the employee number, stays empty, so a report that names a person must
// find them through the card's hex number.
void AddCardRecord(const QString &hex, const QDateTime &t, const QString &door, int reader, bool passed)
{
    ExecuteSql(QStringLiteral("insert into MJ_MacRecord values(?,?,?,?,?,?,?)"),
               {hex, t, door, reader, passed ? QStringLiteral("P") : QStringLiteral("N"), passed ? 1 : 0, QString()});
    QVERIFY(gLastSqlOk);
}

// Returns one grid column as a list of texts. Row 0 holds the headings, so reading starts at 1,
// and a grid with no records has Rows() equal to 1.
QStringList Column(CoolGrid *grid, int col)
{
    QStringList out;
    for (int r = 1; r < grid->Rows(); ++r)
        out << grid->TextMatrix(r, col);
    return out;
}
} // namespace

// Each test stores a few rows, logs in with a rights text, opens a report window and works it
// through RunCommand and its child widgets, found by object name. Results are read from the grid,
// the status panel and the lists of messages and modal windows that the test app collects. The
// login and any door limit are set before the window is created, as a window may fill its lists
// while it opens.
class TestRecordReports : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() before each test and each of its data rows, so a card setting changed by
    // one test does not reach the next.
    void init() { gCardProtocol = QStringLiteral("0"); gCardShowType = 1; }
    void eventReportPeriodAndDoors_data() { TestApp::AddEngineRows(); }
    void eventReportPeriodAndDoors();
    void printAndExportRights();
    void longListShowsItsCountAfterTheFirstScreen_data() { TestApp::AddEngineRows(); }
    void longListShowsItsCountAfterTheFirstScreen();
    void printReadsTheListWithStop_data() { TestApp::AddEngineRows(); }
    void printReadsTheListWithStop();
    void templatesRenderToPdf();
    void personDistributeRules_data() { TestApp::AddEngineRows(); }
    void personDistributeRules();
    void inOutReportFilters_data() { TestApp::AddEngineRows(); }
    void inOutReportFilters();
};

// Follows one set of rows through the button-event report and the alarm report: first the period,
// then the door ticks, then an operator limited to some doors.
void TestRecordReports::eventReportPeriodAndDoors()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), QStringLiteral("24=111111/25=111111"));
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"));
    AddDoors(QStringLiteral("M0001"), 2);
    // The end date picked below is 9 May, and this is the midnight that closes that day. The bound
    // includes it, so rows are placed exactly on it and one second after.
    const QDateTime end(QDate(2024, 5, 10), QTime(0, 0));
    AddEvent("MJ_MacANRecord", QStringLiteral("M0001-1"), QDateTime(QDate(2024, 5, 1), QTime(0, 0)), 140);
    AddEvent("MJ_MacANRecord", QStringLiteral("M0001-2"), end, 140);                // the next midnight: listed
    AddEvent("MJ_MacANRecord", QStringLiteral("M0001-1"), end.addSecs(1), 140);     // a second later: not
    AddEvent("MJ_MacANRecord", QStringLiteral("M0001-9"), end.addSecs(-60), 140);  // no such door: never
    // An alarm at the second door. It has to stay out of the button-event list, and it is the row
    // that the door limit hides further down.
    AddEvent("MJ_MacJBRecord", QStringLiteral("M0001-2"), end.addSecs(-60), 144);
    frmViewANReport w;
    w.findChild<QDateEdit *>(QStringLiteral("txtBeginDate"))->setDate(QDate(2024, 5, 1));
    w.findChild<QDateEdit *>(QStringLiteral("txtEndDate"))->setDate(QDate(2024, 5, 9));
    w.RunCommand(QStringLiteral("cmdFind"));
    // Of the four button events two remain, in order of time: one exactly at the start of the
    // period and one exactly at its end.
    QCOMPARE(Column(w.Grid(), 3), (QStringList{"2024-05-01 00:00:00", "2024-05-10 00:00:00"}));
    QCOMPARE(StatusPanelText(2), Lang("frmViewANReport", "Tip1") + "[2]");
    QCOMPARE(w.Grid()->Row(), 2);  // the last row is current

    // Ticking a door lists that door and unticks "All"; ticking "All" unticks the doors.
    auto *doors = w.findChild<QListWidget *>(QStringLiteral("listAllReader"));
    // The "All" entry comes first, followed by the two doors, so door n stands at index n.
    QCOMPARE(doors->count(), 3);
    QCOMPARE(doors->item(1)->text(), QStringLiteral("M0001-1(Door M0001-1)"));
    doors->item(0)->setCheckState(Qt::Checked);
    // No command follows the tick: changing a tick runs the query again by itself, and the grid is
    // read straight after.
    doors->item(2)->setCheckState(Qt::Checked);
    QCOMPARE(doors->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(Column(w.Grid(), 2), QStringList{"Door M0001-2"});
    doors->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(doors->item(2)->checkState(), Qt::Unchecked);
    // The heading row and both events, as before the doors were ticked.
    QCOMPARE(w.Grid()->Rows(), 3);

    // The operator's doors limit the list and the query.
    app.loginAs(QStringLiteral("op2"), QStringLiteral("24=111111/25=111111"));
    gUserDoors = QStringLiteral("M0001-1");
    // The filter is built from the door list, so the two globals have to be changed together. One
    // limits the doors offered by the window, the other the rows of the query.
    gDoorFilter = BuildDoorFilter(gUserDoors);
    frmViewJBReport alarms;
    QCOMPARE(alarms.findChild<QListWidget *>(QStringLiteral("listAllReader"))->count(), 2);
    alarms.findChild<QDateEdit *>(QStringLiteral("txtBeginDate"))->setDate(QDate(2024, 5, 1));
    alarms.findChild<QDateEdit *>(QStringLiteral("txtEndDate"))->setDate(QDate(2024, 5, 9));
    alarms.RunCommand(QStringLiteral("cmdFind"));
    // Just the heading row: the alarm lies in the period, but at M0001-2, which this operator may
    // not see.
    QCOMPARE(alarms.Grid()->Rows(), 1);
    gUserDoors.clear();
    gDoorFilter = SqlFilter();
    // The same window, with no new login: the query takes the door filter as it stands when the
    // command runs, so the alarm now appears.
    alarms.RunCommand(QStringLiteral("cmdFind"));
    QCOMPARE(Column(alarms.Grid(), 4), QStringList{"144"});
    QCOMPARE(alarms.Grid()->Row(), 1);  // the alarm list stays on its first row
}

// In the rights text the number before the equals sign names the report, here 25 for alarms and 24
// for button events. Of the six flags the fifth allows printing and the sixth export, so 100010
// prints and 100001 exports.
void TestRecordReports::printAndExportRights()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"));
    AddDoors(QStringLiteral("M0001"), 1);
    // Registers the windows so that the export window can be opened by its name.
    RegisterShellWindows();
    // Print flag without the export flag: the alarm export is refused, printing is not.
    app.loginAs(QStringLiteral("p"), QStringLiteral("25=100010"));
    // One window serves three logins. Its answers change with them, so the rights are looked up
    // when a command runs and not when the window opens.
    frmViewJBReport w;
    QVERIFY(!w.RunCommand(QStringLiteral("cmdTO")));
    QVERIFY(app.ui().modalNames.empty());
    // Printing before any query does nothing and says nothing.
    const size_t shown = app.ui().shown.size();
    // True means that the command was accepted, even though there is no list yet to print. The
    // unchanged number of messages shows that nothing was said.
    QVERIFY(w.RunCommand(QStringLiteral("cmdPrint")));
    QCOMPARE(app.ui().shown.size(), shown);
    // The export flag without the print flag: the alarm export is refused for want of print.
    app.loginAs(QStringLiteral("e"), QStringLiteral("25=100001"));
    // Forgets the messages collected so far, so that exactly one is expected from the refused
    // export.
    app.ui().clear();
    w.RunCommand(QStringLiteral("cmdTO"));
    QVERIFY(app.ui().modalNames.empty());
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY2(app.ui().lastText().endsWith(Lang("mdlWindow", "Tip5")), qPrintable(app.ui().lastText()));
    // This login lacks the print flag, so printing is refused by the command itself, unlike the
    // earlier call, which was let through and had nothing to print.
    QVERIFY(!w.RunCommand(QStringLiteral("cmdPrint")));
    // Both flags open the export on the (empty) list.
    app.loginAs(QStringLiteral("pe"), QStringLiteral("25=100011"));
    QVERIFY(w.RunCommand(QStringLiteral("cmdTO")));
    // Checked before the next line reads the last name, since back() on an empty list is
    // undefined.
    QVERIFY(!app.ui().modalNames.empty());
    QCOMPARE(app.ui().modalNames.back(), QStringLiteral("frmExportExcel"));
    // The button-event export needs the export flag only.
    app.loginAs(QStringLiteral("b"), QStringLiteral("24=100001"));
    app.ui().clear();
    frmViewANReport buttons;
    QVERIFY(buttons.RunCommand(QStringLiteral("cmdTO")));
    QVERIFY(!app.ui().modalNames.empty());
}

void TestRecordReports::longListShowsItsCountAfterTheFirstScreen()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), QStringLiteral("25=111111"));
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"));
    AddDoors(QStringLiteral("M0001"), 2);
    // More rows than one screen, so the query cannot finish within the command. At one second
    // apart, 2500 rows reach 00:41:39, which is why the first and the last row both begin with
    // hour 00.
    const int rows = 2500;
    {
        // The block ends the writer's life before the window queries the table. The rows go in
        // under one commit, which is much quicker than 2500 separate ones.
        BulkWriter writer;
        for (int i = 0; i < rows; ++i)
            writer.Run(QStringLiteral("insert into MJ_MacJBRecord values(?,?,?,?,?)"),
                       {QStringLiteral("M0001"), QStringLiteral("M0001-%1").arg(i % 2 + 1),
                        QDateTime(QDate(2024, 5, 1), QTime(0, 0)).addSecs(i), 141, QStringLiteral("memo")});
        QVERIFY(writer.Commit());
    }
    frmViewJBReport w;
    w.findChild<QDateEdit *>(QStringLiteral("txtBeginDate"))->setDate(QDate(2024, 5, 1));
    w.findChild<QDateEdit *>(QStringLiteral("txtEndDate"))->setDate(QDate(2024, 5, 1));
    // Emptied first, so that a count found later must come from this query.
    SetStatusPanelText(2, QString());
    w.RunCommand(QStringLiteral("cmdFind"));
    // The first screen is there; the count follows.
    QVERIFY(w.Grid()->TextMatrix(1, 3).startsWith(QStringLiteral("2024-05-01 00:")));
    // Still empty when the command returns: the grid already shows rows, but the total is not
    // known yet.
    QCOMPARE(StatusPanelText(2), QString());
    // Waits with the event loop running, which the rest of the list needs in order to load. It
    // ends as soon as the count appears, so the minute is just an upper limit for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(StatusPanelText(2), Lang("frmViewJBReport", "Tip1") + QStringLiteral("[%1]").arg(rows), 60000);
    QCOMPARE(w.Grid()->Rows(), rows + 1);
    QVERIFY(w.Grid()->TextMatrix(rows, 3).startsWith(QStringLiteral("2024-05-01 00:")));

    // A second query before the first one's count: only the second count is shown.
    w.RunCommand(QStringLiteral("cmdFind"));
    // No events are handled between the two queries, so the first is still unfinished when the
    // second starts. The second asks for a day without alarms, so its count is 0 against 2500.
    w.findChild<QDateEdit *>(QStringLiteral("txtBeginDate"))->setDate(QDate(2024, 5, 2));
    w.findChild<QDateEdit *>(QStringLiteral("txtEndDate"))->setDate(QDate(2024, 5, 2));
    w.RunCommand(QStringLiteral("cmdFind"));
    QCOMPARE(w.Grid()->Rows(), 1);
    QCOMPARE(StatusPanelText(2), Lang("frmViewJBReport", "Tip1") + QStringLiteral("[0]"));
    // Gives work left over from the first query a chance to run. If it were not dropped, it would
    // replace the 0 with its own count.
    QTest::qWait(50);
    QCOMPARE(StatusPanelText(2), Lang("frmViewJBReport", "Tip1") + QStringLiteral("[0]"));
}

// Prints the same list twice, once to the end and once stopped part way, and tells the two apart
// by whether a preview window was opened.
void TestRecordReports::printReadsTheListWithStop()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("p"), QStringLiteral("25=100010"));
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"));
    AddDoors(QStringLiteral("M0001"), 2);
    // Thirty alarms, one a minute from 08:00 to 08:29, at the two doors in turn.
    for (int i = 0; i < 30; ++i)
        AddEvent("MJ_MacJBRecord", QStringLiteral("M0001-%1").arg(i % 2 + 1), QDateTime(QDate(2024, 5, 1), QTime(8, i)), 141);
    // With 5 rows a step the 30 rows take several steps, which leaves room for the timer below to
    // fire while the reading is still going on.
    SetPrintReadStep(5);
    frmViewJBReport w;
    w.findChild<QDateEdit *>(QStringLiteral("txtBeginDate"))->setDate(QDate(2024, 5, 1));
    w.findChild<QDateEdit *>(QStringLiteral("txtEndDate"))->setDate(QDate(2024, 5, 1));
    w.RunCommand(QStringLiteral("cmdFind"));
    QCOMPARE(w.Grid()->Rows(), 31);

    // Read to the end: the preview opens.
    QVERIFY(w.RunCommand(QStringLiteral("cmdPrint")));
    QCOMPARE(app.ui().modalNames.size(), size_t(1));
    QCOMPARE(app.ui().modalNames.back(), QStringLiteral("ACRptPreview"));

    // Stop while the rows are read: no preview, no message.
    const size_t shown = app.ui().shown.size();
    bool stopped = false;
    // Set before the command, because the command does not return until the reading is over. The
    // timer runs when events are handled during that reading and finds the progress window by its
    // object name.
    QTimer::singleShot(0, &w, [&] {
        if (auto *progress = w.findChild<QProgressDialog *>(QStringLiteral("PrintProgress"))) {
            progress->cancel();
            stopped = true;
        }
    });
    QVERIFY(w.RunCommand(QStringLiteral("cmdPrint")));
    // Without this check the test could pass with no progress window found, and the stop would not
    // have been tried at all.
    QVERIFY(stopped);
    // Still the one preview from the first print.
    QCOMPARE(app.ui().modalNames.size(), size_t(1));
    QCOMPARE(app.ui().shown.size(), shown);
    // The step is not tied to a window, so it is set back to a large value for the tests that
    // follow in this program.
    SetPrintReadStep(2000);
}

// Loads each report's template in each of the three languages, nine in all, and renders it with
// one row of data. It checks that a file with content comes out, not how the page looks.
void TestRecordReports::templatesRenderToPdf()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"));
    AddDoors(QStringLiteral("M0001"), 1);
    AddEvent("MJ_MacANRecord", QStringLiteral("M0001-1"), QDateTime(QDate(2024, 5, 1), QTime(8, 0)), 140);
    for (const QString &language : {QStringLiteral("English"), QStringLiteral("ChineseSimple"), QStringLiteral("ChineseTraditional")}) {
        for (const QString &name : {QStringLiteral("MJANReport"), QStringLiteral("MJBJReport"),
                                    QStringLiteral("frmViewDoorInOutPeopleReport")}) {
            // A new engine for each template, so no data set from the round before can stand in
            // for a missing one.
            ACRptEngine engine;
            engine.Init();
            // The column names are what ties the data to a template's fields. The in/out report
            // gets a constant row, which saves building its work table. The other two share a
            // query on button events, because alarm rows have the same columns.
            const QString sql = name == QLatin1String("frmViewDoorInOutPeopleReport")
                                    ? QStringLiteral("select 'E1' as vEmpId,'01000001' as vCardNo,'A' as vEmpName,'S' as vDepart,"
                                                     "'2024-05-01 08:00:00' as dTime,'Door' as vDoorName,'In' as vImpact")
                                    : QStringLiteral("select D.cMacId,D.vDoorName,R.dTime,R.iStatus,R.vMemo from MJ_DoorInfo D"
                                                     " join MJ_MacANRecord R on D.cDoorId=R.cDoorId");
            // The data set carries the report's name and is added before the template is loaded.
            engine.AddDataSet(name, ExecuteSql(sql));
            QVERIFY2(engine.SetReportFile(app.file(QStringLiteral("Reports/") + language + "/" + name + ".apt")),
                     qPrintable(engine.LastError()));
            // Report and language are both in the name, so no round can pass on a file left by
            // another.
            const QString pdf = app.file(name + language + ".pdf");
            QVERIFY2(engine.RenderToPdf(pdf), qPrintable(engine.LastError()));
            QVERIFY(QFileInfo(pdf).size() > 0);
        }
    }
}

// Sets up one person for each rule and builds the work table once, so that the two people expected
// in it also prove that the others were left out.
void TestRecordReports::personDistributeRules()
{
    TESTAPP_FOR_ENGINE(app);
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"));
    AddDoors(QStringLiteral("M0001"), 2);  // reader 1 in, reader 2 out
    // The 26-bit number 01000001 is 010 and 00001, which is 10 * 65536 + 1 = 655361, or 000A0001
    // in hex. The third card, 2147483649, is above the largest signed 32-bit number, so it shows
    // whether cards are handled as signed numbers somewhere on the way.
    AddEmployee(QStringLiteral("E1"), QStringLiteral("01000001"), QStringLiteral("0000655361"), QStringLiteral("000A0001"));
    AddEmployee(QStringLiteral("E2"), QStringLiteral("01000002"), QStringLiteral("0000655362"), QStringLiteral("000A0002"));
    AddEmployee(QStringLiteral("E3"), QStringLiteral("00000001"), QStringLiteral("2147483649"), QStringLiteral("80000001"));
    const QDateTime begin(QDate(2024, 5, 1), QTime(0, 0)), end(QDate(2024, 5, 1), QTime(23, 59, 59));
    // E1: the newest record in the period is refused; the earlier passed one counts (reader 2: out).
    AddCardRecord(QStringLiteral("000A0001"), begin, QStringLiteral("M0001-2"), 2, true);
    // An hour later than the passed record and refused. Picking the newest record first and then
    // asking whether it passed would lose this person.
    AddCardRecord(QStringLiteral("000A0001"), begin.addSecs(3600), QStringLiteral("M0001-1"), 1, false);
    // E2: only outside the period.
    AddCardRecord(QStringLiteral("000A0002"), end.addSecs(1), QStringLiteral("M0001-1"), 1, true);
    // E3: a card from 80000000 on, exactly at the end: in.
    AddCardRecord(QStringLiteral("80000001"), end, QStringLiteral("M0001-1"), 1, true);
    // Nobody's card, and a reader without a row.
    AddCardRecord(QStringLiteral("00ABCDEF"), begin.addSecs(60), QStringLiteral("M0001-1"), 1, true);
    // Two doors give readers 1 and 2, so reader 4 has no row to take a direction from. This is the
    // second employee's one record within the period, which keeps them out of the result.
    AddCardRecord(QStringLiteral("000A0002"), begin.addSecs(60), QStringLiteral("M0001-2"), 4, true);
    // Passed at readers without a direction (none stored, or 3): neither in nor out, left out.
    for (const QVariant &impact : {QVariant(QMetaType(QMetaType::Int)), QVariant(3)}) {
        // The null direction goes with reader 5 and direction 3 with reader 6. The number is also
        // the last digit of the employee, card and hex number, so the two rounds do not collide.
        const int reader = impact.isNull() ? 5 : 6;
        const QString emp = QStringLiteral("E%1").arg(reader);
        const QString hex = QStringLiteral("000A000%1").arg(reader);
        // The typed null is bound as an SQL NULL, so the column really holds no direction instead
        // of a 0.
        ExecuteSql(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact,lImpact) values(?,?,?,?,?)"),
                   {QStringLiteral("M0001"), QStringLiteral("M0001-1"), reader, QString(), impact});
        QVERIFY(gLastSqlOk);
        AddEmployee(emp, QStringLiteral("0100000%1").arg(reader), QStringLiteral("000065536%1").arg(reader), hex);
        // Card, door, time and outcome are all in order here, so the direction is the one thing
        // that can leave this record out.
        AddCardRecord(hex, begin.addSecs(120), QStringLiteral("M0001-1"), reader, true);
    }
    QString error;
    QVERIFY2(BuildPersonDistribute(begin, end, &error), qPrintable(error));
    QStringList rows = TableRows(QStringLiteral("DoorInOutPersonDistribute"));
    // A query without an order may return rows in any sequence, and the engines can differ, so
    // both sides are compared sorted by card number.
    rows.sort();
    // The two times lie exactly on the bounds, so both ends belong to the period. E1 has reader 2
    // and direction out, E3 has reader 1 and direction in.
    QCOMPARE(rows, (QStringList{"00000001|2147483649|80000001|E3|Name E3|Sales|2024-05-01 23:59:59|M0001-1|1|1||",
                                "01000001|0000655361|000A0001|E1|Name E1|Sales|2024-05-01 00:00:00|M0001-2|2|2||"}));
    // ABCDEF in hex is 11259375, padded with zeros to the ten digits of a stored card number.
    QCOMPARE(HexCardToDecimal(QStringLiteral("00ABCDEF")), QStringLiteral("0011259375"));
    // An empty record table leaves an empty work table.
    ExecuteSql(QStringLiteral("delete from MJ_MacRecord"));
    QVERIFY(BuildPersonDistribute(begin, end, &error));
    // The table held two rows from the build before, so a build must clear old rows even when it
    // finds nothing to add.
    QCOMPARE(Count(QStringLiteral("select count(*) from DoorInOutPersonDistribute")), 0);
}

// One person whose last passage is in and one whose last is out, followed through the ticks, the
// employee number and a time left empty.
void TestRecordReports::inOutReportFilters()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), QStringLiteral("72=111111"));
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"));
    AddDoors(QStringLiteral("M0001"), 2);
    AddEmployee(QStringLiteral("E1"), QStringLiteral("01000001"), QStringLiteral("0000655361"), QStringLiteral("000A0001"));
    AddEmployee(QStringLiteral("E2"), QStringLiteral("01000002"), QStringLiteral("0000655362"), QStringLiteral("000A0002"),
                QStringLiteral("Works"));
    // The window opens on the current day, so the passages have to be dated today and not on a
    // fixed date.
    const QDateTime today(QDate::currentDate(), QTime(8, 0));
    AddCardRecord(QStringLiteral("000A0001"), today, QStringLiteral("M0001-1"), 1, true);   // in
    AddCardRecord(QStringLiteral("000A0002"), today, QStringLiteral("M0001-2"), 2, true);   // out
    frmViewDoorInOutPeopleReport w;  // opening lists today's passages
    // Rows are there without a command, so the login and the records must be in place before the
    // window is created.
    QCOMPARE(Column(w.Grid(), 1), (QStringList{"E1", "E2"}));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtDoorInside"))->text(), QStringLiteral("1"));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtPersonDoorOutside"))->text(), QStringLiteral("1"));
    // The doors read as in the other reports; the directions are words, with no code in them.
    QCOMPARE(w.findChild<QListWidget *>(QStringLiteral("listAllReader"))->item(1)->text(), QStringLiteral("M0001-1(Door M0001-1)"));
    auto *inOut = w.findChild<QListWidget *>(QStringLiteral("listInOut"));
    QCOMPARE(inOut->item(1)->text(), QStringLiteral("Last passage in"));
    QCOMPARE(inOut->item(2)->text(), QStringLiteral("Last passage out"));
    inOut->item(2)->setCheckState(Qt::Checked);  // DoorOut alone
    QCOMPARE(inOut->item(0)->checkState(), Qt::Unchecked);
    // The list follows the tick at once, as in the event reports.
    QCOMPARE(Column(w.Grid(), 1), QStringList{"E2"});
    // The person inside is still counted although the grid shows just the one outside: the totals
    // do not follow the direction ticks.
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtDoorInside"))->text(), QStringLiteral("1"));
    inOut->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(inOut->item(2)->checkState(), Qt::Unchecked);
    // An employee number overrides the department; a quote in it is only a value.
    w.findChild<QLineEdit *>(QStringLiteral("txtEmpId"))->setText(QStringLiteral("E1' or '1'='1"));
    w.RunCommand(QStringLiteral("cmdWorkData"));
    // Only the heading row is left. Had the quote ended the value, the added condition would have
    // been true for every row and both people would be listed.
    QCOMPARE(w.Grid()->Rows(), 1);
    w.findChild<QLineEdit *>(QStringLiteral("txtEmpId"))->setText(QStringLiteral("E1"));
    w.RunCommand(QStringLiteral("cmdWorkData"));
    QCOMPARE(Column(w.Grid(), 1), QStringList{"E1"});
    // A cleared time: the counts are rebuilt for today, the message shows, the grid stays.
    w.findChild<QLineEdit *>(QStringLiteral("beginTime"))->clear();
    w.RunCommand(QStringLiteral("cmdWorkData"));
    QCOMPARE(app.ui().lastText(), Lang("frmViewDoorInOutPeopleReport", "ValidTimeNeed"));
    // E1 is still there from the query before, so the refused command did not clear the list.
    QCOMPARE(Column(w.Grid(), 1), QStringList{"E1"});
}

QTEST_MAIN(TestRecordReports)
#include "tst_recordreports.moc"
