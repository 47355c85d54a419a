#include "devicelib/UdpExchange.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/CopiedAnswer.h"
#include "devicelib/DeviceClock.h"
#include "devicelib/Yield.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <optional>

using namespace ControllerFrame;

namespace {

bool isFrom(const QNetworkDatagram &datagram, const QHostAddress &address, int port)
{
    return datagram.senderPort() == port
           && datagram.senderAddress().isEqual(address, QHostAddress::ConvertV4MappedToIPv4);
}

// Names a controller on this transport, for the memories of answers taken.
QString controllerKey(const QHostAddress &address, int port, const QByteArray &frame)
{
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return QStringLiteral("udp %1:%2 %3")
        .arg(v4 ? QHostAddress(ip).toString() : address.toString())
        .arg(port)
        .arg(QString::fromLatin1(frame.mid(1, 3).toHex()));
}

// One exchange waiting for its reply.
struct Waiter {
    QByteArray request;
    CommandRules rules;
    QHostAddress target;
    quint16 port = 0;
    QString controller;   // names the controller for the memories of answers taken
    QByteArray gathered;  // the first pieces of a reply that comes in several datagrams
    QByteArray reply;
    bool done = false;
    bool sawBadSum = false;
    std::optional<CopiedAnswer::Screen> screen;  // replies that may be copies of answers taken before
    QElapsedTimer sinceSend;                     // since the latest send went out
    // Replies passed over as possible copies: each may as well have been the answer to one of
    // this exchange's sends, which then is owed nothing once the exchange has its answer.
    int passedAlike = 0;
    qint64 owedMs = 0;         // how long a send of this exchange may still be answered
};

// One request sent. A controller answers its requests in the order they came, so a reply is
// taken to answer the oldest request still unanswered that it fits (by controller and code);
// a record batch also by its records. An attempt whose reply never came is forgotten after forgetAt.
struct Attempt {
    QByteArray request;
    CommandRules rules;
    QHostAddress target;
    quint16 port = 0;
    Waiter *owner = nullptr;  // nullptr once its exchange has ended
    QByteArray taken;         // the reply its exchange took, once ended; "" when none came
    qint64 forgetAt = 0;
};

// The socket of one local port, shared by every exchange on it, and what was asked on it. The
// socket stays while an answer is still owed, so a late reply is read and set against the request
// it answers, never taken by a later one; and a moment after the last exchange, so that a poll
// asking one controller after another does not open and bind a socket for every request.
class UdpPort
{
public:
    static constexpr int IdleLingerMs = 1000;

    static UdpPort *acquire(const QHostAddress &local, quint16 port);
    static void releaseIfIdle(const QString &key);
    static void awaitAllOwed();

    QUdpSocket *socket = nullptr;
    QList<Waiter *> waiters;  // oldest first
    QList<Attempt> attempts;  // oldest first

    void readPending();
    // The waiter's answer, remembered as taken.
    void accept(Waiter *waiter, const QByteArray &reply);
    void endWaiting(Waiter *waiter);
    void awaitNoneOwed(const Waiter &waiter);

private:
    static QHash<QString, UdpPort *> &ports();
    void take(const QNetworkDatagram &datagram);
    bool offer(Waiter *waiter, const QByteArray &data, const ReplyCheck &check);
    bool finish(Waiter *waiter, const QByteArray &reply);
    void forgetOld();
    void scheduleRelease();

    QString m_key;
    QTimer *m_linger = nullptr;  // ends the socket once it has been idle for IdleLingerMs
};

QHash<QString, UdpPort *> &UdpPort::ports()
{
    static QHash<QString, UdpPort *> map;
    return map;
}

UdpPort *UdpPort::acquire(const QHostAddress &local, quint16 port)
{
    const QString key = local.toString() + QLatin1Char(':') + QString::number(port);
    if (UdpPort *existing = ports().value(key))
        return existing;
    auto *socket = new QUdpSocket;
    if (!socket->bind(local, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        delete socket;
        return nullptr;
    }
    auto *udpPort = new UdpPort;
    udpPort->socket = socket;
    udpPort->m_key = key;
    QObject::connect(socket, &QUdpSocket::readyRead, socket, [udpPort] { udpPort->readPending(); });
    udpPort->m_linger = new QTimer(socket);
    udpPort->m_linger->setSingleShot(true);
    udpPort->m_linger->setInterval(IdleLingerMs);
    QObject::connect(udpPort->m_linger, &QTimer::timeout, socket, [key] { releaseIfIdle(key); });
    ports().insert(key, udpPort);
    return udpPort;
}

void UdpPort::releaseIfIdle(const QString &key)
{
    UdpPort *udpPort = ports().value(key);
    if (!udpPort || !udpPort->waiters.isEmpty())
        return;
    udpPort->readPending();
    udpPort->forgetOld();
    if (!udpPort->attempts.isEmpty()) {
        udpPort->scheduleRelease();
        return;
    }
    ports().remove(key);
    udpPort->m_linger->stop();
    udpPort->socket->disconnect();
    udpPort->socket->close();
    udpPort->socket->deleteLater();
    delete udpPort;
}

void UdpPort::awaitAllOwed()
{
    // What is owed now, not what exchanges running meanwhile (a timed poll) come to be owed.
    qint64 deadline = -1;
    for (bool first = true;; first = false) {
        UdpPort *owing = nullptr;
        qint64 until = -1;
        for (UdpPort *udpPort : ports()) {
            udpPort->readPending();
            udpPort->forgetOld();
            for (const Attempt &attempt : std::as_const(udpPort->attempts)) {
                if (!attempt.owner && attempt.forgetAt > until) {
                    until = attempt.forgetAt;
                    owing = udpPort;
                }
            }
        }
        if (first)
            deadline = until;
        until = qMin(until, deadline);
        if (!owing || until <= DeviceClock::nowMs())
            return;
        // A port may go while the loop runs: the next turn looks them all up again.
        Yield::waitFor(owing->socket, &QUdpSocket::readyRead, static_cast<int>(until - DeviceClock::nowMs()),
                       DeviceClock::WaitReason::OwedAnswer);
    }
}

void UdpPort::scheduleRelease()
{
    if (!QCoreApplication::instance() || attempts.isEmpty())
        return;
    qint64 next = attempts.first().forgetAt;
    for (const Attempt &attempt : attempts)
        next = qMin(next, attempt.forgetAt);
    const QString key = m_key;
    QTimer::singleShot(static_cast<int>(qBound(qint64(1), next - DeviceClock::nowMs() + 1, qint64(60000))),
                       QCoreApplication::instance(), [key] { releaseIfIdle(key); });
}

void UdpPort::endWaiting(Waiter *waiter)
{
    waiters.removeAll(waiter);
    // A send whose answer was refused as alike to one taken is not owed it: later requests need
    // not wait for it.
    int answeredAlike = waiter->done ? waiter->passedAlike : 0;
    for (int i = 0; i < attempts.size() && answeredAlike > 0;) {
        if (attempts.at(i).owner == waiter) {
            attempts.removeAt(i);
            --answeredAlike;
        } else {
            ++i;
        }
    }
    for (Attempt &attempt : attempts) {
        if (attempt.owner == waiter) {
            attempt.owner = nullptr;
            attempt.taken = waiter->done ? waiter->reply : QByteArray();
        }
    }
    if (waiters.isEmpty() && QCoreApplication::instance())
        m_linger->start();
}

void UdpPort::forgetOld()
{
    const qint64 t = DeviceClock::nowMs();
    for (int i = attempts.size() - 1; i >= 0; --i) {
        if (!attempts.at(i).owner && attempts.at(i).forgetAt <= t)
            attempts.removeAt(i);
    }
}

// Whether two requests read records of one controller, whose answers only their records tell apart.
bool readsRecordsAlike(const Attempt &attempt, const QByteArray &request, const CommandRules &rules)
{
    return ((rules.batch && attempt.rules.batch) || (rules.record && attempt.rules.record))
           && attempt.request.mid(1, 3) == request.mid(1, 3);
}

// Whether a send of an ended exchange, still owed its answer, could answer the waiter's request
// as well, with nothing in the reply to tell the two apart: the very same request (its answer
// from a moment ago), or a read of records whose exchange took nothing to compare a copy with.
// A stored record does not change, so the same slot asked again may take its late answer.
bool mistakable(const Attempt &attempt, const Waiter &waiter)
{
    if (attempt.owner || attempt.target != waiter.target || attempt.port != waiter.port)
        return false;
    if (attempt.request == waiter.request)
        return !waiter.rules.record;
    return attempt.taken.isEmpty() && readsRecordsAlike(attempt, waiter.request, waiter.rules);
}

// Whether a reply is a copy of what an ended read of records took, and so its late answer: the
// same batch (or a piece of it), or the same record (the door states after it may have changed).
bool copyOfTaken(const Attempt &attempt, const QByteArray &data)
{
    if (attempt.rules.batch)
        return attempt.taken.contains(data);
    const int length = data.size() > 5 && static_cast<quint8>(data.at(5)) == RecordUnit34 ? 11 : 10;
    return attempt.taken.size() == data.size() && data.size() >= HeaderBytes + length
           && attempt.taken.mid(HeaderBytes, length) == data.mid(HeaderBytes, length);
}

// Waits until no send of an ended exchange that the waiter's reply could be mistaken for is owed
// its answer: for a request whose answer is the controller's state now, an earlier answer is no
// answer to it.
void UdpPort::awaitNoneOwed(const Waiter &waiter)
{
    while (true) {
        readPending();
        forgetOld();
        qint64 until = -1;
        for (const Attempt &attempt : attempts) {
            if (mistakable(attempt, waiter))
                until = qMax(until, attempt.forgetAt);
        }
        if (until < 0)
            return;
        Yield::waitFor(socket, &QUdpSocket::readyRead, static_cast<int>(qMax(qint64(1), until - DeviceClock::nowMs())),
                       DeviceClock::WaitReason::OwedAnswer);
    }
}

void UdpPort::readPending()
{
    while (socket->hasPendingDatagrams())
        take(socket->receiveDatagram());
}

void UdpPort::take(const QNetworkDatagram &datagram)
{
    const QByteArray data = datagram.data();
    if (data.isEmpty())
        return;
    forgetOld();
    // The rest of a reply that comes in pieces.
    for (Waiter *waiter : waiters) {
        if (waiter->done || waiter->gathered.isEmpty() || !isFrom(datagram, waiter->target, waiter->port))
            continue;
        const QByteArray combined = waiter->gathered + data;
        const ReplyCheck check = checkReply(combined, waiter->request, waiter->rules.testSum);
        if ((check.status != ReplyStatus::Ok && check.status != ReplyStatus::Short)
            || check.frames > framesExpected(waiter->rules, check.unitLength))
            continue;
        waiter->gathered = combined;
        if (isComplete(waiter->rules, check) && !finish(waiter, combined))
            waiter->gathered.clear();
        return;
    }
    int lateRead = -1;  // an ended read of records whose send the reply may still be the answer to
    for (int i = 0; i < attempts.size(); ++i) {
        const Attempt attempt = attempts.at(i);
        if (!isFrom(datagram, attempt.target, attempt.port))
            continue;
        const ReplyCheck check = checkReply(data, attempt.request, attempt.rules.testSum);
        if (check.status != ReplyStatus::Ok && check.status != ReplyStatus::Short
            && check.status != ReplyStatus::BadChecksum)
            continue;  // another command's reply, or none at all
        Waiter *waiter = attempt.owner;
        if (!waiter && (attempt.rules.batch || attempt.rules.record) && !copyOfTaken(attempt, data)) {
            // Reads of records differ by their records: only a copy of what the ended exchange
            // took is surely its late answer; any other belongs to the read asked now, if one is.
            if (lateRead < 0)
                lateRead = i;
            continue;
        }
        if (!waiter && !attempt.rules.batch && !attempt.rules.stateNow) {
            // A late answer to an exchange that has ended answers no later request, unless that
            // request asks the very same thing again and the answer cannot have changed since.
            for (Waiter *other : waiters) {
                if (!other->done && other->request == attempt.request && other->target == attempt.target
                    && other->port == attempt.port) {
                    waiter = other;
                    break;
                }
            }
        }
        if (check.status == ReplyStatus::BadChecksum) {
            if (attempt.owner)
                attempt.owner->sawBadSum = true;
        } else if (waiter && !waiter->done && !offer(waiter, data, check)) {
            return;  // refused: the attempt is still owed its answer
        }
        attempts.removeAt(i);
        return;
    }
    if (lateRead >= 0) {
        attempts.removeAt(lateRead);  // no such read is asked now: the ended exchange's late answer
        return;
    }
    // Otherwise nothing is owed by that sender: a stray, or a reply arriving while nothing is asked.
}

bool UdpPort::offer(Waiter *waiter, const QByteArray &data, const ReplyCheck &check)
{
    if (check.status == ReplyStatus::Short
        || (check.status == ReplyStatus::Ok && check.frames < framesExpected(waiter->rules, check.unitLength))) {
        waiter->gathered = data;
        return true;
    }
    if (isComplete(waiter->rules, check))
        return finish(waiter, data);
    return true;  // an answer of the wrong shape: it answered, but gives nothing
}

bool UdpPort::finish(Waiter *waiter, const QByteArray &reply)
{
    // What may be a copy of an answer taken before is held while the answer behind it may come
    // (the attempt is still owed its answer).
    if (waiter->screen->hear(reply, waiter->sinceSend.elapsed()) == CopiedAnswer::Screen::Heard::Hold)
        return false;
    accept(waiter, reply);
    return true;
}

void UdpPort::accept(Waiter *waiter, const QByteArray &reply)
{
    CopiedAnswer::remember(waiter->controller, waiter->request, reply, waiter->rules, waiter->owedMs);
    waiter->reply = reply;
    waiter->done = true;
}

struct WaitingScope {
    UdpPort *port;
    Waiter *waiter;
    WaitingScope(UdpPort *p, Waiter *w) : port(p), waiter(w) { port->waiters.append(waiter); }
    ~WaitingScope() { port->endWaiting(waiter); }
};

} // namespace

namespace UdpExchange {

ExchangeResult run(const QString &ip, int port, const QByteArray &frame, int waitMs,
                   const ExchangeSettings &settings)
{
    ExchangeResult result;
    // The pause keeps requests apart on the line: counted from the end of the exchange before,
    // so that what the caller did meanwhile (storing a batch) is part of it, not added to it.
    static qint64 lastEnded = -1;
    const qint64 since = lastEnded < 0 ? settings.udpPauseMs : DeviceClock::nowMs() - lastEnded;
    Yield::pause(static_cast<int>(qMax<qint64>(0, settings.udpPauseMs - since)), DeviceClock::WaitReason::PauseBetweenSends);
    const struct EndedAt {
        ~EndedAt() { lastEnded = DeviceClock::nowMs(); }
    } endedAt;
    const QHostAddress target(ip.trimmed());
    if (target.isNull() || port < 1 || port > 0xFFFF) {
        result.errCode = ErrCodes::PortNotOpened;
        return result;
    }
    const QHostAddress local = settings.localAddress.isEmpty()
                                   ? QHostAddress(QHostAddress::AnyIPv4)
                                   : QHostAddress(settings.localAddress);
    UdpPort *udpPort = UdpPort::acquire(local, static_cast<quint16>(port));
    if (!udpPort) {
        result.errCode = ErrCodes::PortNotOpened;
        return result;
    }
    // What came before this request was sent answers nothing it asks.
    udpPort->readPending();

    Waiter waiter;
    waiter.request = frame;
    waiter.rules = rulesFor(static_cast<quint8>(frame.at(4)), settings.sendKey);
    waiter.target = target;
    waiter.port = static_cast<quint16>(port);
    waiter.controller = controllerKey(target, port, frame);
    waiter.screen.emplace(waiter.controller, frame, waiter.rules, settings.decisive, settings.copySettleMs);
    const int sends = qMax(1, settings.udpSends);
    // A reply later than every wait of its exchange is still set against its request for as long
    // again as the whole exchange may last; after that it counts as lost.
    const qint64 lateWindow = static_cast<qint64>(waitMs) * sends;
    waiter.owedMs = lateWindow;
    const WaitingScope scope(udpPort, &waiter);
    if (waiter.rules.stateNow || waiter.rules.batch || waiter.rules.record)
        udpPort->awaitNoneOwed(waiter);

    for (int send = 0; send < sends; ++send) {
        waiter.gathered.clear();
        if (udpPort->socket->writeDatagram(frame, target, static_cast<quint16>(port)) != frame.size()) {
            result.errCode = ErrCodes::PortNotOpened;
            return result;
        }
        Attempt attempt;
        attempt.request = frame;
        attempt.rules = waiter.rules;
        attempt.target = target;
        attempt.port = waiter.port;
        attempt.owner = &waiter;
        attempt.forgetAt = DeviceClock::nowMs() + lateWindow;
        udpPort->attempts.append(attempt);
        waiter.sinceSend.start();
        waiter.screen->beginSend();
        while (true) {
            // Everything already come is heard before anything held is settled: a copy and the
            // answer behind it arrive together.
            udpPort->readPending();
            if (waiter.done) {
                result.reply = waiter.reply;
                result.controller = waiter.controller;
                return result;
            }
            qint64 remaining = waitMs - waiter.sinceSend.elapsed();
            const bool holding = waiter.screen->holding();
            if (holding) {
                const qint64 settleLeft = waiter.screen->settleAtMs() - waiter.sinceSend.elapsed();
                if (settleLeft <= 0 || remaining <= 0) {
                    // It answered one of the sends, as each reply passed over may have answered
                    // another: those are owed nothing once the exchange has its answer.
                    ++waiter.passedAlike;
                    QByteArray taken;
                    if (waiter.screen->settle(&taken)) {
                        udpPort->accept(&waiter, taken);
                        result.reply = waiter.reply;
                        result.controller = waiter.controller;
                        result.heldAsCopy = true;
                        return result;
                    }
                    // Passed over and asked again at once (what else is still on its way is
                    // screened as it comes); on the last send, its wait goes on.
                    if (send + 1 < sends || remaining <= 0)
                        break;
                    continue;
                }
                remaining = qMin(remaining, settleLeft);
            } else if (remaining <= 0) {
                break;
            }
            Yield::waitFor(udpPort->socket, &QUdpSocket::readyRead, static_cast<int>(remaining),
                           holding ? DeviceClock::WaitReason::HeldCopy : DeviceClock::WaitReason::Reply);
        }
    }
    result.errCode = waiter.sawBadSum ? ErrCodes::BadChecksum : ErrCodes::NoReply;
    return result;
}

void awaitOwedAnswers() { UdpPort::awaitAllOwed(); }

} // namespace UdpExchange
