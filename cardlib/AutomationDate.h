#pragma once

#include "TessalineGlobal.h"

#include <QDateTime>

namespace Tessaline {

// Automation dates: days since 1899-12-30 as a double, the time of day as the fraction.
struct TESSALINE_EXPORT AutomationDate
{
    static double fromDateTime(const QDateTime &dateTime);
    static QDateTime toDateTime(double date);
};

} // namespace Tessaline
