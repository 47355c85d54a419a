// The statistics of one meeting: all attendees, the signed, those on leave, the absent and the
// late in five lists, the role summary on the sixth tab; marking by hand, refresh and export.
// Opening and every refresh recount the counters of all meetings.
#pragma once

#include <QDialog>

class CoolGrid;
class QTabWidget;
class QToolBar;
struct AttendeeSeen;

class frmMeetingStatistics final : public QDialog {
    Q_OBJECT
public:
    explicit frmMeetingStatistics(const QString &meetingNo = QString(), QWidget *parent = nullptr);

    QString MeetingNo; // the meeting shown, read by the sign marking at every statement

    void OpenManualSign();
    void OpenRegLeave();
    void RefreshStatistics();
    void ExportStatistics();

    QTabWidget *tb;
    CoolGrid *CoolGrid1[6]; // 1 to 5
    CoolGrid *CoolGrid2;

private:
    void FormatGrids();
    void Recount();
    void List(const AttendeeSeen &a);
    void OpenMarking(const QString &mode);

    QToolBar *ToolBarFrm;
};
