#include "core/WorkstationClock.h"

namespace {
std::function<QDateTime()> &Clock()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime WorkstationNow() { return Clock() ? Clock()() : QDateTime::currentDateTime(); }

QDate WorkstationToday() { return WorkstationNow().date(); }

void SetWorkstationClock(std::function<QDateTime()> clock) { Clock() = std::move(clock); }
