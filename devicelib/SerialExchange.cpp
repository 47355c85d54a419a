#include "devicelib/SerialExchange.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/RepeatedBatch.h"
#include "devicelib/SerialLine.h"
#include "devicelib/Yield.h"

using namespace ControllerFrame;

namespace SerialExchange {

ExchangeResult run(int comPortNo, const QByteArray &frame, const ExchangeSettings &settings,
                   int unitLength)
{
    ExchangeResult result;
    const CommandRules rules = rulesFor(static_cast<quint8>(frame.at(4)), settings.sendKey);
    const int firstWait = settings.serialReplyTimeoutMs
                          + qMax(rules.inOutWait ? settings.inOutWaitMs : 0,
                                 rules.rightWait ? settings.rightWaitMs : 0);
    const QString controller = QStringLiteral("serial %1 %2")
                                   .arg(comPortNo).arg(QString::fromLatin1(frame.mid(1, 3).toHex()));

    SerialLine line;
    if (!line.open(comPortNo)) {
        result.errCode = ErrCodes::PortNotOpened;
        return result;
    }
    bool sawBadSum = false;
    int foreign = 0;  // attempts answered by a frame with a wrong start byte or of another controller
    const int attempts = qMax(1, settings.serialAttempts);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            Yield::pause(settings.serialAttemptPauseMs);
        line.clearInput();
        if (!line.write(frame))
            continue;
        QByteArray reply = line.readFrame(firstWait);
        ReplyCheck check = checkReply(reply, frame, rules.testSum);
        while (check.status == ReplyStatus::Ok && check.frames < framesExpected(rules, check.unitLength)) {
            const QByteArray next = line.readFrame(settings.batchFrameTimeoutMs);
            if (next.isEmpty())
                break;
            reply += next;
            check = checkReply(reply, frame, rules.testSum);
        }
        if (check.status == ReplyStatus::BadChecksum)
            sawBadSum = true;
        if (check.status == ReplyStatus::BadStart || check.status == ReplyStatus::OtherController)
            ++foreign;
        if (!isComplete(rules, check) || (unitLength != 0 && check.unitLength != unitLength))
            continue;
        if (check.frames == BatchUnits) {
            // A late copy of the batch before (its reply to an earlier attempt) is no answer.
            if (RepeatedBatch::isRepeat(controller, frame, reply))
                continue;
            RepeatedBatch::remember(controller, frame, reply);
        }
        result.reply = reply;
        return result;
    }
    // Every attempt answered, but never by the controller asked: an empty reply, not "no reply".
    if (foreign == attempts)
        return result;
    result.errCode = sawBadSum ? ErrCodes::BadChecksum : ErrCodes::NoReply;
    return result;
}

} // namespace SerialExchange
