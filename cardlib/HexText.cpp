/*
 * Converts between bytes, hex text and numbers, and between Unicode text and the card code page.
 * The hex readers rest on one digit test that accepts ASCII digits in either case, and the number
 * functions put the low byte first. The text functions run iconv over UTF-16LE, which is how
 * QString holds its characters on a little-endian machine. No state is kept between calls.
 */
#include "HexText.h"

#include "TessalineSettings.h"

#include <iconv.h>

namespace Tessaline {

namespace {
int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}
} // namespace

QByteArray HexText::toBytes(const QString &hex)
{
    QByteArray out;
    out.reserve(hex.size() / 2);
    for (int i = 0; i + 1 < hex.size(); i += 2) {
        const int hi = hexValue(hex.at(i));
        const int lo = hexValue(hex.at(i + 1));
        if (hi < 0 || lo < 0)
            throw CardLibraryError("'" + hex.mid(i, 2).toStdString() + "' is not a valid hex pair");
        out.append(char(hi * 16 + lo));
    }
    return out;
}

QString HexText::fromBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

QString HexText::byte(quint32 value)
{
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

// 500 over 2 bytes gives "F401". byteCount may be at most 4, as a 32-bit value cannot be shifted
// by 32.
QString HexText::littleEndian(quint32 value, int byteCount)
{
    QString out;
    for (int i = 0; i < byteCount; ++i)
        out += byte(value >> (8 * i));
    return out;
}

quint32 HexText::readLittleEndian(const QByteArray &bytes, int from, int byteCount)
{
    // Starting at the highest byte lets each shift make room for the next lower one: F4 01 gives
    // 0x01, then 0x01F4, which is 500.
    quint32 value = 0;
    for (int i = byteCount - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(from + i));
    return value;
}

// An empty text passes, so a caller that needs digits has to test the length as well.
bool HexText::isHexDigits(const QString &text)
{
    for (QChar c : text)
        if (hexValue(c) < 0)
            return false;
    return true;
}

QString HexText::reversePairs(const QString &hex)
{
    QString out;
    // Walks back from the last pair; with an odd count the first digit drops out, so "123" gives
    // "23".
    for (int i = hex.size() - 2; i >= 0; i -= 2)
        out += hex.mid(i, 2);
    return out;
}

namespace {
// One conversion through iconv; an unconvertible character becomes '?'.
QByteArray convert(const QByteArray &in, const char *to, const char *from, int unitSize)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        throw CardLibraryError(std::string("code page not available: ") + from + " -> " + to);
    QByteArray out;
    // Four output bytes for each input byte keep iconv from stopping for lack of room; the loop
    // below takes a stop to mean input it cannot convert.
    QByteArray buffer(4 * in.size() + 16, '\0');
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    while (srcLeft > 0) {
        char *dst = buffer.data();
        size_t dstLeft = size_t(buffer.size());
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer.constData(), buffer.size() - int(dstLeft));
        if (r == size_t(-1) && srcLeft > 0) {
            // Skip one unit of input that has no place in the target and mark it.
            const size_t skip = std::min<size_t>(size_t(unitSize), srcLeft);
            src += skip;
            srcLeft -= skip;
            // A unit of 2 means the target is the code page, where '?' is one byte; otherwise the
            // target is UTF-16LE, where it takes two.
            if (unitSize == 2)
                out.append('?');
            else
                out.append("?\0", 2);
        }
    }
    iconv_close(cd);
    return out;
}
} // namespace

QByteArray AnsiText::encode(const QString &text)
{
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const QByteArray codePage = TessalineSettings::ansiCodePage().toLatin1();
    return convert(utf16, codePage.constData(), "UTF-16LE", 2);
}

QString AnsiText::decode(const QByteArray &bytes)
{
    const QByteArray codePage = TessalineSettings::ansiCodePage().toLatin1();
    const QByteArray utf16 = convert(bytes, "UTF-16LE", codePage.constData(), 1);
    return QString(reinterpret_cast<const QChar *>(utf16.constData()), utf16.size() / 2);
}

QString AnsiText::decodeBytewise(const QByteArray &bytes)
{
    QString out;
    // Decoding one byte at a time means that the halves of a double-byte character are not joined.
    for (char b : bytes)
        out += b == 0 ? QString(QChar(0)) : decode(QByteArray(1, b));
    return out;
}

QString AnsiText::trimControls(const QString &text)
{
    int from = 0, to = text.size();
    while (from < to && text.at(from).unicode() <= 32) ++from;
    while (to > from && text.at(to - 1).unicode() <= 32) --to;
    return text.mid(from, to - from);
}

} // namespace Tessaline
