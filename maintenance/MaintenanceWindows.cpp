/*
 * Makes four maintenance dialogs and the record import window available under their class names,
 * and installs the database chooser.
 */
#include "maintenance/MaintenanceWindows.h"

#include "core/Startup.h"
#include "maintenance/frmAutoBackUpPath.h"
#include "maintenance/frmConnect.h"
#include "maintenance/frmDBSele.h"
#include "maintenance/frmDataInRecord.h"
#include "maintenance/frmDeleteData.h"
#include "maintenance/frmViewLog.h"
#include "shell/WindowRegistry.h"

void RegisterMaintenanceWindows()
{
    RegisterWindowClass<frmConnect>(QStringLiteral("frmConnect"));
    RegisterWindowClass<frmAutoBackUpPath>(QStringLiteral("frmAutoBackUpPath"));
    RegisterWindowClass<frmDeleteData>(QStringLiteral("frmDeleteData"));
    RegisterWindowClass<frmViewLog>(QStringLiteral("frmViewLog"));
    RegisterWindowClass<frmDataInRecord>(QStringLiteral("frmDataInRecord"));
    // The chooser is a function that runs up to two dialogs and answers with a bool, so it goes in
    // as a hook and not as a window class.
    Hooks().showDatabaseChooser = ShowDatabaseChooser;
}
