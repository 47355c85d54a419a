#include "devicelib/SerialExchange.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/CopiedAnswer.h"
#include "devicelib/SerialLine.h"
#include "devicelib/Yield.h"
#include <QElapsedTimer>
#include <utility>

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
    bool askAgainNow = false;  // the last attempt passed over a possible copy: no pause before the next
    QList<QByteArray> passedOver;  // possible copies of answers taken before, passed over once
    int foreign = 0;  // attempts answered by a frame with a wrong start byte or of another controller
    const int attempts = qMax(1, settings.serialAttempts);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0 && !std::exchange(askAgainNow, false))
            Yield::pause(settings.serialAttemptPauseMs);
        line.clearInput();
        if (!line.write(frame))
            continue;
        QElapsedTimer waited;
        waited.start();
        QByteArray reply = line.readFrame(firstWait);
        ReplyCheck check = checkReply(reply, frame, rules.testSum);
        // Maybe a copy of an answer taken before (a reply sent twice): passed over. A copy comes
        // just before the true answer, so a record read waits a moment for one; then, as for a
        // count at once, the request is asked again (a true answer comes alike again).
        if ((rules.record || rules.stateNow) && isComplete(rules, check)
            && CopiedAnswer::passOver(controller, reply, frame, settings.decisive, &passedOver)) {
            reply = rules.record && !rules.stateNow
                        ? line.readFrame(static_cast<int>(qBound<qint64>(0, firstWait - waited.elapsed(), qint64(settings.batchFrameTimeoutMs))))
                        : QByteArray();
            check = checkReply(reply, frame, rules.testSum);
            if (!isComplete(rules, check) || CopiedAnswer::passOver(controller, reply, frame, settings.decisive, &passedOver)) {
                askAgainNow = true;
                continue;
            }
        }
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
        // Another batch's records (a late reply to an earlier attempt) are no answer; what may be
        // a copy of this batch, or of an empty one, is passed over and asked again at once.
        if (check.frames == BatchUnits && CopiedAnswer::otherBatch(controller, reply, frame))
            continue;
        if (check.frames == BatchUnits && CopiedAnswer::passOver(controller, reply, frame, false, &passedOver)) {
            askAgainNow = true;
            continue;
        }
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
