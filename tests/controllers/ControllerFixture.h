// Shared set-up of the controller tests: registered controllers, the simulator they talk to, and
// the controls of the windows found by name.
#pragma once

#include "../support/SqlChecks.h"
#include "../support/TestPorts.h"
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "tools/ctlsim/Simulator.h"

#include <QtTest>

// Ports of this folder's programs (see TestPorts.h). Each program has its own number: programs run at once, and two on one port answer each other.
// 0 tst_macadd, 1 tst_maccommands, 2-5 tst_macfindnet, 6 tst_controllerexchange, 7 tst_macpickers.
inline quint16 CtlTestPort(int program, int index) { return TestPort(TestPortBlock::Controllers, program, index); }

// Every right of the controller register (function 4).
inline QString AllControllerRights() { return QStringLiteral("4=111111"); }

inline void AddController(const QString &id, const QString &serial, const QString &conn, const QString &ip,
                          const QString &port, const QString &description = QString())
{
    ExecuteSql(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values(?,?,?,?,?,?)"),
               {id, serial, conn, ip, port, description});
    QVERIFY(gLastSqlOk);
}

inline int CountRows(const QString &sql, const QVariantList &params = {})
{
    Recordset rs = ExecuteSql(sql, params);
    return rs.IsOpen() && !rs.Eof() ? rs.Value(0).toInt() : -1;
}

// The frames of one command the simulator took, in order.
// A controller list message as shown: the controller it reached, then the text.
inline QString Reached(const QString &macId, const QString &serial, const QString &text)
{
    return QLatin1Char('[') + macId + QStringLiteral(" - ") + serial + QLatin1Char(']') + text;
}

inline QStringList DataOf(const Simulator &sim, const QString &baseCode)
{
    QStringList out;
    for (const FrameLogEntry &e : sim.log())
        if (e.baseCode == baseCode)
            out << e.dataHex;
    return out;
}
