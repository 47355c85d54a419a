// The device library's own waits (a hold for the answer behind a possible copy, a pause), noted
// on its clock while an OwnWaits lives: a test tells a wait the program chose from the time a
// busy machine took to let it act, without judging wall time.
#pragma once
#include "devicelib/DeviceClock.h"
#include <QList>

class OwnWaits
{
public:
    OwnWaits()
    {
        DeviceClock::setWaitRecorder([this](const DeviceClock::Wait &wait) {
            if (wait.reason != DeviceClock::WaitReason::Reply && wait.plannedMs > 0)
                m_begun << wait.atMs;
        });
    }
    ~OwnWaits() { DeviceClock::setWaitRecorder({}); }
    OwnWaits(const OwnWaits &) = delete;
    OwnWaits &operator=(const OwnWaits &) = delete;

    void clear() { m_begun.clear(); }
    // Whether one began from fromMs to toMs (DeviceClock::nowMs()).
    bool anyBetween(qint64 fromMs, qint64 toMs) const
    {
        for (const qint64 at : m_begun) {
            if (at >= fromMs && at <= toMs)
                return true;
        }
        return false;
    }

private:
    QList<qint64> m_begun;
};
