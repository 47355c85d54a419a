// The program's exit while the live monitor stores swipes: the monitor stops, stores what it read
// and closes before the exit sequence rewrites the database, and the next start finds the file
// whole, with every swipe the monitor read stored once. A window that keeps its work keeps the
// program running.
#include "MonitorFixture.h"

#include "ProgramWindows.h"
#include "core/BulkWriter.h"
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
#include <QTimer>

namespace {

constexpr int kMonitorExitSwipes = 200;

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
    MonitorExitTrigger(w, "cmdReal");
    return w;
}

void TestMonitorExit::exitWhileStoringKeepsEverySwipe()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", "16=111111");
    // The cards belong to employees: their swipes go to the card records.
    {
        BulkWriter writer;
        for (int i = 1; i <= kMonitorExitSwipes; ++i)
            writer.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo) values(?,?,?)"),
                          {QStringLiteral("E%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("100%1").arg(i, 5, 10, QLatin1Char('0'))});
        writer.Flush();
        QVERIFY(writer.Commit());
    }
    QPointer<frmMDI> main = new frmMDI;  // goes once closed
    SimController *ctl = nullptr;
    QPointer<frmMacReal> w = OpenStoringMonitor(*main, &ctl);
    QVERIFY(w);
    QVERIFY(w->Polling());
    QTRY_VERIFY_WITH_TIMEOUT(DataOf(*m_sim, "20").size() >= 1, 5000);  // positioned on the empty controller
    // Cards are swiped one after the other; the exit comes while they are read and stored.
    // The simulator answers in this thread: a read of index k found its record when it came after
    // the k-th swipe, that is past the reads made before it.
    QList<int> readsBeforeSwipe{0};
    QTimer swipes;
    QObject::connect(&swipes, &QTimer::timeout, &swipes, [&] {
        if (readsBeforeSwipe.size() > kMonitorExitSwipes)
            return;
        readsBeforeSwipe << DataOf(*m_sim, "20").size();
        ctl->swipe(100 * 65536 + quint32(readsBeforeSwipe.size() - 1), 1);
    });
    swipes.start(2);
    QTRY_VERIFY_WITH_TIMEOUT(MonitorExitStored() >= 1, 5000);
    QVERIFY(main->close());  // "ExitAsk" answered Yes
    swipes.stop();
    QVERIFY(w.isNull());
    QVERIFY(!SharedDb().isOpen());
    const QString file = CurrentAccessDatabaseFile();
    QCOMPARE(QFileInfo(file).dir().entryList(QDir::Files), QStringList{QStringLiteral("MJDataBase.db")});
    // Nothing talks to the controller any more.
    const int reads = DataOf(*m_sim, "20").size();
    QTest::qWait(100);
    QCOMPARE(DataOf(*m_sim, "20").size(), reads);
    QVERIFY(main.isNull());

    // The next start opens the database whole.
    QCOMPARE(RunStartup(app.path()), StartupResult::LoginShown);
    QSqlQuery check(SharedDb());
    QVERIFY(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
    QCOMPARE(check.value(0).toString(), QStringLiteral("ok"));
    // Every record the monitor read is stored, once, with its line of the day's record file.
    QSet<int> read;
    const QStringList asked = DataOf(*m_sim, "20");
    for (int p = 0; p < asked.size(); ++p)
        if (const int index = asked.at(p).left(6).toInt(nullptr, 16); index >= 1 && index < readsBeforeSwipe.size()
                                                                      && p >= readsBeforeSwipe.at(index))
            read.insert(index);
    QVERIFY(!read.isEmpty());
    QCOMPARE(MonitorExitStored(), int(read.size()));
    QCOMPARE(ExecuteSql(QStringLiteral("select count(distinct cCardNo) from MJ_MacRecord")).Value(0).toInt(), int(read.size()));
    const QStringList lines = MonitorExitDayLines();
    QCOMPARE(lines.size(), int(read.size()));
    QCOMPARE(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
}

void TestMonitorExit::exitStopsWhereAWindowKeepsItsWork()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", "16=111111");
    QPointer<frmMDI> main = new frmMDI;  // goes once closed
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
    QTRY_VERIFY(main.isNull());
}

QTEST_MAIN(TestMonitorExit)
#include "tst_monitorexit.moc"
