// The live sign-in of one meeting: the doors of its place, polled between Start and Stop by the
// live poll cycle so that every record of their controllers reaches the record tables and the day
// file; a swipe at a reader of the place shows its person in the frame and its row in the swipe
// grid, and an attendee's first swipe in the sign-in time is the attendee's sign by card (the row
// says why a swipe does not count); the role summary of the meeting, recounted on Refresh; a clock.
#pragma once

#include "core/KeptLangTexts.h"
#include "records/LiveLookups.h"
#include "records/LivePoll.h"

#include <QDialog>
#include <QHash>
#include <QSet>

class CoolGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

class frmMeetingReal final : public QDialog, private LivePoll::Client {
    Q_OBJECT
public:
    explicit frmMeetingReal(const QString &meetingNo = QString(), const QString &place = QString(), QWidget *parent = nullptr);

    Q_INVOKABLE void BuildLV();
    void cmdReal_Click();
    void cmdStop_Click();
    void cmdRefresh_Click();
    // A tick of the poll: one cycle of passes over the doors, first to last.
    void Timer2_Timer();
    bool Polling() const override;
    bool CycleRunning() const { return m_poll.CycleRunning(); }
    // The read index of the door-list item `i` (0: its count is read at its next turn).
    int ReadIndex(int i) const;
    ControllerExchange &Exchange() { return m_poll.Exchange(); }

    QListWidget *ListView;
    QPushButton *cmdReal, *cmdStop, *cmdRefresh;
    QLabel *lblMeetingName, *lblMeetingTime, *lblCurrTime;
    CoolGrid *CoolGrid_, *CoolGrid1;
    QTimer *Timer1, *Timer2;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void FormatGrids();
    void LoadCaption();
    QString Text(const char *key) const;
    // The poll's hooks: every door of the place, and the showing of what was read.
    int DoorCount() const override;
    bool DoorAt(int i, QString *doorId, QString *doorName) const override;
    bool Show(const QList<LiveRead> &reads) override;
    void StoreFailed(const QString &error) override;
    void StoreRecovered() override;

    // A card swipe read at a reader of the place, as it is shown.
    struct Swipe {
        QString card, shownCard, time, empId, name, seat, result;
        bool passed = false;
    };
    // The swipes among `reads`: each once (at the door of its reader), buttons and alarms left out.
    QList<Swipe> SwipesOf(const QList<LiveRead> &reads) const;
    // Decides which swipes sign their attendee in and stores those signs; each swipe gets its result.
    void Sign(QList<Swipe> &swipes);

    QString m_meetingNo, m_place;
    QSet<QString> m_readers;  // the place's readers, "controller/reader"
    KeptLangTexts m_texts{QStringLiteral("frmMeetingReal")};  // a busy sign-in shows one on every swipe
    bool m_signFailShown = false;
    QGroupBox *Frame11, *Frame1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label15;
    QLineEdit *txtUserName, *txtCardNO, *txtSeatNO;

    CloseDeferral m_deferral{this};
    LivePoll m_poll{this, *this, m_deferral};
};
