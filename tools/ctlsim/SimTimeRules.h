// The time rules a simulated controller keeps: time groups ("13"), time zones with their limit
// flag ("14"), weekly time zones ("1C" with data), access holidays ("40") and the weekly timed
// opening of each door ("12"). Records are kept as the bytes that came, padding left out.
//
// Two commands carry no record of their own, and the simulator gives them this meaning:
// "1C" whose 28 data bytes are all zero clears the time groups; "40" for holiday 0 clears every
// holiday.
#pragma once
#include <QByteArray>
#include <QMap>

struct SimTimeRules {
    QMap<int, QByteArray> timeGroups;    // group -> 7 zone numbers, Sunday first
    QMap<int, QByteArray> limitZones;    // "14": zone -> 27 bytes (limit flag, intervals, types)
    QMap<int, QByteArray> weeklyZones;   // "1C": zone -> 27 bytes (weekday mask, intervals, types)
    QMap<int, QByteArray> holidays;      // "40": holiday (its decimal number) -> 11 bytes
    QMap<int, QByteArray> timedOpening;  // "12": door 1..4 -> 91 bytes (seven weekday records)
    int groupClears = 0;
    int holidayClears = 0;

    // Takes one of the codes above with the frame's data bytes; false for another code.
    bool take(quint8 baseCode, const QByteArray &data);
};
