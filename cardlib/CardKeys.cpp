/*
 * Derives a separate sector key for each card from its serial number and uses it to move cards
 * from the factory key to their issued keys and back. InitCardKey must fill the shared context
 * first, because key derivation and RecoverCard read it. Each issuing operation then starts with
 * CardPrepare, which stores the serial and derived key of the card in the field as shared state.
 * The sector loops take their keys from that state and pass its serial text along with their
 * writes. Serials of cards that refuse the factory key go to a list file, from which a later reset
 * derives candidate keys.
 */
#include "CardKeys.h"

#include "AES.h"
#include "CardSectors.h"
#include "DES.h"
#include "HexText.h"
#include "ReaderLink.h"
#include "TessalineSettings.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace Tessaline {

namespace {
// Upper cap for both codes; 999999 is 0F423F in hex, so it fits the three bytes that
// dealersCodeDigits writes.
constexpr qint32 CodeLimit = 999999;
constexpr int KeyCardSector = 15;
constexpr int StatusNoReply = 1; // set before a card read, so that a silent reader is a failure
} // namespace

CardKeyContext &CardKeys::context()
{
    static CardKeyContext c;
    return c;
}

CurrentCardState &CardKeys::currentCard()
{
    static CurrentCardState c;
    return c;
}

void CardKeys::InitCardKey(const QString &CardKey, const QString &DealersCode, quint8 Sector, qint32 CustomersCode)
{
    AES aes;
    const QString libraryKey = TessalineSettings::libraryKeyText();
    // The information area takes five sectors from Sector on; one starting past 251 would wrap
    // round to sector 0 and overwrite the start of the card.
    if (Sector > 251)
        throw CardLibraryError("the information sector leaves no room for its five sectors");
    // Values are gathered in a local copy, so an exception below leaves the context in use
    // unchanged.
    CardKeyContext next;
    // Key text of exactly 64 characters is taken as encrypted under the library key; any other
    // length is used as it stands.
    next.cardKeyText = CardKey.size() == 64 ? aes.AesDecrypt(CardKey, libraryKey) : CardKey;
    next.InformationSector = Sector;
    if (!DealersCode.isEmpty()) {
        bool ok = false;
        // Plain digits are tried first, so "123" gives 123 directly; text that is not a number is
        // decrypted and parsed again.
        next.dealersCode = DealersCode.trimmed().toInt(&ok);
        if (!ok) {
            const QString plain = aes.AesDecrypt(DealersCode, libraryKey);
            next.dealersCode = plain.toInt(&ok);
            if (!ok)
                throw CardLibraryError("the dealers code is not a number");
        }
    }
    next.dealersCode = qMin(next.dealersCode, CodeLimit);
    next.customersCode = qMin(CustomersCode, CodeLimit);
    context() = next;
}

// Digits 0-63 are passed on as the card key, just the length that InitCardKey decrypts. Digits
// 80-85 hold the dealers code low byte first, so "3F420F" gives 999999; it is returned encrypted,
// a form InitCardKey also accepts. When the result is false, both outputs are left untouched.
bool CardKeys::ReadCardKey(const QString &SectorData, QString &CardKey, QString &DealersCode)
{
    if (SectorData.size() != 96)
        return false;
    const QByteArray dealers = HexText::toBytes(SectorData.mid(80, 6));
    const quint32 code = HexText::readLittleEndian(dealers, 0, 3);
    CardKey = SectorData.left(64);
    DealersCode = AES().AesEncrypt(QString::number(code), TessalineSettings::libraryKeyText());
    return true;
}

int CardKeys::ReadCardKeySectorData(QString &SectorData)
{
    return CardSectors::GetCardSector(KeyCardSector, TessalineSettings::keyCardSectorKey(), SectorData);
}

QString CardKeys::CardSectorKey(quint64 serialNumber)
{
    // Serial text that is not a number also ends here, since CardPrepare's conversion then gives
    // 0.
    if (serialNumber == 0)
        return QLatin1String(FactoryKey);
    return DES().Des3Encrypt(HexText::littleEndian(quint32(serialNumber), 4), context().cardKeyText);
}

bool CardKeys::readCurrentSerial()
{
    ReaderLink::setReaderLastStatus(StatusNoReply);
    CardNumberForms forms;
    bool ok = false;
    {
        ReaderBracket reader;
        ok = reader.isOpen() && ReaderCommands::ReadCardSerialCommand(forms);
    }
    // Stored even after a failed read, so the number of an earlier card does not linger.
    currentCard().number = forms;
    return ok && !forms.CardData10.isEmpty();
}

bool CardKeys::CardPrepare()
{
    // Cleared before the read, so a failure cannot leave the previous card's key behind for the
    // next operation.
    currentCard().sectorKey.clear();
    if (!readCurrentSerial())
        return false;
    currentCard().sectorKey = CardSectorKey(currentCard().number.CardData10.toULongLong());
    return true;
}

bool CardKeys::SameCardCheck()
{
    // Read into local forms so that the current card stays the reference for later checks; a
    // reader that does not open counts as a changed card.
    CardNumberForms forms;
    ReaderBracket reader;
    return reader.isOpen() && ReaderCommands::ReadCardSerialCommand(forms) && !forms.CardData10.isEmpty()
        && forms.CardData10 == currentCard().number.CardData10;
}

int CardKeys::cardReadFailure()
{
    // The last status can still read as success when the serial came back empty. Callers return
    // this value as their own result, so such a status is replaced by 1.
    const int status = ReaderLink::ReaderLastStatus();
    return (status == ResultOk || status == 0xFB) ? StatusNoReply : status;
}

QString CardKeys::cardListPath()
{
    // The list is found through the working directory, so a process started elsewhere uses a
    // different list.
    return QDir::current().filePath(QStringLiteral("CardList.dat"));
}

void CardKeys::CardListAppend()
{
    QFile file(cardListPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw CardLibraryError("the card list file cannot be written: " + file.errorString().toStdString());
    const QByteArray line = currentCard().number.CardData10.toLatin1() + "\r\n";
    if (file.write(line) != line.size())
        throw CardLibraryError("the card list file cannot be written: " + file.errorString().toStdString());
}

// Tries the key derived from each listed serial as the sector's old key, until one is accepted or
// ResultFailed comes back. Any other result moves on to the next line, and the last one is
// returned. With no usable line it stays ResultKeyRefused, which lets ResetCard go on to its other
// keys.
int CardKeys::CardListRecoverKey(int sector)
{
    QFile file(cardListPath());
    if (!file.exists())
        return ResultKeyRefused;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw CardLibraryError("the card list file cannot be read: " + file.errorString().toStdString());
    int result = ResultKeyRefused;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        bool ok = false;
        const qulonglong n = line.toULongLong(&ok);
        if (line.isEmpty() || !ok || n == 0)
            continue;
        result = CardSectors::SetCardSectorKey(sector, CardSectorKey(n), QLatin1String(FactoryKey),
                                               currentCard().number.CardData10);
        if (result == ResultOk || result == ResultFailed)
            break;
    }
    return result;
}

// For example, 999999 is 0F423F in hex and becomes "3F420F".
QString CardKeys::dealersCodeDigits(qint32 code)
{
    return HexText::littleEndian(quint32(code), 3);
}

namespace {

enum class SectorRole { Information, Water, Other };

// With start 1, sectors 1-3 are Information, 4-5 are Water and 6-15 are Other.
SectorRole roleOf(int sector, int start)
{
    if (sector >= start && sector <= start + 2)
        return SectorRole::Information;
    if (sector >= start + 3 && sector <= start + 4)
        return SectorRole::Water;
    return SectorRole::Other;
}

// The key a sector has on an issued card, or nothing when the operation leaves the sector alone.
QString issuedKeyOf(int sector, int start, quint8 waterFlag, const TCardSector &select)
{
    const QString cardKey = CardKeys::currentCard().sectorKey;
    // Sectors count from 1 and flags from 0, so callers must keep the sector within 1 to 15.
    const bool selected = select.Sector[sector - 1] == 1;
    switch (roleOf(sector, start)) {
    case SectorRole::Information:
        return cardKey;
    case SectorRole::Water:
        if (waterFlag == 1)
            return cardKey;
        if (waterFlag == 2)
            return TessalineSettings::waterSectorKey();
        // With a water flag other than 1 or 2, a water sector is treated like any other and needs
        // its selection flag.
        return selected ? cardKey : QString();
    case SectorRole::Other:
        break;
    }
    return selected ? cardKey : QString();
}

} // namespace

// Moves the chosen sectors from the factory key to their issued keys, then writes the dealers
// code. It stops at the first failure, and sectors already done keep their new key. ErrSector
// stays 0 when the failure belongs to no sector, as with an unreadable or changed card.
int CardIssuing::VerifyCard(const TCardSector &SectorSelect, quint8 SectorStart, qint32 DealersCode, quint8 WaterFlag, quint8 CheckSameCard, quint8 &ErrSector)
{
    ErrSector = 0;
    if (!CardKeys::CardPrepare())
        return CardKeys::cardReadFailure();
    const QString cardData10 = CardKeys::currentCard().number.CardData10;
    int result = ResultOk;
    for (int i = 1; i <= 15; ++i) {
        const QString newKey = issuedKeyOf(i, SectorStart, WaterFlag, SectorSelect);
        if (newKey.isEmpty())
            continue;
        if (CheckSameCard == 1 && !CardKeys::SameCardCheck())
            return ResultCardChanged;
        result = CardSectors::SetCardSectorKey(i, QLatin1String(FactoryKey), newKey, cardData10);
        if (result != ResultOk) {
            // A refused factory key may mean the sector already has a derived key, so the serial
            // is kept for CardListRecoverKey to try.
            if (result == ResultKeyRefused)
                CardKeys::CardListAppend();
            ErrSector = quint8(i);
            return result;
        }
    }
    // 16 + 6 + 10 digits make one 32-digit block, with the code in bytes 8-10. It is written under
    // the card's own key, which the loop has just given this sector.
    const QString block = QString(16, QLatin1Char('0')) + CardKeys::dealersCodeDigits(DealersCode) + QString(10, QLatin1Char('0'));
    result = CardSectors::SetCardBlock(SectorStart, 1, CardKeys::currentCard().sectorKey, block, cardData10);
    if (result != ResultOk)
        ErrSector = SectorStart;
    return result;
}

int CardIssuing::ResetCard(const TCardSector &SectorSelect, quint8 SectorStart, quint8 WaterFlag, quint8 CheckSameCard, quint8 &ErrSector)
{
    ErrSector = 0;
    if (!CardKeys::CardPrepare())
        return CardKeys::cardReadFailure();
    const QString cardData10 = CardKeys::currentCard().number.CardData10;
    const QString factory = QLatin1String(FactoryKey);
    int result = ResultOk;
    for (int i = 1; i <= 15; ++i) {
        const SectorRole role = roleOf(i, SectorStart);
        const QString oldKey = issuedKeyOf(i, SectorStart, WaterFlag, SectorSelect);
        if (!oldKey.isEmpty()) {
            if (CheckSameCard == 1 && !CardKeys::SameCardCheck())
                return ResultCardChanged;
            result = CardSectors::SetCardSectorKey(i, oldKey, factory, cardData10);
            // Only information sectors try the listed serials, because they always carry a
            // serial-derived key when issued.
            if (role == SectorRole::Information && result == ResultKeyRefused)
                result = CardKeys::CardListRecoverKey(i);
            // The sector may have the factory key already, or one of the library's own keys.
            if (result == ResultKeyRefused) {
                QString ignored;
                // A successful read under the factory key proves that no key change is needed, so
                // the result becomes ResultOk and the loop below tries nothing.
                result = CardSectors::GetCardSector(i, factory, ignored);
            }
            for (const QString &other : {TessalineSettings::waterSectorKey(), TessalineSettings::libraryKeyText(),
                                         TessalineSettings::keyCardSectorKey()}) {
                // Tested before each attempt, so another key is tried only while the sector keeps
                // refusing; success or a different error ends the search.
                if (result != ResultKeyRefused)
                    break;
                result = CardSectors::SetCardSectorKey(i, other, factory, cardData10);
            }
            if (result != ResultOk) {
                ErrSector = quint8(i);
                return result;
            }
        }
        // Information and water sectors are zeroed even when unselected. A water sector for which
        // issuedKeyOf gave no key had no key change above, so it must already open with the
        // factory key.
        if (role != SectorRole::Other || SectorSelect.Sector[i - 1] == 1) {
            result = CardSectors::SetCardSector(i, factory, QString(96, QLatin1Char('0')), cardData10);
            if (result != ResultOk) {
                ErrSector = quint8(i);
                return result;
            }
        }
    }
    return result;
}

void CardIssuing::ViewCard(const TCardSector &SectorSelect, quint8 SectorStart, quint8 WaterFlag, QString &BlockData)
{
    BlockData.clear();
    if (!CardKeys::CardPrepare())
        return;
    QStringList fields;
    for (int i = 1; i <= 15; ++i) {
        const QString key = issuedKeyOf(i, SectorStart, WaterFlag, SectorSelect);
        QString data;
        // A sector that cannot be read becomes an empty field, as does one left alone. Fifteen
        // fields are therefore joined each time, and field i is sector i; with all of them read,
        // the text has 15 * 96 + 14 = 1454 characters.
        if (!key.isEmpty() && CardSectors::GetCardSector(i, key, data) != ResultOk)
            data.clear();
        fields << data;
    }
    BlockData = fields.join(QLatin1Char('#'));
}

// Rewrites the contents of the information area without changing keys. Sector and dealers code
// come from the context, so InitCardKey must have run.
int CardIssuing::RecoverCard(quint8 WaterFlag)
{
    if (!CardKeys::CardPrepare())
        return CardKeys::cardReadFailure();
    const CardKeyContext &ctx = CardKeys::context();
    const int start = ctx.InformationSector;
    const QString cardKey = CardKeys::currentCard().sectorKey;
    const QString cardData10 = CardKeys::currentCard().number.CardData10;
    const QString zeros(96, QLatin1Char('0'));
    const int last = WaterFlag != 0 ? start + 4 : start + 2;
    for (int i = start; i <= last; ++i) {
        QString key = cardKey;
        if (i >= start + 3) {
            if (WaterFlag == 2)
                key = TessalineSettings::waterSectorKey();
            else if (WaterFlag != 1)
                continue;
        }
        // 48 + 6 + 42 = 96 digits: the code starts 16 digits into block 1, the same place
        // VerifyCard writes it.
        const QString text = i == start ? QString(48, QLatin1Char('0')) + CardKeys::dealersCodeDigits(ctx.dealersCode)
                + QString(42, QLatin1Char('0'))
                                         : zeros;
        const int result = CardSectors::SetCardSector(i, key, text, cardData10);
        if (result != ResultOk)
            return result;
    }
    return ResultOk;
}

} // namespace Tessaline
