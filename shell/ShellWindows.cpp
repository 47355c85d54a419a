/*
 * Ties six window classes to the names under which CreateRegisteredWindow can make them, so it has
 * to run before any of them is asked for by name.
 */
#include "shell/ShellWindows.h"

#include "shell/frmCompanyInfo.h"
#include "shell/frmExportExcel.h"
#include "shell/frmFileRelation.h"
#include "shell/frmSysHileTool.h"
#include "shell/frmSystemInfo.h"
#include "shell/frmUserManage.h"
#include "shell/WindowRegistry.h"

void RegisterShellWindows()
{
    RegisterWindowClass<frmUserManage>(QStringLiteral("frmUserManage"));
    RegisterWindowClass<frmSysHileTool>(QStringLiteral("frmSysHileTool"));
    RegisterWindowClass<frmCompanyInfo>(QStringLiteral("frmCompanyInfo"));
    RegisterWindowClass<frmSystemInfo>(QStringLiteral("frmSystemInfo"));
    RegisterWindowClass<frmFileRelation>(QStringLiteral("frmFileRelation"));
    // RunExportWindow asks for exactly this name.
    RegisterWindowClass<frmExportExcel>(QStringLiteral("frmExportExcel"));
}
