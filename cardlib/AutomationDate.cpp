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

QDateTime AutomationDate::toDateTime(double date)
{
    const double whole = std::trunc(date);
    const qint64 ms = qint64(std::llround(std::fabs(date - whole) * MsPerDay));
    QDateTime result(Epoch.addDays(qint64(whole)), QTime(0, 0));
    return result.addMSecs(ms);
}

} // namespace Tessaline
