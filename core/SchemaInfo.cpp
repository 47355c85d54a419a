/*
 * Answers whether a table or column exists through the Qt driver's catalog calls, comparing names
 * without case. ColumnExists asks TableExists first, so a closed connection or an absent table
 * gives false before any column list is read.
 */
#include "core/SchemaInfo.h"

#include "core/Database.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace {
// A default-constructed QSqlDatabase is not valid, which is how a caller leaves the choice to the
// shared connection.
QSqlDatabase OrShared(const QSqlDatabase &db) { return db.isValid() ? db : SharedDb(); }
} // namespace

bool IsPlainSqlName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

bool TableExists(const QString &table, QSqlDatabase db)
{
    db = OrShared(db);
    if (!db.isOpen())
        return false;
    const QStringList tables = db.tables(QSql::Tables);
    for (const QString &t : tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool ColumnExists(const QString &table, const QString &column, QSqlDatabase db)
{
    db = OrShared(db);
    if (!TableExists(table, db))
        return false;
    // The server driver looks the table up as given: pass the folded name it stores.
    const QString name = db.driverName() == QLatin1String("QPSQL") ? table.toLower() : table;
    const QSqlRecord rec = db.record(name);
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
