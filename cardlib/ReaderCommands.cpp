/*
 * Turns reader operations into commands for whichever transport is open and turns the replies into
 * texts and result codes. On a serial reader a command is a byte payload sent and awaited in
 * rounds, and the reply is handed on as length, command, status and data, so data starts at byte
 * 3. On a USB reader it is hex text through one exchange, and the reply text has its data after
 * six digits. ReaderLink holds the open reader and the last status, which the retry loops read
 * after a failed round. Bad key, card number or block text raises CardLibraryError instead of
 * giving a code.
 */
#include "ReaderCommands.h"

#include "HexText.h"
#include "ReaderFrames.h"
#include "ReaderLink.h"

#include <QThread>

namespace Tessaline {

namespace {

constexpr int SendDelayMs = 5;
constexpr int ReplyWaitMs = 100;
// Shared by the whole process; serialRound reads it on each call, so a new value holds from the
// next round on. ReadPushedCardNumber keeps to the fixed 100 ms.
int g_serialReplyWaitMs = ReplyWaitMs;
constexpr int StatusBadSerialLength = 2; // a serial of other than 4 bytes

// Pads on the left with zeros, 5 at width 3 giving "005"; a number longer than width is not cut.
QString decimal(quint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The card serial that firmware kind 4 takes with every key change and write: CardData10 as
// 4 bytes, low byte first.
QByteArray serialBytesOf(const QString &cardData10)
{
    bool ok = false;
    const qulonglong n = cardData10.trimmed().toULongLong(&ok, 10);
    if (!ok)
        throw CardLibraryError("'" + cardData10.toStdString() + "' is not a card number");
    // "0000000500" gives F4 01 00 00. The cast keeps the low 32 bits of a larger number.
    return HexText::toBytes(HexText::littleEndian(quint32(n), 4));
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v & 0xFF));
    return out;
}

// One round: send the payload, then wait for the reply naming replyCommand.
bool serialRound(const QByteArray &payload, quint8 replyCommand, int expectedLength, QByteArray &data, int &length)
{
    if (!ReaderLink::ReaderSendFrame(payload, SendDelayMs))
        return false;
    // Set after the send, so a failed send adds no length that a later receive would pick up. With
    // 0 the receive ends at the first pause in the incoming bytes.
    if (expectedLength > 0)
        ReaderLink::setExpectedReplyLength(expectedLength);
    return ReaderLink::ReaderReceiveFrame(replyCommand, data, length, g_serialReplyWaitMs);
}

// A serial command that answers with a result code: 0 success, 2 key refused, 4 refused
// (commands that change the card), 1 after three attempts.
int serialCodeCommand(const QByteArray &payload, quint8 replyCommand, int expectedLength, bool changesCard, QString *dataText)
{
    // Cleared first, since a round without a valid reply leaves the status alone and a refusal
    // from an earlier command would otherwise be taken for this one's.
    ReaderLink::setReaderLastStatus(0);
    for (int attempt = 0; attempt < 3; ++attempt) {
        QByteArray data;
        int length = 0;
        if (serialRound(payload, replyCommand, expectedLength, data, length)) {
            // data is a zero-filled buffer longer than the reply, so length sets the end. A block
            // reply of 22 bytes hands on 19, and 16 of them are data, giving 32 digits.
            if (dataText)
                *dataText = HexText::fromBytes(data.mid(3, length - 3));
            return ResultOk;
        }
        const int status = ReaderLink::ReaderLastStatus();
        // A refused key ends the loop at once, without a second try with the same key.
        if (status == ReaderStatusKeyRefused)
            return ResultKeyRefused;
        // When reading, the same status is just another failed attempt and the loop goes on.
        if (changesCard && status == ReaderStatusRefused)
            return ResultCardChanged;
    }
    return ResultFailed;
}

// Works without an expected length and does not clear the last status. The reply handed out still
// begins with length, command and status.
bool serialBoolCommand(const QByteArray &payload, quint8 command, int attempts, QByteArray *reply = nullptr)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QByteArray data;
        int length = 0;
        if (serialRound(payload, command, 0, data, length)) {
            if (reply)
                *reply = data.left(length);
            return true;
        }
    }
    return false;
}

// A USB command that answers with a result code: 1 when the exchange fails, else the status.
int usbCodeCommand(const QString &commandText, QString *dataText)
{
    QString reply;
    if (!ReaderLink::UsbExchange(commandText, reply))
        return ResultFailed;
    // A reader status of 1 arrives here as 3, which leaves 1 to mean that the exchange itself
    // failed.
    const int status = ReaderLink::usbReplyStatus();
    // Skips "08" and the four length digits.
    if (status == 0 && dataText)
        *dataText = reply.mid(6);
    return status;
}

// Serial payloads have fixed places for six key bytes, so the key is filled up here; the USB
// commands pass the key as given.
QString sectorKeyPayload(const QString &key)
{
    return ReaderCommands::serialKeyText(key);
}

} // namespace

// "00C80064" gives CardData10 "0013107300" and CardData8 "20000100": C8 is 200 and 0064 is 100.
// The highest byte does not enter CardData8. The digits are not checked here, and text that is not
// hex counts as 0.
CardNumberForms CardNumberForms::fromHex8(const QString &hex)
{
    CardNumberForms forms;
    const quint32 n = hex.toUInt(nullptr, 16);
    forms.CardData10 = decimal(n, 10);
    forms.CardDataH = hex.toUpper();
    forms.CardData8 = decimal(hex.mid(2, 2).toUInt(nullptr, 16), 3) + decimal(hex.mid(4, 4).toUInt(nullptr, 16), 5);
    return forms;
}

// Here the facility is the first pair, not the second: "C80064" gives "20000100" and "0013107300".
// More than 64 bits of hex also returns false, and forms is then left as it was.
bool CardNumberForms::fromPushedHex(const QString &hex, CardNumberForms &forms)
{
    if (hex.size() <= 5)
        return false;
    bool ok = false;
    const qulonglong n = hex.toULongLong(&ok, 16);
    if (!ok)
        return false;
    forms.CardData10 = decimal(n, 10);
    forms.CardData8 = decimal(hex.mid(0, 2).toUInt(nullptr, 16), 3) + decimal(hex.mid(2, 4).toUInt(nullptr, 16), 5);
    forms.CardDataH = hex;
    return true;
}

QString ReaderCommands::serialKeyText(const QString &key)
{
    // A longer key would shift the fields that follow it in the frame.
    if (key.size() > 12)
        throw CardLibraryError("a sector key has at most 12 hex digits");
    // "A0B1" becomes "A0B1FFFFFFFF", and an empty key becomes twelve F.
    return key + QString(12 - key.size(), QLatin1Char('F'));
}

bool ReaderCommands::ReadCardSerialCommand(CardNumberForms &forms)
{
    // Emptied before the first check, so a failed read does not leave the previous card's number
    // with the caller.
    forms = CardNumberForms();
    if (!ReaderLink::isOpen())
        return false;
    QString hex;
    if (ReaderLink::isSerial()) {
        QByteArray data;
        int length = 0;
        bool done = false;
        // 10 is the whole reply: six bytes of frame, length, command, status and check around four
        // serial bytes.
        for (int attempt = 0; attempt < 3 && !done; ++attempt)
            done = serialRound(bytesOf({0x03}), 0x03, 10, data, length);
        if (!done)
            return false;
        // The serial comes low byte first: 64 00 C8 00 turns into "00C80064", the order fromHex8
        // takes.
        hex = HexText::reversePairs(HexText::fromBytes(data.mid(3, length - 3)));
        if (hex.size() != 8) {
            // Replaces the success status that the reply has just set, so the caller can tell why
            // the read failed.
            ReaderLink::setReaderLastStatus(StatusBadSerialLength);
            return false;
        }
    } else {
        QString reply;
        if (!ReaderLink::UsbExchange(QStringLiteral("01"), reply))
            return false;
        const int status = ReaderLink::usbReplyStatus();
        // The USB status is copied to the last status, so a caller reads it in one place for both
        // transports.
        ReaderLink::setReaderLastStatus(status);
        if (status != 0)
            return false;
        hex = HexText::reversePairs(reply.mid(6, 8));
        if (hex.size() != 8) {
            ReaderLink::setReaderLastStatus(StatusBadSerialLength);
            return false;
        }
    }
    forms = CardNumberForms::fromHex8(hex);
    return true;
}

int ReaderCommands::SetSectorKeyCommand(int sector, const QString &oldKey, const QString &newKey, int kind, const QString &cardData10)
{
    if (!ReaderLink::isOpen())
        return ResultFailed;
    if (!ReaderLink::isSerial())
        return usbCodeCommand(QStringLiteral("02") + HexText::byte(sector) + oldKey + newKey, nullptr);
    // Kind 4 has its own command byte and the card serial at the end, but its reply still names
    // 0x02, as the call below expects.
    QByteArray payload = bytesOf({kind == 4 ? 0x21 : 0x02, sector, 0x01});
    payload += HexText::toBytes(sectorKeyPayload(oldKey) + sectorKeyPayload(newKey));
    if (kind == 4)
        payload += serialBytesOf(cardData10);
    return serialCodeCommand(payload, 0x02, 6, true, nullptr);
}

int ReaderCommands::ReadBlockCommand(int sector, int block, const QString &key, QString &blockText)
{
    blockText.clear();
    if (!ReaderLink::isOpen())
        return ResultFailed;
    // USB counts blocks through the whole card: sector 2, block 1 is 2 * 4 + 1 = 9, sent as "09".
    // Serial sends the two numbers apart.
    if (!ReaderLink::isSerial())
        return usbCodeCommand(QStringLiteral("03") + HexText::byte(sector * 4 + block) + key, &blockText);
    const QByteArray payload = bytesOf({0x04, sector, block, 0x01}) + HexText::toBytes(sectorKeyPayload(key));
    return serialCodeCommand(payload, 0x04, 22, false, &blockText);
}

int ReaderCommands::ReadSerialAndBlockCommand(int sector, int block, const QString &key, QString &serialText, QString &blockText)
{
    serialText.clear();
    blockText.clear();
    // There is no USB form of this command; an open USB reader gets ResultFailed without anything
    // being sent.
    if (!ReaderLink::isOpen() || !ReaderLink::isSerial())
        return ResultFailed;
    const QByteArray payload = bytesOf({0x05, sector, block, 0x01}) + HexText::toBytes(sectorKeyPayload(key));
    QString data;
    const int result = serialCodeCommand(payload, 0x05, 26, false, &data);
    if (result == ResultOk) {
        // The reply of 26 bytes carries 20 of data: eight digits of serial, low byte first, then
        // 32 digits of block.
        serialText = HexText::reversePairs(data.left(8));
        blockText = data.mid(8);
    }
    return result;
}

int ReaderCommands::WriteBlockCommand(int sector, int block, const QString &key, int kind, const QString &cardData10, const QString &blockText)
{
    if (!ReaderLink::isOpen())
        return ResultFailed;
    if (!ReaderLink::isSerial())
        return usbCodeCommand(QStringLiteral("04") + HexText::byte(sector * 4 + block) + key + blockText, nullptr);
    QByteArray payload = bytesOf({kind == 4 ? 0x22 : 0x06, sector, block, 0x01});
    // The filled key is 12 digits, an even count, so the pairs of blockText fall on whole bytes. A
    // pair that is not hex raises before anything is sent.
    payload += HexText::toBytes(sectorKeyPayload(key) + blockText);
    if (kind == 4)
        payload += serialBytesOf(cardData10);
    return serialCodeCommand(payload, 0x06, 6, true, nullptr);
}

int ReaderCommands::ReadSectorCommand(int sector, const QString &key, QString &sectorText)
{
    sectorText.clear();
    if (!ReaderLink::isOpen())
        return ResultFailed;
    if (!ReaderLink::isSerial())
        return usbCodeCommand(QStringLiteral("06") + HexText::byte(sector) + key, &sectorText);
    const QByteArray payload = bytesOf({0xA1, sector, 0x01}) + HexText::toBytes(sectorKeyPayload(key));
    // 54 is the six frame bytes plus 48 of data, three blocks of 16.
    return serialCodeCommand(payload, 0xA1, 54, false, &sectorText);
}

int ReaderCommands::WriteSectorCommand(int sector, const QString &key, const QString &sectorText, int kind, const QString &cardData10)
{
    if (!ReaderLink::isOpen())
        return ResultFailed;
    if (!ReaderLink::isSerial())
        return usbCodeCommand(QStringLiteral("07") + HexText::byte(sector) + key + sectorText, nullptr);
    // As with a single block, kind 4 changes the command and adds the serial, while the reply is
    // still matched against 0xA2.
    QByteArray payload = bytesOf({kind == 4 ? 0x23 : 0xA2, sector, 0x01});
    payload += HexText::toBytes(sectorKeyPayload(key) + sectorText);
    if (kind == 4)
        payload += serialBytesOf(cardData10);
    return serialCodeCommand(payload, 0xA2, 6, true, nullptr);
}

// False also stands for a USB reader or no reader, so it does not prove that the card is absent.
bool ReaderCommands::CardPresentCommand()
{
    return ReaderLink::isOpen() && ReaderLink::isSerial() && serialBoolCommand(bytesOf({0xA3}), 0xA3, 3);
}

bool ReaderCommands::BuzzerCommand(int time)
{
    if (!ReaderLink::isOpen())
        return false;
    if (ReaderLink::isSerial())
        return serialBoolCommand(bytesOf({0xF1, time}), 0xF1, 1);
    // USB takes the time a hundredfold in two bytes: 5 becomes 500, "F401". The mask holds the
    // product to 25500, which fits.
    return usbCodeCommand(QStringLiteral("05") + HexText::littleEndian(quint32((time & 0xFF) * 100), 2), nullptr) == 0;
}

bool ReaderCommands::LightCommand(int time)
{
    return ReaderLink::isOpen() && ReaderLink::isSerial() && serialBoolCommand(bytesOf({0xF2, time}), 0xF2, 1);
}

bool ReaderCommands::ReadVersionCommand(QString &version)
{
    version.clear();
    if (!ReaderLink::isOpen())
        return false;
    if (ReaderLink::isSerial()) {
        QByteArray reply;
        if (!serialBoolCommand(bytesOf({0xFA}), 0xFA, 1, &reply))
            return false;
        // The added zeros make bytes 3 and 4 readable after a reply with little or no data. Data
        // of 01 04 reads as "1.4".
        reply.append(QByteArray(5, '\0'));
        version = QString::number(quint8(reply.at(3))) + QLatin1Char('.') + QString::number(quint8(reply.at(4)));
        return true;
    }
    QString reply;
    if (!ReaderLink::UsbExchange(QStringLiteral("F0"), reply) || ReaderLink::usbReplyStatus() != 0)
        return false;
    // The USB version is text in the payload; trimming takes off zero bytes and blanks around it,
    // which would break the comparisons in firmwareKindOf.
    version = AnsiText::trimControls(AnsiText::decodeBytewise(HexText::toBytes(reply.mid(6))));
    return true;
}

bool ReaderCommands::ReadPushedCardNumber(CardNumberForms &forms)
{
    forms = CardNumberForms();
    if (!ReaderLink::isOpen() || !ReaderLink::isSerial())
        return false;
    QByteArray data;
    int count = 0;
    bool got = false;
    for (int attempt = 0; attempt < 3 && !got; ++attempt) {
        // Set again for each attempt, because a receive that runs its full time resets it to 0.
        // Nothing is sent here; the reader speaks first.
        ReaderLink::setExpectedReplyLength(4);
        got = ReaderLink::ReaderReceiveRaw(data, count, ReplyWaitMs);
    }
    if (!got)
        return false;
    return CardNumberForms::fromPushedHex(HexText::fromBytes(data.left(count)), forms);
}

int ReaderCommands::firmwareKindOf(bool replied, const QString &version)
{
    if (!replied)
        return 0;
    int kind = 3;
    if (version == QLatin1String("1.0"))
        kind = 1;
    else if (version == QLatin1String("1.1") || version.left(3) == QLatin1String("V10"))
        kind = 2;
    // The number matters beyond display: passed as kind, 4 makes the commands that change a card
    // send the serial too.
    if (version == QLatin1String("1.4"))
        kind = 4;
    return kind;
}

int ReaderCommands::ReaderFirmwareKind()
{
    QString version;
    if (!ReadVersionCommand(version))
        return 0;
    QThread::msleep(5);
    return firmwareKindOf(true, version);
}

void ReaderCommands::SetSerialReplyWaitMs(int ms)
{
    // 0 or a negative value brings back the 100 ms.
    g_serialReplyWaitMs = ms > 0 ? ms : ReplyWaitMs;
}

} // namespace Tessaline
