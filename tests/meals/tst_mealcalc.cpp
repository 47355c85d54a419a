// The meal calculation: the meal kind of a swipe, the three counting rules, the record-type
// option, which swipes are canteen swipes, the period's ends, the month row and the reader totals
// with their two roundings, repeated runs, and a failing employee keeping his earlier results.
#include "MealFixture.h"

#include "meals/MealCalculation.h"

using namespace MealFixture;

// Puts swipes, settings and an employee into the tables through the fixture, runs the calculation
// for that employee and compares the detail, month and reader rows it leaves as text. cases()
// takes one short list of swipes per data row and covers which swipe makes which meal; totals()
// covers the money and the sharing of reader rows between employees. monthTexts() covers the key
// of the month row, and failureKeepsEarlierResults() the undoing of a run that breaks off. Tests
// with an engine column run once on SQLite and once on PostgreSQL.
class TestMealCalc : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each data row as well as each test, so no row starts with the login
    // state of the row before.
    void init() { ClearLoginState(); }
    void cases_data();
    void cases();
    void totals_data() { TestApp::AddEngineRows(); }
    void totals();
    void monthTexts_data() { TestApp::AddEngineRows(); }
    void monthTexts();
    void failureKeepsEarlierResults_data() { TestApp::AddEngineRows(); }
    void failureKeepsEarlierResults();
};

namespace {
// Runs one employee through a new MealCalculation, so nothing kept in the object can pass from run
// to run. On failure the error text goes to the log, because QVERIFY at the caller prints just the
// expression that was false. With emptyPlaces true the month's reader rows are cleared first; with
// false the employee's meals are added to them.
bool Run(const QString &ym, const QString &emp, const QDate &first, const QDate &last, bool emptyPlaces = false)
{
    MealCalculation calc;
    QString error;
    const bool ok = calc.AssayMealTotal(ym, emp, first, last, &error, emptyPlaces);
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}
} // namespace

// The engine is a column like the others here, since AddEngineRows() makes rows of engines alone
// and each case needs its own values beside it.
void TestMealCalc::cases_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("passedOnly");
    QTest::addColumn<QStringList>("periods");
    QTest::addColumn<QString>("enabled");
    // "yyyy-MM-dd HH:mm:ss", then optionally " r2" (reader 2 of the canteen door) or " x" (refused).
    QTest::addColumn<QStringList>("swipes");
    // The kind is the cId of the meal's settings row: 2 breakfast, 3 lunch, 4 supper, 5 night
    // snack.
    QTest::addColumn<QStringList>("meals"); // "time|kind"
    // Prices are the fixture's defaults 1, 2, 3 and 4. The rule 1 case has two lunches, one supper
    // and two night snacks: 2*2 + 1*3 + 2*4 = 15, hence "31|0|2|1|2|15.0000".
    QTest::addColumn<QString>("total");     // the month row
    // The fourth period ends before it begins and so runs over midnight: 23:30 and 02:00 both fall
    // in it.
    const QStringList standard{"04:00-11:59", "12:00-15:59", "16:00-21:59", "22:00-03:59"};
    struct Case {
        const char *name;
        int rule, seconds;
        bool passedOnly;
        QStringList periods;
        const char *enabled;
        QStringList swipes, meals;
        const char *total;
    };
    // Rule 2 measures from the last counted meal, and the gap must exceed the seconds. With 60 s,
    // 12:00:59 and 12:01:00 lie 59 and 60 s after 12:00:00 and are dropped; 12:01:01 lies 61 s
    // after and counts, though the swipe before it is one second away. With 3600 s, 11:40 is 50
    // minutes after the 10:50 breakfast and is dropped even as a lunch, 11:51 counts, 12:30 is 39
    // minutes after that and is dropped, and 12:52 counts. Rule 1 goes by calendar date: snacks at
    // 23:30 and 00:30 are two.
    const Case cases[] = {
        {"rule 2, 60 s, across the minute", 2, 60, false, standard, "1111",
         {"2024-03-05 12:00:00", "2024-03-05 12:00:59", "2024-03-05 12:01:00", "2024-03-05 12:01:01"},
         {"2024-03-05 12:00:00|3", "2024-03-05 12:01:01|3"}, "31|0|2|0|0|4.0000"},
        {"rule 2, a swipe in no period starts no interval", 2, 60, false, {"06:00-09:00", "12:00-13:00", "16:00-21:59", "22:00-03:59"}, "1111",
         {"2024-03-05 11:59:30", "2024-03-05 12:00:00"}, {"2024-03-05 12:00:00|3"}, "31|0|1|0|0|2.0000"},
        {"rule 2 spans kinds, a later lunch counts again", 2, 3600, false, {"04:00-11:59", "11:00-15:59", "16:00-21:59", "22:00-03:59"}, "1111",
         {"2024-03-05 10:50:00", "2024-03-05 11:40:00", "2024-03-05 11:51:00", "2024-03-05 12:30:00", "2024-03-05 12:52:00"},
         {"2024-03-05 10:50:00|2", "2024-03-05 11:51:00|3", "2024-03-05 12:52:00|3"}, "31|1|2|0|0|5.0000"},
        {"overlap: the later kind wins", 0, 60, false, {"04:00-11:59", "11:00-13:00", "12:30-18:00", "22:00-03:59"}, "1111",
         {"2024-03-05 12:45:00"}, {"2024-03-05 12:45:00|4"}, "31|0|0|1|0|3.0000"},
        {"night snack after midnight, of that day", 0, 60, false, standard, "1111",
         {"2024-03-05 02:00:00"}, {"2024-03-05 02:00:00|5"}, "31|0|0|0|1|4.0000"},
        {"the end minute is whole", 0, 60, false, standard, "1111",
         {"2024-03-05 11:59:30", "2024-03-05 04:00:00", "2024-03-05 03:59:59"},
         {"2024-03-05 03:59:59|5", "2024-03-05 04:00:00|2", "2024-03-05 11:59:30|2"}, "31|2|0|0|1|6.0000"},
        {"a disabled kind writes its row and counts nowhere", 0, 60, false, standard, "1011",
         {"2024-03-05 12:30:00", "2024-03-05 17:00:00"}, {"2024-03-05 12:30:00|3", "2024-03-05 17:00:00|4"}, "31|0|0|1|0|3.0000"},
        {"rule 1, one of a kind per date", 1, 60, false, standard, "1111",
         {"2024-03-05 12:00:00", "2024-03-05 12:30:00", "2024-03-05 17:00:00", "2024-03-05 23:30:00", "2024-03-06 00:30:00",
          "2024-03-06 12:10:00"},
         {"2024-03-05 12:00:00|3", "2024-03-05 17:00:00|4", "2024-03-05 23:30:00|5", "2024-03-06 00:30:00|5", "2024-03-06 12:10:00|3"},
         "31|0|2|1|2|15.0000"},
        {"record option, rule 0", 0, 60, true, standard, "1111",
         {"2024-03-05 12:00:00 x", "2024-03-05 12:05:00"}, {"2024-03-05 12:05:00|3"}, "31|0|1|0|0|2.0000"},
        {"record option, rule 1", 1, 60, true, standard, "1111",
         {"2024-03-05 12:00:00 x", "2024-03-05 12:05:00"}, {"2024-03-05 12:05:00|3"}, "31|0|1|0|0|2.0000"},
        {"record option, rule 2: a refused swipe starts no interval", 2, 60, true, standard, "1111",
         {"2024-03-05 12:00:00 x", "2024-03-05 12:00:30"}, {"2024-03-05 12:00:30|3"}, "31|0|1|0|0|2.0000"},
        {"refused swipes count without the option", 0, 60, false, standard, "1111",
         {"2024-03-05 12:00:00 x"}, {"2024-03-05 12:00:00|3"}, "31|0|1|0|0|2.0000"},
        {"a non-canteen reader of a canteen door", 0, 60, false, standard, "1111",
         {"2024-03-05 12:00:00 r2"}, {}, "31|0|0|0|0|0.0000"},
        {"the last second of the end date counts, the next day not", 0, 60, false, standard, "1111",
         {"2024-03-31 23:59:30", "2024-04-01 00:00:10", "2024-03-01 00:00:00", "2024-02-29 23:59:59"},
         {"2024-03-01 00:00:00|5", "2024-03-31 23:59:30|5"}, "31|0|0|0|2|8.0000"},
    };
    // The 14 cases become 28 rows. The row name takes a zero engine value for SQLite, so the order
    // of that enum matters here. The values are copied into the test table, which lets the local
    // array go out of scope.
    for (const Case &c : cases)
        for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
            QTest::addRow("%s, %s", c.name, engine ? "postgres" : "sqlite")
                << engine << c.rule << c.seconds << c.passedOnly << c.periods << QString::fromLatin1(c.enabled) << c.swipes << c.meals
                << QString::fromLatin1(c.total);
}

// Runs a case twice over the same swipes: the first run must replace what an earlier one left in
// the period, the second must change nothing.
void TestMealCalc::cases()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, rule);
    QFETCH(int, seconds);
    QFETCH(bool, passedOnly);
    QFETCH(QStringList, periods);
    QFETCH(QString, enabled);
    QFETCH(QStringList, swipes);
    QFETCH(QStringList, meals);
    QFETCH(QString, total);
    AddCanteen();
    AddEmployee(QStringLiteral("E1"));
    SetMeals(rule, seconds, passedOnly, periods, enabled);
    // The first 19 characters are the time. The suffix is tested at the end of the text, so a
    // swipe can carry " r2" or " x" but not both.
    for (const QString &s : swipes)
        AddSwipe(QStringLiteral("E1"), s.left(19), QStringLiteral("M0001-1"), s.endsWith(QLatin1String(" r2")) ? 2 : 1,
                 !s.endsWith(QLatin1String(" x")));
    // A meal row of the period made by an earlier run goes; one outside it stays.
    Exec(QStringLiteral("insert into MealDetail values('E1',?,2,1,'M0001')"), {TextToDateTime(QStringLiteral("2024-03-10 07:00:00"))});
    // The first day after the period, to show that the deletion stops at the end date.
    Exec(QStringLiteral("insert into MealDetail values('E1',?,2,1,'M0001')"), {TextToDateTime(QStringLiteral("2024-04-01 07:00:00"))});

    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("E1"), QDate(2024, 3, 1), QDate(2024, 3, 31)));
    // Swipes go to door M0001-1, and those at its reader 2 yield no meal, so an expected row ends
    // in reader 1 and controller M0001.
    QStringList expected;
    for (const QString &m : meals)
        expected << m + QStringLiteral("|1|M0001");
    // MealRows() sorts by time, so the April row that must survive comes after all meals of March.
    expected << QStringLiteral("2024-04-01 07:00:00|2|1|M0001");
    QCOMPARE(MealRows(QStringLiteral("E1")), expected);
    QCOMPARE(TotalRow(QStringLiteral("E1"), QStringLiteral("2024-3")), total);
    // The work table holds the employee's records of the period.
    QCOMPARE(Rows(QStringLiteral("select count(*) from TimeMealRecordsTmp where vEmp_id='E1'")).value(0).toInt(),
             Rows(QStringLiteral("select count(*) from MJ_MacRecord where dTime>=? and dTime<?"),
                  {TextToDateTime(QStringLiteral("2024-03-01 00:00:00")), TextToDateTime(QStringLiteral("2024-04-01 00:00:00"))})
                 .value(0)
                 .toInt());
    // A second run gives the same rows.
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("E1"), QDate(2024, 3, 1), QDate(2024, 3, 31)));
    QCOMPARE(MealRows(QStringLiteral("E1")), expected);
    // The month row is replaced, not added a second time.
    QCOMPARE(Rows(QStringLiteral("select count(*) from MealTotal")), QStringList{"1"});
    QCOMPARE(TotalRow(QStringLiteral("E1"), QStringLiteral("2024-3")), total);
}

// Shows how meals of two employees meet in the same reader rows, and that the employee's price and
// the reader's price are rounded differently.
void TestMealCalc::totals()
{
    TESTAPP_FOR_ENGINE(app);
    AddCanteen();
    AddEmployee(QStringLiteral("E1"));
    AddEmployee(QStringLiteral("E2"));
    // Supper is off and costs 9, so a supper counted by mistake would stand out in the sums. The
    // lunch price has three decimals to make the two roundings differ.
    SetMeals(0, 60, false, {"04:00-11:59", "12:00-15:59", "16:00-21:59", "22:00-03:59"}, QStringLiteral("1101"), {0.5, 1.234, 9, 2});
    for (const char *day : {"05", "06", "07"})
        AddSwipe(QStringLiteral("E1"), QStringLiteral("2024-03-%1 12:00:00").arg(QLatin1String(day)));
    AddSwipe(QStringLiteral("E1"), QStringLiteral("2024-03-05 17:00:00"));                     // supper: disabled
    AddSwipe(QStringLiteral("E1"), QStringLiteral("2024-03-05 08:00:00"), QStringLiteral("M0002-1"), 1);
    AddSwipe(QStringLiteral("E1"), QStringLiteral("2024-03-09 08:00:00"));  // breakfasts of two employees at one reader
    AddSwipe(QStringLiteral("E2"), QStringLiteral("2024-03-08 12:00:00"));
    AddSwipe(QStringLiteral("E2"), QStringLiteral("2024-03-08 08:00:00"));
    // Another month's reader rows are not this run's.
    Exec(QStringLiteral("insert into MealPlaceTotal(cMacId,cReaderId,YM,Breakfast,TotalPrice) values('M0001',1,'2024-2',7,7)"));
    // This row is of the month being calculated: the first run must clear it, or M0001 would show
    // 7 breakfasts instead of 2.
    Exec(QStringLiteral("insert into MealPlaceTotal(cMacId,cReaderId,YM,Breakfast,TotalPrice) values('M0001',1,'2024-3',5,5)"));

    // The first run empties the month's reader rows and the second adds to them. Were both to
    // empty them, E1's meals would be missing from the reader totals.
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("E1"), QDate(2024, 3, 1), QDate(2024, 3, 31), true));
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("E2"), QDate(2024, 3, 1), QDate(2024, 3, 31)));
    // 1.23 a meal, rounded on the way; count times price unrounded at the reader.
    QCOMPARE(TotalRow(QStringLiteral("E1"), QStringLiteral("2024-3")), QStringLiteral("31|2|3|0|0|4.6900"));
    // One breakfast and one lunch: 0.5 + 1.23 = 1.73.
    QCOMPARE(TotalRow(QStringLiteral("E2"), QStringLiteral("2024-3")), QStringLiteral("31|1|1|0|0|1.7300"));
    // M0001 has a breakfast of each employee and four lunches: 2*0.5 + 4*1.234 = 5.936. With the
    // lunch price rounded first it would be 5.92.
    QCOMPARE(PlaceRows(QStringLiteral("2024-3")),
             (QStringList{"M0001|1|31|2|4|0|0|5.9360", "M0002|1|31|1|0|0|0|0.5000"}));
    // The inserted row named no iMonthDay, which reads back as 0; the run has not filled it in.
    QCOMPARE(PlaceRows(QStringLiteral("2024-2")), QStringList{"M0001|1|0|7|0|0|0|7.0000"});
    // The supper counts in no total but keeps its detail row.
    QCOMPARE(Rows(QStringLiteral("select count(*) from MealDetail where vEmp_id='E1' and vMealName=4")), QStringList{"1"});

    // Three meals at 1.234 alone: 3.69 for the employee, 3.702 at the reader.
    Exec(QStringLiteral("delete from MJ_MacRecord where vEmp_id='E2' or dTime<? or dTime>?"),
         {TextToDateTime(QStringLiteral("2024-03-05 11:00:00")), TextToDateTime(QStringLiteral("2024-03-07 13:00:00"))});
    Exec(QStringLiteral("delete from MJ_MacRecord where cDoorId='M0002-1'"));
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("E1"), QDate(2024, 3, 1), QDate(2024, 3, 31), true));
    QCOMPARE(TotalRow(QStringLiteral("E1"), QStringLiteral("2024-3")), QStringLiteral("31|0|3|0|0|3.6900"));
    // The row of M0002 is gone too, since the run cleared the month before writing.
    QCOMPARE(PlaceRows(QStringLiteral("2024-3")), QStringList{"M0001|1|31|0|3|0|0|3.7020"});
    // An employee without meals: a month row of zeros, no reader row.
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("E2"), QDate(2024, 3, 1), QDate(2024, 3, 31), true));
    QCOMPARE(TotalRow(QStringLiteral("E2"), QStringLiteral("2024-3")), QStringLiteral("31|0|0|0|0|0.0000"));
    // Clearing takes the whole month and not just the employee's share, so E1's three lunches
    // leave the reader totals as well.
    QVERIFY(PlaceRows(QStringLiteral("2024-3")).isEmpty());
    // These globals hold the employee and month of the latest run.
    QCOMPARE(gAssayRunParams.RunEmpId, QStringLiteral("E2"));
    QCOMPARE(gAssayRunParams.RunYearMonth, QStringLiteral("2024-3"));
}

// Four runs over the same days differ in the month text alone, and each must leave its own row.
void TestMealCalc::monthTexts()
{
    TESTAPP_FOR_ENGINE(app);
    AddCanteen();
    AddEmployee(QStringLiteral("E1"));
    SetMeals(0, 60, false);
    AddSwipe(QStringLiteral("E1"), QStringLiteral("2024-03-05 12:00:00"));
    // The month text names the row and its days, whatever the period.
    QVERIFY(Run(QStringLiteral("2024-2"), QStringLiteral("E1"), QDate(2024, 3, 1), QDate(2024, 3, 31)));
    QVERIFY(Run(QStringLiteral("2023-12"), QStringLiteral("E1"), QDate(2024, 3, 1), QDate(2024, 3, 31)));
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("E1"), QDate(2024, 3, 1), QDate(2024, 3, 31)));
    QVERIFY(Run(QStringLiteral("2024-03"), QStringLiteral("E1"), QDate(2024, 3, 1), QDate(2024, 3, 31)));
    QStringList rows = Rows(QStringLiteral("select YM,iMonthDay,Lunch from MealTotal"));
    // Sorted here, as the query names no order and the engines may return the rows differently.
    rows.sort();
    // "2024-3" and "2024-03" are two keys. The days come from the month text, 29 for February of a
    // leap year, while the lunch of March is counted under each of them.
    QCOMPARE(rows, (QStringList{"2023-12|31|1", "2024-03|31|1", "2024-2|29|1", "2024-3|31|1"}));
}

// A first run sets the results to be kept; the second breaks off at the month row, and the meal
// and reader rows must then be as before.
void TestMealCalc::failureKeepsEarlierResults()
{
    TESTAPP_FOR_ENGINE(app);
    AddCanteen();
    AddEmployee(QStringLiteral("E1"));
    SetMeals(0, 60, false);
    AddSwipe(QStringLiteral("E1"), QStringLiteral("2024-03-05 12:00:00"));
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("E1"), QDate(2024, 3, 1), QDate(2024, 3, 31), true));
    const QStringList meals = MealRows(QStringLiteral("E1"));
    const QStringList places = PlaceRows(QStringLiteral("2024-3"));
    // A second lunch makes the failed run differ from the first. Without it, rows left behind by
    // that run could look the same as the old ones.
    AddSwipe(QStringLiteral("E1"), QStringLiteral("2024-03-06 12:00:00"));
    // The trigger has to come after the first run, which must still be able to write its month
    // row.
    RefuseMonthRowOf(app, QStringLiteral("E1"));
    MealCalculation calc;
    QString error;
    // Called directly and not through Run(), as the error text is checked. Passing true makes the
    // run clear the reader rows too, so their return is part of the test.
    QVERIFY(!calc.AssayMealTotal(QStringLiteral("2024-3"), QStringLiteral("E1"), QDate(2024, 3, 1), QDate(2024, 3, 31), &error, true));
    QVERIFY2(error.contains(QLatin1String("refused")), qPrintable(error));
    QCOMPARE(MealRows(QStringLiteral("E1")), meals);
    QCOMPARE(PlaceRows(QStringLiteral("2024-3")), places);
    QCOMPARE(TotalRow(QStringLiteral("E1"), QStringLiteral("2024-3")), QStringLiteral("31|0|1|0|0|2.0000"));
    // The failure is reported through the error text alone, with no message shown.
    QVERIFY(app.ui().shown.empty());
}

// The class with Q_OBJECT stands in this source file, so the output of moc is included below it.
QTEST_MAIN(TestMealCalc)
#include "tst_mealcalc.moc"
