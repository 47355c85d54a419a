/*
 * Answers how many characters a text column may hold, first from the lengths parsed out of the
 * schema source, then from the live PostgreSQL catalog. The parsed lengths sit in one process-wide
 * cache behind a mutex; the first lookup fills it, as does the first one after a reset or a change
 * of gAppPath. Parsing and lookup build their keys through the same helper, which is what makes
 * names compare without case.
 */
#include "core/ColumnLengths.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/SchemaInfo.h"
#include "core/SchemaScript.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

namespace {

QString Key(const QString &table, const QString &column) { return table.toLower() + QLatin1Char('.') + column.toLower(); }

struct Cache {
    QMutex lock;
    bool loaded = false;
    QString appPath;
    QHash<QString, int> lengths;
};

Cache &TheCache()
{
    static Cache cache;
    return cache;
}

} // namespace

QHash<QString, int> ParseColumnLengths(const QString &script)
{
    // Anchored at the start of the definition, so only the type right after the name counts:
    // "cName varchar(20) not null" gives cName and 20, while an integer or text column does not
    // match.
    static const QRegularExpression textColumn(
        QStringLiteral(R"re(^"?(\w+)"?\s+(?:n?varchar|n?char|character\s+varying|character)\s*\(\s*(\d+)\s*\))re"),
        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, int> out;
    for (const TableDefinition &table : ScriptTableDefinitions(script)) {
        for (const QString &column : table.columns) {
            const auto m = textColumn.match(column);
            if (m.hasMatch())
                out.insert(Key(table.table, m.captured(1)), m.captured(2).toInt());
        }
    }
    return out;
}

void ResetColumnLengths()
{
    Cache &c = TheCache();
    QMutexLocker guard(&c.lock);
    c.loaded = false;
    c.lengths.clear();
}

int ColumnTextLength(const QString &table, const QString &column)
{
    Cache &c = TheCache();
    {
        QMutexLocker guard(&c.lock);
        if (!c.loaded || c.appPath != gAppPath) {
            QString script, error;
            // The placeholders name no text types, so either engine's expansion gives the same lengths.
            c.lengths = ReadSchemaScript(gAppPath, DbEngine::SQLite, &script, &error) ? ParseColumnLengths(script)
                                                                                      : QHash<QString, int>();
            c.appPath = gAppPath;
            // Set even when the script could not be read: the map is then empty, lookups go on to
            // the catalog, and the file is not tried again until a reset or a new path.
            c.loaded = true;
        }
        const auto it = c.lengths.constFind(Key(table, column));
        if (it != c.lengths.constEnd())
            return it.value();
    }
    // Not in the source (a column added on site): the server's catalog knows its length; the
    // embedded engine keeps none, so there the column takes any length.
    QSqlDatabase db = SharedDb();
    if (!db.isOpen() || db.driverName() != QLatin1String("QPSQL") || !IsPlainSqlName(table))
        return -1;
    // PostgreSQL folds unquoted names to lower case, so the table is asked for in that form.
    const QSqlRecord rec = db.record(table.toLower());
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        if (f.name().compare(column, Qt::CaseInsensitive) == 0)
            return f.metaType().id() == QMetaType::QString && f.length() > 0 ? f.length() : -1;
    }
    return -1;
}
