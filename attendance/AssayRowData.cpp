/*
 * Answers each question of the attendance calculation with a statement of its own and keeps no
 * rows in memory between calls. BeginEmployee makes the writer, rebuilds the employee's work list
 * in timerecords and remembers his id for the lookups that follow. Taken swipes are marked in that
 * table, so a later Take depends on seeing what the writer has already written. CommitEmployee or
 * AbandonEmployee lets the writer go, and a write after that throws until the next BeginEmployee.
 */
#include "attendance/AssayRowData.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/RuntimeError.h"

AssayRowData::AssayRowData() = default;
AssayRowData::~AssayRowData() = default;

// Without a writer the exception carries the statement itself as its text, otherwise the writer's
// error.
void AssayRowData::Write(const QString &sql, const QVariantList &values)
{
    if (!m_writer || !m_writer->Run(sql, values))
        throw RuntimeError(ErrNo::UpdateFailed, m_writer ? m_writer->Error() : sql);
}

void AssayRowData::BeginEmployee(const QString &empId, const QDate &begin, const QDate &end)
{
    m_empId = empId;
    m_writer = std::make_unique<BulkWriter>();
    const QDateTime from = WorkListFrom(begin), to = WorkListTo(end);
    // The old rows go first, or a second calculation of the same period would add the list again.
    // The bounds are those of the two reads below, both ends included.
    Write(QStringLiteral("delete from timerecords where emp_id=? and sign_time>=? and sign_time<=?"), {empId, from, to});
    QVector<WorkListRow> swipes, signCards;
    // `exists` rather than a join: a door with several attendance readers still yields each swipe
    // once.
    Recordset rs = ReadOrFail(QStringLiteral("select M.cCardNo,M.dTime from MJ_MacRecord M where M.vEmp_id=? and M.dTime>=? and M.dTime<=? "
                                       "and exists(select 1 from MJ_ReadInfo R where R.cDoorId=M.cDoorId and R.isApplyWork=1) "
                                       "order by M.dTime,M.cCardNo"),
                        {empId, from, to});
    for (; !rs.Eof(); rs.MoveNext())
        swipes.append({rs.Text(0), StoredDateTime(rs.Value(1))});
    // The card number comes from Employee, so a sign card whose employee has no row there is left
    // out.
    rs = ReadOrFail(QStringLiteral("select E.vCardNo,S.sign_time from SignCard S,Employee E where S.emp_id=? and S.emp_id=E.vEmp_id "
                             "and S.sign_time>=? and S.sign_time<=? order by S.sign_time"),
              {empId, from, to});
    for (; !rs.Eof(); rs.MoveNext())
        signCards.append({rs.Text(0), StoredDateTime(rs.Value(1))});
    for (const WorkListRow &row : MergeWorkList(swipes, signCards))
        Write(QStringLiteral("insert into timerecords values(?,?,?,?,0)"), {row.card, empId, row.time, row.dayOrder});
}

void AssayRowData::CommitEmployee()
{
    // The error text is copied before the writer is released. The writer goes on failure too, so
    // an AbandonEmployee after a failed commit finds nothing to roll back.
    const bool ok = m_writer && m_writer->Commit();
    const QString error = m_writer ? m_writer->Error() : QString();
    m_writer.reset();
    if (!ok)
        throw RuntimeError(ErrNo::UpdateFailed, error);
}

void AssayRowData::AbandonEmployee()
{
    if (m_writer)
        m_writer->Rollback();
    m_writer.reset();
}

// Finds one free row and marks it, so that the same swipe is not handed out twice. With free
// swipes at 07:55 and 08:02 between 07:00 and 12:00, `latest` gives 08:02 and a second such call
// 07:55. Both bounds are exclusive.
QDateTime AssayRowData::Take(const QDateTime &after, const QDateTime &before, bool latest)
{
    Recordset rs = ReadOrFail(QStringLiteral("select sign_time from timerecords where flag=0 and emp_id=? and sign_time>? and sign_time<? "
                                       "order by sign_time%1 limit 1")
                            .arg(latest ? QStringLiteral(" desc") : QString()),
                        {m_empId, after, before});
    if (rs.Eof())
        return QDateTime();
    const QDateTime found = StoredDateTime(rs.Value(0));
    // Employee and instant are enough to name the row, as the merge keeps one row per instant.
    Write(QStringLiteral("update timerecords set flag=1 where emp_id=? and sign_time=?"), {m_empId, found});
    return found;
}

QDateTime AssayRowData::TakeFirst(const QDateTime &after, const QDateTime &before) { return Take(after, before, false); }

QDateTime AssayRowData::TakeLast(const QDateTime &after, const QDateTime &before) { return Take(after, before, true); }

bool AssayRowData::ReadHolidayWeek(qint16 *sat, qint16 *sun)
{
    Recordset rs = ReadOrFail(QStringLiteral("select iSatDay,iSunDay from HolidayWeek"), {});
    if (rs.Eof())
        return false;
    *sat = qint16(rs.Value(0).toInt());
    *sun = qint16(rs.Value(1).toInt());
    return true;
}

bool AssayRowData::ReadSchedule(const QDate &day, QString *shiftId)
{
    Recordset rs = ReadOrFail(QStringLiteral("select MoreShiftID from MoreShiftSchcme where vEmp_ID=? and EmpShiftDate=?"), {m_empId, day});
    if (rs.Eof())
        return false;
    *shiftId = rs.Text(0);
    return true;
}

bool AssayRowData::ReadMoreShift(qint64 shiftId, AssayShift *shift)
{
    Recordset rs = ReadOrFail(QStringLiteral("select * from MoreShift where MoreShiftID=?"), {shiftId});
    if (rs.Eof())
        return false;
    CopyMoreShift(rs, shift);
    return true;
}

bool AssayRowData::ReadFixedShift(AssayShift *shift)
{
    Recordset rs = ReadOrFail(QStringLiteral("select LateIgnore,LateCalHrs,cLateCalHrs,LeaveIgnore,LeaveCalHrs,cLeaveCalHrs,DeferMins,CardType,"
                                       "ahead1,beginTime1,endTime1,delay1,ahead2,beginTime2,endTime2,delay2 from shifts"),
                        {});
    if (rs.Eof())
        return false;
    CopyFixedShift(rs, shift);
    return true;
}

bool AssayRowData::ReadHoliday(const QDate &day, QString *from, QString *to)
{
    Recordset rs = ReadOrFail(QStringLiteral("select cFrom,cTo from Holiday where dBeginDate<=? and dEndDate>=? order by vName,dBeginDate"),
                        {day, day});
    if (rs.Eof())
        return false;
    *from = rs.Text(0);
    *to = rs.Text(1);
    return true;
}

QVector<AssayLeave> AssayRowData::ReadLeave(const QDateTime &begin, const QDateTime &end)
{
    // Two cases make up the overlap: the stretch begins inside the leave, or the leave begins
    // inside the stretch. For 08:00 to 12:00, leave from 07:00 to 09:00 meets the first, 11:00 to
    // 15:00 the second, and 13:00 to 14:00 neither. `begin` is bound twice for that reason.
    Recordset rs = ReadOrFail(QStringLiteral("select begin_time,end_time,type_id from Regleave where emp_id=? and "
                                       "((? between begin_time and end_time) or (begin_time between ? and ?)) "
                                       "order by begin_time,end_time,type_id"),
                        {m_empId, begin, begin, end});
    QVector<AssayLeave> leave;
    for (; !rs.Eof(); rs.MoveNext())
        leave.append({StoredDateTime(rs.Value(0)), StoredDateTime(rs.Value(1)), rs.Value(2).toInt()});
    return leave;
}

int AssayRowData::LeaveSlot(int typeId)
{
    Recordset rs = ReadOrFail(QStringLiteral("select ID from RegleaveType order by ID"), {});
    // The slot is the position, not the ID: with IDs 2, 5 and 9, type 5 has slot 2.
    for (int slot = 1; !rs.Eof() && slot <= kStoredLeaveSlots; rs.MoveNext(), ++slot)
        if (rs.Value(0).toInt() == typeId)
            return slot;
    return 0;
}

// Relies on the column list and the values having the same order, with the two key columns in
// front.
void AssayRowData::Upsert(const QString &table, const QString &columnList, const QVariantList &values)
{
    // The first two columns are the row's key: an existing row is changed in place.
    const QStringList columns = columnList.split(QLatin1Char(','));
    const QVariantList key = values.mid(0, 2);
    Recordset rs = ReadOrFail(QStringLiteral("select %1 from %2 where %1=? and %3=?").arg(columns[0], table, columns[1]), key);
    if (rs.Eof()) {
        Write(QStringLiteral("insert into %1(%2) values(%3)").arg(table, columnList, QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
              values);
        return;
    }
    QStringList sets;
    for (int i = 2; i < columns.size(); ++i)
        sets << columns[i] + QStringLiteral("=?");
    // The values follow the question marks: the changed columns first, the key last. For columns
    // a,b,c,d the text is "set c=?,d=? where a=? and b=?", bound to c, d, a, b.
    Write(QStringLiteral("update %1 set %2 where %3=? and %4=?").arg(table, sets.join(QLatin1Char(',')), columns[0], columns[1]), values.mid(2) + key);
}

// The key is employee and day here, employee and month in SaveMonth.
void AssayRowData::SaveDay(const AssayDayRow &row) { Upsert(QStringLiteral("WorkReportDay"), WorkReportDayColumns(), DayRowValues(row)); }

void AssayRowData::SaveMonth(const AssayMonthRow &row) { Upsert(QStringLiteral("WorkReportMonth"), WorkReportMonthColumns(), MonthRowValues(row)); }
