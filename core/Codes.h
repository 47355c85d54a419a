// Numbering of new codes and documents, the due-date probe and the controllers' send key.
#pragma once

#include "core/Database.h"

#include <QDate>
#include <QString>

// The next code of a kind from the highest code the query gives (first field of its first row):
//   "prcMacId"           M0001 .. M9999 (controller codes)
//   "prcEmployee"        the next whole number, without leading zeros (employee numbers)
//   "prcRegleaveInfoId"  QJ-YYMMDD-0001 .. QJ-YYMMDD-9999 (leave documents of `today`)
//   "prcSigncardInfoId"  BK-YYMMDD-0001 .. BK-YYMMDD-9999 (sign-card documents of `today`)
// The counter is the last four characters of the trimmed value plus one (1 when they are not
// numeric, or there is no row); for employees the whole number counts. When a fixed-width code
// has run out (counter 10000) it throws RuntimeError with the text "mdlExeSql"/"CodeFull", so
// no caller ever stores an empty code. An unknown kind throws as well.
QString GetNextCode(const QString &kind, const SqlStatement &query, const QDate &today = QDate::currentDate());
// The query each kind's callers use: the highest code of the kind (of `today` for documents).
SqlStatement NextCodeQuery(const QString &kind, const QDate &today = QDate::currentDate());
// GetNextCode over NextCodeQuery.
QString GetNextCode(const QString &kind, const QDate &today = QDate::currentDate());

// True when `table` has a row whose date `column` is on or before `today`. Names must be plain
// SQL names; a missing table or column gives false.
bool HasRowsDueByToday(const QString &table, const QString &column, const QDate &today = QDate::currentDate());

// The send key of the controller with serial `serial` (MJ_MacInfo.SendKey), "" when it has none.
QString GetControllerSendKey(const QString &serial);
// The command with its code (first two hex characters) replaced by code + send key, modulo 256,
// as two upper-case hex digits. The key is the controller's own when gAllowMoreKey is on and it
// has one, else gSendKey, else "0"; a key that is not hex counts as 0.
QString ApplySendKey(const QString &command, const QString &serial);
