// The swipe record report and the monthly and daily attendance reports, driven by control name on
// both engines: their conditions, rights, layouts, counts and prints.
#include "ShiftFixture.h"

#include "attendance/AttendanceWindows.h"
#include "attendance/frmViewReport.h"
#include "attendance/frmWorkReport.h"
#include "attendance/frmWorkReportInfo.h"
#include "core/Settings.h"
#include "core/WorkstationClock.h"
#include "personnel/frmEmployee.h"
#include "reports/ACRptEngine.h"
#include "records/RecordFilterPanel.h"
#include "shell/CoolGrid.h"
#include "shell/StatusPanels.h"
#include "shell/TimeTextBox.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>

// Qt Test calls each slot once per row of its _data function, with init() before and cleanup()
// after every row. All the tests but leaveSlots take their rows from TestApp::AddEngineRows();
// leaveSlots varies the number of leave types instead. Each test opens its own TestApp and fills
// the tables itself, so no test relies on rows stored by another.
class TestAttendanceReports : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void swipeReport_data() { TestApp::AddEngineRows(); }
    void swipeReport();
    void swipeReportRestricted_data() { TestApp::AddEngineRows(); }
    void swipeReportRestricted();
    void monthlyReport_data() { TestApp::AddEngineRows(); }
    void monthlyReport();
    void leaveSlots_data();
    void leaveSlots();
    void dailyReportLayouts_data() { TestApp::AddEngineRows(); }
    void dailyReportLayouts();
    void dailyReportConditions_data() { TestApp::AddEngineRows(); }
    void dailyReportConditions();
    void employeeNumberOrder_data() { TestApp::AddEngineRows(); }
    void employeeNumberOrder();
};

namespace {
// The days just before and after it are in the same month, so boundary rows one day off still
// belong to March 2024.
const QDate kReportDay(2024, 3, 5);

// Needs an open TestApp. The departments are chosen against the numbers: Sales sorts before Works,
// yet holds the last employee, so a list sorted by department would start with E3 and one sorted
// by number with E1.
void AddReportPeople()
{
    for (const char *d : {"Works", "Sales"})
        Exec(QStringLiteral("insert into Depart(vDepart) values(?)"), {QString::fromLatin1(d)});
    const struct {
        const char *id, *name, *depart;
    } people[] = {{"E1", "Ann", "Works"}, {"E2", "Bob", "Works"}, {"E3", "Cy", "Sales"}};
    // The card number is "C" and the employee number, such as CE1. Swipe() stores other card
    // texts, so a record is tied to its person by vEmp_id alone.
    for (const auto &p : people)
        Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,bWorkAttend) values(?,?,?,?,1)"),
             {QString::fromLatin1(p.id), QString::fromLatin1(p.name), QString::fromLatin1(p.depart), QStringLiteral("C") + p.id});
}

// Two doors of two readers each (in and out); door M0002-1 and its readers 1 and 2.
void Doors()
{
    // The first five characters of the door number are the machine number: M0001-1 belongs to
    // M0001.
    for (const char *door : {"M0001-1", "M0002-1"}) {
        Exec(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)"),
             {QString::fromLatin1(door).left(5), QString::fromLatin1(door), QStringLiteral("Door ") + door});
        // Reader 1 is In and reader 2 is Out at both doors. In the window's reader list this gives
        // row 0 for "All", rows 1 and 2 for M0001-1 and rows 3 and 4 for M0002-1, which the Tick()
        // calls count on.
        for (int reader : {1, 2})
            Exec(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values(?,?,?,?)"),
                 {QString::fromLatin1(door).left(5), QString::fromLatin1(door), reader, reader == 1 ? QStringLiteral("In") : QStringLiteral("Out")});
    }
}

// Writes the record straight into the table. Neither the employee nor the door is looked up, so a
// record of an unknown person can be stored too.
void Swipe(const char *emp, const char *door, int reader, const QDateTime &when)
{
    // Counts on through the whole run, never starting again, so no two records share a card text
    // (K1, K2 and so on).
    static int n = 0;
    Exec(QStringLiteral("insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) values(?,?,?,?,'81',0,?)"),
         {QStringLiteral("K%1").arg(++n), when, QString::fromLatin1(door), reader, QString::fromLatin1(emp)});
}

// Changing the check state emits the list's itemChanged signal, just as a user's tick does. The
// tests read the grid right after this call without cmdFind, so the tick itself must bring the new
// list. Setting a state the item already has emits nothing.
void Tick(QListWidget *list, int row, bool on)
{
    list->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}
} // namespace

void TestAttendanceReports::init()
{
    // Runs before every data row, ahead of the TestApp the test opens.
    RegisterAttendanceWindows();
    // Fixes "now" at 9:00 on the report day, so that the dates the windows start with, such as
    // month 2024-3 or the begin date of 1 March, are the same whenever the tests run.
    SetWorkstationClock(QDateTime(kReportDay, QTime(9, 0)));
}

void TestAttendanceReports::cleanup()
{
    // Qt Test calls this also after a failed check, so neither the fixed time nor the departments
    // and doors a test put into the login globals reach the next row.
    SetWorkstationClock(QDateTime());
    ClearLoginState();
}

// Follows one window through its states: not queried, queried, filtered by readers, by department
// and number, refused for a bad time, and printed. The steps build on each other, as ticks,
// department and times stay set until a later step changes them.
void TestAttendanceReports::swipeReport()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("u"), QStringLiteral("23=111111"));
    AddReportPeople();
    Doors();
    // Stored neither in the list's order nor by time: E3 is of the department sorted first.
    Swipe("E3", "M0002-1", 2, QDateTime(kReportDay, QTime(23, 59, 30))); // in the last whole minute
    // The first moment after the report day. An end of 23:59 must take in 23:59:30 above but not
    // this record.
    Swipe("E3", "M0002-1", 2, QDateTime(kReportDay.addDays(1), QTime(0, 0)));
    Swipe("E2", "M0002-1", 1, QDateTime(kReportDay, QTime(8, 5)));
    Swipe("E1", "M0001-1", 2, QDateTime(kReportDay, QTime(17, 0)));
    Swipe("E1", "M0001-1", 1, QDateTime(kReportDay, QTime(8, 0)));
    Swipe("NOBODY", "M0001-1", 1, QDateTime(kReportDay, QTime(9, 0))); // a card of no employee
    frmViewReport w;
    // The header counts as a row: 1 means an empty list, and Rows() - 1 is the number of records.
    QCOMPARE(w.Grid()->Rows(), 1);
    QVERIFY(!w.IsQueried);
    // Print before a query: nothing; export is offered at once.
    Trigger(&w, "cmdPrint");
    QVERIFY(app.ui().modalNames.empty());
    // "All" and the four readers.
    QCOMPARE(w.listAllReader->count(), 5);
    QCOMPARE(w.listAllReader->item(1)->text(), QStringLiteral("M0001-1(Door M0001-1)--In-1"));
    w.Frame1->txtEndDate->setDate(kReportDay);
    Trigger(&w, "cmdFind");
    QVERIFY(w.IsQueried);
    // By employee, then time.
    QCOMPARE(GridColumn(w.Grid(), 1), (QStringList{"E1", "E1", "E2", "E3"}));
    // Six records are stored and four listed: midnight of the next day and the card of no employee
    // are missing. E1 at 17:00 stands before E2 at 08:05, as the number sorts ahead of the time.
    QCOMPARE(GridColumn(w.Grid(), 5),
             (QStringList{"2024-03-05 08:00:00", "2024-03-05 17:00:00", "2024-03-05 08:05:00", "2024-03-05 23:59:30"}));
    // Pending events run before the panel is read, so a text set through the event loop counts
    // too.
    QCoreApplication::processEvents();
    QCOMPARE(StatusPanelText(2), "[" + Lang("frmViewReport", "Tip1") + "4]");
    // One reader: only its door and number; the other direction of the same door adds its records.
    Tick(w.listAllReader, 1, true);
    QCOMPARE(GridColumn(w.Grid(), 7), QStringList{"In"});
    Tick(w.listAllReader, 2, true);
    QCOMPARE(GridColumn(w.Grid(), 7), (QStringList{"In", "Out"}));
    // "All" unticks the readers and lists every reader's records.
    Tick(w.listAllReader, 0, true);
    QCOMPARE(w.listAllReader->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(w.listAllReader->item(2)->checkState(), Qt::Unchecked);
    QCOMPARE(w.Grid()->Rows() - 1, 4);
    Tick(w.listAllReader, 4, true);
    // The exclusion works both ways: a ticked reader takes the tick off "All".
    QCOMPARE(w.listAllReader->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(GridColumn(w.Grid(), 1), QStringList{"E3"});
    // No single reader is ticked from here on. The queries below find E3 at reader 2 and E2 at
    // reader 1 of M0002-1, so no reader limits them any more.
    Tick(w.listAllReader, 4, false);
    // The employee number decides over the department, as typed.
    w.Frame1->cmbDepart->setCurrentIndex(w.Frame1->cmbDepart->findText(QStringLiteral("Sales")));
    Trigger(&w, "cmdFind");
    QCOMPARE(GridColumn(w.Grid(), 1), QStringList{"E3"});
    w.Frame1->txtEmpId->setText(QStringLiteral("E2"));
    Trigger(&w, "cmdFind");
    QCOMPARE(GridColumn(w.Grid(), 1), QStringList{"E2"});
    // The quotes are part of the number looked for, and no employee has such a number, so only the
    // header is left. Read as SQL, the or-part would be true for every record.
    w.Frame1->txtEmpId->setText(QStringLiteral("E2' or '1'='1"));
    Trigger(&w, "cmdFind");
    QCOMPARE(w.Grid()->Rows(), 1);
    // A time box not filled: refused, the list stays.
    w.Frame1->txtEmpId->clear();
    // Brings E3 back through the department Sales, which is still chosen. Without a row in the
    // grid the check that a refused query keeps the list would prove nothing.
    Trigger(&w, "cmdFind");
    w.Frame1->endTime->SetText(QStringLiteral("2"));
    app.ui().clear();
    Trigger(&w, "cmdFind");
    QCOMPARE(app.ui().lastText(), Lang("frmViewReport", "ValidDateNeed"));
    QCOMPARE(GridColumn(w.Grid(), 1), QStringList{"E3"});
    // The end minute: 23:58 leaves 23:59:30 out.
    w.Frame1->endTime->SetText(QStringLiteral("23:58"));
    Trigger(&w, "cmdFind");
    // E3's one record of the day is at 23:59:30, so the list is empty, and the next step has to
    // find it again with 23:59.
    QCOMPARE(w.Grid()->Rows(), 1);
    // Print once queried (also with no rows), and the template renders.
    w.Frame1->endTime->SetText(QStringLiteral("23:59"));
    Trigger(&w, "cmdFind");
    app.ui().clear();
    Trigger(&w, "cmdPrint");
    QCOMPARE(app.ui().modalNames.size(), size_t(1));
    auto *engine = w.findChild<ACRptEngine *>(QStringLiteral("ACRptEngine1"));
    QVERIFY2(engine->RenderToPdf(app.file(QStringLiteral("view.pdf"))), qPrintable(engine->LastError()));
}

// Each swipe tests one limit: E1 has the right department but the wrong door, E3 the right door
// but the wrong department, and only E2 has both. Item 23 has its first digit alone set, which
// lets the query run but not the print or the export.
void TestAttendanceReports::swipeReportRestricted()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("u"), QStringLiteral("23=100000"));
    AddReportPeople();
    Doors();
    Swipe("E1", "M0001-1", 1, QDateTime(kReportDay, QTime(8, 0)));
    Swipe("E2", "M0002-1", 1, QDateTime(kReportDay, QTime(8, 5)));
    Swipe("E3", "M0002-1", 2, QDateTime(kReportDay, QTime(9, 0)));
    // The lists and the filters built from them are set as pairs and before the window is created,
    // because its reader list is already filled when the constructor returns.
    gUserDeparts = QStringLiteral("Works");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    gUserDoors = QStringLiteral("M0002-1");
    gDoorFilter = BuildDoorFilter(gUserDoors);
    frmViewReport w;
    QCOMPARE(w.listAllReader->count(), 3); // "All" and the two readers of the one door
    Tick(w.listAllReader, 0, true);
    // "All" still means the operator's departments and doors only.
    QCOMPARE(GridColumn(w.Grid(), 1), QStringList{"E2"});
    // A typed number replaces the department chosen in the window, but not the operator's own
    // limit: E3 is in Sales and stays hidden.
    w.Frame1->txtEmpId->setText(QStringLiteral("E3"));
    Trigger(&w, "cmdFind");
    QCOMPARE(w.Grid()->Rows(), 1);
    app.ui().clear();
    Trigger(&w, "cmdPrint");
    Trigger(&w, "cmdTO");
    QCOMPARE(app.ui().shown.size(), size_t(2)); // refused: print and export
    QVERIFY(app.ui().modalNames.empty());
}

namespace {
// The order of the names matters: the first one inserted heads the first leave column.
void AddNamedTypes(const QStringList &names)
{
    for (const QString &name : names)
        Exec(QStringLiteral("insert into RegleaveType(cRegleaveType) values(?)"), {name});
}

// The month is stored as text just as given, so "2024-3" and "2024-01" are different forms.
// fRegType1 takes the leave passed in; fRegType20 is filled in every row, though the reports name
// at most 19 types.
void MonthRow(const char *emp, const char *ym, int late, const char *absent, const char *leave1 = "0.00")
{
    Exec(QStringLiteral("insert into WorkReportMonth(vEmp_id,YM,iMonthDay,iLateCe,iLeaveCe,fAbsent,fOverTime,fRegType1,fRegType20) "
                        "values(?,?,31,?,0,?,'0.00',?,1.5)"),
         {QString::fromLatin1(emp), QString::fromLatin1(ym), late, QString::fromLatin1(absent), QString::fromLatin1(leave1)});
}

// click() toggles the box and emits clicked(), which setChecked() would not. It does nothing on a
// disabled box, so the box that enables the further conditions has to be clicked before them.
void Click(QCheckBox *box) { box->click(); }
} // namespace

// Runs one window through header, query, conditions, month and print, then a second one under a
// limited operator and finally without rights.
void TestAttendanceReports::monthlyReport()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("u"), QStringLiteral("36=111111/34=100000"));
    AddReportPeople();
    AddNamedTypes({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Only E1 has both a late count and an absence above 0: E2 is late but not absent, E3 absent
    // but not late. That makes the combined condition below tell all three apart.
    MonthRow("E1", "2024-3", 2, "1.50", "4.00");
    MonthRow("E2", "2024-3", 1, "0.00");
    MonthRow("E3", "2024-3", 0, "2.00");
    MonthRow("E1", "2024-01", 3, "1.00"); // a month text with a leading zero is never the picker's
    // An edited row keeps its place: the grid and the print stand in number order on both engines.
    Exec(QStringLiteral("update WorkReportMonth set fOverTime='0.00' where vEmp_id='E1'"));
    frmWorkReport w;
    QVERIFY(!w.frameMoreCon->isEnabled());
    QCOMPARE(w.YearMonth(), QStringLiteral("2024-3"));
    // Eleven fixed columns and one for each of the three leave types.
    QCOMPARE(w.Grid()->Cols(), 14);
    const QStringList header = w.Grid()->HeaderTexts();
    QCOMPARE(header.mid(11), (QStringList{"A", "B", "C"}));
    Trigger(&w, "cmdPrint"); // before a query: nothing
    QVERIFY(app.ui().modalNames.empty());
    Trigger(&w, "cmdFind");
    QVERIFY(w.IsQueried);
    // PostgreSQL writes an updated row as a new version, so without a sort E1 would tend to come
    // last after the update above.
    QCOMPARE(GridColumn(w.Grid(), 1), (QStringList{"E1", "E2", "E3"}));
    // The position counts from 0 among the records; adding 1 steps over the header row.
    int e1 = GridColumn(w.Grid(), 1).indexOf(QStringLiteral("E1")) + 1;
    QCOMPARE(w.Grid()->TextMatrix(e1, 4), QStringLiteral("2024-3"));
    QCOMPARE(w.Grid()->TextMatrix(e1, 6).toDouble(), 1.5); // the holidays stand sixth
    QCOMPARE(w.Grid()->TextMatrix(e1, 11), QStringLiteral("4.00"));
    QCOMPARE(StatusPanelText(2), Lang("frmWorkReport", "Tip2") + "[3]");
    // Late and absent: both above 0.
    Click(w.chkWork);
    QVERIFY(w.frameMoreCon->isEnabled());
    // Switching the conditions on adds none by itself; a row is left out only through a ticked
    // box.
    QCOMPARE(w.Grid()->Rows() - 1, 3); // no box ticked: the plain rows
    // Box 0 stands for late and box 3 for absent. Each click queries again without cmdFind.
    Click(w.chkMoreCon[0]);
    Click(w.chkMoreCon[3]);
    QCOMPARE(GridColumn(w.Grid(), 1), QStringList{"E1"});
    Click(w.chkWork); // unticked: all rows again, whatever the boxes show
    QCOMPARE(w.Grid()->Rows() - 1, 3);
    // The employee number decides over the department; as typed, blanks included.
    w.cmbDepart->setCurrentIndex(w.cmbDepart->findText(QStringLiteral("Works")));
    w.txtEmpId->setText(QStringLiteral("E3"));
    Trigger(&w, "cmdFind");
    QCOMPARE(GridColumn(w.Grid(), 1), QStringList{"E3"});
    w.txtEmpId->setText(QStringLiteral(" E3 "));
    Trigger(&w, "cmdFind");
    QCOMPARE(w.Grid()->Rows(), 1);
    w.txtEmpId->setText(QStringLiteral("E3' or '1'='1"));
    Trigger(&w, "cmdFind");
    QCOMPARE(w.Grid()->Rows(), 1);
    w.txtEmpId->setText(QStringLiteral("   "));
    Trigger(&w, "cmdFind");
    QCOMPARE(w.Grid()->Rows() - 1, 2); // blanks count as empty: the department
    // January 2024 against "2024-01": nothing.
    w.cmbDepart->setCurrentIndex(0);
    // The picker gives 2024-1 without a leading zero, while E1's January row is stored as 2024-01.
    w.dtpYearMonth->setDate(QDate(2024, 1, 1));
    Trigger(&w, "cmdFind");
    QCOMPARE(w.Grid()->Rows(), 1);
    QCOMPARE(StatusPanelText(2), Lang("frmWorkReport", "Tip2") + "[0]");
    // Printed once queried, and the template renders with the names.
    w.dtpYearMonth->setDate(kReportDay);
    Trigger(&w, "cmdFind");
    Trigger(&w, "cmdPrint");
    QCOMPARE(app.ui().modalNames.size(), size_t(1));
    auto *engine = w.findChild<ACRptEngine *>(QStringLiteral("ACRptEngine1"));
    QVERIFY2(engine->RenderToPdf(app.file(QStringLiteral("month.pdf"))), qPrintable(engine->LastError()));
    // Needs the pdftotext program on the machine; if it can't be started, waitForFinished()
    // returns false and the test fails. The last argument "-" sends the text to standard output.
    QProcess pdf;
    pdf.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), app.file(QStringLiteral("month.pdf")), QStringLiteral("-")});
    QVERIFY(pdf.waitForFinished(20000) && pdf.exitCode() == 0);
    QStringList printed;
    // The word boundaries keep out a number inside a longer word, such as the E1 in CE1. The
    // matches come in the order of the printed text, so the comparison checks both the order and
    // that each number is printed once.
    auto found = QRegularExpression(QStringLiteral("\\bE[123]\\b")).globalMatch(QString::fromUtf8(pdf.readAllStandardOutput()));
    while (found.hasNext())
        printed << found.next().captured();
    QCOMPARE(printed, GridColumn(w.Grid(), 1));
    // The run window opens by right 34; a restricted operator never sees another department.
    app.ui().clear();
    Trigger(&w, "cmdReport");
    QCOMPARE(app.ui().modalNames.size(), size_t(1));
    // Set before the second window is created, whose department box then holds two entries: the
    // one for all and Works.
    gUserDeparts = QStringLiteral("Works");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    frmWorkReport restricted;
    QCOMPARE(restricted.cmbDepart->count(), 2);
    restricted.dtpYearMonth->setDate(kReportDay);
    restricted.txtEmpId->setText(QStringLiteral("E3"));
    Trigger(&restricted, "cmdFind");
    QCOMPARE(restricted.Grid()->Rows(), 1);
    // Without the open right a box still changes, and the refusal shows.
    app.loginAs(QStringLiteral("u"), QStringLiteral("36=000000"));
    app.ui().clear();
    Click(restricted.chkWork);
    QVERIFY(restricted.chkWork->isChecked());
    QCOMPARE(app.ui().shown.size(), size_t(1));
    app.ui().clear();
    Trigger(&restricted, "cmdReport");
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(app.ui().modalNames.empty());
}

// The edges of the limit: no type at all, a few, exactly 19, and one more than fits.
void TestAttendanceReports::leaveSlots_data()
{
    QTest::addColumn<int>("types");
    QTest::newRow("none") << 0;
    QTest::newRow("three") << 3;
    QTest::newRow("nineteen") << 19;
    QTest::newRow("twenty") << 20;
}

// Checks that the names given to the print, the columns of both grids and the templates agree on
// the number of leave types. It has no engine column, so TestApp opens with its default engine.
void TestAttendanceReports::leaveSlots()
{
    QFETCH(int, types);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("u"), QStringLiteral("35=111111/36=111111"));
    AddReportPeople();
    QStringList names;
    // The names also show that slots follow the order of storing: sorted as text, T10 would stand
    // before T2.
    for (int i = 1; i <= types; ++i)
        names << QStringLiteral("T%1").arg(i);
    AddNamedTypes(names);
    MonthRow("E1", "2024-3", 1, "0.00");
    // One shift of card type 2 with MoreShift off gives the daily report its layout of eleven
    // fixed columns, the same number as in the monthly one.
    Exec(QStringLiteral("delete from shifts"));
    Exec(QStringLiteral("insert into shifts(CardType) values(2)"));
    WriteSetting(QStringLiteral("MoreShift"), QStringLiteral("Display"), QStringLiteral("0"));
    // Types past the 19th get no column and no name: 20 types give 19 slots and 11 + 19 = 30
    // columns.
    const int used = qMin(types, 19);
    // The names of the print: the types', then empty ones up to the 19th; never a 20th.
    const QList<ReportVariable> variables = LeaveNameVariables(LeaveSlotNames());
    QCOMPARE(variables.size(), 19);
    // Checks all 19 slots, the unused ones too: with three types RegLeaveName4 is still passed,
    // with an empty text.
    for (int n = 1; n <= 19; ++n) {
        QCOMPARE(variables[n - 1].first, QStringLiteral("RegLeaveName%1").arg(n));
        QCOMPARE(variables[n - 1].second, n <= used ? QStringLiteral("T%1").arg(n) : QString());
    }
    frmWorkReport month;
    month.dtpYearMonth->setDate(kReportDay);
    Trigger(&month, "cmdFind");
    QCOMPARE(month.Grid()->Cols(), 11 + used);
    QCOMPARE(month.Grid()->Rows(), 2);
    QCOMPARE(month.Grid()->HeaderTexts().size(), 11 + used);
    // No daily row is stored, so only the columns are compared for this window.
    frmWorkReportInfo day;
    Trigger(&day, "cmdFind");
    QCOMPARE(day.Grid()->Cols(), 11 + used);
    QVERIFY(app.ui().shown.empty());
    // Every template renders with the names, those of missing types left out.
    Trigger(&month, "cmdPrint");
    auto *engine = month.findChild<ACRptEngine *>(QStringLiteral("ACRptEngine1"));
    QVERIFY2(engine->RenderToPdf(app.file(QStringLiteral("slots.pdf"))), qPrintable(engine->LastError()));
}

// Layout and print template depend on two things, the CardType in shifts and the MoreShift
// setting. The same window and the same stored day go through every combination, so a layout left
// over from the case before would show.
void TestAttendanceReports::dailyReportLayouts()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("u"), QStringLiteral("35=111111"));
    AddReportPeople();
    AddNamedTypes({QStringLiteral("A"), QStringLiteral("B")});
    // Only the second leave type has a value, so 2.5 has to appear in the very last column, under
    // B.
    Exec(QStringLiteral("insert into WorkReportDay(vEmp_id,dDate,ShiftID,cRin1,cRout1,cRin2,cRout2,fLate,fRegType2) "
                        "values('E1',?,'001-Day','08:00','12:00','13:00','17:00','5','2.5')"),
         {kReportDay});
    Exec(QStringLiteral("delete from shifts"));
    WriteSetting(QStringLiteral("MoreShift"), QStringLiteral("Display"), QStringLiteral("0"));
    struct Case {
        const char *name;
        int cardType; // 0: no shifts row
        bool rotating;
        // The columns include the two leave types: 11 + 2, 13 + 2 and 19 + 2.
        int layout, cols;
        const char *print;
    } cases[] = {{"no shift", 0, false, 1, 13, "WorkReportDetail2"},
                 {"one period", 2, false, 1, 13, "WorkReportDetail3"},
                 {"two periods", 4, false, 2, 15, "WorkReportDetail4"},
                 {"rotating", 4, true, 3, 21, "WorkReportDetail1"},
                 {"rotating, no shift", 0, true, 3, 21, "WorkReportDetail1"}};
    frmWorkReportInfo w;
    QCOMPARE(w.txtBeginDate->date(), QDate(2024, 3, 1));
    // The window is created without a shift row and starts with the header alone.
    QCOMPARE(w.Grid()->Rows(), 1);
    // A query shown before the shift row went away is not printed under another template.
    Exec(QStringLiteral("delete from shifts"));
    Exec(QStringLiteral("insert into shifts(CardType) values(2)"));
    Trigger(&w, "cmdFind");
    QCOMPARE(w.Grid()->Rows(), 2);
    for (const Case &c : cases) {
        Exec(QStringLiteral("delete from shifts"));
        if (c.cardType)
            Exec(QStringLiteral("insert into shifts(CardType) values(?)"), {c.cardType});
        WriteSetting(QStringLiteral("MoreShift"), QStringLiteral("Display"), c.rotating ? QStringLiteral("1") : QStringLiteral("0"));
        // Asked before cmdRefar, so the template must follow the stored shift and setting at once;
        // the grid's layout is compared only after the refresh.
        QCOMPARE(w.PrintTemplate(), QString::fromLatin1(c.print));
        Trigger(&w, "cmdRefar");
        QCOMPARE(w.Layout(), c.layout);
        QCOMPARE(w.Grid()->Cols(), c.cols);
        QCOMPARE(w.Grid()->HeaderTexts().mid(c.cols - 2), (QStringList{"A", "B"}));
        // Cleared in each case, so that exactly one print window is counted for it.
        app.ui().clear();
        Trigger(&w, "cmdFind");
        // With neither a shift nor rotation the query lists nothing, though E1's day is stored,
        // and the row left by the query before the loop must be gone. Rotation alone is enough to
        // list the day, as the last case shows.
        if (!c.cardType && !c.rotating) {
            QCOMPARE(w.Grid()->Rows(), 1);
            QCOMPARE(StatusPanelText(2), Lang("frmWorkReportInfo", "Tip2") + "[0]");
            Trigger(&w, "cmdPrint");
            QVERIFY(app.ui().modalNames.empty());
            continue;
        }
        QCOMPARE(w.Grid()->Rows(), 2);
        QCOMPARE(w.Grid()->TextMatrix(1, 4), QStringLiteral("2024-03-05"));
        QCOMPARE(w.Grid()->TextMatrix(1, c.cols - 1), QStringLiteral("2.5"));
        Trigger(&w, "cmdPrint");
        QCOMPARE(app.ui().modalNames.size(), size_t(1));
        auto *engine = w.findChild<ACRptEngine *>(QStringLiteral("ACRptEngine1"));
        QVERIFY2(engine->RenderToPdf(app.file(QString::fromLatin1(c.print) + ".pdf")), qPrintable(engine->LastError()));
    }
}

// Each condition is compared with a full list of the rows expected. As before, choices stay set
// from step to step: the department Sales is chosen once and still counts at the end.
void TestAttendanceReports::dailyReportConditions()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("u"), QStringLiteral("35=100000"));
    AddReportPeople();
    Exec(QStringLiteral("delete from shifts"));
    Exec(QStringLiteral("insert into shifts(CardType) values(2)"));
    // Late and absent are passed as text, as the columns are filled elsewhere in these tests.
    auto day = [](const char *emp, const QDate &d, const char *late, const char *absent) {
        Exec(QStringLiteral("insert into WorkReportDay(vEmp_id,dDate,fLate,fAbsent) values(?,?,?,?)"),
             {QString::fromLatin1(emp), d, QString::fromLatin1(late), QString::fromLatin1(absent)});
    };
    day("E1", kReportDay, "5", "0.50");
    // Absent but not late, and stored after the 5th although it must be listed before it.
    day("E1", kReportDay.addDays(-1), "0", "1.00");
    day("E2", kReportDay, "3", "0");
    day("E3", kReportDay, "0", "0");
    // Late and absent, so no box would drop it; only its date after the end of the period keeps it
    // out.
    day("E3", kReportDay.addDays(1), "9", "1");
    frmWorkReportInfo w;
    // Writes each record as number and day of the month, so 2024-03-05 of E1 becomes "E1/05". An
    // empty list gives an empty text.
    auto shown = [&] {
        QStringList rows;
        for (int r = 1; r < w.Grid()->Rows(); ++r)
            rows << w.Grid()->TextMatrix(r, 1) + "/" + w.Grid()->TextMatrix(r, 4).right(2);
        return rows.join(QLatin1Char(','));
    };
    Trigger(&w, "cmdFind");
    QCOMPARE(shown(), QStringLiteral("E1/04,E1/05,E2/05,E3/05")); // by employee and date
    Click(w.chkWork);
    Click(w.chkMoreCon[0]);
    // E1 on the 4th and E3 on the 5th have a late value of 0.
    QCOMPARE(shown(), QStringLiteral("E1/05,E2/05"));
    Click(w.chkMoreCon[3]);
    // E2 is late by 3 but has no absence, so the second box leaves E1 alone.
    QCOMPARE(shown(), QStringLiteral("E1/05"));
    w.cmbDepart->setCurrentIndex(w.cmbDepart->findText(QStringLiteral("Sales")));
    // Unticking queries with the department just chosen and ignores the two boxes still ticked;
    // otherwise E3, neither late nor absent, would not be listed.
    Click(w.chkWork);
    QCOMPARE(shown(), QStringLiteral("E3/05"));
    w.txtEmpId->setText(QStringLiteral("E2"));
    Trigger(&w, "cmdFind");
    QCOMPARE(shown(), QStringLiteral("E2/05"));
    w.txtEmpId->clear();
    // The begin is now after the end. The dates are not swapped: that would list E3 on the 5th and
    // the 6th.
    w.txtBeginDate->setDate(kReportDay.addDays(1));
    w.txtEndDate->setDate(kReportDay);
    Trigger(&w, "cmdFind");
    QCOMPARE(shown(), QString());
    QCOMPARE(StatusPanelText(2), Lang("frmWorkReportInfo", "Tip2") + "[0]");
    // A box clicked without the open right: refused, the box changed, the list stays.
    w.txtBeginDate->setDate(QDate(2024, 3, 1));
    Trigger(&w, "cmdFind");
    app.loginAs(QStringLiteral("u"), QStringLiteral("35=000000"));
    app.ui().clear();
    // The late and absent boxes are still ticked, so a query run here would drop E3/05. Its
    // staying in the list shows that none was run.
    Click(w.chkWork);
    QVERIFY(w.chkWork->isChecked());
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(shown(), QStringLiteral("E3/05"));
    Trigger(&w, "cmdPrint"); // no print right either
    QCOMPARE(app.ui().shown.size(), size_t(2));
}

// Employee numbers stand in the order of their characters in both reports and the employee list,
// the same on both engines, also on a server database that orders text by a language's rules.
void TestAttendanceReports::employeeNumberOrder()
{
    // The row is read here instead of through TESTAPP_FOR_ENGINE, because the collation has to be
    // set before the TestApp is created.
    QFETCH(int, engineRow);
    TestApp::SetServerCollation(QStringLiteral("en-US"));
    // Resets the collation on every way out, also when a skip or a failed check returns early.
    // Declared before app, it runs after app is destroyed.
    const auto keep = qScopeGuard([] { TestApp::SetServerCollation(QString()); });
    // Only the PostgreSQL row needs the server; the other engine is tested without it.
    if (engineRow == int(TestApp::Engine::PostgreSQL) && !TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine(engineRow)};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("u"), QStringLiteral("3=100000/35=100000/36=100000"));
    Exec(QStringLiteral("insert into Depart(vDepart) values('Works')"));
    Exec(QStringLiteral("delete from shifts"));
    Exec(QStringLiteral("insert into shifts(CardType) values(2)"));
    // By character code "%" comes before the digits, these before the capitals, and "_" after
    // them. Language rules usually put the underscore ahead of letters and digits, which would
    // move A_1 forward.
    const QStringList byCharacters{"A%2", "A01", "A02", "AB1", "A_1"};
    // Stored in another order than the expected one, so an unsorted list fails.
    for (const char *id : {"AB1", "A_1", "A02", "A%2", "A01"}) {
        Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,bWorkAttend) values(?,?,'Works',1)"),
             {QString::fromLatin1(id), QString::fromLatin1(id)});
        MonthRow(id, "2024-3", 0, "0.00");
        Exec(QStringLiteral("insert into WorkReportDay(vEmp_id,dDate,fLate,fAbsent) values(?,?,'0','0')"), {QString::fromLatin1(id), kReportDay});
    }
    frmWorkReport month;
    Trigger(&month, "cmdFind");
    QCOMPARE(GridColumn(month.Grid(), 1), byCharacters);
    frmWorkReportInfo day;
    Trigger(&day, "cmdFind");
    QCOMPARE(GridColumn(day.Grid(), 1), byCharacters);
    // And the employee list, as one of the lists.
    frmEmployee list;
    // The window stands on the stack, so closing it must not delete it.
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    list.cmdFind_Click();
    // The employee list has the number in column 2, the reports in column 1.
    QCOMPARE(GridColumn(list.Grid(), 2), byCharacters);
}

// The class with Q_OBJECT stands in this source file, so its generated moc code has to be included
// at the end.
QTEST_MAIN(TestAttendanceReports)
#include "tst_attendancereports.moc"
