// Frames, checks and number forms of the desk reader, without a device.
#include "cardlib/HexText.h"
#include "cardlib/ReaderCommands.h"
#include "cardlib/ReaderFrames.h"
#include "cardlib/TessalineSettings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Tessaline;

class tst_CardFrames : public QObject
{
    Q_OBJECT

private slots:
    void crc16_data();
    void crc16();
    void serialRequest_data();
    void serialRequest();
    void serialReply_data();
    void serialReply();
    void usbRequestFrame();
    void usbReply_data();
    void usbReply();
    void cardNumberForms_data();
    void cardNumberForms();
    void pushedNumberForms_data();
    void pushedNumberForms();
    void firmwareKind_data();
    void firmwareKind();
    void serialKeyText();
    void hexText();
    void keySettings();
};

// The result is written low byte first, so 0x31C3 appears as C331. The second row is the body of
// the storage-class request that usbRequestFrame expects, and the empty row shows that the sum
// starts at zero.
void tst_CardFrames::crc16_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("crc");
    // Check value of CRC-16/XMODEM over the ASCII digits 1 to 9 is 0x31C3.
    QTest::newRow("check value") << QString::fromLatin1(QByteArray("123456789").toHex()) << "C331";
    QTest::newRow("usb serial read") << "EF02FFFFFF0000FF01FF0000" << "1F3C";
    QTest::newRow("empty") << "" << "0000";
}

void tst_CardFrames::crc16()
{
    QFETCH(QString, hex);
    QFETCH(QString, crc);
    QCOMPARE(ReaderFrames::ReaderFrameCrc16(hex), crc);
}

// A frame is 0B, a length byte, the payload, a check byte and 0D. The length counts itself, the
// payload and the check byte: one payload byte gives 03, ten give 0C. The check is the XOR of
// length and payload, so for F105 it is 04 ^ F1 ^ 05 = F0.
void tst_CardFrames::serialRequest_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("card serial") << QByteArray::fromHex("03") << QByteArray::fromHex("0B0303000D");
    QTest::newRow("buzzer") << QByteArray::fromHex("F105") << QByteArray::fromHex("0B04F105F00D");
    // The four FF bytes of the key cancel in the XOR, so the expected check byte leaves them out.
    QTest::newRow("read block key A1B2")
        << QByteArray::fromHex("04020101A1B2FFFFFFFF")
        << QByteArray::fromHex("0B0C04020101A1B2FFFFFFFF") + char(0x0C ^ 0x04 ^ 0x02 ^ 0x01 ^ 0x01 ^ 0xA1 ^ 0xB2) + char(0x0D);
}

void tst_CardFrames::serialRequest()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    QCOMPARE(ReaderFrames::serialRequest(payload).toHex(), frame.toHex());
}

// Each bad row spoils one part of the good reply: check byte, first byte or last byte. The
// two-byte row has both end marks but no room for length and check.
void tst_CardFrames::serialReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");
    // Length 08 counts itself, the command 03, the status FB, four data bytes and the check byte
    // that follows.
    const QByteArray body = QByteArray::fromHex("0803FB11223344");
    const char x = char(ReaderFrames::XorCheckByte(body, body.size(), 0));
    QTest::newRow("good") << QByteArray(1, 0x0A) + body + x + char(0x0D) << true;
    QTest::newRow("bad check byte") << QByteArray(1, 0x0A) + body + char(x ^ 1) + char(0x0D) << false;
    QTest::newRow("no leading 0A") << QByteArray(1, 0x0B) + body + x + char(0x0D) << false;
    QTest::newRow("no trailing 0D") << QByteArray(1, 0x0A) + body + x + char(0x0E) << false;
    QTest::newRow("two bytes") << QByteArray::fromHex("0A0D") << false;
}

void tst_CardFrames::serialReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, valid);
    QCOMPARE(ReaderFrames::serialReplyValid(reply), valid);
    // The data keeps the length byte in front, so the command is at index 1, the status at 2 and
    // the card data starts at 3.
    if (valid)
        QCOMPARE(ReaderFrames::serialReplyData(reply).toHex().toUpper(), QByteArray("0803FB11223344"));
}

// The first byte of the payload is the command and is not counted in the length: 05F401 gives
// length 0200, two bytes written low byte first. The checksum covers the 14 bytes before it.
void tst_CardFrames::usbRequestFrame()
{
    QCOMPARE(ReaderFrames::UsbReaderBuildFrame("01"), QString("EF02FFFFFF0000FF01FF00001F3C"));
    const QString buzzer = ReaderFrames::UsbReaderBuildFrame("05F401");
    QCOMPARE(buzzer.left(28), QString("EF02FFFFFF0000FF05FF0200F401"));
    QCOMPARE(buzzer.right(4), ReaderFrames::ReaderFrameCrc16(buzzer.left(28)));
}

// A one-byte payload other than 00 comes back as a status with empty text, 01 being turned into 3.
// Data comes back with status 0, and its text starts at the 08 marker: marker, length 0400, then
// 11223344.
void tst_CardFrames::usbReply_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("garbage");   // bytes before the reply
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("badCrc");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::newRow("status 00") << "00" << 0 << "08" << false << true << 0 << "08010000";
    QTest::newRow("status 01 is 3") << "01" << 0 << "08" << false << true << 3 << "";
    QTest::newRow("status 05") << "05" << 0 << "08" << false << true << 5 << "";
    QTest::newRow("data after garbage") << "11223344" << 7 << "08" << false << true << 0 << "08040011223344";
    QTest::newRow("bad crc") << "00" << 0 << "08" << true << false << 0 << "";
    QTest::newRow("no 08 marker") << "00" << 0 << "07" << false << false << 0 << "";
}

void tst_CardFrames::usbReply()
{
    QFETCH(QString, payload);
    QFETCH(int, garbage);
    QFETCH(QString, marker);
    QFETCH(bool, badCrc);
    QFETCH(bool, ok);
    QFETCH(int, status);
    QFETCH(QString, text);
    const QString request = ReaderFrames::UsbReaderBuildFrame("01");
    // A reply repeats the first nine bytes of the request, up to and including the command; the
    // marker then stands where the request has FF.
    const QString body = request.left(18) + marker + HexText::littleEndian(quint32(payload.size() / 2), 2) + payload;
    QString crc = ReaderFrames::ReaderFrameCrc16(body);
    // Picks a value that differs from the real checksum even if that happens to be 0000.
    if (badCrc)
        crc = crc == "0000" ? "0101" : "0000";
    // Garbage in front means that the parser has to search for the start of the reply.
    QByteArray received = QByteArray(garbage, char(0x77)) + HexText::toBytes(body + crc);
    // Zeros fill the buffer to 1024 bytes, so the end of the reply must come from its own length
    // field.
    received.append(QByteArray(1024 - received.size(), '\0'));
    const auto reply = ReaderFrames::parseUsbReply(request, received);
    QCOMPARE(reply.ok, ok);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.text, text);
}

// The eight-digit form drops the top byte and writes the next as three digits and the low two as
// five: 44332211 gives 0x33 = 051 and 0x2211 = 08721. Leading zeros are kept in both forms.
void tst_CardFrames::cardNumberForms_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("d10");
    QTest::addColumn<QString>("d8");
    QTest::newRow("11 22 33 44") << "44332211" << "1144201745" << "05108721";
    QTest::newRow("zero") << "00000000" << "0000000000" << "00000000";
    QTest::newRow("all ones") << "FFFFFFFF" << "4294967295" << "25565535";
}

void tst_CardFrames::cardNumberForms()
{
    QFETCH(QString, hex);
    QFETCH(QString, d10);
    QFETCH(QString, d8);
    const CardNumberForms forms = CardNumberForms::fromHex8(hex);
    QCOMPARE(forms.CardData10, d10);
    QCOMPARE(forms.CardDataH, hex);
    QCOMPARE(forms.CardData8, d8);
}

// The eight-digit form here uses the first three bytes: 12ABCD gives 018 and 43981, but 0012ABCD
// gives 000 and 0x12AB = 04779. The ten-digit form covers the whole number, so it is the same in
// both rows.
void tst_CardFrames::pushedNumberForms_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("d10");
    QTest::addColumn<QString>("d8");
    QTest::newRow("three bytes") << "12ABCD" << true << "0001223629" << "01843981";
    QTest::newRow("four bytes") << "0012ABCD" << true << "0001223629" << "00004779";
    QTest::newRow("two bytes") << "12AB" << false << "" << "";
}

void tst_CardFrames::pushedNumberForms()
{
    QFETCH(QString, hex);
    QFETCH(bool, ok);
    QFETCH(QString, d10);
    QFETCH(QString, d8);
    CardNumberForms forms;
    QCOMPARE(CardNumberForms::fromPushedHex(hex, forms), ok);
    QCOMPARE(forms.CardData10, d10);
    QCOMPARE(forms.CardData8, d8);
    // Refused text must leave all three forms empty.
    QCOMPARE(forms.CardDataH, ok ? hex : QString());
}

// V10.2 is kind 2 while 1.2 is kind 3, so the last digit alone does not decide. Kind 0 stands for
// a reader that did not reply.
void tst_CardFrames::firmwareKind_data()
{
    QTest::addColumn<bool>("replied");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("kind");
    QTest::newRow("no reply") << false << "" << 0;
    QTest::newRow("1.0") << true << "1.0" << 1;
    QTest::newRow("1.1") << true << "1.1" << 2;
    QTest::newRow("V10.2") << true << "V10.2" << 2;
    QTest::newRow("1.2") << true << "1.2" << 3;
    QTest::newRow("1.4") << true << "1.4" << 4;
}

void tst_CardFrames::firmwareKind()
{
    QFETCH(bool, replied);
    QFETCH(QString, version);
    QFETCH(int, kind);
    QCOMPARE(ReaderCommands::firmwareKindOf(replied, version), kind);
}

// Short keys are filled up with F to twelve digits, the six bytes of a sector key; fourteen digits
// are refused rather than cut.
void tst_CardFrames::serialKeyText()
{
    QCOMPARE(ReaderCommands::serialKeyText("A1B2"), QString("A1B2FFFFFFFF"));
    QCOMPARE(HexText::toBytes(ReaderCommands::serialKeyText("A1B2")).toHex().toUpper(), QByteArray("A1B2FFFFFFFF"));
    QCOMPARE(ReaderCommands::serialKeyText("123456789ABC"), QString("123456789ABC"));
    QVERIFY_THROWS_EXCEPTION(CardLibraryError, ReaderCommands::serialKeyText("123456789ABCDE"));
}

void tst_CardFrames::hexText()
{
    QCOMPARE(HexText::toBytes("a1B2c"), QByteArray::fromHex("A1B2")); // odd last digit ignored
    QVERIFY_THROWS_EXCEPTION(CardLibraryError, HexText::toBytes("A1G2"));
    QCOMPARE(HexText::fromBytes(QByteArray::fromHex("0aff")), QString("0AFF"));
    // Swaps the order of the bytes; the two digits within a pair stay in place.
    QCOMPARE(HexText::reversePairs("11223344"), QString("44332211"));
}

// The settings are shared by the whole process, so a rejected value must leave the old one in
// force and the test has to restore the defaults at its end.
void tst_CardFrames::keySettings()
{
    const QString water = TessalineSettings::waterSectorKey();
    QCOMPARE(water.size(), 12);
    QVERIFY(!TessalineSettings::setWaterSectorKey("12345"));
    QVERIFY(!TessalineSettings::setLibraryKeyText("12345678901G"));
    QCOMPARE(TessalineSettings::waterSectorKey(), water);

    QTemporaryDir dir;
    const QString ini = dir.filePath("Tessaline.ini");
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Keys]\nWaterSectorKey=0a0b0c0d0e0f\nKeyCardSectorKey=bad\nLibraryKeyText=112233445566\n");
    f.close();
    const QString keyCard = TessalineSettings::keyCardSectorKey();
    // Loading succeeds although one entry is invalid: each entry is judged by itself, and
    // lower-case digits are stored as upper case.
    QVERIFY(TessalineSettings::loadFile(ini));
    QCOMPARE(TessalineSettings::waterSectorKey(), QString("0A0B0C0D0E0F"));
    QCOMPARE(TessalineSettings::keyCardSectorKey(), keyCard); // an invalid value changes nothing
    QCOMPARE(TessalineSettings::libraryKeyText(), QString("112233445566"));
    TessalineSettings::restoreDefaults();
    QCOMPARE(TessalineSettings::waterSectorKey(), water);
}

QTEST_GUILESS_MAIN(tst_CardFrames)
#include "tst_cardframes.moc"
