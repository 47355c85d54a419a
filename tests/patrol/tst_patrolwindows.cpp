// The patrol windows by control name: the parameters, the analysis run (month list, period
// refusals against the tasks, scopes, progress and stop, a failing guard), on both engines.
#include "PatrolFixture.h"

#include "Controls.h"
#include "core/Rights.h"
#include "core/WorkstationClock.h"
#include "patrol/PatrolWindows.h"
#include "patrol/frmPatrolData.h"
#include "patrol/frmPatrolSetting.h"
#include "shell/ShellWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

// Drives the settings window and the run window through their named controls against a test
// database, then checks what was stored, what messages were shown and how the controls ended up.
// Where a test has a data function, its rows supply the inputs and expected results, and some
// tests repeat their cases on two database engines. A test first opens its TestApp, then adds
// doors, routes, employees and tasks, and presses a button; the helpers below read the outcome
// back. The workstation clock and the login state are shared by the tests, so they are set up and
// reset around them.
class TestPatrolWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterShellWindows();
        RegisterPatrolWindows();
    }
    // Runs before each data row, so dates are reckoned from 20 May 2024 whatever the real date is.
    // A test that needs another day sets the clock again before it builds its window.
    void init() { SetWorkstationClock(QDateTime(QDate(2024, 5, 20), QTime(10, 0))); }
    // Qt Test calls this after a failed row too, so a changed clock or login does not reach the
    // next row.
    void cleanup()
    {
        SetWorkstationClock(QDateTime());
        ClearLoginState();
    }
    void settings_data();
    void settings();
    void runMonths_data();
    void runMonths();
    void runPeriodAgainstTasks_data();
    void runPeriodAgainstTasks();
    void runScopesProgressAndStop_data() { TestApp::AddEngineRows(); }
    void runScopesProgressAndStop();
    void runGoesOnAfterAFailedGuard();
};

namespace {
QString Lang(const char *section, const char *key) { return LangText(QLatin1String(section), QLatin1String(key)); }
QString Status(QWidget &w) { return Control<QLabel>(&w, "lblMessage")->text(); }
QString SubmitText(QWidget &w) { return Control<QPushButton>(&w, "cmdSubmit")->text(); }
// There is no distinct in the query, so a guard written twice would show up twice. The order by
// makes the list comparable on both engines.
QStringList MonthRows() { return Rows(QStringLiteral("select vEmp_Id from PatrolReportMonth order by vEmp_Id")); }
} // namespace

void TestPatrolWindows::settings_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("tolerance");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("stored"); // empty: refused, nothing stored
    for (int e : {0, 1}) {
        const char *engine = e ? "postgres" : "sqlite";
        // The blanks around 5 must be gone from the stored value, hence 5|15.
        QTest::addRow("5 and 15, %s", engine) << e << " 5 " << "15" << "5|15";
        QTest::addRow("fraction and negative, %s", engine) << e << "2.5" << "-3" << "2.5|-3";
        QTest::addRow("abc refused, %s", engine) << e << "abc" << "15" << "";
        QTest::addRow("empty refused, %s", engine) << e << "5" << " " << "";
        // 1e400 is beyond the range of a double, so text that has the form of a number can still
        // be refused.
        QTest::addRow("1e400 refused, %s", engine) << e << "1e400" << "15" << "";
    }
}

void TestPatrolWindows::settings()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, tolerance);
    QFETCH(QString, window);
    QFETCH(QString, stored);
    frmPatrolSetting w;
    QCOMPARE(Control<QLineEdit>(&w, "txtMaxMinute")->text(), QStringLiteral("5")); // the shipped values
    QCOMPARE(Control<QLineEdit>(&w, "txtMinuteOut")->text(), QStringLiteral("15"));
    Control<QLineEdit>(&w, "txtMaxMinute")->setText(tolerance);
    Control<QLineEdit>(&w, "txtMinuteOut")->setText(window);
    Press(&w, "cmdConfirm");
    // Ordering by cId puts the tolerance first and the window second, so the joined text has the
    // same layout as the stored column.
    const QStringList params = Rows(QStringLiteral("select cParam from PatrolSetting order by cId"));
    // A refused value must leave both parameters alone: for "5" with a blank window the table
    // still reads 5|15.
    if (stored.isEmpty()) {
        QCOMPARE(app.ui().lastText(), Lang("frmPatrolSetting", "ValidInfoNeed"));
        QCOMPARE(params.join(QLatin1Char('|')), QStringLiteral("5|15"));
        return;
    }
    QCOMPARE(params.join(QLatin1Char('|')), stored);
    // A second window has to load its fields from the table, which shows that the saved values
    // survive the first window.
    frmPatrolSetting again;
    QCOMPARE(Control<QLineEdit>(&again, "txtMaxMinute")->text() + "|" + Control<QLineEdit>(&again, "txtMinuteOut")->text(), stored);
    // A missing row is reported and nothing is saved.
    Exec(QStringLiteral("delete from PatrolSetting where cId=2"));
    // The window was filled before the row was deleted, so both fields hold valid numbers and the
    // save gets past validation to the missing row.
    Control<QLineEdit>(&again, "txtMaxMinute")->setText(QStringLiteral("7"));
    Press(&again, "cmdConfirm");
    QCOMPARE(app.ui().lastText(), Lang("frmPatrolSetting", "ParamMissing"));
    // The surviving row must keep its old value: after 2.5|-3 it still reads 2.5, not the 7 just
    // typed. A save that updated the first row before noticing the gap would fail here.
    QCOMPARE(Rows(QStringLiteral("select cParam from PatrolSetting")), QStringList{stored.section(QLatin1Char('|'), 0, 0)});
}

void TestPatrolWindows::runMonths_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("months");
    QTest::addColumn<QDate>("end");
    QTest::newRow("15 March 2024") << QDate(2024, 3, 15)
                                   << QStringList{"2023-9", "2023-10", "2023-11", "2023-12", "2024-1", "2024-2", "2024-3"}
                                   << QDate(2024, 3, 15);
    // Stepping back a month from the 31st meets months without that day, such as February; the
    // list must still hold seven different months.
    QTest::newRow("31 March 2024") << QDate(2024, 3, 31)
                                   << QStringList{"2023-9", "2023-10", "2023-11", "2023-12", "2024-1", "2024-2", "2024-3"}
                                   << QDate(2024, 3, 31);
}

void TestPatrolWindows::runMonths()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, months);
    QFETCH(QDate, end);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // The clock must be set before the window is built, because the list and dates are checked
    // straight after construction.
    SetWorkstationClock(QDateTime(today, QTime(9, 0)));
    frmPatrolData w;
    auto *list = Control<QComboBox>(&w, "cmbYearMonth");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->itemText(i);
    QCOMPARE(shown, months);
    QVERIFY(!list->isEditable());
    QCOMPARE(list->currentText(), months.last());
    QCOMPARE(Control<QDateEdit>(&w, "dtpBeginDate")->date(), QDate(2024, 3, 1));
    // The current month ends today rather than on its last day: on 15 March the period is 1 to 15
    // March.
    QCOMPARE(Control<QDateEdit>(&w, "dtpEndDate")->date(), end);
    // Index 5 counts from 2023-9 at 0. A past month is taken whole, so the end becomes 29 February
    // in the leap year 2024.
    list->setCurrentIndex(5); // 2024-2
    QCOMPARE(Control<QDateEdit>(&w, "dtpBeginDate")->date(), QDate(2024, 2, 1));
    QCOMPARE(Control<QDateEdit>(&w, "dtpEndDate")->date(), QDate(2024, 2, 29));
}

void TestPatrolWindows::runPeriodAgainstTasks_data()
{
    QTest::addColumn<QDate>("begin");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QString>("message"); // the refusal, or empty when the run starts
    // The only task starts on 10 May at 08:00. A period ending on the 9th misses it, and one
    // ending on the 10th reaches it.
    QTest::newRow("ending 9 May") << QDate(2024, 5, 1) << QDate(2024, 5, 9) << "Tip3";
    QTest::newRow("ending 10 May") << QDate(2024, 5, 1) << QDate(2024, 5, 10) << "";
    // The start has a day of slack: the 11th is still accepted for a task of the 10th, the 12th is
    // not.
    QTest::newRow("starting 11 May") << QDate(2024, 5, 11) << QDate(2024, 5, 20) << "";
    QTest::newRow("starting 12 May") << QDate(2024, 5, 12) << QDate(2024, 5, 20) << "Tip3";
    // A start on 12 May would also miss the task, so expecting ValidDateNeed fixes the order: the
    // dates are checked before the tasks.
    QTest::newRow("first after last") << QDate(2024, 5, 12) << QDate(2024, 5, 11) << "ValidDateNeed";
    QTest::newRow("last after today") << QDate(2024, 5, 1) << QDate(2024, 5, 21) << "ValidDateNeed";
}

void TestPatrolWindows::runPeriodAgainstTasks()
{
    QFETCH(QDate, begin);
    QFETCH(QDate, end);
    QFETCH(QString, message);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("op"), QStringLiteral("48=100000"));
    Exec(QStringLiteral("insert into Depart(vDepart) values('D1')"));
    AddDoor(QStringLiteral("M0001"), QStringLiteral("M0001-1"), {1});
    AddRoute(1, {{QStringLiteral("M0001"), 1, 0}});
    frmPatrolData w;
    // No task at all.
    Press(&w, "cmdSubmit");
    QCOMPARE(app.ui().lastText(), Lang("frmPatrolData", "Tip3"));
    QCOMPARE(SubmitText(w), Lang("frmPatrolData", "StartAssay"));
    // The task is added while the window is open, so the next press has to look at the tasks
    // afresh.
    AddGuard(QStringLiteral("G1"));
    AddTask(QStringLiteral("G1"), 1, QStringLiteral("2024-05-10 08:00"));
    // Drops the first refusal, so that the message checked below can only come from the second
    // press.
    app.ui().clear();
    Control<QDateEdit>(&w, "dtpBeginDate")->setDate(begin);
    Control<QDateEdit>(&w, "dtpEndDate")->setDate(end);
    Press(&w, "cmdSubmit");
    if (message.isEmpty()) {
        // Only the text before the first colon is compared; the figures after it are checked in
        // runScopesProgressAndStop.
        QCOMPARE(app.ui().lastText().section(QLatin1Char(':'), 0, 0), Lang("frmPatrolData", "AssayOK"));
        QCOMPARE(MonthRows(), QStringList{"G1"});
    } else {
        QCOMPARE(app.ui().lastText(), Lang("frmPatrolData", message.toLatin1()));
        QVERIFY(MonthRows().isEmpty());
    }
    // Every way out leaves the window idle.
    QCOMPARE(SubmitText(w), Lang("frmPatrolData", "StartAssay"));
    // The window is never shown here, so isVisible() would be false; isVisibleTo() tells whether
    // the button would appear with its window.
    QVERIFY(Control<QPushButton>(&w, "cmdStop")->isVisibleTo(&w));
}

void TestPatrolWindows::runScopesProgressAndStop()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), QStringLiteral("48=100000"));
    Exec(QStringLiteral("insert into Depart(vDepart) values('D1')"));
    Exec(QStringLiteral("insert into Depart(vDepart) values('D2')"));
    AddDoor(QStringLiteral("M0001"), QStringLiteral("M0001-1"), {1});
    AddRoute(1, {{QStringLiteral("M0001"), 1, 0}});
    // Ten employees, four of them with tasks.
    for (int i = 1; i <= 10; ++i) {
        const QString id = QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'));
        AddEmployee(id, i <= 8 ? QStringLiteral("D1") : QStringLiteral("D2"));
        // Tasks go to E03, E06, E09 and E10. E01 to E08 are in D1, so a D1 run selects eight
        // employees and writes two.
        if (i % 3 == 0 || i == 10)
            AddTask(id, 1, QStringLiteral("2024-05-02 08:00"));
    }
    frmPatrolData w;
    Control<QComboBox>(&w, "cmbDepart")->setCurrentIndex(Control<QComboBox>(&w, "cmbDepart")->findText(QStringLiteral("D1")));
    QList<int> progress;
    QStringList labels;
    auto *bar = Control<QProgressBar>(&w, "ProcBar");
    // Values of zero or below are left out, so that only real steps are recorded.
    connect(bar, &QProgressBar::valueChanged, this, [&](int v) {
        if (v > 0)
            progress << v;
    });
    Press(&w, "cmdSubmit");
    QCOMPARE(MonthRows(), (QStringList{"E03", "E06"}));
    // Cutting at the second bracket leaves the message, ":[8]-": employees selected, not employees
    // calculated.
    QCOMPARE(app.ui().lastText().section(QLatin1Char('['), 0, 1), Lang("frmPatrolData", "AssayOK") + ":[8]-");
    // The second figure is 20, the number of days from 1 to 20 May, the period the window opens
    // with.
    QCOMPARE(app.ui().lastText().section(QLatin1Char('-'), 1, 1), QStringLiteral("[20]"));
    // The server plans the reports over fresh statistics of what the run wrote.
    if (CurrentEngine() == DbEngine::PostgreSQL)
        QCOMPARE(Rows(QStringLiteral("select relname from pg_stat_user_tables where last_analyze is not null order by relname")),
                 (QStringList{"employee", "mj_doorinfo", "mj_readinfo", "patrolman", "patrolreportdetail", "patrolreportmonth", "patrolroute"}));
    // All departments: ten employees, four calculated, progress 10 to 100.
    Control<QComboBox>(&w, "cmbDepart")->setCurrentIndex(0);
    progress.clear();
    Press(&w, "cmdSubmit");
    // E03 and E06 were already written by the D1 run and must still appear once each.
    QCOMPARE(MonthRows(), (QStringList{"E03", "E06", "E09", "E10"}));
    // Progress counts employees without tasks too, so ten employees give steps of 10. Values after
    // the first ten are not compared.
    QCOMPARE(progress.mid(0, 10), (QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    QVERIFY(app.ui().lastText().startsWith(Lang("frmPatrolData", "AssayOK") + ":[10]-[20]-["));
    // The employee number wins over the department; an unknown one selects nobody and the
    // window is idle again at once; a quote is found as typed, not as SQL.
    Exec(QStringLiteral("delete from PatrolReportMonth"));
    Control<QComboBox>(&w, "cmbDepart")->setCurrentIndex(Control<QComboBox>(&w, "cmbDepart")->findText(QStringLiteral("D1")));
    // E10 belongs to D2 while D1 is chosen, so finding him proves the number wins; the blanks
    // around it are ignored.
    Control<QLineEdit>(&w, "txtEmployee")->setText(QStringLiteral(" E10 "));
    Press(&w, "cmdSubmit");
    QCOMPARE(MonthRows(), QStringList{"E10"});
    Control<QLineEdit>(&w, "txtEmployee")->setText(QStringLiteral("E1' or '1'='1"));
    Press(&w, "cmdSubmit");
    QCOMPARE(app.ui().lastText(), Lang("frmPatrolData", "TipErr1"));
    QCOMPARE(SubmitText(w), Lang("frmPatrolData", "StartAssay"));
    Control<QLineEdit>(&w, "txtEmployee")->clear();
    Control<QComboBox>(&w, "cmbDepart")->setCurrentIndex(0);

    // A press during the third employee stops the run after him, without a summary.
    Exec(QStringLiteral("delete from PatrolReportMonth"));
    Exec(QStringLiteral("update PatrolTask set vEmp_Id='E02' where vEmp_Id='E10'"));
    Exec(QStringLiteral("update PatrolTask set vEmp_Id='E01' where vEmp_Id='E09'"));
    // With the moves above, the tasks belong to E01, E02, E03 and E06. A stop after the third
    // employee leaves three rows, and E06 would betray a run that went on.
    app.ui().clear();
    QTimer press;
    // The zero timer fires only when events are processed, so this works because the run lets
    // events through between employees. It stops itself before pressing, so the button is pressed
    // once; during a run the same button means stop.
    connect(&press, &QTimer::timeout, this, [&] {
        if (Status(w).endsWith(QStringLiteral(":3/10"))) {
            press.stop();
            Press(&w, "cmdSubmit");
        }
    });
    press.start(0);
    Press(&w, "cmdSubmit");
    QCOMPARE(MonthRows(), (QStringList{"E01", "E02", "E03"}));
    // The messages were cleared before the run, so an empty list means that stopping raised no
    // message box; the status label alone reports it.
    QVERIFY(app.ui().shown.empty());
    QCOMPARE(Status(w), Lang("frmPatrolData", "StopAssay"));
    QCOMPARE(SubmitText(w), Lang("frmPatrolData", "StartAssay"));

    // A restricted operator runs only his departments.
    gUserDeparts = QStringLiteral("D2");
    // The filter is derived from the department list, so both are set, and before the window that
    // reads them is built.
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    Exec(QStringLiteral("delete from PatrolReportMonth"));
    frmPatrolData restricted;
    QCOMPARE(Control<QComboBox>(&restricted, "cmbDepart")->count(), 2);
    Press(&restricted, "cmdSubmit");
    // E09 and E10 are the two employees of D2, but their tasks were moved to D1 above. The run
    // therefore counts two and writes none.
    QCOMPARE(MonthRows(), QStringList{});
    QCOMPARE(app.ui().lastText().section(QLatin1Char('-'), 0, 0), Lang("frmPatrolData", "AssayOK") + ":[2]");
}

void TestPatrolWindows::runGoesOnAfterAFailedGuard()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("op"), QStringLiteral("48=100000"));
    Exec(QStringLiteral("insert into Depart(vDepart) values('D1')"));
    AddDoor(QStringLiteral("M0001"), QStringLiteral("M0001-1"), {1});
    AddRoute(1, {{QStringLiteral("M0001"), 1, 0}});
    AddGuard(QStringLiteral("G1"));
    AddGuard(QStringLiteral("G2"));
    AddTask(QStringLiteral("G1"), 1, QStringLiteral("2024-05-02 08:00"));
    AddTask(QStringLiteral("G2"), 1, QStringLiteral("2024-05-02 08:00"));
    // G1's rows are refused by a trigger of this test; G2 is calculated all the same.
    Exec(QStringLiteral("create trigger refuse_g1 before insert on PatrolReportDetail when new.vEmp_Id='G1' "
                        "begin select raise(abort,'refused'); end"));
    frmPatrolData w;
    Press(&w, "cmdSubmit");
    // The trigger guards the detail table, yet G1 must have no month row either. G1 sorts before
    // G2, so G2's row shows the run went past the failure.
    QCOMPARE(MonthRows(), QStringList{"G2"});
    // One message for the refused guard and one for the summary, in that order.
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QVERIFY(app.ui().shown.front().text.contains(QStringLiteral("refused")));
    QVERIFY(app.ui().lastText().startsWith(Lang("frmPatrolData", "AssayOK")));
    QCOMPARE(SubmitText(w), Lang("frmPatrolData", "StartAssay"));
}

QTEST_MAIN(TestPatrolWindows)
#include "tst_patrolwindows.moc"
