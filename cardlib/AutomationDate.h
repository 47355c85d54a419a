#pragma once

#include "TessalineGlobal.h"

#include <QDateTime>

namespace Tessaline {

// Automation dates: days since 1899-12-30 as a double, the time of day as the fraction. They
// carry a wall-clock date and time, with no time zone.
struct TESSALINE_EXPORT AutomationDate
{
    static double fromDateTime(const QDateTime &dateTime);
    static QDateTime toDateTime(double date);
    // The wall-clock day and time of day; the time is read off the fraction, never counted as
    // elapsed time from midnight, so that a day of a daylight-saving change keeps its hours.
    static void split(double date, QDate &day, QTime &time);
};

} // namespace Tessaline
