/*
 * Keeps one steady clock for the process, shifted by an offset that only grows, and reports waits
 * to an optional recorder.
 */
#include "devicelib/DeviceClock.h"
#include <QElapsedTimer>
#include <utility>

namespace {
qint64 &deviceClockOffset()
{
    static qint64 offset = 0;
    return offset;
}

std::function<void(const DeviceClock::Wait &)> &waitRecorder()
{
    static std::function<void(const DeviceClock::Wait &)> recorder;
    return recorder;
}
} // namespace

namespace DeviceClock {

qint64 nowMs()
{
    static QElapsedTimer clock;
    // Time counts from the first call, not from program start.
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() + deviceClockOffset();
}

void advance(qint64 ms)
{
    if (ms > 0)
        deviceClockOffset() += ms;
}

void setWaitRecorder(std::function<void(const Wait &)> recorder)
{
    waitRecorder() = std::move(recorder);
}

void noteWait(WaitReason reason, qint64 plannedMs)
{
    // Calling an empty std::function would throw, so an unset recorder is skipped.
    if (waitRecorder())
        waitRecorder()({nowMs(), plannedMs, reason});
}

} // namespace DeviceClock
