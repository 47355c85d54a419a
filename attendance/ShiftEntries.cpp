/*
 * Turns typed minute counts and "HH:MM" times into whole minutes and rejects text outside the
 * accepted form or range.
 */
#include "attendance/ShiftEntries.h"

#include "core/TextRules.h"

bool ReadShiftMinutes(const QString &text, int *minutes)
{
    if (!IsNumeric(text))
        return false;
    const qint64 whole = RoundHalfEven(Val(text.trimmed()));
    if (whole < -32768 || whole > 32767)
        return false;
    *minutes = int(whole);
    return true;
}

int ShiftTimeMinutes(const QString &text, int maxHour)
{
    if (text.size() != 5 || text.at(2) != QLatin1Char(':'))
        return -1;
    // Each digit is checked first because toInt accepts a sign, and "+8:30" would otherwise pass
    // as 510 minutes.
    for (int i : {0, 1, 3, 4})
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return -1;
    const int hour = text.left(2).toInt();
    const int minute = text.mid(3, 2).toInt();
    if (hour > maxHour || minute > 59)
        return -1;
    return hour * 60 + minute;
}
