// Hex and card conversions, employee fields and the reply parsers, by tables of cases.
#include "devicelib/pubOpterDerviceMJ.h"
#include <QtTest>

// Checks the device library's pure text work, with no simulator or connection: numbers, cards and
// employee fields turned into hex, and hex replies turned back into values. Qt Test runs a slot
// once per row that its _data partner adds, and QFETCH reads that row's cells by column name, so
// names and types must agree between the two. Frames are built by hand from hex pieces, so what a
// parser returns depends on digit positions: two digits per byte, counted from the start of the
// reply. Most cases share one device object, while cases that change its settings or read its
// error code make their own.
class tst_conversions : public QObject
{
    Q_OBJECT
private slots:
    void numToStrHex_data();
    void numToStrHex();
    void convHexCardToDecCard_data();
    void convHexCardToDecCard();
    void empId_data();
    void empId();
    void empName_data();
    void empName();
    void cardAndNameFromReply_data();
    void cardAndNameFromReply();
    void timeNow();
    void runInfo();
    void runInfoTooShort_data();
    void runInfoTooShort();
    void batchRecords_data();
    void batchRecords();
    void singleRecordAndDoorStates_data();
    void singleRecordAndDoorStates();
    void searchReply_data();
    void searchReply();

private:
    // One instance serves all slots, so whatever a call leaves in it is still there for the next
    // row. Settings such as the name code page must not be changed on it: cardAndNameFromReply()
    // relies on the default one to decode D5C5C8FD.
    pubOpterDerviceMJ m_device;
};

// The width is given in bytes, two digits each. A value too wide keeps its lowest digits (256 in
// one byte gives "00"), and a negative one gives its two's complement cut to the width (-5 in two
// bytes gives "FFFB").
void tst_conversions::numToStrHex_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("hex");
    QTest::newRow("one byte") << 255 << 1 << "FF";
    QTest::newRow("padded") << 10 << 2 << "000A";
    QTest::newRow("three bytes") << 1 << 3 << "000001";
    QTest::newRow("rightmost digits") << 0x123456 << 2 << "3456";
    QTest::newRow("overflow of a byte") << 256 << 1 << "00";
    QTest::newRow("negative 16-bit") << -5 << 2 << "FFFB";
    QTest::newRow("negative 32-bit") << -1 << 4 << "FFFFFFFF";
    QTest::newRow("no bytes") << 7 << 0 << "";
}

void tst_conversions::numToStrHex()
{
    QFETCH(int, value);
    QFETCH(int, bytes);
    QFETCH(QString, hex);
    // The column holds an int because QFETCH needs the exact column type, and the cast fits it to
    // the method's parameter.
    QCOMPARE(m_device.NumToStrHex(value, static_cast<qint16>(bytes)), hex);
}

// In 26-bit form the first byte and the last two are converted apart and joined: AB is 171 and
// 1234 is 4660, padded to five digits, so 17104660. In 34-bit form the whole is one number:
// 00AB1234 is 11211316, padded to ten digits. It has to be read unsigned, since FFFFFFFF must give
// 4294967295.
void tst_conversions::convHexCardToDecCard_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("display");
    QTest::newRow("26-bit") << "AB1234" << "0" << "17104660";
    QTest::newRow("26-bit from 8 digits") << "00AB1234" << "0" << "17104660";
    QTest::newRow("26-bit lower case") << "ab1234" << "" << "17104660";
    QTest::newRow("34-bit") << "00AB1234" << "1" << "0011211316";
    QTest::newRow("34-bit largest") << "FFFFFFFF" << "1" << "4294967295";
    QTest::newRow("34-bit from 6 digits") << "AB1234" << "1" << "0011211316";
    QTest::newRow("empty stays") << "" << "1" << "";
    // A card of zeros comes back as it was, neither padded nor converted, unlike the card read
    // from a reply in cardAndNameFromReply_data(), which is padded to eight or ten digits.
    QTest::newRow("six zeros stay") << "000000" << "0" << "000000";
    QTest::newRow("eight zeros stay") << "00000000" << "1" << "00000000";
    QTest::newRow("not hex") << "XYZ123" << "0" << "";
    QTest::newRow("too short for 26-bit") << "1234" << "0" << "";
    QTest::newRow("too long") << "123456789A" << "1" << "";
}

void tst_conversions::convHexCardToDecCard()
{
    QFETCH(QString, card);
    QFETCH(QString, protocol);
    QFETCH(QString, display);
    // The method rewrites its argument as well as returning the result, so it needs a variable of
    // its own. A card it rejects is emptied in both places.
    QString inOut = card;
    QCOMPARE(m_device.ConvHexCardToDecCard(inOut, protocol), display);
    QCOMPARE(inOut, display);
}

// The field is exactly five bytes, filled up with spaces (20).
void tst_conversions::empId_data()
{
    QTest::addColumn<QString>("empId");
    QTest::addColumn<QString>("hex");
    QTest::newRow("short") << "12" << "3132202020";
    // Trimming has to come before cutting: the other way round, the two leading spaces would take
    // two of the five places and leave only ABC.
    QTest::newRow("trimmed and cut to five") << "  ABCDEFG " << "4142434445";
    QTest::newRow("empty") << "" << "2020202020";
    // A character outside ASCII becomes a single "?" (3F), so it takes one place of the five.
    QTest::newRow("non-ASCII kept one byte") << QString::fromUtf8("张1") << "3F31202020";
}

void tst_conversions::empId()
{
    QFETCH(QString, empId);
    QFETCH(QString, hex);
    QCOMPARE(m_device.GetStrEmpID(empId), hex);
}

// The name field is exactly eight bytes in the chosen code page, filled up with zero bytes, where
// the employee number uses spaces.
void tst_conversions::empName_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hex");
    QTest::newRow("latin") << "GBK" << "Tom" << "546F6D0000000000";
    QTest::newRow("two Chinese") << "GBK" << QString::fromUtf8("张三") << "D5C5C8FD00000000";
    QTest::newRow("cut at 8 bytes") << "GBK" << QString::fromUtf8("张三李四王") << "D5C5C8FDC0EECBC4";
    // Seven letters leave one byte free and the last character needs two, so it is dropped whole
    // and the free byte stays 00. Half a character would decode to garbage.
    QTest::newRow("double byte never split") << "GBK" << QString::fromUtf8("ABCDEFG张") << "4142434445464700";
    QTest::newRow("Big5") << "BIG5" << QString::fromUtf8("張") << "B169000000000000";
    QTest::newRow("not in the code page") << "GBK" << QString::fromUtf8("A\u263A") << "413F000000000000";
}

void tst_conversions::empName()
{
    QFETCH(QString, codePage);
    QFETCH(QString, name);
    QFETCH(QString, hex);
    // A device per row keeps the code page set here from reaching the other tests through
    // m_device.
    pubOpterDerviceMJ device;
    device.setNameCodePage(codePage);
    QCOMPARE(device.GetStrEmpName(name), hex);
}

// After a header of 12 digits comes the card, 6 digits for protocol "0" or 8 for "1", then the
// name in 16 digits. The name's place therefore depends on the protocol.
void tst_conversions::cardAndNameFromReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("name");
    const QString head = QStringLiteral("8E04000C1125");
    const QString tail(40, QLatin1Char('0'));
    // Filler is kept in the decoded name: four bytes make the two characters, and the four zero
    // bytes after them stay as null characters. Trailing spaces stay too, as the 34-bit row shows.
    QTest::newRow("26-bit user") << head + "AB1234" + "D5C5C8FD00000000" + tail << "0" << "17104660"
                                 << QString::fromUtf8("张三") + QString(4, QChar(0));
    QTest::newRow("34-bit user") << head + "00AB1234" + "546F6D2020202020" + tail << "1" << "0011211316"
                                 << "Tom     ";
    QTest::newRow("no card 26") << head + QString(56, QLatin1Char('0')) << "0" << "00000000" << QString(8, QChar(0));
    QTest::newRow("no card 34") << head + QString(56, QLatin1Char('0')) << "1" << "0000000000" << QString(8, QChar(0));
    QTest::newRow("too short") << head + "AB12" << "0" << "" << "";
}

void tst_conversions::cardAndNameFromReply()
{
    QFETCH(QString, reply);
    QFETCH(QString, protocol);
    QFETCH(QString, card);
    QFETCH(QString, name);
    QCOMPARE(m_device.GetStrCardNoFromRunInfo34OR26(reply, protocol), card);
    QCOMPARE(m_device.GetStrEmpNameFromRunInfo34OR26(reply, protocol), name);
}

void tst_conversions::timeNow()
{
    const QDateTime before = QDateTime::currentDateTime();
    const QString now = m_device.GetTimeNow();
    QCOMPARE(now.size(), 14);
    QCOMPARE(now.left(6), before.toString("yyMMdd"));
    // Qt counts Monday 1 to Sunday 7, the controller Sunday 1 to Saturday 7. So Sunday gives 7 % 7
    // + 1 = 1 and Monday 1 % 7 + 1 = 2.
    QCOMPARE(now.mid(6, 2).toInt(), before.date().dayOfWeek() % 7 + 1);  // Sunday 1
    // Only the form of the time is tested, as the clock may have moved on since `before` was
    // taken.
    QVERIFY(QTime::fromString(now.right(6), "HHmmss").isValid());
}

// Run information as our controllers give it: 2026-12-14 is a Monday, weekday 02.
static const QString runInfoReply = QStringLiteral("8E04000C1825") + "26121402083015" + "000102" + "0003"
                                    + "01030000" + "050A0000" + "26" + QString(14, QLatin1Char('0')) + "05D78D";

void tst_conversions::runInfo()
{
    QCOMPARE(m_device.MJGetTimeFromRunInfo(runInfoReply), QStringLiteral("2026-12-14 08:30:15"));
    QCOMPARE(m_device.MJGetCountRecordsFromRunInfo(runInfoReply), QStringLiteral("258"));
    QCOMPARE(m_device.MJGetPowersFromRunInfo(runInfoReply), QStringLiteral("3"));
    QCOMPARE(m_device.MJGetDoorCommRunInfo(runInfoReply), QStringLiteral("01030000"));
    QCOMPARE(m_device.MJGetDoorDlayRunInfo(runInfoReply), QStringLiteral("050A0000"));
    QCOMPARE(m_device.MJGetCardProtocolRunInfo(runInfoReply), QStringLiteral("26"));
    // The count is the six digits from position 26, after 12 of header and 14 of time. 000102 is
    // 258, and FFFFFF must come out as 16777215, not as a negative number.
    const QString big = QString(runInfoReply).replace(26, 6, "FFFFFF");
    QCOMPARE(m_device.MJGetCountRecordsFromRunInfo(big), QStringLiteral("16777215"));
}

void tst_conversions::runInfoTooShort_data()
{
    QTest::addColumn<QString>("reply");
    QTest::newRow("empty") << "";
    QTest::newRow("header only") << "8E04000C1825";
    // Thirty digits leave four of the count's six; a partial count must give an empty text, not a
    // smaller number.
    QTest::newRow("cut in the count") << runInfoReply.left(30);
    QTest::newRow("not hex") << QString(runInfoReply).replace(26, 6, "00X102");
}

void tst_conversions::runInfoTooShort()
{
    QFETCH(QString, reply);
    QCOMPARE(m_device.MJGetCountRecordsFromRunInfo(reply), QString());
    // Rows such as "not hex" spoil only the count, so the reply is cut for each other field:
    // before the protocol at 52, inside the time that runs from 12 to 25, and before the powers at
    // 32.
    QCOMPARE(m_device.MJGetCardProtocolRunInfo(reply.left(52)), QString());
    QCOMPARE(m_device.MJGetTimeFromRunInfo(reply.left(20)), QString());
    QCOMPARE(m_device.MJGetPowersFromRunInfo(reply.left(32)), QString());
}

// A stored record and its text: the card in decimal, the next byte unchanged, then the time with
// "20" put before the two-digit year. AB1234, 81, 261214083015 becomes 17104660, 81,
// 20261214083015.
static const QString rec26 = QStringLiteral("AB123481261214083015");
static const QString text26 = QStringLiteral("171046608120261214083015");
static const QString rec34 = QStringLiteral("00AB123401261214083016");
static const QString text34 = QStringLiteral("00112113160120261214083016");
// An empty slot is all F and exactly as long as a record of its protocol, 20 or 22 digits, so that
// units keep their length.
static const QString empty26(20, QLatin1Char('F'));
static const QString empty34(22, QLatin1Char('F'));

// Builds one frame of three slots. Its sixth byte equals the frame's length: 78 digits are 39
// bytes (27 hex), and 84 digits are 42 bytes (2A hex). The four digits before 8D stay zero
// whatever the records are, and the parser is still expected to return them.
static QString unit(const QString &a, const QString &b, const QString &c, bool wide)
{
    return QStringLiteral("8E04000C2F") + (wide ? "2A" : "27") + a + b + c + "0000" + "8D";
}

// Each record's text is followed by a space, the last one too, which is why callers split with
// empty parts skipped. An empty reply counts as a batch without records, not as an error.
void tst_conversions::batchRecords_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("records");
    QTest::addColumn<bool>("isBatch");
    QTest::newRow("26-bit, batch ends") << unit(rec26, rec26, empty26, false) + unit(empty26, empty26, empty26, false)
                                        << "0" << text26 + " " + text26 + " " << true;
    QTest::newRow("34-bit") << unit(rec34, empty34, empty34, true) << "1" << text34 + " " << true;
    // An empty slot ends the stored records: what follows it is not read.
    QTest::newRow("26-bit, records after an empty slot") << unit(rec26, empty26, rec26, false) + unit(empty26, rec26, empty26, false)
                                                         << "0" << text26 + " " << true;
    QTest::newRow("34-bit, records after an empty unit") << unit(rec34, rec34, rec34, true) + unit(empty34, empty34, empty34, true)
                                                             + unit(rec34, empty34, empty34, true)
                                                         << "1" << text34 + " " + text34 + " " + text34 + " " << true;
    QTest::newRow("all empty") << unit(empty26, empty26, empty26, false) << "0" << "" << true;
    QTest::newRow("empty reply") << "" << "0" << "" << true;
    // Replies that are no batch of the protocol: an error, never garbage records.
    QTest::newRow("cut unit") << unit(rec26, empty26, empty26, false) + unit(rec26, rec26, rec26, false).left(50)
                              << "0" << "" << false;
    // Two wide units are 168 digits, which is no multiple of the 78 a 26-bit unit takes. In the
    // next row, 234 digits are no multiple of 84.
    QTest::newRow("34-bit units read as 26-bit") << unit(rec34, rec34, empty34, true) + unit(rec34, rec34, rec34, true)
                                                 << "0" << "" << false;
    QTest::newRow("26-bit units read as 34-bit") << unit(rec26, rec26, rec26, false) + unit(rec26, rec26, rec26, false)
                                                     + unit(rec26, rec26, rec26, false)
                                                 << "1" << "" << false;
    // The length is right here, so the start byte has to be tested as well.
    QTest::newRow("wrong start byte") << unit(rec26, empty26, empty26, false).replace(0, 2, "7E") << "0" << "" << false;
}

void tst_conversions::batchRecords()
{
    QFETCH(QString, reply);
    QFETCH(QString, protocol);
    QFETCH(QString, records);
    QFETCH(bool, isBatch);
    // A new device per row, so that an error code left by an earlier row can't decide this one.
    pubOpterDerviceMJ device;
    QCOMPARE(device.MJGetModRecordRunInfo34OR26(reply, protocol), records);
    QCOMPARE(device.ErrCode(), isBatch ? 0 : 2);
}

// The byte after the record holds the door states in its upper four bits, door 4 first and door 1
// last: 50 gives 0101, doors 1 and 3. An empty slot has no record text but still gives its states.
void tst_conversions::singleRecordAndDoorStates_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("states");
    const QString fill(38, QLatin1Char('0'));
    QTest::newRow("26-bit, doors 1 and 3 open") << "8E04000C2027" + rec26 + "50" + fill << "0" << text26 << "0101";
    QTest::newRow("34-bit, doors 2 and 4 open") << "8E04000C202A" + rec34 + "A0" + fill << "1" << text34 << "1010";
    QTest::newRow("empty slot") << "8E04000C2027" + empty26 + "F0" + fill << "0" << "" << "1111";
    QTest::newRow("too short") << QStringLiteral("8E04000C2027AB12") << "0" << "" << "";
}

void tst_conversions::singleRecordAndDoorStates()
{
    QFETCH(QString, reply);
    QFETCH(QString, protocol);
    QFETCH(QString, record);
    QFETCH(QString, states);
    QCOMPARE(m_device.MJGetRecordRunInfo34OR26(reply, protocol), record);
    QCOMPARE(m_device.MJGetRecordStatusRunInfo34OR26(reply, protocol), states);
    // This variant takes no protocol and is compared only where the record has the 26-bit length,
    // since the states byte sits two digits further on in a 34-bit reply.
    if (protocol == QLatin1String("0"))
        QCOMPARE(m_device.MJGetRecordStatusRunInfo(reply), states);
}

// The serial is the second byte as two decimal digits, then the next two bytes as five: 04 and
// 000C give 0400012. Address, gateway and mask follow at digits 8, 16 and 24, the port at 32 (EA60
// is 60000) and the MAC at 36.
void tst_conversions::searchReply_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("mac");
    const QString full = QStringLiteral("8E04000CC0A8010AC0A80101FFFFFF00EA6000A0B0C0D0E0");
    QTest::newRow("full") << full + "12348D" << "0400012" << "192.168.1.10" << "192.168.1.1"
                          << "255.255.255.0" << 60000 << "00-A0-B0-C0-D0-E0";
    // Cutting at 36 digits ends the reply right after the port: the MAC is then empty and the
    // other fields are still read.
    QTest::newRow("without MAC") << full.left(36) << "0400012" << "192.168.1.10" << "192.168.1.1"
                                 << "255.255.255.0" << 60000 << "";
    // Each field needs only its own digits, so a reply that ends after the serial still gives it.
    // A missing port is -1, the other missing fields are empty.
    QTest::newRow("largest number") << QStringLiteral("8E01FFFF") << "0165535" << "" << "" << "" << -1 << "";
    QTest::newRow("too short") << QStringLiteral("8E04") << "" << "" << "" << "" << -1 << "";
}

void tst_conversions::searchReply()
{
    QFETCH(QString, reply);
    QFETCH(QString, serial);
    QFETCH(QString, ip);
    QFETCH(QString, gateway);
    QFETCH(QString, mask);
    QFETCH(int, port);
    QFETCH(QString, mac);
    QCOMPARE(m_device.MJGetSN(reply), serial);
    QCOMPARE(m_device.MJGetIP(reply), ip);
    QCOMPARE(m_device.MJGetWG(reply), gateway);
    QCOMPARE(m_device.MJGetZW(reply), mask);
    QCOMPARE(m_device.MJGetPort(reply), port);
    QCOMPARE(m_device.MJGetMac(reply), mac);
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(tst_conversions)
#include "tst_conversions.moc"
