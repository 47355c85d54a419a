// A statement run straight on the embedded engine's own handle under the shared connection, for
// the roads that bind or read many values at once (gathered inserts, a batch's card lookup): the
// driver spends a few microseconds of bookkeeping on every bound value, more than the engine's own
// work. Values are bound and read as the driver binds and reads them; statements stay prepared for
// the next use of the same text until ForgetPreparedStatements (core/Database.h) lets them go.
//
//     EmbeddedStatement st(db, sql);
//     if (!st.Applies()) ...                  // not the shared embedded connection: the driver's road
//     for (int i = 0; i < values.size(); ++i)
//         st.Bind(i, values.at(i));
//     if (!st.Exec()) report(st.Error());
//     while (st.Next()) use(st.Text(0));      // or st.Changes() after a change of rows
//
// The statement is reset (its rows and values let go) when `st` goes out of scope.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

class EmbeddedStatement {
public:
    EmbeddedStatement(const QSqlDatabase &db, const QString &sql);
    ~EmbeddedStatement();
    EmbeddedStatement(const EmbeddedStatement &) = delete;
    EmbeddedStatement &operator=(const EmbeddedStatement &) = delete;

    // `db` is the shared connection on the embedded engine: this road serves it.
    static bool Serves(const QSqlDatabase &db);
    // Serves(db) (true even when the statement did not prepare, see Error()).
    bool Applies() const { return m_applies; }
    // Binds `value` to the 0-based placeholder `index` (null, text, whole number, real or bytes,
    // as the driver binds them); false when the engine refuses it.
    bool Bind(int index, const QVariant &value);
    // Runs the statement; false with Error() when it does not prepare or fails.
    bool Exec();
    // The next row of a statement that gives rows.
    bool Next();
    bool IsNull(int column) const;
    QString Text(int column) const;  // the column's value as text
    int Changes() const;             // rows the statement changed
    QSqlError Error() const { return m_error; }

private:
    void failWith(int code, const QString &what);

    bool m_applies = false;
    sqlite3_stmt *m_stmt = nullptr;
    void *m_handle = nullptr;  // the connection's sqlite3
    bool m_rowPending = false; // Exec stepped onto the first row
    bool m_done = false;
    QSqlError m_error;
};

// Lets every kept embedded statement go (before its connection closes).
void ForgetEmbeddedStatements();
