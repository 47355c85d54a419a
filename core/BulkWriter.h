// Storing many rows at once, all or nothing, on one connection:
//
//     BulkWriter writer;                       // one transaction on the shared connection
//     for (const Row &r : rowsAsTheyCome)      // rows are sent as they come; none is kept here
//         if (!writer.Run(QStringLiteral("insert into T(a,b) values(?,?)"), {r.a, r.b}))
//             break;
//     if (!writer.Commit())                    // false: nothing at all was stored
//         report(writer.Error());
//
// Each statement text is prepared on its first use and its values bound per row after that; on
// the shared connection, statements that change rows stay prepared for the next writer too.
// The first failure rolls the transaction back at once; every later Run does nothing and Commit
// returns false. A writer that goes out of scope uncommitted rolls back. A statement without
// values (DDL such as DROP TABLE, which the server cannot prepare) runs as its text.
//
// Many rows of one table go faster through Insert: rows of a one-row insert text are gathered
// and sent as one statement of up to RowsPerStatement rows (one exchange with the server
// instead of one per row); on the server, many rows of a plain insert go by COPY, a few thousand
// at a time, and those of an insert with ON CONFLICT DO NOTHING by COPY into a temporary table
// of the same columns and one insert from it that passes over the rows already there; on the
// embedded engine their values are bound straight on the engine (core/EmbeddedStatement):
//
//     for (const Row &r : rows)
//         writer.Insert(QStringLiteral("insert into T(a,b) values(?,?) on conflict do nothing"), {r.a, r.b});
//     writer.Flush();                          // optional: Run, Commit and another text flush too
//     const qint64 added = writer.Inserted();  // rows passed over by ON CONFLICT not counted
//
// An insert with "on conflict (a,b) do update set ..." is gathered too (on the server, by COPY
// through a temporary table as those that pass over rows); a row whose conflict columns match a
// row gathered already sends the rows before it first, since one statement may change a row only
// once.
//
// Gathered rows are sent before anything else the writer runs, so statements keep their order;
// a failure of a gathered statement fails the writer as a failing Run does.
//
// Rows that stand alone (an import's rows): BeginRow sets a savepoint, EndRow keeps the row's
// statements, UndoRow drops them. A failure between BeginRow and EndRow undoes that row only:
// Run returns false with Error() set, RowUndone() tells so, and Commit still stores the rows
// before it.
//
//     for (const Row &r : rows) {
//         writer.BeginRow();
//         if (!writer.Run(...)) break;         // the row is undone, the rows before it stay
//         writer.EndRow();
//     }
//     writer.Commit();
#pragma once

#include "core/Database.h"

#include <QSqlDatabase>
#include <QSet>
#include <QSqlError>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <memory>
#include <vector>

class QSqlQuery;

class BulkWriter {
public:
    explicit BulkWriter(const QSqlDatabase &db = SharedDb()); // begins the transaction
    ~BulkWriter();
    BulkWriter(const BulkWriter &) = delete;
    BulkWriter &operator=(const BulkWriter &) = delete;

    // Runs `sql` with `values` bound (dates and flags as BindableValue stores them).
    bool Run(const QString &sql, const QVariantList &values = {});
    // Gathers one row of `sql`, an "insert into T[(columns)] values(?,...)" with an optional
    // "on conflict do nothing", or an "insert into T(columns) values(?,...) on conflict (some
    // of the columns) do update set ..."; any other text runs at once, as Run does.
    bool Insert(const QString &sql, const QVariantList &values);
    // Sends the rows gathered so far.
    bool Flush();
    // Commits; false, with everything rolled back, after a failure or when the commit fails.
    bool Commit();
    // Drops everything run so far.
    void Rollback();

    bool BeginRow();
    bool EndRow();
    void UndoRow();
    bool RowUndone() const { return m_rowUndone; }

    // The statements of gathered rows are kept prepared on the shared connection from one writer
    // to the next, with ExecuteSql's; ForgetPreparedStatements (core/Database.h) lets them go.
    static constexpr int RowsPerStatement = 250;

    bool Ok() const { return m_ok; }
    qint64 RowCount() const { return m_rows; } // statements run and rows gathered so far
    // Rows the last Run changed (an insert passed over by ON CONFLICT DO NOTHING gives 0), or the
    // rows the last sending of gathered rows added.
    int LastAffected() const { return m_affected; }
    // Rows that the gathered inserts sent so far added.
    qint64 Inserted() const { return m_inserted; }
    // The failure: as StatementFailureText (core/Database.h) says it (the engine's text, or the
    // program's where the database is in use elsewhere or being restored), then the statement
    // (empty when the transaction failed).
    QString Error() const;
    QSqlError LastError() const { return m_error; }
    QString FailedStatement() const { return m_failedSql; }
    QSqlDatabase &Db() { return m_db; }

private:
    bool fail(const QSqlError &error, const QString &sql);
    bool failKept(QSqlQuery *query, const QString &sql);
    bool KeepsAcrossWriters(const QString &sql) const;
    QSqlQuery *statement(const QString &sql, bool keep, QSqlError *error);
    void forgetStatements();
    bool sendGathered();
    QString gatheredText(int rows) const;
    QSqlQuery *gatheredStatement(int rows, QSqlError *error);

    QSqlDatabase m_db;
    bool m_ok = true;
    bool m_open = false; // the transaction is running
    bool m_inRow = false; // a row's savepoint is set
    bool m_rowUndone = false;
    qint64 m_rows = 0;
    int m_affected = 0;
    QSqlError m_error;
    QString m_failedSql;
    struct Prepared;
    std::vector<std::unique_ptr<Prepared>> m_statements;
    // The rows gathered by Insert: the text they came with, its parts around the one row of
    // placeholders, and their values in order.
    struct Gathered {
        QString sql, head, row, tail;
        int columns = 0;
        int most = 1;        // rows in one statement
        int gatherUpTo = 1;  // rows gathered before they are sent
        QString copyTarget;  // "T" or "T(a,b)" of a plain insert, for the server's COPY
        bool skipsTaken = false;  // the insert passes over or updates rows already there (on conflict)
        QVector<int> keyColumns;  // an update on conflict: the places of the conflict's columns
        QSet<QString> keys;       // and the keys of the rows gathered
        int rows = 0;
        QVariantList values;
    } m_gathered;
    qint64 m_inserted = 0;
    qint64 m_staged = 0;  // rows staged on the server since its staging tables were truncated
};
