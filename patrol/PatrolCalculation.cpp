/*
 * Rebuilds one guard's patrol results for a period and his totals of the month. AssayPatrolMonth
 * is the entry: it reads the tolerance and the window, lets AssayPatrolDetail build the rows in
 * m_rows, adds up the counts and writes everything through one BulkWriter. The detail step only
 * reads the database and depends on m_first, m_tolerance and m_window being set before it. The
 * run's month, guard and dates are also put in the global gAssayRunParams.
 */
#include "patrol/PatrolCalculation.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/LangText.h"
#include "core/TextRules.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QVector>
#include <algorithm>

namespace {

// The route a guard walks on a day and when he starts. Route 0 stands for a rest day.
struct Task {
    int route = 0;
    QDateTime start;
};

struct Stop {
    QString mac;
    int reader = 0;
    int minutes = 0; // after the stop before, or after the task's start for the first
};

// A granted swipe of the guard's current card; used once it has been credited.
struct Swipe {
    QDateTime time;
    QString door;
    bool used = false;
};

// Takes a date that arrives either as a QDateTime or as text. A null gives an invalid QDateTime,
// which the callers test with isValid.
QDateTime ToDateTime(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return TextToDateTime(v.toString());
}

// The bar keeps the two parts apart: controller 1 with reader 12 gives "1|12", controller 11 with
// reader 2 gives "11|2". The trim lets ids padded with blanks in one table match the other.
QString ReaderKey(const QString &mac, int reader) { return mac.trimmed() + QLatin1Char('|') + QString::number(reader); }

// Returns false in every case, so that a caller can set the reason and leave in one statement;
// `error` may be null.
bool Failed(const QString &what, QString *error)
{
    if (error)
        *error = what;
    return false;
}

// Everything one guard's rebuild reads, read once.
struct GuardData {
    // Sorted by day, because the walk over the days starts at firstKey.
    QMap<QDate, Task> dayTasks; // the earliest task of each day
    QHash<int, QVector<Stop>> routes;
    QHash<QString, QStringList> readerDoors; // controller|reader -> its doors
    QVector<Swipe> swipes;                     // ordered by time
    QSet<QDateTime> keptSignTimes;             // sign times of the guard's rows outside the rebuild
};

} // namespace

bool PatrolCalculation::AssayPatrolMonth(const QString &month, const QString &empId, const QDate &first,
                                         const QDate &last, QString *error)
{
    gAssayRunParams.RunYearMonth = month;
    gAssayRunParams.RunEmpId = empId;
    gAssayRunParams.CurDate = first;
    gAssayRunParams.LastDate = last;
    gAssayRunParams.MonthDays = 0;
    std::fill(std::begin(m_monthCounts), std::end(m_monthCounts), 0);

    // The month comes as "2024-3" and becomes "2024-3-1" for parsing; m_monthKey then holds
    // "2024-03", the form the YMD texts begin with.
    const QDate monthFirst = TextToDate(month.trimmed() + QStringLiteral("-1"));
    if (!monthFirst.isValid() || !first.isValid() || !last.isValid() || first > last)
        return Failed(QStringLiteral("No month or period to calculate: %1 %2 %3").arg(month, DateToText(first), DateToText(last)), error);
    m_first = first;
    m_monthKey = monthFirst.toString(QStringLiteral("yyyy-MM"));

    // The two parameters, in whole minutes; a missing row counts as 0.
    m_tolerance = m_window = 0;
    Recordset params = ExecuteSql(QStringLiteral("select cId,cParam from PatrolSetting"), QVariantList(), true);
    if (!params.IsOpen())
        return Failed(QStringLiteral("The patrol parameters could not be read."), error);
    for (; !params.Eof(); params.MoveNext()) {
        const int id = int(RoundHalfEven(Val(params.Text(0))));
        const int value = int(RoundHalfEven(params.Value(1).toDouble()));
        if (id == 1)
            m_tolerance = value;
        else if (id == 2)
            m_window = value;
    }

    // min() over no rows still returns one row, holding null, so a guard without tasks is found by
    // the invalid date and not by Eof alone.
    Recordset earliest = ExecuteSql(QStringLiteral("select min(dDateTime) from PatrolTask where vEmp_Id=?"), {empId}, true);
    const QDateTime firstTask = earliest.IsOpen() && !earliest.Eof() ? ToDateTime(earliest.Value(0)) : QDateTime();
    if (!firstTask.isValid())
        return Failed(QStringLiteral("The guard %1 has no patrol task.").arg(empId), error);
    const QDateTime periodStart(first, QTime(0, 0));
    // When the first task lies inside the period, swipes count from one window before it: a first
    // task on 10 March at 08:00 with a window of 15 minutes loads from 07:45.
    const QDateTime loadStart = firstTask <= periodStart ? periodStart : firstTask.addSecs(-60LL * m_window);

    // Nothing has been deleted up to here, so a failure in the detail step leaves the earlier
    // results untouched.
    if (!AssayPatrolDetail(empId, loadStart, last, error))
        return false;

    // The month's counts: the rows kept outside the rebuilt days plus the rows just built.
    Recordset kept = ExecuteSql(QStringLiteral("select iResultType,count(*) from PatrolReportDetail where vEmp_Id=? and "
                                               "substr(YMD,1,7)=? and (YMD<? or YMD>?) group by iResultType"),
                                {empId, m_monthKey, DateToText(first), DateToText(last)}, true);
    if (!kept.IsOpen())
        return Failed(QStringLiteral("The guard's results of the month could not be counted."), error);
    for (; !kept.Eof(); kept.MoveNext()) {
        // Rest rows, type 4, have no total in the month row and no slot in m_monthCounts, hence
        // the limit below 4.
        const int type = kept.Value(0).toInt();
        if (type >= 0 && type < 4)
            m_monthCounts[type] += kept.Value(1).toInt();
    }
    // The period may reach into another month: with 28 February to 3 March calculated for
    // "2024-03", only the March rows are counted. The query above leaves out the period's days, so
    // no row counts twice.
    for (const PatrolCalculation::DetailRow &row : std::as_const(m_rows))
        if (row.type >= 0 && row.type < 4 && row.ymd.startsWith(m_monthKey))
            ++m_monthCounts[row.type];

    QString firstOfMonth = DateToText(monthFirst);
    gAssayRunParams.MonthDays = qint16(DaysToMonthEnd(firstOfMonth));

    // The guard's rebuilt days and his month row: all of it, or nothing.
    BulkWriter writer;
    writer.Run(QStringLiteral("delete from PatrolReportDetail where vEmp_Id=? and YMD>=? and YMD<=?"),
               {empId, DateToText(first), DateToText(last)});
    // Indexed by the result type, so the order must follow the PatrolResult values 0 to 4.
    const QString memo[5] = {LangText(QStringLiteral("mdlAassay"), QStringLiteral("Normal")),
                             LangText(QStringLiteral("mdlAassay"), QStringLiteral("Leave")),
                             LangText(QStringLiteral("mdlAassay"), QStringLiteral("Late")),
                             LangText(QStringLiteral("mdlAassay"), QStringLiteral("MissInspect")),
                             LangText(QStringLiteral("mdlAassay"), QStringLiteral("Rest"))};
    const QString insert = QStringLiteral("insert into PatrolReportDetail(vEmp_Id,YMD,cPatrolId,dPatrolTime,cMacId,cReaderId,"
                                          "dPatrolSignTime,vMemo,iResultType) values(?,?,?,?,?,?,?,?,?)");
    for (const PatrolCalculation::DetailRow &row : std::as_const(m_rows)) {
        if (!writer.Ok())
            break;
        // Invalid times are stored as null: a rest row has neither time, a missed stop has no sign
        // time. The later search for sign times already used relies on that null.
        writer.Insert(insert, {empId, row.ymd, row.route, row.expected.isValid() ? QVariant(row.expected) : QVariant(),
                               row.mac, row.reader, row.signTime.isValid() ? QVariant(row.signTime) : QVariant(),
                               memo[row.type], row.type});
    }
    // YM holds the month as the caller wrote it, not m_monthKey. A month passed once as "2024-3"
    // and once as "2024-03" would get two rows.
    writer.Run(QStringLiteral("delete from PatrolReportMonth where vEmp_Id=? and YM=?"), {empId, month});
    writer.Run(QStringLiteral("insert into PatrolReportMonth(vEmp_Id,YM,iMonthDay,iNormalTotal,iLeaveTotal,iLateTotal,iAbsentTotal) "
                              "values(?,?,?,?,?,?,?)"),
               {empId, month, int(gAssayRunParams.MonthDays), m_monthCounts[PatrolResult::Normal],
                m_monthCounts[PatrolResult::Early], m_monthCounts[PatrolResult::Late], m_monthCounts[PatrolResult::Missed]});
    if (!writer.Commit())
        return Failed(writer.Error(), error);
    return true;
}

bool PatrolCalculation::AssayPatrolDetail(const QString &empId, const QDateTime &loadStart, const QDate &last,
                                          QString *error)
{
    // Rows and counts start afresh on each call, so one object can calculate guard after guard.
    m_rows.clear();
    std::fill(std::begin(m_written), std::end(m_written), 0);
    // Without a period start from AssayPatrolMonth, the day of loadStart serves as the first day.
    const QDate first = m_first.isValid() ? m_first : loadStart.date();
    const QDateTime loadEnd(last.addDays(1), QTime(0, 0));
    GuardData g;

    Recordset tasks = ExecuteSql(QStringLiteral("select vRouteId,dDateTime from PatrolTask where vEmp_Id=? order by dDateTime,cId"),
                                 {empId}, true);
    if (!tasks.IsOpen())
        return Failed(QStringLiteral("The guard's tasks could not be read."), error);
    for (; !tasks.Eof(); tasks.MoveNext()) {
        const QDateTime start = ToDateTime(tasks.Value(1));
        // Tasks come ordered by time and then cId, so the first one seen for a day wins: of tasks
        // at 08:00 and 20:00 only the one at 08:00 is walked.
        if (start.isValid() && !g.dayTasks.contains(start.date()))
            g.dayTasks.insert(start.date(), {tasks.Value(0).toInt(), start});
    }
    // Success without rows. The walk below needs at least one day, since firstKey must not be
    // called on an empty map.
    if (g.dayTasks.isEmpty())
        return true;

    // The order by cId matters: each interval is added to the stop before, so another order would
    // shift the expected times.
    Recordset stops = ExecuteSql(QStringLiteral("select cRouteId,cMacId,cReaderId,cInterval from PatrolRouteDetail where cRouteId in "
                                                "(select vRouteId from PatrolTask where vEmp_Id=?) order by cRouteId,cId"),
                                 {empId}, true);
    Recordset readers = ExecuteSql(QStringLiteral("select cMacId,cReadId,cDoorId from MJ_ReadInfo"), QVariantList(), true);
    // The guard's current card: a swipe of a card he no longer holds does not count. Only swipes
    // at the doors of his routes' checkpoints can be credited, so only those are read.
    Recordset swipes = ExecuteSql(QStringLiteral("select M.dTime,M.cDoorId from MJ_MacRecord as M,Employee as E where "
                                                 "M.vEmp_id=? and E.vEmp_id=M.vEmp_id and E.vCardNoH=M.cCardNo and "
                                                 "M.vStatusType=1 and M.dTime>=? and M.dTime<=? and M.cDoorId in "
                                                 "(select R.cDoorId from MJ_ReadInfo as R,PatrolRouteDetail as PRD where "
                                                 "trim(R.cMacId)=trim(PRD.cMacId) and R.cReadId=PRD.cReaderId and PRD.cRouteId in "
                                                 "(select vRouteId from PatrolTask where vEmp_Id=?)) order by M.dTime"),
                                  {empId, loadStart, loadEnd, empId}, true);
    // Sign times already credited on days that stay. Without them a swipe near the edge of the
    // period could count for a kept day and again for a rebuilt one.
    Recordset signed_ = ExecuteSql(QStringLiteral("select dPatrolSignTime from PatrolReportDetail where vEmp_Id=? and "
                                                  "dPatrolSignTime is not null and (YMD<? or YMD>?)"),
                                   {empId, DateToText(first), DateToText(last)}, true);
    if (!stops.IsOpen() || !readers.IsOpen() || !swipes.IsOpen() || !signed_.IsOpen())
        return Failed(QStringLiteral("The guard's routes, readers or swipes could not be read."), error);
    for (; !stops.Eof(); stops.MoveNext())
        g.routes[stops.Value(0).toInt()].append(
            {stops.Text(1).trimmed(), stops.Value(2).toInt(), int(RoundHalfEven(stops.Value(3).toDouble()))});
    // A reader can have several rows here; a swipe at any of its doors then counts for the stop.
    for (; !readers.Eof(); readers.MoveNext())
        g.readerDoors[ReaderKey(readers.Text(0), readers.Value(1).toInt())].append(readers.Text(2));
    for (; !swipes.Eof(); swipes.MoveNext())
        g.swipes.append({ToDateTime(swipes.Value(0)), swipes.Text(1), false});
    for (; !signed_.Eof(); signed_.MoveNext())
        g.keptSignTimes.insert(ToDateTime(signed_.Value(0)));

    // Finds the first swipe at or after `t` by binary search. This needs the swipes in the time
    // order the query gave; marking them used doesn't disturb it.
    auto lowerBound = [&g](const QDateTime &t) {
        return std::lower_bound(g.swipes.begin(), g.swipes.end(), t,
                                [](const Swipe &s, const QDateTime &v) { return s.time < v; });
    };
    // Every swipe of an instant goes once that instant has been looked at.
    auto consume = [&](const QDateTime &t) {
        for (auto it = lowerBound(t); it != g.swipes.end() && it->time == t; ++it)
            it->used = true;
    };
    // Every row goes through here, which keeps m_written in step with m_rows, rest rows included.
    auto add = [this](PatrolCalculation::DetailRow row) {
        ++m_written[row.type];
        m_rows.append(std::move(row));
    };
    auto restRow = [&](const QDate &day) {
        PatrolCalculation::DetailRow row;
        row.ymd = DateToText(day);
        row.type = PatrolResult::Rest;
        add(row);
    };
    // A task day: each stop is expected its minutes after the one before and credited with the
    // earliest unused swipe at its reader's door inside the window.
    auto evaluate = [&](const QDate &day, const Task &task) {
        if (task.route == 0) {
            restRow(day);
            return;
        }
        // Expected times build on each other and not on the swipes: a start at 08:00 with
        // intervals of 10 and 15 minutes expects 08:10 and 08:25, even when the first swipe came
        // at 08:12.
        QDateTime t = task.start;
        // A route without stops gives an empty list, and the day then gets no row.
        for (const Stop &stop : g.routes.value(task.route)) {
            t = t.addSecs(60LL * stop.minutes);
            PatrolCalculation::DetailRow row{DateToText(day), task.route, t, {}, stop.mac, stop.reader, PatrolResult::Missed};
            const QStringList doors = g.readerDoors.value(ReaderKey(stop.mac, stop.reader));
            // The window decides which swipes can count, the tolerance how they are rated. With
            // 08:10 expected, a window of 20 and a tolerance of 5, swipes from 07:50 to 08:30
            // count: 08:04 is Early, 08:05 to 08:15 Normal, 08:16 Late.
            const QDateTime from = t.addSecs(-60LL * m_window), to = t.addSecs(60LL * m_window);
            for (auto it = lowerBound(from); it != g.swipes.end() && it->time <= to; ++it) {
                if (it->used || !doors.contains(it->door))
                    continue;
                const QDateTime sign = it->time;
                consume(sign);
                // A swipe already credited on a kept day is used up without credit, and the search
                // ends there: the stop stays Missed.
                if (!g.keptSignTimes.contains(sign)) {
                    row.signTime = sign;
                    row.type = sign < t.addSecs(-60LL * m_tolerance) ? PatrolResult::Early
                               : sign > t.addSecs(60LL * m_tolerance) ? PatrolResult::Late
                                                                      : PatrolResult::Normal;
                }
                break;
            }
            add(row);
        }
    };
    // A day without a task repeats the last task's route a day later, every stop missed.
    auto repeat = [&](const QDate &day, const Task &task) {
        if (task.route == 0) {
            restRow(day);
            return;
        }
        QDateTime t = task.start;
        for (const Stop &stop : g.routes.value(task.route)) {
            t = t.addSecs(60LL * stop.minutes);
            add({DateToText(day), task.route, t, {}, stop.mac, stop.reader, PatrolResult::Missed});
        }
    };

    // The walk starts at the guard's earliest task, not at the period's first day, so that a task
    // given before the period still carries its route into it. Days before that task get no rows.
    Task remembered;
    for (QDate day = g.dayTasks.firstKey(); day <= last; day = day.addDays(1)) {
        const auto found = g.dayTasks.constFind(day);
        if (found != g.dayTasks.constEnd()) {
            remembered = found.value();
            if (day >= first)
                evaluate(day, remembered);
            continue;
        }
        // Moves on for days before the period too. With a task on 1 March at 08:00 and a period
        // from 3 March, the start passes 2 March without a row and stands at 3 March, 08:00, when
        // rows begin.
        remembered.start = remembered.start.addDays(1);
        if (day >= first)
            repeat(day, remembered);
    }
    return true;
}

// ANALYZE changes no rows, and its outcome isn't checked: the results are already stored when this
// runs.
void PatrolCalculation::RefreshReportStatistics()
{
    if (CurrentEngine() == DbEngine::PostgreSQL)
        ExecuteSql(QStringLiteral("analyze PatrolReportDetail,PatrolReportMonth,PatrolRoute,PatrolMan,Employee,MJ_ReadInfo,MJ_DoorInfo"),
                   true);
}
