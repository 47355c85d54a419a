#include "shell/ShellHooks.h"

#include "core/Startup.h"
#include "shell/frmLogin.h"
#include "shell/frmMDI.h"

#include <QCoreApplication>

ShellHookSet &ShellHooks()
{
    static ShellHookSet hooks{[] { Main(); }, nullptr};
    return hooks;
}

bool RestartProgram()
{
    if (frmMDI *main = frmMDI::Instance()) {
        // A second main window must never run beside this one: No keeps it and ends the restart.
        if (!main->Unload(true))
            return false;
    }
    if (ShellHooks().startup)
        ShellHooks().startup();
    return true;
}

void InstallLoginHook()
{
    Hooks().showLogin = [] { frmLogin::ShowLogin(); };
}

void RestartProgramLater()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { RestartProgram(); }, Qt::QueuedConnection);
}
