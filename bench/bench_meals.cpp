// The meal calculation at scale, on each engine: 5,000 employees with four canteen swipes a day
// for one month (620,000 swipes), calculated through the run window (target under 60 s on the
// embedded database), beside the statement-per-swipe road (a scratch table per employee, then a
// meal-time read, an insert and a price read per swipe, and a read and a write per reader total)
// timed on 100 employees, per employee.
// PostgreSQL comes from the VELMORA_TEST_PG_* environment.
// Usage: bench_meals [employees]
#include "BenchRun.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/TextRules.h"
#include "core/WorkstationClock.h"
#include "meals/MealsWindows.h"
#include "meals/frmMealData.h"
#include "shell/ShellWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>

namespace {
// Also the divisor that turns the baseline's total time into a time per employee.
constexpr int kSampled = 100;
// Both days are included. The literals 31, "2024-3" and the month picked in the window all stand
// for this range, so they must change together with it.
const QDate kFirst(2024, 3, 1), kLast(2024, 3, 31);

// Employee 7 becomes P00007. The fill and the baseline both build ids here, so the baseline finds
// the rows that the fill wrote.
QString Emp(int i) { return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')); }
// Eight upper-case hex digits: employee 10 gives 0020000A. The Employee row holds the same number
// in decimal too, 2097162, while the swipes carry only this hex form.
QString Card(int i) { return QStringLiteral("%1").arg(0x200000 + i, 8, 16, QLatin1Char('0')).toUpper(); }

// Queues the whole data set in one writer. The results of the single calls are not looked at, so a
// failure shows up at the commit, which passes its text out through error.
bool Fill(int employees, QString *error)
{
    BulkWriter writer;
    writer.Run(QStringLiteral("insert into Depart(vDepart) values('Staff')"));
    AddCanteens(writer, 2, true);
    writer.Run(QStringLiteral("insert into MealSetting(cId,cValue,cParameter) values(1,0,60)"));
    // The last period runs past midnight, so its end is earlier than its begin; KindAt has a
    // branch for that.
    const char *periods[4][2] = {{"04:00", "11:59"}, {"12:00", "15:59"}, {"16:00", "21:59"}, {"22:00", "03:59"}};
    // Kinds 2 to 5 cost 1.5, 2.5, 3.5 and 4.5. The value 1 keeps a kind in the price read and in
    // the reader totals, which both leave out rows where cValue is 0.
    for (int k = 0; k < 4; ++k)
        writer.Run(QStringLiteral("insert into MealSetting(cId,cValue,BeginTime,EndTime,cParameter,cUnit) values(?,1,?,?,?,'M')"),
                   {k + 2, QLatin1String(periods[k][0]), QLatin1String(periods[k][1]), 1.5 + k});
    writer.Run(QStringLiteral("insert into MealSetting(cId,cValue,cUnit) values(6,0,'')"));
    // Minutes after midnight, one swipe inside each period. The spread added below stays under ten
    // minutes, so breakfast falls between 07:30:00 and 07:39:59 and no swipe reaches a period's
    // edge.
    const int minutes[4] = {7 * 60 + 30, 12 * 60 + 10, 18 * 60 + 5, 23 * 60};
    for (int i = 0; i < employees; ++i) {
        const QString id = Emp(i), card = Card(i);
        writer.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,vCardNoH) values(?,?,'Staff',?,?)"),
                      {id, QStringLiteral("Person %1").arg(i), QString::number(0x200000 + i), card});
        // 31 days of 4 swipes make 124 per employee, 620,000 for 5,000. The spread for employee
        // 100 at breakfast is 700 % 600 = 100 seconds, giving 07:31:40. An even employee has
        // breakfast and supper at M0001-1 and the other two meals at M0002-1; an odd one the
        // reverse.
        for (QDate d = kFirst; d <= kLast; d = d.addDays(1))
            for (int s = 0; s < 4; ++s)
                writer.Insert(QStringLiteral("insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) "
                                             "values(?,?,?,1,'Passed',1,?)"),
                              {card, QDateTime(d, QTime(0, 0)).addSecs(60LL * minutes[s] + (i * 7 + s) % 600),
                               (i + s) % 2 ? QStringLiteral("M0002-1") : QStringLiteral("M0001-1"), id});
    }
    if (!writer.Commit()) {
        *error = writer.Error();
        return false;
    }
    return true;
}

// The meal kind of a time by the settings rows, read afresh as the statement road does.
int KindAt(const QTime &t)
{
    // Stays 0 when no period holds the time, and the caller then skips the swipe. The loop has no
    // early exit, so the last matching row would win if periods overlapped.
    int found = 0;
    for (Recordset rs = ExecuteSql(QStringLiteral("select cId,BeginTime,EndTime from MealSetting")); !rs.Eof(); rs.MoveNext()) {
        const int id = rs.Value(0).toInt();
        // Rows 1 and 6 are settings without times, so they must not be tested as periods.
        if (id < 2 || id > 5)
            continue;
        const QTime b = QTime::fromString(rs.Text(1).trimmed(), QStringLiteral("HH:mm"));
        const QTime e = QTime::fromString(rs.Text(2).trimmed(), QStringLiteral("HH:mm"));
        // A period with its end before its begin wraps round midnight, so either side is enough:
        // for 22:00 to 03:59, 23:00 passes the first test and 02:00 the second. Ends are compared
        // at zero seconds, so 11:59:30 is already past an end of 11:59.
        if (e >= b ? (t >= b && t <= e) : (t >= b || t <= e))
            found = id;
    }
    return found;
}

// One employee one statement at a time: a scratch table of his records, then per swipe the meal
// time, the insert and the price, then his month row and a read and a write per reader total.
void StatementRoad(const QString &id, const QString &ym)
{
    const QString from = QDateTime(kFirst, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The upper bound is midnight of 1 April and is excluded, so a swipe in the last second of 31
    // March still counts.
    const QString to = QDateTime(kLast.addDays(1), QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ExecuteSql(QStringLiteral("drop table if exists MealRoadTmp"), true);
    // The server prepares no CREATE TABLE AS with values: the bench's own constants go in as text.
    ExecuteSql(QStringLiteral("create table MealRoadTmp as select M.cCardNo,E.vEmp_id,M.dTime,M.cReadId,M.cDoorId,M.cStatus,M.vStatusType "
                              "from MJ_MacRecord as M,Employee as E,MJ_ReadInfo as R where E.vEmp_id=M.vEmp_id and M.cDoorId=R.cDoorId "
                              "and E.vEmp_id='%1' and M.dTime>='%2' and M.dTime<'%3'")
                   .arg(id, from, to));
    // Clears the employee's month first, so that running the road again would not double his
    // meals.
    ExecuteSql(QStringLiteral("delete from MealDetail where vEmp_id=? and dMealTime>=? and dMealTime<?"), {id, from, to});
    // The results of this read and the next are dropped; they are here for their cost in the
    // timing.
    ExecuteSql(QStringLiteral("select * from MealSetting where cId=1"));
    ExecuteSql(QStringLiteral("select * from MealSetting where cId=6"));
    // The scratch table is joined with the door's readers and can hold a swipe more than once;
    // distinct folds such copies into one. The MealReader join keeps canteen readers only, and
    // MJ_DoorInfo supplies the controller id that the swipe lacks.
    Recordset swipes = ExecuteSql(QStringLiteral("select distinct T.dTime,T.cReadId,D.cMacId from MealRoadTmp T,MealReader MR,MJ_DoorInfo D "
                                                 "where T.cReadId=MR.cReaderId and T.cDoorId=D.cDoorId and MR.cMacId=D.cMacId order by T.dTime"));
    // Indexed directly by kind, so slots 0 and 1 stay unused.
    int counts[6] = {};
    double price = 0;
    for (; !swipes.Eof(); swipes.MoveNext()) {
        const QDateTime t = TextToDateTime(ValueToText(swipes.Value(0)));
        const int kind = KindAt(t.time());
        if (kind == 0)
            continue;
        // There is no column list, so the values must follow the table's own column order.
        ExecuteSql(QStringLiteral("insert into MealDetail values(?,?,?,?,?)"), {id, t, kind, swipes.Value(1), swipes.Text(2)});
        Recordset p = ExecuteSql(QStringLiteral("select cParameter from MealSetting where cValue<>0 and cId=?"), {kind});
        // A kind with cValue 0 returns no row here: its meal stays in MealDetail but adds neither
        // to the month's counts nor to the price. With all four meals eaten, a day adds 1.5 + 2.5
        // + 3.5 + 4.5 = 12.
        if (!p.Eof()) {
            ++counts[kind];
            price += p.Value(0).toDouble();
        }
    }
    // Delete then insert leaves one row for the employee and month.
    ExecuteSql(QStringLiteral("delete from MealTotal where vEmp_id=? and YM=?"), {id, ym});
    ExecuteSql(QStringLiteral("insert into MealTotal(vEmp_id,YM,iMonthDay,Breakfast,Lunch,Supper,NightSnack,TotalPrice) values(?,?,31,?,?,?,?,?)"),
               {id, ym, counts[2], counts[3], counts[4], counts[5], price});
    Recordset groups = ExecuteSql(QStringLiteral("select MD.vMealName,count(MD.vMealName),MD.vMealReader,MD.vMacId from MealDetail MD,MealSetting MS "
                                                 "where MS.cId=MD.vMealName and MS.cValue<>0 and MD.dMealTime>=? and MD.dMealTime<? and MD.vEmp_id=? "
                                                 "group by MD.vMealReader,MD.vMacId,MD.vMealName"),
                                  {from, to, id});
    for (; !groups.Eof(); groups.MoveNext()) {
        ExecuteSql(QStringLiteral("select * from MealSetting where cId=?"), {groups.Value(0)});
        ExecuteSql(QStringLiteral("select * from MealReader where cMacId=? and cReaderId=?"), {groups.Text(3), groups.Value(2)});
        Recordset place = ExecuteSql(QStringLiteral("select * from MealPlaceTotal where cMacId=? and cReaderId=? and YM=?"),
                                     {groups.Text(3), groups.Value(2), ym});
        // The first group to reach a reader in this month creates its row, because the update
        // below can only add to a row that exists. Later groups and employees add to the same row.
        if (place.Eof())
            ExecuteSql(QStringLiteral("insert into MealPlaceTotal(cMacId,cReaderId,YM,iMonthDay) values(?,?,?,31)"), {groups.Text(3), groups.Value(2), ym});
        ExecuteSql(QStringLiteral("update MealPlaceTotal set Lunch=Lunch+? where cMacId=? and cReaderId=? and YM=?"),
                   {groups.Value(1), groups.Text(3), groups.Value(2), ym});
    }
}

// The order matters: the baseline writes into the same tables as the window's run, so its rows are
// removed before the run is timed and counted.
void RunEngine(BenchEngine &bench, int employees)
{
    qint64 records = 0;
    // The tests short-circuit: a failed open skips the fill, and either failure ends this engine
    // before anything is timed.
    if (!bench.Open(QStringLiteral("40=111111"))
        || !bench.Fill([&](QString *error) { return Fill(employees, error); },
                       [&] {
                           records = ExecuteSql(QStringLiteral("select count(*) from MJ_MacRecord")).Value(0).toLongLong();
                           return QStringLiteral("%1 employees, %2 swipes").arg(employees).arg(records);
                       }))
        return;

    // Baseline: the statement-per-swipe road on the first employees.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kSampled; ++i)
        StatementRoad(Emp(i), QStringLiteral("2024-3"));
    // Milliseconds to seconds, then per employee: 20,000 ms over 100 employees is 0.2 s each.
    const double perEmployeeStatements = t.elapsed() / 1000.0 / kSampled;
    // Emptied so that the row counts printed below come from the window's run alone.
    ExecuteSql(QStringLiteral("delete from MealDetail"));
    ExecuteSql(QStringLiteral("delete from MealTotal"));
    ExecuteSql(QStringLiteral("delete from MealPlaceTotal"));
    ExecuteSql(QStringLiteral("drop table if exists MealRoadTmp"), true);

    // The run, through the window as the operator starts it.
    SetWorkstationClock(QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
    // Built after the clock is set, as the fixed list index below is meant for that date.
    frmMealData w;
    w.findChild<QComboBox *>(QStringLiteral("cmbYearMonth"))->setCurrentIndex(5); // 2024-3
    t.restart();
    // click() calls the connected slots directly, so the time read next includes all they do
    // before returning.
    w.findChild<QPushButton *>(QStringLiteral("cmdSubmit"))->click();
    const double run = t.elapsed() / 1000.0;
    const qint64 rows = ExecuteSql(QStringLiteral("select count(*) from MealDetail")).Value(0).toLongLong();
    const qint64 totals = ExecuteSql(QStringLiteral("select count(*) from MealTotal")).Value(0).toLongLong();
    bench.Print(QStringLiteral("calculation of %1 employees x 31 days x 4 swipes (%2 swipes, %3 meal rows, %4 month rows): %5 s "
                               "(%6), %7 ms an employee")
                    .arg(employees).arg(records).arg(rows).arg(totals).arg(run, 0, 'f', 2).arg(UnderTarget(run, 60))
                    .arg(run * 1000 / employees, 0, 'f', 2));
    // The total is extrapolated, not measured: 0.2 s an employee becomes 1,000 s for 5,000, and
    // that figure is set against the run's time.
    bench.Print(QStringLiteral("    baseline statement per swipe, %1 employees: %2 ms an employee (%3 s for all, %4 the run's)")
                    .arg(kSampled).arg(perEmployeeStatements * 1000, 0, 'f', 1).arg(perEmployeeStatements * employees, 0, 'f', 1)
                    .arg(Times(perEmployeeStatements * employees, run)));
    SetWorkstationClock(QDateTime());
}
} // namespace

int main(int argc, char **argv)
{
    // Must exist before any widget is created, and RunEngine builds the window.
    QApplication a(argc, argv);
    const int employees = BenchArg(argc, argv, 1, 5000);
    RegisterShellWindows();
    RegisterMealsWindows();
    return RunOnEachEngine([&](BenchEngine &bench) { RunEngine(bench, employees); });
}
