#pragma once

#include "CardRecords.h"
#include "TessalineGlobal.h"

#include <QString>

// The desk card reader and the data areas of contactless cards (16 sectors of 4 blocks of 16
// bytes, 6-byte sector keys). Each reader method opens the reader, exchanges its frames and
// closes it again. Reader and card failures are results: false, or a code (0 success, 1 no
// reader or no reply, 2 key refused, 3 reader fault, 4 card changed, else the reader's status);
// malformed input raises CardLibraryError. All objects share one reader and one card-key context.
class TESSALINE_EXPORT CPIC
{
public:
    bool IsOnline();
    bool GetVer(QString &Ver);
    bool Buzzer(quint8 TimeLen);
    bool Light(quint8 LightLen);
    bool CardIsExists();
    qint32 SetPassword(quint8 Sector, const QString &PassOld, const QString &PassNew, const QString &CardData10);
    bool GetCardData(QString &CardData10, QString &CardDataH, QString &CardData8);
    bool GetCardDataEx(QString &CardData10, QString &CardDataH, QString &CardData8);
    qint32 GetAllData(quint8 Sector, quint8 Block, const QString &Pass, QString &CardData, QString &BlockData);
    qint32 GetBlockData(quint8 Sector, quint8 Block, const QString &Pass, QString &BlockData);
    qint32 SetBlockData(quint8 Sector, quint8 Block, const QString &Pass, const QString &BlockData, const QString &CardData10);
    qint32 GetSectorData(quint8 Sector, const QString &Pass, QString &BlockData);
    qint32 SetSectorData(quint8 Sector, const QString &Pass, const QString &BlockData, const QString &CardData10);

    void InitCardKey(const QString &CardKey, const QString &DealersCode, quint8 Sector, qint32 CustomersCode);
    qint32 ReadCardKeySectorData(QString &SectorData);
    bool ReadCardKey(const QString &SectorData, QString &CardKey, QString &DealersCode);
    qint32 VerifyCard(const TCardSector &SectorSelect, quint8 SectorStart, qint32 DealersCode, quint8 WaterFlag,
                      quint8 CheckSameCard, quint8 &ErrSector);
    qint32 ResetCard(const TCardSector &SectorSelect, quint8 SectorStart, quint8 WaterFlag, quint8 CheckSameCard,
                     quint8 &ErrSector);
    void ViewCard(const TCardSector &SectorSelect, quint8 SectorStart, quint8 WaterFlag, QString &BlockData);
    qint32 RecoverCard(quint8 WaterFlag);

    qint32 ReadCardInfo(quint8 &DataFlag, TCardPubData &CardPubData, TCardSFData &CardSFData, TCardSKData &CardSKData,
                        quint8 WaterFlag);
    qint32 ReadCardInfoPub(TCardPubData &CardPubData);
    qint32 ReadCardInfoSF(quint8 &DataFlag, TCardSFData &CardSFData);
    qint32 WriteCardInfo(const TCardPubData &CardPubData, const TCardSFData &CardSFData, const TCardSKData &CardSKData,
                         quint8 WaterFlag);
    qint32 WriteCardInfoPub(const TCardPubData &CardPubData);
    qint32 WriteCardInfoSF(const TCardSFData &CardSFData);
    qint32 ClearCardInfo(quint8 WaterFlag);

    qint32 ReadCardSKInfo(TCardSKData &CardSKData);
    qint32 WriteCardSKInfo(const TCardSKData &CardSKData);
    qint32 ClearCardSKInfo();
    qint32 WriteCardSKTime(double Time);
    qint32 WriteCardSKAuth(const TCardSKAuth &CardSKAuth);
    qint32 WriteCardSKRates(const TCardSKRates &CardSKRates);
    qint32 WriteCardSKClear(double Time);
    qint32 WriteCardSKInit(double Time);

    void StringToPubData(const QString &SectorData, TCardPubData &CardPubData);
    void StringToSFData(const QString &SectorData1, const QString &SectorData2, quint8 &DataFlag, TCardSFData &CardSFData);
    void PubDataToString(const TCardPubData &CardPubData, QString &SectorData);
    void SFDataToString(const TCardSFData &CardSFData, QString &SectorData1, QString &SectorData2);
};
