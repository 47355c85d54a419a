// The operation log: one row of table Log per logged operator action.
#pragma once

#include "core/Database.h"

#include <QString>

// Stores "[" + operator + "]--[" + text + "]" with the current time; `text` becomes that line.
bool WriteLog(QString &text);
bool WriteLog(const QString &text);

// The statement WriteLog runs for `text`, for a caller that writes the entry in its own transaction.
SqlStatement LogStatement(const QString &text);
