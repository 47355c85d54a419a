/*
 * Hosts the work windows and leads the operator to them from a menu, a navigation tree and a guide
 * panel. The constructor builds these parts, then switches, rights and language texts shape them.
 * A menu item with a tree node goes through tvNavigation_NodeClick, the others mostly through
 * OpenDirect; both close the open children, test the open right, create the window by its
 * registered name and pass it to ShowWindow. Closing is a staged unloading: closeEvent asks, has
 * the windows end their work, retries on a timer while some are pending, and then runs the exit
 * sequence or gives up.
 */
#include "shell/frmMDI.h"

#include "core/Codes.h"
#include "core/Database.h"
#include "core/DatabaseFiles.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/Rights.h"
#include "core/Settings.h"
#include "core/TextRules.h"
#include "platform/Mnemonic.h"
#include "platform/Ui.h"
#include "shell/Navigation.h"
#include "shell/ShellHooks.h"
#include "shell/StatusPanels.h"
#include "shell/OpeningSize.h"
#include "shell/WindowClosing.h"
#include "shell/WindowRegistry.h"
#include "shell/frmAbout.h"
#include "shell/frmLockSys.h"
#include "shell/frmMessage.h"
#include "shell/frmUserPassword.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QDesktopServices>
#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QMenuBar>
#include <QPushButton>
#include <QKeyEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

namespace {

// Set by the constructor and cleared when the unloading finishes, or at the latest in the
// destructor. Instance() hands it out, so it can be nullptr.
frmMDI *gMainWindow = nullptr;

QString MDIText(const char *key) { return LangText(QStringLiteral("frmMDI"), QString::fromLatin1(key)); }
QString QuestionTitle() { return LangText(QStringLiteral("Public"), QStringLiteral("Question")); }

// How often an unloading looks again at windows ending their work, and how long it waits for
// them: longer than any device wait a window's work holds (a controller's replies and retries).
constexpr int kUnloadStepMs = 20;
constexpr int kUnloadWaitMs = 30000;
// The limit closeEvent compares with; SetUnloadWaitMs changes it. At one look every 20 ms, the
// default of 30000 ms allows for about 1500 looks.
int gUnloadWaitMs = kUnloadWaitMs;

// A window as the operator knows it: its caption, else its name (a frame's, its work window's).
QString WindowName(const QWidget *w)
{
    if (auto *frame = qobject_cast<const QMdiSubWindow *>(w); frame && frame->widget())
        w = frame->widget();
    // A caption of spaces alone counts as none, so the object name is used in messages instead.
    const QString title = w->windowTitle().trimmed();
    return title.isEmpty() ? w->objectName() : title;
}

// Runs an action on Enter or Return pressed in the watched widget, before the widget sees the key.
class EnterKeyFilter : public QObject {
public:
    // The parent owns the filter, so it goes away together with the widget that it is created for.
    EnterKeyFilter(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_action();
                // Returning true consumes the key, so the tree does not act on the same press a
                // second time.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};
QString SuccessTitle() { return LangText(QStringLiteral("Public"), QStringLiteral("Success")); }

// A switch that cannot be read as a number stops the tree or menu building where it is read.
struct SwitchUnreadable {};

// Reads a switch from the settings and throws when it is no number. The callers catch
// SwitchUnreadable: BuildGuidePanel then hides the panel, while LoadMenu and BuildTV stop where
// they are and keep what they have done so far.
double SwitchNumber(const char *name)
{
    const QString value = ReadSetting(QString::fromLatin1(name), QStringLiteral("Display")).trimmed();
    if (!IsNumeric(value))
        throw SwitchUnreadable{};
    return Val(value);
}
// On wants exactly 1, while Set below accepts any number but 0. A switch holding 2 is therefore
// off for On and set for Set, so the two cannot be swapped freely.
bool On(const char *name) { return SwitchNumber(name) == 1; }
bool Set(const char *name)
{
    // An empty switch counts as not set and returns before SwitchNumber could throw on it.
    if (ReadSetting(QString::fromLatin1(name), QStringLiteral("Display")).trimmed().isEmpty())
        return false;
    return SwitchNumber(name) != 0;
}

} // namespace

// One menu item: its parent ("" for the menu bar), caption key, function id (0 for none), the tree
// node it hands to the opener ("" for none) and whether it is a submenu.
namespace {
// The guide panel's width while the work window leaves it the room.
constexpr int kGuideWidth = 200;
} // namespace

// Rows are plain literals. The name serves as object name, as key in m_items and m_menus, and as
// the text RunMenuItem is called with, so renaming a row means changing those lookups as well.
struct frmMDI::MenuDef {
    const char *name;
    const char *parent;
    const char *captionKey;
    int id;
    const char *node;
    bool submenu;
    bool separatorBefore;
};


// The order of the steps matters. The menu bar comes before the guide panel, which reads the check
// mark of mnuDirection; the guide panel comes before ApplyCompanyInfo, which fills its labels; and
// the items must exist before LoadMenu, SetMenu and LoadCaption change them.
frmMDI::frmMDI()
{
    gMainWindow = this;
    setObjectName(QStringLiteral("frmMDI"));
    setAttribute(Qt::WA_DeleteOnClose);

    m_unloadStep = new QTimer(this);
    m_unloadStep->setInterval(kUnloadStepMs);
    connect(m_unloadStep, &QTimer::timeout, this, [this] {
        // The flag is read before close(), since that call can end in CancelUnload, which clears
        // it. The start-up is queued on the application object and not on this window, so the call
        // outlives the window's own deletion.
        const bool restarting = m_restarting;
        // The start-up waits for the windows closed by this step to be deleted: it meets none of them.
        if (close() && restarting)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
                if (ShellHooks().startup)
                    ShellHooks().startup();
            }, Qt::QueuedConnection);
    });

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvNavigation"));
    m_tree->setHeaderHidden(true);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { tvNavigation_NodeClick(item); });
    // Enter opens the current node as a click does.
    m_tree->installEventFilter(new EnterKeyFilter(m_tree, [this] { tvNavigation_NodeClick(m_tree->currentItem()); }));

    auto *dock = new QDockWidget(this);
    dock->setObjectName(QStringLiteral("dockNavigation"));
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget in place of the title bar hides the bar, and without dock features the tree
    // can be neither moved, floated nor closed.
    dock->setTitleBarWidget(new QWidget(dock));
    dock->setWidget(m_tree);
    addDockWidget(Qt::LeftDockWidgetArea, dock);

    // Another work window (or none) may leave the guide panel more room, or less.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] { FitGuidePanel(); });

    auto *central = new QWidget(this);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    // The MDI area has the stretch, so it takes whatever width the guide panel, added to its right
    // further down, leaves free.
    row->addWidget(m_mdi, 1);
    setCentralWidget(central);

    BuildMenuBar();
    BuildGuidePanel();
    row->addWidget(m_guide);
    BuildStatusBar();
    ApplyCompanyInfo();

    // Each step ends on its own failure; the load goes on with the next.
    LoadMenu();
    SetMenu();
    BuildTV();
    LoadCaption();
    resize(1024, 700);
}

frmMDI::~frmMDI()
{
    // The work windows close after this part of the main window is gone: their activation and
    // their end no longer fit the guide panel.
    disconnect(m_mdi, nullptr, this, nullptr);
    for (QMdiSubWindow *frame : m_mdi->subWindowList())
        disconnect(frame, nullptr, this, nullptr);
    // A new main window may already have registered itself while this one waited to be deleted;
    // its entry must not be wiped.
    if (gMainWindow == this)
        gMainWindow = nullptr;
}

frmMDI *frmMDI::Instance() { return gMainWindow; }

const frmMDI::MenuDef *frmMDI::MenuTable(int *count)
{
    // A submenu must stand before the rows that name it as parent, because BuildMenuBar looks the
    // parent up among the menus made so far: mnuMachine, then mnuBaseSeeting, then mnuLocks. A row
    // that is not a submenu needs a parent, as it is added to that menu without a null test. The
    // row order is also the order on screen and the order in which LoadCaption gives out
    // mnemonics.
    static const MenuDef items[] = {
        {"mnuInfoSeeting", "", "FileInfo", 0, "", true, false},
        {"mnuCompanyInfo", "mnuInfoSeeting", "CompanyInfo", 1, "CompanyInfo", false, false},
        {"mnuDepartmentInfo", "mnuInfoSeeting", "DepartInfo", 2, "Depart", false, false},
        {"mnuEducation", "mnuInfoSeeting", "EducationInfo", 64, "Education", false, false},
        {"mnuNation", "mnuInfoSeeting", "NationInfo", 65, "Nation", false, false},
        {"mnuProvince", "mnuInfoSeeting", "ProvinceInfo", 66, "Province", false, false},
        {"mnuLayer", "mnuInfoSeeting", "LayerInfo", 69, "Layer", false, false},
        {"mnuEmployeeInfo", "mnuInfoSeeting", "EmployeeInfo", 3, "Employee", false, false},
        {"mnuMachine", "", "MacManagment", 0, "", true, false},
        {"mnuBaseSeeting", "mnuMachine", "BaseSeeting", 0, "", true, false},
        {"mnuAddDelMachine", "mnuBaseSeeting", "MacConnSeeting", 4, "MacInfo", false, false},
        {"mnuMJHoliday", "mnuBaseSeeting", "MJHolidayManage", 73, "", false, false},
        {"mnuTime", "mnuBaseSeeting", "TimeGroupManage", 5, "", false, false},
        {"opendoorpassword", "mnuBaseSeeting", "DoorPwdManage", 6, "", false, false},
        {"mnuLocks", "mnuBaseSeeting", "DoorLockset", 7, "Locks", false, true},
        {"mnuReturn", "mnuBaseSeeting", "DoorReturnSet", 8, "Return", false, false},
        {"mnuMoreCards", "mnuBaseSeeting", "MoreCardsSet", 9, "Cards", false, false},
        {"mnuFirstCards", "mnuBaseSeeting", "FirstCardSet", 10, "FirstOpenDoor", false, false},
        {"mnuTimeOpenDoor", "mnuBaseSeeting", "TimeOpenDoorSet", 11, "TimeOpen", false, false},
        {"mnuInOutConfirm", "mnuBaseSeeting", "DoorInOutSet", 67, "InOutConfirm", false, false},
        {"mnuSetCardProtocol", "mnuBaseSeeting", "SetCardProtocol", 76, "", false, false},
        {"mnuPowerManagement", "mnuMachine", "PowerManage", 0, "", true, false},
        {"mnuFindPower", "mnuPowerManagement", "MJPowerManage", 13, "MacPower", false, false},
        {"mnuCardTempManage", "mnuPowerManagement", "CardTempManage", 74, "CardTempManage", false, false},
        {"mnuCardTempPower", "mnuPowerManagement", "CardTempPower", 75, "CardTempPowerManage", false, false},
        {"mnuPowerLift", "mnuPowerManagement", "LiftPowerManage", 14, "MacPowerLift", false, false},
        {"mnuMachineOperate", "mnuMachine", "MacOperate", 0, "", true, false},
        {"mnuOpenDoor", "mnuMachineOperate", "ComputerOpenDoor", 15, "MacOpendoor", false, false},
        {"mnuReStart", "mnuMachineOperate", "RestartMac", 68, "MacReStart", false, false},
        {"mnuDoorState", "mnuMachineOperate", "SetDoorOpenClose", 12, "DoorState", false, false},
        {"mnuReal", "mnuMachineOperate", "MacReal", 16, "MacReal", false, false},
        {"mnuMacData", "mnuMachineOperate", "MacData", 17, "MacData", false, false},
        {"mnuFtpMessage", "mnuMachineOperate", "DownLoadMacMessage", 18, "", false, false},
        {"mnuInit", "mnuMachineOperate", "InitMac", 19, "", false, false},
        {"mnuMap", "mnuMachineOperate", "MacMapManage", 20, "Map", false, true},
        {"mnuExtendsBoard", "mnuMachine", "BJExtends", 21, "BJPassword", false, true},
        {"mnuOneCard", "", "OneCards", 0, "", true, false},
        {"mnuDataIn", "mnuOneCard", "ImportDataRecords", 22, "", false, false},
        {"mnuView", "mnuOneCard", "MJ", 0, "", true, true},
        {"mnuDoorInOutPerson", "mnuView", "DoorPersonInfo", 0, "ViewDoorInOutPeopleReport", false, false},
        {"mnuViewReport", "mnuView", "MJViewReport", 23, "ViewReport", false, false},
        {"mnuViewBJ", "mnuView", "BJReport", 25, "ViewJBReport", false, false},
        {"mnuViewAN", "mnuView", "ANReport", 24, "ViewANReport", false, false},
        {"mnuLiftReportDetail", "mnuView", "LiftReportDetail", 70, "ViewLiftReport", false, false},
        {"mnuLiftBJReport", "mnuView", "LiftBJReport", 71, "ViewLiftBJReport", false, false},
        {"mnuWorkSeeting", "mnuOneCard", "KQ", 0, "", true, false},
        {"mnuShiftNormal", "mnuWorkSeeting", "DefaultShift", 26, "WorkShift", false, false},
        {"mnuShift", "mnuWorkSeeting", "ShiftSeeting", 0, "", true, false},
        {"mnuShiftDef", "mnuShift", "ShiftManage", 27, "MoreShift", false, false},
        {"mnuShiftRegular", "mnuShift", "ShiftRuleManage", 29, "MoreShiftRule", false, false},
        {"mnuShiftArrange", "mnuShift", "ShiftCheduleManage", 30, "MoreShiftSchcme", false, false},
        {"mnuHolliday", "mnuWorkSeeting", "HolidayManage", 31, "Holiday", false, false},
        {"mnuRegLeave", "mnuWorkSeeting", "RegleaveManage", 32, "Regleave", false, false},
        {"mnuSignCard", "mnuWorkSeeting", "SignCardManage", 33, "SignCard", false, false},
        {"mnuWorkReport", "mnuWorkSeeting", "KQReportManage", 0, "", true, false},
        {"mnuWorkData", "mnuWorkReport", "WorkData", 34, "", false, false},
        {"mnuWorkDay", "mnuWorkReport", "WorkReportDetail", 35, "WorkReportInfo", false, false},
        {"mnuWorkMonth", "mnuWorkReport", "WorkReportStatistic", 36, "WorkReport", false, false},
        {"mnuMeeting", "mnuOneCard", "Meeting", 0, "", true, false},
        {"mnuMeetingAddr", "mnuMeeting", "MeetingAddrManage", 37, "MeetingPlace", false, false},
        {"mnuMeetingManagement", "mnuMeeting", "MeetingManage", 38, "Meeting", false, false},
        {"mnuMeal", "mnuOneCard", "Meal", 0, "", true, false},
        {"mnuMealRule", "mnuMeal", "MealRule", 39, "MealSetting", false, false},
        {"mnuRealReport", "mnuMeal", "MealReportManage", 0, "", true, false},
        {"mnuMealData", "mnuRealReport", "MealData", 40, "", false, false},
        {"mnuMealDetail", "mnuRealReport", "MealReportDetail", 41, "MealReport", false, false},
        {"mnuMealStatics", "mnuRealReport", "MealReportStatistic", 42, "MealReportStatistic", false, false},
        {"mnuPatrol", "mnuOneCard", "Patrol", 0, "", true, false},
        {"mnuPatrolRule", "mnuPatrol", "PatrolRule", 43, "PatrolSetting", false, false},
        {"mnuPatrolMan", "mnuPatrol", "PatrolMan", 44, "PatrolMan", false, false},
        {"mnuPatrolPlace", "mnuPatrol", "PatrolPlace", 45, "PatrolPlace", false, false},
        {"mnuPatrolRoute", "mnuPatrol", "PatrolRoute", 46, "PatrolRoute", false, false},
        {"mnuPatrolTask", "mnuPatrol", "PatrolTask", 47, "PatrolTask", false, false},
        {"mnuPatrolReport", "mnuPatrol", "PatrolReportManage", 0, "", true, false},
        {"mnuPatrolData", "mnuPatrolReport", "PatrolData", 48, "", false, false},
        {"mnuPatrolDetail", "mnuPatrolReport", "PatrolReportDetail", 49, "PatrolReport", false, false},
        {"mnuPatrolStatics", "mnuPatrolReport", "PatrolReportStatistic", 50, "PatrolStatistics", false, false},
        {"mnuSystem", "", "SystemManage", 0, "", true, false},
        {"mnuSysSetting", "mnuSystem", "SystemParamSeeting", 51, "", false, false},
        {"mnuUser", "mnuSystem", "SystemOperator", 0, "", true, true},
        {"mnuManageUser", "mnuUser", "SystemOperatorManage", 52, "", false, false},
        {"mnuUpdatePassword", "mnuUser", "UpdateOperatorPwd", 53, "", false, false},
        {"mnuDataBase", "mnuSystem", "SystemDBManage", 0, "", true, false},
        {"mnuSQLConnect", "mnuDataBase", "SQLConfig", 55, "", false, false},
        {"mnuBackUp", "mnuDataBase", "DBBakup", 56, "", false, false},
        {"mnuRestData", "mnuDataBase", "DBRestore", 57, "", false, false},
        {"mnuCompressData", "mnuDataBase", "DBCompress", 58, "", false, false},
        {"mnuDeleteOldData", "mnuDataBase", "ClearDataOutDate", 59, "", false, false},
        {"mnuViewLog", "mnuSystem", "ViewLog", 60, "", false, false},
        {"mnuAutomatismServe", "mnuSystem", "AutoService", 0, "", true, false},
        {"mnuAutomatismMain", "mnuAutomatismServe", "AutoServiceManage", 61, "", false, false},
        {"mnuBakUpPath", "mnuAutomatismServe", "AutoBakDBPath", 0, "", false, false},
        {"mnuHileTool", "mnuSystem", "AdvanceFunction", 62, "", false, true},
        {"mnuLockSys", "mnuSystem", "SysLock", 63, "", false, true},
        {"mnuReLogin", "mnuSystem", "ReLogin", 0, "", false, false},
        {"mnuTrayClose", "mnuSystem", "ExitSys", 0, "", false, false},
        {"mnuSystemHelp", "", "HelpTopic", 0, "", true, false},
        {"mnuHelp", "mnuSystemHelp", "HelpFile", 0, "", false, false},
        {"mnuDirection", "mnuSystemHelp", "Guide", 0, "", false, false},
        {"mnuAbout", "mnuSystemHelp", "About", 0, "", false, true},
    };
    *count = int(sizeof(items) / sizeof(items[0]));
    return items;
}

// Makes one QAction for each table row and files it in m_items, submenus included, so that later
// steps can show, hide, disable or caption any row by name. Submenus are also kept in m_menus,
// where their child rows find them.
void frmMDI::BuildMenuBar()
{
    int count = 0;
    const MenuDef *items = MenuTable(&count);
    for (int i = 0; i < count; ++i) {
        const MenuDef &d = items[i];
        const QString name = QString::fromLatin1(d.name);
        const QString parent = QString::fromLatin1(d.parent);
        QMenu *parentMenu = parent.isEmpty() ? nullptr : m_menus.value(parent);
        // Separators belong to submenus; a top-level row has no parent menu and gets none.
        if (d.separatorBefore && parentMenu)
            parentMenu->addSeparator();
        QAction *action = nullptr;
        if (d.submenu) {
            auto *menu = new QMenu(this);
            menu->setObjectName(name + QStringLiteral("Menu"));
            action = menu->menuAction();
            m_menus.insert(name, menu);
            if (parentMenu)
                parentMenu->addMenu(menu);
            else
                menuBar()->addMenu(menu);
        } else {
            action = new QAction(this);
            parentMenu->addAction(action);
            // The name is captured by value, so each action still carries its own after the loop
            // has moved on.
            connect(action, &QAction::triggered, this, [this, name] { RunMenuItem(name); });
        }
        action->setObjectName(name);
        action->setProperty("functionId", d.id);
        action->setProperty("node", QString::fromLatin1(d.node));
        m_items.insert(name, action);
        m_itemCaptionKeys.insert(name, QString::fromLatin1(d.captionKey));
    }
    // These lookups are used without a null test, so the rows mnuTrayClose, mnuHelp and
    // mnuDirection must stay in the table.
    m_items.value(QStringLiteral("mnuTrayClose"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_items.value(QStringLiteral("mnuHelp"))->setShortcut(QKeySequence(Qt::Key_F1));
    QAction *direction = m_items.value(QStringLiteral("mnuDirection"));
    direction->setCheckable(true);
    direction->setChecked(true);
}

// Chooses the way to run an item. A tree node comes first, then a handler of its own, then the
// special names, and last the function id. For example, mnuLocks has the node "Locks" and goes
// through the tree; mnuTime has no node but a handler; mnuMJHoliday has neither and opens function
// 73 through OpenDirect.
void frmMDI::RunMenuItem(const QString &name)
{
    QAction *action = m_items.value(name);
    if (!action)
        return;
    const QString node = action->property("node").toString();
    if (!node.isEmpty()) {
        // If switches kept this node out of the tree, OpenNode finds nothing and the item does
        // nothing; the ways below are not tried.
        OpenNode(node);
        return;
    }
    // Built on the first call and kept. An item with a node does not get this far, so a handler
    // listed here works only for a row whose node is empty.
    static const QHash<QString, void (frmMDI::*)()> direct = {
        {QStringLiteral("mnuSetCardProtocol"), &frmMDI::mnuSetCardProtocol_Click},
        {QStringLiteral("mnuSQLConnect"), &frmMDI::mnuSQLConnect_Click},
        {QStringLiteral("mnuSysSetting"), &frmMDI::mnuSysSetting_Click},
        {QStringLiteral("opendoorpassword"), &frmMDI::opendoorpassword_Click},
        {QStringLiteral("mnuViewLog"), &frmMDI::mnuViewLog_Click},
        {QStringLiteral("mnuTime"), &frmMDI::mnuTime_Click},
        {QStringLiteral("mnuWorkData"), &frmMDI::mnuWorkData_Click},
        {QStringLiteral("mnuUpdatePassword"), &frmMDI::mnuUpdatePassword_Click},
        {QStringLiteral("mnuRestData"), &frmMDI::mnuRestData_Click},
        {QStringLiteral("mnuReLogin"), &frmMDI::mnuReLogin_Click},
        {QStringLiteral("mnuBackUp"), &frmMDI::mnuBackUp_Click},
        {QStringLiteral("mnuCompressData"), &frmMDI::mnuCompressData_Click},
        {QStringLiteral("mnuLockSys"), &frmMDI::mnuLockSys_Click},
        {QStringLiteral("mnuAbout"), &frmMDI::mnuAbout_Click},
        {QStringLiteral("mnuManageUser"), &frmMDI::mnuManageUser_Click},
        {QStringLiteral("mnuHileTool"), &frmMDI::mnuHileTool_Click},
        {QStringLiteral("mnuDirection"), &frmMDI::mnuDirection_Click},
        {QStringLiteral("mnuHelp"), &frmMDI::mnuHelp_Click},
    };
    if (const auto handler = direct.value(name)) {
        (this->*handler)();
        return;
    }
    if (name == QLatin1String("mnuTrayClose")) {
        // Ctrl+Q leaves the program the way closing the window does.
        close();
        return;
    }
    if (name == QLatin1String("mnuBakUpPath")) {
        LogMenu(name);
        CloseAllChildren();
        if (QWidget *w = CreateRegisteredWindow(QStringLiteral("frmAutoBackUpPath")))
            ShowWindow(w, int(ShowMode::Modal));
        return;
    }
    // The rest open the window of their function, after the function's own right test.
    const int id = action->property("functionId").toInt();
    // The window of function 19 needs its Mode before it is shown, so it gets a set-up step; the
    // other functions reached here open as they are.
    if (id == 19)
        OpenDirect(id, true, [](QWidget *w) { w->setProperty("Mode", QStringLiteral("MacInit")); });
    else if (id > 0)
        OpenDirect(id, true);
}

// Builds the panel with its shortcut buttons, contact lines and check box. Texts are left empty
// here: LoadCaption finds these widgets by object name and captions them, and ApplyCompanyInfo
// fills the contact values.
void frmMDI::BuildGuidePanel()
{
    m_guide = new QFrame(this);
    m_guide->setObjectName(QStringLiteral("picDirection"));
    m_guide->setFixedWidth(kGuideWidth);
    auto *col = new QVBoxLayout(m_guide);
    auto *tip = new QLabel(m_guide);
    tip->setObjectName(QStringLiteral("Label2"));
    tip->setWordWrap(true);
    col->addWidget(tip);
    const QList<QPair<const char *, const char *>> buttons = {
        {"cmdDepart", "Depart"},   {"cmdAddMac", "MacInfo"}, {"cmdLayerManage", "Layer"},
        {"cmdEmployee", "Employee"}, {"cmdPower", "MacPower"}, {"cmdMacReal", "MacReal"},
        {"cmdMacData", "MacData"}, {"cmdViewReport", "ViewReport"}};
    for (const auto &b : buttons) {
        auto *button = new QPushButton(m_guide);
        button->setObjectName(QString::fromLatin1(b.first));
        const QString node = QString::fromLatin1(b.second);
        // The buttons take the same road as a click in the tree, with its right test and its log
        // row.
        connect(button, &QPushButton::clicked, this, [this, node] { OpenNode(node); });
        col->addWidget(button);
    }
    col->addStretch(1);
    // The value label is handed back through a reference to the member pointer, so that m_linkTel
    // and m_contact point at the labels made here.
    auto addInfo = [&](const char *labelName, QLabel *&value, const char *valueName) {
        auto *label = new QLabel(m_guide);
        label->setObjectName(QString::fromLatin1(labelName));
        value = new QLabel(m_guide);
        value->setObjectName(QString::fromLatin1(valueName));
        value->setWordWrap(true);
        col->addWidget(label);
        col->addWidget(value);
    };
    addInfo("Label1_1", m_linkTel, "lblLinkTel");
    addInfo("Label1_4", m_contact, "lblContact");
    auto *link = new QPushButton(m_guide);
    link->setObjectName(QStringLiteral("cmdLink"));
    connect(link, &QPushButton::clicked, this, [] {
        // fromUserInput completes a bare host name to a web address, while a local path becomes a
        // file URL. The scheme test lets web addresses through; with any other text the button
        // does nothing.
        const QUrl url = QUrl::fromUserInput(gLinkWeb);
        if ((url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            && !QDesktopServices::openUrl(url))
            Ui::MsgBox(MDIText("NoBrowser").arg(url.toDisplayString()), ErrorTitle(), Ui::Icon::Exclamation);
    });
    auto *help = new QPushButton(m_guide);
    help->setObjectName(QStringLiteral("cmdHelp"));
    connect(help, &QPushButton::clicked, this, &frmMDI::mnuHelp_Click);
    auto *next = new QCheckBox(m_guide);
    next->setObjectName(QStringLiteral("chkHelpWork"));
    next->setChecked(true);
    connect(next, &QCheckBox::toggled, this, [](bool on) {
        WriteSetting(QStringLiteral("HelpDirection"), QStringLiteral("Display"), on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    auto *close = new QPushButton(m_guide);
    close->setObjectName(QStringLiteral("cmdCloseDirection"));
    connect(close, &QPushButton::clicked, this, [this] {
        // setChecked from code does not emit triggered, so mnuDirection_Click is not run and the
        // panel has to be refitted by hand.
        m_items.value(QStringLiteral("mnuDirection"))->setChecked(false);
        FitGuidePanel();
    });
    for (QWidget *w : {static_cast<QWidget *>(link), static_cast<QWidget *>(help), static_cast<QWidget *>(next),
                       static_cast<QWidget *>(close)})
        col->addWidget(w);

    // Whether the guide shows at start is the stored choice of the check box; a value that is no
    // number hides the panel.
    bool shown = true;
    try {
        shown = On("HelpDirection");
    } catch (const SwitchUnreadable &) {
        shown = false;
    }
    // Without the block, setting the check box would run the toggled handler and write the setting
    // back. An unreadable value would then be replaced by 0 merely because the program started.
    next->blockSignals(true);
    next->setChecked(shown);
    next->blockSignals(false);
    m_items.value(QStringLiteral("mnuDirection"))->setChecked(shown);
    FitGuidePanel();
}

// Gives the guide panel the width that the newest work window leaves free, capped at kGuideWidth.
// With a central width of 1000, a work window needing 850 and a spacing of 6, the room is 144: the
// panel becomes 144 wide if its buttons fit into that, otherwise it hides. With a work window
// needing 700 the room is 294 and the panel gets its full 200. A panel switched off in the menu
// counts as width 0.
void frmMDI::FitGuidePanel()
{
    const QAction *wanted = m_items.value(QStringLiteral("mnuDirection"));
    int width = 0;
    if (wanted && wanted->isChecked()) {
        const QWidget *active = ActiveChild();
        // The work window's size hint inside the area's own edges, and the gap beside the panel.
        const int work = active ? active->sizeHint().width() + m_mdi->width() - m_mdi->viewport()->width() : 0;
        const int room = centralWidget()->width() - work - centralWidget()->layout()->spacing();
        width = qMin(kGuideWidth, room);
        // Narrower than its own buttons need, the panel would cut them: it steps aside instead.
        if (width < m_guide->minimumSizeHint().width())
            width = 0;
    }
    // An unchanged width ends here, which spares a new layout on each resize or activation.
    // isHidden() asks about the panel itself; isVisible() would also be false as long as the main
    // window is not on screen yet.
    if (width == (m_guide->isHidden() ? 0 : m_guide->width()))
        return;
    if (width > 0)
        m_guide->setFixedWidth(width);
    m_guide->setVisible(width > 0);
    // The layout is carried out at once, so that the viewport measured below already has its new
    // size.
    centralWidget()->layout()->activate();
    // The room the panel gave (or took back) goes to the work window, up to its size hint.
    if (QWidget *active = ActiveChild())
        FitIntoArea(active, m_mdi->viewport()->rect());
}

void frmMDI::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // A new window width changes the room beside the work window, so the panel may have to shrink,
    // step aside or come back.
    FitGuidePanel();
}

// Creates one label per status panel and keeps it in step with the shared StatusPanels object.
// Other code writes to that object and needs no pointer to this window.
void frmMDI::BuildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    for (int p = 1; p <= StatusPanels::kCount; ++p) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(p));
        panel->setMinimumWidth(160);
        // Panel 2 takes the spare width; the others keep to their minimum or their text.
        bar->addWidget(panel, p == 2 ? 1 : 0);
    }
    StatusPanels::Instance().SetText(1, gUserId);
    StatusPanels::Instance().SetText(2, QString());
    StatusPanels::Instance().SetText(3, DateToText(QDate::currentDate()));
    auto show = [this](int panel, const QString &text) {
        if (auto *label = statusBar()->findChild<QLabel *>(QStringLiteral("Panel%1").arg(panel)))
            label->setText(text);
    };
    // The texts were set before the connection below exists, so the labels are filled once by
    // hand.
    for (int p = 1; p <= StatusPanels::kCount; ++p)
        show(p, StatusPanels::Instance().Text(p));
    // With this window as the context, the connection ends when the window is deleted, although
    // StatusPanels lives on.
    connect(&StatusPanels::Instance(), &StatusPanels::textChanged, this, show);
}

void frmMDI::ApplyCompanyInfo() { ApplyCompanyInfo(gBackgroundPic); }

// Applies title, icon, background and contact lines from the globals, with the background passed
// in so that a caller can apply another one. It can be called again at any time after the guide
// panel was built.
void frmMDI::ApplyCompanyInfo(const QString &backgroundPicture)
{
    setWindowTitle(gCompanyName + QLatin1Char(' ') + gDbKindLabel + QStringLiteral("  ") + gVersionText);
    QString iconFile = gCompanyIcon;
    // An unset icon, or one whose file is gone, falls back to System.png; the background below
    // does the same with PicDef.jpg. The folder is joined without a separator, so gAppPath has to
    // end with one.
    if (iconFile.isEmpty() || !QFileInfo::exists(iconFile))
        iconFile = gAppPath + QStringLiteral("System.png");
    const QIcon icon(iconFile);
    setWindowIcon(icon);
    QApplication::setWindowIcon(icon); // child windows take the main window's icon
    QString picture = backgroundPicture;
    if (picture.isEmpty() || !QFileInfo::exists(picture))
        picture = gAppPath + QStringLiteral("PicDef.jpg");
    // The property holds the path of the picture chosen, which may be the default and not the one
    // asked for.
    setProperty("imgBGPic", picture);
    const QPixmap pixmap(picture);
    // A picture that cannot be loaded leaves the present background in place. Otherwise it is
    // stretched to 1920 by 1200 whatever its proportions.
    if (!pixmap.isNull())
        m_mdi->setBackground(QBrush(pixmap.scaled(1920, 1200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    m_linkTel->setText(gLinkTel);
    m_contact->setText(gContact);
}

// Shows or hides items by the switches in the settings; rights are not looked at here. With MJ at
// 1 and KQ at 0, for example, the machine items and mnuView show, while mnuWorkReport and
// mnuWorkSeeting are hidden. With MJ at anything but 1, the whole of mnuMachine and mnuOneCard
// disappears, whatever the switches of the items inside them say.
void frmMDI::LoadMenu()
{
    // The item is used without a null test, so a name passed to this helper must be a row of the
    // menu table.
    auto show = [this](const char *name, bool visible) { m_items.value(QString::fromLatin1(name))->setVisible(visible); };
    try {
        if (On("MJ")) {
            for (const char *name : {"mnuAddDelMachine", "mnuOpenDoor", "mnuReStart", "mnuPowerManagement", "mnuReal", "mnuMacData"})
                show(name, true);
            show("mnuExtendsBoard", On("BJPassword"));
            show("mnuMJHoliday", On("MJHoliday"));
            show("mnuLocks", On("Locks"));
            show("mnuReturn", On("Return"));
            show("mnuMoreCards", On("Cards"));
            show("mnuFirstCards", On("FirstOpenDoor"));
            show("mnuTimeOpenDoor", On("TimeOpen"));
            show("mnuMap", On("Map"));
            const bool lift = On("LiftMJ");
            show("mnuPowerLift", lift);
            show("mnuLiftBJReport", lift);
            show("mnuLiftReportDetail", lift);
            // This switch is tested with Set because it counts as on with any number but 0, not
            // just with 1.
            show("mnuDoorState", Set("DoorCommandWay"));
            show("mnuInOutConfirm", On("InOutConfirm"));
            show("mnuSetCardProtocol", On("SetCardProtocol"));
        } else {
            show("mnuMachine", false);
            show("mnuOneCard", false);
        }
        show("mnuMeal", On("Meal"));
        show("mnuMeeting", On("Meeting"));
        show("mnuPatrol", On("Patrol"));
        // The test is for not 0, but the lines inside use On. With MJ at 2 and KQ at 0 the block
        // is entered, and both mnuView and mnuWorkReport are hidden.
        if (SwitchNumber("KQ") != 0 || SwitchNumber("MJ") != 0) {
            show("mnuView", On("MJ"));
            show("mnuWorkReport", On("KQ"));
        }
        if (On("KQ")) {
            show("mnuShiftNormal", true);
            show("mnuShift", On("MoreShift"));
            show("mnuHolliday", true);
            show("mnuRegLeave", true);
            show("mnuSignCard", true);
        } else {
            show("mnuWorkSeeting", false);
        }
        show("mnuSQLConnect", On("SQLDataBase"));
    } catch (const SwitchUnreadable &) {
        // An unreadable switch ends the shaping here; the items after it keep their state.
    }
}

// Greys out the items whose function the operator has no open right for. It works on the enabled
// state while LoadMenu works on visibility, so neither undoes the other. Functions without a menu
// name are passed over.
void frmMDI::SetMenu()
{
    // A malformed rights string grants nothing, so it disables every item rather than stopping.
    for (const FunctionDef &f : Functions()) {
        if (!*f.menu)
            continue;
        if (!HasRight(gUserRights, f.id, RightKind::Open))
            if (QAction *item = m_items.value(QString::fromLatin1(f.menu)))
                item->setEnabled(false);
    }
}

// Fills the tree from TreeNodes(), leaving out nodes whose switch is off. Definitions must list a
// parent before its children, as a child is attached to an item added earlier.
void frmMDI::BuildTV()
{
    m_tree->clear();
    QHash<QString, QTreeWidgetItem *> added;
    const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon functionIcon = style()->standardIcon(QStyle::SP_FileIcon);
    try {
        for (const TreeNodeDef &d : TreeNodes()) {
            const QString key = QString::fromLatin1(d.key);
            const QString parent = QString::fromLatin1(d.parent);
            if (key == QLatin1String("ReportMJ")) {
                // The report and attendance groups are looked at only when MJ or KQ is not 0.
                SwitchNumber("KQ");
                SwitchNumber("MJ");
            }
            // A node whose parent was left out is left out too, so switching off one group removes
            // its whole branch.
            if (!parent.isEmpty() && !added.contains(parent))
                continue;
            if (d.rule == SwitchRule::On && !On(d.switchName))
                continue;
            if (d.rule == SwitchRule::Set && !Set(d.switchName))
                continue;
            auto *item = parent.isEmpty() ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(added.value(parent));
            item->setText(0, MDIText(d.captionKey));
            // The key goes along as user data; FindNode and tvNavigation_NodeClick identify nodes
            // by it, so captions can change with the language.
            item->setData(0, Qt::UserRole, key);
            item->setIcon(0, d.group || key == QLatin1String("BJPassword") ? groupIcon : functionIcon);
            added.insert(key, item);
        }
    } catch (const SwitchUnreadable &) {
        return; // the nodes added so far stay; nothing is expanded
    }
    for (const char *group : ExpandedGroups())
        if (QTreeWidgetItem *item = added.value(QString::fromLatin1(group)))
            item->setExpanded(true);
}

void frmMDI::LoadCaption()
{
    // Every item gets an Alt mnemonic unique within its menu, in table order.
    int count = 0;
    const MenuDef *items = MenuTable(&count);
    // Each submenu has its own set of used letters, filed under the parent's name; the menu bar's
    // set is filed under the empty name. The same letter can therefore occur in two different
    // menus.
    QHash<QString, QString> taken; // letters used, per parent menu
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(items[i].name);
        if (QAction *item = m_items.value(name))
            item->setText(WithMnemonic(LangText(QStringLiteral("frmMDI"), m_itemCaptionKeys.value(name)),
                                       &taken[QString::fromLatin1(items[i].parent)]));
    }
    // Each pair is a widget's object name in the guide panel and the key of its text. A button
    // added in BuildGuidePanel needs a pair here, or it stays without a caption.
    const QList<QPair<const char *, const char *>> guide = {
        {"cmdDepart", "DepartInfo"},   {"cmdAddMac", "MacConnSeeting"}, {"cmdLayerManage", "LayerInfo"},
        {"cmdEmployee", "EmployeeInfo"}, {"cmdPower", "MJPowerManage"}, {"cmdMacReal", "MacReal"},
        {"cmdMacData", "MacData"},     {"cmdViewReport", "MJViewReport"}, {"chkHelpWork", "bDisplayNext"},
        {"cmdCloseDirection", "CloseGuide"}, {"Label2", "Tip1"},      {"Label1_1", "Tel"},
        {"Label1_4", "LinkMan"},       {"cmdHelp", "Guide"},          {"cmdLink", "LinkUS"}};
    for (const auto &g : guide) {
        QWidget *w = m_guide->findChild<QWidget *>(QString::fromLatin1(g.first));
        const QString text = MDIText(g.second);
        // QAbstractButton covers both the push buttons and the check box. If no widget bears the
        // name, both casts give nullptr and the pair is passed over.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(text);
        else if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(text);
    }
}

// Walks the whole tree, all levels included, and returns the first item with this key.
QTreeWidgetItem *frmMDI::FindNode(const QString &key) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            return *it;
    return nullptr;
}

// True means that the node exists, not that a window opened: the click may still end at the right
// test or at a window that is not registered.
bool frmMDI::OpenNode(const QString &key)
{
    QTreeWidgetItem *node = FindNode(key);
    if (!node)
        return false; // the tree stopped before this node: nothing to open
    tvNavigation_NodeClick(node);
    return true;
}

// Answers whether the operator may open function `id` and reports a refusal itself, so callers
// just return.
bool frmMDI::TestOpenRight(int id)
{
    if (HasRight(gUserRights, id, RightKind::Open))
        return true;
    ShowNoRight(RightKind::Open, QString::number(id));
    return false;
}

// Opens the window of a clicked node. The children are closed before the right is tested, so a
// refused click also leaves the work area empty. A group node has no function: it closes the
// children, opens nothing and is logged.
void frmMDI::tvNavigation_NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    CloseAllChildren();
    const QString key = node->data(0, Qt::UserRole).toString();
    const QString text = node->text(0);
    try {
        const FunctionDef *f = FunctionOfNode(key);
        if (f) {
            if (!TestOpenRight(f->id))
                return;
            // A function whose window is not part of this program yet opens nothing and logs nothing.
            if (!IsWindowRegistered(QString::fromLatin1(f->window)))
                return;
            // The shared list query is in place before the window loads, as its load reads it.
            switch (f->id) {
            // Function 13 starts from the query kept in gSqlTemp. Functions not listed in this
            // switch leave gListSql as it is.
            case 13:
                gListSql = gSqlTemp;
                break;
            // Listed by number, so that a renamed entry keeps its place on both engines.
            case 64:
                gListSql = QStringLiteral("select '',iEduId,EduName from EduBackground order by iEduId");
                break;
            case 65:
                gListSql = QStringLiteral("select '',iNationId,NationName from Nation order by iNationId");
                break;
            case 66:
                gListSql = QStringLiteral("select '',iProvinceId,ProvinceName from Province order by iProvinceId");
                break;
            default:
                break;
            }
            // The unique_ptr deletes the window if a set-up step throws before ShowWindow takes it
            // over.
            std::unique_ptr<QWidget> window(CreateRegisteredWindow(QString::fromLatin1(f->window)));
            if (!window)
                return;
            // Properties go in between creation and showing, because a window may load its data
            // when first shown. frmFileRelation does so in showEvent and needs ListKind by then.
            switch (f->id) {
            case 3:
                // The question is asked only if rows of Employee are due by today; otherwise
                // ViewWorkOut is not touched and keeps the window's own default.
                if (HasRowsDueByToday(QStringLiteral("Employee"), QStringLiteral("dEmpWorkOut"))) {
                    const bool view = Ui::MsgBox(MDIText("ViewAsk"), QuestionTitle(), Ui::Icon::Question, Ui::Buttons::OkCancel)
                                      == Ui::Answer::Ok;
                    window->setProperty("ViewWorkOut", view);
                }
                break;
            case 7: case 8: case 68:
                window->setProperty("Mode", QString::fromLatin1(f->id == 7 ? "Locks" : f->id == 8 ? "Return" : "MacReStart"));
                break;
            case 9: case 10: case 67:
                window->setProperty("Mode", QString::fromLatin1(f->id == 9 ? "Cards" : f->id == 10 ? "FirstCard" : "InOutConfirm"));
                break;
            case 13:
                window->setProperty("IsQueried", false);
                break;
            case 23: case 24: case 25: case 35: case 36: case 41: case 42:
                window->setProperty("IsQueried", false);
                break;
            case 39:
                // The methods are called by name, so this file needs no header of that window.
                // They must be slots or invokable; a name that does not match calls nothing and
                // gives just a Qt warning.
                QMetaObject::invokeMethod(window.get(), "frmMeetngLoadData1");
                QMetaObject::invokeMethod(window.get(), "frmMeetngLoadData2");
                break;
            // Listed by number, so that a renamed entry keeps its place on both engines.
            case 64:
                window->setProperty("ListKind", QStringLiteral("EduBackGround"));
                break;
            case 65:
                window->setProperty("ListKind", QStringLiteral("Nation"));
                break;
            case 66:
                window->setProperty("ListKind", QStringLiteral("ProvinceBackground"));
                break;
            default:
                break;
            }
            // Once shown, the window belongs to the MDI area or to its modal host.
            QWidget *shown = window.release();
            ShowWindow(shown, int(f->mode));
            if (f->id == 3)
                QMetaObject::invokeMethod(shown, "cmdFind_Click");
        }
        // The log row is written last, so a refusal, an unregistered window or an error on the way
        // leaves none. OpenDirect differs here: it logs before it opens.
        WriteLog(text);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(QStringLiteral("frmMDI"), QStringLiteral("tvNavigation_NodeClick"), e);
    }
}

// Takes over a window made by the caller, which must not delete it afterwards, and shows it
// modally or as an MDI child. `mode` is a ShowMode passed as int.
bool frmMDI::ShowWindow(QWidget *window, int mode)
{
    if (ShowMode(mode) == ShowMode::Modal) {
        RunWindowModally(window, this);
        return true;
    }
    // The size the window gave itself is its opening size; the frame adds its own edges to it.
    const QSize own = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
    QMdiSubWindow *frame = m_mdi->addSubWindow(window);
    // Frame and work window are both deleted on close; otherwise closed windows would pile up for
    // as long as the program runs.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowIcon(windowIcon());
    // The difference between frame size and contents is the border. If the border adds 8 to the
    // width and 34 to the height, a window of 600 by 400 gets a frame of 608 by 434.
    if (own.isValid())
        frame->resize(own + (frame->size() - frame->contentsRect().size()));
    frame->show();
    // Once the work window is gone, the guide panel may take its room back.
    connect(frame, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { FitGuidePanel(); }); });
    FitGuidePanel();
    FitIntoArea(frame, m_mdi->viewport()->rect());
    // The main window may still be settling its own layout (the program's first window): the
    // area is measured again once it has.
    QTimer::singleShot(0, frame, [this, frame] {
        FitGuidePanel();
        FitIntoArea(frame, m_mdi->viewport()->rect());
    });
    if (ShowMode(mode) == ShowMode::WindowToFront) {
        m_mdi->setActiveSubWindow(frame);
        frame->raise();
    }
    return true;
}

// Returns the frame added last and not necessarily the one with the focus, since subWindowList()
// lists by creation unless told otherwise. The result is the QMdiSubWindow, not the work window
// inside it, and nullptr when none is open.
QWidget *frmMDI::ActiveChild() const
{
    const QList<QMdiSubWindow *> frames = m_mdi->subWindowList();
    return frames.isEmpty() ? nullptr : frames.last();
}

// Closes the work windows from the newest to the oldest. A window that refuses stays open together
// with the older ones, and the caller is not told.
void frmMDI::CloseAllChildren()
{
    // Bounded: a child that refuses to close ends the loop instead of spinning on it.
    QWidget *previous = nullptr;
    while (QWidget *child = ActiveChild()) {
        if (child == previous)
            break;
        previous = child;
        auto *frame = static_cast<QMdiSubWindow *>(child);
        if (!frame->close())
            break;
        // close() merely schedules the deletion, so the frame would still be in the list on the
        // next pass. Removing it lets ActiveChild move on to the next window; removal also takes
        // away its parent, so its deletion is asked for explicitly.
        m_mdi->removeSubWindow(frame);
        frame->deleteLater();
    }
}

// Asks each open window to close and sums up the answers. Pending means that at least one is still
// ending its work, and `kept` then names the first of these. Refused names the window that refused
// and ends the round at once, so the windows after it are not asked. `kept` must point to an empty
// string on entry.
CloseStep frmMDI::CloseWindowsForUnload(QString *kept)
{
    // The work windows, then the timed service and the network search beside the main window. A
    // window that polls or runs ends its work first: the exit sequence never runs under it.
    QList<QPointer<QWidget>> windows;
    // A window closed already (its frame waits to be deleted) is not asked again.
    for (QMdiSubWindow *frame : m_mdi->subWindowList())
        if (!frame->isHidden())
            windows << frame;
    // These are windows of their own and not MDI children, so they are looked up by object name
    // among the top-level widgets.
    for (const char *name : {"frmInstantAutomatismServe", "frmMacFindNet"})
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && !w->isHidden())
                windows << w;
    CloseStep step = CloseStep::Closed;
    for (const QPointer<QWidget> &w : windows) {
        // Closing one window may delete another in the list; its QPointer is then null and the
        // entry is passed over.
        if (!w)
            continue;
        const QString name = WindowName(w);
        switch (AskToClose(w)) {
        case CloseStep::Closed:
            break;
        case CloseStep::Pending:
            // The loop goes on after a pending window, so that all of them end their work at the
            // same time and not one after the other.
            step = CloseStep::Pending;
            if (kept->isEmpty())
                *kept = name;
            break;
        case CloseStep::Refused:
            *kept = name;
            return CloseStep::Refused;
        }
    }
    return step;
}

// Called when a window refused to close or the waiting time ran out; `kept` is the window named to
// the operator.
void frmMDI::CancelUnload(const QString &kept)
{
    // The program goes on, its database untouched; a window that ends its work later still closes.
    m_unloadStep->stop();
    // The flags are reset before the message box, because the box runs an event loop: whatever
    // happens while it is open must find the program in its normal state, and a later close starts
    // again with the question.
    SetProgramUnloading(false);
    m_unloading = false;
    m_restarting = false;
    Ui::MsgBox(MDIText("WindowKept").arg(kept), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
               Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

// Runs once, after the windows have reported closed. The wait message covers the exit sequence for
// a database that is not on a server.
void frmMDI::FinishUnload()
{
    m_unloadStep->stop();
    const bool embedded = !IsServerKind(gDbKind);
    if (embedded)
        frmMessage::ShowWait(MDIText("Bakuping"));
    RunExitSequence();
    SetProgramUnloading(false);
    if (embedded)
        frmMessage::CloseWait();
    // The panels outlive this window, so their texts are cleared before another main window shows
    // them.
    StatusPanels::Instance().Clear();
    // The window is deleted some time after closing; clearing the pointer now keeps Instance()
    // from handing out a window that is going away.
    if (gMainWindow == this)
        gMainWindow = nullptr;
}

void frmMDI::LogMenu(const QString &name)
{
    if (m_items.contains(name)) // the caption as the language file has it, without the mnemonic
        WriteLog(LangText(QStringLiteral("frmMDI"), m_itemCaptionKeys.value(name)));
}

// Logs a command that is about to rewrite the database and says whether it may go on. A result of
// "0" means yes; any other text is the reason, which is shown before false is returned.
bool frmMDI::LogRewriteMenu(const QString &name, bool sayLogFailure)
{
    if (!m_items.contains(name))
        return true;
    const QString logged = LogBeforeRewrite(LangText(QStringLiteral("frmMDI"), m_itemCaptionKeys.value(name)), sayLogFailure);
    if (logged == QLatin1String("0"))
        return true;
    Ui::MsgBox(logged, ErrorTitle(), Ui::Icon::Exclamation);
    return false;
}

// Opens a function's window without the tree. The order is fixed: right, log row, closing of the
// children, `beforeLoad`, creation, `setUp`, showing. False stands for an unknown id, a missing
// right, an unregistered window or an error. The log row is already written when one of the last
// two happens.
bool frmMDI::OpenDirect(int id, bool log, const std::function<void(QWidget *)> &setUp,
                        const std::function<void()> &beforeLoad)
{
    const FunctionDef *f = FunctionById(id);
    if (!f)
        return false;
    // The command tests its right itself: a disabled menu item is not the only guard.
    if (!TestOpenRight(id))
        return false;
    if (log)
        LogMenu(QString::fromLatin1(f->menu));
    CloseAllChildren();
    if (!IsWindowRegistered(QString::fromLatin1(f->window)))
        return false;
    try {
        // `beforeLoad` runs before the window exists, for globals that its constructor may read;
        // `setUp` gets the finished window, for its properties.
        if (beforeLoad)
            beforeLoad();
        std::unique_ptr<QWidget> window(CreateRegisteredWindow(QString::fromLatin1(f->window)));
        if (!window)
            return false;
        if (setUp)
            setUp(window.get());
        return ShowWindow(window.release(), int(f->mode));
    } catch (const RuntimeError &e) {
        ShowErrorMessage(QStringLiteral("frmMDI"), QString::fromLatin1(f->menu) + QStringLiteral("_Click"), e);
        return false;
    }
}

// The numbers are the function ids of the same items in MenuTable. They give OpenDirect the right
// to test, the window and the menu name for the log, so a renumbering has to reach both places.
void frmMDI::mnuSetCardProtocol_Click() { OpenDirect(76, true); }
void frmMDI::mnuSQLConnect_Click() { OpenDirect(55, true); }
void frmMDI::mnuSysSetting_Click() { OpenDirect(51, true); }
void frmMDI::opendoorpassword_Click() { OpenDirect(6, true); }
void frmMDI::mnuViewLog_Click() { OpenDirect(60, true); }
// This one passes false, so OpenDirect writes no menu row for it.
void frmMDI::mnuWorkData_Click() { OpenDirect(34, false); }
void frmMDI::mnuManageUser_Click() { OpenDirect(52, true); }
void frmMDI::mnuHileTool_Click() { OpenDirect(62, true); }

void frmMDI::mnuTime_Click()
{
    // The query is set in `beforeLoad`, after the other windows were closed, because gListSql is
    // shared by the lists. The empty first column matches the lists opened from the tree.
    OpenDirect(5, true, {}, [] {
        gListSql = QStringLiteral("select '',cid,vName,cBeginTime1,cEndTime1,cBeginTime2,cEndTime2,cBeginTime3,cEndTime3,"
                                  "iWeekInType,cBeginTime4,cEndTime4,cBeginTime5,cEndTime5,cBeginTime6,cEndTime6,"
                                  "iHolidayInType,bLimit from MJ_Mactime order by cid");
    });
}

// Needs the open right of function 53 and, beyond it, the operator's own isPassword flag. A flag
// of 0 ends in a message instead of the dialog.
void frmMDI::mnuUpdatePassword_Click()
{
    if (!TestOpenRight(53))
        return;
    LogMenu(QStringLiteral("mnuUpdatePassword"));
    CloseAllChildren();
    try {
        bool mayChange = true;
        Recordset rs = ExecuteSql(QStringLiteral("select isPassword from Users  where cUserName=?"), {gUserId});
        for (; !rs.Eof(); rs.MoveNext())
            if (Val(rs.Text(QStringLiteral("isPassword"))) == 0)
                mayChange = false;
        if (!mayChange) {
            Ui::MsgBox(MDIText("TipErr1"), ErrorTitle(), Ui::Icon::Exclamation);
            return;
        }
        frmUserPassword dialog(gUserId, frmUserPassword::Mode::Change, this);
        Ui::RunModal(&dialog);
    } catch (const RuntimeError &e) {
        ShowErrorMessage(QStringLiteral("frmMDI"), QStringLiteral("mnuUpdatePassword_Click"), e);
    }
}

// Asks for confirmation only after the log row went through, so a database that is locked stops
// the restore before the operator is asked anything.
void frmMDI::mnuRestData_Click()
{
    if (!TestOpenRight(57))
        return;
    CloseAllChildren();
    // The restore is what mends a database that cannot take its log row (an emptied or damaged
    // file): that failure is no news to the operator; a lock still stops it.
    if (!LogRewriteMenu(QStringLiteral("mnuRestData"), false))
        return;
    if (Ui::MsgBox(MDIText("RestoreAsk"), QuestionTitle(), Ui::Icon::Question, Ui::Buttons::OkCancel) != Ui::Answer::Ok)
        return;
    RestDataBase(IsServerKind(gDbKind));
}

// The log row is written before the question, so it is there even if the operator then cancels.
void frmMDI::mnuReLogin_Click()
{
    LogMenu(QStringLiteral("mnuReLogin"));
    CloseAllChildren();
    if (Ui::MsgBox(MDIText("ReLoginAsk"), QuestionTitle(), Ui::Icon::Question, Ui::Buttons::OkCancel) != Ui::Answer::Ok)
        return;
    RestartProgram();
}

void frmMDI::mnuBackUp_Click()
{
    if (!TestOpenRight(56))
        return;
    LogMenu(QStringLiteral("mnuBackUp"));
    CloseAllChildren();
    BackUp(IsServerKind(gDbKind));
}

void frmMDI::mnuCompressData_Click()
{
    if (!TestOpenRight(58))
        return;
    CloseAllChildren();
    // Unlike in the restore, a failure to write the log row stops the compaction: the call keeps
    // the default for reporting it.
    if (!LogRewriteMenu(QStringLiteral("mnuCompressData")))
        return;
    CompressData(IsServerKind(gDbKind));
}

void frmMDI::mnuLockSys_Click()
{
    if (!TestOpenRight(63))
        return;
    LogMenu(QStringLiteral("mnuLockSys"));
    CloseAllChildren();
    if (Ui::MsgBox(MDIText("LockAsk"), QuestionTitle(), Ui::Icon::Question, Ui::Buttons::OkCancel) != Ui::Answer::Ok)
        return;
    // The main window takes no input while the lock dialog runs. frmLockSys ignores Esc and
    // closing until a password was accepted, so the line that enables the window again is reached
    // after an unlock.
    setEnabled(false);
    frmLockSys lock(this);
    Ui::RunModal(&lock);
    setEnabled(true);
}

void frmMDI::mnuAbout_Click()
{
    CloseAllChildren();
    LogMenu(QStringLiteral("mnuAbout"));
    frmAbout about(this);
    Ui::RunModal(&about);
}

// The action is checkable and Qt has already flipped its mark when this runs, so it is enough to
// fit the panel to the new state.
void frmMDI::mnuDirection_Click()
{
    FitGuidePanel();
}

void frmMDI::mnuHelp_Click()
{
    // The help is a page per language beside the program, when one is installed.
    const QString page = gAppPath + QStringLiteral("Help/") + gLanguage + QStringLiteral(".html");
    if (QFileInfo::exists(page))
        QDesktopServices::openUrl(QUrl::fromLocalFile(page));
    else
        Ui::MsgBox(MDIText("HelpMissing"), ErrorTitle(), Ui::Icon::Exclamation);
}

// Packs the arguments into a file dialog request and returns the chosen path. BackUp and
// RestDataBase take a blank result as a cancelled dialog and stop without a message.
QString frmMDI::dsCmDlg(bool save, const QString &title, const QString &folder, const QString &defaultExt, const QString &filter,
                        const QString &proposedName)
{
    Ui::FileDialogRequest request;
    request.save = save;
    request.title = title;
    request.folder = folder;
    request.defaultSuffix = defaultExt;
    request.filter = filter;
    request.proposedName = proposedName;
    return Ui::ChooseFile(request, this);
}

// Backs up to a file the operator chooses. `server` selects both the file type, .bak or .db, and
// the routine that writes it.
void frmMDI::BackUp(bool server)
{
    const QString proposed = QStringLiteral("DBBak(") + DateToText(QDate::currentDate()) + QLatin1Char(')');
    // The file box bears the name of the menu item that opened it.
    const QString title = MDIText("DBBakup");
    const QString file = server ? dsCmDlg(true, title, gAppPath, QStringLiteral("bak"), QStringLiteral("*.bak (*.bak)"), proposed)
                                : dsCmDlg(true, title, gAppPath, QStringLiteral("db"), QStringLiteral("*.db (*.db)"), proposed);
    if (file.trimmed().isEmpty())
        return;
    frmMessage::ShowWait(MDIText("Bakuping") + QLatin1Char('\n') + file);
    const QString result = server ? BackupSqlDatabase(file.trimmed(), true) : BackupAccessDatabase(file.trimmed());
    // The wait window is taken down before the outcome is shown, so the two do not overlap. A
    // result of "0" means success; any other text is the reason and goes into the message.
    frmMessage::CloseWait();
    if (result == QLatin1String("0"))
        Ui::MsgBox(MDIText("BakUpOK"), SuccessTitle(), Ui::Icon::Information);
    else
        Ui::MsgBox(MDIText("BakUpErr") + QStringLiteral("\n\n") + result, ErrorTitle(), Ui::Icon::Exclamation);
}

// Restores from a chosen file, using the same file types as BackUp. The result follows the same
// rule: "0" for success, otherwise the reason.
void frmMDI::RestDataBase(bool server)
{
    const QString title = MDIText("DBRestore");
    const QString file = server ? dsCmDlg(false, title, gAppPath, QStringLiteral("bak"), QStringLiteral("*.bak (*.bak)"))
                                : dsCmDlg(false, title, gAppPath, QStringLiteral("db"), QStringLiteral("*.db (*.db)"));
    if (file.trimmed().isEmpty())
        return;
    frmMessage::ShowWait(MDIText("Restoring"));
    const QString result = server ? RestoreSqlDatabase(file.trimmed(), QString(), 1, true)
                                  : RestoreAccessDatabase(file.trimmed());
    frmMessage::CloseWait();
    if (result != QLatin1String("0")) {
        Ui::MsgBox(MDIText("RestoreErr") + QStringLiteral("\n\n") + result, ErrorTitle(), Ui::Icon::Exclamation);
        return;
    }
    Ui::MsgBox(MDIText("RestoreOk"), SuccessTitle(), Ui::Icon::Information);
    // After a server restore the program restarts, once the success message was confirmed; after
    // the other kind it goes on running.
    if (server)
        RestartProgram();
}

void frmMDI::CompressData(bool server)
{
    frmMessage::ShowWait(MDIText("Compressing"));
    QString why;
    TablesCompacted came;
    // The two routines report differently: the server one returns its reason, with "0" for
    // success, while the other returns a bool and fills `why`. Both end up in `compacted` and
    // `why`, so the messages below serve both.
    const bool compacted = server ? (why = CompactSqlDatabase(&came)) == QLatin1String("0")
                                  : CompactAccessDatabase(CurrentAccessDatabaseFile(), true, &why);
    frmMessage::CloseWait();
    // A server compaction stopped part-way keeps the tables it did compacted.
    const QString outcome = came.done > 0 ? MDIText("CompressPart").arg(came.done).arg(came.of) : MDIText("CompressErr");
    if (compacted)
        Ui::MsgBox(MDIText("CompressOk"), SuccessTitle(), Ui::Icon::Information);
    else
        Ui::MsgBox(outcome + QStringLiteral("\n\n") + why, ErrorTitle(), Ui::Icon::Exclamation);
}

// Zero or a negative number brings back the default of 30000 ms.
void frmMDI::SetUnloadWaitMs(int ms) { gUnloadWaitMs = ms > 0 ? ms : kUnloadWaitMs; }

// Closes the main window and says whether that was finished within this call. False means either
// that the unloading was called off or that it goes on by timer; in the second case the timer step
// in the constructor runs the start-up when a restart was asked for.
bool frmMDI::Unload(bool restarting)
{
    m_restarting = restarting;
    const bool closed = close();
    // An unloading that waits for windows to end their work keeps its restart for its end.
    if (!closed && !m_unloading)
        m_restarting = false;
    return closed;
}

// Runs the unloading as a sequence of close attempts. The first one asks the operator and sets the
// flags; if windows are pending, the timer calls close() again every 20 ms and the question is
// skipped. Once no window is left, the exit sequence runs and the event is accepted. Example: a
// window that needs 50 ms to end its work is found pending on the first attempt and on the early
// timer steps, and closed on a later one.
void frmMDI::closeEvent(QCloseEvent *event)
{
    // After a finished unloading, any further close passes straight through, so the exit sequence
    // does not run twice.
    if (m_unloaded) {
        event->accept();
        return;
    }
    // Refused by default: each early return below leaves the window open, and just the path that
    // reaches the end accepts the event.
    event->ignore();
    // A close while the windows are asked (one of them yields) or while the exit sequence runs
    // adds nothing; one while they end their work is the step from the event loop.
    if (m_unloadBusy)
        return;
    if (!m_unloading) {
        // A restart (after a server restore, a new login, ...) says that the program comes back.
        if (Ui::MsgBox(MDIText(m_restarting ? "RestartAsk" : "ExitAsk"), QuestionTitle(), Ui::Icon::Question,
                       Ui::Buttons::YesNo, this) != Ui::Answer::Yes)
            return;
        m_unloading = true;
        // Marks the whole program as unloading until CancelUnload or FinishUnload takes the mark
        // back. The clock starts here, after the operator's answer, so time spent on the question
        // does not count towards the wait.
        SetProgramUnloading(true);
        m_unloadClock.start();
    }
    m_unloadBusy = true;
    QString kept;
    const CloseStep step = CloseWindowsForUnload(&kept);
    m_unloadBusy = false;
    // A refusal ends the unloading at once; a pending window does so when the waiting time is used
    // up. In both cases `kept` holds the name for the message.
    if (step == CloseStep::Refused || (step == CloseStep::Pending && m_unloadClock.elapsed() >= gUnloadWaitMs)) {
        CancelUnload(kept);
        return;
    }
    if (step == CloseStep::Pending) {
        m_unloadStep->start();
        return;
    }
    m_unloadBusy = true;
    FinishUnload();
    m_unloadBusy = false;
    // Set after the exit sequence is through, so a close arriving earlier is still held back by
    // m_unloadBusy.
    m_unloaded = true;
    event->accept();
    // On a restart the program goes on with a new start-up, so its end is not announced.
    if (!m_restarting && ShellHooks().programEnded)
        ShellHooks().programEnded();
}
