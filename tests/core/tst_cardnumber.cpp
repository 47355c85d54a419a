// Card-number forms under both card protocols and both display settings, with the worked cases
// of the employee save and the unsigned 32-bit range of 34-bit cards; the entries no card may be
// given as (read back as events, digits cut, more than the controller's 24 bits).
#include "core/CardNumber.h"
#include "core/Globals.h"

#include <QtTest>

// Runs the card-number conversions against tables: Qt Test calls a _data slot to fill the rows,
// then the slot of the same name once per row. Where a conversion depends on the protocol or the
// display setting, the row's values go into gCardProtocol and gCardShowType before the call, as no
// mode is passed to it. The rows thus share these globals, and cleanup() puts them back. The first
// tests take single conversions, the later ones whole entries with their faults and the fields
// that read as events.
class TestCardNumber : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every row, failed ones too, so no setting reaches the next;
    // displayToCardNo, for one, sets the protocol but takes gCardShowType as it finds it.
    void cleanup()
    {
        gCardProtocol = QStringLiteral("0");
        gCardShowType = 1;
    }
    void displayToCardNo_data();
    void displayToCardNo();
    void cardNoToDisplay_data();
    void cardNoToDisplay();
    void cardNoToHex_data();
    void cardNoToHex();
    void formsOfAnEntry_data();
    void formsOfAnEntry();
    void refusedEntries_data();
    void refusedEntries();
    void eventFields_data();
    void eventFields();
};

void TestCardNumber::displayToCardNo_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("decimal");
    // Three digits of facility and five of number, joined as facility * 65536 + number: 123 *
    // 65536 + 45678 = 8106606, padded to ten digits.
    QTest::newRow("26 facility and number") << "0" << "12345678" << "0008106606";
    QTest::newRow("26 small") << "0" << "00100001" << "0000065537";
    QTest::newRow("26 largest round trip") << "0" << "25565535" << "0016777215";
    // The parts are not held to their bit widths here: 999 * 65536 + 12345 = 65482809, beyond 24
    // bits. It is CardFormsFromEntry that turns this display down, see refusedEntries.
    QTest::newRow("26 facility above 255") << "0" << "99912345" << "0065482809";
    QTest::newRow("26 number above 65535") << "0" << "00199999" << "0000165535";
    QTest::newRow("26 letter") << "0" << "1234567A" << "";
    QTest::newRow("26 letter after the eighth digit") << "0" << "12345678X" << "";
    // Eight digits count and the 9 is dropped, yet the row above shows that a letter in ninth
    // place still empties the result.
    QTest::newRow("26 ninth digit") << "0" << "123456789" << "0008106606";
    QTest::newRow("26 sign is not a digit") << "0" << "-1234567" << "";
    QTest::newRow("26 empty") << "0" << "" << "";
    QTest::newRow("34 unchanged") << "1" << "0123456789" << "0123456789";
    // This is 2^32 - 1, so the value has to be read as unsigned; one more, in the next row, gives
    // an empty result.
    QTest::newRow("34 above signed range") << "1" << "4294967295" << "4294967295";
    QTest::newRow("34 beyond 32 bits") << "1" << "4294967296" << "";
    QTest::newRow("34 hex letters") << "1" << "12AB" << "";
    QTest::newRow("34 decimal point") << "1" << "12.5" << "";
}

void TestCardNumber::displayToCardNo()
{
    QFETCH(QString, protocol);
    QFETCH(QString, display);
    QFETCH(QString, decimal);
    gCardProtocol = protocol;
    QCOMPARE(DisplayToCardNo(display), decimal);
}

void TestCardNumber::cardNoToDisplay_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("display");
    QTest::newRow("26 round trip") << "0" << "0008106606" << "12345678";
    QTest::newRow("26 largest") << "0" << "0016777215" << "25565535";
    // The low 24 bits alone are shown: 65482809 - 3 * 16777216 = 15151161 = 231 * 65536 + 12345.
    // So 99912345 does not survive the way to decimal and back.
    QTest::newRow("26 facility above 255") << "0" << "0065482809" << "23112345";
    QTest::newRow("26 number above 65535") << "0" << "0000165535" << "00234463";
    QTest::newRow("26 low 24 bits only") << "0" << "0016777217" << "00000001";
    // 3000000000 - 178 * 16777216 = 13655552 = 208 * 65536 + 24064. 2^32 in the next row is
    // refused, not wrapped to 0.
    QTest::newRow("26 above signed range") << "0" << "3000000000" << "20824064";
    QTest::newRow("26 beyond 32 bits") << "0" << "4294967296" << "";
    QTest::newRow("26 empty") << "0" << "" << "";
    QTest::newRow("34 unchanged") << "1" << "0007654321" << "0007654321";
    QTest::newRow("34 empty") << "1" << "" << "";
}

void TestCardNumber::cardNoToDisplay()
{
    QFETCH(QString, protocol);
    QFETCH(QString, decimal);
    QFETCH(QString, display);
    gCardProtocol = protocol;
    QCOMPARE(CardNoToDisplay(decimal), display);
}

void TestCardNumber::cardNoToHex_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("hex");
    QTest::newRow("255") << "255" << "000000FF";
    // 7B is facility 123 and B26E is number 45678. The leading zeros must not make the text read
    // as octal.
    QTest::newRow("padded decimal") << "0008106606" << "007BB26E";
    QTest::newRow("largest signed") << "2147483647" << "7FFFFFFF";
    QTest::newRow("34-bit card above signed range") << "2147483648" << "80000000";
    QTest::newRow("largest 32-bit") << "4294967295" << "FFFFFFFF";
    QTest::newRow("beyond 32 bits") << "4294967296" << "";
    QTest::newRow("letters") << "abc" << "";
    QTest::newRow("empty") << "" << "";
}

void TestCardNumber::cardNoToHex()
{
    QFETCH(QString, decimal);
    QFETCH(QString, hex);
    QCOMPARE(CardNoToHex(decimal), hex);
}

void TestCardNumber::formsOfAnEntry_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("showType");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("shown");
    // Show type 1 reads a 26-bit entry as display digits, padded in front: 45678 is facility 0,
    // number 45678.
    QTest::newRow("26 short entry") << "0" << 1 << "45678" << "00045678" << "0000045678" << "0000B26E" << "00045678";
    QTest::newRow("26 display entry") << "0" << 1 << "20145678" << "20145678" << "0013218414" << "00C9B26E" << "20145678";
    // Show type 2 reads the entry as the decimal, 201 * 65536 + 45678 = 13218414, and shown() then
    // gives the decimal form.
    QTest::newRow("26 decimal entry") << "0" << 2 << "13218414" << "20145678" << "0013218414" << "00C9B26E" << "0013218414";
    QTest::newRow("34 entry") << "1" << 1 << "7654321" << "0007654321" << "0007654321" << "0074CBB1" << "0007654321";
    QTest::newRow("26 zeros cut keep the last eight") << "0" << 1 << "0020145678" << "20145678" << "0013218414" << "00C9B26E" << "20145678";
    QTest::newRow("34 zeros cut keep the last ten") << "1" << 1 << "000123456789" << "0123456789" << "0123456789" << "075BCD15" << "0123456789";
    QTest::newRow("26 largest 24-bit card") << "0" << 2 << "16777215" << "25565535" << "0016777215" << "00FFFFFF" << "0016777215";
    QTest::newRow("26 first card past the event range") << "0" << 1 << "10" << "00000010" << "0000000010" << "0000000A" << "00000010";
    QTest::newRow("34 card above signed range") << "1" << 2 << "3000000000" << "3000000000" << "3000000000" << "B2D05E00" << "3000000000";
    QTest::newRow("no card") << "0" << 1 << "" << "" << "" << "" << "";
}

void TestCardNumber::formsOfAnEntry()
{
    QFETCH(QString, protocol);
    QFETCH(int, showType);
    QFETCH(QString, entry);
    gCardProtocol = protocol;
    gCardShowType = showType;
    const CardForms f = CardFormsFromEntry(entry);
    QTEST(f.display, "display");
    QTEST(f.decimal, "decimal");
    QTEST(f.hex, "hex");
    QTEST(f.shown(), "shown");
}

void TestCardNumber::refusedEntries_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("showType");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("fault");
    const int event = int(CardFault::ReadsAsEvent), cut = int(CardFault::CutDigits), over = int(CardFault::Over24Bits),
              notCard = int(CardFault::NotCard);
    // Cards a record would give back as an event: card 3 would come back as an alarm.
    QTest::newRow("26 card 3") << "0" << 1 << "3" << event;
    QTest::newRow("26 display 00000009") << "0" << 1 << "00000009" << event;
    QTest::newRow("26 decimal entry 0") << "0" << 2 << "0" << event;
    QTest::newRow("34 card 3") << "1" << 1 << "0000000003" << event;
    // Over-long entries: only zeros may be cut, never other digits.
    QTest::newRow("26 ten digits") << "0" << 1 << "1234567890" << cut;
    // Without its 9 this would be the valid card 20145678, so cutting it would silently store
    // another card.
    QTest::newRow("26 nine digits") << "0" << 1 << "920145678" << cut;
    QTest::newRow("26 decimal eleven digits") << "0" << 2 << "10000000001" << cut;
    QTest::newRow("34 eleven digits") << "1" << 1 << "12345678901" << cut;
    // The controller keeps 24 bits of a 26-bit card.
    QTest::newRow("26 facility 256") << "0" << 1 << "25600001" << over;
    QTest::newRow("26 facility 999") << "0" << 1 << "99912345" << over;
    // 255 * 65536 + 65536 = 16777216, one past 24 bits although the facility itself fits: the
    // limit applies to the joined value.
    QTest::newRow("26 decimal 16777216 by display") << "0" << 1 << "25565536" << over;
    QTest::newRow("26 decimal 16777216") << "0" << 2 << "16777216" << over;
    QTest::newRow("26 decimal above 24 bits") << "0" << 2 << "17000001" << over;
    // Ten digits fit the 34-bit width, so nothing is cut; the value itself is too large.
    QTest::newRow("34 beyond 32 bits") << "1" << 1 << "4294967296" << notCard;
    QTest::newRow("letter") << "0" << 1 << "12A45" << notCard;
}

void TestCardNumber::refusedEntries()
{
    QFETCH(QString, protocol);
    QFETCH(int, showType);
    QFETCH(QString, entry);
    QFETCH(int, fault);
    gCardProtocol = protocol;
    gCardShowType = showType;
    // Starting from None, a call that reports no fault fails the comparison below, since the rows
    // expect other faults.
    CardFault found = CardFault::None;
    const CardForms f = CardFormsFromEntry(entry, &found);
    QCOMPARE(int(found), fault);
    // Nothing of a refused entry is kept, so no other card can be stored in its place.
    QVERIFY(f.display.isEmpty() && f.decimal.isEmpty() && f.hex.isEmpty());
}

void TestCardNumber::eventFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("event");
    QTest::newRow("26 event") << "00000003" << true;
    QTest::newRow("26 card 10") << "00000010" << false;
    // The whole field decides, not its last digit: number 3 with facility 1 is a card.
    QTest::newRow("26 facility 1") << "00100003" << false;
    QTest::newRow("34 event") << "0000000009" << true;
    QTest::newRow("34 card 10") << "0000000010" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCardNumber::eventFields()
{
    QFETCH(QString, field);
    QFETCH(bool, event);
    QCOMPARE(CardFieldReadsAsEvent(field), event);
}

QTEST_GUILESS_MAIN(TestCardNumber)
#include "tst_cardnumber.moc"
