// The login, the main window's tree, menus and opener, the lock screen, the rights editor and the
// restart road, driven by control name on a fresh database.
#include "SlowCompaction.h"
#include "TestApp.h"

#include "core/Database.h"
#include "core/DatabaseFiles.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/PasswordHash.h"
#include "core/Rights.h"
#include "core/Settings.h"
#include "shell/CoolGrid.h"
#include "shell/ShellHooks.h"
#include "shell/ShellWindows.h"
#include "shell/StatusPanels.h"
#include "shell/WindowRegistry.h"
#include "shell/frmAbout.h"
#include "shell/frmLockSys.h"
#include "shell/frmLogin.h"
#include "shell/frmMDI.h"
#include "shell/frmMessage.h"
#include "shell/frmUserManage.h"
#include "shell/frmUserPowerManage.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Reads the log in the order of its ids, so last() is the newest line. Tests that compare the
// whole list empty the Log table first.
QStringList LogLines()
{
    QStringList lines;
    Recordset rs = ExecuteSql(QStringLiteral("select LogText from Log order by iLogId"));
    for (; !rs.Eof(); rs.MoveNext())
        lines << rs.Text(0);
    return lines;
}

// Stores an operator row directly, without the editor. An empty password is stored as NULL, which
// marks an account that has none yet; any other is stored as its hash. Departments and doors start
// empty, and isPassword is 1, so the operator may change the password.
void AddOperator(const QString &name, const QString &password, int stop, const QString &rights)
{
    ExecuteSql(QStringLiteral("insert into Users(cUserName,cPassword,iLevel,isStop,isPassword,PowerDetail,DepartDetail,DoorDetail) "
                              "values(?,?,1,?,1,?,'','')"),
               {name, password.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(HashPassword(password)), stop, rights});
}

// Writes each switch as the "Display" value under its own name. Switches not listed keep what an
// earlier call wrote. Call it before building frmMDI, because the tests expect a window to show
// the switches as they stood when it was made.
void SetSwitches(const QList<QPair<QString, QString>> &values)
{
    for (const auto &v : values)
        QVERIFY(WriteSetting(v.first, QStringLiteral("Display"), v.second));
}

// Returns the keys of the direct children in tree order. It reads the key from the item's user
// data and not its text, so the result does not depend on the language.
QStringList ChildKeys(QTreeWidgetItem *item)
{
    QStringList keys;
    for (int i = 0; i < item->childCount(); ++i)
        keys << item->child(i)->data(0, Qt::UserRole).toString();
    return keys;
}

// Deleting a null pointer does nothing, so this may be called when no main window is open.
void CloseMainWindow() { delete frmMDI::Instance(); }

// Calls back with every widget that is shown while the spy lives.
class ShowSpy : public QObject {
public:
    // The filter sits on the application object and so sees events of widgets the test holds no
    // pointer to. QObject's destructor takes it off again, which ends the watching with the spy's
    // scope.
    explicit ShowSpy(std::function<void(QWidget *)> onShow) : m_onShow(std::move(onShow)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Layouts, timers and other plain objects receive events too; the widget test has to come
        // before the cast.
        if (e->type() == QEvent::Show && o->isWidgetType())
            m_onShow(static_cast<QWidget *>(o));
        // False lets the event go on to its receiver, so watching does not change what is shown.
        return false;
    }
private:
    std::function<void(QWidget *)> m_onShow;
};

// A stand-in feature window: remembers the shared list query it saw while loading and whether
// the opener asked it to list.
class StubWindow : public QWidget {
    Q_OBJECT
public:
    // Copies the query in the constructor, the earliest moment a window could read it. A query set
    // after the window is made would leave the old text here.
    StubWindow() : listSqlAtLoad(gListSql) {}
    // Q_INVOKABLE makes the method callable by name through the meta-object, so a caller needs no
    // knowledge of this class. The count tells one request from none or two.
    Q_INVOKABLE void cmdFind_Click() { ++finds; }
    QString listSqlAtLoad;
    int finds = 0;
};

// Creates the department, door and employee tables with just the columns these tests fill or read.
// Call it once on a fresh database, since a second "create table" of the same name fails.
void CreatePersonnelTables()
{
    ExecuteSql(QStringLiteral("create table Depart(vDepart varchar(50) primary key, vUpDepartId varchar(50))"));
    ExecuteSql(QStringLiteral("create table MJ_DoorInfo(cDoorId varchar(20) primary key, vDoorName varchar(50), Delay int)"));
    ExecuteSql(QStringLiteral("create table Employee(vEmp_Id varchar(20) primary key, dEmpWorkOut date)"));
}

} // namespace

// Runs the shell from login to restart as an operator would, finding controls by name. A test
// makes a TestApp for its database, sets switches and rights, builds frmMDI and then triggers menu
// items or tree nodes. The object behind app.ui() takes the place of message boxes and modal runs:
// answers and modalHandlers are queued before the command, while shown, modalNames and
// fileRequests are read after it. Session globals such as gUserId and gListSql are shared by the
// windows, so the order of these steps matters.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // The main window opens the shell's own windows by name; tests that need others register stubs.
    void initTestCase() { RegisterShellWindows(); }
    // Qt Test calls this after each test and each data row, failed ones included. A main or login
    // window opened by the login road belongs to no test variable and would otherwise still be
    // found through Instance() or Current() by the next test.
    void cleanup()
    {
        CloseMainWindow();
        if (frmLogin::Current())
            delete frmLogin::Current();
    }
    void login_data();
    void login();
    void firstLoginAsksForPassword();
    void loginByKeyboard_data();
    void loginByKeyboard();
    void treeBySwitches();
    void menusBySwitchesAndRights_data();
    void menusBySwitchesAndRights();
    void unreadableSwitchStopsTheTree();
    void openerLogsAndRefuses();
    void openerSetsUpBeforeAndAfterLoad();
    void menuCommandsLogAndRoute();
    void directCommandsTestTheirRight();
    void rewriteCommandsAnswerWhileLocked_data();
    void rewriteCommandsAnswerWhileLocked();
    void serverCompactionAnswersBesideALock_data();
    void serverCompactionAnswersBesideALock();
    void serverCompactionOutlastingTheShortWaitCompacts();
    void rightsEditorSaveString();
    void rightsEditorReportsFailedSave();
    void rightsEditorDepartsAndDoors();
    void operatorListOpensRightsEditor();
    void aboutBoxNotes();
    void lockAndUnlock_data();
    void lockAndUnlock();
    void restartRoad();
    void mainWindowShowsEnglishTexts();
};

// The message column holds the key of the expected text under frmLogin; it stays empty for the row
// that gets in.
void TestMainWindow::login_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("stopped");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("message");
    QTest::newRow("good") << "pw-1" << 0 << true << QString();
    QTest::newRow("wrong") << "pw-2" << 0 << false << "ErrTip1";
    // Pasted into a query, this password would make the condition true. It has to count as a plain
    // wrong password.
    QTest::newRow("quote in password") << "' or '1'='1" << 0 << false << "ErrTip1";
    // The password is right, so the refusal comes from the stop mark alone and has its own
    // message.
    QTest::newRow("stopped") << "pw-1" << 1 << false << "ErrTip2";
}

void TestMainWindow::login()
{
    QFETCH(QString, typed);
    QFETCH(int, stopped);
    QFETCH(bool, opens);
    QFETCH(QString, message);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddOperator(QStringLiteral("clerk"), QStringLiteral("pw-1"), stopped, QStringLiteral("1=100000/52=111111"));
    ExecuteSql(QStringLiteral("insert into Users(cUserName,cPassword,PowerDetail,DepartDetail,DoorDetail) values('other',NULL,'','Sales/HR','D1')"));
    // AddOperator leaves departments and doors empty. They are filled here so that the filters
    // built at login have something to work on.
    ExecuteSql(QStringLiteral("update Users set DepartDetail='Sales/HR',DoorDetail='D1' where cUserName='clerk'"));

    frmLogin::ShowLogin();
    frmLogin *login = frmLogin::Current();
    QVERIFY(login);
    // The blanks around the name are deliberate: the login must drop them, as gUserId and the
    // stored last login are compared with plain "clerk" below.
    login->findChild<QComboBox *>(QStringLiteral("cmbUserName"))->setEditText(QStringLiteral(" clerk "));
    login->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(typed);
    login->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();

    QCOMPARE(frmMDI::Instance() != nullptr, opens);
    if (!opens) {
        QCOMPARE(app.ui().lastText(), LangText(QStringLiteral("frmLogin"), message));
        // A refused login must leave no operator behind, since the globals outlive the login
        // window.
        QVERIFY(gUserId.isEmpty());
        return;
    }
    QCOMPARE(gUserId, QStringLiteral("clerk"));
    QCOMPARE(gUserRights, QStringLiteral("1=100000/52=111111"));
    QCOMPARE(gUserDeparts, QStringLiteral("Sales/HR"));
    // Compared with what the builders return for the same lists, so the test checks that login
    // uses them without fixing the filter's wording.
    QCOMPARE(gDepartFilter, BuildDepartFilter(QStringLiteral("Sales/HR")));
    QCOMPARE(gDoorFilter, BuildDoorFilter(QStringLiteral("D1")));
    QCOMPARE(gIdCardCaptions.size(), 18);
    QCOMPARE(ReadSetting(QStringLiteral("Database"), QStringLiteral("LastLoginID")), QStringLiteral("clerk"));
    // The next login offers the last operator.
    frmLogin again;
    QCOMPARE(again.findChild<QComboBox *>(QStringLiteral("cmbUserName"))->currentText(), QStringLiteral("clerk"));
}

void TestMainWindow::firstLoginAsksForPassword()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // Makes a handler that plays the operator in the password dialog: it types both fields and
    // presses OK. The texts are captured by value because the handler is stored and runs long
    // after fill has returned.
    auto fill = [](const QString &a, const QString &b) {
        return [a, b](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("txtNewPwd"))->setText(a);
            d->findChild<QLineEdit *>(QStringLiteral("txtConfirmPwd"))->setText(b);
            d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
            // When the dialog refuses the texts it is not accepted, and its result passes on as
            // Rejected. The login then sees the same outcome as from a cancelled dialog.
            return d->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    };
    // The shipped admin has no password: a mismatch is refused and nothing is stored.
    app.ui().modalHandlers.push_back(fill(QStringLiteral("abc"), QStringLiteral("abd")));
    frmLogin::ShowLogin();
    frmLogin *login = frmLogin::Current();
    login->findChild<QComboBox *>(QStringLiteral("cmbUserName"))->setEditText(QStringLiteral("admin"));
    login->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    QVERIFY(!frmMDI::Instance());
    // Shows that the password dialog was reached, so the missing main window comes from the
    // mismatch and not from an earlier refusal.
    QCOMPARE(app.ui().modalNames.back(), QStringLiteral("frmUserPassword"));
    QVERIFY(ExecuteSql(QStringLiteral("select cPassword from Users where cUserName='admin'")).IsNull(QStringLiteral("cPassword")));

    app.ui().modalHandlers.push_back(fill(QStringLiteral("n3w-secret"), QStringLiteral("n3w-secret")));
    // The same login window is used again: a refused first password must leave it open and ready
    // for another try.
    login->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    QVERIFY(frmMDI::Instance());
    QCOMPARE(gUserId, QStringLiteral("admin"));
    const QString stored = ExecuteSql(QStringLiteral("select cPassword from Users where cUserName='admin'")).Text(0);
    // The column must hold a hash that the new password verifies against, never the typed text.
    QVERIFY(stored != QLatin1String("n3w-secret"));
    QVERIFY(VerifyPassword(QStringLiteral("n3w-secret"), stored));
    // From now on the account counts as one with a password, so the empty entry that led to the
    // dialog before is plainly wrong.
    QCOMPARE(CheckLogin(QStringLiteral("admin"), QString()), LoginResult::WrongPassword);
}

void TestMainWindow::loginByKeyboard_data()
{
    QTest::addColumn<QString>("lastLogin");
    QTest::addColumn<QString>("keys");
    // A tab in the keys column parts the fields. Without a last operator the typing starts in the
    // name; in the next row the name is already offered and the typing starts in the password.
    QTest::newRow("no last operator") << QString() << "clerk\tpw-1";
    QTest::newRow("last operator offered") << "clerk" << "pw-1";
}

// The operator types at once, without a click: the keys reach the fields and Enter logs in.
void TestMainWindow::loginByKeyboard()
{
    QFETCH(QString, lastLogin);
    QFETCH(QString, keys);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddOperator(QStringLiteral("clerk"), QStringLiteral("pw-1"), 0, QStringLiteral("1=100000"));
    // Written before ShowLogin, because the login window reads the last operator when it opens.
    WriteSetting(QStringLiteral("Database"), QStringLiteral("LastLoginID"), lastLogin);
    frmLogin::ShowLogin();
    frmLogin *login = frmLogin::Current();
    QVERIFY(login);
    login->activateWindow();
    // Keyboard focus exists only in an active window. Without this wait focusWidget() could be
    // null in the lines below.
    QVERIFY(QTest::qWaitForWindowActive(login));
    const QStringList fields = keys.split(QLatin1Char('\t'));
    for (int i = 0; i < fields.size(); ++i) {
        // Tab is pressed between fields, not before the first one, so the first text goes wherever
        // the window put the focus by itself.
        if (i > 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The keys go to the focused widget and not to a field looked up by name. A wrong starting
        // focus or tab order therefore makes the login fail.
        QTest::keyClicks(QApplication::focusWidget(), fields[i]);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY2(frmMDI::Instance(), qPrintable(app.ui().lastText()));
    QCOMPARE(gUserId, QStringLiteral("clerk"));
}

// Builds four main windows in turn, each after a change of the switches. The blocks end the life
// of one window before the next is made, since frmMDI is reached through a single Instance().
// Switches not named in a later step keep their values from the earlier ones.
void TestMainWindow::treeBySwitches()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    SetSwitches({{"MJ", "0"}, {"KQ", "0"}, {"Meeting", "0"}, {"Meal", "0"}, {"Patrol", "0"}});
    {
        frmMDI w;
        auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("tvNavigation"));
        // With the five modules off two top nodes remain, FileManage and OneCard. OneCard stays,
        // open, though it has no children.
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(ChildKeys(w.FindNode("FileManage")).size(), 7);
        QTreeWidgetItem *oneCard = w.FindNode("OneCard");
        QCOMPARE(oneCard->childCount(), 0);
        QVERIFY(oneCard->isExpanded());
        QVERIFY(!w.FindNode("MacManage"));
    }
    // Sets DoorCommandWay to "2", which brings the DoorState node, and InOutConfirm to an empty
    // text, which leaves its node out. Of the optional nodes under BaseSeeting, Locks alone is on.
    SetSwitches({{"MJ", "1"}, {"KQ", "1"}, {"MoreShift", "0"}, {"DoorCommandWay", "2"}, {"InOutConfirm", ""}, {"Locks", "1"},
                 {"Return", "0"}, {"Cards", "0"}, {"FirstOpenDoor", "0"}, {"TimeOpen", "0"}, {"BJPassword", "0"}});
    {
        frmMDI w;
        QVERIFY(w.FindNode("DoorState"));
        QVERIFY(!w.FindNode("InOutConfirm"));
        QCOMPARE(ChildKeys(w.FindNode("BaseSeeting")), (QStringList{"MacInfo", "Locks"}));
        // MoreShift is off, so WorkShift stands here as the node for shifts.
        QCOMPARE(ChildKeys(w.FindNode("KQSeeting")),
                 (QStringList{"WorkShift", "Holiday", "Regleave", "SignCard", "WorkReportInfo", "WorkReport"}));
        QCOMPARE(ChildKeys(w.FindNode("MacManage")), (QStringList{"BaseSeeting", "MacPowerManage", "MacOpertate"}));
        QVERIFY(!w.FindNode("KQSeeting")->isExpanded());
    }
    // Only the MJ side goes off. OneCard then holds the KQ branch alone, and DoorState is missing
    // with DoorCommandWay "0".
    SetSwitches({{"MJ", "0"}, {"KQ", "1"}, {"DoorCommandWay", "0"}});
    {
        frmMDI w;
        QCOMPARE(ChildKeys(w.FindNode("OneCard")), QStringList{"KQSeeting"});
        QVERIFY(!w.FindNode("DoorState"));
    }
    // DoorCommandWay is now empty, which counts as off just as "0" did. The switches set to "0" in
    // the second step still hold, so BaseSeeting shows MacInfo and InOutConfirm and nothing more.
    SetSwitches({{"MJ", "1"}, {"DoorCommandWay", ""}, {"InOutConfirm", "2"}, {"Locks", "0"}});
    {
        frmMDI w;
        QVERIFY(!w.FindNode("DoorState"));
        QCOMPARE(ChildKeys(w.FindNode("BaseSeeting")), (QStringList{"MacInfo", "InOutConfirm"}));
        // The tree and the menu treat the value "2" differently: the node is there while the menu
        // item of the same function stays hidden.
        QVERIFY(!w.MenuItem("mnuInOutConfirm")->isVisible());
    }
}

void TestMainWindow::menusBySwitchesAndRights_data()
{
    QTest::addColumn<QStringList>("switches"); // name=value
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QStringList>("disabled");
    const QString all = DefaultPowerDetail(1);
    // For this row the visible list is also the complete menu bar, in its order; the test compares
    // the two. KQ is on here and mnuOneCard is hidden all the same.
    QTest::newRow("MJ off") << QStringList{"MJ=0", "KQ=1", "Meal=1"} << all
                            << QStringList{"mnuInfoSeeting", "mnuSystem", "mnuSystemHelp"}
                            << QStringList{"mnuMachine", "mnuOneCard"} << QStringList{};
    QTest::newRow("MJ on, KQ off") << QStringList{"MJ=1", "KQ=0"} << all << QStringList{"mnuDataIn", "mnuView"}
                                   << QStringList{"mnuWorkSeeting"} << QStringList{};
    QTest::newRow("KQ on, MoreShift off") << QStringList{"MJ=1", "KQ=1", "MoreShift=0"} << all
                                          << QStringList{"mnuShiftNormal", "mnuHolliday", "mnuWorkReport"}
                                          << QStringList{"mnuShift"} << QStringList{};
    QTest::newRow("InOutConfirm 2, DoorCommandWay 2") << QStringList{"MJ=1", "InOutConfirm=2", "DoorCommandWay=2"} << all
                                                      << QStringList{"mnuDoorState"} << QStringList{"mnuInOutConfirm"}
                                                      << QStringList{};
    QTest::newRow("card protocol 0") << QStringList{"MJ=1", "SetCardProtocol=0", "SQLDataBase=0"} << all << QStringList{}
                                     << QStringList{"mnuSetCardProtocol", "mnuSQLConnect"} << QStringList{};
    QTest::newRow("card protocol 1") << QStringList{"MJ=1", "SetCardProtocol=1", "SQLDataBase=1"} << all
                                     << QStringList{"mnuSetCardProtocol", "mnuSQLConnect"} << QStringList{} << QStringList{};
    // The first of the six digits is the right to open. 51=011111 has the other five and still
    // leaves the three items disabled.
    QTest::newRow("no right of 51") << QStringList{"MJ=1"} << "1=100000/51=011111/52=100000" << QStringList{}
                                    << QStringList{} << QStringList{"mnuSysSetting", "mnuLockSys", "mnuBackUp"};
    // A malformed string grants nothing, so nothing after the bad entry stays usable.
    QTest::newRow("malformed rights") << QStringList{"MJ=1"} << "1=100000//51=111111" << QStringList{} << QStringList{}
                                      << QStringList{"mnuCompanyInfo", "mnuSysSetting", "mnuManageUser", "mnuHileTool",
                                                     "mnuRestData"};
}

void TestMainWindow::menusBySwitchesAndRights()
{
    QFETCH(QStringList, switches);
    QFETCH(QString, rights);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, hidden);
    QFETCH(QStringList, disabled);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // The text before the first "=" is the name and the rest is the value: "MoreShift=0" gives
    // MoreShift and 0.
    for (const QString &s : switches)
        SetSwitches({{s.section('=', 0, 0), s.section('=', 1)}});
    app.loginAs(QStringLiteral("clerk"), rights);
    // The window is never shown. That is enough here, because an action keeps its own visible and
    // enabled state whether or not its window is on screen.
    frmMDI w;
    for (const QString &name : visible)
        QVERIFY2(w.MenuItem(name)->isVisible(), qPrintable(name));
    for (const QString &name : hidden)
        QVERIFY2(!w.MenuItem(name)->isVisible(), qPrintable(name));
    for (const QString &name : disabled)
        QVERIFY2(!w.MenuItem(name)->isEnabled(), qPrintable(name));
    // The lists above name single items. This row also checks that no further entry shows in the
    // bar and that the order holds.
    if (QTest::currentDataTag() == QLatin1String("MJ off")) {
        QStringList bar;
        for (QAction *a : w.menuBar()->actions())
            if (a->isVisible())
                bar << a->objectName();
        QCOMPARE(bar, visible);
    }
    // With the full rights string no item that carries a function number may be greyed out. This
    // catches an item whose number has no entry in the default rights.
    if (rights == DefaultPowerDetail(1))
        for (QAction *a : w.findChildren<QAction *>())
            if (a->property("functionId").toInt() > 0 && a->isVisible()) // hidden items read as disabled
                QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    // These two are usable in each row, even with the malformed rights, so an operator without
    // rights can still log in as someone else.
    QCOMPARE(w.MenuItem("mnuAbout")->isEnabled(), true);
    QCOMPARE(w.MenuItem("mnuReLogin")->isEnabled(), true);
}

void TestMainWindow::unreadableSwitchStopsTheTree()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    // "x" is no number, so building the tree breaks off at LiftMJ. Nodes added before it, such as
    // MacPowerManage, stay; OneCard and the opening of FileManage, which come later, are missing,
    // and no message is shown.
    SetSwitches({{"MJ", "1"}, {"LiftMJ", "x"}});
    frmMDI w;
    QVERIFY(w.FindNode("MacPowerManage"));
    QVERIFY(!w.FindNode("OneCard"));
    QVERIFY(!w.FindNode("FileManage")->isExpanded());
    QVERIFY(app.ui().shown.empty());
}

void TestMainWindow::openerLogsAndRefuses()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ExecuteSql(QStringLiteral("delete from Log"));
    // Function 26 has an entry without the open right, while the others used here may be opened.
    // The refusal below thus comes from the digit and not from a missing entry.
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("1=100000/2=100000/26=000000/27=100000/64=100000/65=100000"));
    frmMDI w;
    int modalShown = 0;
    // The opener creates windows by registered name, so small widgets are enough here. The QDialog
    // ones go through the queued modal handler; the plain widgets become child windows of the work
    // area.
    RegisterWindow(QStringLiteral("frmDepart"), [] { return new QWidget; });
    RegisterWindow(QStringLiteral("frmFileRelation"), [] { return new QWidget; });
    RegisterWindow(QStringLiteral("frmCompanyInfo"), [] { return new QDialog; });
    RegisterWindow(QStringLiteral("frmWorkShift"), [] { return new QDialog; });
    // Starts at -1, a count the log cannot have, so the check for 0 below also proves that the
    // handler ran.
    int linesWhileOpen = -1;
    app.ui().modalHandlers.push_back([&](QDialog *) -> int {
        ++modalShown;
        linesWhileOpen = LogLines().size(); // a modal window logs only after it has closed
        return QDialog::Accepted;
    });

    QVERIFY(w.OpenNode("CompanyInfo"));
    QCOMPARE(modalShown, 1);
    QCOMPARE(linesWhileOpen, 0);
    QCOMPARE(LogLines(), QStringList{QStringLiteral("[clerk]--[") + LangText("frmMDI", "CompanyInfo") + QStringLiteral("]")});

    QVERIFY(w.OpenNode("Depart"));
    QCOMPARE(w.MdiArea()->subWindowList().size(), 1);
    // The registered function sets no object name, so the name found here was given on the way
    // through the opener.
    QCOMPARE(w.MdiArea()->subWindowList().first()->widget()->objectName(), QStringLiteral("frmDepart"));

    // A group closes the open window, opens nothing and logs its text.
    QVERIFY(w.OpenNode("FileManage"));
    // Closing a child window is finished by events; without this call the count could still
    // include it.
    QCoreApplication::processEvents();
    QCOMPARE(w.MdiArea()->subWindowList().size(), 0);
    QCOMPARE(LogLines().last(), "[clerk]--[" + LangText("frmMDI", "FileInfo") + "]");

    // No open right: the refusal names the function, nothing opens, nothing is logged.
    const int lines = LogLines().size();
    // trigger() does nothing on a disabled action. Enabling the item by hand takes the command to
    // its own check of the right.
    w.MenuItem("mnuShiftNormal")->setEnabled(true);
    w.MenuItem("mnuShiftNormal")->trigger();
    QVERIFY(app.ui().lastText().contains(LangText("PowerHeader", "P26")));
    QCOMPARE(LogLines().size(), lines);
    QCOMPARE(modalShown, 1);

    // The same lookup window each time, with the kind and list of the node clicked.
    w.OpenNode("Education");
    // The list query is a shared global, so the opener has to replace it at each opening. ListKind
    // tells the one lookup window which list it shows.
    QCOMPARE(gListSql, QStringLiteral("select '',iEduId,EduName from EduBackground order by iEduId"));
    QCOMPARE(w.MdiArea()->subWindowList().last()->widget()->property("ListKind").toString(), QStringLiteral("EduBackGround"));
    w.OpenNode("Nation");
    // Lets the Education window finish closing. One window is then left, and it carries the kind
    // of the second node.
    QCoreApplication::processEvents();
    QCOMPARE(w.MdiArea()->subWindowList().size(), 1);
    QCOMPARE(w.MdiArea()->subWindowList().last()->widget()->property("ListKind").toString(), QStringLiteral("Nation"));

    // A function whose window does not exist yet opens nothing and logs nothing.
    app.loginAs(QStringLiteral("clerk"), DefaultPowerDetail(1));
    const int before = LogLines().size();
    QVERIFY(w.OpenNode("PatrolRoute"));
    QCOMPARE(LogLines().size(), before);
    // The registry outlives this test's main window, so the names are taken out again before other
    // tests use the opener.
    for (const QString &name : {QStringLiteral("frmDepart"), QStringLiteral("frmFileRelation"), QStringLiteral("frmCompanyInfo"),
                                QStringLiteral("frmWorkShift")})
        UnregisterWindow(name);
}

void TestMainWindow::openerSetsUpBeforeAndAfterLoad()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    CreatePersonnelTables();
    SetSwitches({{"MJ", "1"}});
    app.loginAs(QStringLiteral("clerk"), DefaultPowerDetail(1));
    frmMDI w;
    const QStringList stubs{"frmFileRelation", "frmMacTime", "frmEmployee", "frmInstantAutomatismServe", "frmCompanyInfo"};
    for (const QString &name : stubs)
        RegisterWindow(name, [] { return new StubWindow; });
    // The cast relies on the child windows opened in this test coming from the StubWindow
    // registrations above. last() is the window opened most recently.
    auto opened = [&w]() { return static_cast<StubWindow *>(w.MdiArea()->subWindowList().last()->widget()); };

    // The list query is in place while the window loads.
    gListSql = QStringLiteral("select 'stale'");
    w.OpenNode("Province");
    QCOMPARE(opened()->listSqlAtLoad, QStringLiteral("select '',iProvinceId,ProvinceName from Province order by iProvinceId"));
    gListSql = QStringLiteral("select 'stale'");
    w.MenuItem("mnuTime")->trigger();
    QVERIFY(opened()->listSqlAtLoad.endsWith(QStringLiteral("from MJ_Mactime order by cid")));

    // No worked-out employee: no question, ViewWorkOut untouched, the list is asked for.
    app.ui().clear();
    // An invalid property means that it was never set, which is not the same as false. Each
    // opening makes a new window, so finds starts from 0 again and 1 means one request.
    w.OpenNode("Employee");
    QVERIFY(app.ui().shown.empty());
    QVERIFY(!opened()->property("ViewWorkOut").isValid());
    QCOMPARE(opened()->finds, 1);
    // One who left today: the question decides what the list shows.
    ExecuteSql(QStringLiteral("insert into Employee(vEmp_Id,dEmpWorkOut) values('E1',?)"), {QDate::currentDate()});
    // Cancel stands for "do not show them". The list is still asked for once, now with ViewWorkOut
    // set to false.
    app.ui().answers = {Ui::Answer::Cancel};
    w.OpenNode("Employee");
    QCOMPARE(app.ui().lastText(), LangText("frmMDI", "ViewAsk"));
    QCOMPARE(opened()->property("ViewWorkOut"), QVariant(false));
    QCOMPARE(opened()->finds, 1);

    // The timed service is modal: nothing else can be used while it runs.
    app.ui().clear();
    w.MenuItem("mnuAutomatismMain")->trigger();
    // The registered window is no dialog, so it is run inside a host dialog whose name is the
    // window's name with "Host" added.
    QCOMPARE(app.ui().modalNames, std::vector<QString>{"frmInstantAutomatismServeHost"});

    // A modal dialog that deletes itself when its run ends leaves the opener standing.
    RegisterWindow(QStringLiteral("frmCompanyInfo"), [] {
        auto *d = new QDialog;
        d->setAttribute(Qt::WA_DeleteOnClose);
        return d;
    });
    // Unlike the other handlers this one really runs the dialog. The timer accepts it as soon as
    // its event loop starts, so it closes and asks for its own deletion while the opener waits.
    app.ui().modalHandlers.push_back([](QDialog *d) {
        QTimer::singleShot(0, d, &QDialog::accept);
        return d->exec();
    });
    w.OpenNode("CompanyInfo");
    // Carries out the pending deletes inside the test; processEvents() does not handle deferred
    // deletes. The log line checked next shows that the opener finished its work after the run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(LogLines().last(), "[clerk]--[" + LangText("frmMDI", "CompanyInfo") + "]");
    for (const QString &name : stubs)
        UnregisterWindow(name);
}

void TestMainWindow::menuCommandsLogAndRoute()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ExecuteSql(QStringLiteral("delete from Log"));
    SetSwitches({{"MJ", "1"}, {"KQ", "1"}});
    app.loginAs(QStringLiteral("clerk"), DefaultPowerDetail(1));
    frmMDI w;
    const QStringList stubs{"frmWorkData", "frmSystemInfo", "frmWorkShift"};
    for (const QString &name : stubs)
        RegisterWindow(name, [] { return new QDialog; });
    int linesWhileOpen = -1;
    // One handler for each of the three modal windows opened below. Each run overwrites
    // linesWhileOpen, so it holds the count seen by the latest window.
    app.ui().modalHandlers.assign(3, [&](QDialog *) {
        linesWhileOpen = LogLines().size();
        return int(QDialog::Accepted);
    });

    // The attendance run writes no log line; the system settings write the menu caption.
    w.MenuItem("mnuWorkData")->trigger();
    QVERIFY(LogLines().isEmpty());
    w.MenuItem("mnuSysSetting")->trigger();
    QCOMPARE(LogLines(), QStringList{"[clerk]--[" + LangText("frmMDI", "SystemParamSeeting") + "]"});
    // The fixed-shift menu item behaves as its tree node: modal, one line after it closed.
    w.MenuItem("mnuShiftNormal")->trigger();
    // While the third dialog was open the log held just the line of the system settings. Its own
    // line came after it closed, which makes two.
    QCOMPARE(linesWhileOpen, 1);
    QCOMPARE(LogLines().size(), 2);
    QCOMPARE(LogLines().last(), "[clerk]--[" + LangText("frmMDI", "DefaultShift") + "]");
    QCOMPARE(app.ui().modalNames, (std::vector<QString>{"frmWorkData", "frmSystemInfo", "frmWorkShift"}));
    for (const QString &name : stubs)
        UnregisterWindow(name);

    // With an empty database kind the restore takes the embedded road.
    gDbKind.clear();
    app.ui().clear();
    w.MenuItem("mnuRestData")->trigger();
    QCOMPARE(app.ui().shown.front().text, LangText("frmMDI", "RestoreAsk"));
    QCOMPARE(app.ui().fileRequests.size(), size_t(1));
    QCOMPARE(app.ui().fileRequests.front().defaultSuffix, QStringLiteral("db"));
}

void TestMainWindow::rewriteCommandsAnswerWhileLocked_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("compaction") << "mnuCompressData";
    QTest::newRow("restore") << "mnuRestData";
}

// Another process holds a write transaction far longer than an operator waits: compaction and
// restore give the "in use" word while it still holds it, and change nothing, not even the log.
void TestMainWindow::rewriteCommandsAnswerWhileLocked()
{
    QFETCH(QString, item);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // Emptied before the lock is taken, so the check for an empty log at the end covers both the
    // command and the other process.
    ExecuteSql(QStringLiteral("delete from Log"));
    gDbKind.clear();
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("57=100000/58=100000"));
    frmMDI w;
    // "held" is a marker file that the other process creates once it has its lock.
    const QString live = EmbeddedDatabasePath(gAppPath, gLanguage), held = app.file(QStringLiteral("held"));
    QProcess holder;
    holder.start(QStringLiteral("sqlite3"), {live});
    QVERIFY(holder.waitForStarted());
    // "begin immediate" takes SQLite's write lock at once, and the insert keeps an open change
    // behind it. The marker is touched after both, and the 40 second sleep keeps the transaction
    // open while the command runs.
    holder.write(QStringLiteral("begin immediate;\ninsert into Log(LogText) values('outside');\n.shell touch '%1'\n.shell sleep 40\ncommit;\n")
                     .arg(held)
                     .toUtf8());
    QVERIFY(holder.waitForBytesWritten(5000));
    // Ends the input of sqlite3, so that it would finish by itself after the commit if nothing
    // stopped it.
    holder.closeWriteChannel();
    // Polls for the marker every 20 ms for up to 30 seconds. Triggering the command before the
    // marker exists could meet a database that is not locked yet.
    QDeadlineTimer start(30000);
    while (!QFile::exists(held) && !start.hasExpired())
        QThread::msleep(20);
    QVERIFY(QFile::exists(held));
    // Taken while the lock is held and compared again at the end, since compaction or restore
    // would rewrite this file.
    const qint64 size = QFileInfo(live).size();
    app.ui().clear();
    QAction *command = w.MenuItem(item);
    command->setEnabled(true);
    command->trigger();
    QVERIFY(holder.state() == QProcess::Running);  // the word came while the other still held the file
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), LangText("mdlExeSql", "InUse").arg(live));
    // For the restore this means that the lock is found before the operator is asked to choose a
    // file.
    QVERIFY(app.ui().fileRequests.empty());
    // Killed before its commit, so the "outside" row is never stored. Waiting for the end frees
    // the lock before the log is read.
    holder.kill();
    holder.waitForFinished();
    QCOMPARE(LogLines(), QStringList());
    QCOMPARE(QFileInfo(live).size(), size);
}

void TestMainWindow::serverCompactionAnswersBesideALock_data()
{
    QTest::addColumn<QString>("lock");   // another client's lock that holds off compaction, not stores
    QTest::addColumn<QString>("table");  // the table it locks ("" the first the compaction takes, put for %1)
    QTest::newRow("share update exclusive on the card records")
        << "lock table MJ_MacRecord in share update exclusive mode" << "mj_macrecord";
    QTest::newRow("share on the employees") << "lock table Employee in share mode" << "employee";
    // The test puts the name of the alphabetically first table in for %1. This is the case where
    // nothing has been compacted when the lock is met.
    QTest::newRow("share on the first table the compaction takes") << "lock table %1 in share mode" << "";
}

// On the server, another client holds a lock that keeps the compaction out: the compaction gives
// the "in use" word within the operator's wait (here shortened) while the lock is still held, and
// changes nothing; once the lock is gone it compacts. Stopped at a table after others were
// compacted, it says how many were, never that the database is as it was.
void TestMainWindow::serverCompactionAnswersBesideALock()
{
    QFETCH(QString, lock);
    QFETCH(QString, table);
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app(TestApp::Engine::PostgreSQL);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("58=100000"));
    // One record in a table that one of the rows locks. It must still be there, once, after the
    // stopped compaction.
    ExecuteSql(QStringLiteral("insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) "
                              "values('000A0001','2026-03-02 08:00:00','M0001-1',1,'Passed',1,'E1')"));
    frmMDI w;
    // The compaction takes the database's own tables first, by name: those before the locked one
    // are compacted before it stops.
    TablesCompacted all;
    // A first run with nobody in the way. "0" is its success answer, and all.of gives the total
    // that the message for a partial run quotes.
    QCOMPARE(CompactSqlDatabase(&all), QStringLiteral("0"));
    QStringList order;
    QSqlQuery tables(SharedDb());
    // Lists the ordinary tables of the public schema by name, which is the order the compaction
    // follows. A table's place in this list tells how many come before it.
    QVERIFY(tables.exec(QStringLiteral("select relname from pg_class where relnamespace='public'::regnamespace and relkind='r' order by relname")));
    while (tables.next())
        order << tables.value(0).toString();
    QVERIFY(!order.isEmpty());
    if (table.isEmpty()) {
        table = order.first();
        lock = lock.arg(table);
    }
    // The index equals the number of tables finished before the stop. For a locked table in third
    // place it is 2, so the message has to say 2 of all.of; indexOf gives -1 for a name that is
    // not in the list.
    const int before = int(order.indexOf(table));
    QVERIFY(before >= 0);
    // At index 0 nothing was compacted, and the plain error with the "in use" text is right. Any
    // higher index needs the text that tells how many tables were done.
    const QString expected = before == 0 ? LangText("frmMDI", "CompressErr") + QStringLiteral("\n\n") + LangText("mdlExeSql", "InUse").arg(gServerDbName)
                                         : LangText("frmMDI", "CompressPart").arg(before).arg(all.of) + QStringLiteral("\n\n")
                                               + LangText("mdlExeSql", "InUseCompactingStopped").arg(gServerDbName);
    // One second in place of the usual wait keeps the test short. The guard on the next line puts
    // the setting back on each way out, a failed check included.
    SetShortLockWaitMs(1000);
    const auto restoreWait = qScopeGuard([] { SetShortLockWaitMs(0); });
    const QString holderName = QStringLiteral("lock-holder");
    // Looks the connection up by name for each statement, so no query object stays alive. Qt
    // requires that none is in use when removeDatabase is called. The false keeps a closed
    // connection from being opened again unnoticed.
    const auto holderQuery = [&] { return QSqlQuery(QSqlDatabase::database(holderName, false)); };
    // A second session is needed because a session's own locks do not stand in its way.
    QVERIFY(QSqlDatabase::cloneDatabase(SharedDb(), holderName).open());
    const auto endHolder = qScopeGuard([&] { QSqlDatabase::removeDatabase(holderName); });
    // The holder lets go of its own after some seconds, so that a wait for it ends too: long enough
    // to be still held after a stalled second of waiting, short of the program's own 30 s wait.
    QVERIFY(holderQuery().exec(QStringLiteral("SET idle_in_transaction_session_timeout = '25s'")));
    // A table lock lasts until its transaction ends, so it has to be taken inside one that stays
    // open while the command runs.
    QVERIFY(holderQuery().exec(QStringLiteral("BEGIN")));
    QVERIFY(holderQuery().exec(lock));

    app.ui().clear();
    QAction *command = w.MenuItem(QStringLiteral("mnuCompressData"));
    command->setEnabled(true);
    command->trigger();
    // The word came while the other still held its lock: its session is still in its transaction.
    QVERIFY(holderQuery().exec(QStringLiteral("select 1")));
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), expected);
    QVERIFY(holderQuery().exec(QStringLiteral("ROLLBACK")));
    QCOMPARE(ExecuteSql(QStringLiteral("select count(*) from MJ_MacRecord")).Text(0), QStringLiteral("1"));

    app.ui().clear();
    // The same menu item again, now without the lock: the stopped run must have left nothing that
    // keeps a later one from finishing.
    command->trigger();
    QCOMPARE(app.ui().lastText(), LangText("frmMDI", "CompressOk"));
}

// A server compaction whose work outlasts the operator's wait (here shortened), with no other
// client's lock in its way: the wait window says it is under way while it works, and it ends
// compacted, said so.
void TestMainWindow::serverCompactionOutlastingTheShortWaitCompacts()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app(TestApp::Engine::PostgreSQL);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("58=100000"));
    frmMDI w;
    // Collects what the wait window says at the moment the compaction is at work. It cannot be
    // read afterwards, because the window is gone when trigger() returns.
    QStringList shownAtWork;
    SlowCompaction slow([&shownAtWork] {
        frmMessage *wait = frmMessage::Current();
        // An empty entry is added when no wait window is visible, so a missing window fails the
        // comparison below instead of going unnoticed.
        shownAtWork << (wait && wait->isVisible() ? wait->cmdMessage()->text() : QString());
    });
    QVERIFY2(slow.ok(), qPrintable(slow.error()));
    // The limit is for waiting on locks of other clients. With none in the way, work that takes
    // longer than this second must not be broken off.
    SetShortLockWaitMs(1000);
    const auto restoreWait = qScopeGuard([] { SetShortLockWaitMs(0); });

    app.ui().clear();
    QAction *command = w.MenuItem(QStringLiteral("mnuCompressData"));
    command->setEnabled(true);
    command->trigger();
    // A list of one entry: the callback ran once, and the window showed the compacting text at
    // that time.
    QCOMPARE(shownAtWork, QStringList{LangText("frmMDI", "Compressing")});
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), LangText("frmMDI", "CompressOk"));
    QCOMPARE(slow.Pages(), 0);
    QVERIFY(!frmMessage::Current());
}

void TestMainWindow::directCommandsTestTheirRight()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ExecuteSql(QStringLiteral("delete from Log"));
    // Functions 52 and 53 are granted so that the operator list can open later; the four commands
    // in the loop have no entry.
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("52=100000/53=100000"));
    frmMDI w;
    // Even with its item enabled behind SetMenu's back, a command refuses without its right.
    for (const char *name : {"mnuHileTool", "mnuRestData", "mnuBackUp", "mnuLockSys"}) {
        QAction *item = w.MenuItem(name);
        item->setEnabled(true);
        app.ui().clear();
        item->trigger();
        // One message and no dialog: the refusal has to come before any question or password
        // window.
        QCOMPARE(app.ui().shown.size(), size_t(1));
        QVERIFY(app.ui().modalNames.empty());
    }
    QVERIFY(LogLines().isEmpty());

    // Operator list opens as a child window, logged with the menu caption.
    w.MenuItem("mnuManageUser")->trigger();
    QCOMPARE(w.MdiArea()->subWindowList().size(), 1);
    QCOMPARE(LogLines(), QStringList{QStringLiteral("[clerk]--[") + LangText("frmMDI", "SystemOperatorManage") + QStringLiteral("]")});

    // Password change: isPassword 0 refuses, 1 opens the dialog.
    AddOperator(QStringLiteral("clerk"), QStringLiteral("x"), 0, QString());
    ExecuteSql(QStringLiteral("update Users set isPassword=0 where cUserName='clerk'"));
    app.ui().clear();
    w.MenuItem("mnuUpdatePassword")->trigger();
    QCOMPARE(app.ui().lastText(), LangText("frmMDI", "TipErr1"));
    QVERIFY(app.ui().modalNames.empty());
    // No new login follows the change. The next trigger already opens the dialog, so the mark is
    // read at each call.
    ExecuteSql(QStringLiteral("update Users set isPassword=1 where cUserName='clerk'"));
    w.MenuItem("mnuUpdatePassword")->trigger();
    QCOMPARE(app.ui().modalNames, std::vector<QString>{"frmUserPassword"});
}

void TestMainWindow::rightsEditorSaveString()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // Three cases in one string: function 1 with several rights, function 2 with one, and 99,
    // which the rights table does not know. Functions without an entry make a fourth.
    AddOperator(QStringLiteral("clerk"), QStringLiteral("x"), 0, QStringLiteral("1=111100/2=100000/99=111111"));
    frmUserPowerManage editor;
    // The name has to be set before Form_Load, which reads this operator's rights into the grid.
    editor.EditUserName = QStringLiteral("clerk");
    editor.Form_Load();
    auto *grid = editor.findChild<CoolGrid *>(QStringLiteral("CoolGrid"));
    QCOMPARE(grid->TextMatrix(1, 1), QStringLiteral("1"));
    // Column 1 holds the function number, and the six digits start at column 3. For 1=111100 the
    // fourth digit is column 6, ticked, and the fifth is column 7, empty.
    QCOMPARE(grid->TextMatrix(1, 6), QStringLiteral("-1"));
    QCOMPARE(grid->TextMatrix(1, 7), QString());
    const QString saved = editor.RightsText();
    // Functions missing from the stored string are written out with six zeros, and the unknown 99
    // drops out. The saved string therefore has one entry for each row of PowerHeader.
    QVERIFY(saved.startsWith(QStringLiteral("1=111100/2=100000/3=000000/")));
    QVERIFY(!saved.endsWith(QLatin1Char('/')));
    QVERIFY(!saved.contains(QStringLiteral("99=")));
    QCOMPARE(saved.split('/').size(), ExecuteSql(QStringLiteral("select count(*) from PowerHeader")).Value(0).toInt());
    // Column buttons act on column index + 3.
    editor.findChild<QPushButton *>(QStringLiteral("cmdSelectAll_3"))->click();
    QVERIFY(editor.RightsText().startsWith(QStringLiteral("1=111100/2=100100/3=000100/")));
    QVERIFY(editor.DepartText().isEmpty());
    QVERIFY(editor.DoorText().isEmpty());

    // The message after a save doubles as the question about restarting. Cancel declines the
    // restart; the rights are stored all the same, as the last check reads from the table.
    app.ui().answers = {Ui::Answer::Cancel};
    editor.findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
    QCOMPARE(app.ui().lastText(), LangText("frmUserPowerManage", "SaveOk"));
    QVERIFY(!editor.RestartRequested());
    QCOMPARE(ExecuteSql(QStringLiteral("select PowerDetail from Users where cUserName='clerk'")).Text(0), editor.RightsText());

    // The administrator's grid cannot be changed by hand.
    frmUserPowerManage admin;
    // Written with a capital although the stored name is "admin": the administrator has to be
    // recognised without regard to case.
    admin.EditUserName = QStringLiteral("Admin");
    admin.Form_Load();
    auto *adminGrid = admin.findChild<CoolGrid *>(QStringLiteral("CoolGrid"));
    // item() counts data rows from 0, so this is the first function's open right. The clerk's cell
    // in the next check can be ticked, so the lock depends on the operator being edited.
    QVERIFY(!(adminGrid->item(0, 3)->flags() & Qt::ItemIsUserCheckable));
    QVERIFY(grid->item(0, 3)->flags() & Qt::ItemIsUserCheckable);
}

void TestMainWindow::rightsEditorReportsFailedSave()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    frmUserPowerManage editor;
    // No row in Users has this name, so the update finds nothing to change. That must be reported
    // as a failed save and not as a success.
    editor.EditUserName = QStringLiteral("nobody");
    editor.Form_Load();
    editor.findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
    QCOMPARE(app.ui().lastText(), LangText("frmUserPowerManage", "SaveErr"));
    QVERIFY(!editor.RestartRequested());
}

void TestMainWindow::rightsEditorDepartsAndDoors()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    CreatePersonnelTables();
    // The tree is Root with A and B below it, A1 below A, and Sales beside Root. An empty parent
    // makes a top department.
    for (const auto &d : QList<QPair<QString, QString>>{{"Root", ""}, {"Sales", ""}, {"A", "Root"}, {"B", "Root"}, {"A1", "A"}})
        ExecuteSql(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values(?,?)"), {d.first, d.second});
    for (const QString &id : {QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")})
        ExecuteSql(QStringLiteral("insert into MJ_DoorInfo(cDoorId,vDoorName,Delay) values(?,?,3)"), {id, "Door " + id});
    AddOperator(QStringLiteral("clerk"), QStringLiteral("x"), 0, DefaultPowerDetail(2));
    // A department and a door that no longer exist are not shown and drop out at the next save.
    ExecuteSql(QStringLiteral("update Users set DepartDetail='Sales/Gone',DoorDetail='D2/D9' where cUserName='clerk'"));
    frmUserPowerManage editor;
    editor.EditUserName = QStringLiteral("clerk");
    editor.Form_Load();
    QCOMPARE(editor.DepartText(), QStringLiteral("Sales"));
    QCOMPARE(editor.DoorText(), QStringLiteral("D2"));

    // Ticking a deep department ticks its ancestors; unticking it leaves them ticked; unticking
    // an upper one unticks what is below it.
    auto *tree = editor.findChild<QTreeWidget *>(QStringLiteral("TV"));
    // value(0) gives a null pointer when nothing is found, so the check below reports it before
    // the items are used.
    QTreeWidgetItem *a1 = tree->findItems(QStringLiteral("A1"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    QTreeWidgetItem *b = tree->findItems(QStringLiteral("B"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    QVERIFY(a1 && b);
    // Ticks A1 and with it A and Root. Sales is already ticked from the stored rights, and B
    // follows in the next line.
    a1->setCheckState(0, Qt::Checked);
    b->setCheckState(0, Qt::Checked);
    // The saved list follows the tree builder: the children of all siblings before the grandchildren.
    QCOMPARE(editor.DepartText(), QStringLiteral("Root/Sales/A/B/A1"));
    a1->setCheckState(0, Qt::Unchecked);
    QCOMPARE(editor.DepartText(), QStringLiteral("Root/Sales/A/B"));
    // The parent of A1 is A. Unticking it leaves Root and B alone, because the change goes down
    // the tree and not up.
    a1->parent()->setCheckState(0, Qt::Unchecked);
    QCOMPARE(editor.DepartText(), QStringLiteral("Root/Sales/B"));

    auto *list1 = editor.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    auto *list2 = editor.findChild<QTreeWidget *>(QStringLiteral("ListView2"));
    // Reads the door ids from top to bottom. The order is compared too, since moved doors are
    // added at the end.
    auto texts = [](QTreeWidget *list) {
        QStringList t;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            t << list->topLevelItem(i)->text(0);
        return t;
    };
    // D2 is already chosen and yet still stands in the left list, which starts with all three
    // doors. The steps below depend on this overlap.
    QCOMPARE(texts(list1), (QStringList{"D1", "D2", "D3"}));
    // Choosing a door already chosen changes nothing.
    list1->setCurrentItem(list1->topLevelItem(1));
    editor.cmdOneFrom2_Click();
    QCOMPARE(texts(list1), (QStringList{"D1", "D2", "D3"}));
    QCOMPARE(texts(list2), QStringList{"D2"});
    // D1 and D3 move over and land after D2. D2 was on the right already, so it is not added twice
    // and its left entry stays.
    editor.cmdAllFrom2_Click();
    QCOMPARE(texts(list1), QStringList{"D2"});
    QCOMPARE(texts(list2), (QStringList{"D2", "D1", "D3"}));
    QCOMPARE(list2->topLevelItem(1)->text(1), QStringLiteral("Door D1"));
    // Giving back a door the left list still has only removes it on the right.
    list2->setCurrentItem(list2->topLevelItem(0));
    editor.cmdOneTo2_Click();
    QCOMPARE(texts(list1), QStringList{"D2"});
    QCOMPARE(texts(list2), (QStringList{"D1", "D3"}));
    // Gives back the two doors left on the right. They come after D2, so the left list does not
    // return to its first order.
    editor.cmdAllTo2_Click();
    QCOMPARE(texts(list1), (QStringList{"D2", "D1", "D3"}));
    QVERIFY(texts(list2).isEmpty());

    // OK at the question stores and asks for the restart.
    app.ui().answers = {Ui::Answer::Ok};
    editor.findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
    QVERIFY(editor.RestartRequested());
    Recordset rs = ExecuteSql(QStringLiteral("select DepartDetail,DoorDetail from Users where cUserName='clerk'"));
    QCOMPARE(rs.Text(0), QStringLiteral("Root/Sales/B"));
    // With no door left the column is emptied, which also removes D9, the door that no longer
    // exists.
    QCOMPARE(rs.Text(1), QString());
}

void TestMainWindow::operatorListOpensRightsEditor()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddOperator(QStringLiteral("clerk"), QStringLiteral("x"), 0, DefaultPowerDetail(3));
    app.loginAs(QStringLiteral("boss"), QStringLiteral("52=110000"));
    frmUserManage list;
    CoolGrid *grid = list.Grid();
    // Finds an operator by the name in column 2. Row 0 is the header, so 0 can mean "not found",
    // and the check below rules it out before the rows are used.
    auto rowOf = [grid](const QString &name) {
        for (int r = 1; r < grid->Rows(); ++r)
            if (grid->TextMatrix(r, 2) == name)
                return r;
        return 0;
    };
    QVERIFY(rowOf("clerk") > 0 && rowOf("admin") > 0);

    // Without the change right of operator management nothing opens.
    grid->SetRow(rowOf("clerk"));
    QVERIFY(!list.RunCommand(QStringLiteral("cmdUserPower")));
    QVERIFY(app.ui().modalNames.empty());

    // Compared with 52=110000 before, the third digit is now set. That is the right to change,
    // which the command needs.
    app.loginAs(QStringLiteral("boss"), QStringLiteral("52=111000"));
    // Even with the change right the administrator's own rights are refused, with a message of
    // their own and before the editor opens.
    grid->SetRow(rowOf("admin"));
    app.ui().clear();
    list.RunCommand(QStringLiteral("cmdUserPower"));
    QCOMPARE(app.ui().lastText(), LangText("frmUserManage", "TipErr2"));
    QVERIFY(app.ui().modalNames.empty());

    // The wait window is shown while the rights are read and is gone once the editor shows.
    QString edited;
    // Starts as true, so that the check for false also fails when the handler never runs.
    bool waitOpenWithEditor = true;
    QStringList waitTexts;
    // The wait window comes and goes within the one RunCommand call. Its text has to be caught at
    // the moment it is shown.
    ShowSpy spy([&](QWidget *w) {
        if (auto *wait = qobject_cast<frmMessage *>(w))
            waitTexts << wait->cmdMessage()->text();
    });
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        edited = d->findChild<QLabel *>(QStringLiteral("lblUser"))->text();
        waitOpenWithEditor = frmMessage::Current() != nullptr;
        return int(QDialog::Rejected);
    });
    grid->SetRow(rowOf("clerk"));
    list.RunCommand(QStringLiteral("cmdUserPower"));
    QCOMPARE(app.ui().modalNames, std::vector<QString>{"frmUserPowerManage"});
    QCOMPARE(edited, QStringLiteral("clerk"));
    // Exactly one entry: the window was shown once and already had its text at that moment.
    QCOMPARE(waitTexts, QStringList{LangText("frmUserManage", "Reading")});
    QVERIFY(!waitOpenWithEditor);
    QVERIFY(!frmMessage::Current());
}

void TestMainWindow::aboutBoxNotes()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("clerk"), DefaultPowerDetail(1));
    // Both globals are set before the box is built, because its label joins them: "Acme", a blank
    // and "(SQLite)".
    gCompanyName = QStringLiteral("Acme");
    gDbKindLabel = QStringLiteral("(SQLite)");
    frmAbout about;
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lbCompany"))->text(), QStringLiteral("Acme (SQLite)"));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lbCurrentUser"))->text(), QStringLiteral("clerk"));
    auto *view = about.findChild<QPushButton *>(QStringLiteral("cmdViewUpdateInfo"));
    auto *hide = about.findChild<QPushButton *>(QStringLiteral("cmdCloseUpdateInfo"));
    auto *notes = about.findChild<QTextEdit *>(QStringLiteral("RTBUpdateInfo"));
    // isHidden() is used because the box itself is never shown. isVisible() would be false for
    // both buttons whatever their own state.
    QVERIFY(!view->isHidden() && hide->isHidden());
    QCOMPARE(about.width(), about.NarrowWidth());

    // Truncating replaces the earlier notes. The file is closed when the lambda ends, so the text
    // is on disk before the button is pressed.
    auto writeNotes = [&](const QByteArray &rtf) {
        QFile f(app.file(QStringLiteral("UpdateInfo.rtf")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(rtf);
    };
    writeNotes("{\\rtf1\\ansi{\\fonttbl{\\f0 Sans;}}\\f0 First\\par caf\\'e9}");
    view->click();
    // In RTF \par ends a paragraph and \'e9 is the byte for é in the ansi character set. The
    // result shows that the file was read as RTF and not as plain text.
    QCOMPARE(notes->toPlainText(), QStringLiteral("First\ncaf\u00e9"));
    QVERIFY(view->isHidden() && !hide->isHidden());
    QCOMPARE(about.width(), about.WideWidth());
    hide->click();
    QCOMPARE(about.width(), about.NarrowWidth());
    // Showing again reads the file again; a missing file says so and still widens.
    writeNotes("{\\rtf1\\ansi Second}");
    view->click();
    // The first text is gone, so a new reading replaces the notes and does not add to them.
    QCOMPARE(notes->toPlainText(), QStringLiteral("Second"));
    hide->click();
    QVERIFY(QFile::remove(app.file(QStringLiteral("UpdateInfo.rtf"))));
    view->click();
    QCOMPARE(notes->toPlainText(), LangText("frmAbout", "FileNotFound"));
    QCOMPARE(about.width(), about.WideWidth());
}

void TestMainWindow::lockAndUnlock_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("unlocks");
    QTest::newRow("other operator, blanks around the name") << " other " << "pw-o" << true;
    // The password is compared as typed, as the login compares it.
    QTest::newRow("blanks around the password") << "other" << " pw-o " << false;
    QTest::newRow("wrong password") << "other" << "pw-x" << false;
    // The name tries to cut a query short and the password to make its condition true. Both must
    // be taken as plain text that matches nobody.
    QTest::newRow("quote") << "other' --" << "x' or '1'='1" << false;
    QTest::newRow("stopped operator") << "stopped" << "pw-s" << false;
    // The shipped admin has no stored password. An empty entry must not count as a match, or
    // anyone could open the lock with it.
    QTest::newRow("no password, empty typed") << "admin" << "" << false;
}

void TestMainWindow::lockAndUnlock()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, unlocks);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddOperator(QStringLiteral("other"), QStringLiteral("pw-o"), 0, QString());
    AddOperator(QStringLiteral("stopped"), QStringLiteral("pw-s"), 1, QString());
    app.loginAs(QStringLiteral("clerk"), DefaultPowerDetail(1));
    frmMDI w;
    // These start with values that the checks below reject, so a lock screen that never ran cannot
    // pass.
    bool disabledWhileLocked = false;
    bool lockUsable = false;
    int lockResult = -1;
    QString offered;
    app.ui().answers = {Ui::Answer::Ok};
    app.ui().modalHandlers.push_back([&](QDialog *d) -> int {
        disabledWhileLocked = !w.isEnabled();
        lockUsable = d->isEnabled() && d->findChild<QPushButton *>(QStringLiteral("cmdUnlock"))->isEnabled();
        auto *combo = d->findChild<QComboBox *>(QStringLiteral("cmbUserName"));
        // Read before the name is overwritten: the lock screen offers the operator who is logged
        // in.
        offered = combo->currentText();
        combo->setEditText(name);
        d->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(password);
        d->findChild<QPushButton *>(QStringLiteral("cmdUnlock"))->click();
        // Called after the unlock attempt. When that succeeded the result must stay Accepted, so
        // reject() may not change it.
        d->reject(); // Esc does nothing
        lockResult = d->result();
        return d->result();
    });
    w.MenuItem("mnuLockSys")->trigger();
    QVERIFY(disabledWhileLocked);
    QVERIFY(lockUsable); // the lock screen itself takes input while the main window does not
    QCOMPARE(lockResult, unlocks ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(offered, QStringLiteral("clerk"));
    // Holds for the refused rows too, because here the modal run ends with the handler. The main
    // window is enabled again whatever the run's result.
    QVERIFY(w.isEnabled());
    QCOMPARE(app.ui().shown.front().text, LangText("frmMDI", "LockAsk"));
    if (unlocks) {
        QCOMPARE(app.ui().shown.size(), size_t(1));
    } else {
        QCOMPARE(app.ui().lastText(), LangText("frmLockSys", "ErrTip1"));
    }
    // Another operator may open the lock, but the session stays with the one who was logged in.
    QCOMPARE(gUserId, QStringLiteral("clerk"));
}

void TestMainWindow::restartRoad()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddOperator(QStringLiteral("clerk"), QStringLiteral("pw"), 0, DefaultPowerDetail(1));
    int startups = 0;
    // Takes the place of the program's own start and does the two steps that matter here: open the
    // connection again and show the login. The counter tells whether the road ran.
    ShellHooks().startup = [&] {
        ++startups;
        QVERIFY(!frmMDI::Instance()); // the old main window is gone before the road starts again
        OpenConnection();
        frmLogin::ShowLogin();
    };
    app.loginAs(QStringLiteral("clerk"), DefaultPowerDetail(1));
    // Made with new because the restart deletes the main window; one on the stack would be
    // destroyed a second time at the end of the test.
    auto *w = new frmMDI;
    w->show();

    // Re-login, Cancel: logged, the open window closed, nothing else.
    ExecuteSql(QStringLiteral("delete from Log"));
    // Gives the command something to close. The window is gone even though the question is
    // answered with Cancel, so closing does not depend on the answer.
    w->MdiArea()->addSubWindow(new QWidget)->show();
    app.ui().answers = {Ui::Answer::Cancel};
    w->MenuItem("mnuReLogin")->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(startups, 0);
    QCOMPARE(frmMDI::Instance(), w);
    QCOMPARE(w->MdiArea()->subWindowList().size(), 0);
    QCOMPARE(LogLines(), QStringList{"[clerk]--[" + LangText("frmMDI", "ReLogin") + "]"});

    // OK, then No at the restart question: the main window stays and no second road starts.
    app.ui().answers = {Ui::Answer::Ok, Ui::Answer::No};
    w->MenuItem("mnuReLogin")->trigger();
    QCOMPARE(startups, 0);
    QCOMPARE(frmMDI::Instance(), w);
    QCOMPARE(app.ui().lastText(), LangText("frmMDI", "RestartAsk"));

    // OK and Yes: the main window unloads, the road runs again and ends at the login.
    app.ui().answers = {Ui::Answer::Ok, Ui::Answer::Yes};
    // After this call w points to a deleted window. The checks below therefore go through
    // Instance() and no longer use it.
    w->MenuItem("mnuReLogin")->trigger();
    QCOMPARE(startups, 1);
    QVERIFY(frmLogin::Current());
    QVERIFY(!frmMDI::Instance());
    frmLogin *login = frmLogin::Current();
    login->findChild<QComboBox *>(QStringLiteral("cmbUserName"))->setEditText(QStringLiteral("clerk"));
    login->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("pw"));
    login->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    // Proves that the login reached by the restart really works: the connection opened again can
    // check the password and a new main window comes up.
    QVERIFY(frmMDI::Instance());
    const QWidgetList tops = QApplication::topLevelWidgets();
    // Counts the visible top-level main windows. A second one left over from before the restart
    // would make this 2.
    QCOMPARE(std::count_if(tops.begin(), tops.end(), [](QWidget *t) { return t->objectName() == QLatin1String("frmMDI") && t->isVisible(); }), 1);
    // The hook outlives this function and refers to its local counter, so it has to be replaced
    // before the counter goes out of scope.
    ShellHooks().startup = [] {};
}

void TestMainWindow::mainWindowShowsEnglishTexts()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    SetSwitches({{"MJ", "1"}, {"KQ", "1"}});
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    frmMDI w;
    w.resize(1100, 720);
    w.show();
    // Waits until the window is really on screen, so that the picture below shows a finished
    // layout.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    SetStatusPanelText(2, QStringLiteral("Operators:[3]"));
    QCOMPARE(w.FindNode("FileManage")->text(0), QStringLiteral("Files"));
    QCOMPARE(w.MenuItem("mnuSystem")->text(), QStringLiteral("&System")); // with its Alt mnemonic
    // SetStatusPanelText takes just a panel number and finds the window by itself. Reading the
    // label shows that number 2 reaches Panel2 of the open window.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("Panel2"))->text(), QStringLiteral("Operators:[3]"));
    const QImage shot = w.grab().toImage();
    QVERIFY(!shot.isNull());
    // VELMORA_SCREENSHOT names a file to keep the picture in (for a look under Xvfb).
    const QString keep = qEnvironmentVariable("VELMORA_SCREENSHOT");
    // Without the variable the picture is only checked for not being empty, and no file is
    // written.
    if (!keep.isEmpty())
        QVERIFY(shot.save(keep));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
