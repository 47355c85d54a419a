// Builds a database from the schema script of its engine, with the seed texts of one language.
#pragma once

#include "core/Database.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Splits a script into statements at ";" outside quotes, comments and $$ blocks.
QStringList SplitSqlScript(const QString &script);

// The tables a script creates, in order, each with its column definitions as written (table
// constraints such as "UNIQUE (a, b)" left out); the name of a column is the first word of its
// definition.
struct TableDefinition {
    QString table;
    QStringList columns;
};
QList<TableDefinition> ScriptTableDefinitions(const QString &script);
// The column's name of one such definition.
QString DefinedColumnName(const QString &definition);

// The schema source of both engines, app/Database/schema.sql, with its type placeholders
// ({{IDENTITY}}, {{DATETIME}}, {{BLOB}}) expanded for `engine`; a statement marked {{SERVER}} at
// its start is kept on the server engine only.
QString ExpandSchemaScript(const QString &source, DbEngine engine);
// Reads and expands the schema source beside the program; false with `error` when unreadable.
bool ReadSchemaScript(const QString &appPath, DbEngine engine, QString *script, QString *error);

class IniFile;
// Runs one script statement on `db`; its :lang(Section,Key) references are bound from `texts`.
bool RunScriptStatement(QSqlDatabase &db, const QString &statement, const IniFile &texts, QString *error);

// Runs the schema script, expanded for `engine`, from `appPath`/Database on an open connection, in one
// transaction. Seed rows name language texts as :lang(Section,Key); they are bound from
// Lang/<language>.lan. Then the shipped operator "admin" is added, without a password.
bool RunSchemaScript(QSqlDatabase &db, DbEngine engine, const QString &appPath, const QString &language,
                     QString *error);

// Creates the embedded database file at `path` (its folder too). Refuses to touch an existing file.
bool CreateEmbeddedDatabase(const QString &path, const QString &appPath, const QString &language, QString *error);
