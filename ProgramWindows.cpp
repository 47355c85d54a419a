/*
 * Carries the program from the making of the Qt application object to its exit code. RunProgram
 * puts the shell's hooks, the windows and the opening-size rule in place before it calls `start`,
 * so that whatever `start` shows finds them ready.
 */
#include "ProgramWindows.h"

#include "attendance/AttendanceWindows.h"
#include "cards/CardWindows.h"
#include "controllers/ControllerWindows.h"
#include "core/LocalZone.h"
#include "core/Startup.h"
#include "doors/DoorWindows.h"
#include "meals/MealsWindows.h"
#include "meeting/MeetingWindows.h"
#include "maintenance/MaintenanceWindows.h"
#include "lift/LiftWindows.h"
#include "maps/MapsWindows.h"
#include "monitor/MonitorWindows.h"
#include "patrol/PatrolWindows.h"
#include "personnel/PersonnelWindows.h"
#include "records/RecordWindows.h"
#include "rights/RightWindows.h"
#include "shell/OpeningSize.h"
#include "shell/ShellHooks.h"
#include "shell/ShellWindows.h"
#include "timezones/TimeZoneWindows.h"

#include <QApplication>
#include <QWidget>

void RegisterProgramWindows()
{
    RegisterShellWindows();
    RegisterPersonnelWindows();
    RegisterControllerWindows();
    RegisterTimeZoneWindows();
    RegisterDoorWindows();
    RegisterRecordWindows();
    RegisterRightWindows();
    RegisterLiftWindows();
    RegisterMonitorWindows();
    RegisterMapsWindows();
    RegisterAttendanceWindows();
    RegisterMeetingWindows();
    RegisterMealsWindows();
    RegisterPatrolWindows();
    RegisterMaintenanceWindows();
    RegisterCardWindows();
}

int RunProgram(int argc, char *argv[], const std::function<void()> &start)
{
    KeepLocalZoneRead();
    QApplication app(argc, argv);
    // Locals are destroyed in reverse order, so this destructor still has a living `app` on either
    // return.
    const ProgramEnd end; // goes before the application object
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // The main window unloads before every restart; the program ends only when the shell says so.
    QApplication::setQuitOnLastWindowClosed(false);
    // With the last-window rule off, this hook is the shell's way to make app.exec() return.
    ShellHooks().programEnded = [] { QCoreApplication::quit(); };
    InstallLoginHook();
    RegisterProgramWindows();
    InstallOpeningSizeRule();

    start();
    // One visible top-level window is enough to enter the loop. Without this check a `start` that
    // shows nothing would leave exec() waiting with no window to close.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return app.exec();
    return 0;
}
