/*
 * Turns a schema script into a filled database: the text is split into statements, the language
 * texts they name are bound, and all of it runs in one transaction that also adds the first
 * operator. CreateEmbeddedDatabase wraps this for a new SQLite file on a connection of its own.
 * Failures come back as false with the reason in `error`, which must not be null.
 */
#include "core/SchemaScript.h"

#include "core/Rights.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

QStringList SplitSqlScript(const QString &script)
{
    QStringList out;
    QString cur;
    bool inQuote = false, inDollar = false;
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        // Comments go first, so a quote or ";" inside one has no effect. The line break put in
        // their place keeps the words on either side apart; the loop's own ++i then steps past the
        // real one.
        if (!inQuote && !inDollar && c == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n'))
                ++i;
            cur += QLatin1Char('\n');
            continue;
        }
        // A doubled quote flips the flag twice, so in 'a'';b' the ";" still counts as quoted.
        if (!inDollar && c == QLatin1Char('\''))
            inQuote = !inQuote;
        if (!inQuote && c == QLatin1Char('$') && i + 1 < script.size() && script[i + 1] == QLatin1Char('$')) {
            inDollar = !inDollar;
            cur += QStringLiteral("$$");
            ++i;
            continue;
        }
        if (!inQuote && !inDollar && c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

bool RunScriptStatement(QSqlDatabase &db, const QString &statement, const IniFile &texts, QString *error)
{
    static const QRegularExpression langRef(QStringLiteral(R"(:lang\(\s*([^,\s]+)\s*,\s*([^)\s]+)\s*\))"));
    QString sql = statement;
    QVariantList binds;
    // Values are collected in order of appearance, so the first one meets the first "?":
    // VALUES(1,:lang(A,x),:lang(A,y)) becomes VALUES(1,?,?) with two values. Binding also lets a
    // text contain a quote.
    auto it = langRef.globalMatch(statement);
    while (it.hasNext()) {
        const auto m = it.next();
        binds << texts.read(m.captured(1), m.captured(2));
    }
    sql.replace(langRef, QStringLiteral("?"));
    return RunOn(db, sql, binds, error);
}

bool RunSchemaScript(QSqlDatabase &db, DbEngine engine, const QString &appPath, const QString &language,
                     QString *error)
{
    // The paths are joined without a separator, so `appPath` must end with a slash.
    const QString scriptPath = appPath + (engine == DbEngine::PostgreSQL ? QStringLiteral("Database/schema-postgres.sql")
                                                                         : QStringLiteral("Database/schema-sqlite.sql"));
    QFile f(scriptPath);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read %1").arg(scriptPath);
        return false;
    }
    const QStringList statements = SplitSqlScript(QString::fromUtf8(f.readAll()));
    const IniFile texts(appPath + QStringLiteral("Lang/") + language + QStringLiteral(".lan"));

    if (!db.transaction()) {
        *error = db.lastError().text();
        return false;
    }
    for (const QString &statement : statements) {
        if (!RunScriptStatement(db, statement, texts, error)) {
            db.rollback();
            return false;
        }
    }
    auto fail = [&](const QSqlQuery &q, const QString &sql) {
        *error = q.lastError().text() + QStringLiteral("\n") + sql;
        db.rollback();
        return false;
    };
    QSqlQuery admin(db);
    admin.prepare(QStringLiteral("INSERT INTO Users(cUserName,cPassword,iLevel,isStop,isPassword,PowerDetail,DepartDetail,DoorDetail) "
                                 "VALUES('admin',NULL,1,0,1,?,'','')"));
    admin.addBindValue(DefaultPowerDetail(1));
    if (!admin.exec())
        return fail(admin, admin.lastQuery());
    if (!db.commit()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

bool CreateEmbeddedDatabase(const QString &path, const QString &appPath, const QString &language, QString *error)
{
    if (QFileInfo::exists(path)) {
        *error = QStringLiteral("%1 exists already").arg(path);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Adding a connection under a name already in use would replace that one, hence a fresh name
    // each time.
    const QString name = QStringLiteral("create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open() && RunSchemaScript(db, DbEngine::SQLite, appPath, language, error);
        // If opening failed, the script never ran and `error` is still unset; a script failure
        // keeps its own message.
        if (!db.isOpen())
            *error = db.lastError().text();
        db.close();
    }
    // Qt wants no QSqlDatabase object of this name alive at this point, which is why `db` lives in
    // the inner block.
    QSqlDatabase::removeDatabase(name);
    // Opening may already have created the file, and leaving it would make the next attempt stop
    // at the exists test.
    if (!ok)
        QFile::remove(path);
    return ok;
}
