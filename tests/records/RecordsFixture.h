// Shared set-up of the record tests: a controller with four readers, a lift controller, two
// registered cards, and reading back the record tables.
#pragma once

#include "../devicelib/OwnWaits.h"
#include "../support/SqlChecks.h"
#include "../support/TestPorts.h"
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"

#include <QtTest>

// Ports of this folder's programs (see TestPorts.h); program 9 is the maintenance folder's
// day-file import.
inline quint16 RecTestPort(int program, int index) { return TestPort(TestPortBlock::Records, program, index); }

// Whether a "21" that came at clearAtMs (on DeviceClock::nowMs()) rests on the answer the controller
// gave at answeredAtMs one round trip before it: no wait of the program's own began in between.
inline bool NoWaitOfItsOwnBetween(const OwnWaits &waits, qint64 answeredAtMs, qint64 clearAtMs)
{
    return !waits.anyBetween(answeredAtMs, clearAtMs);
}

inline void AddMac(const QString &id, const QString &serial, const QString &conn = QStringLiteral("TCP/IP"),
                   const QString &ip = QStringLiteral("127.0.0.2"), const QString &port = QStringLiteral("60000"))
{
    ExecuteSql(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values(?,?,?,?,?,?)"),
               {id, serial, conn, ip, port, QString()});
    QVERIFY(gLastSqlOk);
}

// Doors 1..doors of a controller, reader r serving door r.
inline void AddDoors(const QString &macId, int doors)
{
    for (int d = 1; d <= doors; ++d) {
        const QString door = macId + QLatin1Char('-') + QString::number(d);
        ExecuteSql(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)"),
                   {macId, door, QStringLiteral("Door ") + door});
        ExecuteSql(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact,lImpact) values(?,?,?,?,?)"),
                   {macId, door, d, d % 2 ? QStringLiteral("In") : QStringLiteral("Out"), d % 2 ? 1 : 2});
        QVERIFY(gLastSqlOk);
    }
}

inline void AddEmployee(const QString &id, const QString &display, const QString &decimal, const QString &hex,
                        const QString &depart = QStringLiteral("Sales"))
{
    ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart) values(?,?,?,?,?,?)"),
               {id, QStringLiteral("Name ") + id, display, decimal, hex, depart});
    QVERIFY(gLastSqlOk);
}

// Cards 010/00000 to 010/00003 (0A0000 to 0A0003), registered to employees E0 to E3.
inline void AddRegisteredCards()
{
    for (int i = 0; i < 4; ++i) {
        const quint32 card = 0x0A0000 + i;
        AddEmployee(QStringLiteral("E%1").arg(i), QStringLiteral("010%1").arg(i, 5, 10, QLatin1Char('0')),
                    QStringLiteral("%1").arg(card, 10, 10, QLatin1Char('0')),
                    QStringLiteral("%1").arg(card, 8, 16, QLatin1Char('0')).toUpper());
    }
}

inline int Count(const QString &sql, const QVariantList &params = {})
{
    Recordset rs = ExecuteSql(sql, params);
    return rs.IsOpen() && !rs.Eof() ? rs.Value(0).toInt() : -1;
}

inline int RecordRows()
{
    return Count(QStringLiteral("select count(*) from MJ_MacRecord")) + Count(QStringLiteral("select count(*) from MJ_MacANRecord"))
           + Count(QStringLiteral("select count(*) from MJ_MacJBRecord")) + Count(QStringLiteral("select count(*) from MJ_LiftRecords"))
           + Count(QStringLiteral("select count(*) from MJ_LiftBJRecords"));
}

// Every row of a table as "a|b|c", the time column as yyyy-MM-dd HH:mm:ss.
inline QStringList TableRows(const QString &table)
{
    QStringList out;
    Recordset rs = ExecuteSql(QStringLiteral("select * from ") + table);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.FieldCount(); ++i) {
            const QVariant v = rs.Value(i);
            cells << (rs.FieldName(i).compare(QLatin1String("dTime"), Qt::CaseInsensitive) == 0
                          ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                          : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

