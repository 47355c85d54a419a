/*
 * Holds the main window's navigation as constant tables and answers lookups in them. A tree node
 * leads to its function by key: the node's key is repeated in the function table, and
 * FunctionOfNode makes that step, while FunctionById starts from a number. The function row then
 * names the window and how it is shown. The tables are tied together by spelling alone, so a key
 * changed in one has to change in the others, odd spellings such as BaseSeeting and MacOpertate
 * included. Each table is built on its first use and is not altered afterwards.
 */
#include "shell/Navigation.h"

namespace {
using R = SwitchRule;
} // namespace

// Each row gives key, parent key, caption key, group flag, show rule and switch name. A parent's
// row stands before the rows of its children, so one pass from top to bottom can build the tree; a
// new node has to keep that order. Children need not stand together: Locks comes well after
// MacInfo, yet both belong to BaseSeeting. The switch name is empty for the rule Always and filled
// for On and Set. One switch may govern several nodes, as LiftMJ does for MacPowerLift,
// ViewLiftReport and ViewLiftBJReport.
const QVector<TreeNodeDef> &TreeNodes()
{
    // Siblings appear in table order; the optional door settings come after the other children.
    static const QVector<TreeNodeDef> nodes = {
        {"FileManage", "", "FileInfo", true, R::Always, ""},
        {"CompanyInfo", "FileManage", "CompanyInfo", false, R::Always, ""},
        {"Depart", "FileManage", "DepartInfo", false, R::Always, ""},
        {"Education", "FileManage", "EducationInfo", false, R::Always, ""},
        {"Nation", "FileManage", "NationInfo", false, R::Always, ""},
        {"Province", "FileManage", "ProvinceInfo", false, R::Always, ""},
        {"Layer", "FileManage", "LayerInfo", false, R::Always, ""},
        {"Employee", "FileManage", "EmployeeInfo", false, R::Always, ""},
        {"MacManage", "", "MacManagment", true, R::On, "MJ"},
        {"BaseSeeting", "MacManage", "BaseSeeting", true, R::Always, ""},
        {"MacInfo", "BaseSeeting", "MacConnSeeting", false, R::Always, ""},
        {"MacPowerManage", "MacManage", "PowerManage", true, R::Always, ""},
        {"MacPower", "MacPowerManage", "MJPowerManage", false, R::Always, ""},
        {"CardTempManage", "MacPowerManage", "CardTempManage", false, R::Always, ""},
        {"CardTempPowerManage", "MacPowerManage", "CardTempPower", false, R::Always, ""},
        {"MacPowerLift", "MacPowerManage", "LiftPowerManage", false, R::On, "LiftMJ"},
        {"MacOpertate", "MacManage", "MacOperate", true, R::Always, ""},
        {"MacOpendoor", "MacOpertate", "ComputerOpenDoor", false, R::Always, ""},
        {"MacReStart", "MacOpertate", "RestartMac", false, R::Always, ""},
        {"DoorState", "MacOpertate", "SetDoorOpenClose", false, R::Set, "DoorCommandWay"},
        {"MacReal", "MacOpertate", "MacReal", false, R::Always, ""},
        {"MacData", "MacOpertate", "MacData", false, R::Always, ""},
        {"BJPassword", "MacManage", "BJExtends", false, R::On, "BJPassword"},
        {"Locks", "BaseSeeting", "DoorLockset", false, R::On, "Locks"},
        {"Return", "BaseSeeting", "DoorReturnSet", false, R::On, "Return"},
        {"Cards", "BaseSeeting", "MoreCardsSet", false, R::On, "Cards"},
        {"FirstOpenDoor", "BaseSeeting", "FirstCardSet", false, R::On, "FirstOpenDoor"},
        {"TimeOpen", "BaseSeeting", "TimeOpenDoorSet", false, R::On, "TimeOpen"},
        {"Map", "MacOpertate", "MacMapManage", false, R::On, "Map"},
        {"InOutConfirm", "BaseSeeting", "DoorInOutSet", false, R::Set, "InOutConfirm"},
        {"OneCard", "", "OneCards", true, R::Always, ""},
        {"ReportMJ", "OneCard", "MJ", true, R::On, "MJ"},
        {"ViewDoorInOutPeopleReport", "ReportMJ", "DoorPersonInfo", false, R::Always, ""},
        {"ViewReport", "ReportMJ", "MJViewReport", false, R::Always, ""},
        {"ViewJBReport", "ReportMJ", "BJReport", false, R::Always, ""},
        {"ViewANReport", "ReportMJ", "ANReport", false, R::Always, ""},
        {"ViewLiftReport", "ReportMJ", "LiftReportDetail", false, R::On, "LiftMJ"},
        {"ViewLiftBJReport", "ReportMJ", "LiftBJReport", false, R::On, "LiftMJ"},
        {"KQSeeting", "OneCard", "KQ", true, R::On, "KQ"},
        {"WorkShift", "KQSeeting", "DefaultShift", false, R::Always, ""},
        {"MoreShift", "KQSeeting", "ShiftManage", false, R::On, "MoreShift"},
        {"MoreShiftRule", "KQSeeting", "ShiftRuleManage", false, R::On, "MoreShift"},
        {"MoreShiftSchcme", "KQSeeting", "ShiftCheduleManage", false, R::On, "MoreShift"},
        {"Holiday", "KQSeeting", "HolidayManage", false, R::Always, ""},
        {"Regleave", "KQSeeting", "RegleaveManage", false, R::Always, ""},
        {"SignCard", "KQSeeting", "SignCardManage", false, R::Always, ""},
        {"WorkReportInfo", "KQSeeting", "WorkReportDetail", false, R::Always, ""},
        {"WorkReport", "KQSeeting", "WorkReportStatistic", false, R::Always, ""},
        {"MeetingManage", "OneCard", "Meeting", true, R::On, "Meeting"},
        {"MeetingPlace", "MeetingManage", "MeetingAddrManage", false, R::Always, ""},
        {"Meeting", "MeetingManage", "MeetingManage", false, R::Always, ""},
        {"Meal", "OneCard", "Meal", true, R::On, "Meal"},
        {"MealSetting", "Meal", "MealRule", false, R::Always, ""},
        {"MealReport", "Meal", "MealReportDetail", false, R::Always, ""},
        {"MealReportStatistic", "Meal", "MealReportStatistic", false, R::Always, ""},
        {"Patrol", "OneCard", "Patrol", true, R::On, "Patrol"},
        {"PatrolSetting", "Patrol", "PatrolRule", false, R::Always, ""},
        {"PatrolMan", "Patrol", "PatrolMan", false, R::Always, ""},
        {"PatrolPlace", "Patrol", "PatrolPlace", false, R::Always, ""},
        {"PatrolRoute", "Patrol", "PatrolRoute", false, R::Always, ""},
        {"PatrolTask", "Patrol", "PatrolTask", false, R::Always, ""},
        {"PatrolReport", "Patrol", "PatrolReportDetail", false, R::Always, ""},
        {"PatrolStatistics", "Patrol", "PatrolReportStatistic", false, R::Always, ""},
    };
    // The caller gets a reference to the one static table, so the rows and their text pointers
    // stay valid while the program runs and nothing is copied.
    return nodes;
}

// Operators' rights strings refer to these ids, so an id keeps its meaning once given: a new
// function takes a new number and existing rows are not renumbered. The ids run from 1 to 76
// without 28 and 54, which makes a row's position no substitute for its id: id 27 stands at index
// 26, but id 29 at index 27. Look rows up with FunctionById instead of indexing.
const QVector<FunctionDef> &Functions()
{
    using M = ShowMode;
    // An empty node marks a function the tree does not offer, such as 5 or 51, and an empty menu
    // one without a menu item, which is the case for 72. Rows 56 to 58 have no window and
    // therefore carry M::None. A window name does not identify a function: frmPubMacSele serves 7,
    // 8, 19 and 68, frmPubDoorSele serves 9, 10 and 67, and frmFileRelation serves 64 to 66, so
    // only the id tells those apart.
    static const QVector<FunctionDef> functions = {
        {1, "CompanyInfo", "mnuCompanyInfo", "frmCompanyInfo", M::Modal},
        {2, "Depart", "mnuDepartmentInfo", "frmDepart", M::WindowToFront},
        {3, "Employee", "mnuEmployeeInfo", "frmEmployee", M::WindowToFront},
        {4, "MacInfo", "mnuAddDelMachine", "frmMacInfo", M::WindowToFront},
        {5, "", "mnuTime", "frmMacTime", M::WindowToFront},
        {6, "", "opendoorpassword", "frmMacPassword", M::Modal},
        {7, "Locks", "mnuLocks", "frmPubMacSele", M::Modal},
        {8, "Return", "mnuReturn", "frmPubMacSele", M::Modal},
        {9, "Cards", "mnuMoreCards", "frmPubDoorSele", M::Modal},
        {10, "FirstOpenDoor", "mnuFirstCards", "frmPubDoorSele", M::Modal},
        {11, "TimeOpen", "mnuTimeOpenDoor", "frmMacTimeOpenDoor", M::Window},
        {12, "DoorState", "mnuDoorState", "frmSetDoorWay", M::Window},
        {13, "MacPower", "mnuFindPower", "frmMacPower", M::WindowToFront},
        {14, "MacPowerLift", "mnuPowerLift", "frmLiftPowerInfo", M::WindowToFront},
        {15, "MacOpendoor", "mnuOpenDoor", "frmMacOpendoor", M::WindowToFront},
        {16, "MacReal", "mnuReal", "frmMacReal", M::WindowToFront},
        {17, "MacData", "mnuMacData", "frmMacData", M::Window},
        {18, "", "mnuFtpMessage", "frmFtpMessage", M::Window},
        {19, "", "mnuInit", "frmPubMacSele", M::Modal},
        {20, "Map", "mnuMap", "frmMacMap", M::Modal},
        {21, "BJPassword", "mnuExtendsBoard", "frmBJPassword", M::Window},
        {22, "", "mnuDataIn", "frmDataInRecord", M::Modal},
        {23, "ViewReport", "mnuViewReport", "frmViewReport", M::WindowToFront},
        {24, "ViewANReport", "mnuViewAN", "frmViewANReport", M::WindowToFront},
        {25, "ViewJBReport", "mnuViewBJ", "frmViewJBReport", M::WindowToFront},
        {26, "WorkShift", "mnuShiftNormal", "frmWorkShift", M::Modal},
        {27, "MoreShift", "mnuShiftDef", "frmMoreShift", M::WindowToFront},
        {29, "MoreShiftRule", "mnuShiftRegular", "frmMoreShiftRule", M::WindowToFront},
        {30, "MoreShiftSchcme", "mnuShiftArrange", "frmMoreShiftSchcme", M::WindowToFront},
        {31, "Holiday", "mnuHolliday", "frmHoliday", M::Modal},
        {32, "Regleave", "mnuRegLeave", "frmRegleave", M::WindowToFront},
        {33, "SignCard", "mnuSignCard", "frmSignCard", M::WindowToFront},
        {34, "", "mnuWorkData", "frmWorkData", M::Modal},
        {35, "WorkReportInfo", "mnuWorkDay", "frmWorkReportInfo", M::WindowToFront},
        {36, "WorkReport", "mnuWorkMonth", "frmWorkReport", M::WindowToFront},
        {37, "MeetingPlace", "mnuMeetingAddr", "frmMeetingAddrAdd", M::Modal},
        {38, "Meeting", "mnuMeetingManagement", "frmMeetingMain", M::Window},
        {39, "MealSetting", "mnuMealRule", "frmMealSetting", M::Modal},
        {40, "", "mnuMealData", "frmMealData", M::Modal},
        {41, "MealReport", "mnuMealDetail", "frmMealReport", M::WindowToFront},
        {42, "MealReportStatistic", "mnuMealStatics", "frmMealTotal", M::WindowToFront},
        {43, "PatrolSetting", "mnuPatrolRule", "frmPatrolSetting", M::Modal},
        {44, "PatrolMan", "mnuPatrolMan", "frmPatrolMan", M::Modal},
        {45, "PatrolPlace", "mnuPatrolPlace", "frmPatrolPlace", M::Modal},
        {46, "PatrolRoute", "mnuPatrolRoute", "frmPatrolRoute", M::WindowToFront},
        {47, "PatrolTask", "mnuPatrolTask", "frmPatrolTask", M::WindowToFront},
        {48, "", "mnuPatrolData", "frmPatrolData", M::Modal},
        {49, "PatrolReport", "mnuPatrolDetail", "frmPatrolReport", M::WindowToFront},
        {50, "PatrolStatistics", "mnuPatrolStatics", "frmPatrolStatistics", M::Window},
        {51, "", "mnuSysSetting", "frmSystemInfo", M::Modal},
        {52, "", "mnuManageUser", "frmUserManage", M::WindowToFront},
        {53, "", "mnuUpdatePassword", "frmUserPassword", M::Modal},
        {55, "", "mnuSQLConnect", "frmConnect", M::Modal},
        {56, "", "mnuBackUp", "", M::None},
        {57, "", "mnuRestData", "", M::None},
        {58, "", "mnuCompressData", "", M::None},
        {59, "", "mnuDeleteOldData", "frmDeleteData", M::Modal},
        {60, "", "mnuViewLog", "frmViewLog", M::Window},
        {61, "", "mnuAutomatismMain", "frmInstantAutomatismServe", M::Modal},
        {62, "", "mnuHileTool", "frmSysHileTool", M::Modal},
        {63, "", "mnuLockSys", "frmLockSys", M::Modal},
        {64, "Education", "mnuEducation", "frmFileRelation", M::Window},
        {65, "Nation", "mnuNation", "frmFileRelation", M::Window},
        {66, "Province", "mnuProvince", "frmFileRelation", M::Window},
        {67, "InOutConfirm", "mnuInOutConfirm", "frmPubDoorSele", M::Modal},
        {68, "MacReStart", "mnuReStart", "frmPubMacSele", M::Modal},
        {69, "Layer", "mnuLayer", "frmLayerMain", M::WindowToFront},
        {70, "ViewLiftReport", "mnuLiftReportDetail", "frmLiftReportDetail", M::WindowToFront},
        {71, "ViewLiftBJReport", "mnuLiftBJReport", "frmLiftBJReportDetail", M::WindowToFront},
        {72, "ViewDoorInOutPeopleReport", "", "frmViewDoorInOutPeopleReport", M::WindowToFront},
        {73, "", "mnuMJHoliday", "frmMJHolidayManage", M::WindowToFront},
        {74, "CardTempManage", "mnuCardTempManage", "frmCardTempManage", M::Window},
        {75, "CardTempPowerManage", "mnuCardTempPower", "frmCardTempPower", M::WindowToFront},
        {76, "", "mnuSetCardProtocol", "frmSetCardProtocol", M::Modal},
    };
    // FunctionOfNode and FunctionById hand out pointers into this table. They hold because it is
    // static and const; a table returned by value would leave them dangling.
    return functions;
}

// Scans the table for the first row whose node equals `key`, case included. A node key occurs only
// once there, so the first hit is the only one. Each leaf of TreeNodes has such a row, while the
// group nodes have none: Employee gives function 3, OneCard gives nullptr. Callers must therefore
// test the result before using it.
const FunctionDef *FunctionOfNode(const QString &key)
{
    // Rows with an empty node are passed over before the comparison. Without that test an empty
    // key would match the first of them, id 5, and return a function that belongs to no tree node.
    for (const FunctionDef &f : Functions())
        if (*f.node && key == QLatin1String(f.node))
            return &f;
    // Reached for a group node, an unknown key and an empty key alike.
    return nullptr;
}

// Compares ids row by row because the numbering has gaps. 28, 54, 0, negative numbers and anything
// above 76 give nullptr, so an id taken from stored data needs a null check. The result points
// into the static table and is not the caller's to delete.
const FunctionDef *FunctionById(int id)
{
    for (const FunctionDef &f : Functions())
        if (f.id == id)
            return &f;
    return nullptr;
}

// The names are node keys from TreeNodes and have to match them exactly. Four of the eleven groups
// are not listed: KQSeeting, MeetingManage, Meal and Patrol. A listed group may itself depend on a
// switch, as MacManage and ReportMJ do on MJ, so a key without a node in the built tree has to be
// expected.
const QVector<const char *> &ExpandedGroups()
{
    // The entries are C strings: compare their text, since == on two such pointers compares
    // addresses. The order is not the tree's, as ReportMJ stands before its parent OneCard.
    static const QVector<const char *> groups = {"FileManage", "MacManage", "BaseSeeting", "MacOpertate",
                                                 "ReportMJ", "OneCard", "MacPowerManage"};
    return groups;
}
