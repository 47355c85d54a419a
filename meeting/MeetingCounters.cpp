/*
 * Turns the sign records of MeetingSign into counters per meeting and role, and shows them as a
 * summary grid. RecountMeetings loads the meetings' times, classifies the attendees against them
 * with the same routine ClassifyAttendee uses, and writes the tallies to MeetingAnalysis in one
 * batch. FillTotalGrid reads those stored tallies, so a recount has to run first for new sign
 * marks to show; only the head count comes straight from MeetingSign. PrepareTotalGrid must have
 * laid out the rows before that, because a grid with too few rows is left as it is.
 */
#include "meeting/MeetingCounters.h"

#include "core/Database.h"
#include "core/TextRules.h"
#include "shell/CoolGrid.h"

#include <QDate>
#include <QHash>
#include <QTime>
#include <QVector>
#include <cmath>

namespace {
// The date-time texts in one form, so that text order is time order to the second; "" for a text
// that is no time.
QString Normal(const QString &text)
{
    const QString t = text.trimmed();
    // Stored times are mostly in that form already: checked, not rebuilt.
    if (t.size() == 19 && t[4] == QLatin1Char('-') && t[7] == QLatin1Char('-') && t[10] == QLatin1Char(' ')
        && t[13] == QLatin1Char(':') && t[16] == QLatin1Char(':')
        && QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")).isValid()
        && QTime::fromString(t.mid(11), QStringLiteral("HH:mm:ss")).isValid())
        return t;
    return DateTimeToText(TextToDateTime(t));
}

// The tallies of one role in one meeting. Absent has no field, because it is derived from these
// four when the row is written.
struct Counters {
    qint64 need = 0, signedIn = 0, leave = 0, late = 0;
};
// Role ids serve as indexes 0 to 5. The summary leaves out ids outside that range, and the Sum row
// sits at kRoles + 1 = 7.
constexpr int kRoles = 6;
} // namespace

namespace {
// The classification of times already in the one form; `t` empty when the attendee has no
// readable sign time.
SignClass ClassifyNormal(int signWay, const QString &t, const QString &m, const QString &b, const QString &e)
{
    SignClass c;
    // Settled before the sign way is looked at: an empty text sorts before every time, and even a
    // hand mark without a readable time counts as absent.
    if (t.isEmpty()) {
        c.absent = true;
        return c;
    }
    switch (signWay) {
    case 0:
        // With a window from 08:30 to 10:00 and the meeting at 09:00, a card at 08:45 is signed
        // in, 09:20 is late and 10:05 is absent.
        c.signedIn = b < t && t < m;
        c.late = m < t && t < e;
        c.absent = t > e || t < b;
        break;
    case 1:
        c.signedIn = true;
        break;
    case 2:
        c.onLeave = true;
        break;
    default:
        break;
    }
    return c;
}
} // namespace

SignClass ClassifyAttendee(int signWay, const QString &signTime, const QString &meetingTime,
                           const QString &signBegin, const QString &signEnd)
{
    return ClassifyNormal(signWay, Normal(signTime), Normal(meetingTime), Normal(signBegin), Normal(signEnd));
}

bool RecountMeetings(const QString &shownMeeting, const std::function<void(const AttendeeSeen &)> &seen)
{
    struct Times {
        QString meeting, begin, end;
    };
    // Keyed by the trimmed meeting number; the numbers from MeetingSign are trimmed as well before
    // the lookup.
    QHash<QString, Times> meetings;
    {
        Recordset rs = ExecuteSql(QStringLiteral("select MeetingNO,MeetingDateTime,SignBeginTime,SignEndTime from Meeting"));
        // Both reads return before the batch is built, so a failed read leaves the stored counters
        // as they were.
        if (!rs.IsOpen())
            return false;
        for (; !rs.Eof(); rs.MoveNext())
            // Each meeting's times are put in the one form once, not once per attendee.
            meetings.insert(rs.Text(0).trimmed(), {Normal(ValueToText(rs.Value(1))), Normal(ValueToText(rs.Value(2))),
                                                   Normal(ValueToText(rs.Value(3)))});
    }
    QHash<QString, QHash<int, Counters>> counts;
    Recordset rs = ExecuteSql(QStringLiteral("select vMeetingNO,vEmpId,vMeetingIdenty,vSignWay,vSignTime from MeetingSign"));
    if (!rs.IsOpen())
        return false;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString no = rs.Text(0).trimmed();
        const auto meeting = meetings.constFind(no);
        // A sign record whose meeting is not in Meeting has no times to be compared with and is
        // not counted.
        if (meeting == meetings.constEnd())
            continue;
        AttendeeSeen a;
        a.meetingNo = no;
        a.empId = rs.Text(1).trimmed();
        a.role = rs.Value(2).toInt();
        a.signWay = rs.Value(3).toInt();
        a.sign = ClassifyNormal(a.signWay, Normal(ValueToText(rs.Value(4))), meeting->meeting, meeting->begin, meeting->end);
        // The first attendee of a role creates its entry with all tallies at 0.
        Counters &c = counts[no][a.role];
        ++c.need;
        c.signedIn += a.sign.signedIn;
        c.late += a.sign.late;
        c.leave += a.sign.onLeave;
        // This runs while the records are read, before the batch: the caller may have received
        // attendees even when the function returns false in the end.
        if (seen && no == shownMeeting)
            seen(a);
    }
    rs.Close();

    QList<SqlStatement> batch;
    // The reset has to be the first statement: roles and meetings without attendees have no entry
    // in counts and would otherwise keep their old numbers.
    batch.append({QStringLiteral("update MeetingAnalysis set vNeedSign=0,vActualySign=0,vRegLeave=0,vAbsent=0,vLate=0"), {}});
    // These are updates only, so a role needs its row in MeetingAnalysis beforehand; saving a
    // meeting in frmMeetingAdd creates them. With 10 needed, 6 signed in, 1 on leave and 2 late,
    // absent becomes 1.
    for (auto m = counts.constBegin(); m != counts.constEnd(); ++m)
        for (auto r = m->constBegin(); r != m->constEnd(); ++r)
            batch.append({QStringLiteral("update MeetingAnalysis set vNeedSign=?,vActualySign=?,vRegLeave=?,vAbsent=?,vLate=? "
                                         "where vMeetingNO=? and vMeetingIdentfy=?"),
                          {r->need, r->signedIn, r->leave, r->need - r->signedIn - r->leave - r->late, r->late, m.key(), r.key()}});
    return ExecuteBatch(batch);
}

QString SignPercent(qint64 signedIn, qint64 attendees, bool cut)
{
    if (attendees == 0)
        return QStringLiteral("0%");
    // 3 of 8 is 37.5, which gives "38%" rounded and "37%" cut.
    const double percent = double(signedIn) / double(attendees) * 100.0;
    return QString::number(cut ? qint64(std::trunc(percent)) : RoundHalfEven(percent)) + QLatin1Char('%');
}

// Names are placed by position in id order, while FillTotalGrid writes role n to row n + 1. The
// two agree as long as the ids run from 0 without gaps.
void PrepareTotalGrid(CoolGrid *grid, const TotalGridLayout &layout, const QString &sumText)
{
    QStringList names;
    Recordset rs = ExecuteSql(QStringLiteral("select vMeetingIdentName from MeetingIdentfy order by vMeetingIdentId"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        names << rs.Text(0).trimmed();
    names << sumText;
    grid->SetColBoolean(1, false); // a summary has no tick column
    grid->SetRows(1);
    grid->SetRows(1 + names.size());
    for (int i = 0; i < names.size(); ++i)
        grid->SetTextMatrix(i + 1, layout.firstCol, names[i]);
}

void FillTotalGrid(CoolGrid *grid, const QString &meetingNo, const TotalGridLayout &layout)
{
    // Eight rows are needed: the header, six roles and the Sum row.
    if (grid->Rows() < kRoles + 2)
        return;
    // Each role owns four neighbouring values in the order of the second select: signed in, on
    // leave, absent, late. Role 2's absent count is therefore at 2 * 4 + 2 = 10. Roles without a
    // record stay 0.
    QVector<qint64> attendees(kRoles), values(kRoles * 4);
    Recordset rs = ExecuteSql(QStringLiteral("select vMeetingIdenty,count(*) from MeetingSign where vMeetingNO=? group by vMeetingIdenty"),
                              {meetingNo});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        const int role = rs.Value(0).toInt();
        if (role >= 0 && role < kRoles)
            attendees[role] = rs.Value(1).toLongLong();
    }
    rs = ExecuteSql(QStringLiteral("select vMeetingIdentfy,vActualySign,vRegLeave,vAbsent,vLate from MeetingAnalysis where vMeetingNO=?"),
                    {meetingNo});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        const int role = rs.Value(0).toInt();
        if (role >= 0 && role < kRoles)
            for (int k = 0; k < 4; ++k)
                values[role * 4 + k] = rs.Value(k + 1).toLongLong();
    }
    const int c = layout.firstCol + 1; // the attendee count's column
    // Index 0 sums the attendees, 1 to 4 the four values of each role.
    QVector<qint64> sum(5);
    for (int role = 0; role < kRoles; ++role) {
        const int row = role + 1;
        grid->SetTextMatrix(row, c, QString::number(attendees[role]));
        sum[0] += attendees[role];
        for (int k = 0; k < 4; ++k) {
            grid->SetTextMatrix(row, c + 1 + k, QString::number(values[role * 4 + k]));
            sum[k + 1] += values[role * 4 + k];
        }
        grid->SetTextMatrix(row, c + 5, SignPercent(values[role * 4], attendees[role], false));
    }
    for (int k = 0; k < 5; ++k)
        grid->SetTextMatrix(kRoles + 1, c + k, QString::number(sum[k]));
    // Taken from the summed counts, not averaged over the role percentages, so large roles weigh
    // more.
    grid->SetTextMatrix(kRoles + 1, c + 5, SignPercent(sum[1], sum[0], layout.cutSumPercent));
}
