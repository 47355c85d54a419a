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
#include "shell/StatusPanels.h"
#include "shell/TimeTextBox.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlQuery>

namespace {
constexpr int kMealsEach = 200;
const QDate kFirst(2024, 1, 1);

bool Fill(int employees, QString *error)
{
    BulkWriter writer;
    writer.Run(QStringLiteral("insert into Depart(vDepart) values('Staff')"));
    for (int m = 1; m <= 4; ++m) {
        const QString mac = QStringLiteral("M%1").arg(m, 4, 10, QLatin1Char('0'));
        writer.Run(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)"), {mac, mac + "-1", "Canteen " + mac});
        writer.Run(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values(?,?,1,'In')"), {mac, mac + "-1"});
        writer.Run(QStringLiteral("insert into MealReader(cMacId,cReaderId) values(?,1)"), {mac});
    }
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
    SetStatusPanelText(2, QString());
    QElapsedTimer t;
    t.start();
    report.RunCommand(QStringLiteral("cmdFind"));
    const double firstScreen = t.nsecsElapsed() / 1e9;
    while (StatusPanelText(2).isEmpty() && t.elapsed() < 60000)
        QCoreApplication::processEvents();
    const double counted = t.nsecsElapsed() / 1e9;
    const QString shown = StatusPanelText(2);

    // Baseline: the same statement and values, read forward only.
    const QString sql = gListSql;
    const QVariantList params{QDateTime(kFirst, QTime(0, 0)), QDateTime(kFirst.addDays(kMealsEach / 2 + 1), QTime(0, 0))};
    double firstRow = 0, firstThousand = 0;
    qint64 read = 0;
    t.restart();
    {
        QSqlQuery q(SharedDb());
        q.setForwardOnly(true);
        q.prepare(sql);
        for (const QVariant &v : params)
            q.addBindValue(BindableValue(v));
        q.exec();
        while (q.next()) {
            ++read;
            if (read == 1)
                firstRow = t.nsecsElapsed() / 1e9;
            if (read == 1000)
                firstThousand = t.nsecsElapsed() / 1e9;
        }
    }
    const double plain = t.nsecsElapsed() / 1e9;
    bench.Print(QStringLiteral("detail report over %1 meal rows: first screen %2 s (%3), count \"%4\" shown after %5 s (%6)")
                    .arg(rows).arg(firstScreen, 0, 'f', 3).arg(UnderTarget(firstScreen, 0.5)).arg(shown)
                    .arg(counted, 0, 'f', 3).arg(UnderTarget(counted, 2)));
    bench.Print(QStringLiteral("    baseline plain forward-only query of the same statement: first row %1 s, 1,000 rows %2 s, all %3 rows %4 s")
                    .arg(firstRow, 0, 'f', 3).arg(firstThousand, 0, 'f', 3).arg(read).arg(plain, 0, 'f', 3));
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
