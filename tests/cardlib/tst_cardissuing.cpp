// Card-level operations (issuing, reset, records, water blocks) against the reader simulator.
#include "sim/ReaderFixture.h"

#include "cardlib/AutomationDate.h"
#include "cardlib/CPIC.h"
#include "cardlib/CardKeys.h"
#include "cardlib/ReaderLink.h"
#include "cardlib/TessalineSettings.h"

#include <QtTest>

using namespace Tessaline;

namespace {
const quint32 Serial = 0x44332211;
// Serial in decimal. The simulator sends the same number as the bytes 11 22 33 44.
const QString Serial10 = QStringLiteral("1144201745");
const QString CardKeyText = QStringLiteral("0123456789ABCDEFFEDCBA98");
const QByteArray Factory = QByteArray::fromHex("FFFFFFFFFFFF");

QByteArray keyBytes(const QString &hex)
{
    return QByteArray::fromHex(hex.toLatin1());
}

// Takes sector numbers as printed in the tests and marks them in an array that starts with sector
// 1, so sector 10 sets index 9.
TCardSector selecting(std::initializer_list<int> sectors)
{
    TCardSector s;
    for (int i : sectors)
        s.Sector[i - 1] = 1;
    return s;
}
} // namespace

class tst_CardIssuing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void verifyKeysInformationArea();
    void verifyStopsAtForeignKey();
    void verifyWaterSectorsByFlag_data();
    void verifyWaterSectorsByFlag();
    void changedCardEndsWithFour_data();
    void changedCardEndsWithFour();
    void silentReaderIsAFailure_data();
    void silentReaderIsAFailure();
    void resetReturnsToFactory();
    void resetFindsKeyThroughCardList();
    void viewCard();
    void recoverCard();
    void keyCardSector();
    void cardInfoRoundTrip();
    void storedValueRepair_data();
    void storedValueRepair();
    void clearCardInfo();
    void waterUserCard();
    void waterServiceCards();
    void waterAuthorisation();
    void cardDataGivesAStatus();

private:
    // Derived from the serial and the key context that init() sets, so it is valid only after
    // InitCardKey has run.
    QString cardKey() const { return CardKeys::CardSectorKey(Serial); }
    void issue(quint8 start, quint8 waterFlag, const TCardSector &select = TCardSector());

    std::unique_ptr<ReaderFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_previousFolder;
    SimReaderCore &core() { return *m_fixture->core; }
};

// Runs before each test function and each data row, so every row starts with a factory card, an
// empty folder and the same key context. The dealer code 4660 is 0x1234, which later tests look
// for on the card as 34 12 00.
void tst_CardIssuing::init()
{
    m_fixture = std::make_unique<ReaderFixture>();
    m_fixture->attachSerial();
    core().insertCard(Serial);
    core().setSerialVersion(1, 2);
    m_folder = std::make_unique<QTemporaryDir>();
    m_previousFolder = QDir::currentPath();
    QDir::setCurrent(m_folder->path()); // the card list file lies in the current folder
    CPIC().InitCardKey(CardKeyText, "4660", 2, 654321);
}

// The old folder is made current again before the temporary one is deleted. The fixture goes as
// well, so no reader state passes to the next test.
void tst_CardIssuing::cleanup()
{
    QDir::setCurrent(m_previousFolder);
    m_fixture.reset();
    m_folder.reset();
}

void tst_CardIssuing::issue(quint8 start, quint8 waterFlag, const TCardSector &select)
{
    // A value the call must overwrite: finding 0 afterwards shows that the sector number was
    // really set.
    quint8 err = 99;
    QCOMPARE(CPIC().VerifyCard(select, start, 4660, waterFlag, 0, err), 0);
    QCOMPARE(int(err), 0);
}

// Starting at sector 2, issuing keys sectors 2 to 4 and leaves the others at the factory key. Keys
// set through the CPIC object in init() must work here through another one, as the context is not
// held per object.
void tst_CardIssuing::verifyKeysInformationArea()
{
    // The key context set through one object serves another.
    CPIC other;
    quint8 err = 99;
    QCOMPARE(other.VerifyCard(TCardSector(), 2, 0x123456, 0, 0, err), 0);
    QCOMPARE(int(err), 0);
    for (int s = 1; s <= 15; ++s)
        QCOMPARE(core().sectorKey(s).toHex().toUpper(), (s >= 2 && s <= 4 ? keyBytes(cardKey()) : Factory).toHex().toUpper());
    // Bytes 8 to 10 hold the dealer code low byte first: 0x123456 becomes 56 34 12.
    QCOMPARE(core().block(2, 1).toHex().toUpper(), QByteArray("0000000000000000563412" "00000000000000000000").left(32));
    QCOMPARE(cardKey(), CardKeys::currentCard().sectorKey);
}

// Issuing goes sector by sector and does not roll back. The foreign key on sector 3 ends it with
// result 2 and names the sector in err, while sector 2 keeps its new key and sector 4 is not
// reached.
void tst_CardIssuing::verifyStopsAtForeignKey()
{
    core().setSectorKey(3, keyBytes("0A0B0C0D0E0F"));
    quint8 err = 0;
    QCOMPARE(CPIC().VerifyCard(TCardSector(), 2, 1, 0, 0, err), 2);
    QCOMPARE(int(err), 3);
    QCOMPARE(core().sectorKey(2), keyBytes(cardKey())); // keyed before the refusal
    QCOMPARE(core().sectorKey(4), Factory);
    // The serial is in the list although issuing failed, so a later reset can still derive the key
    // that sector 2 now carries.
    QFile list("CardList.dat");
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), QByteArray("1144201745\r\n"));
}

// With start sector 2 the water part includes sector 6. The flag picks its key; with flag 0 it is
// treated like any other sector and is keyed only if selected.
void tst_CardIssuing::verifyWaterSectorsByFlag_data()
{
    QTest::addColumn<int>("waterFlag");
    QTest::addColumn<bool>("select6");
    QTest::addColumn<QString>("waterKey"); // "card", "water" or "factory"
    QTest::newRow("flag 1: card key") << 1 << false << "card";
    QTest::newRow("flag 2: water key") << 2 << false << "water";
    QTest::newRow("flag 0, not selected") << 0 << false << "factory";
    QTest::newRow("flag 0, selected") << 0 << true << "card";
}

void tst_CardIssuing::verifyWaterSectorsByFlag()
{
    QFETCH(int, waterFlag);
    QFETCH(bool, select6);
    QFETCH(QString, waterKey);
    issue(2, quint8(waterFlag), select6 ? selecting({5, 6, 10}) : selecting({10}));
    const QByteArray expected = waterKey == "card" ? keyBytes(cardKey())
        : waterKey == "water"                      ? keyBytes(TessalineSettings::waterSectorKey())
                                                   : Factory;
    QCOMPARE(core().sectorKey(6).toHex(), expected.toHex());
    // Sector 10 is selected in every row and takes the card key whatever the flag; sector 11 is
    // never selected.
    QCOMPARE(core().sectorKey(10), keyBytes(cardKey()));
    QCOMPARE(core().sectorKey(11), Factory);
}

void tst_CardIssuing::changedCardEndsWithFour_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("issuing") << false;
    QTest::newRow("reset") << true;
}

// The serial is checked again before each sector, so that two cards are not half processed as one.
// Result 4 reports the exchange, and err stays 0 because no sector refused its key.
void tst_CardIssuing::changedCardEndsWithFour()
{
    QFETCH(bool, reset);
    // Issued before the exchange is armed, so that the serial reads of issuing do not use up the
    // count.
    if (reset)
        issue(2, 0);
    // The card is exchanged after the first check: the preparing read and one check see the
    // first card, so sector 2 is changed and sector 3 is not.
    core().swapCardAfterSerialReads(2, 0x01020304);
    quint8 err = 99;
    const int result = reset ? CPIC().ResetCard(TCardSector(), 2, 0, 1, err) : CPIC().VerifyCard(TCardSector(), 2, 1, 0, 1, err);
    QCOMPARE(result, 4);
    QCOMPARE(int(err), 0);
    QCOMPARE(core().sectorKey(2), reset ? Factory : keyBytes(cardKey()));
    // The third serial read answers the new serial, so the work stops before sector 3. The
    // simulator keeps the blocks on an exchange, which is why the old key can still be seen there.
    QCOMPARE(core().sectorKey(3), reset ? keyBytes(cardKey()) : Factory);
}

void tst_CardIssuing::silentReaderIsAFailure_data()
{
    QTest::addColumn<QString>("reader");
    QTest::newRow("silent reader") << "silent";
    QTest::newRow("no reader") << "none";
}

// A missing answer must not be taken for success because of the status left by an earlier command.
// Both rows expect 1 from every operation and an untouched card.
void tst_CardIssuing::silentReaderIsAFailure()
{
    QFETCH(QString, reader);
    // An earlier exchange leaves the reader's success status behind.
    QString ver;
    QVERIFY(CPIC().GetVer(ver));
    // Proves that the stale success status is really there; without it the checks below would show
    // nothing.
    QCOMPARE(ReaderLink::ReaderLastStatus(), 0xFB);
    if (reader == "silent")
        m_fixture->serial()->setSilent(true);
    else
        m_fixture->detachSerial();
    CPIC pic;
    quint8 err = 0;
    QCOMPARE(pic.VerifyCard(TCardSector(), 2, 1, 0, 0, err), 1);
    QCOMPARE(pic.RecoverCard(0), 1);
    TCardPubData pub;
    QCOMPARE(pic.ReadCardInfoPub(pub), 1);
    QCOMPARE(pic.WriteCardSKTime(0), 1);
    QCOMPARE(core().sectorKey(2), Factory);
}

// A reset clears the data blocks as well as the keys: the dealer code in sector 2 and the marker
// bytes in selected sector 9 must both be gone. Water flag 2 has to be passed again, matching the
// one used for issuing.
void tst_CardIssuing::resetReturnsToFactory()
{
    issue(2, 2, selecting({9}));
    core().setBlock(9, 0, QByteArray(16, 0x77));
    quint8 err = 99;
    QCOMPARE(CPIC().ResetCard(selecting({9}), 2, 2, 1, err), 0);
    QCOMPARE(int(err), 0);
    for (int s = 1; s <= 15; ++s)
        QCOMPARE(core().sectorKey(s), Factory);
    QCOMPARE(core().block(2, 1), QByteArray(16, '\0'));
    QCOMPARE(core().block(9, 0), QByteArray(16, '\0'));
}

void tst_CardIssuing::resetFindsKeyThroughCardList()
{
    // Sector 2 carries the key of another card whose serial is in the card list file.
    const quint32 other = 0x0A0B0C0D;
    core().setSectorKey(2, keyBytes(CardKeys::CardSectorKey(other)));
    core().setSectorKey(6, keyBytes(TessalineSettings::libraryKeyText())); // one of the library's keys
    QFile list("CardList.dat");
    QVERIFY(list.open(QIODevice::WriteOnly));
    // Blank and non-numeric lines stand before the useful one, so the search has to skip them and
    // go on.
    list.write("\r\nnot a number\r\n" + QByteArray::number(other) + "\r\n");
    list.close();
    quint8 err = 99;
    // Sectors 3 and 4 were never issued and still have the factory key; that does not count as a
    // failure.
    QCOMPARE(CPIC().ResetCard(TCardSector(), 2, 1, 0, err), 0);
    QCOMPARE(core().sectorKey(2), Factory);
    QCOMPARE(core().sectorKey(6), Factory);
}

// The view has one field per sector, separated by #, with sector 9 at index 8. Start sector 1
// covers sectors 1 to 3; a sector that was not asked for leaves its field empty, so the positions
// hold. A field of 96 digits is 48 bytes, three data blocks.
void tst_CardIssuing::viewCard()
{
    issue(1, 0, selecting({9}));
    core().setBlock(9, 2, QByteArray(16, 0x09));
    QString view;
    CPIC().ViewCard(selecting({9}), 1, 0, view);
    const QStringList fields = view.split('#');
    QCOMPARE(fields.size(), 15);
    for (int i = 1; i <= 15; ++i)
        QCOMPARE(fields[i - 1].size(), (i <= 3 || i == 9) ? 96 : 0);
    // Block 2 of the sector fills the last 32 digits of its field. The expression only builds 09
    // sixteen times.
    QVERIFY(fields[8].endsWith(QString(16, '0').replace('0', "09").left(32)));
}

// Recovery empties the data blocks but leaves the dealer code in sector 2, 4660 as 34 12 00, so
// the card stays issued.
void tst_CardIssuing::recoverCard()
{
    issue(2, 1);
    core().setBlock(3, 0, QByteArray(16, 0x33));
    core().setBlock(6, 1, QByteArray(16, 0x66));
    QCOMPARE(CPIC().RecoverCard(1), 0);
    QCOMPARE(core().block(2, 1).toHex().toUpper(), QByteArray("0000000000000000341200").append(QByteArray(10, '0')));
    QCOMPARE(core().block(3, 0), QByteArray(16, '\0'));
    QCOMPARE(core().block(6, 1), QByteArray(16, '\0'));
}

// Sector 15 is read with the key-card key, not with a key derived from the serial. Its first two
// blocks, 64 digits, are the key text. Block 2 holds the dealer code from byte 8 on, low byte
// first: 39 30 is 0x3039 = 12345.
void tst_CardIssuing::keyCardSector()
{
    core().setSectorKey(15, keyBytes(TessalineSettings::keyCardSectorKey()));
    core().setBlock(15, 0, QByteArray(16, 0x4B));
    core().setBlock(15, 2, QByteArray::fromHex("00000000000000003930000000000000"));
    CPIC pic;
    QString sector, key, dealers;
    QCOMPARE(pic.ReadCardKeySectorData(sector), 0);
    QCOMPARE(sector.size(), 96);
    QVERIFY(pic.ReadCardKey(sector, key, dealers));
    QCOMPARE(key, sector.left(64));
    // The dealer text goes into the key context unchanged, which shows that the two calls fit
    // together.
    pic.InitCardKey(CardKeyText, dealers, 2, 1);
    QCOMPARE(CardKeys::context().dealersCode, 12345);
}

void tst_CardIssuing::cardInfoRoundTrip()
{
    issue(2, 2);
    CPIC pic;
    TCardPubData pub;
    pub.EmpNo = "00012";
    pub.EmpName = "Lin";
    pub.CardNo = Serial10;
    pub.CardPWD = "4321";
    pub.CardBeginDate = "2024-01-01";
    pub.CardEndDate = "2026-06-30";
    TCardSFData sf;
    sf.Balance = -5.5;
    sf.LimitMoney2 = "000500";
    sf.LimitTimes2 = 4;
    sf.UseDate = "2024-05-06 07:08:09";
    TCardSKData sk;
    sk.Money = 12.34;
    sk.CardID = "16909060";
    // A time in whole minutes, since the time bytes on the card end with the minute; this lets the
    // value be compared exactly below.
    sk.CardTime = AutomationDate::fromDateTime(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    QCOMPARE(pic.WriteCardInfo(pub, sf, sk, 2), 0);

    quint8 flag = 0;
    TCardPubData pubBack;
    TCardSFData sfBack;
    TCardSKData skBack;
    QCOMPARE(pic.ReadCardInfo(flag, pubBack, sfBack, skBack, 2), 0);
    // 3 means that both copies of the stored value are good; storedValueRepair shows the cases 1
    // and 2.
    QCOMPARE(int(flag), 3);
    QCOMPARE(pubBack.EmpName, QString("Lin"));
    // Numbers come back at their full width: the password with six digits, the water card number
    // with ten.
    QCOMPARE(pubBack.CardPWD, QString("004321"));
    // Never set in pub: the code comes from the key context of init().
    QCOMPARE(pubBack.CustomersCode, 654321);
    QCOMPARE(sfBack.Balance, -5.5);
    QCOMPARE(sfBack.LimitMoney2, QString("000500")); // the main copy's limits, not the second copy's zeros
    QCOMPARE(int(sfBack.LimitTimes2), 4);
    QCOMPARE(sfBack.UseDate, QString("2024-05-06 07:08:09"));
    QCOMPARE(skBack.Money, 12.34);
    QCOMPARE(skBack.CardID, QString("0016909060"));
    QCOMPARE(skBack.CardTime, sk.CardTime);

    // Without the water part the passed object is still reset, so no value of the earlier read
    // remains in it.
    QCOMPARE(pic.ReadCardInfo(flag, pubBack, sfBack, skBack, 0), 0);
    QCOMPARE(skBack.CardID, QString()); // water part not read
}

// Sector 3 holds the main copy and sector 4 the second. The flag names the copies found good: 1
// for the main one, 2 for the second, 3 for both.
void tst_CardIssuing::storedValueRepair_data()
{
    QTest::addColumn<int>("brokenSector");
    QTest::addColumn<int>("flag");
    QTest::newRow("second copy stale") << 4 << 1;
    QTest::newRow("main copy check broken") << 3 << 2;
}

void tst_CardIssuing::storedValueRepair()
{
    QFETCH(int, brokenSector);
    QFETCH(int, flag);
    issue(2, 0);
    CPIC pic;
    TCardSFData sf;
    sf.Balance = 20;
    sf.LimitMoney1 = "000300";
    sf.LimitTimes1 = 2;
    sf.UseDate = "2024-05-06 07:08:09";
    QCOMPARE(pic.WriteCardInfoSF(sf), 0);
    const QByteArray mainLimits = core().block(3, 1);
    QByteArray block2 = core().block(brokenSector, 2);
    // Flipping the last byte breaks the check of that copy and leaves its limits, which lie in
    // block 1, as they were.
    block2[15] = char(block2[15] ^ 0xFF);
    core().setBlock(brokenSector, 2, block2);

    quint8 dataFlag = 0;
    TCardSFData back;
    QCOMPARE(pic.ReadCardInfoSF(dataFlag, back), 0);
    QCOMPARE(int(dataFlag), flag);
    // The limits come from the main copy even when its check is broken, because the second copy
    // holds zeros there.
    QCOMPARE(back.LimitMoney1, QString("000300"));
    QCOMPARE(back.Balance, 20.0);
    // The repair never overwrites the main copy's limits with the second copy's zeros.
    QCOMPARE(core().block(3, 1), mainLimits);
    // The first read has already repaired the bad copy, so the second one finds both good.
    QCOMPARE(pic.ReadCardInfoSF(dataFlag, back), 0);
    QCOMPARE(int(dataFlag), 3);
}

// Covers the information sectors 2 to 4 and the water sectors 5 and 6. As with recovery, the
// dealer code in block 1 of sector 2 must be there afterwards.
void tst_CardIssuing::clearCardInfo()
{
    issue(2, 2);
    for (int s = 2; s <= 6; ++s)
        core().setBlock(s, 0, QByteArray(16, 0x5A));
    QCOMPARE(CPIC().ClearCardInfo(2), 0);
    for (int s = 2; s <= 6; ++s)
        QCOMPARE(core().block(s, 0), QByteArray(16, '\0'));
    QCOMPARE(core().block(2, 1).toHex().toUpper(), QByteArray("0000000000000000341200").append(QByteArray(10, '0')));
}

void tst_CardIssuing::waterUserCard()
{
    issue(2, 2);
    CPIC pic;
    TCardSKData sk;
    sk.Money = 99.99;
    sk.CardID = "7";
    sk.CardTime = AutomationDate::fromDateTime(QDateTime(QDate(2025, 1, 2), QTime(3, 4)));
    QCOMPARE(pic.WriteCardSKInfo(sk), 0);
    QCOMPARE(quint8(core().block(5, 1).at(12)), quint8(21)); // value block address 4×5+1
    TCardSKData back;
    QCOMPARE(pic.ReadCardSKInfo(back), 0);
    QCOMPARE(back.Money, 99.99);
    QCOMPARE(back.CardID, QString("0000000007"));
    // A backup value block whose byte 13 differs from byte 15 leaves the money at 0.
    QByteArray backup = core().block(5, 2);
    // In a value block the address is stored twice, in bytes 12 and 14, and inverted in bytes 13
    // and 15, so 13 and 15 must agree. The read still returns 0; the money alone shows the damage.
    backup[13] = char(backup[13] ^ 1);
    core().setBlock(5, 2, backup);
    QCOMPARE(pic.ReadCardSKInfo(back), 0);
    QCOMPARE(back.Money, 0.0);
    QCOMPARE(pic.ClearCardSKInfo(), 0);
    QCOMPARE(core().block(5, 0), QByteArray(16, '\0'));
}

// All the service cards use the same block, and its first byte tells them apart: 0 for time, 1 for
// init, 2 for clear and 3 for rates. Each write replaces the card before it.
void tst_CardIssuing::waterServiceCards()
{
    issue(2, 2);
    CPIC pic;
    const double time = AutomationDate::fromDateTime(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    QCOMPARE(pic.WriteCardSKTime(time), 0);
    QCOMPARE(core().block(5, 0).left(1), QByteArray(1, '\0'));
    // Two decimal digits per byte: year 24, month 03, day 15, hour 10, minute 30.
    QCOMPARE(core().block(5, 0).mid(9, 5).toHex(), QByteArray("2403151030"));
    QCOMPARE(pic.WriteCardSKInit(time), 0);
    QCOMPARE(quint8(core().block(5, 0).at(0)), quint8(1));
    QCOMPARE(pic.WriteCardSKClear(time), 0);
    QCOMPARE(quint8(core().block(5, 0).at(0)), quint8(2));
    TCardSKRates rates;
    rates.BalanceLimit = 100;
    rates.Rates1 = 5;
    QCOMPARE(pic.WriteCardSKRates(rates), 0);
    QCOMPARE(quint8(core().block(5, 0).at(0)), quint8(3));
    // The limit is stored in hundredths, high byte first: 100 becomes 10000 = 0x2710.
    QCOMPARE(core().block(5, 1).mid(4, 4).toHex(), QByteArray("00002710"));
    QCOMPARE(quint8(core().block(5, 1).at(0)), quint8(5));
}

// Needs no issued card: sector 12 starts with the factory key, and the first write changes it to
// the library key.
void tst_CardIssuing::waterAuthorisation()
{
    CPIC pic;
    TCardSKAuth auth;
    auth.UsedFlag = 1;
    auth.PassVer = 3;
    QCOMPARE(pic.WriteCardSKAuth(auth), 0);
    const QByteArray libraryKey = keyBytes(TessalineSettings::libraryKeyText());
    QCOMPARE(core().sectorKey(12), libraryKey);
    const QByteArray block = core().block(12, 0);
    QCOMPARE(block.left(6), keyBytes(TessalineSettings::waterSectorKey()));
    // UsedFlag 1 with PassVer 3 gives 0x43; the second write below, with UsedFlag 0 and TotalFlag
    // 1, gives 0xF3.
    QCOMPARE(quint8(block.at(6)), quint8(0x43));
    QCOMPARE(quint8(block.at(7)), quint8(5)); // the water sector, 2 + 3
    // Sector 12 keyed already: the key change is refused and the block is written all the same.
    auth.UsedFlag = 0;
    auth.TotalFlag = 1;
    QCOMPARE(pic.WriteCardSKAuth(auth), 0);
    QCOMPARE(quint8(core().block(12, 0).at(6)), quint8(0xF3));
}

// A short sector reply or time bytes on the card that are not digits end in a result, never in
// an exception: device and card data are no malformed input.
void tst_CardIssuing::cardDataGivesAStatus()
{
    issue(2, 2);
    CPIC pic;
    TCardPubData pub;
    pub.EmpName = "Lin";
    pub.CardNo = Serial10;
    pub.CardPWD = "1";
    pub.CardBeginDate = "2024-01-01";
    pub.CardEndDate = "2026-06-30";
    QCOMPARE(pic.WriteCardInfoPub(pub), 0);
    TCardSKData sk;
    sk.Money = 5;
    sk.CardID = "9";
    QCOMPARE(pic.WriteCardSKInfo(sk), 0);

    // The reader reports success but sends ten bytes of the sector. The result is 3, unlike the 1
    // for a reader that does not answer, and no half-read field reaches the caller.
    core().cutNextRead(10);
    TCardPubData back;
    QCOMPARE(pic.ReadCardInfoPub(back), 3);
    QCOMPARE(back.EmpName, QString());
    core().cutNextRead(0);
    // Filled beforehand to show that a failed read empties the output and does not leave old text
    // in it.
    QString sector = "stale";
    QCOMPARE(pic.GetSectorData(2, cardKey(), sector), 3);
    QCOMPARE(sector, QString());
    QCOMPARE(pic.ReadCardInfoPub(back), 0); // the next read is whole again
    QCOMPARE(back.EmpName, QString("Lin"));

    QByteArray header = core().block(5, 0);
    // The second of the five time bytes; AB is not a pair of decimal digits, so no date can be
    // formed. The time alone falls back to 0, while money and card number are still read.
    header[10] = char(0xAB); // the month byte
    core().setBlock(5, 0, header);
    TCardSKData skBack;
    QCOMPARE(pic.ReadCardSKInfo(skBack), 0);
    QCOMPARE(skBack.CardTime, 0.0);
    QCOMPARE(skBack.Money, 5.0);
    QCOMPARE(skBack.CardID, QString("0000000009"));
}

QTEST_GUILESS_MAIN(tst_CardIssuing)
#include "tst_cardissuing.moc"
