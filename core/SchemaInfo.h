// What the connected database holds: tables and columns, read from the engine's catalog so that a
// probe can never fail for a reason other than the thing being absent.
#pragma once

#include <QSqlDatabase>
#include <QString>

// Table names compare without case (the server folds unquoted names to lower case).
bool TableExists(const QString &table, QSqlDatabase db = QSqlDatabase());
bool ColumnExists(const QString &table, const QString &column, QSqlDatabase db = QSqlDatabase());
// A plain SQL name (letters, digits, "_"), safe to write into a statement.
bool IsPlainSqlName(const QString &name);
