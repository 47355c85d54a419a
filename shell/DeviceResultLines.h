// How a device outcome is written down: one line for the operation log, and one row in a window's
// result list. Every window that sends controller commands writes its outcomes through these.
#pragma once

#include <QString>
#include <QStringList>

class CoolGrid;

// Where the controller's bracket stands in a log line: after the text ("SetOk[M0001-0400012]"),
// before it ("[M0001-0400012]SetOk"), or before it with spaced dash ("[M0001 - 0400012]SetOk").
enum class LogBracket { After, Before, BeforeSpaced };

QString DeviceOutcomeLine(const QString &text, const QString &macId, const QString &serial,
                          LogBracket form = LogBracket::After);

// Appends an empty row unless the last row's first data cell is empty, then fills that row's cells
// from 1 on with `cells`; gives the row.
int AddGridRow(CoolGrid *grid, const QStringList &cells);
// The same for several rows at once (the grid inserts them together); gives the first row.
int AddGridRows(CoolGrid *grid, const QList<QStringList> &rows);
// Appends an empty row unless the last row's first data cell is empty, then fills that row's
// cells 1 to 4: the time of day, the operation's caption, the controller or door, the outcome.
void AddResultRow(CoolGrid *grid, const QString &caption, const QString &target, const QString &text);
