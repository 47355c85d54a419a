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

protected:
    bool SelectPeople(const QString &employee, int departIndex, const QString &depart, QVector<Person> *people) override;
    bool CalculateOne(int n, const Person &person, const QString &yearMonth, const QDate &begin, const QDate &end,
                      QString *error) override;
    void RunEnded() override;

private:
    std::unique_ptr<MealCalculation> m_calculation;
};
