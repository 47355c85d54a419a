/*
 * Runs single key, block and sector commands on the card, each inside its own opening and closing
 * of the reader. The firmware kind is asked for while the reader is open and decides whether a
 * sector travels in one command or as three blocks. Reads clear their output before opening the
 * reader, so a reader that does not open leaves empty text rather than old data.
 */
#include "CardSectors.h"

#include "HexText.h"
#include "ReaderCommands.h"
#include "ReaderLink.h"

#include <QThread>

namespace Tessaline {

ReaderBracket::ReaderBracket() : m_open(ReaderLink::ReaderOpen()) {}

// Closes even when opening failed, so the close call is made once per bracket in either case.
ReaderBracket::~ReaderBracket()
{
    ReaderLink::ReaderClose();
}

namespace {
constexpr int FirstKind = 1; // firmware 1.0 reads and writes a sector block by block
constexpr int BlockPauseMs = 5;
} // namespace

int CardSectors::SetCardSectorKey(int sector, const QString &oldKey, const QString &newKey, const QString &cardData10)
{
    ReaderBracket reader;
    if (!reader.isOpen())
        return ResultFailed;
    const int kind = ReaderCommands::ReaderFirmwareKind();
    return ReaderCommands::SetSectorKeyCommand(sector, oldKey, newKey, kind, cardData10);
}

int CardSectors::GetCardSerialAndBlock(int sector, int block, const QString &key, QString &cardData, QString &blockData)
{
    cardData.clear();
    blockData.clear();
    ReaderBracket reader;
    if (!reader.isOpen())
        return ResultFailed;
    return ReaderCommands::ReadSerialAndBlockCommand(sector, block, key, cardData, blockData);
}

int CardSectors::GetCardBlock(int sector, int block, const QString &key, QString &blockData)
{
    blockData.clear();
    ReaderBracket reader;
    if (!reader.isOpen())
        return ResultFailed;
    return ReaderCommands::ReadBlockCommand(sector, block, key, blockData);
}

int CardSectors::SetCardBlock(int sector, int block, const QString &key, const QString &blockData, const QString &cardData10)
{
    ReaderBracket reader;
    if (!reader.isOpen())
        return ResultFailed;
    const int kind = ReaderCommands::ReaderFirmwareKind();
    return ReaderCommands::WriteBlockCommand(sector, block, key, kind, cardData10, blockData);
}

int CardSectors::GetCardSector(int sector, const QString &key, QString &sectorData)
{
    const int result = readSector(sector, key, sectorData);
    // A reply that is short of a whole sector is a reader fault: everything after this reads the
    // text as a sector, and data from the reader must never raise.
    if (result == ResultOk && (sectorData.size() != 96 || !HexText::isHexDigits(sectorData))) {
        // Cleared so that a caller cannot mistake a partial or non-hex reply for sector contents.
        sectorData.clear();
        return ResultDeviceFault;
    }
    return result;
}

int CardSectors::readSector(int sector, const QString &key, QString &sectorData)
{
    sectorData.clear();
    ReaderBracket reader;
    if (!reader.isOpen())
        return ResultFailed;
    if (ReaderCommands::ReaderFirmwareKind() != FirstKind)
        return ReaderCommands::ReadSectorCommand(sector, key, sectorData);
    // Collected apart from the output, so a failure at a later block returns no partial sector.
    QString all;
    // Blocks 0 to 2 give 3 * 32 = 96 digits, the length GetCardSector checks for.
    for (int block = 0; block < 3; ++block) {
        QString blockText;
        const int result = ReaderCommands::ReadBlockCommand(sector, block, key, blockText);
        if (result != ResultOk)
            return result;
        QThread::msleep(BlockPauseMs);
        all += blockText;
    }
    sectorData = all;
    return ResultOk;
}

// Expects 96 digits of text. In the block-by-block path a failure stops the loop, and blocks
// written before it keep their new contents.
int CardSectors::SetCardSector(int sector, const QString &key, const QString &sectorData, const QString &cardData10)
{
    ReaderBracket reader;
    if (!reader.isOpen())
        return ResultFailed;
    if (ReaderCommands::ReaderFirmwareKind() != FirstKind) {
        const int kind = ReaderCommands::ReaderFirmwareKind();
        return ReaderCommands::WriteSectorCommand(sector, key, sectorData, kind, cardData10);
    }
    for (int block = 0; block < 3; ++block) {
        const int kind = ReaderCommands::ReaderFirmwareKind();
        // Each block takes its own 32 digits; block 2, for example, takes digits 64-95.
        const int result = ReaderCommands::WriteBlockCommand(sector, block, key, kind, cardData10, sectorData.mid(32 * block, 32));
        if (result != ResultOk)
            return result;
        QThread::msleep(BlockPauseMs);
    }
    return ResultOk;
}

} // namespace Tessaline
