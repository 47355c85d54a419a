// The rules of time zones, time groups, access holidays and timed opening that the windows and
// uploads share: the time-zone model switch, the weekday mask, pass-type and limit texts, and the
// command texts each upload sends.
//
// Numbers that travel in one byte (zone and group numbers, weekday zones, masks, pass types,
// weekday numbers) must be 0..255: a larger one would arrive as its low byte and overwrite
// another zone, so it raises RuntimeError like a value that is no whole number.
#pragma once

#include "core/RuntimeError.h"

#include <QString>
#include <QVariant>
#include <QVector>

class Recordset;

namespace TimeRules {

// The advanced model: setting "AdvanceTime"/"Display" read as the number 1.
bool AdvancedModel();
bool AdvancedModelValue(const QString &settingValue);

// Weekday mask: Monday 64, Tuesday 32, ..., Saturday 2, Sunday 1. days[0] is Monday.
int WeekMask(const QVector<bool> &days);
QVector<bool> WeekDays(int mask); // seven flags, Monday first

// The editor's pass-type entry of a code ("1 ----" + text), the codes a model offers, and the
// code an entry stands for (its first character; empty for an empty entry).
QString PassTypeEntry(int code, bool advanced);
QVector<int> PassTypeCodes(bool advanced);
QString PassTypeOfEntry(const QString &entry);
// A stored pass type as the time-zone lists show it; values other than 0..3 as stored.
QString PassTypeListText(const QString &stored, bool advanced);
// The limit flag as the advanced list shows it: "LimitType2" for 1, else "LimitType1".
QString LimitText(const QString &stored);

// A stored whole number (text, number or null) for one byte of a command: two upper-case hex
// digits. RuntimeError when it is not a whole number or lies outside 0..255.
QString OneByte(const QVariant &value, const char *what);
// "hh:mm" as the two bytes of its decimal digits ("08:30" -> "0830"); RuntimeError when the
// text is not a time of day.
QString HourMinuteDigits(const QVariant &value, const char *what);

// The time-zone record of the current row (columns by name, pass types by position 2 and 9):
// "14" with the limit flag, "1C" with the weekday mask. 58 characters.
QString TimeZoneCommand(const Recordset &row, bool weekly);
// "13" + group + the time zones of Sunday to Saturday.
QString TimeGroupCommand(const Recordset &row);
// "40" + holiday (two decimal digits) + flag + begin and end as YYMMDDhhmm.
QString HolidayCommand(const Recordset &row);
// One timed-opening record: weekday number + three intervals as hhmm hhmm.
QString TimedOpeningRecord(const Recordset &row);
// The week of empty intervals: "01" + 24 zeros ... "07" + 24 zeros.
QString EmptyTimedOpeningWeek();
// "12" + door byte (last character of the door number, two digits) + data.
QString TimedOpeningCommand(const QString &doorId, const QString &weekData);

} // namespace TimeRules
