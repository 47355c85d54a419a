/*
 * Ties four window classes to the text names under which the window registry knows them, each name
 * being spelled like its class.
 */
#include "monitor/MonitorWindows.h"

#include "monitor/frmLayerMain.h"
#include "monitor/frmMacOpendoor.h"
#include "monitor/frmMacReal.h"
#include "shell/WindowRegistry.h"

void RegisterMonitorWindows()
{
    RegisterWindowClass<frmMacOpendoor>(QStringLiteral("frmMacOpendoor"));
    RegisterWindowClass<frmMacReal>(QStringLiteral("frmMacReal"));
    RegisterWindowClass<frmLayerMain>(QStringLiteral("frmLayerMain"));
    RegisterWindowClass<frmLayerAdd>(QStringLiteral("frmLayerAdd"));
}
