/*
 * Opens a serial port for one holder at a time and reads reply frames from it against a deadline.
 * A table shared by the lines of this process maps each device to its holder; open enters the line
 * there and close takes it out. Reading a frame is built on the plain byte read, which returns
 * what it has when time runs out or the line is closed during a wait.
 */
#include "devicelib/SerialLine.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/SerialPortMap.h"
#include "devicelib/Yield.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QHash>
#include <unistd.h>

// Paths held by lines of this process, and the line holding each; the port's own lock only
// guards against other processes.
static QHash<QString, SerialLine *> &heldPaths()
{
    static QHash<QString, SerialLine *> held;
    return held;
}

SerialLine::SerialLine() = default;

SerialLine::~SerialLine()
{
    // Also takes this line out of the shared table, which would otherwise keep a pointer to a
    // destroyed object.
    close();
}

bool SerialLine::open(int comPortNo)
{
    // Closing first keeps a line that reopens its own port from finding itself as the holder.
    close();
    m_heldElsewhere = false;
    const QString path = SerialPortMap::devicePath(comPortNo);
    if (path.isEmpty())
        return false;
    QFileInfo info(path);
    // Links to one device resolve to the same key, so two names for a port cannot give it two
    // holders.
    const QString canonical = info.exists() ? info.canonicalFilePath() : path;
    if (SerialLine *holder = heldPaths().value(canonical)) {
        if (!holder->m_idle)
            return false;
        // Must come before the new port is opened, as the idle line still has the device open; its
        // close also removes the table entry.
        holder->close();
    }
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(path);
    if (!port->open(QIODevice::ReadWrite)) {
        // The port's lock held, or the device busy, is told as a permission error too: where the
        // device itself may be opened, another program has it.
        m_heldElsewhere = port->error() == QSerialPort::PermissionError
                          && ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
        return false;
    }
    if (!port->setBaudRate(QSerialPort::Baud19200) || !port->setDataBits(QSerialPort::Data8)
        || !port->setParity(QSerialPort::NoParity) || !port->setStopBits(QSerialPort::OneStop)
        || !port->setFlowControl(QSerialPort::NoFlowControl)) {
        port->close();
        return false;
    }
    // Entered only once the port is open and set up, so a failure above leaves no entry behind.
    // The idle flag is not touched here: the owner sets it.
    heldPaths().insert(canonical, this);
    m_heldPath = canonical;
    m_path = path;
    m_port = std::move(port);
    m_comPortNo = comPortNo;
    return true;
}

void SerialLine::close()
{
    if (!m_port)
        return;
    m_port->close();
    m_port.reset();
    heldPaths().remove(m_heldPath);
    m_heldPath.clear();
    m_path.clear();
    m_comPortNo = 0;
}

bool SerialLine::isOpen() const
{
    return m_port && m_port->isOpen();
}

void SerialLine::clearInput()
{
    if (!isOpen())
        return;
    m_port->clear(QSerialPort::Input);
    m_port->readAll();
}

bool SerialLine::write(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    if (m_port->write(bytes) != bytes.size())
        return false;
    m_port->flush();
    // True means the port accepted all the bytes, not that they have left the line.
    return true;
}

QByteArray SerialLine::read(int count, int totalMs, int intervalMs, DeviceClock::WaitReason reason)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceByte;
    // No wait at all: what the line has brought already, the system's buffer included.
    if (totalMs <= 0 && isOpen() && m_port->bytesAvailable() == 0)
        m_port->waitForReadyRead(0);
    while (got.size() < count && isOpen()) {
        // Bytes are taken before the time is checked, so those already there are returned even
        // with the time used up.
        const QByteArray chunk = m_port->read(count - got.size());
        if (!chunk.isEmpty()) {
            got += chunk;
            sinceByte.start();
            continue;
        }
        qint64 remaining = totalMs - clock.elapsed();
        // With totalMs 500 and intervalMs 30, a first byte at 100 ms cuts the next wait from 400
        // to 30 ms.
        if (intervalMs > 0 && sinceByte.isValid())
            remaining = qMin(remaining, intervalMs - sinceByte.elapsed());
        if (remaining <= 0)
            break;
        // The port may be closed (its owner released) while we wait.
        QSerialPort *port = m_port.get();
        Yield::waitFor(port, &QSerialPort::readyRead, static_cast<int>(remaining), reason);
    }
    return got;
}

QByteArray SerialLine::readFrame(int timeoutMs, int restMs, DeviceClock::WaitReason reason)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray frame = read(restMs >= 0 ? 1 : ControllerFrame::HeaderBytes, timeoutMs, 0, reason);
    if (restMs >= 0 && !frame.isEmpty()) {
        // The clock restarts at the first byte, so the other header bytes and the body share
        // restMs: with 400 and 200, a frame begun at 390 ms has until 590.
        clock.start();
        timeoutMs = restMs;
        frame += read(ControllerFrame::HeaderBytes - 1, timeoutMs);
    }
    if (frame.size() < ControllerFrame::HeaderBytes
        || static_cast<quint8>(frame.at(0)) != ControllerFrame::ReplyStart)
        return frame;
    // The length byte counts the whole frame, header included. The cast keeps values above 127
    // from turning negative where char is signed.
    const int length = static_cast<quint8>(frame.at(5));
    const int rest = length - ControllerFrame::HeaderBytes;
    if (rest > 0)
        frame += read(rest, qMax<qint64>(1, timeoutMs - clock.elapsed()));
    return frame;
}
