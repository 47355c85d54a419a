/*
 * Prints a double with Qt at 15 significant digits and rounds those characters, so 1.005 to two
 * places gives 1.01 although its binary value lies just below. FixedNumberText rounds by hand with
 * a carry, and RoundDecimals parses that text back to a double. Non-finite input comes out as
 * zero, and zero never carries a minus sign.
 */
#include "core/NumberText.h"

#include <cmath>

namespace {
bool HasNonZeroDigit(const QString &digits)
{
    for (const QChar c : digits)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return true;
    return false;
}
} // namespace

QString GeneralNumberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const QString text = QString::number(value, 'g', 15);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString FixedNumberText(double value, int decimals, HalfRounding halves)
{
    if (!std::isfinite(value))
        value = 0;
    decimals = qBound(0, decimals, 30);
    // The 15 significant digits of the value as digits and a decimal exponent.
    const QString e = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde±x
    const int mark = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(mark).remove(QLatin1Char('.'));
    const int exponent = e.mid(mark + 1).toInt();
    // Digits of the integer part: exponent + 1 (may be 0 or negative: leading zeros after the point).
    int intDigits = exponent + 1;
    // For 0.05 the exponent is -2 and intDigits -1, so one zero goes in front and `digits` starts
    // right after the point.
    if (intDigits < 0) {
        digits = QString(-intDigits, QLatin1Char('0')) + digits;
        intDigits = 0;
    }
    const int keep = intDigits + decimals; // digits kept
    // Leaves at least one digit beyond the kept ones, for the rounding to look at.
    if (digits.size() < keep + 1)
        digits += QString(keep + 1 - digits.size(), QLatin1Char('0'));
    QString kept = digits.left(keep);
    const QString rest = digits.mid(keep);
    bool up = false;
    if (!rest.isEmpty() && rest.at(0) > QLatin1Char('5'))
        up = true;
    else if (!rest.isEmpty() && rest.at(0) == QLatin1Char('5')) {
        const bool beyondHalf = HasNonZeroDigit(rest.mid(1));
        if (beyondHalf || halves == HalfRounding::AwayFromZero)
            up = true;
        else {
            // With nothing kept the digit before the half counts as an even 0: 0.5 to no places
            // gives 0.
            const int last = kept.isEmpty() ? 0 : kept.back().digitValue();
            up = last % 2 == 1;
        }
    }
    if (up) {
        int i = kept.size() - 1;
        for (; i >= 0; --i) {
            if (kept[i] == QLatin1Char('9')) {
                kept[i] = QLatin1Char('0');
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        // The carry ran off the front: 9.99 to one place keeps "99", turns to "00", then "100"
        // with two integer digits, so "10.0".
        if (i < 0) {
            kept.prepend(QLatin1Char('1'));
            ++intDigits;
        }
    }
    QString whole = kept.left(intDigits);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString text = whole;
    if (decimals > 0)
        text += QLatin1Char('.') + kept.mid(intDigits);
    // Tested after rounding, so -0.004 to two places is "0.00".
    const bool zero = !HasNonZeroDigit(kept);
    return value < 0 && !zero ? QLatin1Char('-') + text : text;
}

double RoundDecimals(double value, int decimals, HalfRounding halves)
{
    return FixedNumberText(value, decimals, halves).toDouble();
}
