// The workbook import at scale, on each engine: an .xlsx of 100,000 employee rows (20 columns,
// half with cards, a tenth updating employees already stored with the same cards) opened and
// imported, beside the bulk writer's bare insert of the same rows and a row-at-a-time import
// through ExecuteSql (timed on the first 5,000 rows and scaled); the same at 65,535 rows as .xls
// (its sheet limit); and the schedules of 10,000 employees for 31 days. Targets: open under 5 s,
// each import under 30 s (SQLite) or 60 s (PostgreSQL), peak memory under 500 MB.
// PostgreSQL comes from the VELMORA_TEST_PG_* environment.
// Usage: bench_import [rows]
#include "BenchRun.h"

#include "../tests/cards/ImportBooks.h"
#include "cards/CardWindows.h"
#include "cards/frmEmployeeImport.h"
#include "core/BulkWriter.h"
#include "core/CardNumber.h"
#include "core/Database.h"
#include "core/Globals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

namespace {
constexpr int kSampled = 5000; // rows the row-at-a-time import is timed on

qint64 PeakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

QString Id(int i) { return QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')); }
QString Card(int i) { return QString::number(1000000 + i); }

QStringList Row(int i)
{
    return {Id(i), QStringLiteral("Name %1").arg(i), i % 2 == 0 ? Card(i) : QString(), QStringLiteral("Sales"), QStringLiteral("1234"),
            QStringLiteral("2024-01-01~2030-12-31"), QStringLiteral("M"), QStringLiteral("Clerk"), QStringLiteral("1990-01-02"),
            QString(), QString(), QString(), QString(), QStringLiteral("ID%1").arg(i), QStringLiteral("555-%1").arg(i),
            QStringLiteral("Road %1").arg(i), QStringLiteral("2020-01-01"), QStringLiteral("2040-01-01"), QString(), QStringLiteral("TRUE")};
}

QString Sheet(int rows)
{
    QString layout = QStringLiteral("#sheet Staff\nNo\tName\tCard\tDepart\tPwd\tValid\tSex\tPos\tBirth\tEdu\tPol\tNation\tProv\tID\tPhone\tAddr\tIn\tOut\tMemo\tAttend\n");
    layout.reserve(rows * 120);
    for (int i = 0; i < rows; ++i)
        layout += Row(i).join(QLatin1Char('\t')) + QLatin1Char('\n');
    return layout;
}

// A tenth of the rows update employees already stored, holding the same cards.
void StoreExisting(int rows)
{
    BulkWriter writer;
    for (int i = 0; i < rows; i += 10) {
        const CardForms card = i % 2 == 0 ? CardFormsFromEntry(Card(i)) : CardForms();
        writer.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,vCardNoD,vCardNoH) values(?,?,'Sales',?,?,?)"),
                      {Id(i), QStringLiteral("Old %1").arg(i), card.display, card.decimal, card.hex});
    }
    writer.Commit();
}

void ClearEmployees() { ExecuteSql(QStringLiteral("delete from Employee")); }

void ImportRun(const BenchEngine &bench, const QString &label, const QString &path, const QString &kind, qint64 targetMs)
{
    frmEmployeeImport w;
    w.setImportType(kind);
    QElapsedTimer t;
    t.start();
    w.OpenWorkbook(path);
    const qint64 open = t.elapsed();
    t.restart();
    w.cmdStartImport_Click();
    const qint64 import = t.elapsed();
    bench.Print(QStringLiteral("%1: open %2 ms (target < 5000), import %3 ms (target < %4), rows %5")
                    .arg(label).arg(open).arg(import).arg(targetMs).arg(w.Sheet().rows - 1));
}

void Baselines(const BenchEngine &bench, int rows)
{
    // The bulk writer's bare insert of the same rows.
    ClearEmployees();
    QElapsedTimer t;
    t.start();
    {
        BulkWriter writer;
        for (int i = 0; i < rows; ++i) {
            const QStringList r = Row(i);
            const CardForms card = r[2].isEmpty() ? CardForms() : CardFormsFromEntry(r[2]);
            writer.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart,vDoorPassword,vEmpSex,"
                                         "vEmpPosition,vEmpIdentifyCode,vEmpPhoneNO,vEmpAddress) values(?,?,?,?,?,?,?,?,?,?,?,?)"),
                          {r[0], r[1], card.display, card.decimal, card.hex, r[3], r[4], r[6], r[7], r[13], r[14], r[15]});
        }
        writer.Commit();
    }
    bench.Print(QStringLiteral("baseline bulk insert of %1 rows: %2 ms").arg(rows).arg(t.elapsed()));
    // Row at a time: a lookup and an insert per row through ExecuteSql.
    ClearEmployees();
    const int sampled = qMin(rows, kSampled);
    t.restart();
    for (int i = 0; i < sampled; ++i) {
        const QStringList r = Row(i);
        const CardForms card = r[2].isEmpty() ? CardForms() : CardFormsFromEntry(r[2]);
        ExecuteSql(QStringLiteral("select vEmp_id from Employee where vEmp_id=?"), {r[0]});
        ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart,vDoorPassword) values(?,?,?,?,?,?,?)"),
                   {r[0], r[1], card.display, card.decimal, card.hex, r[3], r[4]});
    }
    const qint64 ms = t.elapsed();
    bench.Print(QStringLiteral("baseline ExecuteSql per row: %1 rows %2 ms, scaled to %3 rows %4 ms")
                    .arg(sampled).arg(ms).arg(rows).arg(ms * rows / qMax(1, sampled)));
    ClearEmployees();
}

void RunEngine(BenchEngine &bench, int rows)
{
    if (!bench.Open(QStringLiteral("3=111111/30=111111/74=111111")))
        return;
    TestApp &app = bench.App();
    RegisterCardWindows();
    ExecuteSql(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values('Sales','')"));
    const qint64 target = bench.IsServer() ? 60000 : 30000;

    const QString xlsx = app.file("staff.xlsx");
    if (!bench.Fill(
            [&](QString *error) {
                if (MakeXlsx(xlsx, Sheet(rows)))
                    return true;
                *error = QStringLiteral("cannot write the workbook");
                return false;
            },
            [&] { return QStringLiteral("a workbook of %1 rows").arg(rows); }))
        return;
    StoreExisting(rows);
    ImportRun(bench, QStringLiteral(".xlsx %1 employees").arg(rows), xlsx, QStringLiteral("Employee"), target);
    Baselines(bench, rows);

    const int xlsRows = 65535;
    const QString xls = app.file("staff.xls");
    if (MakeXls(xls, Sheet(xlsRows - 1))) {
        StoreExisting(xlsRows - 1);
        ImportRun(bench, QStringLiteral(".xls %1 employees").arg(xlsRows - 1), xls, QStringLiteral("Employee"), target);
        Baselines(bench, xlsRows - 1);
    }

    // Schedules: 10,000 employees, 31 days.
    {
        BulkWriter writer;
        for (int i = 0; i < 10000; ++i)
            writer.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart) values(?,?,'Sales')"), {Id(i), Id(i)});
        writer.Commit();
    }
    QString plan = QStringLiteral("#sheet Plan\nNo\tEmp\tName\tMonth");
    for (int d = 1; d <= 31; ++d)
        plan += QStringLiteral("\t%1").arg(d);
    plan += QStringLiteral("\tTotal\n");
    for (int i = 0; i < 10000; ++i) {
        plan += QStringLiteral("%1\t%2\tx\t2025-01").arg(i).arg(Id(i));
        for (int d = 1; d <= 31; ++d)
            plan += QStringLiteral("\t%1").arg((i + d) % 3);
        plan += QStringLiteral("\t0\n");
    }
    const QString planBook = app.file("plan.xlsx");
    if (MakeXlsx(planBook, plan))
        ImportRun(bench, QStringLiteral("schedules 10000 x 31"), planBook, QStringLiteral("ShiftScheme"), target);
    bench.Print(QStringLiteral("peak memory %1 MB (target < 500)").arg(PeakKb() / 1024));
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication a(argc, argv);
    const int rows = BenchArg(argc, argv, 1, 100000);
    return RunOnEachEngine([&](BenchEngine &bench) { RunEngine(bench, rows); });
}
