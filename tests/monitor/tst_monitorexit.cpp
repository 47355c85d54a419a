// The program's exit while the live monitor stores swipes: the monitor stops, stores what it read
// and closes before the exit sequence rewrites the database, and the next start finds the file
// whole, with every swipe the monitor read stored once. A window that keeps its work keeps the
// program running.
#include "MonitorFixture.h"

#include "ProgramWindows.h"
#include "core/Database.h"
#include "core/DatabaseFiles.h"
#include "core/Startup.h"
#include "monitor/frmMacReal.h"
#include "shell/frmMDI.h"
#include "shell/WindowClosing.h"

#include <QAction>
#include <QDate>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSet>
#include <QSqlQuery>

namespace {

constexpr int kSwipes = 60;

int StoredRecords() { return ExecuteSql(QStringLiteral("select count(*) from MJ_MacRecord"), true).Value(0).toInt(); }

QStringList DayFileLines()
{
    QFile f(gAppPath + QStringLiteral("Data/DCJL") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt"));
    QStringList lines;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                lines << QString::fromLatin1(line.trimmed());
    return lines;
}

void Trigger(QWidget *window, const char *name)
{
    auto *action = window->findChild<QAction *>(QLatin1String(name));
    QVERIFY2(action && action->isEnabled(), name);
    action->trigger();
}

} // namespace

class TestMonitorExit : public QObject {
    Q_OBJECT
private slots:
    void exitWhileStoringKeepsEverySwipe();
    void exitStopsWhereAWindowKeepsItsWork();

private:
    // The main window with the monitor open on the site's one door, storing from the first swipe.
    frmMacReal *OpenStoringMonitor(frmMDI &main, SimController **ctl);

    std::unique_ptr<Simulator> m_sim;
};

frmMacReal *TestMonitorExit::OpenStoringMonitor(frmMDI &main, SimController **ctl)
{
    RegisterProgramWindows();
    m_sim = std::make_unique<Simulator>();
    *ctl = m_sim->addUdpController(4, 12, QHostAddress(QStringLiteral("127.0.0.2")), MonitorTestPort(2, 0));
    AddDoorController(QStringLiteral("M0012"), QStringLiteral("0400012"), "TCP/IP", QStringLiteral("127.0.0.2"),
                      QString::number(MonitorTestPort(2, 0)));
    AddArea(QStringLiteral("Site"), QString());
    ExecuteSql(QStringLiteral("update LayerDoorInfo set vLayerId='Site'"));
    main.show();
    if (!main.OpenNode(QStringLiteral("MacReal")))
        return nullptr;
    auto *w = qobject_cast<frmMacReal *>(main.findChild<QMdiArea *>()->activeSubWindow()->widget());
    MakeQuick(w->Exchange());
    SelectDoors(w->findChild<QListWidget *>(QStringLiteral("ListView")), {QStringLiteral("M0012-1")});
    Trigger(w, "cmdReal");
    return w;
}

void TestMonitorExit::exitWhileStoringKeepsEverySwipe()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", "16=111111");
    auto *main = new frmMDI;
    SimController *ctl = nullptr;
    QPointer<frmMacReal> w = OpenStoringMonitor(*main, &ctl);
    QVERIFY(w);
    QVERIFY(w->Polling());
    QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() >= 1, 5000);  // positioned on the empty controller
    for (int i = 1; i <= kSwipes; ++i)
        ctl->swipe(100 * 65536 + quint32(i), 1);
    // The exit comes while the swipes are read and stored.
    QTRY_VERIFY_WITH_TIMEOUT(StoredRecords() >= 1, 5000);
    QVERIFY(StoredRecords() < kSwipes);
    QVERIFY(main->close());  // "ExitAsk" answered Yes
    QVERIFY(w.isNull());
    QVERIFY(!SharedDb().isOpen());
    const QString file = CurrentAccessDatabaseFile();
    QCOMPARE(QFileInfo(file).dir().entryList(QDir::Files), QStringList{QStringLiteral("MJDataBase.db")});
    // Nothing talks to the controller any more.
    const int reads = DataOf(*m_sim, "20").size();
    QTest::qWait(100);
    QCOMPARE(DataOf(*m_sim, "20").size(), reads);
    delete main;

    // The next start opens the database whole.
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QSqlQuery check(SharedDb());
    QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
    // Every record the monitor read (indices 1 to kSwipes on the controller) is stored, once, with
    // its line of the day's record file.
    QSet<int> read;
    for (const QString &data : DataOf(*m_sim, "20"))
        if (int index = data.left(6).toInt(); index >= 1 && index <= kSwipes)
            read.insert(index);
    QVERIFY(!read.isEmpty());
    QCOMPARE(StoredRecords(), int(read.size()));
    QCOMPARE(ExecuteSql(QStringLiteral("select count(distinct cCardNo) from MJ_MacRecord")).Value(0).toInt(), int(read.size()));
    const QStringList lines = DayFileLines();
    QCOMPARE(lines.size(), int(read.size()));
    QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
}

void TestMonitorExit::exitStopsWhereAWindowKeepsItsWork()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", "16=111111");
    auto *main = new frmMDI;
    SimController *ctl = nullptr;
    QPointer<frmMacReal> w = OpenStoringMonitor(*main, &ctl);
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() >= 1, 5000);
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
    QVERIFY(!main->close());
    // The program goes on: its database open and untouched by the exit sequence, no copy made.
    QVERIFY(main->isVisible());
    QVERIFY(SharedDb().isOpen());
    QVERIFY(!ProgramUnloading());
    QVERIFY(!QFileInfo::exists(app.file(QStringLiteral("bak.db"))));
    QCOMPARE(ExecuteSql(QStringLiteral("select count(*) from Log where LogText='kept'")).Value(0).toInt(), 1);
    keeper->removeEventFilter(&refuses);
    QVERIFY(main->close());
    QVERIFY(QFileInfo::exists(app.file(QStringLiteral("bak.db"))));
    delete main;
    Q_UNUSED(ctl);
}

QTEST_MAIN(TestMonitorExit)
#include "tst_monitorexit.moc"
