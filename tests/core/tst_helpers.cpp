// The small conversions: hex and binary digits, weekday and door-mode texts, month lengths and
// line counts.
#include "TestApp.h"

#include "core/Helpers.h"
#include "core/RuntimeError.h"

#include <QtTest>
#include <functional>

// Calls each conversion with fixed input and compares the result with a written value. Tests with
// many cases come in pairs: the slot ending in _data fills a table, and Qt Test then runs the slot
// of the same name once per row. The texts for weekdays and door modes are asked for only after a
// TestApp has been set up and found ok. Input the functions reject shows in three ways: an empty
// text, a zero or a raised RuntimeError.
class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void numToHex_data();
    void numToHex();
    void intToBinary_data();
    void intToBinary();
    void daysInMonth_data();
    void daysInMonth();
    void daysToMonthEnd_data();
    void daysToMonthEnd();
    void countFileLines();
    void languageTexts();
    void doorFields_data();
    void doorFields();
};

// The byte count fixes the width at two digits each: 255 in two bytes is padded to "00FF", while
// 0x12345 in two bytes loses its leading 1 and gives "2345".
void TestHelpers::numToHex_data()
{
    QTest::addColumn<quint32>("n");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("hex");
    // Qt Test checks a value's type against its column, so the numbers carry the u suffix to be
    // quint32; a plain 10 would be an int and stop the test.
    QTest::newRow("one byte") << 10u << 1 << "0A";
    QTest::newRow("padded") << 255u << 2 << "00FF";
    QTest::newRow("rightmost digits") << 0x12345u << 2 << "2345";
    QTest::newRow("four bytes") << 0xFFFFFFFFu << 4 << "FFFFFFFF";
    QTest::newRow("zero") << 0u << 1 << "00";
}

void TestHelpers::numToHex()
{
    QFETCH(quint32, n);
    QFETCH(int, bytes);
    // QTEST takes the expected value from the named column of the current row, so that column
    // needs no QFETCH.
    QTEST(NumToHex(n, bytes), "hex");
}

void TestHelpers::intToBinary_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("bits");
    // Leading zeros are left out, so zero has no digits at all and gives an empty text, while 5 =
    // 4 + 1 gives "101".
    QTest::newRow("zero") << 0 << "";
    QTest::newRow("one") << 1 << "1";
    QTest::newRow("five") << 5 << "101";
    QTest::newRow("sixteen bits") << 0xFFFF << "1111111111111111";
}

void TestHelpers::intToBinary()
{
    QFETCH(int, n);
    QTEST(IntToBinary(quint16(n)), "bits");
}

// The three Februaries cover the leap year rule: 2024 divides by 4, 2100 by 100 but not by 400,
// and 2000 by 400. A month that does not exist has 0 days and raises nothing.
void TestHelpers::daysInMonth_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::newRow("leap February") << 2024 << 2 << 29;
    QTest::newRow("century February") << 2100 << 2 << 28;
    QTest::newRow("400-year February") << 2000 << 2 << 29;
    QTest::newRow("April") << 2024 << 4 << 30;
    QTest::newRow("December") << 2024 << 12 << 31;
    QTest::newRow("no month 13") << 2024 << 13 << 0;
}

void TestHelpers::daysInMonth()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QTEST(DaysInMonth(year, month), "days");
}

// The start day itself is counted: from 15 February 2024 it is 29 - 15 + 1 = 15 days. The date
// moves to the first of the next month, into the next year after December; a text that is no date
// gives 0 and stays as it was.
void TestHelpers::daysToMonthEnd_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("after");
    QTest::newRow("first of a leap February") << "2024-02-01" << 29 << "2024-03-01";
    QTest::newRow("middle of February") << "2024-02-15" << 15 << "2024-03-01";
    QTest::newRow("last day") << "2024-04-30" << 1 << "2024-05-01";
    QTest::newRow("first of December") << "2024-12-01" << 31 << "2025-01-01";
    QTest::newRow("middle of December") << "2024-12-15" << 17 << "2025-01-01";
    QTest::newRow("last of December") << "2024-12-31" << 1 << "2025-01-01";
    QTest::newRow("not a date") << "2024-13-01" << 0 << "2024-13-01";
}

void TestHelpers::daysToMonthEnd()
{
    QFETCH(QString, date);
    // The call changes date in place, so the comparison with "after" has to come second.
    QTEST(DaysToMonthEnd(date), "days");
    QTEST(date, "after");
}

void TestHelpers::countFileLines()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("new.txt"));
    QCOMPARE(CountFileLines(missing), 0);
    // Counting a file that does not exist creates it and returns 0.
    QVERIFY(QFile::exists(missing));

    QFile f(dir.filePath(QStringLiteral("three.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Two line ends and a last line without one make three lines; "\r\n" counts as one end.
    f.write("a\r\nb\nlast without end");
    // Closing writes out the buffered bytes before the file is opened again by name.
    f.close();
    QCOMPARE(CountFileLines(f.fileName()), 3);
}

void TestHelpers::languageTexts()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    QCOMPARE(GetWeekdayText(1), QStringLiteral("Monday"));
    QCOMPARE(GetWeekdayText(3), QStringLiteral("Wednesday"));
    QCOMPARE(GetWeekdayText(7), QStringLiteral("Sunday"));
    // Numbers outside 1 to 7 give an empty text, not an error.
    QCOMPARE(GetWeekdayText(0), QString());
    QCOMPARE(GetWeekdayText(8), QString());
    QCOMPARE(GetOpenTypeText(1), QStringLiteral("Open always;"));
    QCOMPARE(GetOpenTypeText(5), QStringLiteral("Mode 5;"));
    QCOMPARE(GetOpenTypeText(6), QString());
}

// The number after the dash picks a door from 1 to 4, and each door has two digits: for "M0001-4"
// in "010203051A2B3C05" that is the fourth pair, "05". In "001F" door 2 has "1F", which is 31 as a
// hex field but raises an error as a mode. Door 5 stays empty although a fifth pair is there.
void TestHelpers::doorFields_data()
{
    QTest::addColumn<QString>("doorId");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("openType"); // "!" for a raised error
    QTest::addColumn<QString>("hexField");
    QTest::newRow("door 1") << "M0001-1" << "0102030405060708" << "Open always;" << "1";
    QTest::newRow("door 4") << "M0001-4" << "010203051A2B3C05" << "Mode 5;" << "5";
    QTest::newRow("hex byte of door 2") << "M0002-2" << "001F" << "!" << "31";
    QTest::newRow("mode outside 1..5") << "M0001-3" << "0000000A" << "" << "0";
    QTest::newRow("door 0") << "M0001-0" << "01020304" << "" << "";
    QTest::newRow("door 5") << "M0001-5" << "0102030405" << "" << "";
    QTest::newRow("no door number") << "M0001" << "01020304" << "" << "";
    QTest::newRow("digits missing") << "M0001-3" << "0102" << "!" << "!";
    QTest::newRow("not hex") << "M0001-1" << "ZZ" << "!" << "!";
}

void TestHelpers::doorFields()
{
    QFETCH(QString, doorId);
    QFETCH(QString, digits);
    QFETCH(QString, openType);
    QFETCH(QString, hexField);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // Turns a raised error into a text that can stand in the table. Only a type mismatch becomes
    // "!"; another error number becomes "?", which no row expects, so the comparison fails.
    const auto result = [](const std::function<QString()> &f) {
        try {
            return f();
        } catch (const RuntimeError &e) {
            return e.number == ErrNo::TypeMismatch ? QStringLiteral("!") : QStringLiteral("?");
        }
    };
    QCOMPARE(result([&] { return GetDoorOpenTypeText(doorId, digits); }), openType);
    QCOMPARE(result([&] { return GetDoorHexField(doorId, digits); }), hexField);
}

// Runs without a GUI application, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
