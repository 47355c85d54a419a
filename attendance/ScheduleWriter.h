// Lays a shift rule over a date range for chosen employees: one day schedule row per employee and
// day whose rule day is filled, every employee starting at the rule's day 1, in one transaction.
#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

struct ShiftRuleDays {
    int cycle = 0;                // the highest day number; 0 when the rule has no day
    QMap<int, QVariant> shifts;   // day number -> shift id (null: the day becomes unscheduled)
};

// The days of rule `ruleId`, read once; false when the read failed.
bool ReadShiftRule(qint64 ruleId, ShiftRuleDays *rule);

// Writes the schedule; `progress` gets the number of employees done after each. A day whose rule
// day has no row keeps what it holds. False, with nothing changed, when a statement failed;
// `error` then says why.
bool WriteSchedules(const ShiftRuleDays &rule, const QStringList &employees, const QDate &first, const QDate &last,
                    const std::function<void(int)> &progress, QString *error);
