#pragma once

#include "CardRecords.h"
#include "TessalineGlobal.h"

#include <QByteArray>

namespace Tessaline {

// Encodes and decodes the water-meter blocks: the header block (card type, customers code,
// card id, time, CRC) and a second block (value, rates or authorisation).
class TESSALINE_EXPORT TWaterObject
{
public:
    enum CardType { TimeCard = 0, InitCard = 1, ClearCard = 2, RatesCard = 3, UserCard = 4 };

    TWaterObject();
    static TWaterObject &instance(); // one for the process, created on first use

    qint32 CustomersCode() const { return ACustomersCode; }
    void setCustomersCode(qint32 code) { ACustomersCode = code; }

    void CardIDToByte(quint32 CardID);
    void CardTimeToByte(double CardTime);
    void Initbyt16(int CardType, double CardTime, quint32 CardID, bool ReqTime);
    QString byt16ToString();
    QString byt16_XToString(bool ReqCRC);
    void HexTobyt16X(const QString &HexStr);

    QString TimeCardSet(double CardTime, quint32 CardID);
    QString InitCardSet(double CardTime, quint32 CardID);
    QString ClearCardSet(double CardTime, quint32 CardID);
    QString RatesCardSet(double CardTime, quint8 Rates1, quint8 Time1, quint8 Rates2, quint8 Time2, double BalanceLimit, quint32 CardID);
    QString UserCardSet(double CardTime, quint32 CardID, double Money, quint8 Block, quint8 BlockBak);
    void UserCardGet(const QString &UserCard, const QString &MoneyStr, const QString &MoneyBakStr, quint8 Block, quint8 BlockBak,
                     double &CardTime, quint32 &CardID, double &Money);
    QString AuthCardSet(const QString &Password, quint8 TimeMode, quint8 UsedFlag, quint8 TrafficFlag, quint8 TotalFlag,
                        quint8 PassVer, quint8 UsedMode, quint8 Sector);
    void AuthCardGet(const QString &AuthCard, quint8 &TimeMode, quint8 &Sector, quint8 &UsedMode, quint8 &PassVer,
                     quint8 &TotalFlag, quint8 &TrafficFlag, quint8 &UsedFlag);

    // Money × 100, rounded to the nearest (ties to even), as a 32-bit number; CardLibraryError
    // for an amount beyond what 32 bits hold (or NaN).
    static quint32 hundredths(double amount);

private:
    QString valueBlock(double Money, quint8 address) const;

    qint32 ACustomersCode = 0;
    QByteArray byt16;
    QByteArray byt16_X;
};

// The water-card methods: the user card in the first water sector, service cards, and the
// authorisation block in sector 12.
class TESSALINE_EXPORT WaterCard
{
public:
    static int ReadCardSKInfo(TCardSKData &CardSKData);
    static int WriteCardSKInfo(const TCardSKData &CardSKData);
    static int ClearCardSKInfo();
    static int WriteCardSKTime(double Time);
    static int WriteCardSKInit(double Time);
    static int WriteCardSKClear(double Time);
    static int WriteCardSKRates(const TCardSKRates &CardSKRates);
    static int WriteCardSKAuth(const TCardSKAuth &CardSKAuth);

    // The steps after the serial read, for the card-information methods.
    static int readUserSector(TCardSKData &CardSKData);
    static int writeUserSector(const TCardSKData &CardSKData);

private:
    static int writeServiceHeader(int cardType, double time);
};

} // namespace Tessaline
