// The workstation's clock as the program reads it for numbers and defaults made from "now". Tests
// set it to a fixed moment; the program never does.
#pragma once

#include <QDateTime>

// The current local date and time, or the moment a test fixed.
QDateTime WorkstationNow();
// Fixes the clock at `moment`; an invalid moment gives the real clock back.
void SetWorkstationClock(const QDateTime &moment);
