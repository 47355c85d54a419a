// Where the attendance calculation reads its data and stores its results. The day rules
// (AttendanceCalculation) are one code; two roads stand behind this interface: AssayRowData runs
// one statement per lookup and write, AssayRunData reads each source once per group of
// employees and writes an employee's rows in multi-row statements. Both raise RuntimeError when a
// statement fails.
#pragma once

#include "attendance/AssayState.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVector>

struct AssayLeave {
    QDateTime begin, end;
    int typeId = 0;
};

// One row of WorkReportDay, every column as the text stored.
struct AssayDayRow {
    QString empId;
    QDate day;
    QString shiftId;
    int cardCi = 0;
    QString swipes[8]; // cRin1, cRout1, ... cRout4
    QString late, leave, overTime, absent;
    QString leaveDays[kStoredLeaveSlots];
};

// One row of WorkReportMonth.
struct AssayMonthRow {
    QString empId, yearMonth;
    int monthDay = 0, lateCe = 0, leaveCe = 0;
    QString absent, overTime;
    QString leaveDays[kStoredLeaveSlots];
    double holidayDays = 0;
};

class AssayData {
public:
    virtual ~AssayData() = default;

    // Starts one employee's all-or-nothing unit and rebuilds his work list: his swipes at doors
    // with an attendance reader and his sign cards from 00:00 of the day before `begin` to 00:00:00
    // two days after `end`, one row per instant, none taken.
    virtual void BeginEmployee(const QString &empId, const QDate &begin, const QDate &end) = 0;
    // Keeps everything stored for the employee (work list flags included).
    virtual void CommitEmployee() = 0;
    // Drops everything stored for the employee since BeginEmployee.
    virtual void AbandonEmployee() = 0;

    // The earliest (latest) swipe not yet taken strictly between the two instants, now taken;
    // a null date-time when there is none.
    virtual QDateTime TakeFirst(const QDateTime &after, const QDateTime &before) = 0;
    virtual QDateTime TakeLast(const QDateTime &after, const QDateTime &before) = 0;

    // The weekend codes; false when HolidayWeek has no row.
    virtual bool ReadHolidayWeek(qint16 *sat, qint16 *sun) = 0;
    // The employee's schedule of a day: false without a row; `shiftId` the MoreShiftID as text.
    virtual bool ReadSchedule(const QDate &day, QString *shiftId) = 0;
    // A rotating shift copied into `shift`; false when MoreShift has no such row.
    virtual bool ReadMoreShift(qint64 shiftId, AssayShift *shift) = 0;
    // The fixed shift copied into `shift`; false when shifts has no row.
    virtual bool ReadFixedShift(AssayShift *shift) = 0;
    // The first holiday covering `day` (by name, then first day); false when none does.
    virtual bool ReadHoliday(const QDate &day, QString *from, QString *to) = 0;
    // The employee's leave entries that overlap or touch the stretch, by begin, end and type.
    virtual QVector<AssayLeave> ReadLeave(const QDateTime &begin, const QDateTime &end) = 0;
    // The leave slot of a leave type: its position in ID order, 0 beyond the 19th or unknown.
    virtual int LeaveSlot(int typeId) = 0;

    virtual void SaveDay(const AssayDayRow &row) = 0;
    virtual void SaveMonth(const AssayMonthRow &row) = 0;
};

// One row of an employee's work list (timerecords).
struct WorkListRow {
    QString card;
    QDateTime time;
    int dayOrder = 1;
    int flag = 0;
};
// The work list of one employee from his controller swipes and his sign cards, each list in time
// order (controller swipes at one instant by card number): one row per instant, a controller swipe
// before a sign card at the same second, the day ordinal restarting at 1 on each new date.
QVector<WorkListRow> MergeWorkList(const QVector<WorkListRow> &swipes, const QVector<WorkListRow> &signCards);
// The stretch the work list covers for a period: from 00:00 of the day before `begin` to 00:00:00
// two days after `end`, both included.
QDateTime WorkListFrom(const QDate &begin);
QDateTime WorkListTo(const QDate &end);
// A stored date-time value (a date-time, or its text on the embedded engine).
QDateTime StoredDateTime(const QVariant &value);

// A read that must succeed: a failing statement raises RuntimeError, which ends the employee.
class Recordset;
Recordset ReadOrFail(const QString &sql, const QVariantList &values);

// The columns of the results tables, in order.
QString WorkReportDayColumns();
QString WorkReportMonthColumns();
QVariantList DayRowValues(const AssayDayRow &row);
QVariantList MonthRowValues(const AssayMonthRow &row);

// The shift rows as the calculation takes them (times as texts, the rest as 16-bit numbers).
class Recordset;
void CopyMoreShift(const Recordset &rs, AssayShift *shift);
void CopyFixedShift(const Recordset &rs, AssayShift *shift);
