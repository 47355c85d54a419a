// The attendance calculation's data one statement at a time: each lookup, flag, schedule, shift,
// holiday and leave read and each day row written as its own bound statement, an employee's
// statements in one transaction. Kept beside the run's road (AssayRunData) as the measure both
// must agree with.
#pragma once

#include "attendance/AssayData.h"

#include <memory>

class BulkWriter;

class AssayRowData : public AssayData {
public:
    AssayRowData();
    ~AssayRowData() override;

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
    QDateTime Take(const QDateTime &after, const QDateTime &before, bool latest);
    void Write(const QString &sql, const QVariantList &values);
    void Upsert(const QString &table, const QString &columns, const QVariantList &values);

    QString m_empId;
    std::unique_ptr<BulkWriter> m_writer;
};
