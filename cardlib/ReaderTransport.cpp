/*
 * Carries bytes between the library and the desk reader, over a serial port or as SCSI vendor
 * commands to a storage-class device. SerialReaderPort keeps a port only once it is fully
 * configured, and a read or write runs against one overall time limit. UsbStorageReader turns
 * frames into transfers of fixed size and hands them to a ScsiPassThrough, which SgIoPassThrough
 * implements on the Linux SG_IO ioctl. Failures come back as false, null or -1.
 */
#include "ReaderTransport.h"

#include <QElapsedTimer>
#include <QSerialPort>

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace Tessaline {

ReaderTransport::~ReaderTransport() = default;
ScsiPassThrough::~ScsiPassThrough() = default;

// Defined here because the header only forward-declares QSerialPort, and unique_ptr needs the
// complete type to delete it.
SerialReaderPort::SerialReaderPort() = default;

SerialReaderPort::~SerialReaderPort()
{
    close();
}

void SerialReaderPort::close()
{
    if (m_port && m_port->isOpen())
        m_port->close();
    m_port.reset();
}

bool SerialReaderPort::open(const QString &devicePath)
{
    // A port still held is released first, so a failed open leaves this object with no port.
    close();
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(devicePath);
    if (!port->open(QIODevice::ReadWrite))
        return false;
    bool ok = port->setBaudRate(57600) && port->setDataBits(QSerialPort::Data8)
        && port->setParity(QSerialPort::NoParity) && port->setStopBits(QSerialPort::OneStop)
        && port->setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        port->close();
        return false;
    }
    // The modem lines are held off; a port without modem lines (a pseudo-terminal) refuses this,
    // which does not matter to the reader.
    port->setDataTerminalReady(false);
    port->setRequestToSend(false);
    port->clearError();
    // Zero means an unlimited buffer in Qt, so read() can wait for a count of any size.
    port->setReadBufferSize(0);
    m_port = std::move(port);
    return true;
}

bool SerialReaderPort::write(const QByteArray &bytes, int timeoutMs)
{
    if (!m_port)
        return false;
    if (bytes.isEmpty())
        return true;
    QElapsedTimer started;
    started.start();
    if (m_port->write(bytes) != bytes.size()) {
        m_port->clearError();
        return false;
    }
    while (m_port->bytesToWrite() > 0) {
        // The limit covers the whole write: of 500 ms with 200 used, the next wait gets 300.
        const int left = timeoutMs - int(started.elapsed());
        if (left <= 0 || !m_port->waitForBytesWritten(left)) {
            m_port->clearError();
            return m_port->bytesToWrite() == 0;
        }
    }
    return true;
}

bool SerialReaderPort::read(QByteArray &buffer, int count, int timeoutMs)
{
    if (!m_port || count <= 0)
        return false;
    m_port->clearError();
    QElapsedTimer started;
    started.start();
    while (m_port->bytesAvailable() < count) {
        const int left = timeoutMs - int(started.elapsed());
        // On a timeout buffer stays as it was, and bytes that did arrive remain queued for the
        // next read.
        if (left <= 0 || !m_port->waitForReadyRead(left)) {
            m_port->clearError();
            return false;
        }
    }
    buffer = m_port->read(count);
    return buffer.size() == count;
}

bool SerialReaderPort::purge()
{
    if (!m_port)
        return false;
    m_port->clearError();
    return m_port->clear(QSerialPort::AllDirections);
}

int SerialReaderPort::queued()
{
    if (!m_port || !m_port->isOpen())
        return -1;
    // A zero wait moves whatever the port holds into the queue without blocking.
    m_port->waitForReadyRead(0);
    m_port->clearError();
    return int(m_port->bytesAvailable());
}

std::unique_ptr<ScsiPassThrough> SgIoPassThrough::open(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    int version = 0;
    // 30000 stands for sg driver 3.0.0, the first with the sg_io_hdr interface that execute()
    // uses; a node that is not an sg device fails the ioctl.
    if (ioctl(fd, SG_GET_VERSION_NUM, &version) < 0 || version < 30000) {
        ::close(fd);
        return nullptr;
    }
    // The descriptor now belongs to the object, whose destructor closes it.
    return std::unique_ptr<ScsiPassThrough>(new SgIoPassThrough(fd));
}

SgIoPassThrough::~SgIoPassThrough()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool SgIoPassThrough::execute(quint8 opcode, Direction direction, QByteArray &buffer, int timeoutMs)
{
    unsigned char cdb[10] = {opcode, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    unsigned char sense[32] = {};
    sg_io_hdr_t io = {};
    io.interface_id = 'S';
    io.cmd_len = sizeof cdb;
    io.cmdp = cdb;
    io.mx_sb_len = sizeof sense;
    io.sbp = sense;
    io.dxfer_direction = direction == DataIn ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
    io.dxfer_len = unsigned(buffer.size());
    io.dxferp = buffer.data();
    io.timeout = unsigned(timeoutMs);
    if (ioctl(m_fd, SG_IO, &io) < 0)
        return false;
    // A successful ioctl does not prove the transfer worked; adapter and driver errors are
    // reported in these fields.
    return io.host_status == 0 && (io.driver_status & 0x0F) == 0;
}

UsbStorageReader::UsbStorageReader(std::unique_ptr<ScsiPassThrough> device)
    : m_device(std::move(device))
{
}

void UsbStorageReader::close()
{
    m_device.reset();
}

bool UsbStorageReader::inquiry()
{
    if (!m_device)
        return false;
    QByteArray answer(2, '\0');
    return m_device->execute(0x87, ScsiPassThrough::DataIn, answer, 2000)
        && quint8(answer.at(0)) == 0x55 && quint8(answer.at(1)) == 0x33;
}

bool UsbStorageReader::send(const QByteArray &frame)
{
    if (!m_device || frame.size() > 512)
        return false;
    QByteArray buffer = frame;
    // The transfer is always 512 bytes: a 20-byte frame gets 492 zeros behind it.
    buffer.append(QByteArray(512 - frame.size(), '\0'));
    return m_device->execute(0x86, ScsiPassThrough::DataOut, buffer, 2000);
}

bool UsbStorageReader::receive(QByteArray &received)
{
    if (!m_device)
        return false;
    // The size set here is the transfer length, so the buffer is replaced even when the command
    // then fails.
    received = QByteArray(1024, '\0');
    return m_device->execute(0x85, ScsiPassThrough::DataIn, received, 2000);
}

} // namespace Tessaline
