/*
 * Runs one UDP exchange at a time for the controller search. OpenUdp drops the previous socket,
 * resolves the target and binds a new one; SendHexFrame then sends to that target, and replies
 * come back later through readPending as datagramArrived signals. Sending before a successful
 * OpenUdp just returns false.
 */
#include "controllers/SearchSocket.h"

#include "core/Settings.h"
#include "core/TextRules.h"
#include "devicelib/HexText.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QPointer>
#include <QUdpSocket>

SearchSocket::SearchSocket(QObject *parent) : QObject(parent) {}

SearchSocket::~SearchSocket() { Close(); }

void SearchSocket::Close()
{
    if (!m_socket)
        return;
    // Disconnecting first stops further readyRead calls from the old socket. It is deleted later,
    // not at once, because Close can run inside a handler that this very socket triggered.
    m_socket->disconnect(this);
    m_socket->close();
    m_socket->deleteLater();
    m_socket = nullptr;
}

bool SearchSocket::OpenUdp(const QString &host, int port)
{
    Close();
    if (port < 1 || port > 65535)
        return false;
    // A numeric address is taken as it is; only other text goes to the name lookup, where the
    // first IPv4 result wins because the socket is bound to IPv4.
    QHostAddress address(host.trimmed());
    if (address.isNull()) {
        const QHostInfo info = QHostInfo::fromName(host.trimmed());
        for (const QHostAddress &a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a;
                break;
            }
        }
    }
    if (address.isNull())
        return false;
    m_host = address;
    m_port = quint16(port);
    m_socket = new QUdpSocket(this);
    if (!m_socket->bind(QHostAddress::AnyIPv4, 0)) {
        Close();
        return false;
    }
    connect(m_socket, &QUdpSocket::readyRead, this, &SearchSocket::readPending);
    return true;
}

bool SearchSocket::SendHexFrame(const QString &frame)
{
    if (!m_socket || !HexText::isHex(frame) || frame.isEmpty())
        return false;
    return m_socket->writeDatagram(HexText::toBytes(frame), m_host, m_port) >= 0;
}

bool SearchSocket::IpFindDervice(const QString &host, int port, const QString &frame)
{
    if (!OpenUdp(host, port))
        return false;
    // The send result is not passed on: true here means that the socket opened.
    SendHexFrame(frame);
    return true;
}

void SearchSocket::readPending()
{
    // A datagram handler may close this socket (a new command binds afresh): stop reading then.
    QPointer<QUdpSocket> socket = m_socket;
    // Both tests are needed: a closed socket lives on until its deferred deletion, so the guarded
    // pointer can still be set after m_socket has moved to another socket or to null.
    while (socket && socket == m_socket && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        emit datagramArrived(HexText::fromBytes(datagram.data()));
    }
}

QString SearchSocket::SearchAddress()
{
    const QString address = ReadSetting(QStringLiteral("NetSearch"), QStringLiteral("Address")).trimmed();
    return address.isEmpty() ? QStringLiteral("255.255.255.255") : address;
}

int SearchSocket::SearchPort()
{
    qint64 port = 0;
    // A port that is no whole number or lies outside 1 to 65535 falls back to the default, just
    // like an unset one.
    if (ReadWholeNumber(ReadSetting(QStringLiteral("NetSearch"), QStringLiteral("Port")), &port) && port >= 1
        && port <= 65535)
        return int(port);
    return 60000;
}

bool SearchSocket::IsSearchReply(const QString &hex)
{
    return hex.size() >= 36 && hex.startsWith(QLatin1String("8E"), Qt::CaseInsensitive);
}
