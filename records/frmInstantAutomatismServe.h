// The timed service: while the window is open and started, it runs each task of AutomatismServe
// once a day at its minute (collect records, upload every right, back up the database) and writes
// every step into its result list.
#pragma once

#include "controllers/ControllerExchange.h"
#include "records/TimedTasks.h"
#include "shell/CoolGrid.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

class frmInstantAutomatismServe : public QDialog {
    Q_OBJECT
public:
    explicit frmInstantAutomatismServe(QWidget *parent = nullptr);

    bool IsStarted() const { return cmdStop->isEnabled(); }
    bool IsPassRunning() const { return m_passRunning; }
    TimedTasks &Tasks() { return m_tasks; }

public slots:
    void LoadData();
    void LoadMacData();
    void cmdInsert_Click();
    void cmdDelete_Click();
    void cmdStart_Click();
    void cmdStop_Click();
    void Timer2_Timer();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void AddLine(const QString &text);
    void SetStarted(bool started);
    QStringList TickedMacIds() const;
    bool MayClose();
    QString Text(const QString &key) const;

    ControllerExchange m_link;
    TimedTasks m_tasks;
    bool m_passRunning = false;
    bool m_closeAfterPass = false;
    bool m_startAfterPass = false;
    QHash<QString, QDate> m_ranOn;  // task line -> the day it last ran

    QTreeWidget *ListView1, *txtMessage;
    CoolGrid *Grid;
    QLabel *lblTime, *lblOverTime, *Label1, *Label3, *Label20;
    QTimer *Timer1, *Timer2;
    QPushButton *cmdInsert, *cmdDelete, *cmdStart, *cmdStop, *cmdSeleAll, *cmdDelAll, *cmdClear, *cmdExit;
};
