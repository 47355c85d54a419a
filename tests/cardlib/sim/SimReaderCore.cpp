/*
 * Simulates a desk reader with one card in memory, so that the card library can be tested without
 * hardware. Serial payloads enter through handleSerial, which logs them, cuts them into fields and
 * passes them to the keyed read, write and key-change helpers. The storage-class front rewrites
 * its commands into serial payloads and goes through the same path, then maps the status back.
 * Test threads and the simulator share the state under one mutex; public methods take it, and the
 * private helpers rely on their caller holding it, since a std::mutex must not be locked twice by
 * one thread.
 */
#include "SimReaderCore.h"

namespace {
constexpr quint8 Done = 0xFB;
constexpr quint8 KeyRefused = 0xFE;
constexpr quint8 Refused = 0xFD;
constexpr quint8 Fault = 0xFF;

// The first six bytes are the key that the checks compare; the other ten are stored and returned
// but not interpreted here.
QByteArray factoryTrailer()
{
    return QByteArray::fromHex("FFFFFFFFFFFFFF078069FFFFFFFFFFFF");
}
} // namespace

SimReaderCore::SimReaderCore()
{
    for (int i = 0; i < 64; ++i)
        m_blocks[i] = (i % 4 == 3) ? factoryTrailer() : QByteArray(16, '\0');
}

void SimReaderCore::setSerialVersion(int major, int minor)
{
    std::lock_guard lock(m_mutex);
    m_major = major;
    m_minor = minor;
}

void SimReaderCore::setVersionSilent(bool silent)
{
    std::lock_guard lock(m_mutex);
    m_versionSilent = silent;
}

void SimReaderCore::setUsbVersionText(const QByteArray &text)
{
    std::lock_guard lock(m_mutex);
    m_usbVersion = text;
}

void SimReaderCore::setNoCardStatus(quint8 status)
{
    std::lock_guard lock(m_mutex);
    m_noCardStatus = status;
}

// Sets presence and serial but leaves the blocks as they are, so a card taken off and put back
// keeps its contents and keys.
void SimReaderCore::insertCard(quint32 serial)
{
    std::lock_guard lock(m_mutex);
    m_cardPresent = true;
    m_serial = serial;
}

void SimReaderCore::removeCard()
{
    std::lock_guard lock(m_mutex);
    m_cardPresent = false;
}

// Counts answered serial reads: with reads = 2 the second read still answers the old serial, and
// the new one holds from then on. Just the serial changes; the blocks stay. Zero or less arms
// nothing.
void SimReaderCore::swapCardAfterSerialReads(int reads, quint32 serial)
{
    std::lock_guard lock(m_mutex);
    m_swapAfter = reads;
    m_swapSerial = serial;
}

quint32 SimReaderCore::serial() const
{
    std::lock_guard lock(m_mutex);
    return m_serial;
}

QByteArray SimReaderCore::sectorKey(int sector) const
{
    std::lock_guard lock(m_mutex);
    return m_blocks[sector * 4 + 3].left(6);
}

// Writes straight into block 3, without a key check. The key must be six bytes, as another length
// would change the size of the block.
void SimReaderCore::setSectorKey(int sector, const QByteArray &key)
{
    std::lock_guard lock(m_mutex);
    m_blocks[sector * 4 + 3].replace(0, 6, key);
}

QByteArray SimReaderCore::block(int sector, int block) const
{
    std::lock_guard lock(m_mutex);
    return m_blocks[sector * 4 + block];
}

void SimReaderCore::setBlock(int sector, int block, const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    m_blocks[sector * 4 + block] = bytes.left(16).leftJustified(16, '\0');
}

void SimReaderCore::failOnce(quint8 command, int sector, int block, quint8 status)
{
    std::lock_guard lock(m_mutex);
    m_failures.append({command, sector, block, status});
}

QList<QByteArray> SimReaderCore::serialPayloads() const
{
    std::lock_guard lock(m_mutex);
    return m_payloads;
}

// Takes the first byte of each logged payload, so no empty payload may have been received.
// Storage-class commands appear here too, under their serial codes.
QList<quint8> SimReaderCore::serialCommands() const
{
    std::lock_guard lock(m_mutex);
    QList<quint8> commands;
    for (const QByteArray &p : m_payloads)
        commands.append(quint8(p.at(0)));
    return commands;
}

void SimReaderCore::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_payloads.clear();
}

// Low byte first: 0x44332211 gives 11 22 33 44.
QByteArray SimReaderCore::serialBytes() const
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b.append(char(m_serial >> (8 * i)));
    return b;
}

// The oldest matching entry wins and is used up. Commands are matched by reply code, so a write
// sent as 0x22 is caught by an entry for 0x06. A key change asks with block -1, which an entry
// naming a block does not match.
bool SimReaderCore::injectedFailure(quint8 command, int sector, int block, Reply &reply)
{
    for (int i = 0; i < m_failures.size(); ++i) {
        const Failure &f = m_failures[i];
        if (f.command == command && (f.sector < 0 || f.sector == sector) && (f.block < 0 || f.block == block)) {
            // Copied before removeAt, because f refers into the list.
            reply.status = f.status;
            m_failures.removeAt(i);
            return true;
        }
    }
    return false;
}

SimReaderCore::Reply SimReaderCore::readSerial(quint8 replyCommand)
{
    Reply r;
    r.command = replyCommand;
    if (!m_cardPresent) {
        r.status = m_noCardStatus;
        return r;
    }
    r.data = serialBytes();
    // Counted after the data is taken, so this reply still carries the old serial; a read without
    // a card does not count.
    if (m_swapAfter > 0 && --m_swapAfter == 0)
        m_serial = m_swapSerial;
    return r;
}

SimReaderCore::Reply SimReaderCore::keyedRead(quint8 replyCommand, int sector, const QByteArray &key, int firstBlock,
                                              int blockCount, bool withSerial)
{
    Reply r;
    r.command = replyCommand;
    if (injectedFailure(replyCommand, sector, firstBlock, r))
        return r;
    // Without a card the no-card status wins, even over a sector out of range.
    if (!m_cardPresent || sector > 15 || firstBlock + blockCount > 4) {
        r.status = m_cardPresent ? Fault : m_noCardStatus;
        return r;
    }
    if (m_blocks[sector * 4 + 3].left(6) != key) {
        r.status = KeyRefused;
        return r;
    }
    if (withSerial)
        r.data = serialBytes();
    for (int b = firstBlock; b < firstBlock + blockCount; ++b)
        r.data += m_blocks[sector * 4 + b];
    // Applied to a read that has passed its checks, then disarmed. Zero is a real cut, giving
    // success with no data, hence -1 for none.
    if (m_cutNextRead >= 0) {
        r.data.truncate(m_cutNextRead);
        m_cutNextRead = -1;
    }
    return r;
}

void SimReaderCore::cutNextRead(int bytes)
{
    std::lock_guard lock(m_mutex);
    m_cutNextRead = bytes;
}

SimReaderCore::Reply SimReaderCore::keyedWrite(quint8 replyCommand, int sector, int firstBlock, const QByteArray &key,
                                               const QByteArray &data, const QByteArray *serialBytesSent)
{
    Reply r;
    r.command = replyCommand;
    if (injectedFailure(replyCommand, sector, firstBlock, r))
        return r;
    // Every check comes before the first block is stored, so a refused write leaves the card
    // unchanged. The data must be one to four whole blocks that fit behind firstBlock.
    const int blockCount = data.size() / 16;
    if (!m_cardPresent || sector > 15 || blockCount == 0 || data.size() % 16 || firstBlock + blockCount > 4) {
        r.status = m_cardPresent ? Fault : m_noCardStatus;
        return r;
    }
    // A null pointer means a command form without a serial; otherwise a changed card is refused
    // before the key is compared.
    if (serialBytesSent && *serialBytesSent != serialBytes()) {
        r.status = Refused;
        return r;
    }
    if (m_blocks[sector * 4 + 3].left(6) != key) {
        r.status = KeyRefused;
        return r;
    }
    for (int b = 0; b < blockCount; ++b)
        m_blocks[sector * 4 + firstBlock + b] = data.mid(16 * b, 16);
    return r;
}

SimReaderCore::Reply SimReaderCore::setKey(int sector, const QByteArray &oldKey, const QByteArray &newKey, const QByteArray *serialBytesSent)
{
    Reply r;
    r.command = 0x02;
    if (injectedFailure(0x02, sector, -1, r))
        return r;
    if (!m_cardPresent || sector > 15) {
        r.status = m_cardPresent ? Fault : m_noCardStatus;
        return r;
    }
    if (serialBytesSent && *serialBytesSent != serialBytes()) {
        r.status = Refused;
        return r;
    }
    if (m_blocks[sector * 4 + 3].left(6) != oldKey) {
        r.status = KeyRefused;
        return r;
    }
    m_blocks[sector * 4 + 3].replace(0, 6, newKey);
    return r;
}

SimReaderCore::Reply SimReaderCore::handleSerial(const QByteArray &payload)
{
    std::lock_guard lock(m_mutex);
    m_payloads.append(payload);
    // The padding lets the fixed offsets below be read without length checks. Writes take their
    // data from the unpadded payload, because its length decides how many blocks are written.
    const QByteArray p = payload + QByteArray(80, '\0'); // short payloads read as zeros
    const quint8 command = quint8(p[0]);
    const int sector = quint8(p[1]);
    const int blk = quint8(p[2]);
    const bool withSerial = command == 0x21 || command == 0x22 || command == 0x23;
    Reply r;
    r.command = command;
    switch (command) {
    case 0x03:
        return readSerial(0x03);
    case 0x02:
    case 0x21: {
        const QByteArray serial = p.mid(15, 4);
        return setKey(sector, p.mid(3, 6), p.mid(9, 6), withSerial ? &serial : nullptr);
    }
    case 0x04:
        return keyedRead(0x04, sector, p.mid(4, 6), blk, 1, false);
    case 0x05:
        return keyedRead(0x05, sector, p.mid(4, 6), blk, 1, true);
    case 0x06:
    case 0x22: {
        // Ten bytes precede the data and the serial forms end with four more: one block makes 26
        // bytes with 0x06 and 30 with 0x22.
        const QByteArray data = payload.mid(10, payload.size() - 10 - (withSerial ? 4 : 0));
        const QByteArray serial = payload.right(4);
        return keyedWrite(0x06, sector, blk, p.mid(4, 6), data, withSerial ? &serial : nullptr);
    }
    case 0xA1:
        // Blocks 0 to 2, without the key block.
        return keyedRead(0xA1, sector, p.mid(3, 6), 0, 3, false);
    case 0xA2:
    case 0x23: {
        const QByteArray data = payload.mid(9, payload.size() - 9 - (withSerial ? 4 : 0));
        const QByteArray serial = payload.right(4);
        return keyedWrite(0xA2, sector, 0, p.mid(3, 6), data, withSerial ? &serial : nullptr);
    }
    case 0xA3:
        if (!m_cardPresent)
            r.status = m_noCardStatus;
        return r;
    case 0xF1:
    case 0xF2:
        return r;
    case 0xFA:
        // The reply is filled in even when marked silent; holding it back is left to the caller.
        r.silent = m_versionSilent;
        r.data = QByteArray(1, char(m_major)) + char(m_minor);
        return r;
    default:
        r.status = Fault;
        return r;
    }
}

SimReaderCore::Reply SimReaderCore::handleUsb(quint8 command, const QByteArray &payload)
{
    Reply r;
    QByteArray serialPayload;
    const QByteArray p = payload + QByteArray(80, '\0');
    switch (command) {
    case 0x01:
        serialPayload = QByteArray(1, char(0x03));
        break;
    case 0x02: // sector, old key, new key
        serialPayload = QByteArray(1, char(0x02)) + p[0] + char(1) + p.mid(1, 12);
        break;
    case 0x03: // sector × 4 + block, key
        // Address 22 becomes sector 5, block 2.
        serialPayload = QByteArray(1, char(0x04)) + char(quint8(p[0]) / 4) + char(quint8(p[0]) % 4) + char(1) + p.mid(1, 6);
        break;
    case 0x04:
        // The unpadded rest, key and data, keeps its length for the block count.
        serialPayload = QByteArray(1, char(0x06)) + char(quint8(p[0]) / 4) + char(quint8(p[0]) % 4) + char(1) + payload.mid(1);
        break;
    case 0x06:
        serialPayload = QByteArray(1, char(0xA1)) + p[0] + char(1) + p.mid(1, 6);
        break;
    case 0x07:
        serialPayload = QByteArray(1, char(0xA2)) + p[0] + char(1) + payload.mid(1);
        break;
    case 0x05:
        serialPayload = QByteArray(1, char(0xF1)) + p.left(2);
        break;
    case 0xF0: {
        std::lock_guard lock(m_mutex);
        r.data = m_usbVersion;
        r.status = 0;
        return r;
    }
    default:
        r.status = 1;
        return r;
    }
    // Called without the mutex held, as handleSerial locks it itself.
    r = handleSerial(serialPayload);
    // The storage-class reader reports 0 for success, 2 for a refused key, 1 for other faults.
    r.status = r.status == Done ? 0 : r.status == KeyRefused ? 2 : r.status == Refused ? 4 : 1;
    if (command == 0x01 || command == 0x03 || command == 0x06)
        ; // data stays
    else
        r.data.clear();
    return r;
}
