// The one controller exchange against the simulator: addresses from the register, the send key
// and the framers, every connection type byte for byte, sends that cannot happen, the outcome
// classes, and how an outcome is written down in the log and a result list.
#include "ControllerFixture.h"

#include "controllers/ControllerExchange.h"
#include "devicelib/SerialPortMap.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "shell/CoolGrid.h"
#include "shell/DeviceResultLines.h"

class TestControllerExchange : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void classification_data();
    void classification();
    void addressesFromTheRegister_data() { TestApp::AddEngineRows(); }
    void addressesFromTheRegister();
    void framesOverEveryConnection_data();
    void framesOverEveryConnection();
    void sendKeyAndFramers();
    void keyedRightIsJudgedAsARight_data();
    void keyedRightIsJudgedAsARight();
    void sendsThatCannotHappen();
    void logLinesAndResultRows();

private:
    ControllerExchange &Link();
    // Controller 0400012 in the simulator, reached by the connection type; nullptr when it cannot be made.
    SimController *Reach(const QString &conn, quint16 port, ControllerAddress *to);

    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<ControllerExchange> m_link;
};

void TestControllerExchange::init()
{
    m_app = std::make_unique<TestApp>();
    QVERIFY2(m_app->ok(), qPrintable(m_app->error()));
    m_sim = std::make_unique<Simulator>();
}

void TestControllerExchange::cleanup()
{
    m_link.reset();
    m_sim.reset();
    m_app.reset();
    SerialPortMap::setDevicePath(12, QString());
    SerialPortMap::setDevicePath(3, QString());
    gSendKey.clear();
    gCardProtocol = QStringLiteral("0");
}

ControllerExchange &TestControllerExchange::Link()
{
    if (!m_link) {
        m_link = std::make_unique<ControllerExchange>();
        m_link->Device().setUdpPause(0);
        m_link->Device().setTcpWait(300);
        m_link->Device().setNetWait(300);
        m_link->Device().setSerialAttemptPause(0);
    }
    return *m_link;
}

SimController *TestControllerExchange::Reach(const QString &conn, quint16 port, ControllerAddress *to)
{
    *to = {"M0001", "0400012", conn, {}, {}};
    if (conn == "RS232/485") {
        const int line = m_sim->addSerialLine();
        if (line < 0)
            return nullptr;
        SerialPortMap::setDevicePath(12, m_sim->linePath(line));
        to->port = QStringLiteral("COM12");
        return m_sim->addSerialController(line, 4, 12);
    }
    // A host text goes through the lookup, which gives a literal address as it stands.
    to->address = conn == "NET" ? QStringLiteral(" 127.0.0.2 ") : QStringLiteral("127.0.0.2");
    to->port = QString::number(port);
    return m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), port);
}

void TestControllerExchange::classification_data()
{
    QTest::addColumn<int>("errCode");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("testEmpty");
    QTest::addColumn<int>("outcome");
    const int ok = int(ExchangeOutcome::Ok), fail = int(ExchangeOutcome::DeviceError),
              none = int(ExchangeOutcome::NoAnswer);
    QTest::newRow("reply") << 0 << "9E01" << true << ok;
    QTest::newRow("empty, tested") << 0 << "" << true << none;
    QTest::newRow("empty, not tested") << 0 << "" << false << ok;
    QTest::newRow("not sent") << 1 << "" << true << fail;
    QTest::newRow("no reply") << 2 << "" << false << fail;
    QTest::newRow("bad sum with text") << 3 << "9E01" << true << fail;
}

void TestControllerExchange::classification()
{
    QFETCH(int, errCode);
    QFETCH(QString, reply);
    QFETCH(bool, testEmpty);
    QFETCH(int, outcome);
    QCOMPARE(int(ClassifyExchange(errCode, reply, testEmpty)), outcome);
}

void TestControllerExchange::addressesFromTheRegister()
{
    TESTAPP_FOR_ENGINE(app);
    AddController("M0001", "0400012", "TCP/IP", "10.0.0.5", "60000");
    ExecuteSql("insert into MJ_DoorInfo(cDoorId,cMacId,vDoorName) values(?,?,?)", {"M0001-3", "M0001", "Hall"});
    const ControllerAddress byMac = ControllerAddressOfMac("M0001");
    QCOMPARE(QStringList({byMac.macId, byMac.serial, byMac.connType, byMac.address, byMac.port}),
             QStringList({"M0001", "0400012", "TCP/IP", "10.0.0.5", "60000"}));
    const ControllerAddress byDoor = ControllerAddressOfDoor("M0001-3");
    QCOMPARE(byDoor.macId, QStringLiteral("M0001"));
    QCOMPARE(byDoor.Number(), 12);
    QCOMPARE(byDoor.Type(), 4);
    QCOMPARE(byDoor.PortNumber(), 60000);
    // A missing row, or a key with a quote, finds nothing and has no way to a controller.
    for (const ControllerAddress &a : {ControllerAddressOfMac("M0009"), ControllerAddressOfDoor("M0001-3' or '1'='1")}) {
        QVERIFY(a.macId.isEmpty());
        QVERIFY(!a.HasKnownConnection());
    }
}

void TestControllerExchange::framesOverEveryConnection_data()
{
    QTest::addColumn<QString>("conn");
    QTest::newRow("udp") << "TCP/IP";
    QTest::newRow("serial COM12") << "RS232/485";
    QTest::newRow("host name") << "NET";
}

void TestControllerExchange::framesOverEveryConnection()
{
    QFETCH(QString, conn);
    ControllerAddress to;
    SimController *ctl = Reach(conn, CtlTestPort(6, 0), &to);
    QVERIFY(ctl);
    const ExchangeResult r = Link().SendControllerCommand(to, "18", false);
    QCOMPARE(r.errCode, 0);
    QVERIFY(!r.reply.isEmpty());
    QCOMPARE(m_sim->log().size(), 1);
    // Serial 0400012 frames as type 4, number 12.
    QCOMPARE(m_sim->log().at(0).rawHex, QStringLiteral("9E04000C1825") + QString(56, '0') + QStringLiteral("00EB9D"));
    if (conn == "NET")
        QCOMPARE(Link().ResolvedAddress(), QStringLiteral("127.0.0.2"));
    // Silence and a broken sum are device errors with the library's codes.
    ctl->faults = {SimFault{SimFault::NoReply}};
    QCOMPARE(Link().SendControllerCommand(to, "18", false).errCode, 2);
    if (conn == "RS232/485") {
        ctl->faults = {SimFault{SimFault::BadChecksum}};
        QCOMPARE(Link().SendControllerCommand(to, "18", false).errCode, 3);
    }
}

void TestControllerExchange::sendKeyAndFramers()
{
    const quint16 port = CtlTestPort(6, 1);
    SimController *ctl = m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), port);
    QVERIFY(ctl);
    ctl->sendKey = 0x10;
    AddController("M0001", "0400012", "TCP/IP", "127.0.0.2", QString::number(port));
    gSendKey = QStringLiteral("10");
    const ControllerAddress to = ControllerAddressOfMac("M0001");
    // With the key, "18" goes as "28"; the reply is judged as the reply to "18".
    QCOMPARE(Link().ExchangeWithController(to, "18"), ExchangeOutcome::Ok);
    QCOMPARE(m_sim->log().at(0).rawHex, QStringLiteral("9E04000C2825") + QString(56, '0') + QStringLiteral("00FB9D"));
    // Without it the code is framed as it stands.
    Link().SendControllerCommand(to, "0F01", false);
    QCOMPARE(Link().LastFrame(), QStringLiteral("9E04000C0F2501") + QString(54, '0') + QStringLiteral("00E39D"));
    // The card-protocol framer is the 34-bit one only under the 34-bit protocol.
    const QString data = QStringLiteral("3202") + QString(76, '0');
    pubOpterDerviceMJ plain;
    for (const QString protocol : {"0", "1"}) {
        gCardProtocol = protocol;
        Link().SendControllerCommand(to, data, false, Framer::CardProtocol);
        const QString expected = protocol == QLatin1String("1") ? plain.CreateBstrCommand34(12, 4, data)
                                                                : plain.CreateBstrCommand(12, 4, data);
        QCOMPARE(Link().LastFrame(), expected);
    }
    QVERIFY(plain.CreateBstrCommand34(12, 4, data) != plain.CreateBstrCommand(12, 4, data));
}

void TestControllerExchange::keyedRightIsJudgedAsARight_data()
{
    QTest::addColumn<QString>("conn");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("fault");
    QTest::newRow("udp, key 10, bad sum") << "TCP/IP" << "10" << int(SimFault::BadChecksum);
    QTest::newRow("udp, key A0, bad sum") << "TCP/IP" << "A0" << int(SimFault::BadChecksum);
    QTest::newRow("serial, key 10, bad sum") << "RS232/485" << "10" << int(SimFault::BadChecksum);
    // The right's longer wait: the reply comes after the plain wait of a serial exchange.
    QTest::newRow("serial, key 10, late") << "RS232/485" << "10" << int(SimFault::Delay);
}

void TestControllerExchange::keyedRightIsJudgedAsARight()
{
    // A "1D" goes with the key on its code; its reply is still judged as the reply to "1D"
    // (taken without its sum, after the longer wait), never as the reply to the keyed byte.
    QFETCH(QString, conn);
    QFETCH(QString, key);
    QFETCH(int, fault);
    ControllerAddress to;
    SimController *ctl = Reach(conn, CtlTestPort(6, 3), &to);
    QVERIFY(ctl);
    ctl->sendKey = static_cast<quint8>(key.toUInt(nullptr, 16));
    gSendKey = key;
    SimFault f{SimFault::Kind(fault)};
    QCOMPARE(Link().Device().RightWait(), 50);
    // The right's extra wait widened, so that the reply falls well past the plain 500 ms and
    // well inside the right's wait on a loaded machine too.
    Link().Device().setRightWait(600);
    f.delayMs = 800;
    ctl->faults.append(f);
    if (fault == int(SimFault::Delay))
        Link().Device().setSerialAttempts(1);
    const ExchangeResult r = Link().SendControllerCommand(to, "1D000A0001" + QString(46, '0'), true);
    QCOMPARE(r.errCode, 0);
    QVERIFY(!r.reply.isEmpty());
    QCOMPARE(m_sim->log().size(), 1);
    QCOMPARE(m_sim->log().at(0).baseCode, QStringLiteral("1D"));
    QVERIFY(m_sim->log().at(0).keyed);
    QCOMPARE(ctl->rights.size(), 1);
}

void TestControllerExchange::sendsThatCannotHappen()
{
    const quint16 port = CtlTestPort(6, 2);
    QVERIFY(m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), port));
    const ControllerAddress good{"M0001", "0400012", "TCP/IP", "127.0.0.2", QString::number(port)};
    QCOMPARE(Link().ExchangeWithController(good, "18", SendKeyMode::Without), ExchangeOutcome::Ok);
    QCOMPARE(Link().ErrCode(), 0);
    // After a success, none of these sends, and none inherits the previous code 0.
    const QList<ControllerAddress> cases = {
        {"M0002", "0400012", "MODEM", "127.0.0.2", QString::number(port)},   // unknown connection type
        {"M0003", "0400012", "tcp/ip", "127.0.0.2", QString::number(port)},  // compared exactly
        {"M0004", "0400012", "NET", "no-such-host.invalid", QString::number(port)},
        ControllerAddressOfDoor("M0404-1"),                                  // no register row
    };
    for (const ControllerAddress &a : cases) {
        const ExchangeResult r = Link().SendControllerCommand(a, "18", true);
        QCOMPARE(r.errCode, 1);
        QVERIFY(r.reply.isEmpty());
        QCOMPARE(ClassifyExchange(r.errCode, r.reply, false), ExchangeOutcome::DeviceError);
        QCOMPARE(Link().ErrCode(), 1);
    }
    QCOMPARE(m_sim->log().size(), 1);
    // A port or serial that is no number is a run-time fault before anything is sent.
    const ControllerAddress badPort{"M0005", "0400012", "TCP/IP", "127.0.0.2", "6x"};
    const ControllerAddress badSerial{"M0006", "04x0012", "TCP/IP", "127.0.0.2", QString::number(port)};
    for (const ControllerAddress &a : {badPort, badSerial}) {
        bool thrown = false;
        try {
            Link().SendControllerCommand(a, "18", false);
        } catch (const RuntimeError &) {
            thrown = true;
        }
        QVERIFY(thrown);
    }
    QCOMPARE(m_sim->log().size(), 1);
}

void TestControllerExchange::logLinesAndResultRows()
{
    QCOMPARE(DeviceOutcomeLine("OK", "M0001", "0400012"), QStringLiteral("OK[M0001-0400012]"));
    QCOMPARE(DeviceOutcomeLine("OK", "M0001", "0400012", LogBracket::Before), QStringLiteral("[M0001-0400012]OK"));
    QCOMPARE(DeviceOutcomeLine("OK", "M0001", "0400012", LogBracket::BeforeSpaced),
             QStringLiteral("[M0001 - 0400012]OK"));

    CoolGrid grid;
    grid.SetFormatString("|Time|Caption|Controller|Result");
    grid.SetRows(2);  // a list that shows one empty row before any result
    AddResultRow(&grid, "Test", "M0001", "Fine");
    QCOMPARE(grid.Rows(), 2);
    AddResultRow(&grid, "Test", "M0002", "Failed");
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(grid.TextMatrix(2, 3), QStringLiteral("M0002"));
    QCOMPARE(grid.TextMatrix(2, 4), QStringLiteral("Failed"));
    QVERIFY(QTime::fromString(grid.TextMatrix(2, 1), "hh:mm:ss").isValid());
    // A list with the header row only gets a row of its own for the first result.
    CoolGrid bare;
    bare.SetFormatString("|Time|Caption|Controller|Result");
    bare.SetRows(1);
    AddResultRow(&bare, "Test", "M0001", "Fine");
    QCOMPARE(bare.Rows(), 2);
    QCOMPARE(bare.TextMatrix(0, 2), QStringLiteral("Caption"));
}

QTEST_MAIN(TestControllerExchange)
#include "tst_controllerexchange.moc"
