#include "devicelib/DeviceClock.h"
#include <QElapsedTimer>

namespace {
qint64 &deviceClockOffset()
{
    static qint64 offset = 0;
    return offset;
}
} // namespace

namespace DeviceClock {

qint64 nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() + deviceClockOffset();
}

void advance(qint64 ms)
{
    if (ms > 0)
        deviceClockOffset() += ms;
}

} // namespace DeviceClock
