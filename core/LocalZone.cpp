#include "core/LocalZone.h"

#include <QFileInfo>
#include <cstdlib>
#include <ctime>

void KeepLocalZoneRead()
{
    const char *tz = std::getenv("TZ");
    if (tz || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}
