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
    CopiedAnswer::Screen screen(controller, frame, rules, settings.decisive);
    int foreign = 0;  // attempts answered by a frame with a wrong start byte or of another controller
    // A reply: its first frame within `wait`, the further frames of a batch each within their own.
    const auto readReply = [&](int wait, ReplyCheck *check) {
        QByteArray reply = line.readFrame(wait);
        *check = checkReply(reply, frame, rules.testSum);
        while (check->status == ReplyStatus::Ok && check->frames < framesExpected(rules, check->unitLength)) {
            const QByteArray next = line.readFrame(settings.batchFrameTimeoutMs);
            if (next.isEmpty())
                break;
            reply += next;
            *check = checkReply(reply, frame, rules.testSum);
        }
        return reply;
    };
    const int attempts = qMax(1, settings.serialAttempts);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0 && !std::exchange(askAgainNow, false))
            Yield::pause(settings.serialAttemptPauseMs);
        // What is still on its way from before answers nothing asked now.
        line.clearInput();
        if (!line.write(frame))
            continue;
        QElapsedTimer waited;
        waited.start();
        ReplyCheck check;
        QByteArray reply = readReply(firstWait, &check);
        if (check.status == ReplyStatus::BadChecksum)
            sawBadSum = true;
        if (check.status == ReplyStatus::BadStart || check.status == ReplyStatus::OtherController)
            ++foreign;
        if (!isComplete(rules, check) || (unitLength != 0 && check.unitLength != unitLength))
            continue;
        // Maybe a copy of an answer taken before (a reply sent twice): held while the answer
        // that may follow it comes, as a further frame would; only the held reply: asked again.
        CopiedAnswer::Screen::Heard heard = screen.hear(reply);
        while (heard == CopiedAnswer::Screen::Heard::Hold) {
            const int settle = static_cast<int>(qBound<qint64>(0, firstWait - waited.elapsed(), qint64(settings.batchFrameTimeoutMs)));
            const QByteArray next = readReply(settle, &check);
            if (next.isEmpty())
                break;
            if (isComplete(rules, check) && (unitLength == 0 || check.unitLength == unitLength)) {
                reply = next;
                heard = screen.hear(reply);
            }
        }
        if (heard == CopiedAnswer::Screen::Heard::Hold) {
            // Only a possible copy came: taken when the same came alone before, else asked again.
            reply = screen.held();
            if (screen.settle())
                heard = CopiedAnswer::Screen::Heard::Take;
            else
                askAgainNow = true;
        }
        if (heard != CopiedAnswer::Screen::Heard::Take)
            continue;
        CopiedAnswer::remember(controller, frame, reply, rules,
                               static_cast<qint64>(attempts) * (firstWait + settings.serialAttemptPauseMs));
        result.reply = reply;
        result.controller = controller;
        return result;
    }
    // Every attempt answered, but never by the controller asked: an empty reply, not "no reply".
    if (foreign == attempts)
        return result;
    result.errCode = sawBadSum ? ErrCodes::BadChecksum : ErrCodes::NoReply;
    return result;
}

} // namespace SerialExchange
