/*
 * Runs the meal calculation for the selected people as overrides of AssayRunWindow. SelectPeople
 * keeps a copy of the list, CalculateOne handles one person and reads swipes a group ahead,
 * WriteFinished writes what is still held, and RunEnded drops the calculation and the list. The
 * number passed to CalculateOne must follow the order of the kept list, because groups are cut
 * from it by index.
 */
#include "meals/frmMealData.h"

#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "meals/MealCalculation.h"

namespace {
AssayRunTexts MealDataTexts()
{
    AssayRunTexts t;
    t.section = QStringLiteral("frmMealData");
    t.function = 40;
    t.beginKey = "DateBegin";
    t.endKey = "DateEnd";
    t.hintKey = "Tip2";
    t.messageKey = "Tip1";
    t.noPeopleKey = "ErrEmpid";
    t.startKey = "BeginAssay";
    t.progressKey = "Assaing";
    t.summaryKey = "AssayOk";
    t.beforeNumber = "       :";
    return t;
}
} // namespace

frmMealData::frmMealData(QWidget *parent) : AssayRunWindow(MealDataTexts(), parent) { Setup(); }

// Defined here, where MealCalculation is a complete type, as the unique_ptr member needs for
// deleting it.
frmMealData::~frmMealData() = default;

bool frmMealData::SelectPeople(const QString &employee, int departIndex, const QString &depart, QVector<Person> *people)
{
    if (!ReadEmployees(employee, departIndex, depart, people)) {
        ShowErrorMessage(windowTitle(), QStringLiteral("TimeAassayData"), QStringLiteral("The employees could not be read."));
        return false;
    }
    m_people = *people;
    return true;
}

bool frmMealData::CalculateOne(int n, const Person &person, const QString &yearMonth, const QDate &begin, const QDate &end,
                               QString *error)
{
    if (!m_calculation) {
        m_calculation = std::make_unique<MealCalculation>();
        // One commit per employee would cost more than the calculation itself.
        m_calculation->SetEmployeesPerWrite(m_perWrite);
        if (!m_calculation->Prepare(error))
            return false;
    }
    // Employees' swipes are read a group at a time.
    if ((n - 1) % m_groupSize == 0) {
        QStringList group;
        // n counts from 1. With groups of 200 and 450 people, swipes are loaded at n = 1, 201 and
        // 401, the last time for indexes 400 to 449.
        for (int i = n - 1; i < qMin(int(m_people.size()), n - 1 + m_groupSize); ++i)
            group << m_people[i].id;
        if (!m_calculation->LoadSwipes(group, begin, end, error))
            return false;
    }
    // The month's reader totals start again with the run's first employee, in his transaction.
    return m_calculation->Calculate(yearMonth, person.id, begin, end, error, n == 1);
}

// Without a calculation no employee was reached, so there is nothing to write and that counts as
// success.
bool frmMealData::WriteFinished(QString *error) { return !m_calculation || m_calculation->WriteHeld(error); }

void frmMealData::RunEnded()
{
    if (m_calculation)
        m_calculation->Finish();
    m_calculation.reset();
    m_people.clear();
}
