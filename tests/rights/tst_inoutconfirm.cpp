// The in/out confirmation window driven by control name: the door picker's hand-over, the five-card
// limit in the moves, the upload's "15" byte for byte and the controller's state after it, the
// cards a restricted operator cannot see, and uploads that cannot reach a controller.
#include "RightsFixture.h"

#include "core/Rights.h"
#include "doors/CardChooser.h"
#include "rights/frmInOutConfirmInfo.h"
#include "rights/RightWindows.h"
#include "shell/WindowRegistry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

// Clicks the window's real buttons and compares the outcome on several sides: the bytes the
// simulated controller logged, its door state, the database rows and the message shown. A new
// Simulator exists for each test, and the tests that upload add their controller to it. The tables
// are filled before Open is called, because loading the door reads its stored cards at that
// moment. After that the tests move cards, press cmdOK and look at what was sent and saved. Two of
// the tests repeat for each database engine row.
class TestInOutConfirm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void uploadFrames_data() { TestApp::AddEngineRows(); }
    void uploadFrames();
    void fiveCardLimit();
    void hiddenCardsAreKept_data() { TestApp::AddEngineRows(); }
    void hiddenCardsAreKept();
    void noWayToTheController();
    void uncheckedRight();

private:
    // Returns null when the registry gives no window of the expected type, so callers check the
    // pointer before using it.
    std::unique_ptr<frmInOutConfirmInfo> Open(const QString &door, bool ticked);
    static void Click(QWidget *w, const char *name) { w->findChild<QPushButton *>(name)->click(); }

    std::unique_ptr<Simulator> m_sim;
};

void TestInOutConfirm::init() { m_sim = std::make_unique<Simulator>(); }

// Qt Test calls this after a failed check too, so a test that stops halfway cannot leave its
// department limit, which lives in globals, to the next one.
void TestInOutConfirm::cleanup()
{
    m_sim.reset();
    gUserDeparts.clear();
    gDepartFilter = {};
    gCardShowType = 1;
}

std::unique_ptr<frmInOutConfirmInfo> TestInOutConfirm::Open(const QString &door, bool ticked)
{
    // As the door picker does: through the registry, the box, DoorId, then LoadData.
    RegisterRightWindows();
    // Held by a smart pointer while the type is still unknown: if the cast below fails, the early
    // return deletes the window. Only after a successful cast is ownership released and handed to
    // the typed pointer at the end.
    std::unique_ptr<QWidget> w(CreateRegisteredWindow(QStringLiteral("frmInOutConfirmInfo")));
    auto *window = qobject_cast<frmInOutConfirmInfo *>(w.get());
    if (!window)
        return {};
    w.release();
    // Ticked before LoadData, and the tick has to survive the load: uploadFrames expects Frame1 to
    // be enabled as soon as Open returns.
    window->findChild<QCheckBox *>("chkBInOut")->setChecked(ticked);
    // Set by name, and before LoadData, which needs to know the door. With a name that matches no
    // declared property, Qt would only store a dynamic one and the window would keep its old door.
    window->setProperty("DoorId", door);
    QMetaObject::invokeMethod(window, "LoadData");
    QuickLink(window->Exchange());
    return std::unique_ptr<frmInOutConfirmInfo>(window);
}

void TestInOutConfirm::uploadFrames()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "67=110000");
    // Each test that adds a controller passes its own second number here, 0 to 3, so no two of
    // them ask for the same port.
    SimController *ctl = AddUdpController(*m_sim, "M0001", 1, RightsTestPort(1, 0));
    QVERIFY(ctl);
    AddDepart("Sales");
    AddEmployee("E1", "Ann", "00A1B2C3");
    AddEmployee("E2", "Bob", "0012ABCD");
    AddEmployee("E3", "Cy", "00000042");
    ExecuteSql("insert into MJ_MacInOutConfirm(vDoorId,vCardNo) values('M0001-3','00000042')");
    auto w = Open("M0001-3", true);
    QVERIFY(w);
    QVERIFY(w->findChild<QGroupBox *>("Frame1")->isEnabled());
    QCOMPARE(w->Chooser()->GroupHexCards(), QStringList({"00000042"}));
    // Take the stored card out, find the two others and move them in.
    Click(w.get(), "cmdAllTo1");
    w->findChild<QTreeWidget *>("ListView1")->clear();
    w->findChild<QLineEdit *>("txtCardNo")->setText("D00");
    Click(w.get(), "cmdFind");
    QTreeWidget *candidates = w->findChild<QTreeWidget *>("ListView1");
    // Runs from the last row to the first, because taking a row out shifts those after it.
    // takeTopLevelItem gives up ownership, hence the delete. Column 4 holds the card number in
    // hex.
    for (int i = candidates->topLevelItemCount() - 1; i >= 0; --i)
        if (candidates->topLevelItem(i)->text(4) == "00000042")
            delete candidates->takeTopLevelItem(i);
    // Fixes the order of the move, and with it the order of the cards in the frame. As text
    // 00A1B2C3 sorts above 0012ABCD, since A is greater than 1 in the third place.
    candidates->sortItems(4, Qt::DescendingOrder);
    Click(w.get(), "cmdAllFrom1");
    QCOMPARE(w->Chooser()->GroupHexCards(), QStringList({"00A1B2C3", "0012ABCD"}));
    Click(w.get(), "cmdOK");
    QCOMPARE(app.ui().shown.back().text, Lang("frmInOutConfirmInfo", "SetOk"));
    QCOMPARE(app.ui().shown.back().title, Lang("Public", "Success"));
    const QStringList frames = DataOf(*m_sim, "15");
    QCOMPARE(frames.size(), 1);
    // Door 03 from M0001-3, flag 01, then five card slots of 8 digits: two cards fill 16 and the
    // 24 zeros are the three empty slots. Another 12 zeros follow the slots.
    QCOMPARE(frames.first(), QStringLiteral("03") + "01" + "00A1B2C3" + "0012ABCD" + QString(24, '0') + QString(12, '0'));
    QCOMPARE(m_sim->log().first().codeHex, QStringLiteral("15"));
    // The simulator's doors count from zero, so door 3 is index 2.
    QVERIFY(ctl->doors[2].inOutConfirm);
    QCOMPARE(ctl->doors[2].inOutCards, QList<quint32>({0x00A1B2C3u, 0x0012ABCDu}));
    // CountRows gives back the first value of the query, so this reads the flag itself and not a
    // number of rows.
    QCOMPARE(CountRows("select bInOutConfirm from MJ_DoorInfo where cDoorId='M0001-3'"), 1);
    // 00000042 must be gone: saving replaces the door's rows instead of adding to them. The query
    // sorts by number, so the order differs from the frame's.
    QCOMPARE(Column("select vCardNo from MJ_MacInOutConfirm where vDoorId='M0001-3' order by vCardNo"),
             QStringList({"0012ABCD", "00A1B2C3"}));
    QCOMPARE(Column("select LogText from Log").last(),
             QStringLiteral("[op]--[") + Lang("frmInOutConfirmInfo", "SetOk") + "[M0001-" + ctl->serial() + "]]");
    // Box off, empty list: the flag 0 and no cards, on the controller and in the database.
    Click(w.get(), "cmdAllTo1");
    w->findChild<QCheckBox *>("chkBInOut")->setChecked(false);
    QVERIFY(!w->findChild<QGroupBox *>("Frame1")->isEnabled());
    Click(w.get(), "cmdOK");
    // Flag 00 and 40 zeros, which is all five slots empty. The frame keeps its full length even
    // without cards.
    QCOMPARE(DataOf(*m_sim, "15").last(), QStringLiteral("0300") + QString(40, '0') + QString(12, '0'));
    QVERIFY(!ctl->doors[2].inOutConfirm);
    QVERIFY(ctl->doors[2].inOutCards.isEmpty());
    QCOMPARE(CountRows("select bInOutConfirm from MJ_DoorInfo where cDoorId='M0001-3'"), 0);
    QCOMPARE(CountRows("select count(*) from MJ_MacInOutConfirm"), 0);
}

void TestInOutConfirm::fiveCardLimit()
{
    TestApp app;
    QVERIFY(app.ok());
    AddDepart("Sales");
    for (int i = 1; i <= 7; ++i)
        AddEmployee(QStringLiteral("E%1").arg(i), QStringLiteral("P%1").arg(i), QStringLiteral("0000000%1").arg(i));
    // No controller is added in this test, so the door row is written by hand.
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0001','M0001-1','d')");
    for (int i = 1; i <= 3; ++i)
        ExecuteSql("insert into MJ_MacInOutConfirm(vDoorId,vCardNo) values('M0001-1',?)", {QStringLiteral("0000000%1").arg(i)});
    auto w = Open("M0001-1", true);
    QVERIFY(w);
    QCOMPARE(w->Chooser()->GroupCount(), 3);
    // Three chosen, four new candidates (and the three chosen ones): all copies two and stops, the
    // candidates stay.
    Click(w.get(), "cmdFind");
    QTreeWidget *candidates = w->findChild<QTreeWidget *>("ListView1");
    QCOMPARE(candidates->topLevelItemCount(), 7);
    Click(w.get(), "cmdAllFrom1");
    // Three stored cards leave room for two, although seven candidates were offered.
    QCOMPARE(w->Chooser()->GroupCount(), 5);
    QCOMPARE(candidates->topLevelItemCount(), 7);
    // A sixth card goes in by no move.
    candidates->setCurrentItem(candidates->topLevelItem(6));
    Click(w.get(), "cmdOneFrom1");
    QCOMPARE(w->Chooser()->GroupCount(), 5);
    // An apostrophe in the card box finds nothing and breaks nothing.
    w->findChild<QLineEdit *>("txtCardNo")->setText("0' or '1'='1");
    // Pasted into the SQL unchanged, this text would make the condition true for every card.
    // Finding none shows it is compared as plain text.
    Click(w.get(), "cmdFind");
    QCOMPARE(candidates->topLevelItemCount(), 0);
    // Never more than five cards in a command.
    const QStringList six{"00000001", "00000002", "00000003", "00000004", "00000005", "00000006"};
    // 15, door 04 from M0002-4, flag 01 and the first five cards in the order given; 00000006 is
    // dropped.
    QCOMPARE(frmInOutConfirmInfo::InOutCommand("M0002-4", true, six),
             QStringLiteral("150401") + "0000000100000002000000030000000400000005");
}

void TestInOutConfirm::hiddenCardsAreKept()
{
    TESTAPP_FOR_ENGINE(app);
    SimController *ctl = AddUdpController(*m_sim, "M0001", 1, RightsTestPort(1, 1));
    QVERIFY(ctl);
    AddDepart("Sales");
    AddDepart("O'Neil");
    AddEmployee("E1", "Ann", "00A1B2C3", "Sales");
    AddEmployee("E2", "Bob", "0012ABCD", "O'Neil");
    AddEmployee("E3", "Cy", "00000042", "Sales");
    ExecuteSql("insert into MJ_MacInOutConfirm(vDoorId,vCardNo) values('M0001-1','00A1B2C3')");
    ExecuteSql("insert into MJ_MacInOutConfirm(vDoorId,vCardNo) values('M0001-1','0012ABCD')");
    app.loginAs("op", "67=110000");
    // The limit must be in place before Open, since loading is what splits the stored cards into
    // visible and kept ones.
    gUserDeparts = QStringLiteral("Sales");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    auto w = Open("M0001-1", true);
    QVERIFY(w);
    // The operator sees Ann only; Bob's card is kept and takes a slot of the five.
    QCOMPARE(w->Chooser()->GroupHexCards(), QStringList({"00A1B2C3"}));
    QCOMPARE(w->KeptCards(), QStringList({"0012ABCD"}));
    QCOMPARE(w->Chooser()->Room(), 4);
    Click(w.get(), "cmdOK");
    QCOMPARE(Column("select vCardNo from MJ_MacInOutConfirm where vDoorId='M0001-1' order by vCardNo"),
             QStringList({"0012ABCD", "00A1B2C3"}));
    // The kept card is sent as well, after the visible one. Without it, an upload by a restricted
    // operator would remove Bob from the door.
    QCOMPARE(ctl->doors[0].inOutCards, QList<quint32>({0x00A1B2C3u, 0x0012ABCDu}));
}

void TestInOutConfirm::noWayToTheController()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", "67=110000");
    const quint16 port = RightsTestPort(1, 2);
    SimController *ctl = AddUdpController(*m_sim, "M0001", 1, port);
    QVERIFY(ctl);
    // The modem controller has the address and port on which M0001's simulated controller listens.
    // A command sent there by mistake would show up in the log, which is what gives the empty log
    // below its meaning.
    ExecuteSql("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values('M0002','0400001','MODEM','127.0.0.1',?)",
               {QString::number(port)});
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0002','M0002-1','modem')");
    // This door's controller has no row in MJ_MacInfo, so there is no connection data to find.
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0009','M0009-1','lost')");
    // First a good upload, so an earlier controller and a code 0 are at hand.
    auto w = Open("M0001-1", true);
    QVERIFY(w);
    Click(w.get(), "cmdOK");
    QCOMPARE(app.ui().shown.back().text, Lang("frmInOutConfirmInfo", "SetOk"));
    for (const QString door : {"M0002-1", "M0009-1"}) {
        // Drops the entries of the good upload, or the check for an empty log would fail on them.
        m_sim->clearLog();
        // The same window is reused on purpose: a success left over from M0001 must not be
        // reported for a door that cannot be reached.
        w->DoorId = door;
        w->LoadData();
        Click(w.get(), "cmdOK");
        QCOMPARE(app.ui().shown.back().text, Lang("frmInOutConfirmInfo", "SetErr"));
        QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
        QVERIFY(m_sim->log().isEmpty());
    }
    // A controller that never answers.
    ctl->faults.append(SimFault{SimFault::NoReply});
    w->DoorId = QStringLiteral("M0001-1");
    Click(w.get(), "cmdOK");
    QCOMPARE(app.ui().shown.back().text, Lang("frmInOutConfirmInfo", "SetErr"));
}

void TestInOutConfirm::uncheckedRight()
{
    TestApp app;
    QVERIFY(app.ok());
    SimController *ctl = AddUdpController(*m_sim, "M0001", 1, RightsTestPort(1, 3));
    QVERIFY(ctl);
    // Differs from the logins that may upload only in the second digit, 0 instead of 1. The window
    // still opens and loads; it is cmdOK that is refused.
    app.loginAs("viewer", "67=100000");
    auto w = Open("M0001-1", true);
    QVERIFY(w);
    Click(w.get(), "cmdOK");
    QVERIFY(m_sim->log().isEmpty());
    // The box was ticked, so a flag still at 0 shows that the refusal comes before the database is
    // written, just as the empty log shows nothing was sent.
    QCOMPARE(CountRows("select bInOutConfirm from MJ_DoorInfo where cDoorId='M0001-1'"), 0);
    QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
}

QTEST_MAIN(TestInOutConfirm)
#include "tst_inoutconfirm.moc"
