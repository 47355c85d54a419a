/*
 * Serves the attendance calculation from memory and writes its results in groups. The constructor
 * reads what the whole run shares, LoadEmployees the rows of a group, and BeginEmployee picks one
 * employee out of that group, so without a load he has no swipes, schedule or leave. Takes and
 * saves then change only memory until CommitEmployee moves the work list and rows to the held
 * results. These are written when enough employees are held, when a held employee is committed
 * again, by WriteHeld, or by the destructor.
 */
#include "attendance/AssayRunData.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/KeptStatements.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <functional>

namespace {

// Every row of a large read, each handed over as it comes, on a statement of its own.
void ReadEach(const QString &sql, const QVariantList &values, const std::function<void(const QSqlQuery &)> &row)
{
    QSqlDatabase db = SharedDb();
    QString error;
    // The leading :: reaches the function of the same name outside this namespace; this one turns
    // its failure into a RuntimeError.
    if (!::ReadEach(db, sql, values, row, &error))
        throw RuntimeError(ErrNo::ObjectClosed, error);
}

// Marks(3) gives "?,?,?". A count of 0 gives an empty list, which is why LoadEmployees returns
// early without employees.
QString Marks(int count) { return QStringList(count, QStringLiteral("?")).join(QLatin1Char(',')); }

QVariantList Values(const QStringList &texts)
{
    QVariantList values;
    for (const QString &t : texts)
        values << t;
    return values;
}
} // namespace

AssayRunData::AssayRunData(const QDate &begin, const QDate &end) : m_begin(begin), m_end(end)
{
    Recordset rs = ReadOrFail(QStringLiteral("select iSatDay,iSunDay from HolidayWeek"), {});
    if (!rs.Eof()) {
        m_hasWeek = true;
        m_sat = qint16(rs.Value(0).toInt());
        m_sun = qint16(rs.Value(1).toInt());
    }
    rs = ReadOrFail(QStringLiteral("select LateIgnore,LateCalHrs,cLateCalHrs,LeaveIgnore,LeaveCalHrs,cLeaveCalHrs,DeferMins,CardType,"
                             "ahead1,beginTime1,endTime1,delay1,ahead2,beginTime2,endTime2,delay2 from shifts"),
              {});
    if (!rs.Eof()) {
        m_hasFixed = true;
        CopyFixedShift(rs, &m_fixed);
    }
    rs = ReadOrFail(QStringLiteral("select * from MoreShift"), {});
    for (; !rs.Eof(); rs.MoveNext()) {
        AssayShift shift;
        CopyMoreShift(rs, &shift);
        m_moreShifts.insert(rs.Value(QStringLiteral("MoreShiftID")).toLongLong(), shift);
    }
    // Keeps the holidays that touch the period: for 1 to 31 May, one from 30 April to 2 May begins
    // by the 31st and ends on or after the 1st. ReadHoliday can therefore answer only for days of
    // the period. The order matters too, as it takes the first match.
    ReadEach(QStringLiteral("select dBeginDate,dEndDate,cFrom,cTo from Holiday where dBeginDate<=? and dEndDate>=? order by vName,dBeginDate"),
             {end, begin}, [this](const QSqlQuery &q) {
                 m_holidays.append({StoredDateTime(q.value(0)).date(), StoredDateTime(q.value(1)).date(), ValueToText(q.value(2)),
                                    ValueToText(q.value(3))});
             });
    int slot = 0;
    ReadEach(QStringLiteral("select ID from RegleaveType order by ID"), {}, [this, &slot](const QSqlQuery &q) {
        // Types beyond the last slot are counted but not stored, so LeaveSlot gives 0 for them.
        if (++slot <= kStoredLeaveSlots)
            m_slots.insert(q.value(0).toInt(), slot);
    });
}

AssayRunData::~AssayRunData()
{
    // Results held and not yet written are written now, never dropped unseen.
    QString error;
    // A destructor must not throw, so a failure ends in the log here. A caller who has to know of
    // it calls WriteHeld beforehand.
    if (!WriteHeld(&error))
        qWarning("%s", qPrintable(error));
}

void AssayRunData::LoadEmployees(const QStringList &employees)
{
    // Replaces the group loaded before. Held results are copies of their own, so they may still be
    // waiting when the next group is loaded.
    m_employees.clear();
    if (employees.isEmpty())
        return;
    const QDateTime from = WorkListFrom(m_begin), to = WorkListTo(m_end);
    const QString in = Marks(employees.size());
    const QVariantList ids = Values(employees);
    // Each employee gets an entry, even one for whom no row is found.
    for (const QString &e : employees)
        m_employees.insert(e, Employee());
    // Looks the employee up with find, since operator[] would create an entry for an id outside
    // the group.
    const auto add = [this](const QString &empId, const std::function<void(Employee &)> &change) {
        auto it = m_employees.find(empId);
        if (it != m_employees.end())
            change(*it);
    };
    // The rows are appended as they arrive, so this order gives each employee's swipes in time
    // order, as MergeWorkList requires.
    ReadEach(QStringLiteral("select M.vEmp_id,M.cCardNo,M.dTime from MJ_MacRecord M where M.vEmp_id in (%1) and M.dTime>=? and M.dTime<=? "
                            "and exists(select 1 from MJ_ReadInfo R where R.cDoorId=M.cDoorId and R.isApplyWork=1) "
                            "order by M.vEmp_id,M.dTime,M.cCardNo")
                 .arg(in),
             ids + QVariantList{from, to}, [&](const QSqlQuery &q) {
                 add(ValueToText(q.value(0)), [&](Employee &e) { e.swipes.append({ValueToText(q.value(1)), StoredDateTime(q.value(2))}); });
             });
    ReadEach(QStringLiteral("select S.emp_id,E.vCardNo,S.sign_time from SignCard S,Employee E where S.emp_id in (%1) and S.emp_id=E.vEmp_id "
                            "and S.sign_time>=? and S.sign_time<=? order by S.emp_id,S.sign_time")
                 .arg(in),
             ids + QVariantList{from, to}, [&](const QSqlQuery &q) {
                 add(ValueToText(q.value(0)), [&](Employee &e) { e.signCards.append({ValueToText(q.value(1)), StoredDateTime(q.value(2))}); });
             });
    ReadEach(QStringLiteral("select vEmp_ID,EmpShiftDate,MoreShiftID from MoreShiftSchcme where vEmp_ID in (%1) and EmpShiftDate>=? and EmpShiftDate<=?")
                 .arg(in),
             ids + QVariantList{m_begin, m_end}, [&](const QSqlQuery &q) {
                 add(ValueToText(q.value(0)), [&](Employee &e) { e.schedule.insert(StoredDateTime(q.value(1)).date(), ValueToText(q.value(2))); });
             });
    // Leave reaching into the days a period can cover (a night period ends on the next day).
    ReadEach(QStringLiteral("select emp_id,begin_time,end_time,type_id from Regleave where emp_id in (%1) and begin_time<=? and end_time>=? "
                            "order by emp_id,begin_time,end_time,type_id")
                 .arg(in),
             ids + QVariantList{m_end.addDays(3).startOfDay(), m_begin.startOfDay()}, [&](const QSqlQuery &q) {
                 add(ValueToText(q.value(0)), [&](Employee &e) {
                     e.leave.append({StoredDateTime(q.value(1)), StoredDateTime(q.value(2)), q.value(3).toInt()});
                 });
             });
}

// The dates go unused: the stretch was fixed by the constructor's period when the group was
// loaded. Nothing is written to the database here.
void AssayRunData::BeginEmployee(const QString &empId, const QDate &, const QDate &)
{
    m_empId = empId;
    m_current = m_employees.value(empId);
    // Merged afresh with every flag at 0. The loaded rows stay untouched, so the same employee can
    // be begun again with no swipe taken.
    m_workList = MergeWorkList(m_current.swipes, m_current.signCards);
    m_days.clear();
    m_monthRow.reset();
}

void AssayRunData::CommitEmployee()
{
    // One employee's results are held once only: a second run of him writes the first.
    for (const Results &held : std::as_const(m_held))
        if (held.empId == m_empId) {
            // Write does all its deletes before its inserts, so two results of one employee in the
            // same group would both be inserted. The break is needed because this call empties the
            // list the loop is walking.
            WriteHeldOrThrow();
            break;
        }
    // The month row is copied into a shared pointer because Results must be copyable, which a
    // unique_ptr member would prevent.
    Results results{m_empId, m_workList, m_days, m_monthRow ? std::make_shared<AssayMonthRow>(*m_monthRow) : nullptr};
    m_held.append(std::move(results));
    m_days.clear();
    m_monthRow.reset();
    // With 30 employees per write, the 30th commit writes all 30. An error raised here may
    // therefore belong to an employee committed earlier.
    if (m_held.size() >= m_perWrite)
        WriteHeldOrThrow();
}

bool AssayRunData::WriteHeld(QString *error)
{
    try {
        WriteHeldOrThrow();
        return true;
    } catch (const RuntimeError &e) {
        if (error)
            *error = e.description;
        return false;
    }
}

void AssayRunData::WriteHeldOrThrow()
{
    if (m_held.isEmpty())
        return;
    QString error;
    if (Write(m_held, &error)) {
        m_held.clear();
        return;
    }
    // Each employee is all or nothing: those before the failing one keep theirs.
    bool failed = m_held.size() == 1;
    // A single held employee is not tried again, as that would repeat the same write. With A, B
    // and C held and B failing, A is stored, B and C are dropped, and B's error is thrown. If each
    // one succeeds alone, nothing is thrown although the group write failed.
    if (!failed) {
        for (const Results &one : std::as_const(m_held))
            if (!Write({one}, &error)) {
                failed = true;
                break;
            }
    }
    // Emptied on failure as well, so that neither the next commit nor the destructor tries the
    // dropped results again.
    m_held.clear();
    if (failed)
        throw RuntimeError(ErrNo::UpdateFailed, error);
}

// Writes the given results through one BulkWriter: first the deletes for all employees, then the
// inserts. Each employee may appear once in `results`.
bool AssayRunData::Write(const QVector<Results> &results, QString *error) const
{
    constexpr int kPerStatement = 200; // employees named in one delete
    BulkWriter writer;
    const QDateTime from = WorkListFrom(m_begin), to = WorkListTo(m_end);
    // Both ends count: from the 1st to the 31st daysTo gives 30, so the period has 31 days.
    const qint64 days = m_begin.daysTo(m_end) + 1;
    // The days stored replace theirs; a day that got no row keeps what it held.
    QStringList everyone, allDays;
    QMap<QString, QStringList> byMonth;
    for (const Results &r : results) {
        everyone << r.empId;
        // A full set of rows lets one range delete serve many employees. With 30 rows for 31 days
        // the deletes go day by day instead, because a range delete would also remove the stored
        // row of the missing day.
        if (r.days.size() == days) {
            allDays << r.empId;
        } else {
            for (const AssayDayRow &row : r.days)
                writer.Run(QStringLiteral("delete from WorkReportDay where vEmp_id=? and dDate=?"), {r.empId, row.day});
        }
        if (r.monthRow)
            byMonth[r.monthRow->yearMonth] << r.empId;
    }
    // 450 employees make three deletes, of 200, 200 and 50; mid() stops at the end of the list.
    for (int i = 0; i < everyone.size(); i += kPerStatement) {
        const QStringList part = everyone.mid(i, kPerStatement);
        writer.Run(QStringLiteral("delete from timerecords where emp_id in (%1) and sign_time>=? and sign_time<=?").arg(Marks(int(part.size()))),
                   Values(part) + QVariantList{from, to});
    }
    for (int i = 0; i < allDays.size(); i += kPerStatement) {
        const QStringList part = allDays.mid(i, kPerStatement);
        writer.Run(QStringLiteral("delete from WorkReportDay where vEmp_id in (%1) and dDate>=? and dDate<=?").arg(Marks(int(part.size()))),
                   Values(part) + QVariantList{m_begin, m_end});
    }
    // Grouped by month because each delete names a single YM, bound ahead of the employee ids.
    for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it) {
        for (int i = 0; i < it->size(); i += kPerStatement) {
            const QStringList part = it->mid(i, kPerStatement);
            writer.Run(QStringLiteral("delete from WorkReportMonth where YM=? and vEmp_id in (%1)").arg(Marks(int(part.size()))),
                       QVariantList{it.key()} + Values(part));
        }
    }
    // The flags go in with the rows, so swipes taken in memory are stored as taken without an
    // update for each.
    for (const Results &r : results)
        for (const WorkListRow &row : r.workList)
            writer.Insert(QStringLiteral("insert into timerecords values(?,?,?,?,?)"), {row.card, r.empId, row.time, row.dayOrder, row.flag});
    // 17 is the number of fixed columns in WorkReportDayColumns.
    const QString dayInsert = QStringLiteral("insert into WorkReportDay(%1) values(%2)").arg(WorkReportDayColumns(), Marks(17 + kStoredLeaveSlots));
    for (const Results &r : results)
        for (const AssayDayRow &row : r.days)
            writer.Insert(dayInsert, DayRowValues(row));
    // Seven fixed columns, the leave slots, and one more for the holiday days.
    const QString monthInsert =
        QStringLiteral("insert into WorkReportMonth(%1) values(%2)").arg(WorkReportMonthColumns(), Marks(7 + kStoredLeaveSlots + 1));
    for (const Results &r : results)
        if (r.monthRow)
            writer.Insert(monthInsert, MonthRowValues(*r.monthRow));
    if (writer.Commit())
        return true;
    *error = writer.Error();
    return false;
}

// There is nothing to roll back, as this employee's rows have not left memory. Results held for
// earlier employees stay held, and the work list is replaced at the next BeginEmployee.
void AssayRunData::AbandonEmployee()
{
    m_days.clear();
    m_monthRow.reset();
}

// The list is in time order, so the first free row inside the bounds is the earliest; TakeLast
// walks it backwards for the latest. The flag is set in the list itself, which CommitEmployee
// later hands on.
QDateTime AssayRunData::TakeFirst(const QDateTime &after, const QDateTime &before)
{
    for (WorkListRow &row : m_workList) {
        if (row.flag == 0 && row.time > after && row.time < before) {
            row.flag = 1;
            return row.time;
        }
    }
    return QDateTime();
}

QDateTime AssayRunData::TakeLast(const QDateTime &after, const QDateTime &before)
{
    for (auto it = m_workList.rbegin(); it != m_workList.rend(); ++it) {
        if (it->flag == 0 && it->time > after && it->time < before) {
            it->flag = 1;
            return it->time;
        }
    }
    return QDateTime();
}

bool AssayRunData::ReadHolidayWeek(qint16 *sat, qint16 *sun)
{
    if (!m_hasWeek)
        return false;
    *sat = m_sat;
    *sun = m_sun;
    return true;
}

bool AssayRunData::ReadSchedule(const QDate &day, QString *shiftId)
{
    const auto it = m_current.schedule.constFind(day);
    if (it == m_current.schedule.constEnd())
        return false;
    *shiftId = *it;
    return true;
}

bool AssayRunData::ReadMoreShift(qint64 shiftId, AssayShift *shift)
{
    const auto it = m_moreShifts.constFind(shiftId);
    if (it == m_moreShifts.constEnd())
        return false;
    // The assignment below replaces the whole struct, so the caller's weekend codes and weekday
    // are set aside and put back. They belong to the day being calculated, not to the stored
    // shift.
    const qint16 sat = shift->iSatDay, sun = shift->iSunDay, weekday = shift->Weekday;
    *shift = *it;
    shift->iSatDay = sat;
    shift->iSunDay = sun;
    shift->Weekday = weekday;
    return true;
}

bool AssayRunData::ReadFixedShift(AssayShift *shift)
{
    if (!m_hasFixed)
        return false;
    // The caller's three values are kept here as in ReadMoreShift.
    const qint16 sat = shift->iSatDay, sun = shift->iSunDay, weekday = shift->Weekday;
    *shift = m_fixed;
    shift->iSatDay = sat;
    shift->iSunDay = sun;
    shift->Weekday = weekday;
    return true;
}

bool AssayRunData::ReadHoliday(const QDate &day, QString *from, QString *to)
{
    for (const Holiday &h : m_holidays) {
        if (h.first <= day && h.last >= day) {
            *from = h.from;
            *to = h.to;
            return true;
        }
    }
    return false;
}

QVector<AssayLeave> AssayRunData::ReadLeave(const QDateTime &begin, const QDateTime &end)
{
    QVector<AssayLeave> found;
    // The same test as the statement in AssayRowData::ReadLeave, ends included; a change to one
    // must be made in both. The loaded order is kept, so the result comes by begin, end and type.
    for (const AssayLeave &l : m_current.leave)
        if ((begin >= l.begin && begin <= l.end) || (l.begin >= begin && l.begin <= end))
            found << l;
    return found;
}

int AssayRunData::LeaveSlot(int typeId) { return m_slots.value(typeId, 0); }

// Appends without looking for an earlier row of the same day, so it expects one call per day;
// Write compares the number of rows with the number of days.
void AssayRunData::SaveDay(const AssayDayRow &row) { m_days << row; }

// A second call for the same employee replaces the first row.
void AssayRunData::SaveMonth(const AssayMonthRow &row) { m_monthRow = std::make_unique<AssayMonthRow>(row); }
