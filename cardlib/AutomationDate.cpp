#include "AutomationDate.h"

#include <cmath>

namespace Tessaline {

namespace {
const QDate Epoch(1899, 12, 30);
constexpr double MsPerDay = 86400000.0;
} // namespace

double AutomationDate::fromDateTime(const QDateTime &dateTime)
{
    const double days = double(Epoch.daysTo(dateTime.date()));
    const double fraction = dateTime.time().msecsSinceStartOfDay() / MsPerDay;
    // Before the epoch the whole part counts back and the fraction still counts forward.
    return days >= 0 ? days + fraction : days - fraction;
}

bool AutomationDate::isInRange(double date)
{
    return date > FirstDate - 1 && date < LastDate + 1; // false for NaN too
}

void AutomationDate::split(double date, QDate &day, QTime &time)
{
    if (!isInRange(date)) { // refused, never cast: a huge or NaN date has no day
        day = QDate();
        time = QTime();
        return;
    }
    const double whole = std::trunc(date);
    qint64 ms = qint64(std::llround(std::fabs(date - whole) * MsPerDay));
    day = Epoch.addDays(qint64(whole));
    if (ms >= qint64(MsPerDay)) { // rounded up to the next midnight
        day = day.addDays(1);
        ms -= qint64(MsPerDay);
    }
    time = QTime::fromMSecsSinceStartOfDay(int(ms));
}

QDateTime AutomationDate::toDateTime(double date)
{
    QDate day;
    QTime time;
    split(date, day, time);
    return day.isValid() ? QDateTime(day, time) : QDateTime();
}

} // namespace Tessaline
