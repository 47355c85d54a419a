// Schedule generation and the month view: the cycle laid over a range, gaps left alone, the rule
// taken by its whole id, one transaction, the employee search and list moves; the month grid, a
// day changed in it, a month deleted, and departments the operator may not see, on both engines.
#include "ShiftFixture.h"

#include "attendance/ScheduleWriter.h"
#include "attendance/frmMoreShiftEmp.h"
#include "attendance/frmMoreShift.h"
#include "attendance/frmMoreShiftRule.h"
#include "attendance/frmMoreShiftSchcme.h"
#include "shell/ShellWindows.h"
#include "tests/platform/XlsxReadBack.h"
#include "shell/CoolGrid.h"
#include "core/Rights.h"
#include "shell/StatusPanels.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

// Checks how a shift rule is laid over a range of dates for chosen employees, and how the month
// grid shows, changes and deletes the result. The helpers write employees and rules directly to
// the database, Generate works the generation window as an operator would, and Schedule reads back
// one employee's days. What counts in the end is mostly the rows of MoreShiftSchcme, one per
// employee and day. The tests of restricted operators set gUserDeparts and then rebuild
// gDepartFilter from it, in that order. The last test exports three list windows and reads the
// workbooks back.
class TestSchedules : public QObject {
    Q_OBJECT
private slots:
    void cycles_data();
    void cycles();
    void rerunLeavesOneRowADay_data() { TestApp::AddEngineRows(); }
    void rerunLeavesOneRowADay();
    void ruleTakenByWholeId();
    void failedGenerationChangesNothing();
    void refusalsAndWeekdays();
    void searchAndMoves_data() { TestApp::AddEngineRows(); }
    void searchAndMoves();
    void monthView_data() { TestApp::AddEngineRows(); }
    void monthView();
    void exportsWriteTheGrids();
};

namespace {
void AddEmployee(const QString &id, const QString &name, const QString &depart, const QVariant &card = QString())
{
    // Several employees share a department, so an existing name is passed over instead of failing
    // the insert.
    ExecuteSql(QStringLiteral("insert into Depart(vDepart) values(?) on conflict do nothing"), {depart});
    Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo) values(?,?,?,?)"), {id, name, depart, card});
}
// Each pair is a day of the cycle and its shift. A day left out of the list and a day with a null
// shift are different cases: the first leaves the schedule as it was, the second clears it.
void AddRule(qint64 id, const QList<QPair<int, QVariant>> &days)
{
    Exec(QStringLiteral("insert into MoreShiftRuleHead(MoreShiftRuleID,Name) values(?,?)"), {id, QStringLiteral("R%1").arg(id)});
    for (const auto &[day, shift] : days)
        Exec(QStringLiteral("insert into MoreShiftRuleBody(MoreShiftRuleID,MoreShiftRuleRow,MoreShiftID) values(?,?,?)"), {id, day, shift});
}
QStringList Schedule(const QString &employee)
{
    // Each row reads like "2024-04-01|7"; sorting by date lets the tests compare whole lists.
    return Rows(QStringLiteral("select EmpShiftDate,MoreShiftID from MoreShiftSchcme where vEmp_ID=? order by EmpShiftDate"), {employee});
}
// Runs the generation window as the operator does: range, rule, employees, Schedule.
void Generate(QDate first, QDate last, const QString &ruleText, const QStringList &employees)
{
    // A new window for each run, so no employee stays chosen from the run before.
    frmMoreShiftEmp w;
    w.findChild<QDateEdit *>(QStringLiteral("txtBeginDate"))->setDate(first);
    w.findChild<QDateEdit *>(QStringLiteral("txtEndDate"))->setDate(last);
    auto *rules = w.findChild<QComboBox *>(QStringLiteral("cmdMoreShiftRule"));
    // The text must match the list entry exactly: the id, four blanks and the name. For a text
    // that is not there findText gives -1, which leaves no rule selected, and the save is then
    // refused.
    rules->setCurrentIndex(rules->findText(ruleText));
    // The employees are searched for one after another and pile up in the chosen list. A search
    // takes whatever begins with the text, so ids used here should not be the beginning of one
    // another.
    for (const QString &e : employees) {
        w.findChild<QLineEdit *>(QStringLiteral("txtEmpId"))->setText(e);
        Press(&w, "cmdFind");
        Press(&w, "cmdAllFrom1");
    }
    Press(&w, "cmdSave");
}
} // namespace

void TestSchedules::cycles_data()
{
    QTest::addColumn<QList<int>>("ruleDays"); // day n holds shift n
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected"); // per day the shift, "." where the day keeps its old row (9)
    // After rule day 3 the cycle starts again, so the fourth and the seventh date both get shift
    // 1.
    QTest::newRow("days 1, 2, 3 over 7 days") << QList<int>{1, 2, 3} << 7 << "1231231";
    // The cycle is as long as its highest day, 4, and not as its number of rows, 3. The fifth date
    // is therefore rule day 1 again, and the third keeps its old shift.
    QTest::newRow("days 1, 2, 4 over 5 days: day 3 left alone") << QList<int>{1, 2, 4} << 5 << "12.41";
    QTest::newRow("one day") << QList<int>{1} << 1 << "1";
}

void TestSchedules::cycles()
{
    QFETCH(QList<int>, ruleDays);
    QFETCH(int, days);
    QFETCH(QString, expected);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddEmployee(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Sales"));
    QList<QPair<int, QVariant>> body;
    for (int d : ruleDays)
        body.append({d, d});
    AddRule(5, body);
    // Starting on 30 March takes the longer ranges over the end of the month.
    const QDate first(2024, 3, 30);
    // Each day of the range already holds shift 9, so a day that was skipped can be told from one
    // that was written.
    for (int i = 0; i < days; ++i)
        Exec(QStringLiteral("insert into MoreShiftSchcme values('E1',?,9)"), {first.addDays(i)});
    // The day after the range also holds 9. The last date given to Generate is first plus days - 1
    // and belongs to the range; this one must not be touched.
    Exec(QStringLiteral("insert into MoreShiftSchcme values('E1',?,9)"), {first.addDays(days)}); // outside the range
    Generate(first, first.addDays(days - 1), QStringLiteral("5    R5"), {QStringLiteral("E1")});
    QCOMPARE(app.ui().lastText(), Lang("frmMoreShiftEmp", "ShiftScheduleOK"));
    QStringList want;
    // Builds the expected row for each date. A "." stands for the old shift 9, other characters
    // for the shift itself.
    for (int i = 0; i < days; ++i)
        want << first.addDays(i).toString(Qt::ISODate) + '|' + (expected[i] == '.' ? QStringLiteral("9") : QString(expected[i]));
    want << first.addDays(days).toString(Qt::ISODate) + "|9";
    QCOMPARE(Schedule(QStringLiteral("E1")), want);
}

void TestSchedules::rerunLeavesOneRowADay()
{
    TESTAPP_FOR_ENGINE(app);
    AddEmployee(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Sales"));
    AddEmployee(QStringLiteral("E2"), QStringLiteral("Bob"), QStringLiteral("Sales"));
    // Shift 0 on day 1 is a real entry and gets stored, while the null on day 3 means no shift at
    // all.
    AddRule(3, {{1, 0}, {2, 4}, {3, QVariant()}});
    // A row on the date that falls on rule day 3. It has to disappear, unlike in cycles(), where a
    // day missing from the rule keeps its row.
    Exec(QStringLiteral("insert into MoreShiftSchcme values('E2','2024-04-03',7)"));
    // The second run must replace the rows of the first and not add to them. 4 April is the fourth
    // date of a three-day cycle, so it is rule day 1 again and gets shift 0.
    for (int run = 0; run < 2; ++run)
        Generate(QDate(2024, 4, 1), QDate(2024, 4, 4), QStringLiteral("3    R3"), {QStringLiteral("E1"), QStringLiteral("E2")});
    // Day 3 of the rule names no shift: the day becomes unscheduled.
    QCOMPARE(Schedule(QStringLiteral("E1")), (QStringList{"2024-04-01|0", "2024-04-02|4", "2024-04-04|0"}));
    QCOMPARE(Schedule(QStringLiteral("E2")), (QStringList{"2024-04-01|0", "2024-04-02|4", "2024-04-04|0"}));
}

void TestSchedules::ruleTakenByWholeId()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddEmployee(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Sales"));
    // The two ids share their first three digits. Reading just "123" from the list text would take
    // the wrong rule and store shift 1 instead of 2.
    AddRule(123, {{1, 1}});
    AddRule(1234, {{1, 2}});
    Generate(QDate(2024, 4, 1), QDate(2024, 4, 1), QStringLiteral("1234    R1234"), {QStringLiteral("E1")});
    QCOMPARE(Schedule(QStringLiteral("E1")), QStringList{"2024-04-01|2"});
    // A rule without days.
    Exec(QStringLiteral("insert into MoreShiftRuleHead values(8,'Empty')"));
    Generate(QDate(2024, 4, 1), QDate(2024, 4, 1), QStringLiteral("8    Empty"), {QStringLiteral("E1")});
    // A rule can be picked from the list before it has days; generating with it gives a message.
    QCOMPARE(app.ui().lastText(), Lang("frmMoreShiftEmp", "TipErr1"));
}

void TestSchedules::failedGenerationChangesNothing()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddEmployee(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Sales"));
    AddEmployee(QStringLiteral("E2"), QStringLiteral("Bob"), QStringLiteral("Sales"));
    AddRule(1, {{1, 1}});
    Exec(QStringLiteral("insert into MoreShiftSchcme values('E1','2024-04-01',9)"));
    // Lets the rows of E1 through and refuses those of E2, so the failure comes in the middle of
    // the run. The trigger is in SQLite's syntax.
    Exec(QStringLiteral("create trigger refuse before insert on MoreShiftSchcme when new.vEmp_ID='E2' begin select raise(abort,'refused'); end"));
    Generate(QDate(2024, 4, 1), QDate(2024, 4, 2), QStringLiteral("1    R1"), {QStringLiteral("E1"), QStringLiteral("E2")});
    QCOMPARE(app.ui().shown.back().icon, Ui::Icon::Critical);
    // The 9 is back on 1 April and there is no row for 2 April: what was done for E1 is undone
    // together with the failed insert for E2.
    QCOMPARE(Schedule(QStringLiteral("E1")), QStringList{"2024-04-01|9"});
}

void TestSchedules::refusalsAndWeekdays()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddEmployee(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Sales"));
    AddRule(1, {{1, 1}});
    frmMoreShiftEmp w;
    // Weekdays count from Sunday as 1, which makes Wednesday 4. A number past 7 gives an empty
    // text.
    QCOMPARE(w.ReturnWeekStr(4), Lang("frmMoreShiftEmp", "Wdnesday"));
    QCOMPARE(w.ReturnWeekStr(8), QString());
    w.findChild<QDateEdit *>(QStringLiteral("txtBeginDate"))->setDate(QDate(2024, 4, 7)); // a Sunday
    // The weekday label follows the date as soon as it is set, without a button.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblBeginWeek"))->text(), Lang("frmMoreShiftEmp", "Sunday"));
    w.findChild<QDateEdit *>(QStringLiteral("txtEndDate"))->setDate(QDate(2024, 4, 6));
    // The checks come in a fixed order: the dates, the rule, the employees. The test mends one
    // cause at a time and saves again, so each message shows that the step before it was passed.
    Press(&w, "cmdSave");
    QCOMPARE(app.ui().lastText(), Lang("frmMoreShiftEmp", "ValidDateNeed"));
    // Begin and end on the same day is a valid range of one day; the save now gets as far as the
    // rule.
    w.findChild<QDateEdit *>(QStringLiteral("txtEndDate"))->setDate(QDate(2024, 4, 7));
    Press(&w, "cmdSave");
    // The window opens with no rule selected, so the operator has to pick one.
    QCOMPARE(app.ui().lastText(), Lang("frmMoreShiftEmp", "ValidShiftRuleNeed"));
    w.findChild<QComboBox *>(QStringLiteral("cmdMoreShiftRule"))->setCurrentIndex(0);
    Press(&w, "cmdSave");
    QCOMPARE(app.ui().lastText(), Lang("frmMoreShiftEmp", "EmpSeleFirst"));
    QCOMPARE(Rows(QStringLiteral("select count(*) from MoreShiftSchcme")), QStringList{"0"});
}

void TestSchedules::searchAndMoves()
{
    TESTAPP_FOR_ENGINE(app);
    AddEmployee(QStringLiteral("A1"), QStringLiteral("Ann"), QStringLiteral("Sales"), QStringLiteral("111"));
    // A typed null for the card, to have one employee whose card column is NULL.
    AddEmployee(QStringLiteral("A2"), QStringLiteral("Al_x"), QStringLiteral("Works"), QVariant(QMetaType(QMetaType::QString)));
    // Neither the number nor the name begins with A, so a search for "A" can find B1 by its card
    // alone.
    AddEmployee(QStringLiteral("B1"), QStringLiteral("Bob"), QStringLiteral("Works"), QStringLiteral("A11"));
    frmMoreShiftEmp w;
    auto *candidates = w.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    auto *chosen = w.findChild<QTreeWidget *>(QStringLiteral("ListView2"));
    // Sorted before comparing, so these checks say nothing about the order in the lists.
    const auto ids = [](QTreeWidget *list) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        out.sort();
        return out;
    };
    // Number, name or card beginning with the text; a null card shows empty and ends nothing.
    w.findChild<QLineEdit *>(QStringLiteral("txtEmpId"))->setText(QStringLiteral("A"));
    Press(&w, "cmdFind");
    QCOMPARE(ids(candidates), (QStringList{"A1", "A2", "B1"}));
    w.findChild<QLineEdit *>(QStringLiteral("txtEmpId"))->setText(QStringLiteral("Al_"));
    Press(&w, "cmdFind");
    // Al_x is the one name that begins with this text, and no number or card does.
    QCOMPARE(ids(candidates), QStringList{"A2"});
    QCOMPARE(candidates->topLevelItem(0)->text(3), QString());
    w.findChild<QLineEdit *>(QStringLiteral("txtEmpId"))->clear();
    w.findChild<QComboBox *>(QStringLiteral("cmbDepart"))->setCurrentText(QStringLiteral("Works"));
    Press(&w, "cmdFind");
    // With no text typed, the department alone decides.
    QCOMPARE(ids(candidates), (QStringList{"A2", "B1"}));
    Press(&w, "cmdOneFrom1");
    Press(&w, "cmdFind");
    Press(&w, "cmdAllFrom1"); // the one already chosen is not chosen twice
    QCOMPARE(ids(chosen), (QStringList{"A2", "B1"}));
    QCOMPARE(candidates->topLevelItemCount(), 0);
    // Moves a single employee back, which leaves the other for cmdAllTo1.
    Press(&w, "cmdOneTo1");
    QCOMPARE(candidates->topLevelItemCount(), 1);
    Press(&w, "cmdAllTo1");
    QCOMPARE(ids(candidates), (QStringList{"A2", "B1"}));
    // The operator's departments bound the search.
    gUserDeparts = QStringLiteral("Sales");
    // The filter is built from the department list, so it has to be rebuilt whenever the list
    // changes; setting gUserDeparts alone would leave the old filter in force.
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    w.findChild<QLineEdit *>(QStringLiteral("txtEmpId"))->setText(QStringLiteral("A"));
    Press(&w, "cmdFind");
    // A2 and B1 match the text too but belong to Works. The department box was last set to Works,
    // yet A1 of Sales is found, so the typed text goes before the box.
    QCOMPARE(ids(candidates), QStringList{"A1"});
}

void TestSchedules::monthView()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), QStringLiteral("30=111111"));
    AddEmployee(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Sales"));
    AddEmployee(QStringLiteral("E2"), QStringLiteral("Bob"), QStringLiteral("Works"));
    Exec(QStringLiteral("insert into MoreShift(MoreShiftID,MoreShiftName,CardType) values(7,'Night',2)"));
    // 31 March and 1 May lie just outside April and show whether the month's borders are kept.
    // Shift 3 of E2 has no row in MoreShift.
    Exec(QStringLiteral("insert into MoreShiftSchcme values('E1','2024-03-31',7),('E1','2024-04-02',0),('E1','2024-04-30',7),"
                        "('E1','2024-05-01',7),('E2','2024-04-10',3)"));
    frmMoreShiftSchcme w;
    CoolGrid *grid = Find<CoolGrid>(&w, "CoolGrid");
    // Columns 0 to 4 come before the days, with the employee number in 2 and the month in 4. The
    // 31 days follow, so day d stands in column 4 + d and the last one is 35.
    QCOMPARE(grid->Cols(), 36);
    QCOMPARE(grid->Rows(), 1);
    // The day in the date box does not matter: the 15th brings up the whole of April.
    w.findChild<QDateEdit *>(QStringLiteral("dtpYearMonth"))->setDate(QDate(2024, 4, 15));
    QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
    // The header and one row for each employee with a shift in April, however many days are
    // filled.
    QCOMPARE(grid->Rows(), 3);
    QCOMPARE(grid->TextMatrix(1, 2), QStringLiteral("E1"));
    QCOMPARE(grid->TextMatrix(1, 4), QStringLiteral("2024-04"));
    // Shift 0 is shown as a rest day. Numbers are padded to three digits, so shift 7 reads 007.
    QCOMPARE(grid->TextMatrix(1, 4 + 2), QStringLiteral("000-") + Lang("frmMoreShiftSchcme", "Rest"));
    QCOMPARE(grid->TextMatrix(1, 4 + 30), QStringLiteral("007-Night"));
    QCOMPARE(grid->TextMatrix(1, 4 + 1), QString());
    QCOMPARE(grid->TextMatrix(2, 4 + 10), QStringLiteral("003-")); // no such shift
    // The panel counts employees, not scheduled days.
    QCOMPARE(StatusPanelText(2), Lang("frmMoreShiftSchcme", "Tip2") + "[2]");
    // A day chosen in the grid is stored; day 31 of April holds nothing.
    grid->SetTextMatrix(1, 4 + 5, QStringLiteral("007-Night"));
    // The handler is called by hand with the row and column of the cell. It has to get shift 7
    // from "007-Night" and 5 April from column 9 and the month in the row.
    w.CoolGrid_AfterEdit(1, 4 + 5);
    grid->SetTextMatrix(1, 4 + 2, QStringLiteral("007-Night"));
    // 2 April already has a row with shift 0. The edit must change that row, as a second one for
    // the same day would show in the list below.
    w.CoolGrid_AfterEdit(1, 4 + 2);
    grid->SetTextMatrix(1, 4 + 31, QStringLiteral("007-Night"));
    w.CoolGrid_AfterEdit(1, 4 + 31);
    // April has 30 days, so the cell is emptied again and the schedule below has no row for it.
    QCOMPARE(grid->TextMatrix(1, 4 + 31), QString());
    QCOMPARE(Schedule(QStringLiteral("E1")),
             (QStringList{"2024-03-31|7", "2024-04-02|7", "2024-04-05|7", "2024-04-30|7", "2024-05-01|7"}));
    // An employee number wins over the department.
    w.findChild<QComboBox *>(QStringLiteral("cmbDepart"))->setCurrentText(QStringLiteral("Works"));
    w.findChild<QLineEdit *>(QStringLiteral("txtEmpId"))->setText(QStringLiteral("E1"));
    QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
    // The header and E1, who belongs to Sales although the box says Works.
    QCOMPARE(grid->Rows(), 2);
    // Deleting April of E1 leaves March and May.
    grid->SetTicked(1, true);
    QVERIFY(w.RunCommand(QStringLiteral("cmdDelete")));
    QCOMPARE(Schedule(QStringLiteral("E1")), (QStringList{"2024-03-31|7", "2024-05-01|7"}));
    QCOMPARE(grid->Rows(), 1);
    QCOMPARE(StatusPanelText(2), Lang("frmMoreShiftSchcme", "Tip2") + "[0]");
    QVERIFY(w.RunCommand(QStringLiteral("cmdDelete")));
    // The grid is empty after the delete, so nothing can be ticked; the command gives a message.
    QCOMPARE(app.ui().lastText(), Lang("frmMoreShiftSchcme", "ShiftScheduleSele"));
    QCOMPARE(Schedule(QStringLiteral("E2")), QStringList{"2024-04-10|3"});
    // Another department's employees never show.
    gUserDeparts = QStringLiteral("Sales");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    w.findChild<QLineEdit *>(QStringLiteral("txtEmpId"))->setText(QStringLiteral("E2"));
    QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
    // E2 does have a shift in April. The command still succeeds, and the grid simply stays empty.
    QCOMPARE(grid->Rows(), 1);
    w.findChild<QLineEdit *>(QStringLiteral("txtEmpId"))->clear();
    w.findChild<QComboBox *>(QStringLiteral("cmbDepart"))->setCurrentIndex(0);
    QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
    // E1 may be seen but has no April rows left after the delete, so a second row here could only
    // be E2.
    QCOMPARE(grid->Rows(), 1);
}

// The three list windows export their grid as shown: the workbooks read back hold the headers
// and the cells of the grid.
void TestSchedules::exportsWriteTheGrids()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("op"), QStringLiteral("27=111111/29=111111/30=111111"));
    // The export commands open their window by name, so the shell windows have to be registered
    // first.
    RegisterShellWindows();
    AddEmployee(QStringLiteral("E1"), QStringLiteral("Ann"), QStringLiteral("Works"));
    Exec(QStringLiteral("insert into MoreShift(MoreShiftID,MoreShiftName,CardType,beginTime1,endTime1,IsOverTime1) values(7,'Night',2,'22:00','30:00','N')"));
    // Gives the rule grid both kinds of cell: a named shift on day 1 and a rest day on day 2.
    AddRule(4, {{1, 7}, {2, 0}});
    Exec(QStringLiteral("insert into MoreShiftSchcme(vEmp_ID,EmpShiftDate,MoreShiftID) values('E1',?,7)"), {QDate(2024, 4, 3)});
    // Queues the file name and a handler that presses the start button, then runs the command.
    // Both must be queued beforehand because the export window is modal and is finished by the
    // time RunCommand returns. Then the file is read back.
    const auto exportOf = [&](ListWindow &w, const char *command, const char *file) {
        const QString path = app.file(QString::fromLatin1(file));
        app.ui().files.push_back(path);
        app.ui().modalHandlers.push_back([](QDialog *d) {
            if (auto *start = d->findChild<QPushButton *>(QStringLiteral("cmdStartExport")))
                start->click();
            return int(QDialog::Accepted);
        });
        w.show();
        // A refused command just leaves a warning with its name; the caller's check of book.ok
        // decides the test.
        if (!w.RunCommand(QString::fromLatin1(command)))
            qWarning("command %s refused", command);
        return XlsxReadBack(path);
    };
    {
        frmMoreShift w;
        const XlsxReadBack book = exportOf(w, "cmdExport", "shifts.xlsx");
        QVERIFY(book.ok);
        bool night = false, times = false;
        // Looks through all the cells, so the test does not depend on where the columns stand.
        // 30:00 must come back as that very text and not as a time of day.
        for (auto it = book.cells.cbegin(); it != book.cells.cend(); ++it) {
            night = night || it->text == QLatin1String("Night");
            times = times || it->text == QLatin1String("30:00");
        }
        QVERIFY(night && times);
    }
    {
        frmMoreShiftRule w;
        // This window's command is called cmdExpert, and the string has to match that name.
        const XlsxReadBack book = exportOf(w, "cmdExpert", "rules.xlsx");
        QVERIFY(book.ok);
        CoolGrid *grid = Find<CoolGrid>(&w, "CoolGrid");
        QVERIFY(grid->Rows() >= 2);
        QStringList texts;
        for (auto it = book.cells.cbegin(); it != book.cells.cend(); ++it)
            texts << it->text;
        QVERIFY2(texts.contains(QStringLiteral("R4")), qPrintable(texts.join('|')));
        QVERIFY2(texts.contains(QStringLiteral("007-Night")), qPrintable(texts.join('|')));
        // Day 2 of the rule holds shift 0, which appears in the workbook under the same label as
        // in the grid.
        QVERIFY2(texts.contains(QStringLiteral("000-") + Lang("frmMoreShiftRule", "Rest")), qPrintable(texts.join('|')));
    }
    {
        frmMoreShiftSchcme w;
        w.findChild<QDateEdit *>(QStringLiteral("dtpYearMonth"))->setDate(QDate(2024, 4, 1));
        // The month grid opens with nothing but its header, and the export writes what the grid
        // shows, so the search has to come first.
        QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
        const XlsxReadBack book = exportOf(w, "cmdExport", "schedules.xlsx");
        QVERIFY(book.ok);
        CoolGrid *grid = Find<CoolGrid>(&w, "CoolGrid");
        // The row count includes the header row, in the workbook as in the grid.
        QCOMPARE(book.rowCount, grid->Rows());
        QStringList texts;
        for (auto it = book.cells.cbegin(); it != book.cells.cend(); ++it)
            texts << it->text;
        QVERIFY2(texts.contains(QStringLiteral("E1")) && texts.contains(QStringLiteral("2024-04"))
                     && texts.contains(QStringLiteral("007-Night")),
                 qPrintable(texts.join('|')));
    }
}

QTEST_MAIN(TestSchedules)
#include "tst_schedules.moc"
