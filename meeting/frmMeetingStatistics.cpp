/*
 * Shows who should sign, who signed, who is on leave, absent or late at one meeting, with a
 * summary by role. Opening and refreshing both go through FormatGrids, which empties the lists,
 * and then Recount. Recount loads the attendees the operator may see into g_people, runs the
 * recount, which hands each attendee to List, and fills the summary from the fresh counters. The
 * toolbar also opens the marking window and the export, both behind a check of the operator's
 * rights.
 */
#include "meeting/frmMeetingStatistics.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "meeting/MeetingCounters.h"
#include "meeting/frmEmpSelext.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/NamedAction.h"
#include "shell/WindowRegistry.h"

#include <QHash>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Used for the rights checks of marking and export, and passed on to the message shown when a
// right is lacking.
constexpr int kMeetingStatisticsFunction = 38;
const QString kMeetingStatisticsSection = QStringLiteral("frmMeetingStatistics");
QString MeetingStatisticsText(const char *key) { return LangText(kMeetingStatisticsSection, QLatin1String(key)); }
// Preparing and filling the summary must use the same layout, or the counts would not fit the
// prepared rows.
const TotalGridLayout kMeetingStatisticsLayout{1, false};
// In tab order: the first five caption the lists CoolGrid1[1] to CoolGrid1[5], the last one
// CoolGrid2.
const char *const kTabs[] = {"SignShould", "SignActually", "Regleave", "Absent", "Late", "Total"};
// Also in tab order, since ExportStatistics picks the name by the index of the current tab; a tab
// moved or added has to be changed in both arrays.
const char *const kExportNames[] = {"frmMeetingStatisticsCoolGrid11", "frmMeetingStatisticsCoolGrid12",
                                    "frmMeetingStatisticsCoolGrid13", "frmMeetingStatisticsCoolGrid14",
                                    "frmMeetingStatisticsCoolGrid15", "frmMeetingStatisticsCoolGrid2"};

struct Person {
    QString name, depart, role, seat;
};
QHash<QString, Person> g_people; // the shown meeting's attendees this operator may see, while a recount lists them
} // namespace

frmMeetingStatistics::frmMeetingStatistics(const QString &meetingNo, QWidget *parent)
    : QDialog(parent), MeetingNo(meetingNo.trimmed())
{
    setObjectName(kMeetingStatisticsSection);
    ToolBarFrm = new QToolBar(this);
    ToolBarFrm->setObjectName(QStringLiteral("ToolBarFrm"));
    ToolBarFrm->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tb = new QTabWidget(this);
    tb->setObjectName(QStringLiteral("tb"));
    // The lists are numbered from 1, so slot 0 stays null and loops over the array must start at
    // 1.
    CoolGrid1[0] = nullptr;
    for (int i = 1; i <= 5; ++i) {
        CoolGrid1[i] = new CoolGrid(tb);
        CoolGrid1[i]->setObjectName(QStringLiteral("CoolGrid1_%1").arg(i));
        tb->addTab(CoolGrid1[i], MeetingStatisticsText(kTabs[i - 1]));
    }
    CoolGrid2 = new CoolGrid(tb);
    CoolGrid2->setObjectName(QStringLiteral("CoolGrid2"));
    tb->addTab(CoolGrid2, MeetingStatisticsText(kTabs[5]));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBarFrm);
    layout->addWidget(tb, 1);

    const std::pair<const char *, const char *> buttons[] = {
        {"cmdManulSign", "SignCard"}, {"cmdRegLeave", "RegleaveSign"}, {"cmdRefresh", "Refresh"}, {"cmdExport", "Export"}, {"cmdClose", "Close"}};
    for (const auto &[key, caption] : buttons) {
        QAction *action = AddNamedAction(ToolBarFrm, QLatin1String(key), MeetingStatisticsText(caption));
        // The lambda outlives the loop, so it holds its own copy of the key; a structured binding
        // could not be captured directly in C++17.
        const QString k = QLatin1String(key);
        connect(action, &QAction::triggered, this, [this, k] {
            if (k == QLatin1String("cmdManulSign"))
                OpenManualSign();
            else if (k == QLatin1String("cmdRegLeave"))
                OpenRegLeave();
            else if (k == QLatin1String("cmdRefresh"))
                RefreshStatistics();
            else if (k == QLatin1String("cmdExport"))
                ExportStatistics();
            else
                reject();
        });
    }
    setWindowTitle(MeetingStatisticsText("Caption"));
    // The grids must have their columns and header row before Recount appends to them.
    FormatGrids();
    Recount();
    resize(900, 520);
}

void frmMeetingStatistics::FormatGrids()
{
    // Indexed by column; the entry for column 0 is not used.
    const int widths[] = {0, 1500, 2000, 2000, 2000, 3000};
    for (int i = 1; i <= 5; ++i) {
        CoolGrid *g = CoolGrid1[i];
        g->SetCols(6);
        g->SetFormatString(MeetingStatisticsText("FormatString1"));
        g->SetRowHeightMin(300);
        g->SetColBoolean(1, false); // the name, not a tick
        g->SetEditableCols({});
        for (int c = 1; c < 6; ++c)
            g->SetColWidth(c, widths[c]);
        // Cuts the list back to its header row. This is what empties the lists on a refresh, as
        // List only appends.
        g->SetRows(1);
    }
    CoolGrid2->SetCols(8);
    CoolGrid2->SetFormatString(MeetingStatisticsText("FormatString2"));
    CoolGrid2->SetRowHeightMin(300);
    CoolGrid2->SetEditableCols({});
    for (int c = 1; c < 8; ++c)
        CoolGrid2->SetColWidth(c, 1500);
    PrepareTotalGrid(CoolGrid2, kMeetingStatisticsLayout, MeetingStatisticsText("Sum"));
}

// Called for an attendee during the recount. Someone missing from g_people, for example from a
// department the operator may not see, is left out of the lists although the counters include
// them. A sign way other than 0, 1 or 2 leaves the last column empty.
void frmMeetingStatistics::List(const AttendeeSeen &a)
{
    const auto person = g_people.constFind(a.empId);
    if (person == g_people.constEnd())
        return;
    const QString way = a.signWay == 0   ? MeetingStatisticsText("ByCard")
                        : a.signWay == 1 ? MeetingStatisticsText("SignCard")
                        : a.signWay == 2 ? MeetingStatisticsText("RegleaveSign")
                                         : QString();
    const auto append = [&](CoolGrid *g) {
        // The old row count is the index of the new row: a grid with only its header has 1 row, so
        // the first person goes to row 1 and the count becomes 2.
        const int row = g->Rows();
        g->SetRows(row + 1);
        const QString cells[] = {person->name, person->role, person->seat, person->depart, way};
        for (int c = 1; c <= 5; ++c)
            g->SetTextMatrix(row, c, cells[c - 1]);
    };
    // The first list takes everyone. The flags after it are tested one by one, not as
    // alternatives, so a person appears in each list whose flag is set.
    append(CoolGrid1[1]);
    if (a.sign.signedIn)
        append(CoolGrid1[2]);
    if (a.sign.onLeave)
        append(CoolGrid1[3]);
    if (a.sign.absent)
        append(CoolGrid1[4]);
    if (a.sign.late)
        append(CoolGrid1[5]);
}

void frmMeetingStatistics::Recount()
{
    // The lists show the attendees of the operator's departments; the counters count them all.
    g_people.clear();
    const SqlFilter departs = DepartCondition(QStringLiteral("E.vDepart"));
    // The inner join drops attendees without an employee record, so they cannot be listed; the
    // left join keeps those whose role is not found, with an empty role. The department filter
    // adds its parameters after the meeting number, in the order of the placeholders.
    Recordset rs = ExecuteSql(QStringLiteral("select M.vEmpId,E.vEmp_name,E.vDepart,I.vMeetingIdentName,M.vSeatNO "
                                             "from MeetingSign M inner join Employee E on E.vEmp_id=M.vEmpId "
                                             "left join MeetingIdentfy I on I.vMeetingIdentId=M.vMeetingIdenty where M.vMeetingNO=?")
                                  + departs.sql,
                              QVariantList{MeetingNo} + departs.params);
    // The values follow the field order of Person: name, department, role, seat. The seat goes
    // through a number, so "07" shows as 7 and an empty seat as 0.
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        g_people.insert(rs.Text(0).trimmed(), {rs.Text(1), rs.Text(2), rs.Text(3).trimmed(),
                                               QString::number(rs.Value(4).toInt())});
    // List runs inside this call and looks people up in g_people, which therefore has to be filled
    // before it and may be cleared only after it.
    RecountMeetings(MeetingNo, [this](const AttendeeSeen &a) { List(a); });
    g_people.clear();
    // Comes after the recount, so that the summary shows the new counters and not the previous
    // ones.
    FillTotalGrid(CoolGrid2, MeetingNo, kMeetingStatisticsLayout);
}

// Both kinds of marking need the same Add right, tested before the window is created; mode tells
// the window which kind was asked for.
void frmMeetingStatistics::OpenMarking(const QString &mode)
{
    if (!HasRight(gUserRights, kMeetingStatisticsFunction, RightKind::Add)) {
        ShowNoRight(RightKind::Add, QString::number(kMeetingStatisticsFunction));
        return;
    }
    RunWindowModally(new frmEmpSelext(this, mode), this);
}

void frmMeetingStatistics::OpenManualSign() { OpenMarking(QStringLiteral("Sign")); }
void frmMeetingStatistics::OpenRegLeave() { OpenMarking(QStringLiteral("Regleave")); }

// FormatGrids must come first: without its emptying of the lists, Recount would add each person a
// second time.
void frmMeetingStatistics::RefreshStatistics()
{
    FormatGrids();
    Recount();
}

void frmMeetingStatistics::ExportStatistics()
{
    if (!HasRight(gUserRights, kMeetingStatisticsFunction, RightKind::Export)) {
        ShowNoRight(RightKind::Export, QString::number(kMeetingStatisticsFunction));
        return;
    }
    // The index is held within 0 to 5 because currentIndex is -1 when no tab is current. The third
    // tab, index 2, exports under the name ending in CoolGrid13.
    RunExportWindow(this, QLatin1String(kExportNames[qBound(0, tb->currentIndex(), 5)]));
}
