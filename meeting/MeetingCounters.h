// The sign classes of the attendees and the per-role counters of MeetingAnalysis: every recount
// rebuilds the counters of every meeting from MeetingSign in one transaction, and the role summary
// lists them with the attendance percentage. The statistics window and the live window share it.
#pragma once

#include <QString>
#include <functional>

class CoolGrid;

// What one attendee counts as. A card time (way 0) passes each of its three strict tests on its
// own, so times out of order can count an attendee twice; a time equal to a bound passes none.
struct SignClass {
    bool signedIn = false;
    bool late = false;
    bool onLeave = false;
    bool absent = false; // listed as absent: no time, or a card time outside the sign-in window
};

// signTime "" = no time. Times are compared to the second whatever form they were read in.
SignClass ClassifyAttendee(int signWay, const QString &signTime, const QString &meetingTime,
                           const QString &signBegin, const QString &signEnd);

struct AttendeeSeen {
    QString meetingNo, empId;
    int role = 0, signWay = 0;
    SignClass sign;
};

// Rebuilds the counters of every meeting: reset to 0, then need, signed, on leave and late counted
// and absent made the rest. `seen` is called for each attendee of `shownMeeting`, in the order met.
// False (nothing written) when the database failed.
bool RecountMeetings(const QString &shownMeeting = QString(),
                     const std::function<void(const AttendeeSeen &)> &seen = {});

// The layouts of the role summary: the statistics window's (role name in column 1) and the live
// window's (everything one column to the left, the Sum row's percentage cut rather than rounded).
struct TotalGridLayout {
    int firstCol = 1;
    bool cutSumPercent = false;
};
// "n%" of signed among attendees, rounded half to even (or cut); "0%" without attendees.
QString SignPercent(qint64 signedIn, qint64 attendees, bool cut);
// Lays out the summary rows under the header: one per role (ids 0 to 5) and the Sum row.
void PrepareTotalGrid(CoolGrid *grid, const TotalGridLayout &layout, const QString &sumText);
// Writes the summary of `meetingNo` into rows 1 to 6 and the Sum row 7.
void FillTotalGrid(CoolGrid *grid, const QString &meetingNo, const TotalGridLayout &layout);
