// The start-up road: folders, language, connection failure and the chooser, the version gate.
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/DatabaseFiles.h"
#include "core/LangText.h"
#include "core/Startup.h"

#include <QLockFile>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

// Runs the start-up sequence against an application folder that a test has first altered through
// its ini, version rows or files, then compares the StartupResult, the collected messages and the
// number of logins shown. RunStartup is the entry point for nearly all of this; the instance lock
// is tested directly. The hooks and the connection are global state, so init installs a counting
// login hook before a test and cleanup removes the hooks after it. Tests that touch the database
// file on disk close the connection first. A result of RunAgain means the caller has to call
// RunStartup again, as the chooser test does.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row as well as every plain test, so the login count
    // never carries over from one row to the next.
    void init();
    void cleanup();
    void currentDatabaseReachesLogin_data() { TestApp::AddEngineRows(); }
    void currentDatabaseReachesLogin();
    void versionGate_data();
    void versionGate();
    void upgradeNeedsTwoConfirmations_data();
    void upgradeNeedsTwoConfirmations();
    void unreachableServerShowsTheChooser();
    void refusedServerLoginGivesTheServersReason();
    void missingEmbeddedDatabaseIsNotCreated();
    void leftoverCopiesAreRemovedAtStart();
    void previousContentOfARestoreIsKeptWhenItHoldsData();
    void damagedDatabaseIsReportedOnce_data();
    void damagedDatabaseIsReportedOnce();
    void singleInstanceLockInProgramFolder();
    void iniWithServerPasswordIsOwnerOnly_data();
    void iniWithServerPasswordIsOwnerOnly();

private:
    // Number of showLogin calls since init. A value of 0 after RunStartup proves the sequence
    // stopped before the login, and it adds up over several runs within one test.
    int m_logins = 0;
};

void TestStartup::init()
{
    m_logins = 0;
    Hooks().showLogin = [this] { ++m_logins; };
}

// Runs even when a failed check has left the test early. The chooser hooks capture locals of the
// test by reference, so one left installed would refer to destroyed objects in the next test.
void TestStartup::cleanup()
{
    Hooks().showLogin = nullptr;
    Hooks().showDatabaseChooser = nullptr;
}

void TestStartup::currentDatabaseReachesLogin()
{
    TESTAPP_FOR_ENGINE(app);
    app.setIni(QStringLiteral("Language"), QStringLiteral("Lang"), QStringLiteral("English"));
    // QDir::rmdir removes the folder only if it is empty. The exists() check further down then
    // shows that start-up creates it again.
    QDir(app.path()).rmdir(QStringLiteral("Data"));
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QCOMPARE(m_logins, 1);
    QVERIFY(gConnected);
    QCOMPARE(gLanguage, QStringLiteral("English"));
    QVERIFY(QDir(app.file(QStringLiteral("Data"))).exists());
    QVERIFY(QDir(app.file(QStringLiteral("FormDataIn"))).exists());
    QCOMPARE(gCompanyName, QStringLiteral("Velmora Access Control and Attendance"));
    // A good start is silent: any message at all, even a harmless notice, fails here.
    QVERIFY(app.ui().shown.empty());
    QVERIFY(!gConnectionString.contains(QStringLiteral("Password"), Qt::CaseInsensitive));
}

// A row is written as "VersionNo|PublishDate", and an empty string means that row is absent. The
// expected state travels as an int and is compared with a cast result.
void TestStartup::versionGate_data()
{
    QTest::addColumn<QString>("row1");
    QTest::addColumn<QString>("row2");
    QTest::addColumn<int>("state");
    QTest::newRow("current") << "V4.1|2026-12-14" << "V4.1|2026-12-14" << int(VersionState::Current);
    QTest::newRow("only row 1, current") << "V4.1|2015-06-01" << "" << int(VersionState::Current);
    QTest::newRow("V4.0") << "V4.0|2009-01-01" << "" << int(VersionState::NeedsUpgrade);
    // The version number alone does not settle the state: V4.1 dated 2010-01-01 still needs the
    // upgrade, while the next row has V4.1 dated 2011-01-01 and counts as current.
    QTest::newRow("V4.1 of 2010-01-01") << "V4.0|2009-01-01" << "V4.1|2010-01-01" << int(VersionState::NeedsUpgrade);
    QTest::newRow("row 2 decides") << "V4.0|2009-01-01" << "V4.1|2011-01-01" << int(VersionState::Current);
    QTest::newRow("unknown version") << "V3.9|2008-01-01" << "" << int(VersionState::Unknown);
    QTest::newRow("no rows") << "" << "" << int(VersionState::Unknown);
}

// Replaces the whole Version table through the open connection. Each non-empty argument must
// contain a '|', since both halves of the split are indexed without a check.
static void SetVersionRows(const QString &row1, const QString &row2)
{
    ExecuteSql(QStringLiteral("delete from Version"));
    int id = 1;
    for (const QString &row : {row1, row2}) {
        if (!row.isEmpty()) {
            const QStringList p = row.split(QLatin1Char('|'));
            ExecuteSql(QStringLiteral("insert into Version(id,VersionNo,PublishDate) values(?,?,?)"), {id, p[0], p[1]});
        }
        // Counts skipped rows too, so the id always tells the position: row2 gets id 2 even when
        // row1 is empty.
        ++id;
    }
}

// Every row asks CheckDatabaseVersion directly. Only the rows that expect Unknown go on through a
// full start, which must refuse them before the login and say why.
void TestStartup::versionGate()
{
    QFETCH(QString, row1);
    QFETCH(QString, row2);
    QFETCH(int, state);
    TestApp app;
    QVERIFY(app.ok());
    SetVersionRows(row1, row2);
    QCOMPARE(int(CheckDatabaseVersion()), state);
    if (state == int(VersionState::Unknown)) {
        QCOMPARE(RunStartup(app.path()), StartupResult::VersionRefused);
        QCOMPARE(m_logins, 0);
        QCOMPARE(app.ui().lastText(), QStringLiteral("The database has a version this program does not know. Start-up stops."));
    }
}

void TestStartup::upgradeNeedsTwoConfirmations_data()
{
    QTest::addColumn<QList<int>>("answers");
    // The answers in the order the questions come. One No ends it at the first question; Yes then
    // No gets as far as the second.
    QTest::newRow("first No") << QList<int>{int(Ui::Answer::No)};
    QTest::newRow("second No") << QList<int>{int(Ui::Answer::Yes), int(Ui::Answer::No)};
}

void TestStartup::upgradeNeedsTwoConfirmations()
{
    QFETCH(QList<int>, answers);
    TestApp app;
    QVERIFY(app.ok());
    SetVersionRows(QStringLiteral("V4.0|2009-01-01"), QString());
    // Queued before the start because RunStartup asks its questions while it runs, with no chance
    // to answer in between. The message count below follows from the queue: one answer gives 1 + 1
    // = 2 messages, two answers give 2 + 1 = 3.
    for (int a : answers)
        app.ui().answers.push_back(Ui::Answer(a));
    QCOMPARE(RunStartup(app.path()), StartupResult::UpgradeDeclined);
    QCOMPARE(m_logins, 0);
    // The questions, then the stop; the database stays as it was.
    QCOMPARE(app.ui().shown.size(), size_t(answers.size() + 1));
    QCOMPARE(app.ui().shown.front().buttons, Ui::Buttons::YesNo);
    // Opened here explicitly, so the version is read from the database whatever state the declined
    // start left the connection in.
    QVERIFY(OpenConnection());
    QCOMPARE(int(CheckDatabaseVersion()), int(VersionState::NeedsUpgrade));
}

void TestStartup::unreachableServerShowsTheChooser()
{
    TestApp app;
    QVERIFY(app.ok());
    app.setIni(QStringLiteral("Database"), QStringLiteral("ConnectDatabase"), QStringLiteral("SQL"));
    // Host and port in one value. Port 1 on the loopback address normally has no listener, so the
    // connection is refused at once and no outside network is needed.
    app.setIni(QStringLiteral("Database"), QStringLiteral("ServerName"), QStringLiteral("127.0.0.1:1"));
    app.setIni(QStringLiteral("Database"), QStringLiteral("LogId"), QStringLiteral("nobody"));
    // The chooser stores the embedded kind; the road then runs again from the top, not inside it.
    int chooser = 0;
    // Stands in for the chooser window. Returning true reports that a choice was made, which turns
    // the failed connection into RunAgain; the changed ini takes effect only in the next
    // RunStartup call.
    Hooks().showDatabaseChooser = [&] {
        ++chooser;
        app.setIni(QStringLiteral("Database"), QStringLiteral("ConnectDatabase"), QStringLiteral("Access"));
        return true;
    };
    QCOMPARE(RunStartup(app.path()), StartupResult::RunAgain);
    QCOMPARE(chooser, 1);
    QCOMPARE(m_logins, 0);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    // The message carries the server's own reason after the program's text.
    QVERIFY(app.ui().shown[0].text.startsWith(QStringLiteral("The database cannot be opened. Choose the database to use.\n\n")));
    QVERIFY2(app.ui().shown[0].text.contains(QStringLiteral("127.0.0.1")), qPrintable(app.ui().shown[0].text));
    QCOMPARE(app.ui().shown[0].title, QStringLiteral("Error"));
    // The second call plays the caller's part after RunAgain. It reads the ini afresh, finds the
    // embedded kind and reaches the login, so the count goes from 0 to 1 over the two runs.
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QCOMPARE(m_logins, 1);
    QCOMPARE(gDbKind, QStringLiteral("Access"));
    QVERIFY(gConnected);
    // A chooser closed without a choice ends the road.
    app.setIni(QStringLiteral("Database"), QStringLiteral("ConnectDatabase"), QStringLiteral("SQL"));
    Hooks().showDatabaseChooser = [] { return false; };
    QCOMPARE(RunStartup(app.path()), StartupResult::ConnectionFailed);
}

// Needs a live PostgreSQL server, so it is skipped where there is none. Unlike the unreachable
// address above, the server answers here and turns the login down itself.
void TestStartup::refusedServerLoginGivesTheServersReason()
{
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app;
    QVERIFY(app.ok());
    const QString server = qEnvironmentVariable("VELMORA_TEST_PG_HOST") + QLatin1Char(':')
                           + qEnvironmentVariable("VELMORA_TEST_PG_PORT");
    app.setIni(QStringLiteral("Database"), QStringLiteral("ConnectDatabase"), QStringLiteral("SQL"));
    app.setIni(QStringLiteral("Database"), QStringLiteral("ServerName"), server);
    app.setIni(QStringLiteral("Database"), QStringLiteral("LogId"), QStringLiteral("velmora_no_such_role"));
    app.setIni(QStringLiteral("Database"), QStringLiteral("ConnectMode"), QStringLiteral("0"));
    // Two answers are queued, Ok and then No, and the start must end as ConnectionFailed, not
    // RunAgain.
    app.ui().answers = {Ui::Answer::Ok, Ui::Answer::No};
    QCOMPARE(RunStartup(app.path()), StartupResult::ConnectionFailed);
    QVERIFY(!app.ui().shown.empty());
    const QString text = app.ui().shown[0].text;
    // This is PostgreSQL's own wording. It appears only if the server reports in English and
    // admits the client without a password check, as with trust authentication; password methods
    // report a failed authentication instead of naming the missing role.
    QVERIFY2(text.contains(QStringLiteral("role \"velmora_no_such_role\" does not exist")), qPrintable(text));
    QVERIFY(!LastConnectionError().isEmpty());
}

// SQLite by default creates a missing file when it opens it, and an empty new database would hide
// the loss of the real one. The start must fail and leave the path empty.
void TestStartup::missingEmbeddedDatabaseIsNotCreated()
{
    TestApp app;
    QVERIFY(app.ok());
    // The connection is closed before the file is removed, so that no open handle keeps the old
    // database in use.
    CloseConnection();
    const QString db = EmbeddedDatabasePath(app.path(), QStringLiteral("English"));
    QVERIFY(QFile::remove(db));
    QCOMPARE(RunStartup(app.path()), StartupResult::ConnectionFailed);
    QVERIFY(!QFile::exists(db));
    QCOMPARE(app.ui().shown.size(), size_t(1)); // the chooser offers nothing new on the embedded kind
    QCOMPARE(m_logins, 0);
}

// Side files of a copy the program was stopped in are removed; finished backups stay.
void TestStartup::leftoverCopiesAreRemovedAtStart()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    QVERIFY(QDir(app.path()).mkpath(QStringLiteral("DBBakUp")));
    // A restore stopped half-way leaves full copies beside the file: the restored content, its
    // side copy, the journal of its upgrade, and (an earlier version's) the previous content.
    const QStringList leftovers{QStringLiteral("DBBakUp/20240101080000.db.part"), QStringLiteral("bak.db.part"),
                                QStringLiteral("Database/English/MJDataBase.db.part"),
                                QStringLiteral("Database/English/MJDataBase.db.restore.part"),
                                QStringLiteral("Database/English/MJDataBase.db.restore.part-journal"),
                                QStringLiteral("Database/English/MJDataBase.db.restore"),
                                QStringLiteral("Database/English/MJDataBase.db.restore-journal"),
                                QStringLiteral("Database/English/MJDataBase.db.before-restore")};
    // The second name ends in ".part" but not in ".db.part", so the clean-up has to match more
    // narrowly than every partial file in the folder.
    const QStringList kept{QStringLiteral("DBBakUp/20240101070000.db"), QStringLiteral("DBBakUp/notes.part")};
    for (const QString &name : leftovers + kept) {
        // Declared inside the loop, so each file is flushed and closed before the start looks at
        // it.
        QFile f(app.file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    for (const QString &name : leftovers)
        QVERIFY2(!QFile::exists(app.file(name)), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(QFile::exists(app.file(name)), qPrintable(name));
    // The ".before-restore" file differs from the live database here, but its single byte is no
    // database content, so it goes without the notice that real data would bring.
    QVERIFY2(app.ui().shown.empty(), qPrintable(app.ui().lastText()));
}

// The previous content an unfinished restore left beside the file goes when it is the live file
// itself, or the same bytes; one that holds other data is moved among the copies a restore
// offers, and the start says where.
void TestStartup::previousContentOfARestoreIsKeptWhenItHoldsData()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // The steps that follow make the two files differ by one Log row: insert the row, copy the
    // file, then delete the row from the live one. The copy is then the only place that still
    // holds it.
    const QString live = CurrentAccessDatabaseFile(), previous = live + QStringLiteral(".before-restore");
    ExecuteSql(QStringLiteral("insert into Log(LogText) values('only in the previous content')"));
    // Closing before the copy brings everything written into the main file. With the connection
    // open, recent changes could still lie in the side log and be missing from the copy.
    CloseConnection();
    QVERIFY(QFile::copy(live, previous));
    QVERIFY(OpenConnection());
    ExecuteSql(QStringLiteral("delete from Log"));
    CloseConnection();
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QVERIFY(!QFile::exists(previous));
    const QStringList saved = QDir(app.file(QStringLiteral("DBBakUp"))).entryList({QStringLiteral("*.db")}, QDir::Files);
    QCOMPARE(saved.size(), 1);
    const QString kept = app.file(QStringLiteral("DBBakUp/")) + saved[0];
    // The start must have moved the file to a place and name that the restore list picks up; a
    // copy saved elsewhere would be kept but never offered.
    QVERIFY(DatabaseCopies().contains(kept));
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), LangText(QStringLiteral("mdlMain"), QStringLiteral("PreviousKept")).arg(kept));
    // A notice, not an error: its title says what happened.
    QCOMPARE(app.ui().shown.back().title, LangText(QStringLiteral("mdlMain"), QStringLiteral("PreviousKeptTitle")));
    QVERIFY(app.ui().shown.back().title != ErrorTitle());

    // A hard link of the live file, and a byte copy of it, hold nothing else: they go, unsaid.
    for (const bool link : {true, false}) {
        // The start just before left the connection open. It is closed again so that the live file
        // is complete when it is linked or copied.
        CloseConnection();
        app.ui().clear();
        // link() returns 0 on success and, like QFile::copy, fails if the target exists, so the
        // second round depends on the first having removed the file. Deleting a hard link takes
        // away one name only; the live database keeps its content.
        QVERIFY(link ? ::link(QFile::encodeName(live).constData(), QFile::encodeName(previous).constData()) == 0 : QFile::copy(live, previous));
        QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
        QVERIFY(!QFile::exists(previous));
        QVERIFY(app.ui().shown.empty());
        // Still the one copy saved in the first part: neither the link nor the identical copy was
        // added to the backups.
        QCOMPARE(QDir(app.file(QStringLiteral("DBBakUp"))).entryList({QStringLiteral("*.db")}, QDir::Files).size(), 1);
    }
}

// The lock lies in the program folder, whatever the temporary folder; a lock whose program is
// gone is taken over.
// A damaged embedded database found at start: one message naming it and the copies a restore can
// take, no offer of another database (which would lead back to the same file), and the file left
// byte for byte as it was. It is checked when the last run left its log beside it, or when it
// does not open.
void TestStartup::damagedDatabaseIsReportedOnce_data()
{
    // An empty value means the whole file is replaced by plain text.
    QTest::addColumn<QByteArray>("damage");  // written over the file from the third page on
    QTest::addColumn<bool>("logBeside");
    QTest::addColumn<bool>("copies");
    // Read only inside the branch that makes copies, so a row that sets this must set copies as
    // well.
    QTest::addColumn<bool>("cleanExit");  // the exit found the file whole before it was damaged
    QTest::newRow("pages overwritten, log left beside, copies") << QByteArray(8192, 'X') << true << true << false;
    QTest::newRow("pages overwritten, log left beside, no copy") << QByteArray(8192, 'X') << true << false << false;
    // An exit that found the file whole must not hide damage done afterwards, even though no log
    // beside the file points to it.
    QTest::newRow("pages overwritten after a clean exit, no log") << QByteArray(8192, 'X') << false << true << true;
    QTest::newRow("pages overwritten, no exit recorded, no log") << QByteArray(8192, 'X') << false << false << false;
    QTest::newRow("no database at all") << QByteArray() << false << true << false;
}

void TestStartup::damagedDatabaseIsReportedOnce()
{
    QFETCH(QByteArray, damage);
    QFETCH(bool, logBeside);
    QFETCH(bool, copies);
    QFETCH(bool, cleanExit);
    TestApp app;
    QVERIFY(app.ok());
    QStringList expectedCopies;
    if (copies) {
        // The copy functions return a string, and "0" stands for success. Both copies are made
        // while the database is still whole.
        QCOMPARE(BackupAccessDatabase(app.file(QStringLiteral("bak.db"))), QStringLiteral("0"));
        QVERIFY(QDir(app.path()).mkpath(QStringLiteral("DBBakUp")));
        QCOMPARE(CopyAccessDatabase(app.file(QStringLiteral("DBBakUp/20240305080000.db"))), QStringLiteral("0"));
        if (cleanExit)
            QVERIFY(RunExitSequence());
        // Newest first.
        QFile older(app.file(QStringLiteral("bak.db")));
        // Both copies were made moments apart, so one is moved back a day to fix the order. The
        // list goes by file time, not by the date in a name: the file named for 2024 is expected
        // ahead of yesterday's bak.db.
        QVERIFY(older.open(QIODevice::ReadWrite)
                && older.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        expectedCopies << app.file(QStringLiteral("DBBakUp/20240305080000.db")) << app.file(QStringLiteral("bak.db"));
    }
    CloseConnection();
    const QString file = CurrentAccessDatabaseFile();
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (damage.isEmpty()) {
            // The replacement text must not be empty, because SQLite takes a file of zero length
            // for a valid, empty database.
            f.resize(0);
            f.write("this is no database, and it is not empty");
        } else {
            // Skips two pages of 4096 bytes. The 8192 bytes of damage then cover offsets 8192 to
            // 16383, the third and fourth pages, and leave the file header in the first page
            // intact.
            f.seek(2 * 4096);
            f.write(damage);
        }
    }
    // The log is created empty: its presence alone is the sign that the last run did not end
    // properly.
    if (logBeside) {
        QFile wal(file + QStringLiteral("-wal"));
        QVERIFY(wal.open(QIODevice::WriteOnly));
    }
    // Taken after the damage and before the start, so the comparison at the end shows what the
    // start itself changed.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QStringList besideBefore = QFileInfo(file).dir().entryList(QDir::Files);
    int chooser = 0;
    // Returns true as if a choice had been made, so a start that wrongly offers the chooser shows
    // up in the count, which must stay 0.
    Hooks().showDatabaseChooser = [&] {
        ++chooser;
        return true;
    };
    QCOMPARE(RunStartup(app.path()), StartupResult::DatabaseDamaged);
    QCOMPARE(chooser, 0);
    QCOMPARE(m_logins, 0);
    QVERIFY(!gConnected);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    const QString text = app.ui().shown[0].text;
    // The message opens with the damaged file's path and closes with either the list of copies or
    // the text for none. The parts between are left open by these checks.
    QVERIFY2(text.startsWith(LangText(QStringLiteral("mdlMain"), QStringLiteral("Damaged")).arg(file)), qPrintable(text));
    if (copies)
        QVERIFY2(text.endsWith(LangText(QStringLiteral("mdlMain"), QStringLiteral("Copies")) + QLatin1Char('\n') + expectedCopies.join(QLatin1Char('\n'))),
                 qPrintable(text));
    else
        QVERIFY2(text.endsWith(LangText(QStringLiteral("mdlMain"), QStringLiteral("NoCopies"))), qPrintable(text));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll() == before);
    // The check wrote nothing beside it either: no log, no index of one.
    QCOMPARE(QFileInfo(file).dir().entryList(QDir::Files), besideBefore);
}

void TestStartup::singleInstanceLockInProgramFolder()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QString lockPath = app.file(QStringLiteral("Velmora.lock"));
    QVERIFY(AcquireSingleInstance(app.path()));
    QVERIFY(QFile::exists(lockPath));
    // QLockFile refuses a second lock even within one process, so this object can play the other
    // program. A timeout of 0 makes tryLock give up at once.
    QLockFile second(lockPath); // a second program on the same folder
    QVERIFY(!second.tryLock(0));
    ReleaseSingleInstance();
    QVERIFY(!QFile::exists(lockPath));

    // A lock left behind by a program that has ended.
    QByteArray content;
    {
        // Lets QLockFile write a genuine lock file to use as a pattern. It has to be read inside
        // this block, because the destructor unlocks and deletes the file.
        QLockFile model(lockPath);
        QVERIFY(model.tryLock(0));
        QFile f(lockPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        content = f.readAll();
    }
    // A short-lived process supplies a process id that was real and is now dead. The id is read
    // before waiting for the end, since QProcess reports 0 once the process has finished.
    QProcess ended;
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForStarted());
    const qint64 pid = ended.processId();
    QVERIFY(ended.waitForFinished());
    // Swaps only the first line, the process id: "4321\nrest" becomes "5000\nrest" for an ended
    // process 5000. The remaining lines must stay, because QLockFile checks whether the process is
    // alive only when the recorded host name is this machine's.
    content = QByteArray::number(pid) + content.mid(content.indexOf('\n'));
    {
        // The block closes the file, so the full content is on disk before the lock is tried.
        QFile f(lockPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QVERIFY(AcquireSingleInstance(app.path()));
    ReleaseSingleInstance();
}


void TestStartup::iniWithServerPasswordIsOwnerOnly_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ownerOnly");
    QTest::newRow("no password") << QString() << false;
    QTest::newRow("password") << "s3cret" << true;
}

void TestStartup::iniWithServerPasswordIsOwnerOnly()
{
    QFETCH(QString, password);
    QFETCH(bool, ownerOnly);
    TestApp app;
    QVERIFY(app.ok());
    app.setIni(QStringLiteral("Database"), QStringLiteral("LogPassword"), password);
    // The loose starting mode, 0644, is set explicitly so that the result does not depend on the
    // umask. The mask below picks out the group and other bits: 0644 leaves 0044, which is not
    // owner-only, while 0600 leaves 0.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QVERIFY(QFile::setPermissions(IniPath(), open));
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QCOMPARE((QFile::permissions(IniPath()) & others) == 0, ownerOnly);
    // A later write of the file keeps its mode.
    QVERIFY(WriteSetting(QStringLiteral("Database"), QStringLiteral("LastLoginID"), QStringLiteral("admin")));
    QCOMPARE((QFile::permissions(IniPath()) & others) == 0, ownerOnly);
}

// Runs on QCoreApplication, so no widget can be created here. That is why the login and the
// chooser are hooks and the messages are read from app.ui().
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
