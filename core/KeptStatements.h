// Statements with values kept prepared on the shared connection for the next use of the same
// text, by ExecuteSql and BulkWriter alike (one cache, in core/Database.cpp).
// ForgetPreparedStatements (core/Database.h) lets them all go.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QSqlDriver;
class QSqlError;
class QSqlQuery;
struct pg_conn;

// The kept statement for `sql` on the shared connection `db`, prepared on its first use (null,
// with `error`, when it does not prepare). Owned by the cache: used at once, never held.
QSqlQuery *TakeKeptStatement(QSqlDatabase &db, const QString &sql, QSqlError *error);
// Lets a kept statement go: one that failed is prepared anew on its next use.
void DropKeptStatement(const QSqlQuery *query);
// Finishes a statement and reads the end of its results: the server's driver leaves the
// connection busy with them until the next statement, which keeps a COPY off.
void FinishStatement(QSqlQuery &q);
// Runs `select`, a text ending in "in(", over `values` in lists of `perList` marks (a quarter, a
// sixteenth... of it for fewer values), the rest of the last list null, so that a few kept
// statements serve any number of values; `row` reads each row.
// False when a statement fails (the rows read before it were read).
bool LookUpIn(QSqlDatabase &db, const QString &select, const QStringList &values, int perList,
              const std::function<void(const QSqlQuery &)> &row);
// Runs `sql` with `values` bound on a forward-only statement of its own and hands `row` each row
// as it comes: a large read, never copied whole. False, with the engine's reason and the text in
// `error`, when it fails.
bool ReadEach(QSqlDatabase &db, const QString &sql, const QVariantList &values, const std::function<void(const QSqlQuery &)> &row,
              QString *error);
// Null as the drivers bind it: no value, or a null text, byte array, date or time.
bool IsNullValue(const QVariant &value);
// The libpq connection under a server connection's driver (null for any other driver).
pg_conn *ServerConnectionHandle(const QSqlDriver *driver);
