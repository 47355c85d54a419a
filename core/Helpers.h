// Small conversions the windows share: hex and binary digits, weekday and door-mode texts,
// month lengths and line counts.
#pragma once

#include <QString>

// Upper-case hex, left-padded with "0" to 2 x bytes digits, or its rightmost 2 x bytes digits.
QString NumToHex(quint32 n, int bytes);
// Binary digits of a 16-bit number, most significant first, no leading zeros; 0 gives "".
QString IntToBinary(quint16 n);
// 1..7 (Monday = 1) -> the weekday's text of section "mdlWindow"; else "".
QString GetWeekdayText(int day);
// 1..5 -> the text "mdlWindow"/"Type<m>" followed by ";"; else "".
QString GetOpenTypeText(int mode);
// The door number n after the "-" of a door id ("M0001-2" -> 2); the two characters 2n-1 and 2n of
// `digits` belong to that door. GetDoorOpenTypeText reads them as a decimal door mode and gives
// GetOpenTypeText of it; GetDoorHexField reads them as a hex byte and gives its decimal text. Both
// give "" for a door number outside 1..4 and throw RuntimeError (TypeMismatch) when the two
// characters are not a number of that kind.
QString GetDoorOpenTypeText(const QString &doorId, const QString &digits);
QString GetDoorHexField(const QString &doorId, const QString &digits);
// 28..31; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// Days from the date to the end of its month, both included. The text is advanced to the first
// day of the next month (into the next year for December). 0, text unchanged, when not a date.
int DaysToMonthEnd(QString &dateText);
// Number of lines of a text file; a missing file is created empty and gives 0.
int CountFileLines(const QString &path);
