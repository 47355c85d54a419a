#pragma once

#include "TessalineGlobal.h"

#include <QByteArray>
#include <QString>

namespace Tessaline {

// Binary data crosses the library as hex text, two digits a byte; produced text is upper case,
// read text may be either case.
struct TESSALINE_EXPORT HexText
{
    // Each pair becomes one byte; an odd last digit is ignored; a pair that is not hex raises.
    static QByteArray toBytes(const QString &hex);
    static QString fromBytes(const QByteArray &bytes);
    static QString byte(quint32 value);                       // two digits of the low byte
    static QString littleEndian(quint32 value, int byteCount); // bytes low first
    static quint32 readLittleEndian(const QByteArray &bytes, int from, int byteCount);
    static bool isHexDigits(const QString &text);
    // Swaps the order of the digit pairs ("11223344" -> "44332211").
    static QString reversePairs(const QString &hex);
};

// Text from and to the code page that names and reader texts are stored in on cards (a setting).
struct TESSALINE_EXPORT AnsiText
{
    static QByteArray encode(const QString &text);
    static QString decode(const QByteArray &bytes);
    // Each byte alone becomes one character.
    static QString decodeBytewise(const QByteArray &bytes);
    // Drops leading and trailing blanks and control characters (codes up to 32).
    static QString trimControls(const QString &text);
};

} // namespace Tessaline
