#include "devicelib/SerialExchange.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/CopiedAnswer.h"
#include "devicelib/SerialLine.h"
#include "devicelib/SerialPortMap.h"
#include "devicelib/Yield.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <map>
#include <memory>
#include <utility>

using namespace ControllerFrame;

namespace {
// The line of each port, kept open a moment after an exchange and reused by the next exchange on
// that port: a run of requests (the last look or count, then "21") goes without an opening
// between two of them, so the second follows the answer to the first by one round trip. Released
// once idle for IdleLingerMs, as UdpExchange's port is, and at once after an exchange that got
// no answer; meanwhile it is idle, and any other line of this process that opens the port takes
// it (SerialLine::open closes an idle line). A port busy with an exchange is refused, as before.
class KeptLines
{
public:
    static constexpr int IdleLingerMs = 1000;

    // The port's line, open and marked busy; nullptr when it will not open or is busy, with
    // `heldElsewhere` telling whether another program holds the port.
    static SerialLine *acquire(int comPortNo, bool *heldElsewhere)
    {
        *heldElsewhere = false;
        Kept &kept = lines()[comPortNo];
        if (!kept.line)
            kept.line = std::make_unique<SerialLine>();
        SerialLine &line = *kept.line;
        // Kept from before, but the port now names another device: opened anew.
        if (line.isOpen() && line.path() != SerialPortMap::devicePath(comPortNo))
            line.close();
        if (line.isOpen() && kept.busy)
            return nullptr;
        if (!line.isOpen() && !line.open(comPortNo)) {
            *heldElsewhere = line.heldByAnotherProgram();
            return nullptr;
        }
        kept.busy = true;
        line.setIdle(false);
        if (kept.linger)
            kept.linger->stop();
        return &line;
    }

    // The exchange on the port has ended: its line is kept a moment (answered) or closed now.
    static void release(int comPortNo, bool answered)
    {
        Kept &kept = lines()[comPortNo];
        kept.busy = false;
        if (!kept.line)
            return;
        kept.line->setIdle(true);
        if (!answered || !QCoreApplication::instance()) {
            kept.line->close();
            return;
        }
        if (!kept.linger) {
            kept.linger = std::make_unique<QTimer>();
            kept.linger->setSingleShot(true);
            kept.linger->setInterval(IdleLingerMs);
            QObject::connect(kept.linger.get(), &QTimer::timeout, [comPortNo] {
                Kept &idle = lines()[comPortNo];
                if (!idle.busy && idle.line)
                    idle.line->close();
            });
        }
        kept.linger->start();
    }

private:
    struct Kept {
        std::unique_ptr<SerialLine> line;
        std::unique_ptr<QTimer> linger;
        bool busy = false;
    };
    static std::map<int, Kept> &lines()
    {
        // Never destroyed, but every line still kept is closed as the application ends, while Qt
        // is still there: its port's lock file goes with it, so no later program finds the port
        // held by a process that has ended.
        static auto *kept = [] {
            qAddPostRoutine(closeAll);
            return new std::map<int, Kept>;
        }();
        return *kept;
    }
    static void closeAll()
    {
        for (auto &entry : lines()) {
            if (entry.second.linger)
                entry.second.linger->stop();
            if (entry.second.line)
                entry.second.line->close();
        }
    }
};

// Marks the port's line idle when the exchange ends, whichever way it returns.
class LineInUse
{
public:
    explicit LineInUse(int comPortNo) : m_comPortNo(comPortNo), m_line(KeptLines::acquire(comPortNo, &m_heldElsewhere)) {}
    ~LineInUse()
    {
        if (m_line)
            KeptLines::release(m_comPortNo, m_answered);
    }
    LineInUse(const LineInUse &) = delete;
    LineInUse &operator=(const LineInUse &) = delete;
    SerialLine *line() const { return m_line; }
    bool heldElsewhere() const { return m_heldElsewhere; }
    void answered() { m_answered = true; }

private:
    int m_comPortNo;
    bool m_heldElsewhere = false;  // set before m_line, which acquire fills in
    SerialLine *m_line;
    bool m_answered = false;
};
} // namespace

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

    LineInUse inUse(comPortNo);
    if (!inUse.line()) {
        result.errCode = ErrCodes::PortNotOpened;
        result.portHeldElsewhere = inUse.heldElsewhere();
        return result;
    }
    SerialLine &line = *inUse.line();
    bool sawBadSum = false;
    bool askAgainNow = false;  // the last attempt passed over a possible copy: no pause before the next
    // A copy on a serial line is held at least as long as a further frame of a batch may take.
    CopiedAnswer::Screen screen(controller, frame, rules, settings.decisive,
                                qMax(settings.copySettleMs, settings.batchFrameTimeoutMs));
    int foreign = 0;  // attempts answered by a frame with a wrong start byte or of another controller
    // A reply: its first frame begun within `wait` (and whole within `wait` too, unless
    // `restMs` gives the rest a wait of its own), the further frames of a batch each within theirs.
    const auto readReply = [&](int wait, ReplyCheck *check, int restMs = -1,
                               DeviceClock::WaitReason reason = DeviceClock::WaitReason::Reply) {
        QByteArray reply = line.readFrame(wait, restMs, reason);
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
            Yield::pause(settings.serialAttemptPauseMs, DeviceClock::WaitReason::PauseBeforeRetry);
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
            const QByteArray next = readReply(static_cast<int>(qMax<qint64>(0, settleLeft)), &check,
                                              settings.batchFrameTimeoutMs, DeviceClock::WaitReason::HeldCopy);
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
            if (screen.settle(&reply)) {
                heard = CopiedAnswer::Screen::Heard::Take;
                result.heldAsCopy = true;
            } else {
                askAgainNow = true;
            }
        }
        if (heard != CopiedAnswer::Screen::Heard::Take)
            continue;
        CopiedAnswer::remember(controller, frame, reply, rules,
                               static_cast<qint64>(attempts) * (firstWait + settings.serialAttemptPauseMs));
        result.reply = reply;
        result.controller = controller;
        inUse.answered();
        return result;
    }
    // Every attempt answered, but never by the controller asked: an empty reply, not "no reply".
    if (foreign == attempts)
        return result;
    result.errCode = sawBadSum ? ErrCodes::BadChecksum : ErrCodes::NoReply;
    return result;
}

} // namespace SerialExchange
