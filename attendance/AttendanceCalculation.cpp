/*
 * Works out one employee's attendance for a span of days and stores a row for the evaluated days
 * and one for the month. AssayWorkAttendance brackets Run between BeginEmployee and
 * CommitEmployee, or AbandonEmployee on failure. For each date Run empties the day state, then
 * EvaluateDay picks rest, a rotating shift or the fixed shift and hands over to the matching
 * evaluator. The evaluators turn leave and swipes into lateness, early leave, overtime and absence
 * in m_day, CloseDayTotals adds absence and overtime to m_month, and Store writes the row. The
 * current date lives in gAssayRunParams, where the lookups and Store read it, so the order reset,
 * evaluate, close, store matters.
 */
#include "attendance/AttendanceCalculation.h"

#include "attendance/ShiftCodes.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/LangText.h"
#include "core/Recordset.h"
#include "core/RuntimeError.h"
#include "core/NumberText.h"
#include "core/TextRules.h"

#include <cmath>

namespace {
// The minutes of a shift time "HH:mm": hours times 60 plus minutes; -1 when it cannot be read
// (not two digits, a colon and two digits; hours above 47 or minutes above 59).
int TimeMinutes(const QString &text)
{
    // The length and colon are checked first so that the two-character cuts below are exactly
    // hours and minutes. "08:30" gives 510. A shift ending at six the next morning is written
    // "30:00" and gives 1800, which keeps end minus begin positive.
    if (text.size() != 5 || text.at(2) != QLatin1Char(':'))
        return -1;
    const QString hours = text.left(2), minutes = text.right(2);
    if (!IsDecimalDigits(hours) || !IsDecimalDigits(minutes))
        return -1;
    const int h = hours.toInt(), m = minutes.toInt();
    if (h > 47 || m > 59)
        return -1;
    return h * 60 + m;
}

// The minutes of a time known to be readable.
int M(const QString &text) { return qMax(0, TimeMinutes(text)); }

// Hours to one decimal, with ties going to the even digit: 45 minutes are 0.75 and become 0.8,
// while 15 minutes are 0.25 and become 0.2.
double RoundOne(double hours) { return RoundDecimals(hours, 1, HalfRounding::ToEven); }

QString Two(double value) { return FixedNumberText(value, 2); }
} // namespace

// Fills a rotating shift of up to four periods. The one AheadAndDelay value serves as both the
// early and the late margin of all four. The LateCalHrs and LeaveCalHrs groups are left alone,
// since AssayMoreShiftDay weighs lateness by the length of the day instead.
void CopyMoreShift(const Recordset &rs, AssayShift *s)
{
    const auto number = [&](const QString &name) { return qint16(rs.Value(name).toInt()); };
    s->CardType = number(QStringLiteral("CardType"));
    for (int p = 1; p <= 4; ++p) {
        s->beginTime[p] = rs.Text(QStringLiteral("beginTime%1").arg(p));
        s->endTime[p] = rs.Text(QStringLiteral("endTime%1").arg(p));
        s->bSignIn[p] = number(QStringLiteral("bSignIn%1").arg(p));
        s->bSignOut[p] = number(QStringLiteral("bSignOut%1").arg(p));
        s->IsOverTime[p] = rs.Text(QStringLiteral("IsOverTime%1").arg(p));
        s->ahead[p] = s->delay[p] = number(QStringLiteral("AheadAndDelay"));
    }
    s->LateIgnore = number(QStringLiteral("LateIgnore"));
    s->LeaveIgnore = number(QStringLiteral("LeaveIgnore"));
    s->DeferMins = number(QStringLiteral("DeferMins"));
    s->OverTimeMins = number(QStringLiteral("OverTimeMins"));
}

// Fills a fixed shift, which has two periods at most. The sign-in, sign-out and overtime marks are
// left as they were, because the fixed-shift evaluators do not read them.
void CopyFixedShift(const Recordset &rs, AssayShift *s)
{
    const auto number = [&](const char *name) { return qint16(rs.Value(QString::fromLatin1(name)).toInt()); };
    s->LateIgnore = number("LateIgnore");
    s->LateCalHrs = number("LateCalHrs");
    s->cLateCalHrs = rs.Value(QStringLiteral("cLateCalHrs")).toDouble();
    s->LeaveIgnore = number("LeaveIgnore");
    s->LeaveCalHrs = number("LeaveCalHrs");
    s->cLeaveCalHrs = rs.Value(QStringLiteral("cLeaveCalHrs")).toDouble();
    s->DeferMins = number("DeferMins");
    s->CardType = number("CardType");
    s->ahead[1] = number("ahead1");
    s->beginTime[1] = rs.Text(QStringLiteral("beginTime1"));
    s->endTime[1] = rs.Text(QStringLiteral("endTime1"));
    s->delay[1] = number("delay1");
    s->ahead[2] = number("ahead2");
    s->beginTime[2] = rs.Text(QStringLiteral("beginTime2"));
    s->endTime[2] = rs.Text(QStringLiteral("endTime2"));
    s->delay[2] = number("delay2");
}

// The order must follow the fields of Labels: rest, fixedShift, holiday. All three are strings, so
// a swapped pair would still compile and put the wrong text into the day rows.
AttendanceCalculation::Labels AttendanceCalculation::LanguageLabels()
{
    return {LangText(QStringLiteral("mdlAassay"), QStringLiteral("Rest")), LangText(QStringLiteral("mdlAassay"), QStringLiteral("Tip1")),
            LangText(QStringLiteral("mdlAassay"), QStringLiteral("Holiday"))};
}

AttendanceCalculation::AttendanceCalculation(AssayData &data, const Labels &labels) : m_data(data), m_labels(labels) {}

// The day rows and the month row stand or fall together: the commit comes after Run has finished,
// and a RuntimeError at any step abandons the employee. A null error pointer is accepted, and the
// reason is then dropped.
bool AttendanceCalculation::AssayWorkAttendance(const QString &yearMonth, const QString &empId, const QDate &begin,
                                                const QDate &end, QString *error)
{
    try {
        m_data.BeginEmployee(empId, begin, end);
        Run(yearMonth, empId, begin, end);
        m_data.CommitEmployee();
        return true;
    } catch (const RuntimeError &e) {
        m_data.AbandonEmployee();
        if (error)
            *error = e.description;
        return false;
    }
}

void AttendanceCalculation::Run(const QString &yearMonth, const QString &empId, const QDate &begin, const QDate &end)
{
    gAssayRunParams.RunYearMonth = yearMonth;
    gAssayRunParams.RunEmpId = empId;
    gAssayRunParams.CurDate = begin;
    gAssayRunParams.LastDate = end;
    // Nothing of an earlier employee carries over: the shift in force starts empty.
    m_shift = AssayShift();
    // Read once per employee and before the first day; ClearShift carries these two codes over
    // each daily reset.
    m_data.ReadHolidayWeek(&m_shift.iSatDay, &m_shift.iSunDay);
    m_month = AssayMonth();
    // The loop variable is a reference to the shared CurDate, so moving it on also moves the day
    // that the lookups and Store work with. The weekday has to be set after ResetDay, which clears
    // it along with the shift. If begin is after end, no day is evaluated but the month row is
    // still written.
    for (QDate &day = gAssayRunParams.CurDate; day <= end; day = day.addDays(1)) {
        ResetDay();
        m_shift.Weekday = qint16(day.dayOfWeek());
        EvaluateDay();
    }
    // The month named by the month text, however many days were evaluated.
    QString first = DateToText(TextToDate(yearMonth.trimmed() + QStringLiteral("-1")));
    // "2024-02" becomes "2024-02-1" before it is read as a date. A result of 0 means the month
    // text is unusable; throwing here, before SaveMonth and the commit, makes the caller abandon
    // the day rows as well.
    const int monthDays = DaysToMonthEnd(first);
    if (monthDays == 0)
        throw RuntimeError(ErrNo::TypeMismatch, QStringLiteral("The month %1 is not a month.").arg(yearMonth));
    m_month.iMonthDay = qint16(monthDays);
    gAssayRunParams.MonthDays = m_month.iMonthDay;
    AssayMonthRow row;
    row.empId = empId;
    row.yearMonth = yearMonth;
    row.monthDay = m_month.iMonthDay;
    row.lateCe = m_month.iLateCe;
    row.leaveCe = m_month.iLeaveCe;
    row.absent = Two(m_month.fAbsent);
    row.overTime = Two(m_month.fOverTime);
    // Slots count from 1 and the row's array from 0, so slot 1 goes to index 0 and slot 19 to
    // index 18. Slot 20 has no place in the row.
    for (int i = 1; i <= kStoredLeaveSlots; ++i)
        row.leaveDays[i - 1] = Two(m_month.LeaveDays[i]);
    row.holidayDays = m_month.HolidayDays;
    m_data.SaveMonth(row);
}

void AttendanceCalculation::ResetDay()
{
    m_day = AssayDay();
    // The shift fields are read anew for every day.
    m_shift.ClearShift();
}

// Chooses the rule for the day. A schedule entry "0" is a rest day, any other non-blank entry is a
// rotating shift number, and a blank or absent entry falls back to the fixed shift. Holidays and
// weekend codes are looked at in the fixed-shift evaluators alone, so a scheduled rotating shift
// counts as work on those days too.
void AttendanceCalculation::EvaluateDay()
{
    const QDate day = gAssayRunParams.CurDate;
    QString scheduled;
    const bool hasSchedule = m_data.ReadSchedule(day, &scheduled);
    if (hasSchedule && scheduled == QLatin1String("0")) {
        m_day.ShiftID = m_labels.rest;
        SaveRestDay();
        return;
    }
    if (hasSchedule && !scheduled.trimmed().isEmpty()) {
        m_day.ShiftID = scheduled;
        if (!m_data.ReadMoreShift(scheduled.trimmed().toLongLong(), &m_shift)) {
            SaveAbsentDay(); // the scheduled shift is missing: CardCi stays 0
            return;
        }
        // Two swipes make a period, so 2, 4, 6 and 8 swipes give 1 to 4 periods. With any other
        // count the method returns without storing a row or adding to the month.
        const int k = m_shift.CardType / 2;
        if (m_shift.CardType != 2 && m_shift.CardType != 4 && m_shift.CardType != 6 && m_shift.CardType != 8)
            return;
        // This check has to come before the evaluator: M turns an unreadable time into 0 without
        // notice, and the evaluators divide by the day's length.
        if (!ShiftReadable(k)) {
            NoteUnreadable(scheduled);
            SaveAbsentDay();
            return;
        }
        AssayMoreShiftDay(k);
        return;
    }
    m_day.ShiftID = m_labels.fixedShift;
    m_data.ReadFixedShift(&m_shift);
    if (m_shift.beginTime[1].isEmpty()) {
        SaveAbsentDay();
        return;
    }
    if (m_shift.CardType != 2 && m_shift.CardType != 4)
        return;
    if (!ShiftReadable(m_shift.CardType / 2)) {
        NoteUnreadable(m_labels.fixedShift);
        SaveAbsentDay();
        return;
    }
    if (m_shift.CardType == 2)
        AssayShiftDay2();
    else
        AssayShiftDay4();
}

// The periods are judged by their total, so 08:00 to 12:00 and 13:00 to 17:00 give 480 minutes and
// pass. A night shift written 22:00 to 06:00 gives -960 and fails; written 22:00 to 30:00 it gives
// 480.
bool AttendanceCalculation::ShiftReadable(int periods) const
{
    int length = 0;
    for (int p = 1; p <= periods; ++p) {
        const int b = TimeMinutes(m_shift.beginTime[p]), e = TimeMinutes(m_shift.endTime[p]);
        if (b < 0 || e < 0)
            return false;
        length += e - b;
    }
    return length > 0;
}

// The list is not emptied between employees, so one object gathers the labels of all its runs,
// each label once.
void AttendanceCalculation::NoteUnreadable(const QString &label)
{
    if (!m_unreadable.contains(label))
        m_unreadable << label;
}

// ---- Day writers ----

void AttendanceCalculation::SaveAbsentDay()
{
    // Adds to the month directly. Calling CloseDayTotals as well would count the day twice.
    m_month.fAbsent += 1;
    m_day.fAbsent = 1;
    SaveDayBySql();
}

void AttendanceCalculation::SaveRestDay()
{
    // After the day's reset this adds nothing; it keeps a negative absence out of the row.
    CloseDayTotals();
    SaveDayBySql();
}

// Absence drops below zero when leave covers more than was missed: a day fully swiped with half a
// day of leave ends at -0.5. It is set to 0 and adds nothing to the month. This must run once per
// day and before the row is stored, so that the row gets the corrected value.
void AttendanceCalculation::CloseDayTotals()
{
    if (m_day.fAbsent < 0)
        m_day.fAbsent = 0;
    else
        m_month.fAbsent += m_day.fAbsent;
    m_month.fOverTime += m_day.fOverTime;
}

void AttendanceCalculation::SaveDayBySql() { Store(false); }

void AttendanceCalculation::SaveDayByRecordset() { Store(true); }

// Writes the day in one of two number forms. The recordset form carries fixed decimals and the
// day's leave, so the evaluators use it after they have called LeaveOfPeriod; the other form
// writes zero leave.
void AttendanceCalculation::Store(bool recordsetForm)
{
    AssayDayRow row;
    row.empId = gAssayRunParams.RunEmpId;
    row.day = gAssayRunParams.CurDate;
    row.shiftId = m_day.ShiftID;
    row.cardCi = m_shift.CardType;
    for (int p = 1; p <= 4; ++p) {
        // Swipes are stored in pairs: period 1 fills places 0 and 1, period 4 fills places 6 and
        // 7.
        row.swipes[2 * (p - 1)] = m_day.cRin[p];
        row.swipes[2 * (p - 1) + 1] = m_day.cRout[p];
    }
    if (recordsetForm) {
        row.late = Two(m_day.fLate);
        row.leave = Two(m_day.fLeave);
        row.overTime = Two(m_day.fOverTime);
        // The row keeps one decimal of the absence, while CloseDayTotals has already added the
        // value to the month before this rounding. Summed rows can therefore differ from the
        // month's figure.
        row.absent = FixedNumberText(m_day.fAbsent, 1);
        for (int i = 1; i <= kStoredLeaveSlots; ++i)
            row.leaveDays[i - 1] = Two(m_day.LeaveDays[i]);
    } else {
        row.late = QString::number(m_day.fLate);
        row.leave = QString::number(m_day.fLeave);
        row.overTime = GeneralNumberText(m_day.fOverTime);
        row.absent = GeneralNumberText(m_day.fAbsent);
        // A day without leave lookup stores no leave, whatever an earlier run stored.
        for (QString &leave : row.leaveDays)
            leave = QStringLiteral("0");
    }
    m_data.SaveDay(row);
}

// ---- Lookups ----

QString AttendanceCalculation::SignText(const QDateTime &swipe, int *minutes) const
{
    // Minutes are counted from midnight of the evaluated day. A swipe at 01:30 the next day gives
    // 1530 and "25:30"; one at 23:50 the day before gives -10 but the text "23:50".
    const QDate day = gAssayRunParams.CurDate;
    const qint64 days = day.daysTo(swipe.date());
    const QTime t = swipe.time();
    const int clock = t.hour() * 60 + t.minute();
    *minutes = int(days * 1440) + clock;
    // A swipe of the day before keeps its clock time (and counts as minutes before midnight);
    // later days add 24 hours each.
    const int hours = days < 0 ? t.hour() : t.hour() + int(days) * 24;
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
}

// The window for a sign-in runs from the period's begin less the early margin to its end: 08:00
// with a margin of 60 opens at 07:00. Without a swipe the minutes are 0, which is also a valid
// midnight, so callers must test the text for emptiness.
QString AttendanceCalculation::GetFirstSignTime(const QString &begin, const QString &end, int ahead, int *minutes)
{
    const QDateTime midnight = gAssayRunParams.CurDate.startOfDay();
    const QDateTime found = m_data.TakeFirst(midnight.addSecs(qint64(M(begin) - ahead) * 60), midnight.addSecs(qint64(M(end)) * 60));
    *minutes = 0;
    return found.isValid() ? SignText(found, minutes) : QString();
}

// The mirror of the sign-in lookup: the window opens at the period's begin and closes at its end
// plus the late margin, and the last swipe counts.
QString AttendanceCalculation::GetLastSignTime(const QString &begin, const QString &end, int delay, int *minutes)
{
    const QDateTime midnight = gAssayRunParams.CurDate.startOfDay();
    const QDateTime found = m_data.TakeLast(midnight.addSecs(qint64(M(begin)) * 60), midnight.addSecs(qint64(M(end) + delay) * 60));
    *minutes = 0;
    return found.isValid() ? SignText(found, minutes) : QString();
}

// Cuts each leave to the given window and adds its hours to the slot of its type. Leave from 10:00
// to 15:00 against a period from 08:00 to 12:00 adds 2 hours. The method adds to what is there, so
// the caller must clear the array first.
void AttendanceCalculation::GetRegleaveHours(const QDateTime &begin, const QDateTime &end, double *hours)
{
    const auto wholeMinute = [](const QDateTime &t) { return t.addSecs(-t.time().second()).addMSecs(-t.time().msec()); };
    for (const AssayLeave &leave : m_data.ReadLeave(begin, end)) {
        const QDateTime from = wholeMinute(qMax(leave.begin, begin)), to = wholeMinute(qMin(leave.end, end));
        const qint64 overlap = from.secsTo(to) / 60;
        const int slot = m_data.LeaveSlot(leave.typeId);
        // Types outside slots 1 to 19 are dropped, so slot 20 stays 0.
        if (slot >= 1 && slot <= kStoredLeaveSlots)
            hours[slot] += double(overlap) / 60.0;
    }
}

// ---- Fixed shift ----

void AttendanceCalculation::LatenessRule(qint16 &late, bool capped)
{
    // Lateness equal to LateIgnore is still forgiven and set to 0, so the row does not show it.
    // Beyond it all the minutes count: 30 minutes with LateCalHrs 60 and cLateCalHrs 0.5 add 0.25
    // day. A LateCalHrs of 0 avoids the division, and the lateness then raises the month's count
    // without any absence.
    if (late > m_shift.LateIgnore) {
        if (m_shift.LateCalHrs != 0)
            m_day.fAbsent += double(late) / m_shift.LateCalHrs * m_shift.cLateCalHrs;
        if (capped && m_day.fAbsent > 1)
            m_day.fAbsent = 1;
        ++m_month.iLateCe;
    } else {
        late = 0;
    }
}

void AttendanceCalculation::EarlyLeaveRule(qint16 &early, bool rounded)
{
    // A negative value means the employee stayed past the end. From DeferMins on, the whole stay
    // becomes overtime, so 45 minutes add 0.8 hour. The value is then cleared, or it would lower
    // the day's early-leave minutes.
    if (early < 0) {
        if (-early >= m_shift.DeferMins)
            m_day.fOverTime += RoundOne(-early / 60.0);
        early = 0;
    } else if (early > m_shift.LeaveIgnore) {
        if (m_shift.LeaveCalHrs != 0) {
            m_day.fAbsent += double(early) / m_shift.LeaveCalHrs * m_shift.cLeaveCalHrs;
            if (rounded)
                m_day.fAbsent = RoundDecimals(m_day.fAbsent, 2, HalfRounding::ToEven);
        }
        // The cap applies to the day's whole absence so far, lateness included.
        if (m_day.fAbsent > 1)
            m_day.fAbsent = 1;
        ++m_month.iLeaveCe;
    } else {
        early = 0;
    }
}

// Both lookups run even if the first finds nothing, so a half-swiped period still shows its one
// swipe in the row. The minutes of a missing swipe are 0 and must not be evaluated.
bool AttendanceCalculation::PeriodSwipes(int p)
{
    m_day.cRin[p] = GetFirstSignTime(m_shift.beginTime[p], m_shift.endTime[p], m_shift.ahead[p], &m_inMinutes[p]);
    m_day.cRout[p] = GetLastSignTime(m_shift.beginTime[p], m_shift.endTime[p], m_shift.delay[p], &m_outMinutes[p]);
    return !m_day.cRin[p].isEmpty() && !m_day.cRout[p].isEmpty();
}

// The tolerances apply to each period by itself before the sums are made: with 5 minutes allowed,
// 4 late in each of two periods count as 0, not 8. Call it after PeriodSwipes has returned true
// for the same period.
void AttendanceCalculation::PeriodEvaluation(int p, bool roundedEarly, bool cappedLate)
{
    m_day.PeriodLate = qint16(m_inMinutes[p] - M(m_shift.beginTime[p]));
    LatenessRule(m_day.PeriodLate, cappedLate);
    m_day.fLate = qint16(m_day.fLate + m_day.PeriodLate);
    m_day.PeriodEarly = qint16(M(m_shift.endTime[p]) - m_outMinutes[p]);
    EarlyLeaveRule(m_day.PeriodEarly, roundedEarly);
    m_day.fLeave = qint16(m_day.fLeave + m_day.PeriodEarly);
}

// True means that the date has a holiday entry, even if neither half turns out to be free. On
// false the two outputs are left untouched, so callers set them beforehand.
bool AttendanceCalculation::HolidayHalves(bool *morning, bool *afternoon)
{
    QString from, to;
    if (!m_data.ReadHoliday(gAssayRunParams.CurDate, &from, &to))
        return false;
    // A text without its code makes no half a holiday.
    *morning = HalfDayCode(from) == QLatin1Char('1');
    *afternoon = HalfDayCode(to) == QLatin1Char('2');
    return true;
}

// The window is the period, but the divisor is the length of the whole day: 4 hours of leave in an
// 8-hour day make 0.5 day. m_periodBegin, m_periodEnd and m_periodHours must be set before the
// call. The month's leave is added here, not in CloseDayTotals, so one call per period and day is
// the limit.
void AttendanceCalculation::LeaveOfPeriod(int p, int lastSlot)
{
    double *hours = m_leaveHours[p];
    for (int i = 1; i <= kLeaveSlots; ++i)
        hours[i] = 0;
    GetRegleaveHours(m_periodBegin, m_periodEnd, hours);
    for (int i = 1; i <= lastSlot; ++i) {
        m_month.LeaveDays[i] += hours[i] / m_periodHours;
        m_day.LeaveDays[i] += hours[i] / m_periodHours;
    }
}

void AttendanceCalculation::AssayShiftDay2()
{
    const QDateTime midnight = gAssayRunParams.CurDate.startOfDay();
    const QString &b = m_shift.beginTime[1], &e = m_shift.endTime[1];
    m_periodHours = (M(e) - M(b)) / 60.0;
    m_periodBegin = midnight.addSecs(qint64(M(b)) * 60);
    m_periodEnd = midnight.addSecs(qint64(M(e)) * 60);
    bool morning = false, afternoon = false;
    // A holiday is tested before the weekend codes and so wins on a Saturday or Sunday. Each free
    // half adds 0.5 holiday; a half that is worked needs one swipe, the sign-in for the morning or
    // the sign-out for the afternoon, and costs 0.5 day when it is missing.
    if (HolidayHalves(&morning, &afternoon)) {
        if (morning) {
            m_day.cRin[1] = m_labels.holiday;
            m_month.HolidayDays += 0.5;
        } else {
            m_day.cRin[1] = GetFirstSignTime(b, e, m_shift.ahead[1], &m_inMinutes[1]);
            if (!m_day.cRin[1].isEmpty())
                m_day.fLate = qint16(m_inMinutes[1] - M(b));
            else
                m_day.fAbsent += 0.5;
            LatenessRule(m_day.fLate);
        }
        if (afternoon) {
            m_day.cRout[1] = m_labels.holiday;
            m_month.HolidayDays += 0.5;
        } else {
            m_day.cRout[1] = GetLastSignTime(b, e, m_shift.delay[1], &m_outMinutes[1]);
            if (!m_day.cRout[1].isEmpty())
                m_day.fLeave = qint16(M(e) - m_outMinutes[1]);
            else
                m_day.fAbsent += 0.5;
            EarlyLeaveRule(m_day.fLeave, false);
        }
        CloseDayTotals();
        SaveDayBySql();
        return;
    }
    const int weekday = m_shift.Weekday;
    if ((weekday == 6 && m_shift.iSatDay != 3) || (weekday == 7 && m_shift.iSunDay != 3)) {
        const int code = weekday == 6 ? m_shift.iSatDay : m_shift.iSunDay;
        // Code 1 asks for no swipe, code 2 for the sign-in alone, and any code besides 1, 2 and 3
        // makes the day a full absence.
        if (code == 1) {
            m_day.cRin[1] = m_day.cRout[1] = m_labels.rest;
        } else if (code == 2) {
            m_day.cRin[1] = GetFirstSignTime(b, e, m_shift.ahead[1], &m_inMinutes[1]);
            if (!m_day.cRin[1].isEmpty()) {
                m_day.fLate = qint16(m_inMinutes[1] - M(b));
                LatenessRule(m_day.fLate);
            } else {
                m_day.fLate = 0;
                m_day.fAbsent = 0.5;
                // A missing sign-in on a half day also counts as one lateness in the month, though
                // the day's late minutes stay 0.
                ++m_month.iLateCe;
            }
            m_day.cRout[1] = m_labels.rest;
        } else {
            m_day.fAbsent = 1;
        }
        CloseDayTotals();
        SaveDayBySql();
        return;
    }
    LeaveOfPeriod(1, kLeaveSlots);
    if (PeriodSwipes(1)) {
        m_day.fLate = qint16(m_inMinutes[1] - M(b));
        LatenessRule(m_day.fLate);
        m_day.fLeave = qint16(M(e) - m_outMinutes[1]);
        EarlyLeaveRule(m_day.fLeave, false);
    } else {
        m_day.fAbsent = 1;
    }
    // Leave is taken off after the absence has been set and capped: no swipes and 8 hours of leave
    // in an 8-hour day give 1 - 1 = 0. Lateness already counted stays counted.
    for (int i = 1; i <= kStoredLeaveSlots; ++i)
        m_day.fAbsent -= m_leaveHours[1][i] / m_periodHours;
    CloseDayTotals();
    SaveDayByRecordset();
}

void AttendanceCalculation::AssayShiftDay4()
{
    const QDateTime midnight = gAssayRunParams.CurDate.startOfDay();
    // Both periods together form the day, for instance 4 + 4 = 8 hours, while the window set below
    // covers the first period alone.
    m_periodHours = (M(m_shift.endTime[1]) - M(m_shift.beginTime[1])) / 60.0 + (M(m_shift.endTime[2]) - M(m_shift.beginTime[2])) / 60.0;
    m_periodBegin = midnight.addSecs(qint64(M(m_shift.beginTime[1])) * 60);
    m_periodEnd = midnight.addSecs(qint64(M(m_shift.endTime[1])) * 60);
    bool morning = false, afternoon = false;
    if (HolidayHalves(&morning, &afternoon)) {
        if (morning) {
            m_day.cRin[1] = m_day.cRout[1] = m_labels.holiday;
            m_month.HolidayDays += 0.5;
        } else {
            // Each worked half needs both of its swipes here; one missing swipe costs the full 0.5
            // day.
            if (PeriodSwipes(1)) {
                m_day.fLate = qint16(m_inMinutes[1] - M(m_shift.beginTime[1]));
                m_day.fLeave = qint16(M(m_shift.endTime[1]) - m_outMinutes[1]);
            } else {
                m_day.fAbsent += 0.5;
            }
            LatenessRule(m_day.fLate);
            EarlyLeaveRule(m_day.fLeave, false);
        }
        if (afternoon) {
            // The afternoon off is marked as rest, as the holiday's second half always was.
            m_day.cRin[2] = m_day.cRout[2] = m_labels.rest;
            m_month.HolidayDays += 0.5;
        } else if (PeriodSwipes(2)) {
            PeriodEvaluation(2, false, true);
        } else {
            m_day.fAbsent += 0.5;
        }
        CloseDayTotals();
        SaveDayBySql();
        return;
    }
    const int weekday = m_shift.Weekday;
    if ((weekday == 6 && m_shift.iSatDay != 3) || (weekday == 7 && m_shift.iSunDay != 3)) {
        const int code = weekday == 6 ? m_shift.iSatDay : m_shift.iSunDay;
        if (code == 1) {
            m_day.cRin[1] = m_day.cRout[1] = m_day.cRin[2] = m_day.cRout[2] = m_labels.rest;
        } else if (code == 2) {
            // On a half day the first period alone is evaluated. Unlike the two-swipe shift, a
            // missing swipe does not raise the month's lateness count.
            if (PeriodSwipes(1))
                PeriodEvaluation(1, true, true);
            else
                m_day.fAbsent = 0.5;
            m_day.cRin[2] = m_day.cRout[2] = m_labels.rest;
        } else {
            m_day.fAbsent = 1;
        }
        CloseDayTotals();
        SaveDayBySql();
        return;
    }
    LeaveOfPeriod(1, kLeaveSlots);
    if (PeriodSwipes(1))
        PeriodEvaluation(1, true, true);
    else
        m_day.fAbsent = 0.5;
    // The window moves to the second period only now, because the leave of the first was read with
    // the earlier one.
    m_periodBegin = midnight.addSecs(qint64(M(m_shift.beginTime[2])) * 60);
    m_periodEnd = midnight.addSecs(qint64(M(m_shift.endTime[2])) * 60);
    LeaveOfPeriod(2, kStoredLeaveSlots);
    // The second period's lateness is not capped at a day (its early leave or a missing swipe is).
    if (PeriodSwipes(2)) {
        PeriodEvaluation(2, false, false);
    } else {
        m_day.fAbsent += 0.5;
        if (m_day.fAbsent > 1)
            m_day.fAbsent = 1;
    }
    // The hours of each period were kept apart in m_leaveHours, so both are taken off here against
    // the whole day's length.
    for (int i = 1; i <= kStoredLeaveSlots; ++i)
        m_day.fAbsent -= (m_leaveHours[1][i] + m_leaveHours[2][i]) / m_periodHours;
    CloseDayTotals();
    SaveDayByRecordset();
}

// ---- Rotating shifts ----

void AttendanceCalculation::AssayMoreShiftDay(int k)
{
    const QDateTime midnight = gAssayRunParams.CurDate.startOfDay();
    // A missed period costs an equal share of the regular ones: with two "N" periods and one "Y"
    // it is 0.5 day. The day's length below does include overtime periods, so lateness is weighed
    // against a longer day.
    int regular = 0;
    for (int p = 1; p <= k; ++p)
        regular += m_shift.IsOverTime[p] == QLatin1String("N");
    const double share = regular > 0 ? 1.0 / regular : 0.0;
    m_periodHours = 0;
    for (int p = 1; p <= k; ++p)
        m_periodHours += (M(m_shift.endTime[p]) - M(m_shift.beginTime[p])) / 60.0;
    for (int p = 1; p <= k; ++p) {
        const QString &b = m_shift.beginTime[p], &e = m_shift.endTime[p];
        m_periodBegin = midnight.addSecs(qint64(M(b)) * 60);
        m_periodEnd = midnight.addSecs(qint64(M(e)) * 60);
        LeaveOfPeriod(p, p == 1 ? kLeaveSlots : kStoredLeaveSlots);
        // The lookups take their swipes whether or not the period needs them.
        PeriodSwipes(p);
        // A swipe that is not required is replaced by the shift time itself, which gives no
        // lateness or early leave and keeps the period from looking unswiped.
        if (m_shift.bSignIn[p] == 0) {
            m_day.cRin[p] = b;
            m_inMinutes[p] = M(b);
        }
        if (m_shift.bSignOut[p] == 0) {
            m_day.cRout[p] = e;
            m_outMinutes[p] = M(e);
        }
    }
    // A break's two swipes taken the wrong way round by two neighbouring periods are exchanged.
    for (int p = 1; p < k; ++p) {
        QString &out = m_day.cRout[p], &in = m_day.cRin[p + 1];
        if (!out.isEmpty() && !in.isEmpty() && in < out) {
            std::swap(out, in);
            std::swap(m_outMinutes[p], m_inMinutes[p + 1]);
        }
    }
    for (int p = 1; p <= k; ++p) {
        const bool regularPeriod = m_shift.IsOverTime[p] == QLatin1String("N");
        // An incomplete regular period costs its share; an incomplete overtime period costs
        // nothing and earns nothing.
        if (m_day.cRin[p].isEmpty() || m_day.cRout[p].isEmpty()) {
            if (regularPeriod)
                m_day.fAbsent += share;
            if (p >= 2 && m_day.fAbsent > 1)
                m_day.fAbsent = 1;
            continue;
        }
        if (regularPeriod) {
            const int late = m_inMinutes[p] - M(m_shift.beginTime[p]);
            if (late > m_shift.LateIgnore) {
                // Absence follows the real share of the day: 30 minutes late in an 8-hour day add
                // 0.0625. Lateness within LateIgnore is left out of the day's minutes and the
                // month's count.
                m_day.fAbsent += late / 60.0 / m_periodHours;
                if (p == 1 && m_day.fAbsent > 1)
                    m_day.fAbsent = 1;
                m_day.fLate = qint16(m_day.fLate + late);
                ++m_month.iLateCe;
            }
            const int early = M(m_shift.endTime[p]) - m_outMinutes[p];
            if (early >= 0) {
                if (early > m_shift.LeaveIgnore) {
                    m_day.fAbsent += early / 60.0 / m_periodHours;
                    if (m_day.fAbsent > 1)
                        m_day.fAbsent = 1;
                    m_day.fLeave = qint16(m_day.fLeave + early);
                    ++m_month.iLeaveCe;
                }
            } else {
                const int stay = -early;
                // DeferMins is the least stay that counts and OverTimeMins the most that is
                // credited: with 30 and 120, a stay of 150 minutes gives 2.0 hours. An
                // OverTimeMins of 0 credits nothing.
                if (stay >= m_shift.DeferMins)
                    m_day.fOverTime += stay < m_shift.OverTimeMins ? RoundOne(stay / 60.0) : RoundOne(m_shift.OverTimeMins / 60.0);
            }
        } else if (m_shift.IsOverTime[p] == QLatin1String("Y")) {
            // An overtime period earns the time between its two swipes, with no tolerance: 18:00
            // to 20:30 gives 2.5 hours. Where neither swipe is required, that is the full planned
            // length.
            m_day.fOverTime += RoundOne((m_outMinutes[p] - m_inMinutes[p]) / 60.0);
        }
    }
    // The loop stops at k because m_leaveHours is not cleared for the periods beyond it and may
    // still hold another day's hours.
    for (int i = 1; i <= kStoredLeaveSlots; ++i)
        for (int p = 1; p <= k; ++p)
            m_day.fAbsent -= m_leaveHours[p][i] / m_periodHours;
    // With a single period the absence is rounded before it reaches the month's total. A negative
    // value is left for CloseDayTotals to set to 0.
    if (k == 1 && m_day.fAbsent >= 0)
        m_day.fAbsent = FixedNumberText(m_day.fAbsent, 2).toDouble();
    CloseDayTotals();
    SaveDayByRecordset();
}
