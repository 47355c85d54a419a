#include "ProgramWindows.h"

#include "attendance/AttendanceWindows.h"
#include "cards/CardWindows.h"
#include "controllers/ControllerWindows.h"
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
#include "shell/ShellWindows.h"
#include "timezones/TimeZoneWindows.h"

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
