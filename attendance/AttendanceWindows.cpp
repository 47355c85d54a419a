#include "attendance/AttendanceWindows.h"

#include "attendance/frmHoliday.h"
#include "attendance/frmMoreShift.h"
#include "attendance/frmMoreShiftInfo.h"
#include "attendance/frmRegleaveType.h"
#include "attendance/frmWorkShift.h"
#include "shell/WindowRegistry.h"

void RegisterAttendanceWindows()
{
    RegisterWindowClass<frmWorkShift>(QStringLiteral("frmWorkShift"));
    RegisterWindowClass<frmHoliday>(QStringLiteral("frmHoliday"));
    RegisterWindowClass<frmHolidayAdd>(QStringLiteral("frmHolidayAdd"));
    RegisterWindowClass<frmRegleaveType>(QStringLiteral("frmRegleaveType"));
    RegisterWindowClass<frmMoreShift>(QStringLiteral("frmMoreShift"));
    RegisterWindowClass<frmMoreShiftInfo>(QStringLiteral("frmMoreShiftInfo"));
}
