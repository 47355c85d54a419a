// What the attendance calculation of one employee keeps while it walks his days: the shift in
// force, the day being assembled and the month's totals. Slots of the leave arrays count from 1:
// slot n belongs to the n-th leave type in ID order.
#pragma once

#include <QString>

constexpr int kLeaveSlots = 20;  // slots 1 to 20; 1 to 19 are stored
constexpr int kStoredLeaveSlots = 19;

struct AssayShift {
    qint16 iSatDay = 0, iSunDay = 0; // weekend codes: 1 rest, 2 half day, 3 work day
    qint16 Weekday = 0;              // Monday 1 ... Sunday 7
    qint16 CardType = 0;             // swipes a day: 2, 4, 6 or 8
    QString beginTime[5], endTime[5];        // periods 1 to 4, "HH:mm", hours up to 47
    qint16 ahead[5] = {}, delay[5] = {};
    qint16 bSignIn[5] = {}, bSignOut[5] = {}; // 0: the period needs no such swipe
    QString IsOverTime[5];                    // "N" work, "Y" overtime
    qint16 LateIgnore = 0, LeaveIgnore = 0;
    qint16 LateCalHrs = 0, LeaveCalHrs = 0;
    double cLateCalHrs = 0, cLeaveCalHrs = 0;
    qint16 DeferMins = 0, OverTimeMins = 0;

    // Everything but the weekend codes back to empty.
    void ClearShift()
    {
        const qint16 sat = iSatDay, sun = iSunDay;
        *this = AssayShift();
        iSatDay = sat;
        iSunDay = sun;
    }
};

struct AssayDay {
    QString ShiftID;
    QString cRin[5], cRout[5]; // periods 1 to 4
    qint16 fLate = 0, fLeave = 0;
    qint16 PeriodLate = 0, PeriodEarly = 0;
    double fAbsent = 0, fOverTime = 0;
    double LeaveDays[kLeaveSlots + 1] = {};
};

struct AssayMonth {
    qint16 iMonthDay = 0;
    qint32 iLateCe = 0, iLeaveCe = 0;
    double fAbsent = 0, fOverTime = 0;
    double LeaveDays[kLeaveSlots + 1] = {};
    double HolidayDays = 0;
};
