// Shared set-up of the door tests: controllers registered with their doors and readers, the
// simulator they talk to, the operator's visible doors, and a window's device waits made short.
#pragma once

#include "../controllers/ControllerFixture.h"

#include "controllers/ControllerExchange.h"
#include "controllers/ControllerRegister.h"
#include "core/Rights.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "shell/CoolGrid.h"

// Ports of this folder's programs (see TestPorts.h): programs run at once, and two on one port
// answer each other.
inline quint16 DoorTestPort(int program, int index) { return TestPort(TestPortBlock::Doors, program, index); }

// A door controller as the controller editor stores it: its row, its doors and its readers.
inline void AddDoorController(const QString &id, const QString &serial, const QString &conn = QStringLiteral("TCP/IP"),
                              const QString &ip = QStringLiteral("127.0.0.2"), const QString &port = QStringLiteral("60000"))
{
    AddController(id, serial, conn, ip, port);
    QVERIFY(ExecuteBatch(DoorRowStatements(id, serial, QStringLiteral("frmMacAdd"), false)));
}

// The operator sees only these doors ("/"-joined ids); empty: every door.
inline void SetVisibleDoors(const QString &doors)
{
    gUserDoors = doors;
    gDoorFilter = BuildDoorFilter(doors);
}

// Short waits, no pause before a UDP send.
inline void MakeQuick(ControllerExchange &exchange)
{
    exchange.Device().setUdpPause(0);
    exchange.Device().setTcpWait(300);
    exchange.Device().setNetWait(300);
    exchange.Device().setSerialAttemptPause(0);
}

// Data rows of a grid, cells 1 to `cols`.
inline QList<QStringList> GridRows(const CoolGrid *grid, int cols)
{
    QList<QStringList> rows;
    for (int r = 1; r < grid->Rows(); ++r) {
        QStringList cells;
        for (int c = 1; c <= cols; ++c)
            cells << grid->TextMatrix(r, c);
        rows << cells;
    }
    return rows;
}

inline QStringList LogTexts()
{
    QStringList out;
    Recordset rs = ExecuteSql(QStringLiteral("select LogText from Log order by iLogId"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        out << rs.Text(0);
    return out;
}
