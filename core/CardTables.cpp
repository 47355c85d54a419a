#include "core/CardTables.h"

#include "core/Database.h"
#include "core/RuntimeError.h"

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

bool EmployeeHoldsCard(const QString &display, const QString &hex, const QVariant &exceptEid)
{
    QString sql = QStringLiteral("select vEmp_id from Employee where (vCardNo=? or vCardNoH=?)");
    QVariantList params{display, hex};
    if (exceptEid.isValid()) {
        sql += QStringLiteral(" and EId<>?");
        params << exceptEid;
    }
    Recordset rs = ExecuteSql(sql, params);
    if (!rs.IsOpen())
        throw RuntimeError(ErrNo::ObjectClosed, QStringLiteral("select vEmp_id from Employee"));
    return !rs.Eof();
}

bool EmployeeHoldsCard(const QString &display, const QString &hex) { return EmployeeHoldsCard(display, hex, QVariant()); }
