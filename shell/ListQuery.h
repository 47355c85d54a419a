// A list query read page by page into a list grid, and counted by the engine, so that a list of a
// million rows shows its first screen and its count at once. On the embedded database it reads
// over the shared connection; on the server it reads over a connection of its own, because a
// server cursor is lost as soon as its connection runs another statement.
#pragma once

#include "core/RuntimeError.h"
#include "shell/CoolGridModel.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>

class QSqlQuery;

class ListQuery : public GridRowSource {
public:
    ListQuery() = default;
    ~ListQuery() override;
    ListQuery(const ListQuery &) = delete;
    ListQuery &operator=(const ListQuery &) = delete;

    // Runs the query (with the "#" rule of ExecuteSql). False with the engine's reason.
    bool Open(const QString &sql, RuntimeError *error);
    // The same with values bound to the query's "?" marks (kept for the count and a resumed read).
    bool Open(const QString &sql, const QVariantList &params, RuntimeError *error);
    int FieldCount() const { return m_fields; }
    // Whether the rows can be read a page at a time, other statements running in between.
    bool Paged() const { return m_paged; }
    // The rows `sql` with `params` bound gives, counted by the engine on the shared connection;
    // -1 when it cannot count them.
    static qint64 Count(const QString &sql, const QVariantList &params);
    bool Fetch(GridRowStore &store, int rows) override;
    // A read that stops short of the rows expected was cut off and is resumed.
    void Expect(qint64 rows) override { m_expected = rows; }

    // The statement that counts a query's rows (its top-level ORDER BY left out when nothing
    // else depends on it).
    static QString CountSql(const QString &sql);

private:
    bool Execute(const QString &sql, RuntimeError *error);
    // Runs `sql` on `query` with this list's values bound.
    bool Run(QSqlQuery &query, const QString &sql) const;
    bool Resume();
    QString FetchSql() const;
    // The next FETCH of the cursor once the last one gave a full batch; false when there is none.
    bool NextBatch();
    QSqlDatabase Connection() const;
    void Close();

    QString m_sql;
    QVariantList m_params;
    QString m_ownConnection; // server only
    std::unique_ptr<QSqlQuery> m_query;
    int m_fields = 0;
    bool m_paged = true;
    qint64 m_read = 0;
    qint64 m_expected = -1;
    qint64 m_resumedAt = -1;
    // Server, no bound values: the rows come through a cursor, a batch per FETCH, so that the
    // first screen does not wait for the whole result to cross the connection.
    QString m_cursor;
    int m_batchRows = 0; // rows the current FETCH gave so far
};
