// The live monitor at scale, each figure beside a baseline measured in the same run: 50
// simulated UDP controllers (one door each) get 100 new records each while the monitor polls and
// stores (UDP pause 0, hold 0); events shown and stored a second against a bare loop of the same
// "20" exchanges, every record stored once, and the longest gap of a 10 ms probe timer. The
// machine's speed drifts over a run, so this first figure takes five rounds, each the monitor then
// the bare loop, and sets the sums against each other (each round's share beside them). Then the
// same with the UDP pause at 50 ms (also with doors that read a record and waited at the slot
// after it before the new ones come), and with one of the 50 controllers silent. The monitor is
// timed to the moment its last record shows.
// Usage: bench_monitor [controllers] [records] [sqlite|postgres|both] [quick]
// (quick: the first figure only)
#include "BenchRun.h"
#include "TestPorts.h"

#include "controllers/ControllerRegister.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "monitor/frmMacReal.h"
#include "shell/CoolGrid.h"
#include "shell/ShellHooks.h"
#include "tools/ctlsim/Simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <QtTest>

namespace {
const quint16 kPort = TestPort(TestPortBlock::Bench, 4, 0);

QString AddressOf(int i) { return QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(2 + i % 250); }

// The longest wait between two ticks of a 10 ms timer while it runs.
class Probe {
public:
    Probe()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_clock.isValid())
                m_longest = qMax(m_longest, m_clock.restart());
            else
                m_clock.start();
        });
        m_timer.start();
    }
    qint64 Longest() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

// The bare library loop: `reads` "20" exchanges spread over the controllers, at `pause` ms.
double BareRate(int controllers, int reads, int pause, int *answered)
{
    pubOpterDerviceMJ device;
    device.setUdpPause(pause);
    device.setTcpWait(800);
    QElapsedTimer t;
    t.start();
    *answered = 0;
    for (int n = 0; n < reads; ++n) {
        const int c = n % controllers;
        const QString frame = device.CreateBstrCommand(c + 1, 1, QStringLiteral("20") + device.NumToStrHex(1 + n / controllers, 3));
        device.GetAndSendTcpData(AddressOf(c), kPort, frame);
        *answered += device.ErrCode() == 0;
    }
    return reads * 1e9 / double(qMax<qint64>(1, t.nsecsElapsed()));
}

struct Run {
    double rate = 0;
    int stored = 0, shown = 0, expected = 0;
    qint64 longestGap = 0, ns = 0;
    bool finished = false;

    // Another round of the same figure: counts and times add up (start from a Run whose
    // `finished` is true).
    void Add(const Run &round)
    {
        stored += round.stored;
        shown += round.shown;
        expected += round.expected;
        longestGap = qMax(longestGap, round.longestGap);
        ns += round.ns;
        finished = finished && round.finished;
        rate = stored * 1e9 / double(qMax<qint64>(1, ns));
    }
};

// Polls and stores until every new record is stored (or `limitMs` pass). `resuming`: each door
// reads one record first and waits at the slot after it, so the new records find it resuming.
Run MonitorRun(Simulator &sim, int records, int pause, int limitMs, const QSet<int> &silent, bool resuming = false)
{
    Run run;
    ExecuteSql(QStringLiteral("delete from MJ_MacRecord"));
    ExecuteSql(QStringLiteral("delete from MJ_MacJBRecord"));
    ExecuteSql(QStringLiteral("delete from MJ_MacANRecord"));
    frmMacReal monitor;
    monitor.Exchange().Device().setUdpPause(pause);
    monitor.Exchange().Device().setTcpWait(300);
    auto *list = monitor.findChild<QListWidget *>(QStringLiteral("ListView"));
    list->selectAll();
    auto *cards = monitor.findChild<CoolGrid *>(QStringLiteral("CoolGrid_0"));
    auto *alarms = monitor.findChild<CoolGrid *>(QStringLiteral("CoolGrid_1"));
    // Positioned first: the records that come afterwards are the new ones.
    const int positioned = sim.log().size();
    monitor.StartMacDataReal();
    QElapsedTimer wait;
    wait.start();
    const int active = sim.controllers().size() - silent.size();
    // A count and a read a door; past the first slot, the read of the slot before the start too.
    const int positioning = sim.controllers().first()->records.size() > 1 ? 3 : 2;
    while (sim.log().size() - positioned < positioning * active && wait.elapsed() < limitMs)
        QTest::qWait(5);
    if (resuming) {
        const int before = cards->Rows() + alarms->Rows();
        int c = 0;
        for (SimController *ctl : sim.controllers()) {
            if (!silent.contains(c))
                ctl->swipe(quint32((200 + c) * 65536), 1, true);
            ++c;
        }
        while (cards->Rows() + alarms->Rows() - before < active && wait.elapsed() < limitMs)
            QTest::qWait(5);
        // A pass more: every door has found the slot after its record empty.
        const int read = sim.log().size();
        while (sim.log().size() - read < 2 * active && wait.elapsed() < limitMs)
            QTest::qWait(5);
        ExecuteSql(QStringLiteral("delete from MJ_MacRecord"));
        ExecuteSql(QStringLiteral("delete from MJ_MacJBRecord"));
        ExecuteSql(QStringLiteral("delete from MJ_MacANRecord"));
    }
    const int shownBefore = cards->Rows() + alarms->Rows();
    int c = 0;
    for (SimController *ctl : sim.controllers()) {
        if (!silent.contains(c))
            for (int r = 0; r < records; ++r)
                ctl->swipe(quint32((100 + c) * 65536 + r), 1, true);
        ++c;
    }
    run.expected = (sim.controllers().size() - silent.size()) * records;
    Probe probe;
    QElapsedTimer t;
    t.start();
    // Timed when the last record shows, not when this loop next runs: a pass runs the event loop
    // within its own exchanges and returns only at its end (at a 50 ms pause, 50 doors later).
    const auto shown = [&] { return cards->Rows() + alarms->Rows() - shownBefore; };
    qint64 shownAt = -1;
    QList<QMetaObject::Connection> watches;
    for (const CoolGrid *grid : {cards, alarms}) {
        watches << QObject::connect(grid->model(), &QAbstractItemModel::rowsInserted, &monitor, [&] {
            if (shownAt < 0 && shown() >= run.expected)
                shownAt = t.nsecsElapsed();
        });
    }
    AwaitStored(run.expected, shown, t, limitMs);
    const qint64 ns = shownAt >= 0 ? shownAt : t.nsecsElapsed();
    for (const QMetaObject::Connection &watch : watches)
        QObject::disconnect(watch);
    monitor.StopMacReal();
    while (monitor.CycleRunning())
        QTest::qWait(5);
    run.longestGap = probe.Longest();
    run.stored = StoredRecordRows();
    run.shown = cards->Rows() + alarms->Rows() - shownBefore;
    run.finished = run.stored >= run.expected;
    run.ns = ns;
    run.rate = run.stored * 1e9 / double(qMax<qint64>(1, ns));
    return run;
}

void Line(const BenchEngine &bench, const char *what, const Run &run, double base)
{
    bench.Print(QString::asprintf("%-24s %5d of %5d stored, %5d shown %8.0f events/s   baseline %8.0f reads/s (%3.0f%%)   longest probe gap %4lld ms",
                                  what, run.stored, run.expected, run.shown, run.rate, base, base > 0 ? 100 * run.rate / base : 0.0,
                                  static_cast<long long>(run.longestGap)));
}

// Builds the register of `count` controllers on the engine and runs the three figures (or only
// the first when `quick`).
bool RunEngine(BenchEngine &bench, int count, int records, bool quick)
{
    if (!bench.Open(QStringLiteral("16=111111")))
        return false;
    ShellHooks().startup = [] {};
    Simulator sim;
    QList<SqlStatement> rows;
    rows.append({QStringLiteral("insert into LayerInfo(vLayerId,vLayerName,vUperLayerId) values('Site','Site','')"), {}});
    for (int i = 0; i < count; ++i) {
        if (!sim.addUdpController(1, i + 1, QHostAddress(AddressOf(i)), kPort)) {
            bench.Print(QStringLiteral("cannot bind ") + AddressOf(i));
            return false;
        }
        const QString id = QStringLiteral("M%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        const QString serial = QStringLiteral("01%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        rows.append({QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values(?,?,?,?,?)"),
                     {id, serial, QStringLiteral("TCP/IP"), AddressOf(i), QString::number(kPort)}});
        rows += DoorRowStatements(id, serial, QStringLiteral("frmMacAdd"), false);
    }
    rows.append({QStringLiteral("delete from LayerDoorInfo"), {}});
    rows.append({QStringLiteral("insert into LayerDoorInfo(vLayerId,vDoorId) select 'Site',cDoorId from MJ_DoorInfo"), {}});
    QString error;
    if (!ExecuteBatch(rows, &error)) {
        bench.Print(error);
        return false;
    }

    int answered = 0;
    constexpr int kRounds = 5;
    Run fast;
    fast.finished = true;
    double bareNs = 0;
    int bareReads = 0, bareAnswered = 0;
    QStringList shares;
    for (int round = 0; round < kRounds; ++round) {
        const Run run = MonitorRun(sim, records, 0, 120000, {});
        const double rate = BareRate(count, count * records, 0, &answered);
        fast.Add(run);
        bareNs += count * records * 1e9 / rate;
        bareReads += count * records;
        bareAnswered += answered;
        shares << QString::asprintf("%.0f%%", 100 * run.rate / rate);
    }
    const double bare = bareReads * 1e9 / bareNs;
    bench.Print(QStringLiteral("bare loop: %1 of %2 \"20\" exchanges answered; the rounds: %3")
                    .arg(bareAnswered).arg(bareReads).arg(shares.join(QStringLiteral(", "))));
    Line(bench, "monitor, pause 0", fast, bare);
    if (quick)
        return fast.finished && fast.stored == fast.expected;

    const int slowRecords = qMax(1, records / 10);
    const Run slow = MonitorRun(sim, slowRecords, 50, 120000, {});
    const double bareSlow = BareRate(count, count * slowRecords, 50, &answered);
    Line(bench, "monitor, pause 50 ms", slow, bareSlow);
    // A door that waited and finds records again reads the slot before them once more.
    const Run resumed = MonitorRun(sim, slowRecords, 50, 120000, {}, true);
    Line(bench, "  doors resuming", resumed, bareSlow);

    sim.controllers().first()->faults.append(SimFault{});
    const Run silent = MonitorRun(sim, records, 0, 120000, {0});
    Line(bench, "monitor, 1 of 50 silent", silent, bare);
    return fast.finished && fast.stored == fast.expected && slow.stored == slow.expected && resumed.stored == resumed.expected
           && silent.stored == silent.expected;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int count = BenchArg(argc, argv, 1, 50);
    const int records = BenchArg(argc, argv, 2, 100);
    const QString engines = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("both");
    const bool quick = argc > 4 && QString::fromLocal8Bit(argv[4]) == QLatin1String("quick");
    return RunOnEngines(engines, [&](BenchEngine &bench) { return RunEngine(bench, count, records, quick); });
}
