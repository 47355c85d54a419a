// What the shift windows, the schedules and the attendance calculation share about shift days,
// holidays and leave types: the shift code of a day, the half-day code of a holiday text and the
// position of a leave type.
#pragma once

#include <QHash>
#include <QString>

// A day's shift as the grids show it: the id in three digits, "-" and the shift's name; the rest
// day (id 0) carries `restText` as its name.
QString ShiftCode(int shiftId, const QString &shiftName, const QString &restText);
// The shift id of a shift code: the number its first three characters begin with, 0 when they
// begin with no digit (the rest day).
int ShiftIdFromCode(const QString &code);

// The half-day code of a holiday's half-day text: its trimmed text's last character but one,
// '1' for the morning and '2' for the afternoon; a null QChar when the text is too short.
QChar HalfDayCode(const QString &halfDayText);

// The leave types hold at most this many positions.
constexpr int kMaxLeaveTypes = 19;
// Each leave type's position (1 to 19) among the types in ID order, by ID; a type beyond the 19th
// has none. Read from the shared connection.
QHash<int, int> LeaveTypePositions();
// The position of one leave type, 0 when it has none.
int LeaveTypePosition(int typeId);
