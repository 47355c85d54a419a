/*
 * Turns card numbers and employee fields into the fixed-width hex that controller frames carry,
 * and reads them back from a reply's hex text. The card protocol picks a three- or four-byte card,
 * which also shifts where the name begins in a reply.
 */
#include "devicelib/CardText.h"
#include "devicelib/CodePage.h"
#include "devicelib/HexText.h"

namespace CardText {

bool isWide(const QString &cardProtocol)
{
    return cardProtocol.trimmed() == QLatin1String("1");
}

// For 0xAB1234 the 26-bit form joins facility 0xAB (171) and number 0x1234 (4660) into "17104660";
// the 34-bit form is "0011211316". The 26-bit form ignores a fourth byte.
QString displayOfCardBytes(quint32 value, bool wide)
{
    if (wide)
        return QStringLiteral("%1").arg(value, 10, 10, QLatin1Char('0'));
    return QStringLiteral("%1%2")
        .arg((value >> 16) & 0xFF, 3, 10, QLatin1Char('0'))
        .arg(value & 0xFFFF, 5, 10, QLatin1Char('0'));
}

QString hexCardToDisplay(const QString &cardHex, const QString &cardProtocol)
{
    const QString card = cardHex.trimmed();
    if (card.isEmpty() || card == QLatin1String("000000") || card == QLatin1String("00000000"))
        return card;
    if (card.size() > 8 || !HexText::isHex(card))
        return {};
    bool ok = false;
    const quint32 value = HexText::readNumber(card, 1, card.size(), &ok);
    if (!ok)
        return {};
    const bool wide = isWide(cardProtocol);
    // A 26-bit card is its low three bytes: "00AB1234" and "AB1234" are the same card.
    if (!wide && card.size() < 6)
        return {};
    return displayOfCardBytes(value, wide);
}

QString cardFromReply(const QString &reply, const QString &cardProtocol)
{
    const bool wide = isWide(cardProtocol);
    bool ok = false;
    // Positions count from 1: twelve hex characters of six frame bytes come first, so the card
    // begins at 13.
    const quint32 value = HexText::readNumber(reply, 13, wide ? 8 : 6, &ok);
    return ok ? displayOfCardBytes(value, wide) : QString();
}

QString empIdField(const QString &empId)
{
    const QString id = empId.trimmed().left(5);
    QByteArray bytes;
    for (QChar c : id)
        bytes.append(c.unicode() > 0 && c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
    // Never negative: left(5) leaves at most five UTF-16 units and each became one byte.
    bytes.append(QByteArray(5 - bytes.size(), ' '));
    return HexText::fromBytes(bytes);
}

QString empNameField(const QString &name, const char *codePage)
{
    QByteArray bytes;
    for (int i = 0; i < name.size(); ++i) {
        int len = 1;
        if (name.at(i).isHighSurrogate() && i + 1 < name.size())
            len = 2;
        const QByteArray encoded = CodePage::encodeChar(name.mid(i, len), codePage);
        i += len - 1;
        // Stops at the first character that does not fit, even if a shorter one follows: seven
        // bytes plus a two-byte character stay seven, then one zero.
        if (bytes.size() + encoded.size() > 8)
            break;
        bytes.append(encoded);
    }
    bytes.append(QByteArray(8 - bytes.size(), '\0'));
    return HexText::fromBytes(bytes);
}

QString nameFromReply(const QString &reply, const QString &cardProtocol)
{
    const int pos = isWide(cardProtocol) ? 21 : 19;
    if (reply.size() < pos - 1 + 16)
        return {};
    const QByteArray bytes = HexText::toBytes(reply.mid(pos - 1, 16));
    if (bytes.size() != 8)
        return {};
    QString text;
    for (int i = 0; i < bytes.size(); ++i) {
        const quint8 b = static_cast<quint8>(bytes.at(i));
        // A high byte in the last place has no partner and is taken as a single character.
        if (b >= 0x80 && i + 1 < bytes.size()) {
            text += CodePage::decodePair(bytes.mid(i, 2), "GBK");
            ++i;
        } else {
            text += QChar(b);
        }
    }
    return text;
}

} // namespace CardText
