/*
 * Plays a card reader that is driven by three SCSI commands. A 0x86 write delivers a request
 * frame, which is recorded, checked and answered at once through the reader core; the answer then
 * waits until a 0x85 read fetches it. So the write has to come first, and a reply can be read
 * once. Channels only forward to the reader, which keeps its state and fault settings across
 * opens.
 */
#include "FakeUsbStorage.h"

#include "cardlib/ReaderFrames.h"

class FakeScsiChannel : public Tessaline::ScsiPassThrough
{
public:
    explicit FakeScsiChannel(FakeUsbStorage *reader) : m_reader(reader) {}
    bool execute(quint8 opcode, Direction direction, QByteArray &buffer, int) override
    {
        return m_reader->execute(opcode, direction, buffer);
    }

private:
    // Not owned: the reader must outlive the channels it hands out.
    FakeUsbStorage *m_reader;
};

FakeUsbStorage::FakeUsbStorage(std::shared_ptr<SimReaderCore> core) : m_core(std::move(core)) {}

std::unique_ptr<Tessaline::ScsiPassThrough> FakeUsbStorage::openChannel()
{
    ++m_opens;
    return std::make_unique<FakeScsiChannel>(this);
}

void FakeUsbStorage::setReplyOffset(int bytes) { m_offset = bytes; }
void FakeUsbStorage::setCorruptCrc(bool corrupt) { m_corruptCrc = corrupt; }
void FakeUsbStorage::setWrongMarker(bool wrong) { m_wrongMarker = wrong; }
void FakeUsbStorage::setAnswersInquiry(bool answers) { m_answersInquiry = answers; }
void FakeUsbStorage::setStatusOnce(int status) { m_statusOnce = status; }

QByteArray FakeUsbStorage::replyFrame(const QByteArray &request)
{
    using Tessaline::ReaderFrames;
    const quint8 command = quint8(request.at(8));
    // The length is little-endian: bytes 04 00 give n = 4.
    const int n = quint8(request.at(10)) | (quint8(request.at(11)) << 8);
    QByteArray payload;
    if (m_statusOnce >= 0) {
        payload = QByteArray(1, char(m_statusOnce));
        m_statusOnce = -1;
    } else {
        const SimReaderCore::Reply reply = m_core->handleUsb(command, request.mid(12, n));
        // A failed command, or a successful one without data, is answered by its status as a
        // single byte.
        payload = reply.status == 0 && !reply.data.isEmpty() ? reply.data : QByteArray(1, char(reply.status));
    }
    QByteArray frame = request.left(9);
    frame.append(char(m_wrongMarker ? 0x07 : 0x08));
    frame.append(char(payload.size() & 0xFF));
    frame.append(char(payload.size() >> 8));
    frame.append(payload);
    // The CRC covers everything before it and goes out low byte first. Corrupting it afterwards
    // leaves the rest of the frame intact.
    quint16 crc = ReaderFrames::crc16Xmodem(frame);
    if (m_corruptCrc)
        crc ^= 0x1111;
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

bool FakeUsbStorage::execute(quint8 opcode, Tessaline::ScsiPassThrough::Direction direction, QByteArray &buffer)
{
    using Tessaline::ScsiPassThrough;
    if (opcode == 0x87 && direction == ScsiPassThrough::DataIn && buffer.size() == 2) {
        if (!m_answersInquiry)
            return false;
        buffer = QByteArray::fromHex("5533");
        return true;
    }
    if (opcode == 0x86 && direction == ScsiPassThrough::DataOut && buffer.size() == 512) {
        const int n = quint8(buffer.at(10)) | (quint8(buffer.at(11)) << 8);
        // Twelve bytes of header, n of payload and two of CRC: with n = 4 the frame is 18 bytes
        // long and its CRC sits at 16 and 17.
        const QByteArray request = buffer.left(14 + n);
        m_frames.append(QString::fromLatin1(request.toHex()).toUpper());
        const quint16 crc = Tessaline::ReaderFrames::crc16Xmodem(request.left(12 + n));
        const bool valid = request.startsWith(QByteArray::fromHex("EF02FFFFFF0000FF")) && quint8(request.at(9)) == 0xFF
            && quint8(request.at(12 + n)) == (crc & 0xFF) && quint8(request.at(13 + n)) == (crc >> 8);
        // A bad frame does not fail the write; the next read just brings no reply.
        m_pendingReply = valid ? replyFrame(request) : QByteArray();
        return true;
    }
    if (opcode == 0x85 && direction == ScsiPassThrough::DataIn && buffer.size() == 1024) {
        buffer.fill('\0');
        QByteArray data = QByteArray(m_offset, char(0x33)) + m_pendingReply;
        buffer.replace(0, qMin(1024, int(data.size())), data.left(1024));
        m_pendingReply.clear();
        return true;
    }
    return false;
}
