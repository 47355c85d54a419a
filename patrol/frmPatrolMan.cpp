/*
 * Loads the stored guards into the right-hand list and turns that list back into SQL on save.
 * Loading and saving apply the same limits, a card and the operator's departments, so a save
 * removes only guards that loading could show. A change to one condition must be made in the
 * other.
 */
#include "patrol/frmPatrolMan.h"

#include "core/Database.h"
#include "core/Globals.h"

#include <QTreeWidget>

namespace {
// The guards the operator may see: employees with a card, within his departments.
QString VisibleGuards(QVariantList *params)
{
    // The comparison also leaves out a null card number. A guard who lost his card is thus neither
    // listed nor deleted by a save.
    QString sql = QStringLiteral("select vEmp_id from Employee where vCardNo<>''");
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and vDepart") + gDepartFilter.sql;
        *params += gDepartFilter.params;
    }
    return sql;
}
} // namespace

frmPatrolMan::frmPatrolMan(QWidget *parent)
    : PatrolChooserWindow(PatrolGuardRules(QStringLiteral("frmPatrolMan")), "Label1", "EmpUnSele", "Label2", "EmpSele", parent)
{
    Chooser->FillDeparts();
    LoadData();
}

void frmPatrolMan::LoadData()
{
    const QString col = QStringLiteral("E.") + CardChooser::CardColumn();
    // The field order is fixed by the list: SaveStatements reads the employee number from column
    // 1.
    QString sql = QStringLiteral("select ") + col
                  + QStringLiteral(",P.vEmp_Id,E.vEmp_name,E.vDepart,E.vCardNoH from Employee as E,PatrolMan as P "
                                   "where P.vEmp_Id=E.vEmp_id and E.vCardNo<>''");
    QVariantList params;
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and E.vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    Recordset rs = ExecuteSql(sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("P.vEmp_Id")), params);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        Chooser->AddGroupRow({rs.Text(0), rs.Text(1), rs.Text(2), rs.Text(3), rs.Text(4)});
}

// The delete has to come first, or it would remove the rows just inserted.
QList<SqlStatement> frmPatrolMan::SaveStatements() const
{
    QVariantList params;
    const QString visible = VisibleGuards(&params);
    QList<SqlStatement> statements{{QStringLiteral("delete from PatrolMan where vEmp_Id in (") + visible + QStringLiteral(")"), params}};
    const QTreeWidget *chosen = Chooser->GroupList();
    // "on conflict do nothing" lets a row pass whose guard is already stored, so a repeated entry
    // does not fail the save.
    for (int i = 0; i < chosen->topLevelItemCount(); ++i)
        statements.append({QStringLiteral("insert into PatrolMan(vEmp_Id) values(?) on conflict do nothing"),
                           {chosen->topLevelItem(i)->text(1).trimmed()}});
    return statements;
}
