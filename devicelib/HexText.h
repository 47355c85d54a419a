// Upper-case hex text, two characters a byte: the form in which every frame crosses the library.
#pragma once
#include "devicelib/QuillonMJGlobal.h"
#include <QByteArray>
#include <QString>

namespace HexText {
// True for text of even length made only of hex digits (either case); "" is valid.
QUILLONMJ_EXPORT bool isHex(const QString &text);
// The bytes of a hex text; an empty array when the text is not valid hex.
QUILLONMJ_EXPORT QByteArray toBytes(const QString &text);
QUILLONMJ_EXPORT QString fromBytes(const QByteArray &bytes);
// The value as upper-case hex (32-bit two's complement for negative values), left-padded with
// "0" to 2 x bytes characters, or its rightmost 2 x bytes characters when longer.
QUILLONMJ_EXPORT QString numToStrHex(qint32 value, int bytes);
// Reads hex characters [pos, pos + count) of text (1-based pos) as one unsigned number;
// ok is false when the text is too short or not hex there.
QUILLONMJ_EXPORT quint32 readNumber(const QString &text, int pos, int count, bool *ok);
// Decimal digits written as the two hex digits of one byte (24 -> 0x24).
QUILLONMJ_EXPORT quint8 toBcd(int value);
QUILLONMJ_EXPORT int fromBcd(quint8 value);
}
