/*
 * Reads the fields of a network search reply at fixed character positions and formats them for
 * display.
 */
#include "devicelib/SearchReplyParser.h"
#include "devicelib/HexText.h"
#include <QStringList>

namespace SearchReplyParser {

static QString dotted(const QString &reply, int pos)
{
    QStringList parts;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Each byte is two characters, hence the step of 2 * i; one unreadable byte empties the
        // whole address.
        const quint32 value = HexText::readNumber(reply, pos + 2 * i, 2, &ok);
        if (!ok)
            return {};
        parts << QString::number(value);
    }
    return parts.join(QLatin1Char('.'));
}

QString serial(const QString &reply)
{
    bool ok = false;
    const quint32 number = HexText::readNumber(reply, 5, 4, &ok);
    if (!ok)
        return {};
    // The type is characters 3-4 counted from 1, so mid starts at 2. Type 1A with number 002A
    // gives "1A00042"; five digits hold the largest 2-byte number, 65535.
    return reply.mid(2, 2).toUpper() + QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'));
}

QString ip(const QString &reply) { return dotted(reply, 9); }
QString gateway(const QString &reply) { return dotted(reply, 17); }
QString mask(const QString &reply) { return dotted(reply, 25); }

int port(const QString &reply)
{
    bool ok = false;
    const quint32 value = HexText::readNumber(reply, 33, 4, &ok);
    // Four hex digits never exceed 65535, so -1 cannot be mistaken for a port.
    return ok ? static_cast<int>(value) : -1;
}

QString mac(const QString &reply)
{
    if (reply.size() < 48 || !HexText::isHex(reply.mid(36, 12)))
        return {};
    QStringList pairs;
    for (int i = 0; i < 6; ++i)
        pairs << reply.mid(36 + 2 * i, 2).toUpper();
    return pairs.join(QLatin1Char('-'));
}

} // namespace SearchReplyParser
