// The three tasks of the timed service, each writing its progress as result lines:
// 1 collect the records of the ticked controllers (never deleting them on the controllers),
// 2 upload every access right, 3 back up the database into the automatic-backup folder.
#pragma once

#include "controllers/ControllerExchange.h"

#include <QString>
#include <QStringList>
#include <functional>

class TimedTasks {
public:
    using LineWriter = std::function<void(const QString &text)>;
    explicit TimedTasks(ControllerExchange &link, LineWriter writeLine) : m_link(link), m_write(std::move(writeLine)) {}

    // Task 1 for the controllers `macIds` asks one after the other (read when reached, so a tick
    // changed meanwhile counts for the controllers not yet reached).
    void AutoGetData(const std::function<QStringList()> &tickedMacIds);
    // Task 2: every right of MJ_MacPower whose card belongs to an employee, one "1D" each.
    void UpPower();
    // Task 3.
    void AutoBackup();

    // Pause between the attempts of a batch (10 s; tests shorten it) and after a failed right (2 s).
    void SetPauses(int batchRetryMs, int rightFailureMs)
    {
        m_batchRetryMs = batchRetryMs;
        m_rightFailureMs = rightFailureMs;
    }

private:
    void CollectController(const QString &macId);
    // The collection of one controller; `line` names it in front of a text.
    void CollectFrom(const ControllerAddress &address, const std::function<QString(const QString &)> &line);
    QString Text(const QString &key) const;

    ControllerExchange &m_link;
    LineWriter m_write;
    int m_batchRetryMs = 10000;
    int m_rightFailureMs = 2000;
};
