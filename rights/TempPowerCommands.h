// Temporary-card rights on a controller: command "41" carries one right under an index of the
// controller's upload run, or, all zeros, clears every temporary-card right the controller holds.
// The index is one byte, so a controller takes at most kTempPowerIndexes rights.
#pragma once

#include <QString>
#include <QVariant>

class pubOpterDerviceMJ;

constexpr int kTempPowerIndexes = 256;

// "41" with sixteen zero bytes: clears the controller's temporary-card rights.
QString ClearTempPowerData();
// YY MM DD HH NN of a stored date and time, ten digits; ten zeros when there is none or it is no date.
QString TempDateTimeField(const QVariant &stored);
// "41" + index + card + door + begin + end (before the send key). False, with nothing in `data`,
// when the index is outside 0..255, the card is neither null nor 8 hex digits, or the door id does
// not end in a door number.
bool BuildTempPowerData(pubOpterDerviceMJ &device, int index, const QVariant &card, const QString &doorId,
                        const QVariant &begin, const QVariant &end, QString *data);
