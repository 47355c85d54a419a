// Every live window (the monitor storing and watching, the meeting sign-in, the map) with one, two
// and four doors of one controller, the controller emptied elsewhere and refilled at a point of
// the doors' reading: at a start (right after its first read), before a run of new records
// (the doors waiting), during one and after one. A door that finds the emptying reads again from
// the first slot and steps past what it read already; a read shown or stored only after such a
// step never takes it back to those slots. Every record read shows once, at its own door; where
// the window stores, each is stored once and has one day-file line.
#include "MonitorFixture.h"
#include "../maps/MapsFixture.h"
#include "../meeting/MeetingFixture.h"

#include "maps/frmMacMap.h"
#include "meeting/frmMeetingReal.h"
#include "monitor/frmMacReal.h"

#include <QAction>
#include <QImage>
#include <QListWidget>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {
const QString kController = QStringLiteral("M0012");
const QString kMeeting = QStringLiteral("20240131_083005");

QString CardText(int n) { return QStringLiteral("100%1").arg(n, 5, 10, QLatin1Char('0')); }

// A live window open on the doors: started and stopped by its controls, and what it shows as
// "card at door" (the sign-in shows no door: the card alone).
struct OpenWindow {
    std::unique_ptr<QWidget> window;
    const char *start = nullptr;
    const char *stop = nullptr;
    std::function<bool()> cycleRunning;
    std::function<QStringList()> shown;
};

struct WindowCase {
    const char *name;
    bool stores;
    bool showsDoor;
    bool passedCards;  // the cards it lists are passed ones (the map lists refused cards)
    OpenWindow (*open)(const QStringList &doorIds);
};

OpenWindow OpenMonitor(const QStringList &doorIds, const char *start)
{
    AddArea(QStringLiteral("Site"), QString());
    ExecuteSql(QStringLiteral("update LayerDoorInfo set vLayerId='Site'"));
    auto *w = new frmMacReal;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    MakeQuick(w->Exchange());
    SelectDoors(w->findChild<QListWidget *>(QStringLiteral("ListView")), doorIds);
    auto *cards = w->findChild<CoolGrid *>(QStringLiteral("CoolGrid_0"));
    OpenWindow out{std::unique_ptr<QWidget>(w), start, "cmdStop", [w] { return w->CycleRunning(); }, [cards] {
                       QStringList shown;
                       for (const QStringList &row : GridRows(cards, 6))
                           shown << row.at(0) + QStringLiteral(" at ") + row.at(2);
                       return shown;
                   }};
    return out;
}

OpenWindow OpenSignIn(const QStringList &doorIds)
{
    // Each door's reader (reader n is door n's) belongs to the place.
    for (int d = 1; d <= doorIds.size(); ++d)
        Exec(QStringLiteral("insert into MessageAddr(vMeetingAddrName,cMacId,cReaderId) values('Hall',?,?)"), {kController, d});
    AddMeeting(kMeeting, QStringLiteral("Hall"), "2024-01-31 08:00:00", "2024-01-31 09:00:00", "2024-01-31 17:30:00", {});
    auto *w = new frmMeetingReal(kMeeting, QStringLiteral("Hall"));
    MakeQuick(w->Exchange());
    auto *grid = w->findChild<CoolGrid *>(QStringLiteral("CoolGrid"));
    return {std::unique_ptr<QWidget>(w), "cmdReal", "cmdStop", [w] { return w->CycleRunning(); }, [grid] {
                QStringList shown;
                for (const QStringList &row : GridRows(grid, 5))
                    shown << row.at(1);
                return shown;
            }};
}

OpenWindow OpenMap(const QStringList &doorIds)
{
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString file = gAppPath + QStringLiteral("plan.png");
    picture.save(file);
    const int plan = AddMap(QStringLiteral("Plan"), file);
    for (int i = 0; i < doorIds.size(); ++i)
        PlaceDoor(doorIds.at(i), plan, 1500 * i, 0);
    auto *w = new frmMacMap;
    MakeQuick(w->Exchange());
    w->show();
    auto *messages = w->findChild<QTreeWidget *>(QStringLiteral("txtMessage"));
    return {std::unique_ptr<QWidget>(w), "cmdReal", "cmdStop", [w] { return w->CycleRunning(); }, [messages] {
                QStringList shown;
                for (int i = 0; i < messages->topLevelItemCount(); ++i) {
                    const QTreeWidgetItem *entry = messages->topLevelItem(i);
                    const QString text = entry->text(2);
                    shown << text.mid(text.lastIndexOf(QLatin1Char('[')) + 1, 8) + QStringLiteral(" at ") + entry->text(1);
                }
                return shown;
            }};
}

const WindowCase kWindows[] = {
    {"monitor storing", true, true, true, [](const QStringList &doors) { return OpenMonitor(doors, "cmdReal"); }},
    {"monitor watching", false, true, true, [](const QStringList &doors) { return OpenMonitor(doors, "cmdStart"); }},
    {"sign-in", true, false, true, OpenSignIn},
    {"map", false, true, false, OpenMap},
};

// Where the emptying falls. The controller holds records 1-5 when the doors start (they wait at
// slot 6); `arrive` new records come as a door reads slot 6 once every door has read it twice.
// The controller is emptied and refilled with `refill` records as a door asks for slot
// `emptyAt`, once the doors have read it `readsBefore(doors)` times in all (after those
// arrivals), before it is answered.
struct RefillPoint {
    const char *name;
    int arrive, emptyAt;
    int (*readsBefore)(int doors);
    int refill;
};
const RefillPoint kPoints[] = {
    // As the last door first reads its start slot, right after its start's first read (the slot
    // before): every door was placed by a count before the emptying.
    {"at a start", 0, 6, [](int doors) { return doors - 1; }, 7},
    // The doors wait at slot 6.
    {"before a run", 0, 6, [](int doors) { return 2 * doors; }, 7},
    // As the first door reads the third of the five new records.
    {"during a run", 5, 8, [](int) { return 0; }, 9},
    // The doors read the five new records and wait past them.
    {"after a run", 5, 11, [](int doors) { return 2 * doors; }, 12},
};
constexpr int kHeld = 5;
constexpr int kFirstRefilled = 21;  // the refill's records are 21, 22, ...

// Presses a tool action or button of the window by name; false, saying so, when it is missing or disabled.
bool Activate(QWidget *window, const char *name)
{
    if (auto *action = window->findChild<QAction *>(QLatin1String(name))) {
        if (!action->isEnabled()) {
            qWarning("%s is disabled", name);
            return false;
        }
        action->trigger();
        return true;
    }
    return Press(window, name);
}
} // namespace

class TestMonitorRefills : public QObject {
    Q_OBJECT
private slots:
    void everyRecordOnceAcrossAnEmptying_data();
    void everyRecordOnceAcrossAnEmptying();
};

void TestMonitorRefills::everyRecordOnceAcrossAnEmptying_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("doors");
    QTest::addColumn<int>("point");
    QTest::addColumn<int>("row");  // gives the row a controller port of its own
    int row = 0;
    for (int w = 0; w < int(std::size(kWindows)); ++w) {
        for (const int doors : {1, 2, 4}) {
            for (int p = 0; p < int(std::size(kPoints)); ++p) {
                // Each window and point meets both engines.
                const int engine = (doors + p) % 2 == 0 ? int(TestApp::Engine::SQLite) : int(TestApp::Engine::PostgreSQL);
                QTest::addRow("%s, %d door%s, %s, %s", kWindows[w].name, doors, doors > 1 ? "s" : "", kPoints[p].name,
                              engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres")
                    << engine << w << doors << p << row++;
            }
        }
    }
}

void TestMonitorRefills::everyRecordOnceAcrossAnEmptying()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, window);
    QFETCH(int, doors);
    QFETCH(int, point);
    QFETCH(int, row);
    const WindowCase &live = kWindows[window];
    const RefillPoint &at = kPoints[point];
    app.loginAs("op", "16=111111/20=111111");
    const quint16 port = MonitorTestPort(6 + row / TestPorts::kProgramPorts, row % TestPorts::kProgramPorts);
    Simulator sim;
    SimController *ctl = sim.addUdpController(4, 12, QHostAddress(QStringLiteral("127.0.0.2")), port);
    QVERIFY(ctl);
    AddDoorController(kController, QStringLiteral("0400012"), QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.2"), QString::number(port));
    QStringList doorIds;
    for (int d = 1; d <= doors; ++d)
        doorIds << kController + QStringLiteral("-%1").arg(d);
    // Record n is swiped at door 1 + n % doors.
    const auto doorOf = [&](int n) { return 1 + n % doors; };
    const auto swipe = [&](int n) { ctl->swipe(100 * 65536 + quint32(n), doorOf(n), live.passedCards); };
    for (int n = 1; n <= kHeld; ++n)
        swipe(n);

    bool arrived = at.arrive == 0, emptied = false;
    int emptySlotReads = 0;  // reads of the slot past the refill when it came
    const int pastRefill = at.refill + 1;
    QObject placing;
    connect(&sim, &Simulator::requestArrived, &placing, [&](const FrameLogEntry &e) {
        if (e.baseCode != QLatin1String("20"))
            return;
        const int slot = e.dataHex.left(6).toInt(nullptr, 16);
        if (!arrived && slot == kHeld + 1 && ReadsOfSlot(sim, slot) >= 2 * doors) {
            arrived = true;
            for (int n = kHeld + 1; n <= kHeld + at.arrive; ++n)
                swipe(n);
        } else if (arrived && !emptied && slot == at.emptyAt && ReadsOfSlot(sim, slot) >= at.readsBefore(doors)) {
            emptied = true;
            ctl->emptyByOtherClient();
            for (int n = kFirstRefilled; n < kFirstRefilled + at.refill; ++n)
                swipe(n);
            emptySlotReads = ReadsOfSlot(sim, pastRefill);
        }
    });

    // The records read after the start: the new ones read before the emptying, and the refill.
    QStringList expected;
    const auto expect = [&](int n) {
        expected << CardText(n) + (live.showsDoor ? QStringLiteral(" at %1-%2").arg(kController).arg(doorOf(n)) : QString());
    };
    for (int n = kHeld + 1; n <= kHeld + qMin(at.arrive, at.emptyAt - kHeld - 1); ++n)
        expect(n);
    for (int n = kFirstRefilled; n < kFirstRefilled + at.refill; ++n)
        expect(n);

    OpenWindow w = live.open(doorIds);
    QVERIFY(w.window);
    const int linesBefore = DayFileLines();
    QVERIFY(Activate(w.window.get(), w.start));
    // Each door reads the slot past the refill at most once a pass: once it was read so often,
    // every door has had far more turns since the emptying than it takes to read the refill,
    // step past what it read already and come back to any slot it would read twice.
    const auto through = [&] { return emptied && ReadsOfSlot(sim, pastRefill) - emptySlotReads >= doors * (3 * at.refill + 6); };
    QElapsedTimer hang;
    hang.start();
    while (!(through() && w.shown().size() >= expected.size()) && hang.elapsed() < 60000)
        QTest::qWait(20);
    QVERIFY(Activate(w.window.get(), w.stop));
    hang.start();
    while (w.cycleRunning() && hang.elapsed() < 60000)
        QTest::qWait(10);
    QVERIFY(!w.cycleRunning());
    QVERIFY2(through(), qPrintable(QStringLiteral("emptied %1, %2 reads of slot %3 since").arg(emptied)
                                       .arg(ReadsOfSlot(sim, pastRefill) - emptySlotReads).arg(pastRefill)));
    QStringList shown = w.shown();
    shown.sort();
    QStringList twice;
    for (int i = 1; i < shown.size(); ++i) {
        if (shown.at(i) == shown.at(i - 1) && !twice.contains(shown.at(i)))
            twice << shown.at(i);
    }
    QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("shown twice: ") + twice.join(QStringLiteral(", "))));
    expected.sort();
    QCOMPARE(shown, expected);
    if (live.stores) {
        // The cards of nobody are kept as alarm records.
        QCOMPARE(CountRows("select (select count(*) from MJ_MacRecord)+(select count(*) from MJ_MacJBRecord)"
                           "+(select count(*) from MJ_MacANRecord)"),
                 int(expected.size()));
        QCOMPARE(DayFileLines() - linesBefore, int(expected.size()));
    }
}

QTEST_MAIN(TestMonitorRefills)
#include "tst_monitorrefills.moc"
