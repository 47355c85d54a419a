/*
 * Holds the rules shared by the two roads to the attendance data: how swipes and sign cards become
 * one work list, which stretch that list covers, and how a result row is laid out for its table.
 * Column names and row values are built by separate functions and meet by position alone, so a
 * change in one needs the same change in its partner.
 */
#include "attendance/AssayData.h"

#include "core/Database.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"

QVector<WorkListRow> MergeWorkList(const QVector<WorkListRow> &swipes, const QVector<WorkListRow> &signCards)
{
    QVector<WorkListRow> rows;
    rows.reserve(swipes.size() + signCards.size());
    int i = 0, j = 0;
    while (i < swipes.size() || j < signCards.size()) {
        // At one instant the controller's record comes first.
        const bool takeSwipe = j >= signCards.size() || (i < swipes.size() && swipes[i].time <= signCards[j].time);
        // The index moves on even when the row is dropped below, so a duplicate cannot stall the
        // loop.
        WorkListRow row = takeSwipe ? swipes[i++] : signCards[j++];
        row.flag = 0;
        // The comparison is with the last row kept. Swipes at 08:00 and 12:00 with sign cards at
        // 08:00 and 13:00 give the 08:00 swipe as 1, 12:00 as 2 and 13:00 as 3; the dropped card
        // uses up no ordinal.
        if (rows.isEmpty() || rows.last().time.date() != row.time.date()) {
            row.dayOrder = 1;
        } else if (rows.last().time == row.time) {
            continue; // one row per instant
        } else {
            row.dayOrder = rows.last().dayOrder + 1;
        }
        rows << row;
    }
    return rows;
}

QDateTime WorkListFrom(const QDate &begin) { return begin.addDays(-1).startOfDay(); }

// A period ending on the 12th gives 00:00 of the 14th, so the whole of the 13th is covered.
QDateTime WorkListTo(const QDate &end) { return end.addDays(2).startOfDay(); }

QDateTime StoredDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    // A bare date counts as its midnight.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    return TextToDateTime(value.toString());
}

QString WorkReportDayColumns()
{
    // These are 17 fixed columns, a number AssayRunData::Write repeats when it counts its question
    // marks.
    QString columns = QStringLiteral("vEmp_id,dDate,ShiftID,CardCi,cRin1,cRout1,cRin2,cRout2,cRin3,cRout3,cRin4,cRout4,"
                                     "fLate,fLeave,fOverTime,fAbsent,vMemo");
    for (int n = 1; n <= kStoredLeaveSlots; ++n)
        columns += QStringLiteral(",fRegType%1").arg(n);
    return columns;
}

QString WorkReportMonthColumns()
{
    QString columns = QStringLiteral("vEmp_id,YM,iMonthDay,iLateCe,iLeaveCe,fAbsent,fOverTime");
    // One number more than there are leave slots: the last column takes holidayDays.
    for (int n = 1; n <= kStoredLeaveSlots + 1; ++n)
        columns += QStringLiteral(",fRegType%1").arg(n);
    return columns;
}

QVariantList DayRowValues(const AssayDayRow &row)
{
    QVariantList values{row.empId, row.day, row.shiftId, row.cardCi};
    for (const QString &swipe : row.swipes)
        values << swipe;
    // The closing QString() fills the place of vMemo, for which the row has no field.
    values << row.late << row.leave << row.overTime << row.absent << QString();
    for (const QString &leave : row.leaveDays)
        values << leave;
    return values;
}

QVariantList MonthRowValues(const AssayMonthRow &row)
{
    QVariantList values{row.empId, row.yearMonth, row.monthDay, row.lateCe, row.leaveCe, row.absent, row.overTime};
    for (const QString &leave : row.leaveDays)
        values << leave;
    values << row.holidayDays;
    return values;
}

Recordset ReadOrFail(const QString &sql, const QVariantList &values)
{
    Recordset rs = ExecuteSql(sql, values, true);
    if (!rs.IsOpen())
        throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("The statement failed: %1").arg(sql));
    return rs;
}
