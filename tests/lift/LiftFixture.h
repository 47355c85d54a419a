// Shared set-up of the lift tests: lift controllers in the register and in the simulator,
// employees, lift rights, and the lifts' state read back in the table's form.
#pragma once

#include "../rights/RightsFixture.h"

// Ports of this folder's programs (see TestPorts.h).
inline quint16 LiftTestPort(int program, int index) { return TestPort(TestPortBlock::Lift, program, index); }

// A lift controller (type 06) on UDP at 127.0.0.<number+1> with its register row.
inline SimController *AddLift(Simulator &sim, const QString &macId, int number, quint16 port,
                              const QString &conn = QStringLiteral("TCP/IP"))
{
    const QString ip = QStringLiteral("127.0.0.%1").arg(number + 1);
    SimController *ctl = sim.addUdpController(6, number, QHostAddress(ip), port);
    if (!ctl)
        return nullptr;
    ExecuteSql(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values(?,?,?,?,?,?)"),
               {macId, ctl->serial(), conn, ip, QString::number(port), macId});
    return ctl;
}

inline void AddLiftRight(const QString &card, const QString &macId, const QString &mask, int timeId)
{
    ExecuteSql(QStringLiteral("insert into MJ_LiftPowerInfo(vCardNo,cMacId,vPowerInfo,cTimeId) values(?,?,?,?)"),
               {card, macId, mask, timeId});
    QVERIFY(gLastSqlOk);
}

// The floor rights a simulated lift holds, as "CARD:MASK:tz" texts, sorted.
inline QStringList SimLiftRights(const SimController *ctl)
{
    QStringList out;
    for (const SimRight &r : ctl->rights)
        out << QStringLiteral("%1:%2:%3").arg(r.card, 8, 16, QLatin1Char('0')).toUpper().arg(QString::fromLatin1(r.name.toHex().toUpper()))
                   .arg(r.timeZone);
    out.sort();
    return out;
}

// The rights of MJ_LiftPowerInfo on one lift, in the same form.
inline QStringList DbLiftRights(const QString &macId)
{
    QStringList out;
    Recordset rs = ExecuteSql(QStringLiteral("select vCardNo,vPowerInfo,cTimeId from MJ_LiftPowerInfo where cMacId=?"), {macId});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        out << rs.Text(0) + QLatin1Char(':') + rs.Text(1) + QLatin1Char(':') + rs.Text(2);
    out.sort();
    return out;
}
