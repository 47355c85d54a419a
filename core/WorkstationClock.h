// The workstation's date and time, read in one place so that tests can set it.
#pragma once

#include <QDate>
#include <QDateTime>
#include <functional>

QDateTime WorkstationNow();
QDate WorkstationToday();
// Replaces the clock (tests); an empty function goes back to the system clock.
void SetWorkstationClock(std::function<QDateTime()> clock);
