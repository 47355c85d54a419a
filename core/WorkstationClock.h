// The workstation's date and time, read in one place so that tests can fix it.
#pragma once

#include <QDate>
#include <QDateTime>

QDateTime WorkstationNow();
QDate WorkstationToday();
// Fixes the clock at `fixed` (tests); an invalid time lets it run again.
void SetWorkstationClock(const QDateTime &fixed);
