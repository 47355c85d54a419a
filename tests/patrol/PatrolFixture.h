// Shared set-up of the patrol tests: doors with readers, guards with cards, routes with stops,
// tasks and swipes, and the rows of a query as text.
#pragma once

#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/TextRules.h"

#include <QTest>

inline void Exec(const QString &sql, const QVariantList &params = {})
{
    ExecuteSql(sql, params);
    QVERIFY2(gLastSqlOk, qPrintable(sql));
}

// The rows of a query, each row's values as texts joined by "|".
inline QStringList Rows(const QString &sql, const QVariantList &params = {})
{
    QStringList rows;
    Recordset rs = ExecuteSql(sql, params);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs.FieldCount(); ++i)
            values << ValueToText(rs.Value(i));
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

inline int CountOf(const QString &sql, const QVariantList &params = {}) { return ExecuteSql(sql, params).Value(0).toInt(); }

// A door with its readers (label "In"), named "<door> door".
inline void AddDoor(const QString &macId, const QString &doorId, const QList<int> &readers)
{
    Exec(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)"), {macId, doorId, doorId + QStringLiteral(" door")});
    for (int r : readers)
        Exec(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values(?,?,?,'In')"), {macId, doorId, r});
}

// An employee of `depart` whose card is "C" + id (hex form "H" + id), or none.
inline void AddEmployee(const QString &id, const QString &depart, bool withCard = true)
{
    Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,vCardNoD,vCardNoH) values(?,?,?,?,?,?)"),
         {id, QStringLiteral("Name ") + id, depart, withCard ? QStringLiteral("C") + id : QString(),
          withCard ? id : QString(), withCard ? QStringLiteral("H") + id : QString()});
}

inline void AddGuard(const QString &id, const QString &depart = QStringLiteral("D1"))
{
    AddEmployee(id, depart);
    Exec(QStringLiteral("insert into PatrolMan(vEmp_Id) values(?)"), {id});
}

struct StopSpec {
    QString mac;
    int reader;
    double interval;
};
inline void AddRoute(int id, const QList<StopSpec> &stops, const QString &name = QString())
{
    Exec(QStringLiteral("insert into PatrolRoute(cRouteId,RouteName,RouteDescription) values(?,?,?)"),
         {id, name.isEmpty() ? QStringLiteral("Route %1").arg(id) : name, QStringLiteral("About %1").arg(id)});
    for (const StopSpec &s : stops)
        Exec(QStringLiteral("insert into PatrolRouteDetail(cRouteId,cMacId,cReaderId,cInterval) values(?,?,?,?)"),
             {id, s.mac, s.reader, s.interval});
}

inline void AddTask(const QString &emp, int route, const QString &at)
{
    Exec(QStringLiteral("insert into PatrolTask(vEmp_Id,vRouteId,dDateTime) values(?,?,?)"), {emp, route, TextToDateTime(at)});
}

// A swipe of the employee's card (or `card`) at a door: granted unless `granted` is false.
inline void AddSwipe(const QString &emp, const QString &door, int reader, const QString &at, bool granted = true,
                     const QString &card = QString())
{
    Exec(QStringLiteral("insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) values(?,?,?,?,?,?,?)"),
         {card.isEmpty() ? QStringLiteral("H") + emp : card, TextToDateTime(at), door, reader, granted ? "Passed" : "NotPassed",
          granted ? 1 : 0, emp});
}

inline void SetPatrolParams(double tolerance, double window)
{
    Exec(QStringLiteral("update PatrolSetting set cParam=? where cId=1"), {tolerance});
    Exec(QStringLiteral("update PatrolSetting set cParam=? where cId=2"), {window});
}
