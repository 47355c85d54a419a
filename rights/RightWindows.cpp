/*
 * Enters five access-right window classes in the window registry, each under a text key that
 * equals its class name; frmCardTempPower uses that same text as the section name for its
 * captions.
 */
#include "rights/RightWindows.h"

#include "rights/frmCardTempPower.h"
#include "rights/frmCardTempPowerSet.h"
#include "rights/frmInOutConfirmInfo.h"
#include "rights/frmMacPower.h"
#include "rights/frmMacPowerInfo.h"
#include "shell/WindowRegistry.h"

void RegisterRightWindows()
{
    RegisterWindowClass<frmInOutConfirmInfo>(QStringLiteral("frmInOutConfirmInfo"));
    RegisterWindowClass<frmCardTempPower>(QStringLiteral("frmCardTempPower"));
    RegisterWindowClass<frmCardTempPowerSet>(QStringLiteral("frmCardTempPowerSet"));
    RegisterWindowClass<frmMacPowerInfo>(QStringLiteral("frmMacPowerInfo"));
    RegisterWindowClass<frmMacPower>(QStringLiteral("frmMacPower"));
}
