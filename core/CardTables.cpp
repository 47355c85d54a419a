#include "core/CardTables.h"

const QList<CardColumn> &CardBearingTables()
{
    static const QList<CardColumn> tables{
        {"MJ_MacFirstOpenDoor", "cCardNo", false}, {"MJ_MacInOutConfirm", "vCardNo", false},
        {"MJ_MacMoreCardsInfo", "vCardNo", false}, {"MJ_MacPower", "cCardNo", false},
        {"MJ_MacRecord", "cCardNo", false},        {"TimeMealRecordsTmp", "cCardNo", false},
        {"TimeRecords", "card_id", false},         {"TmpR", "cCardNo", false},
        {"MJ_LiftRecords", "vCardNo", false},      {"MJ_LiftBJRecords", "vCardNo", true},
        {"MJ_LiftPowerInfo", "vCardNo", false},    {"DoorInOutPersonDistribute", "vCardNo", true},
    };
    return tables;
}
