// Waits that let the event loop run, as every device wait must (one thread, timers keep ticking).
#pragma once
#include "devicelib/DeviceClock.h"
#include "devicelib/QuillonMJGlobal.h"
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace Yield {
// Runs the event loop for ms milliseconds (once through the pending events for ms <= 0).
// `reason` is what the wait is noted as (DeviceClock::noteWait).
QUILLONMJ_EXPORT void pause(int ms, DeviceClock::WaitReason reason = DeviceClock::WaitReason::Other);

// Runs the event loop until sender emits signal, sender is destroyed, or ms pass.
// True when the signal came.
template <typename Sender, typename Signal>
bool waitFor(Sender *sender, Signal signal, int ms, DeviceClock::WaitReason reason = DeviceClock::WaitReason::Other)
{
    if (ms <= 0 || !sender)
        return false;
    DeviceClock::noteWait(reason, ms);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool fired = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(sender, signal, &loop, [&fired, &loop] {
        fired = true;
        loop.quit();
    });
    QObject::connect(sender, &QObject::destroyed, &loop, &QEventLoop::quit);
    timer.start(ms);
    loop.exec();
    return fired;
}
}
