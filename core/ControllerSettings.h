// Settings of a controller that its commands carry: the readers' flags of a door and the key=value
// lines of a lift controller's settings.
#pragma once

#include <QList>
#include <QPair>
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
// Stores `values` (key, value) in the lift's settings in one statement: the line of each key (as
// GetLiftInfoValue finds it) becomes key=value in place, a key without a line is appended as a
// line of its own, a lift without a row gets one (empty description). False, with the database's
// reason in `error`, when the row could not be written.
bool SetLiftInfoValues(const QString &liftId, const QList<QPair<QString, QString>> &values, QString *error = nullptr);
bool SetLiftInfoValue(const QString &liftId, const QString &key, const QString &value);
