// Numbers as the results tables store them, worked from the value's 15-digit decimal form and
// never from the locale (the point is always "."):
// - the general text: up to 15 significant digits, no trailing zeros (0.25, 1, 0.666666666666667);
// - a fixed number of decimals, halves away from zero ("0.00" gives 0.50 and 12.00; "#0.0" gives
//   0.3 for 0.25);
// - rounded to a number of decimals with halves to the even digit (0.75 hours to one place: 0.8;
//   0.25: 0.2).
// Whole-number conversions stay in core/TextRules (RoundHalfEven).
#pragma once

#include <QString>

enum class HalfRounding { AwayFromZero, ToEven };
QString GeneralNumberText(double value);
QString FixedNumberText(double value, int decimals, HalfRounding halves = HalfRounding::AwayFromZero);
double RoundDecimals(double value, int decimals, HalfRounding halves = HalfRounding::ToEven);
