#pragma once

#include <QString>

#include <array>

// Records passed to and from the card methods. Dates of the water-card records are automation
// dates: days since 1899-12-30 as a double.

struct TCardSector
{
    std::array<quint8, 15> Sector{}; // element i is the selection flag of card sector i+1
};

struct TCardPubData
{
    QString EmpNo;
    QString EmpName;
    QString CardNo;
    quint8 CardTypeID = 0;
    QString CardPWD;
    QString DealersCode;
    qint32 CustomersCode = 0;
    QString CardBeginDate;
    QString CardEndDate;
    quint8 IsCheckOrder = 0;
};

struct TCardSFData
{
    double Balance = 0;
    double BtMonery = 0;
    QString BtDate;
    QString Timer;
    QString LimitMoney1;
    quint8 LimitTimes1 = 0;
    QString LimitMoney2;
    quint8 LimitTimes2 = 0;
    QString LimitMoney3;
    quint8 LimitTimes3 = 0;
    QString LimitMoney4;
    quint8 LimitTimes4 = 0;
    QString OrderTime;
    QString OrderRecord;
    QString UseCrc;
    QString UseDate;
    qint32 UseTimes = 0;
    quint8 WriteFlag = 0;
};

struct TCardSKData
{
    double Money = 0;
    QString CardID;
    double CardTime = 0;
};

struct TCardSKAuth
{
    quint8 TimeMode = 0;
    quint8 UsedFlag = 0;
    quint8 TrafficFlag = 0;
    quint8 TotalFlag = 0;
    quint8 PassVer = 0;
    quint8 UsedMode = 0;
};

struct TCardSKRates
{
    double BalanceLimit = 0;
    double CardTime = 0;
    quint8 Rates1 = 0;
    quint8 Time1 = 0;
    quint8 Rates2 = 0;
    quint8 Time2 = 0;
};
