// The device library's own waits (a hold for the answer behind a possible copy, a pause), noted
// on its clock while an OwnWaits lives: a test tells a wait the program chose from the time a
// busy machine took to let it act, without judging wall time.
#pragma once
#include "devicelib/DeviceClock.h"
#include <QList>
#include <QStringList>

class OwnWaits
{
public:
    OwnWaits()
    {
        DeviceClock::setWaitRecorder([this](const DeviceClock::Wait &wait) {
            if (wait.reason != DeviceClock::WaitReason::Reply && wait.plannedMs > 0)
                m_begun << wait;
        });
    }
    ~OwnWaits() { DeviceClock::setWaitRecorder({}); }
    OwnWaits(const OwnWaits &) = delete;
    OwnWaits &operator=(const OwnWaits &) = delete;

    void clear() { m_begun.clear(); }
    // Whether one began from fromMs to toMs (DeviceClock::nowMs()).
    bool anyBetween(qint64 fromMs, qint64 toMs) const { return !between(fromMs, toMs).isEmpty(); }
    // Those that began from fromMs to toMs, as "reason planned ms at ms" (for a failure's text).
    QStringList between(qint64 fromMs, qint64 toMs) const
    {
        QStringList found;
        for (const DeviceClock::Wait &wait : m_begun) {
            if (wait.atMs >= fromMs && wait.atMs <= toMs)
                found << QStringLiteral("%1: %2 ms at %3").arg(int(wait.reason)).arg(wait.plannedMs).arg(wait.atMs);
        }
        return found;
    }

private:
    QList<DeviceClock::Wait> m_begun;
};
