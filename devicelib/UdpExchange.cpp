#include "devicelib/UdpExchange.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/Yield.h"
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

using namespace ControllerFrame;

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

    for (int send = 0; send < qMax(1, settings.udpSends); ++send) {
        if (socket.writeDatagram(frame, target, static_cast<quint16>(port)) != frame.size()) {
            result.errCode = ErrCodes::PortNotOpened;
            return result;
        }
        QByteArray gathered;
        QElapsedTimer clock;
        clock.start();
        while (true) {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = socket.receiveDatagram();
                // Only the addressed controller answers; strays and empty datagrams are passed over.
                if (datagram.data().isEmpty() || datagram.senderPort() != port
                    || !datagram.senderAddress().isEqual(target,
                                                         QHostAddress::ConvertV4MappedToIPv4))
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
