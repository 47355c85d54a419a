// Serial exchanges and card reading over a pseudo-terminal line of the controller simulator.
#include "OwnWaits.h"
#include "SimFixture.h"
#include "devicelib/SerialPortMap.h"
#include "devicelib/pubOpterPublic.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>

namespace {
constexpr int Com = 7;        // the line of the simulator
constexpr int NoSuchCom = 8;  // mapped to a path that does not exist
}

class tst_serialexchange : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void runInformationOnASharedLine();
    void faults_data();
    void faults();
    void noReplyOnTheDefaultWaits();
    void rightUploadSkipsTheChecksum();
    void notOpened();
    void environmentNamesTheDevice();
    void batchReadOfMoreThan51_data();
    void batchReadOfMoreThan51();
    void batchOfTheWrongRecordSize();
    void cutBatchIsAFailure_data();
    void cutBatchIsAFailure();
    void oneRecordWithDoorStates();
    void inOutConfirmationReply();
    void cardReadingSession();
    void cardReadingWithoutAnswer();
    void releasedWhileReadingCards();
    void repeatedBatchIsNotTheNext();
    void copiedCountIsNoFreshCount();
    void theLineIsKeptBetweenExchanges();
    void aKeptLineLeavesNoLockWhenTheProgramEnds();
    void exchangeOnceAndEnd();  // the program's part in the test above; skipped when run alone
    void aCountAfterBatchesAtTheLinesSpeed();
    void copiesNeverStandForTheAnswer_data() { addCopyRows(250); }
    void copiesNeverStandForTheAnswer();
    void sameRecordAtTwoSlots();
    void sendKeyRules_data();
    void sendKeyRules();

private:
    QString send(const QString &command, const SimController *to = nullptr);
    Simulator *m_sim = nullptr;
    int m_line = -1;
    SimController *m_ctl = nullptr;
    SimController *m_neighbour = nullptr;
    pubOpterDerviceMJ *m_device = nullptr;
};

void tst_serialexchange::init()
{
    // Each function starts as a new process would: nothing an earlier one took is remembered.
    pubOpterDerviceMJ::ForgetAnswersTaken();
    m_sim = new Simulator;
    m_line = m_sim->addSerialLine();
    QVERIFY(m_line >= 0);
    SerialPortMap::setDevicePath(Com, m_sim->linePath(m_line));
    SerialPortMap::setDevicePath(NoSuchCom, QStringLiteral("/dev/velmora-no-such-line"));
    m_ctl = m_sim->addSerialController(m_line, 4, 12);
    m_neighbour = m_sim->addSerialController(m_line, 1, 3);
    m_device = new pubOpterDerviceMJ;
    m_device->setSerialReplyTimeout(250);
    m_device->setSerialAttemptPause(10);
}

void tst_serialexchange::cleanup()
{
    delete m_device;
    delete m_sim;
}

QString tst_serialexchange::send(const QString &command, const SimController *to)
{
    return m_device->GetAndSendInfo(Com, frameFor(to ? to : m_ctl, command));
}

void tst_serialexchange::runInformationOnASharedLine()
{
    fillRecords(m_ctl, 7);
    fillRecords(m_neighbour, 3);
    QString reply = send("18");
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(reply), QStringLiteral("7"));
    reply = send("18", m_neighbour);
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(reply), QStringLiteral("3"));
    QCOMPARE(m_sim->log().size(), 2);
    QCOMPARE(m_sim->log().at(1).controller, QStringLiteral("0100003"));
    QCOMPARE(m_sim->log().at(1).transport, QStringLiteral("serial"));
}

void tst_serialexchange::faults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("errCode");
    QTest::addColumn<int>("framesSent");
    QTest::addColumn<bool>("answered");  // a reply came back
    // Replies are awaited 250 ms an attempt here.
    QTest::newRow("no reply") << int(SimFault::NoReply) << -1 << 0 << 0 << 2 << 3 << false;
    QTest::newRow("no reply twice") << int(SimFault::NoReply) << 2 << 0 << 0 << 0 << 3 << true;
    QTest::newRow("late, inside the wait") << int(SimFault::Delay) << -1 << 60 << 0 << 0 << 1 << true;
    QTest::newRow("late, after every wait") << int(SimFault::Delay) << -1 << 3000 << 0 << 2 << 3 << false;
    QTest::newRow("bad checksum") << int(SimFault::BadChecksum) << -1 << 0 << 0 << 3 << 3 << false;
    QTest::newRow("bad checksum once") << int(SimFault::BadChecksum) << 1 << 0 << 0 << 0 << 2 << true;
    // Every attempt answered by another controller, or with a wrong start byte: an empty reply
    // with code 0 (the caller's "no answer"), not "no reply".
    QTest::newRow("another controller") << int(SimFault::OtherController) << -1 << 0 << 0 << 0 << 3 << false;
    QTest::newRow("another controller first") << int(SimFault::StrayBefore) << 1 << 0 << 0 << 0 << 2 << true;
    QTest::newRow("wrong start byte") << int(SimFault::BadStart) << -1 << 0 << 0 << 0 << 3 << false;
    QTest::newRow("short reply") << int(SimFault::Short) << -1 << 0 << 20 << 2 << 3 << false;
    QTest::newRow("split reply") << int(SimFault::Split) << -1 << 30 << 0 << 0 << 1 << true;
}

void tst_serialexchange::faults()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(int, delayMs);
    QFETCH(int, bytes);
    QFETCH(int, errCode);
    QFETCH(int, framesSent);
    QFETCH(bool, answered);
    SimFault fault;
    fault.kind = static_cast<SimFault::Kind>(kind);
    fault.count = count;
    fault.delayMs = delayMs;
    fault.gapMs = delayMs;
    fault.bytes = bytes;
    m_ctl->faults.append(fault);
    const QString reply = send("18");
    QCOMPARE(m_device->ErrCode(), errCode);
    QCOMPARE(reply.isEmpty(), !answered);
    if (answered)
        QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(reply), QStringLiteral("0"));
    QCOMPARE(m_sim->log().size(), framesSent);
}

void tst_serialexchange::noReplyOnTheDefaultWaits()
{
    pubOpterDerviceMJ device;
    QCOMPARE(device.SerialAttempts(), 3);
    QCOMPARE(device.SerialAttemptPause(), 200);
    m_ctl->faults.append(SimFault{SimFault::NoReply});
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(device.GetAndSendInfo(Com, frameFor(m_ctl, "18")), QString());
    QCOMPARE(device.ErrCode(), 2);
    QVERIFY(clock.elapsed() >= 3 * device.SerialReplyTimeout() + 2 * 200);
    QCOMPARE(m_sim->log().size(), 3);
}

void tst_serialexchange::rightUploadSkipsTheChecksum()
{
    // The reply to "1D" is taken without its sum; every other reply is tested.
    m_ctl->faults.append(SimFault{SimFault::BadChecksum});
    QVERIFY(!send("1D" + QString(56, '0')).isEmpty());
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(send("1E" + QString(8, '0')), QString());
    QCOMPARE(m_device->ErrCode(), 3);
}

void tst_serialexchange::notOpened()
{
    // A line that does not exist.
    QCOMPARE(m_device->GetAndSendInfo(NoSuchCom, frameFor(m_ctl, "18")), QString());
    QCOMPARE(m_device->ErrCode(), 1);
    // A line someone else holds.
    QVERIFY(m_sim->holdLine(m_line, true));
    QCOMPARE(send("18"), QString());
    QCOMPARE(m_device->ErrCode(), 1);
    QVERIFY(m_sim->holdLine(m_line, false));
    QVERIFY(!send("18").isEmpty());
    QCOMPARE(m_device->ErrCode(), 0);
    // A line held by a card reading.
    pubOpterPublic reader;
    QCOMPARE(reader.IsReadCard(Com, "0400012", 4, 1), 8);
    QCOMPARE(send("18"), QString());
    QCOMPARE(m_device->ErrCode(), 1);
    reader.CloseReadCard();
    QVERIFY(!send("18").isEmpty());
    QCOMPARE(m_sim->log().size(), 2 + 1);  // the two answered "18" and the "35"
}

void tst_serialexchange::environmentNamesTheDevice()
{
    const int com = 31;
    QVERIFY(SerialPortMap::devicePath(com) == QStringLiteral("/dev/ttyS30"));
    qputenv("VELMORA_COM31", m_sim->linePath(m_line).toLocal8Bit());
    QCOMPARE(SerialPortMap::devicePath(com), m_sim->linePath(m_line));
    QVERIFY(!m_device->GetAndSendInfo(com, frameFor(m_ctl, "18")).isEmpty());
    qunsetenv("VELMORA_COM31");
    QCOMPARE(m_device->ErrCode(), 0);
}

void tst_serialexchange::batchReadOfMoreThan51_data()
{
    QTest::addColumn<bool>("wide");
    QTest::newRow("26-bit") << false;
    QTest::newRow("34-bit") << true;
}

void tst_serialexchange::batchReadOfMoreThan51()
{
    QFETCH(bool, wide);
    m_ctl->wide34 = wide;
    fillRecords(m_ctl, 103);
    const QString protocol = wide ? "1" : "0";
    // Record batches are read in the protocol's record size, the count as any other reply.
    const QStringList records = readAllRecords(*m_device, m_ctl, protocol, [&](const QString &frame) {
        return frame.mid(8, 2) == QLatin1String("2F") ? m_device->GetAndSendInfo34Or26(Com, frame, protocol)
                                                      : m_device->GetAndSendInfo(Com, frame);
    });
    QCOMPARE(records.size(), 103);
    QCOMPARE(records.at(51).left(wide ? 10 : 8), wide ? QStringLiteral("0000655412") : QStringLiteral("01000052"));
    QCOMPARE(m_sim->log().size(), 1 + 4);  // "18", then batches 0 to 3
}

void tst_serialexchange::batchOfTheWrongRecordSize()
{
    // A 34-bit controller read as 26-bit: the units do not have the size the protocol expects.
    m_ctl->wide34 = true;
    fillRecords(m_ctl, 5);
    const QString reply = m_device->GetAndSendInfo34Or26(Com, frameFor(m_ctl, "2F0000"), "0");
    QCOMPARE(reply, QString());
    QCOMPARE(m_device->ErrCode(), 2);
}

void tst_serialexchange::cutBatchIsAFailure_data()
{
    QTest::addColumn<int>("bytes");
    QTest::newRow("16 of 17 units") << 16 * 39;
    QTest::newRow("cut inside the last unit") << 16 * 39 + 20;
}

void tst_serialexchange::cutBatchIsAFailure()
{
    // A batch that falls short is no reply: its records must not pass for read.
    QFETCH(int, bytes);
    fillRecords(m_ctl, 60);
    SimFault cut{SimFault::Short, 0x2F};
    cut.bytes = bytes;
    m_ctl->faults.append(cut);
    QCOMPARE(m_device->GetAndSendInfo34Or26(Com, frameFor(m_ctl, "2F0000"), "0"), QString());
    QCOMPARE(m_device->ErrCode(), 2);
    QCOMPARE(m_sim->log().size(), 3);
}

void tst_serialexchange::oneRecordWithDoorStates()
{
    fillRecords(m_ctl, 4);
    m_ctl->doorStates = 0x30;  // doors 1 and 2 open
    QString reply = m_device->GetAndSendInfo34Or26(Com, frameFor(m_ctl, "20000004"), "0");
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(m_device->MJGetRecordRunInfo34OR26(reply, "0"), QStringLiteral("01000004") + "8120260301080300");
    QCOMPARE(m_device->MJGetRecordStatusRunInfo34OR26(reply, "0"), QStringLiteral("0011"));
    // The next record is not stored yet: an empty slot.
    reply = m_device->GetAndSendInfo34Or26(Com, frameFor(m_ctl, "20000005"), "0");
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(m_device->MJGetRecordRunInfo34OR26(reply, "0"), QString());
}

void tst_serialexchange::inOutConfirmationReply()
{
    // "15" is answered by a 10-byte unit, after the controller's longer wait.
    SimFault slow{SimFault::Delay, 0x15};
    slow.delayMs = 400;
    m_ctl->faults.append(slow);
    const QString reply = send("1501" + QString(42, '0'));
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(reply.size(), 20);
    QCOMPARE(m_sim->log().size(), 1);
}

void tst_serialexchange::cardReadingSession()
{
    pubOpterPublic reader;
    QCOMPARE(reader.IsReadCard(Com, "0400012", 4, 1), 8);
    QVERIFY(m_ctl->readingMode);
    QCOMPARE(m_sim->log().last().baseCode, QStringLiteral("35"));
    QCOMPARE(m_sim->log().last().dataHex.left(2), QStringLiteral("01"));

    QString card;
    m_sim->swipe(m_ctl, 0xAB1234);
    QCOMPARE(reader.GetReadCard34OR26(Com, "0400012", 4, card, "0"), 8);
    QCOMPARE(card, QStringLiteral("AB1234"));
    pubOpterDerviceMJ device;
    QCOMPARE(device.ConvHexCardToDecCard(card, "0"), QStringLiteral("17104660"));
    QVERIFY(m_ctl->records.isEmpty());  // a card read is not a stored record

    // Under the 34-bit protocol the card is four bytes.
    m_ctl->wide34 = true;
    m_sim->swipe(m_ctl, 0x01AB1234);
    QCOMPARE(reader.GetReadCard34OR26(Com, "0400012", 4, card, "1"), 8);
    QCOMPARE(card, QStringLiteral("01AB1234"));

    // A card from another controller on the line.
    m_neighbour->readingMode = true;
    m_sim->swipe(m_neighbour, 0x010203);
    QCOMPARE(reader.GetReadCard34OR26(Com, "0400012", 4, card, "0"), 2);
    // Nothing swiped.
    QCOMPARE(reader.GetReadCard34OR26(Com, "0400012", 4, card, "0"), 0);

    QCOMPARE(reader.IsReadCard(Com, "0400012", 4, 0), 8);
    QVERIFY(!m_ctl->readingMode);
    reader.CloseReadCard();
    QCOMPARE(reader.GetReadCard34OR26(Com, "0400012", 4, card, "0"), 0);
}

void tst_serialexchange::cardReadingWithoutAnswer()
{
    pubOpterPublic reader;
    QCOMPARE(reader.IsReadCard(NoSuchCom, "0400012", 4, 1), 0);
    m_ctl->faults.append(SimFault{SimFault::NoReply});
    QCOMPARE(reader.IsReadCard(Com, "0400012", 4, 1), 2);
    m_ctl->faults.clear();
    m_ctl->faults.append(SimFault{SimFault::OtherController});
    QCOMPARE(reader.IsReadCard(Com, "0400012", 4, 1), 2);
}

void tst_serialexchange::releasedWhileReadingCards()
{
    QPointer<pubOpterPublic> reader = new pubOpterPublic;
    QCOMPARE(reader->IsReadCard(Com, "0400012", 4, 1), 8);
    QTimer::singleShot(100, [reader] { delete reader.data(); });
    QString card;
    QCOMPARE(reader->GetReadCard34OR26(Com, "0400012", 4, card, "0"), 0);
    QVERIFY(reader.isNull());
    // The line is free again.
    QVERIFY(!send("18").isEmpty());
}

void tst_serialexchange::repeatedBatchIsNotTheNext()
{
    // Batch 0 comes twice, and its copy arrives while batch 1, answered late, is awaited: the
    // copy is not batch 1.
    fillRecords(m_ctl, 120);
    SimFault twice{SimFault::Duplicate, 0x2F};
    twice.count = 1;
    twice.gapMs = 50;
    SimFault late{SimFault::Delay, 0x2F};
    late.count = 1;
    late.delayMs = 150;
    m_ctl->faults << twice << late;
    const QStringList records = readAllRecords(*m_device, m_ctl, "0", [&](const QString &frame) {
        return frame.mid(8, 2) == QLatin1String("2F") ? m_device->GetAndSendInfo34Or26(Com, frame, "0")
                                                      : m_device->GetAndSendInfo(Com, frame);
    });
    QCOMPARE(records.size(), 120);
    for (int i = 0; i < records.size(); ++i)
        QCOMPARE(records.at(i).left(8), QStringLiteral("01%1").arg(i + 1, 6, 10, QLatin1Char('0')));
}

void tst_serialexchange::sameRecordAtTwoSlots()
{
    checkSameRecordAtTwoSlots(*m_device, m_sim, m_ctl, [this](const QString &command) { return send(command); });
}

void tst_serialexchange::copiedCountIsNoFreshCount()
{
    // The answer to the first "18" comes twice, the copy while the next "18", answered late, is
    // awaited: where the count decides a deletion, the copy is no answer; it is held while the
    // answer after it comes, which is taken without asking again.
    fillRecords(m_ctl, 3);
    SimFault twice{SimFault::Duplicate, 0x18, 1};
    twice.gapMs = 150;
    SimFault late{SimFault::Delay, 0x18, 1};
    late.delayMs = 300;
    m_ctl->faults << twice << late;
    // The hold's least length set well past the late answer, whatever the link's measured times:
    // the copy is held at least 1500 ms, within a reply wait of 3000 ms.
    m_device->setCopySettle(1500);
    m_device->setSerialReplyTimeout(3000);
    m_device->setDecisive(true);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("3"));
    fillRecords(m_ctl, 2);
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("5"));
    QCOMPARE(m_device->ErrCode(), 0);
    QCOMPARE(m_sim->log().size(), 2);
}

void tst_serialexchange::theLineIsKeptBetweenExchanges()
{
    // Kept open after an exchange, so that the next one on the port goes without an opening:
    // another program finds the port taken meanwhile, this process's card reading takes it at
    // once, and once idle a while the port is given back.
    QVERIFY(!send("18").isEmpty());
    QSerialPort other(m_sim->linePath(m_line));
    QVERIFY(!other.open(QIODevice::ReadWrite));
    {
        pubOpterPublic reader;
        QCOMPARE(reader.IsReadCard(Com, "0400012", 4, 1), 8);
        reader.CloseReadCard();
    }
    QVERIFY(!send("18").isEmpty());
    QCOMPARE(m_device->ErrCode(), 0);
    QVERIFY(!other.open(QIODevice::ReadWrite));
    QTRY_VERIFY_WITH_TIMEOUT(other.isOpen() || other.open(QIODevice::ReadWrite), 30000);
    // Now held by the other program: refused, as any port another holds.
    QCOMPARE(send("18"), QString());
    QCOMPARE(m_device->ErrCode(), 1);
    other.close();
    QVERIFY(!send("18").isEmpty());
}

namespace {
constexpr char ChildFrame[] = "VELMORA_TEST_CHILD_FRAME";
}

void tst_serialexchange::aKeptLineLeavesNoLockWhenTheProgramEnds()
{
    // A program that ends with its line still kept removes the port's lock file: left behind,
    // it names an ended process, and the next program given the same terminal number may find
    // the port refused while that process is not yet reaped.
    const QString path = m_sim->linePath(m_line);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELMORA_COM31"), path);
    env.insert(QString::fromLatin1(ChildFrame), frameFor(m_ctl, "18"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // This test program again, running only the function below.
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(metaObject()->className()), QStringLiteral("exchangeOnceAndEnd")});
    QVERIFY(child.waitForStarted(60000));
    QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 120000);
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(m_sim->log().size(), 1);
    // Named after the path the port was opened by, as QSerialPort names it.
    QString portName = path.startsWith(QLatin1String("/dev/")) ? path.mid(5) : path;
    const QString lockName = QStringLiteral("LCK..") + portName.replace('/', '_');
    for (const QString &dir : {QStringLiteral("/var/lock"), QStringLiteral("/run/lock"), QDir::tempPath()})
        QVERIFY2(!QFileInfo::exists(dir + '/' + lockName), qPrintable(dir + '/' + lockName));
    QSerialPort other(path);
    QVERIFY(other.open(QIODevice::ReadWrite));
}

void tst_serialexchange::exchangeOnceAndEnd()
{
    const QString frame = qEnvironmentVariable(ChildFrame);
    if (frame.isEmpty())
        QSKIP("run by aKeptLineLeavesNoLockWhenTheProgramEnds");
    // Answered, so the line is kept as the program ends.
    QVERIFY(!m_device->GetAndSendInfo(31, frame).isEmpty());
    QCOMPARE(m_device->ErrCode(), 0);
}

void tst_serialexchange::aCountAfterBatchesAtTheLinesSpeed()
{
    // At 19,200 baud a batch's answer takes about 345 ms on the wire, a count's about 20 ms.
    // After 16 batches, a count equal to the one before (the clock stands still) is asked again
    // where it decides, and its answer again is taken as it comes: a count is compared with
    // counts, not with batches, and no wait of the exchange's own follows the answer.
    m_sim->paceLine(m_line, 19200);
    m_device->setSerialReplyTimeout(1000);
    fillRecords(m_ctl, 16 * 51);
    m_ctl->freezeClock(QDateTime(QDate(2026, 12, 14), QTime(8, 30, 15)));
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("816"));
    for (int batch = 0; batch < 16; ++batch) {
        const QString reply = m_device->GetAndSendInfo34Or26(Com, frameFor(m_ctl, "2F" + m_device->NumToStrHex(batch, 2)), "0");
        QCOMPARE(m_device->ErrCode(), 0);
        QCOMPARE(m_device->MJGetModRecordRunInfo34OR26(reply, "0").split(' ', Qt::SkipEmptyParts).size(), 51);
    }
    m_device->setDecisive(true);
    qint64 answeredAt = -1;
    connect(m_sim, &Simulator::answerSent, this, [&answeredAt] { answeredAt = DeviceClock::nowMs(); });
    const OwnWaits waits;
    QCOMPARE(m_device->MJGetCountRecordsFromRunInfo(send("18")), QStringLiteral("816"));
    const qint64 returnedAt = DeviceClock::nowMs();
    QCOMPARE(m_sim->log().size(), 1 + 16 + 2);  // the last count asked again
    QVERIFY(answeredAt >= 0);
    QVERIFY2(!waits.anyBetween(answeredAt, returnedAt), "a wait of the exchange's own after the answer it took");
}

void tst_serialexchange::sendKeyRules_data()
{
    addSendKeyRows();
}

void tst_serialexchange::sendKeyRules()
{
    checkSendKeyRow(*m_device, m_sim, m_ctl, [this](const QString &frame) { return m_device->GetAndSendInfo(Com, frame); });
}

void tst_serialexchange::copiesNeverStandForTheAnswer()
{
    checkCopyRow(*m_device, m_ctl, [this](const QString &command) { return send(command); });
}

QTEST_GUILESS_MAIN(tst_serialexchange)
#include "tst_serialexchange.moc"
