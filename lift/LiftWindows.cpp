/*
 * Registers the five lift windows with the window registry, each class under a text equal to its
 * class name, so RegisterLiftWindows has to run before any of them is asked for by name.
 */
#include "lift/LiftWindows.h"

#include "lift/LiftReports.h"
#include "lift/frmLiftInfo.h"
#include "lift/frmLiftPowerInfo.h"
#include "lift/frmLiftPowerSet.h"
#include "shell/WindowRegistry.h"

void RegisterLiftWindows()
{
    RegisterWindowClass<frmLiftInfo>(QStringLiteral("frmLiftInfo"));
    RegisterWindowClass<frmLiftReportDetail>(QStringLiteral("frmLiftReportDetail"));
    RegisterWindowClass<frmLiftBJReportDetail>(QStringLiteral("frmLiftBJReportDetail"));
    RegisterWindowClass<frmLiftPowerInfo>(QStringLiteral("frmLiftPowerInfo"));
    RegisterWindowClass<frmLiftPowerSet>(QStringLiteral("frmLiftPowerSet"));
}
