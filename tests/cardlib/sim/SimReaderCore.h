#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <mutex>

// A desk reader with a contactless card on it (16 sectors of 4 blocks; the sector key is the
// first 6 bytes of block 3), answering the reader's commands. Shared by the serial and the
// storage-class fronts; every member is safe to call from the test and the simulator thread.
class SimReaderCore
{
public:
    struct Reply
    {
        bool silent = false; // no answer at all
        quint8 command = 0;
        quint8 status = 0xFB;
        QByteArray data;
    };

    SimReaderCore();

    // The reader.
    void setSerialVersion(int major, int minor); // the serial version reply, "major.minor"
    void setVersionSilent(bool silent);          // no answer to the version command
    void setUsbVersionText(const QByteArray &text);
    void setNoCardStatus(quint8 status);

    // The card.
    void insertCard(quint32 serial);
    void removeCard();
    // The card is replaced by another after this many more serial reads.
    void swapCardAfterSerialReads(int reads, quint32 serial);
    quint32 serial() const;
    QByteArray sectorKey(int sector) const;
    void setSectorKey(int sector, const QByteArray &key);
    QByteArray block(int sector, int block) const;
    void setBlock(int sector, int block, const QByteArray &bytes);
    // The next command with this code (and sector and block, -1 for any) answers status instead.
    void failOnce(quint8 command, int sector, int block, quint8 status);
    // The next read of card data answers with only its first `bytes` bytes.
    void cutNextRead(int bytes);

    // Commands as the serial reader takes them (the payload of a request frame).
    Reply handleSerial(const QByteArray &payload);
    // Commands as the storage-class reader takes them: status 0 with data, or an error status.
    Reply handleUsb(quint8 command, const QByteArray &payload);

    QList<QByteArray> serialPayloads() const; // every payload received, in order
    QList<quint8> serialCommands() const;
    void clearLog();

private:
    Reply keyedRead(quint8 replyCommand, int sector, const QByteArray &key, int firstBlock, int blockCount, bool withSerial);
    Reply keyedWrite(quint8 replyCommand, int sector, int firstBlock, const QByteArray &key, const QByteArray &data,
                     const QByteArray *serialBytes);
    Reply setKey(int sector, const QByteArray &oldKey, const QByteArray &newKey, const QByteArray *serialBytes);
    Reply readSerial(quint8 replyCommand);
    bool injectedFailure(quint8 command, int sector, int block, Reply &reply);
    QByteArray serialBytes() const;

    mutable std::mutex m_mutex;
    int m_major = 1, m_minor = 2;
    bool m_versionSilent = false;
    QByteArray m_usbVersion = "V2.0";
    quint8 m_noCardStatus = 0xFF;
    bool m_cardPresent = false;
    quint32 m_serial = 0;
    int m_swapAfter = -1;
    quint32 m_swapSerial = 0;
    std::array<QByteArray, 64> m_blocks;
    struct Failure { quint8 command; int sector; int block; quint8 status; };
    QList<Failure> m_failures;
    int m_cutNextRead = -1;
    QList<QByteArray> m_payloads;
};
