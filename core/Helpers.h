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
// 28..31; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);
// Days from the date to the end of its month, both included. The text is advanced to the first
// day of the next month (into the next year for December). 0, text unchanged, when not a date.
int DaysToMonthEnd(QString &dateText);
// Number of lines of a text file; a missing file is created empty and gives 0.
int CountFileLines(const QString &path);
