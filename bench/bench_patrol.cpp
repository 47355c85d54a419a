// The patrol calculation and detail report at scale, on each engine: 200 guards x 31 days x 10
// checkpoints over 2,000,000 card records, calculated through the run window (target under 20 s),
// beside the statement-per-checkpoint road (a scratch table per guard, then a parameter read, a
// window search, a credited-time question, a delete and an insert per checkpoint) timed on 20
// guards, per guard. Then a year of detail rows (730,000) read by the detail report: its first
// screen (target under 0.5 s) and its count (target under 2 s) beside a plain query of the same rows.
// PostgreSQL comes from the VELMORA_TEST_PG_* environment.
// Usage: bench_patrol [guards]
#include "BenchRun.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/WorkstationClock.h"
#include "patrol/PatrolCalculation.h"
#include "patrol/PatrolReportWindow.h"
#include "patrol/PatrolWindows.h"
#include "patrol/frmPatrolData.h"
#include "shell/ShellWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>

namespace {
constexpr int kSampled = 20, kStops = 10, kRecordsPerGuard = 10000;
const QDate kFirst(2024, 3, 1), kLast(2024, 3, 31);

QString Guard(int i) { return QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')); }
QString Card(int i) { return QStringLiteral("%1").arg(0x100000 + i, 8, 16, QLatin1Char('0')).toUpper(); }

bool Fill(int guards, QString *error)
{
    BulkWriter writer;
    writer.Run(QStringLiteral("insert into Depart(vDepart) values('Guards')"));
    writer.Run(QStringLiteral("update PatrolSetting set cParam=5 where cId=1"));
    writer.Run(QStringLiteral("update PatrolSetting set cParam=15 where cId=2"));
    writer.Run(QStringLiteral("insert into PatrolRoute(cRouteId,RouteName,RouteDescription) values(1,'Night','')"));
    for (int s = 1; s <= kStops; ++s) {
        const QString mac = QStringLiteral("M%1").arg(s, 4, 10, QLatin1Char('0'));
        writer.Run(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)"), {mac, mac + "-1", "Door " + mac});
        writer.Run(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values(?,?,1,'In')"), {mac, mac + "-1"});
        writer.Run(QStringLiteral("insert into PatrolReader values(?,1)"), {mac});
        writer.Run(QStringLiteral("insert into PatrolRouteDetail(cRouteId,cMacId,cReaderId,cInterval) values(1,?,1,?)"), {mac, s == 1 ? 0 : 20});
    }
    const int perDay = kRecordsPerGuard / 31;
    for (int i = 0; i < guards; ++i) {
        const QString id = Guard(i), card = Card(i);
        writer.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,vCardNoH) values(?,?,'Guards',?,?)"),
                      {id, QStringLiteral("Guard %1").arg(i), QString::number(0x100000 + i), card});
        writer.Insert(QStringLiteral("insert into PatrolMan(vEmp_Id) values(?)"), {id});
        for (QDate d = kFirst; d <= kLast; d = d.addDays(1)) {
            const QDateTime start(d, QTime(8, 0));
            writer.Insert(QStringLiteral("insert into PatrolTask(vEmp_Id,vRouteId,dDateTime) values(?,1,?)"), {id, start});
            // A swipe near each checkpoint's time (some early, some late, a few missed), the rest
            // of the day's swipes at a door that is no checkpoint.
            for (int s = 0; s < kStops; ++s) {
                const int jitter = (i * 7 + d.day() * 3 + s * 5) % 25 - 12;
                if ((i + d.day() + s) % 17 == 0)
                    continue;
                writer.Insert(QStringLiteral("insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) values(?,?,?,1,'Passed',1,?)"),
                              {card, start.addSecs(60LL * (20 * s + jitter)), QStringLiteral("M%1-1").arg(s + 1, 4, 10, QLatin1Char('0')), id});
            }
            for (int k = 0; k < perDay - kStops; ++k)
                writer.Insert(QStringLiteral("insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) values(?,?,'M9999-1',1,'Passed',1,?)"),
                              {card, QDateTime(d, QTime(0, 0)).addSecs(277LL * k + i % 60), id});
        }
    }
    if (!writer.Commit()) {
        *error = writer.Error();
        return false;
    }
    return true;
}

// The guard's calculation one statement at a time, with a scratch table of his swipes.
void StatementRoad(const QString &id)
{
    const QDateTime loadStart(kFirst, QTime(0, 0)), loadEnd(kLast.addDays(1), QTime(0, 0));
    ExecuteSql(QStringLiteral("drop table if exists Patroltmpr"), true);
    // The server prepares no CREATE TABLE AS with values: the bench's own constants go in as text.
    ExecuteSql(QStringLiteral("create table Patroltmpr as select distinct M.cCardNo,M.dTime,M.cDoorId,M.cReadId,M.cStatus,M.vStatusType "
                              "from MJ_MacRecord as M,Employee as E,MJ_ReadInfo as R where E.vEmp_id=M.vEmp_id and E.vEmp_id='%1' "
                              "and M.dTime>='%2' and M.dTime<='%3'")
                   .arg(id, loadStart.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), loadEnd.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    ExecuteSql(QStringLiteral("delete from PatrolReportDetail where vEmp_Id=?"), {id});
    for (QDate d = kFirst; d <= kLast; d = d.addDays(1)) {
        Recordset task = ExecuteSql(QStringLiteral("select vRouteId,dDateTime from PatrolTask where vEmp_Id=? and dDateTime>=? and dDateTime<? limit 1"),
                                    {id, QDateTime(d, QTime(0, 0)), QDateTime(d.addDays(1), QTime(0, 0))});
        if (task.Eof())
            continue;
        QDateTime t(d, QTime(8, 0));
        Recordset stops = ExecuteSql(QStringLiteral("select cMacId,cReaderId,cInterval from PatrolRouteDetail where cRouteId=1 order by cId"));
        for (; !stops.Eof(); stops.MoveNext()) {
            t = t.addSecs(60LL * stops.Value(2).toInt());
            ExecuteSql(QStringLiteral("select * from PatrolSetting"));
            Recordset found = ExecuteSql(QStringLiteral("select M.dTime from Patroltmpr as M,MJ_ReadInfo as R,Employee as E where E.vCardNoH=M.cCardNo "
                                                        "and M.cDoorId=R.cDoorId and R.cMacId=? and R.cReadId=? and E.vEmp_id=? and M.dTime>=? "
                                                        "and M.dTime<=? and M.vStatusType=1 order by M.dTime"),
                                         {stops.Text(0), stops.Value(1), id, t.addSecs(-900), t.addSecs(900)});
            QVariant sign;
            int type = 3;
            if (!found.Eof()) {
                sign = found.Value(0);
                ExecuteSql(QStringLiteral("select * from PatrolReportDetail where dPatrolSignTime=?"), {sign});
                ExecuteSql(QStringLiteral("delete from Patroltmpr where dTime=?"), {sign});
                type = 0;
            }
            ExecuteSql(QStringLiteral("insert into PatrolReportDetail(vEmp_Id,YMD,cPatrolId,dPatrolTime,cMacId,cReaderId,dPatrolSignTime,vMemo,iResultType) "
                                      "values(?,?,1,?,?,?,?,'x',?)"),
                       {id, d.toString(Qt::ISODate), t, stops.Text(0), stops.Value(1), sign, type});
        }
    }
}

bool FillYear(int guards, QString *error)
{
    ExecuteSql(QStringLiteral("delete from PatrolReportDetail"));
    BulkWriter writer;
    for (int i = 0; i < guards; ++i)
        for (QDate d(2024, 1, 1); d.year() == 2024 && d.dayOfYear() <= 365; d = d.addDays(1))
            for (int s = 0; s < kStops; ++s) {
                const QDateTime t(d, QTime(8, 20 * s % 60).addSecs(3600LL * (20 * s / 60)));
                writer.Insert(QStringLiteral("insert into PatrolReportDetail(vEmp_Id,YMD,cPatrolId,dPatrolTime,cMacId,cReaderId,dPatrolSignTime,vMemo,iResultType) "
                                             "values(?,?,1,?,?,1,?,'Normal',0)"),
                              {Guard(i), d.toString(Qt::ISODate), t, QStringLiteral("M%1").arg(s + 1, 4, 10, QLatin1Char('0')), t.addSecs(60)});
            }
    if (!writer.Commit()) {
        *error = writer.Error();
        return false;
    }
    return true;
}

void RunEngine(BenchEngine &bench, int guards)
{
    qint64 records = 0;
    if (!bench.Open(QStringLiteral("48=111111/49=111111"))
        || !bench.Fill([&](QString *error) { return Fill(guards, error); },
                       [&] {
                           records = ExecuteSql(QStringLiteral("select count(*) from MJ_MacRecord")).Value(0).toLongLong();
                           return QStringLiteral("%1 guards, %2 records").arg(guards).arg(records);
                       }))
        return;
    QString error;
    QElapsedTimer t;

    // Baseline: the statement-per-checkpoint road on the first guards.
    t.start();
    for (int i = 0; i < kSampled; ++i)
        StatementRoad(Guard(i));
    const double perGuardStatements = t.elapsed() / 1000.0 / kSampled;
    ExecuteSql(QStringLiteral("delete from PatrolReportDetail"));
    ExecuteSql(QStringLiteral("drop table if exists Patroltmpr"), true);

    // The run, through the window as the operator starts it.
    SetWorkstationClock(QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
    frmPatrolData w;
    w.findChild<QComboBox *>(QStringLiteral("cmbYearMonth"))->setCurrentIndex(5); // 2024-3
    t.restart();
    w.findChild<QPushButton *>(QStringLiteral("cmdSubmit"))->click();
    const double run = t.elapsed() / 1000.0;
    const qint64 rows = ExecuteSql(QStringLiteral("select count(*) from PatrolReportDetail")).Value(0).toLongLong();
    bench.Print(QStringLiteral("calculation of %1 guards x 31 days x %2 checkpoints over %3 records (%4 detail rows): %5 s (%6), %7 ms a guard")
                    .arg(guards).arg(kStops).arg(records).arg(rows).arg(run, 0, 'f', 2).arg(UnderTarget(run, 20))
                    .arg(run * 1000 / guards, 0, 'f', 1));
    bench.Print(QStringLiteral("    baseline statement per checkpoint, %1 guards: %2 ms a guard (%3 the run's)")
                    .arg(kSampled).arg(perGuardStatements * 1000, 0, 'f', 1).arg(Times(perGuardStatements * guards, run)));

    // The detail report over a year of rows.
    if (!FillYear(guards, &error)) {
        bench.Print(error);
        return;
    }
    // The year's rows come from runs, each of which leaves the server fresh statistics.
    PatrolCalculation::RefreshReportStatistics();
    frmPatrolReport report;
    report.txtBeginDate->setDate(QDate(2024, 1, 1));
    report.txtEndDate->setDate(QDate(2024, 12, 31));
    bench.TimeFind(QStringLiteral("detail report over %1 rows").arg(qint64(guards) * 365 * kStops), report);
    bench.Print(QStringLiteral("    ") + ReadPlain(gListSql, {QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")}).Line());
    SetWorkstationClock(QDateTime());
}
} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int guards = BenchArg(argc, argv, 1, 200);
    RegisterShellWindows();
    RegisterPatrolWindows();
    return RunOnEachEngine([&](BenchEngine &bench) { RunEngine(bench, guards); });
}
