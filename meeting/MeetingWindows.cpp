/*
 * Registers the meeting window classes under their own class names, so that other code can open
 * them by text, as frmMeetingAdd does with "frmMeetingAddrAdd". Registration has to come before
 * the first such request, and both names must match exactly.
 */
#include "meeting/MeetingWindows.h"

#include "meeting/frmEmpSelext.h"
#include "meeting/frmMeetingAdd.h"
#include "meeting/frmMeetingAddr.h"
#include "meeting/frmMeetingAddrAdd.h"
#include "meeting/frmMeetingMain.h"
#include "meeting/frmMeetingReal.h"
#include "meeting/frmMeetingStatistics.h"
#include "shell/WindowRegistry.h"

void RegisterMeetingWindows()
{
    RegisterWindowClass<frmMeetingAddrAdd>(QStringLiteral("frmMeetingAddrAdd"));
    RegisterWindowClass<frmMeetingAddr>(QStringLiteral("frmMeetingAddr"));
    RegisterWindowClass<frmMeetingMain>(QStringLiteral("frmMeetingMain"));
    RegisterWindowClass<frmMeetingAdd>(QStringLiteral("frmMeetingAdd"));
    RegisterWindowClass<frmMeetingReal>(QStringLiteral("frmMeetingReal"));
    RegisterWindowClass<frmMeetingStatistics>(QStringLiteral("frmMeetingStatistics"));
    RegisterWindowClass<frmEmpSelext>(QStringLiteral("frmEmpSelext"));
}
