// The attendance run's data: each source read once for a group of employees (their swipes, sign
// cards, schedules and leave) or once for the run (shifts, weekend codes, holidays, leave types);
// swipes taken in memory; an employee's work list, day rows and month row written in multi-row
// statements in one transaction, or held and written with those of the next employees (the
// run's commit every few dozen employees instead of one each).
#pragma once

#include "attendance/AssayData.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <memory>

class BulkWriter;

class AssayRunData : public AssayData {
public:
    // The run's period; the shared tables are read here (RuntimeError when a read fails).
    AssayRunData(const QDate &begin, const QDate &end);
    ~AssayRunData() override;

    // Reads the employees' own rows at once; employees outside the group read nothing.
    void LoadEmployees(const QStringList &employees);

    // Employees whose results are held before they are written together (1: each at its commit).
    // Held results are written by WriteHeld, or when the object goes.
    void SetEmployeesPerWrite(int employees) { m_perWrite = qMax(1, employees); }
    // Writes the held employees: in one transaction, or, when that fails, each in its own, in
    // order, until the one that fails: it and those after it are dropped and the failure told.
    bool WriteHeld(QString *error);

    void BeginEmployee(const QString &empId, const QDate &begin, const QDate &end) override;
    void CommitEmployee() override;
    void AbandonEmployee() override;
    QDateTime TakeFirst(const QDateTime &after, const QDateTime &before) override;
    QDateTime TakeLast(const QDateTime &after, const QDateTime &before) override;
    bool ReadHolidayWeek(qint16 *sat, qint16 *sun) override;
    bool ReadSchedule(const QDate &day, QString *shiftId) override;
    bool ReadMoreShift(qint64 shiftId, AssayShift *shift) override;
    bool ReadFixedShift(AssayShift *shift) override;
    bool ReadHoliday(const QDate &day, QString *from, QString *to) override;
    QVector<AssayLeave> ReadLeave(const QDateTime &begin, const QDateTime &end) override;
    int LeaveSlot(int typeId) override;
    void SaveDay(const AssayDayRow &row) override;
    void SaveMonth(const AssayMonthRow &row) override;

private:
    struct Holiday {
        QDate first, last;
        QString from, to;
    };
    struct Results {
        QString empId;
        QVector<WorkListRow> workList;
        QVector<AssayDayRow> days;
        std::shared_ptr<AssayMonthRow> monthRow;
    };
    void WriteHeldOrThrow();
    bool Write(const QVector<Results> &results, QString *error) const;
    struct Employee {
        QVector<WorkListRow> swipes, signCards;
        QMap<QDate, QString> schedule;
        QVector<AssayLeave> leave;
    };

    QDate m_begin, m_end;
    bool m_hasWeek = false;
    qint16 m_sat = 0, m_sun = 0;
    bool m_hasFixed = false;
    AssayShift m_fixed;
    QHash<qint64, AssayShift> m_moreShifts;
    QVector<Holiday> m_holidays;
    QHash<int, int> m_slots;
    QHash<QString, Employee> m_employees;

    // The employee in work.
    QString m_empId;
    Employee m_current;
    QVector<WorkListRow> m_workList;
    QVector<AssayDayRow> m_days;
    std::unique_ptr<AssayMonthRow> m_monthRow;

    int m_perWrite = 1;
    QVector<Results> m_held;
};
