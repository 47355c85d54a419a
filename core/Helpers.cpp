/*
 * Converts numbers, door ids and dates into values the windows show, and counts a file's lines.
 * The two door functions share one path: DoorDigits cuts out the door's two characters, the caller
 * parses them, and NotANumber throws when they do not parse. A door, weekday or mode out of range
 * gives an empty text instead of an exception.
 */
#include "core/Helpers.h"

#include "core/LangText.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"

#include <QFile>

QString NumToHex(quint32 n, int bytes)
{
    const int width = 2 * qMax(0, bytes);
    const QString hex = QString::number(n, 16).toUpper();
    // NumToHex(10, 2) gives "000A", while NumToHex(0x1A2B, 1) keeps only "2B".
    return hex.size() >= width ? hex.right(width) : hex.rightJustified(width, QLatin1Char('0'));
}

QString IntToBinary(quint16 n)
{
    return n == 0 ? QString() : QString::number(n, 2);
}

QString GetWeekdayText(int day)
{
    // "Wdnesday" is the key the language files carry.
    static const char *const keys[] = {"Monday", "Tuesday", "Wdnesday", "Thursday", "Friday", "Saturday", "Sunday"};
    if (day < 1 || day > 7)
        return QString();
    return LangText(QStringLiteral("mdlWindow"), QString::fromLatin1(keys[day - 1]));
}

QString GetOpenTypeText(int mode)
{
    if (mode < 1 || mode > 5)
        return QString();
    return LangText(QStringLiteral("mdlWindow"), QStringLiteral("Type") + QString::number(mode)) + QLatin1Char(';');
}

namespace {

// The two characters of door n (1..4) of a door id; false for any other door number.
bool DoorDigits(const QString &doorId, const QString &digits, QString *pair)
{
    // For "M0001-2" the door is 2 and its pair starts at offset 2 of the digits. Digits that end
    // early give a shorter or empty pair.
    const int dash = doorId.lastIndexOf(QLatin1Char('-'));
    bool ok = false;
    const int door = doorId.mid(dash + 1).trimmed().toInt(&ok);
    if (dash < 0 || !ok || door < 1 || door > 4)
        return false;
    *pair = digits.mid(2 * door - 2, 2);
    return true;
}

[[noreturn]] void NotANumber(const QString &pair, const char *place)
{
    throw RuntimeError(ErrNo::TypeMismatch, QStringLiteral("Type mismatch: \"%1\"").arg(pair), QString::fromLatin1(place));
}

} // namespace

QString GetDoorOpenTypeText(const QString &doorId, const QString &digits)
{
    QString pair;
    if (!DoorDigits(doorId, digits, &pair))
        return QString();
    qint64 mode = 0;
    if (!ReadWholeNumber(pair, &mode))
        NotANumber(pair, "GetDoorOpenTypeText");
    return GetOpenTypeText(int(mode));
}

QString GetDoorHexField(const QString &doorId, const QString &digits)
{
    QString pair;
    if (!DoorDigits(doorId, digits, &pair))
        return QString();
    bool ok = false;
    // The pair "1F" gives "31".
    const uint value = pair.trimmed().toUInt(&ok, 16);
    if (!ok || pair.trimmed().isEmpty())
        NotANumber(pair, "GetDoorHexField");
    return QString::number(value);
}

int DaysInMonth(int year, int month)
{
    const QDate first(year, month, 1);
    return first.isValid() ? first.daysInMonth() : 0;
}

int DaysToMonthEnd(QString &dateText)
{
    const QDate d = TextToDate(dateText);
    if (!d.isValid())
        return 0;
    // Counting to the first of the next month includes both ends: from 2024-12-30 to 2025-01-01 is
    // 2 days, the 30th and the 31st.
    const QDate next = QDate(d.year(), d.month(), 1).addMonths(1);
    dateText = DateToText(next);
    return int(d.daysTo(next));
}

int CountFileLines(const QString &path)
{
    QFile f(path);
    if (!f.exists()) {
        f.open(QIODevice::WriteOnly);
        return 0;
    }
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    int lines = 0;
    // A closing line break adds no extra line, so "a" with or without one gives 1.
    while (!f.atEnd()) {
        f.readLine();
        ++lines;
    }
    return lines;
}
