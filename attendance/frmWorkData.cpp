/*
 * Supplies the steps of an attendance run to AssayRunWindow. SelectPeople chooses the employees
 * and keeps a copy, CalculateOne takes them one by one and reads their rows in groups,
 * WriteFinished stores the results still held, and RunEnded drops what the run built. The group
 * reading relies on the kept copy having the same order as the numbers passed to CalculateOne,
 * which count from 1.
 */
#include "attendance/frmWorkData.h"

#include "attendance/AssayRunData.h"
#include "attendance/AttendanceCalculation.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"

namespace {
AssayRunTexts WorkDataTexts()
{
    AssayRunTexts t;
    t.section = QStringLiteral("frmWorkData");
    t.function = 34;
    t.refusalLeavesRunning = true;
    t.bracketAll = false;
    return t;
}
} // namespace

// Setup is called in this body, when the base class is complete, so that virtual calls it makes
// reach this class.
frmWorkData::frmWorkData(QWidget *parent) : AssayRunWindow(WorkDataTexts(), parent) { Setup(); }

// Defined here because the header only declares the two classes held by unique_ptr, and deleting
// them needs their full definitions.
frmWorkData::~frmWorkData() = default;

bool frmWorkData::SelectPeople(const QString &employee, int departIndex, const QString &depart, QVector<Person> *people)
{
    // Results of employees who take no part in attendance go, whatever the scope.
    ExecuteSql(QStringLiteral("delete from WorkReportDay where vEmp_id in (select vEmp_id from Employee where bWorkAttend=0)"));
    ExecuteSql(QStringLiteral("delete from WorkReportMonth where vEmp_id in (select vEmp_id from Employee where bWorkAttend=0)"));

    QString sql = QStringLiteral("select vEmp_id,vEmp_name,vDepart from Employee where bWorkAttend<>0");
    QVariantList params;
    // An employee number outranks the department, and a department index of 0 means all. The
    // user's own departments, if he is limited to some, narrow each of these choices further.
    if (!employee.isEmpty()) {
        sql += QStringLiteral(" and vEmp_id=?");
        params << employee;
    } else if (departIndex > 0) {
        sql += QStringLiteral(" and vDepart=?");
        params << depart;
    }
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    sql += QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("vEmp_id"));
    Recordset rs = ExecuteSql(sql, params, true);
    // Only a failed read ends in false; a scope without employees gives an empty list and true.
    if (!rs.IsOpen()) {
        ShowErrorMessage(windowTitle(), QStringLiteral("TimeAassayData"), QStringLiteral("The employees could not be read."));
        return false;
    }
    for (; !rs.Eof(); rs.MoveNext())
        people->append({rs.Text(0).trimmed(), rs.Text(1).trimmed(), rs.Text(2).trimmed()});
    m_people = *people;
    return true;
}

bool frmWorkData::CalculateOne(int n, const Person &person, const QString &yearMonth, const QDate &begin, const QDate &end,
                               QString *error)
{
    // Built for the first employee and kept for the whole run, so the dates of that first call
    // hold for all. RunEnded clears both, and the next run starts with its own dates.
    if (!m_data) {
        m_data = std::make_unique<AssayRunData>(begin, end);
        // One commit per employee would cost more than the calculation itself.
        m_data->SetEmployeesPerWrite(m_perWrite);
        m_calculation = std::make_unique<AttendanceCalculation>(*m_data, AttendanceCalculation::LanguageLabels());
    }
    // Employees' own rows are read a group at a time.
    if ((n - 1) % m_groupSize == 0) {
        QStringList group;
        for (int i = n - 1; i < qMin(int(m_people.size()), n - 1 + m_groupSize); ++i)
            group << m_people[i].id;
        m_data->LoadEmployees(group);
    }
    return m_calculation->AssayWorkAttendance(yearMonth, person.id, begin, end, error);
}

// Results are written in groups, so the last ones may still be held: at 50 per write, 120
// employees leave 20. If no employee was calculated there is nothing to write, which counts as
// success.
bool frmWorkData::WriteFinished(QString *error) { return !m_data || m_data->WriteHeld(error); }

QString frmWorkData::SummaryExtra() const
{
    // Has an answer only while the calculation exists, so it must be asked before RunEnded.
    if (!m_calculation || m_calculation->UnreadableShifts().isEmpty())
        return {};
    return T("BadShift") + QLatin1Char(' ') + m_calculation->UnreadableShifts().join(QStringLiteral(", "));
}

void frmWorkData::RunEnded()
{
    // The calculation was built on the data object, so it goes first.
    m_calculation.reset();
    m_data.reset();
    m_people.clear();
}
