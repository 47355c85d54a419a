#include "core/LocalZone.h"

#include <QFileInfo>
#include <QtGlobal>
#include <ctime>

void KeepLocalZoneRead()
{
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    // Qt's own environment calls take the lock its other threads (a test watchdog) read under;
    // a bare setenv can move the environment while such a thread walks it.
    qputenv("TZ", ":/etc/localtime");
    ::tzset();
}
