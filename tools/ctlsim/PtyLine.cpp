#include "tools/ctlsim/PtyLine.h"
#include "devicelib/ControllerFrame.h"
#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyLine::PtyLine(QObject *parent) : QObject(parent)
{
    char name[256] = {};
    struct termios raw {};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B19200);
    cfsetospeed(&raw, B19200);
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // The line is named by a link of its own: a serial port's lock file is named after the path
    // it was opened by, and a terminal's number is handed out again as soon as it is free, so
    // that a program ending its hold on an older line of that number could otherwise still hold
    // the lock of a newer one.
    static QAtomicInt lines;
    const QString link = QDir(QDir::tempPath()).filePath(QStringLiteral("ctlsim-%1-%2")
                                                           .arg(QCoreApplication::applicationPid())
                                                           .arg(lines.fetchAndAddRelaxed(1)));
    QFile::remove(link);
    const QString device = QString::fromLocal8Bit(name);
    if (QFile::link(device, link)) {
        m_link = link;
        m_path = link;
    } else {
        m_path = device;
    }
    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PtyLine::readMaster);
}

PtyLine::~PtyLine()
{
    delete m_notifier;
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    if (!m_link.isEmpty())
        QFile::remove(m_link);
}

void PtyLine::setBaud(int baud)
{
    m_baud = qMax(0, baud);
    if (m_baud == 0 && !m_onTheWire.isEmpty()) {
        writeNow(m_onTheWire);
        m_onTheWire.clear();
    }
}

void PtyLine::write(const QByteArray &bytes)
{
    if (m_baud <= 0) {
        writeNow(bytes);
        return;
    }
    if (m_onTheWire.isEmpty()) {
        m_wireBusy.start();
        m_carried = 0;
    }
    m_onTheWire += bytes;
    if (!m_pace) {
        m_pace = new QTimer(this);
        m_pace->setTimerType(Qt::PreciseTimer);
        m_pace->setInterval(1);
        connect(m_pace, &QTimer::timeout, this, &PtyLine::carry);
    }
    m_pace->start();
}

void PtyLine::carry()
{
    // By the clock, not by the ticks: a late tick carries all that the line would have by now.
    const qint64 due = m_wireBusy.nsecsElapsed() / 1000 * m_baud / 10 / 1000000 - m_carried;
    const int now = static_cast<int>(qMin<qint64>(due, m_onTheWire.size()));
    if (now > 0) {
        writeNow(m_onTheWire.left(now));
        m_onTheWire.remove(0, now);
        m_carried += now;
    }
    if (m_onTheWire.isEmpty())
        m_pace->stop();
}

void PtyLine::writeNow(const QByteArray &bytes)
{
    int done = 0;
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return;
        }
        done += static_cast<int>(n);
    }
}

void PtyLine::readMaster()
{
    char chunk[4096];
    while (true) {
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n <= 0)
            break;
        m_buffer.append(chunk, static_cast<int>(n));
    }
    splitFrames();
}

// Requests are told apart by their start byte and length byte; bytes before a start are noise.
void PtyLine::splitFrames()
{
    using namespace ControllerFrame;
    while (!m_buffer.isEmpty()) {
        const int start = m_buffer.indexOf(static_cast<char>(RequestStart));
        if (start < 0) {
            m_buffer.clear();
            return;
        }
        m_buffer.remove(0, start);
        if (m_buffer.size() < HeaderBytes)
            return;
        const int length = static_cast<quint8>(m_buffer.at(5));
        if (length < HeaderBytes + TrailerBytes) {
            m_buffer.remove(0, 1);
            continue;
        }
        if (m_buffer.size() < length)
            return;
        const QByteArray frame = m_buffer.left(length);
        m_buffer.remove(0, length);
        emit frameReceived(frame);
    }
}
