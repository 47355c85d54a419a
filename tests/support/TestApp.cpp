/*
 * Gives a test its own program folder and database and points the program's global state at them.
 * The constructor copies the run-time files, writes the ini values, builds an embedded or a server
 * database, opens the shared connection and last loads the settings; a failing step returns early
 * and leaves a text for error(). A server database is created over one short-lived connection and
 * filled over another, both apart from the shared one. Path, login and connection live in globals,
 * so two objects alive at once would overwrite each other's state.
 */
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/LocalZone.h"
#include "core/SchemaScript.h"
#include "core/Settings.h"
#include "core/Rights.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "platform/IniFile.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Walks files only and makes the folders each one needs, so an empty source folder does not appear
// in the copy.
void CopyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = to + QLatin1Char('/') + rel;
        QDir().mkpath(QFileInfo(dst).absolutePath());
        QFile::copy(src, dst);
    }
}

// With the variables unset the host is empty and the port 0, which ServerAvailable() takes as no
// cluster.
QString PgHost() { return qEnvironmentVariable("VELMORA_TEST_PG_HOST"); }
int PgPort() { return qEnvironmentVariableIntValue("VELMORA_TEST_PG_PORT"); }
QString PgUser() { return qEnvironmentVariable("VELMORA_TEST_PG_USER", QStringLiteral("postgres")); }

// Shared by the whole process and read when a server database is created; databases that already
// exist keep their order.
QString g_serverCollation;

// Runs one statement on the cluster's maintenance database.
bool AdminExec(const QString &sql, QString *error)
{
    // A name of its own keeps addDatabase() from replacing a connection still registered under the
    // same one.
    const QString name = QStringLiteral("admin-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(PgHost());
        db.setPort(PgPort());
        db.setUserName(PgUser());
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                *error = q.lastError().text();
        } else {
            *error = db.lastError().text();
        }
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed, hence the
    // inner block that ends both first.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The connection globals of the test cluster's database `db`.
void UseServer(const QString &db)
{
    gDbKind = QStringLiteral("SQL");
    gServerName = PgHost() + QLatin1Char(':') + QString::number(PgPort());
    gLoginId = PgUser();
    gLoginPassword.clear();
    gConnectMode = QStringLiteral("0");
    gServerDbName = db;
}

} // namespace

QString TestApp::ThisTestProgram()
{
    // The folder comes from the real program file, while argument 0 keeps the link's name or, once
    // RunFolderTest() has shifted the arguments, the test's name. "tests_doors tst_doorpasswords"
    // thus yields the folder plus "/tst_doorpasswords".
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QFileInfo(QCoreApplication::arguments().value(0)).fileName();
}

bool TestApp::ServerAvailable() { return !PgHost().isEmpty() && PgPort() > 0; }

void TestApp::SetServerCollation(const QString &icuLocale) { g_serverCollation = icuLocale; }

void TestApp::AddEngineRows()
{
    QTest::addColumn<int>("engineRow");
    QTest::newRow("sqlite") << int(Engine::SQLite);
    QTest::newRow("postgres") << int(Engine::PostgreSQL);
}

TestApp::TestApp(Engine engine, const QString &language) : m_engine(engine), m_language(language)
{
    // As the program does at its start.
    KeepLocalZoneRead();
    m_ui = std::make_unique<Ui::ScopedScript>();
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // The run-time files, without the shipped databases (each test builds its own).
    CopyTree(QStringLiteral(VELMORA_SOURCE_APP_DIR), m_dir.path());
    ForgetLangFiles();
    CloseConnection();
    gAppPath = path();
    gLanguage = language;
    ClearLoginState();
    gListSql.clear();
    gSqlTemp.clear();
    // CopyTree() brings no empty folders, so these two are made here in case the copy lacks them.
    QDir(gAppPath).mkpath(QStringLiteral("Data"));
    QDir(gAppPath).mkpath(QStringLiteral("FormDataIn"));
    setIni(QStringLiteral("Language"), QStringLiteral("Lang"), language);

    if (engine == Engine::SQLite) {
        setIni(QStringLiteral("Database"), QStringLiteral("ConnectDatabase"), QStringLiteral("Access"));
        if (!CreateEmbeddedDatabase(EmbeddedDatabasePath(gAppPath, language), gAppPath, language, &m_error))
            return;
        gDbKind = QStringLiteral("Access");
    } else {
        if (!ServerAvailable()) {
            m_error = QStringLiteral("PostgreSQL test cluster not running");
            return;
        }
        if (!createServerDatabase())
            return;
        UseServer(m_serverDb);
        setIni(QStringLiteral("Database"), QStringLiteral("ConnectDatabase"), QStringLiteral("SQL"));
        setIni(QStringLiteral("Database"), QStringLiteral("ServerName"), gServerName);
        setIni(QStringLiteral("Database"), QStringLiteral("LogId"), PgUser());
        setIni(QStringLiteral("Database"), QStringLiteral("ConnectMode"), QStringLiteral("0"));
    }
    if (!OpenConnection()) {
        m_error = QStringLiteral("the shared connection did not open");
        return;
    }
    gConnected = true;
    LoadSettingsIntoState();
    // Set last, so that each early return above leaves ok() false.
    m_ok = true;
}

// Creates and drops nothing: folder and database stay the parent's. The language comes from the
// folder's own dbconnect.ini, and `error` must not be null, as a failed opening writes to it.
bool TestApp::Attach(const QString &appPath, Engine engine, const QString &serverDb, QString *error)
{
    ForgetLangFiles();
    CloseConnection();
    gAppPath = appPath.endsWith(QLatin1Char('/')) ? appPath : appPath + QLatin1Char('/');
    gLanguage = IniFile(gAppPath + QStringLiteral("dbconnect.ini")).read(QStringLiteral("Language"), QStringLiteral("Lang"),
                                                                        QStringLiteral("English"));
    ClearLoginState();
    if (engine == Engine::SQLite)
        gDbKind = QStringLiteral("Access");
    else
        UseServer(serverDb);
    if (!OpenConnection()) {
        *error = QStringLiteral("the shared connection did not open");
        return false;
    }
    gConnected = true;
    LoadSettingsIntoState();
    return true;
}

bool TestApp::createServerDatabase()
{
    static QAtomicInt counter;
    // Process id, counter and eight random hex digits keep databases of parallel programs and of
    // one program apart, as in velmora_t_4711_0_1a2b3c4d. The name is all lower case because
    // PostgreSQL folds unquoted names to it.
    m_serverDb = QStringLiteral("velmora_t_%1_%2_%3")
                     .arg(QCoreApplication::applicationPid())
                     .arg(counter.fetchAndAddRelaxed(1))
                     .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    QString create = QStringLiteral("CREATE DATABASE ") + m_serverDb;
    // PostgreSQL accepts a locale that differs from the template's only when it copies template0.
    if (!g_serverCollation.isEmpty())
        create += QStringLiteral(" TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE '%1' LOCALE 'C.UTF-8'").arg(g_serverCollation);
    if (!AdminExec(create, &m_error))
        return false;
    gServerDbName = m_serverDb;
    const QString name = QStringLiteral("schema-") + m_serverDb;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(PgHost());
        db.setPort(PgPort());
        db.setUserName(PgUser());
        db.setDatabaseName(m_serverDb);
        // A failed script has filled m_error itself; a failed opening is told apart below by
        // isOpen(), which must be asked before close().
        ok = db.open() && RunSchemaScript(db, DbEngine::PostgreSQL, path(), m_language, &m_error);
        if (!db.isOpen())
            m_error = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

void TestApp::dropServerDatabase()
{
    if (m_serverDb.isEmpty())
        return;
    QString ignored;
    // The name is set before CREATE DATABASE runs, so the database may not exist. FORCE ends
    // sessions still connected, which would otherwise block the drop.
    AdminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_serverDb), &ignored);
}

TestApp::~TestApp()
{
    // A request a silent controller still owes its answer to would take the next test's first
    // reply from a new simulator on the same address and port as that late answer.
    pubOpterDerviceMJ::AwaitOwedAnswers();
    // The server refuses to drop a database in use without FORCE, and an embedded file should be
    // closed before m_dir removes the folder.
    CloseConnection();
    dropServerDatabase();
    gServerDbName = QStringLiteral("mjdatabase");
    gDbKind.clear();
}

QString TestApp::path() const { return m_dir.path() + QLatin1Char('/'); }

void TestApp::setIni(const QString &section, const QString &key, const QString &value)
{
    IniFile::WriteValue(path() + QStringLiteral("dbconnect.ini"), section, key, value);
}

void TestApp::loginAs(const QString &user, const QString &rights)
{
    gUserId = user;
    gUserRights = rights;
}
