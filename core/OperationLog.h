// The operation log: one row of table Log per logged operator action.
#pragma once

#include <QString>

// Stores "[" + operator + "]--[" + text + "]" with the current time; `text` becomes that line.
bool WriteLog(QString &text);
bool WriteLog(const QString &text);
