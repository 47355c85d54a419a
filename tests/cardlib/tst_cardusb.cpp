// The desk reader on the USB storage-class channel, through a fake pass-through device.
#include "sim/ReaderFixture.h"

#include "cardlib/CPIC.h"
#include "cardlib/ReaderFrames.h"
#include "cardlib/ReaderLink.h"

#include <QtTest>

using namespace Tessaline;

// Drives CPIC against a simulated reader and checks what its calls return, which frames reach the
// fake device and what last status ReaderLink keeps. Each test function and data row gets a new
// ReaderFixture from init. A test attaches the devices it wants, puts a card or a version text
// into the fixture's core, and CPIC then has to find the reader by itself. The _data functions
// supply the rows for the test of the same name.
class tst_CardUsb : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void discovery();
    void onlyUsbDevicesAreAsked();
    void serialPortComesFirst();
    void cardSerial();
    void statusOfReplies_data();
    void statusOfReplies();
    void buzzerAndUnofferedCommands();
    void cardIsExists_data();
    void cardIsExists();
    void blocksAndSectors();

private:
    std::unique_ptr<ReaderFixture> m_fixture;
    SimReaderCore &core() { return *m_fixture->core; }
};

void tst_CardUsb::init()
{
    m_fixture = std::make_unique<ReaderFixture>();
}

void tst_CardUsb::cleanup()
{
    m_fixture.reset();
}

void tst_CardUsb::discovery()
{
    CPIC pic;
    QVERIFY(!pic.IsOnline());
    FakeUsbStorage &usb = m_fixture->attachUsb();
    QVERIFY(pic.IsOnline());
    QVERIFY(!ReaderLink::isOpen());
    QVERIFY(ReaderLink::rememberedUsbPath().endsWith("/dev/sg1"));
    QVERIFY(pic.IsOnline());
    // One open for each of the two calls since attaching, as the link is closed in between. The
    // remembered path doesn't replace the inquiry: once that goes unanswered, the reader is
    // offline.
    QCOMPARE(usb.opens(), 2);
    QVERIFY(usb.framesSent().isEmpty()); // only the inquiry
    usb.setAnswersInquiry(false);
    QVERIFY(!pic.IsOnline());
}

void tst_CardUsb::onlyUsbDevicesAreAsked()
{
    m_fixture->attachUsb(false);
    QVERIFY(!CPIC().IsOnline());
    // The device must be passed over before it is opened; opening it and ignoring its answer would
    // leave a path in this list.
    QCOMPARE(m_fixture->scsiPathsOpened(), QStringList());
}

void tst_CardUsb::serialPortComesFirst()
{
    m_fixture->attachUsb();
    QVERIFY(CPIC().IsOnline());
    QVERIFY(!ReaderLink::isSerial());
    m_fixture->attachSerial();
    core().setSerialVersion(1, 4);
    QString ver;
    QVERIFY(CPIC().GetVer(ver));
    QCOMPARE(ver, QString("1.4")); // the serial reader answered
    QVERIFY(m_fixture->usb()->framesSent().isEmpty());
}

void tst_CardUsb::cardSerial()
{
    FakeUsbStorage &usb = m_fixture->attachUsb();
    usb.setReplyOffset(5); // the reply is found anywhere in the data read back
    core().insertCard(0x44332211);
    QString d10, dh, d8;
    QVERIFY(CPIC().GetCardData(d10, dh, d8));
    // One number in three forms: 0x44332211 is 1144201745 in decimal, and the eight digits join
    // byte 0x33 as 051 to the low half 0x2211 as 08721, without the top byte.
    QCOMPARE(d10, QString("1144201745"));
    QCOMPARE(dh, QString("44332211"));
    QCOMPARE(d8, QString("05108721"));
    QCOMPARE(usb.framesSent(), QStringList{"EF02FFFFFF0000FF01FF00001F3C"});
    QCOMPARE(ReaderLink::ReaderLastStatus(), 0);
}

void tst_CardUsb::statusOfReplies_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("lastStatus");
    // Pairs the result of GetBlockData with the last status after a failed GetCardData. Status 1
    // becomes 3, while 5 passes through. A reply that can't be accepted gives 1 and leaves the
    // last status alone, so 9 is what the test itself put there.
    QTest::newRow("status 1 is 3") << "status1" << 3 << 3;
    QTest::newRow("status 5") << "status5" << 5 << 5;
    QTest::newRow("bad crc") << "crc" << 1 << 9;
    QTest::newRow("no 08 marker") << "marker" << 1 << 9;
}

void tst_CardUsb::statusOfReplies()
{
    QFETCH(QString, fault);
    QFETCH(int, result);
    QFETCH(int, lastStatus);
    FakeUsbStorage &usb = m_fixture->attachUsb();
    core().insertCard(1);
    if (fault == "status1")
        usb.setStatusOnce(1);
    if (fault == "status5")
        usb.setStatusOnce(5);
    usb.setCorruptCrc(fault == "crc");
    usb.setWrongMarker(fault == "marker");
    QString block = "stale";
    QCOMPARE(CPIC().GetBlockData(1, 0, "FFFFFFFFFFFF", block), result);
    QCOMPARE(block, QString());
    ReaderLink::setReaderLastStatus(9);
    QString d10, dh, d8;
    // The block read used up the one-time status, so it is armed again; the CRC and marker faults
    // stay set.
    if (fault == "status1")
        usb.setStatusOnce(1);
    if (fault == "status5")
        usb.setStatusOnce(5);
    QVERIFY(!CPIC().GetCardData(d10, dh, d8));
    QCOMPARE(ReaderLink::ReaderLastStatus(), lastStatus);
}

void tst_CardUsb::buzzerAndUnofferedCommands()
{
    FakeUsbStorage &usb = m_fixture->attachUsb();
    core().insertCard(1);
    CPIC pic;
    QVERIFY(pic.Buzzer(5));
    // Skips the first eight bytes. F401, low byte first, is 500, a hundred for each unit of the
    // argument 5. The last four digits come from the frame itself, so they aren't tested here.
    QCOMPARE(usb.framesSent().last().mid(16), QString("05FF0200F401") + usb.framesSent().last().right(4));
    QVERIFY(!pic.Light(5));
    QString d10 = "x", dh = "x", d8 = "x", serial, block;
    QVERIFY(!pic.GetCardDataEx(d10, dh, d8));
    QCOMPARE(d10 + dh + d8, QString());
    QCOMPARE(pic.GetAllData(1, 0, "FFFFFFFFFFFF", serial, block), 1);
    // Still only the buzzer's frame: the three refused calls sent nothing, even with a card
    // present.
    QCOMPARE(usb.framesSent().size(), 1);
}

void tst_CardUsb::cardIsExists_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<bool>("card");
    QTest::addColumn<bool>("exists");
    QTest::newRow("V10 with card") << QByteArray("V10.3") << true << true;
    QTest::newRow("V10 without card") << QByteArray("V10.3") << false << false;
    QTest::newRow("other version") << QByteArray(" V2.0 \r\n") << true << false;
}

void tst_CardUsb::cardIsExists()
{
    QFETCH(QByteArray, version);
    QFETCH(bool, card);
    QFETCH(bool, exists);
    m_fixture->attachUsb();
    core().setUsbVersionText(version);
    if (card)
        core().insertCard(7);
    QCOMPARE(CPIC().CardIsExists(), exists);
}

void tst_CardUsb::blocksAndSectors()
{
    FakeUsbStorage &usb = m_fixture->attachUsb();
    core().insertCard(7);
    core().setUsbVersionText("V10.3");
    CPIC pic;
    const QString data = QString(32, 'A') + QString(32, 'B') + QString(32, 'C');
    QCOMPARE(pic.SetSectorData(2, "FFFFFFFFFFFF", data, "7"), 0);
    QString read;
    QCOMPARE(pic.GetSectorData(2, "FFFFFFFFFFFF", read), 0);
    QCOMPARE(read, data);
    QVERIFY(usb.framesSent().last().startsWith("EF02FFFFFF0000FF06FF070002FFFFFFFFFFFF"));
    QCOMPARE(pic.GetBlockData(2, 1, "FFFFFFFFFFFF", read), 0);
    QCOMPARE(read, QString(32, 'B'));
    QVERIFY(usb.framesSent().last().startsWith("EF02FFFFFF0000FF03FF070009FFFFFFFFFFFF")); // 2 × 4 + 1
    QCOMPARE(pic.SetPassword(2, "FFFFFFFFFFFF", "010203040506", "7"), 0);
    // The old key is refused with 2 from here on, so the write below needs the new one.
    QCOMPARE(pic.GetBlockData(2, 1, "FFFFFFFFFFFF", read), 2);
    QCOMPARE(pic.SetBlockData(2, 0, "010203040506", QString(32, 'D'), "7"), 0);
    // Looks at the simulated card directly, so the write is proved without GetBlockData: 32 digits
    // D are 16 bytes 0xDD.
    QCOMPARE(core().block(2, 0), QByteArray(16, char(0xDD)));
}

QTEST_GUILESS_MAIN(tst_CardUsb)
#include "tst_cardusb.moc"
