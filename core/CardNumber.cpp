#include "core/CardNumber.h"

#include "core/Globals.h"
#include "core/LangText.h"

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
    // Eight upper-case hex digits, written in place: the record decoder does this for every record.
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString hex(8, Qt::Uninitialized);
    QChar *out = hex.data();
    for (int i = 7; i >= 0; --i)
        out[7 - i] = QLatin1Char(kHex[(*v >> (4 * i)) & 0xF]);
    return hex;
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

bool CardFieldReadsAsEvent(const QString &field)
{
    // All but the last character: 7 zeros of an 8-character field, 9 of a 10-character one.
    const int zeros = int(field.size()) - 1;
    if (zeros < 1)
        return false;
    for (int i = 0; i < zeros; ++i)
        if (field.at(i) != QLatin1Char('0'))
            return false;
    return true;
}

CardFault CardFormsFault(const CardForms &forms)
{
    const auto value = ReadCardNumber(forms.decimal);
    if (!value || forms.hex.isEmpty() || forms.display.isEmpty())
        return CardFault::NotCard;
    if (!Is34Bit()) {
        // Facility code above 255 or more than 24 bits: two such cards are one card to the controller.
        if (forms.display.left(3).toInt() > 255 || *value > 0xFFFFFFu)
            return CardFault::Over24Bits;
    }
    // The field a record gives back for this card.
    const QString field = Is34Bit() ? PadLeft(forms.decimal, 10) : CardNoToDisplay(forms.decimal);
    return CardFieldReadsAsEvent(field) ? CardFault::ReadsAsEvent : CardFault::None;
}

QString CardFaultText(CardFault fault)
{
    const auto text = [](const char *key) { return LangText(QStringLiteral("mdlCardNo"), QLatin1String(key)); };
    switch (fault) {
    case CardFault::None: return QString();
    case CardFault::NotCard: return text("NotCard");
    case CardFault::ReadsAsEvent: return text("ReadsAsEvent");
    case CardFault::CutDigits: return text("CutDigits");
    case CardFault::Over24Bits: return text("Over24Bits");
    }
    return QString();
}

CardForms CardFormsFromEntry(const QString &entryIn, CardFault *faultOut)
{
    CardFault fault = CardFault::None;
    CardForms f;
    QString entry = entryIn.trimmed();
    const bool decimalEntry = Is34Bit() || gCardShowType == 2;
    const int width = decimalEntry ? 10 : 8;
    if (entry.isEmpty()) {
        // no card
    } else if (!AllDigits(entry)) {
        fault = CardFault::NotCard;
    } else if (entry.size() > width && entry.left(entry.size() - width).count(QLatin1Char('0')) != entry.size() - width) {
        // Only zeros may be cut: "1234567890" is no 8-digit card, and never becomes "34567890".
        fault = CardFault::CutDigits;
    } else {
        entry = entry.right(width);
        if (!decimalEntry || Is34Bit()) {
            f = CardFormsFromDisplay(entry);
        } else {
            f.decimal = PadLeft(entry, 10);
            f.display = CardNoToDisplay(f.decimal);
            f.hex = CardNoToHex(f.decimal);
        }
        fault = CardFormsFault(f);
    }
    if (fault != CardFault::None)
        f = CardForms{};
    if (faultOut)
        *faultOut = fault;
    return f;
}
