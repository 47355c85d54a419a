#include "core/SchemaUpgrade.h"

#include "core/BulkWriter.h"
#include "core/CardNumber.h"
#include "core/CardTables.h"
#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/SchemaInfo.h"
#include "core/SchemaScript.h"
#include "core/Startup.h"
#include "platform/IniFile.h"
#include "platform/Ui.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

bool ReadTextFile(const QString &path, QString *text, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1").arg(path);
        return false;
    }
    *text = QString::fromUtf8(f.readAll());
    return true;
}

// Runs `work` inside one transaction on the shared connection: all of it, or nothing. Rows go
// through the writer (each statement prepared once); `work` may run single statements on
// writer.Db() too.
bool InTransaction(const std::function<bool(BulkWriter &, QString *)> &work, QString *error)
{
    BulkWriter writer;
    bool ok = writer.Ok() && work(writer, error);
    if (!writer.Ok())
        *error = writer.Error();
    ok = ok && writer.Commit();
    if (!ok && !writer.Ok())
        *error = writer.Error();
    writer.Rollback();
    // Tables and columns may have changed under statements kept for ExecuteSql.
    ForgetPreparedStatements();
    return ok;
}

bool AddColumnIfMissing(QSqlDatabase &db, const QString &table, const QString &column, const QString &type, QString *error)
{
    if (ColumnExists(table, column, db))
        return true;
    return RunOn(db, QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, column, type), {}, error);
}

// Rewrites the values of table.column through `mapping` in one statement per table, so that a
// value written by the mapping is never taken up by it again.
bool RewriteThroughMap(BulkWriter &writer, const QString &table, const QString &column,
                       const QList<std::pair<QString, QString>> &mapping, QString *error)
{
    QSqlDatabase &db = writer.Db();
    if (mapping.isEmpty())
        return true;
    const QString map = QStringLiteral("velmora_card_map");
    if (!RunOn(db, QStringLiteral("CREATE TEMP TABLE %1 (oldValue varchar(20) PRIMARY KEY, newValue varchar(20))").arg(map), {}, error))
        return false;
    const QString insert = QStringLiteral("INSERT INTO %1(oldValue,newValue) VALUES(?,?)").arg(map);
    bool ok = true;
    for (const auto &m : mapping)
        ok = ok && writer.Run(insert, {m.first, m.second});
    ok = ok && RunOn(db, QStringLiteral("UPDATE %1 SET %2=(SELECT newValue FROM %3 WHERE oldValue=%1.%2) "
                                      "WHERE %2 IN (SELECT oldValue FROM %3)").arg(table, column, map), {}, error);
    QString ignored;
    RunOn(db, QStringLiteral("DROP TABLE %1").arg(map), {}, &ignored);
    return ok;
}

QStringList DistinctValues(QSqlDatabase &db, const QString &table, const QString &column)
{
    QStringList out;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT DISTINCT %2 FROM %1 WHERE %2 IS NOT NULL").arg(table, column)))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

void Report(const QString &place, const QString &error)
{
    ShowErrorMessage(QStringLiteral("mdlMain"), place, error);
}

QString UpgradeFolder() { return gAppPath + QStringLiteral("Update/") + gLanguage + QLatin1Char('/'); }

// The tables of NewTable.txt in `folder`; false with the reason when it cannot be read or names
// something that is no table name.
bool ReadNewTables(const QString &folder, QStringList *tables, QString *error)
{
    QString text;
    if (!ReadTextFile(folder + QStringLiteral("NewTable.txt"), &text, error))
        return false;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        if (!IsPlainSqlName(line)) {
            *error = QStringLiteral("NewTable.txt: not a table name: %1").arg(line);
            return false;
        }
        *tables << line;
    }
    return true;
}

// "ALTER TABLE t ADD c ...": the table and the column it adds.
const QRegularExpression &AddColumnStatement()
{
    static const QRegularExpression addColumn(QStringLiteral(R"(^\s*ALTER\s+TABLE\s+(\w+)\s+ADD\s+(?:COLUMN\s+)?(\w+))"),
                                              QRegularExpression::CaseInsensitiveOption);
    return addColumn;
}

// The columns the start-up migrations below add to an older database.
const char *const kMigratedColumns[][2] = {
    {"Employee", "vCardNoH"},       {"Employee", "vCardNoD"},       {"CardTempManage", "vCardNo"}, {"CardTempManage", "vCardNoH"},
    {"CardTempManage", "vCardNoD"}, {"CardTempPower", "vCardNo"}, {"MJ_MacInfo", "SendKey"},
};

} // namespace

bool ReadUpgradeAdditions(UpgradeAdditions *additions, QString *error)
{
    const QString dir = UpgradeFolder();
    QStringList rebuilt;
    if (!ReadNewTables(dir, &rebuilt, error))
        return false;
    for (const QString &table : rebuilt)
        additions->rebuiltTables.insert(table.toLower());
    // Either engine's file: a backup may come from a database of either kind.
    for (const char *dialect : {"Access", "SQL"}) {
        const QString path = dir + QStringLiteral("UpdateTableFields") + QLatin1String(dialect) + QStringLiteral(".txt");
        QString fields;
        if (!QFile::exists(path))
            continue;
        if (!ReadTextFile(path, &fields, error))
            return false;
        for (const QString &statement : SplitSqlScript(fields)) {
            const auto m = AddColumnStatement().match(statement);
            if (m.hasMatch())
                additions->columns.insert(m.captured(1).toLower() + QLatin1Char('.') + m.captured(2).toLower());
        }
    }
    for (const auto &c : kMigratedColumns)
        additions->columns.insert(QString::fromLatin1(c[0]).toLower() + QLatin1Char('.') + QString::fromLatin1(c[1]).toLower());
    return true;
}

bool UpgradeDatabase(QString *error)
{
    const QString dir = UpgradeFolder();
    const QString dialect = CurrentEngine() == DbEngine::SQLite ? QStringLiteral("Access") : QStringLiteral("SQL");
    QString script, fields;
    QStringList drops;
    if (!ReadNewTables(dir, &drops, error) ||
        !ReadTextFile(dir + QStringLiteral("Update") + dialect + QStringLiteral(".txt"), &script, error))
        return false;
    const QString fieldsPath = dir + QStringLiteral("UpdateTableFields") + dialect + QStringLiteral(".txt");
    if (QFile::exists(fieldsPath) && !ReadTextFile(fieldsPath, &fields, error))
        return false;

    const IniFile texts(gAppPath + QStringLiteral("Lang/") + gLanguage + QStringLiteral(".lan"));
    const QRegularExpression &addColumn = AddColumnStatement();

    return InTransaction([&](BulkWriter &writer, QString *err) {
        QSqlDatabase &db = writer.Db();
        for (const QString &table : drops)
            if (TableExists(table, db) && !RunOn(db, QStringLiteral("DROP TABLE ") + table, {}, err))
                return false;
        for (const QString &statement : SplitSqlScript(fields)) {
            // A column the database already has, or a table it does not have, is left alone.
            const auto m = addColumn.match(statement);
            if (m.hasMatch() && (!TableExists(m.captured(1), db) || ColumnExists(m.captured(1), m.captured(2), db)))
                continue;
            if (!RunScriptStatement(db, statement, texts, err))
                return false;
        }
        for (const QString &statement : SplitSqlScript(script))
            if (!RunScriptStatement(db, statement, texts, err))
                return false;
        return RunOn(db, QStringLiteral("UPDATE Version SET VersionNo=?, PublishDate=? WHERE id IN (1,2)"),
                   {QString::fromLatin1(kSchemaVersion), QString::fromLatin1(kSchemaPublishDate)}, err);
    }, error);
}

bool MigrateEmployeeCardColumns(QString *errorOut)
{
    QString local;
    QString *error = errorOut ? errorOut : &local;
    const QString employee = QStringLiteral("Employee");
    if (!ColumnExists(employee, QStringLiteral("vCardNo")) || ColumnExists(employee, QStringLiteral("vCardNoH")))
        return true;
    return InTransaction([&](BulkWriter &writer, QString *err) {
        QSqlDatabase &db = writer.Db();
        if (!AddColumnIfMissing(db, employee, QStringLiteral("vCardNoH"), QStringLiteral("varchar(10)"), err) ||
            !AddColumnIfMissing(db, employee, QStringLiteral("vCardNoD"), QStringLiteral("varchar(10)"), err))
            return false;
        const QString update = QStringLiteral("UPDATE Employee SET vCardNoH=?, vCardNoD=? WHERE vCardNo=?");
        for (const QString &display : DistinctValues(db, employee, QStringLiteral("vCardNo"))) {
            const QString decimal = DisplayToCardNo(display);
            if (!writer.Run(update, {CardNoToHex(decimal), decimal, display}))
                return false;
        }
        for (const CardColumn &card : CardBearingTables()) {
            const QString table = QString::fromLatin1(card.table), column = QString::fromLatin1(card.column);
            if (!ColumnExists(table, column, db))
                continue;
            QList<std::pair<QString, QString>> mapping;
            for (const QString &display : DistinctValues(db, table, column)) {
                const QString hex = CardNoToHex(DisplayToCardNo(display));
                if (!hex.isEmpty() && hex != display)
                    mapping.append({display, hex});
            }
            if (!RewriteThroughMap(writer, table, column, mapping, err))
                return false;
        }
        return true;
    }, error);
}

bool MigrateCardTempColumns(QString *errorOut)
{
    QString local;
    QString *error = errorOut ? errorOut : &local;
    const QString manage = QStringLiteral("CardTempManage"), power = QStringLiteral("CardTempPower");
    if (!TableExists(manage) || ColumnExists(manage, QStringLiteral("vCardNoH")))
        return true;
    // The older table kept the 26-bit display form and the 34-bit number apart; the protocol in
    // use says which one is the card.
    const QString oldColumn = gCardProtocol == QLatin1String("1") ? QStringLiteral("vCardNo34") : QStringLiteral("vCardNo26");
    return InTransaction([&](BulkWriter &writer, QString *err) {
        QSqlDatabase &db = writer.Db();
        for (const char *c : {"vCardNo", "vCardNoH", "vCardNoD"})
            if (!AddColumnIfMissing(db, manage, QString::fromLatin1(c), QStringLiteral("varchar(10)"), err))
                return false;
        if (ColumnExists(manage, oldColumn, db)) {
            const QString update = QStringLiteral("UPDATE %1 SET vCardNo=?, vCardNoD=?, vCardNoH=? WHERE %2=?").arg(manage, oldColumn);
            for (const QString &old : DistinctValues(db, manage, oldColumn)) {
                const CardForms f = CardFormsFromDisplay(old);
                if (!writer.Run(update, {f.display, f.decimal, f.hex, old}))
                    return false;
            }
        }
        if (TableExists(power, db)) {
            if (!AddColumnIfMissing(db, power, QStringLiteral("vCardNo"), QStringLiteral("varchar(10)"), err))
                return false;
            if (ColumnExists(power, QStringLiteral("cId"), db) && ColumnExists(manage, QStringLiteral("cId"), db) &&
                !RunOn(db, QStringLiteral("UPDATE CardTempPower SET vCardNo=(SELECT max(m.vCardNoH) FROM CardTempManage m "
                                        "WHERE m.cId=CardTempPower.cId) WHERE vCardNo IS NULL"), {}, err))
                return false;
        }
        for (const char *c : {"vCardNo26", "vCardNo34"})
            if (ColumnExists(manage, QString::fromLatin1(c), db) &&
                !RunOn(db, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(manage, QString::fromLatin1(c)), {}, err))
                return false;
        return true;
    }, error);
}

bool AddControllerSendKeyColumn(QString *errorOut)
{
    QString local;
    QString *error = errorOut ? errorOut : &local;
    const QString table = QStringLiteral("MJ_MacInfo");
    if (!TableExists(table) || ColumnExists(table, QStringLiteral("SendKey")))
        return true;
    return InTransaction([&](BulkWriter &writer, QString *err) {
        return AddColumnIfMissing(writer.Db(), table, QStringLiteral("SendKey"), QStringLiteral("varchar(10)"), err);
    }, error);
}

namespace {

// The engine's catalog text of index `name`: the statement as written on the embedded engine,
// the server's own rendering of it there; empty when there is no such index.
QString IndexCatalogText(QSqlDatabase &db, const QString &name)
{
    QSqlQuery q(db);
    q.prepare(CurrentEngine() == DbEngine::PostgreSQL
                  ? QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname=current_schema() AND indexname=lower(?)")
                  : QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' AND lower(name)=lower(?)"));
    q.addBindValue(name);
    if (!q.exec() || !q.next())
        return QString();
    return q.value(0).toString();
}

// An index statement reduced to what makes its key: unique or not, the table, and the key list
// (with its WHERE) lower-cased, without blanks, quotes, parentheses and the server's casts and
// "USING btree", so that the statement of the schema source and the server's rendering of the
// index built from it compare equal. Empty when `statement` is no index statement.
QString ComparableIndex(const QString &statement)
{
    static const QRegularExpression head(
        QStringLiteral(R"re(^\s*CREATE\s+(UNIQUE\s+)?INDEX\s+(?:IF\s+NOT\s+EXISTS\s+)?\S+\s+ON\s+(?:ONLY\s+)?(?:"?\w+"?\.)?"?(\w+)"?\s*(?:USING\s+btree\s*)?(.*?)[\s;]*$)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cast(
        QStringLiteral(R"re(::\s*(?:character varying|timestamp(?:\(\d+\))? without time zone|double precision|"?\w+"?)(?:\(\d+\))?)re"));
    static const QRegularExpression noise(QStringLiteral(R"([\s"()])"));
    const QRegularExpressionMatch m = head.match(statement);
    if (!m.hasMatch())
        return QString();
    QString key = m.captured(3).toLower();
    key.remove(cast);
    key.remove(noise);
    return (m.capturedLength(1) ? QStringLiteral("unique ") : QString()) + m.captured(2).toLower() + QLatin1Char(' ') + key;
}

// One index a start must build: a missing one, or one of that name made to another key.
struct IndexBuild {
    QString name;
    QString create;
    bool replaces = false;
};

// Whether an index is as the schema source makes it is read from the catalog, never by building
// it: each build below is one transaction (drop and create together), and neither engine keeps
// an index whose CREATE did not finish, so a start killed midway leaves the older index or none,
// and the next start finds that and builds it.
void AddIndexBuild(QList<IndexBuild> *builds, QSqlDatabase &db, const QString &name, const QString &create)
{
    for (const IndexBuild &b : *builds)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return;
    const QString current = IndexCatalogText(db, name);
    if (current.isEmpty())
        builds->append({name, create, false});
    else if (ComparableIndex(current) != ComparableIndex(create))
        builds->append({name, create, true});
}

// Adds the record tables' indexes (and the log's time index) of the schema source that are missing
// or made to another key.
void AddRecordIndexBuilds(QList<IndexBuild> *builds, QSqlDatabase &db)
{
    QString script, error;
    if (!ReadSchemaScript(gAppPath, CurrentEngine(), &script, &error))
        return;
    static const QRegularExpression createIndex(QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)\\s*\\("),
                                                QRegularExpression::CaseInsensitiveOption);
    const QStringList recordTables{QStringLiteral("MJ_MacRecord"), QStringLiteral("MJ_MacANRecord"),
                                   QStringLiteral("MJ_MacJBRecord"), QStringLiteral("MJ_LiftRecords"),
                                   QStringLiteral("MJ_LiftBJRecords"), QStringLiteral("Log")};
    for (const QString &statement : SplitSqlScript(script)) {
        const QString create = statement.trimmed();
        const QRegularExpressionMatch m = createIndex.match(create);
        if (m.hasMatch() && recordTables.contains(m.captured(2), Qt::CaseInsensitive) && TableExists(m.captured(2), db))
            AddIndexBuild(builds, db, m.captured(1), create);
    }
}

// Adds the server engine's own indexes of the schema source that are missing.
void AddServerIndexBuilds(QList<IndexBuild> *builds, QSqlDatabase &db)
{
    if (CurrentEngine() != DbEngine::PostgreSQL)
        return;
    QFile f(gAppPath + QStringLiteral("Database/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    static const QRegularExpression createIndex(QStringLiteral("^\\{\\{SERVER\\}\\}CREATE\\s+INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)\\s*\\("),
                                                QRegularExpression::CaseInsensitiveOption);
    for (const QString &statement : SplitSqlScript(QString::fromUtf8(f.readAll()))) {
        const QString create = statement.trimmed();
        const QRegularExpressionMatch m = createIndex.match(create);
        if (m.hasMatch() && TableExists(m.captured(2), db) && IndexCatalogText(db, m.captured(1)).isEmpty())
            AddIndexBuild(builds, db, m.captured(1), create.mid(int(qstrlen("{{SERVER}}"))));
    }
}

// Builds `builds` in order, quietly: one that cannot be built (duplicates already stored) is
// passed over, an older index of its name kept. A build on a large table takes a while, so a
// note says what is being done until the last one is done.
void BuildIndexes(QSqlDatabase &db, const QList<IndexBuild> &builds)
{
    if (builds.isEmpty())
        return;
    ForgetPreparedStatements();
    const QString note = LangText(QStringLiteral("mdlMain"), QStringLiteral("IndexBuilding"));
    for (int i = 0; i < builds.size(); ++i) {
        const IndexBuild &b = builds.at(i);
        Ui::ShowStatus(note.arg(i + 1).arg(builds.size()));
        QString ignored;
        if (!b.replaces) {
            RunOn(db, b.create, {}, &ignored);
            continue;
        }
        if (!db.transaction())
            continue;
        if (!RunOn(db, QStringLiteral("DROP INDEX ") + b.name, {}, &ignored) || !RunOn(db, b.create, {}, &ignored) || !db.commit())
            db.rollback();
    }
    Ui::ShowStatus(QString());
    ForgetPreparedStatements();
}

} // namespace

void CreateRecordIndexes()
{
    QSqlDatabase db = SharedDb();
    QList<IndexBuild> builds;
    AddRecordIndexBuilds(&builds, db);
    BuildIndexes(db, builds);
}

void CreateServerIndexes()
{
    QSqlDatabase db = SharedDb();
    QList<IndexBuild> builds;
    AddServerIndexBuilds(&builds, db);
    BuildIndexes(db, builds);
}

bool AddShippedFixedShift(QString *errorOut)
{
    QString local;
    QString *error = errorOut ? errorOut : &local;
    const QString table = QStringLiteral("shifts");
    if (!TableExists(table))
        return true;
    Recordset rs = ExecuteSql(QStringLiteral("SELECT count(*) FROM shifts"), QVariantList(), true);
    if (!rs.IsOpen() || rs.Eof() || rs.Value(0).toInt() > 0)
        return true;
    // The row comes from the schema source, so an older database gets what a new one ships.
    QString script;
    if (!ReadSchemaScript(gAppPath, CurrentEngine(), &script, error))
        return false;
    static const QRegularExpression insert(QStringLiteral(R"(^INSERT\s+INTO\s+(\w+)\s*\()"), QRegularExpression::CaseInsensitiveOption);
    QStringList rows;
    for (const QString &statement : SplitSqlScript(script)) {
        const QRegularExpressionMatch m = insert.match(statement);
        if (m.hasMatch() && m.captured(1).compare(table, Qt::CaseInsensitive) == 0)
            rows << statement;
    }
    const IniFile texts(gAppPath + QStringLiteral("Lang/") + gLanguage + QStringLiteral(".lan"));
    return InTransaction([&](BulkWriter &writer, QString *err) {
        for (const QString &row : rows)
            if (!RunScriptStatement(writer.Db(), row, texts, err))
                return false;
        return true;
    }, error);
}

bool RunColumnMigrations(QString *failure, bool report)
{
    using Migration = bool (*)(QString *);
    static const std::pair<const char *, Migration> migrations[] = {
        {"MigrateEmployeeCardColumns", MigrateEmployeeCardColumns},
        {"MigrateCardTempColumns", MigrateCardTempColumns},
        {"AddControllerSendKeyColumn", AddControllerSendKeyColumn},
        {"AddShippedFixedShift", AddShippedFixedShift},
    };
    bool all = true;
    for (const auto &[name, migrate] : migrations) {
        QString error;
        if (migrate(&error))
            continue;
        if (report)
            Report(QString::fromLatin1(name), error);
        if (all && failure)
            *failure = error;
        all = false;
    }
    // One pass, so that the note counts every index this start builds.
    QSqlDatabase db = SharedDb();
    QList<IndexBuild> builds;
    AddRecordIndexBuilds(&builds, db);
    AddServerIndexBuilds(&builds, db);
    BuildIndexes(db, builds);
    return all;
}

bool RemoveDuplicateRecords(QString *table, QString *error)
{
    struct KeyedTable {
        const char *table, *key;
    };
    static const KeyedTable tables[] = {{"MJ_MacRecord", "MJ_MacRecord_INDEX"},
                                        {"MJ_MacJBRecord", "MJ_MacJBRecord_INDEX"},
                                        {"MJ_MacANRecord", "MacANRecord_INDEX"}};
    QSqlDatabase db = SharedDb();
    // The row's own address: one row of each set of equal rows keeps the smallest.
    const QString address = CurrentEngine() == DbEngine::PostgreSQL ? QStringLiteral("ctid") : QStringLiteral("rowid");
    bool cleaned = false;
    for (const KeyedTable &t : tables) {
        const QString name = QLatin1String(t.table);
        if (!TableExists(name) || !IndexCatalogText(db, QLatin1String(t.key)).isEmpty())
            continue;
        QStringList columns;
        QSqlQuery probe(db);
        if (probe.exec(QStringLiteral("select * from %1 where 1=0").arg(name)))
            for (int i = 0; i < probe.record().count(); ++i)
                columns << probe.record().fieldName(i);
        if (columns.isEmpty() || !std::all_of(columns.begin(), columns.end(), IsPlainSqlName))
            continue;
        const bool ok = InTransaction([&](BulkWriter &writer, QString *err) {
            if (writer.Run(QStringLiteral("delete from %1 where %2 not in (select min(%2) from %1 group by %3)")
                               .arg(name, address, columns.join(QLatin1Char(',')))))
                return true;
            *err = writer.Error();
            return false;
        }, error);
        if (!ok) {
            *table = name;
            return false;
        }
        cleaned = true;
    }
    if (cleaned)
        CreateRecordIndexes();
    return true;
}
