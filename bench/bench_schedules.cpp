// Schedules at scale, on each engine: a shift rule laid over 1,000 employees for 365 days
// (target under 15 s) and the month view of those employees (target under 1 s), each beside the
// row-at-a-time way measured in the same run: for the generation a rule query, a delete and an
// insert per employee and day, for the view one query per employee, both timed on 10 employees
// and scaled to the full count.
// PostgreSQL comes from the VELMORA_TEST_PG_* environment.
// Usage: bench_schedules [employees] [days]
#include "BenchRun.h"

#include "attendance/ScheduleWriter.h"
#include "attendance/frmMoreShiftSchcme.h"
#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/Rights.h"
#include "shell/CoolGrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>

namespace {
constexpr int kSampled = 10; // employees the row-at-a-time ways are timed on

QString Employee(int i) { return QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0')); }

bool Fill(int employees, QString *error)
{
    BulkWriter writer;
    writer.Run(QStringLiteral("insert into Depart(vDepart) values('Works')"));
    for (int i = 0; i < employees; ++i)
        writer.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart) values(?,?,'Works')"),
                      {Employee(i), QStringLiteral("Name %1").arg(i)});
    for (int s = 1; s <= 3; ++s)
        writer.Run(QStringLiteral("insert into MoreShift(MoreShiftID,MoreShiftName,CardType,beginTime1,endTime1) values(?,?,2,'08:00','17:00')"),
                   {s, QStringLiteral("Shift %1").arg(s)});
    // A week: three shifts, then rest, two shifts, rest.
    writer.Run(QStringLiteral("insert into MoreShiftRuleHead(MoreShiftRuleID,Name) values(1,'Week')"));
    const int week[] = {1, 2, 3, 0, 1, 2, 0};
    for (int d = 0; d < 7; ++d)
        writer.Run(QStringLiteral("insert into MoreShiftRuleBody(MoreShiftRuleID,MoreShiftRuleRow,MoreShiftID) values(1,?,?)"),
                   {d + 1, week[d]});
    if (!writer.Commit()) {
        *error = writer.Error();
        return false;
    }
    return true;
}

void RunEngine(BenchEngine &bench, int employees, int days)
{
    if (!bench.Open(QStringLiteral("30=111111"))
        || !bench.Fill([&](QString *error) { return Fill(employees, error); },
                       [&] { return QStringLiteral("%1 employees").arg(employees); }))
        return;
    QString error;
    const QDate first(2024, 1, 1);
    const QDate last = first.addDays(days - 1);
    QStringList all;
    for (int i = 0; i < employees; ++i)
        all << Employee(i);

    // Baseline: per employee and day the rule day read, the day deleted, the day inserted.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kSampled; ++i) {
        for (int d = 0; d < days; ++d) {
            const QDate day = first.addDays(d);
            Recordset rs = ExecuteSql(QStringLiteral("select MoreShiftID from MoreShiftRuleBody where MoreShiftRuleID=? and MoreShiftRuleRow=?"),
                                      {1, d % 7 + 1});
            const QVariant shift = rs.IsOpen() && !rs.Eof() ? rs.Value(0) : QVariant();
            ExecuteSql(QStringLiteral("delete from MoreShiftSchcme where vEmp_ID=? and EmpShiftDate=?"), {all.at(i), day});
            ExecuteSql(QStringLiteral("insert into MoreShiftSchcme(vEmp_ID,EmpShiftDate,MoreShiftID) values(?,?,?)"), {all.at(i), day, shift});
        }
    }
    const double baseGen = t.elapsed() / 1000.0 * employees / kSampled;
    ExecuteSql(QStringLiteral("delete from MoreShiftSchcme"));

    ShiftRuleDays rule;
    ReadShiftRule(1, &rule);
    t.restart();
    const bool written = WriteSchedules(rule, all, first, last, {}, &error);
    const double gen = t.elapsed() / 1000.0;
    if (!written) {
        bench.Print(error);
        return;
    }
    bench.Print(QStringLiteral("generation of %1 employees x %2 days (%3 rows): %4 s (%5)")
                    .arg(employees).arg(days).arg(Recordset(ExecuteSql(QStringLiteral("select count(*) from MoreShiftSchcme"))).Value(0).toLongLong())
                    .arg(gen, 0, 'f', 2).arg(UnderTarget(gen, 15)));
    bench.Print(QStringLiteral("    baseline rule query, delete and insert per employee and day, %1 employees scaled to %2: %3 s (%4)")
                    .arg(kSampled).arg(employees).arg(baseGen, 0, 'f', 2).arg(Times(baseGen, gen)));

    // The month view of every employee, through the window as the operator runs it.
    frmMoreShiftSchcme w;
    w.findChild<QDateEdit *>(QStringLiteral("dtpYearMonth"))->setDate(QDate(2024, 3, 1));
    t.restart();
    w.RunCommand(QStringLiteral("cmdFind"));
    const double view = t.elapsed() / 1000.0;
    const int rows = w.findChild<CoolGrid *>(QStringLiteral("CoolGrid"))->Rows() - 1;

    // Baseline: one query per employee for the month.
    t.restart();
    int cells = 0;
    for (int i = 0; i < kSampled; ++i) {
        Recordset rs = ExecuteSql(QStringLiteral("select EmpShiftDate,MoreShiftID from MoreShiftSchcme where vEmp_ID=? and EmpShiftDate>=? and EmpShiftDate<=?"),
                                  {all.at(i), QDate(2024, 3, 1), QDate(2024, 3, 31)});
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
            cells += !rs.Text(1).isEmpty();
    }
    const double baseView = t.elapsed() / 1000.0 * employees / kSampled;
    bench.Print(QStringLiteral("month view of %1 employees (%2 rows shown): %3 s (%4)")
                    .arg(employees).arg(rows).arg(view, 0, 'f', 3).arg(UnderTarget(view, 1)));
    bench.Print(QStringLiteral("    baseline one query per employee, %1 employees (%2 days read) scaled to %3: %4 s")
                    .arg(kSampled).arg(cells).arg(employees).arg(baseView, 0, 'f', 3));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int employees = BenchArg(argc, argv, 1, 1000);
    const int days = BenchArg(argc, argv, 2, 365);
    return RunOnEachEngine([&](BenchEngine &bench) { RunEngine(bench, employees, days); });
}
