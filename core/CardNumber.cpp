#include "core/CardNumber.h"

#include "core/Globals.h"

#include <optional>

namespace {

bool Is34Bit() { return gCardProtocol == QLatin1String("1"); }

bool AllDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Card numbers are unsigned 32-bit: a 34-bit card carries 32 bits of number, so values above
// 2147483647 are real cards. Anything wider is not a card number.
std::optional<quint32> ReadCardNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (!AllDigits(t))
        return std::nullopt;
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok);
    if (!ok || v > 0xFFFFFFFFull)
        return std::nullopt;
    return quint32(v);
}

// Zeros in front up to n characters; a longer text keeps its last n characters.
QString PadLeft(const QString &text, int n)
{
    return text.size() >= n ? text.right(n) : text.rightJustified(n, QLatin1Char('0'));
}

} // namespace

QString DisplayToCardNo(const QString &display)
{
    const QString t = display.trimmed();
    if (Is34Bit())
        return ReadCardNumber(t) ? t : QString();
    const QString facility = t.left(3);
    const QString number = t.mid(3, 5);
    // Both parts and the whole entry must be digits: "12345678X" is no card number.
    if (!AllDigits(t) || !AllDigits(facility) || !AllDigits(number))
        return QString();
    // Neither part has a range limit: 999 x 65536 + 99999 still fits in 32 bits.
    const qulonglong v = facility.toULongLong() * 65536ull + number.toULongLong();
    return PadLeft(QString::number(v), 10);
}

QString CardNoToDisplay(const QString &decimal)
{
    if (decimal.isEmpty())
        return QString();
    if (Is34Bit())
        return decimal;
    const auto v = ReadCardNumber(decimal);
    if (!v)
        return QString();
    const quint32 low = *v & 0xFFFFFFu;
    return QStringLiteral("%1%2").arg(low >> 16, 3, 10, QLatin1Char('0')).arg(low & 0xFFFFu, 5, 10, QLatin1Char('0'));
}

QString CardNoToHex(const QString &decimal)
{
    const auto v = ReadCardNumber(decimal);
    if (!v)
        return QString();
    return QStringLiteral("%1").arg(*v, 8, 16, QLatin1Char('0')).toUpper();
}

QString CardForms::shown() const { return gCardShowType == 2 ? decimal : display; }

CardForms CardFormsFromDisplay(const QString &displayIn)
{
    const QString display = displayIn.trimmed();
    CardForms f;
    if (display.isEmpty())
        return f;
    if (Is34Bit()) {
        f.display = PadLeft(display, 10);
        f.decimal = f.display;
    } else {
        f.display = PadLeft(display, 8);
        f.decimal = DisplayToCardNo(f.display);
    }
    f.hex = CardNoToHex(f.decimal);
    return f;
}

CardForms CardFormsFromEntry(const QString &entryIn)
{
    const QString entry = entryIn.trimmed();
    if (entry.isEmpty() || Is34Bit() || gCardShowType != 2)
        return CardFormsFromDisplay(entry);
    CardForms f;
    f.decimal = PadLeft(entry, 10);
    f.display = CardNoToDisplay(f.decimal);
    f.hex = CardNoToHex(f.decimal);
    return f;
}
