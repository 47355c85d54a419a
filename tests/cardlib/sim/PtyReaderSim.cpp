/*
 * Simulates a serial reader behind a pseudo-terminal. The thread in run() collects bytes from the
 * master side, takeFrames() cuts whole frames out of them, and answer() passes the payload to the
 * reader core and writes the reply back. Test code steers it from another thread, so the fault
 * settings are atomics, while the recorded frames and the pending push are guarded by the mutex.
 */
#include "PtyReaderSim.h"

#include <QDateTime>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

quint8 xorOf(const QByteArray &bytes, int from, int count)
{
    quint8 x = 0;
    for (int i = 0; i < count; ++i)
        x ^= quint8(bytes.at(from + i));
    return x;
}
} // namespace

PtyReaderSim::PtyReaderSim(std::shared_ptr<SimReaderCore> core) : m_core(std::move(core))
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        qFatal("no pseudo-terminal for the reader simulator");
    m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
    m_slaveKeeper = ::open(ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios t{};
    tcgetattr(m_slaveKeeper, &t);
    // Without raw mode the terminal would echo bytes and turn the closing 0x0D of a reply into
    // 0x0A.
    cfmakeraw(&t);
    tcsetattr(m_slaveKeeper, TCSANOW, &t);
    m_thread = std::thread([this] { run(); });
}

PtyReaderSim::~PtyReaderSim()
{
    m_stop = true;
    // The thread uses the master descriptor, so it must end before the closes. It sees the stop
    // flag after a poll of at most 5 ms.
    m_thread.join();
    ::close(m_slaveKeeper);
    ::close(m_master);
}

void PtyReaderSim::setSilent(bool silent) { m_silent = silent; }
void PtyReaderSim::setCorruptCheck(bool corrupt) { m_corrupt = corrupt; }
void PtyReaderSim::setFloodBytes(int count) { m_flood = count; }

void PtyReaderSim::pushBytes(const QByteArray &bytes, int delayMs)
{
    std::lock_guard lock(m_mutex);
    m_push = bytes;
    // One push can be pending; a second call before it is due replaces it.
    m_pushAtMs = nowMs() + delayMs;
}

QList<QByteArray> PtyReaderSim::requestFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

void PtyReaderSim::writeAll(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(m_master, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                usleep(1000);
                continue;
            }
            return;
        }
        p += n;
        left -= n;
    }
}

void PtyReaderSim::answer(const QByteArray &payload)
{
    // The core handles the request even when the line is silent, so only the answer is lost.
    const SimReaderCore::Reply reply = m_core->handleSerial(payload);
    if (m_silent || reply.silent)
        return;
    if (m_flood > 0) {
        writeAll(QByteArray(m_flood, char(0x55)));
        return;
    }
    QByteArray frame;
    frame.append(char(0x0A));
    // The length counts command, status, check and end byte besides the data: 4 data bytes give 8.
    frame.append(char(reply.data.size() + 4));
    frame.append(char(reply.command));
    frame.append(char(reply.status));
    frame.append(reply.data);
    quint8 check = xorOf(frame, 1, frame.size() - 1);
    if (m_corrupt)
        check ^= 0x5A;
    frame.append(char(check));
    frame.append(char(0x0D));
    writeAll(frame);
}

void PtyReaderSim::takeFrames(QByteArray &buffer)
{
    for (;;) {
        const int start = buffer.indexOf(char(0x0B));
        if (start < 0) {
            buffer.clear();
            return;
        }
        buffer.remove(0, start);
        if (buffer.size() < 2)
            return;
        // The length byte counts what follows it. With 5 the frame is 7 bytes: payload at 2 to 4,
        // check at 5, 0x0D at 6, and the check is the XOR of bytes 1 to 4.
        const int total = quint8(buffer.at(1)) + 2;
        if (buffer.size() < total)
            return;
        const QByteArray frame = buffer.left(total);
        buffer.remove(0, total);
        {
            std::lock_guard lock(m_mutex);
            m_frames.append(frame);
        }
        const int n = total - 4;
        if (n < 1 || quint8(frame.at(total - 1)) != 0x0D || quint8(frame.at(total - 2)) != xorOf(frame, 1, n + 1))
            continue;
        answer(frame.mid(2, n));
    }
}

void PtyReaderSim::run()
{
    QByteArray buffer;
    while (!m_stop) {
        pollfd pfd{m_master, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, 5);
        if (ready > 0 && (pfd.revents & POLLIN)) {
            char chunk[512];
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n > 0) {
                buffer.append(chunk, int(n));
                takeFrames(buffer);
            }
        }
        QByteArray push;
        {
            std::lock_guard lock(m_mutex);
            if (m_pushAtMs >= 0 && nowMs() >= m_pushAtMs) {
                // Taken under the lock but written after it, so a slow write does not block the
                // test's calls.
                push = m_push;
                m_pushAtMs = -1;
            }
        }
        if (!push.isEmpty())
            writeAll(push);
    }
}
