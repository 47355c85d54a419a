// Settings of a controller that its commands carry: the readers' flags of a door and the key=value
// lines of a lift controller's settings.
#pragma once

#include <QString>

// 0 to 3 from the `column` flags (1 = set) of a door's readers in MJ_ReadInfo: type 1 readers 1
// and 2, type 2 readers 1 and 2 (door 1) or 3 and 4 (door 2), giving 1 for the first of the pair,
// 2 for the second, 3 for both; type 4 reader n of door n, 0 or 1; any other type or door 0.
// A failing query counts as not set. `column` must be a plain column name.
int GetReaderFlags(int controllerType, const QString &doorId, const QString &column);
// The card-and-password flags (isAndPassword).
int GetReaderPasswordFlags(int controllerType, const QString &doorId);

// The trimmed text after "=" of the line holding `key` in vLiftInfo of MJ_LiftInfo for the lift
// controller `liftId`; "" when the table, the row or the line is missing.
QString GetLiftInfoValue(const QString &liftId, const QString &key);
