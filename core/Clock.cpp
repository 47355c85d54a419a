/*
 * A valid fixed moment, shared process-wide, replaces the system clock.
 */
#include "core/Clock.h"

namespace {
QDateTime g_fixed;
} // namespace

QDateTime WorkstationNow() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }

void SetWorkstationClock(const QDateTime &moment) { g_fixed = moment; }
