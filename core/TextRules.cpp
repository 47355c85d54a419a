#include "core/TextRules.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

bool IsDecimalDigits(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool IsNumeric(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    const QString t = text.trimmed();
    return !t.isEmpty() && re.match(t).hasMatch();
}

double Val(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    t.remove(QLatin1Char('\t'));
    if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
        int i = 2;
        while (i < t.size() && QStringLiteral("0123456789abcdefABCDEF").contains(t[i]))
            ++i;
        bool ok = false;
        const qlonglong v = t.mid(2, i - 2).toLongLong(&ok, 16);
        return ok ? double(v) : 0.0;
    }
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    const auto m = re.match(t);
    return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

namespace {
// 2^63 as a double: every whole double below it in size fits a qint64.
constexpr double kWholeLimit = 9223372036854775808.0;
bool FitsWhole(double r) { return r >= -kWholeLimit && r < kWholeLimit; } // false for NaN too
} // namespace

qint64 RoundHalfEven(double value)
{
    const double r = std::nearbyint(value); // default rounding mode is to-nearest-even
    if (!FitsWhole(r))
        return std::isnan(r) ? 0 : (r < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max());
    return qint64(r);
}

bool ReadWholeNumber(const QString &text, qint64 *value)
{
    if (!IsNumeric(text))
        return false;
    const double r = std::nearbyint(text.trimmed().toDouble());
    if (!FitsWhole(r))
        return false; // "1e300" is numeric but no whole number we can hold
    *value = qint64(r);
    return true;
}

QString DateToText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

QString TimeToText(const QTime &t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(); }

QString DateTimeToText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString DateTimeToShortText(const QDateTime &dt)
{
    if (!dt.isValid())
        return QString();
    return dt.time() == QTime(0, 0) ? DateToText(dt.date()) : DateTimeToText(dt);
}

QString ValueToText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate: return DateToText(v.toDate());
    case QMetaType::QDateTime: return DateTimeToText(v.toDateTime());
    case QMetaType::QTime: return TimeToText(v.toTime());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    default: return v.toString();
    }
}

namespace {
// The value at [at, at + n) when those are all ASCII digits, else -1.
int DigitsAt(const QString &text, int at, int n)
{
    int value = 0;
    for (int i = at; i < at + n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The forms dates and times come back from the database in ("2024-01-31", "2024-01-31 08:05:00"),
// read without the general pattern below; false for anything else, which goes to it. A date or
// time that does not exist comes back invalid, as from the pattern.
bool ReadPlainDateTime(const QString &text, QDate *date, QTime *time)
{
    if ((text.size() != 10 && text.size() != 19) || text.at(4) != u'-' || text.at(7) != u'-')
        return false;
    const int y = DigitsAt(text, 0, 4), mo = DigitsAt(text, 5, 2), d = DigitsAt(text, 8, 2);
    if (y < 0 || mo < 0 || d < 0)
        return false;
    int h = 0, mi = 0, s = 0;
    if (text.size() == 19) {
        if (text.at(10) != u' ' || text.at(13) != u':' || text.at(16) != u':')
            return false;
        h = DigitsAt(text, 11, 2), mi = DigitsAt(text, 14, 2), s = DigitsAt(text, 17, 2);
        if (h < 0 || mi < 0 || s < 0)
            return false;
    }
    *date = QDate(y, mo, d);
    *time = QTime(h, mi, s);
    if (!date->isValid() || !time->isValid())
        *date = QDate(), *time = QTime();
    return true;
}
} // namespace

QDate TextToDate(const QString &text)
{
    // Read without making a date and time of it: that asks the time zone.
    QDate date;
    QTime time;
    if (ReadPlainDateTime(text, &date, &time))
        return date;
    return TextToDateTime(text).date();
}

namespace {
// The date and time of day a text names, in any of the forms TextToDateTime reads; false when it
// names none.
bool ReadDateAndTime(const QString &text, QDate *date, QTime *time)
{
    if (ReadPlainDateTime(text, date, time))
        return date->isValid();
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\.\d+)?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    *date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date->isValid())
        return false;
    *time = QTime(0, 0);
    if (!m.captured(4).isEmpty())
        *time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    return time->isValid();
}
} // namespace

QDateTime TextToDateTime(const QString &text)
{
    QDate date;
    QTime time;
    return ReadDateAndTime(text, &date, &time) ? QDateTime(date, time) : QDateTime();
}

bool IsSkippedLocalTime(const QString &text)
{
    QDate date;
    QTime time;
    return ReadDateAndTime(text, &date, &time) && !QDateTime(date, time).isValid();
}

QDateTime TextToPeriodEnd(const QString &text)
{
    const QDateTime at = TextToDateTime(text);
    // Of the forms read, only those with a time hold a colon.
    if (!at.isValid() || text.contains(QLatin1Char(':')))
        return at;
    return QDateTime(at.date(), QTime(23, 59, 59));
}

bool IsValidHourMinute(const QString &text)
{
    if (text.size() != 5 || text[2] != QLatin1Char(':'))
        return false;
    for (int i : {0, 1, 3, 4})
        if (!text[i].isDigit() || text[i].unicode() > '9')
            return false;
    return text.left(2).toInt() <= 23 && text.mid(3, 2).toInt() <= 59;
}

bool IsValidTimeOfDay(const QString &text)
{
    if (text.size() != 8 || text[5] != QLatin1Char(':') || !IsValidHourMinute(text.left(5)))
        return false;
    for (int i : {6, 7})
        if (!text[i].isDigit() || text[i].unicode() > '9')
            return false;
    return text.mid(6, 2).toInt() <= 59;
}

QString LikePrefix(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('!');
        out += c;
    }
    return out + QLatin1Char('%');
}
