// The program's exit as the operator takes it, System -> Exit -> Yes, clicked while a window works:
// the click arrives inside the window's own work, while an exchange waits for a controller's reply,
// and the program's own event loop runs. The window stops, stores what it read and closes, the exit
// sequence runs, the program ends, and the next start finds the database whole with every record
// read stored once. A window that keeps its work keeps the program running and is named.
#include "MonitorFixture.h"

#include "ProgramWindows.h"
#include "controllers/ControllerWindows.h"
#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/DatabaseFiles.h"
#include "core/Startup.h"
#include "monitor/frmMacReal.h"
#include "records/frmMacData.h"
#include "shell/ShellHooks.h"
#include "shell/WindowClosing.h"
#include "shell/frmMDI.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCloseEvent>
#include <QPointer>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr int kMonitorExitSwipes = 400;
// Far past the few seconds an exit takes, far short of a hang's endless wait.
constexpr int kExitWatchdogMs = 20000;

int MonitorExitStored() { return ExecuteSql(QStringLiteral("select count(*) from MJ_MacRecord"), true).Value(0).toInt(); }

QStringList MonitorExitDayLines()
{
    QFile f(gAppPath + QStringLiteral("Data/DCJL") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt"));
    QStringList lines;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                lines << QString::fromLatin1(line.trimmed());
    return lines;
}

void MonitorExitTrigger(QWidget *window, const char *name)
{
    auto *action = window->findChild<QAction *>(QLatin1String(name));
    QVERIFY2(action && action->isEnabled(), name);
    action->trigger();
}

// Ends the test program as failed when the program it runs has not ended in time: a hang must
// fail at once, not wait for the test runner's own limit.
class ExitWatchdog {
public:
    explicit ExitWatchdog(int ms)
        : m_thread([this, ms] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_ended.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_done; })) {
                  std::fprintf(stderr, "FAIL! the program did not end within %d ms of its exit\n", ms);
                  std::fflush(stderr);
                  std::_Exit(EXIT_FAILURE);
              }
          })
    {
    }
    ~ExitWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};

// The program's own event loop, ended as the program ends it.
void RunProgramLoop()
{
    QApplication::setQuitOnLastWindowClosed(false);
    ShellHooks().programEnded = [] { QCoreApplication::quit(); };
    const ExitWatchdog watchdog(kExitWatchdogMs);
    QApplication::exec();
}

// The main window's menu item (System -> Exit unless said), clicked once the first request that
// `when` picks arrives at a controller: inside the window's exchange with it, before the reply.
void ExitWhenAsked(Simulator &sim, frmMDI *main, std::function<bool(const FrameLogEntry &)> when,
                   const QString &item = QStringLiteral("mnuTrayClose"))
{
    auto clicked = std::make_shared<bool>(false);
    QObject::connect(&sim, &Simulator::requestArrived, main, [main, when = std::move(when), clicked, item](const FrameLogEntry &e) {
        if (*clicked || !when(e))
            return;
        *clicked = true;
        main->MenuItem(item)->trigger();
    });
}

// A work window in the main window's area whose work goes on until the test ends it, as a device
// wait would: a close asked meanwhile waits for that end, and the window then closes itself.
class BusyWindow : public QWidget {
public:
    BusyWindow() : m_deferral(this)
    {
        setObjectName(QStringLiteral("busy"));
        setWindowTitle(QStringLiteral("Busy work"));
        setAttribute(Qt::WA_DeleteOnClose);
        m_work.emplace(m_deferral);
    }
    void EndWork() { m_work.reset(); }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (!m_deferral.Defer(event))
            QWidget::closeEvent(event);
    }

private:
    CloseDeferral m_deferral;
    std::optional<CloseDeferral::Scope> m_work;
};

// The main window (gone once closed), shown with a busy window in its area.
QPointer<frmMDI> MainWithBusyWindow(QPointer<BusyWindow> *busy)
{
    QPointer<frmMDI> main = new frmMDI;
    main->show();
    *busy = new BusyWindow;
    main->findChild<QMdiArea *>()->addSubWindow(*busy)->show();
    return main;
}

int Frames(frmMDI &main) { return int(main.findChild<QMdiArea *>()->subWindowList().size()); }

// The employees whose cards are swiped: their swipes go to the card records.
void AddSwipeEmployees(int count)
{
    BulkWriter writer;
    for (int i = 1; i <= count; ++i)
        writer.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo) values(?,?,?)"),
                      {QStringLiteral("E%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("100%1").arg(i, 5, 10, QLatin1Char('0'))});
    writer.Flush();
    QVERIFY(writer.Commit());
}

// The database the next start opens is whole, its record rows each once.
void CheckDatabaseWhole(const TestApp &app)
{
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    if (app.engine() == TestApp::Engine::SQLite) {
        QSqlQuery check(SharedDb());
        QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
    }
}

// After the exit: no window, no connection, nothing left beside the embedded file, and nothing
// talks to the controllers any more.
void CheckProgramEnded(const TestApp &app, const QPointer<frmMDI> &main, const Simulator &sim)
{
    QTRY_VERIFY_WITH_TIMEOUT(main.isNull(), 60000);
    QVERIFY(!SharedDb().isOpen());
    QVERIFY(!ProgramUnloading());
    if (app.engine() == TestApp::Engine::SQLite) {
        const QString file = CurrentAccessDatabaseFile();
        QCOMPARE(QFileInfo(file).dir().entryList(QDir::Files), QStringList{QStringLiteral("MJDataBase.db")});
    }
    const qsizetype frames = sim.log().size();
    QTest::qWait(100);
    QCOMPARE(sim.log().size(), frames);
}

} // namespace

class TestMonitorExit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void exitWhileTheMonitorWatches_data();
    void exitWhileTheMonitorWatches();
    void exitWhileACollectionRuns_data();
    void exitWhileACollectionRuns();
    void reLoginWhileTheMonitorStores();
    void restoreWhileTheMonitorStores_data() { TestApp::AddEngineRows(); }
    void restoreWhileTheMonitorStores();
    void exitStopsWhereAWindowKeepsItsWork();
    void aWindowClosingItselfTakesItsFrame_data();
    void aWindowClosingItselfTakesItsFrame();
    void exitWaitsForAWindowStillEnding();
    void exitGivesUpOnAWindowStillEnding();
    void reLoginTwiceWhileAWindowEnds();
    void reLoginStartsAfterTheClosedWindowsAreGone();

private:
    // Controller M0012 at a port of its own (and M0013 when `second`), its doors in area Site.
    QStringList AddControllers(bool second);
    // The main window with the monitor open on door M0012-1 (and M0013-1 when `second`), started
    // with Watch or Watch and store.
    frmMacReal *OpenMonitor(frmMDI &main, bool storing, bool second = false);
    // Card after card swiped at M0012 while the monitor reads; `readsBeforeSwipe[k]` holds how
    // many reads were asked for before the k-th swipe.
    void StartSwipes(QTimer &timer, QList<int> &readsBeforeSwipe, bool passed = true);
    // The swipes the monitor read: a read of index k found its record when it came after the k-th
    // swipe (the simulator answers in this thread); a record is read once the slot before it is
    // checked too. Only the reads from the `from`-th request on when given.
    QSet<int> SwipesRead(const QList<int> &readsBeforeSwipe, int from = 0) const;

    std::unique_ptr<Simulator> m_sim;
    SimController *m_ctl = nullptr;
    int m_program = 0;
};

void TestMonitorExit::init()
{
    m_sim.reset();
    m_ctl = nullptr;
    RegisterProgramWindows();
}

frmMacReal *TestMonitorExit::OpenMonitor(frmMDI &main, bool storing, bool second)
{
    const QStringList doors = AddControllers(second);
    main.show();
    if (!main.OpenNode(QStringLiteral("MacReal")))
        return nullptr;
    auto *w = qobject_cast<frmMacReal *>(main.findChild<QMdiArea *>()->activeSubWindow()->widget());
    MakeQuick(w->Exchange());
    SelectDoors(w->findChild<QListWidget *>(QStringLiteral("ListView")), doors);
    MonitorExitTrigger(w, storing ? "cmdReal" : "cmdStart");
    // Positioned on the empty controllers before the first swipe.
    if (!QTest::qWaitFor([&] { return DataOf(*m_sim, "20").size() >= doors.size(); }, 5000))
        return nullptr;
    return w;
}

QStringList TestMonitorExit::AddControllers(bool second)
{
    // A port of its own for each case: a late answer of one case must not reach the next.
    const quint16 port = MonitorTestPort(2, 2 * (m_program++ % 15));
    m_sim = std::make_unique<Simulator>();
    m_ctl = m_sim->addUdpController(4, 12, QHostAddress(QStringLiteral("127.0.0.2")), port);
    AddDoorController(QStringLiteral("M0012"), QStringLiteral("0400012"), "TCP/IP", QStringLiteral("127.0.0.2"), QString::number(port));
    QStringList doors{QStringLiteral("M0012-1")};
    if (second) {
        m_sim->addUdpController(4, 13, QHostAddress(QStringLiteral("127.0.0.3")), port + 1);
        AddDoorController(QStringLiteral("M0013"), QStringLiteral("0400013"), "TCP/IP", QStringLiteral("127.0.0.3"), QString::number(port + 1));
        doors << QStringLiteral("M0013-1");
    }
    AddArea(QStringLiteral("Site"), QString());
    ExecuteSql(QStringLiteral("update LayerDoorInfo set vLayerId='Site'"));
    return doors;
}

void TestMonitorExit::StartSwipes(QTimer &timer, QList<int> &readsBeforeSwipe, bool passed)
{
    readsBeforeSwipe = {0};
    QObject::connect(&timer, &QTimer::timeout, &timer, [this, &readsBeforeSwipe, passed] {
        if (readsBeforeSwipe.size() > kMonitorExitSwipes)
            return;
        readsBeforeSwipe << int(DataOf(*m_sim, "20").size());
        m_ctl->swipe(100 * 65536 + quint32(readsBeforeSwipe.size() - 1), 1, passed);
    });
    timer.start(2);
}

QSet<int> TestMonitorExit::SwipesRead(const QList<int> &readsBeforeSwipe, int from) const
{
    QSet<int> read, found;
    int p = 0;  // reads are counted over every controller's, as the swipes counted them
    for (const FrameLogEntry &e : m_sim->log()) {
        if (e.baseCode != QLatin1String("20"))
            continue;
        if (e.controller == m_ctl->serial()) {
            const int index = e.dataHex.left(6).toInt(nullptr, 16);
            // The read that first found it; a later read of it checks the slot before the record
            // found next, whose read it completes.
            if (index >= 1 && index < readsBeforeSwipe.size() && p >= readsBeforeSwipe.at(index)) {
                const int completed = found.contains(index) ? index + 1 : index;
                if (p >= from && (completed == index || found.contains(completed)))
                    read.insert(completed);
                found.insert(index);
            }
        }
        ++p;
    }
    return read;
}

void TestMonitorExit::exitWhileTheMonitorWatches_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<bool>("storing");
    // A second controller that stops answering once a few dozen swipes have come: the exit is
    // clicked while the monitor waits out the sends of its first unanswered read.
    QTest::addColumn<bool>("silent");
    // Refused swipes, the first held on screen for a minute: the exit is clicked during the hold.
    QTest::addColumn<bool>("hold");
    const struct {
        const char *name;
        bool storing, silent, hold;
    } cases[] = {{"watch", false, false, false},
                 {"watch and store", true, false, false},
                 {"store, a controller silent", true, true, false},
                 {"store, a record held", true, false, true}};
    for (const auto &c : cases) {
        QTest::addRow("sqlite, %s", c.name) << int(TestApp::Engine::SQLite) << c.storing << c.silent << c.hold;
        QTest::addRow("postgres, %s", c.name) << int(TestApp::Engine::PostgreSQL) << c.storing << c.silent << c.hold;
    }
}

void TestMonitorExit::exitWhileTheMonitorWatches()
{
    QFETCH(bool, storing);
    QFETCH(bool, silent);
    QFETCH(bool, hold);
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "16=111111");
    AddSwipeEmployees(kMonitorExitSwipes);
    QPointer<frmMDI> main = new frmMDI;  // goes once closed
    QPointer<frmMacReal> w = OpenMonitor(*main, storing, silent);
    QVERIFY(w);
    QVERIFY(w->Polling());
    // Cards are swiped one after the other every few milliseconds; the exit is clicked while the
    // monitor waits for the reply to a read, once a few dozen swipes have come.
    QList<int> readsBeforeSwipe;
    QTimer swipes;
    gShowAlarm = true;
    w->findChild<QComboBox *>(QStringLiteral("cmbSeconds"))->setCurrentText(QString::number(hold ? 60 : 0));
    StartSwipes(swipes, readsBeforeSwipe, !hold);
    // The hold lets the event loop run beneath the poll cycle (the program's own loop is level 1).
    QTimer holdClick;
    QObject::connect(&holdClick, &QTimer::timeout, &holdClick, [&] {
        if (w && w->CycleRunning() && QThread::currentThread()->loopLevel() > 1
            && w->findChild<CoolGrid *>(QStringLiteral("CoolGrid_1"))->Rows() > 1) {
            holdClick.stop();
            main->MenuItem(QStringLiteral("mnuTrayClose"))->trigger();
        }
    });
    if (hold)
        holdClick.start(5);
    SimController *other = silent ? m_sim->controller(QStringLiteral("0400013")) : nullptr;
    QVERIFY(!silent || other);
    QObject::connect(&swipes, &QTimer::timeout, &swipes, [&] {
        if (other && readsBeforeSwipe.size() == 41)
            other->faults << SimFault();  // no reply, to every request from now on
    });
    ExitWhenAsked(*m_sim, main, [&](const FrameLogEntry &e) {
        if (other)
            return e.controller == other->serial() && !other->faults.isEmpty();
        return !hold && e.baseCode == QLatin1String("20") && readsBeforeSwipe.size() > 40;
    });
    RunProgramLoop();
    swipes.stop();
    QVERIFY(w.isNull());
    CheckProgramEnded(app, main, *m_sim);

    CheckDatabaseWhole(app);
    const QSet<int> read = SwipesRead(readsBeforeSwipe);
    QVERIFY(read.size() >= 1);
    // Watching stores nothing; storing stores every swipe read, once, with its day-file line.
    const int expected = storing ? int(read.size()) : 0;
    QCOMPARE(MonitorExitStored(), expected);
    QCOMPARE(ExecuteSql(QStringLiteral("select count(distinct cCardNo) from MJ_MacRecord")).Value(0).toInt(), expected);
    const QStringList lines = MonitorExitDayLines();
    QCOMPARE(lines.size(), expected);
    QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
}

void TestMonitorExit::exitWhileACollectionRuns_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("code");    // the exit comes while the request of this command and
    QTest::addColumn<int>("occurrence");  // occurrence (from 1) waits for its reply
    QTest::addColumn<int>("batches");     // the batches read by then
    for (const auto &[engine, name] : {std::pair{TestApp::Engine::SQLite, "sqlite"}, std::pair{TestApp::Engine::PostgreSQL, "postgres"}}) {
        QTest::addRow("%s, batch 5", name) << int(engine) << QStringLiteral("2F") << 6 << 6;
        // After the last batch, while the count taken before deleting is asked for.
        QTest::addRow("%s, count before deleting", name) << int(engine) << QStringLiteral("18") << 2 << 21;
    }
}

void TestMonitorExit::exitWhileACollectionRuns()
{
    QFETCH(QString, code);
    QFETCH(int, occurrence);
    QFETCH(int, batches);
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "17=111111");
    const quint16 port = MonitorTestPort(2, 30 + m_program++ % 8);
    m_sim = std::make_unique<Simulator>();
    m_ctl = m_sim->addUdpController(4, 12, QHostAddress(QStringLiteral("127.0.0.2")), port);
    AddDoorController(QStringLiteral("M0012"), QStringLiteral("0400012"), "TCP/IP", QStringLiteral("127.0.0.2"), QString::number(port));
    // Twenty batches of distinct swipes, a minute apart.
    const QDateTime first(QDate(2026, 3, 2), QTime(8, 0));
    constexpr int kRecords = 20 * 51;
    for (int i = 0; i < kRecords; ++i)
        m_ctl->records.append({quint32(0x0A0000 + i), 0x81, first.addSecs(60 * i)});
    QPointer<frmMDI> main = new frmMDI;
    main->show();
    QVERIFY(main->OpenNode(QStringLiteral("MacData")));
    QPointer<frmMacData> w = qobject_cast<frmMacData *>(main->findChild<QMdiArea *>()->activeSubWindow()->widget());
    QVERIFY(w);
    MakeQuick(w->Exchange());
    // Read and delete.
    w->findChild<QCheckBox *>(QStringLiteral("chkDel"))->setChecked(true);
    w->SelectAll();
    int asked = 0;
    ExitWhenAsked(*m_sim, main, [&](const FrameLogEntry &e) { return e.baseCode == code && ++asked == occurrence; });
    QTimer::singleShot(0, w, [w] { w->RunCommand(QStringLiteral("cmdStart")); });
    RunProgramLoop();
    QVERIFY(w.isNull());
    CheckProgramEnded(app, main, *m_sim);

    // No record left the controller; those of the batches read are stored, once each, with their
    // day-file lines.
    for (const FrameLogEntry &e : m_sim->log())
        QVERIFY2(e.baseCode != QLatin1String("21"), "21 while records were not stored");
    QCOMPARE(m_ctl->records.size(), kRecords);
    CheckDatabaseWhole(app);
    int stored = 0;
    for (const char *table : {"MJ_MacRecord", "MJ_MacANRecord", "MJ_MacJBRecord"})
        stored += ExecuteSql(QStringLiteral("select count(*) from ") + QLatin1String(table), true).Value(0).toInt();
    const int read = qMin(kRecords, batches * 51);
    QCOMPARE(stored, read);
    const QStringList lines = MonitorExitDayLines();
    QCOMPARE(lines.size(), read);
    QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
}

void TestMonitorExit::reLoginWhileTheMonitorStores()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", "16=111111");
    AddSwipeEmployees(kMonitorExitSwipes);
    QPointer<frmMDI> main = new frmMDI;
    QPointer<frmMacReal> w = OpenMonitor(*main, true);
    QVERIFY(w);
    // System -> Log in again, OK and Yes, clicked while the monitor waits for a reply: the start-up
    // road runs once the old main window is gone, as after a restart that waited for nothing.
    int startups = 0;
    bool mainGoneAtStart = false;
    const std::function<void()> startup = ShellHooks().startup;
    ShellHooks().startup = [&] {
        ++startups;
        mainGoneAtStart = !frmMDI::Instance() && !w;
        QCoreApplication::quit();
    };
    QList<int> readsBeforeSwipe;
    QTimer swipes;
    StartSwipes(swipes, readsBeforeSwipe);
    ExitWhenAsked(*m_sim, main, [&](const FrameLogEntry &e) {
        return e.baseCode == QLatin1String("20") && readsBeforeSwipe.size() > 40;
    }, QStringLiteral("mnuReLogin"));
    RunProgramLoop();
    swipes.stop();
    ShellHooks().startup = startup;
    QCOMPARE(startups, 1);
    QVERIFY(mainGoneAtStart);
    CheckProgramEnded(app, main, *m_sim);
    CheckDatabaseWhole(app);
    const QSet<int> read = SwipesRead(readsBeforeSwipe);
    QCOMPARE(MonitorExitStored(), int(read.size()));
    QCOMPARE(MonitorExitDayLines().size(), int(read.size()));
}

// System -> Restore, Ok, Ok (and No to the restart the server road offers), clicked while the
// monitor stores and waits for a reply: the monitor stops, and every swipe it read from then on is
// stored in the restored database, once, with its one day-file line; nothing is dropped unsaid.
void TestMonitorExit::restoreWhileTheMonitorStores()
{
    TESTAPP_FOR_ENGINE(app);
    const bool server = app.engine() == TestApp::Engine::PostgreSQL;
    app.loginAs("op", "16=111111/57=111111");
    AddSwipeEmployees(kMonitorExitSwipes);
    QPointer<frmMDI> main = new frmMDI;
    QPointer<frmMacReal> w = OpenMonitor(*main, true);
    QVERIFY(w);
    // The backup holds the controller, its door and the employees, and no record.
    const QString backup = app.file(server ? QStringLiteral("backup.bak") : QStringLiteral("backup.db"));
    QCOMPARE(server ? BackupSqlDatabase(backup) : BackupAccessDatabase(backup), QStringLiteral("0"));
    app.ui().answers = {Ui::Answer::Ok, Ui::Answer::Ok, Ui::Answer::No};
    app.ui().files = {backup};
    QList<int> readsBeforeSwipe;
    QTimer swipes;
    StartSwipes(swipes, readsBeforeSwipe);
    int clickedAt = -1;  // the read request the restore was clicked in, counted as SwipesRead counts
    QObject::connect(m_sim.get(), &Simulator::requestArrived, main, [&](const FrameLogEntry &e) {
        if (clickedAt >= 0 || e.baseCode != QLatin1String("20") || readsBeforeSwipe.size() <= 40)
            return;
        clickedAt = int(DataOf(*m_sim, "20").size());  // logged once answered, after the click
        main->MenuItem(QStringLiteral("mnuRestData"))->trigger();
    });
    QVERIFY(QTest::qWaitFor([&] { return clickedAt >= 0 && w && !w->Polling() && !w->CycleRunning(); }, 30000));
    swipes.stop();
    QVERIFY(std::any_of(app.ui().shown.begin(), app.ui().shown.end(),
                        [](const Ui::Message &m) { return m.text == LangText("frmMDI", "RestoreOk"); }));
    QVERIFY(main);
    const QSet<int> read = SwipesRead(readsBeforeSwipe, clickedAt);
    QVERIFY(!read.isEmpty());
    QSet<int> stored;
    for (Recordset rs = ExecuteSql(QStringLiteral("select cCardNo from MJ_MacRecord")); !rs.Eof(); rs.MoveNext())
        stored.insert(int(rs.Text(0).toLongLong(nullptr, 16) % 65536));  // the card in hex: 100, then the swipe
    const auto text = [](const QSet<int> &set) {
        QList<int> list(set.begin(), set.end());
        std::sort(list.begin(), list.end());
        QStringList out;
        for (int n : list)
            out << QString::number(n);
        return out.join(QLatin1Char(' '));
    };
    QVERIFY2(stored.contains(read), qPrintable(QStringLiteral("read %1; stored %2").arg(text(read), text(stored))));
    QCOMPARE(MonitorExitStored(), int(stored.size()));
    const QStringList lines = MonitorExitDayLines();
    QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
    delete main;
    QVERIFY(w.isNull());
}

void TestMonitorExit::exitStopsWhereAWindowKeepsItsWork()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", "16=111111");
    QPointer<frmMDI> main = new frmMDI;  // goes once closed
    QPointer<frmMacReal> w = OpenMonitor(*main, true);
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() >= 1, 60000);
    // A work window that refuses to close, as one with an unanswered question would.
    auto *keeper = new QWidget;
    keeper->setObjectName(QStringLiteral("keeper"));
    struct Refuses : QObject {
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Close) {
                e->ignore();
                return true;
            }
            return false;
        }
    } refuses;
    keeper->installEventFilter(&refuses);
    main->findChild<QMdiArea *>()->addSubWindow(keeper)->show();
    ExecuteSql(QStringLiteral("insert into Log(LogText) values('kept')"));
    app.ui().shown.clear();
    QVERIFY(!main->close());
    // The program goes on, and says which window kept it: its database open and untouched by the
    // exit sequence, no copy made.
    QVERIFY(main->isVisible());
    QVERIFY(SharedDb().isOpen());
    QVERIFY(!ProgramUnloading());
    QCOMPARE(app.ui().lastText(), Lang("frmMDI", "WindowKept").arg(QStringLiteral("keeper")));
    QVERIFY(!QFileInfo::exists(app.file(QStringLiteral("bak.db"))));
    QCOMPARE(ExecuteSql(QStringLiteral("select count(*) from Log where LogText='kept'")).Value(0).toInt(), 1);
    // Once it lets go, the operator's next Exit ends the program.
    keeper->removeEventFilter(&refuses);
    QTimer::singleShot(0, main, [main] { main->MenuItem(QStringLiteral("mnuTrayClose"))->trigger(); });
    RunProgramLoop();
    QTRY_VERIFY_WITH_TIMEOUT(main.isNull(), 60000);
    QVERIFY(QFileInfo::exists(app.file(QStringLiteral("bak.db"))));
}

void TestMonitorExit::aWindowClosingItselfTakesItsFrame_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("code");  // the frame's close comes while the 2nd request of it waits
    // Stopped, its last cycle still waiting for a reply.
    QTest::newRow("monitor after Stop") << QStringLiteral("MacReal") << QStringLiteral("20");  // Stop comes with it
    // "Open door" over the four doors, at the second door.
    QTest::newRow("remote doors mid open door") << QStringLiteral("MacOpendoor") << QStringLiteral("1A");
}

void TestMonitorExit::aWindowClosingItselfTakesItsFrame()
{
    // The operator closes a window's frame while its work waits for a controller: the window ends
    // its work, then closes itself, and its frame goes with it; no empty frame stays behind.
    QFETCH(QString, node);
    QFETCH(QString, code);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", "15=111111/16=111111");
    AddControllers(false);
    for (int door = 2; door <= 4; ++door)
        ExecuteSql(QStringLiteral("insert into LayerDoorInfo(vLayerId,vDoorId) values('Site',?)"), {QStringLiteral("M0012-%1").arg(door)});
    QPointer<frmMDI> main = new frmMDI;
    main->show();
    QVERIFY(main->OpenNode(node));
    QPointer<QMdiSubWindow> frame = main->findChild<QMdiArea *>()->activeSubWindow();
    QVERIFY(frame);
    QPointer<QWidget> w = frame->widget();
    // Replies come late, within the wait.
    SimFault late{SimFault::Delay, 0};
    late.delayMs = 100;
    m_ctl->faults << late;
    auto *monitor = qobject_cast<frmMacReal *>(w.data());
    bool asked = false, closedAtOnce = true;
    int seen = 0;
    QObject::connect(m_sim.get(), &Simulator::requestArrived, frame, [&](const FrameLogEntry &e) {
        if (asked || e.baseCode != code || ++seen != 2)
            return;
        asked = true;
        if (monitor)
            MonitorExitTrigger(monitor, "cmdStop");
        closedAtOnce = frame->close();
    });
    if (monitor) {
        MakeQuick(monitor->Exchange());
        MonitorExitTrigger(w, "cmdReal");
    } else {
        w->findChild<QAction *>(QStringLiteral("cmdAll"))->trigger();
        QTimer::singleShot(0, w, [w] { MonitorExitTrigger(w, "cmdOpenDoor"); });
    }
    QTRY_VERIFY_WITH_TIMEOUT(asked, 60000);
    QVERIFY(!closedAtOnce);
    QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(frame.isNull(), 60000);
    QCOMPARE(Frames(*main), 0);
    QTimer::singleShot(0, main, [main] { main->MenuItem(QStringLiteral("mnuTrayClose"))->trigger(); });
    RunProgramLoop();
    QTRY_VERIFY_WITH_TIMEOUT(main.isNull(), 60000);
}

void TestMonitorExit::exitWaitsForAWindowStillEnding()
{
    // Exit while a window ends work that outlasts many of the exit's looks at it: asked again and
    // again, it is still ending its work, and the exit sequence waits for it (a window taken for
    // closed would have it run under that work). Once the work ends, the window closes with its
    // frame and the program ends.
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", "16=111111");
    QPointer<BusyWindow> busy;
    QPointer<frmMDI> main = MainWithBusyWindow(&busy);
    bool waited = false;
    QTimer::singleShot(0, main, [main] { main->MenuItem(QStringLiteral("mnuTrayClose"))->trigger(); });
    QTimer::singleShot(300, busy, [&] {
        // Fifteen looks later.
        waited = main && main->isVisible() && ProgramUnloading() && SharedDb().isOpen()
                 && !QFileInfo::exists(app.file(QStringLiteral("bak.db"))) && Frames(*main) == 1;
        busy->EndWork();
    });
    RunProgramLoop();
    QVERIFY(waited);
    QVERIFY(busy.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(main.isNull(), 60000);
    QVERIFY(QFileInfo::exists(app.file(QStringLiteral("bak.db"))));
}

void TestMonitorExit::exitGivesUpOnAWindowStillEnding()
{
    // A window still ending its work when the exit's wait is over (30 s, shortened here) stops the
    // exit with one line naming it; the program goes on, and the window closes with its frame once
    // its work ends. The next Exit then ends the program.
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", "16=111111");
    frmMDI::SetUnloadWaitMs(200);
    const struct WaitPutBack {
        ~WaitPutBack() { frmMDI::SetUnloadWaitMs(0); }
    } putBack;
    QPointer<BusyWindow> busy;
    QPointer<frmMDI> main = MainWithBusyWindow(&busy);
    app.ui().shown.clear();
    QVERIFY(!main->close());
    QTRY_COMPARE_WITH_TIMEOUT(app.ui().lastText(), Lang("frmMDI", "WindowKept").arg(QStringLiteral("Busy work")), 60000);
    const size_t said = app.ui().shown.size();
    QVERIFY(!ProgramUnloading());
    QVERIFY(main->isVisible());
    QVERIFY(SharedDb().isOpen());
    QVERIFY(!QFileInfo::exists(app.file(QStringLiteral("bak.db"))));
    busy->EndWork();
    QTRY_VERIFY_WITH_TIMEOUT(busy.isNull(), 60000);
    QCOMPARE(Frames(*main), 0);
    QVERIFY(main);
    QTest::qWait(100);
    QCOMPARE(app.ui().shown.size(), said);
    QTimer::singleShot(0, main, [main] { main->MenuItem(QStringLiteral("mnuTrayClose"))->trigger(); });
    RunProgramLoop();
    QTRY_VERIFY_WITH_TIMEOUT(main.isNull(), 60000);
}

void TestMonitorExit::reLoginTwiceWhileAWindowEnds()
{
    // System -> Log in again while a window ends its work, and again as it has just closed: the
    // start-up road runs once, after the window has closed.
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", "16=111111");
    QPointer<BusyWindow> busy;
    QPointer<frmMDI> main = MainWithBusyWindow(&busy);
    int startups = 0;
    const std::function<void()> startup = ShellHooks().startup;
    ShellHooks().startup = [&] {
        if (++startups > 1)
            return;
        // The login window waits for the operator in a loop of its own: nothing of the old main
        // window may start the program again meanwhile.
        QEventLoop login;
        QTimer::singleShot(200, &login, &QEventLoop::quit);
        login.exec();
        // Then the program runs on from its own loop.
        QTimer::singleShot(300, qApp, [] { QCoreApplication::quit(); });
    };
    const auto reLogin = [main] { main->MenuItem(QStringLiteral("mnuReLogin"))->trigger(); };
    QTimer::singleShot(0, main, reLogin);
    // The second comes as the window has just closed, before the unloading looks again: in the
    // same turn of the event loop, so that no look of the unloading can come between.
    QTimer::singleShot(100, busy, [busy, reLogin] {
        busy->EndWork();
        reLogin();
    });
    RunProgramLoop();
    ShellHooks().startup = startup;
    QCOMPARE(startups, 1);
    QVERIFY(busy.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(main.isNull(), 60000);
}

void TestMonitorExit::reLoginStartsAfterTheClosedWindowsAreGone()
{
    // System -> Log in again while a window ends its work: the unloading's last step closes the
    // main window once the work window has closed, and the start-up road meets neither of them,
    // nor anything of theirs, when it runs.
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", "16=111111");
    QPointer<BusyWindow> busy;
    QPointer<frmMDI> main = MainWithBusyWindow(&busy);
    const QPointer<QMdiArea> area = main->findChild<QMdiArea *>();
    QPointer<QMdiSubWindow> frame = area->subWindowList().value(0);
    QVERIFY(frame);
    int startups = 0;
    QStringList metAtStart;
    const std::function<void()> startup = ShellHooks().startup;
    ShellHooks().startup = [&] {
        ++startups;
        for (const auto &[name, object] : {std::pair<const char *, QObject *>{"main window", main.data()},
                                          {"work area", area.data()}, {"frame", frame.data()}, {"work window", busy.data()}})
            if (object)
                metAtStart << QLatin1String(name);
        QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    };
    QTimer::singleShot(0, main, [main] { main->MenuItem(QStringLiteral("mnuReLogin"))->trigger(); });
    QTimer::singleShot(100, busy, [busy] { busy->EndWork(); });
    RunProgramLoop();
    ShellHooks().startup = startup;
    QCOMPARE(startups, 1);
    QVERIFY2(metAtStart.isEmpty(), qPrintable(metAtStart.join(QStringLiteral(", "))));
    QVERIFY(main.isNull());
}

QTEST_MAIN(TestMonitorExit)
#include "tst_monitorexit.moc"
