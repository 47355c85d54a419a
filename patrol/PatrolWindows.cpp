/*
 * Registers eleven patrol windows, each under its own class name as text, so that they can be
 * reached by name.
 */
#include "patrol/PatrolWindows.h"

#include "patrol/PatrolReportWindow.h"
#include "patrol/frmPatrolData.h"
#include "patrol/frmPatrolMan.h"
#include "patrol/frmPatrolPlace.h"
#include "patrol/frmPatrolRoute.h"
#include "patrol/frmPatrolRouteAdd.h"
#include "patrol/frmPatrolTask.h"
#include "patrol/frmPatrolTaskAdd.h"
#include "patrol/frmPatrolTaskUpdate.h"
#include "patrol/frmPatrolSetting.h"
#include "shell/WindowRegistry.h"

// The template takes the class itself, so a new window needs its header included above as well as
// a line here.
void RegisterPatrolWindows()
{
    RegisterWindowClass<frmPatrolSetting>(QStringLiteral("frmPatrolSetting"));
    RegisterWindowClass<frmPatrolData>(QStringLiteral("frmPatrolData"));
    RegisterWindowClass<frmPatrolMan>(QStringLiteral("frmPatrolMan"));
    RegisterWindowClass<frmPatrolPlace>(QStringLiteral("frmPatrolPlace"));
    RegisterWindowClass<frmPatrolRoute>(QStringLiteral("frmPatrolRoute"));
    RegisterWindowClass<frmPatrolRouteAdd>(QStringLiteral("frmPatrolRouteAdd"));
    RegisterWindowClass<frmPatrolTask>(QStringLiteral("frmPatrolTask"));
    RegisterWindowClass<frmPatrolTaskAdd>(QStringLiteral("frmPatrolTaskAdd"));
    RegisterWindowClass<frmPatrolTaskUpdate>(QStringLiteral("frmPatrolTaskUpdate"));
    // The two reports share one header. Their common base is not registered, as its constructor is
    // protected and needs a mode.
    RegisterWindowClass<frmPatrolReport>(QStringLiteral("frmPatrolReport"));
    RegisterWindowClass<frmPatrolStatistics>(QStringLiteral("frmPatrolStatistics"));
}
