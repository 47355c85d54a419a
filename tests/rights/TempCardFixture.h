// Temporary cards, their rights, and the temporary-card rights a simulated controller holds, in
// the forms the temporary-card tests compare.
#pragma once

#include "RightsFixture.h"

#include "core/Database.h"

#include <QMap>

// A temporary card of the register; an empty hex card leaves all three forms empty.
inline void AddTempCard(int id, const QString &visitor, const QString &hex, const QVariant &begin = QStringLiteral("2024-05-09 13:07:00"),
                        const QVariant &end = QStringLiteral("2024-05-10 18:00:00"), const QString &depart = QStringLiteral("Sales"))
{
    ExecuteSql(QStringLiteral("insert into CardTempManage(Id,vEmpId,vEmpName,vCardNo,vCardNoD,vCardNoH,dBeginDate,dEndDate,VisitDepart) "
                              "values(?,?,?,?,?,?,?,?,?)"),
               {id, visitor, QStringLiteral("Name ") + visitor, hex.isEmpty() ? QString() : QStringLiteral("D") + hex,
                hex.isEmpty() ? QString() : QString::number(hex.toUInt(nullptr, 16)), hex, begin, end, depart});
    QVERIFY(gLastSqlOk);
}

inline void AddTempRight(int id, const QString &card, const QString &door)
{
    ExecuteSql(QStringLiteral("insert into CardTempPower(Id,vCardNo,vDoorId) values(?,?,?)"), {id, card, door});
    QVERIFY(gLastSqlOk);
}

// "index:CARD-door-begin-end" for each temporary-card right the controller holds.
inline QStringList SimTempRights(const SimController *ctl)
{
    QStringList out;
    for (auto it = ctl->tempRights.constBegin(); it != ctl->tempRights.constEnd(); ++it)
        out << QStringLiteral("%1:%2-%3-%4-%5")
                   .arg(it.key())
                   .arg(it->card, 8, 16, QLatin1Char('0'))
                   .arg(it->door)
                   .arg(QString::fromLatin1(it->begin.toHex()), QString::fromLatin1(it->end.toHex()))
                   .toUpper();
    return out;
}

// What the database says the controller holds after an upload, in the same form: its doors in
// order, each door's rights by card Id, one index each; a right whose card record is gone uses up
// its index and is not held.
inline QStringList DbTempRights(const QString &macId)
{
    QStringList out;
    Recordset rs = ExecuteSql(QStringLiteral("select CTP.vDoorId,CTM.vCardNoH,CTM.dBeginDate,CTM.dEndDate from CardTempPower CTP "
                                             "join MJ_DoorInfo D on D.cDoorId=CTP.vDoorId "
                                             "left join CardTempManage CTM on CTM.Id=CTP.Id and CTM.vCardNoH=CTP.vCardNo "
                                             "where D.cMacId=? order by CTP.vDoorId,CTP.Id"),
                              {macId});
    const auto stamp = [](const QVariant &v) {
        const QDateTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime()
                                                                 : QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return t.isValid() ? t.toString(QStringLiteral("yyMMddHHmm")) : QStringLiteral("0000000000");
    };
    for (int index = 0; rs.IsOpen() && !rs.Eof(); rs.MoveNext(), ++index) {
        if (rs.Value(1).isNull())
            continue;
        out << QStringLiteral("%1:%2-%3-%4-%5")
                   .arg(index)
                   .arg(rs.Text(1))
                   .arg(rs.Text(0).right(1))
                   .arg(stamp(rs.Value(2)), stamp(rs.Value(3)))
                   .toUpper();
    }
    return out;
}
