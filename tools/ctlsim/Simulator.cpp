/*
 * Hosts simulated controllers on UDP sockets and pseudo-terminal lines and answers the requests
 * that reach them. A frame is decoded, matched to a controller by address and passed to respond(),
 * which asks the controller for its reply, applies a fault if one is due, and hands the bytes to
 * deliver() for sending now or on timers. Replies held back for a later request wait in m_held,
 * which all controllers share. Each transport supplies its own send function, so the fault
 * handling is the same for UDP, serial and search. Frames are logged after handling, so the entry
 * carries the resulting note.
 */
#include "tools/ctlsim/Simulator.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/HexText.h"
#include "tools/ctlsim/PtyLine.h"
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkDatagram>
#include <QPointer>
#include <QSerialPort>
#include <QTimer>
#include <QUdpSocket>

using namespace ControllerFrame;

namespace {
// Rewrites the number of every frame of a reply (and its sum): another controller's answer.
QByteArray renumber(QByteArray reply, quint16 number)
{
    // Walks frame by frame, as a reply may hold several back to back; byte 5 of each is its full
    // length.
    int pos = 0;
    while (pos + HeaderBytes <= reply.size()) {
        const int length = static_cast<quint8>(reply.at(pos + 5));
        // A length below header plus trailer could stall the loop (0 would never advance), and one
        // past the end would write outside the reply. The rest then stays as it is.
        if (length < HeaderBytes + TrailerBytes || pos + length > reply.size())
            break;
        reply[pos + 2] = static_cast<char>(number >> 8);
        reply[pos + 3] = static_cast<char>(number & 0xFF);
        // Summed after the new number is in place, or the frame would fail on its checksum and not
        // on its number. The sum leaves out the trailer and is stored high byte first.
        const quint16 sum = byteSum(reply, pos, pos + length - TrailerBytes);
        reply[pos + length - 3] = static_cast<char>(sum >> 8);
        reply[pos + length - 2] = static_cast<char>(sum & 0xFF);
        pos += length;
    }
    return reply;
}

QString faultName(SimFault::Kind kind)
{
    // Indexed by the enum value, so the order must follow SimFault::Kind: Lost is 10 and gives
    // "request lost". A new kind needs its name at the same position.
    static const char *names[] = {"no reply", "delayed reply", "bad checksum", "bad start byte",
                                  "other controller", "stray reply first", "short reply",
                                  "split reply", "bad status", "duplicate reply",
                                  "request lost", "copy with the next answer", "late reply",
                                  "stray reply", "copy with a later answer"};
    return QString::fromLatin1(names[kind]);
}
}

Simulator::Simulator(QObject *parent) : QObject(parent) {}

Simulator::~Simulator() = default;

// Returns nullptr, with nothing added, when the address cannot be bound. Otherwise the simulator
// keeps ownership and the caller gets a plain pointer.
SimController *Simulator::addUdpController(int type, int number, const QHostAddress &ip, quint16 port)
{
    auto hosted = std::make_unique<Hosted>();
    hosted->controller = std::make_unique<SimController>(type, number);
    hosted->controller->ip = ip;
    hosted->controller->port = port;
    hosted->socket = new QUdpSocket(this);
    // Shared, so the library may bind the same port on the wildcard address beside us.
    if (!hosted->socket->bind(ip, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        delete hosted->socket;
        return nullptr;
    }
    // Taken before the move below empties `hosted`. The object itself stays where it is on the
    // heap, so the pointer captured by the slot holds while m_hosted grows.
    Hosted *raw = hosted.get();
    connect(raw->socket, &QUdpSocket::readyRead, this, [this, raw] { onUdpReadable(raw); });
    m_hosted.push_back(std::move(hosted));
    return raw->controller.get();
}

int Simulator::addSerialLine()
{
    auto *pty = new PtyLine(this);
    if (!pty->isValid()) {
        delete pty;
        return -1;
    }
    // The index is both the caller's handle for the line and what the slot captures, so lines must
    // keep their positions in m_lines.
    const int index = m_lines.size();
    m_lines.append({pty, nullptr});
    connect(pty, &PtyLine::frameReceived, this,
            [this, index](const QByteArray &frame) { onSerialFrame(index, frame); });
    return index;
}

QString Simulator::linePath(int line) const
{
    return line >= 0 && line < m_lines.size() ? m_lines.at(line).pty->devicePath() : QString();
}

void Simulator::paceLine(int line, int baud)
{
    if (line >= 0 && line < m_lines.size())
        m_lines.at(line).pty->setBaud(baud);
}

// Several controllers may share a line; onSerialFrame() offers each frame to all of them and lets
// the address decide. The line must exist already.
SimController *Simulator::addSerialController(int line, int type, int number)
{
    if (line < 0 || line >= m_lines.size())
        return nullptr;
    auto hosted = std::make_unique<Hosted>();
    hosted->controller = std::make_unique<SimController>(type, number);
    hosted->line = line;
    SimController *raw = hosted->controller.get();
    m_hosted.push_back(std::move(hosted));
    return raw;
}

bool Simulator::startSearch(const QHostAddress &address, quint16 port)
{
    // A second call replaces the earlier search socket. After a failed bind m_search is null
    // again, so the former search port is no longer served either.
    delete m_search;
    m_search = new QUdpSocket(this);
    if (!m_search->bind(address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        delete m_search;
        m_search = nullptr;
        return false;
    }
    connect(m_search, &QUdpSocket::readyRead, this, &Simulator::onSearchReadable);
    return true;
}

SimController *Simulator::controller(const QString &serial) const
{
    for (const auto &hosted : m_hosted) {
        if (hosted->controller->serial() == serial)
            return hosted->controller.get();
    }
    return nullptr;
}

QList<SimController *> Simulator::controllers() const
{
    QList<SimController *> list;
    for (const auto &hosted : m_hosted)
        list << hosted->controller.get();
    return list;
}

// The controller handles the swipe in any case; only the bytes it wants pushed unasked are sent
// from here, and only over a serial line. A controller without a line pushes nothing.
void Simulator::swipe(SimController *controller, quint32 card, int reader, bool passed)
{
    const QByteArray push = controller->swipe(card, reader, passed);
    if (push.isEmpty())
        return;
    for (const auto &hosted : m_hosted) {
        if (hosted->controller.get() == controller && hosted->line >= 0)
            m_lines.at(hosted->line).pty->write(push);
    }
}

bool Simulator::holdLine(int line, bool busy)
{
    if (line < 0 || line >= m_lines.size())
        return false;
    Line &l = m_lines[line];
    // Releasing a line that is not held succeeds as well, so the call can be repeated without
    // harm.
    if (!busy) {
        delete l.holder;
        l.holder = nullptr;
        return true;
    }
    if (l.holder)
        return true;
    l.holder = new QSerialPort(l.pty->devicePath(), this);
    // A workstation keeps its line open a moment after an exchange: the port is taken once it is
    // free, as another program would take it.
    QDeadlineTimer deadline(5000);
    while (!l.holder->open(QIODevice::ReadWrite)) {
        if (deadline.hasExpired()) {
            delete l.holder;
            l.holder = nullptr;
            return false;
        }
        // A nested event loop instead of a sleep: timers and sockets go on being served during the
        // 20 ms between tries, so requests may be answered before this method returns.
        QEventLoop wait;
        QTimer::singleShot(20, &wait, &QEventLoop::quit);
        wait.exec();
    }
    return true;
}

// Fills in what the frame alone tells. The sender, the controller's serial and the note are left
// to the caller, which knows them only after matching and answering.
FrameLogEntry Simulator::entryFor(const QString &transport, const QByteArray &frame,
                                  const SimRequest &request) const
{
    FrameLogEntry entry;
    entry.at = QDateTime::currentDateTime();
    entry.transport = transport;
    entry.rawHex = HexText::fromBytes(frame);
    entry.wellFormed = request.wellFormed;
    entry.codeHex = HexText::numToStrHex(request.code, 1);
    entry.baseCode = HexText::numToStrHex(request.baseCode, 1);
    entry.keyed = request.keyed;
    entry.dataHex = HexText::fromBytes(request.data);
    return entry;
}

void Simulator::record(FrameLogEntry entry)
{
    m_log.append(entry);
    emit frameLogged(entry);
}

void Simulator::onUdpReadable(Hosted *hosted)
{
    // One signal may stand for several datagrams, so the queue is emptied here. hosted->socket is
    // looked up anew on each pass because rebind() may have put another socket in its place.
    while (hosted->socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = hosted->socket->receiveDatagram();
        const QByteArray frame = datagram.data();
        SimController *controller = hosted->controller.get();
        const SimRequest request = controller->decode(frame);
        FrameLogEntry entry = entryFor(QStringLiteral("udp"), frame, request);
        entry.from = datagram.senderAddress().toString();
        if (!request.wellFormed) {
            entry.note = QStringLiteral("not a request frame");
        } else if (!controller->addressedBy(request)) {
            entry.note = QStringLiteral("addressed to another controller");
        } else {
            entry.controller = controller->serial();
            // The send function can outlive this call inside a timer or m_held, and rebind() may
            // delete the socket meanwhile. The guarded pointer turns null then, and the bytes are
            // dropped.
            QPointer<QUdpSocket> socket = hosted->socket;
            const QHostAddress to = datagram.senderAddress();
            const quint16 toPort = static_cast<quint16>(datagram.senderPort());
            emit requestArrived(entry);
            answerRequest(controller, request, entry, [socket, to, toPort](const QByteArray &bytes) {
                if (socket)
                    socket->writeDatagram(bytes, to, toPort);
            });
            // Done after answering, so that a reply sent at once still leaves from the address the
            // request was sent to.
            if (request.baseCode == 0x4A)
                rebind(hosted);
        }
        record(entry);
    }
}

void Simulator::onSerialFrame(int line, const QByteArray &frame)
{
    // Each controller that takes the frame logs its own entry; a frame nobody takes gets a single
    // entry below, with the reason in its note.
    bool taken = false;
    for (const auto &hosted : m_hosted) {
        if (hosted->line != line)
            continue;
        SimController *controller = hosted->controller.get();
        const SimRequest request = controller->decode(frame);
        if (!request.wellFormed || !controller->addressedBy(request))
            continue;
        taken = true;
        FrameLogEntry entry = entryFor(QStringLiteral("serial"), frame, request);
        entry.controller = controller->serial();
        QPointer<PtyLine> pty = m_lines.at(line).pty;
        emit requestArrived(entry);
        answerRequest(controller, request, entry, [pty](const QByteArray &bytes) {
            if (pty)
                pty->write(bytes);
        });
        record(entry);
    }
    if (!taken) {
        // A throwaway controller, used only to decode the frame for the log.
        const SimRequest request = SimController(0, 0).decode(frame);
        FrameLogEntry entry = entryFor(QStringLiteral("serial"), frame, request);
        entry.note = request.wellFormed ? QStringLiteral("no controller with that address on the line")
                                        : QStringLiteral("not a request frame");
        record(entry);
    }
}

void Simulator::onSearchReadable()
{
    while (m_search && m_search->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_search->receiveDatagram();
        const QByteArray frame = datagram.data();
        const SimRequest request = SimController(0, 0).decode(frame);
        FrameLogEntry entry = entryFor(QStringLiteral("search"), frame, request);
        QPointer<QUdpSocket> socket = m_search;
        const QHostAddress to = datagram.senderAddress();
        const quint16 toPort = static_cast<quint16>(datagram.senderPort());
        const Sender send = [socket, to, toPort](const QByteArray &bytes) {
            if (socket)
                socket->writeDatagram(bytes, to, toPort);
        };
        // Type and number both 0 address no one in particular; for 0x47 each UDP controller then
        // answers.
        const bool anyController = request.typeByte == 0 && request.number == 0;
        QStringList answered;
        for (const auto &hosted : m_hosted) {
            SimController *controller = hosted->controller.get();
            // Controllers on a serial line cannot be reached through the search port.
            if (!request.wellFormed || hosted->line >= 0)
                continue;
            // The search port compares the raw code, not the base code that the other transports
            // use.
            if (request.code == 0x49) {
                const QByteArray reply = controller->searchReply(request);
                if (reply.isEmpty())
                    continue;
                // The reply is worked out beforehand because an empty one means this controller
                // stays silent: respond() must not run then, as it would use up a request and
                // perhaps a fault. Capturing by reference is fine, since respond() calls the
                // function before it returns.
                respond(controller, 0x49, [&reply](QString *) { return reply; }, entry, send);
            } else if ((request.code == 0x4A && controller->addressedBy(request))
                       || (request.code == 0x47 && (anyController || controller->addressedBy(request)))) {
                SimRequest own = controller->decode(frame);
                own.baseCode = request.code;  // the search port never sees the send key
                own.keyed = false;
                respond(controller, own.baseCode, [controller, &own](QString *note) { return controller->answer(own, note); },
                        entry, send);
                if (request.code == 0x4A)
                    rebind(hosted.get());
            } else {
                continue;
            }
            answered << controller->serial();
        }
        // One datagram gives one log entry, however many controllers answered; their serials are
        // joined with commas.
        entry.controller = answered.join(QLatin1Char(','));
        if (answered.isEmpty() && entry.note.isEmpty())
            entry.note = request.wellFormed ? QStringLiteral("no controller answered")
                                            : QStringLiteral("not a request frame");
        record(entry);
    }
}

void Simulator::answerRequest(SimController *controller, const SimRequest &request,
                              FrameLogEntry &entry, const Sender &send)
{
    // Passing the request along is what makes a Stray fault possible; the search port passes none,
    // so no stray goes out there.
    respond(controller, request.baseCode,
            [controller, &request](QString *note) { return controller->answer(request, note); }, entry, send,
            &request);
}

// Counts this request against the held replies of the controller and removes those now due. With
// requestsLeft 2, the first matching request brings it to 1 and the second to 0, which makes it
// due. An entry with code 0 counts each request of its controller, any other only requests of its
// own command.
QList<Simulator::Held> Simulator::takeHeld(SimController *controller, quint8 baseCode)
{
    QList<Held> due;
    for (int i = 0; i < m_held.size();) {
        Held &held = m_held[i];
        const bool counts = held.controller == controller && (held.code == 0 || held.code == baseCode);
        if (counts && --held.requestsLeft <= 0) {
            // The index stays put after a removal, as the next entry has moved into this place.
            due.append(held);
            m_held.removeAt(i);
        } else {
            ++i;
        }
    }
    return due;
}

// The order of sending is: step copies without a delay, held copies, a stray, the answer itself,
// then held late replies. Copies and records with a delay follow on timers.
void Simulator::respond(SimController *controller, quint8 baseCode, const Answer &answer, FrameLogEntry &entry,
                        const Sender &send, const SimRequest *request)
{
    // Comes first because the steps below are matched against requestsTaken, which must already
    // stand for this request.
    const QList<SimCopy> copies = controller->takeRequest();
    SimFault fault;
    bool faulty = controller->takeFault(baseCode, &fault);
    for (const SimStep &step : std::as_const(controller->steps)) {
        // A step that wants its answer after the next one is turned into a Late fault with the
        // default `later` of 1. It overrides any other fault taken, except Lost, where there is no
        // answer to hold back.
        if (step.atRequest == controller->requestsTaken && step.answerAfterNext && !(faulty && fault.kind == SimFault::Lost)) {
            fault = SimFault{SimFault::Late};
            faulty = true;
        }
    }
    // Leaves before answer() is called, so the request changes nothing through it, and before
    // takeHeld(), so held replies do not count this request. answered() still runs, with empty
    // bytes.
    if (faulty && fault.kind == SimFault::Lost) {
        entry.note = faultName(fault.kind);
        controller->answered({});
        return;
    }
    for (const SimCopy &copy : copies) {
        if (copy.afterMs <= 0)
            send(copy.bytes);
    }
    // Must run before this reply is put into m_held below; otherwise a reply held for the next
    // request would count its own request and fall due at once.
    const QList<Held> held = takeHeld(controller, baseCode);
    for (const Held &h : held) {
        if (h.beforeAnswer)
            h.send(h.bytes);
    }
    if (faulty && fault.kind == SimFault::Stray && request) {
        SimRequest unasked = *request;
        unasked.data = fault.strayData;
        // Filled with zeros up to the real request's data length, so the stray command has at
        // least as much data as the one asked.
        if (unasked.data.size() < request->data.size())
            unasked.data.append(QByteArray(request->data.size() - unasked.data.size(), '\0'));
        QString unused;
        send(controller->answer(unasked, &unused));
    }
    QString note;
    const QByteArray reply = answer(&note);
    if (!note.isEmpty())
        entry.note = note;
    if (faulty && (fault.kind == SimFault::CopyIntoNext || fault.kind == SimFault::Late)) {
        const bool late = fault.kind == SimFault::Late;
        // A Late reply is held to go after a later answer, a copy to go before the next one.
        // `later` is raised to at least 1, as the current request cannot be the later one.
        m_held.append({controller, late ? qMax(1, fault.later) : 1, !late, reply, send});
    }
    if (faulty && fault.kind == SimFault::CopyIntoLater) {
        // With later 2, copies 3 and together 2, six entries are held with counts 2, 2, 3, 3, 4,
        // 4: two copies go before each of the second, third and fourth following requests of this
        // command.
        for (int copy = 0; copy < qMax(1, fault.copies); ++copy) {
            for (int twice = 0; twice < qMax(1, fault.together); ++twice)
                m_held.append({controller, qMax(1, fault.later) + copy, true, reply, send, baseCode});
        }
    }
    const QString serial = controller->serial();
    // Only the answer's own pieces raise answerSent, once per piece; held replies, strays and step
    // copies go through the plain `send`. The serial is captured by value because a piece may
    // leave after this method has returned.
    const Sender sendAnswer = [this, serial, send](const QByteArray &bytes) {
        send(bytes);
        emit answerSent(serial);
    };
    deliver(reply, faulty ? &fault : nullptr, controller->number(), entry, sendAnswer);
    for (const Held &h : held) {
        if (!h.beforeAnswer)
            h.send(h.bytes);
    }
    controller->answered(reply);
    // The copies a step sends a while after the answer went out.
    const bool answerLate = faulty && (fault.kind == SimFault::Delay || fault.kind == SimFault::CopyIntoLater || fault.kind == SimFault::CopyIntoNext);
    // Shifts what follows by the answer's own delay: with a Delay fault of 300 ms and a copy set
    // to 200 ms, the copy leaves 500 ms from now.
    const int answerGoesAfter = answerLate ? fault.delayMs : 0;
    for (const SimCopy &copy : copies) {
        if (copy.afterMs > 0)
            QTimer::singleShot(answerGoesAfter + copy.afterMs, this, [send, bytes = copy.bytes] { send(bytes); });
    }
    // Records a step brings a while after the answer went out (a late answer goes out later).
    for (const SimStep &step : std::as_const(controller->steps)) {
        if (step.atRequest != controller->requestsTaken || step.arriveAfterMs <= 0 || step.arrive.isEmpty())
            continue;
        const QList<SimRecord> arriving = step.arrive;
        QTimer::singleShot(answerGoesAfter + step.arriveAfterMs, this, [this, serial, arriving] {
            // Looked up again by serial when the timer fires, so no controller pointer is kept
            // across the wait; if none is found, the records are dropped.
            if (SimController *hosted = this->controller(serial)) {
                hosted->records += arriving;
                emit recordsArrived(serial, static_cast<int>(arriving.size()));
            }
        });
    }
}

void Simulator::deliver(QByteArray reply, const SimFault *faultTaken, int number, FrameLogEntry &entry,
                        const Sender &send)
{
    // The fault only shapes this plan and the bytes in it; the loop at the end does the sending.
    // An empty plan means nothing is sent now.
    QList<QPair<int, QByteArray>> plan;  // (delay ms, bytes)
    if (!faultTaken) {
        plan.append({0, reply});
    } else {
        const SimFault &fault = *faultTaken;
        const QString name = faultName(fault.kind);
        // Keeps a note the controller gave while answering and adds the fault's name after it.
        entry.note = entry.note.isEmpty() ? name : entry.note + QStringLiteral("; ") + name;
        const int firstLength = reply.size() > 5 ? static_cast<quint8>(reply.at(5)) : 0;
        switch (fault.kind) {
        case SimFault::NoReply:
        case SimFault::Lost:
        case SimFault::Late:  // held back for a later request
            break;
        case SimFault::CopyIntoNext:  // the copy is held back for the next request
        case SimFault::CopyIntoLater:
            plan.append({fault.delayMs, reply});  // late as well, when it is told
            break;
        case SimFault::Stray:         // the stray went first
            plan.append({0, reply});
            break;
        case SimFault::Delay:
            plan.append({fault.delayMs, reply});
            break;
        case SimFault::BadChecksum:
            // Changes the low byte of the first frame's sum. XOR with a value other than 0 always
            // gives a different byte, so the sum cannot come out right by chance. The check keeps
            // the write inside the reply.
            if (firstLength >= HeaderBytes + TrailerBytes && firstLength <= reply.size())
                reply[firstLength - 2] = static_cast<char>(reply.at(firstLength - 2) ^ 0x5A);
            plan.append({0, reply});
            break;
        case SimFault::BadStart:
            reply[0] = 0x7E;
            plan.append({0, reply});
            break;
        case SimFault::OtherController:
            // renumber() corrects the sums too, so the wrong controller number is all that sets
            // this reply apart.
            plan.append({0, renumber(reply, static_cast<quint16>(number + 1))});
            break;
        case SimFault::StrayBefore:
            plan.append({0, renumber(reply, static_cast<quint16>(number + 1))});
            plan.append({fault.gapMs, reply});
            break;
        case SimFault::Short:
            plan.append({0, reply.left(fault.bytes)});
            break;
        case SimFault::Split: {
            // At least one part, which also keeps the division below from dividing by zero.
            const int parts = qMax(1, fault.parts);
            // Rounded up, so the last piece may be shorter: 100 bytes in 3 parts go as 34, 34 and
            // 32. At frame bounds, three frames of 40 bytes in 2 parts give a chunk of 60, raised
            // to 80, and so pieces of 80 and 40.
            int chunk = (reply.size() + parts - 1) / parts;
            // Cut at frame bounds when the reply holds several frames of one size.
            if (firstLength > 0 && reply.size() % firstLength == 0 && reply.size() > firstLength)
                chunk = ((chunk + firstLength - 1) / firstLength) * firstLength;
            for (int pos = 0, i = 0; pos < reply.size(); pos += chunk, ++i)
                plan.append({i * fault.gapMs, reply.mid(pos, chunk)});
            break;
        }
        case SimFault::Duplicate:
            plan.append({fault.delayMs, reply});
            plan.append({fault.delayMs + fault.gapMs, reply});
            break;
        case SimFault::BadStatus:
            if (reply.size() > 5) {
                reply[4] = 0x00;
                // The sum is made to fit the changed status, so the frame still passes its
                // checksum. The whole reply is treated as one frame here.
                const quint16 sum = byteSum(reply, 0, reply.size() - TrailerBytes);
                reply[reply.size() - 3] = static_cast<char>(sum >> 8);
                reply[reply.size() - 2] = static_cast<char>(sum & 0xFF);
            }
            plan.append({0, reply});
            break;
        }
    }
    // Pieces go out in order: each is timed from the start, never before the one ahead of it.
    int at = 0;
    for (const auto &piece : plan) {
        // Delays count from now and not from the previous piece: gaps of 0, 50 and 100 ms put the
        // pieces 50 ms apart.
        at = qMax(at, piece.first);
        const QByteArray bytes = piece.second;
        // Pieces without a delay go out before this method returns, which lets respond() send a
        // held late reply right behind them.
        if (at == 0)
            send(bytes);
        else
            QTimer::singleShot(at, this, [send, bytes] { send(bytes); });
    }
}

void Simulator::rebind(Hosted *hosted)
{
    // A controller on a serial line has no socket to move.
    if (!hosted->socket)
        return;
    SimController *controller = hosted->controller.get();
    if (hosted->socket->localAddress() == controller->ip && hosted->socket->localPort() == controller->port)
        return;
    auto *socket = new QUdpSocket(this);
    // The new socket is bound before the old one is given up, so a failed bind leaves the
    // controller reachable.
    if (!socket->bind(controller->ip, controller->port,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        delete socket;  // keeps listening where it was; the new settings are stored all the same
        return;
    }
    // Deleted later and not at once, because this can run inside the old socket's own readyRead
    // slot.
    hosted->socket->deleteLater();
    hosted->socket = socket;
    connect(socket, &QUdpSocket::readyRead, this, [this, hosted] { onUdpReadable(hosted); });
}
