#include "shell/WindowRegistry.h"

#include "controllers/frmMacAdd.h"
#include "controllers/frmMacFindNet.h"
#include "controllers/frmMacInfo.h"
#include "controllers/frmMacReadInfo.h"
#include "controllers/frmMacSelect.h"
#include "controllers/frmPubMacSele.h"
#include "controllers/frmUpdateMacPwd.h"
#include "doors/frmMacDoorInfo.h"
#include "doors/frmMacPassword.h"
#include "doors/frmMacSetDoorDelay.h"
#include "doors/frmMacSetDoorName.h"
#include "doors/frmPubDoorSele.h"
#include "doors/frmSetCardProtocol.h"
#include "doors/frmSetDoorWay.h"
#include "doors/frmBJChangPassword.h"
#include "doors/frmBJPassword.h"
#include "doors/frmBJSet.h"
#include "doors/frmBJSetInfo.h"
#include "doors/frmCardsInfo.h"
#include "doors/frmLocksInfo.h"
#include "doors/frmMacFirstOpenDoorInfo.h"
#include "doors/frmReturnInfo.h"

#include "shell/frmCompanyInfo.h"
#include "shell/frmExportExcel.h"
#include "shell/frmFileRelation.h"
#include "shell/frmSysHileTool.h"
#include "shell/frmSystemInfo.h"
#include "shell/frmUserManage.h"
#include "personnel/frmChooseEmployee.h"
#include "personnel/frmDepart.h"
#include "personnel/frmDepartAdd.h"
#include "personnel/frmEmployee.h"
#include "personnel/frmEmployeeAdd.h"
#include "personnel/frmQFind.h"
#include "rights/frmCardTempPower.h"
#include "rights/frmCardTempPowerSet.h"
#include "rights/frmInOutConfirmInfo.h"
#include "rights/frmMacPowerInfo.h"
#include "rights/frmMacPower.h"
#include "timezones/frmMJHolidayManage.h"
#include "timezones/frmMacTime.h"
#include "timezones/frmMacTimeOpenDoor.h"


#include "records/RecordEventReports.h"
#include "records/frmInstantAutomatismServe.h"
#include "records/frmMacData.h"
#include "monitor/MonitorWindows.h"
#include "records/frmViewDoorInOutPeopleReport.h"
#include "attendance/AttendanceWindows.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QWidget>

namespace {
QHash<QString, WindowFactory> &Registry()
{
    static QHash<QString, WindowFactory> registry;
    return registry;
}
} // namespace

void RegisterWindow(const QString &name, WindowFactory factory) { Registry().insert(name, std::move(factory)); }
void UnregisterWindow(const QString &name) { Registry().remove(name); }
bool IsWindowRegistered(const QString &name) { return Registry().contains(name); }
QStringList RegisteredWindows() { return Registry().keys(); }

QWidget *CreateRegisteredWindow(const QString &name)
{
    const auto it = Registry().constFind(name);
    if (it == Registry().constEnd() || !*it)
        return nullptr;
    QWidget *window = (*it)();
    if (window)
        window->setObjectName(name);
    return window;
}

QWidget *FindOpenWindow(const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name)
            return top;
        if (QWidget *w = top->findChild<QWidget *>(name))
            return w;
    }
    return nullptr;
}

void RunExportWindow(QWidget *caller, const QString &callerName)
{
    QWidget *window = CreateRegisteredWindow(QStringLiteral("frmExportExcel"));
    auto *dialog = qobject_cast<QDialog *>(window);
    if (!dialog) {
        delete window;
        return;
    }
    dialog->setParent(caller, dialog->windowFlags() | Qt::Dialog);
    dialog->setProperty("CallerName", callerName);
    Ui::RunModal(dialog);
    dialog->deleteLater();
}

void RegisterFeatureWindows()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Windows of this folder; feature folders add theirs below, one line each.
    RegisterWindowClass<frmUserManage>(QStringLiteral("frmUserManage"));
    RegisterWindowClass<frmSysHileTool>(QStringLiteral("frmSysHileTool"));
    RegisterWindowClass<frmCompanyInfo>(QStringLiteral("frmCompanyInfo"));
    RegisterWindowClass<frmSystemInfo>(QStringLiteral("frmSystemInfo"));
    RegisterWindowClass<frmFileRelation>(QStringLiteral("frmFileRelation"));
    RegisterWindowClass<frmExportExcel>(QStringLiteral("frmExportExcel"));
    // Departments, employees and the personnel pickers.
    RegisterWindowClass<frmDepart>(QStringLiteral("frmDepart"));
    RegisterWindowClass<frmEmployee>(QStringLiteral("frmEmployee"));
    RegisterWindowClass<frmDepartAdd>(QStringLiteral("frmDepartAdd"));
    RegisterWindowClass<frmEmployeeAdd>(QStringLiteral("frmEmployeeAdd"));
    RegisterWindowClass<frmQFind>(QStringLiteral("frmQFind"));
    RegisterWindowClass<frmChooseEmployee>(QStringLiteral("frmChooseEmployee"));
    // Controllers.
    RegisterWindowClass<frmMacTime>(QStringLiteral("frmMacTime"));
    RegisterWindowClass<frmMJHolidayManage>(QStringLiteral("frmMJHolidayManage"));
    RegisterWindowClass<frmMacTimeOpenDoor>(QStringLiteral("frmMacTimeOpenDoor"));
    RegisterWindowClass<frmMacInfo>(QStringLiteral("frmMacInfo"));
    RegisterWindowClass<frmPubMacSele>(QStringLiteral("frmPubMacSele"));
    RegisterWindowClass<frmMacSelect>(QStringLiteral("frmMacSelect"));
    RegisterWindowClass<frmMacAdd>(QStringLiteral("frmMacAdd"));
    RegisterWindowClass<frmMacReadInfo>(QStringLiteral("frmMacReadInfo"));
    RegisterWindowClass<frmMacFindNet>(QStringLiteral("frmMacFindNet"));
    RegisterWindowClass<frmUpdateMacPwd>(QStringLiteral("frmUpdateMacPwd"));
    // Door settings.
    RegisterWindowClass<frmPubDoorSele>(QStringLiteral("frmPubDoorSele"));
    RegisterWindowClass<frmSetCardProtocol>(QStringLiteral("frmSetCardProtocol"));
    RegisterWindowClass<frmMacPassword>(QStringLiteral("frmMacPassword"));
    RegisterWindowClass<frmSetDoorWay>(QStringLiteral("frmSetDoorWay"));
    RegisterWindowClass<frmMacDoorInfo>(QStringLiteral("frmMacDoorInfo"));
    RegisterWindowClass<frmMacSetDoorDelay>(QStringLiteral("frmMacSetDoorDelay"));
    RegisterWindowClass<frmMacSetDoorName>(QStringLiteral("frmMacSetDoorName"));
    // Interlock, anti-passback, first-card and multi-card opening, alarms.
    RegisterWindowClass<frmLocksInfo>(QStringLiteral("frmLocksInfo"));
    RegisterWindowClass<frmReturnInfo>(QStringLiteral("frmReturnInfo"));
    RegisterWindowClass<frmMacFirstOpenDoorInfo>(QStringLiteral("frmMacFirstOpenDoorInfo"));
    RegisterWindowClass<frmCardsInfo>(QStringLiteral("frmCardsInfo"));
    RegisterWindowClass<frmBJPassword>(QStringLiteral("frmBJPassword"));
    RegisterWindowClass<frmBJSet>(QStringLiteral("frmBJSet"));
    RegisterWindowClass<frmBJSetInfo>(QStringLiteral("frmBJSetInfo"));
    RegisterWindowClass<frmBJChangPassword>(QStringLiteral("frmBJChangPassword"));
    // Records.
    RegisterWindowClass<frmMacData>(QStringLiteral("frmMacData"));
    RegisterWindowClass<frmInstantAutomatismServe>(QStringLiteral("frmInstantAutomatismServe"));
    RegisterWindowClass<frmViewANReport>(QStringLiteral("frmViewANReport"));
    RegisterWindowClass<frmViewJBReport>(QStringLiteral("frmViewJBReport"));
    RegisterWindowClass<frmViewDoorInOutPeopleReport>(QStringLiteral("frmViewDoorInOutPeopleReport"));
    // Access rights.
    RegisterWindowClass<frmInOutConfirmInfo>(QStringLiteral("frmInOutConfirmInfo"));
    RegisterWindowClass<frmCardTempPower>(QStringLiteral("frmCardTempPower"));
    RegisterWindowClass<frmCardTempPowerSet>(QStringLiteral("frmCardTempPowerSet"));
    RegisterWindowClass<frmMacPowerInfo>(QStringLiteral("frmMacPowerInfo"));
    RegisterWindowClass<frmMacPower>(QStringLiteral("frmMacPower"));
    RegisterAttendanceWindows();
    RegisterMonitorWindows();
}
