// The simulator's controller state, as the library reads and changes it, and the ctlsim program.
#include "SimFixture.h"
#include "devicelib/SerialPortMap.h"
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QRegularExpression>
#include <QUdpSocket>

class tst_ctlsim : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void clockSetAndRead();
    void storedRecordsReadOneByOneAndCleared();
    void batchEndsAtAnEmptySlot();
    void rightsAndUserList_data();
    void rightsAndUserList();
    void cardPollOverUdp();
    void otherCodesAreLoggedAndAcknowledged();
    void malformedFramesAreLoggedOnly();
    void heldAndStrayReplies_data();
    void heldAndStrayReplies();
    void networkSearch();
    void searchWithPassword();
    void setNetworkAndPassword();
    void programRunsOnItsOwn();
    void replyDelaysChangeWithinARun();
    void aPacedLineCarriesARepliesBytesInTheirTime();

private:
    QString send(const QString &command, SimController *to = nullptr);
    QList<QByteArray> search(const QString &frame, int expected);
    Simulator *m_sim = nullptr;
    SimController *m_ctl = nullptr;
    SimController *m_second = nullptr;
    pubOpterDerviceMJ m_device;
};

void tst_ctlsim::init()
{
    m_sim = new Simulator;
    m_ctl = m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), testPort(1, 1));
    m_second = m_sim->addUdpController(2, 7, QHostAddress("127.0.0.3"), testPort(1, 2));
    QVERIFY(m_ctl && m_second);
    QVERIFY(m_sim->startSearch(QHostAddress("127.0.0.1"), testPort(1, 3)));
    m_device.setUdpPause(0);
    m_device.setTcpWait(300);
}

void tst_ctlsim::cleanup()
{
    delete m_sim;
}

QString tst_ctlsim::send(const QString &command, SimController *to)
{
    SimController *c = to ? to : m_ctl;
    const QString reply = m_device.GetAndSendTcpData(c->ip.toString(), c->port, frameFor(c, command));
    if (m_device.ErrCode() != 0)
        qWarning() << "exchange failed" << command << m_device.ErrCode();
    return reply;
}

// Sends a search-port frame from a socket of its own and gathers what comes back: until `expected`
// replies came (60 s at most, for a hang), then a short look for any more (a busy machine can only
// hide an extra one, never make one up).
QList<QByteArray> tst_ctlsim::search(const QString &frame, int expected)
{
    QUdpSocket socket;
    socket.bind(QHostAddress("127.0.0.1"), 0);
    socket.writeDatagram(HexText::toBytes(frame), QHostAddress("127.0.0.1"), testPort(1, 3));
    QList<QByteArray> replies;
    const auto gather = [&] {
        QTest::qWait(20);  // the simulator answers from this thread's event loop
        while (socket.hasPendingDatagrams())
            replies << socket.receiveDatagram().data();
    };
    QElapsedTimer clock;
    clock.start();
    while (replies.size() < expected && clock.elapsed() < 60000)
        gather();
    clock.restart();
    while (clock.elapsed() < 300)
        gather();
    return replies;
}

void tst_ctlsim::clockSetAndRead()
{
    QVERIFY(!send("19" "26121402083015").isEmpty());
    QString time = m_device.MJGetTimeFromRunInfo(send("18"));
    QVERIFY2(time.startsWith("2026-12-14 08:30:1"), qPrintable(time));  // the clock runs on
    m_ctl->freezeClock(QDateTime(QDate(2027, 1, 3), QTime(23, 59, 58)));
    const QString reply = send("18");
    QCOMPARE(m_device.MJGetTimeFromRunInfo(reply), QStringLiteral("2027-01-03 23:59:58"));
    QCOMPARE(reply.mid(18, 2), QStringLiteral("01"));  // 3 January 2027 is a Sunday: weekday 1
    // A clock that is no date leaves the controller's clock as it was.
    send("19" "26133202083015");
    QCOMPARE(m_device.MJGetTimeFromRunInfo(send("18")), QStringLiteral("2027-01-03 23:59:58"));
    QCOMPARE(m_sim->log().last().baseCode, QStringLiteral("18"));
}

void tst_ctlsim::storedRecordsReadOneByOneAndCleared()
{
    fillRecords(m_ctl, 2);
    m_ctl->button(3);
    m_ctl->alarm(2, 141);
    QCOMPARE(m_device.MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("4"));
    QCOMPARE(m_device.MJGetRecordRunInfo34OR26(send("20000001"), "0").left(10), QStringLiteral("0100000181"));
    // A button record names the door in the card field; an alarm carries its code as status.
    QCOMPARE(m_device.MJGetRecordRunInfo34OR26(send("20000003"), "0").left(10), QStringLiteral("000000038C"));
    QCOMPARE(m_device.MJGetRecordRunInfo34OR26(send("20000004"), "0").left(10), QStringLiteral("000000028D"));
    QCOMPARE(m_device.MJGetRecordRunInfo34OR26(send("20000005"), "0"), QString());
    QCOMPARE(m_device.MJGetRecordRunInfo34OR26(send("20000000"), "0"), QString());
    QVERIFY(!send("21").isEmpty());
    QCOMPARE(m_device.MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("0"));
    QCOMPARE(m_device.MJGetModRecordRunInfo34OR26(send("2F0000"), "0"), QString());
}

void tst_ctlsim::batchEndsAtAnEmptySlot()
{
    // An all-F slot ends the records of a batch, even where the controller's memory holds a
    // record after it, unless the record count says records follow it.
    fillRecords(m_ctl, 5);
    m_ctl->records[2].blank = true;
    const QString reply = send("2F0000");
    QCOMPARE(m_device.MJGetModRecordRunInfo34OR26(reply, "0").split(' ', Qt::SkipEmptyParts),
             QStringList({"010000018120260301080000", "010000028120260301080100"}));
    QCOMPARE(m_device.ErrCode(), 0);
    // Where the count says five slots are used, the empty third is a hole: read past, to the end.
    int read = 0;
    QCOMPARE(m_device.MJGetModRecordRunInfo34OR26(reply, "0", 5, &read).split(' ', Qt::SkipEmptyParts).size(), 4);
    QCOMPARE(read, 5);
}

void tst_ctlsim::rightsAndUserList_data()
{
    QTest::addColumn<bool>("wide");
    QTest::newRow("26-bit") << false;
    QTest::newRow("34-bit") << true;
}

void tst_ctlsim::rightsAndUserList()
{
    QFETCH(bool, wide);
    m_ctl->wide34 = wide;
    const QString protocol = wide ? "1" : "0";
    const QString empId = m_device.GetStrEmpID("00042");
    auto right = [&](const QString &card, const QString &door, const QString &name) {
        return "1D" + empId.left(2) + card + door + "260101" + "271231" + "01" + "FFFFFF"
               + m_device.GetStrEmpName(name) + empId.mid(2);
    };
    send(right("01AB1234", "01", QString::fromUtf8("张三")));
    send(right("01AB1234", "02", QString::fromUtf8("张三")));
    send(right("00001111", "01", "Tom"));
    send(right("00001111", "01", "Tom"));  // the same right again replaces it
    QCOMPARE(m_ctl->rights.size(), 3);
    QCOMPARE(m_ctl->rights.at(0).empId, QByteArray("00042"));
    QCOMPARE(m_ctl->rights.at(1).door, 2);
    QCOMPARE(m_device.MJGetPowersFromRunInfo(send("18")), QStringLiteral("3"));

    // The user list: card and name by index, all F after the last.
    QString user = send("110001");
    QCOMPARE(m_device.GetStrCardNoFromRunInfo34OR26(user, protocol),
             wide ? QStringLiteral("0027988532") : QStringLiteral("17104660"));
    QCOMPARE(m_device.GetStrEmpNameFromRunInfo34OR26(user, protocol),
             QString::fromUtf8("张三") + QString(4, QChar(0)));
    user = send("110003");
    QCOMPARE(m_device.GetStrEmpNameFromRunInfo34OR26(user, protocol), QStringLiteral("Tom") + QString(5, QChar(0)));
    QCOMPARE(send("110004").mid(12, wide ? 8 : 6), QString(wide ? 8 : 6, 'F'));

    // Deleting a right: the 26-bit form names the card by its low three bytes.
    send(wide ? "1E01AB123401" : "1EAB123401");
    QCOMPARE(m_ctl->rights.size(), 2);
    QCOMPARE(m_ctl->rights.at(0).door, 2);
    send("2A");
    QVERIFY(m_ctl->rights.isEmpty());
    QCOMPARE(m_device.MJGetPowersFromRunInfo(send("18")), QStringLiteral("0"));
}

void tst_ctlsim::cardPollOverUdp()
{
    // Key 20: "37" goes as 57. (Key 10 would make it 47, the password command: a collision the
    // controller cannot tell apart.)
    m_ctl->sendKey = 0x20;
    send("3501");  // without the key
    QVERIFY(m_ctl->readingMode);
    QCOMPARE(m_device.GetStrCardNoFromRunInfo34OR26(send("57"), "0"), QStringLiteral("00000000"));  // "37" + key
    m_sim->swipe(m_ctl, 0xAB1234);
    QVERIFY(m_ctl->records.isEmpty());
    QCOMPARE(m_device.GetStrCardNoFromRunInfo34OR26(send("57"), "0"), QStringLiteral("17104660"));
    // The card is reported once.
    QCOMPARE(m_device.GetStrCardNoFromRunInfo34OR26(send("57"), "0"), QStringLiteral("00000000"));
    send("3500");
    QVERIFY(!m_ctl->readingMode);
    m_sim->swipe(m_ctl, 0xAB1234);
    QCOMPARE(m_ctl->records.size(), 1);
}

void tst_ctlsim::otherCodesAreLoggedAndAcknowledged()
{
    const QString reply = send("1B01030005");
    QCOMPARE(m_device.ErrCode(), 0);
    QCOMPARE(reply.mid(8, 2), QStringLiteral("1B"));
    const FrameLogEntry entry = m_sim->log().last();
    QCOMPARE(entry.baseCode, QStringLiteral("1B"));
    QVERIFY(entry.dataHex.startsWith("01030005"));
    QCOMPARE(entry.note, QStringLiteral("acknowledged only"));
    QVERIFY(entry.toText().contains("cmd 1B data [01030005]"));
}

void tst_ctlsim::malformedFramesAreLoggedOnly()
{
    QUdpSocket socket;
    QByteArray frame = HexText::toBytes(frameFor(m_ctl, "18"));
    frame[34] = static_cast<char>(frame.at(34) + 1);  // wrong sum
    socket.writeDatagram(frame, m_ctl->ip, m_ctl->port);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->log().size(), 1, 60000);
    QVERIFY(!m_sim->log().at(0).wellFormed);
    QCOMPARE(m_sim->log().at(0).controller, QString());
    // A frame for another controller at this address is not answered either.
    socket.writeDatagram(HexText::toBytes(frameFor(m_second, "18")), m_ctl->ip, m_ctl->port);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->log().size(), 2, 60000);
    QCOMPARE(m_sim->log().at(1).note, QStringLiteral("addressed to another controller"));
    // Length bytes that disagree with the datagram, too small to hold the frame or past its end.
    for (const char length : {'\x00', '\x02', '\x08', '\xFF'}) {
        QByteArray bad = HexText::toBytes(frameFor(m_ctl, "18"));
        bad[5] = length;
        socket.writeDatagram(bad, m_ctl->ip, m_ctl->port);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->log().size(), 6, 60000);
    for (int i = 2; i < 6; ++i)
        QVERIFY(!m_sim->log().at(i).wellFormed);
    QTest::qWait(100);
    QVERIFY(!socket.hasPendingDatagrams());
    // A frame of header and trailer only: its missing data reads as zeros.
    QByteArray bare = QByteArray::fromHex("9E04000C1909");
    const quint16 sum = ControllerFrame::byteSum(bare, 0, bare.size());
    bare.append(static_cast<char>(sum >> 8)).append(static_cast<char>(sum & 0xFF)).append('\x9D');
    m_ctl->freezeClock(QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0)));
    socket.writeDatagram(bare, m_ctl->ip, m_ctl->port);
    QTRY_COMPARE_WITH_TIMEOUT(m_sim->log().size(), 7, 60000);
    QVERIFY(m_sim->log().at(6).wellFormed);
    QCOMPARE(m_sim->log().at(6).note, QStringLiteral("clock not valid, kept"));
    QCOMPARE(m_ctl->clock(), QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0)));
    // The controller still answers its own frames.
    QCOMPARE(m_device.MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("0"));
}

void tst_ctlsim::heldAndStrayReplies_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("later");
    QTest::addColumn<QString>("replies");  // the records of the replies to three "20", in order
    QTest::newRow("copy with the next answer") << int(SimFault::CopyIntoNext) << 1 << "1 1 2 3";
    QTest::newRow("late, after the next answer") << int(SimFault::Late) << 1 << "2 1 3";
    QTest::newRow("late, after the second answer") << int(SimFault::Late) << 2 << "2 3 1";
    QTest::newRow("stray, before the first answer") << int(SimFault::Stray) << 1 << "3 1 2 3";
}

void tst_ctlsim::heldAndStrayReplies()
{
    // Three "20" in a row (records 1, 2 and 3), the fault on the first: the datagrams that come
    // back, in the order they come, told by their record's card.
    QFETCH(int, kind);
    QFETCH(int, later);
    QFETCH(QString, replies);
    fillRecords(m_ctl, 3);
    SimFault fault{static_cast<SimFault::Kind>(kind), 0x20, 1};
    fault.later = later;
    fault.strayData = QByteArray::fromHex("000003");
    m_ctl->faults.append(fault);
    QUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress("127.0.0.1"), 0));
    for (int index = 1; index <= 3; ++index)
        socket.writeDatagram(HexText::toBytes(frameFor(m_ctl, "20" + m_device.NumToStrHex(index, 3))), m_ctl->ip, m_ctl->port);
    const int expected = replies.split(' ').size();
    QStringList got;
    QTRY_VERIFY_WITH_TIMEOUT((
        [&] {
            while (socket.hasPendingDatagrams()) {
                const QString reply = HexText::fromBytes(socket.receiveDatagram().data());
                got << QString::number(m_device.MJGetRecordRunInfo34OR26(reply, "0").mid(3, 5).toInt());
            }
            return got.size() >= expected;
        }()), 3000);
    QCOMPARE(got.join(' '), replies);
    QCOMPARE(m_sim->log().size(), 3);
}

void tst_ctlsim::networkSearch()
{
    m_second->ip = QHostAddress("192.168.1.10");
    m_second->gateway = QHostAddress("192.168.1.1");
    m_second->mask = QHostAddress("255.255.255.0");
    QList<QByteArray> replies = search(m_device.CreateBstrCommand(0, 0, "49"), 2);
    QCOMPARE(replies.size(), 2);
    QStringList serials;
    for (const QByteArray &reply : replies) {
        const QString hex = HexText::fromBytes(reply);
        serials << m_device.MJGetSN(hex);
        if (m_device.MJGetSN(hex) == "0200007") {
            QCOMPARE(m_device.MJGetIP(hex), QStringLiteral("192.168.1.10"));
            QCOMPARE(m_device.MJGetWG(hex), QStringLiteral("192.168.1.1"));
            QCOMPARE(m_device.MJGetZW(hex), QStringLiteral("255.255.255.0"));
            QCOMPARE(m_device.MJGetPort(hex), int(testPort(1, 2)));
            QCOMPARE(m_device.MJGetMac(hex), QStringLiteral("00-A0-B0-C0-D0-E0"));
        }
    }
    serials.sort();
    QCOMPARE(serials, QStringList({"0200007", "0400012"}));
    // The editor asks one serial.
    replies = search(m_device.CreateBstrCommand(12, 4, "49FFFFFF"), 1);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(m_device.MJGetSN(HexText::fromBytes(replies.at(0))), QStringLiteral("0400012"));
    // Silence when told to.
    m_ctl->faults.append(SimFault{SimFault::NoReply, 0x49});
    m_second->faults.append(SimFault{SimFault::NoReply, 0x49});
    QVERIFY(search(m_device.CreateBstrCommand(0, 0, "49"), 0).isEmpty());
    QCOMPARE(m_sim->log().last().transport, QStringLiteral("search"));
}

void tst_ctlsim::searchWithPassword()
{
    m_ctl->searchNeedsPassword = true;
    m_ctl->commPassword = QByteArray::fromHex("450000");
    QList<QByteArray> replies = search(m_device.CreateBstrCommand(0, 0, "49450000"), 2);
    QCOMPARE(replies.size(), 2);
    replies = search(m_device.CreateBstrCommand(0, 0, "49120000"), 1);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(m_device.MJGetSN(HexText::fromBytes(replies.at(0))), QStringLiteral("0200007"));
}

void tst_ctlsim::setNetworkAndPassword()
{
    const quint16 newPort = testPort(1, 4);
    const QString data = "4A" + QString("7F000004") + "7F000001" + "FF000000" + m_device.NumToStrHex(newPort, 2);
    QList<QByteArray> replies = search(m_device.CreateBstrCommand(12, 4, data), 1);
    QCOMPARE(replies.size(), 1);
    const QString reply = HexText::fromBytes(replies.at(0));
    QCOMPARE(m_device.MJGetSN(reply), QStringLiteral("0400012"));
    QCOMPARE(reply.mid(8, 2), QStringLiteral("01"));
    QCOMPARE(m_ctl->ip.toString(), QStringLiteral("127.0.0.4"));
    // The controller now answers at its new address.
    QCOMPARE(m_device.MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("0"));
    QCOMPARE(m_device.ErrCode(), 0);

    m_ctl->faults.append(SimFault{SimFault::BadStatus, 0x4A});
    replies = search(m_device.CreateBstrCommand(12, 4, data), 1);
    QCOMPARE(HexText::fromBytes(replies.value(0)).mid(8, 2), QStringLiteral("00"));

    // "47" to everyone sets the communication password.
    replies = search(m_device.CreateBstrCommand(0, 0, "47450000"), 2);
    QCOMPARE(replies.size(), 2);
    QCOMPARE(m_ctl->commPassword, QByteArray::fromHex("450000"));
    QCOMPARE(m_second->commPassword, QByteArray::fromHex("450000"));
    m_ctl->faults.append(SimFault{SimFault::NoReply, 0x47});
    QCOMPARE(search(m_device.CreateBstrCommand(0, 0, "47450000"), 1).size(), 1);
}

void tst_ctlsim::programRunsOnItsOwn()
{
    const QString program = QCoreApplication::applicationDirPath() + "/ctlsim";
    QProcess usage;
    usage.start(program, {});
    QVERIFY(usage.waitForFinished(60000));
    QCOMPARE(usage.exitCode(), 1);
    QVERIFY(usage.readAllStandardOutput().contains("--udp"));

    QProcess sim;
    const quint16 port = testPort(1, 5);
    sim.start(program, {"--udp", QStringLiteral("0400021@127.0.0.5:%1").arg(port), "--serial", "0100001",
                        "--records", "3", "--search-port", "0"});
    QVERIFY(sim.waitForStarted());
    QByteArray printed;
    QTRY_VERIFY_WITH_TIMEOUT((printed += sim.readAllStandardOutput()).contains("quit"), 60000);
    // The line's path names a pseudo-terminal.
    const QRegularExpressionMatch line = QRegularExpression(QStringLiteral("VELMORA_COM1=(\\S+)")).match(QString::fromLocal8Bit(printed));
    QVERIFY2(line.hasMatch(), printed.constData());
    QVERIFY2(QFileInfo(line.captured(1)).canonicalFilePath().startsWith(QLatin1String("/dev/pts/")), qPrintable(line.captured(1)));
    const QString reply = m_device.GetAndSendTcpData("127.0.0.5", port,
                                                     m_device.CreateBstrCommand(21, 4, "18"));
    QCOMPARE(m_device.ErrCode(), 0);
    QCOMPARE(m_device.MJGetCountRecordsFromRunInfo(reply), QStringLiteral("3"));
    QTRY_VERIFY_WITH_TIMEOUT((printed += sim.readAllStandardOutput()).contains("cmd 18"), 60000);
    // A command may reach the program in pieces.
    sim.write("swipe 0400021 AB");
    QVERIFY(sim.waitForBytesWritten(1000));
    QTest::qWait(200);
    sim.write("1234\nstate 0400021\n");
    QTRY_VERIFY_WITH_TIMEOUT((printed += sim.readAllStandardOutput()).contains("4 records"), 60000);
    // Emptied by another client and filled again past what it held.
    sim.write("empty 0400021\narrive 0400021 7\nstate 0400021\n");
    QTRY_VERIFY_WITH_TIMEOUT((printed += sim.readAllStandardOutput()).contains("7 records"), 60000);
    // Two records arriving a while after the answer to the next request, not with it.
    // The next state's answer shows the "at" line taken: the program reads its lines in order.
    sim.write("at 0400021 1 arrive 2 after 300\nstate 0400021\n");
    QTRY_COMPARE_WITH_TIMEOUT((printed += sim.readAllStandardOutput()).count("7 records"), 2, 60000);
    QCOMPARE(m_device.MJGetCountRecordsFromRunInfo(
                 m_device.GetAndSendTcpData("127.0.0.5", port, m_device.CreateBstrCommand(21, 4, "18"))),
             QStringLiteral("7"));
    // They arrive on the simulator's own timer: its state is asked until they did.
    QElapsedTimer guard;
    guard.start();
    while (!printed.contains("9 records") && guard.elapsed() < 60000) {
        sim.write("state 0400021\n");
        QTest::qWait(100);
        printed += sim.readAllStandardOutput();
    }
    QVERIFY(printed.contains("9 records"));
    QVERIFY(!printed.contains("no such controller"));
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(60000));
    QCOMPARE(sim.exitCode(), 0);
}

void tst_ctlsim::replyDelaysChangeWithinARun()
{
    // The first two replies 300 ms late, then 20 ms; a fault of another kind set after them waits
    // its turn, and a count given runs out.
    m_ctl->delayReplies(300, 2);
    m_ctl->delayReplies(20);
    QList<int> delays;
    SimFault fault;
    for (int i = 0; i < 4; ++i) {
        QVERIFY(m_ctl->takeFault(0x18, &fault));
        QCOMPARE(fault.kind, SimFault::Delay);
        delays << fault.delayMs;
    }
    QCOMPARE(delays, QList<int>({300, 300, 20, 20}));
    // As the program's command says it: a count of 0 or a negative delay is refused.
    QProcess sim;
    sim.start(QCoreApplication::applicationDirPath() + "/ctlsim",
              {"--udp", QStringLiteral("0400022@127.0.0.6:%1").arg(testPort(1, 6)), "--search-port", "0"});
    QVERIFY(sim.waitForStarted());
    QByteArray printed;
    QTRY_VERIFY_WITH_TIMEOUT((printed += sim.readAllStandardOutput()).contains("quit"), 60000);
    printed.clear();
    sim.write("delay 0400022 400 1\ndelay 0400022 0\ndelay 0400022 5 0\ndelay 0400022 -5\n");
    QTRY_COMPARE_WITH_TIMEOUT((printed += sim.readAllStandardOutput()).count("Commands on standard input"), 2, 60000);
    QCOMPARE(printed.count("ok\n"), 2);
    // The first reply no sooner than 400 ms after its request; the next one on time.
    m_device.setTcpWait(2000);
    QElapsedTimer first;
    first.start();
    QCOMPARE(m_device.MJGetCountRecordsFromRunInfo(
                 m_device.GetAndSendTcpData("127.0.0.6", testPort(1, 6), m_device.CreateBstrCommand(22, 4, "18"))),
             QStringLiteral("0"));
    QVERIFY(first.elapsed() >= 400);
    QCOMPARE(m_device.MJGetCountRecordsFromRunInfo(
                 m_device.GetAndSendTcpData("127.0.0.6", testPort(1, 6), m_device.CreateBstrCommand(22, 4, "18"))),
             QStringLiteral("0"));
    QCOMPARE(m_device.ErrCode(), 0);
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(30000));
}

void tst_ctlsim::aPacedLineCarriesARepliesBytesInTheirTime()
{
    // At 19,200 baud (ten bits a byte) a batch's 663 bytes take 345 ms on the wire: the whole
    // reply is never there sooner, whatever the machine's pace.
    const int line = m_sim->addSerialLine();
    SimController *c = m_sim->addSerialController(line, 4, 31);
    QVERIFY(c);
    fillRecords(c, 51);
    m_sim->paceLine(line, 19200);
    SerialPortMap::setDevicePath(11, m_sim->linePath(line));
    m_device.setSerialReplyTimeout(2000);
    QElapsedTimer clock;
    clock.start();
    const QString reply = m_device.GetAndSendInfo34Or26(11, frameFor(c, "2F" + m_device.NumToStrHex(0, 2)), "0");
    const qint64 took = clock.elapsed();
    SerialPortMap::setDevicePath(11, QString());
    QCOMPARE(m_device.ErrCode(), 0);
    QCOMPARE(m_device.MJGetModRecordRunInfo34OR26(reply, "0").split(' ', Qt::SkipEmptyParts).size(), 51);
    QCOMPARE(reply.size(), 2 * 663);
    QVERIFY2(took >= 663 * 10 * 1000 / 19200, qPrintable(QString::number(took)));
}

QTEST_GUILESS_MAIN(tst_ctlsim)
#include "tst_ctlsim.moc"
