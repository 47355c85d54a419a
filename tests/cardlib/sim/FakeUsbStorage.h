#pragma once

#include "SimReaderCore.h"

#include "cardlib/ReaderTransport.h"

#include <QList>
#include <QString>

#include <memory>

// The storage-class desk reader behind a fake SCSI pass-through: it checks the frames sent
// with the vendor commands and places its reply frames in the data read back.
class FakeUsbStorage
{
public:
    explicit FakeUsbStorage(std::shared_ptr<SimReaderCore> core);

    // A channel to this reader, as the library's opener hands it out.
    std::unique_ptr<Tessaline::ScsiPassThrough> openChannel();

    void setReplyOffset(int bytes);     // garbage before the reply in the data read back
    void setCorruptCrc(bool corrupt);
    void setWrongMarker(bool wrong);     // reply byte 9 other than 08
    void setAnswersInquiry(bool answers);
    // The next reply carries this one-byte status payload in place of the real answer.
    void setStatusOnce(int status);

    QList<QString> framesSent() const { return m_frames; } // hex text of every frame received
    int opens() const { return m_opens; }

private:
    friend class FakeScsiChannel;
    bool execute(quint8 opcode, Tessaline::ScsiPassThrough::Direction direction, QByteArray &buffer);
    QByteArray replyFrame(const QByteArray &request);

    std::shared_ptr<SimReaderCore> m_core;
    QByteArray m_pendingReply;
    QList<QString> m_frames;
    int m_offset = 0;
    bool m_corruptCrc = false;
    bool m_wrongMarker = false;
    bool m_answersInquiry = true;
    int m_statusOnce = -1;
    int m_opens = 0;
};
