// A restore of the server database cut short at each of its steps (the restoring program killed
// there, or its network cut), and one still running on another workstation: the next start of this
// workstation and of another one reaches the login on the site's data, whole.
#include "TestApp.h"

#include "Controls.h"
#include "CutNetwork.h"
#include "ServerAdmin.h"
#include "SqlChecks.h"
#include "core/Database.h"
#include "core/DatabaseFiles.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Startup.h"
#include "maintenance/frmDBSele.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <iterator>
#include <utility>
#include <sys/types.h>

// The test's own names stand in a namespace of their own: the folder's tests are compiled together.
namespace restorecut {

// The steps a restore can be stopped at, by the names the child takes them by. "pg_restore" stops
// none: the tool itself is held then (a stand-in on the path that waits).
const struct {
    const char *name;
    ReplaceStep step;
} kSteps[] = {{"fill", ReplaceStep::FillStart},
              {"previous set aside", ReplaceStep::PreviousSetAside},
              {"swapped", ReplaceStep::Swapped},
              {"reopened", ReplaceStep::Reopened}};
const char *const kToolHeld = "pg_restore";

const QString kRestoreChild = QStringLiteral("--restore-child");

// The test program run as the restoring workstation:
// "--restore-child <folder> <database> <dump> <step>" restores the dump into the database of the
// folder; at `step` it says "at <step>" on stdout and goes on only once a line comes on stdin.
int RunRestoreChild(const QStringList &args)
{
    Ui::ScopedScript script;
    QString error;
    if (!TestApp::Attach(args.value(2), TestApp::Engine::PostgreSQL, args.value(3), &error))
        return 2;
    const QString stop = args.value(5);
    SetReplaceStepHook([stop](ReplaceStep step) {
        for (const auto &s : kSteps)
            if (s.step == step && stop == QLatin1String(s.name)) {
                std::printf("at %s\n", s.name);
                std::fflush(stdout);
                char line[64];
                if (!std::fgets(line, sizeof line, stdin))
                    return;
            }
    });
    const QString result = RestoreSqlDatabase(args.value(4), QString(), 1, true);
    std::printf("result %s\n", qPrintable(result));
    std::fflush(stdout);
    return result == QLatin1String("0") ? 0 : 1;
}

// Whether the process `pid` has ended (gone, or a zombie no one has reaped yet).
bool ProcessEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z" || line.mid(close + 2, 1) == "X";
}

// Whether a restore of the test's server database holds its lock on the server now (or the server
// cannot be asked).
bool RestoreRunsNow()
{
    bool underWay = true;
    QString error;
    return !ServerRestoreUnderWay(CurrentServerLogin(), gServerDbName, &underWay, &error) || underWay;
}

// Another workstation: a program folder of its own, with the language files and a dbconnect.ini
// that names the same server database.
class OtherWorkstation {
public:
    explicit OtherWorkstation(const TestApp &app)
    {
        QDir().mkpath(m_dir.path() + QStringLiteral("/Lang"));
        const QDir lang(app.file(QStringLiteral("Lang")));
        for (const QString &file : lang.entryList({QStringLiteral("*.lan")}, QDir::Files))
            QFile::copy(lang.filePath(file), m_dir.path() + QStringLiteral("/Lang/") + file);
        const IniFile ini(app.file(QStringLiteral("dbconnect.ini")));
        for (const auto &[section, key] : {std::pair{"Language", "Lang"}, {"Database", "ConnectDatabase"}, {"Database", "ServerName"},
                                           {"Database", "LogId"}, {"Database", "ConnectMode"}})
            IniFile::WriteValue(path() + QStringLiteral("dbconnect.ini"), QLatin1String(section), QLatin1String(key),
                                ini.read(QLatin1String(section), QLatin1String(key)));
    }
    QString path() const { return m_dir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir m_dir;
};

// A scripted backend that, at the first question it is asked, runs `onQuestion` before it answers.
class BackendThatWaits : public Ui::ScriptedBackend {
public:
    std::function<void()> onQuestion;
    Ui::Answer showMessage(const Ui::Message &m, QWidget *parent) override
    {
        if (m.buttons != Ui::Buttons::Ok && onQuestion)
            std::exchange(onQuestion, nullptr)();
        return ScriptedBackend::showMessage(m, parent);
    }
};

// What one start came to: its result, what it said, whether it offered the chooser, and the log
// of the database it opened.
struct Started {
    StartupResult result;
    std::vector<Ui::Message> said;
    bool chooserOffered = false;
    QStringList log;
};

// The restoring workstation, run as a child that stops at a step, and the server it restores on.
class RestoringWorkstation {
public:
    // With a `network`, the workstation runs inside it and reaches the server through its relay.
    RestoringWorkstation(TestApp &app, const QString &dump, const char *step, const QString &toolFolder = QString(),
                         const CutNetwork *network = nullptr)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!toolFolder.isEmpty())
            env.insert(QStringLiteral("PATH"), toolFolder + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        const QStringList args{kRestoreChild, app.path(), app.serverDatabase(), dump, QLatin1String(step)};
        if (network) {
            env.insert(QStringLiteral("VELMORA_TEST_PG_HOST"), network->host());
            env.insert(QStringLiteral("VELMORA_TEST_PG_PORT"), QString::number(network->port()));
        }
        m_child.setProcessEnvironment(env);
        m_child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (network)
            m_child.start(CutNetwork::IpTool(), network->Inside(TestApp::ThisTestProgram(), args));
        else
            m_child.start(TestApp::ThisTestProgram(), args);
    }
    ~RestoringWorkstation()
    {
        if (m_child.state() != QProcess::NotRunning) {
            m_child.kill();
            m_child.waitForFinished(60000);
        }
    }
    // Waits (a hang guard only) until it says it is at its step; false when it ended first.
    bool ReachedItsStep()
    {
        QDeadlineTimer guard(120000);
        while (!m_child.canReadLine() && m_child.state() != QProcess::NotRunning && !guard.hasExpired())
            m_child.waitForReadyRead(1000);
        const QByteArray line = m_child.canReadLine() ? m_child.readLine() : m_child.readAll();
        if (!line.startsWith("at "))
            qWarning("the restoring workstation said: %s (exit %d)", line.constData(), m_child.exitCode());
        return line.startsWith("at ");
    }
    // Killed as by kill -9, a crash or a power cut: once the server has seen its connections end.
    bool Kill()
    {
        ::kill(pid_t(m_child.processId()), SIGKILL);
        return m_child.waitForFinished(60000) && RestoreNoLongerRuns();
    }
    // Goes on from its step to the end of the restore; its answer, or "" when it did not end.
    QString GoOn()
    {
        Go();
        return Answer();
    }
    // Goes on from its step, not waiting.
    void Go()
    {
        m_child.write("go\n");
        m_child.closeWriteChannel();
    }
    // Its answer once it has ended, within `ms` (a hang guard only); "" when it did not end.
    QString Answer(int ms = 120000)
    {
        if ((m_child.state() != QProcess::NotRunning && !m_child.waitForFinished(ms)) || !RestoreNoLongerRuns())
            return QString();
        // The answer may run over several lines.
        const QByteArray said = m_child.readAllStandardOutput();
        const qsizetype at = said.startsWith("result ") ? 0 : said.indexOf("\nresult ") + 1;
        if (!said.mid(at).startsWith("result "))
            return QStringLiteral("(no result)");
        return QString::fromUtf8(said.mid(at + 7).chopped(said.endsWith('\n') ? 1 : 0));
    }

private:
    static bool RestoreNoLongerRuns()
    {
        QDeadlineTimer guard(60000);
        while (!guard.hasExpired()) {
            if (!RestoreRunsNow())
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    QProcess m_child;
};

class TestServerRestoreCut : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void killedRestoreLeavesWholeData_data();
    void killedRestoreLeavesWholeData();
    void runningRestoreIsLeftAlone_data();
    void runningRestoreIsLeftAlone();
    void secondRestoreIsRefusedWhileOneRuns();
    void replacementPutsRightWhatOneCutShortLeft();
    void cutNetworkLeavesTheSiteOpen_data();
    void cutNetworkLeavesTheSiteOpen();
    void loginKeptOffTheMaintenanceDatabaseIsTold();
    void unrepairedBoxSaysHowToRunItsStatements();
    void handMadeDatabasesBesideAreLeftAlone_data();
    void handMadeDatabasesBesideAreLeftAlone();
    void siteCommentOutlivesARestore_data();
    void siteCommentOutlivesARestore();

private:
    // Starts the workstation of folder `path` through the start-up road, its questions answered by
    // `backend`.
    Started Start(const QString &path, BackendThatWaits &backend);
    // A server test database holding "dumped", a dump of it in `dump`, then "live only" besides.
    static bool DumpAndAddToIt(TestApp &app, const QString &dump);
    // The databases beside the test database that a restore makes for itself, still there.
    static QStringList LeftBeside();
    // The site's log rows, oldest first: what tells whose data the database holds.
    static QStringList SiteLog();
    // What a start said, for a failure's message.
    static QByteArray Said(const Started &started);
    // A restore killed in its fill: the site's database closed, the staging database beside it.
    static bool KilledInTheFill(TestApp &app, const QString &dump);
    // A login of the test's own, without rights on the server's databases; dropped with the object.
    class Clerk;
    // Whether a start said that a restore was cut short.
    static bool SaysOfACutRestore(const Started &started);

    bool m_chooserOffered = false;
    int m_logins = 0;
};

void TestServerRestoreCut::init()
{
    Hooks().showLogin = [this] { ++m_logins; };
    Hooks().showDatabaseChooser = [this] {
        m_chooserOffered = true;
        return false;
    };
}

void TestServerRestoreCut::cleanup()
{
    Hooks().showLogin = nullptr;
    Hooks().showDatabaseChooser = nullptr;
}

Started TestServerRestoreCut::Start(const QString &path, BackendThatWaits &backend)
{
    m_chooserOffered = false;
    m_logins = 0;
    backend.shown.clear();
    Ui::SetBackend(&backend);
    Started started;
    started.result = RunStartup(path);
    started.said = backend.shown;
    started.chooserOffered = m_chooserOffered;
    if (started.result == StartupResult::LoginShown && m_logins == 1)
        started.log = SiteLog();
    CloseConnection();
    gConnected = false;
    return started;
}

bool TestServerRestoreCut::DumpAndAddToIt(TestApp &app, const QString &dump)
{
    const auto add = [](const char *text) {
        ExecuteSql(QStringLiteral("insert into Log(LogText) values(?)"), {QLatin1String(text)});
        return gLastSqlOk;
    };
    return app.ok() && add("dumped") && BackupSqlDatabase(dump, true) == QLatin1String("0") && add("live only");
}

QStringList TestServerRestoreCut::SiteLog() { return Rows(QStringLiteral("select LogText from Log order by iLogId")); }

QByteArray TestServerRestoreCut::Said(const Started &started)
{
    QStringList texts;
    for (const Ui::Message &m : started.said)
        texts << m.text;
    return texts.join(QStringLiteral(" / ")).toUtf8();
}

bool TestServerRestoreCut::SaysOfACutRestore(const Started &started)
{
    const auto text = [](const char *key) { return LangText(QStringLiteral("mdlMain"), QLatin1String(key)).arg(gServerDbName); };
    const QString unrepaired = text("RestoreCutUnrepaired").section(QStringLiteral("%2"), 0, 0);
    for (const Ui::Message &m : started.said)
        if (m.text == text("RestoreCutBefore") || m.text == text("RestoreCutRestored") || m.text.startsWith(unrepaired))
            return true;
    return false;
}

QStringList TestServerRestoreCut::LeftBeside()
{
    QStringList left;
    for (const char *side : {"_restore", "_previous"}) {
        bool exists = true;
        QString error;
        if (!ServerDatabaseExists(CurrentServerLogin(), gServerDbName + QLatin1String(side), &exists, &error) || exists)
            left << QLatin1String(side);
    }
    return left;
}

bool TestServerRestoreCut::KilledInTheFill(TestApp &app, const QString &dump)
{
    RestoringWorkstation restoring(app, dump, "fill");
    return restoring.ReachedItsStep() && restoring.Kill();
}

class TestServerRestoreCut::Clerk {
public:
    Clerk() : m_name(QStringLiteral("velmora_clerk_%1").arg(QCoreApplication::applicationPid()))
    {
        m_made = m_admin.open() && m_admin.Run(QStringLiteral("DROP ROLE IF EXISTS ") + m_name)
                 && m_admin.Run(QStringLiteral("CREATE ROLE %1 LOGIN").arg(m_name));
    }
    ~Clerk() { m_admin.Run(QStringLiteral("DROP ROLE IF EXISTS ") + m_name); }
    bool made() const { return m_made; }
    QString name() const { return m_name; }
    ServerAdmin &admin() { return m_admin; }

private:
    ServerAdmin m_admin;
    QString m_name;
    bool m_made = false;
};

void TestServerRestoreCut::killedRestoreLeavesWholeData_data()
{
    QTest::addColumn<QString>("step");      // where the restoring program is killed
    QTest::addColumn<QString>("saidKey");   // the one line the next start says (mdlMain)
    QTest::addColumn<QStringList>("log");   // the data both workstations find
    const QStringList before{QStringLiteral("dumped"), QStringLiteral("live only")}, restored{QStringLiteral("dumped")};
    QTest::newRow("in the fill, pg_restore running") << kToolHeld << "RestoreCutBefore" << before;
    QTest::newRow("in the swap, between its two renames") << "previous set aside" << "RestoreCutBefore" << before;
    QTest::newRow("swapped, before the reopen") << "swapped" << "RestoreCutRestored" << restored;
    QTest::newRow("reopened, before the previous content is dropped") << "reopened" << "RestoreCutRestored" << restored;
}

// The restoring program is killed at a step: this workstation's next start puts right what it left,
// says so in one line and reaches the login on whole data (as before the restore, or restored where
// the swap was done); another workstation's start after it finds all in order and says nothing.
// No child of the killed program goes on, and nothing still connected to the staging database
// keeps it.
void TestServerRestoreCut::killedRestoreLeavesWholeData()
{
    QFETCH(QString, step);
    QFETCH(QString, saidKey);
    QFETCH(QStringList, log);
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    const QString dump = app.file(QStringLiteral("site.bak"));
    QVERIFY2(DumpAndAddToIt(app, dump), qPrintable(app.error()));
    OtherWorkstation other(app);
    const QString lingering = QStringLiteral("lingering");
    QSqlDatabase::cloneDatabase(SharedDb(), lingering);
    const auto endLingering = qScopeGuard([&lingering] { QSqlDatabase::removeDatabase(lingering); });
    CloseConnection();

    // In the fill, pg_restore is a stand-in that says its process and waits, as a long fill does.
    const bool inTheFill = step == QLatin1String(kToolHeld);
    const QString tools = app.file(QStringLiteral("tools")), toolPid = app.file(QStringLiteral("pg_restore.pid"));
    if (inTheFill) {
        const QString real = FindPgTool(QStringLiteral("pg_restore"));
        QVERIFY(!real.isEmpty() && QDir().mkpath(tools));
        QFile script(tools + QStringLiteral("/pg_restore"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n[ \"$1\" = --list ] && exec '%1' \"$@\"\necho $$ > '%2.part' && mv '%2.part' '%2'\nexec sleep 300\n")
                         .arg(real, toolPid)
                         .toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    RestoringWorkstation restoring(app, dump, qPrintable(step), inTheFill ? tools : QString());
    qint64 tool = 0;
    const auto endTool = qScopeGuard([&tool] {
        if (tool > 0 && !ProcessEnded(tool))
            ::kill(pid_t(tool), SIGKILL);
    });
    // A connection still working in the staging database when the program dies, as a server
    // process whose client is gone goes on with its statement.
    if (inTheFill) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(toolPid), 120000);
        QFile pidFile(toolPid);
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        tool = pidFile.readAll().trimmed().toLongLong();
        QVERIFY(tool > 0);
        QSqlDatabase db = QSqlDatabase::database(lingering, false);
        db.setDatabaseName(gServerDbName + QStringLiteral("_restore"));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    } else {
        QVERIFY(restoring.ReachedItsStep());
    }
    QVERIFY(restoring.Kill());
    if (inTheFill)
        QTRY_VERIFY2_WITH_TIMEOUT(ProcessEnded(tool), "the killed program's pg_restore goes on running", 60000);

    BackendThatWaits backend;
    const auto restoreBackend = qScopeGuard([&app] { Ui::SetBackend(&app.ui()); });
    const Started here = Start(app.path(), backend);
    QCOMPARE(here.result, StartupResult::LoginShown);
    QVERIFY(!here.chooserOffered);
    QVERIFY2(here.said.size() == 1, Said(here).constData());
    QCOMPARE(here.said.front().text, LangText(QStringLiteral("mdlMain"), saidKey).arg(gServerDbName));
    QCOMPARE(here.log, log);
    QCOMPARE(LeftBeside(), QStringList());
    if (inTheFill)
        QVERIFY(!QSqlQuery(QSqlDatabase::database(lingering, false)).exec(QStringLiteral("select 1")));

    const Started there = Start(other.path(), backend);
    QCOMPARE(there.result, StartupResult::LoginShown);
    QVERIFY(!there.chooserOffered);
    QVERIFY2(there.said.empty(), Said(there).constData());
    QCOMPARE(there.log, log);
}

void TestServerRestoreCut::runningRestoreIsLeftAlone_data()
{
    QTest::addColumn<QString>("step");       // where the restore on the other workstation is when this one starts
    QTest::addColumn<bool>("waitedFor");     // the start asks, and the restore ends before the answer "look again"
    QTest::addColumn<bool>("stopped");       // the start asks, and the answer is Cancel
    QTest::newRow("in the fill, waited for") << "fill" << true << false;
    QTest::newRow("between the renames, the start stopped") << "previous set aside" << false << true;
    QTest::newRow("swapped: the database is there") << "swapped" << false << false;
}

// A restore still running on another workstation is told from a dead one: the start touches none
// of its databases; where the database cannot be used meanwhile it says so and looks again when
// asked, or stops; the restore ends as it would have, and the next starts reach the restored data.
void TestServerRestoreCut::runningRestoreIsLeftAlone()
{
    QFETCH(QString, step);
    QFETCH(bool, waitedFor);
    QFETCH(bool, stopped);
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    const QString dump = app.file(QStringLiteral("site.bak"));
    QVERIFY2(DumpAndAddToIt(app, dump), qPrintable(app.error()));
    OtherWorkstation other(app);
    CloseConnection();
    const QStringList restored{QStringLiteral("dumped")};

    RestoringWorkstation restoring(app, dump, qPrintable(step));
    QVERIFY(restoring.ReachedItsStep());
    BackendThatWaits backend;
    const auto restoreBackend = qScopeGuard([&app] { Ui::SetBackend(&app.ui()); });
    QString answer;
    if (waitedFor)
        backend.onQuestion = [&] { answer = restoring.GoOn(); };
    if (stopped)
        backend.answers = {Ui::Answer::Cancel};
    const Started here = Start(other.path(), backend);
    const QString underWay = LangText(QStringLiteral("mdlMain"), QStringLiteral("RestoreUnderWay")).arg(gServerDbName);
    if (waitedFor || stopped) {
        QVERIFY2(here.said.size() == 1, Said(here).constData());
        QCOMPARE(here.said.front().text, underWay);
        QCOMPARE(here.said.front().buttons, Ui::Buttons::OkCancel);
    } else {
        QVERIFY2(here.said.empty(), Said(here).constData());
    }
    QVERIFY(!here.chooserOffered);
    QCOMPARE(here.result, stopped ? StartupResult::RestoreUnderWay : StartupResult::LoginShown);
    if (!stopped)
        QCOMPARE(here.log, restored);
    if (!waitedFor)
        answer = restoring.GoOn();
    QCOMPARE(answer, QStringLiteral("0"));
    QCOMPARE(LeftBeside(), QStringList());

    for (const QString &path : {app.path(), other.path()}) {
        const Started next = Start(path, backend);
        QCOMPARE(next.result, StartupResult::LoginShown);
        QVERIFY2(next.said.empty(), Said(next).constData());
        QCOMPARE(next.log, restored);
    }
}

// A restore started on a second workstation while one runs is refused as "in use" and touches
// nothing: the running one ends as it would have.
void TestServerRestoreCut::secondRestoreIsRefusedWhileOneRuns()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    const QString dump = app.file(QStringLiteral("site.bak"));
    QVERIFY2(DumpAndAddToIt(app, dump), qPrintable(app.error()));
    CloseConnection();
    RestoringWorkstation restoring(app, dump, "fill");
    QVERIFY(restoring.ReachedItsStep());
    QCOMPARE(RestoreSqlDatabase(dump, QString(), 1, true), LangText(QStringLiteral("mdlExeSql"), QStringLiteral("InUse")).arg(gServerDbName));
    QCOMPARE(restoring.GoOn(), QStringLiteral("0"));
    QCOMPARE(LeftBeside(), QStringList());
    QVERIFY(OpenConnection());
    QCOMPARE(SiteLog(), QStringList{QStringLiteral("dumped")});
}

// A restore killed between its two renames leaves the site's only content under the previous name;
// a database built anew before any start put it right (a login that could not) finds it first,
// puts it back, says so and stops: the content is not dropped with the previous name.
void TestServerRestoreCut::replacementPutsRightWhatOneCutShortLeft()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    const QString dump = app.file(QStringLiteral("site.bak"));
    QVERIFY2(DumpAndAddToIt(app, dump), qPrintable(app.error()));
    CloseConnection();
    RestoringWorkstation restoring(app, dump, "previous set aside");
    QVERIFY(restoring.ReachedItsStep());
    QVERIFY(restoring.Kill());

    QCOMPARE(BuildServerDatabase(CurrentServerLogin(), gServerDbName),
             LangText(QStringLiteral("mdlMain"), QStringLiteral("RestoreCutBefore")).arg(gServerDbName));
    QCOMPARE(LeftBeside(), QStringList());
    QVERIFY(OpenConnection());
    QCOMPARE(SiteLog(), (QStringList{QStringLiteral("dumped"), QStringLiteral("live only")}));
}

// Databases an administrator made by hand under the names a restore uses for its own, through the
// maintenance database: "_previous" a copy of the site kept (CREATE DATABASE ... TEMPLATE),
// "_restore" a backup of the site restored beside it to look at (createdb and pg_restore, as at a
// terminal); each gets a table of its own with rows. Dropped when it goes.
class HandMadeDatabases {
public:
    HandMadeDatabases(const QStringList &suffixes, const QString &dump)
    {
        if (!m_admin.open()) {
            m_error = m_admin.error();
            return;
        }
        QSqlDatabase::cloneDatabase(SharedDb(), kBase);
        CloseConnection();
        for (const QString &suffix : suffixes) {
            const QString name = gServerDbName + suffix;
            m_names << name;
            const bool copy = suffix == QLatin1String("_previous");
            if (!m_admin.Run(QStringLiteral("CREATE DATABASE %1%2").arg(name, copy ? QStringLiteral(" TEMPLATE ") + gServerDbName : QString()))
                || (!copy && !RestoreInto(name, dump)) || !Run(name, QStringLiteral("create table hand_kept(n integer)"))
                || !Run(name, QStringLiteral("insert into hand_kept values (1), (2), (3)"))) {
                if (m_error.isEmpty())
                    m_error = m_admin.error();
                return;
            }
        }
        m_ok = OpenConnection();
        gConnected = m_ok;
    }
    ~HandMadeDatabases()
    {
        for (const QString &name : m_names)
            m_admin.Run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        QSqlDatabase::removeDatabase(kBase);
    }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    ServerAdmin &admin() { return m_admin; }
    // What each holds, as "<name>: <its own rows> / <its site log rows>"; "<name>: gone" for one
    // no longer there, or "<name>: shut" for one that takes no connection.
    QStringList Held()
    {
        QStringList held;
        for (const QString &name : m_names) {
            const QString connection = QStringLiteral("hand-made-look");
            QString what;
            {
                QSqlDatabase db = QSqlDatabase::cloneDatabase(kBase, connection);
                db.setDatabaseName(name);
                if (!db.open()) {
                    what = db.lastError().text().contains(QLatin1String("does not exist")) ? QStringLiteral("gone") : QStringLiteral("shut");
                } else {
                    QStringList own, log;
                    QSqlQuery q(db);
                    for (q.exec(QStringLiteral("select n from hand_kept order by n")); q.next();)
                        own << q.value(0).toString();
                    for (q.exec(QStringLiteral("select LogText from Log order by iLogId")); q.next();)
                        log << q.value(0).toString();
                    what = own.join(QLatin1Char(',')) + QStringLiteral(" / ") + log.join(QLatin1Char(','));
                }
            }
            QSqlDatabase::removeDatabase(connection);
            held << name + QStringLiteral(": ") + what;
        }
        return held;
    }

private:
    bool Run(const QString &database, const QString &sql)
    {
        const QString connection = QStringLiteral("hand-made");
        bool ran = false;
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(kBase, connection);
            db.setDatabaseName(database);
            QSqlQuery q(db);
            ran = db.open() && q.exec(sql);
            if (!ran)
                m_error = (db.isOpen() ? q.lastError() : db.lastError()).text() + QStringLiteral(": ") + sql;
        }
        QSqlDatabase::removeDatabase(connection);
        return ran;
    }
    bool RestoreInto(const QString &database, const QString &dump)
    {
        QProcess tool;
        tool.start(FindPgTool(QStringLiteral("pg_restore")),
                   {QStringLiteral("--no-owner"), QStringLiteral("-h"), qEnvironmentVariable("VELMORA_TEST_PG_HOST"), QStringLiteral("-p"),
                    qEnvironmentVariable("VELMORA_TEST_PG_PORT"), QStringLiteral("-U"), gLoginId, QStringLiteral("-d"), database, dump});
        if (tool.waitForFinished(120000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
            return true;
        m_error = QStringLiteral("pg_restore: ") + QString::fromLocal8Bit(tool.readAllStandardError());
        return false;
    }

    // The server login the site's connection uses, for connections to the databases made.
    static constexpr const char *kBase = "hand-made-base";
    ServerAdmin m_admin;
    QStringList m_names;
    bool m_ok = false;
    QString m_error;
};

void TestServerRestoreCut::handMadeDatabasesBesideAreLeftAlone_data()
{
    QTest::addColumn<QStringList>("suffixes");  // the databases made by hand beside the site's
    QTest::addColumn<QString>("road");          // "starts" (this workstation's and another's), "restore", "initialise"
    QTest::addColumn<bool>("siteShut");         // the site's database closed to connections by hand as well
    const QStringList previous{QStringLiteral("_previous")}, restore{QStringLiteral("_restore")};
    QTest::newRow("a copy kept as _previous, the starts") << previous << "starts" << false;
    QTest::newRow("a backup looked at as _restore, the starts") << restore << "starts" << false;
    QTest::newRow("both, the site's database shut by hand, the starts") << (previous + restore) << "starts" << true;
    QTest::newRow("a copy kept as _previous, a restore") << previous << "restore" << false;
    QTest::newRow("a backup looked at as _restore, a restore") << restore << "restore" << false;
    QTest::newRow("a copy kept as _previous, initialise") << previous << "initialise" << false;
    QTest::newRow("a backup looked at as _restore, initialise") << restore << "initialise" << false;
}

// An administrator's own databases under the names a restore uses, which no restore made: no start
// drops, renames or lets in any of them (nor the site's database it shut), nor says a word of a
// restore; a restore or an initialise of the database refuses naming the one in its way, and
// touches nothing.
void TestServerRestoreCut::handMadeDatabasesBesideAreLeftAlone()
{
    QFETCH(QStringList, suffixes);
    QFETCH(QString, road);
    QFETCH(bool, siteShut);
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    const QString dump = app.file(QStringLiteral("site.bak"));
    QVERIFY2(DumpAndAddToIt(app, dump), qPrintable(app.error()));
    const QStringList before{QStringLiteral("dumped"), QStringLiteral("live only")};
    HandMadeDatabases handMade(suffixes, dump);
    QVERIFY2(handMade.ok(), qPrintable(handMade.error()));
    const QStringList held = handMade.Held();
    for (const QString &one : held)
        QVERIFY2(one.contains(QLatin1String(": 1,2,3 / dumped")), qPrintable(one));
    CloseConnection();
    gConnected = false;

    if (road == QLatin1String("starts")) {
        OtherWorkstation other(app);
        if (siteShut)
            QVERIFY2(handMade.admin().AllowConnections(gServerDbName, false), qPrintable(handMade.admin().error()));
        BackendThatWaits backend;
        const auto restoreBackend = qScopeGuard([&app] { Ui::SetBackend(&app.ui()); });
        for (const QString &path : {app.path(), other.path()}) {
            const Started started = Start(path, backend);
            QVERIFY2(!SaysOfACutRestore(started), Said(started).constData());
            QCOMPARE(handMade.Held(), held);
            if (siteShut) {
                QVERIFY(started.result != StartupResult::LoginShown);
                continue;
            }
            QVERIFY2(started.said.empty(), Said(started).constData());
            QCOMPARE(started.result, StartupResult::LoginShown);
            QCOMPARE(started.log, before);
        }
        if (siteShut) {
            // Still shut as its administrator left it.
            QVERIFY(!OpenConnection());
            QVERIFY(handMade.admin().AllowConnections(gServerDbName, true));
        }
    } else {
        QVERIFY(OpenConnection());
        gConnected = true;
        const QString said = road == QLatin1String("restore") ? RestoreSqlDatabase(dump, QString(), 1, true)
                                                              : BuildServerDatabase(CurrentServerLogin(), gServerDbName);
        QCOMPARE(said, LangText(QStringLiteral("mdlExeSql"), QStringLiteral("NameTaken")).arg(gServerDbName + suffixes.value(0)));
        QCOMPARE(handMade.Held(), held);
    }
    QVERIFY(OpenConnection());
    QCOMPARE(SiteLog(), before);
}

void TestServerRestoreCut::siteCommentOutlivesARestore_data()
{
    QTest::addColumn<QString>("step");  // where the restoring program is killed; "" when it is not
    QTest::addColumn<QStringList>("log");
    const QStringList before{QStringLiteral("dumped"), QStringLiteral("live only")}, restored{QStringLiteral("dumped")};
    QTest::newRow("restored") << QString() << restored;
    QTest::newRow("killed in the fill") << "fill" << before;
    QTest::newRow("killed between the renames") << "previous set aside" << before;
    QTest::newRow("killed swapped") << "swapped" << restored;
}

// The comment an administrator gave the site's database is its own after a restore, whether the
// restore ended or was killed and the next start put it right; no database keeps the restore's
// mark.
void TestServerRestoreCut::siteCommentOutlivesARestore()
{
    QFETCH(QString, step);
    QFETCH(QStringList, log);
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    const QString dump = app.file(QStringLiteral("site.bak"));
    QVERIFY2(DumpAndAddToIt(app, dump), qPrintable(app.error()));
    const QString comment = QStringLiteral("The site's own, kept by its administrator\nover 'two' lines");
    ServerAdmin admin;
    QVERIFY2(admin.open(), qPrintable(admin.error()));
    QVERIFY2(admin.Run(QStringLiteral("COMMENT ON DATABASE %1 IS 'The site''s own, kept by its administrator\nover ''two'' lines'").arg(gServerDbName)),
             qPrintable(admin.error()));
    const auto comments = [] {
        return Rows(QStringLiteral("select datname || ': ' || shobj_description(oid, 'pg_database') from pg_database "
                                   "where datname like ? and shobj_description(oid, 'pg_database') is not null order by datname"),
                    {gServerDbName + QLatin1Char('%')});
    };
    QCOMPARE(comments(), QStringList{gServerDbName + QStringLiteral(": ") + comment});
    if (step.isEmpty()) {
        QCOMPARE(RestoreSqlDatabase(dump, QString(), 1, true), QStringLiteral("0"));
    } else {
        CloseConnection();
        gConnected = false;
        RestoringWorkstation restoring(app, dump, qPrintable(step));
        QVERIFY(restoring.ReachedItsStep());
        QVERIFY(restoring.Kill());
        BackendThatWaits backend;
        const auto restoreBackend = qScopeGuard([&app] { Ui::SetBackend(&app.ui()); });
        const Started started = Start(app.path(), backend);
        QCOMPARE(started.result, StartupResult::LoginShown);
        QVERIFY(OpenConnection());
        gConnected = true;
    }
    QCOMPARE(LeftBeside(), QStringList());
    QCOMPARE(SiteLog(), log);
    QCOMPARE(comments(), QStringList{gServerDbName + QStringLiteral(": ") + comment});
}

void TestServerRestoreCut::cutNetworkLeavesTheSiteOpen_data()
{
    QTest::addColumn<QString>("meanwhile"); // what happens while the network is cut
    QTest::addColumn<QString>("answerKey"); // what the restoring program answers (mdlExeSql)
    QTest::newRow("nothing else") << "nothing" << "ReplaceLost";
    QTest::newRow("another workstation starts and puts the site right") << "start" << "ReplaceLost";
    QTest::newRow("the server out of reach once the network is back") << "unreachable" << "ReplaceLostUnreached";
}

// The restoring workstation's network is cut (every packet dropped, not a kill) while pg_restore
// waits on the server, and the server ends the restore's maintenance connection meanwhile, as its
// keepalives do: the restoring program ends once the network is back, says what happened in its
// own words, and leaves the site's database open with nothing beside it, or, where the server
// cannot be reached then, says that the next start puts it right, which it does.
void TestServerRestoreCut::cutNetworkLeavesTheSiteOpen()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, answerKey);
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    if (!CutNetwork::Possible())
        QSKIP("a network of its own for the restoring workstation needs root");
    TestApp app{TestApp::Engine::PostgreSQL};
    const QString dump = app.file(QStringLiteral("site.bak"));
    QVERIFY2(DumpAndAddToIt(app, dump), qPrintable(app.error()));
    OtherWorkstation other(app);
    const QString live = gServerDbName, staging = live + QStringLiteral("_restore");
    const QString holder = QStringLiteral("holder"), watcher = QStringLiteral("watcher");
    for (const QString &name : {holder, watcher})
        QSqlDatabase::cloneDatabase(SharedDb(), name);
    const auto endClones = qScopeGuard([&] {
        for (const QString &name : {holder, watcher})
            QSqlDatabase::removeDatabase(name);
    });
    CloseConnection();
    QSqlDatabase watch = QSqlDatabase::database(watcher, false);
    watch.setDatabaseName(QStringLiteral("postgres"));
    QVERIFY2(watch.open(), qPrintable(watch.lastError().text()));
    const auto count = [&watch](const QString &sql, const QVariantList &values) {
        QSqlQuery q(watch);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    };

    CutNetwork network(qEnvironmentVariableIntValue("VELMORA_TEST_PG_PORT"));
    QVERIFY2(network.ok(), qPrintable(network.error()));
    network.relay().EndAbortively(true);
    RestoringWorkstation restoring(app, dump, "fill", QString(), &network);
    QVERIFY(restoring.ReachedItsStep());
    // pg_restore's first statement waits on the server for a lock the test holds (an event trigger
    // in the staging database), as on a long statement: it has nothing to send, and waits for an
    // answer.
    QSqlDatabase hold = QSqlDatabase::database(holder, false);
    hold.setDatabaseName(staging);
    QVERIFY2(hold.open(), qPrintable(hold.lastError().text()));
    for (const char *sql : {"CREATE FUNCTION public.velmora_test_hold() RETURNS event_trigger LANGUAGE plpgsql AS "
                            "$$BEGIN PERFORM pg_advisory_lock(7262); PERFORM pg_advisory_unlock(7262); END$$",
                            "CREATE EVENT TRIGGER velmora_test_hold ON ddl_command_end EXECUTE FUNCTION public.velmora_test_hold()",
                            "select pg_advisory_lock(7262)"}) {
        QSqlQuery q(hold);
        QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));
    }
    restoring.Go();
    QTRY_VERIFY_WITH_TIMEOUT(count(QStringLiteral("select count(*) from pg_stat_activity where datname=? and wait_event='advisory'"),
                                   {staging}) == 1,
                             120000);

    QVERIFY2(network.Cut(), qPrintable(network.error()));
    auto restoreNetwork = qScopeGuard([&network] { network.Restore(); });
    // The server's keepalives find the workstation silent and end the connection that holds the
    // restore's lock. Here the relay's kernel would answer them: the test ends it as they would.
    QStringList ports;
    for (int port : network.relay().ServerSidePorts())
        ports << QString::number(port);
    QVERIFY(count(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity where datname='postgres' and "
                                 "client_port in (%1)").arg(ports.join(QLatin1Char(','))),
                  {}) >= 1);
    QTRY_VERIFY_WITH_TIMEOUT(!RestoreRunsNow(), 60000);
    BackendThatWaits backend;
    const auto restoreBackend = qScopeGuard([&app] { Ui::SetBackend(&app.ui()); });
    const QStringList before{QStringLiteral("dumped"), QStringLiteral("live only")};
    const QString cutBefore = LangText(QStringLiteral("mdlMain"), QStringLiteral("RestoreCutBefore")).arg(live);
    if (meanwhile == QLatin1String("start")) {
        const Started there = Start(other.path(), backend);
        QCOMPARE(there.result, StartupResult::LoginShown);
        QVERIFY2(there.said.size() == 1 && there.said.front().text == cutBefore, Said(there).constData());
        QCOMPARE(there.log, before);
        // The server has ended pg_restore's connection with its staging database, and the end
        // went out to the restoring workstation, and was lost, before the network comes back.
        QVERIFY(network.relay().WaitForEnds(2));
    }
    if (meanwhile == QLatin1String("unreachable"))
        network.relay().StopAccepting();
    restoreNetwork.dismiss();
    QVERIFY2(network.Restore(), qPrintable(network.error()));
    hold.close(); // the lock goes where the server still has that connection

    // Within a minute or two of the network's return (a hang guard only).
    const QString answer = restoring.Answer(180000);
    QVERIFY2(!answer.isEmpty(), "the restoring program had not ended 180 s after the network came back");
    QCOMPARE(answer, LangText(QStringLiteral("mdlExeSql"), answerKey).arg(live));
    if (meanwhile == QLatin1String("unreachable")) {
        QCOMPARE(LeftBeside(), QStringList{QStringLiteral("_restore")});
        QCOMPARE(count(QStringLiteral("select count(*) from pg_database where datname=? and datallowconn"), {live}), 0);
        const Started here = Start(app.path(), backend);
        QCOMPARE(here.result, StartupResult::LoginShown);
        QVERIFY2(here.said.size() == 1 && here.said.front().text == cutBefore, Said(here).constData());
    }
    QCOMPARE(LeftBeside(), QStringList());
    QCOMPARE(count(QStringLiteral("select count(*) from pg_database where datname=? and datallowconn"), {live}), 1);
    QVERIFY(OpenConnection());
    QCOMPARE(SiteLog(), before);
}

// A login the server keeps off its maintenance database starts after a restore was killed in its
// fill: it cannot look or put right, and the site's database refuses it. The start says in the
// program's words that the database is closed to connections, that a restore may have been cut
// short, and what to do, and the chooser after it offers the server database first. A login that
// may then puts it right.
void TestServerRestoreCut::loginKeptOffTheMaintenanceDatabaseIsTold()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    const QString dump = app.file(QStringLiteral("site.bak"));
    QVERIFY2(DumpAndAddToIt(app, dump), qPrintable(app.error()));
    Clerk clerk;
    QVERIFY2(clerk.made(), qPrintable(clerk.admin().error()));
    // Kept off as a pg_hba rule or a CONNECT revoked would keep it, for this login alone: a
    // connection of it to the maintenance database fails as it opens. (CONNECT revoked from
    // PUBLIC would keep other tests' logins off the shared cluster too.)
    QVERIFY2(clerk.admin().Run(QStringLiteral("ALTER ROLE %1 IN DATABASE postgres SET session_preload_libraries = 'velmora_kept_off'")
                                   .arg(clerk.name())),
             qPrintable(clerk.admin().error()));
    CloseConnection();
    QVERIFY(KilledInTheFill(app, dump));
    app.setIni("Database", "LogId", clerk.name());

    int offered = -1;
    Hooks().showDatabaseChooser = [&offered] {
        frmDBSele chooser;
        offered = Control<QComboBox>(&chooser, "cmbDBSele")->currentIndex();
        return false;
    };
    BackendThatWaits backend;
    const auto restoreBackend = qScopeGuard([&app] { Ui::SetBackend(&app.ui()); });
    const Started kept = Start(app.path(), backend);
    QCOMPARE(kept.result, StartupResult::ConnectionFailed);
    QVERIFY2(!kept.said.empty(), "nothing said");
    QCOMPARE(kept.said.front().text, LangText(QStringLiteral("mdlMain"), QStringLiteral("RestoreCutUnseen")).arg(gServerDbName));
    QCOMPARE(offered, 1);

    app.setIni("Database", "LogId", qEnvironmentVariable("VELMORA_TEST_PG_USER", QStringLiteral("postgres")));
    const Started admitted = Start(app.path(), backend);
    QCOMPARE(admitted.result, StartupResult::LoginShown);
    QVERIFY2(admitted.said.size() == 1, Said(admitted).constData());
    QCOMPARE(admitted.said.front().text, LangText(QStringLiteral("mdlMain"), QStringLiteral("RestoreCutBefore")).arg(gServerDbName));
    QCOMPARE(admitted.log, (QStringList{QStringLiteral("dumped"), QStringLiteral("live only")}));
}

// A login that may reach the maintenance database but not put right what a restore killed in its
// fill left: the box gives the server's reason without the driver's words, says to run the
// statements each on its own (as one batch, DROP DATABASE refuses to run), and the statements, fed
// to psql as shown, put the site right.
void TestServerRestoreCut::unrepairedBoxSaysHowToRunItsStatements()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    const QString psql = FindPgTool(QStringLiteral("psql"));
    if (psql.isEmpty())
        QSKIP("psql is not installed");
    TestApp app{TestApp::Engine::PostgreSQL};
    const QString dump = app.file(QStringLiteral("site.bak"));
    QVERIFY2(DumpAndAddToIt(app, dump), qPrintable(app.error()));
    Clerk clerk;
    QVERIFY2(clerk.made(), qPrintable(clerk.admin().error()));
    CloseConnection();
    QVERIFY(KilledInTheFill(app, dump));
    app.setIni("Database", "LogId", clerk.name());

    BackendThatWaits backend;
    const auto restoreBackend = qScopeGuard([&app] { Ui::SetBackend(&app.ui()); });
    const Started refused = Start(app.path(), backend);
    QVERIFY2(!refused.said.empty(), "nothing said");
    const QString said = refused.said.front().text;
    const QString live = gServerDbName;
    const QString head = LangText(QStringLiteral("mdlMain"), QStringLiteral("RestoreCutUnrepaired"))
                             .arg(live, QStringLiteral("must be owner of database ") + live);
    QCOMPARE(said.section(QStringLiteral("\n\n"), 0, 0), head);
    QVERIFY2(head.contains(QLatin1String("each on its own")), qPrintable(head));
    QVERIFY2(!said.contains(QLatin1String("QPSQL")) && !said.contains(QLatin1String("42501")), qPrintable(said));

    QFile statements(app.file(QStringLiteral("statements.sql")));
    QVERIFY(statements.open(QIODevice::WriteOnly));
    statements.write(said.section(QStringLiteral("\n\n"), 1).toUtf8() + '\n');
    statements.close();
    QProcess run;
    run.start(psql, {QStringLiteral("--no-psqlrc"), QStringLiteral("--set=ON_ERROR_STOP=1"), QStringLiteral("--host=") + qEnvironmentVariable("VELMORA_TEST_PG_HOST"),
                     QStringLiteral("--port=") + qEnvironmentVariable("VELMORA_TEST_PG_PORT"),
                     QStringLiteral("--username=") + qEnvironmentVariable("VELMORA_TEST_PG_USER", QStringLiteral("postgres")),
                     QStringLiteral("--dbname=postgres"), QStringLiteral("--file=") + statements.fileName()});
    QVERIFY(run.waitForFinished(60000));
    QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());
    app.setIni("Database", "LogId", qEnvironmentVariable("VELMORA_TEST_PG_USER", QStringLiteral("postgres")));
    const Started after = Start(app.path(), backend);
    QCOMPARE(after.result, StartupResult::LoginShown);
    QVERIFY2(after.said.empty(), Said(after).constData());
    QCOMPARE(LeftBeside(), QStringList());
    QCOMPARE(after.log, (QStringList{QStringLiteral("dumped"), QStringLiteral("live only")}));
}

} // namespace restorecut

int main(int argc, char *argv[])
{
    if (argc > 1 && restorecut::kRestoreChild == QLatin1String(argv[1])) {
        QCoreApplication app(argc, argv);
        return restorecut::RunRestoreChild(app.arguments());
    }
    QApplication app(argc, argv); // the database chooser is a window
    QTEST_SET_MAIN_SOURCE_PATH
    restorecut::TestServerRestoreCut test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_serverrestorecut.moc"
