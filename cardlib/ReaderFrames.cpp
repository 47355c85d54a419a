/*
 * Builds requests and checks replies for both transports, with the checksums they need. A serial
 * frame is bytes closed by an XOR check, while a USB frame is hex text closed by a CRC. The USB
 * reply is tied to its request by the first 18 digits, header and command, so the request text is
 * needed again when parsing. Nothing is stored between calls.
 */
#include "ReaderFrames.h"

#include "HexText.h"

namespace Tessaline {

quint8 ReaderFrames::XorCheckByte(const QByteArray &buffer, int count, int start)
{
    quint8 x = 0;
    for (int i = 0; i < count; ++i)
        x ^= quint8(buffer.at(start + i));
    return x;
}

// Bits enter at the top, starting from 0; the bytes of "123456789" give 0x31C3, which
// ReaderFrameCrc16 writes as "C331".
quint16 ReaderFrames::crc16Xmodem(const QByteArray &bytes)
{
    quint16 crc = 0;
    for (char b : bytes) {
        crc ^= quint16(quint8(b)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

// Bits enter at the bottom; the same nine bytes give 0x4B37.
quint16 ReaderFrames::crc16Modbus(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (char b : bytes) {
        crc ^= quint8(b);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

QString ReaderFrames::ReaderFrameCrc16(const QString &hex)
{
    return HexText::littleEndian(crc16Xmodem(HexText::toBytes(hex)), 2);
}

QByteArray ReaderFrames::serialRequest(const QByteArray &payload)
{
    QByteArray frame;
    frame.append(char(0x0B));
    frame.append(char((payload.size() + 2) & 0xFF));
    frame.append(payload);
    // Taken before the end byte is added and without the start byte. Payload 03 gives 0B 03 03 00
    // 0D, as 03 XOR 03 is 0.
    frame.append(char(XorCheckByte(frame, payload.size() + 1, 1)));
    frame.append(char(0x0D));
    return frame;
}

bool ReaderFrames::serialReplyValid(const QByteArray &reply)
{
    const int m = reply.size();
    // Below three bytes the positions read next would fall outside the reply.
    if (m < 3)
        return false;
    return quint8(reply.at(0)) == 0x0A && quint8(reply.at(m - 1)) == 0x0D
        && quint8(reply.at(m - 2)) == XorCheckByte(reply, m - 3, 1);
}

QByteArray ReaderFrames::serialReplyData(const QByteArray &reply)
{
    return reply.mid(1, reply.size() - 3);
}

QString ReaderFrames::UsbReaderBuildFrame(const QString &commandText)
{
    const QString payload = commandText.mid(2);
    const int n = payload.size() / 2;
    // "05F401" gives the header, "05", "FF", "0200" for two bytes, then "F401".
    const QString body = QStringLiteral("EF02FFFFFF0000FF") + commandText.left(2).toUpper()
        + QStringLiteral("FF") + HexText::littleEndian(quint32(n), 2) + payload.toUpper();
    return body + ReaderFrameCrc16(body);
}

bool ReaderFrames::UsbReaderCheckReply(const QString &frameText, const QString &replyText)
{
    // 28 digits is a reply without payload: 18 of header and command, "08", four of length and
    // four of CRC.
    if (replyText.size() < 28 || replyText.left(18) != frameText.left(18))
        return false;
    const QString body = replyText.left(replyText.size() - 4);
    if (ReaderFrameCrc16(body) != replyText.right(4).toUpper())
        return false;
    return replyText.mid(18, 2) == QLatin1String("08");
}

ReaderFrames::UsbReply ReaderFrames::parseUsbReply(const QString &frameText, const QByteArray &received)
{
    UsbReply reply;
    QString digits = HexText::fromBytes(received);
    const int at = digits.indexOf(frameText.left(18));
    if (at < 0)
        return reply;
    digits = digits.mid(at);
    const QString lengthDigits = digits.mid(20, 4);
    bool ok = false;
    const int n = int(HexText::reversePairs(lengthDigits).toUInt(&ok, 16));
    if (!ok)
        return reply;
    // Cuts off what was read past the frame, which would spoil the CRC check. Length digits "1000"
    // are 16 bytes, so 60 digits stay.
    digits = digits.left(2 * n + 28);
    if (!UsbReaderCheckReply(frameText, digits))
        return reply;
    QString text = digits.mid(18, digits.size() - 18 - 4);
    // A payload of one byte is taken as a status, not as data.
    if (lengthDigits == QLatin1String("0100")) {
        reply.status = text.mid(6, 2).toInt(nullptr, 16);
        if (reply.status != 0)
            text.clear();
        // Keeps a reader status of 1 apart from ResultFailed, which callers use for a failed
        // exchange.
        if (reply.status == 1)
            reply.status = 3;
    }
    reply.ok = true;
    reply.text = text;
    return reply;
}

} // namespace Tessaline
