#pragma once

#include "TessalineGlobal.h"

#include <QDateTime>

namespace Tessaline {

// Automation dates: days since 1899-12-30 as a double, the time of day as the fraction. They
// carry a wall-clock date and time, with no time zone.
struct TESSALINE_EXPORT AutomationDate
{
    // The dates that name a day: 0100-01-01 to 9999-12-31.
    static constexpr double FirstDate = -657434.0;
    static constexpr double LastDate = 2958465.0;
    static bool isInRange(double date);

    static double fromDateTime(const QDateTime &dateTime);
    // An invalid date-time for a date out of range (or NaN).
    static QDateTime toDateTime(double date);
    // The wall-clock day and time of day; the time is read off the fraction, never counted as
    // elapsed time from midnight, so that a day of a daylight-saving change keeps its hours.
    // A date out of range (or NaN) gives an invalid day and time.
    static void split(double date, QDate &day, QTime &time);
};

} // namespace Tessaline
