// The UDP socket of the network search and of the controller editor's address search: bound anew
// to a free local port for each command, sends one frame given as hex text, and hands every
// datagram it receives over as upper-case hex text. The address and port the search is sent to are
// the settings NetSearch/Address and NetSearch/Port (255.255.255.255 and 60000 when unset).
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

class QUdpSocket;

class SearchSocket : public QObject {
    Q_OBJECT
public:
    explicit SearchSocket(QObject *parent = nullptr);
    ~SearchSocket() override;

    // Closes the socket when open, aims it at host:port and binds it; false when the host does not
    // resolve or the bind fails. The bind answers at once, so there is no wait.
    bool OpenUdp(const QString &host, int port);
    // Sends the bytes of a hex frame as one datagram to the aimed host and port; false on failure.
    bool SendHexFrame(const QString &frame);
    // OpenUdp, then SendHexFrame when it opened.
    bool IpFindDervice(const QString &host, int port, const QString &frame);
    void Close();

    static QString SearchAddress();
    static int SearchPort();
    // Whether a datagram can be a search reply: 18 bytes or more, starting with 8E.
    static bool IsSearchReply(const QString &hex);

signals:
    void datagramArrived(const QString &hex);

private:
    void readPending();

    QUdpSocket *m_socket = nullptr;
    QHostAddress m_host;
    quint16 m_port = 0;
};
