// The live monitor's poll step at every point against the simulator: after each "18" and "20"
// of one door, a copy of an earlier answer (within the late window, later than it, delivered
// twice, or before each of two requests), the controller emptied, emptied and refilled (while the
// door still reads, past it, or to the same count), or a swipe identical to the last record; a
// copy of the count at a new start; doors starting on a controller that already holds records;
// two faults at once.
#include "MonitorFixture.h"

#include "devicelib/DeviceClock.h"
#include "monitor/frmMacReal.h"
#include "records/DoorPollStep.h"

#include <QSet>
#include <algorithm>
#include <iterator>

class TestMonitorPollStep : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyPointOfThePollStep_data();
    void everyPointOfThePollStep();
    void slotBeforeChecks_data();
    void slotBeforeChecks();
    void stepsPastWhatItRead_data();
    void stepsPastWhatItRead();
    void readsOfARunOfNewRecords_data();
    void readsOfARunOfNewRecords();
    void recordOfTheOtherDoorBeforeAnEmptying_data();
    void recordOfTheOtherDoorBeforeAnEmptying();

private:
    // Controller M0012 with its doors in area "Site" and `cardHolders` registered cards, at an
    // address of its own a row (127.0.`net`.x), on port `portIndex` of this program: what the
    // library still owes one row is not another's. nullptr when it cannot be bound.
    SimController *AddRowController(int net, int &row, int portIndex, int cardHolders);

    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<frmMacReal> m_window;
};

SimController *TestMonitorPollStep::AddRowController(int net, int &row, int portIndex, int cardHolders)
{
    const QString ip = QStringLiteral("127.0.%1.%2").arg(net).arg(1 + row++ % 250);
    const quint16 port = MonitorTestPort(3, portIndex);
    SimController *ctl = m_sim->addUdpController(4, 12, QHostAddress(ip), port);
    if (!ctl)
        return nullptr;
    AddDoorController("M0012", "0400012", "TCP/IP", ip, QString::number(port));
    AddArea("Site", "");
    ExecuteSql("update LayerDoorInfo set vLayerId='Site'");
    AddCardHolders(cardHolders);
    return ctl;
}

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
// (three records come right after it), on a controller holding records a read of the slot before
// the start slot, the reads of the three, the first empty read of the next slot with a read of
// the slot before the three (the run's check), three more empty reads and a read of the slot
// before, then rounds of four empty reads and a read of the slot before.
QString PollStepCode(int n) { return n == 1 ? QStringLiteral("18") : QStringLiteral("20"); }

enum class Ask { Count, SlotBeforeStart, Record, Empty, SlotBefore };

Ask PollStepAsk(int held, int n)
{
    if (n == 1)
        return Ask::Count;
    if (held > 0 && n == 2)
        return Ask::SlotBeforeStart;
    const int m = held > 0 ? n - 1 : n;  // as on an empty controller
    if (m <= 4)
        return Ask::Record;
    if (m == 6 || m == 10 || (m > 10 && (m - 10) % 5 == 0))
        return Ask::SlotBefore;
    return Ask::Empty;
}

int FirstEmptyRead(int held) { return held > 0 ? 6 : 5; }

// Of the three records, those read once the point-th request was answered.
int RecordsReadBy(int held, int point)
{
    int read = 0;
    for (int n = 1; n <= point; ++n)
        read += PollStepAsk(held, n) == Ask::Record;
    return read;
}

// The request's place among those of its code.
int PollStepOrdinal(int n) { return n == 1 ? 1 : n - 1; }

// RefilledBeforeFirstRead: as the door asks its start slot for the first time.
enum class PollStepFault { Copy, Emptied, Refilled, RefilledAlike, Identical, RefilledBeforeFirstRead };
constexpr int kPollStepPoints = 12;  // past the first check of the slot before and the first empty read after it
// Moves the device library's clock past every window that remembers an answer taken.
constexpr qint64 kLaterThanAnyWindow = 600000;

// How a copy comes: within the late window or later, once or twice back to back, before one
// request or before each of two in a row.
struct CopyKind {
    const char *name;
    int together, copies;
    bool late;
};
constexpr CopyKind kCopyKinds[] = {
    {"copy", 1, 1, false},
    {"late copy", 1, 1, true},
    {"late copy twice", 2, 1, true},
    {"late copy before two requests", 1, 2, true},
};

// Old records a controller holds before the door starts: cards 10 and 11.
QStringList HeldCards(int held) { return held > 0 ? CardsFrom(10, 9 + held) : QStringList(); }

int SlotOf(const FrameLogEntry &e) { return e.dataHex.left(6).toInt(nullptr, 16); }
} // namespace

void TestMonitorPollStep::everyPointOfThePollStep_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("held");    // records on the controller before the door starts
    QTest::addColumn<int>("point");   // after the point-th "18" or "20" was answered
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("copyOf");  // Copy: the answer to this request comes again before the next of its code
    QTest::addColumn<int>("together");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("late");
    // A second fault: at the first read of the slot before after the first fault, a copy of an
    // empty slot's answer, later than the window, twice.
    QTest::addColumn<bool>("emptyCopies");
    // Every point and fault on SQLite; on PostgreSQL, which only stores what the step gives, the
    // copies within the window, the count copied at a new start and the controller's changes.
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const bool sqlite = engine == int(TestApp::Engine::SQLite);
        for (const int held : {0, 2}) {
            if (!sqlite && held > 0)
                continue;
            for (int k = 1; k <= kPollStepPoints; ++k) {
                const QString at = QStringLiteral("%1, %2 held, after %3 %4").arg(sqlite ? "sqlite" : "postgres").arg(held).arg(PollStepCode(k)).arg(k);
                const auto add = [&](const QString &what, int fault, int copyOf, const CopyKind &kind, bool emptyCopies) {
                    QTest::newRow(qPrintable(at + QStringLiteral(", ") + what))
                        << engine << held << k << fault << copyOf << kind.together << kind.copies << kind.late << emptyCopies;
                };
                // Every empty read is answered alike: a copy of the first stands for a copy of any.
                // A copy of the count comes at the count of a new start right after the point.
                for (int j = 1; j <= k; ++j) {
                    if (PollStepAsk(held, j) == Ask::Empty && j != FirstEmptyRead(held))
                        continue;
                    for (const CopyKind &kind : kCopyKinds) {
                        const bool twice = kind.together == 2;
                        // A controller holding records before: the copies that tell it apart.
                        if ((held > 0 && !(twice || j == 1)) || (!sqlite && kind.late && !(twice && j == 1)))
                            continue;
                        add(QStringLiteral("%1 of %2 %3").arg(QLatin1String(kind.name), PollStepCode(j)).arg(j), int(PollStepFault::Copy),
                            j, kind, false);
                    }
                }
                const CopyKind none{"", 1, 1, false};
                add(QStringLiteral("emptied"), int(PollStepFault::Emptied), 0, none, false);
                // Past the door: while it waits at its slot (or before it read anything); else
                // before a read (or a check) of a door still reading.
                const char *refilled = k == 1 ? "emptied and refilled right after the count"
                                       : PollStepAsk(held, k) == Ask::SlotBeforeStart ? "emptied and refilled after the slot before the start"
                                       : k >= FirstEmptyRead(held)                    ? "emptied and refilled past the door"
                                                                                      : "emptied and refilled while the door reads";
                add(QLatin1String(refilled), int(PollStepFault::Refilled), 0, none, false);
                if (k == 1 && held > 0)
                    add(QStringLiteral("emptied and refilled before the first read of the start slot"),
                        int(PollStepFault::RefilledBeforeFirstRead), 0, none, false);
                if (k >= FirstEmptyRead(held))
                    add(QStringLiteral("emptied and refilled to the same count"), int(PollStepFault::RefilledAlike), 0, none, false);
                add(QStringLiteral("an identical record"), int(PollStepFault::Identical), 0, none, false);
                // Two at once: each of these, then a doubled empty copy at the next check.
                const CopyKind twice = kCopyKinds[2];
                add(QStringLiteral("late copy twice of 18 1, empty copies"), int(PollStepFault::Copy), 1, twice, true);
                if (sqlite && held == 0) {
                    add(QStringLiteral("late copy twice of 20 %1, empty copies").arg(qMax(2, qMin(k, 4))), int(PollStepFault::Copy),
                        qMax(2, qMin(k, 4)), twice, true);
                    add(QStringLiteral("an identical record, empty copies"), int(PollStepFault::Identical), 0, none, true);
                }
            }
        }
    }
}

void TestMonitorPollStep::everyPointOfThePollStep()
{
    // One door watched and stored; at every point of its poll step, a fault: a copy of an earlier
    // answer coming before the next answer of its code (for the count, at a new start right
    // after the point), the controller emptied (new records come once the door reads the first
    // slot again), emptied and refilled (before a read of a door still reading, past the door, or
    // to the count it had), or a swipe
    // identical to the last record; with or without a copy of an empty answer twice at the next
    // check of the slot before. Every record the door can read is shown, stored and lined in the
    // day file once, in order (after an emptying and refill found by the check of a run, the run's
    // records before those below it), the old records it started after never, and the door goes
    // on reading.
    static int row = 0;
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, held);
    QFETCH(int, point);
    QFETCH(int, fault);
    QFETCH(int, copyOf);
    QFETCH(int, together);
    QFETCH(int, copies);
    QFETCH(bool, late);
    QFETCH(bool, emptyCopies);
    SimController *ctl = AddRowController(1, row, 10, 11);
    QVERIFY(ctl);
    ctl->freezeClock(QDateTime::currentDateTime());
    const auto swipe = [ctl](int n) { ctl->swipe(100 * 65536 + quint32(n), 1); };
    for (int n = 10; n < 10 + held; ++n)
        swipe(n);
    QStringList expected;
    const bool restart = fault == int(PollStepFault::Copy) && copyOf == 1;
    // Read on past the fault; a copy comes just before the answer to the target request.
    int target = point + 1;
    while (fault == int(PollStepFault::Copy) && !restart && PollStepCode(target) != PollStepCode(copyOf))
        ++target;
    int readOn = target + 1;
    const QString copiedCode = PollStepCode(qMax(1, copyOf));
    // The arrival of its code that the copy (each copy) comes before.
    int copiedAt = 0;
    if (fault == int(PollStepFault::Copy)) {
        SimFault copy{SimFault::CopyIntoLater, quint8(copiedCode.toInt(nullptr, 16)), 1, PollStepOrdinal(copyOf) - 1};
        copy.later = restart ? 1 : PollStepOrdinal(target) - PollStepOrdinal(copyOf);
        copy.together = together;
        copy.copies = copies;
        copiedAt = PollStepOrdinal(copyOf) + copy.later;
        ctl->faults << copy;
        expected = CardsFrom(1, 3);
    } else if (fault == int(PollStepFault::Emptied)) {
        // Every record read before the emptying is kept.
        expected = CardsFrom(1, RecordsReadBy(held, point)) + CardsFrom(4, 5);
    } else if (fault == int(PollStepFault::Refilled)) {
        // Every record read before the emptying is kept, every one after it read once: those
        // the door read at new slots after it show before the ones below them, found once the
        // run is checked. Right after the count (before the slot before the start is read), the
        // door takes what it finds at its start slot for new.
        const int read = RecordsReadBy(held, point);
        expected = CardsFrom(1, read) + CardsFrom(point == 1 ? 4 + held : 4, 9);
    } else if (fault == int(PollStepFault::RefilledBeforeFirstRead)) {
        expected = CardsFrom(4, 9);
    } else if (fault == int(PollStepFault::RefilledAlike)) {
        expected = CardsFrom(1, 3) + CardsFrom(4, 3 + held + 3);
    } else {
        expected = CardsFrom(1, 3) << CardsFrom(3, 3);
    }
    int answered = 0;
    bool emptied = false, refilled = false, restartDue = false;
    QHash<QString, int> arrivals;  // by code
    int lastEmptyRequest = 0, lastEmptySlot = 0;
    bool faultDone = false, emptyCopied = !emptyCopies;
    connect(m_sim.get(), &Simulator::requestArrived, this, [&](const FrameLogEntry &e) {
        if (e.baseCode != QLatin1String("18") && e.baseCode != QLatin1String("20"))
            return;
        if (fault == int(PollStepFault::RefilledBeforeFirstRead) && !refilled && e.baseCode == QLatin1String("20")
            && SlotOf(e) == held + 1) {
            refilled = true;
            ctl->emptyByOtherClient();
            for (int n = 4; n <= 9; ++n)
                swipe(n);
        }
        // Every answer taken so far is older than any window that remembers it.
        if (late && e.baseCode == copiedCode && ++arrivals[e.baseCode] >= copiedAt && arrivals[e.baseCode] < copiedAt + copies)
            DeviceClock::advance(kLaterThanAnyWindow);
        // The new records of an emptied controller come once the door reads the first slot again.
        if (emptied && !refilled && e.baseCode == QLatin1String("20") && SlotOf(e) == 1) {
            refilled = true;
            swipe(4);
            swipe(5);
        }
        // The check of the slot before: a late empty answer's copy comes twice before its answer.
        if (!emptyCopied && faultDone && e.baseCode == QLatin1String("20") && lastEmptyRequest > 0 && SlotOf(e) == lastEmptySlot - 1) {
            emptyCopied = true;
            SimStep step;
            step.atRequest = ctl->requestsTaken + 1;
            step.copyOfAnswer = lastEmptyRequest;
            step.copyTimes = 2;
            ctl->steps << step;
            DeviceClock::advance(kLaterThanAnyWindow);
        }
    });
    connect(m_sim.get(), &Simulator::frameLogged, this, [&](const FrameLogEntry &e) {
        if (e.baseCode != QLatin1String("18") && e.baseCode != QLatin1String("20"))
            return;
        if (e.baseCode == QLatin1String("20")) {
            const bool empty = SlotOf(e) > int(ctl->records.size());
            lastEmptySlot = empty ? SlotOf(e) : 0;
            if (empty)
                lastEmptyRequest = ctl->requestsTaken;
        }
        if (++answered == 1) {
            for (int n = 1; n <= 3; ++n)
                swipe(n);
        }
        if (answered != point)
            return;
        faultDone = true;
        switch (PollStepFault(fault)) {
        case PollStepFault::Copy:
            restartDue = restart;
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
        case PollStepFault::RefilledAlike:
            ctl->emptyByOtherClient();
            for (int n = 4; n <= 3 + held + 3; ++n)
                swipe(n);
            break;
        case PollStepFault::Identical:
            swipe(3);
            break;
        case PollStepFault::RefilledBeforeFirstRead:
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
    const auto done = [&] {
        return !restartDue && ShownCards(cards).size() >= expected.size() && DayFileLines() - linesBefore >= expected.size()
               && CountRows("select count(*) from MJ_MacRecord") >= distinct && answered >= readOn && emptyCopied
               && ReadsOfSlot(*m_sim, int(ctl->records.size()) + 1) >= 1;
    };
    // The limits only end a hang; that the controller was never taken for silent is checked below.
    m_window->StartMacDataReal();
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 60000) {
        // Stopped and started again once the door has shown what it read: a new start shows
        // only what comes after it, so a stop that overtook the door's reads would leave the
        // three swipes to the collection, and the row would walk another case than its own.
        if (restartDue && ShownCards(cards).size() >= 3) {
            // The door is positioned by a new count.
            m_window->StopMacReal();
            while (m_window->CycleRunning() && clock.elapsed() < 60000)
                QTest::qWait(5);
            m_window->StartMacDataReal();
            restartDue = false;
            readOn = answered + 7;
        }
        QTest::qWait(20);
    }
    m_window->StopMacReal();
    while (m_window->CycleRunning() && clock.elapsed() < 120000)
        QTest::qWait(10);
    // What the door asked, with the milliseconds since the start: where a row stalls.
    QStringList asked;
    const QDateTime firstAsked = m_sim->log().isEmpty() ? QDateTime() : m_sim->log().first().at;
    for (const FrameLogEntry &e : m_sim->log())
        asked << QStringLiteral("%1@%2%3").arg(e.baseCode == QLatin1String("20") ? QString::number(SlotOf(e)) : e.baseCode)
                     .arg(firstAsked.msecsTo(e.at))
                     .arg(e.note.isEmpty() ? QString() : QStringLiteral("*"));
    QVERIFY2(done() && !m_window->CycleRunning(),
             qPrintable(QStringLiteral("%1 shown of %2: %3; %4 lines, %5 answers of %6%7; asked %8")
                            .arg(ShownCards(cards).size())
                            .arg(expected.size())
                            .arg(ShownCards(cards).join(' '))
                            .arg(DayFileLines() - linesBefore)
                            .arg(answered)
                            .arg(readOn)
                            .arg(restartDue ? QStringLiteral(", not restarted") : QString())
                            .arg(asked.mid(0, 60).join(' '))));
    // Every fault is answered: a controller taken for silent would have held the door 5 s.
    QCOMPARE(m_window->SilentTakings(), 0);
    QStringList shown = ShownCards(cards);
    if (fault == int(PollStepFault::Refilled) || fault == int(PollStepFault::RefilledBeforeFirstRead)) {
        shown.sort();
        expected.sort();
    }
    QCOMPARE(shown, expected);
    QCOMPARE(DayFileLines() - linesBefore, int(expected.size()));
    QCOMPARE(CountRows("select count(*) from MJ_MacRecord"), distinct);
    QVERIFY(ctl->faults.isEmpty());
    // Not stalled: the door read its next slot, empty, after the last record.
    QVERIFY(ReadsOfSlot(*m_sim, int(ctl->records.size()) + 1) >= 1);
}

void TestMonitorPollStep::slotBeforeChecks_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<bool>("emptyCopy");  // else a copy of a record read at another slot
    QTest::addColumn<int>("together");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("unanswered");  // "20" requests the controller leaves unanswered from the copy on
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *engineName = engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres";
        for (const bool emptyCopy : {true, false}) {
            for (const CopyKind &kind : kCopyKinds) {
                if (kind.late)
                    QTest::addRow("%s, %s %s", engineName, emptyCopy ? "empty" : "record", kind.name)
                        << engine << emptyCopy << kind.together << kind.copies << 0;
            }
        }
        // The copies alone answer both sends of the check: the exchange takes the empty answer.
        QTest::addRow("%s, empty late copy before two requests, both unanswered", engineName) << engine << true << 1 << 2 << 2;
    }
}

void TestMonitorPollStep::slotBeforeChecks()
{
    // A door started on a controller already holding three records waits at the fourth slot,
    // then reads three new ones and waits at the seventh. At the checks of the slot before, a
    // copy later than any window: of an empty slot's answer (at the first check, where nothing
    // was read before), or of the answer holding the first new record (at the first check after
    // the new ones), also with the controller silent meanwhile. Neither tells an emptying: the
    // door is never sent back to the first slot, the old records are never shown, and each new
    // one is shown and lined once.
    static int row = 0;
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    QFETCH(bool, emptyCopy);
    QFETCH(int, together);
    QFETCH(int, copies);
    QFETCH(int, unanswered);
    SimController *ctl = AddRowController(2, row, 11, 6);
    QVERIFY(ctl);
    ctl->freezeClock(QDateTime::currentDateTime());
    const auto swipe = [ctl](int n) { ctl->swipe(100 * 65536 + quint32(n), 1); };
    for (int n = 1; n <= 3; ++n)
        swipe(n);
    int lastEmptyRequest = 0, lastEmptySlot = 0, firstNewRequest = 0, checks = 0;
    bool copied = false, swiped = false;
    connect(m_sim.get(), &Simulator::requestArrived, this, [&](const FrameLogEntry &e) {
        if (e.baseCode != QLatin1String("20") || lastEmptySlot == 0 || SlotOf(e) != lastEmptySlot - 1)
            return;
        // A check of the slot before.
        ++checks;
        const int copyOf = emptyCopy ? lastEmptyRequest : firstNewRequest;
        if (!copied && ((emptyCopy && checks == 1) || (!emptyCopy && copyOf > 0 && SlotOf(e) == 6))) {
            copied = true;
            SimStep step;
            step.atRequest = ctl->requestsTaken + 1;
            step.copyOfAnswer = copyOf;
            step.copyTimes = together;
            step.copyRequests = copies;
            ctl->steps << step;
            if (unanswered > 0)
                ctl->faults << SimFault{SimFault::NoReply, 0x20, unanswered};
            DeviceClock::advance(kLaterThanAnyWindow);
        }
    });
    connect(m_sim.get(), &Simulator::frameLogged, this, [&](const FrameLogEntry &e) {
        if (e.baseCode != QLatin1String("20"))
            return;
        const bool empty = SlotOf(e) > int(ctl->records.size());
        lastEmptySlot = empty ? SlotOf(e) : 0;
        if (empty)
            lastEmptyRequest = ctl->requestsTaken;
        if (SlotOf(e) == 4 && !empty && firstNewRequest == 0)
            firstNewRequest = ctl->requestsTaken;
        // The new records come once the first check passed.
        if (!swiped && checks >= 1 && empty) {
            swiped = true;
            for (int n = 4; n <= 6; ++n)
                swipe(n);
        }
    });
    m_window = std::make_unique<frmMacReal>();
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    MakeQuick(m_window->Exchange());
    SelectDoors(m_window->findChild<QListWidget *>("ListView"), {"M0012-1"});
    CoolGrid *cards = m_window->findChild<CoolGrid *>("CoolGrid_0");
    const int linesBefore = DayFileLines();
    // Past the copy: two more checks of the slot before.
    QVERIFY2(PollMonitorUntil(
                 *m_window, *m_sim, true,
                 [&] { return copied && checks >= 3 && ShownCards(cards).size() >= 3; }),
             qPrintable(QStringLiteral("%1 checks, %2 shown: %3").arg(checks).arg(ShownCards(cards).size()).arg(ShownCards(cards).join(' '))));
    QCOMPARE(ShownCards(cards), CardsFrom(4, 6));
    QCOMPARE(DayFileLines() - linesBefore, 3);
    QCOMPARE(CountRows("select count(*) from MJ_MacRecord"), 3);
    QCOMPARE(ReadsOfSlot(*m_sim, 1), 0);
}

void TestMonitorPollStep::stepsPastWhatItRead_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<bool>("twoDoors");
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *engineName = engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres";
        QTest::addRow("%s, two doors placed low by copied counts at a new start", engineName) << engine << true;
        QTest::addRow("%s, a stop between a read and the door's next poll", engineName) << engine << false;
    }
}

void TestMonitorPollStep::stepsPastWhatItRead()
{
    // Three records are read; then a new start whose counts are answered only by copies of the
    // first count (no records), later than any window: each door is placed at the first slot and
    // steps past what was read. Two doors of one controller, both waiting past the records when stopped: the
    // second door steps past the slots the first stepped past just before it. One door stopped
    // right after it read the third record, before its next poll: it steps past that one too.
    // No record is shown, stored or lined again, and a record that comes after them is, once.
    static int row = 0;
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    QFETCH(bool, twoDoors);
    SimController *ctl = AddRowController(3, row, 13, 4);
    QVERIFY(ctl);
    // With two doors, the cards go to both doors' readers in turn: each door shows its own.
    const auto swipe = [&](int n) { ctl->swipe(100 * 65536 + quint32(n), twoDoors ? 1 + n % 2 : 1); };
    int firstCount = 0;
    bool restarted = false, stopDue = !twoDoors;
    connect(m_sim.get(), &Simulator::requestArrived, this, [&](const FrameLogEntry &e) {
        if (e.baseCode != QLatin1String("18"))
            return;
        if (firstCount == 0) {
            firstCount = ctl->requestsTaken + 1;
        } else if (restarted) {
            // The first count's answer comes in place of this one's, later than any window: the
            // exchange takes it.
            SimStep copy;
            copy.atRequest = ctl->requestsTaken + 1;
            copy.copyOfAnswer = firstCount;
            ctl->steps << copy;
            ctl->faults << SimFault{SimFault::NoReply, 0x18, 1};
            DeviceClock::advance(kLaterThanAnyWindow);
        }
    });
    connect(m_sim.get(), &Simulator::frameLogged, this, [&](const FrameLogEntry &e) {
        // The read of the third record: stopped before the door polls again.
        if (stopDue && e.baseCode == QLatin1String("20") && SlotOf(e) == 3 && ctl->records.size() >= 3) {
            stopDue = false;
            m_window->StopMacReal();
        }
    });
    m_window = std::make_unique<frmMacReal>();
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    MakeQuick(m_window->Exchange());
    m_window->findChild<QAction *>("cmdSort")->trigger();  // by controller: door 1 is polled first
    SelectDoors(m_window->findChild<QListWidget *>("ListView"), twoDoors ? QStringList{"M0012-1", "M0012-2"} : QStringList{"M0012-1"});
    CoolGrid *cards = m_window->findChild<CoolGrid *>("CoolGrid_0");
    const int linesBefore = DayFileLines();
    const auto sortedShown = [&] {
        QStringList shown = ShownCards(cards);
        shown.sort();
        return shown;
    };
    const auto waitFor = [&](const std::function<bool()> &done) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 60000)
            QTest::qWait(10);
        return done();
    };
    const auto stopped = [&] {
        m_window->StopMacReal();
        return waitFor([&] { return !m_window->CycleRunning(); });
    };
    m_window->StartMacDataReal();
    QVERIFY(waitFor([&] { return DataOf(*m_sim, "20").size() >= (twoDoors ? 2 : 1); }));
    for (int n = 1; n <= 3; ++n)
        swipe(n);
    // Every door waits past the three records, or the one door stopped at the third.
    QVERIFY2(waitFor([&] { return ShownCards(cards).size() >= 3 && (!twoDoors || ReadsOfSlot(*m_sim, 4) >= 4); }),
             qPrintable(ShownCards(cards).join(' ')));
    QVERIFY(stopped());
    QVERIFY(!stopDue);
    const int waitsBefore = ReadsOfSlot(*m_sim, 4), firstSlotReads = ReadsOfSlot(*m_sim, 1);
    restarted = true;
    m_window->StartMacDataReal();
    // Placed again (every door read past the records again), then a new record.
    QVERIFY2(waitFor([&] { return ReadsOfSlot(*m_sim, 4) >= waitsBefore + (twoDoors ? 2 : 1) * DoorPollStep::kIdleReadsPerCount; }),
             qPrintable(sortedShown().join(' ')));
    swipe(4);
    QVERIFY2(waitFor([&] { return ShownCards(cards).size() >= 4 && ReadsOfSlot(*m_sim, 5) >= (twoDoors ? 2 : 1); }),
             qPrintable(sortedShown().join(' ')));
    QVERIFY(stopped());
    // Each door was placed at the first slot again.
    QVERIFY(ReadsOfSlot(*m_sim, 1) >= firstSlotReads + (twoDoors ? 2 : 1));
    QCOMPARE(sortedShown(), CardsFrom(1, 4));
    QCOMPARE(DayFileLines() - linesBefore, 4);
    QCOMPARE(CountRows("select count(*) from MJ_MacRecord"), 4);
}

void TestMonitorPollStep::readsOfARunOfNewRecords_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("records");
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *engineName = engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres";
        // One record; a short run; a run long enough to be checked twice on the way.
        for (const int records : {1, 3, 2 * DoorPollStep::kRecordsPerRunCheck + 22})
            QTest::addRow("%s, %d new", engineName, records) << engine << records;
    }
}

void TestMonitorPollStep::readsOfARunOfNewRecords()
{
    // A door waiting at the first slot finds a run of new records: it reads each once, and the
    // slot before the run once the run ends (at its first empty read) and once every so many
    // records on the way; not one slot before a record. Every record is shown and lined once.
    static int row = 0;
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, records);
    SimController *ctl = AddRowController(4, row, 14, records);
    QVERIFY(ctl);
    m_window = std::make_unique<frmMacReal>();
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    MakeQuick(m_window->Exchange());
    SelectDoors(m_window->findChild<QListWidget *>("ListView"), {"M0012-1"});
    CoolGrid *cards = m_window->findChild<CoolGrid *>("CoolGrid_0");
    const int linesBefore = DayFileLines();
    qsizetype swipedAt = -1;  // the requests logged before the run came
    QVERIFY2(PollMonitorUntil(
                 *m_window, *m_sim, true,
                 [&] { return ShownCards(cards).size() >= records && ReadsOfSlot(*m_sim, records + 1) >= 2; },
                 [&] {
                     swipedAt = m_sim->log().size();
                     for (int n = 1; n <= records; ++n)
                         ctl->swipe(100 * 65536 + quint32(n), 1);
                 }),
             qPrintable(QStringLiteral("%1 shown").arg(ShownCards(cards).size())));
    // The reads of the run's slots up to the second empty read after it (the first idle check of
    // the slot before comes after the fourth).
    int runReads = 0, emptyReads = 0;
    QVERIFY(swipedAt >= 0);
    for (const FrameLogEntry &e : m_sim->log().mid(swipedAt)) {
        if (e.baseCode != QLatin1String("20"))
            continue;
        const int slot = SlotOf(e);
        if (slot == records + 1 && ++emptyReads == 2)
            break;
        runReads += slot <= records;
    }
    QCOMPARE(runReads, records + 1 + records / DoorPollStep::kRecordsPerRunCheck);
    // However often a long run is checked, a short one costs one read, and a long one a few.
    QVERIFY2(runReads <= records + 1 + records / 32, qPrintable(QString::number(runReads)));
    QCOMPARE(ShownCards(cards), CardsFrom(1, records));
    QCOMPARE(DayFileLines() - linesBefore, records);
}

void TestMonitorPollStep::recordOfTheOtherDoorBeforeAnEmptying_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("refilled");  // records that come with the emptying
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *engineName = engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres";
        QTest::addRow("%s, refilled past the slot", engineName) << engine << 5;
        QTest::addRow("%s, refilled to the same count", engineName) << engine << 3;
        QTest::addRow("%s, emptied", engineName) << engine << 0;
    }
}

void TestMonitorPollStep::recordOfTheOtherDoorBeforeAnEmptying()
{
    // Two doors of one controller read the same slots, door 1 first; the cards go to the two
    // doors' readers in turn. Right after door 1 read the third record (door 2's), before door 2
    // read it, the controller is emptied (and refilled): door 2 shows it all the same, and every
    // card shows once, at its own door, stored and lined once.
    static int row = 0;
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, refilled);
    const int all = 3 + refilled;
    SimController *ctl = AddRowController(5, row, 15, all);
    QVERIFY(ctl);
    const auto swipe = [&](int n) { ctl->swipe(100 * 65536 + quint32(n), 1 + n % 2); };
    bool emptied = false;
    connect(m_sim.get(), &Simulator::frameLogged, this, [&](const FrameLogEntry &e) {
        if (!emptied && e.baseCode == QLatin1String("20") && SlotOf(e) == 3 && ctl->records.size() >= 3) {
            emptied = true;
            ctl->emptyByOtherClient();
            for (int n = 4; n <= all; ++n)
                swipe(n);
        }
    });
    m_window = std::make_unique<frmMacReal>();
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    MakeQuick(m_window->Exchange());
    m_window->findChild<QAction *>("cmdSort")->trigger();  // by controller: door 1 is polled first
    SelectDoors(m_window->findChild<QListWidget *>("ListView"), {"M0012-1", "M0012-2"});
    CoolGrid *cards = m_window->findChild<CoolGrid *>("CoolGrid_0");
    const int linesBefore = DayFileLines();
    const auto shownAtDoors = [&] {
        QStringList shown;
        for (const QStringList &r : GridRows(cards, 6))
            shown << r.at(0) + QStringLiteral(" at ") + r.at(2);
        shown.sort();
        return shown;
    };
    QVERIFY2(PollMonitorUntil(
                 *m_window, *m_sim, true,
                 [&] { return emptied && ShownCards(cards).size() >= all && ReadsOfSlot(*m_sim, refilled + 1) >= 4; },
                 [&] {
                     for (int n = 1; n <= 3; ++n)
                         swipe(n);
                 }),
             qPrintable(shownAtDoors().join(QStringLiteral(", "))));
    QStringList expected;
    for (const QString &card : CardsFrom(1, all))
        expected << card + QStringLiteral(" at M0012-%1").arg(1 + card.right(1).toInt() % 2);
    QCOMPARE(shownAtDoors(), expected);
    QCOMPARE(DayFileLines() - linesBefore, all);
    QCOMPARE(CountRows("select count(*) from MJ_MacRecord"), all);
}

QTEST_MAIN(TestMonitorPollStep)
#include "tst_monitorpollstep.moc"
