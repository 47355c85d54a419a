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
    // A copy on a serial line is held at least as long as a further frame of a batch may take.
    CopiedAnswer::Screen screen(controller, frame, rules, settings.decisive,
                                qMax(settings.copySettleMs, settings.batchFrameTimeoutMs));
    int foreign = 0;  // attempts answered by a frame with a wrong start byte or of another controller
    // A reply: its first frame begun within `wait` (and whole within `wait` too, unless
    // `restMs` gives the rest a wait of its own), the further frames of a batch each within theirs.
    const auto readReply = [&](int wait, ReplyCheck *check, int restMs = -1) {
        QByteArray reply = line.readFrame(wait, restMs);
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
        screen.beginSend();
        ReplyCheck check;
        QByteArray reply = readReply(firstWait, &check);
        if (check.status == ReplyStatus::BadChecksum)
            sawBadSum = true;
        if (check.status == ReplyStatus::BadStart || check.status == ReplyStatus::OtherController)
            ++foreign;
        if (!isComplete(rules, check) || (unitLength != 0 && check.unitLength != unitLength))
            continue;
        // Maybe a copy of an answer taken before (a reply sent twice): held while the answer
        // that may follow it comes; one due is taken at once, unless another reply has already
        // begun to arrive behind it.
        CopiedAnswer::Screen::Heard heard = screen.hear(reply, waited.elapsed());
        while (heard == CopiedAnswer::Screen::Heard::Hold) {
            const qint64 settleLeft = qMin(screen.settleAtMs(), qint64(firstWait)) - waited.elapsed();
            const QByteArray next = settleLeft > 0 ? readReply(static_cast<int>(settleLeft), &check, settings.batchFrameTimeoutMs)
                                                   : readReply(0, &check, settings.batchFrameTimeoutMs);
            if (next.isEmpty())
                break;
            if (isComplete(rules, check) && (unitLength == 0 || check.unitLength == unitLength))
                heard = screen.hear(next, waited.elapsed());
            else if (waited.elapsed() >= firstWait)
                break;  // a line that keeps bringing noise: what is held is settled now
            if (heard == CopiedAnswer::Screen::Heard::Take)
                reply = next;
        }
        if (heard == CopiedAnswer::Screen::Heard::Hold) {
            // Only possible copies came: one taken, or all passed over and asked again.
            if (screen.settle(&reply))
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
