/*
 * Ties each of the four map window classes to its own name as a string, with one registry call per
 * class.
 */
#include "maps/MapsWindows.h"

#include "maps/frmMacMap.h"
#include "maps/frmMacMapAdd.h"
#include "maps/frmMacMapDoor.h"
#include "maps/frmMacMapInfo.h"
#include "shell/WindowRegistry.h"

void RegisterMapsWindows()
{
    RegisterWindowClass<frmMacMap>(QStringLiteral("frmMacMap"));
    RegisterWindowClass<frmMacMapInfo>(QStringLiteral("frmMacMapInfo"));
    RegisterWindowClass<frmMacMapAdd>(QStringLiteral("frmMacMapAdd"));
    RegisterWindowClass<frmMacMapDoor>(QStringLiteral("frmMacMapDoor"));
}
