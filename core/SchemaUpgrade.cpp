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

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>
#include <sqlite3.h>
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

// Whether the catalog text of an index (empty: none) shows it made as `create` makes it.
bool IsMadeAs(const QString &catalogText, const QString &create)
{
    return !catalogText.isEmpty() && ComparableIndex(catalogText) == ComparableIndex(create);
}

// One index a start must build: a missing one, or one of that name made to another key.
struct IndexBuild {
    QString name;
    QString table;
    QString create;
    bool replaces = false;
    // A record table's unique key: the rows it would refuse (one record stored more than once)
    // go first, so that the key is built and each record read again is stored once.
    bool removesRepeats = false;
};

// A build that did not finish, with the engine's own words.
struct FailedBuild {
    IndexBuild build;
    QString reason;
    // Refused for a right the login lacks: that stays until the login, its rights or the table
    // change. Anything else (a row that raced in, a full disk, a deadlock, a lock) may be gone by
    // the next start.
    bool missingRight = false;
};

// Whether `error` is the engine's refusal for a right the login lacks: the server's
// insufficient_privilege; on the embedded engine a denied statement, a read-only file or one the
// system does not let it open for writing.
bool IsMissingRight(const QSqlError &error)
{
    const QString code = error.nativeErrorCode();
    if (CurrentEngine() == DbEngine::PostgreSQL)
        return code == QLatin1String("42501");
    bool number = false;
    const int primary = code.toInt(&number) & 0xff;
    return number && (primary == SQLITE_AUTH || primary == SQLITE_READONLY || primary == SQLITE_PERM);
}

std::function<void(const QString &)> &BetweenRemovalAndBuildHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// The key of index statement `create`, element by element: what stands in the parentheses after
// the table's name, split at their outer commas (an element may be an expression of its own).
QStringList IndexKeyElements(const QString &create)
{
    QStringList elements;
    const int open = create.indexOf(QLatin1Char('('));
    if (open < 0)
        return elements;
    int depth = 0, from = open + 1;
    bool quoted = false;
    for (int i = open; i < create.size(); ++i) {
        const QChar c = create.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            elements << create.mid(from, i - from).trimmed();
            return elements;
        } else if (c == QLatin1Char(',') && depth == 1) {
            elements << create.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    return QStringList();  // no closing parenthesis: no key to read
}

// Whether `table` has every column that the key of `create` names plainly (an expression is not
// looked into): a table of an older shape that lacks one is passed over, not tried in vain.
bool KeyColumnsPresent(QSqlDatabase &db, const QString &table, const QString &create)
{
    static const QRegularExpression plain(QStringLiteral(R"re(^"?(\w+)"?(?:\s+COLLATE\s+\S+)?$)re"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &element : IndexKeyElements(create)) {
        const QRegularExpressionMatch m = plain.match(element);
        if (m.hasMatch() && !ColumnExists(table, m.captured(1), db))
            return false;
    }
    return true;
}

// Whether an index is as the schema source makes it is read from the catalog, never by building
// it: each build below is one transaction (drop and create together), and neither engine keeps
// an index whose CREATE did not finish, so a start killed midway leaves the older index or none,
// and the next start finds that and builds it.
void AddIndexBuild(QList<IndexBuild> *builds, QSqlDatabase &db, const QString &name, const QString &table,
                   const QString &create, bool removesRepeats = false)
{
    for (const IndexBuild &b : *builds)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return;
    const QString current = IndexCatalogText(db, name);
    const bool replaces = !current.isEmpty();
    // An index already today's costs the start nothing more; only one to build has its table's
    // columns looked at.
    if (IsMadeAs(current, create) || !KeyColumnsPresent(db, table, create))
        return;
    builds->append({name, table, create, replaces, removesRepeats});
}

// Adds the record tables' indexes (and the log's time index) of the schema source that are missing
// or made to another key.
void AddRecordIndexBuilds(QList<IndexBuild> *builds, QSqlDatabase &db)
{
    QString script, error;
    if (!ReadSchemaScript(gAppPath, CurrentEngine(), &script, &error))
        return;
    static const QRegularExpression createIndex(QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)\\s*\\("),
                                                QRegularExpression::CaseInsensitiveOption);
    const QStringList recordTables{QStringLiteral("MJ_MacRecord"), QStringLiteral("MJ_MacANRecord"),
                                   QStringLiteral("MJ_MacJBRecord"), QStringLiteral("MJ_LiftRecords"),
                                   QStringLiteral("MJ_LiftBJRecords"), QStringLiteral("Log")};
    for (const QString &statement : SplitSqlScript(script)) {
        const QString create = statement.trimmed();
        const QRegularExpressionMatch m = createIndex.match(create);
        if (m.hasMatch() && recordTables.contains(m.captured(3), Qt::CaseInsensitive) && TableExists(m.captured(3), db))
            AddIndexBuild(builds, db, m.captured(2), m.captured(3), create, m.capturedLength(1) > 0);
    }
}

// Adds the server engine's own indexes of the schema source that are missing or made to another
// key, compared as the record tables' are.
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
        if (m.hasMatch() && TableExists(m.captured(2), db))
            AddIndexBuild(builds, db, m.captured(1), m.captured(2), create.mid(int(qstrlen("{{SERVER}}"))));
    }
}

// Deletes the rows of `b`'s table that its unique key would refuse: of each set of rows equal in
// every element of the key, the one stored first stays. Rows with an empty (null) element stay, as
// the key takes each of them.
QString RepeatRemoval(const IndexBuild &b)
{
    const QStringList key = IndexKeyElements(b.create);
    QStringList present;
    for (const QString &element : key)
        present << QStringLiteral("(%1) IS NOT NULL").arg(element);
    // The row's own address: the smallest of a set is the one stored first.
    const QString address = CurrentEngine() == DbEngine::PostgreSQL ? QStringLiteral("ctid") : QStringLiteral("rowid");
    return QStringLiteral("DELETE FROM %1 WHERE %2 IN (SELECT a FROM (SELECT %2 AS a, row_number() OVER (PARTITION BY %3 "
                          "ORDER BY %2) AS n FROM %1 WHERE %4) r WHERE n>1)")
        .arg(b.table, address, key.join(QLatin1Char(',')), present.join(QStringLiteral(" AND ")));
}

// Holds `table` against other connections' writes to the end of the transaction, so that the
// repeats' removal and the key's build see the same rows: their stores wait, as they do for the
// build itself, and land after it (a repeat then refused by the key). The lock is one that also
// waits for itself, so two starts building together take turns. The embedded engine's removal
// already holds the file's write lock to the commit.
bool HoldAgainstWrites(QSqlQuery &q, const QString &table)
{
    return CurrentEngine() != DbEngine::PostgreSQL || q.exec(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table));
}

// Builds `builds` in order, each in one transaction of its own: the repeats' removal, the older
// index's drop and the build stand or fall together, so that a key the rows refuse leaves every
// row and the older index (or none, where there was none). A build on a large table takes a
// while, so a note says what is being done until the last one is done. Gives the builds that did
// not finish; one that another start finished meanwhile (the catalog now shows it as wanted) is
// none of them.
QList<FailedBuild> BuildIndexes(QSqlDatabase &db, const QList<IndexBuild> &builds)
{
    QList<FailedBuild> failed;
    if (builds.isEmpty())
        return failed;
    ForgetPreparedStatements();
    const QString note = LangText(QStringLiteral("mdlMain"), QStringLiteral("IndexBuilding"));
    for (int i = 0; i < builds.size(); ++i) {
        const IndexBuild &b = builds.at(i);
        Ui::ShowStatus(note.arg(i + 1).arg(builds.size()));
        QSqlQuery q(db);
        const bool removes = b.removesRepeats && !IndexKeyElements(b.create).isEmpty();
        bool ok = db.transaction();
        ok = ok && (!removes || (HoldAgainstWrites(q, b.table) && q.exec(RepeatRemoval(b))));
        if (ok && removes && BetweenRemovalAndBuildHook())
            BetweenRemovalAndBuildHook()(b.table);
        ok = ok && (!b.replaces || q.exec(QStringLiteral("DROP INDEX ") + b.name));
        ok = ok && q.exec(b.create);
        if (ok && db.commit())
            continue;
        const QSqlError error = q.lastError().isValid() ? q.lastError() : db.lastError();
        db.rollback();
        // Another workstation starting at the same time may have built it ("already exists", a
        // duplicate in the catalog, a deadlock with its build).
        if (IsMadeAs(IndexCatalogText(db, b.name), b.create))
            continue;
        failed.append({b, EngineWords(error), IsMissingRight(error)});
    }
    Ui::ShowStatus(QString());
    ForgetPreparedStatements();
    return failed;
}

// A build refused for a missing right is not tried at every start: it is remembered with a
// fingerprint of what it depends on (the database, the login and its rights on the table, the
// table's owner and definition, the index as it stands and the statement), and tried again once
// any of them changed. The fingerprints are kept per index in a file beside the program, not in
// the database: the login that was refused may be refused a write there too. A build that
// finishes, or fails for another cause, forgets its own.
QString RefusedBuildsPath() { return gAppPath + QStringLiteral("RefusedIndexes.ini"); }
const QString kRefusedSection = QStringLiteral("Refused");

QString BuildFingerprint(QSqlDatabase &db, const IndexBuild &b)
{
    QStringList parts{b.create, IndexCatalogText(db, b.name)};
    QSqlQuery q(db);
    if (CurrentEngine() == DbEngine::PostgreSQL) {
        parts << gServerName;
        // The owner's rights come with membership of the owner's role, and a superuser has them all.
        q.prepare(QStringLiteral("SELECT current_database(), current_user, pg_get_userbyid(c.relowner), "
                                 "pg_has_role(current_user, c.relowner, 'USAGE'), c.relacl::text, "
                                 "(SELECT string_agg(a.attname || ' ' || format_type(a.atttypid, a.atttypmod), ',' ORDER BY a.attnum) "
                                 "FROM pg_attribute a WHERE a.attrelid=c.oid AND a.attnum>0 AND NOT a.attisdropped) "
                                 "FROM pg_class c WHERE c.oid=to_regclass(lower(?))"));
    } else {
        parts << db.databaseName() << QString::number(QFileInfo(db.databaseName()).isWritable());
        q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)"));
    }
    q.addBindValue(b.table);
    if (q.exec() && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            parts << q.value(i).toString();
    return QString::fromLatin1(QCryptographicHash::hash(parts.join(QChar(0x1f)).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Leaves out of `builds` those refused before whose fingerprint is still the same.
void PassOverRefusedBuilds(QList<IndexBuild> *builds, QSqlDatabase &db)
{
    const IniFile refused(RefusedBuildsPath());
    if (refused.keys(kRefusedSection).isEmpty())
        return;
    builds->erase(std::remove_if(builds->begin(), builds->end(),
                                 [&](const IndexBuild &b) {
                                     const QString kept = refused.read(kRefusedSection, b.name);
                                     return !kept.isEmpty() && kept == BuildFingerprint(db, b);
                                 }),
                  builds->end());
}

// Remembers each build of `builds` refused for a missing right, forgets the others, and says once
// what failed, in the engine's words: apart, those that wait for a change of the login, its rights
// or the table, and those the next start tries again (any other cause, and a refusal whose memory
// could not be written).
void RememberAndReportFailures(QSqlDatabase &db, const QList<IndexBuild> &builds, const QList<FailedBuild> &failed)
{
    IniFile refused(RefusedBuildsPath());
    QStringList waiting, retried;
    for (const IndexBuild &b : builds) {
        const auto f = std::find_if(failed.begin(), failed.end(), [&b](const FailedBuild &x) { return x.build.name == b.name; });
        const bool remember = f != failed.end() && f->missingRight;
        const bool remembered = remember && refused.write(kRefusedSection, b.name, BuildFingerprint(db, b));
        if (!remembered && !refused.read(kRefusedSection, b.name).isEmpty())
            refused.write(kRefusedSection, b.name, QString());
        if (f == failed.end())
            continue;
        (remembered ? waiting : retried) << QStringLiteral("%1 (%2): %3").arg(b.name, b.table, f->reason);
    }
    QStringList parts;
    if (!waiting.isEmpty())
        parts << LangText(QStringLiteral("mdlMain"), QStringLiteral("IndexRefused")) + QStringLiteral("\n\n") + waiting.join(QLatin1Char('\n'));
    if (!retried.isEmpty())
        parts << LangText(QStringLiteral("mdlMain"), QStringLiteral("IndexNotBuilt")) + QStringLiteral("\n\n") + retried.join(QLatin1Char('\n'));
    if (!parts.isEmpty())
        Ui::MsgBox(parts.join(QStringLiteral("\n\n")), ErrorTitle(), Ui::Icon::Exclamation);
}

} // namespace

void SetBetweenRemovalAndBuildHook(std::function<void(const QString &table)> hook)
{
    BetweenRemovalAndBuildHook() = std::move(hook);
}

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
    PassOverRefusedBuilds(&builds, db);
    const QList<FailedBuild> failed = BuildIndexes(db, builds);
    if (report)
        RememberAndReportFailures(db, builds, failed);
    return all;
}

bool RemoveDuplicateRecords(QString *table, QString *error)
{
    QSqlDatabase db = SharedDb();
    QList<IndexBuild> builds;
    AddRecordIndexBuilds(&builds, db);
    // Only a unique key's failure tells: a date index that cannot be built costs speed, no row.
    for (const FailedBuild &f : BuildIndexes(db, builds)) {
        if (f.build.removesRepeats) {
            *table = f.build.table;
            *error = f.reason;
            return false;
        }
    }
    return true;
}
