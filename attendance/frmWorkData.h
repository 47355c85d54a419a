// The attendance run: a month or a date range, all employees, a department or one employee,
// calculated one employee after the other with progress, a stop between two employees and a
// summary at the end.
#pragma once

#include "shell/AssayRunWindow.h"

#include <memory>

class AssayRunData;
class AttendanceCalculation;

class frmWorkData final : public AssayRunWindow {
    Q_OBJECT
public:
    explicit frmWorkData(QWidget *parent = nullptr);
    ~frmWorkData() override;

    // Employees calculated per read of their rows (tests make groups small).
    void SetGroupSize(int size) { m_groupSize = qMax(1, size); }
    // Employees whose results are written in one transaction.
    void SetEmployeesPerWrite(int employees) { m_perWrite = qMax(1, employees); }

protected:
    bool SelectPeople(const QString &employee, int departIndex, const QString &depart, QVector<Person> *people) override;
    bool CalculateOne(int n, const Person &person, const QString &yearMonth, const QDate &begin, const QDate &end,
                      QString *error) override;
    bool WriteFinished(QString *error) override;
    QString SummaryExtra() const override;
    void RunEnded() override;

private:
    int m_groupSize = 200;
    int m_perWrite = 50;
    QVector<Person> m_people;
    std::unique_ptr<AssayRunData> m_data;
    std::unique_ptr<AttendanceCalculation> m_calculation;
};
