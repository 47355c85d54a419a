// Departments and employees the personnel tests start from.
#pragma once

#include "core/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace PersonnelTestData {

// Company (root) > Sales > Sales East, Company > O'Brien's; a second root "Works".
inline void AddDepartments()
{
    // Each row is a name and its parent; a parent comes before its children. The quote in
    // O'Brien's needs no doubling because the values are bound.
    const QStringList rows[] = {{"Company", ""}, {"Sales", "Company"}, {"Sales East", "Sales"}, {"O'Brien's", "Company"}, {"Works", ""}};
    for (const QStringList &r : rows)
        ExecuteSql(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values(?,?)"), {r[0], r[1]});
}

// The hex column gets only "H" plus the card, not a converted number: "123" gives "H123". Without
// a card, all three card columns are empty.
inline void AddEmployee(const QString &id, const QString &name, const QString &depart, const QString &card = QString(),
                        const QDate &workOut = QDate(2099, 1, 1))
{
    ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,vCardNoD,vCardNoH,vDoorPassword,"
                              "dBeginDate,dEndDate,dEmpWorkOut,bWorkAttend) values(?,?,?,?,?,?,?,?,?,?,?)"),
               {id, name, depart, card, QString(), card.isEmpty() ? QString() : QStringLiteral("H") + card, QStringLiteral("481937"),
                QDate(2000, 1, 1), QDate(2040, 1, 1), workOut, 1});
}

// Reads the first row without an end check, so the query must return one, as count(*) does.
inline int Count(const QString &sql, const QVariantList &params = {})
{
    Recordset rs = ExecuteSql(sql, params);
    return rs.Value(0).toInt();
}

// No row and an empty field both give an empty string, so an empty result alone does not prove the
// row exists.
inline QString Value(const QString &sql, const QVariantList &params = {})
{
    Recordset rs = ExecuteSql(sql, params);
    return rs.Eof() ? QString() : rs.Text(0);
}

} // namespace PersonnelTestData
