/*
 * Forwards card and desk-reader calls to the library units that do the work and hands their
 * results back. Calls that talk to the reader directly hold a ReaderBracket while their command
 * runs; those on sectors, keys, issuing, records and water data pass straight on and open nothing
 * here. The class keeps no fields, so what one call leaves for the next, such as the card-key
 * context, lives behind it and is shared by all objects.
 */
#include "CPIC.h"

#include "CardInfoRecords.h"
#include "CardKeys.h"
#include "CardSectors.h"
#include "ReaderCommands.h"
#include "ReaderLink.h"
#include "WaterObject.h"

using namespace Tessaline;

namespace {
// Hands the three forms of one card number to the caller's separate strings, replacing whatever an
// earlier call left there.
void assign(const CardNumberForms &forms, QString &CardData10, QString &CardDataH, QString &CardData8)
{
    CardData10 = forms.CardData10;
    CardDataH = forms.CardDataH;
    CardData8 = forms.CardData8;
}
} // namespace

bool CPIC::IsOnline()
{
    // Opening is the test: no frame is exchanged.
    ReaderBracket reader;
    return reader.isOpen();
}

bool CPIC::GetVer(QString &Ver)
{
    // A named object, so that it lives until the method returns; an unnamed temporary would be
    // gone before the command ran.
    ReaderBracket reader;
    return ReaderCommands::ReadVersionCommand(Ver);
}

bool CPIC::Buzzer(quint8 TimeLen)
{
    ReaderBracket reader;
    return ReaderCommands::BuzzerCommand(TimeLen);
}

bool CPIC::Light(quint8 LightLen)
{
    ReaderBracket reader;
    return ReaderCommands::LightCommand(LightLen);
}

// Picks the test by the reader's firmware: kinds 1 and 2 count a card as present when its serial
// number can be read, the number itself being dropped, and other kinds get the card-present
// command.
bool CPIC::CardIsExists()
{
    ReaderBracket reader;
    const int kind = ReaderCommands::ReaderFirmwareKind();
    if (kind == 1 || kind == 2) {
        CardNumberForms forms;
        return ReaderCommands::ReadCardSerialCommand(forms);
    }
    return ReaderCommands::CardPresentCommand();
}

// Old key first, then new: both are plain strings, so swapped arguments would still compile.
qint32 CPIC::SetPassword(quint8 Sector, const QString &PassOld, const QString &PassNew, const QString &CardData10)
{
    return CardSectors::SetCardSectorKey(Sector, PassOld, PassNew, CardData10);
}

bool CPIC::GetCardData(QString &CardData10, QString &CardDataH, QString &CardData8)
{
    ReaderBracket reader;
    CardNumberForms forms;
    const bool ok = ReaderCommands::ReadCardSerialCommand(forms);
    // Assigned on failure too, so go by the return value before using the strings.
    assign(forms, CardData10, CardDataH, CardData8);
    return ok;
}

bool CPIC::GetCardDataEx(QString &CardData10, QString &CardDataH, QString &CardData8)
{
    ReaderBracket reader;
    CardNumberForms forms;
    const bool ok = ReaderCommands::ReadPushedCardNumber(forms);
    // A failed read hands out default forms in place of whatever was filled in so far.
    assign(ok ? forms : CardNumberForms(), CardData10, CardDataH, CardData8);
    return ok;
}

qint32 CPIC::GetAllData(quint8 Sector, quint8 Block, const QString &Pass, QString &CardData, QString &BlockData)
{
    return CardSectors::GetCardSerialAndBlock(Sector, Block, Pass, CardData, BlockData);
}

qint32 CPIC::GetBlockData(quint8 Sector, quint8 Block, const QString &Pass, QString &BlockData)
{
    return CardSectors::GetCardBlock(Sector, Block, Pass, BlockData);
}

qint32 CPIC::SetBlockData(quint8 Sector, quint8 Block, const QString &Pass, const QString &BlockData, const QString &CardData10)
{
    return CardSectors::SetCardBlock(Sector, Block, Pass, BlockData, CardData10);
}

qint32 CPIC::GetSectorData(quint8 Sector, const QString &Pass, QString &BlockData)
{
    return CardSectors::GetCardSector(Sector, Pass, BlockData);
}

qint32 CPIC::SetSectorData(quint8 Sector, const QString &Pass, const QString &BlockData, const QString &CardData10)
{
    return CardSectors::SetCardSector(Sector, Pass, BlockData, CardData10);
}

void CPIC::InitCardKey(const QString &CardKey, const QString &DealersCode, quint8 Sector, qint32 CustomersCode)
{
    CardKeys::InitCardKey(CardKey, DealersCode, Sector, CustomersCode);
}

qint32 CPIC::ReadCardKeySectorData(QString &SectorData)
{
    return CardKeys::ReadCardKeySectorData(SectorData);
}

bool CPIC::ReadCardKey(const QString &SectorData, QString &CardKey, QString &DealersCode)
{
    return CardKeys::ReadCardKey(SectorData, CardKey, DealersCode);
}

qint32 CPIC::VerifyCard(const TCardSector &SectorSelect, quint8 SectorStart, qint32 DealersCode, quint8 WaterFlag,
                        quint8 CheckSameCard, quint8 &ErrSector)
{
    return CardIssuing::VerifyCard(SectorSelect, SectorStart, DealersCode, WaterFlag, CheckSameCard, ErrSector);
}

qint32 CPIC::ResetCard(const TCardSector &SectorSelect, quint8 SectorStart, quint8 WaterFlag, quint8 CheckSameCard, quint8 &ErrSector)
{
    return CardIssuing::ResetCard(SectorSelect, SectorStart, WaterFlag, CheckSameCard, ErrSector);
}

// Returns no result code, unlike its neighbours, so a caller has only BlockData to go by.
void CPIC::ViewCard(const TCardSector &SectorSelect, quint8 SectorStart, quint8 WaterFlag, QString &BlockData)
{
    CardIssuing::ViewCard(SectorSelect, SectorStart, WaterFlag, BlockData);
}

qint32 CPIC::RecoverCard(quint8 WaterFlag)
{
    return CardIssuing::RecoverCard(WaterFlag);
}

// A WaterFlag of 0 leaves the water data unread and CardSKData at its defaults. The flag also
// switches the water part of WriteCardInfo and ClearCardInfo.
qint32 CPIC::ReadCardInfo(quint8 &DataFlag, TCardPubData &CardPubData, TCardSFData &CardSFData, TCardSKData &CardSKData, quint8 WaterFlag)
{
    return CardInfoRecords::ReadCardInfo(DataFlag, CardPubData, CardSFData, CardSKData, WaterFlag);
}

qint32 CPIC::ReadCardInfoPub(TCardPubData &CardPubData) { return CardInfoRecords::ReadCardInfoPub(CardPubData); }
qint32 CPIC::ReadCardInfoSF(quint8 &DataFlag, TCardSFData &CardSFData) { return CardInfoRecords::ReadCardInfoSF(DataFlag, CardSFData); }

qint32 CPIC::WriteCardInfo(const TCardPubData &CardPubData, const TCardSFData &CardSFData, const TCardSKData &CardSKData, quint8 WaterFlag)
{
    return CardInfoRecords::WriteCardInfo(CardPubData, CardSFData, CardSKData, WaterFlag);
}

qint32 CPIC::WriteCardInfoPub(const TCardPubData &CardPubData) { return CardInfoRecords::WriteCardInfoPub(CardPubData); }
qint32 CPIC::WriteCardInfoSF(const TCardSFData &CardSFData) { return CardInfoRecords::WriteCardInfoSF(CardSFData); }
qint32 CPIC::ClearCardInfo(quint8 WaterFlag) { return CardInfoRecords::ClearCardInfo(WaterFlag); }

// These reach the water data alone; ReadCardInfo and WriteCardInfo handle it after the public and
// stored-value records.
qint32 CPIC::ReadCardSKInfo(TCardSKData &CardSKData) { return WaterCard::ReadCardSKInfo(CardSKData); }
qint32 CPIC::WriteCardSKInfo(const TCardSKData &CardSKData) { return WaterCard::WriteCardSKInfo(CardSKData); }
qint32 CPIC::ClearCardSKInfo() { return WaterCard::ClearCardSKInfo(); }
qint32 CPIC::WriteCardSKTime(double Time) { return WaterCard::WriteCardSKTime(Time); }
qint32 CPIC::WriteCardSKAuth(const TCardSKAuth &CardSKAuth) { return WaterCard::WriteCardSKAuth(CardSKAuth); }
qint32 CPIC::WriteCardSKRates(const TCardSKRates &CardSKRates) { return WaterCard::WriteCardSKRates(CardSKRates); }
qint32 CPIC::WriteCardSKClear(double Time) { return WaterCard::WriteCardSKClear(Time); }
qint32 CPIC::WriteCardSKInit(double Time) { return WaterCard::WriteCardSKInit(Time); }

void CPIC::StringToPubData(const QString &SectorData, TCardPubData &CardPubData)
{
    CardInfoRecords::StringToPubData(SectorData, CardPubData);
}

// DataFlag comes back 0 when neither text's check byte matches, and CardSFData then holds defaults
// instead of figures from the card.
void CPIC::StringToSFData(const QString &SectorData1, const QString &SectorData2, quint8 &DataFlag, TCardSFData &CardSFData)
{
    CardInfoRecords::StringToSFData(SectorData1, SectorData2, DataFlag, CardSFData);
}

// The dealer and customer codes in the text come from the shared card-key context, not from
// CardPubData, so the context must hold the right ones first.
void CPIC::PubDataToString(const TCardPubData &CardPubData, QString &SectorData)
{
    SectorData = CardInfoRecords::PubDataToString(CardPubData);
}

// Gives two texts since the record is kept in two sectors; the second has zeros where the first
// has the limits.
void CPIC::SFDataToString(const TCardSFData &CardSFData, QString &SectorData1, QString &SectorData2)
{
    CardInfoRecords::SFDataToString(CardSFData, SectorData1, SectorData2);
}
