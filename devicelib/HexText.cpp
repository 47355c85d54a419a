/*
 * Converts between hex text, bytes, numbers and decimal-coded bytes; hexDigit's -1 for a foreign
 * character is what makes isHex, and through it toBytes, as well as readNumber turn text down.
 */
#include "devicelib/HexText.h"

namespace HexText {

static int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

bool isHex(const QString &text)
{
    if (text.size() % 2 != 0)
        return false;
    for (QChar c : text) {
        if (hexDigit(c) < 0)
            return false;
    }
    return true;
}

QByteArray toBytes(const QString &text)
{
    // fromHex skips characters that are not hex, so bad text must be stopped here or it would
    // yield shifted bytes.
    if (!isHex(text))
        return {};
    return QByteArray::fromHex(text.toLatin1());
}

QString fromBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString numToStrHex(qint32 value, int bytes)
{
    const int width = qMax(0, bytes) * 2;
    const QString hex = QString::number(static_cast<quint32>(value), 16).toUpper();
    // With bytes = 2, -1 becomes FFFFFFFF and is cut to FFFF.
    if (hex.size() >= width)
        return hex.right(width);
    return hex.rightJustified(width, QLatin1Char('0'));
}

quint32 readNumber(const QString &text, int pos, int count, bool *ok)
{
    *ok = false;
    // Eight digits fill 32 bits, so value cannot overflow below.
    if (pos < 1 || count < 1 || count > 8 || pos - 1 + count > text.size())
        return 0;
    quint32 value = 0;
    for (int i = pos - 1; i < pos - 1 + count; ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            return 0;
        value = value * 16 + static_cast<quint32>(digit);
    }
    *ok = true;
    return value;
}

quint8 toBcd(int value)
{
    // Out-of-range input is clamped: 120 becomes 99, then 9 * 16 + 9 = 0x99.
    value = qBound(0, value, 99);
    return static_cast<quint8>((value / 10) * 16 + value % 10);
}

int fromBcd(quint8 value)
{
    return (value >> 4) * 10 + (value & 0x0F);
}

} // namespace HexText
