// The attendance calculation: a table of days (fixed shift of one and two periods, rotating shifts
// of one to four periods, weekends, holidays and their halves, leave, night periods, overtime,
// rounding) whose stored texts are compared, on both engines and through both roads, which must
// store the same rows; the work list's rules; the mends (unreadable shifts, nothing carried over
// between employees, a failure rolling one employee back).
#include "AttendanceFixture.h"

#include "core/NumberText.h"
#include "core/TextRules.h"

#include <functional>
#include <memory>

using namespace AttendanceFixture;

namespace {
// One row of the table: the data to store, the days to calculate and the texts expected afterwards
// for employee E1.
struct Case {
    const char *name;
    // Runs inside results(), after the tables were emptied, so it can query ids that exist only
    // then, such as LeaveTypeId.
    std::function<void()> setup;
    QDate begin, end;
    QStringList expected; // "yyyy-MM-dd.column=text", "month.column=text", "noday.yyyy-MM-dd", "work=time|order|flag;..."
    // Stays last so that rows for March can leave it out.
    QString ym = QStringLiteral("2024-3");
};

// Wed is an ordinary working day; Sat and Sun fall under the weekend codes of HolidayWeek.
const QDate Wed(2024, 3, 6), Sat(2024, 3, 9), Sun(2024, 3, 10), Mon(2024, 3, 11);

// With no tolerance and a factor of 1, a minute late or early costs 1/60 of a day, which keeps the
// expected numbers easy to follow.
Fixed TwoPeriods()
{
    Fixed f;
    f.cardType = 4;
    f.b1 = QStringLiteral("08:00");
    f.e1 = QStringLiteral("12:00");
    f.b2 = QStringLiteral("13:00");
    f.e2 = QStringLiteral("17:00");
    // The windows reach 30 minutes around each period, so those of 12:00 and 13:00 meet at 12:30
    // without overlapping.
    f.ahead = f.delay = 30;
    f.lateIgnore = f.leaveIgnore = 0;
    f.cLate = f.cLeave = 1;
    return f;
}

// Returned by reference from one static list, so the index that results_data() stores means the
// same row in results().
const QList<Case> &Cases()
{
    static const QList<Case> cases = {
        {"fixed 2: worked day 08:12 17:40",
         [] {
             // 12 minutes late cost 12 / 60 * 0.5 = 0.1 day. Leaving 40 minutes after the end is
             // 0.667 hours, rounded to 0.7 and stored as 0.70.
             SetFixed(Fixed());
             Swipe("2024-03-06 08:12");
             Swipe("2024-03-06 17:40");
         },
         Wed, Wed,
         {"2024-03-06.shiftid={Tip1}", "2024-03-06.cardci=2", "2024-03-06.crin1=08:12", "2024-03-06.crout1=17:40",
          "2024-03-06.flate=12.00", "2024-03-06.fleave=0.00", "2024-03-06.fovertime=0.70", "2024-03-06.fabsent=0.1",
          "2024-03-06.fregtype1=0.00", "month.fabsent=0.10", "month.fovertime=0.70", "month.ilatece=1", "month.ileavece=0",
          "month.imonthday=31"}},
        {"fixed 4: worked day 08:10 12:00 13:00 16:30",
         [] {
             // 10 minutes late and 30 early make 40 / 60 = 0.667 day: 0.7 in the day row with one
             // decimal, 0.67 in the month row with two.
             SetFixed(TwoPeriods());
             for (const char *t : {"08:10", "12:00", "13:00", "16:30"})
                 Swipe(QStringLiteral("2024-03-06 ") + t);
         },
         Wed, Wed,
         {"2024-03-06.crin1=08:10", "2024-03-06.crout1=12:00", "2024-03-06.crin2=13:00", "2024-03-06.crout2=16:30",
          "2024-03-06.flate=10.00", "2024-03-06.fleave=30.00", "2024-03-06.fabsent=0.7", "month.fabsent=0.67", "month.ilatece=1",
          "month.ileavece=1"}},
        {"fixed 4: period 1 without sign-out, 45 late in period 2",
         [] {
             // The missing sign-out costs half a day and 45 minutes another 0.75. The sum 1.25 is
             // 1.3 in the day row, where a half rounds up, and 1.25 in the month, which therefore
             // adds unrounded values.
             SetFixed(TwoPeriods());
             for (const char *t : {"08:00", "13:45", "17:00"})
                 Swipe(QStringLiteral("2024-03-06 ") + t);
         },
         Wed, Wed, {"2024-03-06.crout1=", "2024-03-06.crin2=13:45", "2024-03-06.fabsent=1.3", "month.fabsent=1.25", "2024-03-06.flate=45.00"}},
        {"fixed 2: sign-in exactly at the tolerance counts nothing",
         [] {
             // The tolerance is 5 minutes, and 5 is not above it.
             SetFixed(Fixed());
             Swipe("2024-03-06 08:05");
             Swipe("2024-03-06 17:00");
         },
         Wed, Wed, {"2024-03-06.flate=0.00", "2024-03-06.fabsent=0.0", "month.ilatece=0"}},
        {"fixed 2: one minute more counts all the minutes",
         [] {
             // The tolerance is a threshold and is not subtracted: 6 minutes count as 6. They cost
             // 0.05 day, shown as 0.1 in the day row and 0.05 in the month.
             SetFixed(Fixed());
             Swipe("2024-03-06 08:06");
             Swipe("2024-03-06 17:00");
         },
         Wed, Wed, {"2024-03-06.flate=6.00", "2024-03-06.fabsent=0.1", "month.fabsent=0.05", "month.ilatece=1"}},
        {"fixed 2: overtime 45 minutes after the end gives 0.8",
         [] {
             // 45 minutes are 0.75 hours, rounded to one decimal before being stored with two;
             // 0.75 in the column would mean that step was lost.
             SetFixed(Fixed());
             Swipe("2024-03-06 08:00");
             Swipe("2024-03-06 17:45");
         },
         Wed, Wed, {"2024-03-06.fovertime=0.80", "2024-03-06.fleave=0.00"}},
        {"fixed 2: 30 minutes with DeferMins 31 earn nothing",
         [] {
             // The stay of 30 minutes is one short of DeferMins, so the whole of it is dropped.
             Fixed f;
             f.defer = 31;
             SetFixed(f);
             Swipe("2024-03-06 08:00");
             Swipe("2024-03-06 17:30");
         },
         Wed, Wed, {"2024-03-06.fovertime=0.00"}},
        {"fixed 2: sign-in without sign-out is a day of absence",
         [] {
             // The 20 minutes late are not charged on top of the full day, and the month counts no
             // lateness.
             SetFixed(Fixed());
             Swipe("2024-03-06 08:20");
         },
         Wed, Wed, {"2024-03-06.crin1=08:20", "2024-03-06.crout1=", "2024-03-06.fabsent=1.0", "month.ilatece=0", "month.fabsent=1.00"}},
        {"fixed 2: leave of half the day without swipes",
         [] {
             // 08:00 to 12:30 is 4.5 of the shift's 9 hours, so half the day is leave of type 2
             // and the other half stays absent.
             SetFixed(Fixed());
             AddLeaveTypes(3);
             Leave("2024-03-06 08:00", "2024-03-06 12:30", LeaveTypeId(2));
         },
         Wed, Wed, {"2024-03-06.fabsent=0.5", "2024-03-06.fregtype2=0.50", "2024-03-06.fregtype1=0.00", "month.fregtype2=0.50", "month.fabsent=0.50"}},
        {"fixed 4: leave of the whole day cancels the absence",
         [] {
             // The leave begins the evening before and ends the morning after; only the part
             // inside the day's periods counts, which gives exactly 1.00.
             SetFixed(TwoPeriods());
             AddLeaveTypes(1);
             Leave("2024-03-05 18:00", "2024-03-07 09:00", LeaveTypeId(1));
         },
         Wed, Wed, {"2024-03-06.fabsent=0.0", "2024-03-06.fregtype1=1.00", "month.fregtype1=1.00", "month.fabsent=0.00"}},
        {"leave of the third type by id lands in column 3",
         [] {
             // Ids with gaps show that the column follows the position among the types: id 8 is
             // third and goes to fRegType3.
             SetFixed(Fixed());
             for (int id : {3, 7, 8})
                 Exec(QStringLiteral("insert into RegleaveType(ID,cRegleaveType) values(?,?)"), {id, QStringLiteral("T%1").arg(id)});
             Leave("2024-03-06 08:00", "2024-03-06 17:00", 8);
         },
         Wed, Wed, {"2024-03-06.fregtype3=1.00", "2024-03-06.fabsent=0.0", "month.fregtype3=1.00"}},
        {"leave of the 19th type lands in the last stored column",
         [] {
             // 19 is the highest position with a leave column, since fRegType20 holds the holiday
             // days.
             SetFixed(Fixed());
             AddLeaveTypes(19);
             Leave("2024-03-06 08:00", "2024-03-06 17:00", LeaveTypeId(19));
         },
         Wed, Wed, {"2024-03-06.fregtype19=1.00", "2024-03-06.fregtype18=0.00", "2024-03-06.fabsent=0.0", "month.fregtype19=1.00",
                    "month.fabsent=0.00"}},
        {"leave of a type beyond the 19th counts nowhere",
         [] {
             SetFixed(Fixed());
             AddLeaveTypes(19);
             // The explicit high id sorts after the nineteen others, which makes this the
             // twentieth type. Its leave does not reduce the absence.
             Exec(QStringLiteral("insert into RegleaveType(ID,cRegleaveType) values(9999,'Twentieth')"));
             Leave("2024-03-06 08:00", "2024-03-06 17:00", 9999);
         },
         Wed, Wed, {"2024-03-06.fabsent=1.0", "2024-03-06.fregtype19=0.00", "month.fregtype19=0.00"}},
        {"leave touching the window only adds 0",
         [] {
             // The leave ends at the minute the shift begins, so the overlap is zero and the day
             // remains an ordinary worked one.
             SetFixed(Fixed());
             AddLeaveTypes(1);
             Leave("2024-03-06 06:00", "2024-03-06 08:00", LeaveTypeId(1));
             Swipe("2024-03-06 08:00");
             Swipe("2024-03-06 17:00");
         },
         Wed, Wed, {"2024-03-06.fregtype1=0.00", "2024-03-06.fabsent=0.0"}},
        {"weekend code 2: Saturday 10 minutes late, afternoon rest",
         [] {
             // 10 / 60 * 0.5 = 0.0833 day. A weekend day stores plain number texts, up to 15
             // digits and "10" instead of "10.00", while the month rounds to 0.08. Code 1 makes
             // Sunday a full rest day.
             SetFixed(Fixed());
             Exec(QStringLiteral("update HolidayWeek set iSatDay=2,iSunDay=1"));
             Swipe("2024-03-09 08:10");
             Swipe("2024-03-09 17:00");
         },
         Sat, Sun,
         {"2024-03-09.crin1=08:10", "2024-03-09.crout1={Rest}", "2024-03-09.flate=10", "2024-03-09.fabsent=0.0833333333333333",
          "2024-03-09.fregtype1=0", "2024-03-10.crin1={Rest}", "2024-03-10.crout1={Rest}", "2024-03-10.fabsent=0", "month.ilatece=1",
          "month.fabsent=0.08"}},
        {"weekend code 2 on two periods: a missing swipe is half a day, no lateness",
         [] {
             // Only the morning period is due. Its sign-out is missing, so the half day is lost
             // and the 20 minutes late are not charged as well.
             SetFixed(TwoPeriods());
             Exec(QStringLiteral("update HolidayWeek set iSatDay=2,iSunDay=3"));
             Swipe("2024-03-09 08:20");
         },
         Sat, Sat, {"2024-03-09.fabsent=0.5", "2024-03-09.crin2={Rest}", "2024-03-09.crout2={Rest}", "month.ilatece=0"}},
        {"no weekend row: every weekend day is absent",
         [] {
             // Removes the row AppFor() put in. With no weekend codes and no swipes, both days
             // take the absent form "1".
             SetFixed(Fixed());
             Exec(QStringLiteral("delete from HolidayWeek"));
         },
         Sat, Sun, {"2024-03-09.fabsent=1", "2024-03-10.fabsent=1", "month.fabsent=2.00"}},
        {"weekend code 3: a working day",
         [] {
             // Code 3 sends Saturday through the ordinary calculation, seen by the form 0.0 where
             // a rest day has 0.
             SetFixed(Fixed());
             Exec(QStringLiteral("update HolidayWeek set iSatDay=3,iSunDay=3"));
             Swipe("2024-03-09 08:00");
             Swipe("2024-03-09 17:00");
         },
         Sat, Sat, {"2024-03-09.crin1=08:00", "2024-03-09.fabsent=0.0", "2024-03-09.flate=0.00"}},
        {"holiday, both halves off: holiday days in fRegType20",
         [] {
             // 6 to 9 March are four holiday days. The 9th is a Saturday with rest code 1, yet it
             // is marked and counted as holiday, so the holiday goes before the weekend rule.
             SetFixed(Fixed());
             Exec(QStringLiteral("insert into Holiday(vName,dBeginDate,cFrom,dEndDate,cTo,vMemo) values('Spring',?,?,?,?,'')"),
                  {QDate(2024, 3, 6), QStringLiteral("Morning(1)"), QDate(2024, 3, 9), QStringLiteral("Afternoon(2)")});
         },
         Wed, Sat,
         {"2024-03-06.crin1={Holiday}", "2024-03-06.crout1={Holiday}", "2024-03-06.fabsent=0", "2024-03-06.flate=0",
          "2024-03-06.fovertime=0", "2024-03-09.crin1={Holiday}", "month.fregtype20=4", "month.fabsent=0.00"}},
        {"holiday from an afternoon: the mornings are worked",
         [] {
             // The code in brackets tells the halves apart, 1 morning and 2 afternoon. Only the
             // sign-in is needed for the working morning, and the month gets half a holiday day.
             SetFixed(Fixed());
             Exec(QStringLiteral("insert into Holiday(vName,dBeginDate,cFrom,dEndDate,cTo,vMemo) values('Half',?,?,?,?,'')"),
                  {Wed, QStringLiteral("Afternoon(2)"), Wed, QStringLiteral("Afternoon(2)")});
             Swipe("2024-03-06 08:00");
         },
         Wed, Wed, {"2024-03-06.crin1=08:00", "2024-03-06.crout1={Holiday}", "2024-03-06.fabsent=0", "month.fregtype20=0.5"}},
        {"holiday on two periods, afternoon off: marked as rest",
         [] {
             // The free afternoon covers the whole second period. No swipe falls in the morning,
             // which leaves half a day of absence beside half a day of holiday.
             SetFixed(TwoPeriods());
             Exec(QStringLiteral("insert into Holiday(vName,dBeginDate,cFrom,dEndDate,cTo,vMemo) values('Half',?,?,?,?,'')"),
                  {Wed, QStringLiteral("Afternoon(2)"), Wed, QStringLiteral("Afternoon(2)")});
         },
         Wed, Wed, {"2024-03-06.crin2={Rest}", "2024-03-06.crout2={Rest}", "2024-03-06.fabsent=0.5", "month.fregtype20=0.5"}},
        {"holiday text without its code is no half, never an error",
         [] {
             // Neither 'X' nor the empty text carries a half's code, so no holiday time is counted
             // and both swipes are kept.
             SetFixed(Fixed());
             Exec(QStringLiteral("insert into Holiday(vName,dBeginDate,cFrom,dEndDate,cTo,vMemo) values('Odd',?,'X',?,'','')"), {Wed, Wed});
             Swipe("2024-03-06 08:00");
             Swipe("2024-03-06 17:00");
         },
         Wed, Wed, {"2024-03-06.crin1=08:00", "2024-03-06.crout1=17:00", "2024-03-06.fabsent=0", "month.fregtype20=0"}},
        {"rotating 4: break swipes put right",
         [] {
             // The windows of 60 minutes overlap between 12:00 and 13:00, and both break swipes
             // lie there; the earlier must become the sign-out and the later the sign-in. 17:05 is
             // below DeferMins and earns nothing.
             AddMoreShift(5, {{"08:00", "12:00"}, {"13:00", "17:00"}});
             Schedule("E1", Wed, 5);
             for (const char *t : {"07:55", "12:02", "12:58", "17:05"})
                 Swipe(QStringLiteral("2024-03-06 ") + t);
         },
         Wed, Wed,
         {"2024-03-06.shiftid=5", "2024-03-06.cardci=4", "2024-03-06.crin1=07:55", "2024-03-06.crout1=12:02", "2024-03-06.crin2=12:58",
          "2024-03-06.crout2=17:05", "2024-03-06.flate=0.00", "2024-03-06.fleave=0.00", "2024-03-06.fovertime=0.00",
          "2024-03-06.fabsent=0.0"}},
        {"rotating 2: 08:20 gives 0.04 to the month, 0.0 stored",
         [] {
             // A rotating shift charges lateness against its own length: 20 of 540 minutes are
             // 0.037 day, 0.04 in the month and 0.0 in the day row.
             AddMoreShift(6, {{"08:00", "17:00"}});
             Schedule("E1", Wed, 6);
             Swipe("2024-03-06 08:20");
             Swipe("2024-03-06 17:00");
         },
         Wed, Wed, {"2024-03-06.flate=20.00", "2024-03-06.fabsent=0.0", "month.fabsent=0.04", "month.ilatece=1"}},
        {"rotating 2: night period, sign-out next morning",
         [] {
             // 30:00 is 06:00 of the next day, and the sign-out keeps that count as 30:10. Its 10
             // minutes reach the DeferMins of 10 and give 0.17 hours, stored as 0.20.
             AddMoreShift(7, {{"22:00", "30:00"}}, 5, 0, 30, 10);
             Schedule("E1", Wed, 7);
             Swipe("2024-03-06 21:50");
             Swipe("2024-03-07 06:10");
         },
         Wed, Wed, {"2024-03-06.crin1=21:50", "2024-03-06.crout1=30:10", "2024-03-06.fovertime=0.20", "2024-03-06.fabsent=0.0"}},
        {"rotating 2: a swipe of the day before counts before midnight",
         [] {
             // The window opens 30 minutes before 00:20, at 23:50 of the day before, so 23:55 is
             // an early sign-in and must not be read as a late one.
             AddMoreShift(8, {{"00:20", "08:00"}}, 5, 0, 30);
             Schedule("E1", Wed, 8);
             Swipe("2024-03-05 23:55");
             Swipe("2024-03-06 08:00");
         },
         Wed, Wed, {"2024-03-06.crin1=23:55", "2024-03-06.flate=0.00", "2024-03-06.fabsent=0.0"}},
        {"rotating 2: overtime period earns its swipes' span",
         [] {
             // In an overtime period the time between the swipes counts: 18:03 to 20:10 is 127
             // minutes, 2.12 hours, stored as 2.10.
             AddMoreShift(9, {{"18:00", "20:00", "Y"}});
             Schedule("E1", Wed, 9);
             Swipe("2024-03-06 18:03");
             Swipe("2024-03-06 20:10");
         },
         Wed, Wed, {"2024-03-06.fovertime=2.10", "2024-03-06.fabsent=0.0"}},
        {"rotating 4: overtime capped, no sign-in needed, lower-case kind",
         [] {
             // Period 1 requires no sign-in, so its begin 08:00 is stored and the 08:30 swipe
             // makes no lateness. 20:20 lies beyond the 60 minutes after 17:00.
             AddMoreShift(10, {{"08:00", "12:00", "N", 0, 1}, {"13:00", "17:00", "n"}}, 5, 0, 60, 30, 120);
             Schedule("E1", Wed, 10);
             Swipe("2024-03-06 08:30");
             Swipe("2024-03-06 12:00");
             Swipe("2024-03-06 20:20");
         },
         Wed, Wed, {"2024-03-06.crin1=08:00", "2024-03-06.fovertime=0.00", "2024-03-06.fabsent=0.0", "month.ilatece=0"}},
        {"rotating 2: overtime after the end capped at OverTimeMins",
         [] {
             // The window of 240 minutes reaches 21:00 and takes in 20:20. That is 200 minutes of
             // overtime, cut to the OverTimeMins of 120, so 2.00 hours.
             AddMoreShift(15, {{"08:00", "17:00"}}, 5, 0, 240, 30, 120);
             Schedule("E1", Wed, 15);
             Swipe("2024-03-06 08:00");
             Swipe("2024-03-06 20:20");
         },
         Wed, Wed, {"2024-03-06.fovertime=2.00", "2024-03-06.fleave=0.00"}},
        {"rotating 6: a missing swipe costs a third",
         [] {
             // The last sign-out is missing; one of three periods is lost, 0.33 in the month and
             // 0.3 in the day row.
             AddMoreShift(11, {{"06:00", "08:00"}, {"09:00", "12:00"}, {"13:00", "16:00"}});
             Schedule("E1", Wed, 11);
             for (const char *t : {"05:58", "08:01", "09:00", "12:00", "13:00"})
                 Swipe(QStringLiteral("2024-03-06 ") + t);
         },
         Wed, Wed, {"2024-03-06.cardci=6", "2024-03-06.crout3=", "2024-03-06.fabsent=0.3", "month.fabsent=0.33"}},
        {"rotating 8: four periods, lateness of a later period",
         [] {
             // 30 minutes late out of 480 scheduled are 0.0625 day. The overtime period runs from
             // 15:00 to 16:30 and earns 1.50 hours; leaving it before 17:00 costs nothing.
             AddMoreShift(12, {{"06:00", "08:00"}, {"09:00", "11:00"}, {"12:00", "14:00"}, {"15:00", "17:00", "Y"}});
             Schedule("E1", Wed, 12);
             for (const char *t : {"06:00", "08:00", "09:30", "11:00", "12:00", "14:00", "15:00", "16:30"})
                 Swipe(QStringLiteral("2024-03-06 ") + t);
         },
         Wed, Wed, {"2024-03-06.cardci=8", "2024-03-06.flate=30.00", "2024-03-06.fovertime=1.50", "2024-03-06.fabsent=0.1", "month.fabsent=0.06"}},
        {"schedule rest day, missing shift, CardType 3",
         [] {
             // The fixed shift is there to show that a scheduled day does not fall back to it:
             // shift 0 is rest despite the swipe, the unknown shift 99 is a day of absence, and
             // CardType 3 stores no day row and adds nothing to the month.
             SetFixed(Fixed());
             AddMoreShift(13, {{"08:00", "17:00"}}, 5, 0, 60, 30, 360, 3);
             Schedule("E1", QDate(2024, 3, 5), 0);
             Schedule("E1", Wed, 99);
             Schedule("E1", QDate(2024, 3, 7), 13);
             Swipe("2024-03-05 08:00");
         },
         QDate(2024, 3, 5), QDate(2024, 3, 7),
         {"2024-03-05.shiftid={Rest}", "2024-03-05.cardci=0", "2024-03-05.fabsent=0", "2024-03-05.crin1=", "2024-03-06.shiftid=99",
          "2024-03-06.cardci=0", "2024-03-06.fabsent=1", "noday.2024-03-07", "month.fabsent=1.00"}},
        {"fixed shift without a row: the absent row",
         [] { Exec(QStringLiteral("delete from shifts")); }, Wed, Wed,
         {"2024-03-06.shiftid={Tip1}", "2024-03-06.fabsent=1", "2024-03-06.cardci=0", "month.fabsent=1.00"}},
        {"a zero-length shift stored directly: absent, no nan",
         [] {
             // Dividing by a shift length of zero would give nan. Shift 14 ends before it begins,
             // since next morning has to be written as 30:00. Each day becomes one of absence,
             // 2.00 in the month.
             Fixed f;
             f.e1 = f.b1;
             SetFixed(f);
             Swipe("2024-03-06 08:00");
             AddMoreShift(14, {{"22:00", "06:00"}});
             Schedule("E1", QDate(2024, 3, 7), 14);
         },
         Wed, QDate(2024, 3, 7),
         {"2024-03-06.shiftid={Tip1}", "2024-03-06.fabsent=1", "2024-03-07.shiftid=14", "2024-03-07.fabsent=1", "month.fabsent=2.00"}},
        {"month text of February 2024 has 29 days; a run past the month keeps one row",
         [] { SetFixed(Fixed()); }, QDate(2024, 2, 28), QDate(2024, 3, 1), {"month.imonthday=29", "month.fabsent=3.00"}, QStringLiteral("2024-2")},
        {"work list: doors, repeats, sign cards, ordinals and its bounds",
         [] {
             // Reader 2 of M1-2 is no attendance reader, but its door has one, so that swipe is
             // listed with flag 1. Door M2-1 has none and its swipe is left out.
             SetFixed(Fixed());
             Swipe("2024-03-05 12:00", "E1", "M1-1", 2);
             Swipe("2024-03-06 08:00", "E1", "M1-2", 2);
             Swipe("2024-03-06 09:00", "E1", "M2-1", 1);
             Swipe("2024-03-06 10:00:00");
             // Same time as the swipe before it: the list keeps one entry, with the swipe's flag
             // 0. The card at 11:00 stands alone and has flag 1. The ordinals restart each day.
             SignCard("2024-03-06 10:00");
             SignCard("2024-03-06 11:00");
             // For a run of 6 March the list reaches from the start of the 5th to midnight
             // beginning the 8th, that second included. The next two swipes lie just outside
             // either end.
             Swipe("2024-03-08 00:00:00");
             Swipe("2024-03-08 00:00:01");
             Swipe("2024-03-04 23:59:59");
         },
         Wed, Wed, {"work=2024-03-05 12:00:00|1|0;2024-03-06 08:00:00|1|1;2024-03-06 10:00:00|2|0;2024-03-06 11:00:00|3|1;2024-03-08 00:00:00|1|0"}},
    };
    return cases;
}

// The stored words depend on the language texts, so the table holds placeholders that are replaced
// when a row is compared.
QString Expand(QString text)
{
    text.replace(QStringLiteral("{Rest}"), Lang("mdlAassay", "Rest"));
    text.replace(QStringLiteral("{Tip1}"), Lang("mdlAassay", "Tip1"));
    text.replace(QStringLiteral("{Holiday}"), Lang("mdlAassay", "Holiday"));
    return text;
}
} // namespace

// The table test shares one database per engine through AppFor(); the three scenario tests below
// it do not, and fill in their own data.
class TestAttendanceCalc : public QObject {
    Q_OBJECT
private slots:
    void numberForms_data();
    void numberForms();
    void results_data();
    void results();
    // Qt Test calls this after the last test function, wherever it stands in the list.
    void cleanupTestCase() { m_app.reset(); }
    void nothingCarriedOver_data() { TestApp::AddEngineRows(); }
    void nothingCarriedOver();
    void roadsAgree_data() { TestApp::AddEngineRows(); }
    void roadsAgree();
    void failureRollsBackOneEmployee_data() { TestApp::AddEngineRows(); }
    void failureRollsBackOneEmployee();

private:
    // One database per engine for the table's rows; each row starts from empty tables.
    TestApp &AppFor(int engine);
    std::unique_ptr<TestApp> m_app;
    // -1 stands for no engine yet.
    int m_engine = -1;
};

// The four forms behind the stored texts: general with 15 digits, two decimals, one decimal with
// halves away from zero, and one decimal with halves to even.
void TestAttendanceCalc::numberForms_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("general");
    QTest::addColumn<QString>("two");
    QTest::addColumn<QString>("one");
    QTest::addColumn<double>("oneEven");
    // The row that separates the two roundings: 0.25 is exactly half way, so it goes to 0.3 away
    // from zero and to 0.2 by the even digit.
    QTest::newRow("quarter") << 0.25 << "0.25" << "0.25" << "0.3" << 0.2;
    QTest::newRow("three quarters of an hour") << 0.75 << "0.75" << "0.75" << "0.8" << 0.8;
    QTest::newRow("two thirds") << 2.0 / 3 << "0.666666666666667" << "0.67" << "0.7" << 0.7;
    QTest::newRow("whole") << 1.0 << "1" << "1.00" << "1.0" << 1.0;
    QTest::newRow("one and a quarter") << 1.25 << "1.25" << "1.25" << "1.3" << 1.2;
    // The double nearest to 0.15 lies slightly below it, so rounding the binary value would give
    // 0.1; the decimal reading is expected to win.
    QTest::newRow("binary 0.15 is 0.15") << 0.15 << "0.15" << "0.15" << "0.2" << 0.2;
    QTest::newRow("zero") << 0.0 << "0" << "0.00" << "0.0" << 0.0;
    QTest::newRow("12 minutes") << 12.0 << "12" << "12.00" << "12.0" << 12.0;
    // Away from zero also holds below zero, giving -0.1, while the even rule takes -0.05 to 0.
    QTest::newRow("negative") << -0.05 << "-0.05" << "-0.05" << "-0.1" << 0.0;
}

void TestAttendanceCalc::numberForms()
{
    QFETCH(double, value);
    QFETCH(QString, general);
    QFETCH(QString, two);
    QFETCH(QString, one);
    QFETCH(double, oneEven);
    QCOMPARE(GeneralNumberText(value), general);
    QCOMPARE(FixedNumberText(value, 2), two);
    QCOMPARE(FixedNumberText(value, 1), one);
    // QCOMPARE compares doubles with a relative tolerance, so the last bits may differ, but an
    // expected zero has to be met exactly.
    QCOMPARE(RoundDecimals(value, 1, HalfRounding::ToEven), oneEven);
}

// Hands out the engine's shared database with the input and result tables emptied. Employees,
// departments and readers stay, so a test row must not change them.
TestApp &TestAttendanceCalc::AppFor(int engine)
{
    if (!m_app || m_engine != engine) {
        // The old one has to go first: assigning directly would build the new TestApp while the
        // old one still existed.
        m_app.reset();
        m_app = std::make_unique<TestApp>(TestApp::Engine(engine));
        m_engine = engine;
        // Once per database is enough, since the tables it fills are not in the list emptied
        // below.
        AddPeopleAndDoors();
    }
    for (const char *table : {"WorkReportDay", "WorkReportMonth", "timerecords", "MJ_MacRecord", "SignCard", "Regleave", "RegleaveType",
                              "MoreShift", "MoreShiftSchcme", "Holiday", "shifts", "HolidayWeek"})
        ExecuteSql(QStringLiteral("delete from ") + QString::fromLatin1(table));
    // Rest on both weekend days is the starting point. The cases change it with an update, which
    // would do nothing without this row.
    ExecuteSql(QStringLiteral("insert into HolidayWeek(iSatDay,iSunDay) values(1,1)"));
    return *m_app;
}

// The engine is the outer loop, so AppFor() builds each database once; mixing the engines would
// rebuild it at every change.
void TestAttendanceCalc::results_data()
{
    QTest::addColumn<int>("engine");
    // Only the index goes into the data table; the case itself, with its function, stays in
    // Cases().
    QTest::addColumn<int>("index");
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
        for (int i = 0; i < Cases().size(); ++i)
            QTest::addRow("%s: %s", engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres", Cases()[i].name) << engine << i;
}

void TestAttendanceCalc::results()
{
    QFETCH(int, engine);
    QFETCH(int, index);
    // Has to come before AppFor(), which would otherwise try to open a database on a server that
    // is not running.
    if (engine == int(TestApp::Engine::PostgreSQL) && !TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp &app = AppFor(engine);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // The index stays valid because Cases() returns the same static list that results_data()
    // counted.
    const Case &c = Cases()[index];
    c.setup();
    // The per-row road first, then the run's road over the same data: the same rows.
    QVERIFY(Calculate(false, c.ym, {QStringLiteral("E1")}, c.begin, c.end));
    const QStringList byRow = Results();
    // Without this the comparison below could pass on rows the first road left behind.
    ClearResults();
    QVERIFY(Calculate(true, c.ym, {QStringLiteral("E1")}, c.begin, c.end));
    QCOMPARE(Results(), byRow);
    // The stored rows are now those of the run road, and the list comparison above already showed
    // them equal to the other road's.
    for (const QString &raw : c.expected) {
        const QString e = Expand(raw);
        // Compared as one joined text, so the number and order of entries count too. It has no
        // dot, so it must be taken out before the split further down.
        if (e.startsWith(QLatin1String("work="))) {
            QStringList rows;
            for (const QString &r : Rows(QStringLiteral("select sign_time,iDayOrder,flag from timerecords where emp_id='E1' order by sign_time")))
                rows << r;
            QCOMPARE(rows.join(';'), e.mid(5));
            continue;
        }
        // The day must have no row at all, which is different from a row of zeros.
        if (e.startsWith(QLatin1String("noday."))) {
            QVERIFY2(DayRow(QStringLiteral("E1"), TextToDate(e.mid(6))).isEmpty(), qPrintable(e));
            continue;
        }
        // Splits at the first dot and the first equals sign, so the value may hold dots. In
        // "2024-03-06.fabsent=0.1" they are at 10 and 18: the column is the 7 characters from 11,
        // the value starts at 19.
        const int dot = e.indexOf('.'), eq = e.indexOf('=');
        const QString where = e.left(dot), column = e.mid(dot + 1, eq - dot - 1), value = e.mid(eq + 1);
        const QMap<QString, QString> row = where == QLatin1String("month") ? MonthRow(QStringLiteral("E1"), c.ym) : DayRow(QStringLiteral("E1"), TextToDate(where));
        QVERIFY2(!row.isEmpty(), qPrintable(QStringLiteral("no row for ") + e));
        // QMap::value gives an empty text for an unknown key, so a misspelt column would satisfy
        // an expectation such as "crout1=".
        QVERIFY2(row.contains(column), qPrintable(QStringLiteral("no column ") + column));
        // Compared as a number, so that 4 and 4.00 are the same here; the other columns must match
        // letter for letter.
        if (column == QLatin1String("fregtype20"))
            QCOMPARE(row.value(column).toDouble(), value.toDouble());
        else
            QCOMPARE(row.value(column), value);
    }
    // Looks at all columns of the day rows, including those the case does not name.
    for (const QString &r : Rows(QStringLiteral("select * from WorkReportDay")))
        QVERIFY2(!r.contains(QLatin1String("nan"), Qt::CaseInsensitive), qPrintable(r));
}

// A result depends only on the database: an employee alone, after another employee, after a run
// of another month and in either order stores the same rows; a day turned holiday loses the leave
// an earlier run stored.
void TestAttendanceCalc::nothingCarriedOver()
{
    TESTAPP_FOR_ENGINE(app);
    AddPeopleAndDoors();
    AddLeaveTypes(2);
    SetFixed(Fixed());
    // A night shift without tolerance, as different as possible from E1's fixed shift, so that a
    // value left over from E2 would show in E1's rows.
    AddMoreShift(5, {{"22:00", "30:00"}}, 0, 0, 60, 30, 120);
    for (int d = 4; d <= 8; ++d)
        Schedule(QStringLiteral("E2"), QDate(2024, 3, d), 5);
    Swipe("2024-03-06 08:00");
    Swipe("2024-03-06 18:00");
    Swipe("2024-03-06 21:58", QStringLiteral("E2"));
    Swipe("2024-03-07 06:40", QStringLiteral("E2"));
    // Leave of the second type for E1 on the 7th, a day without swipes for him; it is what the
    // holiday must remove later.
    Leave("2024-03-07 08:00", "2024-03-07 17:00", LeaveTypeId(2));
    const QDate begin(2024, 3, 4), end(2024, 3, 8);
    // The reference: E1 calculated alone on empty result tables.
    QVERIFY(Calculate(true, "2024-3", {QStringLiteral("E1")}, begin, end));
    const QStringList alone = Results();
    ClearResults();
    // A run of another month and employee comes first, then E2 ahead of E1 in the same run, the
    // order in which leftovers could reach E1.
    QVERIFY(Calculate(true, "2024-2", {QStringLiteral("E2")}, QDate(2024, 2, 26), QDate(2024, 2, 29)));
    QVERIFY(Calculate(true, "2024-3", {QStringLiteral("E2"), QStringLiteral("E1")}, begin, end));
    // E2's rows of both runs are removed, so what remains must equal the reference exactly.
    Exec(QStringLiteral("delete from WorkReportDay where vEmp_id='E2'"));
    Exec(QStringLiteral("delete from WorkReportMonth where vEmp_id='E2'"));
    Exec(QStringLiteral("delete from timerecords where emp_id='E2'"));
    QCOMPARE(Results(), alone);
    // Makes sure the leave was stored, or the check for "0" further down would prove little.
    QCOMPARE(DayRow("E1", QDate(2024, 3, 7)).value("fregtype2"), QStringLiteral("1.00"));
    // The same day turned holiday: its leave goes with the second run.
    Exec(QStringLiteral("insert into Holiday(vName,dBeginDate,cFrom,dEndDate,cTo,vMemo) values('H',?,'Morning(1)',?,'Afternoon(2)','')"),
         {QDate(2024, 3, 7), QDate(2024, 3, 7)});
    // The results are not cleared first: the second run has to overwrite the stored 1.00. It uses
    // the other road, so rows written by one are replaced by the other.
    QVERIFY(Calculate(false, "2024-3", {QStringLiteral("E1")}, begin, end));
    QCOMPARE(DayRow("E1", QDate(2024, 3, 7)).value("fregtype2"), QStringLiteral("0"));
    QCOMPARE(DayRow("E1", QDate(2024, 3, 7)).value("crin1"), Lang("mdlAassay", "Holiday"));
}

namespace {
// Twelve employees over February and March: fixed and rotating shifts of every kind, night and
// overtime periods, rest days and a missing shift, holidays and halves, leave over days, sign cards,
// doors with two, one and no attendance readers, swipes before the begin and after the end.
void AddAgreementFixture()
{
    AddPeopleAndDoors();
    QStringList ids;
    // Ids are padded to two digits, E04 to E12, beside the E1 to E3 already added; the cards run
    // from 504 to 512.
    for (int i = 4; i <= 12; ++i)
        Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,bWorkAttend) values(?,?,'Works',?,1)"),
             {QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("N%1").arg(i), QString::number(500 + i)});
    AddLeaveTypes(3);
    // Ids 1 to 6 are the ones the schedule formula below picks, so adding or renumbering a shift
    // means changing that formula too.
    AddMoreShift(1, {{"08:00", "17:00"}});
    AddMoreShift(2, {{"08:00", "12:00"}, {"13:00", "17:00"}}, 5, 5, 45, 20, 90);
    // The second period needs no sign-in and the third is overtime; shift 4 has the opposite case,
    // a period without sign-out.
    AddMoreShift(3, {{"06:00", "10:00"}, {"10:30", "14:00", "N", 0, 1}, {"18:00", "20:00", "Y"}});
    AddMoreShift(4, {{"07:00", "09:00"}, {"09:30", "11:30", "N", 1, 0}, {"12:30", "15:00"}, {"15:30", "18:00", "Y"}}, 0, 0, 30, 15, 60);
    // One shift ends on the next day, and the following one opens its window on the day before, so
    // both look across midnight.
    AddMoreShift(5, {{"22:00", "30:00"}}, 10, 10, 90, 30, 240);
    AddMoreShift(6, {{"00:20", "08:00"}}, 5, 0, 40);
    Exec(QStringLiteral("insert into Holiday(vName,dBeginDate,cFrom,dEndDate,cTo,vMemo) values('Full',?,'Morning(1)',?,'Afternoon(2)','')"),
         {QDate(2024, 3, 8), QDate(2024, 3, 8)});
    // Runs from one afternoon to the next day's afternoon: the first day is half a holiday and the
    // second a whole one.
    Exec(QStringLiteral("insert into Holiday(vName,dBeginDate,cFrom,dEndDate,cTo,vMemo) values('Half',?,'Afternoon(2)',?,'Afternoon(2)','')"),
         {QDate(2024, 2, 14), QDate(2024, 2, 15)});
    Exec(QStringLiteral("insert into Holiday(vName,dBeginDate,cFrom,dEndDate,cTo,vMemo) values('Odd',?,'X',?,'','')"),
         {QDate(2024, 3, 20), QDate(2024, 3, 20)});
    const QStringList people{"E1", "E2", "E3", "E04", "E05", "E06", "E07", "E08", "E09", "E10", "E11", "E12"};
    // A fixed seed gives the same swipes on both engines and in every run, so a failure can be
    // repeated.
    quint32 seed = 12345;
    const auto next = [&seed](int range) {
        // Unsigned overflow wraps by definition. The upper bits are used because the low bits of
        // such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % quint32(range));
    };
    // M1-1 stands twice, so about half the swipes fall on the door with two attendance readers and
    // a quarter on the door with none.
    const QString doors[] = {"M1-1", "M1-1", "M1-2", "M2-1"};
    for (int e = 0; e < people.size(); ++e) {
        const QString id = people[e];
        // Starts two days before the calculated range and ends two after it, so the work list has
        // swipes beyond both bounds to leave out.
        for (QDate d(2024, 1, 30); d <= QDate(2024, 4, 2); d = d.addDays(1)) {
            // Rotating shifts for E05 to E10, cycling, with rest days and a missing shift.
            if (e >= 4 && e <= 9 && d >= QDate(2024, 2, 1) && d <= QDate(2024, 3, 31)) {
                // 7 gives a rest day, 8 the unknown shift 77, and 0 to 6 the shifts 1 to 6 and 1
                // again. For E05 on 1 February: (32 + 4) % 9 = 0, shift 1.
                const int pick = (d.dayOfYear() + e) % 9;
                const int shift = pick == 7 ? 0 : pick == 8 ? 77 : 1 + pick % 6;
                if ((d.day() + e) % 13 != 0) // some days without a row: the fixed shift
                    Schedule(id, d, shift);
            }
            // Minutes after midnight, near the begin and end times of the shifts: 07:50, 12:00,
            // 13:00, 17:05, 22:00 and 06:10.
            for (int base : {7 * 60 + 50, 12 * 60, 13 * 60, 17 * 60 + 5, 22 * 60, 6 * 60 + 10}) {
                // About three in ten swipes are dropped, which produces the days with missing
                // swipes.
                if (next(10) < 3)
                    continue;
                // Shifts the base by -40 to +40 minutes, enough to fall inside and outside
                // tolerances and windows. The seconds become 0, 20 or 40.
                const int minute = base + next(81) - 40;
                const QDateTime at = d.startOfDay().addSecs(qint64(minute) * 60 + next(3) * 20);
                const QString door = doors[next(4)];
                // Only E3 gets sign cards. The second draw happens for him alone; adding, removing
                // or moving a draw changes all the data that follows.
                if (e == 2 && next(4) == 0)
                    SignCard(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), id);
                else
                    Swipe(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), id, door, 1 + next(2));
            }
        }
    }
    Leave("2024-02-20 08:00", "2024-02-22 17:00", LeaveTypeId(1), "E2");
    Leave("2024-03-05 13:00", "2024-03-05 17:00", LeaveTypeId(3), "E06");
    // From Saturday to Monday noon, across the weekend. The two entries of the 12th overlap from
    // 09:00 to 09:30 with different types.
    Leave("2024-03-09 00:00", "2024-03-11 12:00", LeaveTypeId(2), "E11");
    Leave("2024-03-12 07:00", "2024-03-12 09:30", LeaveTypeId(2), "E11");
    Leave("2024-03-12 09:00", "2024-03-12 10:00", LeaveTypeId(1), "E11");
}
} // namespace

// Both roads store the same rows, text for text, over a fixture reaching every road, under each
// fixed shift and weekend setting; an employee alone, in a full run, in either order and after a
// run of the previous month stores the same.
void TestAttendanceCalc::roadsAgree()
{
    TESTAPP_FOR_ENGINE(app);
    AddAgreementFixture();
    const QStringList people = Rows(QStringLiteral("select vEmp_id from Employee order by vEmp_id"));
    QStringList reversed = people;
    // The run road gets the opposite order, so neither its groups of four nor the sequence of
    // employees may influence a row.
    std::reverse(reversed.begin(), reversed.end());
    const QDate begin(2024, 2, 1), end(2024, 3, 31);
    struct Setting {
        Fixed fixed;
        int sat, sun;
    };
    // Opens the sign-in window at 06:30 instead of 07:00, which takes in more of the swipes placed
    // around 06:10.
    Fixed two;
    two.ahead = 90;
    Fixed four = TwoPeriods();
    // Late and early minutes now have different divisors and factors, so mixing up the two would
    // change the results.
    four.lateCal = 30;
    four.cLeave = 0.25;
    // The input stays the same for the three passes; only the shift, the weekend codes and the
    // results are replaced. Together the passes use the codes 0 to 3.
    for (const Setting &s : {Setting{two, 2, 1}, Setting{four, 3, 0}, Setting{four, 1, 2}}) {
        SetFixed(s.fixed);
        Exec(QStringLiteral("update HolidayWeek set iSatDay=?,iSunDay=?"), {s.sat, s.sun});
        ClearResults();
        // The range covers two months under the single month key 2024-2.
        QVERIFY(Calculate(false, "2024-2", people, begin, end));
        const QStringList byRow = Results();
        // Twelve employees over 29 + 31 = 60 days are 720 day rows, and month and work rows come
        // on top. This keeps two nearly empty lists from passing as equal.
        QVERIFY(byRow.size() > 12 * 60);
        ClearResults();
        QVERIFY(Calculate(true, "2024-2", reversed, begin, end));
        QCOMPARE(Results(), byRow);
        // One employee alone, after a run of the month before.
        ClearResults();
        // Both calls use the month key 2024-2, so the second has to replace the month row of the
        // January run, or the lists would differ.
        QVERIFY(Calculate(true, "2024-2", {QStringLiteral("E06")}, QDate(2024, 1, 1), QDate(2024, 1, 31)));
        QVERIFY(Calculate(true, "2024-2", {QStringLiteral("E06")}, begin, end));
        // The work list begins one day before the range, so its entries of 31 January belong to
        // the second run and are kept, while the day row of that date is the January run's and
        // goes.
        QStringList alone, full;
        // The January run's own days stay; everything from the work list's start on is the second run's.
        for (const QString &r : Results())
            if (!r.startsWith(QLatin1String("E06|2024-01-")) && (!r.contains(QLatin1String("|2024-01-")) || r.contains(QLatin1String("|2024-01-31"))))
                alone << r;
        // Day and month rows start with the employee; in work rows the id stands further in, hence
        // the second test.
        for (const QString &r : byRow)
            if (r.startsWith(QLatin1String("E06|")) || r.contains(QLatin1String("|E06|")))
                full << r;
        QCOMPARE(alone, full);
    }
}

// A failure while one employee is stored takes back all his rows and leaves the earlier
// employee's.
void TestAttendanceCalc::failureRollsBackOneEmployee()
{
    TESTAPP_FOR_ENGINE(app);
    AddPeopleAndDoors();
    SetFixed(Fixed());
    Swipe("2024-03-06 08:00", QStringLiteral("E1"));
    Swipe("2024-03-06 08:00", QStringLiteral("E2"));
    // The trigger lets E1 through and fails E2's month row, so the checks below show whether his
    // day rows and work list went with it.
    if (app.engine() == TestApp::Engine::SQLite) {
        Exec(QStringLiteral("create trigger forced before insert on WorkReportMonth when new.vEmp_id='E2' "
                            "begin select raise(abort,'forced'); end"));
    } else {
        // PostgreSQL needs a function for the trigger to call, while SQLite keeps the body in the
        // trigger itself.
        Exec(QStringLiteral("create function forced() returns trigger as $$ begin if new.vemp_id='E2' then raise exception 'forced'; "
                            "end if; return new; end $$ language plpgsql"));
        Exec(QStringLiteral("create trigger forced before insert on WorkReportMonth for each row execute function forced()"));
    }
    // On the run road two employees are fewer than the four of one write, so E1 must survive a
    // failure among results held together with his.
    for (bool runRoad : {true, false}) {
        ClearResults();
        // Expects the warning Calculate() prints and fails the test if it does not come. It covers
        // one message, so it is set again in each pass.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("forced")));
        // False reports E2's failure; E1 comes first in the list and must already be stored or
        // still be written.
        QVERIFY(!Calculate(runRoad, "2024-3", {QStringLiteral("E1"), QStringLiteral("E2")}, Wed, Wed));
        // Checks the three result tables separately, since one of them could keep E2's rows while
        // the others lost them.
        QCOMPARE(Rows(QStringLiteral("select distinct vEmp_id from WorkReportDay")), QStringList{"E1"});
        QCOMPARE(Rows(QStringLiteral("select vEmp_id from WorkReportMonth")), QStringList{"E1"});
        QCOMPARE(Rows(QStringLiteral("select distinct emp_id from timerecords")), QStringList{"E1"});
    }
}

// Supplies main() with the application object. The moc file has to be included after it because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestAttendanceCalc)
#include "tst_attendancecalc.moc"
