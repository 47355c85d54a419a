// The patrol calculation: expected times, the match window and the tolerance, which swipes count,
// rest and repeated days, the month row, and a failed guard keeping his earlier results.
#include "PatrolFixture.h"

#include "patrol/PatrolCalculation.h"

// Checks the patrol calculation from input to stored result: each test fills a database through
// the fixture, runs AssayPatrolMonth over a range of days and compares the stored detail and month
// rows with expected text. OneStopSetup gives every test the same guard, route, task and limits,
// and a test adds only what differs. Doors, routes, tasks and swipes have to be stored before the
// run, since the calculation is handed only a month, a guard and two dates. Each test runs on both
// database engines, through the engine rows of its _data function.
class TestPatrolCalc : public QObject {
    Q_OBJECT
private slots:
    void init();
    void oneStop_data();
    void oneStop();
    void stopsInRouteOrder_data() { TestApp::AddEngineRows(); }
    void stopsInRouteOrder();
    void restTwoTasksAndRepeatedDays_data() { TestApp::AddEngineRows(); }
    void restTwoTasksAndRepeatedDays();
    void monthRows_data() { TestApp::AddEngineRows(); }
    void monthRows();
    void creditedInstants_data() { TestApp::AddEngineRows(); }
    void creditedInstants();
    void failureKeepsEarlierResults_data() { TestApp::AddEngineRows(); }
    void failureKeepsEarlierResults();
};

namespace {
// Needs the guard's number as its one bound value. The order by day and expected time makes the
// row order fixed, so whole lists can be compared, also the one taken before a failed run with the
// one taken after it.
const QString kDetail = QStringLiteral("select YMD,cPatrolId,dPatrolTime,cMacId,cReaderId,dPatrolSignTime,iResultType,vMemo "
                                       "from PatrolReportDetail where vEmp_Id=? order by YMD,dPatrolTime");

// Prints the calculation's error and hands back the result, because a QVERIFY in here would leave
// only this helper and not the test; callers wrap the call in QVERIFY instead. Both dates are
// included. The month is written without a leading zero ("2024-3"), unlike the days in the detail
// rows ("2024-03-05").
bool Run(const QString &month, const QString &emp, const QDate &first, const QDate &last)
{
    QString error;
    PatrolCalculation calc;
    const bool ok = calc.AssayPatrolMonth(month, emp, first, last, &error);
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}

// Guard G1 with one route of one stop at reader 1 of door M0001-1, a task on 5 March at 08:00,
// tolerance 5 and window 15 minutes.
void OneStopSetup()
{
    // Reader 2 shares the stop's door and reader 3 sits at another door of the same controller, so
    // swipes at them tell whether a stop is matched by door, by reader or by controller.
    AddDoor(QStringLiteral("M0001"), QStringLiteral("M0001-1"), {1, 2});
    AddDoor(QStringLiteral("M0001"), QStringLiteral("M0001-2"), {3});
    AddGuard(QStringLiteral("G1"));
    AddRoute(1, {{QStringLiteral("M0001"), 1, 0}});
    AddTask(QStringLiteral("G1"), 1, QStringLiteral("2024-03-05 08:00"));
    SetPatrolParams(5, 15);
}
} // namespace

void TestPatrolCalc::init() { ClearLoginState(); }

void TestPatrolCalc::oneStop_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("offset"); // seconds from the expected time
    QTest::addColumn<QString>("door");
    QTest::addColumn<int>("reader");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("ownCard");
    QTest::addColumn<int>("type");
    struct Case {
        const char *name;
        int offset;
        const char *door;
        int reader;
        bool granted, ownCard;
        int type;
    };
    // The limits are tested in pairs one second apart. With tolerance 5 and window 15, 300 seconds
    // off is still normal and 301 is early or late; 900 is still inside the window and 901 is
    // missed. Both limits are therefore inclusive, on both sides.
    const Case cases[] = {
        {"window start T-15:00 early", -900, "M0001-1", 1, true, true, PatrolResult::Early},
        {"before the window T-15:01 missed", -901, "M0001-1", 1, true, true, PatrolResult::Missed},
        {"tolerance start T-5:00 normal", -300, "M0001-1", 1, true, true, PatrolResult::Normal},
        {"T-5:01 early", -301, "M0001-1", 1, true, true, PatrolResult::Early},
        {"T+5:00 normal", 300, "M0001-1", 1, true, true, PatrolResult::Normal},
        {"T+5:01 late", 301, "M0001-1", 1, true, true, PatrolResult::Late},
        {"window end T+15:00 late", 900, "M0001-1", 1, true, true, PatrolResult::Late},
        {"after the window T+15:01 missed", 901, "M0001-1", 1, true, true, PatrolResult::Missed},
        {"refused swipe missed", 0, "M0001-1", 1, false, true, PatrolResult::Missed},
        {"old card missed", 0, "M0001-1", 1, true, false, PatrolResult::Missed},
        {"second reader of the door counts", 60, "M0001-1", 2, true, true, PatrolResult::Normal},
        {"another door missed", 0, "M0001-2", 3, true, true, PatrolResult::Missed},
    };
    for (const Case &c : cases)
        for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
            QTest::addRow("%s, %s", c.name, engine ? "postgres" : "sqlite")
                << engine << c.offset << QString::fromLatin1(c.door) << c.reader << c.granted << c.ownCard << c.type;
}

void TestPatrolCalc::oneStop()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, offset);
    QFETCH(QString, door);
    QFETCH(int, reader);
    QFETCH(bool, granted);
    QFETCH(bool, ownCard);
    QFETCH(int, type);
    OneStopSetup();
    const QDateTime at = TextToDateTime(QStringLiteral("2024-03-05 08:00:00")).addSecs(offset);
    // With his own card the swipe gets "HG1", the hex form AddEmployee stored. With "OLDCARD" it
    // still carries the employee number G1, so the missed result expected for that case shows that
    // the card has to match as well.
    AddSwipe(QStringLiteral("G1"), door, reader, DateTimeToText(at), granted, ownCard ? QString() : QStringLiteral("OLDCARD"));

    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("G1"), QDate(2024, 3, 5), QDate(2024, 3, 5)));
    // An offset of -301 makes the swipe 07:54:59, which is expected back as the sign time. A
    // missed visit is expected with an empty sign time, even though a swipe is stored.
    const QString sign = type == PatrolResult::Missed ? QString() : DateTimeToText(at);
    // Indexed by the result number, so the order has to follow the PatrolResult values: 1 (early)
    // reads the text "Leave" and 3 (missed) reads "MissInspect".
    const char *keys[] = {"Normal", "Leave", "Late", "MissInspect"};
    QCOMPARE(Rows(kDetail, {QStringLiteral("G1")}),
             QStringList{QStringLiteral("2024-03-05|1|2024-03-05 08:00:00|M0001|1|%1|%2|%3")
                             .arg(sign)
                             .arg(type)
                             .arg(LangText(QStringLiteral("mdlAassay"), QLatin1String(keys[type])))});
    QCOMPARE(Rows(QStringLiteral("select iNormalTotal,iLeaveTotal,iLateTotal,iAbsentTotal from PatrolReportMonth where vEmp_Id='G1'")),
             QStringList{QStringLiteral("%1|%2|%3|%4").arg(type == 0).arg(type == 1).arg(type == 2).arg(type == 3)});
}

void TestPatrolCalc::stopsInRouteOrder()
{
    TESTAPP_FOR_ENGINE(app);
    OneStopSetup();
    AddDoor(QStringLiteral("M0002"), QStringLiteral("M0002-1"), {1});
    // Intervals 0, 10 and 15: expected at 08:00, 08:10 and 08:25; the first two stops share a door.
    AddRoute(2, {{QStringLiteral("M0001"), 1, 0}, {QStringLiteral("M0001"), 2, 10}, {QStringLiteral("M0002"), 1, 15}});
    AddGuard(QStringLiteral("G2"));
    AddTask(QStringLiteral("G2"), 2, QStringLiteral("2024-03-05 08:00"));
    // Both swipes lie in the windows of the first two stops. The first stop takes 08:01; the
    // second, expected at 08:10, is left with 08:02, which is 8 minutes early: past the tolerance
    // of 5 but inside the window of 15, hence type 1.
    AddSwipe(QStringLiteral("G2"), QStringLiteral("M0001-1"), 1, QStringLiteral("2024-03-05 08:01:00"));
    AddSwipe(QStringLiteral("G2"), QStringLiteral("M0001-1"), 1, QStringLiteral("2024-03-05 08:02:00"));
    AddSwipe(QStringLiteral("G2"), QStringLiteral("M0002-1"), 1, QStringLiteral("2024-03-05 08:26:00"));
    // The run starts four days before the guard's first task. Days with neither a task nor an
    // earlier one to repeat get no rows: the query below has no date condition and expects the
    // three stops of the 5th only.
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("G2"), QDate(2024, 3, 1), QDate(2024, 3, 5)));
    QCOMPARE(Rows(QStringLiteral("select dPatrolTime,cMacId,cReaderId,dPatrolSignTime,iResultType from PatrolReportDetail "
                                 "where vEmp_Id='G2' order by dPatrolTime")),
             (QStringList{QStringLiteral("2024-03-05 08:00:00|M0001|1|2024-03-05 08:01:00|0"),
                          QStringLiteral("2024-03-05 08:10:00|M0001|2|2024-03-05 08:02:00|1"),
                          QStringLiteral("2024-03-05 08:25:00|M0002|1|2024-03-05 08:26:00|0")}));
}

void TestPatrolCalc::restTwoTasksAndRepeatedDays()
{
    TESTAPP_FOR_ENGINE(app);
    OneStopSetup(); // route 1, task on the 5th at 08:00
    AddRoute(2, {{QStringLiteral("M0001"), 2, 30}});
    AddTask(QStringLiteral("G1"), 2, QStringLiteral("2024-03-03 09:00"));
    AddTask(QStringLiteral("G1"), 1, QStringLiteral("2024-03-03 07:00")); // the day's earliest task is evaluated
    AddTask(QStringLiteral("G1"), 0, QStringLiteral("2024-03-08 08:00")); // a rest day
    // The 1st and 2nd have no task to repeat and give nothing. The 4th repeats the 3rd's 07:00
    // task, the 6th and 7th repeat the 5th, and the 9th repeats the rest day.
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("G1"), QDate(2024, 3, 1), QDate(2024, 3, 9)));
    QCOMPARE(Rows(QStringLiteral("select YMD,cPatrolId,dPatrolTime,cMacId,cReaderId,iResultType,vMemo from PatrolReportDetail "
                                 "where vEmp_Id='G1' order by YMD")),
             (QStringList{QStringLiteral("2024-03-03|1|2024-03-03 07:00:00|M0001|1|3|Missed"),
                          QStringLiteral("2024-03-04|1|2024-03-04 07:00:00|M0001|1|3|Missed"),
                          QStringLiteral("2024-03-05|1|2024-03-05 08:00:00|M0001|1|3|Missed"),
                          QStringLiteral("2024-03-06|1|2024-03-06 08:00:00|M0001|1|3|Missed"),
                          QStringLiteral("2024-03-07|1|2024-03-07 08:00:00|M0001|1|3|Missed"),
                          QStringLiteral("2024-03-08|0|||0|4|Rest"),
                          QStringLiteral("2024-03-09|0|||0|4|Rest")}));
    // Rest rows are in no count.
    QCOMPARE(Rows(QStringLiteral("select iMonthDay,iNormalTotal,iLeaveTotal,iLateTotal,iAbsentTotal from PatrolReportMonth")),
             QStringList{QStringLiteral("31|0|0|0|5")});
}

void TestPatrolCalc::monthRows()
{
    TESTAPP_FOR_ENGINE(app);
    OneStopSetup();
    AddTask(QStringLiteral("G1"), 1, QStringLiteral("2023-12-30 08:00"));
    AddTask(QStringLiteral("G1"), 1, QStringLiteral("2024-02-28 08:00"));
    AddSwipe(QStringLiteral("G1"), QStringLiteral("M0001-1"), 1, QStringLiteral("2024-02-28 08:00:00"));
    QVERIFY(Run(QStringLiteral("2023-12"), QStringLiteral("G1"), QDate(2023, 12, 1), QDate(2023, 12, 31)));
    QVERIFY(Run(QStringLiteral("2024-2"), QStringLiteral("G1"), QDate(2024, 2, 1), QDate(2024, 2, 29)));
    // The second run of the same month has to give the same single row. The swipe credited to the
    // 28th by the first run must stay available when that day is rebuilt, or the normal visit
    // would turn into a missed one.
    QVERIFY(Run(QStringLiteral("2024-2"), QStringLiteral("G1"), QDate(2024, 2, 1), QDate(2024, 2, 29)));
    // December: the 30th and the repeated 31st; February: every day repeats December's last task
    // but the 28th, which is normal.
    QCOMPARE(Rows(QStringLiteral("select YM,iMonthDay,iNormalTotal,iAbsentTotal from PatrolReportMonth order by YM")),
             (QStringList{QStringLiteral("2023-12|31|0|2"), QStringLiteral("2024-2|29|1|28")}));
    // A March run leaves February's rows and counts March's only.
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("G1"), QDate(2024, 3, 1), QDate(2024, 3, 6)));
    QCOMPARE(CountOf(QStringLiteral("select count(*) from PatrolReportDetail where substr(YMD,1,7)='2024-02'")), 29);
    // The 1st to the 4th repeat the task of 28 February, the 5th has the one from OneStopSetup and
    // the 6th repeats that: six days, all missed for want of swipes.
    QCOMPARE(CountOf(QStringLiteral("select count(*) from PatrolReportDetail where substr(YMD,1,7)='2024-03'")), 6);
    QCOMPARE(Rows(QStringLiteral("select iMonthDay,iNormalTotal,iAbsentTotal from PatrolReportMonth where YM='2024-3'")),
             QStringList{QStringLiteral("31|0|6")});
    // A shorter second run of March replaces only its own days; the month still counts them all.
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("G1"), QDate(2024, 3, 5), QDate(2024, 3, 5)));
    QCOMPARE(CountOf(QStringLiteral("select count(*) from PatrolReportMonth where YM='2024-3'")), 1);
    QCOMPARE(Rows(QStringLiteral("select iAbsentTotal from PatrolReportMonth where YM='2024-3'")), QStringList{QStringLiteral("6")});
}

void TestPatrolCalc::creditedInstants()
{
    TESTAPP_FOR_ENGINE(app);
    OneStopSetup();
    // Both stops use reader 1 and are expected at 08:00 and 08:01, so the one swipe at 08:00:30
    // further down is within tolerance of either.
    AddRoute(3, {{QStringLiteral("M0001"), 1, 0}, {QStringLiteral("M0001"), 1, 1}});
    // Two guards swiping in the same second are both normal.
    AddGuard(QStringLiteral("G2"));
    AddTask(QStringLiteral("G2"), 1, QStringLiteral("2024-03-05 08:00"));
    AddSwipe(QStringLiteral("G1"), QStringLiteral("M0001-1"), 1, QStringLiteral("2024-03-05 08:01:00"));
    AddSwipe(QStringLiteral("G2"), QStringLiteral("M0001-1"), 1, QStringLiteral("2024-03-05 08:01:00"));
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("G1"), QDate(2024, 3, 5), QDate(2024, 3, 5)));
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("G2"), QDate(2024, 3, 5), QDate(2024, 3, 5)));
    QCOMPARE(Rows(QStringLiteral("select vEmp_Id,iResultType from PatrolReportDetail order by vEmp_Id")),
             (QStringList{QStringLiteral("G1|0"), QStringLiteral("G2|0")}));

    // A swipe whose instant is already credited on another day of the guard makes the visit
    // missed and is used up: the second stop at that door does not get it either.
    AddGuard(QStringLiteral("G3"));
    AddTask(QStringLiteral("G3"), 3, QStringLiteral("2024-03-06 08:00"));
    AddSwipe(QStringLiteral("G3"), QStringLiteral("M0001-1"), 1, QStringLiteral("2024-03-06 08:00:30"));
    // A row planted on the 5th holds the very instant of the swipe on the 6th. The run covers the
    // 6th only, so this row stays and keeps its result 0 in the comparison.
    Exec(QStringLiteral("insert into PatrolReportDetail(vEmp_Id,YMD,cPatrolId,cMacId,cReaderId,dPatrolSignTime,vMemo,iResultType) "
                        "values('G3','2024-03-05',3,'M0001',1,?,'x',0)"),
         {TextToDateTime(QStringLiteral("2024-03-06 08:00:30"))});
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("G3"), QDate(2024, 3, 6), QDate(2024, 3, 6)));
    QCOMPARE(Rows(QStringLiteral("select YMD,iResultType from PatrolReportDetail where vEmp_Id='G3' order by YMD,dPatrolTime")),
             (QStringList{QStringLiteral("2024-03-05|0"), QStringLiteral("2024-03-06|3"), QStringLiteral("2024-03-06|3")}));
}

void TestPatrolCalc::failureKeepsEarlierResults()
{
    TESTAPP_FOR_ENGINE(app);
    OneStopSetup();
    AddSwipe(QStringLiteral("G1"), QStringLiteral("M0001-1"), 1, QStringLiteral("2024-03-05 08:00:00"));
    QVERIFY(Run(QStringLiteral("2024-3"), QStringLiteral("G1"), QDate(2024, 3, 1), QDate(2024, 3, 5)));
    const QStringList before = Rows(kDetail, {QStringLiteral("G1")});
    // The month row cannot be written: the rebuilt days are not stored either.
    Exec(QStringLiteral("delete from MJ_MacRecord"));
    // With the swipes deleted, a rebuilt 5th would change from normal to missed, so a partly
    // stored run would show in the comparison. Renaming the table makes the write of the month row
    // fail.
    Exec(QStringLiteral("alter table PatrolReportMonth rename to PatrolReportMonthAway"));
    QString error;
    PatrolCalculation calc;
    QVERIFY(!calc.AssayPatrolMonth(QStringLiteral("2024-3"), QStringLiteral("G1"), QDate(2024, 3, 1), QDate(2024, 3, 5), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(Rows(kDetail, {QStringLiteral("G1")}), before);
    // A guard without any task is refused, not calculated.
    AddGuard(QStringLiteral("G9"));
    QVERIFY(!calc.AssayPatrolMonth(QStringLiteral("2024-3"), QStringLiteral("G9"), QDate(2024, 3, 1), QDate(2024, 3, 5), &error));
}

QTEST_MAIN(TestPatrolCalc)
#include "tst_patrolcalc.moc"
