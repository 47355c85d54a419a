// UDP exchanges (GetAndSendTcpData / GetAndSendNetData) against the controller simulator.
#include "OwnWaits.h"
#include "SimFixture.h"
#include "devicelib/RecordParser.h"
#include "devicelib/pubOpterPublic.h"
#include <QUdpSocket>
#include <memory>

class tst_udpexchange : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void runInformation();
    void sendKeyIsTakenOff();
    void faults_data();
    void faults();
    void noReplyOnTheDefaultWaits();
    void netDataWaitsLonger();
    void notOpened_data();
    void notOpened();
    void refusedFrameIsNotSent();
    void batchReadOfMoreThan51_data();
    void batchReadOfMoreThan51();
    void cutBatchIsAFailure();
    void wholeReplyBetweenPiecesIsNotTheRest();
    void releasedDuringExchange();
    void hostLookup_data();
    void hostLookup();
    void secondExchangeWhileFirstWaits_data();
    void secondExchangeWhileFirstWaits();
    void lateRepliesAcrossBatches_data();
    void lateRepliesAcrossBatches();
    void repeatedBatchIsNotTheNext();
    void lateAnswerOfAnEndedRequest_data();
    void lateAnswerOfAnEndedRequest();
    void replyFromAnotherPort_data();
    void replyFromAnotherPort();
    void lateCountIsNotTheNext();
    void silentBatchCostsNoLaterSend();
    void otherCardProtocol_data();
    void otherCardProtocol();
    void sendKeyRules_data();
    void sendKeyRules();
    void twoExchangesWithOneController_data();
    void twoExchangesWithOneController();
    void recordReadsAfterAFault_data();
    void recordReadsAfterAFault();
    void copiedCountIsNoFreshCount();
    void aFasterLinkIsFollowed_data();
    void aFasterLinkIsFollowed();
    void copiesNeverStandForTheAnswer_data() { addCopyRows(80); }
    void copiesNeverStandForTheAnswer();
    void aCopyWithItsAnswerAlikeBehindIsNoFasterLink();
    void heldCopyThenTheAnswer_data();
    void heldCopyThenTheAnswer();
    void copyAfterAHeldAnswerIsScreened();
    void answerTakenAgainIsRememberedFromThen();
    void sameRecordAtTwoSlots();
    void anotherSlotsAnswerIsNoAnswer_data();
    void anotherSlotsAnswerIsNoAnswer();

private:
    QString send(const QString &command, pubOpterDerviceMJ *device = nullptr);
    void WhenFirstRequestArrives(const std::function<void()> &act);
    Simulator *m_sim = nullptr;
    SimController *m_ctl = nullptr;
    SimController *m_other = nullptr;
    pubOpterDerviceMJ *m_device = nullptr;
};

void tst_udpexchange::init()
{
    // Each function starts as a new process would: nothing an earlier one took is remembered.
    pubOpterDerviceMJ::ForgetAnswersTaken();
    m_sim = new Simulator;
    m_ctl = m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), testPort(0, 1));
    m_other = m_sim->addUdpController(4, 13, QHostAddress("127.0.0.3"), testPort(0, 2));
    QVERIFY(m_ctl && m_other);
    m_device = new pubOpterDerviceMJ;
    m_device->setUdpPause(0);
    m_device->setTcpWait(300);
}

void tst_udpexchange::cleanup()
{
    delete m_device;
    delete m_sim;
}

QString tst_udpexchange::send(const QString &command, pubOpterDerviceMJ *device)
{
    pubOpterDerviceMJ *d = device ? device : m_device;
    return d->GetAndSendTcpData(m_ctl->ip.toString(), m_ctl->port, frameFor(m_ctl, command));
}

// Runs `act` from the event loop once the simulator took its first request: inside that
// request's exchange, whatever a busy machine's pace.
void tst_udpexchange::WhenFirstRequestArrives(const std::function<void()> &act)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_sim, &Simulator::requestArrived, this, [connection, act](const FrameLogEntry &) {
        QObject::disconnect(*connection);
        QTimer::singleShot(0, act);
    });
}

void tst_udpexchange::runInformation()
{
    fillRecords(m_ctl, 60);
    m_ctl->rights.append(SimRight{});
    m_ctl->doors[1].mode = 1;
    m_ctl->doors[1].delay = 0x0F;
    m_ctl->freezeClock(QDateTime(QDate(2026, 12, 14), QTime(8, 30, 15)));
    const QString frame = frameFor(m_ctl, "18");
    const QString reply = m_device->GetAndSendTcpData("127.0.0.2", m_ctl->port, frame);
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(reply.size(), 74);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(reply), QStringLiteral("60"));
    QCOMPARE(m_device->MJGetPowersFromRunInfo(reply), QStringLiteral("1"));
    QCOMPARE(m_device->MJGetTimeFromRunInfo(reply), QStringLiteral("2026-12-14 08:30:15"));
    QCOMPARE(m_device->MJGetDoorCommRunInfo(reply), QStringLiteral("03010303"));
    QCOMPARE(m_device->MJGetDoorDlayRunInfo(reply), QStringLiteral("030F0303"));
    QCOMPARE(m_device->MJGetCardProtocolRunInfo(reply), QStringLiteral("26"));
    // The simulator saw exactly the bytes the library framed, once.
    QCOMPARE(m_sim->log().size(), 1);
    QCOMPARE(m_sim->log().at(0).rawHex, frame);
    QCOMPARE(m_sim->log().at(0).controller, QStringLiteral("0400012"));
    QCOMPARE(m_sim->log().at(0).baseCode, QStringLiteral("18"));
}

void tst_udpexchange::sendKeyIsTakenOff()
{
    m_ctl->sendKey = 0x10;
    const QString reply = send("28");
    QCOMPARE(m_device->ErrCode(), 0);
    QVERIFY(!m_device->MJGetCountRecordsFromRunInfo(reply).isEmpty());
    QCOMPARE(m_sim->log().at(0).baseCode, QStringLiteral("18"));
    QVERIFY(m_sim->log().at(0).keyed);
}

void tst_udpexchange::faults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("errCode");
    QTest::addColumn<int>("framesSent");
    // Waits are 300 ms a send here.
    QTest::newRow("no reply") << int(SimFault::NoReply) << -1 << 0 << 0 << 2 << 3;
    QTest::newRow("no reply once") << int(SimFault::NoReply) << 1 << 0 << 0 << 0 << 2;
    QTest::newRow("late, inside the wait") << int(SimFault::Delay) << -1 << 60 << 0 << 0 << 1;
    QTest::newRow("late, after the wait") << int(SimFault::Delay) << -1 << 3000 << 0 << 2 << 3;
    QTest::newRow("bad checksum") << int(SimFault::BadChecksum) << -1 << 0 << 0 << 3 << 3;
    QTest::newRow("bad checksum once") << int(SimFault::BadChecksum) << 1 << 0 << 0 << 0 << 2;
    QTest::newRow("another controller") << int(SimFault::OtherController) << -1 << 0 << 0 << 2 << 3;
    QTest::newRow("stray reply first") << int(SimFault::StrayBefore) << -1 << 0 << 0 << 0 << 1;
    QTest::newRow("wrong start byte") << int(SimFault::BadStart) << -1 << 0 << 0 << 2 << 3;
    QTest::newRow("short reply") << int(SimFault::Short) << -1 << 0 << 20 << 2 << 3;
    QTest::newRow("empty datagram") << int(SimFault::Short) << -1 << 0 << 0 << 2 << 3;
    QTest::newRow("split reply") << int(SimFault::Split) << -1 << 20 << 0 << 0 << 1;
}

void tst_udpexchange::faults()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(int, delayMs);
    QFETCH(int, bytes);
    QFETCH(int, errCode);
    QFETCH(int, framesSent);
    SimFault fault;
    fault.kind = static_cast<SimFault::Kind>(kind);
    fault.count = count;
    fault.delayMs = delayMs;
    fault.gapMs = delayMs;
    fault.bytes = bytes;
    m_ctl->faults.append(fault);
    const QString reply = send("18");
    QCOMPARE(m_device->ErrCode(), errCode);
    QCOMPARE(reply.isEmpty(), errCode != 0);
    if (errCode == 0)
        QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(reply), QStringLiteral("0"));
    QCOMPARE(m_sim->log().size(), framesSent);
}

void tst_udpexchange::noReplyOnTheDefaultWaits()
{
    pubOpterDerviceMJ device;  // 50 ms pause, three sends of up to 800 ms
    QCOMPARE(device.TcpWait(), 800);
    QCOMPARE(device.UdpSends(), 3);
    m_ctl->faults.append(SimFault{SimFault::NoReply});
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(send("18", &device), QString());
    QCOMPARE(device.ErrCode(), 2);
    QVERIFY(clock.elapsed() >= 2400);
    QCOMPARE(m_sim->log().size(), 3);
}

void tst_udpexchange::netDataWaitsLonger()
{
    m_device->setNetWait(4000);
    SimFault late{SimFault::Delay};
    late.delayMs = 1500;  // well after the 300 ms of a "TCP/IP" wait, well inside the 4000 ms of "NET"
    m_ctl->faults.append(late);
    const QString reply = m_device->GetAndSendNetData("127.0.0.2", m_ctl->port, frameFor(m_ctl, "18"));
    QCOMPARE(m_device->ErrCode(), 0);
    QVERIFY(!reply.isEmpty());
    QCOMPARE(m_sim->log().size(), 1);
}

void tst_udpexchange::notOpened_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("localAddress");
    QTest::newRow("empty address (unresolved name)") << "" << int(testPort(0, 1)) << "";
    QTest::newRow("not an address") << "door-1" << int(testPort(0, 1)) << "";
    QTest::newRow("port 0") << "127.0.0.2" << 0 << "";
    QTest::newRow("local address not on this machine") << "127.0.0.2" << int(testPort(0, 1)) << "192.0.2.1";
}

void tst_udpexchange::notOpened()
{
    QFETCH(QString, ip);
    QFETCH(int, port);
    QFETCH(QString, localAddress);
    m_device->setLocalAddress(localAddress);
    QCOMPARE(m_device->GetAndSendTcpData(ip, port, frameFor(m_ctl, "18")), QString());
    QCOMPARE(m_device->ErrCode(), 1);
    QVERIFY(m_sim->log().isEmpty());
}

void tst_udpexchange::refusedFrameIsNotSent()
{
    const QString refused = m_device->CreateBstrCommand(99999, 4, "18");
    QCOMPARE(refused, QString());
    QCOMPARE(m_device->GetAndSendTcpData("127.0.0.2", m_ctl->port, refused), QString());
    QCOMPARE(m_device->ErrCode(), 4);
    QCOMPARE(m_device->GetAndSendTcpData("127.0.0.2", m_ctl->port, "9E04"), QString());
    QCOMPARE(m_device->ErrCode(), 4);
    QVERIFY(m_sim->log().isEmpty());
}

void tst_udpexchange::batchReadOfMoreThan51_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("split");
    QTest::newRow("26-bit") << false << false;
    QTest::newRow("34-bit") << true << false;
    QTest::newRow("26-bit, batches split over datagrams") << false << true;
}

void tst_udpexchange::batchReadOfMoreThan51()
{
    QFETCH(bool, wide);
    QFETCH(bool, split);
    m_ctl->wide34 = wide;
    fillRecords(m_ctl, 120);
    // Records of a day of their own, unlike the other rows'.
    const QString day = split ? QStringLiteral("20260302") : QStringLiteral("20260301");
    if (split) {
        for (SimRecord &r : m_ctl->records)
            r.time = r.time.addDays(1);
        SimFault fault{SimFault::Split, 0x2F};
        fault.parts = 3;
        fault.gapMs = 10;
        m_ctl->faults.append(fault);
    }
    const QString protocol = wide ? "1" : "0";
    const QStringList records = readAllRecords(*m_device, m_ctl, protocol, [this](const QString &frame) {
        return m_device->GetAndSendTcpData("127.0.0.2", m_ctl->port, frame);
    });
    QCOMPARE(records.size(), 120);
    const QString firstCard = wide ? "0000655361" : "01000001";
    QCOMPARE(records.first(), firstCard + "81" + day + "080000");
    const QString lastCard = wide ? "0000655480" : "01000120";
    QCOMPARE(records.last(), lastCard + "81" + day + "095900");
    // 18, then batches 0 to 3: batch 3 comes back empty.
    QCOMPARE(m_sim->log().size(), 5);
    QCOMPARE(m_sim->log().last().dataHex.left(4), QStringLiteral("0003"));
}

void tst_udpexchange::cutBatchIsAFailure()
{
    // A batch of 16 units, or one cut inside a unit, is no reply.
    fillRecords(m_ctl, 60);
    for (const int bytes : {16 * 39, 16 * 39 + 20}) {
        m_sim->clearLog();
        m_ctl->faults.clear();
        SimFault cut{SimFault::Short, 0x2F};
        cut.bytes = bytes;
        m_ctl->faults.append(cut);
        QCOMPARE(send("2F0000"), QString());
        QCOMPARE(m_device->ErrCode(), 2);
        QCOMPARE(m_sim->log().size(), 3);
    }
}

void tst_udpexchange::wholeReplyBetweenPiecesIsNotTheRest()
{
    // The first send's whole batch comes late, between the two pieces of the second send's
    // answer: added to the first piece it would exceed the 17 frames of a batch, so it is no rest
    // of that piece but the answer itself.
    fillRecords(m_ctl, 60);
    // Sends wait 1000 ms: the pieces come at 1000 and 1600 ms, the first send's batch at 1300.
    m_device->setTcpWait(1000);
    m_device->setUdpSends(2);
    SimFault late{SimFault::Delay, 0x2F};
    late.delayMs = 1300;
    late.count = 1;
    SimFault split{SimFault::Split, 0x2F};
    split.parts = 2;
    split.gapMs = 600;
    split.count = 1;
    m_ctl->faults << late << split;
    const QString reply = send("2F0000");
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(m_device->MJGetModRecordRunInfo34OR26(reply, "0").split(' ', Qt::SkipEmptyParts).size(), 51);
    QCOMPARE(m_sim->log().size(), 2);
}

void tst_udpexchange::releasedDuringExchange()
{
    m_ctl->faults.append(SimFault{SimFault::NoReply});
    QPointer<pubOpterDerviceMJ> device = new pubOpterDerviceMJ;
    // A wait far past the deletion, whatever a busy machine's pace: the deletion ends it.
    device->setTcpWait(30000);
    QTimer::singleShot(100, [device] { delete device.data(); });
    const QString reply = device->GetAndSendTcpData("127.0.0.2", m_ctl->port, frameFor(m_ctl, "18"));
    QVERIFY(device.isNull());
    QCOMPARE(reply, QString());
}

void tst_udpexchange::hostLookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ip");
    QTest::newRow("host name") << "localhost" << "127.0.0.1";
    QTest::newRow("dotted address") << " 127.0.0.2 " << "127.0.0.2";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("not found") << "no-such-controller.invalid" << "";
}

void tst_udpexchange::hostLookup()
{
    QFETCH(QString, name);
    QFETCH(QString, ip);
    pubOpterPublic pub;
    QCOMPARE(pub.URL_TO_IP(name), ip);
}

void tst_udpexchange::secondExchangeWhileFirstWaits_data()
{
    QTest::addColumn<bool>("samePort");
    QTest::newRow("other port") << false;
    // Controllers of one site share the port number, so both exchanges bind the same local port
    // and the system hands a datagram to the newer socket only.
    QTest::newRow("same port") << true;
}

void tst_udpexchange::secondExchangeWhileFirstWaits()
{
    // A timer tick runs a second exchange while the first waits for its late reply: each keeps
    // its own socket, both get their answers, and the first one's reply, arriving while the
    // second waits, still reaches the first without a second send.
    QFETCH(bool, samePort);
    SimController *other = samePort ? m_sim->addUdpController(4, 14, QHostAddress("127.0.0.4"), m_ctl->port)
                                    : m_other;
    QVERIFY(other);
    SimFault late{SimFault::Delay};
    late.delayMs = 100;
    m_ctl->faults.append(late);
    SimFault later{SimFault::Delay};
    later.delayMs = 200;
    other->faults.append(later);
    // Waits far past the replies' delays: a busy machine cannot end one before its reply.
    m_device->setTcpWait(2000);
    pubOpterDerviceMJ second;
    second.setUdpPause(0);
    second.setTcpWait(2000);
    QString secondReply;
    WhenFirstRequestArrives([&] {
        secondReply = second.GetAndSendTcpData(other->ip.toString(), other->port, frameFor(other, "18"));
    });
    const QString firstReply = send("18");
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(second.ErrCode(), 0);
    QCOMPARE(firstReply.mid(2, 6), QStringLiteral("04000C"));
    QCOMPARE(secondReply.mid(2, 6), frameFor(other, "18").mid(2, 6));
    QCOMPARE(m_sim->log().size(), 2);  // each frame sent once
}

// The record texts the simulator's controller holds, as a complete read must give them.
void tst_udpexchange::lateRepliesAcrossBatches_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("sendsEach");
    QTest::addColumn<QString>("address");
    // Waits are 800 ms a send here: each reply comes half a wait after one or after two of them,
    // so a late reply to every request but the last arrives while the next request waits.
    QTest::newRow("later than one wait") << 1200 << 2 << "127.0.0.5";
    QTest::newRow("later than two waits") << 2000 << 3 << "127.0.0.6";
}

void tst_udpexchange::lateRepliesAcrossBatches()
{
    // Each batch is answered, but late: no batch may stand for the next (0, 0, 1, 2) and none
    // may be lost. The controller has an address of its own: the replies still owed when the
    // test ends would cost the next exchange with it one more send.
    QFETCH(int, delayMs);
    QFETCH(int, sendsEach);
    QFETCH(QString, address);
    SimController *slow = m_sim->addUdpController(4, 15, QHostAddress(address), m_ctl->port);
    QVERIFY(slow);
    fillRecords(slow, 120);
    SimFault late{SimFault::Delay};
    late.delayMs = delayMs;
    slow->faults.append(late);
    m_device->setTcpWait(800);
    const QStringList records = readAllRecords(*m_device, slow, "0", [this, slow](const QString &frame) {
        return m_device->GetAndSendTcpData(slow->ip.toString(), slow->port, frame);
    });
    QCOMPARE(records, expectedRecords(slow));
    // "18" and batches 0 to 3, each sent until one of its own replies came.
    QCOMPARE(m_sim->log().size(), 5 * sendsEach);
}

void tst_udpexchange::repeatedBatchIsNotTheNext()
{
    // Each batch reply comes twice; the copy arrives while the next batch is awaited and holds
    // the same records: it is not the next batch.
    fillRecords(m_ctl, 120);
    SimFault twice{SimFault::Duplicate, 0x2F};
    twice.delayMs = 100;
    twice.gapMs = 50;
    m_ctl->faults.append(twice);
    const QStringList records = readAllRecords(*m_device, m_ctl, "0", [this](const QString &frame) {
        return m_device->GetAndSendTcpData("127.0.0.2", m_ctl->port, frame);
    });
    QCOMPARE(records, expectedRecords(m_ctl));
    QCOMPARE(m_sim->log().size(), 5);
}

void tst_udpexchange::lateAnswerOfAnEndedRequest_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("secondAnswered");
    QTest::addColumn<QString>("address");
    const QString rightData = QString(46, '0');
    QTest::newRow("batch 0, then batch 1 unanswered") << "2F0000" << "2F0001" << false << "127.0.0.21";
    QTest::newRow("batch 0, then batch 1 answered later") << "2F0000" << "2F0001" << true << "127.0.0.22";
    // The replies to two rights are alike: only the request tells them apart.
    QTest::newRow("right of card A, then card B unanswered")
        << "1D000A0001" + rightData << "1D000A0002" + rightData << false << "127.0.0.23";
}

void tst_udpexchange::lateAnswerOfAnEndedRequest()
{
    // The first request's answer comes after its exchange has ended (two sends of 1200 ms), while
    // the second request waits: that answer is not the second one's, which
    // gets its own answer or none. The controller has an address of its own per row, as the
    // library still owes the row's sends for a while.
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, secondAnswered);
    QFETCH(QString, address);
    SimController *ctl = m_sim->addUdpController(4, 16, QHostAddress(address), m_ctl->port);
    QVERIFY(ctl);
    fillRecords(ctl, 120);
    // The first send of the first request is lost; the answer to its second send comes at 2800 ms,
    // 400 ms into the wait of the second request, whose own answer comes 500 ms after that.
    m_device->setTcpWait(1200);
    SimFault firstLost{SimFault::NoReply};
    firstLost.count = 1;
    SimFault firstLate{SimFault::Delay};
    firstLate.delayMs = 1600;
    firstLate.count = 1;
    SimFault secondFate{secondAnswered ? SimFault::Delay : SimFault::NoReply};
    secondFate.delayMs = 900;
    secondFate.count = 2;
    ctl->faults << firstLost << firstLate << secondFate;
    m_device->setUdpSends(2);
    const auto exchange = [&](const QString &command) {
        return m_device->GetAndSendTcpData(ctl->ip.toString(), ctl->port, frameFor(ctl, command));
    };
    QCOMPARE(exchange(first), QString());
    QCOMPARE(m_device->ErrCode(), 2);
    const QString reply = exchange(second);
    if (!secondAnswered) {
        QCOMPARE(reply, QString());
        QCOMPARE(m_device->ErrCode(), 2);
        return;
    }
    QCOMPARE(m_device->ErrCode(), 0);
    const QStringList records = m_device->MJGetModRecordRunInfo34OR26(reply, "0").split(' ', Qt::SkipEmptyParts);
    QCOMPARE(records, expectedRecords(ctl).mid(51, 51));
}

void tst_udpexchange::replyFromAnotherPort_data()
{
    QTest::addColumn<bool>("controllerAnswers");
    QTest::newRow("controller silent") << false;
    QTest::newRow("controller answers later") << true;
}

void tst_udpexchange::replyFromAnotherPort()
{
    // A reply that fits the request in every byte, from the controller's address but another
    // port, is not the controller's: no reply, or the controller's own.
    QFETCH(bool, controllerAnswers);
    SimController twin(m_ctl->type(), m_ctl->number());
    fillRecords(&twin, 99);
    QString note;
    const QByteArray impostorReply = twin.answer(twin.decode(HexText::toBytes(frameFor(m_ctl, "18"))), &note);
    QUdpSocket impostor;
    QVERIFY(impostor.bind(m_ctl->ip, 0));
    QVERIFY(impostor.localPort() != m_ctl->port);
    connect(m_sim, &Simulator::frameLogged, &impostor, [&] {
        impostor.writeDatagram(impostorReply, QHostAddress::LocalHost, m_ctl->port);
    });
    SimFault fate{controllerAnswers ? SimFault::Delay : SimFault::NoReply};
    fate.delayMs = 100;
    m_ctl->faults.append(fate);
    m_device->setUdpSends(2);
    const QString reply = send("18");
    if (controllerAnswers) {
        QCOMPARE(m_device->ErrCode(), 0);
        QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(reply), QStringLiteral("0"));
        QCOMPARE(m_sim->log().size(), 1);
    } else {
        QCOMPARE(m_device->ErrCode(), 2);
        QCOMPARE(reply, QString());
    }
}

void tst_udpexchange::lateCountIsNotTheNext()
{
    // The first "18" is answered only after the second send was; the next "18", asked while that
    // late answer is still on its way, gets the count of its own time, never the late one.
    fillRecords(m_ctl, 5);
    // Sends wait 1000 ms: the late answer comes half a wait into the next request, whose own
    // answer comes half a wait after that.
    m_device->setTcpWait(1000);
    SimFault firstLate{SimFault::Delay, 0x18, 1};
    firstLate.delayMs = 1500;
    SimFault nextLate{SimFault::Delay, 0x18, 1, 2};
    nextLate.delayMs = 1000;
    m_ctl->faults << firstLate << nextLate;
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("5"));
    fillRecords(m_ctl, 5);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("10"));
    QCOMPARE(m_sim->log().size(), 3);
}

void tst_udpexchange::silentBatchCostsNoLaterSend()
{
    // Every send of one batch is lost on its way: the sends still owed an answer take none of
    // the later replies, and each later request is answered at its first send.
    SimController *lossy = m_sim->addUdpController(4, 16, QHostAddress("127.0.0.7"), m_ctl->port);
    QVERIFY(lossy);
    fillRecords(lossy, 120);
    lossy->faults.append(SimFault{SimFault::Lost, 0x2F, 3});
    m_device->GetAndSendTcpData(lossy->ip.toString(), lossy->port, frameFor(lossy, "2F0001"));
    QCOMPARE(m_device->ErrCode(), 2);
    m_sim->clearLog();
    const QStringList records = readAllRecords(*m_device, lossy, "0", [this, lossy](const QString &frame) {
        return m_device->GetAndSendTcpData(lossy->ip.toString(), lossy->port, frame);
    });
    QCOMPARE(records, expectedRecords(lossy));
    QCOMPARE(m_sim->log().size(), 5);  // "18" and batches 0 to 3, once each
}

void tst_udpexchange::otherCardProtocol_data()
{
    QTest::addColumn<bool>("controllerWide");
    QTest::newRow("34-bit controller read as 26-bit") << true;
    QTest::newRow("26-bit controller read as 34-bit") << false;
}

void tst_udpexchange::otherCardProtocol()
{
    // The batch arrives whole, but its units are not of the size the workstation's protocol
    // reads: an error, as on a serial line, and no records.
    QFETCH(bool, controllerWide);
    m_ctl->wide34 = controllerWide;
    fillRecords(m_ctl, 40);
    const QString reply = send("2F0000");
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(m_device->MJGetModRecordRunInfo34OR26(reply, controllerWide ? "0" : "1"), QString());
    QCOMPARE(m_device->ErrCode(), 2);
    // Read in its own protocol the same reply gives every record.
    pubOpterDerviceMJ device;
    QCOMPARE(device.MJGetModRecordRunInfo34OR26(reply, controllerWide ? "1" : "0").split(' ', Qt::SkipEmptyParts).size(), 40);
    QCOMPARE(device.ErrCode(), 0);
}

void tst_udpexchange::sendKeyRules_data()
{
    addSendKeyRows();
}

void tst_udpexchange::sendKeyRules()
{
    checkSendKeyRow(*m_device, m_sim, m_ctl, [this](const QString &frame) { return m_device->GetAndSendTcpData(m_ctl->ip.toString(), m_ctl->port, frame); });
}

void tst_udpexchange::twoExchangesWithOneController_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("another command") << "18" << "20000002";
    QTest::newRow("the same command, another record") << "20000001" << "20000002";
}

void tst_udpexchange::twoExchangesWithOneController()
{
    // A timer starts a second exchange with the same controller while the first waits: the
    // first one's reply arrives during the second's wait and still reaches the first.
    QFETCH(QString, first);
    QFETCH(QString, second);
    fillRecords(m_ctl, 3);
    SimFault firstLate{SimFault::Delay};
    firstLate.delayMs = 100;
    firstLate.count = 1;
    SimFault secondLate{SimFault::Delay};
    secondLate.delayMs = 150;
    secondLate.count = 1;
    m_ctl->faults << firstLate << secondLate;
    m_device->setTcpWait(2000);
    pubOpterDerviceMJ other;
    other.setUdpPause(0);
    other.setTcpWait(2000);
    QString secondReply;
    WhenFirstRequestArrives([&] { secondReply = send(second, &other); });
    const QString firstReply = send(first);
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(other.ErrCode(), 0);
    QCOMPARE(firstReply.mid(8, 2), first.left(2));
    if (first.startsWith("20"))
        QCOMPARE(m_device->MJGetRecordRunInfo34OR26(firstReply, "0").left(8), QStringLiteral("01000001"));
    QCOMPARE(m_device->MJGetRecordRunInfo34OR26(secondReply, "0").left(8), QStringLiteral("01000002"));
    QCOMPARE(m_sim->log().size(), 2);  // each frame sent once
}

void tst_udpexchange::recordReadsAfterAFault_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("later");
    QTest::addColumn<QString>("address");
    // The first send of slot 1 is answered only after the answer to slot 2's first send: that
    // answer is slot 2's, and the late one is no answer to anything asked now.
    QTest::newRow("late reply") << int(SimFault::Late) << 2 << "127.0.0.31";
    // The first send of slot 1 gets no answer; the send still owed one takes no later answer.
    QTest::newRow("dropped reply") << int(SimFault::NoReply) << 1 << "127.0.0.32";
}

void tst_udpexchange::recordReadsAfterAFault()
{
    // Slots 1 to 5 read one after the other ("20"), a fault on the first send: each slot gets
    // its own record, and every slot after the first is answered at its first send.
    QFETCH(int, kind);
    QFETCH(int, later);
    QFETCH(QString, address);
    SimController *ctl = m_sim->addUdpController(4, 17, QHostAddress(address), m_ctl->port);
    QVERIFY(ctl);
    fillRecords(ctl, 5);
    SimFault fault{static_cast<SimFault::Kind>(kind), 0x20, 1};
    fault.later = later;
    ctl->faults.append(fault);
    QStringList read;
    for (int slot = 1; slot <= 5; ++slot) {
        const QString reply = m_device->GetAndSendTcpData(ctl->ip.toString(), ctl->port,
                                                          frameFor(ctl, "20" + m_device->NumToStrHex(slot, 3)));
        QCOMPARE(m_device->ErrCode(), 0);
        read << m_device->MJGetRecordRunInfo34OR26(reply, "0");
    }
    QCOMPARE(read, expectedRecords(ctl));
    QCOMPARE(m_sim->log().size(), 6);
}

void tst_udpexchange::sameRecordAtTwoSlots()
{
    checkSameRecordAtTwoSlots(*m_device, m_sim, m_ctl, [this](const QString &command) { return send(command); });
}

void tst_udpexchange::copiedCountIsNoFreshCount()
{
    // The answer to the first "18" comes twice, the copy while the next "18" is awaited (its
    // first send lost, so that whatever the machine's pace the count is asked once more): where
    // the count decides a deletion, the copy is no answer to it.
    fillRecords(m_ctl, 3);
    SimFault twice{SimFault::Duplicate, 0x18, 1};
    twice.gapMs = 150;
    SimFault lost{SimFault::NoReply, 0x18, 1};
    m_ctl->faults << twice << lost;
    m_device->setDecisive(true);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("3"));
    fillRecords(m_ctl, 2);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("5"));
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(m_sim->log().size(), 3);
}

void tst_udpexchange::aFasterLinkIsFollowed_data()
{
    QTest::addColumn<int>("slowMs");
    QTest::addColumn<int>("fastMs");
    // Whether an answer that is surely the controller's (a plain count) comes on the faster link
    // before the count that decides: the link is learnt from it.
    QTest::addColumn<bool>("learnt");
    QTest::newRow("300 to 20 ms") << 300 << 20 << true;
    QTest::newRow("80 to 30 ms") << 80 << 30 << true;
    QTest::newRow("100 ms, then prompt from the deciding count on") << 100 << 0 << false;
}

void tst_udpexchange::aFasterLinkIsFollowed()
{
    // The clock stands still, so a count equals the one before: where it decides, it is asked
    // again, and the same answer again is the controller's own, however much sooner it comes
    // than the slow answers before it. No wait of the exchange's own follows that answer.
    QFETCH(int, slowMs);
    QFETCH(int, fastMs);
    QFETCH(bool, learnt);
    fillRecords(m_ctl, 3);
    m_ctl->freezeClock(QDateTime(QDate(2026, 12, 14), QTime(8, 30, 15)));
    m_ctl->delayReplies(slowMs, 1);
    m_ctl->delayReplies(fastMs);
    m_device->setTcpWait(3 * slowMs + 300);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("3"));
    if (learnt)
        QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("3"));
    m_device->setDecisive(true);
    qint64 answeredAt = -1;
    connect(m_sim, &Simulator::answerSent, this, [&answeredAt] { answeredAt = DeviceClock::nowMs(); });
    const OwnWaits waits;
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("3"));
    const qint64 returnedAt = DeviceClock::nowMs();
    QCOMPARE(m_device->ErrCode(), 0);
    // The counts before, the deciding count and its ask again.
    QCOMPARE(m_sim->log().size(), learnt ? 4 : 3);
    QVERIFY(answeredAt >= 0);
    QVERIFY2(!waits.anyBetween(answeredAt, returnedAt), "a wait of the exchange's own after the answer it took");
}

void tst_udpexchange::anotherSlotsAnswerIsNoAnswer_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("address");
    // Slot 1's answer comes twice, the copy while slot 2's answer, late, is awaited.
    QTest::newRow("copy of slot 1") << true << "127.0.0.33";
    // Slot 1's first two sends are lost and the third answered after the read gave up: that
    // answer is still owed when slot 2 is read, whose own answer is late.
    QTest::newRow("slot 1 answered after its read ended") << false << "127.0.0.34";
}

void tst_udpexchange::anotherSlotsAnswerIsNoAnswer()
{
    QFETCH(bool, copy);
    QFETCH(QString, address);
    SimController *ctl = m_sim->addUdpController(4, 18, QHostAddress(address), m_ctl->port);
    QVERIFY(ctl);
    fillRecords(ctl, 5);
    // Sends wait 1000 ms; what comes late comes half a wait before or after what it is set against.
    m_device->setTcpWait(1000);
    if (copy) {
        SimFault twice{SimFault::Duplicate, 0x20, 1};
        twice.gapMs = 500;
        ctl->faults << twice;
    } else {
        SimFault lost{SimFault::Lost, 0x20, 2};
        SimFault afterTheRead{SimFault::Delay, 0x20, 1};
        afterTheRead.delayMs = 1500;  // past the read's three waits of 1000 ms
        ctl->faults << lost << afterTheRead;
    }
    SimFault slot2Late{SimFault::Delay, 0x20, 1};
    slot2Late.delayMs = 1000;
    ctl->faults << slot2Late;
    const auto read = [&](int slot) {
        return m_device->MJGetRecordRunInfo34OR26(
            m_device->GetAndSendTcpData(ctl->ip.toString(), ctl->port, frameFor(ctl, "20" + m_device->NumToStrHex(slot, 3))),
            "0");
    };
    const QStringList expected = expectedRecords(ctl);
    const QString first = read(1);
    QCOMPARE(m_device->ErrCode(), copy ? 0 : 2);
    if (copy)
        QCOMPARE(first, expected.at(0));
    QCOMPARE(read(2), expected.at(1));
    QCOMPARE(m_device->ErrCode(), 0);
}

void tst_udpexchange::copiesNeverStandForTheAnswer()
{
    checkCopyRow(*m_device, m_ctl, [this](const QString &command) { return send(command); });
}

void tst_udpexchange::aCopyWithItsAnswerAlikeBehindIsNoFasterLink()
{
    // Every answer a second late: a reply heard within half a second of its send is a copy sent
    // at once. The clock stands still, so an unchanged count answers alike to the one before.
    fillRecords(m_ctl, 3);
    m_ctl->freezeClock(QDateTime(QDate(2026, 12, 14), QTime(8, 30, 15)));
    m_ctl->delayReplies(1000);
    m_device->setTcpWait(3000);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("3"));
    // A decisive count: each of its two sends hears a copy of the count before at once, then its
    // own answer alike to it. No reply came alone, so the link is no faster for it.
    SimStep copies;
    copies.atRequest = 2;
    copies.copyOfAnswer = 1;
    copies.copyRequests = 2;
    // The next decisive count's first answer is alike to the one before again, and two records
    // arrive just after it; its second send hears a copy of that answer at once, then its own.
    SimStep arrival;
    arrival.atRequest = 4;
    arrival.arrive = {{0x0A0100, 0x81, QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0))},
                      {0x0A0101, 0x81, QDateTime(QDate(2026, 3, 2), QTime(9, 0, 1))}};
    SimStep copyOfTheFirst;
    copyOfTheFirst.atRequest = 5;
    copyOfTheFirst.copyOfAnswer = 4;
    m_ctl->steps << copies << arrival << copyOfTheFirst;
    m_device->setDecisive(true);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("3"));
    QCOMPARE(m_sim->log().size(), 3);
    // The copy heard at once is held, and the answer behind it, with the records that arrived,
    // taken.
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("5"));
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(m_sim->log().size(), 5);
}

void tst_udpexchange::heldCopyThenTheAnswer_data()
{
    QTest::addColumn<int>("answerLateMs");
    QTest::addColumn<int>("sends");
    QTest::addColumn<int>("requests");
    // A copy is held at least 400 ms here, and a send waits 3000 ms.
    // The answer comes while the copy before it is held: taken in that send, not asked again.
    QTest::newRow("answer within the hold") << 10 << 3 << 2;
    // The copy is passed over on the exchange's only send: its wait goes on, and the answer,
    // later than the hold, is taken (not "no reply" with the answer on its way).
    QTest::newRow("answer after the hold, on the last send") << 1500 << 1 << 2;
}

void tst_udpexchange::heldCopyThenTheAnswer()
{
    QFETCH(int, answerLateMs);
    QFETCH(int, sends);
    QFETCH(int, requests);
    fillRecords(m_ctl, 3);
    SimFault copy{SimFault::CopyIntoLater, 0x18, 1};
    SimFault late{SimFault::Delay, 0x18, 1};
    late.delayMs = answerLateMs;
    m_ctl->faults << copy << late;
    m_device->setCopySettle(400);
    m_device->setTcpWait(3000);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("3"));
    fillRecords(m_ctl, 2);
    m_device->setDecisive(true);
    m_device->setUdpSends(sends);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("5"));
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(m_sim->log().size(), requests);
}

void tst_udpexchange::copyAfterAHeldAnswerIsScreened()
{
    // The count stands still at 5, taken before; asked decisively, its answer is held as a
    // possible copy, and 10 ms later a copy of the older count 3 comes: that copy, after the held
    // answer, is screened as well and never taken.
    fillRecords(m_ctl, 3);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("3"));
    fillRecords(m_ctl, 2);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("5"));
    SimStep copyAfter;
    copyAfter.atRequest = 3;
    copyAfter.copyOfAnswer = 1;
    copyAfter.copyAfterMs = 10;
    m_ctl->steps << copyAfter;
    m_device->setDecisive(true);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("5"));
    QCOMPARE(m_device->ErrCode(), 0);
}

void tst_udpexchange::answerTakenAgainIsRememberedFromThen()
{
    // A count taken first long ago and again lately is remembered from its last taking: over
    // 4,096 other answers after its first, a copy of it still never stands for a fresh count.
    m_ctl->freezeClock(QDateTime(QDate(2026, 3, 1), QTime(8, 0, 0)));
    const auto countNow = [this](int records) {
        m_ctl->records.clear();
        fillRecords(m_ctl, records);
        return m_device->MJGetCountRecordsFromRunInfo(send("18")).toInt();
    };
    QCOMPARE(countNow(0), 0);
    for (int records = 1; records <= 4000; ++records)
        QCOMPARE(countNow(records), records);
    QCOMPARE(countNow(0), 0);
    const int takenAgainAt = static_cast<int>(m_sim->log().size());
    for (int records = 4001; records <= 4200; ++records)
        QCOMPARE(countNow(records), records);
    SimStep copy;
    copy.atRequest = m_ctl->requestsTaken + 1;
    copy.copyOfAnswer = takenAgainAt;
    m_ctl->steps << copy;
    m_device->setDecisive(true);
    QCOMPARE(countNow(4201), 4201);
    QCOMPARE(m_device->ErrCode(), 0);
}

QTEST_GUILESS_MAIN(tst_udpexchange)
#include "tst_udpexchange.moc"
