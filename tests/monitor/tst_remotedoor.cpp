// Remote door control against the simulator: the area tree and its door lists; test, open, hold
// open and the check after an opening, byte for byte on controller 0400012 and with a send key;
// the property read-back; the delay upload through the controller upload's "22" form; rename.
#include "MonitorFixture.h"

#include "core/Settings.h"
#include "devicelib/SerialPortMap.h"
#include "doors/frmMacSetDoorDelay.h"
#include "monitor/frmMacOpendoor.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

namespace {
// Builds a fault that leaves requests unanswered. With 0x18 the opening itself is still answered
// and only the check after it meets silence; the cases that want a controller mute altogether pass
// 0.
SimFault Silent(quint8 code)
{
    SimFault f;
    f.kind = SimFault::NoReply;
    f.code = code;
    return f;
}
} // namespace

// Each test runs between init() and cleanup() with a fresh application, simulator and log. A test
// puts its controllers, doors and areas in place first, then calls Open(), since the window reads
// its area tree and door list as it opens. What was sent is then judged by the simulator's log,
// and what the operator sees by the grid, the list and the recorded messages.
class TestRemoteDoor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // The engine rows make the test body run once per database engine; the tests without such rows
    // use the application that init() makes.
    void areasAndLists_data() { TestApp::AddEngineRows(); }
    void areasAndLists();
    void framesByteForByte();
    void testRunsOfOneController();
    void checkAfterOpening_data();
    void checkAfterOpening();
    void sendKeyTenOpensNeverHoldsKeyed();
    void propertyBlocks_data() { TestApp::AddEngineRows(); }
    void propertyBlocks();
    void delayUploadKeepsTheDoorFlags_data() { TestApp::AddEngineRows(); }
    void delayUploadKeepsTheDoorFlags();
    void delayUploadAnsweredByAnotherController_data() { TestApp::AddEngineRows(); }
    void delayUploadAnsweredByAnotherController();
    void renameRefusesATakenName();

private:
    // The window belongs to m_window, so the returned pointer is good until the next Open() or
    // cleanup().
    frmMacOpendoor *Open();
    // Controller M0001 (0400012) on the simulator with its four doors in area "Site".
    SimController *AddSiteController(int portIndex);
    // Looks the list up in the current window, so Open() must have run first; Grid() has the same
    // need.
    QListWidget *List() { return m_window->findChild<QListWidget *>("ListView"); }
    CoolGrid *Grid() { return m_window->findChild<CoolGrid *>("CoolGrid"); }
    // Answers the next delay dialog with `typed` (OK).
    void AnswerDelay(const QString &typed);

    // Declared in the order they are built, so that even without cleanup() the window would be
    // destroyed first and the application last.
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<frmMacOpendoor> m_window;
};

void TestRemoteDoor::init()
{
    // A failed check here makes Qt Test skip the test function, so no test runs on an application
    // that did not come up.
    m_app = std::make_unique<TestApp>();
    QVERIFY2(m_app->ok(), qPrintable(m_app->error()));
    m_app->loginAs("op", "15=111111");
    m_sim = std::make_unique<Simulator>();
}

void TestRemoteDoor::cleanup()
{
    // The window goes first because its exchange talks to the simulator and its data comes from
    // the application's database.
    m_window.reset();
    m_sim.reset();
    m_app.reset();
    // These three are global state that outlives the application. They are put back here rather
    // than at the end of the tests that set them, because a failing QCOMPARE or QVERIFY returns
    // from the test at once and would leave them set for the next one.
    gSendKey.clear();
    SetVisibleDoors(QString());
    SerialPortMap::setDevicePath(3, QString());
}

frmMacOpendoor *TestRemoteDoor::Open()
{
    // The window opens on its first area.
    m_window = std::make_unique<frmMacOpendoor>();
    // m_window owns the window; deleting itself on close would leave the unique_ptr to delete it a
    // second time.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    MakeQuick(m_window->Exchange());
    // The tests count frames: a reply a busy machine delays must still land within its wait, not
    // draw a second send. Only the silent controllers' cases wait these out.
    m_window->Exchange().Device().setTcpWait(2000);
    m_window->Exchange().Device().setNetWait(2000);
    return m_window.get();
}

SimController *TestRemoteDoor::AddSiteController(int portIndex)
{
    // Type 4 and number 12 are the simulator's side of the code 0400012 stored below; the two must
    // agree for the controller to be reached. Each test passes a port index of its own.
    SimController *ctl = m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), MonitorTestPort(0, portIndex));
    AddDoorController("M0001", "0400012", "TCP/IP", "127.0.0.2", QString::number(MonitorTestPort(0, portIndex)));
    // Comes after the controller is added, so that whatever memberships exist by then are dropped
    // and the area lists just the four doors added below.
    ClearMemberships();
    AddArea("Site", "");
    for (int d = 1; d <= 4; ++d)
        AddMembership("Site", QStringLiteral("M0001-%1").arg(d));
    return ctl;
}

void TestRemoteDoor::AnswerDelay(const QString &typed)
{
    // Must be queued before the click that opens the dialog, because that click does not return
    // until the dialog is done. If OK refuses the text, the dialog is not accepted and result()
    // stays 0, which the window takes as a cancel. It goes through m_app, so a test that has reset
    // m_app must queue its own handler.
    m_app->ui().modalHandlers.push_back([typed](QDialog *d) {
        d->findChild<QLineEdit *>("txtDelay")->setText(typed);
        d->findChild<QPushButton *>("cmdOK")->click();
        return d->result();
    });
}

void TestRemoteDoor::areasAndLists()
{
    // The application from init() has no engine chosen by the row, so it makes way for the one
    // built on the next line. From here on m_app is null and the test uses app.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    // No area yet: the message once, an empty list.
    AddDoorController("M0001", "0400001");
    {
        frmMacOpendoor empty;
        // The message comes from the constructor: nothing else has been called on the window yet.
        QCOMPARE(app.ui().shown.size(), size_t(1));
        QCOMPARE(app.ui().lastText(), Lang("frmMacOpendoor", "LayerSetFirst"));
        QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
        QCOMPARE(empty.findChild<QListWidget *>("ListView")->count(), 0);
        auto *delay = empty.findChild<QComboBox *>("cmbCheckDelay");
        // The chosen index is the number of seconds waited before the check, as
        // checkAfterOpening() uses it; 0 means no check.
        QCOMPARE(delay->count(), 21);
        QCOMPARE(delay->currentText(), QStringLiteral("0"));
        QVERIFY(!delay->isEditable());
        QCOMPARE(empty.PopupMenu()->actions().size(), 8);
        // Position 5 counted from zero is the entry RunMenuItem() knows as 6.
        QCOMPARE(empty.PopupMenu()->actions().at(5)->text(), Lang("frmMacOpendoor", "ReName"));
        for (const char *key : {"cmdTestMac", "cmdOpenDoor", "cmdOpenDoorTemp", "cmdDoorProperty", "cmdSort", "cmdAll",
                                "cmdAllDel", "cmdExit"})
            QVERIFY2(empty.findChild<QAction *>(key), key);
    }
    // Drops the message of the empty window, so that the last check of this test proves the rest
    // of it raised none.
    app.ui().clear();
    // Root "Site" with "Floor 1" under it; a door in two areas; a membership of a vanished area.
    AddDoorController("M0002", "0200002");
    ClearMemberships();
    AddArea("Site", "");
    AddArea("Floor 1", "Site");
    AddArea("Orphan", "Nowhere");
    // Makes the name order follow the door ids, so the expected lists below are fixed: descending
    // by name at first, ascending after one toggle.
    ExecuteSql("update MJ_DoorInfo set vDoorName='A' || cDoorId");
    AddMembership("Site", "M0001-1");
    AddMembership("Floor 1", "M0001-1");
    AddMembership("Floor 1", "M0002-2");
    AddMembership("Gone", "M0001-3");
    frmMacOpendoor *w = Open();
    auto *tree = w->findChild<QTreeWidget *>("TV");
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 1);  // the orphan area is in no branch
    // The first area's list also takes in the door of Floor 1 and the one whose area is gone.
    // M0001-1 has two memberships but is listed once.
    QCOMPARE(ListedDoors(List()), (QStringList{"M0002-2", "M0001-3", "M0001-1"}));
    w->ToggleDoorSort();
    QCOMPARE(ListedDoors(List()), (QStringList{"M0001-1", "M0001-3", "M0002-2"}));
    w->ToggleDoorSort();
    QCOMPARE(ListedDoors(List()), (QStringList{"M0002-2", "M0001-3", "M0001-1"}));
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    w->ShowAreaDoors();
    QCOMPARE(ListedDoors(List()), (QStringList{"M0002-2", "M0001-1"}));
    // An operator's visible doors limit every area.
    SetVisibleDoors("M0001-1");
    // Floor 1 is still the current area, so of its two doors M0002-2 is the one that drops out.
    w->ShowAreaDoors();
    QCOMPARE(ListedDoors(List()), QStringList{"M0001-1"});
    QVERIFY(app.ui().shown.empty());
}

void TestRemoteDoor::framesByteForByte()
{
    SimController *ctl = AddSiteController(0);
    QVERIFY(ctl);
    // Gives the controller six records; the door state check at the end of this test carries that
    // count as 000006.
    for (int i = 0; i < 6; ++i)
        ctl->swipe(1000 + i);
    frmMacOpendoor *w = Open();
    SelectDoors(List(), {"M0001-3"});
    w->cmdOpenDoor_Click();
    QCOMPARE(m_sim->log().size(), 1);
    // 04 and 000C are the controller's type and number 12, 1A the code, 03 the door, and zeros
    // fill the data to 28 bytes. The four digits before the closing 9D are the sum of all bytes in
    // front of them: 9E+04+00+0C+1A+25+03 = F0.
    QCOMPARE(m_sim->log().at(0).rawHex, "9E04000C1A2503" + QString(54, '0') + "00F09D");
    QCOMPARE(ctl->opens, 1);
    QCOMPARE(ctl->currentDoorStates() & 0x40, 0x40);  // door 3 open for its delay
    QCOMPARE(GridRows(Grid(), 4).at(0).mid(1), (QStringList{w->windowTitle(), "M0001-3", Lang("frmMacOpendoor", "OpenOK")}));
    QVERIFY(LogTexts().last().contains("[M0001-3]" + Lang("frmMacOpendoor", "OpenOK")));

    m_sim->clearLog();
    SelectDoors(List(), {"M0001-1"});
    AnswerDelay("10");
    w->cmdOpenDoorTemp_Click();
    QCOMPARE(m_sim->log().at(0).rawHex, "9E04000C1625010A" + QString(52, '0') + "00F49D");
    QCOMPARE(GridRows(Grid(), 4).last().mid(2), (QStringList{"M0001-1", Lang("frmMacOpendoor", "OpenTempOk")}));
    QCOMPARE(GridRows(Grid(), 4).last().at(1), Lang("frmMacOpendoor", "OpenTemp") + ":10");
    AnswerDelay("240");
    w->cmdOpenDoorTemp_Click();
    // 240 is F0 in the frame, and the sum now passes one byte: 01DA. This shows that the carry is
    // kept in the sum's high byte.
    QCOMPARE(m_sim->log().at(1).rawHex, "9E04000C162501F0" + QString(52, '0') + "01DA9D");
    QCOMPARE(ctl->holdOpens, 2);
    // Cancelled, or refused by the dialog: nothing is sent.
    m_app->ui().modalHandlers.push_back([](QDialog *d) { return d->result(); });
    w->cmdOpenDoorTemp_Click();
    AnswerDelay("-5");
    w->cmdOpenDoorTemp_Click();
    // Still the two frames of the delays 10 and 240, so neither the cancel nor the refused -5 sent
    // anything.
    QCOMPARE(m_sim->log().size(), 2);
    QCOMPARE(m_app->ui().lastText(), Lang("frmMacSetDoorDelay", "TipErr2"));

    // The check reads the newest record's door states: "20" with the record count, keyed.
    m_sim->clearLog();
    // Relies on door 3 still being open from the opening at the top of this test; door 2 was never
    // opened.
    QVERIFY(w->GetDoorState("M0001-3"));
    QVERIFY(!w->GetDoorState("M0001-2"));
    // Entry 0 is the request that goes before it: the check asks for "18" first and goes on to
    // "20" only when that is answered, as checkAfterOpening() shows.
    QCOMPARE(m_sim->log().at(1).rawHex, "9E04000C2025000006" + QString(50, '0') + "00F99D");
}

void TestRemoteDoor::testRunsOfOneController()
{
    // Both controllers share a port and are told apart by their loopback address.
    SimController *one = m_sim->addUdpController(4, 1, QHostAddress("127.0.0.2"), MonitorTestPort(0, 1));
    SimController *two = m_sim->addUdpController(4, 2, QHostAddress("127.0.0.3"), MonitorTestPort(0, 1));
    QVERIFY(one && two);
    AddDoorController("M0001", "0400001", "TCP/IP", "127.0.0.2", QString::number(MonitorTestPort(0, 1)));
    AddDoorController("M0002", "0400002", "TCP/IP", "127.0.0.3", QString::number(MonitorTestPort(0, 1)));
    ClearMemberships();
    AddArea("Site", "");
    // The names D, C, B, A fix the list order and put a door of M0002 between doors of M0001, so
    // that M0001 comes up in two separate runs.
    const QList<QPair<QString, QString>> doors{{"M0001-1", "D"}, {"M0001-2", "C"}, {"M0002-1", "B"}, {"M0001-3", "A"}};
    for (const auto &d : doors) {
        ExecuteSql("update MJ_DoorInfo set vDoorName=? where cDoorId=?", {d.second, d.first});
        AddMembership("Site", d.first);
    }
    // A door whose controller row is gone is named by its own controller code and reaches nobody.
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0009','M0009-1','0')");
    AddMembership("Site", "M0009-1");
    frmMacOpendoor *w = Open();
    QCOMPARE(ListedDoors(List()), (QStringList{"M0001-1", "M0001-2", "M0002-1", "M0001-3", "M0009-1"}));
    w->findChild<QAction *>("cmdAll")->trigger();
    w->cmdTestMac_Click();
    // Neighbouring doors of one controller share a test: M0001-1 and M0001-2 take one, M0002-1
    // one, M0001-3 another. M0009 gets a row in the grid but no frame, hence three frames and four
    // rows for five doors.
    QCOMPARE(DataOf(*m_sim, "18").size(), 3);
    const QString test = Lang("frmMacOpendoor", "TestMac"), ok = Lang("frmMacOpendoor", "MacRunNormal");
    const QList<QStringList> rows = GridRows(Grid(), 4);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0).mid(1), (QStringList{test, "[M0001]", ok}));
    QCOMPARE(rows.at(1).mid(1), (QStringList{test, "[M0002]", ok}));
    QCOMPARE(rows.at(2).mid(1), (QStringList{test, "[M0001]", ok}));
    QCOMPARE(rows.at(3).mid(1), (QStringList{test, "[M0009]", Lang("frmMacOpendoor", "MacRunUnNormal")}));
    // Nothing chosen: the message, nothing sent.
    w->findChild<QAction *>("cmdAllDel")->trigger();
    m_sim->clearLog();
    for (int id : {1, 2, 4})
        w->RunMenuItem(id);
    QCOMPARE(m_sim->log().size(), 0);
    // One message for each of the three menu entries, and none from the test run before them.
    QCOMPARE(m_app->ui().shown.size(), size_t(3));
    QCOMPARE(m_app->ui().lastText(), Lang("frmMacOpendoor", "DoorSele"));
}

void TestRemoteDoor::checkAfterOpening_data()
{
    // check is the index in the delay list, doorDelay the seconds the simulated door stays open,
    // and result the language key expected in the grid's last column.
    QTest::addColumn<int>("check");
    QTest::addColumn<int>("doorDelay");
    QTest::addColumn<bool>("silentAfterOpen");
    QTest::addColumn<QString>("result");
    QTest::newRow("no check") << 0 << 10 << false << "OpenOK";
    QTest::newRow("check 3, still open") << 3 << 10 << false << "OpenOK";
    // The door shuts by itself after 1 second, so the check at 3 seconds finds it closed and the
    // opening is reported as failed although the controller accepted it.
    QTest::newRow("check 3, closed again") << 3 << 1 << false << "OpenErr";
    QTest::newRow("check 3, controller silent") << 3 << 10 << true << "OpenErr";
}

void TestRemoteDoor::checkAfterOpening()
{
    QFETCH(int, check);
    QFETCH(int, doorDelay);
    QFETCH(bool, silentAfterOpen);
    QFETCH(QString, result);
    SimController *ctl = AddSiteController(2);
    QVERIFY(ctl);
    // The simulator counts doors from 0, so this is M0001-2.
    ctl->doors[1].delay = quint16(doorDelay);
    if (silentAfterOpen)
        ctl->faults.append(Silent(0x18));
    frmMacOpendoor *w = Open();
    w->findChild<QComboBox *>("cmbCheckDelay")->setCurrentIndex(check);
    SelectDoors(List(), {"M0001-2"});
    QElapsedTimer clock;
    clock.start();
    // The window answers during the wait, and no other operation starts meanwhile.
    int answered = 0;
    // Fires within the event loop that the opening runs while it waits, and presses the test
    // button each time. Those presses must neither send a frame nor add a row, which the counts
    // below would show.
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++answered;
        w->cmdTestMac_Click();
    });
    probe.start(200);
    w->cmdOpenDoor_Click();
    probe.stop();
    // A silent controller is asked three times before the check gives up, and then "20" is not
    // sent at all. An answered "18" is sent once and followed by one "20".
    QCOMPARE(DataOf(*m_sim, "18").size(), check == 0 ? 0 : (silentAfterOpen ? 3 : 1));
    QCOMPARE(DataOf(*m_sim, "20").size(), check == 0 || silentAfterOpen ? 0 : 1);
    if (check > 0) {
        // 100 ms short of the three seconds, which leaves room for a timer that fires a little
        // early.
        QVERIFY(clock.elapsed() >= 2900);
        QVERIFY(answered >= 1);  // a wait that blocked the event loop lets no tick through
    }
    QCOMPARE(GridRows(Grid(), 4).size(), 1);
    QCOMPARE(GridRows(Grid(), 4).at(0).at(3), Lang("frmMacOpendoor", qPrintable(result)));
}

void TestRemoteDoor::sendKeyTenOpensNeverHoldsKeyed()
{
    SimController *ctl = AddSiteController(3);
    QVERIFY(ctl);
    // The same key on both sides: a number for the simulated controller, hexadecimal text in
    // gSendKey for the program.
    ctl->sendKey = 0x10;
    ctl->keyedBeforeUnkeyed = true;
    gSendKey = "10";
    frmMacOpendoor *w = Open();
    SelectDoors(List(), {"M0001-2"});
    w->cmdOpenDoor_Click();
    AnswerDelay("5");
    w->cmdOpenDoorTemp_Click();
    QCOMPARE(m_sim->log().size(), 2);
    // The key is added to the code: 1A + 10 = 2A, and baseCode is the code with the key taken off
    // again. Holding open stays 16 where a keyed frame would show 26.
    QCOMPARE(m_sim->log().at(0).codeHex, QStringLiteral("2A"));
    QCOMPARE(m_sim->log().at(0).baseCode, QStringLiteral("1A"));
    QCOMPARE(m_sim->log().at(1).codeHex, QStringLiteral("16"));
    QCOMPARE(ctl->opens, 1);
    QCOMPARE(ctl->holdOpens, 1);
}

void TestRemoteDoor::propertyBlocks()
{
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    m_app = nullptr;
    SimController *silent = m_sim->addUdpController(4, 9, QHostAddress("127.0.0.3"), MonitorTestPort(0, 5));
    SimController *ctl = m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), MonitorTestPort(0, 4));
    QVERIFY(ctl && silent);
    // Leaves M0002 on the simulator but mute, so its block must end in the read error instead of
    // property lines.
    silent->faults.append(Silent(0));
    AddDoorController("M0001", "0400012", "TCP/IP", "127.0.0.2", QString::number(MonitorTestPort(0, 4)));
    AddDoorController("M0002", "0400009", "TCP/IP", "127.0.0.3", QString::number(MonitorTestPort(0, 5)));
    ClearMemberships();
    AddArea("Site", "");
    AddMembership("Site", "M0001-2");
    AddMembership("Site", "M0002-1");
    ExecuteSql("update MJ_DoorInfo set vDoorName='Back' where cDoorId='M0002-1'");
    ExecuteSql("update MJ_DoorInfo set vDoorName='Front' where cDoorId='M0001-2'");
    // Index 1 is door 2, the M0001-2 of the area; the report must show these two values, read back
    // from the controller.
    ctl->doors[1].mode = 3;
    ctl->doors[1].delay = 15;
    // With the five switches off a block is the dashes and five lines: name, id, state, delay and
    // password. Each switch adds one line.
    for (const char *feature : {"Locks", "Return", "FirstOpenDoor", "Cards", "InOutConfirm"})
        WriteSetting(feature, "Display", "0");
    frmMacOpendoor *w = Open();
    w->findChild<QAction *>("cmdAll")->trigger();
    w->cmdDoorProperty_Click();
    const auto T = [](const char *key) { return Lang("frmMacOpendoor", key); };
    const QString dashes(40, '-');
    // Listed by name descending: Front (answers), then Back (silent).
    const QStringList expected{dashes, T("DoorName") + ":Front", T("DoorId") + ":M0001-2",
                               T("DoorState") + ":" + Lang("mdlWindow", "Type3") + ";", T("DoorDelay") + ":15",
                               T("DoorPwdInfo") + ":" + Lang("mdlWindow", "No"), dashes, "Back:" + T("ReadErr")};
    QCOMPARE(w->findChild<QPlainTextEdit *>("txtDoorProperty")->toPlainText(), expected.join('\n'));
    // Every switch on: eleven lines; the first-card door says it has one.
    for (const char *feature : {"Locks", "Return", "FirstOpenDoor", "Cards", "InOutConfirm"})
        WriteSetting(feature, "Display", "1");
    // The row goes into the database alone and nothing is sent to the controller, so the "has one"
    // below can come only from the stored table.
    ExecuteSql("insert into MJ_MacFirstOpenDoor(cCardNo,cDoorId) values('00012345','M0001-2')");
    SelectDoors(List(), {"M0001-2"});
    w->cmdDoorProperty_Click();
    const QStringList lines = w->findChild<QPlainTextEdit *>("txtDoorProperty")->toPlainText().split('\n');
    // The 6 lines of the short block plus 5 for the switches. The added lines start at index 6 in
    // the order of the switches, so the first-card line is at 8 and the in/out line at 10.
    QCOMPARE(lines.size(), 11);
    QCOMPARE(lines.at(8), T("DoorFisrtCardsInfo") + ":" + Lang("mdlWindow", "Has"));
    QCOMPARE(lines.at(10), T("DoorInOutSetInfo") + ":" + Lang("mdlWindow", "No"));
}

void TestRemoteDoor::delayUploadKeepsTheDoorFlags()
{
    // With m_app gone AnswerDelay() cannot be used, so the dialog handlers below are queued on app
    // directly.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    SimController *ctl = m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), MonitorTestPort(0, 6));
    QVERIFY(ctl);
    AddDoorController("M0001", "0400012", "TCP/IP", "127.0.0.2", QString::number(MonitorTestPort(0, 6)));
    ClearMemberships();
    AddArea("Site", "");
    AddMembership("Site", "M0001-2");
    AddMembership("Site", "M0001-4");
    frmMacOpendoor *w = Open();
    SelectDoors(List(), {"M0001-2"});
    // NoUpdate moves the current item and leaves the selection as it was; the upload below must
    // still be for door 2.
    List()->setCurrentItem(List()->item(List()->count() - 1), QItemSelectionModel::NoUpdate);
    m_app.reset();
    // Delay 10 on door 2, mode 3: the controller upload's form with the stored flags (all 0).
    app.ui().modalHandlers.push_back([](QDialog *d) {
        d->findChild<QLineEdit *>("txtDelay")->setText("10");
        d->findChild<QPushButton *>("cmdOK")->click();
        return d->result();
    });
    w->RunMenuItem(5);
    QCOMPARE(m_sim->log().size(), 1);
    // The data is door 02, mode 03 and the delay 000A in two bytes, then the flags, all 0 here.
    // The byte sum is 0104.
    QCOMPARE(m_sim->log().at(0).rawHex, "9E04000C22250203000A" + QString(48, '0') + "01049D");
    // The upload also stores the delay, so the database and the controller agree.
    QCOMPARE(CountRows("select Delay from MJ_DoorInfo where cDoorId='M0001-2'"), 10);
    QCOMPARE(app.ui().lastText(), Lang("frmMacOpendoor", "UploadDoorDelayOK"));
    QCOMPARE(int(ctl->doors[1].delay), 10);
    // Stored flags go along, so the controller keeps them.
    ExecuteSql("update MJ_DoorInfo set bChnShow=1,bReaderBuzzer=1 where cDoorId='M0001-2'");
    w->UploadDoorDelay("256");
    // 256 needs both delay bytes, 0100, and the two stored flags follow as 01 01. Sent as 0 they
    // would be cleared on the controller by a mere change of delay.
    QCOMPARE(m_sim->log().at(1).dataHex.left(12), QStringLiteral("020301000101"));
    QCOMPARE(int(ctl->doors[1].chnShow), 1);
    // A door without its row sends nothing and says the delay did not go.
    ExecuteSql("delete from MJ_DoorInfo where cDoorId='M0001-2'");
    w->UploadDoorDelay("5");
    QCOMPARE(m_sim->log().size(), 2);
    QCOMPARE(app.ui().lastText(), Lang("frmMacOpendoor", "UploadDoorDelayErr2"));
    // A silent controller.
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0001','M0001-2','Two')");
    // The door's row had to be put back first: without it nothing would be sent and the same
    // message would come up for another reason.
    ctl->faults.append(Silent(0));
    w->UploadDoorDelay("5");
    QCOMPARE(app.ui().lastText(), Lang("frmMacOpendoor", "UploadDoorDelayErr2"));
    // Cancelled dialog: nothing stored or sent.
    ctl->faults.clear();
    // Emptied after the fault is lifted, so that a frame sent in spite of the cancel would be the
    // only entry.
    m_sim->clearLog();
    app.ui().modalHandlers.push_back([](QDialog *d) { return d->result(); });
    w->RunMenuItem(5);
    QCOMPARE(m_sim->log().size(), 0);
}

void TestRemoteDoor::delayUploadAnsweredByAnotherController()
{
    // On a serial line every attempt is answered by another controller: the exchange ends with
    // an empty reply and code 0, which the upload reports as no answer, not as a failed send.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    const int line = m_sim->addSerialLine();
    QVERIFY(line >= 0);
    SimController *ctl = m_sim->addSerialController(line, 4, 12);
    QVERIFY(ctl);
    // Points COM3 at the simulator's line. The 3 must match the port stored for the controller
    // below; cleanup() removes the mapping.
    SerialPortMap::setDevicePath(3, m_sim->linePath(line));
    AddDoorController("M0001", "0400012", "RS232/485", "", "COM3");
    ClearMemberships();
    AddArea("Site", "");
    AddMembership("Site", "M0001-1");
    ctl->faults.append(SimFault{SimFault::OtherController});
    frmMacOpendoor *w = Open();
    List()->setCurrentItem(List()->item(0));
    w->UploadDoorDelay("7");
    // All three attempts are used up: a reply from the wrong controller counts as a failed attempt
    // and the frame is sent again.
    QCOMPARE(DataOf(*m_sim, "22").size(), 3);
    // Err1 stands for no answer; the silent controller of the test before ends in Err2, the failed
    // send.
    QCOMPARE(app.ui().lastText(), Lang("frmMacOpendoor", "UploadDoorDelayErr1"));
}

void TestRemoteDoor::renameRefusesATakenName()
{
    // No simulated controller is needed, since renaming is checked in the database and the list
    // alone.
    AddDoorController("M0001", "0200001");
    AddArea("Site", "");
    AddMembership("Site", "M0001-1");
    ExecuteSql("update MJ_DoorInfo set vDoorName='Front' where cDoorId='M0001-1'");
    ExecuteSql("update MJ_DoorInfo set vDoorName='Back' where cDoorId='M0001-2'");
    frmMacOpendoor *w = Open();
    SelectDoors(List(), {"M0001-1"});
    auto answer = [this](const QString &name) {
        m_app->ui().modalHandlers.push_back([name](QDialog *d) {
            d->findChild<QLineEdit *>("txtDoorName")->setText(name);
            d->findChild<QPushButton *>("cmdOK")->click();
            return d->result();
        });
    };
    // Back belongs to the other door and Front is the door's own present name; confirming the
    // dialog with the name unchanged is refused as well.
    for (const QString &taken : {QStringLiteral("Back"), QStringLiteral("Front")}) {
        SelectDoors(List(), {"M0001-1"});
        answer(taken);
        w->RunMenuItem(6);
        QCOMPARE(m_app->ui().lastText(), Lang("frmMacOpendoor", "InvalidDoorName"));
    }
    SelectDoors(List(), {"M0001-1"});
    answer(" Gate ");
    w->RunMenuItem(6);
    Recordset rs = ExecuteSql("select vDoorName from MJ_DoorInfo where cDoorId='M0001-1'");
    // The blanks around the typed name are cut off before it is stored.
    QCOMPARE(rs.Text(0), QStringLiteral("Gate"));
    // After a rename the list holds every door, by controller and door.
    QCOMPARE(ListedDoors(List()), (QStringList{"M0001-1", "M0001-2"}));
}

QTEST_MAIN(TestRemoteDoor)
#include "tst_remotedoor.moc"
