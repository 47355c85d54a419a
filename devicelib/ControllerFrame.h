// The controller wire frames, written once for the library and the controller simulator.
//
// Request: 9E, type, number (16 bits, high byte first), code, total length L, data padded with
// zero bytes, 16-bit byte sum of everything before it (high byte first), 9D.
// Reply (our layout, the same shape): 8E, type, number, the code echoed as received, L, data,
// sum, 8D. The reply end byte is not tested by the library. A "2F" reply is 17 such frames of
// one record size each; frames are told apart by their length byte, never by escaping.
#pragma once
#include "devicelib/QuillonMJGlobal.h"
#include <QByteArray>
#include <QList>
#include <QString>

namespace ControllerFrame {

constexpr quint8 RequestStart = 0x9E;
constexpr quint8 RequestEnd = 0x9D;
constexpr quint8 ReplyStart = 0x8E;
constexpr quint8 ReplyEnd = 0x8D;
constexpr int HeaderBytes = 6;           // start, type, number (2), code, length
constexpr int TrailerBytes = 3;          // sum (2), end
constexpr int StandardLength = 0x25;     // 37 bytes, 28 data bytes
constexpr int RecordUnit26 = 39;         // one "2F" unit or "20" reply: 3 records of 10 bytes
constexpr int RecordUnit34 = 42;         // the same with 11-byte records
constexpr int BatchUnits = 17;           // a "2F" reply: 51 records
constexpr int InOutReplyLength = 10;     // the reply to "15"
constexpr int RecordsPerBatch = 51;

enum class FrameStatus {
    Ok,
    NotHex,          // the command text is not upper/lower hex of whole bytes (e.g. a 3-digit code)
    NoCode,          // the command text is empty
    BadType,         // the type is not 0..99
    BadNumber,       // the controller number does not fit 16 bits
    DataTooLong,     // the data does not fit the frame the code selects
};

struct RequestFrame {
    FrameStatus status = FrameStatus::NoCode;
    QByteArray bytes;  // empty unless status is Ok
};

// Total frame length for a command code: 0x65 for "12", 0x60 for "17", 0x30 for "32"
// (0x40 in the 34-bit first-card form), 0x25 for every other code.
QUILLONMJ_EXPORT int requestLength(quint8 code, bool wide34);
// The type written as two decimal digits: type 4 is the byte 0x04, type 12 the byte 0x12.
QUILLONMJ_EXPORT quint8 typeByte(int type);
QUILLONMJ_EXPORT RequestFrame buildRequest(qint64 number, int type, const QString &commandHex,
                                           bool wide34 = false);
QUILLONMJ_EXPORT QString describe(FrameStatus status);
// 16-bit sum of bytes [from, to) of frame.
QUILLONMJ_EXPORT quint16 byteSum(const QByteArray &frame, int from, int to);

// A reply frame of our layout: data at byte 6, padded with fill up to the sum.
QUILLONMJ_EXPORT QByteArray buildReply(quint8 type, quint16 number, quint8 code, int length,
                                       const QByteArray &data, char fill = 0);
// The reply length our controllers use for a command (base code, before any send key).
QUILLONMJ_EXPORT int replyLength(quint8 baseCode, bool wide34);

enum class ReplyStatus {
    Ok,
    Empty,            // nothing came
    Short,            // a frame is cut short
    BadStart,         // a frame does not start with 8E
    OtherController,  // a frame names another type or number
    OtherCode,        // a frame answers another command
    BadChecksum,
};

struct ReplyCheck {
    ReplyStatus status = ReplyStatus::Empty;
    int frames = 0;     // whole frames that passed
    int unitLength = 0; // length byte of the first frame
    bool sameLength = true;  // every whole frame has the first frame's length
};

// Checks every frame of a reply against the request it answers: start byte, type and number
// (any controller for a request to type 0 / number 0), echoed code and, when testSum, the sum.
QUILLONMJ_EXPORT ReplyCheck checkReply(const QByteArray &reply, const QByteArray &request,
                                       bool testSum);
QUILLONMJ_EXPORT QString describe(ReplyStatus status);

// Commands that go without the send key, and those that carry it ("20" is sent both ways).
QUILLONMJ_EXPORT bool isUnkeyedCommand(quint8 code);
QUILLONMJ_EXPORT bool isKeyedCommand(quint8 code);
// The commands a code byte can stand for under a send key: the code itself when it is a command
// sent without the key, and code - key when that is a command sent with it. With a key, both can
// hold (key 10 makes a keyed "1F" the byte of "2F"); a code that is neither stands for itself.
QUILLONMJ_EXPORT QList<quint8> commandsOfCode(quint8 code, quint8 sendKey);

// What an exchange expects of the reply to a request, decided by the command the code stands
// for, never by the keyed byte itself.
struct CommandRules {
    bool batch = false;      // "2F": 17 frames of one record unit
    bool single = true;      // one frame
    bool testSum = true;     // "1D" replies are taken without their sum
    bool inOutWait = false;  // "15": the controller answers after its longer wait
    bool rightWait = false;  // "1D": the controller stores the right before it answers
    // "18": the answer is the controller's state at the moment it is asked (the record count
    // decides the deletion), so an answer to an earlier identical request never stands for it.
    bool stateNow = false;
    // "20": one stored record, whose reply does not name the slot asked; only its record tells
    // it from the answer to another slot.
    bool record = false;
};
// Where the code may stand for several commands, a reply that fits any of them is taken and the
// sum is skipped only when "1D" is the one command meant.
QUILLONMJ_EXPORT CommandRules rulesFor(quint8 code, quint8 sendKey);
// Frames a reply must hold, given the length byte of its first frame.
QUILLONMJ_EXPORT int framesExpected(const CommandRules &rules, int firstUnitLength);
// True when a whole reply fits the rules: the expected frames, and a batch of one record unit.
QUILLONMJ_EXPORT bool isComplete(const CommandRules &rules, const ReplyCheck &check);

} // namespace ControllerFrame
