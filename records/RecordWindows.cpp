/*
 * Ties five window classes to the names they are looked up by in the window registry.
 */
#include "records/RecordWindows.h"

#include "records/RecordEventReports.h"
#include "records/frmInstantAutomatismServe.h"
#include "records/frmMacData.h"
#include "records/frmViewDoorInOutPeopleReport.h"
#include "shell/WindowRegistry.h"

// Has to run before a window is asked for by one of these names; each string repeats its class's
// name exactly.
void RegisterRecordWindows()
{
    RegisterWindowClass<frmMacData>(QStringLiteral("frmMacData"));
    RegisterWindowClass<frmInstantAutomatismServe>(QStringLiteral("frmInstantAutomatismServe"));
    RegisterWindowClass<frmViewANReport>(QStringLiteral("frmViewANReport"));
    RegisterWindowClass<frmViewJBReport>(QStringLiteral("frmViewJBReport"));
    RegisterWindowClass<frmViewDoorInOutPeopleReport>(QStringLiteral("frmViewDoorInOutPeopleReport"));
}
