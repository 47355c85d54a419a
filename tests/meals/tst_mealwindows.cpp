// The meal settings and the meal run window by control name: the defaults, the checks in order
// with their focus, the six rows of a save, the canteen readers of a door-limited operator, a
// save that fails; the month list on the workstation clock, the period refusals, no employee,
// a stop between employees, the summary, a failing employee ending the run, and a run of many
// employees storing to the last bit what each employee calculated alone stores.
#include "MealFixture.h"

#include "Controls.h"
#include "core/AssayRunning.h"
#include "core/Rights.h"
#include "core/WorkstationClock.h"
#include "meals/MealCalculation.h"
#include "meals/MealsWindows.h"
#include "meals/frmMealData.h"
#include "meals/frmMealSetting.h"
#include "shell/ReaderChooser.h"
#include "shell/TimeTextBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

using namespace MealFixture;

// Drives the meal settings dialog and the meal run window through their named controls, then
// compares the database rows, the messages shown and the focus with what is expected. The test
// functions share the login globals and the workstation clock, which init resets before each
// function or data row. A test first fills the database through the fixture, then builds the
// window, changes controls and presses a button. The windows are used as an operator would use
// them, except for the load calls in Open and the two batch size setters of the run window.
class TestMealWindows : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again for each data row. The fixed clock
    // matters: the month list, the default end date and the refusal of a later end date are all
    // checked against 20 March 2024.
    void init()
    {
        ClearLoginState();
        SetWorkstationClock(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    }
    // This runs after a failed check as well, so a clock that a test moved to April does not stay
    // behind.
    void cleanup()
    {
        SetWorkstationClock(QDateTime());
        ClearLoginState();
    }
    void defaultsAndSave_data() { TestApp::AddEngineRows(); }
    void defaultsAndSave();
    void checks_data();
    void checks();
    void storedSettings();
    void readers_data() { TestApp::AddEngineRows(); }
    void readers();
    void failedSaveKeepsSettings_data() { TestApp::AddEngineRows(); }
    void failedSaveKeepsSettings();
    void monthList();
    void refusals();
    void noEmployee_data() { TestApp::AddEngineRows(); }
    void noEmployee();
    void summaryAndStop_data() { TestApp::AddEngineRows(); }
    void summaryAndStop();
    void failureEndsTheRun_data();
    void failureEndsTheRun();
    void runStoresWhatEachAloneStores_data() { TestApp::AddEngineRows(); }
    void runStoresWhatEachAloneStores();
    void screenshots();
};

namespace {
QString Setting(const char *key) { return Lang("frmMealSetting", key); }
QString Data(const char *key) { return Lang("frmMealData", key); }

// Repeated controls are found by base name and index: "beginTime" with 3 gives beginTime_3, the
// start of the night snack. The index runs 0 to 3 for breakfast, lunch, supper and night snack.
TimeTextBox *Time(QWidget *w, const char *name, int i)
{
    return Control<TimeTextBox>(w, qPrintable(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i)));
}
QLineEdit *Price(QWidget *w, int i) { return Control<QLineEdit>(w, qPrintable(QStringLiteral("txtMealPrice_%1").arg(i))); }
QCheckBox *Meal(QWidget *w, int i) { return Control<QCheckBox>(w, qPrintable(QStringLiteral("chkMealType_%1").arg(i))); }

// The fixed order by cId lets a test address a setting by position: row 1 holds the rule and the
// seconds, rows 2 to 5 the four meals, row 6 the choice of passed swipes only. Meal i is therefore
// the row with cId i + 2.
QStringList SettingRows()
{
    return Rows(QStringLiteral("select cId,cValue,BeginTime,EndTime,cParameter,cUnit from MealSetting order by cId"));
}

QStringList ListRows(QTreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        rows << QStringLiteral("%1|%2|%3|%4").arg(item->text(0), item->text(1), item->text(2), item->text(3));
    }
    return rows;
}

void Open(frmMealSetting &w)
{
    w.frmMeetngLoadData1();
    w.frmMeetngLoadData2();
}

QString Status(QWidget &w) { return Control<QLabel>(&w, "lblMessage")->text(); }
QPushButton *Button(QWidget &w, const char *name) { return Control<QPushButton>(&w, name); }
// A run needs this right. Without it the submit button shows one message and stores nothing, as
// refusals() checks.
void Login(TestApp &app) { app.loginAs(QStringLiteral("op"), QStringLiteral("40=100000")); }

// Twelve employees E01..E12 of "Works" with a lunch on 5 March, and S1 of "Sales".
void AddTwelve()
{
    AddCanteen();
    // Rule 0, 60 seconds between swipes, and swipes not limited to passed ones. The price of a
    // lunch is left to the fixture; the totals expected further down put it at 2, since 12 lunches
    // give 24.0000.
    SetMeals(0, 60, false);
    QList<SqlStatement> rows;
    for (int i = 1; i <= 12; ++i) {
        // Padding to two digits makes text order equal number order, so "order by vEmp_id" returns
        // E02 before E10 and the runs can be checked by position.
        const QString id = QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'));
        AddEmployee(id);
        // 12:00 is the first minute of the lunch period, so each of the twelve gets exactly one
        // lunch.
        AddSwipe(id, QStringLiteral("2024-03-05 12:00:00"));
    }
    // S1 has no swipe. It stays out of the runs over "Works" and serves the tests that select by
    // department or by id.
    AddEmployee(QStringLiteral("S1"), QStringLiteral("Sales"));
}
} // namespace

// Nothing is stored at first, so the dialog has to show its built-in defaults. The save is then
// read back from the table instead of from the controls.
void TestMealWindows::defaultsAndSave()
{
    TESTAPP_FOR_ENGINE(app);
    frmMealSetting w;
    Open(w);
    QVERIFY(Control<QRadioButton>(&w, "optRule_0")->isChecked());
    QCOMPARE(Control<QLineEdit>(&w, "txtDiffSeconds")->text(), QStringLiteral("60"));
    QVERIFY(!Control<QCheckBox>(&w, "chkRecordType")->isChecked());
    const char *const periods[4][2] = {{"04:00", "11:59"}, {"12:00", "15:59"}, {"16:00", "21:59"}, {"22:00", "03:59"}};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(Meal(&w, i)->isChecked());
        QCOMPARE(Time(&w, "beginTime", i)->Text(), QLatin1String(periods[i][0]));
        QCOMPARE(Time(&w, "endTime", i)->Text(), QLatin1String(periods[i][1]));
        QCOMPARE(Price(&w, i)->text(), QStringLiteral("0"));
    }
    QCOMPARE(Control<QPushButton>(&w, "cmdOneTo1")->text(), Setting("DeleOne"));
    // Rule 2 with 90 seconds, supper off at 3.5, only passed swipes.
    Control<QRadioButton>(&w, "optRule_2")->setChecked(true);
    // The blanks around the number must be accepted and dropped: the row is expected to hold 90.
    Control<QLineEdit>(&w, "txtDiffSeconds")->setText(QStringLiteral(" 90 "));
    Control<QCheckBox>(&w, "chkRecordType")->setChecked(true);
    // Switching a meal off does not drop its row: supper is still stored with its times and the
    // price 3.5, only with 0 as its value.
    Meal(&w, 2)->setChecked(false);
    Price(&w, 2)->setText(QStringLiteral("3.5"));
    Press(&w, "cmdSave");
    QVERIFY(app.ui().shown.empty());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(SettingRows(), (QStringList{"1|2|||90|", "2|1|04:00|11:59|0|" + Setting("BreakFirst"), "3|1|12:00|15:59|0|" + Setting("ChinaMeal"),
                                         "4|0|16:00|21:59|3.5|" + Setting("Dinner"), "5|1|22:00|03:59|0|" + Setting("NightSnack"), "6|1||||"}));
    // Saved again as loaded: the same six rows.
    frmMealSetting again;
    // Saving a second time shows that a save replaces the rows. If it appended them, there would
    // be twelve instead of six.
    Open(again);
    Press(&again, "cmdSave");
    QCOMPARE(SettingRows().size(), 6);
    QCOMPARE(SettingRows().value(3), "4|0|16:00|21:59|3.5|" + Setting("Dinner"));
}

// Each row changes one or two controls of a dialog that otherwise holds valid defaults, and names
// the expected message key and the control that gets the focus. Rows with two mistakes fix the
// order of the checks, as only the first mistake found is reported.
void TestMealWindows::checks_data()
{
    QTest::addColumn<QString>("control"); // the control to change
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("control2");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("focus");
    // The seconds are checked under rule 0 too, which is the default here, so the rule chosen does
    // not excuse a bad value.
    QTest::newRow("seconds not numeric, rule 0") << "txtDiffSeconds" << "abc" << "" << "" << "VliadTimeDiffNeed" << "txtDiffSeconds";
    QTest::newRow("seconds negative") << "txtDiffSeconds" << "-1" << "" << "" << "VliadTimeDiffNeed" << "txtDiffSeconds";
    QTest::newRow("seconds with a fraction") << "txtDiffSeconds" << "1.5" << "" << "" << "VliadTimeDiffNeed" << "txtDiffSeconds";
    QTest::newRow("seconds empty") << "txtDiffSeconds" << "" << "" << "" << "VliadTimeDiffNeed" << "txtDiffSeconds";
    QTest::newRow("seconds before times") << "txtDiffSeconds" << "x" << "beginTime_0" << "" << "VliadTimeDiffNeed" << "txtDiffSeconds";
    // Breakfast may not run past midnight, so an end before the begin is refused. The next row
    // shows that equal times are refused as well.
    QTest::newRow("breakfast 11:59-04:00") << "beginTime_0" << "11:59" << "endTime_0" << "04:00" << "ValidTimeNeed" << "beginTime_0";
    QTest::newRow("breakfast 08:00-08:00") << "beginTime_0" << "08:00" << "endTime_0" << "08:00" << "ValidTimeNeed" << "beginTime_0";
    QTest::newRow("lunch begin empty") << "beginTime_1" << "" << "" << "" << "ValidTimeNeed" << "beginTime_1";
    QTest::newRow("supper end 25:00") << "endTime_2" << "25:00" << "" << "" << "ValidTimeNeed" << "endTime_2";
    // The price of a meal that is switched off is still checked, because its row is stored all the
    // same.
    QTest::newRow("unticked supper, empty price") << "chkMealType_2" << "0" << "txtMealPrice_2" << "" << "ValidMealMoneyNeed"
                                                  << "txtMealPrice_2";
    // Only a point is taken as the decimal sign; "1,5" is no number here.
    QTest::newRow("price with a comma") << "txtMealPrice_1" << "1,5" << "" << "" << "ValidMealMoneyNeed" << "txtMealPrice_1";
    // Both the supper price and the lunch end are wrong. The lunch is reported, so times and price
    // are checked meal by meal, not the times of all meals first.
    QTest::newRow("row by row: lunch time before supper price") << "txtMealPrice_2" << "x" << "endTime_1" << "" << "ValidTimeNeed"
                                                                 << "endTime_1";
    // Lunch 12:00-11:00 is well formed but reversed, and the night price is no number. The price
    // is reported, so each meal's entries are checked for form before any begin is compared with
    // its end.
    QTest::newRow("order before row checks: lunch ends before it begins, night price")
        << "endTime_1" << "11:00" << "txtMealPrice_3" << "?" << "ValidMealMoneyNeed" << "txtMealPrice_3";
    // The night snack is the exception to the order rule: 22:00 to 03:59 crosses midnight and is
    // saved, and the next row has even equal times accepted.
    QTest::newRow("night snack 22:00-03:59") << "beginTime_3" << "22:00" << "endTime_3" << "03:59" << "" << "";
    QTest::newRow("night snack 22:00-22:00") << "beginTime_3" << "22:00" << "endTime_3" << "22:00" << "" << "";
    // Breakfast 04:00-12:30 shares half an hour with lunch from 12:00. Overlapping periods are not
    // refused.
    QTest::newRow("breakfast to 12:30 over lunch") << "endTime_0" << "12:30" << "" << "" << "" << "";
    // Zero is the lowest number of seconds accepted; -1 is refused above.
    QTest::newRow("seconds 0") << "txtDiffSeconds" << "0" << "" << "" << "" << "";
}

void TestMealWindows::checks()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, control2);
    QFETCH(QString, text2);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    frmMealSetting w;
    Open(w);
    // The window has to be shown, since the last check tells by isVisible() that a refused save
    // leaves the dialog open.
    w.show();
    // Sets a control by its kind. An empty name means that the row has no second change. A check
    // box is ticked by "1" and cleared by any other text. What is neither a time box nor a check
    // box is cast to QLineEdit unchecked, so a new row naming another kind of control needs a
    // branch of its own.
    const auto set = [&w](const QString &name, const QString &value) {
        if (name.isEmpty())
            return;
        QWidget *c = Control<QWidget>(&w, qPrintable(name));
        if (auto *time = qobject_cast<TimeTextBox *>(c))
            time->SetText(value);
        else if (auto *box = qobject_cast<QCheckBox *>(c))
            box->setChecked(value == QLatin1String("1"));
        else
            static_cast<QLineEdit *>(c)->setText(value);
    };
    set(control, text);
    set(control2, text2);
    Press(&w, "cmdSave");
    // An empty message key stands for a save that goes through: no message, and six rows in the
    // table.
    if (message.isEmpty()) {
        QVERIFY2(app.ui().shown.empty(), qPrintable(app.ui().lastText()));
        QCOMPARE(SettingRows().size(), 6);
        return;
    }
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), Setting(qPrintable(message)));
    // focusWidget() gives the child that holds the focus within this window, so the check does not
    // depend on the window being the active one on the desktop.
    QVERIFY(w.focusWidget());
    QCOMPARE(w.focusWidget()->objectName(), focus);
    // The table was empty before, so a single row here would mean that part of the settings was
    // written before the checks ended.
    QVERIFY(SettingRows().isEmpty());
    QVERIFY(w.isVisible());
}

// The stored values differ from the defaults in rule, seconds, times, ticks and prices, so a
// control that was not filled shows up. The text "1010" ticks breakfast and supper and leaves
// lunch and night snack off.
void TestMealWindows::storedSettings()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    SetMeals(1, 120, true, {"05:00-09:00", "11:00-13:30", "17:00-19:00", "23:00-01:00"}, QStringLiteral("1010"), {1.5, 2, 0.25, 4});
    frmMealSetting w;
    Open(w);
    QVERIFY(Control<QRadioButton>(&w, "optRule_1")->isChecked());
    QCOMPARE(Control<QLineEdit>(&w, "txtDiffSeconds")->text(), QStringLiteral("120"));
    QVERIFY(Control<QCheckBox>(&w, "chkRecordType")->isChecked());
    QVERIFY(Meal(&w, 0)->isChecked() && !Meal(&w, 1)->isChecked() && Meal(&w, 2)->isChecked() && !Meal(&w, 3)->isChecked());
    QCOMPARE(Time(&w, "beginTime", 3)->Text(), QStringLiteral("23:00"));
    QCOMPARE(Time(&w, "endTime", 1)->Text(), QStringLiteral("13:30"));
    QCOMPARE(Price(&w, 0)->text(), QStringLiteral("1.5"));
    QCOMPARE(Price(&w, 2)->text(), QStringLiteral("0.25"));
    // A stored rule outside 0..2 ends the reading: the rows after it keep the defaults.
    Exec(QStringLiteral("update MealSetting set cValue=7 where cId=1"));
    frmMealSetting odd;
    QVERIFY(Control<QRadioButton>(&odd, "optRule_0")->isChecked());
    QCOMPARE(Time(&odd, "beginTime", 0)->Text(), QStringLiteral("04:00"));
    QVERIFY(!Control<QCheckBox>(&odd, "chkRecordType")->isChecked());
}

// The left list offers the readers the operator may see, the right list holds those chosen as
// canteen readers. A save replaces the chosen readers within the operator's view and must leave
// the others alone.
void TestMealWindows::readers()
{
    TESTAPP_FOR_ENGINE(app);
    AddCanteen();
    // A canteen reader whose reader row is gone is not listed and goes with the next save.
    Exec(QStringLiteral("insert into MealReader(cMacId,cReaderId) values('M0009',4)"));
    {
        frmMealSetting w;
        Open(w);
        auto *left = Control<QTreeWidget>(&w, "ListView1"), *right = Control<QTreeWidget>(&w, "ListView2");
        // M0009 appears in neither list, although it is stored as a canteen reader.
        QCOMPARE(ListRows(left), (QStringList{"M0001|1|In|Canteen", "M0001|2|Out|Canteen", "M0002|1|In|Hall"}));
        QCOMPARE(ListRows(right), (QStringList{"M0001|1|In|Canteen", "M0002|1|In|Hall"}));
        // A canteen reader moved from the left alone leaves only the left list; all never doubles.
        left->setCurrentItem(left->topLevelItem(0));
        Press(&w, "cmdOneFrom1");
        QCOMPARE(ListRows(right).size(), 2);
        // Two of the three readers are on the right already, so only M0001 reader 2 is added. It
        // comes last because new entries are appended, not sorted in.
        Press(&w, "cmdAllFrom1");
        QCOMPARE(ListRows(right), (QStringList{"M0001|1|In|Canteen", "M0002|1|In|Hall", "M0001|2|Out|Canteen"}));
        // The second entry, M0002 reader 1, is taken off the right list. Together with the dropped
        // M0009 row this leaves the two M0001 readers after the save.
        right->setCurrentItem(right->topLevelItem(1));
        Press(&w, "cmdOneTo1");
        Press(&w, "cmdSave");
    }
    QCOMPARE(Rows(QStringLiteral("select cMacId,cReaderId from MealReader order by cMacId,cReaderId")),
             (QStringList{"M0001|1", "M0001|2"}));
    // An operator of the canteen door sees its readers only; the hall's canteen reader stays.
    Exec(QStringLiteral("insert into MealReader(cMacId,cReaderId) values('M0002',1)"));
    // The filter is built from the door list, so both have to be set, and before the window reads
    // its lists. The one door M0001-1 brings both of its readers, 1 and 2.
    gUserDoors = QStringLiteral("M0001-1");
    gDoorFilter = BuildDoorFilter(gUserDoors);
    frmMealSetting limited;
    Open(limited);
    QCOMPARE(ListRows(Control<QTreeWidget>(&limited, "ListView1")), (QStringList{"M0001|1|In|Canteen", "M0001|2|Out|Canteen"}));
    auto *chosen = Control<QTreeWidget>(&limited, "ListView2");
    QCOMPARE(ListRows(chosen), (QStringList{"M0001|1|In|Canteen", "M0001|2|Out|Canteen"}));
    // The operator clears the whole right list and saves. The row of M0002 must survive, since
    // this operator never saw it and could not have meant to remove it.
    Press(&limited, "cmdAllTo1");
    Press(&limited, "cmdSave");
    QCOMPARE(Rows(QStringLiteral("select cMacId,cReaderId from MealReader")), QStringList{"M0002|1"});
}

// A save writes settings and canteen readers together. The trigger lets the reader insert fail,
// and both tables must then be as they were before.
void TestMealWindows::failedSaveKeepsSettings()
{
    TESTAPP_FOR_ENGINE(app);
    AddCanteen();
    SetMeals(2, 30, false);
    const QStringList before = SettingRows();
    // The canteen reader cannot be stored again: the save fails half-way.
    if (app.engine() == TestApp::Engine::PostgreSQL) {
        // PostgreSQL needs a function for a trigger to call, while SQLite takes the statement in
        // the trigger itself. Both raise the text "refused", so one check on the message serves
        // both engines.
        Exec(QStringLiteral("create function refuse_reader() returns trigger as $$ begin raise exception 'refused'; end $$ language plpgsql"));
        Exec(QStringLiteral("create trigger refuse before insert on MealReader for each row execute function refuse_reader()"));
    } else {
        Exec(QStringLiteral("create trigger refuse before insert on MealReader begin select raise(abort,'refused'); end"));
    }
    frmMealSetting w;
    Open(w);
    w.show();
    // Rule 2 is stored. Choosing rule 0 makes the comparison below meaningful: settings that were
    // written and not rolled back would differ from the earlier rows.
    Control<QRadioButton>(&w, "optRule_0")->setChecked(true);
    Press(&w, "cmdSave");
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(app.ui().lastText().contains(QLatin1String("refused")));
    QVERIFY(w.isVisible());
    QCOMPARE(SettingRows(), before);
    // The two canteen readers are still there, so their removal ahead of the failing insert was
    // undone too.
    QCOMPARE(Rows(QStringLiteral("select count(*) from MealReader")), QStringList{"2"});
}

// The list holds the current month and the six before it, oldest first, with no leading zero in
// the month. Choosing a month sets both dates: a past month runs to its last day, the current one
// only to today.
void TestMealWindows::monthList()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    frmMealData w;
    auto *months = Control<QComboBox>(&w, "cmbYearMonth");
    QStringList texts;
    for (int i = 0; i < months->count(); ++i)
        texts << months->itemText(i);
    QCOMPARE(texts, (QStringList{"2023-9", "2023-10", "2023-11", "2023-12", "2024-1", "2024-2", "2024-3"}));
    QCOMPARE(months->currentText(), QStringLiteral("2024-3"));
    auto *begin = Control<QDateEdit>(&w, "dtpBeginDate"), *end = Control<QDateEdit>(&w, "dtpEndDate");
    QCOMPARE(begin->date(), QDate(2024, 3, 1));
    QCOMPARE(end->date(), QDate(2024, 3, 20));
    months->setCurrentIndex(5);
    QCOMPARE(begin->date(), QDate(2024, 2, 1));
    // 2024 is a leap year, so February ends on the 29th.
    QCOMPARE(end->date(), QDate(2024, 2, 29));
    months->setCurrentIndex(6);
    // Coming back to March gives the 20th again, not the 31st, because the end date may not lie
    // after today.
    QCOMPARE(end->date(), QDate(2024, 3, 20));
    QCOMPARE(Button(w, "cmdSubmit")->text(), Data("BeginAssay"));
    QCOMPARE(Status(w), Data("Tip1"));
    QCOMPARE(Control<QComboBox>(&w, "cmbDepart")->itemText(0), "<" + Data("All") + ">");
}

void TestMealWindows::refusals()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddTwelve();
    frmMealData w;
    w.show();
    // No right: nothing starts.
    Press(&w, "cmdSubmit");
    QCOMPARE(Rows(QStringLiteral("select count(*) from MealTotal")), QStringList{"0"});
    QCOMPARE(app.ui().shown.size(), size_t(1));
    // The login comes after the window was built, and the same window then gets past the rights
    // check. The rights are thus looked at on each press, not once when the window opens.
    Login(app);
    auto *begin = Control<QDateEdit>(&w, "dtpBeginDate"), *end = Control<QDateEdit>(&w, "dtpEndDate");
    // A failed QCOMPARE in this lambda leaves only the lambda. The test is marked as failed but
    // runs on, so the calls must not rely on one another.
    const auto refused = [&] {
        app.ui().clear();
        Press(&w, "cmdSubmit");
        QCOMPARE(app.ui().lastText(), Data("ValidDateNeed"));
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(end));
        QCOMPARE(Button(w, "cmdSubmit")->text(), Data("BeginAssay"));
        QVERIFY(Button(w, "cmdStop")->isVisible());
        QCOMPARE(Rows(QStringLiteral("select count(*) from MealTotal")), QStringList{"0"});
    };
    // First the end lies one day before the begin, then, further down, one day after the
    // workstation's today, 20 March. Both give the same message and focus.
    begin->setDate(QDate(2024, 3, 10));
    end->setDate(QDate(2024, 3, 9));
    refused();
    begin->setDate(QDate(2024, 3, 1));
    end->setDate(QDate(2024, 3, 21));
    refused();
}

// When the selection matches nobody, the run has to end before it touches stored data. The reader
// row with 9 lunches shows this, as a started run would empty it.
void TestMealWindows::noEmployee()
{
    TESTAPP_FOR_ENGINE(app);
    Login(app);
    AddTwelve();
    Exec(QStringLiteral("insert into MealPlaceTotal(cMacId,cReaderId,YM,Lunch) values('M0001',1,'2024-3',9)"));
    Exec(QStringLiteral("insert into Depart(vDepart) values('Empty')"));
    frmMealData w;
    auto *employee = Control<QLineEdit>(&w, "txtEmployee");
    auto *depart = Control<QComboBox>(&w, "cmbDepart");
    const auto none = [&] {
        app.ui().clear();
        Press(&w, "cmdSubmit");
        QCOMPARE(app.ui().lastText(), Data("ErrEmpid"));
        QCOMPARE(PlaceRows(QStringLiteral("2024-3")), QStringList{"M0001|1|0|0|9|0|0|0.0000"});
        QCOMPARE(Button(w, "cmdSubmit")->text(), Data("BeginAssay"));
    };
    employee->setText(QStringLiteral("NOBODY"));
    none();
    // Pasted into the statement, this text would turn the condition true for each employee.
    // Handled as a plain value it matches nobody, which is what the test expects.
    employee->setText(QStringLiteral("E01' or '1'='1"));
    none();
    employee->clear();
    depart->setCurrentIndex(depart->findText(QStringLiteral("Empty")));
    none();
    // Outside the operator's departments.
    gUserDeparts = QStringLiteral("Sales");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    frmMealData limited;
    Control<QLineEdit>(&limited, "txtEmployee")->setText(QStringLiteral("E01"));
    app.ui().clear();
    Press(&limited, "cmdSubmit");
    QCOMPARE(app.ui().lastText(), Data("ErrEmpid"));
    // The employee id wins over the department.
    Control<QLineEdit>(&limited, "txtEmployee")->setText(QStringLiteral(" S1 "));
    // The blanks around the id are dropped. S1 has no swipe and still gets a month row.
    Press(&limited, "cmdSubmit");
    QCOMPARE(Rows(QStringLiteral("select vEmp_id from MealTotal")), QStringList{"S1"});
}

// One window is run three times: to 20 March, to 31 March, and over 50 employees with a stop at
// the third. The reader row of March must be replaced by the run and that of February left alone.
void TestMealWindows::summaryAndStop()
{
    TESTAPP_FOR_ENGINE(app);
    Login(app);
    AddTwelve();
    Exec(QStringLiteral("insert into MealPlaceTotal(cMacId,cReaderId,YM,Lunch) values('M0001',1,'2024-3',9)"));
    Exec(QStringLiteral("insert into MealPlaceTotal(cMacId,cReaderId,YM,Lunch) values('M0001',1,'2024-2',9)"));
    frmMealData w;
    Control<QComboBox>(&w, "cmbYearMonth")->setCurrentIndex(6);
    Control<QDateEdit>(&w, "dtpEndDate")->setDate(QDate(2024, 3, 20));
    auto *depart = Control<QComboBox>(&w, "cmbDepart");
    depart->setCurrentIndex(depart->findText(QStringLiteral("Works")));
    // The progress line names the card and the employee.
    QStringList lines;
    // A timer of 0 ms fires whenever events are handled. Press returns only when the run is over,
    // so the lines can be collected only because the run handles events between employees. Each
    // distinct status text is kept once.
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        if (!lines.contains(Status(w)))
            lines << Status(w);
    });
    watch.start(0);
    Control<QDateEdit>(&w, "dtpBeginDate")->setDate(QDate(2024, 3, 1));
    Control<QDateEdit>(&w, "dtpEndDate")->setDate(QDate(2024, 3, 20));
    Press(&w, "cmdSubmit");
    watch.stop();
    QVERIFY2(lines.contains(Data("Assaing") + "..CE02..Name E02       :2/12"), qPrintable(lines.join('\n')));
    // The summary gives the number of employees and the number of days from begin to end, both
    // included: 1 to 20 March is 20.
    const QString summary = Data("AssayOk") + ":[12]-[20]-[0:0:0]";
    QCOMPARE(app.ui().lastText(), summary);
    QCOMPARE(Status(w), summary);
    QCOMPARE(Control<QProgressBar>(&w, "ProcBar")->value(), 100);
    QCOMPARE(Rows(QStringLiteral("select count(*) from MealTotal where YM='2024-3' and Lunch=1")), QStringList{"12"});
    // The 9 lunches of before are gone: 12 lunches at 2 each make 24.0000. The 31 is the length of
    // March, although the run ended on the 20th.
    QCOMPARE(PlaceRows(QStringLiteral("2024-3")), QStringList{"M0001|1|31|0|12|0|0|24.0000"});
    QCOMPARE(Rows(QStringLiteral("select Lunch from MealPlaceTotal where YM='2024-2'")), QStringList{"9"});

    // 1 to 31 March (the clock moved on), then a stop over 50 employees.
    SetWorkstationClock(QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
    Control<QDateEdit>(&w, "dtpEndDate")->setDate(QDate(2024, 3, 31));
    app.ui().clear();
    Press(&w, "cmdSubmit");
    QCOMPARE(app.ui().lastText(), Data("AssayOk") + ":[12]-[31]-[0:0:0]");

    QList<SqlStatement> rows;
    // 38 more employees of "Works" join the twelve, which makes the 50 of the progress text.
    for (int i = 13; i <= 50; ++i)
        rows.append({QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo) values(?,?,'Works',?)"),
                     {QStringLiteral("E%1").arg(i), QStringLiteral("Name E%1").arg(i), QStringLiteral("CE%1").arg(i)}});
    QVERIFY(ExecuteBatch(rows));
    // The runs before left month rows. With those removed, the rows found later come from the
    // stopped run alone.
    Exec(QStringLiteral("delete from MealTotal"));
    app.ui().clear();
    bool disabledAfterStop = false;
    QTimer press;
    // While a run is going, the submit button stops it. The timer is stopped first so that the
    // button is clicked once only. The button must be disabled at once and stay so until the run
    // has ended.
    connect(&press, &QTimer::timeout, [&] {
        if (Status(w).endsWith(QStringLiteral(":3/50"))) {
            press.stop();
            Button(w, "cmdSubmit")->click();
            disabledAfterStop = !Button(w, "cmdSubmit")->isEnabled();
        }
    });
    press.start(0);
    Press(&w, "cmdSubmit");
    // The employee in progress is finished before the stop takes effect, so E03 is stored and E04
    // is not.
    QCOMPARE(Rows(QStringLiteral("select vEmp_id from MealTotal order by vEmp_id")), (QStringList{"E01", "E02", "E03"}));
    QVERIFY(disabledAfterStop);
    QVERIFY(Button(w, "cmdSubmit")->isEnabled());
    QVERIFY(app.ui().shown.empty());
    QCOMPARE(Status(w), Data("StopAssay"));
    QCOMPARE(Control<QProgressBar>(&w, "ProcBar")->value(), 0);
    // This window is never shown, so isVisible() would be false. isVisibleTo() tells whether the
    // button would show along with its window.
    QVERIFY(Button(w, "cmdStop")->isVisibleTo(&w));
    QVERIFY(!gAssayRunning);
}

void TestMealWindows::failureEndsTheRun_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("perWrite"); // employees written in one transaction; 0: the window's own
    // Two engines with two write sizes give four rows, such as "sqlite, 3 a write". The engine
    // part of the name takes the value 0 for SQLite.
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
        for (int perWrite : {0, 3})
            QTest::addRow("%s, %d a write", engine ? "postgres" : "sqlite", perWrite) << engine << perWrite;
}

// The run fails at the fifth of twelve employees. Those before it stay stored, E05 keeps its
// earlier meals, and the ones after it are not calculated. The result must be the same whatever
// the number of employees per write.
void TestMealWindows::failureEndsTheRun()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, perWrite);
    Login(app);
    AddTwelve();
    // E05 was calculated before, with a meal that is gone from the records since.
    Exec(QStringLiteral("insert into MealDetail values('E05',?,3,1,'M0001')"), {TextToDateTime(QStringLiteral("2024-03-04 12:00:00"))});
    Exec(QStringLiteral("insert into MealTotal(vEmp_id,YM,iMonthDay,Lunch,TotalPrice) values('E05','2024-3',31,1,2)"));
    RefuseMonthRowOf(app, QStringLiteral("E05"));
    frmMealData w;
    // With three employees a write, E05 shares its transaction with E04. E04 must be stored
    // nevertheless, although the failure rolls that transaction back.
    if (perWrite > 0)
        w.SetEmployeesPerWrite(perWrite);
    auto *depart = Control<QComboBox>(&w, "cmbDepart");
    depart->setCurrentIndex(depart->findText(QStringLiteral("Works")));
    Press(&w, "cmdSubmit");
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(app.ui().lastText().contains(QLatin1String("refused")));
    QVERIFY(app.ui().lastText().contains(QLatin1String("TimeAassayData")));
    // The row of E05 is the one inserted above, not a new one, and E06 to E12 have none.
    QCOMPARE(Rows(QStringLiteral("select vEmp_id,Lunch from MealTotal order by vEmp_id")),
             (QStringList{"E01|1", "E02|1", "E03|1", "E04|1", "E05|1"}));
    // The lunch of 4 March is still there and that of 5 March is missing: the removal of old meals
    // and the writing of new ones were undone together.
    QCOMPARE(MealRows(QStringLiteral("E05")), QStringList{"2024-03-04 12:00:00|3|1|M0001"});
    // Only E01 to E04 count: 4 lunches at 2 make 8.0000. The reader totals must not contain a meal
    // of an employee whose own rows were not stored.
    QCOMPARE(PlaceRows(QStringLiteral("2024-3")), QStringList{"M0001|1|31|0|4|0|0|8.0000"});
    QCOMPARE(Button(w, "cmdSubmit")->text(), Data("BeginAssay"));
    QVERIFY(!gAssayRunning);
}

namespace {
// Everything a meal run stores, the reader totals' prices to the last bit.
QStringList StoredMeals()
{
    // The fixed sort orders make two runs comparable even if they wrote their rows in a different
    // sequence.
    QStringList all = Rows(QStringLiteral("select vEmp_id,dMealTime,vMealName,vMealReader,vMacId from MealDetail "
                                          "order by vEmp_id,dMealTime,vMealName,vMacId"));
    all += Rows(QStringLiteral("select * from MealTotal order by vEmp_id,YM"));
    all += Rows(QStringLiteral("select * from TimeMealRecordsTmp order by dTime,cDoorId,cReadId"));
    Recordset rs = ExecuteSql(QStringLiteral("select cMacId,cReaderId,YM,iMonthDay,Breakfast,Lunch,Supper,NightSnack,TotalPrice "
                                             "from MealPlaceTotal order by YM,cMacId,cReaderId"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        QStringList values;
        for (int i = 0; i < 8; ++i)
            values << rs.Text(i);
        // 17 significant digits tell any two different doubles apart. Fewer could hide that the
        // prices were added up in another order.
        values << QString::number(rs.Value(8).toDouble(), 'g', 17);
        all << values.join(QLatin1Char('|'));
    }
    return all;
}

// Meals of an earlier run: a meal row in the period and one after it, a month row, this month's
// reader row (the run empties it) and another month's (it stays).
void EarlierMeals()
{
    // Clearing the tables first gives both ways of calculating the same starting rows; otherwise
    // the second would begin with the results of the first.
    Exec(QStringLiteral("delete from MealDetail"));
    Exec(QStringLiteral("delete from MealTotal"));
    Exec(QStringLiteral("delete from MealPlaceTotal"));
    Exec(QStringLiteral("insert into MealDetail values('E02',?,2,1,'M0001')"), {TextToDateTime(QStringLiteral("2024-03-10 07:00:00"))});
    Exec(QStringLiteral("insert into MealDetail values('E02',?,2,1,'M0001')"), {TextToDateTime(QStringLiteral("2024-04-01 07:00:00"))});
    Exec(QStringLiteral("insert into MealTotal(vEmp_id,YM,iMonthDay,Lunch,TotalPrice) values('E03','2024-3',31,7,9)"));
    Exec(QStringLiteral("insert into MealPlaceTotal(cMacId,cReaderId,YM,Lunch,TotalPrice) values('M0001',1,'2024-3',9,9.1)"));
    Exec(QStringLiteral("insert into MealPlaceTotal(cMacId,cReaderId,YM,Lunch,TotalPrice) values('M0001',1,'2024-2',9,9.1)"));
}
} // namespace

// A run reads its employees' swipes a group at a time and writes several employees in one
// transaction: what it stores is what each employee calculated alone, in turn, stores, the
// reader totals' sums of inexact prices included.
void TestMealWindows::runStoresWhatEachAloneStores()
{
    TESTAPP_FOR_ENGINE(app);
    Login(app);
    // With the clock on 2 April all of March can be calculated. The month list moves along and now
    // ends with 2024-4, which puts 2024-3 at index 5 instead of 6.
    SetWorkstationClock(QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
    AddCanteen();
    // Supper is switched off, and prices such as 0.1 have no exact binary form, so their sum
    // depends on the order in which they are added.
    SetMeals(0, 60, false, {"04:00-11:59", "12:00-15:59", "16:00-21:59", "22:00-03:59"}, QStringLiteral("1101"), {0.1, 1.234, 2.675, 0.7});
    QStringList ids;
    // 23 is a multiple of neither the group size 5 nor the write size 3 used below, so partly
    // filled batches are covered too.
    for (int i = 1; i <= 23; ++i) {
        const QString id = QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0'));
        ids << id;
        AddEmployee(id);
        // Some meals of each kind at both canteens, a swipe at the reader that is none, and
        // employees without a swipe.
        for (int d = 1; d <= i % 7; ++d) {
            const QString day = QStringLiteral("2024-03-%1 ").arg(d * 4, 2, 10, QLatin1Char('0'));
            AddSwipe(id, day + QStringLiteral("08:1%1:00").arg(d), d % 2 ? QStringLiteral("M0001-1") : QStringLiteral("M0002-1"), 1);
            AddSwipe(id, day + QStringLiteral("12:3%1:00").arg(i % 10));
            // 18:00 lies in the supper period, which is switched off. The 23:00 swipe below is at
            // reader 2 of M0001, which is not a canteen reader.
            AddSwipe(id, day + QStringLiteral("18:00:0%1").arg(d), QStringLiteral("M0002-1"), 1);
            AddSwipe(id, day + QStringLiteral("23:00:00"), QStringLiteral("M0001-1"), 2);
        }
        // A night snack on the last evening of the period: its time window runs on into 1 April,
        // beyond the end date.
        if (i % 3 == 0)
            AddSwipe(id, QStringLiteral("2024-03-31 23:30:00"));
    }
    EarlierMeals();
    // Each employee gets a new MealCalculation, so nothing is carried over in the object. The last
    // argument is true for the first employee only, while the later calls add to the same month's
    // reader totals.
    for (int i = 0; i < ids.size(); ++i) {
        MealCalculation alone;
        QString error;
        QVERIFY2(alone.AssayMealTotal(QStringLiteral("2024-3"), ids[i], QDate(2024, 3, 1), QDate(2024, 3, 31), &error, i == 0),
                 qPrintable(error));
    }
    const QStringList each = StoredMeals();
    // Two empty results would be equal as well, so the comparison counts only if a fair number of
    // rows was stored.
    QVERIFY(each.size() > 100);

    EarlierMeals();
    frmMealData w;
    // Groups of 5 and writes of 3 do not line up, which puts the borders of reading and of writing
    // at different employees.
    w.SetGroupSize(5);
    w.SetEmployeesPerWrite(3);
    Control<QComboBox>(&w, "cmbYearMonth")->setCurrentIndex(5); // 2024-3
    auto *depart = Control<QComboBox>(&w, "cmbDepart");
    depart->setCurrentIndex(depart->findText(QStringLiteral("Works")));
    Press(&w, "cmdSubmit");
    QCOMPARE(app.ui().lastText(), Data("AssayOk") + ":[23]-[31]-[0:0:0]");
    QCOMPARE(StoredMeals(), each);
}

// With VELMORA_SCREENSHOTS=<folder>: the settings' three tabs and the run window, in two languages.
void TestMealWindows::screenshots()
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("set VELMORA_SCREENSHOTS to a folder to save screenshots");
    for (const QString &language : {QStringLiteral("English"), QStringLiteral("ChineseSimple")}) {
        TestApp app(TestApp::Engine::SQLite, language);
        QVERIFY(app.ok());
        Login(app);
        AddTwelve();
        // The window must be exposed and is given 200 ms to paint before it is grabbed. A failed
        // check here leaves only the lambda, so the remaining pictures are still taken.
        auto save = [&](QWidget *w, const char *name) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QTest::qWait(200);
            const QString path = QStringLiteral("%1/%2-%3.png").arg(folder, QLatin1String(name), language);
            QVERIFY2(w->grab().save(path), qPrintable(path));
        };
        frmMealSetting settings;
        Open(settings);
        const char *tabs[] = {"meal-settings-readers", "meal-settings-rule", "meal-settings-times"};
        for (int i = 0; i < 3; ++i) {
            Control<QTabWidget>(&settings, "tb")->setCurrentIndex(i);
            save(&settings, tabs[i]);
        }
        settings.hide();
        frmMealData run;
        // The run is finished before the picture is taken, so it shows the window after a
        // calculation.
        Press(&run, "cmdSubmit");
        save(&run, "meal-calculation");
    }
}

// This supplies main() with an application object for the widgets. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMealWindows)
#include "tst_mealwindows.moc"
