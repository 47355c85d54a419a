#pragma once

#include "CardRecords.h"
#include "TessalineGlobal.h"

namespace Tessaline {

// The public record and the stored-value record of a card's information area: their sector
// texts, and the methods that read, write and clear them on the card.
class TESSALINE_EXPORT CardInfoRecords
{
public:
    static QString PubDataToString(const TCardPubData &CardPubData);
    static void StringToPubData(const QString &SectorData, TCardPubData &CardPubData);
    static void SFDataToString(const TCardSFData &CardSFData, QString &SectorData1, QString &SectorData2);
    static void StringToSFData(const QString &SectorData1, const QString &SectorData2, quint8 &DataFlag, TCardSFData &CardSFData);
    // Check byte of a stored-value copy: low byte of CRC-16/XMODEM over block 0 bytes 0-7.
    static quint8 storedValueCheck(const QString &sectorData);

    static int ReadCardInfo(quint8 &DataFlag, TCardPubData &CardPubData, TCardSFData &CardSFData, TCardSKData &CardSKData, quint8 WaterFlag);
    static int ReadCardInfoPub(TCardPubData &CardPubData);
    static int ReadCardInfoSF(quint8 &DataFlag, TCardSFData &CardSFData);
    static int WriteCardInfo(const TCardPubData &CardPubData, const TCardSFData &CardSFData, const TCardSKData &CardSKData, quint8 WaterFlag);
    static int WriteCardInfoPub(const TCardPubData &CardPubData);
    static int WriteCardInfoSF(const TCardSFData &CardSFData);
    static int ClearCardInfo(quint8 WaterFlag);

private:
    static int readPub(TCardPubData &CardPubData);
    static int readStoredValue(quint8 &DataFlag, TCardSFData &CardSFData);
    static int writeSector(int offset, const QString &text);
};

} // namespace Tessaline
