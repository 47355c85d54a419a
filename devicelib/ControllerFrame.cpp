/*
 * Builds request and reply frames for controllers and judges what comes back. A frame is a start
 * byte, type, 16-bit number, code, length, data, 16-bit byte sum and end byte, with the high byte
 * first in both 16-bit values. For an answer, rulesFor works out from a code and send key what to
 * expect, checkReply walks the received frames, and isComplete combines both results. The
 * functions share no state, so the caller carries the rules and the check between them.
 */
#include "devicelib/ControllerFrame.h"
#include "devicelib/HexText.h"

namespace ControllerFrame {

// The total frame size, header and trailer included. Only 0x32 depends on the card width: 48
// bytes, or 64 for 34-bit.
int requestLength(quint8 code, bool wide34)
{
    switch (code) {
    case 0x12: return 0x65;
    case 0x17: return 0x60;
    case 0x32: return wide34 ? 0x40 : 0x30;
    default: return StandardLength;
    }
}

quint8 typeByte(int type)
{
    return HexText::toBcd(type);
}

quint16 byteSum(const QByteArray &frame, int from, int to)
{
    quint32 sum = 0;
    for (int i = from; i < to && i < frame.size(); ++i)
        sum += static_cast<quint8>(frame.at(i));
    return static_cast<quint16>(sum & 0xFFFF);
}

// The checks run in order and the first failure returns with its status and no bytes set. The
// first command byte becomes the frame's code, the rest its data.
RequestFrame buildRequest(qint64 number, int type, const QString &commandHex, bool wide34)
{
    RequestFrame result;
    if (commandHex.isEmpty()) {
        result.status = FrameStatus::NoCode;
        return result;
    }
    // An odd-length text is how a send-key sum of one or three digits shows: refuse it rather
    // than shift every following nibble.
    const QByteArray command = HexText::toBytes(commandHex);
    if (command.isEmpty()) {
        result.status = FrameStatus::NotHex;
        return result;
    }
    if (type < 0 || type > 99) {
        result.status = FrameStatus::BadType;
        return result;
    }
    if (number < 0 || number > 0xFFFF) {
        result.status = FrameStatus::BadNumber;
        return result;
    }
    const quint8 code = static_cast<quint8>(command.at(0));
    const int length = requestLength(code, wide34);
    const QByteArray data = command.mid(1);
    // Six bytes go before the data and three after it, so a 48-byte frame takes at most 39; longer
    // data is refused, not cut.
    if (data.size() > length - HeaderBytes - TrailerBytes) {
        result.status = FrameStatus::DataTooLong;
        return result;
    }
    QByteArray frame;
    frame.reserve(length);
    frame.append(static_cast<char>(RequestStart));
    frame.append(static_cast<char>(typeByte(type)));
    frame.append(static_cast<char>((number >> 8) & 0xFF));
    frame.append(static_cast<char>(number & 0xFF));
    frame.append(static_cast<char>(code));
    frame.append(static_cast<char>(length));
    frame.append(data);
    // Always padded to the full length, so the length byte never lies.
    frame.append(QByteArray(length - TrailerBytes - frame.size(), '\0'));
    // Summed after padding and before the trailer, so it covers the start byte through the last
    // data byte; checkReply sums the same span.
    const quint16 sum = byteSum(frame, 0, frame.size());
    frame.append(static_cast<char>(sum >> 8));
    frame.append(static_cast<char>(sum & 0xFF));
    frame.append(static_cast<char>(RequestEnd));
    result.status = FrameStatus::Ok;
    result.bytes = frame;
    return result;
}

QString describe(FrameStatus status)
{
    switch (status) {
    case FrameStatus::Ok: return QStringLiteral("frame built");
    case FrameStatus::NotHex: return QStringLiteral("command text is not hex of whole bytes");
    case FrameStatus::NoCode: return QStringLiteral("command text is empty");
    case FrameStatus::BadType: return QStringLiteral("controller type is not 0 to 99");
    case FrameStatus::BadNumber: return QStringLiteral("controller number does not fit 16 bits");
    case FrameStatus::DataTooLong: return QStringLiteral("command data does not fit the frame");
    }
    return {};
}

QByteArray buildReply(quint8 type, quint16 number, quint8 code, int length,
                      const QByteArray &data, char fill)
{
    // The length must fit its one byte and leave room for header and trailer. Unlike in
    // buildRequest, data that is too long is cut to fit.
    length = qBound(HeaderBytes + TrailerBytes, length, 255);
    QByteArray frame;
    frame.reserve(length);
    frame.append(static_cast<char>(ReplyStart));
    frame.append(static_cast<char>(type));
    frame.append(static_cast<char>(number >> 8));
    frame.append(static_cast<char>(number & 0xFF));
    frame.append(static_cast<char>(code));
    frame.append(static_cast<char>(length));
    frame.append(data.left(length - HeaderBytes - TrailerBytes));
    frame.append(QByteArray(length - TrailerBytes - frame.size(), fill));
    const quint16 sum = byteSum(frame, 0, frame.size());
    frame.append(static_cast<char>(sum >> 8));
    frame.append(static_cast<char>(sum & 0xFF));
    frame.append(static_cast<char>(ReplyEnd));
    return frame;
}

int replyLength(quint8 baseCode, bool wide34)
{
    switch (baseCode) {
    case 0x20:
    case 0x2F: return wide34 ? RecordUnit34 : RecordUnit26;
    case 0x15: return InOutReplyLength;
    default: return StandardLength;
    }
}

// Accepts several frames in a row, each checked on its own against the request. On a failure,
// frames and unitLength still describe the frames accepted before it, so the status has to be read
// first.
ReplyCheck checkReply(const QByteArray &reply, const QByteArray &request, bool testSum)
{
    ReplyCheck check;
    if (reply.isEmpty())
        return check;
    if (request.size() < HeaderBytes) {
        check.status = ReplyStatus::OtherController;
        return check;
    }
    // A request to type 0 and number 0 takes replies from whichever controller answers.
    const bool anyController = request.at(1) == 0 && request.at(2) == 0 && request.at(3) == 0;
    int pos = 0;
    while (pos < reply.size()) {
        const int left = reply.size() - pos;
        if (static_cast<quint8>(reply.at(pos)) != ReplyStart) {
            check.status = ReplyStatus::BadStart;
            return check;
        }
        if (left < HeaderBytes) {
            check.status = ReplyStatus::Short;
            return check;
        }
        if (!anyController && reply.mid(pos + 1, 3) != request.mid(1, 3)) {
            check.status = ReplyStatus::OtherController;
            return check;
        }
        if (reply.at(pos + 4) != request.at(4)) {
            check.status = ReplyStatus::OtherCode;
            return check;
        }
        const int length = static_cast<quint8>(reply.at(pos + 5));
        // A shorter length would put the sum's offsets inside the header, and a length of 0 would
        // keep the loop on the same frame for good.
        if (length < HeaderBytes + TrailerBytes) {
            check.status = ReplyStatus::BadStart;
            return check;
        }
        if (length > left) {
            check.status = ReplyStatus::Short;
            return check;
        }
        if (testSum) {
            const quint16 sum = byteSum(reply, pos, pos + length - TrailerBytes);
            const quint16 sent = static_cast<quint16>(
                (static_cast<quint8>(reply.at(pos + length - 3)) << 8)
                | static_cast<quint8>(reply.at(pos + length - 2)));
            if (sum != sent) {
                check.status = ReplyStatus::BadChecksum;
                return check;
            }
        }
        if (check.frames == 0)
            check.unitLength = length;
        else if (length != check.unitLength)
            check.sameLength = false;
        ++check.frames;
        pos += length;
    }
    check.status = ReplyStatus::Ok;
    return check;
}

QString describe(ReplyStatus status)
{
    switch (status) {
    case ReplyStatus::Ok: return QStringLiteral("reply accepted");
    case ReplyStatus::Empty: return QStringLiteral("no reply");
    case ReplyStatus::Short: return QStringLiteral("reply cut short");
    case ReplyStatus::BadStart: return QStringLiteral("reply with a wrong start byte");
    case ReplyStatus::OtherController: return QStringLiteral("reply from another controller");
    case ReplyStatus::OtherCode: return QStringLiteral("reply to another command");
    case ReplyStatus::BadChecksum: return QStringLiteral("reply with a wrong checksum");
    }
    return {};
}

bool isUnkeyedCommand(quint8 code)
{
    switch (code) {
    case 0x0F: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: case 0x17:
    case 0x1E: case 0x20: case 0x21: case 0x2F: case 0x32: case 0x35: case 0x40: case 0x47:
    case 0x49: case 0x4A:
        return true;
    default:
        return false;
    }
}

bool isKeyedCommand(quint8 code)
{
    switch (code) {
    case 0x10: case 0x18: case 0x19: case 0x1A: case 0x1C: case 0x1D: case 0x1F: case 0x20:
    case 0x22: case 0x23: case 0x25: case 0x26: case 0x2A: case 0x2C: case 0x2D: case 0x36:
    case 0x37: case 0x39: case 0x41:
        return true;
    default:
        return false;
    }
}

// A code can be read two ways: as a plain command, or as a command with the send key added. Code
// 0x20 with key 0x01 gives both 0x20 and 0x1F. With key 0 only the code itself is returned.
QList<quint8> commandsOfCode(quint8 code, quint8 sendKey)
{
    QList<quint8> commands;
    if (isUnkeyedCommand(code) || sendKey == 0)
        commands << code;
    // The subtraction wraps at a byte: code 0x05 with key 0xF5 gives 0x10.
    const quint8 unkeyed = static_cast<quint8>(code - sendKey);
    if (sendKey != 0 && isKeyedCommand(unkeyed))
        commands << unkeyed;
    if (commands.isEmpty())
        commands << code;
    return commands;
}

CommandRules rulesFor(quint8 code, quint8 sendKey)
{
    const QList<quint8> commands = commandsOfCode(code, sendKey);
    CommandRules rules;
    rules.batch = commands.contains(0x2F);
    // Both flags are set when the code is ambiguous: 0x2F with key 0x05 may also be 0x2A, which
    // takes a single frame.
    rules.single = commands.size() > 1 || !rules.batch;
    // The sum goes untested only if 0x1D is the sole reading; 0x1E with key 0x01 reads as 0x1E or
    // 0x1D, so it is tested.
    rules.testSum = commands != QList<quint8>{0x1D};
    rules.inOutWait = commands.contains(0x15);
    rules.rightWait = commands.contains(0x1D);
    rules.stateNow = commands.contains(0x18);
    rules.record = commands.contains(0x20);
    return rules;
}

int framesExpected(const CommandRules &rules, int firstUnitLength)
{
    // When batch and single are both possible, the first unit's length decides: a record size
    // means a batch is arriving.
    const bool recordUnit = firstUnitLength == RecordUnit26 || firstUnitLength == RecordUnit34;
    return rules.batch && (!rules.single || recordUnit) ? BatchUnits : 1;
}

// The frame count must match exactly: extra frames fail as well as too few. For a pure batch
// framesExpected does not look at the unit size, so the size is checked here.
bool isComplete(const CommandRules &rules, const ReplyCheck &check)
{
    if (check.status != ReplyStatus::Ok || check.frames != framesExpected(rules, check.unitLength))
        return false;
    // A batch is 17 units of the one record size of the controller's card protocol.
    if (check.frames == BatchUnits && rules.batch)
        return check.sameLength
               && (check.unitLength == RecordUnit26 || check.unitLength == RecordUnit34);
    return true;
}

} // namespace ControllerFrame
