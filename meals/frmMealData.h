// The meal run: a month, a period, all employees, a department or one employee, each employee's
// meals and month totals calculated in turn, with progress, a stop between two employees and a
// summary at the end.
#pragma once

#include "shell/AssayRunWindow.h"

#include <memory>

class MealCalculation;

class frmMealData final : public AssayRunWindow {
    Q_OBJECT
public:
    explicit frmMealData(QWidget *parent = nullptr);
    ~frmMealData() override;

    // Employees whose swipes are read in one query, and employees written in one transaction.
    void SetGroupSize(int employees) { m_groupSize = qMax(1, employees); }
    void SetEmployeesPerWrite(int employees) { m_perWrite = qMax(1, employees); }

protected:
    bool SelectPeople(const QString &employee, int departIndex, const QString &depart, QVector<Person> *people) override;
    bool CalculateOne(int n, const Person &person, const QString &yearMonth, const QDate &begin, const QDate &end,
                      QString *error) override;
    bool WriteFinished(QString *error) override;
    void RunEnded() override;

private:
    std::unique_ptr<MealCalculation> m_calculation;
    QVector<Person> m_people;
    int m_groupSize = 200;
    int m_perWrite = 100;
};
