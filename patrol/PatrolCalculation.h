// The patrol calculation of one guard: his tasks of a period matched against his granted swipes at
// the checkpoints' doors, one result row per expected visit, and his counts of the month.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

// Result types of a detail row, stored in iResultType.
namespace PatrolResult {
constexpr int Normal = 0;
constexpr int Early = 1; // language key "Leave"
constexpr int Late = 2;
constexpr int Missed = 3; // language key "MissInspect"
constexpr int Rest = 4;
} // namespace PatrolResult

class PatrolCalculation {
public:
    // Rebuilds the guard's detail rows of the days first to last and replaces his month row of
    // `month` ("2024-3"), in one transaction. False, with the guard's earlier results kept and the
    // reason in `error`, when anything fails; the guard needs at least one task.
    bool AssayPatrolMonth(const QString &month, const QString &empId, const QDate &first, const QDate &last,
                          QString *error);

    // The rebuild of the guard's detail rows from `loadStart` (the first swipe that may count) to
    // the period's last day; called by AssayPatrolMonth, which gives the period's first day.
    bool AssayPatrolDetail(const QString &empId, const QDateTime &loadStart, const QDate &last, QString *error);

    // After a run that wrote results: the server's statistics of the result tables and of the
    // small tables the reports join to them are renewed (a small table changes too little for the
    // server to do it by itself), so that a report plans for a year of rows and shows its first
    // screen at once instead of joining the year row by row. The embedded engine needs none.
    static void RefreshReportStatistics();

    // Counts of the rows the last rebuild wrote, by result type 0 to 4.
    const int *WrittenCounts() const { return m_written; }

private:
    struct DetailRow {
        QString ymd;
        int route = 0;
        QDateTime expected, signTime; // both null on a rest row; signTime null when missed
        QString mac;
        int reader = 0;
        int type = PatrolResult::Missed;
    };

    QDate m_first;
    QVector<DetailRow> m_rows; // built by the detail step, written with the month row
    QString m_monthKey; // "2024-03", the month's YMD prefix
    int m_tolerance = 0, m_window = 0;
    int m_written[5] = {};
    qint32 m_monthCounts[4] = {};
};
