// The desk reader on its USB serial port, against the reader simulator on a pseudo-terminal.
#include "sim/ReaderFixture.h"

#include "cardlib/CPIC.h"
#include "cardlib/ReaderLink.h"

#include <QtTest>

using namespace Tessaline;

namespace {
// Taken low byte first, the four card bytes give decimal 1144201745, which is the card number text
// the write calls below are given.
const quint32 kReaderSerial = 0x44332211; // bytes 11 22 33 44 on the card
const QByteArray kReaderFactoryKey = QByteArray::fromHex("FFFFFFFFFFFF");
} // namespace

// Each test plugs in the simulated reader, sets the card and firmware state through core(), calls
// CPIC, and then checks two sides: the returned values and the frames the simulator recorded.
// Checking the frames matters because retries and the choice of command by firmware version don't
// show in the return value alone.
class tst_CardReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onlineOnlyWithReader();
    void discoveryByHardwareId();
    void versionAndSignals();
    void cardSerial();
    void cardSerialFailures_data();
    void cardSerialFailures();
    void floodIsPurgedAndFails();
    void pushedCardNumber_data();
    void pushedCardNumber();
    void cardIsExists_data();
    void cardIsExists();
    void blockReadAndWrite();
    void wrongKeyIsRefused();
    void statusOfCodeCommands_data();
    void statusOfCodeCommands();
    void serialAndBlock();
    void sectorByFirmwareKind_data();
    void sectorByFirmwareKind();
    void sectorWriteStopsAtFailingBlock();
    void firmwareFourSendsSerial();
    void setPassword();
    void badInputRaises();

private:
    // Rebuilt for every test function and every data row, so recorded frames, sector keys and
    // injected failures cannot carry over from one row to the next.
    std::unique_ptr<ReaderFixture> m_fixture;
    // Dereferences the fixture, so it may be called only between init() and cleanup().
    SimReaderCore &core() { return *m_fixture->core; }
};

void tst_CardReader::init()
{
    // Qt Test runs this before each data row as well as each plain test. No reader is attached
    // yet, which lets a test check the offline case first.
    m_fixture = std::make_unique<ReaderFixture>();
}

void tst_CardReader::cleanup()
{
    // Runs even when a check in the test has failed, so the simulator is torn down before the next
    // one is built.
    m_fixture.reset();
}

void tst_CardReader::onlineOnlyWithReader()
{
    CPIC pic;
    QVERIFY(!pic.IsOnline());
    QVERIFY(!ReaderLink::isOpen());
    m_fixture->attachSerial();
    QVERIFY(pic.IsOnline());
    QVERIFY(!ReaderLink::isOpen()); // closed again
    // A second call must succeed too, which it could not do reliably if the first had kept the
    // port.
    QVERIFY(pic.IsOnline());
    QVERIFY(m_fixture->serial()->requestFrames().isEmpty()); // opening exchanges nothing
}

void tst_CardReader::discoveryByHardwareId()
{
    // A serial adapter of another make is passed over.
    m_fixture->attachSerial("0403", "6001");
    // The lookup answers with an empty name, not an error, when no port matches, and IsOnline()
    // turns that into false.
    QCOMPARE(ReaderLink::FindComPortOfDevice(ReaderLink::SerialReaderHardwareId), QString());
    QVERIFY(!CPIC().IsOnline());
    // The first adapter is removed so that a match below can only come from the second one.
    m_fixture->detachSerial();
    m_fixture->attachSerial("10C4", "EA60");
    // The ids are given in lower case here but in upper case when attached, so matching must
    // ignore case.
    QVERIFY(ReaderLink::FindComPortOfDevice("vid_10c4&pid_ea60").startsWith("ttyUSB"));
    // A bare port name is placed under the fixture's own dev directory, while a name that is
    // already a full path is returned unchanged, as the next check shows.
    QCOMPARE(ReaderLink::devicePathOfPort("ttyUSB3"), m_fixture->root() + "/dev/ttyUSB3");
    QCOMPARE(ReaderLink::devicePathOfPort("/dev/ttyACM0"), QString("/dev/ttyACM0"));
}

void tst_CardReader::versionAndSignals()
{
    CPIC pic;
    QString ver = "stale";
    QVERIFY(!pic.GetVer(ver));
    // The output is emptied on failure, so a caller never sees the version left from an earlier
    // call.
    QCOMPARE(ver, QString());
    QVERIFY(!pic.Buzzer(5));
    m_fixture->attachSerial();
    core().setSerialVersion(1, 4);
    QVERIFY(pic.GetVer(ver));
    QCOMPARE(ver, QString("1.4"));
    QVERIFY(pic.Buzzer(5));
    QVERIFY(pic.Light(3));
    const auto payloads = core().serialPayloads();
    // Payload 0 belongs to the successful GetVer() call, so the buzzer is at 1 and the light at 2.
    // The calls made before the reader was attached left nothing here. Each payload is a command
    // byte followed by the argument: F1 05 and F2 03.
    QCOMPARE(payloads.at(1), QByteArray::fromHex("F105"));
    QCOMPARE(payloads.at(2), QByteArray::fromHex("F203"));
}

void tst_CardReader::cardSerial()
{
    m_fixture->attachSerial();
    core().insertCard(kReaderSerial);
    CPIC pic;
    QString d10, dh, d8;
    QVERIFY(pic.GetCardData(d10, dh, d8));
    // The same serial in three forms: the whole value as ten decimal digits, as hex, and as eight
    // digits built from the low three bytes. For the last, 0x33 gives 051 and 0x2211 gives 08721,
    // joined as 05108721.
    QCOMPARE(d10, QString("1144201745"));
    QCOMPARE(dh, QString("44332211"));
    QCOMPARE(d8, QString("05108721"));
    QCOMPARE(m_fixture->serial()->requestFrames().first(), QByteArray::fromHex("0B0303000D"));
    // 0xFB is the status left behind by a successful exchange.
    QCOMPARE(ReaderLink::ReaderLastStatus(), 0xFB);
}

void tst_CardReader::cardSerialFailures_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("status");   // ReaderLastStatus afterwards, -1 for unchanged
    QTest::addColumn<int>("attempts");
    // A card-less reader answers FF, which is tried three times and then recorded as 3, not as the
    // raw FF. The other two rows never yield a valid answer, so there is no status to record.
    QTest::newRow("no card, status FF") << "nocard" << 3 << 3;
    QTest::newRow("bad check byte") << "corrupt" << -1 << 3;
    QTest::newRow("silent") << "silent" << -1 << 3;
}

void tst_CardReader::cardSerialFailures()
{
    QFETCH(QString, fault);
    QFETCH(int, status);
    QFETCH(int, attempts);
    PtyReaderSim &sim = m_fixture->attachSerial();
    core().insertCard(kReaderSerial);
    if (fault == "nocard")
        core().removeCard();
    sim.setCorruptCheck(fault == "corrupt");
    sim.setSilent(fault == "silent");
    // 77 is a marker that no row expects from the reader; finding it afterwards proves that the
    // failed exchange left the status alone.
    ReaderLink::setReaderLastStatus(77);
    QString d10 = "x", dh = "x", d8 = "x";
    QVERIFY(!CPIC().GetCardData(d10, dh, d8));
    // Joining the three outputs checks in one step that each has been cleared of its starting x.
    QCOMPARE(d10 + dh + d8, QString());
    QCOMPARE(ReaderLink::ReaderLastStatus(), status < 0 ? 77 : status);
    // Counts the frames that reached the simulator, so a lost retry or an extra one fails even
    // though the call returns false either way.
    QCOMPARE(sim.requestFrames().size(), attempts);
}

void tst_CardReader::floodIsPurgedAndFails()
{
    PtyReaderSim &sim = m_fixture->attachSerial();
    core().insertCard(kReaderSerial);
    sim.setFloodBytes(3000);
    QString d10, dh, d8;
    QVERIFY(!CPIC().GetCardData(d10, dh, d8));
    // The second read uses the same port and card. Any flood bytes still buffered would be taken
    // as the start of its answer and make it fail.
    sim.setFloodBytes(0);
    QVERIFY(CPIC().GetCardData(d10, dh, d8)); // nothing of the flood is left over
    QCOMPARE(d10, QString("1144201745"));
}

void tst_CardReader::pushedCardNumber_data()
{
    QTest::addColumn<QByteArray>("pushed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("d10");
    QTest::addColumn<QString>("dh");
    QTest::addColumn<QString>("d8");
    // Three bytes are taken high byte first: 0x12ABCD is 1223629, padded to ten digits. The
    // eight-digit form joins 0x12 as 018 and 0xABCD as 43981.
    QTest::newRow("three bytes") << QByteArray::fromHex("12ABCD") << true << "0001223629" << "12ABCD" << "01843981";
    QTest::newRow("two bytes") << QByteArray::fromHex("12AB") << false << "" << "" << "";
}

void tst_CardReader::pushedCardNumber()
{
    QFETCH(QByteArray, pushed);
    QFETCH(bool, ok);
    QFETCH(QString, d10);
    QFETCH(QString, dh);
    QFETCH(QString, d8);
    PtyReaderSim &sim = m_fixture->attachSerial();
    // The output is set up before the call because GetCardDataEx() sends no request that could
    // prompt the simulator to answer.
    sim.pushBytes(pushed, 40);
    QString r10, rh, r8;
    QCOMPARE(CPIC().GetCardDataEx(r10, rh, r8), ok);
    QCOMPARE(r10, d10);
    QCOMPARE(rh, dh);
    QCOMPARE(r8, d8);
    QVERIFY(sim.requestFrames().isEmpty()); // nothing is sent: the reader's own output is taken
}

void tst_CardReader::cardIsExists_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("card");
    QTest::addColumn<quint8>("asked");
    // Versions 1.0 and 1.1 have the presence check done by reading the serial with 03; from 1.2
    // the tests expect the dedicated command A3.
    QTest::newRow("1.0 reads the serial") << 0 << true << quint8(0x03);
    QTest::newRow("1.1 without card") << 1 << false << quint8(0x03);
    QTest::newRow("1.2 asks card present") << 2 << true << quint8(0xA3);
    QTest::newRow("1.2 without card") << 2 << false << quint8(0xA3);
}

void tst_CardReader::cardIsExists()
{
    QFETCH(int, minor);
    QFETCH(bool, card);
    QFETCH(quint8, asked);
    m_fixture->attachSerial();
    core().setSerialVersion(1, minor);
    if (card)
        core().insertCard(kReaderSerial);
    QCOMPARE(CPIC().CardIsExists(), card);
    // Entry 0 is the version request, which has to come first because its answer decides which
    // command follows.
    QCOMPARE(core().serialCommands().at(1), asked);
}

void tst_CardReader::blockReadAndWrite()
{
    m_fixture->attachSerial();
    core().insertCard(kReaderSerial);
    CPIC pic;
    const QString data = "00112233445566778899AABBCCDDEEFF";
    // The data goes in as lower case and is compared in upper case, so the case of the hex digits
    // must not matter. Result 0 means success.
    QCOMPARE(pic.SetBlockData(4, 1, "FFFFFFFFFFFF", data.toLower(), "1144201745"), 0);
    QCOMPARE(core().block(4, 1).toHex().toUpper(), data.toLatin1());
    QString read;
    QCOMPARE(pic.GetBlockData(4, 1, "FFFF", read), 0); // a short key is padded with F
    QCOMPARE(read, data);
    // The read is one frame 04 sector block 01 key.
    QCOMPARE(core().serialPayloads().last(), QByteArray::fromHex("04040101FFFFFFFFFFFF"));
}

void tst_CardReader::wrongKeyIsRefused()
{
    m_fixture->attachSerial();
    core().insertCard(kReaderSerial);
    core().setSectorKey(5, QByteArray::fromHex("A1B2C3D4E5F6"));
    CPIC pic;
    QString read = "stale";
    QCOMPARE(pic.GetBlockData(5, 0, "FFFFFFFFFFFF", read), 2);
    // A refused read empties the output too, so stale data cannot pass for the block's content.
    QCOMPARE(read, QString());
    QCOMPARE(core().serialPayloads().size(), 1); // a refused key is not tried again
    QCOMPARE(pic.GetBlockData(5, 0, "A1B2C3D4E5F6", read), 0);
}

void tst_CardReader::statusOfCodeCommands_data()
{
    QTest::addColumn<quint8>("command");
    QTest::addColumn<quint8>("status");   // answered this many times in a row
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("sent");        // frames of the command
    QTest::addColumn<int>("lastStatus");
    // FD is worth repeating only for a read: one FD, then a good answer, makes two frames and
    // result 0. For a write or a key change the same FD ends the call at once with result 4.
    QTest::newRow("read answered FD is tried again") << quint8(0x04) << quint8(0xFD) << 1 << 0 << 2 << 0xFB;
    // FF is repeated up to three frames in all. The third FF ends the call with result 1 and last
    // status 3, whereas a single FF is overcome by the second frame.
    QTest::newRow("read answered FF three times") << quint8(0x04) << quint8(0xFF) << 3 << 1 << 3 << 3;
    QTest::newRow("write answered FD") << quint8(0x06) << quint8(0xFD) << 1 << 4 << 1 << 0xFD;
    QTest::newRow("write answered FF once") << quint8(0x06) << quint8(0xFF) << 1 << 0 << 2 << 0xFB;
    QTest::newRow("key change answered FD") << quint8(0x02) << quint8(0xFD) << 1 << 4 << 1 << 0xFD;
    QTest::newRow("key change answered FE") << quint8(0x02) << quint8(0xFE) << 1 << 2 << 1 << 0xFE;
}

void tst_CardReader::statusOfCodeCommands()
{
    QFETCH(quint8, command);
    QFETCH(quint8, status);
    QFETCH(int, times);
    QFETCH(int, result);
    QFETCH(int, sent);
    QFETCH(int, lastStatus);
    m_fixture->attachSerial();
    core().insertCard(kReaderSerial);
    // Each call queues one failure, so the loop makes the simulator refuse that many frames in a
    // row. A key change concerns the whole sector and so has -1 in place of a block number.
    for (int i = 0; i < times; ++i)
        core().failOnce(command, 4, command == 0x02 ? -1 : 1, status);
    CPIC pic;
    QString read;
    const int code = command == 0x04 ? pic.GetBlockData(4, 1, "FFFFFFFFFFFF", read)
        : command == 0x06            ? pic.SetBlockData(4, 1, "FFFFFFFFFFFF", QString(32, '1'), "1144201745")
                                     : pic.SetPassword(4, "FFFFFFFFFFFF", "A1A2A3A4A5A6", "1144201745");
    QCOMPARE(code, result);
    // Only frames of the tested command are counted, because other requests, such as the one for
    // the version, may be in the list too.
    QCOMPARE(int(core().serialCommands().count(command)), sent);
    QCOMPARE(ReaderLink::ReaderLastStatus(), lastStatus);
}

void tst_CardReader::serialAndBlock()
{
    m_fixture->attachSerial();
    core().insertCard(kReaderSerial);
    core().setBlock(2, 2, QByteArray::fromHex("0102030405060708090A0B0C0D0E0F10"));
    QString serial, block;
    QCOMPARE(CPIC().GetAllData(2, 2, "FFFFFFFFFFFF", serial, block), 0);
    QCOMPARE(serial, QString("44332211"));
    QCOMPARE(block, QString("0102030405060708090A0B0C0D0E0F10"));
}

void tst_CardReader::sectorByFirmwareKind_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<QList<quint8>>("commands");
    // With 1.0 the sector is put together from three single block reads; 1.1 fetches it with one
    // A1. Both start with the version request FA.
    QTest::newRow("1.0 block by block") << 0 << QList<quint8>{0xFA, 0x04, 0x04, 0x04};
    QTest::newRow("1.1 one sector read") << 1 << QList<quint8>{0xFA, 0xA1};
}

void tst_CardReader::sectorByFirmwareKind()
{
    QFETCH(int, minor);
    QFETCH(QList<quint8>, commands);
    m_fixture->attachSerial();
    core().insertCard(kReaderSerial);
    core().setSerialVersion(1, minor);
    for (int b = 0; b < 3; ++b)
        core().setBlock(7, b, QByteArray(16, char(0x10 + b)));
    QString data;
    QCOMPARE(CPIC().GetSectorData(7, "FFFFFFFFFFFF", data), 0);
    // The text of ones is replaced whole and only starts the string. What is expected is 1010...,
    // 1111... and 1212..., 32 digits for each block, so blocks returned in the wrong order would
    // show.
    QCOMPARE(data, QString(32, '1').replace(0, 32, QByteArray(16, 0x10).toHex().toUpper())
                       + QByteArray(16, 0x11).toHex().toUpper() + QByteArray(16, 0x12).toHex().toUpper());
    QCOMPARE(core().serialCommands(), commands);
}

void tst_CardReader::sectorWriteStopsAtFailingBlock()
{
    m_fixture->attachSerial();
    core().insertCard(kReaderSerial);
    core().setSerialVersion(1, 0);
    // Version 1.0 writes a sector as three separate 06 frames, so the refusal can be aimed at the
    // middle block. FE comes back as result 2.
    core().failOnce(0x06, 3, 1, 0xFE);
    const QString data = QString(32, 'A') + QString(32, 'B') + QString(32, 'C');
    QCOMPARE(CPIC().SetSectorData(3, "FFFFFFFFFFFF", data, "1144201745"), 2);
    QCOMPARE(core().block(3, 0), QByteArray(16, char(0xAA))); // written before the failure
    // Block 1 was refused and block 2 must not have been tried. A failed sector write can
    // therefore leave the card partly written, and there is no rollback.
    QCOMPARE(core().block(3, 1), QByteArray(16, '\0'));
    QCOMPARE(core().block(3, 2), QByteArray(16, '\0'));
    QVERIFY(!ReaderLink::isOpen());
}

void tst_CardReader::firmwareFourSendsSerial()
{
    m_fixture->attachSerial();
    core().insertCard(kReaderSerial);
    core().setSerialVersion(1, 4);
    CPIC pic;
    const QString data = QString(32, '5');
    QCOMPARE(pic.SetBlockData(1, 2, "FFFFFFFFFFFF", data, "1144201745"), 0);
    // Command 22, sector 1, block 2, then 01, the key, the 16 data bytes and finally the serial in
    // card byte order, 11 22 33 44.
    const QByteArray expected = QByteArray::fromHex("22010201FFFFFFFFFFFF") + QByteArray(16, 0x55) + QByteArray::fromHex("11223344");
    QCOMPARE(core().serialPayloads().last().toHex(), expected.toHex());
    // The reader refuses a write that names another card (0xFD): result 4.
    QCOMPARE(pic.SetBlockData(1, 2, "FFFFFFFFFFFF", data, "1"), 4);
    // A sector write goes as 0x23 with the serial after the 48 data bytes.
    QCOMPARE(pic.SetSectorData(1, "FFFFFFFFFFFF", QString(96, '6'), "1144201745"), 0);
    QCOMPARE(core().serialPayloads().last().toHex(),
             (QByteArray::fromHex("230101FFFFFFFFFFFF") + QByteArray(48, 0x66) + QByteArray::fromHex("11223344")).toHex());
}

void tst_CardReader::setPassword()
{
    m_fixture->attachSerial();
    core().insertCard(kReaderSerial);
    CPIC pic;
    QCOMPARE(pic.SetPassword(6, "FFFFFFFFFFFF", "0102030405AB", "1144201745"), 0);
    QCOMPARE(core().sectorKey(6), QByteArray::fromHex("0102030405AB"));
    QCOMPARE(core().serialPayloads().last(), QByteArray::fromHex("020601FFFFFFFFFFFF0102030405AB"));
    // The sector now has the new key, so giving the old one again is refused with result 2.
    QCOMPARE(pic.SetPassword(6, "FFFFFFFFFFFF", "000000000000", "1144201745"), 2);
    // Firmware 1.4: 0x21 with the serial, answered as 0x02.
    core().setSerialVersion(1, 4);
    // The same CPIC object switches from 02 to 21 once the simulator reports 1.4, so the version
    // must not be remembered from an earlier call.
    QCOMPARE(pic.SetPassword(6, "0102030405AB", "FFFFFFFFFFFF", "1144201745"), 0);
    QCOMPARE(core().serialPayloads().last(), QByteArray::fromHex("210601" "0102030405AB" "FFFFFFFFFFFF" "11223344"));
    QCOMPARE(core().sectorKey(6), kReaderFactoryKey);
}

void tst_CardReader::badInputRaises()
{
    m_fixture->attachSerial();
    core().insertCard(kReaderSerial);
    CPIC pic;
    QString read;
    // G is not a hex digit. Malformed arguments raise an exception, unlike a refusal by the
    // reader, which comes back as a result code.
    QVERIFY_THROWS_EXCEPTION(CardLibraryError, pic.GetBlockData(1, 0, "FFFFFFFFFFFG", read));
    QVERIFY(!ReaderLink::isOpen()); // closed on the way out
    core().setSerialVersion(1, 4);
    // With 1.4 the card number becomes part of the frame, so text that is not a number cannot be
    // encoded. The block must still be all zeros afterwards.
    QVERIFY_THROWS_EXCEPTION(CardLibraryError, pic.SetBlockData(1, 0, "FFFFFFFFFFFF", QString(32, '0'), "not a number"));
    QCOMPARE(core().block(1, 0), QByteArray(16, '\0'));
}

QTEST_GUILESS_MAIN(tst_CardReader)
#include "tst_cardreader.moc"
