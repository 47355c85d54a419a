// The declared length of each text column (varchar(n) / char(n)), read once from the schema source
// app/Database/schema.sql, so that both engines hold the same limits. A column the source does not
// name is looked up in the live catalog of the shared connection.
#pragma once

#include <QHash>
#include <QString>

// Length in characters of `table`.`column` (names compare without case); -1 when the column has no
// length (text, numbers) or is unknown.
int ColumnTextLength(const QString &table, const QString &column);

// The lengths declared in one schema script, keyed "table.column" in lower case. Exposed for tests.
QHash<QString, int> ParseColumnLengths(const QString &script);

// Forgets the lengths read so far (the next call reads the schema source again).
void ResetColumnLengths();
