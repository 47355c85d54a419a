// The live monitor's poll step at every point against the simulator: after each "18" and "20"
// of one door, a copy of an earlier answer, the controller emptied, emptied and refilled past the
// door, or a swipe identical to the last record.
#include "MonitorFixture.h"

#include "monitor/frmMacReal.h"
#include "records/DoorPollStep.h"

#include <QSet>

class TestMonitorPollStep : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyPointOfThePollStep_data();
    void everyPointOfThePollStep();

private:
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<frmMacReal> m_window;
};

void TestMonitorPollStep::init()
{
    m_app = std::make_unique<TestApp>();
    QVERIFY2(m_app->ok(), qPrintable(m_app->error()));
    m_app->loginAs("op", "16=111111");
    m_sim = std::make_unique<Simulator>();
}

void TestMonitorPollStep::cleanup()
{
    m_window.reset();
    m_sim.reset();
    m_app.reset();
}

namespace {
// The requests of one door's poll step, in order, when nothing goes wrong: the positioning count
// (none yet; three records come right after it), the reads of the three, then rounds of four
// empty reads of slot 4 and a count check.
QString PollStepCode(int n)
{
    if (n == 1)
        return QStringLiteral("18");
    if (n <= 4)
        return QStringLiteral("20");
    return (n - 5) % 5 == 4 ? QStringLiteral("18") : QStringLiteral("20");
}

// The request's place among those of its code.
int PollStepOrdinal(int n)
{
    int ordinal = 0;
    for (int m = 1; m <= n; ++m)
        ordinal += PollStepCode(m) == PollStepCode(n);
    return ordinal;
}

enum class PollStepFault { Copy, Emptied, Refilled, Identical };
constexpr int kPollStepPoints = 10;  // past the first count check and the first empty read after it
} // namespace

void TestMonitorPollStep::everyPointOfThePollStep_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("point");   // after the point-th "18" or "20" was answered
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("copyOf");  // Copy: the answer to this request comes again before the next of its code
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *engineName = engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres";
        for (int k = 1; k <= kPollStepPoints; ++k) {
            const QString at = QStringLiteral("%1 after %2 %3").arg(engineName).arg(PollStepCode(k)).arg(k);
            // Every empty read is answered alike: a copy of the first stands for a copy of any.
            for (int j = 1; j <= k; ++j)
                if (j <= 5 || PollStepCode(j) == QLatin1String("18"))
                    QTest::newRow(qPrintable(at + QStringLiteral(", copy of %1 %2").arg(PollStepCode(j)).arg(j)))
                    << engine << k << int(PollStepFault::Copy) << j;
            QTest::newRow(qPrintable(at + QStringLiteral(", emptied"))) << engine << k << int(PollStepFault::Emptied) << 0;
            // Past the door: while it waits at its slot (or before it read anything).
            if (k == 1 || k >= 5)
                QTest::newRow(qPrintable(at + QStringLiteral(", emptied and refilled past the door")))
                    << engine << k << int(PollStepFault::Refilled) << 0;
            QTest::newRow(qPrintable(at + QStringLiteral(", an identical record"))) << engine << k << int(PollStepFault::Identical) << 0;
        }
    }
}

void TestMonitorPollStep::everyPointOfThePollStep()
{
    // One door watched and stored; at every point of its poll step, one fault: a copy of an
    // earlier answer coming just before the next answer of its code, the controller emptied
    // (new records come once the door reads from the first slot again), emptied and refilled
    // past the door, or a swipe identical to the last record. Every record the door can read is
    // shown, stored and lined in the day file once, in order, and the door goes on reading.
    static int row = 0;
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, point);
    QFETCH(int, fault);
    QFETCH(int, copyOf);
    // An address of its own a row, on one port: what the library still owes one row is not another's.
    const QString ip = QStringLiteral("127.0.1.%1").arg(1 + row++ % 250);
    const quint16 port = MonitorTestPort(3, 10);
    SimController *ctl = m_sim->addUdpController(4, 12, QHostAddress(ip), port);
    QVERIFY(ctl);
    AddDoorController("M0012", "0400012", "TCP/IP", ip, QString::number(port));
    AddArea("Site", "");
    ExecuteSql("update LayerDoorInfo set vLayerId='Site'");
    AddCardHolders(9);
    ctl->freezeClock(QDateTime::currentDateTime());
    const auto swipe = [ctl](int n) { ctl->swipe(100 * 65536 + quint32(n), 1); };
    QStringList expected;
    // Read on past the fault; a copy comes just before the answer to the target request.
    int target = point + 1;
    while (fault == int(PollStepFault::Copy) && PollStepCode(target) != PollStepCode(copyOf))
        ++target;
    const int readOn = target + 1;
    if (fault == int(PollStepFault::Copy)) {
        const QString code = PollStepCode(copyOf);
        SimFault copy{SimFault::CopyIntoLater, quint8(code.toInt(nullptr, 16)), 1, PollStepOrdinal(copyOf) - 1};
        copy.later = PollStepOrdinal(target) - PollStepOrdinal(copyOf);
        ctl->faults << copy;
        expected = CardsFrom(1, 3);
    } else if (fault == int(PollStepFault::Emptied)) {
        expected = CardsFrom(1, qBound(0, point - 1, 3)) + CardsFrom(4, 5);
    } else if (fault == int(PollStepFault::Refilled)) {
        expected = CardsFrom(point == 1 ? 4 : 1, 9);
    } else {
        expected = CardsFrom(1, 3) << CardsFrom(3, 3);
    }
    int answered = 0;
    bool emptied = false, refilled = false;
    connect(m_sim.get(), &Simulator::requestArrived, this, [&](const FrameLogEntry &e) {
        // The new records of an emptied controller come once the door reads the first slot again.
        if (emptied && !refilled && e.baseCode == QLatin1String("20") && e.dataHex.startsWith(QLatin1String("000001"))) {
            refilled = true;
            swipe(4);
            swipe(5);
        }
    });
    connect(m_sim.get(), &Simulator::frameLogged, this, [&](const FrameLogEntry &e) {
        if (e.baseCode != QLatin1String("18") && e.baseCode != QLatin1String("20"))
            return;
        if (++answered == 1) {
            for (int n = 1; n <= 3; ++n)
                swipe(n);
        }
        if (answered != point)
            return;
        switch (PollStepFault(fault)) {
        case PollStepFault::Copy:
            break;
        case PollStepFault::Emptied:
            ctl->emptyByOtherClient();
            emptied = true;
            break;
        case PollStepFault::Refilled:
            ctl->emptyByOtherClient();
            for (int n = 4; n <= 9; ++n)
                swipe(n);
            break;
        case PollStepFault::Identical:
            swipe(3);
            break;
        }
    });
    m_window = std::make_unique<frmMacReal>();
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    MakeQuick(m_window->Exchange());
    SelectDoors(m_window->findChild<QListWidget *>("ListView"), {"M0012-1"});
    CoolGrid *cards = m_window->findChild<CoolGrid *>("CoolGrid_0");
    const int linesBefore = DayFileLines();
    const int distinct = int(QSet<QString>(expected.begin(), expected.end()).size());
    // Within 4 s: a controller taken for silent is asked again only after 5.
    QVERIFY2(PollMonitorUntil(
                 *m_window, *m_sim, true,
                 [&] {
                     return ShownCards(cards).size() >= expected.size() && DayFileLines() - linesBefore >= expected.size()
                            && CountRows("select count(*) from MJ_MacRecord") >= distinct && answered >= readOn
                            && ReadsOfSlot(*m_sim, int(ctl->records.size()) + 1) >= 1;
                 },
                 {}, 4000),
             qPrintable(QStringLiteral("%1 shown of %2: %3").arg(ShownCards(cards).size()).arg(expected.size()).arg(ShownCards(cards).join(' '))));
    QCOMPARE(ShownCards(cards), expected);
    QCOMPARE(DayFileLines() - linesBefore, int(expected.size()));
    QCOMPARE(CountRows("select count(*) from MJ_MacRecord"), distinct);
    QVERIFY(ctl->faults.isEmpty());
    // Not stalled: the door read its next slot, empty, after the last record.
    QVERIFY(ReadsOfSlot(*m_sim, int(ctl->records.size()) + 1) >= 1);
}

QTEST_MAIN(TestMonitorPollStep)
#include "tst_monitorpollstep.moc"
