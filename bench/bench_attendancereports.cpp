// The attendance reports and the sign-card register at scale, on each engine:
// - the daily report over 1,825,000 day rows (5,000 employees x 365 days) and the swipe record
//   report over 1,000,000 records with three readers ticked: Find until the first screen is shown
//   (target under 0.5 s) and until the count is in the status bar (target under 2 s), beside the
//   same statement with the same values read by a plain forward-only query (first row, first
//   1,000 rows, all rows);
// - on the embedded engine, a sign-card save of 31 days x 300 employees (9,300 rows; target under
//   1 s), beside the row-at-a-time road: per row the moment query or the number query, then the
//   insert, each statement committed by itself.
// PostgreSQL comes from the VELMORA_TEST_PG_* environment.
// Usage: bench_attendancereports
#include "BenchRun.h"

#include "attendance/AttendanceWindows.h"
#include "attendance/frmSignCardInfo.h"
#include "attendance/frmViewReport.h"
#include "attendance/frmWorkReportInfo.h"
#include "core/Codes.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/WorkstationClock.h"
#include "records/RecordFilterPanel.h"
#include "shell/CoolGrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
constexpr int kEmployees = 5000;
constexpr int kDays = 365;
constexpr int kRecords = 1000000;
constexpr int kSignDays = 31;
constexpr int kSignEmployees = 300;
const QDate kFirst(2024, 1, 1);
const QDate kLast = kFirst.addDays(kDays - 1);


QString Seconds(double s) { return QString::number(s, 'f', 3) + QStringLiteral(" s"); }

bool Server() { return CurrentEngine() == DbEngine::PostgreSQL; }

QString Employee(int i) { return QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0')); }

// The numbers from..to as rows of one column n, in the engine's own form.
QString Series(int from, int to)
{
    return Server() ? QStringLiteral("generate_series(%1,%2) as s(n)").arg(from).arg(to)
                    : QStringLiteral("(with recursive r(n) as (select %1 union all select n+1 from r where n<%2) select n from r) as s")
                          .arg(from).arg(to);
}

// The employee number of expression `n` (1-based), as Employee() writes it.
QString EmployeeOf(const QString &n)
{
    return Server() ? QStringLiteral("'E'||lpad((%1)::text,5,'0')").arg(n) : QStringLiteral("'E'||substr('0000'||(%1),-5,5)").arg(n);
}

// All rows go in by one statement per table: the engine makes them itself.
bool Fill(QString *error)
{
    const QString day = Server() ? QStringLiteral("(date '2024-01-01' + s.n)") : QStringLiteral("date('2024-01-01','+'||s.n||' days')");
    // A record every 30 s over the year, the employees, doors and readers in turn.
    const QString moment = Server() ? QStringLiteral("(timestamp '2024-01-01 00:00:00' + s.n * interval '30 second')")
                                    : QStringLiteral("datetime('2024-01-01 00:00:00','+'||(s.n*30)||' seconds')");
    QList<SqlStatement> statements = {
        {QStringLiteral("insert into Depart(vDepart) values('Works')"), {}},
        {QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,bWorkAttend) select ") + EmployeeOf(QStringLiteral("s.n"))
             + QStringLiteral(",'Employee '||s.n,'Works','C'||s.n,1 from ") + Series(1, kEmployees),
         {}},
        {QStringLiteral("insert into WorkReportDay(vEmp_id,dDate,cRin1,cRout1,fLate) select E.vEmp_id,") + day
             + QStringLiteral(",'08:00','17:00','0' from Employee E,") + Series(0, kDays - 1),
         {}},
        {QStringLiteral("insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) select 'C'||(1+s.n%5000),")
             + moment + QStringLiteral(",'M000'||(1+s.n%4)||'-1',1+(s.n/4)%2,'81',0,") + EmployeeOf(QStringLiteral("1+s.n%5000"))
             + QStringLiteral(" from ") + Series(0, kRecords - 1),
         {}},
    };
    for (int door = 1; door <= 4; ++door) {
        const QString id = QStringLiteral("M%1-1").arg(door, 4, 10, QLatin1Char('0'));
        statements.append({QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)"),
                           {id.left(5), id, QStringLiteral("Door %1").arg(door)}});
        for (int reader : {1, 2})
            statements.append({QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values(?,?,?,?)"),
                               {id.left(5), id, reader, reader == 1 ? QStringLiteral("In") : QStringLiteral("Out")}});
    }
    // One transaction on either engine.
    if (!ExecuteBatch(statements, error))
        return false;
    // Statistics as the server's own autovacuum would have gathered them by the time anyone reads.
    ExecuteSql(QStringLiteral("analyze"));
    return true;
}

void DailyReport(const BenchEngine &bench)
{
    WriteSetting(QStringLiteral("MoreShift"), QStringLiteral("Display"), QStringLiteral("0"));
    ExecuteSql(QStringLiteral("delete from shifts"));
    ExecuteSql(QStringLiteral("insert into shifts(CardType) values(2)"));
    frmWorkReportInfo w;
    w.resize(1200, 800);
    w.show();
    w.txtBeginDate->setDate(kFirst);
    w.txtEndDate->setDate(kLast);
    bench.TimeFind(QStringLiteral("daily report over 1,825,000 day rows"), w);
    bench.Print(QStringLiteral("    ") + ReadPlain(gListSql, {kFirst, kLast}).Line());
}

void SwipeReport(const BenchEngine &bench)
{
    frmViewReport w;
    w.resize(1200, 800);
    w.show();
    w.Frame1->txtBeginDate->setDate(kFirst);
    w.Frame1->txtEndDate->setDate(kLast);
    {
        // Three readers ticked at once, then one Find: M0001-1 in and out, M0002-1 in.
        const QSignalBlocker quiet(w.listAllReader);
        for (int i : {1, 2, 3})
            w.listAllReader->item(i)->setCheckState(Qt::Checked);
    }
    bench.TimeFind(QStringLiteral("swipe report over 1,000,000 records, 3 readers ticked"), w);
    const QVariantList params{QStringLiteral("M0001-1"), 1,  QStringLiteral("M0001-1"),       2,
                              QStringLiteral("M0002-1"), 1,  QDateTime(kFirst, QTime(0, 0)), QDateTime(kLast.addDays(1), QTime(0, 0))};
    bench.Print(QStringLiteral("    ") + ReadPlain(gListSql, params).Line());
}

qint64 SignCardRows() { return ExecuteSql(QStringLiteral("select count(*) from SignCard")).Value(0).toLongLong(); }

void SignCardSave(const BenchEngine &bench)
{
    const QDate first(2024, 12, 1), last = first.addDays(kSignDays - 1);
    frmSignCardInfo w;
    w.txtId->setText(GetNextCode(QStringLiteral("prcSigncardInfoId"), WorkstationToday()));
    w.txtEmpId->setText(Employee(1));
    w.txtBeginDate->setDate(first);
    w.txtEndDate->setDate(last);
    w.Grid->SetRows(w.Grid->FixedRows() + kSignEmployees - 1);
    for (int e = 2; e <= kSignEmployees; ++e)
        w.Grid->SetTextMatrix(w.Grid->FixedRows() + e - 2, 2, Employee(e));
    w.Grid->TickAll(true);
    QElapsedTimer t;
    t.start();
    w.cmdOK->click();
    const double ours = t.nsecsElapsed() / 1e9;
    const qint64 stored = SignCardRows();

    ExecuteSql(QStringLiteral("delete from SignCard"));
    const QString insert = QStringLiteral("insert into SignCard(cId,emp_id,sign_time,signcard_cause) values(?,?,?,'')");
    const QString mainId = GetNextCode(QStringLiteral("prcSigncardInfoId"), WorkstationToday());
    t.restart();
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const QDateTime moment(d, QTime(0, 1));
        ExecuteSql(QStringLiteral("select * from SignCard where emp_id=? and sign_time=?"), {Employee(1), moment});
        ExecuteSql(insert, {mainId, Employee(1), moment});
        for (int e = 2; e <= kSignEmployees; ++e)
            ExecuteSql(insert, {GetNextCode(QStringLiteral("prcSigncardInfoId"), WorkstationToday()), Employee(e), moment});
    }
    const double base = t.nsecsElapsed() / 1e9;
    bench.Print(QStringLiteral("sign-card save, %1 days x %2 employees: %3 rows in %4 (%5)")
                    .arg(kSignDays).arg(kSignEmployees).arg(stored).arg(Seconds(ours), UnderTarget(ours, 1)));
    bench.Print(QStringLiteral("    baseline row at a time (moment or number query, then the insert, each committed): %1 rows in %2")
                    .arg(SignCardRows()).arg(Seconds(base)));
}

void RunEngine(BenchEngine &bench)
{
    if (!bench.Open(QStringLiteral("23=111111/33=111111/35=111111"))
        || !bench.Fill(Fill, [] {
               return QStringLiteral("%1 employees, %2 day rows, %3 records").arg(kEmployees).arg(kEmployees * kDays).arg(kRecords);
           }))
        return;
    DailyReport(bench);
    SwipeReport(bench);
    if (!bench.IsServer())
        SignCardSave(bench);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    RegisterAttendanceWindows();
    SetWorkstationClock(QDateTime(QDate(2024, 12, 31), QTime(9, 0)));
    return RunOnEachEngine(RunEngine);
}
