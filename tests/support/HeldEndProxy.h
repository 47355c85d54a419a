// A relay on 127.0.0.1 between the program and the PostgreSQL test cluster that can hold back the
// server's close of a connection: the client reads everything the server sent before it (the
// reason for the end among it), and meets the end only when it next sends. A busy machine shows
// the same gap between the server's reason and its close, now and then; the relay makes it certain.
// It may listen on another address of the test's (the host side of a network of its own), end a
// client's connection abortively where the server ended it, and stop taking new connections.
#pragma once

#include <QDeadlineTimer>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <QList>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class HeldEndProxy {
public:
    explicit HeldEndProxy(int serverPort, in_addr_t listenAt = htonl(INADDR_LOOPBACK)) : m_serverPort(serverPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = listenAt;
        socklen_t size = sizeof at;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&at), size) != 0 || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&at), &size) != 0 || ::pipe(m_wake) != 0)
            return;
        m_port = ntohs(at.sin_port);
        m_relay = std::thread([this] { relay(); });
    }
    ~HeldEndProxy()
    {
        m_stop = true;
        wake();
        if (m_relay.joinable())
            m_relay.join();
        for (const Pair &p : m_pairs) {
            ::close(p.client);
            if (p.server >= 0)
                ::close(p.server);
        }
        for (int fd : {m_listener, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
    }
    // The port to connect to; 0 when the relay could not start.
    int port() const { return m_port; }

    // Whether the server's close of a connection is held back from its client.
    void HoldEnds(bool hold)
    {
        m_hold = hold;
        wake();
    }

    // Whether a connection the server ends is ended to its client abortively (a reset, sent once
    // and never again), as a server's end that a dropped network swallowed: the client learns of
    // it only from its own next packet.
    void EndAbortively(bool abortive) { m_abortive = abortive; }

    // New connections are refused from now on, as by a server out of reach; those open go on.
    void StopAccepting()
    {
        m_refuse = true;
        wake();
    }

    // The ports of the relay's connections to the server: the server's client ports of them.
    QList<int> ServerSidePorts() const
    {
        std::lock_guard<std::mutex> lock(m_portsLock);
        return m_serverPorts;
    }

    // Waits until the server has closed `count` connections and everything it sent before has
    // been passed on to their clients.
    bool WaitForEnds(int count, int ms = 60000)
    {
        QDeadlineTimer guard(ms);
        while (m_ended < count) {
            if (guard.hasExpired())
                return false;
            QThread::msleep(5);
        }
        return true;
    }

private:
    struct Pair {
        int client;
        int server; // -1 once the server closed it
    };

    void wake()
    {
        const char byte = 0;
        if (m_wake[1] >= 0)
            (void)!::write(m_wake[1], &byte, 1);
    }

    static bool passOn(int from, int to)
    {
        char buffer[65536];
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t w = ::write(to, buffer + sent, size_t(n - sent));
            if (w <= 0)
                return false;
            sent += w;
        }
        return true;
    }

    int connectServer()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(quint16(m_serverPort));
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) == 0) {
            sockaddr_in mine{};
            socklen_t size = sizeof mine;
            if (::getsockname(fd, reinterpret_cast<sockaddr *>(&mine), &size) == 0) {
                std::lock_guard<std::mutex> lock(m_portsLock);
                m_serverPorts << ntohs(mine.sin_port);
            }
            return fd;
        }
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    // Closes a client's connection, abortively where so asked and the server ended it.
    void closeClient(const Pair &p)
    {
        if (m_abortive && p.server < 0) {
            const linger now{1, 0};
            ::setsockopt(p.client, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        }
        ::close(p.client);
    }

    void relay()
    {
        while (!m_stop) {
            if (m_refuse && m_listener >= 0) {
                ::close(m_listener);
                m_listener = -1;
            }
            std::vector<pollfd> watched{{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            for (const Pair &p : m_pairs) {
                watched.push_back({p.client, POLLIN, 0});
                watched.push_back({p.server, POLLIN, 0}); // a negative descriptor is skipped
            }
            if (::poll(watched.data(), watched.size(), 1000) < 0)
                continue;
            if (watched[1].revents) {
                char drain[64];
                (void)!::read(m_wake[0], drain, sizeof drain);
            }
            std::vector<Pair> kept;
            for (size_t i = 0; i < m_pairs.size(); ++i) {
                Pair p = m_pairs[i];
                const short fromClient = watched[2 + 2 * i].revents;
                const short fromServer = p.server >= 0 ? watched[3 + 2 * i].revents : 0;
                bool open = true;
                if (fromServer && !passOn(p.server, p.client)) {
                    ::close(p.server);
                    p.server = -1;
                    ++m_ended;
                    open = m_hold;
                }
                // The client's next words after the server's close meet the end.
                if (open && fromClient && (p.server < 0 || !passOn(p.client, p.server)))
                    open = false;
                if (open && p.server < 0 && !m_hold)
                    open = false;
                if (open) {
                    kept.push_back(p);
                } else {
                    closeClient(p);
                    if (p.server >= 0)
                        ::close(p.server);
                }
            }
            m_pairs = kept;
            if (m_listener >= 0 && watched[0].revents) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                const int server = client >= 0 ? connectServer() : -1;
                if (server >= 0)
                    m_pairs.push_back({client, server});
                else if (client >= 0)
                    ::close(client);
            }
        }
    }

    int m_serverPort;
    int m_port = 0;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hold{false};
    std::atomic<bool> m_abortive{false};
    std::atomic<bool> m_refuse{false};
    mutable std::mutex m_portsLock;
    QList<int> m_serverPorts;
    std::atomic<int> m_ended{0};
    std::vector<Pair> m_pairs; // the relay thread's own
    std::thread m_relay;
};
