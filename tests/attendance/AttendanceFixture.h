// Shared set-up of the attendance calculation tests: an employee with a card, doors with two, one
// and no attendance readers, swipes, shifts and leave, the calculation run on either road, and
// the stored results read back as texts.
#pragma once

#include "ShiftFixture.h"

#include "attendance/AssayRowData.h"
#include "attendance/AssayRunData.h"
#include "attendance/AttendanceCalculation.h"

#include <QDateTime>
#include <QMap>

namespace AttendanceFixture {

// Door M1-1: both readers attendance readers; M1-2: reader 1 only; M2-1: none.
inline void AddPeopleAndDoors()
{
    // Conflicting rows are skipped, so this can run again on a database that already holds the
    // departments.
    ExecuteSql(QStringLiteral("insert into Depart(vDepart) values('Works') on conflict do nothing"));
    ExecuteSql(QStringLiteral("insert into Depart(vDepart) values('Sales') on conflict do nothing"));
    // The card number is 10 plus the digits of the id: E1 gets card 101, name "Name E1" and
    // attendance switched on.
    for (const char *id : {"E1", "E2", "E3"})
        ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,bWorkAttend) values(?,?,'Works',?,1)"),
                   {QString::fromLatin1(id), QStringLiteral("Name ") + QString::fromLatin1(id), QStringLiteral("10") + QString::fromLatin1(id).mid(1)});
    // The work column marks an attendance reader; tests that swipe at M1-2 reader 2 or at M2-1
    // rely on these zeros.
    const struct {
        const char *door;
        int reader, work;
    } readers[] = {{"M1-1", 1, 1}, {"M1-1", 2, 1}, {"M1-2", 1, 1}, {"M1-2", 2, 0}, {"M2-1", 1, 0}, {"M2-1", 2, 0}};
    // The controller is M1 in all six rows, for door M2-1 too.
    for (const auto &r : readers)
        Exec(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,isApplyWork) values('M1',?,?,?)"),
             {QString::fromLatin1(r.door), r.reader, r.work});
}

// The format demands seconds; a text without them gives an invalid QDateTime, which is why the
// callers append ":00" to minute texts.
inline QDateTime At(const QString &text) { return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Takes a time of 16 characters, "2024-03-06 08:12", or of 19 with seconds; the longer form is
// needed to test the exact bounds of a range.
inline void Swipe(const QString &time, const QString &emp = QStringLiteral("E1"), const QString &door = QStringLiteral("M1-1"), int reader = 1)
{
    // Runs on across tests, so the card suffix cycles 1, 2, 0. CE11 is not the 101 stored for
    // employee E1; the swipe names its employee through vEmp_id.
    static int card = 0;
    Exec(QStringLiteral("insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) values(?,?,?,?,'',0,?) on conflict do nothing"),
         {QStringLiteral("C%1%2").arg(emp).arg(++card % 3), At(time.size() == 16 ? time + QStringLiteral(":00") : time), door, reader, emp});
}

// Takes the same two time forms as Swipe. The cards share one number, BK-1, so rows differ by
// employee and time.
inline void SignCard(const QString &time, const QString &emp = QStringLiteral("E1"))
{
    Exec(QStringLiteral("insert into SignCard(cId,emp_id,sign_time,signcard_cause) values('BK-1',?,?,'')"),
         {emp, At(time.size() == 16 ? time + QStringLiteral(":00") : time)});
}

// The fixed shift: one period (CardType 2) or two.
struct Fixed {
    // Counts the swipes of a day, two per period; with 2 the second period's times stay null.
    int cardType = 2;
    QString b1 = QStringLiteral("08:00"), e1 = QStringLiteral("17:00"), b2, e2;
    // Lateness above lateIgnore costs minutes / lateCal * cLate of a day: 12 minutes give 12 / 60
    // * 0.5 = 0.1. Early leaving has its own three values, and defer is the least overtime in
    // minutes that earns anything.
    int ahead = 60, delay = 60, lateIgnore = 5, leaveIgnore = 5, lateCal = 60, leaveCal = 60, defer = 30;
    double cLate = 0.5, cLeave = 0.5;
};
inline void SetFixed(const Fixed &f)
{
    // Emptying the table first leaves one fixed shift, however often a test changes it.
    Exec(QStringLiteral("delete from shifts"));
    // One ahead and one delay value serve both periods.
    Exec(QStringLiteral("insert into shifts(LateIgnore,LateCalHrs,cLateCalHrs,LeaveIgnore,LeaveCalHrs,cLeaveCalHrs,DeferMins,CardType,"
                        "ahead1,beginTime1,endTime1,delay1,ahead2,beginTime2,endTime2,delay2) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
         {f.lateIgnore, f.lateCal, f.cLate, f.leaveIgnore, f.leaveCal, f.cLeave, f.defer, f.cardType, f.ahead, f.b1, f.e1, f.delay,
          f.ahead, f.b2, f.e2, f.delay});
}

// Kind N is a normal period and Y an overtime period. A zero signIn or signOut means that swipe is
// not required. Times may pass 24:00, as 30:00 for six the next morning.
struct Period {
    QString begin, end, kind = QStringLiteral("N");
    int signIn = 1, signOut = 1;
};
// A cardType of 0 means two swipes per period; another value is stored as given, so a test can
// store a type that does not fit its periods.
inline void AddMoreShift(int id, const QList<Period> &periods, int lateIgnore = 5, int leaveIgnore = 0, int aheadDelay = 60,
                         int defer = 30, int overTimeMins = 360, int cardType = 0)
{
    QStringList columns{QStringLiteral("MoreShiftID"), QStringLiteral("MoreShiftName"), QStringLiteral("CardType"), QStringLiteral("LateIgnore"),
                        QStringLiteral("LeaveIgnore"), QStringLiteral("AheadAndDelay"), QStringLiteral("DeferMins"), QStringLiteral("OverTimeMins")};
    QVariantList values{id, QStringLiteral("S%1").arg(id), cardType ? cardType : int(periods.size() * 2), lateIgnore, leaveIgnore, aheadDelay,
                        defer, overTimeMins};
    // Names and values must grow in step, five per period. Columns of periods not given are left
    // out of the insert and take the table's defaults.
    for (int p = 0; p < periods.size(); ++p) {
        const int n = p + 1;
        columns << QStringLiteral("beginTime%1").arg(n) << QStringLiteral("endTime%1").arg(n) << QStringLiteral("IsOverTime%1").arg(n)
                << QStringLiteral("bSignIn%1").arg(n) << QStringLiteral("bSignOut%1").arg(n);
        values << periods[p].begin << periods[p].end << periods[p].kind << periods[p].signIn << periods[p].signOut;
    }
    // One placeholder per column: a shift of one period has 8 + 5 = 13.
    Exec(QStringLiteral("insert into MoreShift(%1) values(%2)").arg(columns.join(','), QStringList(columns.size(), "?").join(',')), values);
}

// Shift 0 stands for a rest day, and an id without a MoreShift row for a shift that cannot be
// found. A day with no schedule row falls to the fixed shift.
inline void Schedule(const QString &emp, const QDate &day, int shift)
{
    Exec(QStringLiteral("insert into MoreShiftSchcme(vEmp_ID,EmpShiftDate,MoreShiftID) values(?,?,?)"), {emp, day, shift});
}

inline void AddLeaveTypes(int count)
{
    for (int i = 1; i <= count; ++i)
        Exec(QStringLiteral("insert into RegleaveType(cRegleaveType) values(?)"), {QStringLiteral("Type %1").arg(i)});
}

// Position counts from 1 in id order, the order in which leave types map to the fRegType columns.
// Returns -1 past the last type.
inline int LeaveTypeId(int position)
{
    Recordset rs = ExecuteSql(QStringLiteral("select ID from RegleaveType order by ID"));
    for (int i = 1; !rs.Eof(); rs.MoveNext(), ++i)
        if (i == position)
            return rs.Value(0).toInt();
    return -1;
}

// Takes minute texts only, because the seconds are appended without a look at the length.
inline void Leave(const QString &begin, const QString &end, int typeId, const QString &emp = QStringLiteral("E1"))
{
    // A leave number is one entry's.
    static int number = 0;
    Exec(QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id,leave_cause) values(?,?,?,?,?,'')"),
         {QStringLiteral("QJ-%1").arg(++number), emp, At(begin + QStringLiteral(":00")), At(end + QStringLiteral(":00")), typeId});
}

// Runs the calculation for the employees on one road; false (and a warning) when one failed.
inline bool Calculate(bool runRoad, const QString &ym, const QStringList &employees, const QDate &begin, const QDate &end,
                      QStringList *unreadable = nullptr)
{
    // An employee's failure is reported and remembered but does not stop the loop, so later
    // employees are still calculated.
    QString error;
    bool ok = true;
    if (runRoad) {
        // This road is given the date range up front and loads the employees together before the
        // first one is calculated.
        AssayRunData data(begin, end);
        // As the run window does: results written a few employees at a time.
        data.SetEmployeesPerWrite(4);
        data.LoadEmployees(employees);
        AttendanceCalculation calc(data, AttendanceCalculation::LanguageLabels());
        for (const QString &e : employees)
            if (!calc.AssayWorkAttendance(ym, e, begin, end, &error)) {
                qWarning("%s", qPrintable(error));
                ok = false;
            }
        // Results may still be held when the loop ends, so without this last write they would not
        // reach the tables; its failure counts like an employee's.
        if (!data.WriteHeld(&error)) {
            qWarning("%s", qPrintable(error));
            ok = false;
        }
        if (unreadable)
            *unreadable = calc.UnreadableShifts();
    } else {
        // This road needs no range, no loading and no final write.
        AssayRowData data;
        AttendanceCalculation calc(data, AttendanceCalculation::LanguageLabels());
        for (const QString &e : employees)
            if (!calc.AssayWorkAttendance(ym, e, begin, end, &error)) {
                qWarning("%s", qPrintable(error));
                ok = false;
            }
        if (unreadable)
            *unreadable = calc.UnreadableShifts();
    }
    return ok;
}

// Every stored result, as texts: day rows, month rows and work lists, in key order.
inline QStringList Results()
{
    // The fixed order lets two runs be compared as plain lists, whatever order the employees were
    // calculated in.
    QStringList all;
    all << Rows(QStringLiteral("select * from WorkReportDay order by vEmp_id,dDate"));
    all << Rows(QStringLiteral("select * from WorkReportMonth order by vEmp_id,YM"));
    all << Rows(QStringLiteral("select * from timerecords order by emp_id,sign_time"));
    return all;
}

// Leaves swipes, shifts and leave alone, so the same input can be calculated again.
inline void ClearResults()
{
    for (const char *table : {"WorkReportDay", "WorkReportMonth", "timerecords"})
        Exec(QStringLiteral("delete from ") + QString::fromLatin1(table));
}

// One stored row's columns by lower-case name; empty when there is none.
inline QMap<QString, QString> RowOf(const QString &sql, const QVariantList &key)
{
    // Lower-case keys make the lookup independent of how an engine reports column names. A failed
    // query also gives the empty map, and rows after the first are ignored.
    QMap<QString, QString> row;
    Recordset rs = ExecuteSql(sql, key);
    if (rs.IsOpen() && !rs.Eof())
        for (int i = 0; i < rs.FieldCount(); ++i)
            row.insert(rs.FieldName(i).toLower(), rs.Text(i));
    return row;
}
inline QMap<QString, QString> DayRow(const QString &emp, const QDate &day)
{
    return RowOf(QStringLiteral("select * from WorkReportDay where vEmp_id=? and dDate=?"), {emp, day});
}
// The month key is the text passed to Calculate, without a leading zero: 2024-3.
inline QMap<QString, QString> MonthRow(const QString &emp, const QString &ym)
{
    return RowOf(QStringLiteral("select * from WorkReportMonth where vEmp_id=? and YM=?"), {emp, ym});
}

} // namespace AttendanceFixture
