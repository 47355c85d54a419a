// The choice of database, the server connection with its test, creation and initialisation, the
// backup folder, and the main window's backup, restore, compaction and exit on both engines:
// driven by control name on real files and databases.
#include "Controls.h"
#include "ServerAdmin.h"
#include "TestApp.h"

#include "core/Database.h"
#include "core/DatabaseFiles.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "maintenance/MaintenanceWindows.h"
#include "maintenance/frmAutoBackUpPath.h"
#include "maintenance/frmConnect.h"
#include "maintenance/frmDBSele.h"
#include "platform/IniFile.h"
#include "shell/ShellHooks.h"
#include "shell/ShellWindows.h"
#include "shell/frmMDI.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

namespace {

QString TestServer()
{
    return qEnvironmentVariable("VELMORA_TEST_PG_HOST") + QLatin1Char(':') + qEnvironmentVariable("VELMORA_TEST_PG_PORT");
}

QString TestLogin() { return qEnvironmentVariable("VELMORA_TEST_PG_USER", QStringLiteral("postgres")); }

// A file that is missing or cannot be opened reads as an empty array. The tests take the bytes
// before and after an action and compare them, so even a rewrite that changes only the layout of
// the file counts as a change.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a statement on a database of the test cluster.
QVariant OnServer(const QString &database, const QString &sql)
{
    // Connection names are global to the process in Qt, and adding a name a second time replaces
    // the first connection. A fresh name for each call keeps this check apart from the connection
    // the program under test has open.
    const QString name = QStringLiteral("check-") + QUuid::createUuid().toString(QUuid::Id128);
    // Holds the first column of the first row. It stays invalid when the connection or the
    // statement fails, or when the statement returns no row, as with the drop in
    // creationOverTheTypedLogin; toInt() then gives 0.
    QVariant value;
    {
        // The inner block ends the lives of the query and the database handle before
        // removeDatabase runs. Qt warns that the connection is still in use if a handle or query
        // outlives that call.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        OpenServerConnection(db, TestServer(), database, true, TestLogin(), QString());
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            value = q.value(0);
    }
    QSqlDatabase::removeDatabase(name);
    return value;
}

// Asks from the "postgres" database, so the database in question need not exist or accept
// connections. The name goes into the SQL as it is and must hold no quote. A query that fails
// counts as "not there".
bool ServerHas(const QString &database)
{
    return OnServer(QStringLiteral("postgres"), QStringLiteral("select count(*) from pg_database where datname='%1'").arg(database)).toInt() == 1;
}

// Counts over the program's own open connection, not over a new one as OnServer does. It therefore
// needs that connection open and shows what the program itself sees after a restore or a
// compaction.
int LogRows() { return ExecuteSql(QStringLiteral("select count(*) from Log")).Value(0).toInt(); }

// Types into the boxes as a user would, without pressing anything. The login is set even when the
// system login is chosen, because setText works on a disabled box. The password is the same in
// each call, so the tests can look for it later in the messages and in the settings file.
void FillConnection(frmConnect &w, const QString &server, const QString &login, bool databaseLogin)
{
    Control<QLineEdit>(&w, "txtServer")->setText(server);
    Control<QRadioButton>(&w, databaseLogin ? "rdSQL" : "rdWindow")->setChecked(true);
    Control<QLineEdit>(&w, "txtUser")->setText(login);
    Control<QLineEdit>(&w, "txtPassword")->setText(QStringLiteral("s3cret-pw"));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and fills the rows of a test from
// the slot of the same name ending in _data. Each test makes its own TestApp, so no test builds on
// the files or the database of the one before.
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterShellWindows();
        RegisterMaintenanceWindows();
    }
    // Runs after each test and each data row, also when a check has failed and returned early. By
    // then the locals of the test are gone, so a startup hook that captured them by reference must
    // not stay. Deleting the main window here is harmless when a test has already done away with
    // it, as Instance() is then null.
    void cleanup()
    {
        ShellHooks().startup = nullptr;
        delete frmMDI::Instance();
    }

    void chooserEmbeddedStoresOnlyTheKind();
    void chooserServerHandsOverToConnection();
    void startupRoadRunsAgainAfterTheChooser();
    void unrepairedRestoreKeepsTheServerChosen();
    void connectModeSelectsTheLogin_data();
    void connectModeSelectsTheLogin();
    void okWithoutServerStoresNothing();
    void testReportsWithoutStoring();
    void failedOkStoresNothing();
    void okStoresPrivatelyAndRestarts();
    void initialisationAsksAndReplaces();
    void failedInitialisationKeepsTheDatabase();
    void creationOverTheTypedLogin();

    void backupAndRestoreThroughTheMenu_data() { TestApp::AddEngineRows(); }
    void backupAndRestoreThroughTheMenu();
    void compactionMessages_data() { TestApp::AddEngineRows(); }
    void compactionMessages();
    void restoreOntoAnEmptiedFileSaysOnlyRestored();
    void serverExitTouchesNoFile();

    void backupFolder();
};

void TestConnection::chooserEmbeddedStoresOnlyTheKind()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // The settings name the server kind, yet the chooser is expected to offer the embedded one
    // (index 0). The server name and login are there to show that confirming changes the kind
    // alone.
    app.setIni("Database", "ConnectDatabase", "SQL");
    app.setIni("Database", "ServerName", "db.example:5432");
    app.setIni("Database", "LogId", "clerk");
    // Starts at a value no filled box reports, so the check on 0 also fails if the handler never
    // ran.
    int offered = -1;
    QString serverItem;
    // A handler takes the place of the user while the dialog is modal: it reads the boxes, presses
    // a button and hands back the dialog's result. The index has to be read before the press,
    // which ends the dialog.
    app.ui().modalHandlers = {[&](QDialog *d) -> int {
        offered = Control<QComboBox>(d, "cmbDBSele")->currentIndex();
        serverItem = Control<QComboBox>(d, "cmbDBSele")->itemText(1);
        Press(d, "cmdConfirm");
        return d->result();
    }};
    QVERIFY(ShowDatabaseChooser());
    QCOMPARE(offered, 0);
    QCOMPARE(serverItem, LangText("mdlMain", "SQL"));
    QCOMPARE(app.ui().modalNames, std::vector<QString>{"frmDBSele"});
    const IniFile ini(app.file("dbconnect.ini"));
    QCOMPARE(ini.read("Database", "ConnectDatabase"), QStringLiteral("Access"));
    QCOMPARE(ini.read("Database", "ServerName"), QStringLiteral("db.example:5432"));
    QCOMPARE(ini.read("Database", "LogId"), QStringLiteral("clerk"));
}

void TestConnection::chooserServerHandsOverToConnection()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QByteArray before = FileBytes(app.file("dbconnect.ini"));
    // The handlers serve the dialogs in the order they open: the first picks the server kind in
    // the chooser, the second cancels the connection window that follows. That cancel makes the
    // whole choice fail, and the kind picked in the first dialog must not reach the file.
    app.ui().modalHandlers = {[](QDialog *d) -> int {
                                  Control<QComboBox>(d, "cmbDBSele")->setCurrentIndex(1);
                                  Press(d, "cmdConfirm");
                                  return d->result();
                              },
                              [](QDialog *d) -> int {
                                  Press(d, "cmdCancel");
                                  return d->result();
                              }};
    QVERIFY(!ShowDatabaseChooser());
    QCOMPARE(app.ui().modalNames, (std::vector<QString>{"frmDBSele", "frmConnect"}));
    QCOMPARE(FileBytes(app.file("dbconnect.ini")), before);
}

void TestConnection::startupRoadRunsAgainAfterTheChooser()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // The startup has to make its own connection from the settings written next, so the one the
    // test app opened is closed first.
    CloseConnection();
    app.setIni("Database", "ConnectDatabase", "SQL");
    // Port 1 stands for a server that does not answer. The first start fails there and brings up
    // the chooser, whose offered embedded kind is confirmed.
    app.setIni("Database", "ServerName", "127.0.0.1:1");
    int logins = 0;
    Hooks().showLogin = [&] { ++logins; };
    app.ui().modalHandlers = {[](QDialog *d) -> int {
        Press(d, "cmdConfirm");
        return d->result();
    }};
    QCOMPARE(RunStartup(app.path()), StartupResult::RunAgain);
    QCOMPARE(logins, 0); // nothing ran inside the chooser
    // The second call reads the kind the chooser stored, connects to the embedded database and
    // reaches the login. The caller has to make this second call itself; RunAgain is only the
    // request for it.
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QCOMPARE(logins, 1);
    Hooks().showLogin = nullptr;
}

// A restore of the server database cut short in its fill left it closed, with the staging database
// beside it, and this workstation's login may not put that right: the start says what to run, and
// the chooser that follows offers the server kind first, so that its OK keeps the workstation on
// the site's data. Run as said, the statements bring the site back, whole.
void TestConnection::unrepairedRestoreKeepsTheServerChosen()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ExecuteSql(QStringLiteral("insert into Log(LogText) values('ours')"));
    const QString live = app.serverDatabase(), staging = live + QStringLiteral("_restore");
    // Roles belong to the whole cluster, not to one database, so the name carries 12 random digits
    // to keep it from meeting a role of another run.
    const QString clerk = QStringLiteral("velmora_clerk_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    ServerAdmin admin;
    QVERIFY2(admin.open(), qPrintable(admin.error()));
    // Declared after admin, so it runs before admin is destroyed and still has a connection to
    // drop the role over. It also runs when a check fails half way.
    const auto dropClerk = qScopeGuard([&] { admin.Run(QStringLiteral("DROP ROLE IF EXISTS ") + clerk); });
    // The mark a restore leaves on the databases it made or shut out, in the comment.
    const QString mark = QStringLiteral("'Velmora restore %1'").arg(QUuid::createUuid().toString(QUuid::Id128));
    // Builds the state a cut restore leaves: a staging database beside the live one, both with the
    // same mark, and the live one closed to new connections. The role gets LOGIN and nothing more;
    // it owns neither database, so PostgreSQL refuses it the ALTER and DROP that would repair
    // them.
    QVERIFY2(admin.Run(QStringLiteral("CREATE ROLE %1 LOGIN").arg(clerk)) && admin.Run(QStringLiteral("CREATE DATABASE ") + staging)
                 && admin.Run(QStringLiteral("COMMENT ON DATABASE %1 IS %2").arg(staging, mark))
                 && admin.Run(QStringLiteral("COMMENT ON DATABASE %1 IS %2").arg(live, mark)) && admin.AllowConnections(live, false),
             qPrintable(admin.error()));
    // Closing a database to connections does not end the sessions it already has. The program's
    // own session must go, so that the start has to connect anew and is turned away.
    CloseConnection();
    app.setIni("Database", "LogId", clerk);

    int offered = -1;
    app.ui().modalHandlers = {[&](QDialog *d) -> int {
                                  offered = Control<QComboBox>(d, "cmbDBSele")->currentIndex();
                                  Press(d, "cmdConfirm");
                                  return d->result();
                              },
                              [](QDialog *d) -> int {
                                  Press(d, "cmdCancel");
                                  return d->result();
                              }};
    // Read after the login was changed to the clerk, so the later comparison covers only what the
    // start and the two dialogs do.
    const QByteArray before = FileBytes(app.file("dbconnect.ini"));
    QCOMPARE(RunStartup(app.path()), StartupResult::ConnectionFailed);
    QVERIFY(ServerRestoreLeftUnrepaired());
    QCOMPARE(offered, 1);
    QCOMPARE(app.ui().modalNames, (std::vector<QString>{"frmDBSele", "frmConnect"}));
    QCOMPARE(FileBytes(app.file("dbconnect.ini")), before);
    QVERIFY(!app.ui().shown.empty());
    // The first box shown is the one from the start itself; anything the dialogs say would come
    // after it.
    const QString said = app.ui().shown.front().text;
    const QString head = LangText("mdlMain", "RestoreCutUnrepaired");
    // Compares the message up to its second placeholder, with the live name in the first. From a
    // text "A %1 B %2 C" the part "A %1 B " is kept and becomes "A live B ". What follows depends
    // on the statements, which are checked separately.
    QVERIFY2(said.startsWith(head.left(head.indexOf(QLatin1String("%2"))).arg(live)), qPrintable(said));
    // The statements follow the first blank line and are parted by a semicolon and a line break.
    // The last has no line break after it and so keeps its semicolon, which is why only the third
    // expected entry ends in one.
    const QStringList toRun = said.section(QStringLiteral("\n\n"), 1).split(QStringLiteral(";\n"));
    QCOMPARE(toRun, (QStringList{QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS true").arg(live),
                                 QStringLiteral("COMMENT ON DATABASE %1 IS NULL").arg(live),
                                 QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE);").arg(staging)}));

    // Each statement is a copy because chop changes it. The last loses its semicolon, the others
    // lose nothing (chop(0)). They run over the administrator's connection, since the clerk's role
    // may not run them.
    for (QString statement : toRun) {
        statement.chop(statement.endsWith(QLatin1Char(';')) ? 1 : 0);
        QVERIFY2(admin.Run(statement), qPrintable(admin.error()));
    }
    // Back to the login that may open the database. The messages are cleared too, so that the
    // empty list checked below speaks for the second start alone.
    app.setIni("Database", "LogId", TestLogin());
    app.ui().clear();
    int logins = 0;
    Hooks().showLogin = [&] { ++logins; };
    // The hook holds a reference to the local counter, so it has to be taken off on every way out
    // of the test, a failed check included.
    const auto endLogins = qScopeGuard([] { Hooks().showLogin = nullptr; });
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QCOMPARE(logins, 1);
    QVERIFY(app.ui().shown.empty());
    QVERIFY(!ServerRestoreLeftUnrepaired());
    QCOMPARE(ExecuteSql(QStringLiteral("select LogText from Log where LogText='ours'")).Text(0), QStringLiteral("ours"));
    QVERIFY(!ServerHas(staging));
}

void TestConnection::connectModeSelectsTheLogin_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("databaseLogin");
    // Of the three modes only "0" means the database login. An empty mode, as when nothing has
    // been stored, has to fall to the system login and not be read as the number 0.
    QTest::newRow("0: database login") << "0" << true;
    QTest::newRow("1: system login") << "1" << false;
    QTest::newRow("empty: system login") << "" << false;
}

void TestConnection::connectModeSelectsTheLogin()
{
    QFETCH(QString, mode);
    QFETCH(bool, databaseLogin);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // The window takes its values from these globals while it is constructed, and is never shown
    // here. They must be set before w is declared.
    gServerName = QStringLiteral("srv");
    gLoginId = QStringLiteral("clerk");
    gLoginPassword = QStringLiteral("pw");
    gConnectMode = mode;
    frmConnect w;
    QCOMPARE(Control<QRadioButton>(&w, "rdSQL")->isChecked(), databaseLogin);
    QCOMPARE(Control<QRadioButton>(&w, "rdWindow")->isChecked(), !databaseLogin);
    QCOMPARE(Control<QLineEdit>(&w, "txtUser")->isEnabled(), databaseLogin);
    QCOMPARE(Control<QLineEdit>(&w, "txtPassword")->isEnabled(), databaseLogin);
    QCOMPARE(Control<QLineEdit>(&w, "txtPassword")->echoMode(), QLineEdit::Password);
    QCOMPARE(Control<QLineEdit>(&w, "txtUser")->text(), QStringLiteral("clerk"));
    // The boxes keep their text when the mode changes.
    Control<QRadioButton>(&w, databaseLogin ? "rdWindow" : "rdSQL")->setChecked(true);
    QCOMPARE(Control<QLineEdit>(&w, "txtUser")->isEnabled(), !databaseLogin);
    QCOMPARE(Control<QLineEdit>(&w, "txtPassword")->text(), QStringLiteral("pw"));
}

void TestConnection::okWithoutServerStoresNothing()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QByteArray before = FileBytes(app.file("dbconnect.ini"));
    frmConnect w;
    // Three blanks count as no server at all. A name with blanks around it is another matter:
    // okStoresPrivatelyAndRestarts expects it to be stored as typed.
    FillConnection(w, QStringLiteral("   "), QStringLiteral("clerk"), true);
    Press(&w, "cmdOK");
    QCOMPARE(app.ui().lastText(), LangText("frmConnect", "ErrTip1"));
    QCOMPARE(app.ui().shown.back().title, LangText("Public", "Error"));
    QCOMPARE(FileBytes(app.file("dbconnect.ini")), before);
    QVERIFY(!w.Stored());
}

void TestConnection::testReportsWithoutStoring()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QByteArray before = FileBytes(app.file("dbconnect.ini"));
    frmConnect w;
    FillConnection(w, TestServer(), TestLogin(), true);
    Press(&w, "cmdTest");
    QCOMPARE(app.ui().lastText(), LangText("frmConnect", "ConOK"));
    QCOMPARE(app.ui().shown.back().title, LangText("Public", "Success"));
    // Only the login changes between the two presses, so the second result can come from nothing
    // but the role that does not exist. The test button must leave the program's own connection
    // alone, which the last two checks confirm.
    Control<QLineEdit>(&w, "txtUser")->setText(QStringLiteral("velmora_no_such_role"));
    Press(&w, "cmdTest");
    QCOMPARE(app.ui().lastText(), LangText("frmConnect", "ConnErr"));
    QCOMPARE(app.ui().shown.back().icon, Ui::Icon::Exclamation);
    QCOMPARE(FileBytes(app.file("dbconnect.ini")), before);
    QCOMPARE(gDbKind, QStringLiteral("Access"));
    QVERIFY(gConnected);
}

void TestConnection::failedOkStoresNothing()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QByteArray before = FileBytes(app.file("dbconnect.ini"));
    const QString serverBefore = gServerName;
    int startups = 0;
    ShellHooks().startup = [&] { ++startups; };
    frmConnect w;
    FillConnection(w, QStringLiteral("127.0.0.1:1"), QStringLiteral("clerk"), true);
    // With initialisation ticked as well, the failure to connect must come first: the last message
    // is the connection error, not the question about replacing the database.
    Control<QCheckBox>(&w, "chkDataBase")->setChecked(true);
    Press(&w, "cmdOK");
    // A restart would be queued, not called directly, so the event loop has to run once before a
    // count of 0 means anything.
    QCoreApplication::processEvents();
    QCOMPARE(app.ui().lastText(), LangText("frmConnect", "ConnErr"));
    QCOMPARE(FileBytes(app.file("dbconnect.ini")), before);
    QCOMPARE(gDbKind, QStringLiteral("Access"));
    QCOMPARE(gServerName, serverBefore);
    QCOMPARE(startups, 0);
    QVERIFY(!w.Stored());
    // The password is in no message.
    for (const Ui::Message &m : app.ui().shown)
        QVERIFY(!m.text.contains(QStringLiteral("s3cret-pw")));
}

void TestConnection::okStoresPrivatelyAndRestarts()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    int startups = 0;
    ShellHooks().startup = [&] { ++startups; };
    frmConnect w;
    const QString server = QStringLiteral("  ") + TestServer() + QStringLiteral(" ");
    FillConnection(w, server, TestLogin(), true);
    Press(&w, "cmdOK");
    QVERIFY(w.Stored());
    QCOMPARE(startups, 0); // the restart waits until the handler has returned
    QCoreApplication::processEvents();
    QCOMPARE(startups, 1);
    const IniFile ini(app.file("dbconnect.ini"));
    QCOMPARE(ini.read("Database", "ConnectDatabase"), QStringLiteral("SQL"));
    QCOMPARE(IniFile::ReadValue(app.file("dbconnect.ini"), "Database", "LogId"), TestLogin());
    QCOMPARE(ini.read("Database", "LogPassword"), QStringLiteral("s3cret-pw"));
    QCOMPARE(ini.read("Database", "ConnectMode"), QStringLiteral("0"));
    // The server is kept as typed, blanks and all (the reader trims values, so look at the line).
    QVERIFY(FileBytes(app.file("dbconnect.ini")).contains(("ServerName=" + server).toUtf8()));
    // Only its owner may read the file that holds the password.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(app.file("dbconnect.ini")) & others, QFile::Permissions());
    QCOMPARE(gDbKind, QStringLiteral("SQL"));
    QCOMPARE(gServerName, server);
}

void TestConnection::initialisationAsksAndReplaces()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app(TestApp::Engine::PostgreSQL);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // One row marks the old database: it is still counted after Cancel, and it is gone once the
    // schema has made a new one.
    ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values('kept',?)"), {QDateTime::currentDateTime()});
    QCOMPARE(LogRows(), 1);
    const QByteArray before = FileBytes(app.file("dbconnect.ini"));
    frmConnect w;
    FillConnection(w, TestServer(), TestLogin(), true);
    Control<QCheckBox>(&w, "chkDataBase")->setChecked(true);
    // Cancel at the question: the database and the settings stay as they were.
    app.ui().answers = {Ui::Answer::Cancel};
    Press(&w, "cmdOK");
    QCOMPARE(app.ui().lastText(), LangText("frmConnect", "InitAsk"));
    QVERIFY(!w.Stored());
    QCOMPARE(FileBytes(app.file("dbconnect.ini")), before);
    QCOMPARE(LogRows(), 1);
    // OK: a new database from the schema replaces it, then the settings are stored.
    Press(&w, "cmdOK");
    QVERIFY(w.Stored());
    QCOMPARE(app.ui().shown.back().text, LangText("frmConnect", "InitOK"));
    // Counted over a new connection, because the database the program was connected to has been
    // replaced. The single admin user shows that the schema was run with its starting data, and
    // the two names checked below are the side databases the exchange must not leave behind.
    QCOMPARE(OnServer(app.serverDatabase(), "select count(*) from Log").toInt(), 0);
    QCOMPARE(OnServer(app.serverDatabase(), "select count(*) from Users where cUserName='admin'").toInt(), 1);
    QVERIFY(!ServerHas(app.serverDatabase() + "_previous"));
    QVERIFY(!ServerHas(app.serverDatabase() + "_restore"));
}

void TestConnection::failedInitialisationKeepsTheDatabase()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app(TestApp::Engine::PostgreSQL);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values('kept',?)"), {QDateTime::currentDateTime()});
    // A schema that breaks half way.
    QFile schema(app.file("Database/schema.sql"));
    // Appending puts the broken statement behind the valid ones in this app's copy of the schema,
    // so the failure comes from the fill and not from connecting or creating.
    QVERIFY(schema.open(QIODevice::Append));
    schema.write("\ncreate table Broken(;\n");
    schema.close();
    const QByteArray before = FileBytes(app.file("dbconnect.ini"));
    frmConnect w;
    FillConnection(w, TestServer(), TestLogin(), true);
    Control<QCheckBox>(&w, "chkDataBase")->setChecked(true);
    Press(&w, "cmdOK");
    QVERIFY(!w.Stored());
    QVERIFY(app.ui().lastText().startsWith(LangText("frmConnect", "InitErr")));
    QCOMPARE(app.ui().shown.back().title, LangText("Public", "Error"));
    QCOMPARE(FileBytes(app.file("dbconnect.ini")), before);
    // OnServer connects anew, so a count of 1 shows both that the old row is still there and that
    // the database accepts connections again.
    QCOMPARE(OnServer(app.serverDatabase(), "select count(*) from Log").toInt(), 1);
    QVERIFY(!ServerHas(app.serverDatabase() + "_restore"));
}

void TestConnection::creationOverTheTypedLogin()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QString name = QStringLiteral("velmora_create_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    // The creation takes the database name from this global; the window has no box for it in this
    // test. The random part keeps the name free, so that the first press creates it and the second
    // finds it there.
    gServerDbName = name;
    const QByteArray before = FileBytes(app.file("dbconnect.ini"));
    int startups = 0;
    ShellHooks().startup = [&] { ++startups; };
    frmConnect w;
    // The system-login mode plays no part: the typed login creates it.
    FillConnection(w, TestServer(), TestLogin(), false);
    Press(&w, "cmdSQL2005DBCreate");
    QCOMPARE(app.ui().lastText(), LangText("frmConnect", "CreateOK"));
    QVERIFY(ServerHas(name));
    // A row in Version shows that the schema was run in the new database and that it was not
    // merely created empty.
    QCOMPARE(OnServer(name, "select VersionNo from Version where id=1").toString(), QStringLiteral("V4.1"));
    Press(&w, "cmdSQL2005DBCreate");
    QCOMPARE(app.ui().lastText(), LangText("frmConnect", "DBExists"));
    QCoreApplication::processEvents();
    QCOMPARE(startups, 0);
    QCOMPARE(FileBytes(app.file("dbconnect.ini")), before);
    // Sent from the "postgres" database because PostgreSQL does not drop the database a session is
    // connected to. "with (force)" ends the sessions that may still be open there.
    OnServer(QStringLiteral("postgres"), QStringLiteral("drop database if exists %1 with (force)").arg(name));
    // A name that is no plain identifier is refused before it reaches a statement.
    gServerDbName = QStringLiteral("x\"; drop database postgres; --");
    Control<QLineEdit>(&w, "txtServer")->setText(TestServer());
    Press(&w, "cmdSQL2005DBCreate");
    QVERIFY(app.ui().lastText().startsWith(LangText("frmConnect", "CreateErr")));
}

void TestConnection::backupAndRestoreThroughTheMenu()
{
    TESTAPP_FOR_ENGINE(app);
    const bool server = app.engine() == TestApp::Engine::PostgreSQL;
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    int startups = 0;
    // Stands in for the restart after a server restore. It opens the connection again, which the
    // row count at the end of the test needs.
    ShellHooks().startup = [&] {
        ++startups;
        OpenConnection();
    };
    // On the heap, because the window can go in two ways: the server restore removes it before the
    // restart, and otherwise cleanup() deletes it through Instance().
    auto *w = new frmMDI;
    w->show();
    const QString file = app.file(server ? "backup one.bak" : "backup one.db");

    // A cancelled dialog does nothing and says nothing.
    app.ui().clear();
    w->MenuItem("mnuBackUp")->trigger();
    QVERIFY(app.ui().shown.empty());
    QCOMPARE(app.ui().fileRequests.back().defaultSuffix, QString(server ? "bak" : "db"));
    // Each file box bears the name of the menu item that opened it.
    QCOMPARE(app.ui().fileRequests.back().title, LangText("frmMDI", "DBBakup"));
    // The restore asks its question before the file box, so it needs an answer to get that far. No
    // file is set, which counts as a cancelled file box.
    app.ui().answers = {Ui::Answer::Ok};
    w->MenuItem("mnuRestData")->trigger();
    QCOMPARE(app.ui().fileRequests.back().title, LangText("frmMDI", "DBRestore"));
    QVERIFY(!app.ui().fileRequests.back().save);

    // A failed backup or restore shows one box besides the restore's question: the menu's message,
    // carrying the reason.
    const struct {
        // The backup fails on a folder that does not exist, the restore on a file that does exist
        // but is no backup.
        const char *item, *file, *message;
    } failures[] = {{"mnuBackUp", server ? "no/such/folder/x.bak" : "no/such/folder/x.db", "BakUpErr"},
                    {"mnuRestData", "dbconnect.ini", "RestoreErr"}};
    for (const auto &f : failures) {
        app.ui().clear();
        app.ui().answers = {Ui::Answer::Ok};
        app.ui().files = {app.file(QLatin1String(f.file))};
        w->MenuItem(f.item)->trigger();
        QStringList boxes;
        for (const Ui::Message &m : app.ui().shown)
            if (m.icon != Ui::Icon::Question)
                boxes << m.text;
        // The reason follows the menu's message after a blank line. Asking for a text longer than
        // this head makes sure that the reason is not empty.
        const QString head = LangText("frmMDI", f.message) + QStringLiteral("\n\n");
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith(head) && boxes[0].size() > head.size(), qPrintable(boxes[0]));
    }

    app.ui().files = {QStringLiteral(" ") + file + QStringLiteral(" ")}; // used trimmed
    w->MenuItem("mnuBackUp")->trigger();
    QCOMPARE(app.ui().lastText(), LangText("frmMDI", "BakUpOK"));
    QVERIFY(QFile::exists(file));
    // Taken after the backup and compared again after the restore. The backup's own log row must
    // therefore be in the copy already; one written between the copy and this count would make the
    // two differ.
    const int rows = LogRows();
    ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values('after the backup',?)"), {QDateTime::currentDateTime()});

    app.ui().clear();
    app.ui().answers = {Ui::Answer::Ok};
    w->MenuItem("mnuRestData")->trigger(); // cancelled file dialog
    QCOMPARE(app.ui().shown.size(), size_t(1));
    // One row is the insert above, the other is logged by the menu item, though its file box was
    // cancelled. With 5 rows at the backup there are 7 here, and the restore must bring back 5.
    QCOMPARE(LogRows(), rows + 2);

    app.ui().clear();
    // The answers line up with the boxes of the server restore: the question, the report at index
    // 1 and the question about the restart. The embedded restore does not restart, so its window
    // stays and the startup count is 0.
    app.ui().answers = {Ui::Answer::Ok, Ui::Answer::Ok, Ui::Answer::Yes};
    app.ui().files = {file};
    w->MenuItem("mnuRestData")->trigger();
    QCOMPARE(app.ui().shown[1].text, LangText("frmMDI", "RestoreOk"));
    if (server) {
        // The server restore goes back to the login through the question that says so.
        QCOMPARE(app.ui().lastText(), LangText("frmMDI", "RestartAsk"));
        QCOMPARE(startups, 1);
        QVERIFY(!frmMDI::Instance());
    } else {
        QCOMPARE(startups, 0);
        QCOMPARE(frmMDI::Instance(), w);
    }
    QCOMPARE(LogRows(), rows);
}

void TestConnection::compactionMessages()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    auto *w = new frmMDI;
    w->show();
    app.ui().clear();
    w->MenuItem("mnuCompressData")->trigger();
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), LangText("frmMDI", "CompressOk"));
    QVERIFY(gConnected);
    // The count goes over the program's connection, so it shows that the connection is usable
    // again after the compaction and that the rows were kept.
    QCOMPARE(LogRows() > 0, true);
    if (app.engine() == TestApp::Engine::PostgreSQL)
        return;
    // A file that does not read whole is not compacted, and the box says why; the file stays as it is.
    const QString file = CurrentAccessDatabaseFile();
    CloseConnection();
    {
        QFile f(file);
        // Overwrites bytes 8192 to 16383 and leaves the first 8192 as they were, so the file can
        // still be opened below and the fault shows only when it is read whole. The connection is
        // closed beforehand so that it does not write over the damage.
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(2 * 4096));
        f.write(QByteArray(8192, 'X'));
    }
    QVERIFY(OpenConnection());
    // Taken after the damage and the reopening, so the comparison at the end covers the refused
    // compaction alone.
    const QByteArray before = FileBytes(file);
    app.ui().clear();
    w->MenuItem("mnuCompressData")->trigger();
    // (The menu's log line fails on such a file first, and says so.)
    const QString text = app.ui().lastText();
    QVERIFY2(text.startsWith(LangText("frmMDI", "CompressErr") + QStringLiteral("\n\n")) && text.endsWith(file), qPrintable(text));
    CloseConnection();
    QVERIFY(FileBytes(file) == before);
}

// The live file emptied under the running program (no table left, the log's neither): the restore
// that mends it asks its question and says it restored, and no database error comes before.
void TestConnection::restoreOntoAnEmptiedFileSaysOnlyRestored()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    auto *w = new frmMDI;
    w->show();
    const QString backup = app.file("backup.db");
    // The backup function reports success as the text "0", not as a bool.
    QCOMPARE(BackupAccessDatabase(backup), QStringLiteral("0"));
    const int rows = LogRows();
    CloseConnection();
    QFile live(CurrentAccessDatabaseFile());
    // Opening with Truncate cuts the file to zero bytes. The file itself stays, and the program
    // must still be able to open it, now without a single table.
    QVERIFY(live.open(QIODevice::WriteOnly | QIODevice::Truncate));
    live.close();
    QVERIFY(OpenConnection());

    app.ui().clear();
    app.ui().answers = {Ui::Answer::Ok};
    app.ui().files = {backup};
    w->MenuItem("mnuRestData")->trigger();
    QStringList said;
    for (const Ui::Message &m : app.ui().shown)
        said << m.text;
    // The whole list is compared, so one more box, such as an error from logging to the missing
    // table, fails the test.
    QCOMPARE(said, (QStringList{LangText("frmMDI", "RestoreAsk"), LangText("frmMDI", "RestoreOk")}));
    QCOMPARE(LogRows(), rows);
    delete w;
}

void TestConnection::serverExitTouchesNoFile()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app(TestApp::Engine::PostgreSQL);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // Automatic backup is switched on, so that an exit on the server engine that took the file
    // road would leave something to find.
    app.setIni("Database", "AutoBak", "1");
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    // Listed after the settings and the login, so that what those write is already in it. The list
    // holds the names of the top folder only, without what lies inside subfolders.
    const QStringList before = QDir(app.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    auto *w = new frmMDI;
    w->show();
    app.ui().answers = {Ui::Answer::Yes};
    QVERIFY(w->close());
    QCOMPARE(QDir(app.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(!QFile::exists(app.file("bak.db")));
    QVERIFY(!QDir(app.file("DBBakUp")).exists());
    delete w;
}

void TestConnection::backupFolder()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    QVERIFY(QDir(app.path()).mkpath("Backups"));
    {
        // Nothing stored: the open button finds no folder.
        frmAutoBackUpPath w;
        QVERIFY(Control<QLineEdit>(&w, "txtOldPath")->text().isEmpty());
        Press(&w, "CmdBrowse");
        QCOMPARE(app.ui().lastText(), LangText("frmAutoBackUpPath", "PathNotFound"));
        QVERIFY(app.ui().openedFolders.empty());
        // A cancelled folder dialog empties the new box; Apply then asks for a folder.
        Control<QLineEdit>(&w, "txtNewPath")->setText("x");
        Press(&w, "cmdReBrowse");
        QVERIFY(Control<QLineEdit>(&w, "txtNewPath")->text().isEmpty());
        Press(&w, "cmdConfirm");
        QCOMPARE(app.ui().lastText(), LangText("frmAutoBackUpPath", "SelectPath"));
        // A chosen folder is stored after the question.
        app.ui().folders = {app.file("Backups")};
        Press(&w, "cmdReBrowse");
        app.ui().answers = {Ui::Answer::Cancel};
        Press(&w, "cmdConfirm");
        QVERIFY(ReadSetting("AutoBakUpPath", "Path").isEmpty());
        // The cancelled question left the chosen folder in the new box, so a second press is
        // enough. With no answer set it is accepted, the path is stored, and the box for the old
        // path follows at once.
        Press(&w, "cmdConfirm");
        QCOMPARE(app.ui().lastText(), LangText("frmAutoBackUpPath", "UpdatePathOk"));
        QCOMPARE(ReadSetting("AutoBakUpPath", "Path"), app.file("Backups"));
        QCOMPARE(Control<QLineEdit>(&w, "txtOldPath")->text(), app.file("Backups"));
    }
    // A second window, made after the first is gone, has to find the folder through the stored
    // setting.
    frmAutoBackUpPath w;
    Press(&w, "CmdBrowse");
    QCOMPARE(app.ui().openedFolders, std::vector<QString>{app.file("Backups")});
    // The same folder again: nothing is asked.
    app.ui().clear();
    // The blanks at the end are dropped before the comparison with the stored path; otherwise this
    // would pass for a new folder and bring up the question.
    Control<QLineEdit>(&w, "txtNewPath")->setText(app.file("Backups") + "  ");
    Press(&w, "cmdConfirm");
    QVERIFY(app.ui().shown.empty());
    // Differing in letter case only: a different folder.
    Control<QLineEdit>(&w, "txtNewPath")->setText(app.file("BACKUPS"));
    Press(&w, "cmdConfirm");
    QCOMPARE(app.ui().shown.front().text, LangText("frmAutoBackUpPath", "UpdatePath"));
    QCOMPARE(ReadSetting("AutoBakUpPath", "Path"), app.file("BACKUPS"));
}

// Makes the main function with a QApplication, which the widgets need. The class with Q_OBJECT is
// defined in this source file and not in a header, so the generated moc code has to be included
// after it.
QTEST_MAIN(TestConnection)
#include "tst_connection.moc"
