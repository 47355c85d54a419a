/*
 * Registers five card window classes under their names as text. The template argument ties each
 * name to its class, so the two must be kept in step when a window is renamed.
 */
#include "cards/CardWindows.h"

#include "cards/frmBakAddEmp.h"
#include "cards/frmCardTempManage.h"
#include "cards/frmCardTempManageAdd.h"
#include "cards/frmEmployeeImport.h"
#include "cards/frmRegLost.h"
#include "shell/WindowRegistry.h"

void RegisterCardWindows()
{
    RegisterWindowClass<frmRegLost>(QStringLiteral("frmRegLost"));
    RegisterWindowClass<frmBakAddEmp>(QStringLiteral("frmBakAddEmp"));
    RegisterWindowClass<frmCardTempManage>(QStringLiteral("frmCardTempManage"));
    RegisterWindowClass<frmCardTempManageAdd>(QStringLiteral("frmCardTempManageAdd"));
    RegisterWindowClass<frmEmployeeImport>(QStringLiteral("frmEmployeeImport"));
}
