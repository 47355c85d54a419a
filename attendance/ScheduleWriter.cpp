/*
 * Repeats a shift rule's day cycle over a date range and stores the result per employee.
 * ReadShiftRule loads the rule into a map from day number to shift, and WriteSchedules walks the
 * dates, deletes what a rule day replaces and queues the new rows. One BulkWriter carries all the
 * writes and is committed only at the end, so an earlier failure returns without a commit.
 */
#include "attendance/ScheduleWriter.h"

#include "core/BulkWriter.h"
#include "core/Database.h"

namespace {
// Rows per insert statement: few round trips to the server, one prepared text for full chunks.
constexpr int kChunk = 200;

QString InsertText(int rows)
{
    QStringList marks;
    for (int i = 0; i < rows; ++i)
        marks << QStringLiteral("(?,?,?)");
    return QStringLiteral("insert into MoreShiftSchcme(vEmp_ID,EmpShiftDate,MoreShiftID) values") + marks.join(QLatin1Char(','));
}
} // namespace

bool ReadShiftRule(qint64 ruleId, ShiftRuleDays *rule)
{
    *rule = ShiftRuleDays();
    Recordset rs = ExecuteSql(QStringLiteral("select MoreShiftRuleRow,MoreShiftID from MoreShiftRuleBody where MoreShiftRuleID=? "
                                             "order by MoreShiftRuleRow"),
                              {ruleId}, false);
    if (!rs.IsOpen())
        return false;
    for (; !rs.Eof(); rs.MoveNext()) {
        const int day = rs.Value(0).toInt();
        if (day < 1)
            continue;
        rule->shifts.insert(day, rs.Value(1).isNull() ? QVariant() : QVariant(rs.Value(1).toInt()));
        rule->cycle = qMax(rule->cycle, day);
    }
    return true;
}

bool WriteSchedules(const ShiftRuleDays &rule, const QStringList &employees, const QDate &first, const QDate &last,
                    const std::function<void(int)> &progress, QString *error)
{
    if (rule.cycle < 1)
        return false;
    // The keys are distinct and at least 1, so their count equals the highest day only without
    // gaps: days 1, 2 and 4 give 3 against 4.
    const bool gapless = rule.shifts.size() == rule.cycle;
    const qint64 days = first.daysTo(last);
    BulkWriter writer;
    QVariantList pending;
    const auto flush = [&](bool all) {
        // Three values make a row, so a full chunk is 600 values; a smaller remainder waits for
        // the next employee's rows unless `all` is set.
        while (pending.size() >= kChunk * 3 || (all && !pending.isEmpty())) {
            const int rows = qMin(kChunk, int(pending.size() / 3));
            if (!writer.Run(InsertText(rows), pending.mid(0, rows * 3)))
                return false;
            pending = pending.mid(rows * 3);
        }
        return true;
    };
    int done = 0;
    for (const QString &employee : employees) {
        // Every day of the range is replaced when the rule fills every day; else day by day.
        if (gapless && !writer.Run(QStringLiteral("delete from MoreShiftSchcme where vEmp_ID=? and EmpShiftDate>=? and EmpShiftDate<=?"),
                                   {employee, first, last}))
            break;
        for (qint64 i = 0; i <= days && writer.Ok(); ++i) {
            // The cycle starts again after its last day: with 7 days, offset 6 is day 7 and offset
            // 7 is day 1.
            const auto it = rule.shifts.constFind(int(i % rule.cycle) + 1);
            if (it == rule.shifts.constEnd())
                continue;
            const QDate day = first.addDays(i);
            if (!gapless && !writer.Run(QStringLiteral("delete from MoreShiftSchcme where vEmp_ID=? and EmpShiftDate=?"), {employee, day}))
                break;
            // A null shift has had its day deleted above and gets no new row.
            if (!it->isNull())
                pending << employee << day << *it;
        }
        if (!writer.Ok() || !flush(false))
            break;
        ++done;
        if (progress)
            progress(done);
    }
    if (writer.Ok())
        flush(true);
    if (!writer.Ok() || !writer.Commit()) {
        if (error)
            *error = writer.Error();
        return false;
    }
    return true;
}
