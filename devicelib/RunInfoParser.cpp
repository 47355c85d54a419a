/*
 * Cuts fixed fields out of a run information reply, either as upper-case hex or as a decimal
 * number, with an empty text when the field cannot be read.
 */
#include "devicelib/RunInfoParser.h"
#include "devicelib/HexText.h"

namespace RunInfoParser {

static QString hexField(const QString &reply, int pos, int count)
{
    // Positions count from 1, so the field ends at pos - 1 + count: the clock at 13 with 14 digits
    // needs 26 characters.
    if (reply.size() < pos - 1 + count || !HexText::isHex(reply.mid(pos - 1, count)))
        return {};
    return reply.mid(pos - 1, count).toUpper();
}

static QString decimalField(const QString &reply, int pos, int count)
{
    bool ok = false;
    const quint32 value = HexText::readNumber(reply, pos, count, &ok);
    // Leading zeros go: "0003E8" gives "1000", while a count of zero gives "0" and not the empty
    // text of a failure.
    return ok ? QString::number(value) : QString();
}

QString time(const QString &reply)
{
    const QString clock = hexField(reply, ClockPos, 14);
    if (clock.isEmpty())
        return {};
    // The weekday (characters 7-8) is not shown; the other digits are taken as they stand.
    return QStringLiteral("20%1-%2-%3 %4:%5:%6")
        .arg(clock.mid(0, 2), clock.mid(2, 2), clock.mid(4, 2), clock.mid(8, 2),
             clock.mid(10, 2), clock.mid(12, 2));
}

QString recordCount(const QString &reply) { return decimalField(reply, RecordCountPos, 6); }
QString rightsCount(const QString &reply) { return decimalField(reply, RightsCountPos, 4); }
QString doorModes(const QString &reply) { return hexField(reply, DoorModesPos, 8); }
QString doorDelays(const QString &reply) { return hexField(reply, DoorDelaysPos, 8); }
QString cardProtocol(const QString &reply) { return hexField(reply, CardProtocolPos, 2); }

} // namespace RunInfoParser
