/*
 * Binds each window class to the name the registry knows it by, so a caller must ask with exactly
 * the same text.
 */
#include "timezones/TimeZoneWindows.h"

#include "timezones/frmMJHolidayManage.h"
#include "timezones/frmMacTime.h"
#include "timezones/frmMacTimeOpenDoor.h"
#include "shell/WindowRegistry.h"

void RegisterTimeZoneWindows()
{
    RegisterWindowClass<frmMacTime>(QStringLiteral("frmMacTime"));
    RegisterWindowClass<frmMJHolidayManage>(QStringLiteral("frmMJHolidayManage"));
    RegisterWindowClass<frmMacTimeOpenDoor>(QStringLiteral("frmMacTimeOpenDoor"));
}
