/*
 * Queries departments and doors, narrowed to the operator's own when he is restricted. An empty
 * gUserDeparts or gUserDoors means no restriction, and the whole table is read; otherwise the
 * matching filter's text and params go into the query together.
 */
#include "shell/VisibleLists.h"

#include "core/Database.h"
#include "core/Globals.h"

#include <QComboBox>

void FillDepartBox(QComboBox *box, const QString &allText, AllEntry form)
{
    box->clear();
    box->addItem(form == AllEntry::Bracketed ? QLatin1Char('<') + allText + QLatin1Char('>') : allText);
    // By characters: the same order on both engines, whatever the server's collation.
    const QString order = QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("vDepart"));
    // The filter text follows the column name directly, so it must begin with its operator.
    Recordset rs = gUserDeparts.isEmpty()
                       ? ExecuteSql(QStringLiteral("select vDepart from Depart") + order, QVariantList(), true)
                       : ExecuteSql(QStringLiteral("select vDepart from Depart where vDepart") + gDepartFilter.sql + order,
                                    gDepartFilter.params, true);
    // If the recordset is not open, the box still offers the entry for all departments.
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        box->addItem(rs.Text(0).trimmed());
    box->setCurrentIndex(0);
}

Recordset VisibleDoors(const QString &columns)
{
    const QString select = QStringLiteral("select ") + columns + QStringLiteral(" from MJ_DoorInfo");
    return gUserDoors.isEmpty()
               ? ExecuteSql(select + QStringLiteral(" order by cDoorId"), QVariantList(), true)
               : ExecuteSql(select + QStringLiteral(" where cDoorId") + gDoorFilter.sql + QStringLiteral(" order by cDoorId"),
                            gDoorFilter.params, true);
}
