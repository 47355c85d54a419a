// Request frames, the reply layout and the reply checks.
#include "devicelib/ControllerFrame.h"
#include "devicelib/HexText.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include <QtTest>

// Checks request building and reply checking on in-memory bytes, with no controller or line
// involved. The table-driven tests take their rows from the matching _data slot. Requests are
// compared as hex text through pubOpterDerviceMJ and as bytes through ControllerFrame, so both
// forms must agree on layout, padding and refusals. Replies are made with buildReply and judged by
// checkReply against the request they should answer.
class tst_frames : public QObject
{
    Q_OBJECT
private slots:
    void createBstrCommand_data();
    void createBstrCommand();
    void refusedFrames_data();
    void refusedFrames();
    void firstCard34UsesWideFrame();
    void shortDataIsPaddedToTheLengthByte_data();
    void shortDataIsPaddedToTheLengthByte();
    void replyCheck_data();
    void replyCheck();
    void replyLayoutRoundTrip();
};

// The count is in bytes, and each byte takes two hex digits, so zeros(28) is 56 characters.
static QString zeros(int bytes) { return QString(bytes * 2, QLatin1Char('0')); }

// Whole frames are spelled out, so a change of any byte shows. The layout is start 9E, type, two
// number bytes high first, code, length, data, two sum bytes high first, end 9D. Nine bytes are
// not data, so a 37-byte frame (length 25 hex) holds 28 data bytes.
void tst_frames::createBstrCommand_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("frame");
    // The worked frame: run information of controller 0400012, send key 0 and send key 10.
    QTest::newRow("18 for 0400012") << 12 << 4 << "18"
        << "9E04000C1825" + zeros(28) + "00EB9D";
    // The key is already added to the code by the caller: 18 + 10 = 28 hex. The sum follows the
    // code as sent and rises by 10 hex, from EB to FB.
    QTest::newRow("18 with key 10") << 12 << 4 << "28"
        << "9E04000C2825" + zeros(28) + "00FB9D";
    // The two literals join to "1e12345601". The frame comes out in upper case whatever the case
    // of the command.
    QTest::newRow("lower-case data") << 12 << 4 << "1e123456" "01"
        << "9E04000C1E2512345601" + zeros(24) + "018E9D";
    QTest::newRow("largest number") << 65535 << 6 << "1E12345601"
        << "9E06FFFF1E251234560100000000000000000000000000000000000000000000000003829D";
    // The type is written as two decimal digits: type 12 is the byte 12 hex.
    QTest::newRow("type as decimal digits") << 300 << 12 << "2F0001"
        << "9E12012C2F250001000000000000000000000000000000000000000000000000000001329D";
    QTest::newRow("broadcast search") << 0 << 0 << "49"
        << "9E000000492500000000000000000000000000000000000000000000000000000000010C9D";
    // One data byte 01 and 38 zeros make 39, which with the nine other bytes is exactly 48 (30
    // hex), so nothing is padded.
    QTest::newRow("32 fills 48 bytes") << 1 << 1 << "3201" + zeros(38)
        << "9E010001323001" + zeros(38) + "01039D";
}

void tst_frames::createBstrCommand()
{
    QFETCH(int, number);
    QFETCH(int, type);
    QFETCH(QString, command);
    QFETCH(QString, frame);
    pubOpterDerviceMJ device;
    QCOMPARE(device.CreateBstrCommand(number, static_cast<qint16>(type), command), frame);
    QVERIFY(device.LastFrameError().isEmpty());
}

void tst_frames::refusedFrames_data()
{
    // Wider than the 32-bit number CreateBstrCommand takes, because buildRequest is also called
    // with it directly.
    QTest::addColumn<qint64>("number");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("status");
    using FS = ControllerFrame::FrameStatus;
    // A send key sum of three digits ("100") or one ("F") makes an odd-length text.
    QTest::newRow("three-digit code") << qint64(12) << 4 << "100" << int(FS::NotHex);
    QTest::newRow("one-digit code") << qint64(12) << 4 << "F" << int(FS::NotHex);
    QTest::newRow("odd data") << qint64(12) << 4 << "1D123" << int(FS::NotHex);
    QTest::newRow("not hex") << qint64(12) << 4 << "1DZZ" << int(FS::NotHex);
    QTest::newRow("empty") << qint64(12) << 4 << "" << int(FS::NoCode);
    QTest::newRow("number above 16 bits") << qint64(99999) << 4 << "18" << int(FS::BadNumber);
    QTest::newRow("negative number") << qint64(-1) << 4 << "18" << int(FS::BadNumber);
    // A type is written as two decimal digits, so 99 is the largest that fits.
    QTest::newRow("type above 99") << qint64(1) << 100 << "18" << int(FS::BadType);
    // One byte past the limit: 37 - 9 leaves room for 28.
    QTest::newRow("29 data bytes in a 37-byte frame") << qint64(1) << 4 << "1D" + zeros(29) << int(FS::DataTooLong);
    QTest::newRow("40 data bytes in a 48-byte frame") << qint64(1) << 4 << "32" + zeros(40) << int(FS::DataTooLong);
    // The frame for 12 is 101 bytes long and holds 92 data bytes, so 93 is the first count
    // refused.
    QTest::newRow("93 data bytes for 12") << qint64(1) << 4 << "12" + zeros(93) << int(FS::DataTooLong);
}

void tst_frames::refusedFrames()
{
    QFETCH(qint64, number);
    QFETCH(int, type);
    QFETCH(QString, command);
    QFETCH(int, status);
    const ControllerFrame::RequestFrame built = ControllerFrame::buildRequest(number, type, command);
    QCOMPARE(int(built.status), status);
    // A refused request must leave no bytes, not a partly built frame that a caller could send.
    QVERIFY(built.bytes.isEmpty());
    pubOpterDerviceMJ device;
    // Keeps the cast to qint32 below from turning an out-of-range number into another, possibly
    // valid, one.
    if (number >= INT_MIN && number <= INT_MAX) {
        QCOMPARE(device.CreateBstrCommand(static_cast<qint32>(number), static_cast<qint16>(type), command), QString());
        QCOMPARE(device.LastFrameError(), ControllerFrame::describe(built.status));
    }
}

void tst_frames::firstCard34UsesWideFrame()
{
    pubOpterDerviceMJ device;
    const QString data = "3201" + zeros(48);  // 49 data bytes: too long for 48, fits 64
    QCOMPARE(device.CreateBstrCommand(1, 1, data), QString());
    const QString wide = device.CreateBstrCommand34(1, 1, data);
    // 64 bytes as hex text. The 49 data bytes need 58 with the rest of the frame, and zeros fill
    // what is left.
    QCOMPARE(wide.size(), 128);
    QCOMPARE(wide.mid(10, 2), QStringLiteral("40"));
    // The sum counts the wide length byte: 9E + 01 + 01 + 32 + 40 + 01 = 113 hex.
    QCOMPARE(wide.right(6), QStringLiteral("01139D"));
    // Every other code keeps its length in the wide form.
    QCOMPARE(device.CreateBstrCommand34(12, 4, "18"), device.CreateBstrCommand(12, 4, "18"));
}

void tst_frames::shortDataIsPaddedToTheLengthByte_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("length");
    QTest::newRow("12 with one weekday row") << "1201" + QString("01") + zeros(12) << 101;
    QTest::newRow("12 without data") << "12" << 101;
    QTest::newRow("17 without data") << "17" << 96;
    QTest::newRow("32 without data") << "32" << 48;
    QTest::newRow("41 full") << "41" + zeros(16) << 37;
}

void tst_frames::shortDataIsPaddedToTheLengthByte()
{
    QFETCH(QString, command);
    QFETCH(int, length);
    const QByteArray frame = ControllerFrame::buildRequest(1, 4, command).bytes;
    QCOMPARE(frame.size(), length);
    // The casts to quint8 matter: where char is signed, bytes such as 9D would compare as negative
    // numbers.
    QCOMPARE(static_cast<quint8>(frame.at(5)), static_cast<quint8>(length));
    QCOMPARE(static_cast<quint8>(frame.at(length - 1)), quint8(0x9D));
    // The sum runs over header, data and padding, and stops before its own two bytes and the end
    // byte.
    const quint16 sum = ControllerFrame::byteSum(frame, 0, length - 3);
    QCOMPARE(static_cast<quint8>(frame.at(length - 3)), static_cast<quint8>(sum >> 8));
    QCOMPARE(static_cast<quint8>(frame.at(length - 2)), static_cast<quint8>(sum & 0xFF));
}

void tst_frames::replyCheck_data()
{
    using namespace ControllerFrame;
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("testSum");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("frames");
    const QByteArray good = buildReply(0x04, 12, 0x18, 37, QByteArray::fromHex("0102"));
    QByteArray badSum = good;
    // Byte 35 is the low sum byte of a 37-byte frame, so only the sum is wrong and the rest still
    // matches the request.
    badSum[35] = static_cast<char>(badSum.at(35) ^ 1);
    QByteArray badStart = good;
    // This also makes the sum wrong, yet BadStart is expected: the start byte has to be reported
    // ahead of the checksum.
    badStart[0] = 0x7E;
    QTest::newRow("good") << good << true << int(ReplyStatus::Ok) << 1;
    QTest::newRow("empty") << QByteArray() << true << int(ReplyStatus::Empty) << 0;
    QTest::newRow("bad sum") << badSum << true << int(ReplyStatus::BadChecksum) << 0;
    QTest::newRow("bad sum not tested") << badSum << false << int(ReplyStatus::Ok) << 1;
    QTest::newRow("bad start") << badStart << true << int(ReplyStatus::BadStart) << 0;
    // buildReply gives this frame a correct sum, so the number alone is the reason for refusal.
    // The two rows below do the same for type and code.
    QTest::newRow("other number") << buildReply(0x04, 13, 0x18, 37, {}) << true << int(ReplyStatus::OtherController) << 0;
    QTest::newRow("other type") << buildReply(0x01, 12, 0x18, 37, {}) << true << int(ReplyStatus::OtherController) << 0;
    QTest::newRow("other code") << buildReply(0x04, 12, 0x19, 37, {}) << true << int(ReplyStatus::OtherCode) << 0;
    QTest::newRow("cut short") << good.left(30) << true << int(ReplyStatus::Short) << 0;
    QTest::newRow("header only") << good.left(4) << true << int(ReplyStatus::Short) << 0;
    QTest::newRow("two frames") << good + good << true << int(ReplyStatus::Ok) << 2;
    // One whole frame does not rescue the reply: a cut frame after it makes the whole Short.
    QTest::newRow("second frame short") << good + good.left(10) << true << int(ReplyStatus::Short) << 1;
}

void tst_frames::replyCheck()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, testSum);
    QFETCH(int, status);
    QFETCH(int, frames);
    const QByteArray request = ControllerFrame::buildRequest(12, 4, "18").bytes;
    const ControllerFrame::ReplyCheck check = ControllerFrame::checkReply(reply, request, testSum);
    QCOMPARE(int(check.status), status);
    // The frame count is compared for accepted replies only, so the counts in the other rows are
    // not tested.
    if (status == int(ControllerFrame::ReplyStatus::Ok))
        QCOMPARE(check.frames, frames);
}

void tst_frames::replyLayoutRoundTrip()
{
    using namespace ControllerFrame;
    // A record unit is 39 bytes (27 hex): 30 data bytes and the nine around them. Replies start
    // with 8E and end with 8D, where requests have 9E and 9D.
    const QByteArray reply = buildReply(0x04, 12, 0x2F, RecordUnit26, QByteArray(30, '\x11'));
    QCOMPARE(reply.size(), 39);
    QCOMPARE(HexText::fromBytes(reply.left(6)), QStringLiteral("8E04000C2F27"));
    QCOMPARE(static_cast<quint8>(reply.at(38)), quint8(0x8D));
    // 8E+04+0C+2F+27 = 0xF4, plus 30 x 0x11 = 0x1FE: 0x02F2.
    QCOMPARE(HexText::fromBytes(reply.mid(36, 2)), QStringLiteral("02F2"));
    // A request to type 0 / number 0 takes an answer from any controller.
    const QByteArray broadcast = buildRequest(0, 0, "2F").bytes;
    // The code is 2F on both sides. The reply's 39 bytes also need not match the request's length
    // of 37.
    QCOMPARE(int(checkReply(reply, broadcast, true).status), int(ReplyStatus::Ok));
}

QTEST_GUILESS_MAIN(tst_frames)
#include "tst_frames.moc"
