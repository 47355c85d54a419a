// A network of its own for a workstation run as a child program: a network namespace joined to the
// test's by a pair of virtual links, and a relay on the test's side of the pair to the PostgreSQL
// test cluster (which listens on 127.0.0.1 only). The network is cut in the kernel, every packet
// on the pair dropped both ways (a queue that holds none), so that neither end hears the other
// (keepalives unanswered, a reset lost) until it is restored. Needs root.
#pragma once

#include "HeldEndProxy.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <arpa/inet.h>
#include <memory>
#include <unistd.h>

class CutNetwork {
public:
    explicit CutNetwork(int serverPort)
    {
        // Names and addresses of this test process's own: another run beside it makes its own.
        const qint64 pid = QCoreApplication::applicationPid();
        m_namespace = QStringLiteral("velmora-cut-%1").arg(pid);
        m_hostLink = QStringLiteral("vc%1h").arg(pid);
        m_childLink = QStringLiteral("vc%1c").arg(pid);
        const QString net = QStringLiteral("10.213.%1.").arg((pid >> 6) & 255);
        const qint64 first = (pid & 63) << 2; // a /30 of its own
        m_hostAddress = net + QString::number(first + 1);
        const QString childAddress = net + QString::number(first + 2);
        Ip({QStringLiteral("netns"), QStringLiteral("del"), m_namespace}); // one a killed run left
        m_made = Ip({QStringLiteral("netns"), QStringLiteral("add"), m_namespace});
        m_ok = m_made && Ip({QStringLiteral("link"), QStringLiteral("add"), m_hostLink, QStringLiteral("type"), QStringLiteral("veth"),
                             QStringLiteral("peer"), QStringLiteral("name"), m_childLink})
               && Ip({QStringLiteral("link"), QStringLiteral("set"), m_childLink, QStringLiteral("netns"), m_namespace})
               && Ip({QStringLiteral("addr"), QStringLiteral("add"), m_hostAddress + QStringLiteral("/30"), QStringLiteral("dev"), m_hostLink})
               && Ip({QStringLiteral("link"), QStringLiteral("set"), m_hostLink, QStringLiteral("up")})
               && Ip({QStringLiteral("addr"), QStringLiteral("add"), childAddress + QStringLiteral("/30"), QStringLiteral("dev"), m_childLink}, true)
               && Ip({QStringLiteral("link"), QStringLiteral("set"), m_childLink, QStringLiteral("up")}, true)
               && Ip({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}, true);
        if (!m_ok)
            return;
        m_relay = std::make_unique<HeldEndProxy>(serverPort, ::inet_addr(qPrintable(m_hostAddress)));
        m_ok = m_relay->port() > 0;
        if (!m_ok)
            m_error = QStringLiteral("the relay did not start");
    }
    ~CutNetwork()
    {
        m_relay.reset();
        if (m_made)
            Ip({QStringLiteral("netns"), QStringLiteral("del"), m_namespace}); // its link goes with it, and the pair
        Ip({QStringLiteral("link"), QStringLiteral("del"), m_hostLink});
    }
    CutNetwork(const CutNetwork &) = delete;
    CutNetwork &operator=(const CutNetwork &) = delete;

    static bool Possible() { return ::geteuid() == 0; }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    HeldEndProxy &relay() { return *m_relay; }
    // The server as the child reaches it: the relay.
    QString host() const { return m_hostAddress; }
    int port() const { return m_relay ? m_relay->port() : 0; }
    // The program and arguments that run `program` inside the network.
    QStringList Inside(const QString &program, const QStringList &args) const
    {
        return QStringList{QStringLiteral("netns"), QStringLiteral("exec"), m_namespace, program} + args;
    }
    static QString IpTool() { return QStringLiteral("ip"); }

    // Drops every packet on the pair, both ways; Restore lets them through again.
    bool Cut() { return Queue(true); }
    bool Restore() { return Queue(false); }

private:
    bool Queue(bool dropAll)
    {
        const QStringList change = dropAll ? QStringList{QStringLiteral("qdisc"), QStringLiteral("replace"), QStringLiteral("dev")}
                                           : QStringList{QStringLiteral("qdisc"), QStringLiteral("del"), QStringLiteral("dev")};
        const QStringList queue = dropAll ? QStringList{QStringLiteral("root"), QStringLiteral("pfifo"), QStringLiteral("limit"), QStringLiteral("0")}
                                          : QStringList{QStringLiteral("root")};
        return Run(QStringLiteral("tc"), change + QStringList{m_hostLink} + queue)
               && Run(IpTool(), Inside(QStringLiteral("tc"), change + QStringList{m_childLink} + queue));
    }
    bool Ip(const QStringList &args, bool inside = false)
    {
        return Run(IpTool(), inside ? Inside(IpTool(), args) : args);
    }
    bool Run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return true;
        m_error = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError())
                  + p.errorString();
        return false;
    }

    QString m_namespace, m_hostLink, m_childLink, m_hostAddress;
    bool m_made = false;
    bool m_ok = false;
    QString m_error;
    std::unique_ptr<HeldEndProxy> m_relay;
};
