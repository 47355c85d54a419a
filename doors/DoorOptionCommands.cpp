/*
 * Builds the text commands for door options: a fixed leading code followed by fields joined
 * without separators. Position alone tells the fields apart, so the helpers pad or cut values to
 * set widths. Nothing is sent from here; the functions just return strings.
 */
#include "doors/DoorOptionCommands.h"

#include "core/Helpers.h"
#include "doors/DoorWindows.h"

namespace {
// Digits are split by position once colons are gone: "08:30:15" gives "0830", dropping the
// seconds, and an empty text gives "0000".
QString Digits(const QString &time)
{
    QString t = time.trimmed();
    t.remove(QLatin1Char(':'));
    return t.left(2).rightJustified(2, QLatin1Char('0')) + t.mid(2, 2).rightJustified(2, QLatin1Char('0'));
}
} // namespace

// Decimal, keeping the last two digits: 7 gives "07" and 123 gives "23".
QString TwoDigits(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')).right(2); }

QString InterlockCommand(const QString &code) { return QStringLiteral("2C") + code; }

QString ReturnCommand(const QString &code) { return QStringLiteral("2D") + code; }

QString FirstCardCommand(int door, const QString &begin, int beginMode, const QString &end, int endMode,
                         int weekMask, const QString &cardSlots)
{
    return QStringLiteral("32") + TwoDigits(door) + QStringLiteral("00") + Digits(begin) + TwoDigits(beginMode)
           + Digits(end) + TwoDigits(endMode) + NumToHex(quint32(weekMask), 1) + cardSlots;
}

QString FirstCardSlots(const QStringList &hexCards, bool wide34)
{
    const int width = wide34 ? 8 : 6;
    QString out;
    for (int i = 0; i < kFirstCardSlots; ++i) {
        const QString card = i < hexCards.size() ? hexCards.at(i).trimmed().toUpper() : QString();
        // Padding to 8 comes before the cut, so "1A2B3C" becomes "001A2B3C" and then "1A2B3C" at
        // width 6. Missing cards become zeros, and cards beyond the slots are ignored.
        out += card.rightJustified(8, QLatin1Char('0')).right(width);
    }
    return out;
}

QString MultiCardCommand(int door, int readerFlags, int needed, const QStringList &hexCards)
{
    QString cards;
    // Cards are joined without padding of their own, so each needs its full 8 digits to keep the
    // later ones on their slots; zeros fill just the tail.
    for (const QString &c : hexCards)
        cards += c.trimmed().toUpper();
    while (cards.size() < kMultiCardSlots * 8)
        cards += QLatin1Char('0');
    return QStringLiteral("17") + TwoDigits(door) + TwoDigits(readerFlags) + NumToHex(quint32(needed), 1) + cards;
}

QString DuressPasswordCommand(const QString &sixDigits) { return QStringLiteral("23") + sixDigits; }

QString OvertimeCommand(int seconds) { return QStringLiteral("36") + NumToHex(quint32(seconds), 2); }

QString AlarmOutputCommand(const AlarmOutput &o)
{
    const QString door = o.doorId.trimmed().isEmpty() ? QStringLiteral("00") : TwoDigits(DoorNumberOf(o.doorId));
    return QStringLiteral("26") + TwoDigits(o.port) + door + o.events + o.source + NumToHex(quint32(o.timeOut), 2);
}

QString AlarmResetCommand(const AlarmOutput &o)
{
    // Port, door and time-out are kept; just the 14 event digits and 6 source digits are zeroed.
    AlarmOutput zero = o;
    zero.events = QString(14, QLatin1Char('0'));
    zero.source = QString(6, QLatin1Char('0'));
    return AlarmOutputCommand(zero);
}
