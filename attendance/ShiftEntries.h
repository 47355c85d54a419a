// The checks the shift windows share: minute boxes and shift times that the attendance
// calculation can read.
#pragma once

#include <QString>

// A minute box's text: numeric after trimming (sign and decimals allowed), stored as the whole
// number the calculation reads, halves to even (2.5 gives 2). False when not numeric or beyond the
// 16-bit range the calculation reads minutes in.
bool ReadShiftMinutes(const QString &text, int *minutes);

// Minutes since midnight of a "HH:MM" text with hours 0 to `maxHour` and minutes 0 to 59; -1 when
// the text is not such a time.
int ShiftTimeMinutes(const QString &text, int maxHour);
