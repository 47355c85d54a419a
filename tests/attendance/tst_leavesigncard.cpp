// The leave and sign-card registers with their entry windows, driven by control name on both
// engines: numbering by the workstation's day, the checks of a save, further employees, one
// transaction per save, changes, searches and deletions.
#include "ShiftFixture.h"

#include "attendance/AttendanceWindows.h"
#include "attendance/frmRegleave.h"
#include "attendance/frmRegleaveInfo.h"
#include "attendance/frmSignCard.h"
#include "attendance/frmSignCardInfo.h"
#include "core/WorkstationClock.h"
#include "reports/ACRptEngine.h"
#include "shell/CoolGrid.h"
#include "shell/StatusPanels.h"
#include "shell/TimeTextBox.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

// Drives the leave and sign-card windows through their controls and checks what they leave in the
// database, in their grids and among the recorded messages. Before each test, init pins the
// workstation clock and cleanup afterwards resets the state the windows share: clock, login and
// gRegleaveMode. A test first creates its TestApp, then fills the people tables, then opens
// windows. List windows are worked with Trigger, entry windows with Press; an entry window opened
// from a list is answered by a function queued in modalHandlers. Some tests build the entry window
// directly, and then have to set its number (and, for leave, the mode) themselves.
class TestLeaveSignCard : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around every data row, so a test that runs for two engines
    // starts from the pinned clock both times.
    void init();
    void cleanup();
    // Qt Test pairs a slot with the one named with _data and runs the test once per row added
    // there. A new test that should run on the engines needs such a companion slot.
    void leaveNumbers_data() { TestApp::AddEngineRows(); }
    void leaveNumbers();
    void leaveChecks_data() { TestApp::AddEngineRows(); }
    void leaveChecks();
    void leaveFurtherEmployees_data() { TestApp::AddEngineRows(); }
    void leaveFurtherEmployees();
    void leaveSaveIsOneTransaction_data() { TestApp::AddEngineRows(); }
    void leaveSaveIsOneTransaction();
    void leaveChange_data() { TestApp::AddEngineRows(); }
    void leaveChange();
    void leaveSearch_data() { TestApp::AddEngineRows(); }
    void leaveSearch();
    void leaveDelete_data() { TestApp::AddEngineRows(); }
    void leaveDelete();
    void signCardSave_data() { TestApp::AddEngineRows(); }
    void signCardSave();
    void signCardChecks_data() { TestApp::AddEngineRows(); }
    void signCardChecks();
    void signCardListAndDelete_data() { TestApp::AddEngineRows(); }
    void signCardListAndDelete();
    // Has no _data companion and therefore runs once, on the engine a plain TestApp chooses.
    void printsRenderToPdf();
};

namespace {
// The day the clock is pinned to. Expected numbers and texts are built on it: 5 March gives 240305
// inside a number and 1 March as the first day of the month, so another day would break the
// literal dates below.
const QDate kEntryDay(2024, 3, 5);

// Needs a running TestApp, because it inserts straight into the database. Tests refer to these
// people by number and rely on their departments: E3 and E5 are in Sales, the others in Works.
void AddEntryPeople()
{
    for (const char *d : {"Works", "Sales"})
        Exec(QStringLiteral("insert into Depart(vDepart) values(?)"), {QString::fromLatin1(d)});
    // The values are picked for the search tests. The text 12 begins the number of 120, the name
    // of E5 and the card of E6, one field each, while 1%x carries a wildcard character in its
    // number.
    const struct {
        const char *id, *name, *depart, *card;
    } people[] = {{"E1", "Ann", "Works", "1001"}, {"E2", "Bob", "Works", "1002"}, {"E3", "Cy", "Sales", "1003"},
                  {"120", "Dan", "Works", "2001"}, {"E5", "12 Lee", "Sales", "2002"}, {"E6", "Eve", "Works", "1299"},
                  {"1%x", "Pat", "Works", "3001"}};
    for (const auto &p : people)
        Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,bWorkAttend) values(?,?,?,?,1)"),
             {QString::fromLatin1(p.id), QString::fromLatin1(p.name), QString::fromLatin1(p.depart), QString::fromLatin1(p.card)});
    // One type has a one-digit ID and the other a two-digit ID, so a save that took just the first
    // digit of the type text would store 1 instead of 12 and be noticed.
    Exec(QStringLiteral("insert into RegleaveType(ID,cRegleaveType) values(3,'Sick')"));
    Exec(QStringLiteral("insert into RegleaveType(ID,cRegleaveType) values(12,'Annual')"));
}

// Builds the expected number: prefix QJ-, 5 March 2024 and counter 1 give QJ-240305-0001. The
// padding to four digits makes text order equal counter order up to 9999, which the sorted queries
// below depend on.
QString Number(const char *prefix, const QDate &day, int counter)
{
    return QString::fromLatin1(prefix) + day.toString(QStringLiteral("yyMMdd")) + QStringLiteral("-%1").arg(counter, 4, 10, QLatin1Char('0'));
}

// Fills a leave entry window as the operator does.
void FillLeave(frmRegleaveInfo *w, const QString &emp, const QDate &beginDate, const QString &beginTime, const QDate &endDate,
               const QString &endTime, const QString &type = QStringLiteral("3  --  Sick"))
{
    w->txtEmpId->setText(emp);
    w->txtBeginDate->setDate(beginDate);
    w->txtBeginTime->SetText(beginTime);
    w->txtEndDate->setDate(endDate);
    w->txtEndTime->SetText(endTime);
    w->SetTypeText(type);
    // The blanks around the reason are deliberate: the stored rows are compared with the bare
    // word, which shows that a save trims it.
    w->txtCause->setPlainText(QStringLiteral(" flu "));
}

// Further employees as the chooser leaves them: number, name and department, no tick.
void AddFurther(CoolGrid *grid, const QStringList &ids)
{
    for (const QString &id : ids) {
        // The new row is the last one, so its index is Rows() - 1. Row 0 is the heading; the first
        // employee added to a fresh grid therefore sits in row 1, the index that SetTicked is
        // given in the tests.
        grid->SetRows(grid->Rows() + 1);
        grid->SetTextMatrix(grid->Rows() - 1, 2, id);
        grid->SetTextMatrix(grid->Rows() - 1, 3, QStringLiteral("name"));
    }
}

// Gives one text per entry with the columns joined by a bar, ordered by number. The moments go
// through Dialect::DateTimeText so that both engines yield the same text and one expected value
// serves for both.
QStringList LeaveRows()
{
    return Rows(QStringLiteral("select cId,emp_id,") + Dialect::DateTimeText(QStringLiteral("begin_time")) + QLatin1Char(',')
                + Dialect::DateTimeText(QStringLiteral("end_time")) + QStringLiteral(",type_id,leave_cause from Regleave order by cId"));
}

// A modal handler that fills the entry window and saves it with `button`.
std::function<int(QDialog *)> SaveLeave(const QString &emp, const QString &begin, const QString &end, const char *button = "cmdOK",
                                        QString *shownNumber = nullptr)
{
    // Captures by value, because the handler runs later, when the arguments are gone. shownNumber
    // is copied as a pointer, so the caller's string has to live until the window has been shown.
    return [=](QDialog *d) {
        auto *w = qobject_cast<frmRegleaveInfo *>(d);
        // Another dialog than the expected one is turned down at once; the test then fails on its
        // later comparisons instead of on a null pointer.
        if (!w)
            return int(QDialog::Rejected);
        // Read before the save, so it is the number the window proposed on opening.
        if (shownNumber)
            *shownNumber = w->txtId->text();
        FillLeave(w, emp, kEntryDay, begin, kEntryDay, end);
        Press(w, button);
        // The window's own result is handed back, so a refused save counts as Rejected, as it
        // would with a real operator.
        return w->result();
    };
}
} // namespace

// The windows must be registered and the clock pinned before any window is built, since a new
// window takes its number and default dates from that day.
void TestLeaveSignCard::init()
{
    RegisterAttendanceWindows();
    SetWorkstationClock(QDateTime(kEntryDay, QTime(9, 0)));
}

void TestLeaveSignCard::cleanup()
{
    SetWorkstationClock(QDateTime());
    ClearLoginState();
    // gRegleaveMode is global and keeps its value after a refused save, as leaveChange shows.
    // Without this line the mode of one test would reach the next.
    gRegleaveMode.clear();
}

// Follows the counter through a chain of saves: 1 and 2 from an empty table, 42 after a stored 41,
// then a save across midnight that uses the counters of two days.
void TestLeaveSignCard::leaveNumbers()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("u"), QStringLiteral("32=111111"));
    AddEntryPeople();
    frmRegleave list;
    // The day's first number is 0001; "save and next" opens the next with 0002.
    QString first, second;
    // Handlers are used in the order the windows open. The first presses the button that saves and
    // goes on, which opens the second window; that one ends with a plain OK.
    app.ui().modalHandlers = {SaveLeave(QStringLiteral("E1"), QStringLiteral("08:00"), QStringLiteral("09:00"), "cmdAddGoOn", &first),
                              SaveLeave(QStringLiteral("E2"), QStringLiteral("08:00"), QStringLiteral("09:00"), "cmdOK", &second)};
    Trigger(&list, "cmdNew");
    QCOMPARE(first, Number("QJ-", kEntryDay, 1));
    QCOMPARE(second, Number("QJ-", kEntryDay, 2));
    // Two windows from a single cmdNew: without the one opened by cmdAddGoOn the count would be 1.
    QCOMPARE(app.ui().modalNames.size(), size_t(2));
    // After 41 the next is 42, whatever other days hold.
    Exec(QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id) values(?,'E3',?,?,3)"),
         {Number("QJ-", kEntryDay, 41), QDateTime(kEntryDay, QTime(1, 0)), QDateTime(kEntryDay, QTime(2, 0))});
    // The number carries the next day while begin_time lies on the entry day. The counter must
    // follow the day inside the number, so 77 must not lead to 78 for the entry day.
    Exec(QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id) values(?,'E3',?,?,3)"),
         {Number("QJ-", kEntryDay.addDays(1), 77), QDateTime(kEntryDay, QTime(3, 0)), QDateTime(kEntryDay, QTime(4, 0))});
    QString third;
    app.ui().modalHandlers = {SaveLeave(QStringLiteral("E3"), QStringLiteral("08:00"), QStringLiteral("09:00"), "cmdOK", &third)};
    Trigger(&list, "cmdNew");
    QCOMPARE(third, Number("QJ-", kEntryDay, 42));

    // Opened on one day and saved on the next: the window's number keeps its day, the further
    // employees take numbers of the saving day.
    gRegleaveMode = QStringLiteral("new");
    // Built without the list, so the mode has to be set before this line and the number after it.
    // 43 is the next free counter, as 42 has just been stored.
    frmRegleaveInfo w;
    w.txtId->setText(Number("QJ-", kEntryDay, 43));
    FillLeave(&w, QStringLiteral("E1"), kEntryDay, QStringLiteral("10:00"), kEntryDay, QStringLiteral("11:00"));
    AddFurther(w.Grid, {QStringLiteral("E2")});
    w.Grid->TickAll(true);
    // The clock moves only after the window is filled, five minutes past midnight, so opening day
    // and saving day differ.
    SetWorkstationClock(QDateTime(kEntryDay.addDays(1), QTime(0, 5)));
    QVERIFY(Press(&w, "cmdOK"));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // E1 keeps 43 of the 5th. E2 gets 78 of the 6th, because 77 is the highest counter stored for
    // that day. The begin time 10:00 belongs to this save alone and so picks out its two rows.
    QCOMPARE(Rows(QStringLiteral("select cId from Regleave where begin_time=? order by emp_id"), {QDateTime(kEntryDay, QTime(10, 0))}),
             (QStringList{Number("QJ-", kEntryDay, 43), Number("QJ-", kEntryDay.addDays(1), 78)}));
}

// Goes through the checks in the order the window makes them: employee, times, type, and last the
// clash with a stored entry. Each step mends just the field complained about, so the next message
// proves the previous check passed.
void TestLeaveSignCard::leaveChecks()
{
    TESTAPP_FOR_ENGINE(app);
    AddEntryPeople();
    // Limits the operator to Works without a login. Both globals are set before the window is
    // built; E3 of Sales must then be refused with the same message as an unknown number.
    gUserDeparts = QStringLiteral("Works");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    gRegleaveMode = QStringLiteral("new");
    frmRegleaveInfo w;
    w.txtId->setText(Number("QJ-", kEntryDay, 1));
    w.txtCause->setPlainText(QStringLiteral(" flu "));
    // Clears the recorded messages before pressing, so the text returned belongs to this press and
    // an empty string means that nothing was shown.
    auto save = [&] {
        app.ui().clear();
        Press(&w, "cmdOK");
        return app.ui().lastText();
    };
    QCOMPARE(save(), Lang("frmRegleaveInfo", "EmpSeleFirst"));
    w.txtEmpId->setText(QStringLiteral("E3")); // another department's
    QCOMPARE(save(), Lang("frmRegleaveInfo", "TipErr1"));
    w.txtEmpId->setText(QStringLiteral("NOBODY"));
    QCOMPARE(save(), Lang("frmRegleaveInfo", "TipErr1"));
    // The default times: both moments at 00:01 of today, refused.
    w.txtEmpId->setText(QStringLiteral(" E1 "));
    w.SetTypeText(QStringLiteral("3  --  Sick"));
    QCOMPARE(w.txtBeginTime->Text(), QStringLiteral("00:01"));
    QCOMPARE(save(), Lang("frmRegleaveInfo", "ValidTimeNeed"));
    // A time half typed, an hour past 23 and a minute past 59. The begin stays at 00:01, so the
    // end time alone causes the refusal.
    for (const char *bad : {"2_:00", "24:00", "12:60"}) {
        w.txtEndTime->SetText(QString::fromLatin1(bad));
        QCOMPARE(save(), Lang("frmRegleaveInfo", "ValidTimeNeed"));
    }
    // 00:02 is one minute after the begin and passes, while the equal times above did not: the end
    // must be later than the begin. The empty type then becomes the next obstacle.
    w.txtEndTime->SetText(QStringLiteral("00:02"));
    w.SetTypeText(QString());
    QCOMPARE(save(), Lang("frmRegleaveInfo", "RegleaveTypeNeed"));
    // None of the refused presses may have written anything or closed the window as accepted.
    QVERIFY(LeaveRows().isEmpty());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    // One minute, a type of two digits: stored as typed, the employee and reason trimmed.
    w.SetTypeText(QStringLiteral("12  --  Annual"));
    QCOMPARE(save(), QString());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(LeaveRows(), QStringList{Number("QJ-", kEntryDay, 1) + "|E1|2024-03-05 00:01:00|2024-03-05 00:02:00|12|flu"});
    // A successful save empties the mode, which is why it is set again before the second window is
    // built.
    QVERIFY(gRegleaveMode.isEmpty());
    // The same begin minute again is refused; a minute later is taken although it overlaps.
    gRegleaveMode = QStringLiteral("new");
    frmRegleaveInfo again;
    again.txtId->setText(Number("QJ-", kEntryDay, 2));
    FillLeave(&again, QStringLiteral("E1"), kEntryDay, QStringLiteral("00:01"), kEntryDay, QStringLiteral("05:00"));
    app.ui().clear();
    Press(&again, "cmdOK");
    QCOMPARE(app.ui().lastText(), Lang("frmRegleaveInfo", "TipErr2"));
    again.txtBeginTime->SetText(QStringLiteral("00:02"));
    app.ui().clear();
    Press(&again, "cmdOK");
    QVERIFY(app.ui().shown.empty());
    // Two entries for E1 from 00:01 and 00:02 stand side by side: the begin minute decides a
    // clash, not the span of time.
    QCOMPARE(LeaveRows().size(), 2);
}

// Checks how numbers are handed out when one save writes several entries, first past a number
// taken by someone else and then at the end of the day's range.
void TestLeaveSignCard::leaveFurtherEmployees()
{
    TESTAPP_FOR_ENGINE(app);
    AddEntryPeople();
    // Another workstation stored the window's number meanwhile: it stays, the entry takes the next.
    Exec(QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id) values(?,'E6',?,?,3)"),
         {Number("QJ-", kEntryDay, 1), QDateTime(kEntryDay, QTime(1, 0)), QDateTime(kEntryDay, QTime(2, 0))});
    gRegleaveMode = QStringLiteral("new");
    frmRegleaveInfo w;
    w.txtId->setText(Number("QJ-", kEntryDay, 1));
    FillLeave(&w, QStringLiteral("E1"), kEntryDay, QStringLiteral("08:00"), kEntryDay.addDays(1), QStringLiteral("17:00"));
    AddFurther(w.Grid, {QStringLiteral("E3"), QStringLiteral("E2"), QStringLiteral("120")});
    // Rows 1 and 3 are E3 and 120. E2 in row 2 stays without a tick and must not get an entry.
    w.Grid->SetTicked(1, true);
    w.Grid->SetTicked(3, true); // 2 of 3 ticked
    QVERIFY(Press(&w, "cmdOK"));
    // The main employee comes first and the ticked ones follow in grid order. As 1 is taken, E1
    // gets 2, E3 gets 3 and 120 gets 4, with no gap for the unticked E2.
    QCOMPARE(Rows(QStringLiteral("select cId,emp_id from Regleave where type_id=3 and emp_id<>'E6' order by cId")),
             (QStringList{Number("QJ-", kEntryDay, 2) + "|E1", Number("QJ-", kEntryDay, 3) + "|E3", Number("QJ-", kEntryDay, 4) + "|120"}));
    // The row stored first still belongs to E6 and was not overwritten by the save that wanted the
    // same number.
    QCOMPARE(Rows(QStringLiteral("select emp_id from Regleave where cId=?"), {Number("QJ-", kEntryDay, 1)}), QStringList{"E6"});

    // A save needing more numbers than the day has left writes nothing.
    Exec(QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id) values(?,'E6',?,?,3)"),
         {Number("QJ-", kEntryDay, 9998), QDateTime(kEntryDay, QTime(3, 0)), QDateTime(kEntryDay, QTime(4, 0))});
    gRegleaveMode = QStringLiteral("new");
    frmRegleaveInfo full;
    // After 9998 just 9999 is left, but E2 and the ticked E3 need two numbers. E2 must not be
    // stored alone either, so the row count stays as it was.
    full.txtId->setText(Number("QJ-", kEntryDay, 9999));
    FillLeave(&full, QStringLiteral("E2"), kEntryDay, QStringLiteral("08:00"), kEntryDay, QStringLiteral("09:00"));
    AddFurther(full.Grid, {QStringLiteral("E3")});
    full.Grid->TickAll(true);
    const int before = LeaveRows().size();
    app.ui().clear();
    Press(&full, "cmdOK");
    QCOMPARE(app.ui().lastText(), Lang("mdlExeSql", "CodeFull"));
    QCOMPARE(LeaveRows().size(), before);
    QCOMPARE(full.result(), int(QDialog::Rejected));
    // Without the further employee the last number of the day is enough.
    full.Grid->TickAll(false);
    app.ui().clear();
    // The same window is pressed again: a refusal leaves it usable, and E2 alone fits into 9999.
    Press(&full, "cmdOK");
    QCOMPARE(LeaveRows().size(), before + 1);
}

// Lets the database itself refuse one of three inserts and expects the whole save to vanish, with
// the window left as it was filled.
void TestLeaveSignCard::leaveSaveIsOneTransaction()
{
    TESTAPP_FOR_ENGINE(app);
    AddEntryPeople();
    // A row the database refuses in the middle of a save.
    if (app.engine() == TestApp::Engine::SQLite) {
        // SQLite takes the condition in the when clause of the trigger, and raise(abort) fails the
        // insert with an error the save has to handle.
        Exec(QStringLiteral("create trigger refuse_bad before insert on Regleave when new.emp_id='E2'"
                            " begin select raise(abort,'refused'); end"));
    } else {
        // PostgreSQL wants a function behind the trigger. It must return new, or the inserts for
        // the other employees would be dropped silently and the test would prove nothing.
        Exec(QStringLiteral("create function refuse_bad() returns trigger as $$ begin if new.emp_id='E2' then raise exception 'refused'; end if;"
                            " return new; end $$ language plpgsql"));
        Exec(QStringLiteral("create trigger refuse_bad before insert on Regleave for each row execute function refuse_bad()"));
    }
    gRegleaveMode = QStringLiteral("new");
    frmRegleaveInfo w;
    w.txtId->setText(Number("QJ-", kEntryDay, 1));
    FillLeave(&w, QStringLiteral("E1"), kEntryDay, QStringLiteral("08:00"), kEntryDay, QStringLiteral("09:00"));
    // E2 is last on purpose: E1 and E3 are inserted before the refusal, so an empty table
    // afterwards can only come from a rollback.
    AddFurther(w.Grid, {QStringLiteral("E3"), QStringLiteral("E2")});
    w.Grid->TickAll(true);
    app.ui().clear();
    Press(&w, "cmdOK");
    QVERIFY(!app.ui().shown.empty());
    QVERIFY(LeaveRows().isEmpty());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    // The input and both ticks survive, so the operator can correct the entry and save again.
    QCOMPARE(w.txtEmpId->text(), QStringLiteral("E1"));
    QCOMPARE(int(w.Grid->TickedRows().size()), 2);
}

// Changes a stored entry through the list, then tries to change one that has been deleted in the
// meantime.
void TestLeaveSignCard::leaveChange()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("u"), QStringLiteral("32=111111"));
    AddEntryPeople();
    Exec(QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id,leave_cause) values(?,'E1',?,?,3,'old')"),
         {Number("QJ-", kEntryDay, 7), QDateTime(kEntryDay, QTime(8, 0)), QDateTime(kEntryDay, QTime(12, 0))});
    frmRegleave list;
    list.RegLeaveNO->setText(Number("QJ-", kEntryDay, 7));
    Trigger(&list, "cmdFind");
    // The heading and the one entry found; the row is then made current because cmdUpdate works on
    // the current row.
    QCOMPARE(list.Grid()->Rows(), 2);
    list.Grid()->SetRow(1);
    // If the window does not show the stored values, the handler rejects without saving, and the
    // comparison of the rows after Trigger fails.
    app.ui().modalHandlers = {[](QDialog *d) {
        auto *w = qobject_cast<frmRegleaveInfo *>(d);
        // The stored entry is shown; number and employee cannot change.
        if (!w || w->txtBeginTime->Text() != QLatin1String("08:00") || w->txtEndTime->Text() != QLatin1String("12:00")
            || w->TypeText() != QLatin1String("3  --  Sick") || w->txtName->text() != QLatin1String("Ann") || w->txtEmpId->isEnabled()
            || w->Frame->isEnabled())
            return int(QDialog::Rejected);
        w->txtEndTime->SetText(QStringLiteral("13:30"));
        w->SetTypeText(QStringLiteral("12  --  Annual"));
        Press(w, "cmdOK");
        return w->result();
    }};
    Trigger(&list, "cmdUpdate");
    // The end and the type are new. The reason, which the handler did not touch, must come through
    // the save unchanged.
    QCOMPARE(LeaveRows(), QStringList{Number("QJ-", kEntryDay, 7) + "|E1|2024-03-05 08:00:00|2024-03-05 13:30:00|12|old"});
    // Column 7 holds the type's name; reading Annual there shows that the list was queried again
    // after the change.
    QCOMPARE(list.Grid()->TextMatrix(1, 7), QStringLiteral("Annual"));

    // Deleted meanwhile: the change says so and the window stays.
    gRegleaveMode = QStringLiteral("edit");
    frmRegleaveInfo w;
    w.txtId->setText(Number("QJ-", kEntryDay, 7));
    w.txtEmpId->setText(QStringLiteral("E1"));
    FillLeave(&w, QStringLiteral("E1"), kEntryDay, QStringLiteral("08:00"), kEntryDay, QStringLiteral("09:00"));
    // Deletes the row after the window is filled and before OK, as another workstation might. The
    // update then has no row to change.
    Exec(QStringLiteral("delete from Regleave"));
    app.ui().clear();
    Press(&w, "cmdOK");
    QCOMPARE(app.ui().lastText(), Lang("frmRegleaveInfo", "EntryGone"));
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(LeaveRows().isEmpty());
    // Unlike after a successful save, the mode stays, so another press would still be treated as a
    // change and not as a new entry.
    QCOMPARE(gRegleaveMode, QStringLiteral("edit"));
}

// Every search is checked against the same seven entries, named by their counters, so an expected
// text such as 2,3,4 lists the entries that must be found.
void TestLeaveSignCard::leaveSearch()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("u"), QStringLiteral("32=111111"));
    AddEntryPeople();
    int n = 0;
    // The counter goes up with each call, so the order of the calls below fixes the numbers in
    // their remarks. Each leave lasts two days.
    auto add = [&](const char *emp, const QDateTime &begin) {
        Exec(QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id) values(?,?,?,?,3)"),
             {Number("QJ-", kEntryDay, ++n), QString::fromLatin1(emp), begin, begin.addDays(2)});
    };
    add("E1", QDateTime(kEntryDay, QTime(8, 0)));                // 1
    add("120", QDateTime(kEntryDay.addDays(3), QTime(8, 0)));    // 2: number begins with 12
    add("E5", QDateTime(kEntryDay, QTime(0, 0)));                // 3: name begins with 12 (Sales)
    add("E6", QDateTime(kEntryDay.addDays(1), QTime(8, 0)));     // 4: card begins with 12
    add("120", QDateTime(kEntryDay.addDays(-1), QTime(8, 0)));   // 5: began the day before, still running
    add("1%x", QDateTime(kEntryDay, QTime(9, 0)));               // 6
    add("E3", QDateTime(kEntryDay, QTime(10, 0)));               // 7: Sales
    frmRegleave list;
    QCOMPARE(list.Grid()->Rows(), 1); // empty until the first search
    // Column 2 is the entry number; its last four characters, turned into an integer, make 0006
    // read as 6. Sorting first makes the result independent of the order in the grid.
    auto found = [&] {
        Trigger(&list, "cmdFind");
        QStringList ids = GridColumn(list.Grid(), 2);
        std::sort(ids.begin(), ids.end());
        QStringList counters;
        for (const QString &id : ids)
            counters << QString::number(id.right(4).toInt());
        return counters.join(QLatin1Char(','));
    };
    list.RBeginDate->setDate(kEntryDay);
    // Entry 5 is missing although its leave runs into the 6th: the date field is compared with the
    // begin, not with the whole span.
    QCOMPARE(found(), QStringLiteral("1,2,3,4,6,7"));
    QCOMPARE(StatusPanelText(2), Lang("frmRegleave", "Tip1") + "[6]");
    list.txtEmpId->setText(QStringLiteral("12"));
    // 120 by its number, E5 by its name and E6 by its card. Entry 5 is also of 120 but began
    // before the chosen date.
    QCOMPARE(found(), QStringLiteral("2,3,4"));
    // "%" and "_" match themselves.
    list.txtEmpId->setText(QStringLiteral("1%"));
    QCOMPARE(found(), QStringLiteral("6"));
    // Taken as a pattern, _2 would find 120, 12 Lee and card 1299; as plain text it begins no
    // field.
    list.txtEmpId->setText(QStringLiteral("_2"));
    QCOMPARE(found(), QString());
    // The employee text wins over the department.
    list.txtEmpId->setText(QStringLiteral("E3"));
    // E3 is in Sales, so a search combining both fields would come back empty.
    list.cmbDepart->setCurrentIndex(list.cmbDepart->findText(QStringLiteral("Works")));
    QCOMPARE(found(), QStringLiteral("7"));
    list.txtEmpId->clear();
    QCOMPARE(found(), QStringLiteral("1,2,4,6"));
    // A number alone decides, before the date too.
    list.RegLeaveNO->setText(Number("QJ-", kEntryDay, 5));
    QCOMPARE(found(), QStringLiteral("5"));
    // The apostrophes belong to the text looked for. No entry has such a number, so nothing may be
    // listed, and certainly not every row.
    list.RegLeaveNO->setText(QStringLiteral("QJ-' or '1'='1"));
    QCOMPARE(found(), QString());

    // A restricted operator sees his departments only, also under "All" and by number.
    gUserDeparts = QStringLiteral("Sales");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    frmRegleave restricted;
    // The entry for all departments and Sales; Works is not offered.
    QCOMPARE(restricted.cmbDepart->count(), 2);
    restricted.RBeginDate->setDate(kEntryDay.addDays(-5));
    Trigger(&restricted, "cmdFind");
    // The earlier date takes in all seven entries, but just 3 of E5 and 7 of E3 belong to Sales.
    QCOMPARE(restricted.Grid()->Rows() - 1, 2);
    restricted.txtEmpId->setText(QStringLiteral("12"));
    Trigger(&restricted, "cmdFind");
    QCOMPARE(GridColumn(restricted.Grid(), 3), QStringList{"E5"});
    restricted.RegLeaveNO->setText(Number("QJ-", kEntryDay, 1));
    Trigger(&restricted, "cmdFind");
    // Number 1 is an entry of E1 in Works. Only the heading remains, so the department limit holds
    // even where a number overrides the other fields.
    QCOMPARE(restricted.Grid()->Rows(), 1);
}

void TestLeaveSignCard::leaveDelete()
{
    TESTAPP_FOR_ENGINE(app);
    // The third digit is 0 where the other leave tests have 1. It is what gets cmdUpdate refused
    // below, while finding and deleting still work.
    app.loginAs(QStringLiteral("u"), QStringLiteral("32=110111"));
    AddEntryPeople();
    for (int i = 1; i <= 3; ++i)
        Exec(QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id) values(?,'E1',?,?,3)"),
             {Number("QJ-", kEntryDay, i), QDateTime(kEntryDay, QTime(i, 0)), QDateTime(kEntryDay, QTime(i, 30))});
    frmRegleave list;
    // An empty list: nothing is asked.
    Trigger(&list, "cmdDelete");
    Trigger(&list, "cmdUpdate"); // no right to change: refused, nothing else
    // The single message comes from the refused change; the delete on the empty list added none.
    QCOMPARE(app.ui().shown.size(), size_t(1));
    app.ui().clear();
    list.RBeginDate->setDate(kEntryDay);
    Trigger(&list, "cmdFind");
    // Nothing ticked: the question, the reload, then the message.
    Trigger(&list, "cmdDelete");
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QCOMPARE(app.ui().shown.front().text, Lang("frmRegleave", "DeleAsk"));
    QCOMPARE(app.ui().lastText(), Lang("frmRegleave", "RegleaveSeleFirst"));
    QCOMPARE(LeaveRows().size(), 3);
    // No: nothing goes.
    list.Grid()->SetTicked(2, true);
    // Queued for one question. The test queues no answer for the later delete, which goes through,
    // so the default answer is the one that agrees.
    app.ui().answers = {Ui::Answer::No};
    Trigger(&list, "cmdDelete");
    QCOMPARE(LeaveRows().size(), 3);
    app.ui().clear();
    // No new tick is set: the answer No left the tick on row 2 in place, and this press deletes
    // that entry.
    Trigger(&list, "cmdDelete");
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(GridColumn(list.Grid(), 2), (QStringList{Number("QJ-", kEntryDay, 1), Number("QJ-", kEntryDay, 3)}));
    QCOMPARE(LeaveRows().size(), 2);
    // The leave types open for everyone.
    app.ui().clear();
    Trigger(&list, "cmdRegType");
    QCOMPARE(app.ui().modalNames.back(), QStringLiteral("frmRegleaveType"));
}

namespace {
// A sign-card number may cover several rows, so the moment and the employee are added to the order
// to make the result definite.
QStringList SignRows()
{
    return Rows(QStringLiteral("select cId,emp_id,") + Dialect::DateTimeText(QStringLiteral("sign_time"))
                + QStringLiteral(",signcard_cause from SignCard order by cId,sign_time,emp_id"));
}
} // namespace

// One entry over three days with further employees shows which rows are written, how they are
// numbered and which are skipped because they exist already.
void TestLeaveSignCard::signCardSave()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("u"), QStringLiteral("33=111111"));
    AddEntryPeople();
    // The main employee signed by hand already at the second day's moment.
    Exec(QStringLiteral("insert into SignCard(cId,emp_id,sign_time,signcard_cause) values('BK-old','E1',?,'')"),
         {QDateTime(kEntryDay.addDays(1), QTime(8, 0))});
    frmSignCard list;
    app.ui().modalHandlers = {[&](QDialog *d) {
        auto *w = qobject_cast<frmSignCardInfo *>(d);
        // The proposed counter is 1, so the stored BK-old does not count as a number of this day.
        if (!w || w->txtId->text() != Number("BK-", kEntryDay, 1) || w->txtTime->Text() != QLatin1String("00:01"))
            return int(QDialog::Rejected);
        w->txtEmpId->setText(QStringLiteral("E1"));
        w->txtBeginDate->setDate(kEntryDay);
        w->txtEndDate->setDate(kEntryDay.addDays(2));
        w->txtTime->SetText(QStringLiteral("08:00"));
        w->txtCause->setPlainText(QStringLiteral(" forgot "));
        // Rows 1 and 3 are E2 and E3; E6 in row 2 gets no tick and must not appear in the result.
        AddFurther(w->Grid, {QStringLiteral("E2"), QStringLiteral("E6"), QStringLiteral("E3")});
        w->Grid->SetTicked(1, true);
        w->Grid->SetTicked(3, true);
        Press(w, "cmdOK");
        return w->result();
    }};
    Trigger(&list, "cmdNew");
    // 3 days: the main employee on 2 of them, 2 ticked further employees on each, day by day.
    const QString d1 = QStringLiteral("2024-03-05 08:00:00"), d2 = QStringLiteral("2024-03-06 08:00:00"),
                  d3 = QStringLiteral("2024-03-07 08:00:00");
    const QString n1 = Number("BK-", kEntryDay, 1);
    // E1 keeps number 1 for all days and skips the 6th, where BK-old already stands. The further
    // employees get a fresh number per person and day: 3 days times 2 people use 2 to 7. With the
    // old row that makes nine.
    QCOMPARE(SignRows(), (QStringList{n1 + "|E1|" + d1 + "|forgot", n1 + "|E1|" + d3 + "|forgot",
                                      Number("BK-", kEntryDay, 2) + "|E2|" + d1 + "|forgot", Number("BK-", kEntryDay, 3) + "|E3|" + d1 + "|forgot",
                                      Number("BK-", kEntryDay, 4) + "|E2|" + d2 + "|forgot", Number("BK-", kEntryDay, 5) + "|E3|" + d2 + "|forgot",
                                      Number("BK-", kEntryDay, 6) + "|E2|" + d3 + "|forgot", Number("BK-", kEntryDay, 7) + "|E3|" + d3 + "|forgot", "BK-old|E1|" + d2 + "|"}));
    // The list queried again under its filter: this month up to today (the 5th) holds the first day.
    QCOMPARE(list.Grid()->Rows() - 1, 3);
    QCOMPARE(StatusPanelText(2), Lang("frmSignCard", "Tip1") + "[3]");
}

// Works like leaveChecks, but the sign-card window has no mode to set beforehand.
void TestLeaveSignCard::signCardChecks()
{
    TESTAPP_FOR_ENGINE(app);
    AddEntryPeople();
    gUserDeparts = QStringLiteral("Works");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    frmSignCardInfo w;
    w.txtId->setText(Number("BK-", kEntryDay, 1));
    auto save = [&] {
        app.ui().clear();
        Press(&w, "cmdOK");
        return app.ui().lastText();
    };
    QCOMPARE(save(), Lang("frmSignCardInfo", "SeleEmpFirst"));
    app.ui().clear();
    Press(&w, "cmdChoose"); // the chooser needs the main employee first
    QCOMPARE(app.ui().lastText(), Lang("frmSignCardInfo", "SeleEmpFirst"));
    QVERIFY(app.ui().modalNames.empty());
    w.txtEmpId->setText(QStringLiteral("E3"));
    QCOMPARE(save(), Lang("frmSignCardInfo", "EmpNotExist"));
    w.txtEmpId->setText(QStringLiteral("E1"));
    // A bad time is reported with the same message as a bad date range, so the next step, which
    // expects that message too, first puts a valid time back.
    for (const char *bad : {"2_:00", "24:00"}) {
        w.txtTime->SetText(QString::fromLatin1(bad));
        QCOMPARE(save(), Lang("frmSignCardInfo", "ValidDateNeed"));
    }
    w.txtTime->SetText(QStringLiteral("00:01"));
    // The end date is still the pinned day, the 5th, so a begin on the 6th turns the range around.
    w.txtBeginDate->setDate(kEntryDay.addDays(1));
    QCOMPARE(save(), Lang("frmSignCardInfo", "ValidDateNeed"));
    QVERIFY(SignRows().isEmpty());
    // One day, at the default minute after midnight.
    w.txtBeginDate->setDate(kEntryDay);
    QCOMPARE(save(), QString());
    QCOMPARE(SignRows(), QStringList{Number("BK-", kEntryDay, 1) + "|E1|2024-03-05 00:01:00|"});
    QCOMPARE(w.result(), int(QDialog::Accepted));
}

// The entries sit on the edges of the date range and share numbers, so that a search or a delete
// that compares too loosely picks the wrong rows.
void TestLeaveSignCard::signCardListAndDelete()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("u"), QStringLiteral("33=111111"));
    AddEntryPeople();
    auto add = [](const char *id, const char *emp, const QDateTime &when) {
        Exec(QStringLiteral("insert into SignCard(cId,emp_id,sign_time,signcard_cause) values(?,?,?,'')"),
             {QString::fromLatin1(id), QString::fromLatin1(emp), when});
    };
    add("BK-A", "E1", QDateTime(kEntryDay.addDays(-2), QTime(0, 0)));   // midnight
    add("BK-A", "E1", QDateTime(kEntryDay.addDays(-1), QTime(0, 0)));   // the entry's next day
    add("BK-A", "E2", QDateTime(kEntryDay.addDays(-2), QTime(0, 0)));   // another employee, same number and moment
    add("BK-B", "E3", QDateTime(kEntryDay, QTime(0, 1)));               // 00:01 on the end date
    add("BK-C", "120", QDateTime(kEntryDay.addDays(1), QTime(0, 0)));   // after the end date
    add("BK-D", "E1", QDateTime(kEntryDay.addMonths(-1), QTime(9, 0))); // before the first day
    frmSignCard list;
    QCOMPARE(list.Grid()->Rows(), 1);
    // The list starts with the first of the pinned month, which keeps the February entry BK-D out
    // until its number is asked for.
    QCOMPARE(list.SBeginDate->date(), QDate(2024, 3, 1));
    auto found = [&] {
        Trigger(&list, "cmdFind");
        QStringList rows;
        for (int r = 1; r < list.Grid()->Rows(); ++r)
            rows << list.Grid()->TextMatrix(r, 2) + "/" + list.Grid()->TextMatrix(r, 3);
        rows.sort();
        return rows.join(QLatin1Char(','));
    };
    // The end date counts as a whole day: 00:01 on the 5th is in, midnight at the start of the 6th
    // is out.
    QCOMPARE(found(), QStringLiteral("BK-A/E1,BK-A/E1,BK-A/E2,BK-B/E3"));
    list.SignCardNO->setText(QStringLiteral("BK-D"));
    QCOMPARE(found(), QStringLiteral("BK-D/E1"));
    list.SignCardNO->clear();
    // The text E fits E1, E2 and E3, and the result is the same as without the department: the
    // employee text wins here as in the leave list.
    list.txtEmpId->setText(QStringLiteral("E"));
    list.cmbDepart->setCurrentIndex(list.cmbDepart->findText(QStringLiteral("Sales")));
    QCOMPARE(found(), QStringLiteral("BK-A/E1,BK-A/E1,BK-A/E2,BK-B/E3"));
    list.txtEmpId->clear();
    QCOMPARE(found(), QStringLiteral("BK-B/E3"));
    list.cmbDepart->setCurrentIndex(0);
    // Begin after end gives an empty list; the midnight entry of the 6th must not slip in.
    list.SBeginDate->setDate(kEntryDay.addDays(1));
    list.SEndDate->setDate(kEntryDay);
    QCOMPARE(found(), QString());
    list.SBeginDate->setDate(QDate(2024, 3, 1));
    // The search is repeated for its effect: it fills the grid again for the delete below.
    found();

    // One day of a multi-day entry, at midnight: that row only, not the next day nor E2's.
    int row = 0;
    // BK-A appears three times, so the row is picked by employee and by the date text in column 5.
    // Row 0 is the heading, hence 0 can stand for not found.
    for (int r = 1; r < list.Grid()->Rows(); ++r)
        if (list.Grid()->TextMatrix(r, 3) == QLatin1String("E1") && list.Grid()->TextMatrix(r, 5).startsWith(QLatin1String("2024-03-03")))
            row = r;
    QVERIFY(row > 0);
    list.Grid()->SetTicked(row, true);
    app.ui().clear();
    Trigger(&list, "cmdDelete");
    QCOMPARE(app.ui().shown.size(), size_t(1));
    // E1 on the 4th shares number and employee with the deleted row, E2 on the 3rd shares number
    // and moment. Both remain, so the delete must match all three.
    QCOMPARE(Rows(QStringLiteral("select emp_id,") + Dialect::DateTimeText(QStringLiteral("sign_time"))
                  + QStringLiteral(" from SignCard where cId='BK-A' order by emp_id,sign_time")),
             (QStringList{"E1|2024-03-04 00:00:00", "E2|2024-03-03 00:00:00"}));
    QCOMPARE(list.Grid()->Rows() - 1, 3);
    // Nothing ticked: the question, then the message.
    app.ui().clear();
    Trigger(&list, "cmdDelete");
    QCOMPARE(app.ui().lastText(), Lang("frmSignCard", "SignNoSeleFirst"));
}

// Prints from both lists through their own report engines, then loads every report template of the
// three languages.
void TestLeaveSignCard::printsRenderToPdf()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("u"), QStringLiteral("32=111111/33=111111"));
    AddEntryPeople();
    Exec(QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id,leave_cause) values('QJ-1','E1',?,?,3,'x')"),
         {QDateTime(kEntryDay, QTime(8, 0)), QDateTime(kEntryDay, QTime(9, 0))});
    Exec(QStringLiteral("insert into SignCard(cId,emp_id,sign_time,signcard_cause) values('BK-1','E1',?,'y')"), {QDateTime(kEntryDay, QTime(8, 0))});
    frmRegleave leave;
    frmSignCard signs;
    leave.RBeginDate->setDate(kEntryDay);
    // Both lists are handled through their common base RegisterList, so the same steps must hold
    // for leave and sign cards.
    for (RegisterList *list : std::initializer_list<RegisterList *>{&leave, &signs}) {
        Trigger(list, "cmdPrint"); // before a search: nothing
        QVERIFY(app.ui().modalNames.empty());
        Trigger(list, "cmdFind");
        Trigger(list, "cmdPrint");
        QCOMPARE(app.ui().modalNames.size(), size_t(1));
        // Clears the recorded window names; otherwise the check for no window would fail in the
        // second round because of the first round's print.
        app.ui().clear();
        auto *engine = list->findChild<ACRptEngine *>(QStringLiteral("ACRptEngine1"));
        const QString pdf = app.file(list->objectName() + QStringLiteral(".pdf"));
        // Run after the find and the print, so the engine already has its report and rows. Writing
        // to a file needs neither a preview nor a printer.
        QVERIFY2(engine->RenderToPdf(pdf), qPrintable(engine->LastError()));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }
    // Three languages times two reports are six templates. They are only loaded here, not
    // rendered, which is enough to find a missing or unreadable one.
    for (const QString &language : {QStringLiteral("English"), QStringLiteral("ChineseSimple"), QStringLiteral("ChineseTraditional")})
        for (const QString &name : {QStringLiteral("Regleave"), QStringLiteral("SignCard")}) {
            ACRptEngine engine;
            QVERIFY2(engine.SetReportFile(app.file(QStringLiteral("Reports/") + language + "/" + name + ".apt")), qPrintable(engine.LastError()));
        }
}

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestLeaveSignCard)
#include "tst_leavesigncard.moc"
