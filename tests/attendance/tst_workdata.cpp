// The attendance run window by control name: the month list on the workstation clock, the date
// refusals and the held state, the right, the scopes, employees out of attendance, progress to
// 100 over 400 employees with the summary, a stop between employees, closing during a run, a
// failure among employees written together, and swipes collected from a controller through to
// the day rows.
#include "AttendanceFixture.h"
#include "../records/RecordsFixture.h"

#include "attendance/AttendanceWindows.h"
#include "attendance/frmWorkData.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "core/AssayRunning.h"
#include "core/WorkstationClock.h"
#include "records/frmMacData.h"
#include "tools/ctlsim/Simulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace AttendanceFixture;

// Presses the buttons of frmWorkData and compares its label, progress bar and messages with the
// report tables. A click on cmdSubmit returns only when the run is over, so the checks can follow
// it directly; tests that act during a run start a timer beforehand, which fires while the run
// lets events through. The same button starts a run, stops a running one and leaves the held state
// after a refused date, so its text tells which press comes next. The workstation clock, the
// operator's departments and gAssayRunning are shared by the whole program and have to be put back
// between tests.
class TestWorkData : public QObject {
    Q_OBJECT
private slots:
    // Today is 20 March 2024 for every test, which fixes the offered months, the latest end date
    // allowed and the expected day counts.
    void init() { SetWorkstationClock(QDateTime(QDate(2024, 3, 20), QTime(10, 0))); }
    // Qt Test calls this after a failed test too, so a date set inside a test, as monthList does,
    // does not outlast it.
    void cleanup() { SetWorkstationClock(QDateTime()); }
    void monthList_data();
    void monthList();
    void refusalsAndHeldState();
    void scopes_data() { TestApp::AddEngineRows(); }
    void scopes();
    void manyEmployeesAndStop_data() { TestApp::AddEngineRows(); }
    void manyEmployeesAndStop();
    void closingDuringRun();
    void failureInAWriteGroup_data() { TestApp::AddEngineRows(); }
    void failureInAWriteGroup();
    void collectedSwipesToDayRows_data() { TestApp::AddEngineRows(); }
    void collectedSwipesToDayRows();
};

namespace {
QString Status(frmWorkData &w) { return w.findChild<QLabel *>(QStringLiteral("lblMessage"))->text(); }
// The name must be that of an existing push button: findChild returns null for any other, and the
// callers use the result at once.
QPushButton *Button(frmWorkData &w, const char *name) { return w.findChild<QPushButton *>(QLatin1String(name)); }
int Progress(frmWorkData &w) { return w.findChild<QProgressBar *>(QStringLiteral("ProcBar"))->value(); }
// Lists the employees a run has written, judged by their month rows. Rows of earlier runs count as
// well, so a test that wants only the latest run clears the results first.
QStringList Calculated() { return Rows(QStringLiteral("select vEmp_id from WorkReportMonth order by vEmp_id")); }
// The right to run is in this string; refusalsAndHeldState logs in with a first digit of 0 instead
// to be refused.
void Login(TestApp &app) { app.loginAs(QStringLiteral("op"), QStringLiteral("34=100000")); }
} // namespace

void TestWorkData::monthList_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("months");
    // January makes the list cross into the year before; the months carry no leading zero.
    QTest::newRow("January") << QDate(2024, 1, 15)
                             << QStringList{"2023-7", "2023-8", "2023-9", "2023-10", "2023-11", "2023-12", "2024-1"};
    QTest::newRow("July") << QDate(2024, 7, 2) << QStringList{"2024-1", "2024-2", "2024-3", "2024-4", "2024-5", "2024-6", "2024-7"};
}

void TestWorkData::monthList()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, months);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // Replaces the date set by init() and has to come before the window is built, which fills its
    // month list from the clock.
    SetWorkstationClock(today.startOfDay().addSecs(3600));
    frmWorkData w;
    auto *list = w.findChild<QComboBox *>(QStringLiteral("cmbYearMonth"));
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    QCOMPARE(shown, months);
    // The last of the seven entries, the current month, is selected at the start.
    QCOMPARE(list->currentIndex(), 6);
    QVERIFY(!list->isEditable());
    auto *begin = w.findChild<QDateEdit *>(QStringLiteral("dtpBeginDate"));
    auto *end = w.findChild<QDateEdit *>(QStringLiteral("dtpEndDate"));
    QCOMPARE(begin->date(), QDate(today.year(), today.month(), 1));
    // The current month ends today rather than on its last day: for 15 January the range is 1 to
    // 15 January.
    QCOMPARE(end->date(), today);
    // A past month gets its whole length.
    list->setCurrentIndex(1);
    // Entry 1 is the second oldest month. For January that is 2023-8, giving 1 to 31 August; for
    // July it is 2024-2, which ends on 29 February.
    const QDate first = TextToDate(months[1] + "-1");
    QCOMPARE(begin->date(), first);
    QCOMPARE(end->date(), first.addMonths(1).addDays(-1));
}

void TestWorkData::refusalsAndHeldState()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddPeopleAndDoors();
    // Without the right nothing happens but the refusal.
    app.loginAs(QStringLiteral("op"), QStringLiteral("34=000000"));
    // The same window is used after the second login below, so the right has to be looked up at
    // each press and not once when the window is built.
    frmWorkData w;
    Button(w, "cmdSubmit")->click();
    QVERIFY(app.ui().lastText().contains(Lang("mdlWindow", "Tip1").left(4)));
    // A missing right does not hold the window, unlike a refused date: the button still offers a
    // start.
    QCOMPARE(Button(w, "cmdSubmit")->text(), Lang("frmWorkData", "StartAssay"));
    Login(app);
    // An end after today is refused and holds the window; the next press only returns to idle.
    w.findChild<QDateEdit *>(QStringLiteral("dtpEndDate"))->setDate(QDate(2024, 3, 21));
    Button(w, "cmdSubmit")->click();
    QCOMPARE(app.ui().lastText(), Lang("frmWorkData", "ValidDateNeed"));
    QCOMPARE(Button(w, "cmdSubmit")->text(), Lang("frmWorkData", "StopAssay"));
    // The window is never shown in this test, so isVisible() would be false for every button;
    // isVisibleTo() tells whether the button itself is hidden.
    QVERIFY(!Button(w, "cmdStop")->isVisibleTo(&w));
    Button(w, "cmdSubmit")->click();
    QCOMPARE(Button(w, "cmdSubmit")->text(), Lang("frmWorkData", "StartAssay"));
    QVERIFY(Button(w, "cmdStop")->isVisibleTo(&w));
    QCOMPARE(Status(w), Lang("frmWorkData", "StopAssay"));
    // Neither the refused press nor the one that returned to idle has calculated anything.
    QVERIFY(Calculated().isEmpty());
    // A begin after the end likewise.
    w.findChild<QDateEdit *>(QStringLiteral("dtpEndDate"))->setDate(QDate(2024, 3, 1));
    w.findChild<QDateEdit *>(QStringLiteral("dtpBeginDate"))->setDate(QDate(2024, 3, 2));
    app.ui().clear();
    Button(w, "cmdSubmit")->click();
    QCOMPARE(app.ui().lastText(), Lang("frmWorkData", "ValidDateNeed"));
    Button(w, "cmdSubmit")->click();
    // A valid range runs: three employees, summary with the days and the time taken.
    w.findChild<QDateEdit *>(QStringLiteral("dtpBeginDate"))->setDate(QDate(2024, 3, 1));
    w.findChild<QDateEdit *>(QStringLiteral("dtpEndDate"))->setDate(QDate(2024, 3, 20));
    Button(w, "cmdSubmit")->click();
    QCOMPARE(Calculated(), (QStringList{"E1", "E2", "E3"}));
    // Employees, days and time taken: three people, and 1 to 20 March counted with both ends is 20
    // days.
    const QString summary = Lang("frmWorkData", "AssayOK") + ":[3]-[20]-[0:0:0]";
    QCOMPARE(app.ui().lastText(), summary);
    QCOMPARE(Status(w), summary);
    QCOMPARE(Progress(w), 100);
    QCOMPARE(Button(w, "cmdSubmit")->text(), Lang("frmWorkData", "StartAssay"));
    // An unreadable shift is named at the end.
    Exec(QStringLiteral("delete from shifts"));
    // A shift that begins and ends at 09:00 cannot be read. The run still finishes, names the
    // shift in its last message and gives every day as absent.
    Exec(QStringLiteral("insert into shifts(CardType,beginTime1,endTime1) values(2,'09:00','09:00')"));
    Button(w, "cmdSubmit")->click();
    QVERIFY2(app.ui().lastText().contains(Lang("frmWorkData", "BadShift") + " " + Lang("mdlAassay", "Tip1")), qPrintable(app.ui().lastText()));
    QCOMPARE(Rows(QStringLiteral("select distinct fAbsent from WorkReportDay")), QStringList{"1"});
}

void TestWorkData::scopes()
{
    TESTAPP_FOR_ENGINE(app);
    Login(app);
    AddPeopleAndDoors();
    Exec(QStringLiteral("insert into Depart(vDepart) values('Works Sub')"));
    // One employee for each edge of the scopes: S1 in another department, U1 in a department whose
    // name begins with Works, and X1 in Works but out of attendance.
    Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,bWorkAttend) values('S1','Sal','Sales',1)"));
    Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,bWorkAttend) values('U1','Sub','Works Sub',1)"));
    Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,bWorkAttend) values('X1','Out','Works',0)"));
    Exec(QStringLiteral("insert into WorkReportDay(vEmp_id,dDate) values('X1',?)"), {QDate(2024, 3, 1)});
    Exec(QStringLiteral("insert into WorkReportMonth(vEmp_id,YM) values('X1','2024-2')"));
    frmWorkData w;
    auto *depart = w.findChild<QComboBox *>(QStringLiteral("cmbDepart"));
    auto *employee = w.findChild<QLineEdit *>(QStringLiteral("txtEmployee"));
    // Runs once from empty tables and returns who was calculated. If the run ended in the held
    // state, a second press brings the window back to idle, so that the next call starts a run
    // instead of merely leaving that state.
    const auto run = [&] {
        ClearResults();
        Button(w, "cmdSubmit")->click();
        if (Button(w, "cmdSubmit")->text() != Lang("frmWorkData", "StartAssay"))
            Button(w, "cmdSubmit")->click(); // back from the held state
        return Calculated();
    };
    // The employee number wins over the department; out-of-attendance rows go in any run.
    depart->setCurrentIndex(depart->findText(QStringLiteral("Sales")));
    // Sales is selected but E2 is not in it, so the result shows that the number decides; the
    // blanks around it are trimmed.
    employee->setText(QStringLiteral(" E2 "));
    QCOMPARE(run(), QStringList{"E2"});
    QCOMPARE(Rows(QStringLiteral("select count(*) from WorkReportDay where vEmp_id='X1'")), QStringList{"0"});
    // A department: its own employees, not those below it.
    employee->clear();
    depart->setCurrentIndex(depart->findText(QStringLiteral("Works")));
    // U1 in Works Sub is not calculated, so the department is matched by its whole name.
    QCOMPARE(run(), (QStringList{"E1", "E2", "E3"}));
    // Out of attendance, unknown or another's department: no employee.
    employee->setText(QStringLiteral("X1"));
    // Cleared so that front() below is the first message of this run.
    app.ui().clear();
    QCOMPARE(run(), QStringList{});
    QCOMPARE(app.ui().shown.front().text, Lang("frmWorkData", "NoEmp"));
    // The quotes stay part of the number looked for. If they were read as SQL, the condition would
    // match everyone instead of no one.
    employee->setText(QStringLiteral("E1' or '1'='1"));
    QCOMPARE(run(), QStringList{});
    employee->clear();
    gUserDeparts = QStringLiteral("Sales");
    // Built from the list set just before, and both are needed before the restricted window is
    // created, as its department list is checked next.
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    frmWorkData restricted;
    auto *list = restricted.findChild<QComboBox *>(QStringLiteral("cmbDepart"));
    QCOMPARE(list->count(), 2); // all, and the one department the operator sees
    // The run's own text heads the list as it stands, without the brackets of the other lists.
    QCOMPARE(list->itemText(0), Lang("frmWorkData", "All"));
    ClearResults();
    Button(restricted, "cmdSubmit")->click();
    // No department was chosen in this window, yet only S1 is calculated: the operator's limit
    // applies to the run and not just to the list.
    QCOMPARE(Calculated(), QStringList{"S1"});
    // The department limit is held in globals, which would otherwise carry over into the next
    // test.
    ClearLoginState();
}

void TestWorkData::manyEmployeesAndStop()
{
    TESTAPP_FOR_ENGINE(app);
    Login(app);
    AddPeopleAndDoors();
    SetFixed(Fixed());
    QList<SqlStatement> rows;
    // The numbers are padded, P000 to P399, so that their order as text is also their order as
    // numbers; the stop below relies on P000 to P002 being the first three.
    for (int i = 0; i < 400; ++i)
        rows.append({QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,bWorkAttend) values(?,?,'Sales',1)"),
                     {QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Person %1").arg(i)}});
    QVERIFY(ExecuteBatch(rows));
    frmWorkData w;
    // 400 employees in groups of 64 make six full groups and a last one of 16, so the remainder
    // has to be written as well.
    w.SetGroupSize(64);
    w.findChild<QComboBox *>(QStringLiteral("cmbYearMonth"))->setCurrentIndex(5); // 2024-2
    auto *depart = w.findChild<QComboBox *>(QStringLiteral("cmbDepart"));
    depart->setCurrentIndex(depart->findText(QStringLiteral("Sales")));
    Button(w, "cmdSubmit")->click();
    QCOMPARE(Calculated().size(), 400);
    QCOMPARE(Progress(w), 100);
    QCOMPARE(app.ui().lastText(), Lang("frmWorkData", "AssayOK") + ":[400]-[29]-[0:0:0]");
    // 400 employees times the 29 days of February 2024.
    QCOMPARE(Rows(QStringLiteral("select count(*) from WorkReportDay")), QStringList{"11600"});
    QCOMPARE(MonthRow("P000", "2024-2").value("imonthday"), QStringLiteral("29"));
    // A press during a run stops it after the employee in work, without a summary.
    ClearResults();
    app.ui().clear();
    QTimer press;
    // With an interval of 0 the timer fires each time the run handles events, so the status is
    // looked at between employees.
    connect(&press, &QTimer::timeout, [&] {
        if (Status(w).endsWith(QStringLiteral(":3/400"))) {
            // Stopped before the click so that the button is pressed once only; another press
            // after the run had ended would start a new one.
            press.stop();
            Button(w, "cmdSubmit")->click();
        }
    });
    // Has to start before the click below, which does not return until the run has ended.
    press.start(0);
    Button(w, "cmdSubmit")->click();
    // Three employees are far fewer than a group of 64, so a stop must still write the results
    // gathered up to then.
    QCOMPARE(Calculated(), (QStringList{"P000", "P001", "P002"}));
    QVERIFY(app.ui().shown.empty());
    // A stopped run puts the bar back to 0, whereas a finished one leaves it at 100.
    QCOMPARE(Progress(w), 0);
    QCOMPARE(Status(w), Lang("frmWorkData", "StopAssay"));
    QVERIFY(Button(w, "cmdStop")->isVisibleTo(&w));
}

void TestWorkData::closingDuringRun()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    Login(app);
    AddPeopleAndDoors();
    frmWorkData w;
    // Shown first, since the check at the end that the window is no longer visible would hold for
    // one never opened.
    w.show();
    QTimer shut;
    connect(&shut, &QTimer::timeout, [&] {
        if (Status(w).endsWith(QStringLiteral(":1/3"))) {
            shut.stop();
            // Closing acts as a stop: E1, the employee in work, is still written, and E2 and E3
            // are not begun.
            w.close();
        }
    });
    shut.start(0);
    Button(w, "cmdSubmit")->click();
    QCOMPARE(Calculated(), QStringList{"E1"});
    QVERIFY(!w.isVisible());
    // The flag is global, so a run cut short by closing must clear it as a finished run does.
    QVERIFY(!gAssayRunning);
}

void TestWorkData::failureInAWriteGroup()
{
    // Three employees written together; E2's month row is refused: E1 keeps the new results, E2
    // and E3 what the run before gave them, and the failure is reported once.
    TESTAPP_FOR_ENGINE(app);
    Login(app);
    AddPeopleAndDoors();
    SetFixed(Fixed());
    // One morning swipe each gives the first run something to store.
    for (const char *e : {"E1", "E2", "E3"})
        Swipe("2024-03-06 08:00", QString::fromLatin1(e));
    frmWorkData w;
    Button(w, "cmdSubmit")->click();
    QCOMPARE(Calculated(), (QStringList{"E1", "E2", "E3"}));
    const QString days = QStringLiteral("select vEmp_id,dDate,cRin1,cRout1 from WorkReportDay order by vEmp_id,dDate");
    const QString work = QStringLiteral("select emp_id,sign_time from timerecords order by emp_id,sign_time");
    // The results of the first run, to be compared employee by employee after the failing one.
    const QStringList daysBefore = Rows(days), workBefore = Rows(work);
    // The evening swipe changes what 6 March yields, so rewritten rows can be told from those of
    // the first run.
    for (const char *e : {"E1", "E2", "E3"})
        Swipe("2024-03-06 17:30", QString::fromLatin1(e));
    if (app.engine() == TestApp::Engine::SQLite) {
        // SQLite takes the condition and the error in the trigger itself, while PostgreSQL needs a
        // function. There the column is written new.vemp_id because unquoted names are folded to
        // lower case, and the function returns new because null would silently skip the row.
        Exec(QStringLiteral("create trigger forced before insert on WorkReportMonth when new.vEmp_id='E2' "
                            "begin select raise(abort,'forced'); end"));
    } else {
        Exec(QStringLiteral("create function forced() returns trigger as $$ begin if new.vemp_id='E2' then raise exception 'forced'; "
                            "end if; return new; end $$ language plpgsql"));
        Exec(QStringLiteral("create trigger forced before insert on WorkReportMonth for each row execute function forced()"));
    }
    app.ui().clear();
    Button(w, "cmdSubmit")->click();
    // E3 is left unwritten after E2's failure but causes no message of its own.
    QCOMPARE(int(app.ui().shown.size()), 1);
    QVERIFY(app.ui().lastText().contains(QStringLiteral("forced")));
    // All three still have a month row: E2's refused write must not cost it the row from the first
    // run.
    QCOMPARE(Calculated(), (QStringList{"E1", "E2", "E3"}));
    const QStringList daysAfter = Rows(days), workAfter = Rows(work);
    // Keeps the rows of one employee. Each row begins with the number, and the word boundary stops
    // E1 from also matching a number such as E10.
    const auto of = [](const QStringList &rows, const QString &emp) {
        return rows.filter(QRegularExpression(QStringLiteral("^") + emp + QStringLiteral("\\b")));
    };
    QVERIFY(of(daysAfter, "E1") != of(daysBefore, "E1"));
    QVERIFY(of(workAfter, "E1") != of(workBefore, "E1"));
    for (const QString e : {"E2", "E3"}) {
        QCOMPARE(of(daysAfter, e), of(daysBefore, e));
        QCOMPARE(of(workAfter, e), of(workBefore, e));
    }
    QVERIFY(!gAssayRunning);
}

void TestWorkData::collectedSwipesToDayRows()
{
    // A controller's stored swipes collected as the operator does, then the month calculated.
    TESTAPP_FOR_ENGINE(app);
    gCardProtocol = QStringLiteral("0");
    gCardShowType = 1;
    Simulator sim;
    // Survives from one data row to the next, so the runs on the two engines take different ports;
    // the count wraps after four.
    static int rigs = 0;
    const quint16 port = TestPort(TestPortBlock::Attendance, 0, rigs++ % 4);
    SimController *controller = sim.addUdpController(4, 12, QHostAddress(QStringLiteral("127.0.0.2")), port);
    QVERIFY(controller);
    // The address, port and serial number must be those of the simulated controller, or the
    // collection would not reach it.
    AddMac(QStringLiteral("M0001"), controller->serial(), QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.2"), QString::number(port));
    AddDoors(QStringLiteral("M0001"), 4);
    // Readers 1 and 2 take attendance; reader 3 (another door) does not.
    Exec(QStringLiteral("update MJ_ReadInfo set isApplyWork=case when cReadId<=2 then 1 else 0 end"));
    const quint32 card = 0x0A0007;
    // The card is given in both written forms: 0x0A0007 is 0000655367 as ten decimal digits and
    // 000A0007 as eight hex digits.
    AddEmployee(QStringLiteral("E7"), QStringLiteral("01000007"), QStringLiteral("%1").arg(card, 10, 10, QLatin1Char('0')),
                QStringLiteral("%1").arg(card, 8, 16, QLatin1Char('0')).toUpper(), QStringLiteral("Works"));
    Exec(QStringLiteral("update Employee set bWorkAttend=1"));
    SetFixed(Fixed());
    const QDate day(2024, 3, 6);
    // The second value tells the reader: 0x81, 0x82 and 0x83 stand for readers 1, 2 and 3. Five of
    // the six swipes are E7's, four of them at readers that take attendance.
    controller->records = {{card, 0x81, QDateTime(day, QTime(8, 12))},
                           {card, 0x83, QDateTime(day, QTime(12, 30))}, // a door without attendance
                           {0x0A0009, 0x81, QDateTime(day, QTime(8, 0))}, // a card of nobody
                           {card, 0x82, QDateTime(day, QTime(17, 40))},
                           {card, 0x81, QDateTime(day.addDays(1), QTime(7, 58))},
                           {card, 0x82, QDateTime(day.addDays(1), QTime(17, 1))}};
    {
        frmMacData collection;
        // With this box ticked the swipes are removed from the controller once collected, which is
        // why its records are empty afterwards.
        collection.findChild<QCheckBox *>(QStringLiteral("chkDel"))->setChecked(true);
        collection.SelectAll();
        collection.RunCommand(QStringLiteral("cmdStart"));
    }
    // The swipe at reader 3 is collected and stored too; leaving it out is up to the calculation,
    // not the collection.
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacRecord where vEmp_id='E7'")), 5);
    QVERIFY(controller->records.isEmpty());

    Login(app);
    frmWorkData w;
    w.findChild<QLineEdit *>(QStringLiteral("txtEmployee"))->setText(QStringLiteral("E7"));
    // The dates are left as the window set them, 1 to 20 March, which covers the three days
    // checked below.
    Button(w, "cmdSubmit")->click();
    QVERIFY2(app.ui().lastText().startsWith(Lang("frmWorkData", "AssayOK")), qPrintable(app.ui().lastText()));
    const auto row = [](const QDate &d) {
        return Rows(QStringLiteral("select cRin1,cRout1,fLate,fLeave,fOverTime,fAbsent from WorkReportDay where vEmp_id='E7' and dDate=?"), {d});
    };
    // The 12:30 swipe at reader 3 is not taken as leaving: the day runs from 08:12 to 17:40, with
    // 12 minutes late.
    QCOMPARE(row(day), QStringList{"08:12|17:40|12.00|0.00|0.70|0.1"});
    QCOMPARE(row(day.addDays(1)), QStringList{"07:58|17:01|0.00|0.00|0.00|0.0"});
    // 8 March has no swipes: a row is written all the same, with empty times and a whole day
    // absent.
    QCOMPARE(row(day.addDays(2)), QStringList{"||0.00|0.00|0.00|1.0"});
    // Only 6 March was late, so the month counts one late arrival.
    QCOMPARE(MonthRow("E7", "2024-3").value("ilatece"), QStringLiteral("1"));
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestWorkData)
#include "tst_workdata.moc"
