#pragma once

#include "TessalineGlobal.h"

#include <QString>

namespace Tessaline {

// Opens the reader for the length of one operation and closes it on every way out.
class TESSALINE_EXPORT ReaderBracket
{
public:
    ReaderBracket();
    ~ReaderBracket();
    bool isOpen() const { return m_open; }

private:
    bool m_open;
};

// Card blocks and sectors under a key the caller gives; each call is one reader bracket, and
// the firmware kind picks the command variant. With no reader the result is 1.
class TESSALINE_EXPORT CardSectors
{
public:
    static int SetCardSectorKey(int sector, const QString &oldKey, const QString &newKey, const QString &cardData10);
    static int GetCardSerialAndBlock(int sector, int block, const QString &key, QString &cardData, QString &blockData);
    static int GetCardBlock(int sector, int block, const QString &key, QString &blockData);
    static int SetCardBlock(int sector, int block, const QString &key, const QString &blockData, const QString &cardData10);
    // 96 hex digits, or 3 (a reader fault) when the reply holds less than a whole sector.
    static int GetCardSector(int sector, const QString &key, QString &sectorData);
    static int SetCardSector(int sector, const QString &key, const QString &sectorData, const QString &cardData10);

private:
    static int readSector(int sector, const QString &key, QString &sectorData);
};

} // namespace Tessaline
