#include "devicelib/SerialExchange.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/CopiedAnswer.h"
#include "devicelib/SerialLine.h"
#include "devicelib/Yield.h"
#include <QElapsedTimer>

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
        QElapsedTimer waited;
        waited.start();
        QByteArray reply = line.readFrame(firstWait);
        ReplyCheck check = checkReply(reply, frame, rules.testSum);
        // A copy of a record taken for another slot (a reply sent twice) is passed over: the true
        // answer may still come within this attempt's wait.
        while (rules.record && !rules.stateNow && isComplete(rules, check)
               && CopiedAnswer::isCopy(controller, reply, frame, settings.refuseCountCopy)) {
            const qint64 left = firstWait - waited.elapsed();
            reply = left > 0 ? line.readFrame(static_cast<int>(left)) : QByteArray();
            check = checkReply(reply, frame, rules.testSum);
        }
        // A copy of a count taken before: asked again (an unchanged count is answered alike, as
        // the one copy came).
        if (rules.stateNow && isComplete(rules, check)
            && CopiedAnswer::isCopy(controller, reply, frame, settings.refuseCountCopy))
            continue;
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
        // A batch that is or may be a copy of one taken (a late reply to an earlier attempt) is
        // asked again.
        if (check.frames == BatchUnits
            && CopiedAnswer::batchCopy(controller, reply, frame) != CopiedAnswer::BatchCopy::Answer)
            continue;
        CopiedAnswer::remember(controller, frame, reply, rules,
                               static_cast<qint64>(attempts) * (firstWait + settings.serialAttemptPauseMs));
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
