/*
 * Pauses the caller for a given time in a nested event loop, so timers and sockets are still
 * served.
 */
#include "devicelib/Yield.h"
#include <QCoreApplication>

namespace Yield {

void pause(int ms, DeviceClock::WaitReason reason)
{
    DeviceClock::noteWait(reason, qMax(ms, 0));
    if (ms <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace Yield
