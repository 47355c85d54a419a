// Shared set-up of the meal tests: a canteen door with a canteen reader and a reader that is none,
// employees with cards, swipes, the meal settings and the rows of the meal tables as text.
#pragma once

#include "TestApp.h"

#include "SqlChecks.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/TextRules.h"

#include <QTest>

namespace MealFixture {

// Door M0001-1 "Canteen" with readers 1 (a canteen reader) and 2 (not one); door M0002-1 "Hall"
// with reader 1, a canteen reader of controller M0002.
inline void AddCanteen()
{
    Exec(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0001','M0001-1','Canteen')"));
    Exec(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0002','M0002-1','Hall')"));
    Exec(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values('M0001','M0001-1',1,'In')"));
    Exec(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values('M0001','M0001-1',2,'Out')"));
    Exec(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values('M0002','M0002-1',1,'In')"));
    Exec(QStringLiteral("insert into MealReader(cMacId,cReaderId) values('M0001',1)"));
    Exec(QStringLiteral("insert into MealReader(cMacId,cReaderId) values('M0002',1)"));
    Exec(QStringLiteral("insert into Depart(vDepart) values('Works')"));
    Exec(QStringLiteral("insert into Depart(vDepart) values('Sales')"));
}

// An employee whose card is "C" + id (hex form "H" + id).
inline void AddEmployee(const QString &id, const QString &depart = QStringLiteral("Works"))
{
    Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,vCardNoD,vCardNoH) values(?,?,?,?,?,?)"),
         {id, QStringLiteral("Name ") + id, depart, QStringLiteral("C") + id, id, QStringLiteral("H") + id});
}

// A swipe of the employee at a door's reader, passed unless `passed` is false.
inline void AddSwipe(const QString &emp, const QString &at, const QString &door = QStringLiteral("M0001-1"), int reader = 1,
                     bool passed = true)
{
    Exec(QStringLiteral("insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) values(?,?,?,?,?,?,?)"),
         {QStringLiteral("H") + emp, TextToDateTime(at), door, reader, passed ? "Passed" : "Refused", passed ? 1 : 0, emp});
}

// The six settings rows: the rule and its seconds, the four periods ("HH:mm-HH:mm"), enabled flags
// ("1111"), prices, and the record-type option.
inline void SetMeals(int rule, int seconds, bool passedOnly, const QStringList &periods = {"04:00-11:59", "12:00-15:59", "16:00-21:59", "22:00-03:59"},
                     const QString &enabled = QStringLiteral("1111"), const QList<double> &prices = {1, 2, 3, 4})
{
    Exec(QStringLiteral("delete from MealSetting"));
    Exec(QStringLiteral("insert into MealSetting(cId,cValue,cParameter) values(1,?,?)"), {rule, seconds});
    for (int i = 0; i < 4; ++i)
        Exec(QStringLiteral("insert into MealSetting(cId,cValue,BeginTime,EndTime,cParameter,cUnit) values(?,?,?,?,?,'M')"),
             {i + 2, enabled.mid(i, 1).toInt(), periods[i].left(5), periods[i].mid(6, 5), prices[i]});
    Exec(QStringLiteral("insert into MealSetting(cId,cValue,cUnit) values(6,?,'')"), {passedOnly ? 1 : 0});
}

// The employee's meal rows as "yyyy-MM-dd HH:mm:ss|kind|reader|controller".
inline QStringList MealRows(const QString &emp)
{
    QStringList rows;
    Recordset rs = ExecuteSql(QStringLiteral("select dMealTime,vMealName,vMealReader,vMacId from MealDetail where vEmp_id=? "
                                             "order by dMealTime"),
                              {emp});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        rows << QStringLiteral("%1|%2|%3|%4").arg(ValueToText(rs.Value(0))).arg(rs.Value(1).toInt()).arg(rs.Value(2).toInt()).arg(rs.Text(3).trimmed());
    return rows;
}

// An employee's month row as "days|breakfast|lunch|supper|night snack|price" (price to 4 places).
inline QString TotalRow(const QString &emp, const QString &ym)
{
    Recordset rs = ExecuteSql(QStringLiteral("select iMonthDay,Breakfast,Lunch,Supper,NightSnack,TotalPrice from MealTotal where vEmp_id=? and YM=?"),
                              {emp, ym});
    if (!rs.IsOpen() || rs.Eof())
        return QString();
    return QStringLiteral("%1|%2|%3|%4|%5|%6").arg(rs.Value(0).toInt()).arg(rs.Value(1).toInt()).arg(rs.Value(2).toInt())
        .arg(rs.Value(3).toInt()).arg(rs.Value(4).toInt()).arg(rs.Value(5).toDouble(), 0, 'f', 4);
}

// The reader rows of a month as "controller|reader|days|b|l|s|n|price" (price to 4 places).
inline QStringList PlaceRows(const QString &ym)
{
    QStringList rows;
    Recordset rs = ExecuteSql(QStringLiteral("select cMacId,cReaderId,iMonthDay,Breakfast,Lunch,Supper,NightSnack,TotalPrice "
                                             "from MealPlaceTotal where YM=? order by cMacId,cReaderId"),
                              {ym});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8").arg(rs.Text(0).trimmed()).arg(rs.Value(1).toInt()).arg(rs.Value(2).toInt())
                    .arg(rs.Value(3).toInt()).arg(rs.Value(4).toInt()).arg(rs.Value(5).toInt()).arg(rs.Value(6).toInt())
                    .arg(rs.Value(7).toDouble(), 0, 'f', 4);
    return rows;
}

// Makes every write of MealTotal for `emp` fail, on either engine.
inline void RefuseMonthRowOf(TestApp &app, const QString &emp)
{
    if (app.engine() == TestApp::Engine::PostgreSQL) {
        Exec(QStringLiteral("create function refuse_meal() returns trigger as $$ begin if new.vEmp_id='%1' then "
                            "raise exception 'refused'; end if; return new; end $$ language plpgsql").arg(emp));
        Exec(QStringLiteral("create trigger refuse before insert on MealTotal for each row execute function refuse_meal()"));
    } else {
        Exec(QStringLiteral("create trigger refuse before insert on MealTotal when new.vEmp_id='%1' begin "
                            "select raise(abort,'refused'); end").arg(emp));
    }
}

} // namespace MealFixture
