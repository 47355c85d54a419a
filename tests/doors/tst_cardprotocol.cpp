// The card-protocol window against the simulator: "0F" to every listed controller over UDP, a
// serial line and a host name, byte for byte; the setting stored in SysInfo row 41 and the
// restart; failures and the question that lets the operator keep everything as it was.
#include "DoorFixture.h"

#include "devicelib/SerialPortMap.h"
#include "doors/frmSetCardProtocol.h"
#include "shell/ShellHooks.h"

#include <QPushButton>
#include <QRadioButton>

// Runs the window against simulated controllers and judges it by the frames they logged, the
// stored setting, the messages and log texts, and a count of restarts. Before a case, init builds
// the application, the simulator and a startup hook that only counts; the case then adds its
// controllers and has Open create the window. A controller that is to answer exists twice, as a
// simulated device and as a database row, and its serial number and address have to agree in both.
// The restart arrives through the event loop, so cases let events run before they read m_restarts.
class TestCardProtocol : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void okAtOnceSends34BitEverywhere();
    void wg26OverSerialAndHostName();
    void noControllersStillRestarts();
    void failedControllerAsksFirst_data();
    void failedControllerAsksFirst();
    void badSerialEndsThePass();

private:
    frmSetCardProtocol *Open();
    // Queries the row on each call, so a case sees what the window wrote to the database and not a
    // value kept in memory.
    QString Stored() const { return ExecuteSql("select vValue from SysInfo where Id=41").Text(0); }

    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<frmSetCardProtocol> m_window;
    int m_restarts = 0;
};

void TestCardProtocol::init()
{
    m_app = std::make_unique<TestApp>();
    QVERIFY2(m_app->ok(), qPrintable(m_app->error()));
    m_app->loginAs("op", "76=111111");
    m_sim = std::make_unique<Simulator>();
    QCoreApplication::processEvents(); // nothing queued by an earlier case counts here
    m_restarts = 0;
    // Replaces the restart with a count. The hook is global and captures this object, which is why
    // cleanup takes it away again.
    ShellHooks().startup = [this] { ++m_restarts; };
    // The window is reached only while the 34-bit protocol is stored.
    ExecuteSql("update SysInfo set vValue='1' where Id=41");
}

void TestCardProtocol::cleanup()
{
    // Released in the reverse order of creation: the window first, while the simulator and the
    // application it works with still exist.
    m_window.reset();
    m_sim.reset();
    m_app.reset();
    ShellHooks().startup = nullptr;
    // The port map and the send key are global and outlive a case, so what one case sets for COM12
    // or as its key must not reach the next.
    SerialPortMap::setDevicePath(12, QString());
    gSendKey.clear();
}

// Call it after the controllers have been added: the cases read the window's grid straight after
// Open, without showing the window. m_window keeps ownership, so the returned pointer is good
// until the next Open or cleanup.
frmSetCardProtocol *TestCardProtocol::Open()
{
    m_window = std::make_unique<frmSetCardProtocol>();
    MakeQuick(m_window->Exchange());
    return m_window.get();
}

void TestCardProtocol::okAtOnceSends34BitEverywhere()
{
    SimController *a = m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), DoorTestPort(1, 0));
    SimController *b = m_sim->addUdpController(2, 7, QHostAddress("127.0.0.3"), DoorTestPort(1, 1));
    QVERIFY(a && b);
    AddDoorController("M0001", "0400012", "TCP/IP", "127.0.0.2", QString::number(DoorTestPort(1, 0)));
    AddDoorController("M0002", "0200007", "TCP/IP", "127.0.0.3", QString::number(DoorTestPort(1, 1)));
    // The send key leaves "0F" as it is.
    gSendKey = "10";
    // Both ends need the same key: the text "10" on the sending side is the byte 0x10 in the
    // simulated controllers.
    a->sendKey = b->sendKey = 0x10;
    frmSetCardProtocol *w = Open();
    QVERIFY(w->findChild<QRadioButton *>("optSetCardProtocol_1")->isChecked());
    QVERIFY(!w->findChild<QRadioButton *>("optSetCardProtocol_0")->isChecked());
    QCOMPARE(w->findChild<QRadioButton *>("optSetCardProtocol_0")->text(), QStringLiteral("WG26"));
    QCOMPARE(GridRows(w->findChild<CoolGrid *>("CoolGrid"), 3),
             (QList<QStringList>{{"M0001", "0400012", "TCP/IP"}, {"M0002", "0200007", "TCP/IP"}}));
    w->findChild<QPushButton *>("cmdOK")->click();
    QCOMPARE(m_sim->log().size(), 2);
    // Serial number 0400012 appears as 04 and 000C, since 12 is 0C in hex. The 01 after 25 is the
    // 34-bit choice. The bytes from 9E up to the last zero add up to E3, which gives the 00E3
    // before the closing 9D.
    QCOMPARE(m_sim->log().at(0).rawHex, "9E04000C0F2501" + QString(54, '0') + "00E39D");
    QCOMPARE(m_sim->log().at(1).baseCode, QStringLiteral("0F"));
    QCOMPARE(m_sim->log().at(1).dataHex.left(2), QStringLiteral("01"));
    QVERIFY(a->wide34 && b->wide34);
    QCOMPARE(Stored(), QStringLiteral("1"));
    const QString ok = Lang("frmSetCardProtocol", "SetCardProtocolOK");
    const QList<QStringList> rows = GridRows(w->findChild<CoolGrid *>("CoolGrid1"), 4);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).mid(1), (QStringList{Lang("frmSetCardProtocol", "SetCardProtocol"), "M0001", ok}));
    QCOMPARE(rows.at(1).mid(2), (QStringList{"M0002", ok}));
    QVERIFY(!rows.at(0).at(0).isEmpty()); // the time of day
    QCOMPARE(LogTexts(), (QStringList{"[op]--[" + ok + "[M0001-0400012]]", "[op]--[" + ok + "[M0002-0200007]]"}));
    QCOMPARE(m_app->ui().lastText(), Lang("frmSetCardProtocol", "SetOk"));
    QCOMPARE(m_app->ui().shown.back().title, Lang("Public", "Success"));
    QCOMPARE(w->result(), int(QDialog::Accepted));
    QCOMPARE(m_restarts, 0); // once the dialog's showing has ended
    // Even a zero wait runs the event loop, which delivers the queued restart.
    QTest::qWait(0);
    QCOMPARE(m_restarts, 1);
}

void TestCardProtocol::wg26OverSerialAndHostName()
{
    const int line = m_sim->addSerialLine();
    QVERIFY(line >= 0);
    SimController *serial = m_sim->addSerialController(line, 4, 12);
    SerialPortMap::setDevicePath(12, m_sim->linePath(line));
    SimController *named = m_sim->addUdpController(1, 3, QHostAddress("127.0.0.1"), DoorTestPort(1, 2));
    QVERIFY(serial && named);
    // Both start at 34 bit, so finding them off at the end proves that the command changed them.
    serial->wide34 = named->wide34 = true;
    AddDoorController("M0001", "0400012", "RS232/485", "", "COM12");
    AddDoorController("M0002", "0100003", "NET", "localhost", QString::number(DoorTestPort(1, 2)));
    frmSetCardProtocol *w = Open();
    w->findChild<QRadioButton *>("optSetCardProtocol_0")->setChecked(true);
    // The simulator listens on 127.0.0.1 itself: the workstation's side keeps an address of its own.
    w->Exchange().Device().setLocalAddress("127.0.0.9");
    w->SendCardProtocol();
    QCOMPARE(m_sim->log().size(), 2);
    QCOMPARE(m_sim->log().at(0).transport, QStringLiteral("serial"));
    // The same frame as for 34 bit except for the 00 in the choice byte, so the sum drops by one
    // from E3 to E2.
    QCOMPARE(m_sim->log().at(0).rawHex, "9E04000C0F2500" + QString(54, '0') + "00E29D");
    QCOMPARE(m_sim->log().at(1).transport, QStringLiteral("udp"));
    QCOMPARE(m_sim->log().at(1).dataHex.left(2), QStringLiteral("00"));
    QCOMPARE(w->Exchange().ResolvedAddress(), QStringLiteral("127.0.0.1"));
    QVERIFY(!serial->wide34 && !named->wide34);
    QCOMPARE(Stored(), QStringLiteral("0"));
    QTest::qWait(0);
    QCOMPARE(m_restarts, 1);
}

void TestCardProtocol::noControllersStillRestarts()
{
    frmSetCardProtocol *w = Open();
    // The one row is the heading; no controller is listed.
    QCOMPARE(w->findChild<CoolGrid *>("CoolGrid")->Rows(), 1);
    w->SendCardProtocol();
    QCOMPARE(m_app->ui().shown.size(), size_t(1));
    QCOMPARE(m_app->ui().lastText(), Lang("frmSetCardProtocol", "SetOk"));
    QCOMPARE(Stored(), QStringLiteral("1"));
    QTest::qWait(0);
    QCOMPARE(m_restarts, 1);
}

// The rows differ in how the second controller fails, while the first one always answers. Only the
// silent failure is also run with the answer Yes, as the answer is handled after the pass.
void TestCardProtocol::failedControllerAsksFirst_data()
{
    QTest::addColumn<QString>("how"); // how the second controller fails
    QTest::addColumn<bool>("yes");
    QTest::newRow("no reply, keep") << "silent" << false;
    QTest::newRow("no reply, go on") << "silent" << true;
    QTest::newRow("bad checksum on a line") << "checksum" << false;
    QTest::newRow("busy line") << "busy" << false;
    QTest::newRow("unknown connection") << "unknown" << false;
    QTest::newRow("host name that does not resolve") << "unresolved" << false;
}

void TestCardProtocol::failedControllerAsksFirst()
{
    QFETCH(QString, how);
    QFETCH(bool, yes);
    SimController *a = m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), DoorTestPort(1, 3));
    QVERIFY(a);
    AddDoorController("M0001", "0400012", "TCP/IP", "127.0.0.2", QString::number(DoorTestPort(1, 3)));
    int expectedFrames = 2;
    if (how == "silent") {
        SimController *b = m_sim->addUdpController(2, 7, QHostAddress("127.0.0.3"), DoorTestPort(1, 4));
        b->faults.append(SimFault{SimFault::NoReply});
        AddDoorController("M0002", "0200007", "TCP/IP", "127.0.0.3", QString::number(DoorTestPort(1, 4)));
        expectedFrames = 4; // three tries
    } else if (how == "checksum" || how == "busy") {
        // The first controller stays on UDP, so a fault on this line touches the second one alone.
        const int line = m_sim->addSerialLine();
        SimController *b = m_sim->addSerialController(line, 2, 7);
        SerialPortMap::setDevicePath(12, m_sim->linePath(line));
        if (how == "checksum")
            b->faults.append(SimFault{SimFault::BadChecksum});
        else
            QVERIFY(m_sim->holdLine(line, true));
        AddDoorController("M0002", "0200007", "RS232/485", "", "COM12");
        // The first controller accounts for one frame. With a bad checksum the request still
        // arrives on each of three tries, 1 + 3 = 4; on the held line none of the second
        // controller's frames gets through, which leaves 1.
        expectedFrames = how == "busy" ? 1 : 4;
    } else if (how == "unknown") {
        AddDoorController("M0002", "0200007", "USB", "", "");
        expectedFrames = 1;
    } else {
        // The ending .invalid is reserved and never resolves, so the failure comes before anything
        // can be sent.
        AddDoorController("M0002", "0200007", "NET", "no-such-host.invalid", "60000");
        expectedFrames = 1;
    }
    // The answer has to be in place before the pass starts, because the question is asked inside
    // SendCardProtocol.
    m_app->ui().answers = {yes ? Ui::Answer::Yes : Ui::Answer::No};
    frmSetCardProtocol *w = Open();
    // Choosing WG26 makes the outcome visible in row 41: init stored 1, so 0 means the operator
    // went on and 1 means the old setting was kept.
    w->findChild<QRadioButton *>("optSetCardProtocol_0")->setChecked(true);
    w->SendCardProtocol();
    QCOMPARE(m_sim->log().size(), expectedFrames);
    const QString err = Lang("frmSetCardProtocol", "SetCardProtocolErr");
    const QList<QStringList> rows = GridRows(w->findChild<CoolGrid *>("CoolGrid1"), 4);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).mid(2), (QStringList{"M0002", err}));
    QCOMPARE(LogTexts().last(), "[op]--[" + err + "[M0002-0200007]]");
    // A question says how many failed; never a bare success.
    QCOMPARE(m_app->ui().shown.at(0).text, Lang("frmSetCardProtocol", "SetPartErr").arg(1));
    QCOMPARE(m_app->ui().shown.at(0).buttons, Ui::Buttons::YesNo);
    // Waits in both branches, so that a restart queued despite the answer No would be counted too.
    QTest::qWait(0);
    if (yes) {
        QCOMPARE(Stored(), QStringLiteral("0"));
        QCOMPARE(m_app->ui().lastText(), Lang("frmSetCardProtocol", "SetOk"));
        QCOMPARE(m_restarts, 1);
    } else {
        // The question was the only message: after No there is no success text.
        QCOMPARE(m_app->ui().shown.size(), size_t(1));
        QCOMPARE(Stored(), QStringLiteral("1"));
        QCOMPARE(m_restarts, 0);
        QCOMPARE(w->result(), int(QDialog::Rejected));
        // OK can be pressed again, so the operator may repeat the pass without reopening the
        // window.
        QVERIFY(w->findChild<QPushButton *>("cmdOK")->isEnabled());
    }
}

// The letters in 04000AB make the serial number unusable, so no frame leaves and the pass ends
// with one critical message instead of the question. As 34 bit is preselected, a finished pass
// would also leave 1 in row 41; the restart count tells the two apart.
void TestCardProtocol::badSerialEndsThePass()
{
    AddDoorController("M0001", "04000AB", "TCP/IP", "127.0.0.2", "60000");
    frmSetCardProtocol *w = Open();
    w->SendCardProtocol();
    QVERIFY(m_sim->log().isEmpty());
    QCOMPARE(m_app->ui().shown.size(), size_t(1));
    QCOMPARE(m_app->ui().shown.back().icon, Ui::Icon::Critical);
    QCOMPARE(LogTexts(), QStringList{"[op]--[" + Lang("frmSetCardProtocol", "SetCardProtocolErr") + "[M0001-04000AB]]"});
    QCOMPARE(Stored(), QStringLiteral("1"));
    QTest::qWait(0);
    QCOMPARE(m_restarts, 0);
}

QTEST_MAIN(TestCardProtocol)
#include "tst_cardprotocol.moc"
