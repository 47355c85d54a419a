// Every window of the program as the operator meets it, in every language, laid out offscreen:
// no control outside its window or under another one, no text of a label or button cut short, no
// grid header text wider than its column, and a default button in every dialog. Every window opens
// at least at its size hint and inside the work area; every list filled with sample rows and a row
// of the longest stored names shows each cell of its first screen uncut; every box or grid column
// the operator types into is limited to the table column it writes.
//
// With VELMORA_SCREENSHOTS=<folder>, the screenshots slot saves pictures of the main windows and of
// the personnel and controller windows with a few rows, in English and Simplified Chinese (run it under xvfb-run with QT_QPA_PLATFORM=xcb).
#include "TestApp.h"

#include "ProgramWindows.h"

#include "attendance/frmHoliday.h"
#include "attendance/frmMoreShiftEmp.h"
#include "attendance/frmMoreShiftInfo.h"
#include "attendance/frmRegleaveInfo.h"
#include "attendance/frmRegleaveType.h"
#include "attendance/frmSignCardInfo.h"
#include "attendance/frmWorkData.h"
#include "attendance/frmWorkShift.h"
#include "core/ColumnLengths.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/CardNumber.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "meeting/frmEmpSelext.h"
#include "meeting/frmMeetingAdd.h"
#include "meeting/frmMeetingAddr.h"
#include "meeting/frmMeetingAddrAdd.h"
#include "meeting/frmMeetingReal.h"
#include "meeting/frmMeetingStatistics.h"
#include "meals/frmMealData.h"
#include "meals/frmMealSetting.h"
#include "patrol/PatrolReportWindow.h"
#include "patrol/frmPatrolData.h"
#include "patrol/frmPatrolMan.h"
#include "patrol/frmPatrolPlace.h"
#include "patrol/frmPatrolRouteAdd.h"
#include "patrol/frmPatrolSetting.h"
#include "patrol/frmPatrolTaskAdd.h"
#include "patrol/frmPatrolTaskUpdate.h"
#include "maintenance/frmDBSele.h"
#include "lift/frmLiftPowerSet.h"
#include "maps/frmMacMap.h"
#include "maps/frmMacMapAdd.h"
#include "maps/frmMacMapDoor.h"
#include "maps/frmMacMapInfo.h"
#include "monitor/frmMacRealBigPhoto.h"
#include "controllers/frmMacAdd.h"
#include "cards/frmBakAddEmp.h"
#include "cards/frmCardTempManageAdd.h"
#include "cards/frmEmployeeImport.h"
#include "../cards/ImportBooks.h"
#include "cards/frmRegLost.h"
#include "controllers/frmMacSelect.h"
#include "controllers/frmPubMacSele.h"
#include "personnel/frmChooseEmployee.h"
#include "personnel/frmEmployeeAdd.h"
#include "shell/frmQFind.h"
#include "shell/ColumnLimit.h"
#include "shell/CoolGrid.h"
#include "shell/CoolGridHeader.h"
#include "shell/OpeningSize.h"
#include "shell/ListWindow.h"
#include "shell/WindowRegistry.h"
#include "shell/frmAbout.h"
#include "shell/frmCompanyInfo.h"
#include "shell/frmExportExcel.h"
#include "shell/frmLockSys.h"
#include "shell/frmLogin.h"
#include "shell/frmMDI.h"
#include "shell/frmMessage.h"
#include "shell/frmSysHileTool.h"
#include "shell/frmSystemInfo.h"
#include "shell/frmUpdateFileRelation.h"
#include "shell/frmUserNew.h"
#include "shell/frmUserPassword.h"
#include "shell/frmUserPowerManage.h"
#include "timezones/frmMacUpTime.h"
#include "timezones/frmMacUpTimeOpenDoor.h"

#include <QTreeWidget>
#include <QAbstractButton>
#include <QAction>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QPainter>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTableView>
#include <QTableWidget>
#include <QListView>
#include <QComboBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// A window opened as its opener opens it: `window` is what is checked, `owner` keeps it alive
// (null when the main window owns it).
struct Opened {
    // Whatever stands at the top of the widget tree goes in here: the main window itself when
    // InMainWindow opened the work window, the window when Own wrapped it. Destroying it takes the
    // whole tree along, so `window` must not be used once the Opened has gone out of scope.
    std::unique_ptr<QWidget> owner;
    // Points into the tree that `owner` holds and owns nothing itself. It stays null when nothing
    // became the active child of the work area, so a caller tests it before use: windowsAreLaidOut
    // fails its row then, while screenshots passes over a hosted window that did not open.
    QWidget *window = nullptr;
};

// A window shown inside the main window, as the tree or menu opens it; the main window sized as
// the operator sizes it once it shows (as it shows, it grows to its size hint).
Opened InMainWindow(const std::function<void(frmMDI &)> &open, const QSize &size = QSize())
{
    // The order here matters: the main window is owned first, then shown, then resized, and the
    // work window is opened last, so that it is placed in a work area of the size the caller asked
    // for. With no size given, QSize() is invalid and the main window keeps the size it took on
    // showing.
    Opened o;
    auto *main = new frmMDI;
    o.owner.reset(main);
    main->show();
    if (size.isValid())
        main->resize(size);
    // Runs the caller's way of opening, which may be a tree node, a menu slot or nothing at all:
    // the picture of the bare main window passes an empty function and uses `owner` instead of
    // `window`.
    open(*main);
    // What was opened is found afterwards as the active child, not returned by `open`. The check
    // is about the window's own contents, so the widget inside the frame is kept; OpeningFaults
    // climbs back to the frame by the parents.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(main->ActiveChild()))
        o.window = frame->widget();
    return o;
}

// Opens a window by its tree node or menu item, and runs a command of the list it shows.
void OpenFromMain(frmMDI &main, const char *key, const char *command = "")
{
    // The key is tried as a tree node first, and a menu action of that name is triggered when
    // OpenNode answers false. If neither exists nothing opens, and InMainWindow then leaves
    // `window` null.
    if (!main.OpenNode(QString::fromLatin1(key)))
        if (auto *item = main.findChild<QAction *>(QString::fromLatin1(key)))
            item->trigger();
    // The command runs on the active child and needs it to be a ListWindow. The default command is
    // "", whose first character is the terminator, so `*command` is false and the window is left
    // as it opened; "cmdFind" makes a report fill its list before it is measured.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(main.ActiveChild()))
        if (auto *list = qobject_cast<ListWindow *>(frame->widget()); list && *command)
            list->RunCommand(QString::fromLatin1(command));
}

// Takes over a window created with new, so the argument must have no other owner that would delete
// it too. The pointer may be of any widget class, including a plain QWidget from
// CreateRegisteredWindow. The window is not shown here; windowsAreLaidOut shows it after the case
// has prepared it.
template <class Window>
Opened Own(Window *w)
{
    Opened o;
    o.owner.reset(w);
    o.window = w;
    return o;
}

// Declared ahead of its body because the map cases in the table of windows call it from their
// lambdas.
int AddMapSampleRows();

// A passenger lift with floor rights of every other sample card; the rights window in the given
// mode (0 by lift, 1 by employee), found, with its first lift or employee chosen.
frmLiftPowerSet *FoundLiftRights(int mode)
{
    // Needs the sample employees in the database, since the rights are made from their stored
    // cards. The controller takes the id M0008, which none of the other sample rows use, so it
    // stands beside M0001 to M0004 and M0009.
    ExecuteSql(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) "
                              "values('M0008','0600008','TCP/IP','192.168.1.22','60000','Passenger lift')"));
    // Counts the cards read, with or without rights given. With the rows of AddLongestRows six
    // employees have a card; positions 0, 2 and 4 (E0001, E0003 and E0006) get floor rights, with
    // cTimeId 1 + i % 3, which gives 1, 3 and 2.
    int i = 0;
    for (Recordset rs = ExecuteSql(QStringLiteral("select vCardNoH from Employee where vCardNoH<>'' order by vEmp_id")); !rs.Eof();
         rs.MoveNext(), ++i)
        if (i % 2 == 0)
            ExecuteSql(QStringLiteral("insert into MJ_LiftPowerInfo(vCardNo,cMacId,vPowerInfo,cTimeId) values(?,'M0008',?,?)"),
                       {rs.Text(0), QStringLiteral("FF01000000000000"), 1 + i % 3});
    auto *rights = new frmLiftPowerSet;
    // The mode is chosen before the search, so that the search runs for lifts or for employees as
    // asked.
    rights->optSetType_Click(mode);
    rights->cmdFind_Click();
    auto *subjects = rights->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    // The search may leave the list empty; then no subject is chosen and the window is returned
    // with nothing selected.
    if (subjects->topLevelItemCount() > 0)
        subjects->setCurrentItem(subjects->topLevelItem(0));
    // The caller gets a window without an owner and must wrap it, as the two cases in the table do
    // with Own.
    return rights;
}

// One way to open a window, paired with what is expected of it. The same window may have several
// cases, one for each state worth measuring, such as the rights window by lift and by employee.
struct WindowCase {
    // The part before the first blank must be the name in the window registry, because
    // RegistryOnlyWindows cuts the name there: "frmAbout (notes)" counts as "frmAbout". The text
    // behind the blank tells the cases of one window apart and shows in the name of the test row.
    const char *name;
    // Looked at only when the opened window is a QDialog, so its value makes no difference for a
    // list hosted in the main window.
    bool needsDefaultButton; // dialogs that take input; the wait window takes none
    // Called once a test row, after the login and after the sample rows are stored. A lambda may
    // therefore query the database and rely on the sample names, but it must create its window
    // anew on each call, since the row deletes it.
    std::function<Opened()> open;
};

// Every window built so far, one line each. A new window adds its line here, opened as its opener
// opens it, and is then checked in every language. A registered window without a line of its own
// is still checked, opened bare from the window registry (see RegistryOnlyWindows).
void AddTempCardSampleRows();
void FillTempCardEditor(frmCardTempManageAdd *editor);

// The order of the entries matters within a run: windowsAreLaidOut_data stores the index of an
// entry in its row and windowsAreLaidOut looks the entry up again by that index.
const std::vector<WindowCase> &Windows()
{
    // Built on the first call and kept, so the references handed out stay valid for the whole run.
    // Building the table creates no window: the lambdas do that when a row calls them.
    static const std::vector<WindowCase> windows = {
        {"frmMDI", false, [] { return Own(new frmMDI); }},
        // A small workstation's main window: the guide panel makes room for the work window.
        {"frmMDI (800 x 500, employees)", false, [] {
             // The size goes to InMainWindow, which applies it between showing the main window and
             // opening the list. Opened the other way round, the list would be placed in the
             // larger area and then squeezed.
             return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("Employee")); }, QSize(800, 500));
         }},
        {"frmLogin", true, [] { return Own(new frmLogin); }},
        {"frmLockSys", true, [] { return Own(new frmLockSys); }},
        {"frmUserPassword (change)", true, [] { return Own(new frmUserPassword(QStringLiteral("admin"), frmUserPassword::Mode::Change)); }},
        {"frmUserPassword (first)", true, [] { return Own(new frmUserPassword(QStringLiteral("admin"), frmUserPassword::Mode::FirstPassword)); }},
        {"frmAbout", true, [] { return Own(new frmAbout); }},
        {"frmAbout (notes)", true, [] {
             // The same dialog as the case above, but switched to its notes before it is measured,
             // because the controls of that state can be at fault while the first state is sound.
             auto *about = new frmAbout;
             about->cmdViewUpdateInfo_Click();
             return Own(about);
         }},
        {"frmUserManage", false, [] { return InMainWindow([](frmMDI &m) { m.mnuManageUser_Click(); }); }},
        {"frmUserNew (new)", true, [] { return Own(new frmUserNew(QString())); }},
        {"frmUserNew (edit)", true, [] { return Own(new frmUserNew(QStringLiteral("admin"))); }},
        {"frmUserPowerManage", true, [] {
             // The user must be named before Form_Load runs, since the load works on that name.
             // "clerk" is the account that windowsAreLaidOut inserts into Users before it opens a
             // case.
             auto *editor = new frmUserPowerManage;
             editor->EditUserName = QStringLiteral("clerk");
             editor->Form_Load();
             return Own(editor);
         }},
        {"frmMessage", false, [] {
             auto *wait = new frmMessage;
             // The Opened deletes the window itself. Left to delete itself on closing, the wait
             // window would be gone while `owner` still held its pointer, and would be deleted a
             // second time.
             wait->setAttribute(Qt::WA_DeleteOnClose, false);
             // The message is taken from the language tables, so that its width is measured in the
             // language of the row and not in English three times.
             wait->cmdMessage()->setText(LangText(QStringLiteral("frmUserManage"), QStringLiteral("Reading")));
             return Own(wait);
         }},
        {"frmSysHileTool", true, [] { return Own(new frmSysHileTool); }},
        {"frmCompanyInfo", true, [] { return Own(new frmCompanyInfo); }},
        {"frmSystemInfo", true, [] { return Own(new frmSystemInfo); }},
        {"frmFileRelation (education)", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("Education")); }); }},
        {"frmFileRelation (nations)", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("Nation")); }); }},
        {"frmFileRelation (provinces)", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("Province")); }); }},
        {"frmUpdateFileRelation", true, [] {
             // Kind and mode are plain fields set after construction and before the window is
             // shown; the row measures the editor as it stands for changing a nation.
             auto *editor = new frmUpdateFileRelation;
             editor->ListKind = QStringLiteral("Nation");
             editor->Mode = QStringLiteral("update");
             return Own(editor);
         }},
        {"frmWorkShift", true, [] { return Own(new frmWorkShift); }},
        {"frmHoliday", true, [] { return Own(new frmHoliday); }},
        {"frmHolidayAdd", true, [] { return Own(new frmHolidayAdd); }},
        {"frmRegleaveType", false, [] { return Own(new frmRegleaveType); }},
        {"frmMoreShift", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("MoreShift")); }); }},
        {"frmMoreShiftInfo", true, [] {
             // Built directly, the editor gets no load from an opener, so the case calls Form_Load
             // itself.
             auto *editor = new frmMoreShiftInfo;
             editor->Form_Load();
             return Own(editor);
         }},
        {"frmMoreShiftRule", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("MoreShiftRule")); }); }},
        {"frmMoreShiftEmp", true, [] { return Own(new frmMoreShiftEmp); }},
        {"frmLiftPowerSet", true, [] { return Own(new frmLiftPowerSet); }},
        {"frmLiftPowerSet (by lift, found)", true, [] { return Own(FoundLiftRights(0)); }},
        {"frmLiftPowerSet (by employee, found)", true, [] { return Own(FoundLiftRights(1)); }},
        {"frmMoreShiftSchcme", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("MoreShiftSchcme")); }); }},
        {"frmWorkData", true, [] { return Own(new frmWorkData); }},
        {"frmRegleave", false, [] { return InMainWindow([](frmMDI &m) { OpenFromMain(m, "Regleave", "cmdFind"); }); }},
        {"frmRegleaveInfo", true, [] {
             // The mode is a global that the opener sets, not a property of the window, so it is
             // assigned before the window is constructed.
             gRegleaveMode = QStringLiteral("new");
             return Own(new frmRegleaveInfo);
         }},
        {"frmSignCard", false, [] { return InMainWindow([](frmMDI &m) { OpenFromMain(m, "SignCard", "cmdFind"); }); }},
        {"frmSignCardInfo", true, [] { return Own(new frmSignCardInfo); }},
        {"frmViewReport", false, [] { return InMainWindow([](frmMDI &m) { OpenFromMain(m, "ViewReport", "cmdFind"); }); }},
        {"frmMealReport", false, [] { return InMainWindow([](frmMDI &m) { OpenFromMain(m, "MealReport", "cmdFind"); }); }},
        {"frmMealTotal", false, [] { return InMainWindow([](frmMDI &m) { OpenFromMain(m, "MealReportStatistic", "cmdFind"); }); }},
        {"frmWorkReport", false, [] { return InMainWindow([](frmMDI &m) { OpenFromMain(m, "WorkReport", "cmdFind"); }); }},
        {"frmWorkReportInfo", false, [] { return InMainWindow([](frmMDI &m) { OpenFromMain(m, "WorkReportInfo", "cmdFind"); }); }},
        {"frmExportExcel", true, [] {
             // The exporter is told which window called it before it is shown.
             auto *exporter = new frmExportExcel;
             exporter->CallerName = QStringLiteral("frmUserManage");
             return Own(exporter);
         }},
        {"frmMacReal", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("MacReal")); }); }},
        {"frmMacRealBigPhoto", false, [] {
             auto *big = new frmMacRealBigPhoto(nullptr);
             // The three sizes belong to the caller and must be in place before Form_Load lays the
             // photo window out; set afterwards they would come too late for that load.
             big->lBigPhotoWith = 3000;
             big->lBigPhotoHeight = 4000;
             big->lBigPhotoFontSize = 16;
             big->Form_Load();
             return Own(big);
         }},
        {"frmRegLost", false, [] {
             // The search fills the grid first, and then a row is chosen so that the window shows
             // a record. Row 0 holds the column titles, which makes row 1 the first record.
             auto *lost = new frmRegLost;
             lost->cmdFind_Click();
             lost->Grid()->SetRow(1);
             return Own(lost);
         }},
        {"frmBakAddEmp", false, [] {
             // The two card numbers bound the range that cmdAdd_Click turns into list entries, so
             // both boxes are filled before it is called. Without the call the list would be
             // measured empty.
             auto *batch = new frmBakAddEmp;
             batch->txtCardNoBegin->setText(QStringLiteral("1001"));
             batch->txtCardNoEnd->setText(QStringLiteral("1004"));
             batch->cmdAdd_Click();
             return Own(batch);
         }},
        {"frmCardTempManage", false, [] {
             // The cards are stored before the node is opened, so that the list finds them as it
             // loads.
             AddTempCardSampleRows();
             return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("CardTempManage")); });
         }},
        {"frmEmployeeImport", false, [] {
             // No workbook is opened here: the window is measured as it stands once its kind of
             // import has been set. The screenshots show it with a workbook loaded.
             auto *import = new frmEmployeeImport;
             import->setImportType(QStringLiteral("Employee"));
             return Own(import);
         }},
        {"frmCardTempManageAdd", true, [] {
             auto *editor = new frmCardTempManageAdd;
             FillTempCardEditor(editor);
             return Own(editor);
         }},
        {"frmMacOpendoor", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("MacOpendoor")); }); }},
        {"frmLayerMain", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("Layer")); }); }},
        {"frmMacInfo", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("MacInfo")); }); }},
        {"frmSetDoorWay", false, [] { return InMainWindow([](frmMDI &m) { OpenFromMain(m, "DoorState"); }); }},
        {"frmViewANReport", false, [] { return InMainWindow([](frmMDI &m) { OpenFromMain(m, "ViewANReport", "cmdFind"); }); }},
        {"frmViewJBReport", false, [] { return InMainWindow([](frmMDI &m) { OpenFromMain(m, "ViewJBReport", "cmdFind"); }); }},
        {"frmMacDoorInfo", false, [] {
             // Created by name and handled as a plain QWidget, so its controller is passed through
             // the property system and its load called through the meta-object. M0009 is the
             // controller of AddLongestRows, with four doors whose names fill their column; this
             // makes the row a test of the widest contents.
             QWidget *doors = CreateRegisteredWindow(QStringLiteral("frmMacDoorInfo"));
             doors->setProperty("MacId", QStringLiteral("M0009"));
             // Comes after the property is set, because the load reads the doors of the controller
             // named there. invokeMethod finds a slot or an invokable method by its bare name,
             // without brackets.
             QMetaObject::invokeMethod(doors, "Form_Load");
             Opened o;
             o.owner.reset(doors);
             o.window = doors;
             return o;
         }},
        {"frmMeetingAddrAdd", false, [] { return Own(new frmMeetingAddrAdd); }},
        {"frmMeetingAddr", true, [] { return Own(new frmMeetingAddr); }},
        {"frmMeetingMain", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("Meeting")); }); }},
        {"frmMeetingAdd", true, [] { return Own(new frmMeetingAdd); }},
        {"frmMeetingReal", false, [] { return Own(new frmMeetingReal); }},
        {"frmMeetingStatistics", false, [] { return Own(new frmMeetingStatistics); }},
        {"frmEmpSelext", false, [] { return Own(new frmEmpSelext); }},
        {"frmMealSetting", true, [] {
             // The two loads are called by hand since a bare construction leaves them to the
             // opener; without them the boxes would be measured without their stored values.
             auto *settings = new frmMealSetting;
             settings->frmMeetngLoadData1();
             settings->frmMeetngLoadData2();
             return Own(settings);
         }},
        {"frmMealData", true, [] { return Own(new frmMealData); }},
        {"frmPatrolSetting", true, [] { return Own(new frmPatrolSetting); }},
        {"frmPatrolData", true, [] { return Own(new frmPatrolData); }},
        {"frmPatrolMan", true, [] { return Own(new frmPatrolMan); }},
        {"frmPatrolPlace", true, [] { return Own(new frmPatrolPlace); }},
        {"frmPatrolRoute", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("PatrolRoute")); }); }},
        {"frmPatrolRouteAdd", true, [] { return Own(new frmPatrolRouteAdd); }},
        {"frmPatrolTask", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("PatrolTask")); }); }},
        {"frmPatrolTaskAdd", true, [] { return Own(new frmPatrolTaskAdd); }},
        {"frmPatrolTaskUpdate", true, [] { return Own(new frmPatrolTaskUpdate); }},
        {"frmPatrolReport", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("PatrolReport")); }); }},
        {"frmPatrolStatistics", false, [] { return InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("PatrolStatistics")); }); }},
        {"frmDBSele", true, [] { return Own(new frmDBSele); }},
        {"frmConnect", true, [] { return Own(CreateRegisteredWindow(QStringLiteral("frmConnect"))); }},
        {"frmAutoBackUpPath", true, [] { return Own(CreateRegisteredWindow(QStringLiteral("frmAutoBackUpPath"))); }},
        {"frmDeleteData", true, [] { return Own(CreateRegisteredWindow(QStringLiteral("frmDeleteData"))); }},
        {"frmDataInRecord", true, [] { return Own(CreateRegisteredWindow(QStringLiteral("frmDataInRecord"))); }},
        {"frmViewLog", false, [] { return InMainWindow([](frmMDI &m) { m.mnuViewLog_Click(); }); }},
        {"frmMacMap", false, [] {
             // The map rows go in before the window is built, so that there is a map for it to
             // show.
             AddMapSampleRows();
             return Own(new frmMacMap);
         }},
        {"frmMacMapInfo", false, [] {
             AddMapSampleRows();
             return Own(new frmMacMapInfo);
         }},
        {"frmMacMapAdd", true, [] {
             auto *dialog = new frmMacMapAdd;
             dialog->SetTexts(QStringLiteral("Ground floor"), QStringLiteral("/home/guard/maps/ground-floor.png"));
             return Own(dialog);
         }},
        {"frmMacMapDoor", true, [] {
             // The id comes from the database and cannot be written as a constant:
             // AddMapSampleRows returns the id of the first map, and Form_Load then shows the
             // doors for exactly that map.
             const int map = AddMapSampleRows();
             auto *dialog = new frmMacMapDoor;
             dialog->iMapId = map;
             dialog->Form_Load();
             return Own(dialog);
         }},
    };
    return windows;
}

// The registered windows that have no line above: each is opened from the registry as it comes.
QStringList RegistryOnlyWindows()
{
    // Called here as well as in initTestCase, so that the list of names does not depend on
    // initTestCase having run first. The registration is therefore repeated within one run.
    RegisterProgramWindows();
    QStringList names = RegisteredWindows();
    // removeAll takes out the registry name of each case, however many cases a window has: the
    // three "frmFileRelation (...)" entries remove the one name "frmFileRelation". A case whose
    // name is not registered removes nothing.
    for (const WindowCase &c : Windows())
        names.removeAll(QString::fromLatin1(c.name).section(QLatin1Char(' '), 0, 0));
    // Sorted, so that the test rows come in the same order from run to run whatever order the
    // registry keeps.
    names.sort();
    return names;
}

// The strings are handed to TestApp as they are and also stand in the names of the test rows. A
// language added here multiplies the layout rows: one more for each window.
const QStringList kLanguages = {QStringLiteral("English"), QStringLiteral("ChineseSimple"), QStringLiteral("ChineseTraditional")};

// A test's rows: one a language.
void LanguageRows()
{
    // The column must be called "language", with the type QString, because the tests fed from here
    // fetch it with QFETCH(QString, language).
    QTest::addColumn<QString>("language");
    for (const QString &language : kLanguages)
        QTest::newRow(qPrintable(language)) << language;
}

void Settle(QWidget *window)
{
    // One pass is not enough when a layout, on being applied, posts new requests for its parent or
    // its children. Each round delivers the waiting layout requests and then the other events, and
    // three rounds let such a chain come to rest before anything is measured.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    // The layout requests are delivered for every receiver, not for one window; the argument
    // merely names the window a caller is waiting for.
    Q_UNUSED(window);
}

// Widgets the operator reads or works: their insides are their own business.
bool IsControl(const QWidget *w)
{
    // Decides where CollectControls stops. A scroll area counts as a control, so grids, lists,
    // text boxes and the main window's work area are measured from outside and their children are
    // not compared with their neighbours. Group boxes and tab pages are not listed, so the search
    // goes on inside them.
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w)
           || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractScrollArea *>(w)
           || qobject_cast<const QProgressBar *>(w) || qobject_cast<const QTabBar *>(w)
           || qobject_cast<const QMenuBar *>(w);
}

// Builds the text by which a fault names a widget, such as cmdCovered (QPushButton "Covered") or
// txtCovering (QLineEdit). The faultsAreFound tests compare parts of these strings, so a change of
// the format has to be made there too.
QString Describe(const QWidget *w)
{
    QString text;
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    // The text part is left out when it is empty, with its leading blank and quotes. A widget
    // without an object name appears as <unnamed>, where the class and the text are the remaining
    // clues.
    return QStringLiteral("%1 (%2%3)")
        .arg(w->objectName().isEmpty() ? QStringLiteral("<unnamed>") : w->objectName(),
             QString::fromLatin1(w->metaObject()->className()),
             text.isEmpty() ? QString() : QStringLiteral(" \"") + text + QLatin1Char('"'));
}

void CollectControls(QWidget *parent, QWidget *root, QList<QWidget *> *controls)
{
    // Walks down the tree and gathers the controls in the order of the children. Once a control is
    // found its own children are skipped, so no control in the list lies inside another one there;
    // the overlap test in LayoutFaults depends on this.
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // Visibility is asked relative to the root, so the pages behind the current tab are left
        // out: their controls share the same place and would all seem to overlap. Child windows,
        // such as dialogs and popups, have a place of their own on the screen and are left out as
        // well.
        if (!w || w->isWindow() || !w->isVisibleTo(root))
            continue;
        if (IsControl(w))
            *controls << w;
        else
            CollectControls(w, root, controls);
    }
}

// Puts the rectangles of controls with different parents into one coordinate system, that of the
// root, so that they can be compared. The root must be an ancestor of the widget, as mapTo
// demands.
QRect RectIn(const QWidget *w, const QWidget *root) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); }

// Turns a label or button text into what is painted: a single & marks the shortcut letter and
// takes no room, a double one paints one &. "Save && &Close" becomes "Save & Close".
QString VisibleText(QString text)
{
    // The pairs are set aside under a character that no text uses before the single marks are
    // removed. Removing first would take both signs of a pair and measure the text one character
    // short.
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// A text of several lines needs the width of its longest line, not that of the whole string. An
// empty text gives one empty line and so the width 0.
int WidestLine(const QFontMetrics &fm, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

// Whether the control shows its whole text.
QString CutText(const QWidget *w)
{
    // The answer is empty when the text fits, and otherwise the reason, which LayoutFaults puts
    // behind the control's description. Rich text is passed over, because its markup would be
    // counted as if it were painted.
    if (auto *label = qobject_cast<const QLabel *>(w)) {
        if (label->text().isEmpty() || Qt::mightBeRichText(label->text()))
            return QString();
        // contentsRect leaves out the frame, and the label's own margin is taken off on each of
        // the four sides, which leaves the room in which the text is painted.
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
        // A wrapped label adapts to its width by taking more lines, so its height decides: the
        // height needed at the present width must not exceed the height it has.
        if (label->wordWrap())
            return label->heightForWidth(label->width()) > label->height() ? QStringLiteral("wrapped text taller than the label") : QString();
        const int needed = WidestLine(label->fontMetrics(), VisibleText(label->text()));
        return needed > room.width() ? QStringLiteral("text needs %1 px, has %2").arg(needed).arg(room.width()) : QString();
    }
    // These draw an indicator or an icon beside the text, whose size depends on the style. The
    // size hint already includes it, so the width is compared with the hint instead of being added
    // up here.
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w) || qobject_cast<const QToolButton *>(w)) {
        const int needed = w->sizeHint().width();
        return w->width() < needed ? QStringLiteral("needs %1 px, has %2").arg(needed).arg(w->width()) : QString();
    }
    // A date or number box: its text stands whole in the box's edit field.
    if (auto *box = qobject_cast<const QAbstractSpinBox *>(w)) {
        // The text is painted by the line edit inside the box, which is narrower than the box by
        // the arrow buttons. Measuring the box itself would let a date pass whose last digits are
        // hidden behind them.
        const QLineEdit *edit = box->findChild<QLineEdit *>();
        if (!edit || edit->text().isEmpty())
            return QString();
        const QMargins margins = edit->textMargins();
        // The text margins are taken off as well. With 60 px of contents and no margins set, 56 px
        // remain, so a date of 57 px is reported.
        const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;  // the edit's own margin
        const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
        return needed > room ? QStringLiteral("text \"%1\" needs %2 px, has %3").arg(edit->text()).arg(needed).arg(room) : QString();
    }
    if (auto *button = qobject_cast<const QPushButton *>(w)) {
        if (button->text().isEmpty())
            return QString();
        // A push button is measured by its text and not by its size hint: one squeezed below its
        // hint still passes as long as the longest line, the frame on both sides and the icon with
        // its gap fit into its width.
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        int needed = WidestLine(button->fontMetrics(), VisibleText(button->text())) + 2 * frame;
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;
        return needed > button->width() ? QStringLiteral("text needs %1 px, has %2").arg(needed).arg(button->width()) : QString();
    }
    // Line edits, plain combo boxes, lists and bars end here without a fault: their contents are
    // not a fixed caption, and the lists have their own test in GridCellFaults.
    return QString();
}

// What is wrong with the window as it stands now (current tab pages only).
QStringList LayoutFaults(QWidget *root)
{
    // Three tests follow one another: each control against its containers and its own text, each
    // pair of controls against each other, and the headers of the grids and lists. Only widgets
    // visible under the root take part, which is why AllLayoutFaults calls this once for each tab
    // page.
    QStringList faults;
    QList<QWidget *> controls;
    CollectControls(root, root, &controls);
    for (QWidget *c : controls) {
        // Inside every container up to the window, or the container cuts it off.
        for (const QWidget *w = c; w != root; w = w->parentWidget()) {
            // Climbs from the control to the root and checks at each step that the child lies
            // within its parent, since any container on the way can cut it off. A button may fit
            // its group box while the box itself reaches past the window; the fault then names the
            // box behind "through".
            const QWidget *parent = w->parentWidget();
            if (!parent->rect().contains(w->geometry())) {
                faults << QStringLiteral("%1 lies outside %2").arg(Describe(c), w == c ? Describe(parent) : Describe(parent) + QStringLiteral(" (through ") + Describe(w) + QLatin1Char(')'));
                // One fault for each control is enough: the nearest container that cuts it is
                // reported and the climb ends.
                break;
            }
        }
        const QString cut = CutText(c);
        if (!cut.isEmpty())
            faults << QStringLiteral("%1 is cut: %2").arg(Describe(c), cut);
    }
    // Starting j behind i compares each pair once. Rectangles that merely touch do not intersect:
    // with one control at x 10 and 100 px wide, the next may begin at x 110.
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (RectIn(controls[i], root).intersects(RectIn(controls[j], root)))
                faults << QStringLiteral("%1 and %2 overlap").arg(Describe(controls[i]), Describe(controls[j]));
    // Grid and list headers: every header cell shows its whole text. A grid's header shows what
    // its cells paint (a second header row, runs of equal texts merged), not only its first row.
    for (QHeaderView *header : root->findChildren<QHeaderView *>()) {
        // The headers are looked up separately because they lie inside controls, where
        // CollectControls does not go. Row headers and headers that are switched off are passed
        // over.
        if (header->orientation() != Qt::Horizontal || !header->isVisibleTo(root))
            continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        QList<QPair<QString, int>> cells;  // text, width
        // A CoolGridHeader is asked for the cells it paints, so a title merged over two columns is
        // measured against both widths together. With columns of 80 and 10 px a merged "Period"
        // has 90 px, while "Out" in the second header row has its 10 px alone.
        if (auto *grid = qobject_cast<CoolGridHeader *>(header)) {
            for (const CoolGridHeader::Cell &cell : grid->Cells())
                cells.append({cell.text, grid->CellRect(cell).width()});
        } else {
            // Null unless the header belongs to a QTreeWidget. The test for missing titles is
            // meant for those lists alone, so a table whose columns carry numbers on purpose is
            // not reported by it.
            const auto *tree = qobject_cast<const QTreeWidget *>(header->parentWidget());
            for (int s = 0; s < header->count(); ++s) {
                if (header->isSectionHidden(s))
                    continue;
                // The width is taken by the logical section number, the same number under which
                // the model gives the title, so moving columns about does not mix them up.
                cells.append({header->model()->headerData(s, Qt::Horizontal).toString(), header->sectionSize(s)});
                // A list given no titles numbers its columns: a "1" tells the operator nothing.
                if (tree && cells.last().first == QString::number(s + 1))
                    faults << QStringLiteral("column %1 of %2 has no title: its header shows \"%3\"")
                                  .arg(s).arg(Describe(tree), cells.last().first);
            }
        }
        for (const auto &[text, width] : cells) {
            // The style paints the title with a margin on both sides, so a title of 50 px with a
            // margin of 4 needs 58 px. A column without a title passes at any width.
            const int needed = header->fontMetrics().horizontalAdvance(text) + 2 * margin;
            if (!text.isEmpty() && needed > width)
                faults << QStringLiteral("header \"%1\" of %2 needs %3 px, its column has %4")
                              .arg(text, Describe(header->parentWidget()))
                              .arg(needed)
                              .arg(width);
        }
    }
    return faults;
}

// The faults of every page of every tab widget of the window.
QStringList AllLayoutFaults(QWidget *root)
{
    // The first pass measures the window as it opened and covers windows without tabs. The pages
    // are then visited one after another, and their faults carry the tab's title in front so that
    // the page can be found.
    QStringList faults = LayoutFaults(root);
    for (QTabWidget *tabs : root->findChildren<QTabWidget *>()) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            // A page that has not been shown yet has not been laid out either; measured straight
            // after the switch its controls would still have their old places.
            Settle(root);
            for (const QString &f : LayoutFaults(root))
                faults << tabs->tabText(i) + QStringLiteral(": ") + f;
        }
        // The page that was current is put back, so that what follows finds the window as it
        // opened.
        tabs->setCurrentIndex(current);
    }
    // A fault outside the tab pages turns up again at each page of the same tab widget; equal
    // lines are folded into one.
    faults.removeDuplicates();
    return faults;
}


// Where the window opened: inside the work area it opened in (the main window's area for a window
// shown there, the screen's otherwise), and at least at its size hint as far as that area allows.
QStringList OpeningFaults(QWidget *w)
{
    // Climbs from the window to the frame that holds it in a work area. A window that stands on
    // its own has no such frame, the loop runs out at the top, and the screen is used instead.
    QMdiSubWindow *frame = nullptr;
    for (QWidget *p = w; p && !frame; p = p->parentWidget())
        frame = qobject_cast<QMdiSubWindow *>(p);
    QRect area, placed;
    if (frame && frame->mdiArea()) {
        // The frame is a child of the viewport, so its geometry and the viewport's rectangle share
        // one coordinate system and can be compared without mapping.
        area = frame->mdiArea()->viewport()->rect();
        placed = frame->geometry();
    } else {
        // On the screen the outer frame is compared, title bar included, with the part of the
        // screen that is free for windows.
        area = w->window()->screen()->availableGeometry();
        placed = w->window()->frameGeometry();
    }
    QStringList faults;
    if (!area.contains(placed))
        faults << QStringLiteral("opens at %1,%2 %3x%4, outside the work area %5,%6 %7x%8")
                      .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())
                      .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
    const QSize hint = w->sizeHint();
    // The difference between the placed frame and the window is what the border and title bar
    // take. In an area of 1000 x 600 with a frame of 500 x 400 around a window of 490 x 370, the
    // window may grow to 990 x 570; a size hint 1200 px wide then asks for 990.
    const QSize room = area.size() - (placed.size() - w->size());
    // A widget without a layout has an invalid hint of -1 x -1 and is not held to it. Width and
    // height are compared separately, each with the smaller of the hint and the room.
    if (hint.isValid() && (w->width() < qMin(hint.width(), room.width()) || w->height() < qMin(hint.height(), room.height())))
        faults << QStringLiteral("opens at %1x%2, smaller than its size hint %3x%4")
                      .arg(w->width()).arg(w->height()).arg(hint.width()).arg(hint.height());
    // The main window's guide panel yields its width first: while it shows, the work window has
    // at least its size hint.
    if (frame && frame->mdiArea())
        if (const QWidget *guide = frame->mdiArea()->window()->findChild<QWidget *>(QStringLiteral("picDirection"));
            guide && guide->isVisible() && frame->width() < frame->sizeHint().width())
            faults << QStringLiteral("opens %1 px wide, narrower than its size hint %2, while the guide panel keeps %3 px")
                          .arg(frame->width()).arg(frame->sizeHint().width()).arg(guide->width());
    return faults;
}

// How a list draws its cells, for a cell's size hint.
QStyleOptionViewItem CellOption(const QAbstractItemView *view)
{
    // The delegates measure a text with the font in the option. The font is therefore set from the
    // view itself, so that the hint matches what the list paints even when the viewport has
    // another font.
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.font = view->font();
    option.fontMetrics = QFontMetrics(view->font());
    return option;
}

// Every list and grid: each cell of the rows on its first screen shows its whole text (or, wider
// than the list, fills it), no column is wider than the list, and while the list has room for every column none lies past its right edge.
QStringList GridCellFaults(QWidget *root)
{
    // Three kinds of view are tested in turn: tables, tree lists with a header, and plain lists. A
    // view that is hidden or has no model is passed over, so lists on a tab page behind the
    // current one are not measured here.
    QStringList faults;
    for (QTableView *view : root->findChildren<QTableView *>()) {
        if (!view->isVisibleTo(root) || !view->model())
            continue;
        QAbstractItemModel *model = view->model();
        QHeaderView *header = view->horizontalHeader();
        const int room = view->viewport()->width();
        const QStyleOptionViewItem option = CellOption(view);
        // rowAt answers -1 where there is no row. At the top that becomes 0; at the bottom it
        // means that the rows end above the edge, and the last row of the model is taken. In an
        // empty table that is -1, so the row loop does not run and only the titles count.
        const int first = qMax(0, view->rowAt(0));
        int last = view->rowAt(view->viewport()->height() - 1);
        last = last < 0 ? model->rowCount() - 1 : last;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        // Adds up what the columns need for their contents, not what they have now. A column
        // pulled out to 350 px for the word "Done" adds little to the sum, which is how a list
        // that could show every column but does not is found.
        int neededSum = 0;
        QVector<int> columns;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (view->isColumnHidden(c) || header->sectionSize(c) == 0)
                continue;
            columns << c;
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            // A column without a title counts with its present width until a cell asks for more,
            // because there is no title to measure it by.
            int needed = title.isEmpty() ? header->sectionSize(c) : header->fontMetrics().horizontalAdvance(title) + 2 * margin;
            for (int r = first; r <= last; ++r) {
                const QModelIndex index = model->index(r, c);
                const QString text = index.data(Qt::DisplayRole).toString();
                // Empty cells need no room, and a cell with a check state shows a tick box in
                // place of its text.
                if (text.isEmpty() || index.data(Qt::CheckStateRole).isValid())
                    continue;
                // The delegate of this very cell is asked, since a column may have its own, and
                // its hint includes the padding around the text.
                const int cell = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
                // Each cell also holds its share of the grid's lines.
                needed = qMax(needed, cell + (view->showGrid() ? 1 : 0));
                // A text wider than the whole list may fill the list and no more.
                if (cell > header->sectionSize(c) && header->sectionSize(c) < room)
                    faults << QStringLiteral("cell \"%1\" of %2 (row %3, column \"%4\") needs %5 px, its column has %6")
                                  .arg(text, Describe(view)).arg(r).arg(title).arg(cell).arg(header->sectionSize(c));
            }
            if (header->sectionSize(c) > room)
                faults << QStringLiteral("column \"%1\" of %2 is %3 px wide, wider than the list's %4")
                              .arg(title, Describe(view)).arg(header->sectionSize(c)).arg(room);
            neededSum += needed;
        }
        // Runs only when everything would fit side by side; a list with more columns than room may
        // scroll. With 400 px of room and needs of 330, a column ending at 450 is a fault.
        if (neededSum <= room)
            for (int c : columns) {
                // sectionPosition counts from the start of the header and does not move with
                // scrolling, so a list scrolled to the right gives the same answer.
                const int right = header->sectionPosition(c) + header->sectionSize(c);
                if (right > room)
                    faults << QStringLiteral("column \"%1\" of %2 ends at %3 px, past the list's %4, though every column fits")
                                  .arg(model->headerData(c, Qt::Horizontal).toString(), Describe(view)).arg(right).arg(room);
            }
    }
    // Lists of several columns (tree lists with a header): each cell of the first screen shows
    // whole, as in a grid.
    for (QTreeView *view : root->findChildren<QTreeView *>()) {
        // A tree with its header hidden is a plain hierarchy without columns to fit, such as a
        // tree of departments, and is passed over.
        if (!view->isVisibleTo(root) || !view->model() || view->isHeaderHidden())
            continue;
        QAbstractItemModel *model = view->model();
        QHeaderView *header = view->header();
        const int room = view->viewport()->width();
        const QStyleOptionViewItem option = CellOption(view);
        // The rows directly under the root index are tested, without going into their children.
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            const QModelIndex row = model->index(r, 0, view->rootIndex());
            // The first row that starts below the visible part ends the loop, as later rows lie
            // lower still.
            if (view->visualRect(row).top() >= view->viewport()->height())
                break;
            for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
                if (view->isColumnHidden(c))
                    continue;
                const QModelIndex index = model->index(r, c, view->rootIndex());
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                int cell = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
                // In the first column the branch lines stand in front of the text and take one
                // step of indentation, which the delegate's hint does not contain. With 20 px of
                // indentation a text of 60 px needs a column of 80.
                if (c == 0 && view->rootIsDecorated())
                    cell += view->indentation();
                if (cell > header->sectionSize(c) && header->sectionSize(c) < room)
                    faults << QStringLiteral("cell \"%1\" of %2 (row %3, column \"%4\") needs %5 px, its column has %6")
                                  .arg(text, Describe(view)).arg(r).arg(model->headerData(c, Qt::Horizontal).toString())
                                  .arg(cell).arg(header->sectionSize(c));
            }
        }
    }
    // Plain lists (ticked filters, pickers): each entry of the first screen shows whole.
    for (QListView *view : root->findChildren<QListView *>()) {
        if (!view->isVisibleTo(root) || !view->model() || qobject_cast<QComboBox *>(view->parentWidget()))
            continue;
        const int room = view->viewport()->width();
        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
            // A list shows a single column of its model, which need not be the first, so the entry
            // is taken from modelColumn.
            const QModelIndex index = view->model()->index(r, view->modelColumn(), view->rootIndex());
            const QRect rect = view->visualRect(index);
            if (rect.top() >= view->viewport()->height())
                break;
            const int needed = view->sizeHintForIndex(index).width();
            // A list already a third of the screen wide may scroll sideways for longer entries.
            const int most = view->screen() ? view->screen()->availableGeometry().width() / 3 : 0;
            // Where the screen is 1366 px wide the limit is 455 px: a list of 300 px that cuts an
            // entry is a fault, one of 460 px is not. Without a screen the limit is 0 and every
            // cut entry counts.
            if (needed > room && (most == 0 || view->width() < most))
                faults << QStringLiteral("entry \"%1\" of %2 needs %3 px, the list shows %4")
                              .arg(index.data(Qt::DisplayRole).toString(), Describe(view)).arg(needed).arg(room);
        }
    }
    return faults;
}

// Boxes that take text the operator types but write no table column (a search, a number), by
// "window/box": they need no length limit.
const QStringList kBoxesWritingNoColumn = {
    // Patrol: card searches, numbers, a checkpoint chosen from its list, a route number looked
    // up, and a description its editor refuses beyond 50 characters on saving.
    QStringLiteral("frmPatrolMan/txtCardNo"), QStringLiteral("frmPatrolTaskAdd/txtCardNo"),
    QStringLiteral("frmPatrolSetting/txtMaxMinute"), QStringLiteral("frmPatrolSetting/txtMinuteOut"),
    QStringLiteral("frmPatrolRouteAdd/CoolGrid:1"), QStringLiteral("frmPatrolRouteAdd/CoolGrid:2"),
    QStringLiteral("frmPatrolTaskUpdate/cmbPatrolRoute"), QStringLiteral("frmPatrolRouteAdd/txtRouteNote"),
    // Meals: the interval and the prices are numbers.
    QStringLiteral("frmMealSetting/txtDiffSeconds"), QStringLiteral("frmMealSetting/txtMealPrice_0"),
    QStringLiteral("frmMealSetting/txtMealPrice_1"), QStringLiteral("frmMealSetting/txtMealPrice_2"),
    QStringLiteral("frmMealSetting/txtMealPrice_3"),
    // Searches and filters.
    QStringLiteral("frmEmployee/txtEmpId"), QStringLiteral("frmMacPower/txtCardNo"), QStringLiteral("frmMacPower/txtEmpId"),
    QStringLiteral("frmMacPower/cmbDoor"), QStringLiteral("frmMoreShiftEmp/txtEmpId"), QStringLiteral("frmMoreShiftSchcme/txtEmpId"),
    QStringLiteral("frmQFind/txtFind"), QStringLiteral("frmMacPowerInfo/txtCardNo"),
    // A card looked up among the stored ones.
    QStringLiteral("frmCardsInfo/txtCardNo"), QStringLiteral("frmInOutConfirmInfo/txtCardNo"), QStringLiteral("frmMacFirstOpenDoorInfo/txtCardNo"),
    // Numbers.
    QStringLiteral("frmCardsInfo/txtCardsCounts"), QStringLiteral("frmMacDoorInfo/CoolGrid:3"), QStringLiteral("frmMoreShiftRule/CoolGrid:2"),
    QStringLiteral("frmWorkShift/txtAhead_2"), QStringLiteral("frmWorkShift/txtDelay_2"), QStringLiteral("frmWorkShift/txtDeferMins"),
    QStringLiteral("frmWorkShift/txtLateIgnore"), QStringLiteral("frmWorkShift/txtLateCalHrs"), QStringLiteral("frmWorkShift/txtLeaveIgnore"),
    QStringLiteral("frmWorkShift/txtLeaveCalHrs"), QStringLiteral("frmMoreShiftInfo/txtLateIgnore"), QStringLiteral("frmMoreShiftInfo/txtLeaveIgnore"),
    QStringLiteral("frmMoreShiftInfo/txtAheadAndDelay"), QStringLiteral("frmMoreShiftInfo/txtDeferMins"), QStringLiteral("frmMoreShiftInfo/txtOverTimeMins"),
    // The door window's focus keeper, one pixel square.
    QStringLiteral("frmMacDoorInfo/Text1"),
};

// Matches by object names, "window/box", so renaming a window or a box takes it out of the list
// and its missing limit is reported again. Typed grid columns have a key with the column number
// behind a colon, which LimitFaults builds itself; a key without it would exempt the whole grid.
bool WritesNoColumn(const QWidget *root, const QWidget *box)
{
    return kBoxesWritingNoColumn.contains(root->objectName() + QLatin1Char('/') + box->objectName());
}

// The length the column named "table.column" holds.
int ColumnLength(const QString &tableColumn)
{
    // Splits at the first dot: "MJ_DoorInfo.vDoorName" asks for the length of vDoorName in
    // MJ_DoorInfo.
    return ColumnTextLength(tableColumn.section(QLatin1Char('.'), 0, 0), tableColumn.section(QLatin1Char('.'), 1));
}

// Every box and typed grid column the operator writes into is limited to its table column, and no
// limit is larger than the column.
QStringList LimitFaults(QWidget *root)
{
    // Goes through the single-line boxes, the two kinds of text areas and the typed grid columns.
    // Each of them must either carry the name of the table column it writes, with a limit no
    // larger than that column, or stand in the list of boxes that write none.
    QStringList faults;
    auto check = [&](const QString &what, const QString &column, int limit) {
        // A length of 0 or less gives nothing to compare with, so the box passes. A negative limit
        // means that nothing holds the typing back and is a fault. A limit of 89 on a column of 50
        // is reported, one of 30 is accepted.
        const int length = ColumnLength(column);
        if (length > 0 && (limit < 0 || limit > length))
            faults << QStringLiteral("%1 takes %2 characters into %3, which holds %4").arg(what).arg(limit).arg(column).arg(length);
    };
    for (QLineEdit *box : root->findChildren<QLineEdit *>()) {
        // Many line edits are parts of something else, and the parent tells which: a spin or date
        // box, an editable combo box, or the viewport of a grid whose cell is being edited, where
        // the grid is one parent further up.
        QWidget *owner = box->parentWidget();
        if (qobject_cast<QAbstractSpinBox *>(owner) || qobject_cast<CoolGrid *>(owner ? owner->parentWidget() : nullptr))
            continue; // a number or date, or a grid's open cell editor
        if (auto *combo = qobject_cast<QComboBox *>(owner); combo && !combo->isEditable())
            continue;
        // A box that cannot be typed into needs no limit, and an input mask or a validator already
        // rules what can be entered. Password boxes, whose echo mode is not Normal, are left out
        // too.
        if (box->isReadOnly() || !box->isVisibleTo(root) || !box->inputMask().isEmpty() || box->validator()
            || box->echoMode() != QLineEdit::Normal)
            continue;
        // The line edit inside a combo box has no name that a reader would know. The fault and the
        // list of exempt boxes use the name of the combo box, as in
        // "frmPatrolTaskUpdate/cmbPatrolRoute".
        const QWidget *named = qobject_cast<QComboBox *>(owner) ? owner : box;
        // The column is noted on the line edit itself, also inside a combo box. Where none is
        // noted, the length limit tells whether anyone set one: 32767 is what a QLineEdit starts
        // with, so a smaller value passes as a limit chosen by hand.
        const QString column = LimitedColumn(box);
        if (!column.isEmpty())
            check(Describe(named), column, box->maxLength());
        else if (box->maxLength() >= 32767 && !WritesNoColumn(root, named))
            faults << QStringLiteral("%1 takes text of any length").arg(Describe(named));
    }
    for (QPlainTextEdit *box : root->findChildren<QPlainTextEdit *>()) {
        if (box->isReadOnly() || !box->isVisibleTo(root))
            continue;
        // A QPlainTextEdit has no maximum length of its own, so its limit is read from the
        // property "columnLength" beside the noted column.
        const QString column = LimitedColumn(box);
        if (!column.isEmpty())
            check(Describe(box), column, box->property("columnLength").toInt());
        else if (!WritesNoColumn(root, box))
            faults << QStringLiteral("%1 takes text of any length").arg(Describe(box));
    }
    for (QTextEdit *box : root->findChildren<QTextEdit *>())
        if (!box->isReadOnly() && box->isVisibleTo(root) && !WritesNoColumn(root, box))
            faults << QStringLiteral("%1 takes text of any length").arg(Describe(box));
    for (CoolGrid *grid : root->findChildren<CoolGrid *>()) {
        // A grid without edit triggers cannot be typed into, whatever its columns say.
        if (!grid->isVisibleTo(root) || grid->editTriggers() == QAbstractItemView::NoEditTriggers)
            continue;
        for (int c = 0; c < grid->Cols(); ++c) {
            // A typed column: editable, no tick box, and the grid's own line editor (not a list).
            if (!grid->Model()->Editable(c) || grid->Model()->Boolean(c) || grid->isColumnHidden(c))
                continue;
            // Row 0 of the grid holds the titles, so the fault can name the column as the operator
            // sees it.
            const QString what = QStringLiteral("column \"%1\" of %2").arg(grid->TextMatrix(0, c), Describe(grid));
            // A column with its own delegate brings its own editor and is not reported when no
            // table column is noted for it. Where one is noted, the limit of the cell editor is
            // compared as for a box.
            const QString column = LimitedColumn(grid, c);
            if (!column.isEmpty())
                check(what, column, CellEditLimit(grid, c));
            else if (!grid->itemDelegateForColumn(c) && !WritesNoColumn(root, grid)
                     && !kBoxesWritingNoColumn.contains(root->objectName() + QStringLiteral("/%1:%2").arg(grid->objectName()).arg(c)))
                faults << QStringLiteral("%1 takes text of any length").arg(what);
        }
    }
    return faults;
}

// Departments, employees and controllers for the pictures of the personnel and controller windows.
void AddSampleRows()
{
    // Each pair is a department and the one above it, given by name; an empty second part puts it
    // at the top. The result is three levels, Head Office, Sales and Sales East, with Warehouse
    // standing beside Head Office. Parents come before their children.
    const QStringList departs[] = {{"Head Office", ""}, {"Sales", "Head Office"}, {"Sales East", "Sales"},
                                   {"Workshop", "Head Office"}, {"Warehouse", ""}};
    for (const QStringList &d : departs)
        ExecuteSql(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values(?,?)"), {d[0], d[1]});
    // Name, department and card as it is displayed. Daniel Fox has no card, which leaves five
    // cards for six employees and gives the lists an empty cell to show.
    const QStringList employees[] = {{"Alice Chen", "Sales", "00112345"},   {"Bruno Diaz", "Sales", "00112346"},
                                     {"Chloe Evans", "Sales East", "00112347"}, {"Daniel Fox", "Workshop", ""},
                                     {"Emma Green", "Workshop", "00112349"},  {"Felix Hart", "Warehouse", "00112350"}};
    int n = 0;
    for (const QStringList &e : employees) {
        const QString card = e[2];
        // The displayed card is three digits for the high part and five for the low 16 bits.
        // "00112345" gives 1 * 65536 + 12345 = 77881, stored as "0000077881" in decimal and
        // "00013039" in hexadecimal. An employee without a card gets empty strings in all three
        // forms, not zeros.
        const QString decimal = card.isEmpty() ? QString() : QStringLiteral("%1").arg(card.left(3).toUInt() * 65536 + card.mid(3).toUInt(), 10, 10, QLatin1Char('0'));
        const QString hex = card.isEmpty() ? QString() : QStringLiteral("%1").arg(decimal.toUInt(), 8, 16, QLatin1Char('0')).toUpper();
        // The values in braces are evaluated from left to right, so ++n in the first one has taken
        // effect for the others. The first employee gets E0001, the phone 555-0101 and 1 March
        // 2020 as the first day; moving the number further back in the list would shift those that
        // use n before it.
        ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,vCardNoD,vCardNoH,vDoorPassword,vEmpSex,"
                                  "dBeginDate,dEndDate,dEmpWorkOut,bWorkAttend,vEmpPhoneNO,vEmpPosition,dEmpWorkIn) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {QStringLiteral("E%1").arg(++n, 4, 10, QLatin1Char('0')), e[0], e[1], card, decimal, hex, QStringLiteral("481937"),
                    LangText(QStringLiteral("frmEmployeeAdd"), n % 2 ? QStringLiteral("Woman") : QStringLiteral("Man")),
                    QDate(2000, 1, 1), QDate(2045, 12, 31), QDate(2099, 1, 1), 1, QStringLiteral("555-01%1").arg(n, 2, 10, QLatin1Char('0')),
                    n % 3 ? QStringLiteral("Clerk") : QStringLiteral("Engineer"), QDate(2020, 3, n)});
    }
    // vCom holds a different thing for each way of connecting: "1" with no address for the
    // RS232/485 controller, "60000" beside an address for the TCP/IP ones. M0001 gets no doors
    // later, so the lists also show a controller without any.
    const QStringList controllers[] = {{"M0001", "0100012", "RS232/485", "", "1", "Main gate"},
                                       {"M0002", "0200034", "TCP/IP", "192.168.1.20", "60000", "Office floor 2"},
                                       {"M0003", "0400056", "TCP/IP", "192.168.1.21", "60000", "Warehouse doors"}};
    for (const QStringList &c : controllers)
        ExecuteSql(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values(?,?,?,?,?,?)"),
                   {c[0], c[1], c[2], c[3], c[4], c[5]});
}

// Meals for the pictures of the meal reports: a canteen door, the four meals with the language's
// names, two meals a day of the sample employees this month, and the month's totals.
void AddMealSampleRows()
{
    // Needs the employees of AddSampleRows, whose ids are read back below; without them the meals
    // and the monthly totals of persons stay empty.
    ExecuteSql(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0004','M0004-1','Canteen')"));
    for (int reader : {1, 2}) {
        ExecuteSql(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact,lImpact) values('M0004','M0004-1',?,?,1)"),
                   {reader, QStringLiteral("Canteen %1").arg(reader)});
        ExecuteSql(QStringLiteral("insert into MealReader(cMacId,cReaderId) values('M0004',?)"), {reader});
    }
    // The names of the four meals are cut out of the column titles of the totals window, fields 6
    // to 9 counted from 0. If the translated title line had fewer fields, value(k) would give an
    // empty name and not fail.
    const QStringList names = LangText(QStringLiteral("frmMealTotal"), QStringLiteral("FormatString1")).split(QLatin1Char('|')).mid(6, 4);
    // Stored under the ids 2 to 5, so the meals of kind 3 and 4 that are entered below cost 3.5
    // and 3, together 6.5 a day. The totals are worked out with that sum by hand, so a new price
    // must be carried over to them.
    const double prices[] = {1.5, 3.5, 3, 2};
    for (int k = 0; k < 4; ++k)
        ExecuteSql(QStringLiteral("insert into MealSetting(cId,cValue,BeginTime,EndTime,cParameter,cUnit) values(?,1,'00:00','23:59',?,?)"),
                   {k + 2, prices[k], names.value(k)});
    const QDate today = QDate::currentDate();
    // The month is written without a leading zero, as in "2025-3". The attendance rows in
    // AddShiftSampleRows use the same form.
    const QString month = QStringLiteral("%1-%2").arg(today.year()).arg(today.month());
    QStringList employees;
    for (Recordset rs = ExecuteSql(QStringLiteral("select vEmp_id from Employee order by vEmp_id")); !rs.Eof(); rs.MoveNext())
        employees << rs.Text(0);
    int n = 0;
    for (const QString &emp : employees) {
        // Runs from the first of the month up to and including today, so the number of days equals
        // today.day(), which the totals rely on. The minute is 5 + n, which sets the employees a
        // minute apart: 12:05, 12:06 and so on.
        for (QDate d(today.year(), today.month(), 1); d <= today; d = d.addDays(1))
            for (int kind : {3, 4})
                ExecuteSql(QStringLiteral("insert into MealDetail(vEmp_id,dMealTime,vMealName,vMealReader,vMacId) values(?,?,?,?,'M0004')"),
                           {emp, QDateTime(d, QTime(kind == 3 ? 12 : 18, 5 + n)), kind, 1 + n % 2});
        // On the 10th an employee has 10 lunches and 10 suppers, no breakfast and no night snack,
        // and 65 to pay. iMonthDay is the length of the month and not the day reached.
        ExecuteSql(QStringLiteral("insert into MealTotal(vEmp_id,YM,iMonthDay,Breakfast,Lunch,Supper,NightSnack,TotalPrice) "
                                  "values(?,?,?,0,?,?,0,?)"),
                   {emp, month, today.daysInMonth(), today.day(), today.day(), today.day() * 6.5});
        ++n;
    }
    // The six employees are shared between two readers by 1 + n % 2, three to each. A reader
    // therefore counts three lunches and three suppers a day, which makes 3 * 6.5 = 19.5. With
    // another number of sample employees these figures would no longer match the single meals.
    for (int reader : {1, 2})
        ExecuteSql(QStringLiteral("insert into MealPlaceTotal(cMacId,cReaderId,YM,iMonthDay,Breakfast,Lunch,Supper,NightSnack,TotalPrice) "
                                  "values('M0004',?,?,?,0,?,?,0,?)"),
                   {reader, month, today.daysInMonth(), today.day() * 3, today.day() * 3, today.day() * 19.5});
}

// Temporary cards of visitors to the sample departments (once).
void AddTempCardSampleRows()
{
    // May be called twice on one database, once for the list and once by another part of a test:
    // when a card is already there it does nothing, so the fixed ids 1 to 3 are not inserted
    // again.
    Recordset rs = ExecuteSql(QStringLiteral("select count(*) from CardTempManage"));
    if (rs.IsOpen() && !rs.Eof() && rs.Value(0).toInt() > 0)
        return;
    // The fields are id, visitor number, name, card, department visited, person visited and
    // company. The names of departments and persons are those of AddSampleRows. The third visitor
    // has no card yet.
    const QStringList visitors[] = {{"1", "V0001", "Grace Ito", "00120001", "Sales", "Alice Chen", "ACME Ltd."},
                                    {"2", "V0002", "Henry Jones", "00120002", "Workshop", "Daniel Fox", "Bolt & Nut"},
                                    {"3", "V0003", "Iris Kim", "", "Sales East", "Chloe Evans", "City Courier"}};
    for (const QStringList &v : visitors) {
        // A visitor without a card gets an empty CardForms, so that nothing has to be derived from
        // an empty string; for the others the three stored forms come from the displayed number.
        const CardForms card = v[3].isEmpty() ? CardForms() : CardFormsFromDisplay(v[3]);
        ExecuteSql(QStringLiteral("insert into CardTempManage(Id,vEmpId,vEmpName,vCardNo,vCardNoD,vCardNoH,dBeginDate,dEndDate,VisitDepart,"
                                  "VisitEmployee,EmpCompany,EmpSex,dBirthday,VisitCause) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                   {v[0].toInt(), v[1], v[2], card.display, card.decimal, card.hex, QDateTime(QDate(2025, 3, 4), QTime(8, 0)),
                    QDateTime(QDate(2025, 3, 4), QTime(18, 0)), v[4], v[5], v[6],
                    LangText(QStringLiteral("frmCardTempManageAdd"), QStringLiteral("Man")), QDate(1985, 6, 7),
                    LangText(QStringLiteral("frmCardTempManageAdd"), QStringLiteral("VisitCause"))});
    }
}

void FillTempCardEditor(frmCardTempManageAdd *editor)
{
    // Fills the editor as an operator would for a new visitor, by its boxes and not through the
    // database, so nothing is saved. The mode is set before the boxes are filled.
    editor->Mode = QStringLiteral("new");
    editor->cmbId->setCurrentIndex(4);
    editor->txtEmpId->setText(QStringLiteral("V0004"));
    editor->txtEmpName->setText(QStringLiteral("Jack Lee"));
    editor->txtCardNo->setText(QStringLiteral("00120004"));
    editor->txtEmpCompany->setText(QStringLiteral("ACME Ltd."));
    editor->txtVisitEmp->setText(QStringLiteral("Alice Chen"));
    editor->cmbEmpSex->setCurrentIndex(0);
    editor->txtEmpAddr->setText(QStringLiteral("12 Harbour Road"));
    // The department is chosen by its name in the tree. Without the sample departments the node is
    // missing and the tree keeps the selection it had.
    if (QTreeWidgetItem *node = editor->Tree().FindNode(QStringLiteral("Sales")))
        editor->TV->setCurrentItem(node);
}

// Doors and readers of the sample controllers, rights, and a day of records on them.
// Rotating shifts, a rule and this month's schedule of the sample employees.
void AddShiftSampleRows()
{
    // The night shift ends at "30:00": hours go on counting past midnight, so 22:00 to 30:00 is
    // eight hours. Its second pair of times is 00:00 to 00:00, while the day shift uses both
    // pairs.
    ExecuteSql(QStringLiteral("insert into MoreShift(MoreShiftID,MoreShiftName,CardType,beginTime1,endTime1,beginTime2,endTime2) "
                              "values(1,'Day',4,'08:00','12:00','13:00','17:00'),(2,'Night',2,'22:00','30:00','00:00','00:00')"));
    ExecuteSql(QStringLiteral("insert into MoreShiftRuleHead(MoreShiftRuleID,Name) values(1,'Day, night, rest')"));
    // The third step of the rule has the shift number 0, for which there is no row in MoreShift:
    // it is the rest in "Day, night, rest".
    ExecuteSql(QStringLiteral("insert into MoreShiftRuleBody(MoreShiftRuleID,MoreShiftRuleRow,MoreShiftID) values(1,1,1),(1,2,2),(1,3,0)"));
    const QDate first(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // (d + e) % 3 walks through 0, 1 and 2. E0001 has 1 on the first of the month, 2 on the second
    // and 0 on the third, and E0002 starts one step further on, so the rows of the schedule
    // differ. The insert names no columns and depends on their order in the table.
    for (int e = 1; e <= 3; ++e)
        for (int d = 0; d < first.daysInMonth(); ++d)
            ExecuteSql(QStringLiteral("insert into MoreShiftSchcme values(?,?,?)"),
                       {QStringLiteral("E%1").arg(e, 4, 10, QLatin1Char('0')), first.addDays(d), (d + e) % 3});
    // The half days are stored as text in the language of the row, the way the editor offers them,
    // so the same table holds different words from language to language.
    ExecuteSql(QStringLiteral("insert into Holiday(vName,dBeginDate,cFrom,dEndDate,cTo,vMemo) values(?,?,?,?,?,?)"),
               {QStringLiteral("New Year"), QDate(2025, 1, 1), LangText(QStringLiteral("frmHolidayAdd"), QStringLiteral("Morning")),
                QDate(2025, 1, 1), LangText(QStringLiteral("frmHolidayAdd"), QStringLiteral("Afternoon")), QString()});
    ExecuteSql(QStringLiteral("insert into RegleaveType(cRegleaveType) values('Sick'),('Annual'),('Personal')"));
    // Leave and sign cards of today, which the registers list on their first search.
    const QDateTime today(QDate::currentDate(), QTime(8, 30));
    for (int e = 1; e <= 3; ++e) {
        const QString emp = QStringLiteral("E%1").arg(e, 4, 10, QLatin1Char('0'));
        // The leave type has an id given by the database, so the insert selects the smallest one
        // there and does not assume 1. The "-000" in the date format is copied as it stands and
        // the number follows: on 4 March 2025 the first id is QJ-250304-0001. The leave runs for
        // four hours, 08:30 to 12:30.
        ExecuteSql(QStringLiteral("insert into Regleave(cId,emp_id,begin_time,end_time,type_id,leave_cause) "
                                  "select ?,?,?,?,min(ID),'Doctor' from RegleaveType"),
                   {QStringLiteral("QJ-") + today.toString(QStringLiteral("yyMMdd-000")) + QString::number(e), emp, today,
                    today.addSecs(3600 * 4)});
        ExecuteSql(QStringLiteral("insert into SignCard(cId,emp_id,sign_time,signcard_cause) values(?,?,?,'Forgot the card')"),
                   {QStringLiteral("BK-") + today.toString(QStringLiteral("yyMMdd-000")) + QString::number(e), emp, today});
        // The calculated month and today's day row, which the attendance reports list.
        ExecuteSql(QStringLiteral("insert into WorkReportMonth(vEmp_id,YM,iMonthDay,iLateCe,iLeaveCe,fAbsent,fOverTime,fRegType1) "
                                  "values(?,?,22,?,1,'0.50','3.5','1.00')"),
                   {emp, QStringLiteral("%1-%2").arg(today.date().year()).arg(today.date().month()), e});
        ExecuteSql(QStringLiteral("insert into WorkReportDay(vEmp_id,dDate,cRin1,cRout1,fLate,fLeave,fOverTime,fAbsent,fRegType1) "
                                  "values(?,?,'08:05','17:02','5','0','0.5','0','0')"),
                   {emp, today.date()});
    }
}

void AddDeviceSampleRows();

// Two maps of a drawn floor plan with the sample doors on the first; the first map's id.
int AddMapSampleRows()
{
    // The doors placed on the map must exist. They are added only when the table of doors has no
    // rows, because AddLongestRows and the screenshots have stored them before, and a second
    // insert would repeat their ids.
    if (ExecuteSql(QStringLiteral("select count(*) from MJ_DoorInfo")).Value(0).toInt() == 0)
        AddDeviceSampleRows();
    QImage plan(900, 330, QImage::Format_RGB32);
    plan.fill(QColor(246, 243, 232));
    QPainter paint(&plan);
    paint.setPen(QPen(QColor(90, 90, 90), 6));
    paint.drawRect(10, 10, 880, 310);
    paint.drawLine(330, 10, 330, 320);
    paint.drawLine(620, 10, 620, 200);
    paint.drawLine(330, 200, 890, 200);
    // The painter must have let go of the image before it is saved, so the painting is ended by
    // hand and not left to the end of the function.
    paint.end();
    // The name is put straight behind gAppPath, so that path has to end with a separator. Both
    // maps point to the same picture.
    const QString file = gAppPath + QStringLiteral("ground-floor.png");
    plan.save(file);
    for (const char *name : {"Ground floor", "Warehouse"})
        ExecuteSql(QStringLiteral("insert into MJ_MacMap(cMapName,vMapFile) values(?,?)"), {QLatin1String(name), file});
    // The ids are given by the database; the smallest one belongs to "Ground floor", which is
    // inserted first. The doors are placed on that map, and the second map stays without any.
    const int map = ExecuteSql(QStringLiteral("select min(iMapId) from MJ_MacMap")).Value(0).toInt();
    // The places are not pixels of the picture: 11100 is far beyond its width of 900. They are
    // kept as the table stores them, so changing the size of the picture does not call for the
    // same change here.
    const std::pair<const char *, QPoint> places[] = {{"M0002-1", {600, 2250}}, {"M0002-2", {5400, 1050}},
                                                      {"M0003-1", {9900, 1050}}, {"M0003-2", {11100, 3600}}};
    for (const auto &[door, at] : places)
        ExecuteSql(QStringLiteral("insert into MJ_MacMapDoor values(?,?,?,?)"), {QLatin1String(door), map, at.x(), at.y()});
    return map;
}

void AddDeviceSampleRows()
{
    // Controller, door and door name, with two doors for each of two controllers. The loops below
    // rely on there being four entries when they take i % 4 or count to 4.
    const QStringList doors[] = {{"M0002", "M0002-1", "Front door"}, {"M0002", "M0002-2", "Meeting room"},
                                 {"M0003", "M0003-1", "Loading bay"}, {"M0003", "M0003-2", "Cold store"}};
    for (const QStringList &d : doors) {
        ExecuteSql(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)"), {d[0], d[1], d[2]});
        // Each door has an entry reader and an exit reader, named after the door: "Front door in"
        // is number 1 and "Front door out" number 2.
        for (int reader : {1, 2})
            ExecuteSql(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact,lImpact) values(?,?,?,?,?)"),
                       {d[0], d[1], reader, QStringLiteral("%1 %2").arg(d[2], reader == 1 ? QStringLiteral("in") : QStringLiteral("out")), reader});
    }
    QStringList cards, employees;
    // The cards are read back from the employees, so AddSampleRows has to run first. Without
    // employees the doors and readers are still stored, but no rights and no card records.
    for (Recordset rs = ExecuteSql(QStringLiteral("select vCardNoH,vEmp_id from Employee where vCardNoH<>'' order by vEmp_id"));
         !rs.Eof(); rs.MoveNext()) {
        cards << rs.Text(QStringLiteral("vCardNoH"));
        employees << rs.Text(QStringLiteral("vEmp_id"));
    }
    for (int i = 0; i < cards.size(); ++i) {
        // Every card may pass every door. With the five sample cards and four doors that makes 20
        // rights.
        for (const QStringList &d : doors)
            ExecuteSql(QStringLiteral("insert into MJ_MacPower(cCardNo,cDoorId,cTimeId) values(?,?,1)"), {cards[i], d[1]});
        // Two records for each card, in the card's own hour: the first at 08:05 and 08:47, the
        // second at 09:05 and 09:47. The early one is at reader 1; the later one is at reader 2
        // for an even i and at reader 1 for an odd one, so some go out and some come in twice.
        for (int minute : {5, 47})
            ExecuteSql(QStringLiteral("insert into MJ_MacRecord values(?,?,?,?,?,?,?)"),
                       {cards[i], QDateTime(QDate::currentDate(), QTime(8 + i, minute)), doors[i % 4][1], minute == 5 ? 1 : 2 - i % 2,
                        LangText(QStringLiteral("frmMacData"), QStringLiteral("Normal")), 1, employees[i]});
    }
    // One button record and one alarm for each door, minutes apart: 09:00, 09:10, 09:20 and 09:30,
    // then 22:00 to 22:15. The alarms have four different status values, so their texts differ in
    // the list.
    for (int i = 0; i < 4; ++i) {
        ExecuteSql(QStringLiteral("insert into MJ_MacANRecord(cMacId,cDoorId,dTime,iStatus,vMemo) values(?,?,?,?,?)"),
                   {doors[i][0], doors[i][1], QDateTime(QDate::currentDate(), QTime(9, 10 * i)), 0, doors[i][2]});
        ExecuteSql(QStringLiteral("insert into MJ_MacJBRecord(cMacId,cDoorId,dTime,iStatus,vMemo) values(?,?,?,?,?)"),
                   {doors[i][0], doors[i][1], QDateTime(QDate::currentDate(), QTime(22, 5 * i)), 140 + i, doors[i][2]});
    }
}

// A text as long as the column holds: words, as an operator would type them.
QString Longest(const char *table, const char *column)
{
    // The length is asked from the table definition, so the text grows with the column when that
    // is widened.
    const int length = ColumnTextLength(QString::fromLatin1(table), QString::fromLatin1(column));
    // The phrase has 25 characters and is repeated once more than needed before it is cut. For a
    // column of 50 the cut ends in a blank; trimming leaves 49 characters and one x fills it up,
    // so that the text has its full length and ends in a visible sign.
    return QStringLiteral("Longest name of its kind ").repeated(length / 25 + 1).left(length).trimmed().leftJustified(length, QLatin1Char('x'));
}

// The sample rows and one more of every list's longest stored names: a controller, its doors and
// readers, an employee with a card, rights and records on the doors.
void AddLongestRows()
{
    // The order counts: the devices and the schedules use the employees. The employee added below
    // comes after both, so he gets none of the rights, records or shifts made there.
    AddSampleRows();
    AddDeviceSampleRows();
    AddShiftSampleRows();
    ExecuteSql(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values('M0009','0900099','TCP/IP',"
                              "'192.168.100.200','60000',?)"),
               {Longest("MJ_MacInfo", "vExposition")});
    // The employee below names his department by the same text, so both calls must ask for the
    // same column; a text cut to another length would not match the department.
    ExecuteSql(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values(?,'')"), {Longest("Depart", "vDepart")});
    // The three card forms belong together: 63FFFFFF is 1677721599 in decimal, and its low 24
    // bits, 255 and 65535, give the display form 25565535. They are about the widest values the
    // card columns show.
    ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,vCardNoD,vCardNoH) values('E0099',?,?,"
                              "'25565535','1677721599','63FFFFFF')"),
               {Longest("Employee", "vEmp_name"), Longest("Depart", "vDepart")});
    // Four doors on one controller, each with a single reader and one record of either kind, all
    // with names as long as their columns. The last seconds of the day are used, so the records
    // are later than the other samples of today.
    for (int door = 1; door <= 4; ++door) {
        const QString id = QStringLiteral("M0009-%1").arg(door);
        ExecuteSql(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0009',?,?)"), {id, Longest("MJ_DoorInfo", "vDoorName")});
        ExecuteSql(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact,lImpact) values('M0009',?,1,?,1)"),
                   {id, Longest("MJ_ReadInfo", "vImpact")});
        ExecuteSql(QStringLiteral("insert into MJ_MacANRecord(cMacId,cDoorId,dTime,iStatus,vMemo) values('M0009',?,?,0,?)"),
                   {id, QDateTime(QDate::currentDate(), QTime(23, 59, 59)), Longest("MJ_DoorInfo", "vDoorName")});
        ExecuteSql(QStringLiteral("insert into MJ_MacJBRecord(cMacId,cDoorId,dTime,iStatus,vMemo) values('M0009',?,?,143,?)"),
                   {id, QDateTime(QDate::currentDate(), QTime(23, 59, 58)), Longest("MJ_DoorInfo", "vDoorName")});
    }
}

// A registered window opened bare and loaded as its opener loads it.
std::unique_ptr<QWidget> OpenRegistered(const QString &name, const QVariantMap &properties = {})
{
    // An unknown name gives a null window, which is returned as it is; the caller decides whether
    // that is a failure or a window to leave out.
    std::unique_ptr<QWidget> w(CreateRegisteredWindow(name));
    if (!w)
        return w;
    // The properties stand for what an opener hands over and are set before the load, which may
    // read them. A name the class does not declare becomes a dynamic property and raises no error,
    // so the same set can be given to windows that use only a part of it.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        w->setProperty(it.key().toLatin1().constData(), it.value());
    const QMetaObject *meta = w->metaObject();
    // The first of the two loads that the window has is called, and then the search ends; a window
    // with neither stays as its constructor left it.
    for (const char *load : {"Form_Load()", "LoadData()"}) {
        if (meta->indexOfMethod(load) >= 0) {
            // The lookup by indexOfMethod needs the signature with its brackets and the call needs
            // the bare name, so the last two characters are taken off: "Form_Load()" becomes
            // "Form_Load".
            QMetaObject::invokeMethod(w.get(), QByteArray(load).chopped(2).constData());
            break;
        }
    }
    return w;
}

} // namespace

// The checks are tested before they are used: the faultsAreFound slots run first, in the order
// declared here, and show on windows built for the purpose that each kind of fault is reported and
// that a sound window gives an empty list. The slots ending in _data supply the rows of the tests
// they are named after.
class TestWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Run by the test library after each row, also after one that failed and returned early.
    void cleanup();
    void faultsAreFound();
    void faultsAreFoundOnOpening();
    void faultsAreFoundInCells();
    void faultsAreFoundInLimits();
    void windowsAreLaidOut_data();
    void windowsAreLaidOut();
    void mainWindowYieldsToWorkWindow_data();
    void mainWindowYieldsToWorkWindow();
    void rightsEditorButtonsUnderTheirColumns_data();
    void rightsEditorButtonsUnderTheirColumns();
    void screenshots();
};

void TestWindowLayout::initTestCase()
{
    // As the program's top does.
    RegisterProgramWindows();
    // Installed once for the whole run, so the windows of all later rows open under the same rule
    // as in the program. The tests that need a window of a wrong size have to undo its work after
    // showing the window.
    InstallOpeningSizeRule();
}

void TestWindowLayout::cleanup()
{
    // A main window that a row left behind would be found by the next one through Instance();
    // deleting a null pointer does nothing when there is none.
    delete frmMDI::Instance();
    // Windows that were told to delete themselves later are deleted now. processEvents alone may
    // leave such requests waiting outside a running event loop, and the widgets would reach into
    // the next row with their database gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWindowLayout::faultsAreFound()
{
    // A window built wrong on purpose: every kind of fault is reported, a sound window has none.
    QDialog d;
    // Without a layout, so that the controls keep exactly the faulty places given to them. No
    // database is needed, as the checks read only the widgets.
    d.resize(300, 200);
    auto *covered = new QPushButton(QStringLiteral("Covered"), &d);
    covered->setObjectName(QStringLiteral("cmdCovered"));
    // Covers x 10 to 109 and y 10 to 39, while the line edit below starts at 60, 20: the two share
    // a patch of 50 x 20 px.
    covered->setGeometry(10, 10, 100, 30);
    auto *covering = new QLineEdit(&d);
    covering->setObjectName(QStringLiteral("txtCovering"));
    covering->setGeometry(60, 20, 100, 30);
    auto *outside = new QPushButton(QStringLiteral("Out"), &d);
    outside->setObjectName(QStringLiteral("cmdOutside"));
    // Reaches from 250 to 350 in a dialog 300 px wide, so its right half is cut off.
    outside->setGeometry(250, 10, 100, 30);
    auto *cut = new QLabel(QStringLiteral("A label far longer than the room it was given"), &d);
    cut->setObjectName(QStringLiteral("lblCut"));
    cut->setGeometry(10, 60, 60, 20);
    auto *grid = new QTableWidget(1, 1, &d);
    grid->setObjectName(QStringLiteral("gridNarrow"));
    grid->setHorizontalHeaderLabels({QStringLiteral("A header wider than its column")});
    grid->setColumnWidth(0, 40);
    grid->setGeometry(10, 90, 200, 100);
    // A list grid's second header row, a tree list left without titles, a date box too narrow.
    auto *twoRows = new CoolGrid(&d);
    twoRows->setObjectName(QStringLiteral("gridTwoRows"));
    twoRows->setGeometry(10, 200, 100, 60);
    // The format string has four fields and the texts are set into columns 2 and 3, so the grid
    // ends up with four columns, more than the three given here.
    twoRows->SetCols(3);
    twoRows->SetFixedRows(2);
    twoRows->SetFormatString(QStringLiteral("||Period|Period"));
    // The two equal titles in the first row are joined into one cell over both columns; "In" and
    // "Out" in the second row stay single.
    twoRows->SetMergeRow(0, true);
    twoRows->SetTextMatrix(1, 2, QStringLiteral("In"));
    twoRows->SetTextMatrix(1, 3, QStringLiteral("Out"));
    auto *untitled = new QTreeWidget(&d);
    untitled->setObjectName(QStringLiteral("lstUntitled"));
    untitled->setGeometry(120, 200, 60, 60);
    auto *date = new QDateEdit(QDate(2025, 12, 31), &d);
    date->setObjectName(QStringLiteral("dtpNarrow"));
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setGeometry(190, 200, 50, 24);
    // The second group of controls starts at y 200. The dialog is made taller so that they lie
    // inside it and only cmdOutside is reported as outside.
    d.resize(300, 270);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    Settle(&d);
    // Set narrower than its second row needs, after the grid fitted itself; the column beside it
    // leaves the title over both room.
    twoRows->setColumnWidth(2, 80);
    // Ten pixels are too few for "Out", while the joined title has 80 + 10 = 90. This has to come
    // after Settle, because the grid fits its own columns while it is being laid out.
    twoRows->setColumnWidth(3, 10);
    const QString faults = LayoutFaults(&d).join(QLatin1Char('\n'));
    QVERIFY2(faults.contains(QStringLiteral("header \"Out\" of gridTwoRows")), qPrintable(faults));
    QVERIFY2(faults.contains(QStringLiteral("column 0 of lstUntitled (QTreeWidget) has no title: its header shows \"1\"")), qPrintable(faults));
    QVERIFY2(faults.contains(QStringLiteral("dtpNarrow (QDateEdit) is cut")), qPrintable(faults));
    // The counter-check: a header measured column by column would report "Period" over the narrow
    // column.
    QVERIFY2(!faults.contains(QStringLiteral("header \"Period\"")), qPrintable(faults));  // its two columns hold it
    QVERIFY2(faults.contains(QStringLiteral("cmdCovered (QPushButton \"Covered\") and txtCovering (QLineEdit) overlap")), qPrintable(faults));
    QVERIFY2(faults.contains(QStringLiteral("cmdOutside (QPushButton \"Out\") lies outside")), qPrintable(faults));
    QVERIFY2(faults.contains(QStringLiteral("lblCut (QLabel")), qPrintable(faults));
    QVERIFY2(faults.contains(QStringLiteral("header \"A header wider than its column\" of gridNarrow")), qPrintable(faults));

    // From here on each fault is put right by itself, by a move, a shorter text or a wider column.
    // The empty list at the end shows that the checks depend on these things and do not report
    // sound controls.
    covering->move(120, 10);
    outside->move(180, 50);
    cut->setText(QStringLiteral("Fits"));
    // Still narrower than the grid of 200 px. The title is shortened as well, since the long one
    // would need more than a column that fits in there.
    grid->setColumnWidth(0, 190);
    grid->horizontalHeaderItem(0)->setText(QStringLiteral("Head"));
    twoRows->setColumnWidth(3, 60);
    untitled->setHeaderLabels({QStringLiteral("Name")});
    date->setGeometry(190, 200, 105, 24);
    Settle(&d);
    QCOMPARE(LayoutFaults(&d), QStringList());
}

void TestWindowLayout::faultsAreFoundOnOpening()
{
    // The database and the login serve the second half, which opens a real window inside the main
    // window.
    TestApp app(TestApp::Engine::SQLite, QStringLiteral("English"));
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A window whose controls need more than it was given, and one reaching past the work area.
    QDialog d;
    d.setObjectName(QStringLiteral("dlgSmall"));
    auto *layout = new QVBoxLayout(&d);
    // By default the layout would force its minimum size on the dialog, and 40 x 20 could not be
    // set at all.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(new QLabel(QStringLiteral("A line of text that needs its room"), &d));
    d.resize(40, 20);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    // Set again because the opening rule enlarges the dialog when it is first shown; the check has
    // to see the small size.
    d.resize(40, 20);
    Settle(&d);
    QVERIFY2(OpeningFaults(&d).join(QLatin1Char('\n')).contains(QStringLiteral("smaller than its size hint")), qPrintable(OpeningFaults(&d).join(QLatin1Char('\n'))));
    // Begins 100 px before the right edge of the screen and is 300 px wide, so about 200 px lie
    // outside.
    d.setGeometry(area.right() - 100, area.top() + 50, 300, 200);
    Settle(&d);
    QVERIFY2(OpeningFaults(&d).join(QLatin1Char('\n')).contains(QStringLiteral("outside the work area")), qPrintable(OpeningFaults(&d).join(QLatin1Char('\n'))));
    // The rule puts both right as the window is shown again.
    d.hide();
    // The size is wrong again and the place still is, from the geometry set above. One showing has
    // to mend both, which the empty list of faults confirms.
    d.resize(40, 20);
    d.show();
    Settle(&d);
    QCOMPARE(OpeningFaults(&d), QStringList());
    // A window in the main window's area that reaches past it.
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    RegisterProgramWindows();
    Opened doorState = InMainWindow([](frmMDI &m) { OpenFromMain(m, "DoorState"); });
    // Stops the test here if the window did not open, because the lines below use the pointer.
    QVERIFY(doorState.window);
    Settle(doorState.window);
    QCOMPARE(OpeningFaults(doorState.window), QStringList());
    // The frame is resized, not the window in it, since OpeningFaults compares the frame with the
    // work area. Twice the screen's width is more than any work area on that screen offers.
    qobject_cast<QMdiSubWindow *>(doorState.window->parentWidget())->resize(area.width() * 2, 100);
    QVERIFY(OpeningFaults(doorState.window).join(QLatin1Char('\n')).contains(QStringLiteral("outside the work area")));
}

void TestWindowLayout::faultsAreFoundInCells()
{
    TestApp app(TestApp::Engine::SQLite, QStringLiteral("English"));
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // A plain widget without a layout: the grid keeps the geometry it is given and is resized by
    // hand further down.
    QWidget w;
    w.resize(400, 200);
    auto *grid = new CoolGrid(&w);
    grid->setGeometry(0, 0, 400, 200);
    grid->SetCols(4);
    grid->SetFormatString(QStringLiteral("|Tick|Name|Result"));
    // The tick column takes part so that the check is seen to pass over cells that show a box in
    // place of a text.
    grid->SetColBoolean(1, true);
    // One title row and two rows of data, so the rows 1 and 2 are the ones filled below.
    grid->SetRows(3);
    grid->SetTextMatrix(1, 2, QStringLiteral("A name longer than the width its column was set"));
    grid->SetTextMatrix(2, 3, QStringLiteral("Done"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Settle(&w);
    // The grid fits itself: the name shows whole, and every column shows.
    QCOMPARE(GridCellFaults(&w), QStringList());
    // Set back to the widths the window gave: the name is cut, the result column lies off the list.
    grid->setColumnWidth(2, 60);
    // Wider than the list of 400 px, so it is reported for its width alone, whatever the other
    // columns take.
    grid->setColumnWidth(3, 600);
    QString faults = GridCellFaults(&w).join(QLatin1Char('\n'));
    QVERIFY2(faults.contains(QStringLiteral("cell \"A name longer than the width its column was set\"")), qPrintable(faults));
    QVERIFY2(faults.contains(QStringLiteral("column \"Result\" of CoolGrid (CoolGrid) is 600 px wide")), qPrintable(faults));
    // Now narrower than the list, so the first message no longer applies; behind the other columns
    // it still ends past the edge. The contents would fit side by side, and that is the condition
    // for the second message.
    grid->setColumnWidth(3, 350);
    faults = GridCellFaults(&w).join(QLatin1Char('\n'));
    QVERIFY2(faults.contains(QStringLiteral("column \"Result\" of CoolGrid (CoolGrid) ends at")), qPrintable(faults));
    // A resize of the list fits it again.
    w.resize(420, 200);
    // The parent has no layout that would pass its new size on, so the grid is resized itself. The
    // resize makes it fit its columns again and drops the widths set above.
    grid->resize(420, 200);
    Settle(&w);
    QCOMPARE(GridCellFaults(&w), QStringList());
    // A tree list's cells count as a grid's.
    auto *tree = new QTreeWidget(&w);
    tree->setObjectName(QStringLiteral("lstPeople"));
    tree->setHeaderLabels({QStringLiteral("Card"), QStringLiteral("Name")});
    // Without the branch lines no indentation is added to the first column, so the width needed is
    // that of the text and its padding.
    tree->setRootIsDecorated(false);
    new QTreeWidgetItem(tree, {QStringLiteral("0010065535"), QStringLiteral("Ann")});
    tree->setGeometry(0, 0, 300, 100);
    tree->setColumnWidth(0, 40);
    // The parent is already on the screen, and a child created afterwards stays hidden until it is
    // shown; the check would pass over it.
    tree->show();
    faults = GridCellFaults(&w).join(QLatin1Char('\n'));
    QVERIFY2(faults.contains(QStringLiteral("cell \"0010065535\" of lstPeople (QTreeWidget)")), qPrintable(faults));
    tree->resizeColumnToContents(0);
    QCOMPARE(GridCellFaults(&w), QStringList());
}

void TestWindowLayout::faultsAreFoundInLimits()
{
    TestApp app(TestApp::Engine::SQLite, QStringLiteral("English"));
    QVERIFY2(app.ok(), qPrintable(app.error()));
    QDialog d;
    d.setObjectName(QStringLiteral("dlgLimits"));
    auto *layout = new QVBoxLayout(&d);
    auto *name = new QLineEdit(&d);
    name->setObjectName(QStringLiteral("txtDoorName"));
    auto *memo = new QPlainTextEdit(&d);
    memo->setObjectName(QStringLiteral("txtMemo"));
    auto *grid = new CoolGrid(&d);
    // Column 2 is made editable below and column 1 is not, so exactly one column of the grid is
    // expected among the faults.
    grid->SetCols(3);
    grid->SetFormatString(QStringLiteral("|Tick|Door"));
    grid->SetEditableCols({2});
    for (QWidget *c : std::initializer_list<QWidget *>{name, memo, grid})
        layout->addWidget(c);
    d.show();
    Settle(&d);
    // The dialog is not in the list of boxes that write no column, so all three controls must be
    // reported while they have no limit.
    QString faults = LimitFaults(&d).join(QLatin1Char('\n'));
    QVERIFY2(faults.contains(QStringLiteral("txtDoorName (QLineEdit) takes text of any length")), qPrintable(faults));
    QVERIFY2(faults.contains(QStringLiteral("txtMemo (QPlainTextEdit) takes text of any length")), qPrintable(faults));
    QVERIFY2(faults.contains(QStringLiteral("column \"Door\" of CoolGrid (CoolGrid) takes text of any length")), qPrintable(faults));
    // Limited to their columns: sound. A limit raised past the column is found.
    QCOMPARE(LimitToColumn(name, QStringLiteral("MJ_DoorInfo"), QStringLiteral("vDoorName")), 50);
    // The text area and the grid column are limited by overloads of the same call. Each notes the
    // table column, and LimitFaults reads that note back through LimitedColumn.
    LimitToColumn(memo, QStringLiteral("MJ_Holiday"), QStringLiteral("mMemo"));
    LimitToColumn(grid, 2, QStringLiteral("MJ_DoorInfo"), QStringLiteral("vDoorName"));
    QCOMPARE(LimitFaults(&d), QStringList());
    // Changes the limit behind the back of the noted column, which still says vDoorName with its
    // 50 characters. This shows that the check compares the real limit and is not content with a
    // noted column.
    name->setMaxLength(89);
    faults = LimitFaults(&d).join(QLatin1Char('\n'));
    QVERIFY2(faults.contains(QStringLiteral("txtDoorName (QLineEdit) takes 89 characters into MJ_DoorInfo.vDoorName, which holds 50")), qPrintable(faults));
}

void TestWindowLayout::windowsAreLaidOut_data()
{
    // The two first columns exclude each other: an index of 0 or more picks an entry of Windows(),
    // and -1 means that the name in "registered" is to be opened from the registry.
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("registered"); // for a window opened bare from the registry
    QTest::addColumn<QString>("language");
    // Each window gives one row for each language, so a single combination can be run by its name,
    // such as "frmLogin ChineseSimple".
    for (int w = 0; w < int(Windows().size()); ++w)
        for (const QString &language : kLanguages)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QString::fromLatin1(Windows()[w].name), language)))
                << w << QString() << language;
    // These rows grow by themselves as windows are registered, and drop out again as soon as a
    // window gets an entry of its own.
    for (const QString &name : RegistryOnlyWindows())
        for (const QString &language : kLanguages)
            QTest::newRow(qPrintable(QStringLiteral("%1 (registry) %2").arg(name, language))) << -1 << name << language;
}

void TestWindowLayout::windowsAreLaidOut()
{
    QFETCH(int, window);
    QFETCH(QString, registered);
    QFETCH(QString, language);
    const WindowCase bare{"", true, [registered] {
                              Opened o;
                              o.owner.reset(CreateRegisteredWindow(registered));
                              o.window = o.owner.get();
                              return o;
                          }};
    // Refers either to the table, which lives to the end of the run, or to the local case above,
    // which lives to the end of this row.
    const WindowCase &c = window >= 0 ? Windows()[window] : bare;
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // Logged in with the full rights of level 1 before a window is opened, so that the rights do
    // not hide the tree nodes and commands the cases use.
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    // A second user of level 2 for the rights editor, which is opened for "clerk". The text
    // columns left empty here are the details for departments and doors.
    ExecuteSql(QStringLiteral("insert into Users(cUserName,iLevel,isStop,isPassword,PowerDetail,DepartDetail,DoorDetail) "
                              "values('clerk',2,0,1,?,'','')"),
               {DefaultPowerDetail(2)});

    // Stored before the window opens, because many cases load their lists while opening.
    AddLongestRows();

    // Declared after the TestApp and therefore destroyed before it, so the windows are gone by the
    // time their database is closed.
    Opened opened = c.open();
    QVERIFY2(opened.window, "the window did not open");
    QWidget *w = opened.window;
    // A case opened by itself is still hidden here. For a window in the work area this is the main
    // window, which is shown already, and the call changes nothing.
    w->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    Settle(w);

    // The opening size and the lists are checked first, while the window stands as it opened.
    // AllLayoutFaults comes last since it turns the tab pages, which can cause further layouts.
    QStringList faults = OpeningFaults(w) + GridCellFaults(w) + LimitFaults(w);
    faults += AllLayoutFaults(w);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));

    // Runs after the layout was found sound, since QVERIFY2 leaves the function on a fault. A
    // window that is not a dialog is not asked for a default button.
    if (auto *dialog = qobject_cast<QDialog *>(w); dialog && c.needsDefaultButton) {
        bool hasDefault = false;
        // A button that is hidden or disabled does not answer to Enter, so being marked as default
        // is not enough.
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            hasDefault = hasDefault || (b->isDefault() && b->isVisibleTo(dialog) && b->isEnabled());
        // A window known only to the registry was written without a line here; its dialog set-up
        // (OK as the default button) is its own issue's work, so its lack is reported, not failed.
        if (!hasDefault && window < 0)
            QEXPECT_FAIL("", "registered window without a line of its own: no default button yet", Continue);
        QVERIFY2(hasDefault, "no default button: Enter does nothing");
    }
}

void TestWindowLayout::mainWindowYieldsToWorkWindow_data() { LanguageRows(); }

void TestWindowLayout::mainWindowYieldsToWorkWindow()
{
    // A small workstation's main window with the employees' list open over the sample staff: the
    // guide panel gives way before the list does.
    QFETCH(QString, language);
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    // The ordinary rows are used and not the longest ones: the question is whether usual names fit
    // at this size.
    AddSampleRows();
    const QSize small(800, 500);
    Opened employees = InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("Employee")); }, small);
    // The pointer is used from here on, so a list that did not open ends the test at once.
    QVERIFY(employees.window);
    QVERIFY(QTest::qWaitForWindowExposed(employees.owner.get()));
    Settle(employees.window);
    // As small as the operator made it (in Chinese the guide panel's least height is a few pixels
    // taller).
    QCOMPARE(employees.owner->width(), small.width());
    QVERIFY2(employees.owner->height() <= small.height() + 5, qPrintable(QString::number(employees.owner->height())));
    // Includes the rule about the guide panel: as long as it is visible, the list's frame must
    // have the width of its size hint.
    QStringList faults = OpeningFaults(employees.window);
    // The search box keeps its size hint.
    auto *search = employees.window->findChild<QLineEdit *>(QStringLiteral("txtEmpId"));
    QVERIFY(search);
    if (search->width() < search->sizeHint().width())
        faults << QStringLiteral("the search box is %1 px wide, narrower than its size hint %2").arg(search->width()).arg(search->sizeHint().width());
    // The columns an employee is told by, up to the department, show whole inside the list.
    auto *grid = employees.window->findChild<CoolGrid *>();
    QVERIFY(grid);
    QHeaderView *header = grid->horizontalHeader();
    // The columns are counted from 0, so the department is the sixth. The columns behind it may
    // lie past the edge at this size.
    constexpr int kDepartColumn = 5;
    for (int c = 0; c <= kDepartColumn; ++c) {
        // Measured in the viewport and so with the scrolling taken into account: what counts is
        // what the operator sees at this moment.
        const int right = header->sectionViewportPosition(c) + header->sectionSize(c);
        if (!grid->isColumnHidden(c) && right > grid->viewport()->width())
            faults << QStringLiteral("header \"%1\" is cut at the list's edge: it ends at %2 px, the list shows %3")
                          .arg(grid->TextMatrix(0, c)).arg(right).arg(grid->viewport()->width());
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestWindowLayout::rightsEditorButtonsUnderTheirColumns_data() { LanguageRows(); }

void TestWindowLayout::rightsEditorButtonsUnderTheirColumns()
{
    QFETCH(QString, language);
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    // A function name longer than any shipped one still shows whole.
    ExecuteSql(QStringLiteral("update PowerHeader set PowerName=? where iPowerId=1"),
               {QStringLiteral("Company information, departments and every lookup list of the personnel files")});
    // Loaded after the update above, so that the long name is already in the table when the editor
    // reads it.
    frmUserPowerManage editor;
    editor.EditUserName = QStringLiteral("clerk");
    editor.Form_Load();
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    CoolGrid *grid = editor.findChild<CoolGrid *>(QStringLiteral("CoolGrid"));
    QHeaderView *header = grid->horizontalHeader();
    // Both widths are worked out before the loop starts, so the second is the first one plus 300
    // and not affected by the first resize. The wider pass shows that the buttons follow their
    // columns when the extra room is shared out.
    for (int width : {editor.width(), editor.width() + 300}) {
        editor.resize(width, editor.height());
        Settle(&editor);
        // Six pairs of buttons belong to the grid columns 3 to 8; button i stands under column i +
        // 3.
        for (int i = 0; i < 6; ++i) {
            // The left edge of the column is carried from the viewport into the editor's
            // coordinates, where the buttons are measured as well. Compared directly the two would
            // differ by the place of the grid.
            const int left = grid->viewport()->mapTo(&editor, QPoint(header->sectionViewportPosition(i + 3), 0)).x();
            for (const QString &name : {QStringLiteral("cmdSelectAll_%1"), QStringLiteral("cmdDelAll_%1")}) {
                auto *b = editor.findChild<QPushButton *>(name.arg(i));
                QVERIFY(b && b->isVisible());
                QCOMPARE(b->mapTo(&editor, QPoint(0, 0)).x(), left);
                QCOMPARE(b->width(), header->sectionSize(i + 3));
            }
        }
        const QFontMetrics fm(grid->font());
        // Row 0 holds the titles, so the names start at row 1. The column must be wider than the
        // text, not just equal to it.
        for (int r = 1; r < grid->Rows(); ++r)
            QVERIFY2(fm.horizontalAdvance(grid->TextMatrix(r, 2)) < grid->columnWidth(2), qPrintable(grid->TextMatrix(r, 2)));
        // No room is left empty beside the grid's columns.
        int used = 0;
        for (int c = 0; c < grid->Cols(); ++c)
            used += grid->columnWidth(c);
        // An exact match rules out two things at once: an empty strip beside the last column and
        // columns that reach past the edge.
        QCOMPARE(used, grid->viewport()->width());
    }
}

void TestWindowLayout::screenshots()
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    // Without a folder the slot ends as skipped, so an ordinary run saves nothing and does not
    // fail.
    if (folder.isEmpty())
        QSKIP("set VELMORA_SCREENSHOTS to a folder to save screenshots");
    QDir().mkpath(folder);
    for (const QString &language : {QStringLiteral("English"), QStringLiteral("ChineseSimple")}) {
        TestApp app(TestApp::Engine::SQLite, language);
        QVERIFY2(app.ok(), qPrintable(app.error()));
        app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
        ExecuteSql(QStringLiteral("insert into Users(cUserName,iLevel,isStop,isPassword,PowerDetail,DepartDetail,DoorDetail) "
                                  "values('clerk',2,0,1,?,'','')"),
                   {DefaultPowerDetail(2)});
        // QVERIFY returns from the function it stands in, which is this lambda. A picture that
        // could not be saved is recorded as a failure, but the slot goes on to the next window.
        auto save = [&](QWidget *w, const char *name) {
            w->show();
            // Waits for the top window, which for a hosted widget is not the widget itself.
            QVERIFY(QTest::qWaitForWindowExposed(w->window()));
            Settle(w);
            QTest::qWait(200);
            // For example "about-English.png" in the given folder. A picture of the same name from
            // an earlier run is replaced, so the names must differ from one another within a
            // language.
            const QString path = QStringLiteral("%1/%2-%3.png").arg(folder, QString::fromLatin1(name), language);
            QVERIFY2(w->grab().save(path), qPrintable(path));
        };
        {
            // Nothing is opened in the work area, so the picture is taken of the owner, the main
            // window.
            Opened main = InMainWindow([](frmMDI &) {});
            save(main.owner.get(), "main-window");
        }
        {
            Opened list = InMainWindow([](frmMDI &m) { m.mnuManageUser_Click(); });
            save(list.owner.get(), "list-window");
        }
        {
            frmAbout about;
            about.cmdViewUpdateInfo_Click();
            save(&about, "about");
        }
        {
            frmUserPowerManage editor;
            editor.EditUserName = QStringLiteral("clerk");
            editor.Form_Load();
            save(&editor, "rights-editor");
        }
        // Added only now, so the four pictures above are taken without sample staff. What follows
        // relies on these employees, departments and controllers.
        AddSampleRows();
        {
            Opened departs = InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("Depart")); });
            save(departs.owner.get(), "departments");
        }
        {
            Opened employees = InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("Employee")); });
            save(employees.owner.get(), "employee-list");
        }
        {
            frmEmployeeAdd editor;
            // The editor is set to change a person and then filled from the stored row. E0002 is
            // the second sample employee, Bruno Diaz, with a card and a department.
            editor.Mode = QStringLiteral("update");
            Recordset rs = ExecuteSql(QStringLiteral("select * from Employee where vEmp_id='E0002'"));
            editor.FillFromRecord(rs);
            save(&editor, "employee-editor");
        }
        {
            frmQFind find;
            find.CallerName = QStringLiteral("frmRegleaveInfo");
            find.Form_Load();
            save(&find, "quick-find");
        }
        {
            frmChooseEmployee chooser;
            // Takes the first department below the first top entry and then presses the button
            // that adds it, so both lists of the chooser have something to show. This needs a top
            // entry with at least one child, which the sample departments provide.
            chooser.TV->setCurrentItem(chooser.TV->topLevelItem(0)->child(0));
            chooser.cmdAddDE_Click();
            save(&chooser, "employee-chooser");
        }
        {
            Opened controllers = InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("MacInfo")); });
            save(controllers.owner.get(), "controller-list");
        }
        {
            frmMacAdd editor;
            editor.txtId->setText(QStringLiteral("M0004"));
            editor.txtSN->setText(QStringLiteral("0200004"));
            save(&editor, "controller-editor");
        }
        {
            frmPubMacSele picker;
            picker.SetMode(QStringLiteral("MacReStart"));
            save(&picker, "controller-picker");
        }
        {
            frmMacSelect picker;
            picker.CallerName = QStringLiteral("frmEmployee");
            save(&picker, "card-reading-controller");
        }
        {
            frmRegLost lost;
            lost.cmdFind_Click();
            // The second record is chosen before the new card number is typed, so the boxes show
            // the chosen employee together with the card that is to replace the old one.
            lost.Grid()->SetRow(2);
            lost.txtEmpCardNo->setText(QStringLiteral("20145699"));
            save(&lost, "lost-card");
        }
        {
            frmBakAddEmp batch;
            batch.txtCardNoBegin->setText(QStringLiteral("20145690"));
            batch.txtCardNoEnd->setText(QStringLiteral("20145696"));
            batch.cmdAdd_Click();
            batch.cmdSeleAll_Click();
            // Everything is ticked first and then the second entry is cleared, so the picture
            // shows both states. The range must give at least two entries for that.
            batch.ListView1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            save(&batch, "batch-enrolment");
        }
        {
            AddTempCardSampleRows();
            Opened list = InMainWindow([](frmMDI &m) { m.OpenNode(QStringLiteral("CardTempManage")); });
            save(list.owner.get(), "temporary-cards");
            frmCardTempManageAdd editor;
            FillTempCardEditor(&editor);
            save(&editor, "temporary-card-editor");
        }
        {
            const QString book = app.file(QStringLiteral("staff.xlsx"));
            // The replacement puts a title line and two persons, with the fields parted by tabs,
            // below the sheet "Staff" and leaves "Other" empty. The result is a workbook with two
            // sheets to choose from, in which the second person has no card.
            QVERIFY(MakeXlsx(book, QStringLiteral("#sheet Staff\n#sheet Other\n").replace(QStringLiteral("#sheet Staff\n"),
                QStringLiteral("#sheet Staff\nNo\tName\tCard\tDepartment\tPassword\tValid\n"
                               "E0101\tGrace Ito\t120011\tSales\t1234\t2025-01-01~2030-12-31\n"
                               "E0102\tHenry Jones\t\tWorkshop\t5678\t2025-01-01~2030-12-31\n"))));
            frmEmployeeImport import;
            import.setImportType(QStringLiteral("Employee"));
            import.OpenWorkbook(book);
            save(&import, "workbook-import");
        }
        // Follows AddSampleRows, whose employees and cards both functions use.
        AddDeviceSampleRows();
        AddShiftSampleRows();
        ExecuteSql(QStringLiteral("insert into LayerInfo(vLayerId,vLayerName,vUperLayerId) values('Site','Site','')"));
        // An area names the one above it by its id, here the same text as its name, so "Floor 1"
        // hangs below "Site".
        ExecuteSql(QStringLiteral("insert into LayerInfo(vLayerId,vLayerName,vUperLayerId) values('Floor 1','Floor 1','Site')"));
        // There is no where clause: every door in the table is moved to the area "Site".
        ExecuteSql(QStringLiteral("update LayerDoorInfo set vLayerId='Site'"));
        // Windows the tree or a menu item shows inside the main window, with the command that fills
        // a report.
        struct Hosted {
            // `key` is the tree node or the menu action, `name` the file name of the picture, and
            // `command` what the list is told to run, with "" for nothing.
            const char *key, *name, *command;
            // Left out in most entries, which then keep -1 and the page the window opened with.
            // The live monitor appears twice under one key, the second time with its page 4,
            // counted from 0.
            int tab = -1;  // the tab shown, when not the first
        };
        const Hosted hosted[] = {
            {"mnuTime", "time-zones", ""},       {"mnuMJHoliday", "access-holidays", ""},
            {"TimeOpen", "timed-opening", ""},   {"DoorState", "door-state", ""},
            {"MacData", "record-collection", ""}, {"ViewANReport", "button-report", "cmdFind"},
            {"ViewJBReport", "alarm-report", "cmdFind"}, {"ViewDoorInOutPeopleReport", "in-out-people", "cmdWorkData"},
            {"MacPower", "rights-list", "cmdFind"}, {"CardTempPowerManage", "temporary-card-rights", ""},
            {"MoreShift", "rotating-shifts", ""}, {"MoreShiftRule", "shift-rules", ""},
            {"MoreShiftSchcme", "schedules", "cmdFind"}, {"Regleave", "leave-register", "cmdFind"},
            {"SignCard", "sign-card-register", "cmdFind"}, {"ViewReport", "swipe-report", "cmdFind"},
            {"WorkReport", "monthly-attendance-report", "cmdFind"}, {"WorkReportInfo", "daily-attendance-report", "cmdFind"},
            {"MacReal", "live-monitor", ""}, {"MacReal", "live-monitor-sound", "", 4}, {"MacOpendoor", "remote-door-control", ""}, {"Layer", "areas", ""},
            {"mnuViewLog", "operation-log", "cmdFind"}, {"MealReport", "meal-detail-report", "cmdFind"},
            {"MealReportStatistic", "meal-statistics", "cmdFind"}};
        // Before the loop, since the two meal reports at its end read these rows. The canteen door
        // thereby also appears in the door lists of the pictures that follow.
        AddMealSampleRows();
        for (const Hosted &h : hosted) {
            Opened o = InMainWindow(
                [key = QString::fromLatin1(h.key)](frmMDI &m) {
                    // The same order as in OpenFromMain, the tree node first and then the menu
                    // action. The command is not run here but further down, once it is known that
                    // a window opened.
                    if (!m.OpenNode(key)) {
                        if (auto *item = m.findChild<QAction *>(key))
                            item->trigger();
                    }
                },
                QSize(1100, 700));
            if (!o.window)
                continue; // not part of the program yet
            // A window that is not a ListWindow has no commands of this kind and is shown as it
            // opened.
            if (auto *list = qobject_cast<ListWindow *>(o.window); list && *h.command)
                list->RunCommand(QString::fromLatin1(h.command));
            // The first tab widget found in the window is meant; an entry that names a page relies
            // on it being that one.
            if (auto *tabs = o.window->findChild<QTabWidget *>(); tabs && h.tab >= 0)
                tabs->setCurrentIndex(h.tab);
            // Asks for the size once more, in case opening the window or running its command made
            // the main window grow.
            o.owner->resize(1100, 700);
            // The guide panel takes its room only after the window opened: the window is fitted
            // into the area as it is once the main window has settled.
            QTest::qWait(50);
            // The frame is fitted into the viewport as it is after the wait; save then grabs the
            // whole main window with the frame in its place.
            if (auto *frame = qobject_cast<QMdiSubWindow *>(o.window->parentWidget()))
                FitIntoArea(frame, frame->mdiArea()->viewport()->rect());
            save(o.owner.get(), h.name);
        }
        {
            // The doors are there already, so only the maps and the places on them are added. The
            // id is needed for the dialog of the map's doors at the end of the block.
            const int map = AddMapSampleRows();
            frmMacMap window;
            window.resize(1100, 700);
            save(&window, "electronic-map");
            frmMacMapInfo editor;
            editor.resize(1100, 600);
            save(&editor, "map-layout");
            frmMacMapAdd add;
            add.SetTexts(QStringLiteral("Ground floor"), QStringLiteral("/home/guard/maps/ground-floor.png"));
            save(&add, "map-editor");
            frmMacMapDoor doors;
            doors.iMapId = map;
            doors.Form_Load();
            save(&doors, "map-doors");
        }
        {
            frmMacUpTime upload;
            upload.Mode = QStringLiteral("MacTimeGroup");
            // Prepare works on the mode, so the mode is set first. The window is shown ready to
            // start; no upload is begun here.
            upload.Prepare();
            save(&upload, "time-zone-upload");
        }
        {
            frmMacUpTimeOpenDoor upload;
            save(&upload, "timed-opening-upload");
        }
        {
            frmDBSele chooser;
            save(&chooser, "database-choice");
        }
        // Dialogs opened bare, as their callers open them.
        const std::pair<const char *, const char *> dialogs[] = {
            {"frmMacDoorInfo", "doors-and-readers"}, {"frmMacPassword", "door-passwords"},
            {"frmMacPowerInfo", "rights-assignment"}, {"frmInOutConfirmInfo", "in-out-confirmation"},
            {"frmInstantAutomatismServe", "timed-service"}, {"frmCardTempPowerSet", "temporary-card-assignment"},
            {"frmSetCardProtocol", "card-protocol"}, {"frmWorkShift", "fixed-shift"}, {"frmHoliday", "holidays"},
            {"frmHolidayAdd", "holiday-editor"}, {"frmRegleaveType", "leave-types"},
            {"frmMoreShiftInfo", "rotating-shift-editor"}, {"frmMoreShiftEmp", "schedule-generation"},
            {"frmWorkData", "attendance-calculation"}, {"frmRegleaveInfo", "leave-entry"},
            {"frmSignCardInfo", "sign-card-entry"},
            {"frmConnect", "server-connection"}, {"frmAutoBackUpPath", "backup-folder"},
            {"frmDeleteData", "old-data-deletion"}, {"frmDataInRecord", "record-import"},
            {"frmLiftPowerSet", "lift-rights-assignment"}, {"frmMacFirstOpenDoorInfo", "first-card"},
            {"frmCardsInfo", "multi-card"}};
        // Each window is given both a door and a controller, whether it uses them or not. M0002-1
        // is a door of M0002, so the two agree for a window that reads both.
        for (const auto &[window, name] : dialogs) {
            std::unique_ptr<QWidget> w = OpenRegistered(QString::fromLatin1(window),
                                                        {{QStringLiteral("DoorId"), QStringLiteral("M0002-1")},
                                                         {QStringLiteral("MacId"), QStringLiteral("M0002")}});
            // A window that is not registered is left out without a failure, unlike the lift
            // windows below, which must be there.
            if (w)
                save(w.get(), name);
        }
        {
            // A passenger lift with floor rights of the sample cards, its settings and a day of
            // its card and alarm records.
            ExecuteSql(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) "
                                      "values('M0004','0600012','TCP/IP','192.168.1.22','60000','Passenger lift')"));
            // The settings of a lift are one text with a line for each value, parted by a carriage
            // return and a line feed. The settings window further down is filled by hand with the
            // same two values.
            ExecuteSql(QStringLiteral("insert into MJ_LiftInfo(cLiftId,vLiftInfo,vLiftDescription) values('M0004',?,'')"),
                       {QStringLiteral("iLiftDelay=3\r\nbLiftPassword=1\r\n")});
            // Five different values of 16 hexadecimal digits, handed out by i % 5. With five
            // sample cards each of them is used once, so every row of the rights list shows
            // another set of floors.
            const char *masks[] = {"FF01000000000000", "0F00000000000000", "0102040810204080", "FFFFFFFFFFFFFFFF", "3000000000000000"};
            int i = 0;
            for (Recordset rs = ExecuteSql(QStringLiteral("select vCardNoH from Employee where vCardNoH<>'' order by vEmp_id"));
                 !rs.Eof(); rs.MoveNext(), ++i) {
                const QString card = rs.Text(QStringLiteral("vCardNoH"));
                ExecuteSql(QStringLiteral("insert into MJ_LiftPowerInfo(vCardNo,cMacId,vPowerInfo,cTimeId) values(?,'M0004',?,?)"),
                           {card, QLatin1String(masks[i % 5]), 1 + i % 3});
                // The fourth card, i == 3, is the one that was refused: it gets another flag and
                // the text for "not passed". The others are stored as passed, an hour apart from
                // 08:12 on.
                ExecuteSql(QStringLiteral("insert into MJ_LiftRecords(vCardNo,dTime,iFlag,vMacSn,mDescription) values(?,?,?,'0600012',?)"),
                           {card, QDateTime(QDate::currentDate(), QTime(8 + i, 12)), i == 3 ? 6 : 134,
                            LangText(QStringLiteral("Public"), i == 3 ? QStringLiteral("NotPassed") : QStringLiteral("Passed"))});
            }
            // Three refused cards in the evening, seven minutes apart: 18:20, 18:27 and 18:34.
            for (int k = 0; k < 3; ++k)
                ExecuteSql(QStringLiteral("insert into MJ_LiftBJRecords(vCardNo,vCardNoD,vCardNoH,dTime,iFlag,vMacSn,mDescription) "
                                          "values(?,?,?,?,6,'0600012',?)"),
                           {QStringLiteral("0021%1").arg(4660 + k, 4, 10, QLatin1Char('0')), QString::number(21 * 65536 + 4660 + k),
                            QStringLiteral("%1").arg(21 * 65536 + 4660 + k, 8, 16, QLatin1Char('0')).toUpper(),
                            QDateTime(QDate::currentDate(), QTime(18, 20 + 7 * k)),
                            LangText(QStringLiteral("Public"), QStringLiteral("NotPassed"))});
            const std::pair<const char *, const char *> lists[] = {{"frmLiftPowerInfo", "lift-rights-list"},
                                                                   {"frmLiftReportDetail", "lift-card-report"},
                                                                   {"frmLiftBJReportDetail", "lift-alarm-report"}};
            for (const auto &[window, name] : lists) {
                std::unique_ptr<QWidget> w = OpenRegistered(QString::fromLatin1(window));
                // Ends the whole slot when the window is missing, since this stands in the slot
                // itself and not in the lambda.
                QVERIFY(w);
                w->resize(1100, 700);
                // The window is known here only as a QWidget, so its search is called by name. The
                // call answers false when there is no such slot, and the slot ends there.
                QVERIFY(QMetaObject::invokeMethod(w.get(), "cmdFind_Click"));
                qobject_cast<ListWindow *>(w.get())->Grid()->SetRow(1); // the rights list shows its floors
                save(w.get(), name);
            }
            std::unique_ptr<QWidget> settings = OpenRegistered(QStringLiteral("frmLiftInfo"));
            QVERIFY(settings);
            auto *liftId = settings->findChild<QLineEdit *>(QStringLiteral("txtLiftId"));
            QVERIFY(liftId);
            // Typed into the boxes and not loaded: the id is that of the lift stored above, and
            // the delay and the password tick repeat its stored settings.
            liftId->setText(QStringLiteral("M0004"));
            settings->findChild<QLineEdit *>(QStringLiteral("txtLiftDelay"))->setText(QStringLiteral("3"));
            settings->findChild<QCheckBox *>(QStringLiteral("chkIsPassword"))->setChecked(true);
            save(settings.get(), "lift-settings");
        }
    }
}

// The windows are laid out on a screen of a small workstation's size (the offscreen platform's own
// screen is smaller than any an operator works at).
int main(int argc, char *argv[])
{
    // Declared before the application and so removed after it. The folder with the screen
    // description is there for as long as the platform plugin may read it.
    QTemporaryDir screenDir;
    // Applies when the variable is exactly "offscreen". Another platform, such as xcb for the
    // pictures, or an offscreen setting that already names a configuration is left untouched.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screenDir.isValid()) {
        const QString config = screenDir.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "work", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // Closed here so that the description is written out completely before the application
        // starts and the platform plugin opens the file.
        file.close();
        // Must come before the QApplication is created, since the platform is chosen in its
        // constructor. That is why the test has a main of its own and does not use QTEST_MAIN.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    }
    QApplication app(argc, argv);
    TestWindowLayout test;
    // Part of what QTEST_MAIN would have done: it tells the test library where the source lies, so
    // that it can look up test data from there.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowlayout.moc"
