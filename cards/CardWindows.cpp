#include "cards/CardWindows.h"

#include "cards/frmBakAddEmp.h"
#include "cards/frmRegLost.h"
#include "shell/WindowRegistry.h"

void RegisterCardWindows()
{
    RegisterWindowClass<frmRegLost>(QStringLiteral("frmRegLost"));
    RegisterWindowClass<frmBakAddEmp>(QStringLiteral("frmBakAddEmp"));
}
