/*
 * Serves the current local date and time, with one function-local value overriding the system
 * clock while it is valid.
 */
#include "core/WorkstationClock.h"

namespace {
QDateTime &FixedClock()
{
    static QDateTime fixed;
    return fixed;
}
} // namespace

QDateTime WorkstationNow() { return FixedClock().isValid() ? FixedClock() : QDateTime::currentDateTime(); }

QDate WorkstationToday() { return WorkstationNow().date(); }

void SetWorkstationClock(const QDateTime &fixed) { FixedClock() = fixed; }
