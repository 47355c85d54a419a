// Card records and water-card blocks as sector texts, without a reader.
#include "cardlib/AES.h"
#include "cardlib/AutomationDate.h"
#include "cardlib/CPIC.h"
#include "cardlib/CardKeys.h"
#include "cardlib/DES.h"
#include "cardlib/ReaderFrames.h"
#include "cardlib/TessalineSettings.h"
#include "cardlib/WaterObject.h"

#include "../support/LocalZoneForTest.h"

#include <QtTest>

using namespace Tessaline;

namespace {
// Builds the floating-point day count that the card calls take; h is the hour and n the minute.
double dateOf(int y, int m, int d, int h = 0, int n = 0)
{
    return AutomationDate::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, n)));
}

// A record whose values are chosen to expose mistakes in the layout: limits 2 and 3 stay at their
// defaults between filled neighbours, Timer is shorter than its field, and UseTimes of 70000 does
// not fit in 16 bits.
TCardSFData storedValue()
{
    TCardSFData r;
    r.Balance = 12.34;
    r.BtMonery = 0;
    r.BtDate = "240315";
    r.Timer = "89ABCDEF";
    r.LimitMoney1 = "000100";
    r.LimitTimes1 = 3;
    r.LimitMoney4 = "999999";
    r.LimitTimes4 = 9;
    r.OrderTime = "1230";
    r.OrderRecord = "00000042";
    r.UseDate = "2024-03-15 10:20:30";
    r.UseCrc = "5A";
    r.UseTimes = 70000;
    return r;
}

// A POSIX zone rule: one hour ahead of UTC in winter, summer time from the last Sunday of March
// until 03:00 on the last Sunday of October. In 2024 that last day is 27 October.
const char *const ZoneWithDaylightSaving = "CET-1CEST,M3.5.0,M10.5.0/3"; // clocks go on at 02:00 on 2024-03-31
} // namespace

// Most tests build a record, turn it into hex text and check digits at fixed offsets, then read
// the text back. Two digits make one byte and 32 digits one block, so digit offset 2n is byte n.
class tst_CardRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void waterHeader_data();
    void waterHeader();
    void valueBlock();
    void userCardRoundTrip();
    void userCardMoneyChecks_data();
    void userCardMoneyChecks();
    void ratesBlock();
    void outOfRangeValuesAreRefused();
    void timeBytesThatAreNoDigits();
    void timesKeepWallClock_data();
    void timesKeepWallClock();
    void authBlock_data();
    void authBlock();
    void storedValueLayout();
    void storedValueCopies_data();
    void storedValueCopies();
    void storedValueBadInput_data();
    void storedValueBadInput();
    void publicRecordRoundTrip();
    void publicRecordOfZeros();
    void publicRecordBadInput_data();
    void publicRecordBadInput();
    void cardKeyContext();
    void readCardKey();
};

void tst_CardRecords::init()
{
    // The key context is shared by the whole process. Without this reset, the codes and key set by
    // one test would leak into the next one.
    CardKeys::context() = CardKeyContext();
}

void tst_CardRecords::waterHeader_data()
{
    QTest::addColumn<int>("customers");
    QTest::addColumn<QString>("header");
    // Byte 0 is 04, then come the customers code as decimal digits, the id 16909060 (0x01020304)
    // low byte first, a zero byte, the time as yyMMddHHmm and a two-byte CRC, here 0821.
    QTest::newRow("654321") << 654321 << "04654321040302010024031510300821";
    // A short code is filled with zeros on the right: 78 becomes 780000, not 000078. The last four
    // digits are not a real CRC and are left out of the comparison.
    QTest::newRow("78") << 78 << "04780000040302010024031510300000";
}

void tst_CardRecords::waterHeader()
{
    QFETCH(int, customers);
    QFETCH(QString, header);
    TWaterObject w;
    w.setCustomersCode(customers);
    const QString text = w.UserCardSet(dateOf(2024, 3, 15, 10, 30), 16909060, 0, 17, 18).left(32);
    if (customers == 654321)
        QCOMPARE(text, header);
    else
        QCOMPARE(text.left(28), header.left(28)); // the CRC follows the bytes
}

void tst_CardRecords::valueBlock()
{
    TWaterObject w;
    const QString text = w.UserCardSet(0, 0, 12.34, 17, 18);
    // 12.34 is stored as 1234 hundredths, 0x04D2, low byte first: D2040000. Its complement
    // 2DFBFFFF and the value again follow, then the block address 17 as 11, EE, 11, EE. The backup
    // block differs only in its address 18.
    QCOMPARE(text.mid(32, 32), QString("D20400002DFBFFFFD204000011EE11EE"));
    QCOMPARE(text.mid(64, 32), QString("D20400002DFBFFFFD204000012ED12ED"));
}

void tst_CardRecords::userCardRoundTrip()
{
    TWaterObject w;
    w.setCustomersCode(123456);
    const double time = dateOf(2031, 12, 1, 23, 59);
    // The id is above the signed 32-bit maximum, so a signed conversion anywhere on the way would
    // spoil it.
    const QString text = w.UserCardSet(time, 4000000000u, 250.5, 17, 18);
    double readTime = -1, money = 0;
    quint32 id = 0;
    w.UserCardGet(text.mid(0, 32), text.mid(32, 32), text.mid(64, 32), 17, 18, readTime, id, money);
    QCOMPARE(id, 4000000000u);
    QCOMPARE(money, 250.5);
    // A minute is not an exact binary fraction of a day, so equality holds only if the conversion
    // back rounds the time.
    QCOMPARE(AutomationDate::toDateTime(readTime), QDateTime(QDate(2031, 12, 1), QTime(23, 59)));
}

void tst_CardRecords::userCardMoneyChecks_data()
{
    QTest::addColumn<int>("blockOffset"); // digit in the 96-digit text to change
    QTest::addColumn<int>("mainAddress");
    QTest::addColumn<bool>("moneySet");
    QTest::newRow("consistent") << -1 << 17 << true;
    // Digit 26 of the backup block is the first digit of byte 13, the complemented address. ED
    // becomes 0D and no longer equals byte 15.
    QTest::newRow("backup byte 13 differs from 15") << 64 + 26 << 17 << false;
    QTest::newRow("main bytes 0-3 differ from 8-11") << 32 + 1 << 17 << false;
    // The text is untouched here, but the caller names block 21 while the stored address byte says
    // 17.
    QTest::newRow("main address not the block") << -1 << 21 << false;
    // Digit 9 lies in byte 4, the first byte of the complement. Changing it does not stop the
    // money from being accepted.
    QTest::newRow("complement not compared") << 32 + 9 << 17 << true;
}

void tst_CardRecords::userCardMoneyChecks()
{
    QFETCH(int, blockOffset);
    QFETCH(int, mainAddress);
    QFETCH(bool, moneySet);
    TWaterObject w;
    QString text = w.UserCardSet(dateOf(2024, 1, 1), 1, 12.34, 17, 18);
    // A 0 becomes 1 and any other digit becomes 0, so the chosen digit is sure to change.
    if (blockOffset >= 0)
        text[blockOffset] = text[blockOffset] == '0' ? '1' : '0';
    // 7 stands for the caller's old amount. When a check fails, UserCardGet() leaves it as it was
    // and raises nothing.
    double time = 0, money = 7;
    quint32 id = 0;
    w.UserCardGet(text.mid(0, 32), text.mid(32, 32), text.mid(64, 32), quint8(mainAddress), 18, time, id, money);
    QCOMPARE(money, moneySet ? 12.34 : 7.0);
}

void tst_CardRecords::ratesBlock()
{
    TWaterObject w;
    const QString text = w.RatesCardSet(dateOf(2024, 3, 15), 1, 2, 3, 4, 100, 0);
    QCOMPARE(text.size(), 64);
    QCOMPARE(text.left(2), QString("03"));
    // The four rates take one byte each. The amount 100 becomes 10000 hundredths, 0x2710, written
    // high byte first, the reverse of the order in the user card's value blocks.
    QCOMPARE(text.mid(32, 16), QString("0102030400002710"));
    QCOMPARE(text.mid(48, 12), QString(12, '0'));
    const QByteArray block = QByteArray::fromHex(text.mid(32, 32).toLatin1());
    // The CRC covers the first 14 bytes of the block and is stored in the last two, high byte
    // first.
    const quint16 crc = ReaderFrames::crc16Modbus(block.left(14));
    QCOMPARE(quint8(block[14]), quint8(crc >> 8));
    QCOMPARE(quint8(block[15]), quint8(crc & 0xFF));
}

// Out-of-range dates and amounts are refused, never cast (the cast is undefined).
void tst_CardRecords::outOfRangeValuesAreRefused()
{
    const double nan = std::nan("");
    // NaN, huge values and the days just outside both limits. Each has to be caught by both
    // conversions, and TimeCardSet() then raises instead of writing a made-up time.
    for (double date : {nan, 1e300, -1e300, AutomationDate::LastDate + 1, AutomationDate::FirstDate - 1}) {
        QVERIFY(!AutomationDate::toDateTime(date).isValid());
        QDate day;
        QTime time;
        AutomationDate::split(date, day, time);
        QVERIFY(!day.isValid());
        TWaterObject w;
        QVERIFY_THROWS_EXCEPTION(CardLibraryError, w.TimeCardSet(date, 0));
    }
    // The upper limit is a whole day, so noon on the last day is still valid.
    QCOMPARE(AutomationDate::toDateTime(AutomationDate::LastDate + 0.5), QDateTime(QDate(9999, 12, 31), QTime(12, 0)));
    QCOMPARE(AutomationDate::toDateTime(AutomationDate::FirstDate), QDateTime(QDate(100, 1, 1), QTime(0, 0)));

    // The largest amount accepted: 42949672.95 gives 4294967295, the highest unsigned 32-bit
    // value. One hundredth more is refused below.
    QCOMPARE(TWaterObject::hundredths(42949672.95), 4294967295u);
    // Negative amounts are kept as the two's complement bit pattern. They may go down to the
    // signed 32-bit minimum, so -21474836.49, one hundredth below it, is refused.
    QCOMPARE(TWaterObject::hundredths(-5.5), quint32(-550));
    for (double amount : {nan, 1e300, 42949672.96, -21474836.49})
        QVERIFY_THROWS_EXCEPTION(CardLibraryError, TWaterObject::hundredths(amount));
    TWaterObject w;
    QVERIFY_THROWS_EXCEPTION(CardLibraryError, w.UserCardSet(0, 1, 1e12, 17, 18));
    QVERIFY_THROWS_EXCEPTION(CardLibraryError, w.RatesCardSet(0, 1, 2, 3, 4, nan, 0));
}

// Time bytes read off a card that are not two decimal digits make no time; the rest still reads.
void tst_CardRecords::timeBytesThatAreNoDigits()
{
    TWaterObject w;
    const QString text = w.UserCardSet(dateOf(2024, 3, 15, 10, 30), 77, 12.34, 17, 18);
    // Bytes 9 to 13 hold year, month, day, hour and minute. Each is spoiled in turn with 1A, which
    // is valid hex but not a decimal pair.
    for (int at : {9, 10, 11, 12, 13}) {
        QString header = text.left(32);
        header.replace(2 * at, 2, QStringLiteral("1A"));
        double time = -1, money = 0;
        quint32 id = 0;
        w.UserCardGet(header, text.mid(32, 32), text.mid(64, 32), 17, 18, time, id, money);
        // The time is set to 0, not left at -1, while the id and the money are still read,
        // although the header's CRC was not recomputed after the change.
        QCOMPARE(time, 0.0);
        QCOMPARE(id, 77u);
        QCOMPARE(money, 12.34);
    }
}

void tst_CardRecords::timesKeepWallClock_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("time");
    QTest::newRow("ordinary day") << QDate(2024, 3, 15) << QTime(10, 30);
    QTest::newRow("day the clocks go on") << QDate(2024, 3, 31) << QTime(10, 30);
    // 02:30 does not exist in local time on this day. A conversion through local time would have
    // to move it, so this row fails if one creeps in.
    QTest::newRow("hour the clocks skip") << QDate(2024, 3, 31) << QTime(2, 30);
    QTest::newRow("day the clocks go back") << QDate(2024, 10, 27) << QTime(23, 59);
}

void tst_CardRecords::timesKeepWallClock()
{
    QFETCH(QDate, day);
    QFETCH(QTime, time);
    // Must be a named object: an unnamed one would be destroyed at the end of its statement,
    // before the conversions below run.
    const LocalZoneForTest zone(ZoneWithDaylightSaving);
    // Automation dates and card times are wall-clock values: no local hour is added or lost.
    const double date = QDate(1899, 12, 30).daysTo(day) + time.msecsSinceStartOfDay() / 86400000.0;
    TWaterObject w;
    const QString header = w.TimeCardSet(date, 0);
    // Digits 18 to 27 are bytes 9 to 13, the time as yyMMddHHmm.
    QCOMPARE(header.mid(18, 10), day.toString("yyMMdd") + time.toString("HHmm"));
    QDate readDay;
    QTime readTime;
    AutomationDate::split(date, readDay, readTime);
    QCOMPARE(readDay, day);
    QCOMPARE(readTime, time);

    TCardSFData value = storedValue();
    // The stored-value record takes its time as text and packs it differently, so it is taken
    // through the same days separately.
    value.UseDate = day.toString("yyyy-MM-dd") + time.toString(" HH:mm:ss");
    QString main, second;
    CPIC pic;
    pic.SFDataToString(value, main, second);
    quint8 flag = 0;
    TCardSFData back;
    pic.StringToSFData(main, second, flag, back);
    QCOMPARE(back.UseDate, value.UseDate);
}

void tst_CardRecords::authBlock_data()
{
    QTest::addColumn<int>("timeMode");
    QTest::addColumn<int>("usedFlag");
    QTest::addColumn<int>("trafficFlag");
    QTest::addColumn<int>("totalFlag");
    QTest::addColumn<int>("usedMode");
    QTest::addColumn<QString>("bytes67");
    // Byte 6 holds a mode digit followed by the 7 passed to AuthCardSet(), and byte 7 holds the
    // sector, 16 = 0x10. Time mode comes before the used flag, which is also set here.
    QTest::newRow("time mode") << 1 << 1 << 0 << 0 << 0 << "0710";
    // The used flag comes before the traffic flag and gives digit 4. A usedMode of 1 sets the top
    // bit of byte 7: 0x80 + 0x10 = 0x90.
    QTest::newRow("used flag") << 0 << 1 << 1 << 0 << 1 << "4790";
    // The traffic flag comes before the total flag: both are set, and the digit is B, not F.
    QTest::newRow("traffic") << 0 << 0 << 1 << 1 << 0 << "B710";
    QTest::newRow("total") << 0 << 0 << 0 << 1 << 0 << "F710";
    QTest::newRow("no flag") << 0 << 0 << 0 << 0 << 0 << "0710";
}

void tst_CardRecords::authBlock()
{
    QFETCH(int, timeMode);
    QFETCH(int, usedFlag);
    QFETCH(int, trafficFlag);
    QFETCH(int, totalFlag);
    QFETCH(int, usedMode);
    QFETCH(QString, bytes67);
    TWaterObject w;
    const QString text = w.AuthCardSet("A1B2C3D4E5F6", timeMode, usedFlag, trafficFlag, totalFlag, 7, usedMode, 16);
    QCOMPARE(text, "A1B2C3D4E5F6" + bytes67 + QString(16, '0'));
    quint8 tm, sector, um, pv, tot, tr, used;
    // The outputs come in a different order from the arguments of AuthCardSet(): the sector is
    // second, and the total, traffic and used flags are last.
    w.AuthCardGet(text, tm, sector, um, pv, tot, tr, used);
    QCOMPARE(int(sector), 16);
    QCOMPARE(int(pv), 7);
    QCOMPARE(int(um), usedMode);
    // The first digit tells one flag; "0" reads back as time mode.
    QCOMPARE(int(tm) + int(used) + int(tr) + int(tot), 1);
}

void tst_CardRecords::storedValueLayout()
{
    CPIC pic;
    QString main, second;
    pic.SFDataToString(storedValue(), main, second);
    QVERIFY(main.startsWith("D204000000000000"));
    // The last byte, 85, marks a copy as valid. StringToSFData() relies on it to decide which
    // copies can be used.
    QCOMPARE(main.mid(94, 2), QString("85"));
    // The eight-digit Timer is filled with 00 on the right to ten digits, and it is read back in
    // that longer form.
    QCOMPARE(main.mid(16, 16), QString("24031589ABCDEF00"));
    QCOMPARE(main.mid(32, 32), QString("00010003" "00000000" "00000000" "99999909"));
    // Year since 2000, month and day are packed into 16 bits: 24 * 512 + 3 * 32 + 15 = 0x306F,
    // stored low byte first as 6F30. The time follows as three plain bytes, 10, 20 and 30.
    QCOMPARE(main.mid(76, 4), QString("6F30")); // 2024-03-15
    QCOMPARE(main.mid(80, 6), QString("0A141E"));
    // The second copy repeats the main one except for its middle block, where the limits are
    // replaced by zeros.
    QCOMPARE(second, main.left(32) + QString(32, '0') + main.mid(64));

    quint8 flag = 9;
    TCardSFData back;
    pic.StringToSFData(main, second, flag, back);
    // Bit 1 stands for the main copy and bit 2 for the second, so 3 means both are valid. The
    // starting 9 shows that the flag is really written.
    QCOMPARE(int(flag), 3);
    QCOMPARE(back.Balance, 12.34);
    QCOMPARE(back.Timer, QString("89ABCDEF00"));
    QCOMPARE(back.UseDate, QString("2024-03-15 10:20:30"));
    QCOMPARE(back.UseTimes, 70000);
    QCOMPARE(back.UseCrc, QString("5A"));
    QCOMPARE(back.OrderRecord, QString("00000042"));
    QCOMPARE(int(back.WriteFlag), 0x85);
}

void tst_CardRecords::storedValueCopies_data()
{
    QTest::addColumn<bool>("mainGood");
    QTest::addColumn<bool>("secondGood");
    QTest::addColumn<int>("flag");
    QTest::newRow("both") << true << true << 3;
    QTest::newRow("main only") << true << false << 1;
    // The balance must then come from the second copy, but the limits still come from the main
    // text, even though its marker is gone.
    QTest::newRow("second only") << false << true << 2;
    QTest::newRow("neither") << false << false << 0;
}

void tst_CardRecords::storedValueCopies()
{
    QFETCH(bool, mainGood);
    QFETCH(bool, secondGood);
    QFETCH(int, flag);
    CPIC pic;
    TCardSFData value = storedValue();
    QString main, second;
    pic.SFDataToString(value, main, second);
    if (!mainGood)
        main.replace(94, 2, "00");
    // Clearing the marker byte is enough to make a copy invalid; its other digits stay intact.
    if (!secondGood)
        second.replace(94, 2, "00");
    quint8 dataFlag = 9;
    TCardSFData back;
    pic.StringToSFData(main, second, dataFlag, back);
    QCOMPARE(int(dataFlag), flag);
    // With no valid copy the record keeps its defaults and nothing is raised, so callers have to
    // look at the flag before using the values.
    if (flag == 0) {
        QCOMPARE(back.LimitMoney1, QString());
        QCOMPARE(back.Balance, 0.0);
        return;
    }
    QCOMPARE(back.Balance, 12.34);
    // The limits are always those of the main copy: the second copy holds zeros in their place.
    QCOMPARE(back.LimitMoney1, QString("000100"));
    QCOMPARE(int(back.LimitTimes1), 3);
    QCOMPARE(back.LimitMoney4, QString("999999"));
    QCOMPARE(int(back.LimitTimes4), 9);
}

void tst_CardRecords::storedValueBadInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("BtDate of 7 digits") << "BtDate";
    QTest::newRow("Timer not hex") << "Timer";
    // The packed year counts from 2000, so an earlier date has no encoding.
    QTest::newRow("UseDate before 2000") << "UseDate";
    QTest::newRow("short sector text") << "sector";
}

void tst_CardRecords::storedValueBadInput()
{
    QFETCH(QString, field);
    CPIC pic;
    TCardSFData value = storedValue();
    QString main, second;
    if (field == "sector") {
        quint8 flag;
        // One digit short of a 96-digit sector. The length is enforced with an exception, not by
        // filling up the text.
        QVERIFY_THROWS_EXCEPTION(CardLibraryError, pic.StringToSFData(QString(95, '0'), QString(96, '0'), flag, value));
        return;
    }
    if (field == "BtDate")
        value.BtDate = "1234567";
    if (field == "Timer")
        value.Timer = "XYZ";
    if (field == "UseDate")
        value.UseDate = "1999-12-31 10:00:00";
    QVERIFY_THROWS_EXCEPTION(CardLibraryError, pic.SFDataToString(value, main, second));
}

void tst_CardRecords::publicRecordRoundTrip()
{
    // The dealers and customers codes written to the card come from the shared context, not from
    // the record, so they have to be set before PubDataToString() is called.
    CardKeys::context().dealersCode = 1234;
    CardKeys::context().customersCode = 654321;
    CPIC pic;
    TCardPubData in;
    in.EmpNo = "A0012";
    in.EmpName = "ABCDEFGHIJKL";
    in.CardNo = "1144201745";
    in.CardTypeID = 2;
    in.CardPWD = "123456";
    in.CardBeginDate = "2024-01-31";
    in.CardEndDate = "2030-12-30";
    in.IsCheckOrder = 1;
    QString sector;
    pic.PubDataToString(in, sector);
    QCOMPARE(sector.size(), 96);
    // EmpNo takes the first 5 bytes, leaving 11 of the 16 for the name, so the twelfth letter is
    // dropped.
    QCOMPARE(sector.left(32), QString("41303031324142434445464748494A4B")); // 11 letters stored
    // Card serial, card type, then three numbers of three bytes each, low byte first: password
    // 123456 as 40E201, dealers code 1234 as D20400, customers code 654321 as F1FB09.
    QCOMPARE(sector.mid(32, 32), QString("11223344" "02" "40E201" "D20400" "F1FB09" "0000"));
    // Dates take one byte each for year since 2000, month and day: 18 01 1F is 2024-01-31. The
    // final 01 is IsCheckOrder.
    QCOMPARE(sector.mid(64, 14), QString("18011F1E0C1E01"));

    TCardPubData out;
    out.EmpNo = "stale";
    pic.StringToPubData(sector, out);
    QCOMPARE(out.EmpNo, QString("A0012"));
    QCOMPARE(out.EmpName, QString("ABCDEFGHIJ")); // 10 letters read back
    QCOMPARE(out.CardNo, QString("1144201745"));
    QCOMPARE(int(out.CardTypeID), 2);
    QCOMPARE(out.CardPWD, QString("123456"));
    QCOMPARE(out.CustomersCode, 654321);
    // The dealers code is plain on the card but is handed back enciphered under the library key,
    // so it has to be deciphered before comparing.
    QCOMPARE(AES().AesDecrypt(out.DealersCode, TessalineSettings::libraryKeyText()), QString("1234"));
    QCOMPARE(out.CardBeginDate, QString("2024-01-31"));
    QCOMPARE(out.CardEndDate, QString("2030-12-30"));
    QCOMPARE(int(out.IsCheckOrder), 1);
}

void tst_CardRecords::publicRecordOfZeros()
{
    TCardPubData out;
    out.CardBeginDate = "stale";
    CPIC().StringToPubData(QString(96, '0'), out);
    // Numbers are filled with zeros to full width, ten digits for the card number and six for the
    // password, while a date of zeros reads as empty text, not as an error.
    QCOMPARE(out.CardNo, QString("0000000000"));
    QCOMPARE(out.CardPWD, QString("000000"));
    QCOMPARE(out.CardBeginDate, QString());
    QCOMPARE(out.CardEndDate, QString());
    QCOMPARE(out.EmpNo, QString());
    QCOMPARE(int(out.IsCheckOrder), 0);
}

void tst_CardRecords::publicRecordBadInput_data()
{
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("begin");
    QTest::newRow("password not a number") << "12a" << "2024-01-01";
    QTest::newRow("password above 999999") << "1000000" << "2024-01-01";
    // Well formed, but February has no 30th, so the calendar is checked as well as the format.
    QTest::newRow("date not a date") << "1" << "2024-02-30";
    QTest::newRow("empty date") << "1" << "";
}

void tst_CardRecords::publicRecordBadInput()
{
    QFETCH(QString, pwd);
    QFETCH(QString, begin);
    TCardPubData in;
    in.CardPWD = pwd;
    in.CardBeginDate = begin;
    in.CardEndDate = "2025-01-01";
    QString sector;
    QVERIFY_THROWS_EXCEPTION(CardLibraryError, CPIC().PubDataToString(in, sector));
}

void tst_CardRecords::cardKeyContext()
{
    CPIC pic;
    const QString lib = TessalineSettings::libraryKeyText();
    pic.InitCardKey("0123456789ABCDEF01234567", "1500000", 2, 1234567);
    // Codes above six digits are cut to 999999 instead of being refused; the same goes for the
    // customers code.
    QCOMPARE(CardKeys::context().dealersCode, 999999);
    QCOMPARE(CardKeys::context().customersCode, 999999);
    QCOMPARE(int(CardKeys::context().InformationSector), 2);
    pic.InitCardKey("0123456789ABCDEF01234567", "", 1, 5);
    QCOMPARE(CardKeys::context().dealersCode, 0);
    // A 64-character card key and a dealers code that is not a number are deciphered.
    AES aes;
    const QString key = "0123456789ABCDEFFEDCBA9876543210";
    pic.InitCardKey(aes.AesEncrypt(key, lib), aes.AesEncrypt("4321", lib), 1, 5);
    QCOMPARE(CardKeys::context().cardKeyText, key);
    QCOMPARE(CardKeys::context().dealersCode, 4321);
    // A dealers code that deciphers to no number fails and changes nothing.
    QVERIFY_THROWS_EXCEPTION(CardLibraryError, pic.InitCardKey("X", aes.AesEncrypt("abc", lib), 3, 5));
    // X was passed as the new card key in the failing call. Finding the old key shows that all
    // arguments are checked before anything is stored.
    QCOMPARE(CardKeys::context().cardKeyText, key);
    // An information area that would run past sector 255 is refused.
    QVERIFY_THROWS_EXCEPTION(CardLibraryError, pic.InitCardKey("0123456789ABCDEF01234567", "", 252, 5));
    QCOMPARE(CardKeys::context().cardKeyText, key);
    // Serial 0 gets the factory key.
    QCOMPARE(CardKeys::CardSectorKey(0), QString("FFFFFFFFFFFF"));
    // The sector key is derived from the serial's decimal text under the card key now in the
    // context, so it changes whenever InitCardKey() stores another key.
    QCOMPARE(CardKeys::CardSectorKey(287454020), DES().Des3EncryptB("287454020", key));
}

void tst_CardRecords::readCardKey()
{
    CPIC pic;
    QString key = "unchanged", dealers = "unchanged";
    // A text of the wrong length gives false here and leaves both outputs alone, where
    // StringToSFData() would raise.
    QVERIFY(!pic.ReadCardKey(QString(95, '0'), key, dealers));
    QCOMPARE(key, QString("unchanged"));
    const QString cardKey = QString(64, 'A');
    // The key fills the first 64 digits. The dealers code is at digit 80 in three bytes, low byte
    // first: 39 30 00 is 0x003039, or 12345.
    const QString sector = cardKey + QString(16, '0') + "39300" + "0" + QString(10, '0'); // 12345 = 30 39 00
    QVERIFY(pic.ReadCardKey(sector, key, dealers));
    // The key comes back exactly as stored, in the 64-character form that InitCardKey() deciphers,
    // while the dealers code is enciphered before it is returned.
    QCOMPARE(key, cardKey);
    QCOMPARE(AES().AesDecrypt(dealers, TessalineSettings::libraryKeyText()), QString("12345"));
}

QTEST_GUILESS_MAIN(tst_CardRecords)
#include "tst_cardrecords.moc"
