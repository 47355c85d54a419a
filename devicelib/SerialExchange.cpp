#include "devicelib/SerialExchange.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/SerialLine.h"
#include "devicelib/Yield.h"

using namespace ControllerFrame;

namespace SerialExchange {

ExchangeResult run(int comPortNo, const QByteArray &frame, const ExchangeSettings &settings,
                   int unitLength)
{
    ExchangeResult result;
    const quint8 code = static_cast<quint8>(frame.at(4));
    const int frames = code == 0x2F ? BatchUnits : 1;
    const bool testSum = code != 0x1D;
    int firstWait = settings.serialReplyTimeoutMs;
    if (code == 0x15)
        firstWait += settings.inOutWaitMs;
    else if (code == 0x1D)
        firstWait += settings.rightWaitMs;

    SerialLine line;
    if (!line.open(comPortNo)) {
        result.errCode = ErrCodes::PortNotOpened;
        return result;
    }
    bool sawBadSum = false;
    for (int attempt = 0; attempt < qMax(1, settings.serialAttempts); ++attempt) {
        if (attempt > 0)
            Yield::pause(settings.serialAttemptPauseMs);
        line.clearInput();
        if (!line.write(frame))
            continue;
        QByteArray reply = line.readFrame(firstWait);
        ReplyCheck check = checkReply(reply, frame, testSum);
        while (check.status == ReplyStatus::Ok && check.frames < frames) {
            const QByteArray next = line.readFrame(settings.batchFrameTimeoutMs);
            if (next.isEmpty())
                break;
            reply += next;
            check = checkReply(reply, frame, testSum);
        }
        if (check.status == ReplyStatus::BadChecksum)
            sawBadSum = true;
        if (check.status == ReplyStatus::Ok && check.frames == frames
            && (unitLength == 0 || check.unitLength == unitLength)) {
            result.reply = reply;
            return result;
        }
    }
    result.errCode = sawBadSum ? ErrCodes::BadChecksum : ErrCodes::NoReply;
    return result;
}

} // namespace SerialExchange
