// The patrol analysis run: every selected employee who has a patrol task is calculated for the
// chosen month and period; a guard whose calculation fails keeps his earlier results, the
// failure is reported and the run goes on.
#pragma once

#include "shell/AssayRunWindow.h"

#include <QSet>

class frmPatrolData final : public AssayRunWindow {
    Q_OBJECT
public:
    explicit frmPatrolData(QWidget *parent = nullptr);

protected:
    bool RefusePeriod(const QDate &begin, const QDate &end) override;
    bool SelectPeople(const QString &employee, int departIndex, const QString &depart, QVector<Person> *people) override;
    bool CalculateOne(int n, const Person &person, const QString &yearMonth, const QDate &begin, const QDate &end,
                      QString *error) override;
    void RunEnded() override;

private:
    QSet<QString> m_withTasks; // employees with at least one task, read once per run
    bool m_wrote = false;      // a guard's results were written in this run
};
