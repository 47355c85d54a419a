// A list query with bound values, read into a list grid a page at a time and counted by the
// engine, so that a record list of millions of rows shows its first screen and its count at once
// while every value from the operator stays a bound parameter.
#pragma once

#include "shell/CoolGridModel.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>

class CoolGrid;

class BoundListQuery : public GridRowSource {
public:
    ~BoundListQuery() override;
    // Runs the query; false with the engine's reason in `error`.
    bool Open(const QString &sql, const QVariantList &params, QString *error);
    int FieldCount() const { return m_fields; }
    qint64 CountRows() const;
    bool Fetch(GridRowStore &store, int rows) override;

    // Loads `sql` into `grid` (its first screen now, the rest as the grid reads on); the rows the
    // query gives, or -1 with the reason in `error`.
    static qint64 LoadInto(CoolGrid *grid, const QString &sql, const QVariantList &params, QString *error);

private:
    bool Execute(const QString &sql, QString *error);
    void Close();

    QString m_sql;
    QVariantList m_params;
    QString m_ownConnection;  // server: a connection of its own keeps the cursor
    std::unique_ptr<QSqlQuery> m_query;
    int m_fields = 0;
    qint64 m_read = 0;
};
