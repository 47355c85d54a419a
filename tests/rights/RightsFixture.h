// Shared set-up of the rights tests: controllers in the register and in the simulator, doors,
// employees and rights, and the controller's state read back as database-like rows.
#pragma once

#include "../support/SqlChecks.h"
#include "../support/TestPorts.h"
#include "TestApp.h"

#include "controllers/ControllerExchange.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "devicelib/HexText.h"
#include "devicelib/SerialPortMap.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "tools/ctlsim/Simulator.h"

#include <QtTest>

// Ports of this folder's programs (see TestPorts.h). Each program has its own number: programs run at once, and two on one port answer each other.
// 0 tst_rightcommands, 1 tst_inoutconfirm, 2 tst_cardchange, 3 tst_macpowerinfo, 4 tst_macpower,
// 6 tst_cardtemppower.
inline quint16 RightsTestPort(int program, int index) { return TestPort(TestPortBlock::Rights, program, index); }

inline int CountRows(const QString &sql, const QVariantList &params = {})
{
    Recordset rs = ExecuteSql(sql, params);
    return rs.IsOpen() && !rs.Eof() ? rs.Value(0).toInt() : -1;
}

inline QStringList Column(const QString &sql, const QVariantList &params = {})
{
    QStringList out;
    Recordset rs = ExecuteSql(sql, params);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        out << rs.Text(0);
    return out;
}

// A controller on UDP at a loopback address of its own (127.0.0.<number+1>, so its replies never
// reach the simulator's own socket) with its register row and `doors` doors "<id>-1" .. named
// "<id> door n".
inline SimController *AddUdpController(Simulator &sim, const QString &macId, int number, quint16 port, int doors = 4,
                                       const QString &conn = QStringLiteral("TCP/IP"), int type = 4)
{
    const QString ip = QStringLiteral("127.0.0.%1").arg(number + 1);
    SimController *ctl = sim.addUdpController(type, number, QHostAddress(ip), port);
    if (!ctl)
        return nullptr;
    ExecuteSql(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values(?,?,?,?,?,?)"),
               {macId, ctl->serial(), conn, ip, QString::number(port), macId});
    for (int d = 1; d <= doors; ++d)
        ExecuteSql(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)"),
                   {macId, macId + QLatin1Char('-') + QString::number(d), macId + QStringLiteral(" door ") + QString::number(d)});
    return ctl;
}

inline void AddDepart(const QString &name)
{
    ExecuteSql(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values(?,'')"), {name});
}

inline void AddEmployee(const QString &id, const QString &name, const QString &hex, const QString &depart = QStringLiteral("Sales"),
                        const QVariant &password = QString(), const QVariant &begin = QStringLiteral("2010-01-01"),
                        const QVariant &end = QStringLiteral("2010-12-31"))
{
    ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart,vDoorPassword,dBeginDate,dEndDate) "
                              "values(?,?,?,?,?,?,?,?,?)"),
               {id, name, hex.isEmpty() ? QString() : QStringLiteral("D") + hex, hex.isEmpty() ? QString() : QString::number(hex.toUInt(nullptr, 16)),
                hex, depart, password, begin, end});
    QVERIFY(gLastSqlOk);
}

inline void AddRight(const QString &card, const QString &door, int timeId)
{
    ExecuteSql(QStringLiteral("insert into MJ_MacPower values(?,?,?)"), {card, door, timeId});
    QVERIFY(gLastSqlOk);
}

// The rights a simulated controller holds, as "CARD-door" texts in order.
inline QStringList SimRights(const SimController *ctl)
{
    QStringList out;
    for (const SimRight &r : ctl->rights)
        out << QStringLiteral("%1-%2").arg(r.card, 8, 16, QLatin1Char('0')).toUpper().arg(r.door);
    out.sort();
    return out;
}

// The rights of MJ_MacPower on one controller's doors, in the same form.
inline QStringList DbRights(const QString &macId)
{
    QStringList out;
    Recordset rs = ExecuteSql(QStringLiteral("select cCardNo,cDoorId from MJ_MacPower where cDoorId like ?"), {macId + QStringLiteral("-%")});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        out << rs.Text(0) + QLatin1Char('-') + rs.Text(1).right(1);
    out.sort();
    return out;
}

// The data of the frames of one command the simulator took, in order.
inline QStringList DataOf(const Simulator &sim, const QString &baseCode)
{
    QStringList out;
    for (const FrameLogEntry &e : sim.log())
        if (e.baseCode == baseCode)
            out << e.dataHex;
    return out;
}

// A controller exchange that does not wait long on silent controllers.
inline void QuickLink(ControllerExchange &link)
{
    link.Device().setUdpPause(0);
    link.Device().setTcpWait(200);
    link.Device().setNetWait(200);
    link.Device().setSerialAttemptPause(0);
}
