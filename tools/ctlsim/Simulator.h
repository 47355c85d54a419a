// Hosts simulated controllers on loopback UDP addresses, on pseudo-terminal lines and on the
// network-search port; logs every frame received and injects the faults set on a controller.
#pragma once
#include "tools/ctlsim/FrameLog.h"
#include "tools/ctlsim/SimController.h"
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <memory>
#include <vector>

class PtyLine;
class QSerialPort;
class QUdpSocket;

class Simulator : public QObject
{
    Q_OBJECT
public:
    explicit Simulator(QObject *parent = nullptr);
    ~Simulator() override;

    // A controller reached by UDP at ip:port; nullptr when that address cannot be bound.
    SimController *addUdpController(int type, int number, const QHostAddress &ip, quint16 port);
    // A pseudo-terminal line (an RS-485 bus); its index, or -1 when none could be made.
    int addSerialLine();
    QString linePath(int line) const;
    // Carries the line's replies as a line at `baud` would, by their length (0: at once).
    void paceLine(int line, int baud);
    SimController *addSerialController(int line, int type, int number);
    // Listens for the network search ("49", "4A", "47"); any address, port 60000 by default.
    bool startSearch(const QHostAddress &address = QHostAddress::AnyIPv4, quint16 port = 60000);

    SimController *controller(const QString &serial) const;
    QList<SimController *> controllers() const;

    // A card swiped at a controller's reader; in card-reading mode on a serial line the card is
    // pushed down the line at once.
    void swipe(SimController *controller, quint32 card, int reader = 1, bool passed = true);
    // Keeps a line's device open from here, so that the library finds the port busy.
    bool holdLine(int line, bool busy);

    const QList<FrameLogEntry> &log() const { return m_log; }
    void clearLog() { m_log.clear(); }

signals:
    // A request addressed to a hosted controller, before it is answered (code and data only).
    void requestArrived(const FrameLogEntry &entry);
    // Every frame once handled, answered or not, with what was done.
    void frameLogged(const FrameLogEntry &entry);
    // Records a step brought some time after an answer have arrived at the controller.
    void recordsArrived(const QString &serial, int count);
    // A controller's answer to a request goes out (on a paced line: begins to), however late.
    void answerSent(const QString &serial);

private:
    struct Hosted {
        std::unique_ptr<SimController> controller;
        QUdpSocket *socket = nullptr;
        int line = -1;
    };
    struct Line {
        PtyLine *pty = nullptr;
        QSerialPort *holder = nullptr;
    };
    using Sender = std::function<void(const QByteArray &)>;
    using Answer = std::function<QByteArray(QString *note)>;
    // A reply a fault holds back for a later request of its controller.
    struct Held {
        SimController *controller = nullptr;
        int requestsLeft = 1;      // it goes with the answer to the request that brings this to 0
        bool beforeAnswer = true;  // just before that answer, else just after it
        QByteArray bytes;
        Sender send;               // to whoever asked for it
        quint8 code = 0;           // only requests of this command count; 0: every request
    };

    void onUdpReadable(Hosted *hosted);
    void onSerialFrame(int line, const QByteArray &frame);
    void onSearchReadable();
    void answerRequest(SimController *controller, const SimRequest &request,
                       FrameLogEntry &entry, const Sender &send);
    // Takes the request's fault: a lost request is not acted on; otherwise answered and delivered,
    // with the replies held back for it. `request` (when there is one) gives a stray its command.
    void respond(SimController *controller, quint8 baseCode, const Answer &answer, FrameLogEntry &entry,
                 const Sender &send, const SimRequest *request = nullptr);
    // The held replies that go with the controller's request of `baseCode` now, taken off the list.
    QList<Held> takeHeld(SimController *controller, quint8 baseCode);
    void deliver(QByteArray reply, const SimFault *faultTaken, int number, FrameLogEntry &entry,
                 const Sender &send);
    void rebind(Hosted *hosted);
    void record(FrameLogEntry entry);
    FrameLogEntry entryFor(const QString &transport, const QByteArray &frame,
                           const SimRequest &request) const;

    std::vector<std::unique_ptr<Hosted>> m_hosted;
    QList<Line> m_lines;
    QUdpSocket *m_search = nullptr;
    QList<FrameLogEntry> m_log;
    QList<Held> m_held;  // oldest first
};
