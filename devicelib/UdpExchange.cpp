#include "devicelib/UdpExchange.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/Yield.h"
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

using namespace ControllerFrame;

namespace {
// Exchanges waiting at once on one local port each bind a socket of their own to it, and the
// system hands a datagram to one of them only: the newest. A datagram from another exchange's
// controller is passed on to that exchange, so no reply is lost to a neighbour.
struct Waiting {
    QUdpSocket *socket;
    QHostAddress target;
    int port;
    QList<QNetworkDatagram> handedOver;
};

QList<Waiting *> &waitingExchanges()
{
    static QList<Waiting *> list;
    return list;
}

bool isFrom(const QNetworkDatagram &datagram, const QHostAddress &address, int port)
{
    return datagram.senderPort() == port
           && datagram.senderAddress().isEqual(address, QHostAddress::ConvertV4MappedToIPv4);
}

void handOver(const Waiting *self, const QNetworkDatagram &datagram)
{
    for (Waiting *other : waitingExchanges()) {
        if (other != self && other->port == self->port && isFrom(datagram, other->target, other->port)) {
            other->handedOver.append(datagram);
            emit other->socket->readyRead();  // wakes its wait once the newer exchange is done
            return;
        }
    }
}

struct WaitingScope {
    Waiting *waiting;
    explicit WaitingScope(Waiting *w) : waiting(w) { waitingExchanges().append(w); }
    ~WaitingScope() { waitingExchanges().removeAll(waiting); }
};
}

namespace UdpExchange {

ExchangeResult run(const QString &ip, int port, const QByteArray &frame, int waitMs,
                   const ExchangeSettings &settings)
{
    ExchangeResult result;
    Yield::pause(settings.udpPauseMs);
    const QHostAddress target(ip.trimmed());
    if (target.isNull() || port < 1 || port > 0xFFFF) {
        result.errCode = ErrCodes::PortNotOpened;
        return result;
    }
    const QHostAddress local = settings.localAddress.isEmpty()
                                   ? QHostAddress(QHostAddress::AnyIPv4)
                                   : QHostAddress(settings.localAddress);
    // Each exchange has its own socket, so a second exchange started while this one waits
    // cannot pull the socket from under it.
    QUdpSocket socket;
    if (!socket.bind(local, static_cast<quint16>(port),
                     QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        result.errCode = ErrCodes::PortNotOpened;
        return result;
    }
    const quint8 code = static_cast<quint8>(frame.at(4));
    const int frames = code == 0x2F ? BatchUnits : 1;
    const bool testSum = code != 0x1D;
    bool sawBadSum = false;
    Waiting waiting{&socket, target, port, {}};
    const WaitingScope scope(&waiting);

    for (int send = 0; send < qMax(1, settings.udpSends); ++send) {
        if (socket.writeDatagram(frame, target, static_cast<quint16>(port)) != frame.size()) {
            result.errCode = ErrCodes::PortNotOpened;
            return result;
        }
        QByteArray gathered;
        QElapsedTimer clock;
        clock.start();
        while (true) {
            while (!waiting.handedOver.isEmpty() || socket.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = waiting.handedOver.isEmpty()
                                                      ? socket.receiveDatagram()
                                                      : waiting.handedOver.takeFirst();
                // Only the addressed controller answers; strays and empty datagrams are passed over.
                if (!isFrom(datagram, target, port)) {
                    handOver(&waiting, datagram);
                    continue;
                }
                if (datagram.data().isEmpty())
                    continue;
                // A batch may come in several datagrams: gather them while they fit together.
                for (const QByteArray &candidate : {gathered + datagram.data(), datagram.data()}) {
                    const ReplyCheck check = checkReply(candidate, frame, testSum);
                    if (check.status == ReplyStatus::BadChecksum)
                        sawBadSum = true;
                    if (check.status == ReplyStatus::Ok && check.frames >= frames) {
                        result.reply = candidate;
                        return result;
                    }
                    if (check.status == ReplyStatus::Ok || check.status == ReplyStatus::Short) {
                        gathered = candidate;
                        break;
                    }
                }
            }
            const qint64 remaining = waitMs - clock.elapsed();
            if (remaining <= 0)
                break;
            Yield::waitFor(&socket, &QUdpSocket::readyRead, static_cast<int>(remaining));
        }
    }
    result.errCode = sawBadSum ? ErrCodes::BadChecksum : ErrCodes::NoReply;
    return result;
}

} // namespace UdpExchange
