// The meeting editor: the meeting's name, place, day, start and sign-in window on the first page,
// its attendees with role and seat on the second; saved whole in one transaction. Attendees who
// stay keep their hand marks, and those a restricted operator cannot see stay as they are.
#pragma once

#include <QDialog>
#include <QHash>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TimeTextBox;

class frmMeetingAdd final : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString EditMode MEMBER EditMode)
public:
    explicit frmMeetingAdd(QWidget *parent = nullptr);

    QString EditMode;     // "new" adds the meeting; any other value changes the stored one
    bool GoOn = false;    // saved by save-and-continue: the opener begins the next new meeting

    Q_INVOKABLE void LoadLV1();
    Q_INVOKABLE void LoadLV2();
    void LoadPlaceNames();
    bool SaveDB();

    void cmdFind_Click();
    void cmdOneFrom1_Click();
    void cmdAllFrom1_Click();
    void cmdOneTo1_Click();
    void cmdAllTo1_Click();
    void cmdSave_Click();
    void cmdAddGoOn_Click();
    void cndAddMeetingAddr_Click();

    QTabWidget *SSTab1;
    QLineEdit *txtMeetingNO, *txtMeetingName, *txtSeatNO;
    QComboBox *cmdMeetingAddr, *cmbMeetingIdenty;
    QDateEdit *dtpSignDate;
    TimeTextBox *dtpSignTime, *dtpBeginTime, *dtpEndTime;
    QPlainTextEdit *txtMeetingContent, *txtMeetingMemo;
    QTreeWidget *ListView1, *ListView2;

private:
    void LoadRoles();
    void LoadCaption();
    void LoadCandidates(bool leaveOutAttendees);
    bool SeatFieldValid();
    bool HoldsAttendee(const QString &empId) const;
    void MoveCandidate(QTreeWidgetItem *item);
    void MoveAttendeeBack(QTreeWidgetItem *item);
    void Warn(const char *key);

    QHash<QString, int> m_roleIds;
    Qt::SortOrder m_order1 = Qt::DescendingOrder, m_order2 = Qt::DescendingOrder;
    QPushButton *cndAddMeetingAddr, *cmdFind, *cmdOneFrom1, *cmdAllFrom1, *cmdOneTo1, *cmdAllTo1;
    QPushButton *cmdAddGoOn, *cmdSave, *cmdCancel;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11,
        *Label12, *Label13;
};

// A seat as typed: empty is 0; otherwise a whole number 0 to 32767. False for anything else.
bool ReadSeat(const QString &text, int *seat);
// The meeting number of a moment: yyyyMMdd_HHmmss.
QString MeetingNumber(const QDateTime &moment);
// The number of `moment`, or of the first later second no stored meeting has.
QString FreeMeetingNumber(QDateTime moment);
