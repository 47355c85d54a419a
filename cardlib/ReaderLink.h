#pragma once

#include "ReaderTransport.h"

namespace Tessaline {

// The desk reader link: finds the reader on its USB serial port or on the USB storage-class
// channel, opens and closes it, and exchanges frames. One reader and one set of state for the
// process; the reader is opened and closed around every library call.
class TESSALINE_EXPORT ReaderLink
{
public:
    static constexpr const char *SerialReaderHardwareId = "VID_10C4&PID_EA60";

    static bool ReaderOpen();
    static bool ReaderClose();
    static bool isOpen();
    static bool isSerial(); // the serial flag

    // Device path of the first serial port of the USB device with the id "VID_xxxx&PID_yyyy"
    // that can be opened, empty when there is none.
    static QString FindComPortOfDevice(const QString &deviceId);
    static QString devicePathOfPort(const QString &portName);
    static bool SerialReaderOpen(const QString &portName);
    static bool SerialReaderClose();
    static bool SerialReaderWrite(const QByteArray &bytes, int timeoutMs);
    static bool SerialReaderRead(QByteArray &buffer, int count, int timeoutMs);
    static bool SerialReaderPurge();
    static int SerialReaderQueued();

    static bool ReaderSendFrame(const QByteArray &payload, int delayMs);
    // data receives the valid reply's bytes 1 .. m-3 in a buffer of 4096 zeros, length their count.
    static bool ReaderReceiveFrame(quint8 command, QByteArray &data, int &length, int timeoutMs);
    static bool ReaderReceiveRaw(QByteArray &data, int &count, int timeoutMs);
    static void setExpectedReplyLength(int length);
    static int expectedReplyLength();

    static bool UsbReaderFind();
    static bool UsbReaderOpenPath(const QString &path);
    static bool UsbReaderScanClasses();
    static bool UsbReaderSend(const QString &frameText);
    static bool UsbReaderReceive(const QString &frameText, QString &replyText);
    // Build, send and receive one USB command; false when any step fails.
    static bool UsbExchange(const QString &commandText, QString &replyText);
    static int usbReplyStatus();
    static QString rememberedUsbPath();

    static int ReaderLastStatus();
    static void setReaderLastStatus(int status);

    // How storage-class device paths are opened; tests put a fake channel here.
    static void setScsiOpener(ScsiOpener opener);
    // Back to the state of a freshly loaded library (closed, status 0, nothing remembered).
    static void resetState();
};

} // namespace Tessaline
