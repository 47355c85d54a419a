/*
 * Encodes and decodes the 16-byte blocks of water cards and moves them to and from the card.
 * TWaterObject is the codec: its set methods fill the member buffers byt16, for the header, and
 * byt16_X, for a further block, and return hex text with 32 digits per block. WaterCard fetches
 * the shared codec through encoder(), which first gives it the current customers code, and passes
 * the text to CardSectors. Its public write methods read the card's serial before they build or
 * write a block. Reader and card failures are returned as nonzero results, while an amount or time
 * that cannot be encoded throws CardLibraryError.
 */
#include "WaterObject.h"

#include "AutomationDate.h"
#include "CardKeys.h"
#include "CardSectors.h"
#include "HexText.h"
#include "ReaderFrames.h"
#include "TessalineSettings.h"

#include <cmath>

namespace Tessaline {

namespace {

// Packs the last two decimal digits into one byte, one digit per half: 59 becomes 0x59.
quint8 bcd(int value)
{
    return quint8(((value / 10) % 10) * 16 + value % 10);
}

// The two decimal digits of a time byte read off a card; -1 when they are not digits, which
// makes the card's time no time (card data gives a result, never an error).
int fromBcd(quint8 byte)
{
    const int hi = byte >> 4, lo = byte & 0x0F;
    return hi > 9 || lo > 9 ? -1 : hi * 10 + lo;
}

void putCrcHighFirst(QByteArray &block)
{
    // The checksum covers bytes 0 to 13 and fills the last two, so it must be computed after every
    // other byte is in place.
    const quint16 crc = ReaderFrames::crc16Modbus(block.left(14));
    block[14] = char(crc >> 8);
    block[15] = char(crc & 0xFF);
}

QByteArray blockOf(const QString &hex)
{
    // Longer input is cut and shorter input filled with zeros, so callers can index all 16 bytes
    // even when a card gave back too little text.
    QByteArray bytes = HexText::toBytes(hex).left(16);
    bytes.append(QByteArray(16 - bytes.size(), '\0'));
    return bytes;
}

} // namespace

TWaterObject::TWaterObject() : byt16(16, '\0'), byt16_X(16, '\0') {}

TWaterObject &TWaterObject::instance()
{
    // One object serves the process, so each encoding overwrites the buffers of the one before;
    // callers work with the returned text.
    static TWaterObject object;
    return object;
}

quint32 TWaterObject::hundredths(double amount)
{
    // Rounding comes before the conversion because a product such as 0.29 * 100 can fall just
    // below the whole number and would be cut to 28.
    const double value = std::nearbyint(amount * 100.0);
    // What 32 bits carry, as a signed or an unsigned number; beyond that (or NaN) is refused.
    if (!(value >= -2147483648.0 && value <= 4294967295.0))
        throw CardLibraryError("an amount lies outside what 32 bits hold");
    // Going through qint64 keeps negative amounts defined: -0.01 becomes -1 and then 0xFFFFFFFF.
    return quint32(qint64(value));
}

void TWaterObject::CardIDToByte(quint32 CardID)
{
    // Bytes 4 to 7 take the number low byte first, the order in which UserCardGet reads it back.
    for (int i = 0; i < 4; ++i)
        byt16[4 + i] = char(CardID >> (8 * i));
}

void TWaterObject::CardTimeToByte(double CardTime)
{
    QDate day;
    QTime time;
    AutomationDate::split(CardTime, day, time);
    if (!day.isValid())
        throw CardLibraryError("the card time is not a date");
    // Only two digits of the year fit, so 2024 is stored as 0x24; UserCardGet adds 2000 again.
    byt16[9] = char(bcd(day.year() % 100));
    byt16[10] = char(bcd(day.month()));
    byt16[11] = char(bcd(day.day()));
    byt16[12] = char(bcd(time.hour()));
    byt16[13] = char(bcd(time.minute()));
}

// Lays out the header: type in byte 0, customers code in 1 to 3, card number in 4 to 7, time in 9
// to 13. Byte 8 stays zero, and byt16ToString() adds the checksum in 14 and 15.
void TWaterObject::Initbyt16(int CardType, double CardTime, quint32 CardID, bool ReqTime)
{
    // Clearing first keeps bytes of the previous card out of this one, also when that encoding
    // ended in an error.
    byt16.fill('\0');
    byt16[0] = char(CardType);
    // The customers code's decimal digits, right-padded to 6, are stored as three digit pairs.
    const QString digits = QString::number(ACustomersCode).left(6).leftJustified(6, QLatin1Char('0'));
    const QByteArray code = HexText::toBytes(digits);
    // Six digits give exactly three bytes, so the block keeps its length: code 1234 becomes 123400
    // and is stored as 12 34 00.
    byt16.replace(1, 3, code);
    CardIDToByte(CardID);
    if (ReqTime)
        CardTimeToByte(CardTime);
}

QString TWaterObject::byt16ToString()
{
    putCrcHighFirst(byt16);
    return HexText::fromBytes(byt16);
}

QString TWaterObject::byt16_XToString(bool ReqCRC)
{
    if (ReqCRC)
        putCrcHighFirst(byt16_X);
    return HexText::fromBytes(byt16_X);
}

void TWaterObject::HexTobyt16X(const QString &HexStr)
{
    byt16_X = blockOf(HexStr);
}

QString TWaterObject::TimeCardSet(double CardTime, quint32 CardID)
{
    Initbyt16(TimeCard, CardTime, CardID, true);
    return byt16ToString();
}

QString TWaterObject::InitCardSet(double CardTime, quint32 CardID)
{
    Initbyt16(InitCard, CardTime, CardID, true);
    return byt16ToString();
}

QString TWaterObject::ClearCardSet(double CardTime, quint32 CardID)
{
    Initbyt16(ClearCard, CardTime, CardID, true);
    return byt16ToString();
}

QString TWaterObject::RatesCardSet(double CardTime, quint8 Rates1, quint8 Time1, quint8 Rates2, quint8 Time2, double BalanceLimit, quint32 CardID)
{
    Initbyt16(RatesCard, CardTime, CardID, true);
    const QString header = byt16ToString();
    byt16_X.fill('\0');
    byt16_X[0] = char(Rates1);
    byt16_X[1] = char(Time1);
    byt16_X[2] = char(Rates2);
    byt16_X[3] = char(Time2);
    const quint32 limit = hundredths(BalanceLimit);
    for (int i = 0; i < 4; ++i)
        byt16_X[4 + i] = char(limit >> (8 * (3 - i))); // high byte first
    return header + byt16_XToString(true);
}

// Builds a MIFARE value block: the value, its complement and the value again, then the address and
// its complement twice. 12.34 at address 49 gives D2040000 2DFBFFFF D2040000 31CE31CE.
QString TWaterObject::valueBlock(double Money, quint8 address) const
{
    const quint32 value = hundredths(Money);
    return HexText::littleEndian(value, 4) + HexText::littleEndian(~value, 4) + HexText::littleEndian(value, 4)
        + HexText::byte(address) + HexText::byte(quint8(~address)) + HexText::byte(address)
        + HexText::byte(quint8(~address));
}

QString TWaterObject::UserCardSet(double CardTime, quint32 CardID, double Money, quint8 Block, quint8 BlockBak)
{
    Initbyt16(UserCard, CardTime, CardID, true);
    const QString header = byt16ToString();
    const QString main = valueBlock(Money, Block);
    const QString backup = valueBlock(Money, BlockBak);
    HexTobyt16X(backup);
    // Header, main value and backup make 96 digits, the three data blocks of a sector. The two
    // value blocks differ only in their address bytes.
    return header + main + backup;
}

void TWaterObject::UserCardGet(const QString &UserCard, const QString &MoneyStr, const QString &MoneyBakStr, quint8 Block,
                               quint8 BlockBak, double &CardTime, quint32 &CardID, double &Money)
{
    const QByteArray header = blockOf(UserCard);
    CardID = HexText::readLittleEndian(header, 4, 4);
    const int year = fromBcd(quint8(header[9]));
    const int month = fromBcd(quint8(header[10]));
    const int day = fromBcd(quint8(header[11]));
    const int hour = fromBcd(quint8(header[12]));
    const int minute = fromBcd(quint8(header[13]));
    // Year 0 does not exist for QDate, so an unreadable year makes the date invalid, as -1 does
    // for the other parts; the card time is then 0.0.
    const QDate date(year < 0 ? 0 : 2000 + year, month, day);
    const QTime time(hour, minute);
    CardTime = date.isValid() && time.isValid() ? AutomationDate::fromDateTime(QDateTime(date, time)) : 0.0;

    const QByteArray main = blockOf(MoneyStr);
    const QByteArray backup = blockOf(MoneyBakStr);
    auto consistent = [](const QByteArray &b, quint8 address) {
        return b.mid(0, 4) == b.mid(8, 4) && b.mid(12, 2) == b.mid(14, 2) && quint8(b[12]) == address;
    };
    // Money is assigned only when both blocks are consistent and carry the expected address;
    // otherwise the caller's value stays. The amount itself comes from the main block.
    if (consistent(main, Block) && consistent(backup, BlockBak))
        Money = HexText::readLittleEndian(main, 0, 4) / 100.0;
}

QString TWaterObject::AuthCardSet(const QString &Password, quint8 TimeMode, quint8 UsedFlag, quint8 TrafficFlag,
                                  quint8 TotalFlag, quint8 PassVer, quint8 UsedMode, quint8 Sector)
{
    byt16_X.fill('\0');
    // A shorter password is filled with zeros on the right, so the key always takes bytes 0 to 5.
    const QByteArray key = HexText::toBytes(Password.left(12).leftJustified(12, QLatin1Char('0')));
    byt16_X.replace(0, 6, key);
    QString mode;
    // The first flag that is 1 decides the mode, in this order, and later ones are ignored. With
    // none set the digit is empty, which AuthCardGet reads back as time mode.
    if (TimeMode == 1)
        mode = QStringLiteral("0");
    else if (UsedFlag == 1)
        mode = QStringLiteral("4");
    else if (TrafficFlag == 1)
        mode = QStringLiteral("B");
    else if (TotalFlag == 1)
        mode = QStringLiteral("F");
    const QString byte6 = mode + QString::number(PassVer);
    // Mode digit and a one-digit PassVer are read together as hex: UsedFlag with version 3 gives
    // "43", so 0x43.
    byt16_X[6] = char(byte6.toUInt(nullptr, 16));
    // The top bit holds UsedMode and the low six bits the sector: sector 12 with UsedMode 1 gives
    // 0x8C.
    byt16_X[7] = char((UsedMode == 1 ? 0x80 : 0) | (Sector & 0x3F));
    return byt16_XToString(false);
}

void TWaterObject::AuthCardGet(const QString &AuthCard, quint8 &TimeMode, quint8 &Sector, quint8 &UsedMode, quint8 &PassVer,
                               quint8 &TotalFlag, quint8 &TrafficFlag, quint8 &UsedFlag)
{
    HexTobyt16X(AuthCard);
    // The high half of byte 6 is the mode; a value other than 0, 4, B or F leaves all four flags
    // at 0.
    const quint8 mode = quint8(byt16_X[6]) >> 4;
    TimeMode = mode == 0x0 ? 1 : 0;
    UsedFlag = mode == 0x4 ? 1 : 0;
    TrafficFlag = mode == 0xB ? 1 : 0;
    TotalFlag = mode == 0xF ? 1 : 0;
    PassVer = quint8(byt16_X[6]) & 0x0F;
    UsedMode = (quint8(byt16_X[7]) & 0x80) ? 1 : 0;
    Sector = quint8(byt16_X[7]) & 0x3F;
}

namespace {

constexpr int AuthorisationSector = 12;

int waterSector()
{
    return CardKeys::context().InformationSector + 3;
}

quint8 valueAddress(int offset)
{
    // Sectors have four blocks, so block 1 of sector 12 has the address 4 * 12 + 1 = 49.
    return quint8((4 * waterSector() + offset) & 0xFF);
}

TWaterObject &encoder()
{
    TWaterObject &object = TWaterObject::instance();
    // The code is set on every fetch, so a header follows the context as it stands now and not as
    // it was at an earlier call.
    object.setCustomersCode(CardKeys::context().customersCode);
    return object;
}

quint32 cardIdOf(const QString &text)
{
    bool ok = false;
    const qulonglong n = text.trimmed().toULongLong(&ok);
    // Text that is not a number gives 0, and a number beyond 32 bits keeps its low 32 bits.
    return ok ? quint32(n) : 0;
}

} // namespace

int WaterCard::readUserSector(TCardSKData &CardSKData)
{
    QString sector;
    const int result = CardSectors::GetCardSector(waterSector(), TessalineSettings::waterSectorKey(), sector);
    if (result != 0)
        return result;
    // Starts from the caller's amount, because UserCardGet leaves it alone when the value blocks
    // are inconsistent.
    double time = 0, money = CardSKData.Money;
    quint32 id = 0;
    encoder().UserCardGet(sector.mid(0, 32), sector.mid(32, 32), sector.mid(64, 32), valueAddress(1), valueAddress(2), time, id, money);
    CardSKData.Money = money;
    CardSKData.CardTime = time;
    // Ten digits hold any 32-bit number; 1234 becomes 0000001234, which cardIdOf() turns back into
    // 1234.
    CardSKData.CardID = QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0'));
    return 0;
}

int WaterCard::writeUserSector(const TCardSKData &CardSKData)
{
    const QString text = encoder().UserCardSet(CardSKData.CardTime, cardIdOf(CardSKData.CardID), CardSKData.Money,
                                               valueAddress(1), valueAddress(2));
    return CardSectors::SetCardSector(waterSector(), TessalineSettings::waterSectorKey(), text,
                                      CardKeys::currentCard().number.CardData10);
}

int WaterCard::ReadCardSKInfo(TCardSKData &CardSKData)
{
    // The reset means that a failed read, or value blocks that do not match, shows defaults and
    // not the data of the previous card.
    CardSKData = TCardSKData();
    return readUserSector(CardSKData);
}

int WaterCard::WriteCardSKInfo(const TCardSKData &CardSKData)
{
    if (!CardKeys::readCurrentSerial())
        return CardKeys::cardReadFailure();
    return writeUserSector(CardSKData);
}

int WaterCard::ClearCardSKInfo()
{
    if (!CardKeys::readCurrentSerial())
        return CardKeys::cardReadFailure();
    // 96 digits are the three data blocks of one sector.
    const QString zeros(96, QLatin1Char('0'));
    const QString cardData10 = CardKeys::currentCard().number.CardData10;
    const int result = CardSectors::SetCardSector(waterSector(), TessalineSettings::waterSectorKey(), zeros, cardData10);
    // The second sector is cleared only after the first succeeded; if the second then fails, the
    // first is already zero.
    if (result != 0)
        return result;
    return CardSectors::SetCardSector(waterSector() + 1, TessalineSettings::waterSectorKey(), zeros, cardData10);
}

int WaterCard::writeServiceHeader(int cardType, double time)
{
    if (!CardKeys::readCurrentSerial())
        return CardKeys::cardReadFailure();
    TWaterObject &object = encoder();
    // A type other than TimeCard and InitCard is written as a clear card. Service cards carry the
    // card number 0.
    const QString block = cardType == TWaterObject::TimeCard ? object.TimeCardSet(time, 0)
        : cardType == TWaterObject::InitCard                ? object.InitCardSet(time, 0)
                                                             : object.ClearCardSet(time, 0);
    return CardSectors::SetCardBlock(waterSector(), 0, TessalineSettings::waterSectorKey(), block,
                                     CardKeys::currentCard().number.CardData10);
}

int WaterCard::WriteCardSKTime(double Time) { return writeServiceHeader(TWaterObject::TimeCard, Time); }
int WaterCard::WriteCardSKInit(double Time) { return writeServiceHeader(TWaterObject::InitCard, Time); }
int WaterCard::WriteCardSKClear(double Time) { return writeServiceHeader(TWaterObject::ClearCard, Time); }

int WaterCard::WriteCardSKRates(const TCardSKRates &CardSKRates)
{
    if (!CardKeys::readCurrentSerial())
        return CardKeys::cardReadFailure();
    const QString text = encoder().RatesCardSet(CardSKRates.CardTime, CardSKRates.Rates1, CardSKRates.Time1,
                                                CardSKRates.Rates2, CardSKRates.Time2, CardSKRates.BalanceLimit, 0);
    const QString cardData10 = CardKeys::currentCard().number.CardData10;
    const QString key = TessalineSettings::waterSectorKey();
    // The text holds two blocks of 32 digits. The header goes to block 0 first, and the rates
    // follow in block 1 only if that succeeded.
    const int result = CardSectors::SetCardBlock(waterSector(), 0, key, text.left(32), cardData10);
    if (result != 0)
        return result;
    return CardSectors::SetCardBlock(waterSector(), 1, key, text.mid(32, 32), cardData10);
}

int WaterCard::WriteCardSKAuth(const TCardSKAuth &CardSKAuth)
{
    if (!CardKeys::readCurrentSerial())
        return CardKeys::cardReadFailure();
    // The block carries the key and the number of the water sector, while it is itself stored in
    // sector 12 under the library key.
    const QString block = encoder().AuthCardSet(TessalineSettings::waterSectorKey(), CardSKAuth.TimeMode, CardSKAuth.UsedFlag,
                                                CardSKAuth.TrafficFlag, CardSKAuth.TotalFlag, CardSKAuth.PassVer,
                                                CardSKAuth.UsedMode, quint8(waterSector()));
    const QString cardData10 = CardKeys::currentCard().number.CardData10;
    const QString libraryKey = TessalineSettings::libraryKeyText();
    // A refused factory key means sector 12 was keyed before; the block is written all the same.
    const int keyed = CardSectors::SetCardSectorKey(AuthorisationSector, QLatin1String(FactoryKey), libraryKey, cardData10);
    if (keyed != 0 && keyed != 2)
        return keyed;
    return CardSectors::SetCardBlock(AuthorisationSector, 0, libraryKey, block, cardData10);
}

} // namespace Tessaline
