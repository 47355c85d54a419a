#pragma once

#include "TessalineGlobal.h"

#include <QByteArray>
#include <QString>

namespace Tessaline {

constexpr quint8 ReaderStatusDone = 0xFB;     // serial reply status of success
constexpr quint8 ReaderStatusKeyRefused = 0xFE;
constexpr quint8 ReaderStatusRefused = 0xFD;
constexpr quint8 ReaderStatusFault = 0xFF;    // kept as 3

// Checks and frames of both reader transports; pure functions, no device.
struct TESSALINE_EXPORT ReaderFrames
{
    // XOR of count bytes from index start; 0 when count is 0 or less.
    static quint8 XorCheckByte(const QByteArray &buffer, int count, int start);
    // CRC-16/XMODEM of the bytes of a hex text, as four hex digits, low byte first.
    static QString ReaderFrameCrc16(const QString &hex);
    static quint16 crc16Xmodem(const QByteArray &bytes);
    // CRC-16/MODBUS (reflected 0xA001, initial 0xFFFF), used by the water-card blocks.
    static quint16 crc16Modbus(const QByteArray &bytes);

    // Serial request: 0B, payload length + 2, payload, XOR of length and payload, 0D.
    static QByteArray serialRequest(const QByteArray &payload);
    // A serial reply of m bytes is valid when it starts with 0A, ends with 0D and its check byte
    // matches; then its bytes 1 .. m-3 (length, command, status, data) are handed on.
    static bool serialReplyValid(const QByteArray &reply);
    static QByteArray serialReplyData(const QByteArray &reply);

    // USB storage frames as hex text: fixed header, command, FF, length, payload, CRC.
    static QString UsbReaderBuildFrame(const QString &commandText);
    static bool UsbReaderCheckReply(const QString &frameText, const QString &replyText);

    // The reply-side steps of a USB receive: finds the reply to frameText in the raw bytes read,
    // checks it and yields "08", four length digits and the payload; status is the one-byte
    // status payload (1 kept as 3), 0 for a reply that carries data.
    struct UsbReply
    {
        bool ok = false;
        QString text;
        int status = 0;
    };
    static UsbReply parseUsbReply(const QString &frameText, const QByteArray &received);
};

} // namespace Tessaline
