/*
 * Enters the attendance window classes in the window registry, each under a text name.
 * RegisterAttendanceWindows has to run before any of these windows is looked up by name there.
 */
#include "attendance/AttendanceWindows.h"

#include "attendance/frmHoliday.h"
#include "attendance/frmMoreShift.h"
#include "attendance/frmMoreShiftEmp.h"
#include "attendance/frmMoreShiftInfo.h"
#include "attendance/frmMoreShiftRule.h"
#include "attendance/frmMoreShiftSchcme.h"
#include "attendance/frmRegleave.h"
#include "attendance/frmRegleaveInfo.h"
#include "attendance/frmRegleaveType.h"
#include "attendance/frmSignCard.h"
#include "attendance/frmSignCardInfo.h"
#include "attendance/frmViewReport.h"
#include "attendance/frmWorkReport.h"
#include "attendance/frmWorkReportInfo.h"
#include "attendance/frmWorkData.h"
#include "attendance/frmWorkShift.h"
#include "shell/WindowRegistry.h"

// Each name repeats its class name as plain text, which the compiler does not compare with the
// template argument, so a mistyped name still builds. A new attendance window needs its header
// included above and a line here.
void RegisterAttendanceWindows()
{
    RegisterWindowClass<frmWorkShift>(QStringLiteral("frmWorkShift"));
    RegisterWindowClass<frmHoliday>(QStringLiteral("frmHoliday"));
    // This class has no header named after it in the list above; its declaration arrives through
    // one of the other includes, so removing a header that seems unused can break this line.
    RegisterWindowClass<frmHolidayAdd>(QStringLiteral("frmHolidayAdd"));
    RegisterWindowClass<frmRegleaveType>(QStringLiteral("frmRegleaveType"));
    RegisterWindowClass<frmMoreShift>(QStringLiteral("frmMoreShift"));
    RegisterWindowClass<frmMoreShiftInfo>(QStringLiteral("frmMoreShiftInfo"));
    RegisterWindowClass<frmMoreShiftRule>(QStringLiteral("frmMoreShiftRule"));
    RegisterWindowClass<frmMoreShiftEmp>(QStringLiteral("frmMoreShiftEmp"));
    RegisterWindowClass<frmMoreShiftSchcme>(QStringLiteral("frmMoreShiftSchcme"));
    RegisterWindowClass<frmWorkData>(QStringLiteral("frmWorkData"));
    RegisterWindowClass<frmRegleave>(QStringLiteral("frmRegleave"));
    RegisterWindowClass<frmRegleaveInfo>(QStringLiteral("frmRegleaveInfo"));
    RegisterWindowClass<frmSignCard>(QStringLiteral("frmSignCard"));
    RegisterWindowClass<frmSignCardInfo>(QStringLiteral("frmSignCardInfo"));
    RegisterWindowClass<frmViewReport>(QStringLiteral("frmViewReport"));
    RegisterWindowClass<frmWorkReport>(QStringLiteral("frmWorkReport"));
    RegisterWindowClass<frmWorkReportInfo>(QStringLiteral("frmWorkReportInfo"));
}
