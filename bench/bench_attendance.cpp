// The attendance calculation at scale, on each engine: 1,000 employees over 31 days with four
// swipes a day (124,000 records; 200 on rotating shifts, 50 with leave, one holiday) calculated
// through the run window (target under 5 s), beside two baselines measured in the same run: one
// plain read of the same swipes (one query, every row fetched) and the one-statement-at-a-time road
// timed on 20 employees and scaled to 1,000.
// PostgreSQL comes from the VELMORA_TEST_PG_* environment.
// Usage: bench_attendance [employees]
#include "BenchRun.h"

#include "attendance/AssayRowData.h"
#include "attendance/AttendanceCalculation.h"
#include "attendance/AttendanceWindows.h"
#include "attendance/frmWorkData.h"
#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/WorkstationClock.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>

namespace {
constexpr int kSampled = 20;
const QDate kFirst(2024, 3, 1), kLast(2024, 3, 31);

QString Employee(int i) { return QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0')); }

// Writes the test data through one BulkWriter. The rows follow from the indexes alone, without
// random numbers, so both engines and later runs calculate the same data.
bool Fill(int employees, QString *error)
{
    BulkWriter writer;
    writer.Run(QStringLiteral("insert into Depart(vDepart) values('Works')"));
    // The swipes below all name reader 1 of door M1-1, the one with isApplyWork 1; reader 2 has 0
    // there and gets no swipes.
    writer.Run(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,isApplyWork) values('M1','M1-1',1,1)"));
    writer.Run(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,isApplyWork) values('M1','M1-1',2,0)"));
    writer.Run(QStringLiteral("delete from shifts"));
    writer.Run(QStringLiteral("insert into shifts(LateIgnore,LateCalHrs,cLateCalHrs,LeaveIgnore,LeaveCalHrs,cLeaveCalHrs,DeferMins,CardType,"
                              "ahead1,beginTime1,endTime1,delay1,ahead2,beginTime2,endTime2,delay2) "
                              "values(5,60,0.5,5,60,0.5,30,4,60,'08:00','12:00',30,30,'13:00','17:00',60)"));
    writer.Run(QStringLiteral("insert into MoreShift(MoreShiftID,MoreShiftName,CardType,beginTime1,endTime1,beginTime2,endTime2,"
                              "LateIgnore,LeaveIgnore,AheadAndDelay,DeferMins,OverTimeMins) values(1,'Day',4,'08:00','12:00','13:00','17:00',5,0,60,30,360)"));
    for (const char *type : {"Sick", "Annual", "Personal"})
        writer.Run(QStringLiteral("insert into RegleaveType(cRegleaveType) values(?)"), {QString::fromLatin1(type)});
    writer.Run(QStringLiteral("insert into Holiday(vName,dBeginDate,cFrom,dEndDate,cTo,vMemo) values('Spring',?,'Morning(1)',?,'Afternoon(2)','')"),
               {QDate(2024, 3, 15), QDate(2024, 3, 15)});
    for (int i = 0; i < employees; ++i) {
        const QString id = Employee(i);
        writer.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,bWorkAttend) values(?,?,'Works',?,1)"),
                      {id, QStringLiteral("Name %1").arg(i), QString::number(100000 + i)});
        for (QDate d = kFirst; d <= kLast; d = d.addDays(1)) {
            // From -5 to 5 minutes, fixed by employee and day: employee 0 on 1 March gets 3 % 11 -
            // 5 = -2, so the swipes are at 07:58, 11:58, 12:58 and 16:58. One offset for all four
            // keeps their spacing, and 5 is also the LateIgnore and LeaveIgnore of the fixed
            // shift.
            const int jitter = (i * 7 + d.day() * 3) % 11 - 5;
            for (const QTime &t : {QTime(8, 0), QTime(12, 0), QTime(13, 0), QTime(17, 0)})
                writer.Insert(QStringLiteral("insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) values(?,?,'M1-1',1,'',0,?)"),
                              {QString::number(100000 + i), QDateTime(d, t).addSecs(jitter * 60), id});
            // The first 200 on the rotating shift, a rest day each week.
            if (i < 200)
                writer.Insert(QStringLiteral("insert into MoreShiftSchcme(vEmp_ID,EmpShiftDate,MoreShiftID) values(?,?,?)"),
                              {id, d, d.dayOfWeek() == 7 ? 0 : 1});
        }
        // Fifty employees past the rotating ones, so the two groups do not overlap. Below 201
        // employees nobody has leave.
        if (i >= 200 && i < 250)
            writer.Run(QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id,leave_cause) values(?,?,?,?,2,'')"),
                       {QStringLiteral("QJ-%1").arg(i), id, QDateTime(QDate(2024, 3, 12), QTime(8, 0)), QDateTime(QDate(2024, 3, 13), QTime(17, 0))});
    }
    // The separate writes above are not tested; the answer of Commit decides, and on false
    // RunEngine stops before anything is measured.
    if (!writer.Commit()) {
        *error = writer.Error();
        return false;
    }
    return true;
}

// Fills the database, times the two baselines, clears what the second one stored, then times the
// run in the window. The baselines come first because the printed lines compare the run with them.
void RunEngine(BenchEngine &bench, int employees)
{
    if (!bench.Open(QStringLiteral("34=111111"))
        || !bench.Fill([&](QString *error) { return Fill(employees, error); },
                       [&] { return QStringLiteral("%1 employees").arg(employees); }))
        return;
    QString error;

    // Baseline: one plain read of every swipe.
    QElapsedTimer t;
    t.start();
    qint64 read = 0;
    {
        QSqlQuery q(SharedDb());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select cCardNo,dTime,cDoorId,cReadId,vEmp_id from MJ_MacRecord"));
        // Asking for the value makes the loop touch the row's data, and the sum serves as the
        // swipe count in the printed lines.
        while (q.next())
            read += q.value(1).isValid();
    }
    const double plain = t.elapsed() / 1000.0;

    // Baseline: one statement at a time, on the first employees (rotating ones among them).
    t.restart();
    {
        AssayRowData data;
        AttendanceCalculation calc(data, AttendanceCalculation::LanguageLabels());
        // Employees 190 to 199 are on the rotating shift and 200 to 209 on the fixed one with
        // leave, so the sample holds both kinds. It needs at least 210 employees filled.
        for (int i = 190; i < 190 + kSampled; ++i)
            calc.AssayWorkAttendance(QStringLiteral("2024-3"), Employee(i), kFirst, kLast, &error);
    }
    // Scaled in proportion: with 1,000 employees the sample's time is multiplied by 50, so 0.8 s
    // becomes 40 s.
    const double perRow = t.elapsed() / 1000.0 * employees / kSampled;
    // The sample's rows go, so that the run starts without them and the counts printed later are
    // its own.
    ExecuteSql(QStringLiteral("delete from WorkReportDay"));
    ExecuteSql(QStringLiteral("delete from WorkReportMonth"));
    ExecuteSql(QStringLiteral("delete from timerecords"));

    // The run, through the window as the operator starts it.
    SetWorkstationClock(QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
    // Built after the clock is set: what the window takes from today's date is then the same
    // whenever the bench runs, and the fixed index 5 can stand for one month.
    frmWorkData w;
    w.findChild<QComboBox *>(QStringLiteral("cmbYearMonth"))->setCurrentIndex(5); // 2024-3
    t.restart();
    // click() returns after the directly connected slot has run, so the time read next covers the
    // whole of it.
    w.findChild<QPushButton *>(QStringLiteral("cmdSubmit"))->click();
    const double run = t.elapsed() / 1000.0;
    SetWorkstationClock(QDateTime());
    Recordset days = ExecuteSql(QStringLiteral("select count(*) from WorkReportDay"));
    Recordset months = ExecuteSql(QStringLiteral("select count(*) from WorkReportMonth"));
    bench.Print(QStringLiteral("calculation of %1 employees x 31 days (%2 swipes; %3 day rows, %4 month rows): %5 s (%6)")
                    .arg(employees).arg(read).arg(days.Value(0).toLongLong()).arg(months.Value(0).toLongLong())
                    .arg(run, 0, 'f', 2).arg(UnderTarget(run, 5)));
    bench.Print(QStringLiteral("    baseline one plain read of the %1 swipes: %2 s (the run takes %3)")
                    .arg(read).arg(plain, 0, 'f', 2).arg(Times(run, plain)));
    bench.Print(QStringLiteral("    baseline one statement at a time, %1 employees scaled to %2: %3 s (%4 the run)")
                    .arg(kSampled).arg(employees).arg(perRow, 0, 'f', 1).arg(Times(perRow, run)));
    // The window's own message stands beside the figures, as nothing else here tells how the run
    // ended.
    bench.Print(QStringLiteral("    status: %1").arg(w.findChild<QLabel *>(QStringLiteral("lblMessage"))->text()));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int employees = BenchArg(argc, argv, 1, 1000);
    RegisterAttendanceWindows();
    return RunOnEachEngine([&](BenchEngine &bench) { RunEngine(bench, employees); });
}
