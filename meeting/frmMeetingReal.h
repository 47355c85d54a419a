// The live sign-in of one meeting: the doors of its place, polled between Start and Stop so that
// every record of their controllers reaches the record tables and the day file; the role summary
// of the meeting, recounted on Refresh; a clock.
#pragma once

#include "controllers/ControllerExchange.h"
#include "controllers/ControllerWindows.h"
#include "records/DoorPollStep.h"
#include "records/RecordDecoder.h"

#include <QDialog>
#include <QHash>

class CoolGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

class frmMeetingReal final : public QDialog {
    Q_OBJECT
public:
    explicit frmMeetingReal(const QString &meetingNo = QString(), const QString &place = QString(), QWidget *parent = nullptr);

    Q_INVOKABLE void BuildLV();
    void cmdReal_Click();
    void cmdStop_Click();
    void cmdRefresh_Click();
    // One poll pass over the doors, first to last.
    void Timer2_Timer();
    bool Polling() const;
    // The read index of the door-list item `i` (0: its count is read at its next turn).
    int ReadIndex(int i) const { return m_index.value(i, 0); }
    ControllerExchange &Exchange() { return m_exchange; }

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
    bool EndsPass(const ControllerAddress &address, const QString &doorId, const QString &record) const;

    QString m_meetingNo, m_place;
    QVector<int> m_index;
    bool m_passRunning = false;
    QGroupBox *Frame11, *Frame1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label15;
    QLineEdit *txtUserName, *txtCardNO, *txtSeatNO;

    ControllerExchange m_exchange;
    DoorPollStep m_step{m_exchange};
    RecordDecoder m_decoder;
    CloseDeferral m_deferral{this};
};
