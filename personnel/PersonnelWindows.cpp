/*
 * Registers the personnel windows under their class names, so that the window registry can find
 * each of them by a string.
 */
#include "personnel/PersonnelWindows.h"

#include "personnel/frmChooseEmployee.h"
#include "personnel/frmDepart.h"
#include "personnel/frmDepartAdd.h"
#include "personnel/frmEmployee.h"
#include "personnel/frmEmployeeAdd.h"
#include "shell/frmQFind.h"
#include "shell/WindowRegistry.h"

void RegisterPersonnelWindows()
{
    RegisterWindowClass<frmDepart>(QStringLiteral("frmDepart"));
    RegisterWindowClass<frmEmployee>(QStringLiteral("frmEmployee"));
    RegisterWindowClass<frmDepartAdd>(QStringLiteral("frmDepartAdd"));
    RegisterWindowClass<frmEmployeeAdd>(QStringLiteral("frmEmployeeAdd"));
    // This picker is declared in the shell folder, but it is registered here together with the
    // personnel windows.
    RegisterWindowClass<frmQFind>(QStringLiteral("frmQFind"));
    RegisterWindowClass<frmChooseEmployee>(QStringLiteral("frmChooseEmployee"));
}
