// The rules that the whole program shares for numbers and dates in text form: what counts as
// numeric, how a leading number is read, how halves round, and how dates are written and read.
// Every window goes through these instead of formatting by hand.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// True for a trimmed, non-empty decimal number: optional sign, digits with at most one point,
// optional exponent. Blanks only, or any other character, is not numeric.
bool IsNumeric(const QString &text);

// True for a text of the digits 0 to 9 only, not empty: no sign, blank or other script's digits.
bool IsDecimalDigits(const QString &text);

// The leading number of a text, blanks ignored; "&H" introduces hex; nothing numeric gives 0.
double Val(const QString &text);

// Rounds halves to the even neighbour, as whole-number conversions of stored values do. A value
// beyond the 64-bit range gives the nearest end of it, NaN gives 0.
qint64 RoundHalfEven(double value);

// Reads a setting-like text as a whole number; false when it is empty, not numeric or beyond the
// 64-bit range.
bool ReadWholeNumber(const QString &text, qint64 *value);

// Date and time text: "yyyy-MM-dd", "HH:mm:ss", "yyyy-MM-dd HH:mm:ss".
QString DateToText(const QDate &d);
QString TimeToText(const QTime &t);
QString DateTimeToText(const QDateTime &dt);
// The short form of a date-time: the time is left out when it is midnight.
QString DateTimeToShortText(const QDateTime &dt);
// A stored value (date, date-time or text) as text in the forms above.
QString ValueToText(const QVariant &v);

// Reads "yyyy-MM-dd", "yyyy-M-d", "yyyy/MM/dd" with an optional time "HH:mm[:ss]"; invalid when not a date.
QDate TextToDate(const QString &text);
QDateTime TextToDateTime(const QString &text);
// True when the text names a day and a time of day that the local clock skips on that day (the
// hour a change to summer time leaves out): TextToDateTime gives no date-time for it.
bool IsSkippedLocalTime(const QString &text);
// The end of a period as typed: a date with a time is that time, a date alone the last second of
// that day; invalid when it is no date.
QDateTime TextToPeriodEnd(const QString &text);

// True for a time of day typed as exactly "hh:mm": two-digit hour 00-23, colon, two-digit
// minute 00-59 (what the "hh:mm" time boxes accept; an unfilled position fails).
bool IsValidHourMinute(const QString &text);
// The same for "hh:mm:ss", seconds 00-59.
bool IsValidTimeOfDay(const QString &text);

// A typed search text as the pattern of "like ? escape '!'" matching every text that begins with
// it: a typed "%", "_" or "!" matches itself.
QString LikePrefix(const QString &text);
