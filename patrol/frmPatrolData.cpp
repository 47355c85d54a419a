/*
 * Fills in the patrol steps of an analysis run that the base window drives. RefusePeriod checks
 * the dates, SelectPeople reads the employees and the set of those with tasks, CalculateOne
 * handles one employee, and RunEnded refreshes the statistics. The steps share m_withTasks and
 * m_wrote, so SelectPeople must come before CalculateOne, and RunEnded after the last one.
 */
#include "patrol/frmPatrolData.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "patrol/PatrolCalculation.h"
#include "platform/Ui.h"

namespace {
AssayRunTexts PatrolDataTexts()
{
    AssayRunTexts t;
    t.section = QStringLiteral("frmPatrolData");
    // The same number the report windows test before they open this run.
    t.function = 48;
    t.beginKey = "DateBegin";
    t.hintKey = "Tip2";
    t.messageKey = "Tip1";
    t.noPeopleKey = "TipErr1";
    return t;
}

// Takes a time that arrives as a date-time value as well as one that arrives as text.
QDateTime StoredTime(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : TextToDateTime(v.toString());
}
} // namespace

frmPatrolData::frmPatrolData(QWidget *parent) : AssayRunWindow(PatrolDataTexts(), parent) { Setup(); }

// Returns true to refuse, after telling the operator why.
bool frmPatrolData::RefusePeriod(const QDate &begin, const QDate &end)
{
    // The period must meet the span of the planned tasks (a day either side counts).
    Recordset span = ExecuteSql(QStringLiteral("select max(dDateTime),min(dDateTime) from PatrolTask"));
    const QDateTime latest = span.IsOpen() && !span.Eof() ? StoredTime(span.Value(0)) : QDateTime();
    const QDateTime earliest = span.IsOpen() && !span.Eof() ? StoredTime(span.Value(1)) : QDateTime();
    // A query that could not be opened leaves both times invalid and so refuses the period.
    const bool none = !latest.isValid() || !earliest.isValid();
    // With the latest task on 20 May 08:00, a begin of 21 May is moved to 20 May 00:00 and
    // accepted; 22 May becomes 21 May 00:00 and is refused.
    if (none || QDateTime(end.addDays(1), QTime(0, 0)) < earliest || QDateTime(begin.addDays(-1), QTime(0, 0)) > latest) {
        Ui::MsgBox(T("Tip3"), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::Ok, this);
        return true;
    }
    return false;
}

bool frmPatrolData::SelectPeople(const QString &employee, int departIndex, const QString &depart, QVector<Person> *people)
{
    const bool read = ReadEmployees(employee, departIndex, depart, people);
    Recordset tasks = ExecuteSql(QStringLiteral("select distinct vEmp_Id from PatrolTask"), QVariantList(), true);
    if (!read || !tasks.IsOpen()) {
        ShowErrorMessage(windowTitle(), QStringLiteral("TimeAassayData"), QStringLiteral("The employees could not be read."));
        return false;
    }
    // Cleared first, so that employees of an earlier run in the same window do not count.
    m_withTasks.clear();
    for (; !tasks.Eof(); tasks.MoveNext())
        m_withTasks.insert(tasks.Text(0).trimmed());
    return true;
}

// Returns true on each path, even after a failure.
bool frmPatrolData::CalculateOne(int, const Person &person, const QString &yearMonth, const QDate &begin, const QDate &end,
                                 QString *)
{
    if (!m_withTasks.contains(person.id))
        return true; // no task: his stored results stay as they are
    PatrolCalculation calculation;
    QString failure;
    if (calculation.AssayPatrolMonth(yearMonth, person.id, begin, end, &failure))
        m_wrote = true;
    else
        ShowErrorMessage(windowTitle(), QStringLiteral("TimeAassayData"), person.id + QStringLiteral(": ") + failure);
    return true;
}

void frmPatrolData::RunEnded()
{
    // The refresh is done once for the whole run, and only if at least one employee was calculated
    // successfully.
    if (m_wrote)
        PatrolCalculation::RefreshReportStatistics();
    // Reset for the next run in this window.
    m_wrote = false;
}
