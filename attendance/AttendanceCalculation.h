// The attendance calculation of one employee over a period: each day set against his schedule's
// rest day or rotating shift, or else the fixed shift with its weekend codes and holidays; swipes
// taken period by period, lateness, early leave, overtime, absence and leave worked out, one day
// row per day and the month row at the end. The data comes through an AssayData road.
#pragma once

#include "attendance/AssayData.h"
#include "attendance/AssayState.h"

#include <QDate>
#include <QString>
#include <QStringList>

class AttendanceCalculation {
public:
    // The labels stored in the day rows (the language's rest, fixed-shift and holiday texts).
    struct Labels {
        QString rest, fixedShift, holiday;
    };
    // Labels from the program's language file.
    static Labels LanguageLabels();

    AttendanceCalculation(AssayData &data, const Labels &labels);

    // Calculates and stores one employee, all or nothing: false, with nothing of his changed and
    // `error` saying why, when a statement failed.
    bool AssayWorkAttendance(const QString &yearMonth, const QString &empId, const QDate &begin, const QDate &end,
                             QString *error);

    // The shifts whose days could not be evaluated (a time that cannot be read, a day length of 0
    // or less): each of their days was stored as a day of absence. Labels as stored, each once.
    QStringList UnreadableShifts() const { return m_unreadable; }

private:
    void Run(const QString &yearMonth, const QString &empId, const QDate &begin, const QDate &end);
    void ResetDay();
    void EvaluateDay();

    // Day writers and the day's closing.
    void SaveAbsentDay();
    void SaveRestDay();
    void CloseDayTotals();
    void SaveDayBySql();
    void SaveDayByRecordset();
    void Store(bool recordsetForm);

    // Fixed shift.
    void AssayShiftDay2();
    void AssayShiftDay4();
    void LatenessRule(qint16 &late, bool capped = true);
    void EarlyLeaveRule(qint16 &early, bool rounded);
    bool PeriodSwipes(int p); // sign-in and sign-out of period p; false when one is missing
    void PeriodEvaluation(int p, bool roundedEarly, bool cappedLate);
    bool HolidayHalves(bool *morning, bool *afternoon);
    void LeaveOfPeriod(int p, int lastSlot);

    // Rotating shifts, k periods.
    void AssayMoreShiftDay(int k);

    // Swipe lookups: the sign-in or sign-out text of period p's window, or empty.
    QString GetFirstSignTime(const QString &begin, const QString &end, int ahead, int *minutes);
    QString GetLastSignTime(const QString &begin, const QString &end, int delay, int *minutes);
    QString SignText(const QDateTime &swipe, int *minutes) const;
    void GetRegleaveHours(const QDateTime &begin, const QDateTime &end, double *hours);

    bool ShiftReadable(int periods) const;
    void NoteUnreadable(const QString &label);

    AssayData &m_data;
    Labels m_labels;
    AssayShift m_shift;
    AssayDay m_day;
    AssayMonth m_month;
    // Working values of the day evaluators.
    double m_periodHours = 0;
    QDateTime m_periodBegin, m_periodEnd;
    double m_leaveHours[5][kLeaveSlots + 1] = {};
    int m_inMinutes[5] = {}, m_outMinutes[5] = {};
    QStringList m_unreadable;
};
