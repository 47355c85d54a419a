/*
 * Converts the public and stored-value records to and from sector texts of 96 hex digits and moves
 * them between the caller and the card. The public record lies in the information sector and the
 * stored value in the two sectors after it, as a main and a second copy. The public card
 * operations call CardKeys::CardPrepare first and then take the sector key and card number from
 * the current card. Reads fetch a sector text and decode it, and a stored-value read may also
 * write one copy back. Writes encode their public and stored-value records before the first sector
 * is touched.
 */
#include "CardInfoRecords.h"

#include "AES.h"
#include "CardKeys.h"
#include "CardSectors.h"
#include "HexText.h"
#include "ReaderFrames.h"
#include "TessalineSettings.h"
#include "WaterObject.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace Tessaline {

namespace {

const QString Zero = QStringLiteral("0");

QString zeros(int count)
{
    return QString(count, QLatin1Char('0'));
}

// Fills a block up to 16 bytes. Longer text passes uncut, so callers must keep to 32 digits.
QString padBlock(const QString &digits)
{
    return digits.leftJustified(32, QLatin1Char('0'));
}

// A text field copied digit for digit: hex digits only, at most maxDigits, right-padded with 0.
QString textDigits(const QString &text, int minDigits, int maxDigits, const char *field)
{
    if (text.size() > maxDigits || !HexText::isHexDigits(text))
        throw CardLibraryError(std::string(field) + " must be at most " + std::to_string(maxDigits) + " hex digits");
    // Padding stops at minDigits: a Timer of 9 digits keeps its 9, and padBlock fills the rest of
    // the block.
    return text.toUpper().leftJustified(minDigits, QLatin1Char('0'));
}

qint64 wholeNumber(const QString &text, const char *field)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw CardLibraryError(std::string(field) + " is not a number");
    return n;
}

// Stores an amount as a signed 32-bit count of hundredths, low byte first: 12.34 becomes 1234 and
// then D2040000, and -1.00 becomes 9CFFFFFF.
QString signedHundredths(double amount, const char *field)
{
    const double value = std::nearbyint(amount * 100.0);
    // Tested before the cast, which is undefined for a double outside the range. The negated form
    // also refuses NaN, for which both comparisons are false.
    if (!(value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max()))
        throw CardLibraryError(std::string(field) + " is out of range");
    return HexText::littleEndian(quint32(qint32(value)), 4);
}

// Tries ISO, then year/month/day with slashes, then the system's short format, so the last kind of
// text depends on the machine's regional settings.
QDate dateOf(const QString &text, const char *field)
{
    const QString t = text.trimmed();
    QDate date = QDate::fromString(t, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(t, QStringLiteral("yyyy/M/d"));
    if (!date.isValid())
        date = QLocale::system().toDate(t, QLocale::ShortFormat);
    if (!date.isValid())
        throw CardLibraryError(std::string(field) + " is not a date");
    return date;
}

// One byte each for the year since 2000, the month and the day: 2026-03-15 becomes 1A030F. The
// year limit of 2255 is what one byte can hold.
QString cardDate(const QString &text, const char *field)
{
    const QDate date = dateOf(text, field);
    if (date.year() < 2000 || date.year() > 2255)
        throw CardLibraryError(std::string(field) + " lies outside 2000-2255");
    return HexText::byte(date.year() - 2000) + HexText::byte(date.month()) + HexText::byte(date.day());
}

// The date and time are read as wall-clock values in UTC: read as local time, an hour that a
// daylight-saving change skips would not be a time at all and the current time would be stored.
QDateTime useDateOf(const QString &text)
{
    const QString t = text.trimmed();
    const int gap = t.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    const QString datePart = gap < 0 ? t : t.left(gap);
    const QString timePart = gap < 0 ? QString() : t.mid(gap + 1).trimmed();
    // A date with no time part counts as midnight, and a time needs its seconds here: "2026/3/5
    // 8:05:00" fits the second form.
    for (const QString &form : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy/M/d")}) {
        const QDate date = QDate::fromString(datePart, form);
        const QTime time = timePart.isEmpty() ? QTime(0, 0) : QTime::fromString(timePart, QStringLiteral("H:mm:ss"));
        if (date.isValid() && time.isValid())
            return QDateTime(date, time, Qt::UTC);
    }
    QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid())
        dt = QLocale::system().toDateTime(t, QLocale::ShortFormat);
    // Text that no form fits becomes the current time, so unlike dateOf this does not throw.
    return dt.isValid() ? dt : QDateTime::currentDateTime();
}

QString decimalOf(quint32 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QByteArray sectorBytes(const QString &sectorData)
{
    // The decoders index up to byte 47, which needs 96 digits. Anything after those is ignored.
    if (sectorData.size() < 96)
        throw CardLibraryError("a sector text has 96 hex digits");
    return HexText::toBytes(sectorData.left(96));
}

QString cardKey()
{
    return CardKeys::currentCard().sectorKey;
}

int informationSector()
{
    return CardKeys::context().InformationSector;
}

} // namespace

// Builds the three blocks in the byte order that StringToPubData reads back; a field that changes
// its width here moves the ones after it in the block there. Bad input throws before a text is
// returned.
QString CardInfoRecords::PubDataToString(const TCardPubData &CardPubData)
{
    const CardKeyContext &ctx = CardKeys::context();
    QString empNo;
    // Exactly 5 characters, so that the name starts at byte 5: "12" gets three blanks and becomes
    // 3132202020.
    const QString number = CardPubData.EmpNo.left(5).leftJustified(5, QLatin1Char(' '));
    for (QChar c : number) {
        if (c.unicode() > 255)
            throw CardLibraryError("the employee number holds a character that has no single-byte code");
        empNo += HexText::byte(c.unicode());
    }
    QByteArray name = AnsiText::encode(CardPubData.EmpName).left(20);
    name.append(QByteArray(20 - name.size(), '\0'));
    const QString block0 = (empNo + HexText::fromBytes(name)).left(32);

    const qint64 password = wholeNumber(CardPubData.CardPWD, "CardPWD");
    if (password < 0 || password > 999999)
        throw CardLibraryError("CardPWD lies outside 0-999999");
    bool numeric = false;
    // A card number that does not parse is stored as 0, where a bad CardPWD throws.
    const qint64 cardNo = CardPubData.CardNo.trimmed().toLongLong(&numeric);
    // Both codes come from the card-key context; the DealersCode and CustomersCode of the record
    // are not used.
    const QString block1 = padBlock(HexText::littleEndian(numeric ? quint32(cardNo) : 0, 4) + HexText::byte(CardPubData.CardTypeID)
                                    + HexText::littleEndian(quint32(password), 3) + CardKeys::dealersCodeDigits(ctx.dealersCode)
                                    + HexText::littleEndian(quint32(ctx.customersCode), 3));
    const QString block2 = padBlock(cardDate(CardPubData.CardBeginDate, "CardBeginDate")
                                    + cardDate(CardPubData.CardEndDate, "CardEndDate") + HexText::byte(CardPubData.IsCheckOrder));
    return block0 + block1 + block2;
}

void CardInfoRecords::StringToPubData(const QString &SectorData, TCardPubData &CardPubData)
{
    const QByteArray b = sectorBytes(SectorData);
    TCardPubData record;
    QString empNo;
    for (int i = 0; i < 5; ++i)
        empNo += QChar(quint8(b[i]));
    record.EmpNo = AnsiText::trimControls(empNo);
    record.EmpName = AnsiText::trimControls(AnsiText::decode(b.mid(5, 10)));
    record.CardNo = decimalOf(HexText::readLittleEndian(b, 16, 4), 10);
    record.CardTypeID = quint8(b[20]);
    record.CardPWD = decimalOf(HexText::readLittleEndian(b, 21, 3), 6);
    // The caller gets the code as cipher text under the library key, not as the plain number on
    // the card.
    record.DealersCode = AES().AesEncrypt(QString::number(HexText::readLittleEndian(b, 24, 3)), TessalineSettings::libraryKeyText());
    record.CustomersCode = qint32(HexText::readLittleEndian(b, 27, 3));
    auto dateText = [&b](int at) {
        // Bytes that form no date, such as the zeros of a cleared card with month 0, give an empty
        // text.
        const QDate d(2000 + quint8(b[at]), quint8(b[at + 1]), quint8(b[at + 2]));
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    };
    record.CardBeginDate = dateText(32);
    record.CardEndDate = dateText(35);
    record.IsCheckOrder = quint8(b[38]) == 1 ? 1 : 0;
    CardPubData = record;
}

// The low byte of a CRC over the first 8 bytes, which hold Balance and BtMonery; the other fields
// have no effect on it.
quint8 CardInfoRecords::storedValueCheck(const QString &sectorData)
{
    return quint8(ReaderFrames::crc16Xmodem(HexText::toBytes(sectorData.left(16))) & 0xFF);
}

void CardInfoRecords::SFDataToString(const TCardSFData &CardSFData, QString &SectorData1, QString &SectorData2)
{
    const TCardSFData &r = CardSFData;
    const QString block0 = padBlock(signedHundredths(r.Balance, "Balance") + signedHundredths(r.BtMonery, "BtMonery")
                                    + textDigits(r.BtDate, 6, 6, "BtDate") + textDigits(r.Timer, 8, 10, "Timer"));
    // Four groups of a 3-byte amount and a 1-byte count make exactly 16 bytes, so no padding is
    // needed.
    const QString block1 = textDigits(r.LimitMoney1, 6, 6, "LimitMoney1") + HexText::byte(r.LimitTimes1)
        + textDigits(r.LimitMoney2, 6, 6, "LimitMoney2") + HexText::byte(r.LimitTimes2)
        + textDigits(r.LimitMoney3, 6, 6, "LimitMoney3") + HexText::byte(r.LimitTimes3)
        + textDigits(r.LimitMoney4, 6, 6, "LimitMoney4") + HexText::byte(r.LimitTimes4);

    const QDateTime used = useDateOf(r.UseDate);
    const int year = used.date().year();
    if (year < 2000 || year > 2127)
        throw CardLibraryError("UseDate lies outside 2000-2127");
    // Year in the bits from 9 up, month in bits 5-8, day in bits 0-4. 2026-03-15 gives 26 * 512 +
    // 3 * 32 + 15 = 13423, stored as 6F34. Seven bits for the year set the limit of 2127.
    const quint32 packedDate = quint32((year - 2000) * 512 + used.date().month() * 32 + used.date().day());
    QString block2 = textDigits(r.OrderTime, 4, 4, "OrderTime") + textDigits(r.OrderRecord, 8, 8, "OrderRecord")
        + HexText::littleEndian(packedDate, 2) + HexText::byte(used.time().hour()) + HexText::byte(used.time().minute())
        + HexText::byte(used.time().second()) + textDigits(r.UseCrc.isEmpty() ? QStringLiteral("00") : r.UseCrc, 2, 2, "UseCrc")
        + HexText::littleEndian(quint32(r.UseTimes), 3);
    // The fields above fill 15 bytes, so the check byte lands last, at byte 47 of the sector,
    // where StringToSFData looks for it.
    block2 += HexText::byte(storedValueCheck(block0));
    SectorData1 = block0 + block1 + block2;
    SectorData2 = block0 + zeros(32) + block2;
}

void CardInfoRecords::StringToSFData(const QString &SectorData1, const QString &SectorData2, quint8 &DataFlag, TCardSFData &CardSFData)
{
    const QByteArray main = sectorBytes(SectorData1);
    const QByteArray second = sectorBytes(SectorData2);
    CardSFData = TCardSFData();
    DataFlag = 0;
    const quint8 check = storedValueCheck(SectorData1);
    const bool mainGood = quint8(main[47]) == check;
    const bool secondGood = quint8(second[47]) == check;
    // CardSFData stays at its defaults and DataFlag at 0, which is how the caller learns that
    // there are no figures.
    if (!mainGood && !secondGood)
        return;
    DataFlag = secondGood ? (mainGood ? 3 : 2) : 1;
    // Blocks 0 and 2 come from the chosen copy; the limits only the main copy holds (the second
    // copy keeps zeros in their place).
    const QString chosen = (secondGood ? SectorData2 : SectorData1).left(96).toUpper();
    const QByteArray c = secondGood ? second : main;
    const QString limits = SectorData1.mid(32, 32).toUpper();
    const QByteArray l = main.mid(16, 16);

    TCardSFData r;
    // The cast to a signed type comes before the division; without it 9CFFFFFF would read as a
    // huge amount instead of -1.00.
    r.Balance = qint32(HexText::readLittleEndian(c, 0, 4)) / 100.0;
    r.BtMonery = qint32(HexText::readLittleEndian(c, 4, 4)) / 100.0;
    r.BtDate = chosen.mid(16, 6);
    // Always 10 digits, whatever length was written: a Timer of 8 digits comes back with the two
    // zeros of the block's padding.
    r.Timer = chosen.mid(22, 10);
    r.LimitMoney1 = limits.mid(0, 6);
    r.LimitTimes1 = quint8(l[3]);
    r.LimitMoney2 = limits.mid(8, 6);
    r.LimitTimes2 = quint8(l[7]);
    r.LimitMoney3 = limits.mid(16, 6);
    r.LimitTimes3 = quint8(l[11]);
    r.LimitMoney4 = limits.mid(24, 6);
    r.LimitTimes4 = quint8(l[15]);
    r.OrderTime = chosen.mid(64, 4);
    r.OrderRecord = chosen.mid(68, 8);
    const quint32 packed = HexText::readLittleEndian(c, 38, 2);
    // Undoes the packing in SFDataToString: 13423 >> 9 is 26, (13423 >> 5) & 0x0F is 3 and 13423 &
    // 0x1F is 15, so 2026-03-15.
    const QDate date(2000 + int(packed >> 9), int((packed >> 5) & 0x0F), int(packed & 0x1F));
    const QTime time{quint8(c[40]), quint8(c[41]), quint8(c[42])};
    // Otherwise UseDate stays empty, and writing such a record back stores the current time
    // through useDateOf.
    if (date.isValid() && time.isValid())
        r.UseDate = date.toString(QStringLiteral("yyyy-MM-dd")) + time.toString(QStringLiteral(" HH:mm:ss"));
    r.UseCrc = chosen.mid(86, 2);
    r.UseTimes = qint32(HexText::readLittleEndian(c, 44, 3));
    // For the caller's information only: SFDataToString works the check byte out anew and does not
    // read WriteFlag.
    r.WriteFlag = quint8(c[47]);
    CardSFData = r;
}

// The offset counts from the information sector: 0 is the public record, 1 the main stored value,
// 2 its second copy. Key and card number come from the current card, so CardPrepare must have
// succeeded.
int CardInfoRecords::writeSector(int offset, const QString &text)
{
    return CardSectors::SetCardSector(informationSector() + offset, cardKey(), text, CardKeys::currentCard().number.CardData10);
}

// Leaves CardPrepare to the caller, so that ReadCardInfo can prepare once for several records. A
// failed read leaves the defaults.
int CardInfoRecords::readPub(TCardPubData &CardPubData)
{
    CardPubData = TCardPubData();
    QString sector;
    const int result = CardSectors::GetCardSector(informationSector(), cardKey(), sector);
    if (result == 0)
        StringToPubData(sector, CardPubData);
    return result;
}

int CardInfoRecords::readStoredValue(quint8 &DataFlag, TCardSFData &CardSFData)
{
    CardSFData = TCardSFData();
    QString main, second;
    int result = CardSectors::GetCardSector(informationSector() + 1, cardKey(), main);
    if (result != 0)
        return result;
    result = CardSectors::GetCardSector(informationSector() + 2, cardKey(), second);
    if (result != 0)
        return result;
    // The record is filled before a copy is written back, so an error from that write comes with
    // figures already in CardSFData.
    StringToSFData(main, second, DataFlag, CardSFData);
    // Repair the copy that is behind. The main copy keeps its own limits: the second copy
    // has none to give.
    if (DataFlag == 2)
        return writeSector(1, second.left(32) + main.mid(32, 32) + second.mid(64, 32));
    if (DataFlag == 1)
        return writeSector(2, main.left(96));
    // Also reached with DataFlag 0: success here means that both sectors were read, so check
    // DataFlag before using the figures.
    return 0;
}

int CardInfoRecords::ReadCardInfoPub(TCardPubData &CardPubData)
{
    CardPubData = TCardPubData();
    if (!CardKeys::CardPrepare())
        return CardKeys::cardReadFailure();
    return readPub(CardPubData);
}

int CardInfoRecords::ReadCardInfoSF(quint8 &DataFlag, TCardSFData &CardSFData)
{
    CardSFData = TCardSFData();
    if (!CardKeys::CardPrepare())
        return CardKeys::cardReadFailure();
    return readStoredValue(DataFlag, CardSFData);
}

int CardInfoRecords::ReadCardInfo(quint8 &DataFlag, TCardPubData &CardPubData, TCardSFData &CardSFData, TCardSKData &CardSKData, quint8 WaterFlag)
{
    // All outputs are reset before the card is touched, so a failure cannot leave an earlier
    // card's data in them.
    DataFlag = 0;
    CardPubData = TCardPubData();
    CardSFData = TCardSFData();
    CardSKData = TCardSKData();
    if (!CardKeys::CardPrepare())
        return CardKeys::cardReadFailure();
    int result = readPub(CardPubData);
    if (result != 0)
        return result;
    result = readStoredValue(DataFlag, CardSFData);
    if (result != 0 || WaterFlag == 0)
        return result;
    return WaterCard::readUserSector(CardSKData);
}

int CardInfoRecords::WriteCardInfoPub(const TCardPubData &CardPubData)
{
    if (!CardKeys::CardPrepare())
        return CardKeys::cardReadFailure();
    // The text is built before writeSector runs, so a bad field throws with the card unchanged.
    return writeSector(0, PubDataToString(CardPubData));
}

int CardInfoRecords::WriteCardInfoSF(const TCardSFData &CardSFData)
{
    QString main, second;
    if (!CardKeys::CardPrepare())
        return CardKeys::cardReadFailure();
    SFDataToString(CardSFData, main, second);
    const int result = writeSector(1, main);
    // The second copy is written only after the main one succeeded; a failed first write leaves it
    // as it was.
    return result != 0 ? result : writeSector(2, second);
}

int CardInfoRecords::WriteCardInfo(const TCardPubData &CardPubData, const TCardSFData &CardSFData, const TCardSKData &CardSKData, quint8 WaterFlag)
{
    if (!CardKeys::CardPrepare())
        return CardKeys::cardReadFailure();
    // Both records are turned into sector texts first, so that bad input writes nothing.
    const QString pub = PubDataToString(CardPubData);
    QString main, second;
    SFDataToString(CardSFData, main, second);
    // Stops at the first failure and does not undo the sectors already written.
    for (const auto &[offset, text] : {std::pair<int, QString>{0, pub}, {1, main}, {2, second}}) {
        const int result = writeSector(offset, text);
        if (result != 0)
            return result;
    }
    return WaterFlag != 0 ? WaterCard::writeUserSector(CardSKData) : 0;
}

int CardInfoRecords::ClearCardInfo(quint8 WaterFlag)
{
    if (!CardKeys::CardPrepare())
        return CardKeys::cardReadFailure();
    // 48 zeros put the dealer code at digit 48, which is byte 24, where StringToPubData reads it.
    // A cleared card so keeps the code, and 48 + 6 + 42 makes the 96 digits.
    const QString first = zeros(48) + CardKeys::dealersCodeDigits(CardKeys::context().dealersCode) + zeros(42);
    int result = writeSector(0, first);
    // The CRC-16/XMODEM of zero bytes is 0, so a zeroed check byte matches and the cleared copies
    // read back as a balance of 0.
    for (int offset = 1; result == 0 && offset <= 2; ++offset)
        result = writeSector(offset, zeros(96));
    if (result != 0 || WaterFlag == 0)
        return result;
    // A WaterFlag of 1 clears the two water sectors with the card's own sector key, any other
    // nonzero value with the water key from the settings.
    const QString key = WaterFlag == 1 ? cardKey() : TessalineSettings::waterSectorKey();
    for (int offset = 3; result == 0 && offset <= 4; ++offset)
        result = CardSectors::SetCardSector(informationSector() + offset, key, zeros(96), CardKeys::currentCard().number.CardData10);
    return result;
}

} // namespace Tessaline
