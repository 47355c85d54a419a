/*
 * Converts between shift ids and their displayed codes, picks the half-day character out of a
 * text, and ranks leave types by ID.
 */
#include "attendance/ShiftCodes.h"

#include "core/Database.h"

QString ShiftCode(int shiftId, const QString &shiftName, const QString &restText)
{
    return QStringLiteral("%1-").arg(shiftId, 3, 10, QLatin1Char('0')) + (shiftId == 0 ? restText : shiftName);
}

int ShiftIdFromCode(const QString &code)
{
    // Reading stops at the first character that is no digit: "012-Day" gives 12, and "-12" gives
    // 0.
    const QString head = code.left(3);
    int value = 0;
    for (const QChar c : head) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

QChar HalfDayCode(const QString &halfDayText)
{
    const QString text = halfDayText.trimmed();
    return text.size() < 2 ? QChar() : text.at(text.size() - 2);
}

QHash<int, int> LeaveTypePositions()
{
    QHash<int, int> positions;
    Recordset rs = ExecuteSql(QStringLiteral("select ID from RegleaveType order by ID"), QVariantList(), true);
    if (!rs.IsOpen())
        return positions;
    // IDs 2, 5 and 9 get positions 1, 2 and 3; the limit ends the loop after 19 rows.
    for (int position = 1; !rs.Eof() && position <= kMaxLeaveTypes; rs.MoveNext(), ++position)
        positions.insert(rs.Value(0).toInt(), position);
    return positions;
}

int LeaveTypePosition(int typeId) { return LeaveTypePositions().value(typeId, 0); }
