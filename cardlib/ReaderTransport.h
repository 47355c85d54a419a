#pragma once

#include "TessalineGlobal.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QSerialPort;

namespace Tessaline {

// The open desk reader, whichever way it is attached; one at a time for the process.
class TESSALINE_EXPORT ReaderTransport
{
public:
    virtual ~ReaderTransport();
    virtual bool isSerial() const = 0;
    virtual void close() = 0;
};

// The reader on its USB serial port: 57600 8N1, no flow control, DTR and RTS off.
class TESSALINE_EXPORT SerialReaderPort : public ReaderTransport
{
public:
    SerialReaderPort();
    ~SerialReaderPort() override;
    bool isSerial() const override { return true; }
    void close() override;

    bool open(const QString &devicePath);
    bool write(const QByteArray &bytes, int timeoutMs);
    bool read(QByteArray &buffer, int count, int timeoutMs);
    bool purge();
    int queued(); // bytes waiting in the input queue, -1 when the port cannot tell

private:
    std::unique_ptr<QSerialPort> m_port;
};

// A SCSI pass-through channel to one storage-class device.
class TESSALINE_EXPORT ScsiPassThrough
{
public:
    enum Direction { DataIn, DataOut };
    virtual ~ScsiPassThrough();
    // One vendor command with a 10-byte CDB whose first byte is opcode (the rest zero); buffer
    // holds the data to send, or is filled with the data read (its size is the transfer length).
    virtual bool execute(quint8 opcode, Direction direction, QByteArray &buffer, int timeoutMs) = 0;
};

// Opens a device path for pass-through; null when it cannot be opened.
using ScsiOpener = std::function<std::unique_ptr<ScsiPassThrough>(const QString &path)>;

// Linux SCSI generic (SG_IO) channel.
class TESSALINE_EXPORT SgIoPassThrough : public ScsiPassThrough
{
public:
    static std::unique_ptr<ScsiPassThrough> open(const QString &path);
    ~SgIoPassThrough() override;
    bool execute(quint8 opcode, Direction direction, QByteArray &buffer, int timeoutMs) override;

private:
    explicit SgIoPassThrough(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

// The reader on the USB storage-class channel: vendor commands 0x87 inquiry, 0x86 send,
// 0x85 receive.
class TESSALINE_EXPORT UsbStorageReader : public ReaderTransport
{
public:
    explicit UsbStorageReader(std::unique_ptr<ScsiPassThrough> device);
    bool isSerial() const override { return false; }
    void close() override;

    bool inquiry();                             // true when the device answers U3 (55 33)
    bool send(const QByteArray &frame);         // at most 512 bytes
    bool receive(QByteArray &received);         // the 1024 bytes read

private:
    std::unique_ptr<ScsiPassThrough> m_device;
};

} // namespace Tessaline
