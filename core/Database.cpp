#include "core/Database.h"

#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/TextRules.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kConnection = QStringLiteral("velmora");
constexpr int kCommandTimeoutSeconds = 900;

// Statements without values run as they are: the server cannot prepare DDL such as DROP TABLE.
bool RunStatement(QSqlQuery &q, const QString &sql, const QVariantList &params)
{
    if (params.isEmpty())
        return q.exec(sql);
    if (!q.prepare(sql))
        return false;
    for (const QVariant &p : params)
        q.addBindValue(BindableValue(p));
    return q.exec();
}

int ErrorNumber(const QSqlError &e)
{
    bool ok = false;
    const int n = e.nativeErrorCode().toInt(&ok);
    return ok ? n : int(e.type());
}

} // namespace

// Splits "host:port" or "host,port" into its parts.
void SplitServerName(const QString &server, QString *host, int *port)
{
    QString s = server.trimmed();
    *port = -1;
    const int sep = qMax(s.lastIndexOf(QLatin1Char(':')), s.lastIndexOf(QLatin1Char(',')));
    if (sep > 0) {
        bool ok = false;
        const int p = s.mid(sep + 1).toInt(&ok);
        if (ok) {
            *port = p;
            s = s.left(sep);
        }
    }
    *host = s;
}

bool OpenServerConnection(QSqlDatabase &db, const QString &server, const QString &database, bool useLogin,
                          const QString &login, const QString &password)
{
    QString host;
    int port = -1;
    SplitServerName(server, &host, &port);
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setDatabaseName(database);
    if (useLogin) {
        db.setUserName(login);
        db.setPassword(password);
    }
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    return db.open();
}

bool UsesServerLogin()
{
    qint64 mode = 0;
    return gConnectMode.trimmed().isEmpty() || (ReadWholeNumber(gConnectMode, &mode) && mode == 0);
}

QVariant BindableValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return DateToText(v.toDate());
    case QMetaType::QDateTime: return DateTimeToText(v.toDateTime());
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    default: return v;
    }
}

bool RunOn(QSqlDatabase &db, const QString &sql, const QVariantList &params, QString *error)
{
    QSqlQuery q(db);
    if (RunStatement(q, sql, params))
        return true;
    *error = q.lastError().text() + QStringLiteral("\n") + sql;
    return false;
}

bool IsServerKind(const QString &kind)
{
    return !kind.isEmpty() && kind != QLatin1String("Access");
}

DbEngine CurrentEngine() { return IsServerKind(gDbKind) ? DbEngine::PostgreSQL : DbEngine::SQLite; }

QString SharedConnectionName() { return kConnection; }

QSqlDatabase SharedDb() { return QSqlDatabase::database(kConnection, false); }

QString EmbeddedDatabasePath(const QString &appPath, const QString &language)
{
    return appPath + QStringLiteral("Database/") + language + QStringLiteral("/MJDataBase.db");
}

void BuildConnectionString()
{
    if (IsServerKind(gDbKind)) {
        gConnectionString = QStringLiteral("Driver=QPSQL;Server=%1;Database=%2;%3")
                                .arg(gServerName, gServerDbName,
                                     UsesServerLogin() ? QStringLiteral("User=") + gLoginId
                                                          : QStringLiteral("Integrated=1"));
    } else {
        gConnectionString = QStringLiteral("Driver=QSQLITE;Database=") + EmbeddedDatabasePath(gAppPath, gLanguage);
    }
}

namespace {
QString &LastConnectionErrorText()
{
    static QString text;
    return text;
}
} // namespace

QString LastConnectionError() { return LastConnectionErrorText(); }

bool OpenConnection()
{
    LastConnectionErrorText().clear();
    CloseConnection();
    BuildConnectionString();
    if (IsServerKind(gDbKind)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kConnection);
        if (!OpenServerConnection(db, gServerName, gServerDbName, UsesServerLogin(), gLoginId, gLoginPassword)) {
            // The server's own reason (wrong password, no such database, ...) is what the operator needs.
            LastConnectionErrorText() = db.lastError().databaseText().trimmed();
            if (LastConnectionErrorText().isEmpty())
                LastConnectionErrorText() = db.lastError().text().trimmed();
            return false;
        }
        QSqlQuery(db).exec(QStringLiteral("SET statement_timeout = '%1s'").arg(kCommandTimeoutSeconds));
        return true;
    }
    const QString path = EmbeddedDatabasePath(gAppPath, gLanguage);
    // Never create an empty database where the shipped one is missing.
    if (!QFileInfo(path).isFile())
        return false;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kCommandTimeoutSeconds * 1000));
    if (!db.open())
        return false;
    // A file that is not a database opens fine but fails its first read.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        db.close();
        return false;
    }
    return true;
}

void CloseConnection()
{
    if (!QSqlDatabase::contains(kConnection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

bool ReopenConnection() { return OpenConnection(); }

bool TestMasterConnection(const QString &server, const QString &login, const QString &password, const QString &mode)
{
    const QString name = QStringLiteral("velmora-master-test");
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        opened = OpenServerConnection(db, server, QStringLiteral("postgres"), mode == QLatin1String("0"), login, password);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}

bool IsExecuteOnlyStatement(const QString &sql)
{
    // Looked up as a part of the list: a text that starts with a blank has an empty first word,
    // which is found, so it is executed.
    const int blank = sql.indexOf(QLatin1Char(' '));
    const QString first = (blank < 0 ? sql : sql.left(blank)).toUpper();
    return QStringLiteral("INSERT,DELETE,UPDATE,ALTER").contains(first);
}

Recordset ExecuteSql(const QString &sql) { return ExecuteSql(sql, QVariantList(), false); }

Recordset ExecuteSql(const QString &sqlIn, const QVariantList &params, bool quiet)
{
    QString sql = sqlIn;
    if (gDbKind == QLatin1String("SQL"))
        sql.replace(QLatin1Char('#'), QLatin1Char('\''));
    const bool executeOnly = IsExecuteOnlyStatement(sql);
    if (!executeOnly)
        sql = sql.trimmed();

    QSqlDatabase db = SharedDb();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool ok = db.isOpen() && RunStatement(q, sql, params);
    if (!ok) {
        gLastSqlOk = false;
        if (!quiet) {
            const QSqlError e = db.isOpen() ? q.lastError() : db.lastError();
            const QString text = e.isValid() ? e.text() : QStringLiteral("The database is not open.");
            ShowErrorMessage(QStringLiteral("mdlExeSql"), QStringLiteral("prcExecuteSQL"),
                             RuntimeError(ErrorNumber(e), text, db.driverName()), sql);
        }
        return Recordset();
    }
    gLastSqlOk = true;
    if (executeOnly || !q.isSelect())
        return Recordset::Empty();
    return Recordset::FromQuery(q, kConnection, sql);
}

bool ExecuteBatch(const QStringList &statements)
{
    QList<SqlStatement> list;
    for (const QString &s : statements)
        list << SqlStatement{s, {}};
    return ExecuteBatch(list);
}

bool ExecuteBatch(const QList<SqlStatement> &statements)
{
    QSqlDatabase db = SharedDb();
    auto fail = [&](const QSqlError &e, const QString &sql) {
        db.rollback();
        gLastSqlOk = false;
        ShowErrorMessage(QStringLiteral("mdlExeSql"), QStringLiteral("prcExecuteSQLTrans"),
                         RuntimeError(ErrorNumber(e), e.isValid() ? e.text() : QStringLiteral("The database is not open."),
                                      db.driverName()),
                         sql);
        return false;
    };
    if (!db.isOpen() || !db.transaction())
        return fail(db.lastError(), QString());
    for (const SqlStatement &st : statements) {
        if (st.sql.trimmed().isEmpty())
            continue;
        QString sql = st.sql;
        if (gDbKind == QLatin1String("SQL"))
            sql.replace(QLatin1Char('#'), QLatin1Char('\''));
        QSqlQuery q(db);
        if (!RunStatement(q, sql, st.params))
            return fail(q.lastError(), sql);
    }
    if (!db.commit())
        return fail(db.lastError(), QString());
    gLastSqlOk = true;
    return true;
}

namespace Dialect {

static bool Server() { return CurrentEngine() == DbEngine::PostgreSQL; }

QString Year(const QString &c)
{
    return Server() ? QStringLiteral("CAST(EXTRACT(YEAR FROM %1) AS INTEGER)").arg(c)
                    : QStringLiteral("CAST(strftime('%Y',%1) AS INTEGER)").arg(c);
}

QString Month(const QString &c)
{
    return Server() ? QStringLiteral("CAST(EXTRACT(MONTH FROM %1) AS INTEGER)").arg(c)
                    : QStringLiteral("CAST(strftime('%m',%1) AS INTEGER)").arg(c);
}

QString Day(const QString &c)
{
    return Server() ? QStringLiteral("CAST(EXTRACT(DAY FROM %1) AS INTEGER)").arg(c)
                    : QStringLiteral("CAST(strftime('%d',%1) AS INTEGER)").arg(c);
}

QString DateText(const QString &c)
{
    return Server() ? QStringLiteral("to_char(%1,'YYYY-MM-DD')").arg(c) : QStringLiteral("substr(%1,1,10)").arg(c);
}

QString DateTimeText(const QString &c)
{
    return Server() ? QStringLiteral("to_char(%1,'YYYY-MM-DD HH24:MI:SS')").arg(c)
                    : QStringLiteral("substr(%1,1,19)").arg(c);
}

QString Now()
{
    return Server() ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now','localtime')");
}

QString Today()
{
    return Server() ? QStringLiteral("to_char(CURRENT_DATE,'YYYY-MM-DD')") : QStringLiteral("date('now','localtime')");
}

} // namespace Dialect
