// A fresh program folder and database for one test: the run-time files copied from app/, a
// dbconnect.ini of its own, a new database built from the schema script (embedded, or on the
// test PostgreSQL cluster), the shared connection open and every dialog scripted.
#pragma once

#include "platform/Ui.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestApp {
public:
    enum class Engine { SQLite, PostgreSQL };

    // Builds the folder and database and opens the shared connection. Check ok() / error().
    explicit TestApp(Engine engine = Engine::SQLite, const QString &language = QStringLiteral("English"));
    ~TestApp();

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString path() const;         // program folder, ending with "/"
    QString file(const QString &relative) const { return path() + relative; }
    Ui::ScriptedBackend &ui() { return **m_ui; }
    Engine engine() const { return m_engine; }

    // Writes one value of dbconnect.ini.
    void setIni(const QString &section, const QString &key, const QString &value);

    // Logs in as an operator with the given rights (no window involved).
    void loginAs(const QString &user, const QString &rights);

    // Whether the PostgreSQL test cluster is available (VELMORA_TEST_PG_* set by the test command).
    // The program file that runs this test again as a child: the link named after the test
    // beside the folder's test program, so that the child starts in the same test's main.
    static QString ThisTestProgram();
    static bool ServerAvailable();
    // QTest data rows "sqlite" and "postgres" for tests that run on both engines; use with
    // TESTAPP_FOR_ENGINE in the test body.
    static void AddEngineRows();

    // The server database name of this test (empty for SQLite).
    QString serverDatabase() const { return m_serverDb; }

    // In a child process of a test: opens the database of the parent's TestApp folder `appPath`
    // (on `engine`, the server database `serverDb`) as the shared connection, with its settings.
    static bool Attach(const QString &appPath, Engine engine, const QString &serverDb, QString *error);

    // Server databases made from now on order text by this ICU locale ("en-US"), as a server set
    // up for its country does; empty (the default) for the cluster's own order.
    static void SetServerCollation(const QString &icuLocale);

private:
    bool createServerDatabase();
    void dropServerDatabase();

    Engine m_engine;
    QString m_language;
    QTemporaryDir m_dir;
    std::unique_ptr<Ui::ScopedScript> m_ui;
    QString m_serverDb;
    bool m_ok = false;
    QString m_error;
};

// In a test with AddEngineRows() as its data: makes `app` on the row's engine, or skips.
#define TESTAPP_FOR_ENGINE(app)                                                                    \
    QFETCH(int, engineRow);                                                                        \
    if (engineRow == int(TestApp::Engine::PostgreSQL) && !TestApp::ServerAvailable())             \
        QSKIP("PostgreSQL test cluster not running");                                              \
    TestApp app{TestApp::Engine(engineRow)};                                                       \
    QVERIFY2(app.ok(), qPrintable(app.error()))
