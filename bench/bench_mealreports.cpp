// The meal detail report over 1,000,000 meal rows (5,000 employees, 200 meals each at four canteen
// readers), on each engine: Find until the first screen is shown (target under 0.5 s) and until
// the count is in the status bar (target under 2 s), beside a plain forward-only query of the same
// statement: its first row, its first 1,000 rows and all of its rows.
// PostgreSQL comes from the VELMORA_TEST_PG_* environment.
// Usage: bench_mealreports [employees]
#include "BenchRun.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/WorkstationClock.h"
#include "meals/MealsWindows.h"
#include "meals/frmMealReport.h"
#include "shell/ShellWindows.h"
#include "shell/TimeTextBox.h"

#include <QApplication>
#include <QDateEdit>

namespace {
constexpr int kMealsEach = 200;
const QDate kFirst(2024, 1, 1);

bool Fill(int employees, QString *error)
{
    BulkWriter writer;
    writer.Run(QStringLiteral("insert into Depart(vDepart) values('Staff')"));
    AddCanteens(writer, 4, false);
    const char *names[] = {"Breakfast", "Lunch", "Supper", "Night snack"};
    for (int k = 2; k <= 5; ++k)
        writer.Run(QStringLiteral("insert into MealSetting(cId,cValue,BeginTime,EndTime,cParameter,cUnit) values(?,1,'00:00','23:59',?,?)"),
                   {k, 1.5 * k, QLatin1String(names[k - 2])});
    for (int e = 0; e < employees; ++e) {
        const QString id = QStringLiteral("E%1").arg(e, 5, 10, QLatin1Char('0'));
        writer.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart) values(?,?,'Staff')"),
                      {id, QStringLiteral("Employee %1").arg(e)});
        // Two meals a day for 100 days: lunch and supper, at one of the four canteens.
        for (int i = 0; i < kMealsEach; ++i) {
            const QDateTime at(kFirst.addDays(i / 2), i % 2 ? QTime(18, 5, e % 60) : QTime(12, 5, e % 60));
            writer.Insert(QStringLiteral("insert into MealDetail(vEmp_id,dMealTime,vMealName,vMealReader,vMacId) values(?,?,?,1,?)"),
                          {id, at, i % 2 ? 4 : 3, QStringLiteral("M%1").arg((e + i) % 4 + 1, 4, 10, QLatin1Char('0'))});
        }
    }
    if (!writer.Commit()) {
        *error = writer.Error();
        return false;
    }
    // Every table with its statistics, as in a database in use (the server renews them by itself a
    // while after a change): without them the server joins a million rows by index lookups.
    ExecuteSql(QStringLiteral("analyze"));
    return true;
}

void RunEngine(BenchEngine &bench, int employees)
{
    qint64 rows = 0;
    if (!bench.Open(QStringLiteral("41=111111"), QStringLiteral("admin"))
        || !bench.Fill([&](QString *error) { return Fill(employees, error); },
                       [&] {
                           rows = ExecuteSql(QStringLiteral("select count(*) from MealDetail")).Value(0).toLongLong();
                           return QStringLiteral("%1 employees, %2 meal rows").arg(employees).arg(rows);
                       }))
        return;

    frmMealReport report;
    report.Frame1->txtBeginDate->setDate(kFirst);
    report.Frame1->txtEndDate->setDate(kFirst.addDays(kMealsEach / 2));
    bench.TimeFind(QStringLiteral("detail report over %1 meal rows").arg(rows), report);
    // Baseline: the same statement and values, read forward only.
    const QVariantList params{QDateTime(kFirst, QTime(0, 0)), QDateTime(kFirst.addDays(kMealsEach / 2 + 1), QTime(0, 0))};
    bench.Print(QStringLiteral("    ") + ReadPlain(gListSql, params).Line());
}
} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int employees = BenchArg(argc, argv, 1, 5000);
    RegisterShellWindows();
    RegisterMealsWindows();
    SetWorkstationClock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    return RunOnEachEngine([&](BenchEngine &bench) { RunEngine(bench, employees); });
}
