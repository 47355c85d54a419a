// Storing many rows at once, all or nothing, on one connection:
//
//     BulkWriter writer;                       // one transaction on the shared connection
//     for (const Row &r : rowsAsTheyCome)      // rows are sent as they come; none is kept here
//         if (!writer.Run(QStringLiteral("insert into T(a,b) values(?,?)"), {r.a, r.b}))
//             break;
//     if (!writer.Commit())                    // false: nothing at all was stored
//         report(writer.Error());
//
// Each statement text is prepared on its first use and its values bound per row after that.
// The first failure rolls the transaction back at once; every later Run does nothing and Commit
// returns false. A writer that goes out of scope uncommitted rolls back. A statement without
// values (DDL such as DROP TABLE, which the server cannot prepare) runs as its text.
#pragma once

#include "core/Database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariantList>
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
    // Commits; false, with everything rolled back, after a failure or when the commit fails.
    bool Commit();
    // Drops everything run so far.
    void Rollback();

    bool Ok() const { return m_ok; }
    qint64 RowCount() const { return m_rows; } // statements run so far
    // Rows the last statement changed (an insert passed over by ON CONFLICT DO NOTHING gives 0).
    int LastAffected() const { return m_affected; }
    // The failure: the engine's text, then the statement (empty when the transaction failed).
    QString Error() const;
    QSqlError LastError() const { return m_error; }
    QString FailedStatement() const { return m_failedSql; }
    QSqlDatabase &Db() { return m_db; }

private:
    bool fail(const QSqlError &error, const QString &sql);
    QSqlQuery *prepared(const QString &sql);
    void forgetStatements();

    QSqlDatabase m_db;
    bool m_ok = true;
    bool m_open = false; // the transaction is running
    qint64 m_rows = 0;
    int m_affected = 0;
    QSqlError m_error;
    QString m_failedSql;
    struct Prepared;
    std::vector<std::unique_ptr<Prepared>> m_statements;
};
