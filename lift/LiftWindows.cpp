#include "lift/LiftWindows.h"

#include "lift/frmLiftPowerSet.h"
#include "shell/WindowRegistry.h"

void RegisterLiftWindows()
{
    RegisterWindowClass<frmLiftPowerSet>(QStringLiteral("frmLiftPowerSet"));
}
