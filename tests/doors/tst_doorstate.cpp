// Remote door state against the simulator: the test pass ("18" once a controller) and the state
// pass ("39" per door) byte for byte, with the send key; the result rows of every outcome; doors
// whose controller row is missing; the actions held while a pass waits; the door list and its
// filter.
#include "DoorFixture.h"

#include "doors/frmSetDoorWay.h"
#include "platform/SplitPanel.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

// Drives the door state window through its actions and its own methods against simulated
// controllers on loopback UDP, then checks the frames that arrived, the rows added to the grid and
// the modes the controllers ended up in. Each test gets a new application and simulator from init,
// and cleanup takes them down along with the global settings. A typical test adds a controller to
// the simulator and a matching row to the register, calls Open, picks doors with Select and runs a
// pass. The rows go in before Open, and Select works on the window that Open made.
class TestDoorState : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layoutAndList_data() { TestApp::AddEngineRows(); }
    void layoutAndList();
    void testOnceAControllerThenSetEveryDoor();
    void sendKeyFrames();
    void failuresAndMissingControllers();
    void actionsWaitForThePass();

private:
    frmSetDoorWay *Open();
    void Select(const QStringList &doorIds);

    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<frmSetDoorWay> m_window;
};

void TestDoorState::init()
{
    m_app = std::make_unique<TestApp>();
    // A failed check in init makes Qt Test skip the test function, so no test runs on an
    // application that did not start.
    QVERIFY2(m_app->ok(), qPrintable(m_app->error()));
    m_app->loginAs("op", "12=111111");
    m_sim = std::make_unique<Simulator>();
}

void TestDoorState::cleanup()
{
    // Taken down in the reverse order of their making: window, simulator, application. Resetting a
    // pointer that is already empty does nothing, which matters after layoutAndList has dropped
    // m_app itself.
    m_window.reset();
    m_sim.reset();
    m_app.reset();
    // The send key and the visible doors are globals that outlive the window. Left as
    // sendKeyFrames or layoutAndList set them, they would change the frames or the door list of
    // the next test.
    gSendKey.clear();
    SetVisibleDoors(QString());
}

frmSetDoorWay *TestDoorState::Open()
{
    m_window = std::make_unique<frmSetDoorWay>();
    // The unique_ptr owns the window. If closing also deleted it, the close in
    // actionsWaitForThePass would leave m_window pointing at a destroyed object.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    MakeQuick(m_window->Exchange());
    return m_window.get();
}

void TestDoorState::Select(const QStringList &doorIds)
{
    // Door ids are matched against the item's user data, since the text shown may be the door's
    // name. An id that is not in the list is passed over silently, so a mistyped id just selects
    // fewer doors.
    auto *list = m_window->findChild<QListWidget *>("ListView");
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        if (doorIds.contains(list->item(i)->data(Qt::UserRole).toString()))
            list->item(i)->setSelected(true);
}

void TestDoorState::layoutAndList()
{
    // Drops the application made by init, because the macro below makes one for the engine of the
    // current data row.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    // The second controller is added first, so the order checked below has to come from the
    // window's sorting. Serial 0100002 brings one door and 0200001 two, which makes the three
    // items.
    AddDoorController("M0002", "0100002");
    AddDoorController("M0001", "0200001");
    ExecuteSql("update MJ_DoorInfo set vDoorName='Front' where cDoorId='M0001-1'");
    frmSetDoorWay *w = Open();
    auto *list = w->findChild<QListWidget *>("ListView");
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Front"));
    QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), QStringLiteral("M0001-1"));
    QCOMPARE(list->item(2)->data(Qt::UserRole).toString(), QStringLiteral("M0002-1"));
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    auto *split = w->findChild<SplitPanel *>("SplitPanel1");
    QVERIFY(split->HorizontalSplit());
    QCOMPARE(split->SplitPercent(), 40);
    QCOMPARE(split->Control1(), static_cast<QWidget *>(w->findChild<CoolGrid *>("CoolGrid")));
    QCOMPARE(split->Control2(), static_cast<QWidget *>(list));
    QCOMPARE(w->findChild<CoolGrid *>("CoolGrid")->ColWidth(4), 8000);
    // Each action carries its position from 1 as data, and the toolbar must hold the very same
    // QAction objects. That way, disabling an action during a pass greys it in both places.
    const QStringList keys = {"cmdTestMac", "cmdDoorOpen", "cmdDoorClose", "cmdNormal", "cmdSelAll", "cmdDelAll", "cmdExit"};
    const QList<QAction *> menu = w->PopupMenu()->actions();
    QCOMPARE(menu.size(), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(menu.at(i)->objectName(), keys.at(i));
        QCOMPARE(menu.at(i)->data().toInt(), i + 1);
        QVERIFY(w->findChild<QToolBar *>("ToolBarFrm")->actions().contains(menu.at(i)));
    }
    QCOMPARE(menu.at(3)->text(), Lang("frmSetDoorWay", "DoorOnLine"));
    w->findChild<QAction *>("cmdSelAll")->trigger();
    QCOMPARE(list->selectedItems().size(), 3);
    w->findChild<QAction *>("cmdDelAll")->trigger();
    QCOMPARE(list->selectedItems().size(), 0);
    QCOMPARE(list->count(), 3); // nothing is deleted
    // No door selected: nothing is sent and no row is written.
    w->RunAction(1);
    w->RunAction(2);
    // A count of 1 is the heading row alone.
    QCOMPARE(w->findChild<CoolGrid *>("CoolGrid")->Rows(), 1);

    // An operator with a list of visible doors sees exactly those.
    SetVisibleDoors("M0002-1/M0001-2");
    // A second window is built because the list of visible doors was changed after the first had
    // loaded. The result follows door order, not the order of the ids in the setting, and M0001-1
    // is left out.
    frmSetDoorWay limited;
    auto *shown = limited.findChild<QListWidget *>("ListView");
    QCOMPARE(shown->count(), 2);
    QCOMPARE(shown->item(0)->data(Qt::UserRole).toString(), QStringLiteral("M0001-2"));
    QCOMPARE(shown->item(1)->data(Qt::UserRole).toString(), QStringLiteral("M0002-1"));
}

void TestDoorState::testOnceAControllerThenSetEveryDoor()
{
    // Door count and number make up the serial in the register: 4 doors and number 12 give
    // 0400012. The address and port must agree with the register row too, or the frames go
    // elsewhere.
    SimController *four = m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), DoorTestPort(2, 0));
    SimController *two = m_sim->addUdpController(2, 13, QHostAddress("127.0.0.3"), DoorTestPort(2, 1));
    QVERIFY(four && two);
    AddDoorController("M0001", "0400012", "TCP/IP", "127.0.0.2", QString::number(DoorTestPort(2, 0)));
    AddDoorController("M0002", "0200013", "TCP/IP", "127.0.0.3", QString::number(DoorTestPort(2, 1)));
    frmSetDoorWay *w = Open();
    // Three doors on one controller and one on the other: the test pass must send two frames,
    // while a state pass must send four.
    Select({"M0001-1", "M0001-3", "M0001-4", "M0002-2"});
    w->findChild<QAction *>("cmdTestMac")->trigger();
    QCOMPARE(DataOf(*m_sim, "18").size(), 2);
    CoolGrid *grid = w->findChild<CoolGrid *>("CoolGrid");
    const QString test = Lang("frmSetDoorWay", "TestMac"), normal = Lang("frmSetDoorWay", "MacRunNormal");
    // The grid keeps its rows from one pass to the next, so the close pass below starts at index
    // 2. The first column is left out of the comparisons.
    QList<QStringList> rows = GridRows(grid, 4);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).mid(1), (QStringList{test, "M0001", normal}));
    QCOMPARE(rows.at(1).mid(1), (QStringList{test, "M0002", normal}));

    m_sim->clearLog();
    w->findChild<QAction *>("cmdDoorClose")->trigger();
    QCOMPARE(DataOf(*m_sim, "39").size(), 4);
    // The first four hex digits of the data are the door's number on its own controller and the
    // state. M0001-3 closed gives "0302", and M0002-2 gives "0202".
    QStringList data;
    for (const QString &d : DataOf(*m_sim, "39"))
        data << d.left(4);
    QCOMPARE(data, (QStringList{"0102", "0302", "0402", "0202"}));
    rows = GridRows(grid, 4);
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.at(2).mid(1), (QStringList{Lang("frmSetDoorWay", "DoorClose"), "M0001-1", Lang("frmSetDoorWay", "CloseOk")}));
    QCOMPARE(rows.at(5).mid(1), (QStringList{Lang("frmSetDoorWay", "DoorClose"), "M0002-2", Lang("frmSetDoorWay", "CloseOk")}));
    // The controllers hold the new modes and report them in their run information.
    QCOMPARE(int(four->doors[0].mode), 2);
    // The array counts from 0, so this is door 2, which was not selected and must keep mode 3.
    QCOMPARE(int(four->doors[1].mode), 3);
    QCOMPARE(int(four->doors[2].mode), 2);
    QCOMPARE(int(four->doors[3].mode), 2);
    QCOMPARE(int(two->doors[1].mode), 2);
    pubOpterDerviceMJ &device = w->Exchange().Device();
    // Asks the controller itself for its state. In the reply, 12 hex digits come before the run
    // information, and the 12 bytes ahead of the modes take another 24, so the four modes are the
    // 8 digits from position 36.
    const ExchangeResult info = w->Exchange().SendControllerCommand(ControllerAddressOfMac("M0001"), "18", true);
    QCOMPARE(info.errCode, 0);
    Q_UNUSED(device);
    // Run information: clock (7), records (3), rights (2), then the four door modes.
    QCOMPARE(info.reply.mid(12 + 24, 8), QStringLiteral("02030202"));

    m_sim->clearLog();
    Select({"M0001-3"});
    w->UpDoorCommandWay(3);
    QCOMPARE(DataOf(*m_sim, "39").value(0).left(4), QStringLiteral("0303"));
    QCOMPARE(int(four->doors[2].mode), 3);
    // State 1 opens and state 2 closes, the same numbers that go out in the frame and come back as
    // the door's mode.
    w->UpDoorCommandWay(1);
    QCOMPARE(int(four->doors[2].mode), 1);
    QCOMPARE(GridRows(grid, 4).last().mid(1), (QStringList{Lang("frmSetDoorWay", "DoorOpen"), "M0001-3", Lang("frmSetDoorWay", "OpenOK")}));
    // Nothing of this is stored or logged.
    QCOMPARE(LogTexts(), QStringList());
}

void TestDoorState::sendKeyFrames()
{
    SimController *ctl = m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), DoorTestPort(2, 2));
    QVERIFY(ctl);
    ctl->sendKey = 0x10;
    // Keyed "39" goes as 49, the search's code: this controller takes it for the door state.
    ctl->keyedBeforeUnkeyed = true;
    // The same key as the controller's 0x10, written as hex text. It is added to the command code:
    // 18 goes out as 28, and 39 as 49.
    gSendKey = "10";
    AddDoorController("M0001", "0400012", "TCP/IP", "127.0.0.2", QString::number(DoorTestPort(2, 2)));
    frmSetDoorWay *w = Open();
    Select({"M0001-3", "M0001-4"});
    w->cmdTestMac_Click();
    QCOMPARE(m_sim->log().size(), 1);
    // 04 is the controller type, 000C its number 12 and 28 the keyed code. Two selected doors of
    // one controller still make one test frame.
    QCOMPARE(m_sim->log().at(0).rawHex, "9E04000C2825" + QString(56, '0') + "00FB9D");
    m_sim->clearLog();
    Select({"M0001-3"});
    w->UpDoorCommandWay(3);
    Select({"M0001-4"});
    w->UpDoorCommandWay(2);
    QCOMPARE(m_sim->log().size(), 2);
    // codeHex is the code as sent, baseCode the one left once the key is taken off, so the pair
    // shows both that the key was applied and that the simulator read the command as a door state.
    QCOMPARE(m_sim->log().at(0).codeHex, QStringLiteral("49"));
    QCOMPARE(m_sim->log().at(0).baseCode, QStringLiteral("39"));
    QCOMPARE(m_sim->log().at(0).rawHex.left(16), QStringLiteral("9E04000C49250303"));
    QCOMPARE(m_sim->log().at(1).rawHex.left(16), QStringLiteral("9E04000C49250402"));
    QCOMPARE(int(ctl->doors[2].mode), 3);
    QCOMPARE(int(ctl->doors[3].mode), 2);
}

void TestDoorState::failuresAndMissingControllers()
{
    SimController *ctl = m_sim->addUdpController(2, 12, QHostAddress("127.0.0.2"), DoorTestPort(2, 3));
    QVERIFY(ctl);
    AddDoorController("M0001", "0200012", "TCP/IP", "127.0.0.2", QString::number(DoorTestPort(2, 3)));
    // A door whose controller row is missing, listed after the reachable one.
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0009','M0009-1','Orphan')");
    frmSetDoorWay *w = Open();
    CoolGrid *grid = w->findChild<CoolGrid *>("CoolGrid");
    const auto T = [](const char *key) { return Lang("frmSetDoorWay", key); };
    Select({"M0001-1", "M0009-1"});
    w->cmdTestMac_Click();
    // The orphan is never sent to the controller read before it.
    QCOMPARE(m_sim->log().size(), 1);
    // The pass follows the list, so the orphan's row comes second. It must carry its own
    // controller id and the failure text, not the result of the door before it.
    QCOMPARE(GridRows(grid, 4).at(1).mid(1), (QStringList{T("TestMac"), "M0009", T("MacRunUnNormal")}));
    m_sim->clearLog();
    for (int state : {1, 2, 3}) {
        w->UpDoorCommandWay(state);
        const QStringList last = GridRows(grid, 4).last();
        // In a state pass, a controller failure is written under the test label with the
        // controller's id instead of the door's. The text depends on the state asked for: TipErr2
        // for 1, TipErr3 for 2 and TipErr4 for 3.
        QCOMPARE(last.mid(1), (QStringList{T("TestMac"), "M0009", T(state == 1 ? "TipErr2" : state == 2 ? "TipErr3" : "TipErr4")}));
    }
    QCOMPARE(m_sim->log().size(), 3); // only M0001-1, once a pass
    // A controller that does not answer: the state line names it with its code.
    ctl->faults.append(SimFault{SimFault::NoReply});
    Select({"M0001-1"});
    w->UpDoorCommandWay(2);
    QCOMPARE(GridRows(grid, 4).last().mid(1), (QStringList{T("TestMac"), "M0001", T("TipErr3")}));
    // The controller still gives no answer here, so the test pass reports it in its own words.
    w->cmdTestMac_Click();
    QCOMPARE(GridRows(grid, 4).last().mid(1), (QStringList{T("TestMac"), "M0001", T("MacRunUnNormal")}));
    // A serial that is not a number ends the pass with the run-time report.
    ExecuteSql("update MJ_MacInfo set cMacSn='02000AB' where cMacId='M0001'");
    const int rowsBefore = grid->Rows();
    w->UpDoorCommandWay(1);
    // Exactly one message since the test began, so the failures above were reported in the grid
    // alone and did not interrupt the operator.
    QCOMPARE(m_app->ui().shown.size(), size_t(1));
    QCOMPARE(m_app->ui().shown.back().icon, Ui::Icon::Critical);
    QVERIFY(m_app->ui().lastText().contains("UpDoorCommandWay"));
    QCOMPARE(grid->Rows(), rowsBefore);
    // The actions must come back even when the pass ends on an error, or the window could not be
    // used again.
    QVERIFY(w->findChild<QAction *>("cmdTestMac")->isEnabled());
}

void TestDoorState::actionsWaitForThePass()
{
    SimController *ctl = m_sim->addUdpController(1, 12, QHostAddress("127.0.0.2"), DoorTestPort(2, 4));
    QVERIFY(ctl);
    AddDoorController("M0001", "0100012", "TCP/IP", "127.0.0.2", QString::number(DoorTestPort(2, 4)));
    frmSetDoorWay *w = Open();
    Select({"M0001-1"});
    // One answer held back for 150 ms gives the timer at 50 ms a moment when the pass is surely
    // still waiting.
    SimFault slow{SimFault::Delay};
    slow.delayMs = 150;
    slow.count = 1;
    ctl->faults.append(slow);
    bool disabledMeanwhile = false;
    // The timer can fire because the pass keeps handling events while it waits. Capturing locals
    // by reference works since UpDoorCommandWay returns after that wait, with this function still
    // on the stack.
    QTimer::singleShot(50, w, [&] {
        disabledMeanwhile = !w->findChild<QAction *>("cmdDoorOpen")->isEnabled();
        // A second pass asked for during the wait starts nothing.
        w->RunAction(2);
        w->RunAction(1);
        // A close asked for meanwhile waits for the answer.
        w->close();
    });
    w->UpDoorCommandWay(2);
    // The flag starts false, so this also proves that the timer fired before the pass had ended.
    QVERIFY(disabledMeanwhile);
    // One frame and one row: neither of the two requests made during the wait was sent at once or
    // kept for later.
    QCOMPARE(m_sim->log().size(), 1);
    QCOMPARE(GridRows(w->findChild<CoolGrid *>("CoolGrid"), 4).size(), 1);
    QVERIFY(w->findChild<QAction *>("cmdDoorOpen")->isEnabled());
}

QTEST_MAIN(TestDoorState)
#include "tst_doorstate.moc"
