// Record collection against the controller simulator, on both engines, over UDP, a host name and
// a serial line: records in = records stored whatever goes wrong mid-collection (the collecting
// process killed included), "21" only after every record is safely stored, and the collection
// window driven by its controls.
#include "RecordsFixture.h"
#include "ServerAdmin.h"

#include "core/ConnectionKeeper.h"
#include "devicelib/SerialPortMap.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "records/DayRecordFile.h"
#include "records/RecordCollection.h"
#include "records/frmMacData.h"
#include "tools/ctlsim/Simulator.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSerialPort>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/types.h>

namespace {
constexpr int kProgram = 1;
const QDateTime kBase(QDate(2026, 3, 1), QTime(8, 0, 0));

// `count` distinct records: card swipes of registered and unregistered cards at readers 1 and 2,
// and exit-button events, a minute apart from `from` on.
QList<SimRecord> MakeRecords(int count, int from = 0)
{
    QList<SimRecord> out;
    for (int i = from; i < from + count; ++i) {
        const QDateTime t = kBase.addSecs(60 * i);
        if (i % 10 == 9)
            out.append({quint32(1 + i % 4), 0x8C, t});                               // exit button
        else
            out.append({quint32(0x0A0000 + i % 7), quint8(0x81 + i % 2), t});       // cards 010/00000..06
    }
    return out;
}

// The times of the swipes and button events stored, as yyyy-MM-ddTHH:mm:ss.
QSet<QString> StoredTimes()
{
    QSet<QString> times;
    for (const char *table : {"MJ_MacRecord", "MJ_MacANRecord"}) {
        Recordset rs = ExecuteSql(QStringLiteral("select dTime from ") + QLatin1String(table));
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
            times.insert(rs.Value(0).toDateTime().toString(Qt::ISODate));
    }
    return times;
}

// A fault on the replies to one command: `count` replies after `skip` unharmed ones.
SimFault FaultOn(SimFault::Kind kind, quint8 code, int count, int skip = 0)
{
    SimFault f;
    f.kind = kind;
    f.code = code;
    f.count = count;
    f.skip = skip;
    return f;
}

enum class Fault { None, NoReplyBatch, BadChecksumBatch, CutBatch, SplitBatch, StrayReply, Arrivals, ClearLost };

// How the controller is reached: its connection type, as the register holds it.
const QString kUdp = QStringLiteral("TCP/IP");
const QString kSerial = QStringLiteral("RS232/485");
const QString kNet = QStringLiteral("NET");

struct Rig {
    Simulator sim;
    SimController *controller = nullptr;
    QString linePath;  // the serial line's device, for a serial controller
};

// Short waits: the simulator answers at once, so only the faults' silent sends wait them out.
void Brisk(ControllerExchange &link)
{
    link.Device().setUdpPause(0);
    link.Device().setTcpWait(300);
    link.Device().setNetWait(300);
    link.Device().setSerialAttemptPause(0);
}

void Collect(frmMacData &window, bool deleteAfter)
{
    window.findChild<QCheckBox *>(QStringLiteral("chkDel"))->setChecked(deleteAfter);
    window.SelectAll();
    window.RunCommand(QStringLiteral("cmdStart"));
}

// The window's result lines, first to last.
QStringList ResultLines(frmMacData &window)
{
    auto *results = window.findChild<CoolGrid *>(QStringLiteral("CoolGrid1"));
    QStringList lines;
    for (int row = 1; row < results->Rows(); ++row)
        lines << results->TextMatrix(row, 4);
    return lines;
}

// Every result is read whole without scrolling sideways: the Result column ends within the list's
// visible width, and each row is as tall as its result wrapped to that column.
void CheckResultsReadWhole(CoolGrid *results)
{
    const int margin = results->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, results) + 1;
    QString short_;
    const auto whole = [&] {
        const int width = results->columnWidth(4);
        if (results->columnViewportPosition(4) + width > results->viewport()->width()) {
            short_ = QStringLiteral("the Result column ends at %1, the list shows %2")
                         .arg(results->columnViewportPosition(4) + width)
                         .arg(results->viewport()->width());
            return false;
        }
        for (int row = 1; row < results->Rows(); ++row) {
            const QString text = results->TextMatrix(row, 4);
            const int needed =
                results->fontMetrics().boundingRect(QRect(0, 0, width - 2 * margin, 100000), Qt::TextWordWrap, text).height();
            if (results->rowHeight(row - 1) < needed) {
                short_ = QStringLiteral("row %1 is %2 high, \"%3\" needs %4").arg(row).arg(results->rowHeight(row - 1)).arg(text).arg(needed);
                return false;
            }
        }
        return true;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(whole(), qPrintable(short_), 60000);
}

// Runs `act` once, when the simulator is first asked for batch 1 (the second).
void AtBatchOne(Simulator &sim, const std::function<void()> &act)
{
    auto done = std::make_shared<bool>(false);
    QObject::connect(&sim, &Simulator::frameLogged, &sim, [done, act](const FrameLogEntry &e) {
        if (*done || e.baseCode != QLatin1String("2F") || !e.dataHex.startsWith(QLatin1String("0001")))
            return;
        *done = true;
        act();
    });
}

// The test program started as a collecting child, on the parent test's database:
// "--collect-child <folder> <engine> <server database> <serial line>" collects with deletion
// through the collection window; "--collect-rounds <folder> <engine> <server database> <local
// address> <rounds>" collects controller M0001 with deletion round after round, as the window
// does, as one of two workstations: from a local address of its own, so that each
// workstation's replies come back to it only (an eighth argument: a start so many ms later).
const QString kChildSwitch = QStringLiteral("--collect-child");
const QString kRoundsSwitch = QStringLiteral("--collect-rounds");

// Where a collecting workstation of the rounds saves its own waits: in the test's folder, by its
// local address.
QString OwnWaitsPath(const QString &folder, const QString &local)
{
    return folder + QStringLiteral("/own-waits-") + local;
}

int RunCollectionChild(const QStringList &args)
{
    Ui::ScopedScript script;
    QString error;
    if (!TestApp::Attach(args.value(2), TestApp::Engine(args.value(3).toInt()), args.value(4), &error)) {
        qWarning("collecting child: %s", qPrintable(error));
        return 2;
    }
    gCardProtocol = QStringLiteral("0");
    gShowAlarm = true;
    gCardShowType = 1;
    if (args.value(1) == kChildSwitch) {
        if (!args.value(5).isEmpty())
            SerialPortMap::setDevicePath(12, args.value(5));
        frmMacData window;
        Brisk(window.Exchange());
        Collect(window, true);
        return 0;
    }
    // Its own waits, for the parent to tell a hold of the program's from the machine's delay.
    const OwnWaits waits;
    ControllerExchange link;
    link.Device().setLocalAddress(args.value(5));
    link.Device().setUdpPause(0);
    // A start this much later than the other workstation's ("" for none).
    QThread::msleep(args.value(7).toULong());
    RecordCollection collection(link);
    for (int round = 0; round < args.value(6).toInt(); ++round) {
        collection.Begin(ControllerAddressOfMac(QStringLiteral("M0001")));
        const RecordCollection::CountStep count = collection.Count();
        if (count.outcome != ExchangeOutcome::Ok)
            continue;
        for (int j = 0; j <= RecordCollection::LastBatchIndex(count.records); ++j)
            collection.ReadBatch(j);
        collection.ClearWhenSafe([] { return true; });
    }
    return waits.saveTo(OwnWaitsPath(args.value(2), args.value(5))) ? 0 : 3;
}

} // namespace

class TestRecordCollection : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void recordsInEqualRecordsStored_data();
    void recordsInEqualRecordsStored();
    void batchesByCount_data();
    void batchesByCount();
    void failedBatchAnsweredYesIsReadAgain();
    void unsafeBatchKeepsTheRecords_data();
    void unsafeBatchKeepsTheRecords();
    void killedCollectionLosesNothing_data();
    void killedCollectionLosesNothing();
    void lateCountNeverDecidesTheDeletion_data();
    void lateCountNeverDecidesTheDeletion();
    void silentBatchCostsLaterBatchesNothing_data();
    void silentBatchCostsLaterBatchesNothing();
    void holeInMemoryIsReadPast_data();
    void holeInMemoryIsReadPast();
    void emptiedControllerIsReadAgain_data();
    void emptiedControllerIsReadAgain();
    void twoWorkstationsKeepEveryRecord_data() { TestApp::AddEngineRows(); }
    void twoWorkstationsKeepEveryRecord();
    void twoWorkstationsKeepWhatArrivesAfterAClear_data();
    void twoWorkstationsKeepWhatArrivesAfterAClear();
    void emptiedAndFilledPastTheReadIsReadAgain_data();
    void emptiedAndFilledPastTheReadIsReadAgain();
    void copiedCountDeletesNothingUnread_data();
    void copiedCountDeletesNothingUnread();
    void arrivalsBeforeTheDeletionAreRead_data();
    void arrivalsBeforeTheDeletionAreRead();
    void lastLookThatFindsRecordsLooksAgain_data();
    void lastLookThatFindsRecordsLooksAgain();
    void batchHoldingMoreThanTheCountIsNoAnswer_data();
    void batchHoldingMoreThanTheCountIsNoAnswer();
    void batchCopiedTwiceThenAnsweredIsTaken();
    void fullDiskSaysWhatFailedOnce_data() { TestApp::AddEngineRows(); }
    void fullDiskSaysWhatFailedOnce();
    void recordsStillArrivingStayForTheNext_data() { TestApp::AddEngineRows(); }
    void recordsStillArrivingStayForTheNext();
    void storedSaysHowManyAreNew();
    void repeatedRecordAddsUp();
    void lostConnectionIsOpenedAgain();
    void serverStoppingMidCollectionSaysItOnce_data();
    void serverStoppingMidCollectionSaysItOnce();
    void connectionEndedMidCollectionSaysSoAndAddsUp();
    void serialPortHeldElsewhereSaysSo();
    void closeIsRefusedWhileReading();
    void testAndNothingTicked();

private:
    std::unique_ptr<Rig> MakeRig(TestApp &app, const QString &conn, int records);
    // One clean collection: the controller's records all stored once and "21" only after a fresh
    // "18" that follows batch reads, with only batch reads between them.
    static void CleanCollectionStoresEveryRecord(Rig &rig, int distinct);
};

void TestRecordCollection::init()
{
    gCardProtocol = QStringLiteral("0");
    gShowAlarm = true;
    gCardShowType = 1;
}

void TestRecordCollection::cleanup() { SerialPortMap::setDevicePath(12, QString()); }

std::unique_ptr<Rig> TestRecordCollection::MakeRig(TestApp &app, const QString &conn, int records)
{
    Q_UNUSED(app);
    auto rig = std::make_unique<Rig>();
    // A port of its own for each rig: the library sets late answers against the sends a case
    // left unanswered on its port for a while, and they must not take the next case's answers.
    static int rigs = 0;
    const quint16 port = RecTestPort(kProgram, 2 + rigs++ % 36);
    if (conn == kSerial) {
        const int line = rig->sim.addSerialLine();
        if (line < 0)
            return nullptr;
        rig->controller = rig->sim.addSerialController(line, 4, 12);
        rig->linePath = rig->sim.linePath(line);
        SerialPortMap::setDevicePath(12, rig->linePath);
        AddMac(QStringLiteral("M0001"), rig->controller->serial(), kSerial, QString(), QStringLiteral("COM12"));
    } else {
        // A host text goes through the name lookup, which gives a literal address as it stands.
        rig->controller = rig->sim.addUdpController(4, 12, QHostAddress(QStringLiteral("127.0.0.2")), port);
        AddMac(QStringLiteral("M0001"), rig->controller->serial(), conn,
               conn == kNet ? QStringLiteral(" 127.0.0.2 ") : QStringLiteral("127.0.0.2"), QString::number(port));
    }
    if (!rig->controller)
        return nullptr;
    AddDoors(QStringLiteral("M0001"), 4);
    // Cards 010/00000 to 010/00003 are registered; 010/00004 to 010/00006 are not.
    AddRegisteredCards();
    rig->controller->records = MakeRecords(records);
    return rig;
}

void TestRecordCollection::CleanCollectionStoresEveryRecord(Rig &rig, int distinct)
{
    rig.controller->faults.clear();
    {
        frmMacData window;
        Brisk(window.Exchange());
        Collect(window, true);
    }
    QCOMPARE(RecordRows(), distinct);
    QVERIFY(rig.controller->records.isEmpty());

    // "21" only after a fresh "18" that follows batch reads, with nothing but batch reads (the
    // looks among them) between that "18" and the "21", each workstation's requests taken apart
    // from another's; save the count straight after the last look, when it closes the looks.
    QHash<QString, QStringList> asked;  // sender -> its requests so far
    for (const FrameLogEntry &e : rig.sim.log()) {
        QStringList &mine = asked[e.from];
        // the library's own repeats of one "21" belong to the same exchange
        if (e.baseCode == QLatin1String("21") && (mine.isEmpty() || mine.last() != e.baseCode)) {
            QStringList before = mine;
            // This round's requests (since this workstation's last "21") but the last.
            const int roundStart = static_cast<int>(mine.lastIndexOf(QStringLiteral("21"))) + 1;
            const QStringList untilLast = mine.mid(roundStart, mine.size() - 1 - roundStart);
            if (mine.size() >= 2 && mine.last() == QLatin1String("18") && mine.at(mine.size() - 2) == QLatin1String("2F")
                && untilLast.lastIndexOf(QStringLiteral("18")) > untilLast.indexOf(QStringLiteral("2F")))
                before.removeLast();
            // (a fresh count straight before "21" when the controller held nothing read)
            const int count = static_cast<int>(before.lastIndexOf(QStringLiteral("18")));
            QVERIFY2(count >= 1 && count <= before.size() - 1, qPrintable(mine.join(' ')));
            QCOMPARE(before.at(count - 1), QStringLiteral("2F"));
            for (int i = count + 1; i < before.size(); ++i)
                QCOMPARE(before.at(i), QStringLiteral("2F"));
        }
        // the library's own repeat of a count, asked again at once, is one count; slots read
        // alone ("20") check the batch answer before them and belong to it
        if ((e.baseCode == QLatin1String("18") && !mine.isEmpty() && mine.last() == e.baseCode)
            || e.baseCode == QLatin1String("20"))
            continue;
        mine.append(e.baseCode);
    }
}

void TestRecordCollection::recordsInEqualRecordsStored_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("conn");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("clearsInFaultyRun");  // whether the faulty run may end with "21"
    struct Case {
        const char *name;
        Fault fault;
        bool clears;
        bool byName;  // also with the controller reached by a host name
    };
    const Case cases[] = {
        {"clean", Fault::None, true, true},
        {"no reply to batch 2", Fault::NoReplyBatch, false, true},
        {"bad checksum on batch 1", Fault::BadChecksumBatch, false, false},
        {"cut batch 1", Fault::CutBatch, false, false},
        {"split batch 1", Fault::SplitBatch, false, false},
        {"stray reply before batch 1", Fault::StrayReply, false, false},
        {"records arriving mid-collection", Fault::Arrivals, true, true},
        {"reply to 21 lost", Fault::ClearLost, true, false},
    };
    for (const Case &c : cases)
        for (const QString &conn : {kUdp, kSerial, kNet}) {
            if (conn == kNet && !c.byName)
                continue;
            const QString transport = conn == kUdp ? QStringLiteral(", udp") : conn == kSerial ? QStringLiteral(", serial")
                                                                                             : QStringLiteral(", net");
            for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
                QTest::newRow(qPrintable(QString::fromLatin1(c.name) + transport + (engine ? ", postgres" : ", sqlite")))
                    << engine << conn << int(c.fault) << c.clears;
        }
}

void TestRecordCollection::recordsInEqualRecordsStored()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, conn);
    QFETCH(int, fault);
    QFETCH(bool, clearsInFaultyRun);
    const int given = 130;
    auto rig = MakeRig(app, conn, given);
    if (!rig)
        QSKIP("no simulated controller could be made here");
    SimController *c = rig->controller;
    int distinct = given;
    const int attempts = 3;  // every send of the library's own retries
    switch (Fault(fault)) {
    case Fault::None:
        break;
    case Fault::NoReplyBatch:
        c->faults.append(FaultOn(SimFault::NoReply, 0x2F, attempts, 2));
        app.ui().answers = {Ui::Answer::No};
        break;
    case Fault::BadChecksumBatch:
        c->faults.append(FaultOn(SimFault::BadChecksum, 0x2F, attempts, 1));
        app.ui().answers = {Ui::Answer::No};
        break;
    case Fault::CutBatch:
        {
        SimFault f = FaultOn(SimFault::Short, 0x2F, attempts, 1);
        f.bytes = 39 * 5;
        c->faults.append(f);
    }
        app.ui().answers = {Ui::Answer::No};
        break;
    case Fault::SplitBatch:
        {
        SimFault f = FaultOn(SimFault::Split, 0x2F, attempts, 1);
        f.parts = 3;
        f.gapMs = 30;
        c->faults.append(f);
    }
        app.ui().answers = {Ui::Answer::No};
        break;
    case Fault::StrayReply:
        c->faults.append(FaultOn(SimFault::StrayBefore, 0x2F, attempts, 1));
        app.ui().answers = {Ui::Answer::No};
        break;
    case Fault::Arrivals:
        c->arrivals = MakeRecords(60, given);
        c->arrivalsAfterBatches = 2;
        distinct += 60;
        break;
    case Fault::ClearLost:
        c->faults.append(FaultOn(SimFault::NoReply, 0x21, attempts));
        break;
    }

    {
        frmMacData window;
        Brisk(window.Exchange());
        Collect(window, true);
        QVERIFY(!window.IsReading());
    }
    const QList<FrameLogEntry> faultyRun = rig->sim.log();
    const bool clearedInFaultyRun = std::any_of(faultyRun.begin(), faultyRun.end(),
                                                [](const FrameLogEntry &e) { return e.baseCode == QLatin1String("21"); });
    if (!clearsInFaultyRun)
        QVERIFY2(!clearedInFaultyRun || c->faults.isEmpty(), "21 after a failed batch");
    else
        QVERIFY(clearedInFaultyRun);

    // One clean collection afterwards: whatever the fault left on the controller is read now.
    CleanCollectionStoresEveryRecord(*rig, distinct);
}

void TestRecordCollection::killedCollectionLosesNothing_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("conn");
    QTest::addColumn<QString>("killAt");  // the request whose answer is followed by the kill
    QTest::addColumn<int>("occurrence");  // which one of those requests
    QTest::addColumn<int>("storedBefore");  // records the child had surely stored by then
    struct Case {
        const char *name;
        const char *frame;
        int occurrence;
        int stored;
    };
    // 130 records: batches 0 to 3, then the fresh count before "21"; a batch is asked only once
    // the one before is committed.
    const Case cases[] = {
        {"killed after batch 0", "2F0000", 1, 0},
        {"killed after batch 1", "2F0001", 1, 51},
        {"killed after batch 2", "2F0002", 1, 102},
        {"killed after the fresh count", "18", 2, 130},
    };
    for (const Case &c : cases)
        for (const QString &conn : {kUdp, kSerial})
            for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
                QTest::newRow(qPrintable(QString::fromLatin1(c.name) + (conn == kUdp ? ", udp" : ", serial")
                                         + (engine ? ", postgres" : ", sqlite")))
                    << engine << conn << QString::fromLatin1(c.frame) << c.occurrence << c.stored;
}

void TestRecordCollection::killedCollectionLosesNothing()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, conn);
    QFETCH(QString, killAt);
    QFETCH(int, occurrence);
    QFETCH(int, storedBefore);
    const int given = 130;
    auto rig = MakeRig(app, conn, given);
    if (!rig)
        QSKIP("no simulated controller could be made here");

    // Another process collects; it is killed the moment the simulator has answered the chosen
    // request, while it stores that answer or asks the next. The deletion follows the fresh
    // count's answer at once: there the kill lands before that answer goes out, or a busy machine
    // could let the child send it first.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    int seen = 0;
    bool killed = false;
    const auto killAtChosen = [&](const FrameLogEntry &e) {
        const QString frame = e.baseCode + (e.baseCode == QLatin1String("2F") ? e.dataHex.left(4) : QString());
        if (killed || frame != killAt || ++seen != occurrence)
            return;
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        killed = true;
    };
    if (killAt == QLatin1String("18"))
        QObject::connect(&rig->sim, &Simulator::requestArrived, &child, killAtChosen);
    else
        QObject::connect(&rig->sim, &Simulator::frameLogged, &child, killAtChosen);
    child.start(TestApp::ThisTestProgram(),
                {kChildSwitch, app.path(), QString::number(int(app.engine())), app.serverDatabase(), rig->linePath});
    QVERIFY(child.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 60000);
    QVERIFY2(killed, "the child ended before the kill");
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    for (const FrameLogEntry &e : rig->sim.log())
        QVERIFY2(e.baseCode != QLatin1String("21"), "21 from the killed run");
    QCOMPARE(rig->controller->records.size(), given);
    const int stored = RecordRows();
    QVERIFY2(stored >= storedBefore && stored <= given, qPrintable(QString::number(stored)));

    CleanCollectionStoresEveryRecord(*rig, given);
}

// `happen` once, when the first batch is asked after the run's second count (the fresh count
// before "21", answered however often it was sent), before that request is answered.
static void AfterFreshCount(Simulator &sim, const std::function<void()> &happen)
{
    auto counts = std::make_shared<int>(0);
    QObject::connect(&sim, &Simulator::requestArrived, &sim, [counts, happen](const FrameLogEntry &e) {
        if (e.baseCode == QLatin1String("18") && *counts < 2)
            ++*counts;
        else if (e.baseCode == QLatin1String("2F") && *counts == 2) {
            *counts = 3;
            happen();
        }
    });
}

// The frames the simulator received, "2F" with its batch index: "18 2F0000 2F0001 ...".
static QString SentFrames(const Simulator &sim)
{
    QStringList sent;
    for (const FrameLogEntry &e : sim.log()) {
        // A count asked again at once, its answer equal to the one before, is one count.
        if (e.baseCode == QLatin1String("18") && !sent.isEmpty() && sent.last() == e.baseCode)
            continue;
        sent << e.baseCode + (e.baseCode == QLatin1String("2F") ? e.dataHex.left(4) : QString());
    }
    return sent.join(QLatin1Char(' '));
}

void TestRecordCollection::lateCountNeverDecidesTheDeletion_data()
{
    TestApp::AddEngineRows();
}

void TestRecordCollection::lateCountNeverDecidesTheDeletion()
{
    // The first count's reply comes after the library's second send was answered (130), and is
    // still on its way when the fresh count is asked, with 5 more records stored meanwhile: the
    // fresh count's own answer, later still, must decide the deletion, never that stale 130.
    TESTAPP_FOR_ENGINE(app);
    auto rig = MakeRig(app, kUdp, 130);
    QVERIFY(rig);
    SimController *c = rig->controller;
    SimFault firstLate = FaultOn(SimFault::Delay, 0x18, 1);
    firstLate.delayMs = 1500;
    SimFault freshLate = FaultOn(SimFault::Delay, 0x18, 1, 2);
    freshLate.delayMs = 700;
    c->faults << firstLate << freshLate;
    c->arrivals = MakeRecords(5, 130);
    c->arrivalsAfterBatches = 4;
    {
        frmMacData window;  // the protocol's waits: the delays above are set against them
        Collect(window, true);
    }
    QVERIFY2(c->clears == 0 || RecordRows() == 135, qPrintable(SentFrames(rig->sim)));
    CleanCollectionStoresEveryRecord(*rig, 135);
}

void TestRecordCollection::silentBatchCostsLaterBatchesNothing_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<bool>("retried");  // Msg001 answered Yes; else No and a new collection at once
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *name = engine ? ", postgres" : ", sqlite";
        QTest::newRow(qPrintable(QStringLiteral("batch read again") + name)) << engine << true;
        QTest::newRow(qPrintable(QStringLiteral("collected again") + name)) << engine << false;
    }
}

void TestRecordCollection::silentBatchCostsLaterBatchesNothing()
{
    // Every send of batch 1 is lost on its way to the controller. The sends still owed an answer
    // take no reply of a later batch: each batch after it is read with one send.
    TESTAPP_FOR_ENGINE(app);
    QFETCH(bool, retried);
    auto rig = MakeRig(app, kUdp, 130);
    QVERIFY(rig);
    rig->controller->faults.append(FaultOn(SimFault::Lost, 0x2F, 3, 1));
    app.ui().answers = {retried ? Ui::Answer::Yes : Ui::Answer::No};
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, true);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().shown.at(0).text, Lang("frmMacData", "Msg001"));
    if (retried) {
        // Read again after the question: the batch of the last record read is looked at first.
        // Each look before "21", answered alike the batch's read, is asked twice; the last one so
        // taken, the last slot read and the one past it are read alone ("20").
        QCOMPARE(SentFrames(rig->sim),
                 QStringLiteral("18 2F0000 2F0001 2F0001 2F0001 2F0000 2F0001 2F0002 2F0003 18 2F0000 2F0000 2F0002 2F0002 20 20 21"));
    } else {
        QCOMPARE(SentFrames(rig->sim), QStringLiteral("18 2F0000 2F0001 2F0001 2F0001"));
        rig->sim.clearLog();
        Collect(window, true);
        QCOMPARE(app.ui().shown.size(), size_t(1));
        QCOMPARE(SentFrames(rig->sim), QStringLiteral("18 2F0000 2F0001 2F0002 2F0003 18 2F0000 2F0000 2F0002 2F0002 20 20 21"));
    }
    QCOMPARE(RecordRows(), 130);
    QVERIFY(rig->controller->records.isEmpty());
}

void TestRecordCollection::holeInMemoryIsReadPast_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("before");  // records before the empty slot
    QTest::addColumn<int>("after");   // records after it
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *name = engine ? ", postgres" : ", sqlite";
        QTest::newRow(qPrintable(QStringLiteral("30, hole, 1") + name)) << engine << 30 << 1;
        // The hole ends batch 0: the records after it are in the next batch.
        QTest::newRow(qPrintable(QStringLiteral("50, hole, 60") + name)) << engine << 50 << 60;
    }
}

void TestRecordCollection::holeInMemoryIsReadPast()
{
    // An all-F slot inside the controller's records: the count says records follow it, so they
    // are read and stored, and the deletion follows once, as after any complete read.
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, before);
    QFETCH(int, after);
    auto rig = MakeRig(app, kUdp, 0);
    QVERIFY(rig);
    SimController *c = rig->controller;
    c->records = MakeRecords(before);
    SimRecord hole;
    hole.blank = true;
    c->records << hole << MakeRecords(after, before + 1);
    {
        frmMacData window;
        Brisk(window.Exchange());
        Collect(window, true);
    }
    QCOMPARE(RecordRows(), before + after);
    QCOMPARE(c->clears, 1);
    QVERIFY(c->records.isEmpty());
}

void TestRecordCollection::emptiedControllerIsReadAgain_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<bool>("reset");      // the record memory reset, else another client's "21"
    QTest::addColumn<int>("afterBatch");  // "2F" answered before it happens; 0: the fresh "18"
    QTest::addColumn<QString>("ending");  // the last requests of the run
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *name = engine ? ", postgres" : ", sqlite";
        // The fresh count (5) is below what was read: batch 0 is read again, then looked at (the
        // look, answered alike the read, asked twice).
        QTest::newRow(qPrintable(QStringLiteral("emptied by another client after the last batch") + name))
            << engine << false << 4 << QStringLiteral("2F0003 18 2F0000 2F0000 2F0000 20 20 21");
        // Batches 2 and 3 then come back empty where the first count said records were.
        QTest::newRow(qPrintable(QStringLiteral("memory reset after batch 1") + name))
            << engine << true << 2 << QStringLiteral("2F0003 18 2F0000 2F0000 2F0000 20 20 21");
        // The fresh count (130) still says what was read; the first batch's look finds others.
        QTest::newRow(qPrintable(QStringLiteral("emptied by another client after the fresh count") + name))
            << engine << false << 0 << QStringLiteral("2F0003 18 2F0000 18 2F0000 2F0000 20 20 21");
    }
}

void TestRecordCollection::emptiedControllerIsReadAgain()
{
    // 130 records read; the controller is emptied and 5 records arrive before the looks: those 5
    // are read (from the first record on) and stored before any "21", each read and lined once.
    TESTAPP_FOR_ENGINE(app);
    QFETCH(bool, reset);
    QFETCH(int, afterBatch);
    QFETCH(QString, ending);
    auto rig = MakeRig(app, kUdp, 130);
    QVERIFY(rig);
    SimController *c = rig->controller;
    const QList<SimRecord> arrivals = MakeRecords(5, 130);
    if (afterBatch == 0) {
        AfterFreshCount(rig->sim, [&] {
            c->emptyByOtherClient();
            c->records += arrivals;
        });
    } else if (reset) {
        QObject::connect(&rig->sim, &Simulator::frameLogged, &rig->sim, [&](const FrameLogEntry &e) {
            if (e.baseCode == QLatin1String("2F") && c->batchesAnswered == afterBatch && c->memoryResets == 0) {
                c->resetRecordMemory();
                c->records += arrivals;
            }
        });
    } else {
        c->emptiedAfterBatches = afterBatch;
        c->arrivals = arrivals;
        c->arrivalsAfterBatches = afterBatch;
    }
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, true);
    // A reset loses what it held unread (slots 103 to 130 here); the 5 after it are read.
    const int kept = reset ? 107 : 135;
    QCOMPARE(RecordRows(), kept);
    QVERIFY(c->records.isEmpty());
    QCOMPARE(c->clears, 1);
    QCOMPARE(reset ? c->memoryResets : c->emptiedByOthers, 1);
    const QString sent = SentFrames(rig->sim);
    QVERIFY2(sent.endsWith(ending), qPrintable(sent));

    auto *results = window.findChild<CoolGrid *>(QStringLiteral("CoolGrid1"));
    QStringList lines;
    for (int row = 1; row < results->Rows(); ++row)
        lines << results->TextMatrix(row, 4);
    QVERIFY2(lines.count(Lang("frmMacData", "EmptiedByOther")) == 1, qPrintable(lines.join('\n')));
    // Told as what it may be: another workstation's deletion or a reset.
    QVERIFY(Lang("frmMacData", "EmptiedByOther").contains(QStringLiteral("by another workstation, or a reset")));
    QCOMPARE(lines.last(), Lang("frmMacData", "GetDataOK"));
    // The end line counts what this run read, each record once, and what the controller held last.
    QCOMPARE(lines.at(lines.size() - 2), Lang("frmMacData", "GetDataFinish") + QStringLiteral("[5]")
                                             + Lang("frmMacData", "ReadCounts").arg(kept).arg(kept).arg(0).arg(0).arg(0));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblCount"))->text(), Lang("frmMacData", "StoredNew").arg(kept).arg(kept));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblIndex"))->text(), QString::number(kept));

    // The day's file: each record's line once, and the note of the emptying.
    QFile day(DayRecordFilePath());
    QVERIFY(day.open(QIODevice::ReadOnly));
    const QList<QByteArray> dayLines = day.readAll().split('\n');
    const QByteArray note = QByteArray(kNoteMark) + c->serial().toLatin1() + ' ' + Lang("frmMacData", "EmptiedByOther").toUtf8() + '\r';
    QCOMPARE(dayLines.count(note), 1);
    QCOMPARE(dayLines.size(), kept + 1 + 1);  // and the empty piece after the last line end
}

void TestRecordCollection::emptiedAndFilledPastTheReadIsReadAgain_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<bool>("reset");      // the record memory reset, else another client's "21"
    QTest::addColumn<int>("afterBatch");  // "2F" answered before it happens
    QTest::addColumn<bool>("question");   // batch 2 unanswered meanwhile, read again after Yes
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *name = engine ? ", postgres" : ", sqlite";
        QTest::newRow(qPrintable(QStringLiteral("emptied by another client after the last batch") + name))
            << engine << false << 4 << false;
        QTest::newRow(qPrintable(QStringLiteral("memory reset after the last batch") + name)) << engine << true << 4 << false;
        // Between two batches of the first pass, refilled past the slots read so far: the batches
        // read after it hold the refill's records from slot 103 on.
        QTest::newRow(qPrintable(QStringLiteral("emptied by another client after batch 1") + name))
            << engine << false << 2 << false;
        QTest::newRow(qPrintable(QStringLiteral("memory reset after batch 1") + name)) << engine << true << 2 << false;
        QTest::newRow(qPrintable(QStringLiteral("emptied while the question stays open") + name))
            << engine << false << 2 << true;
        QTest::newRow(qPrintable(QStringLiteral("memory reset while the question stays open") + name))
            << engine << true << 2 << true;
    }
}

void TestRecordCollection::emptiedAndFilledPastTheReadIsReadAgain()
{
    // 130 records; between two requests of the collection the controller is emptied and 140
    // new records arrive, more than were read: the fresh count (140) is not below what was read,
    // yet the slot of the last record read holds another one. Every record is read and stored,
    // none deleted unread.
    TESTAPP_FOR_ENGINE(app);
    QFETCH(bool, reset);
    QFETCH(int, afterBatch);
    QFETCH(bool, question);
    auto rig = MakeRig(app, kUdp, 130);
    QVERIFY(rig);
    SimController *c = rig->controller;
    c->emptiedAfterBatches = afterBatch;
    c->emptiedByReset = reset;
    c->arrivals = MakeRecords(140, 130);
    c->arrivalsAfterBatches = afterBatch;
    if (question) {
        // Batch 2's sends are lost; while "Try it again?" stays open the controller is emptied.
        c->faults.append(FaultOn(SimFault::Lost, 0x2F, 3, 2));
        app.ui().answers = {Ui::Answer::Yes};
    }
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, true);
    // Read before the emptying: batches 0 to 3, or 0 and 1 (the reset or the other "21" lose
    // the rest unread, on any controller). All 140 after it.
    const int kept = qMin(130, afterBatch * 51) + 140;
    const QString sent = SentFrames(rig->sim);
    QVERIFY2(RecordRows() == kept, qPrintable(QString::number(RecordRows()) + QLatin1Char(' ') + sent));
    QCOMPARE(c->clears, 1);
    QVERIFY(c->records.isEmpty());
    QCOMPARE(reset ? c->memoryResets : c->emptiedByOthers, 1);

    auto *results = window.findChild<CoolGrid *>(QStringLiteral("CoolGrid1"));
    QStringList lines;
    for (int row = 1; row < results->Rows(); ++row)
        lines << results->TextMatrix(row, 4);
    QCOMPARE(lines.count(Lang("frmMacData", "EmptiedByOther")), 1);
    QCOMPARE(lines.last(), Lang("frmMacData", "GetDataOK"));
    QFile day(DayRecordFilePath());
    QVERIFY(day.open(QIODevice::ReadOnly));
    const QList<QByteArray> dayLines = day.readAll().split('\n');
    const QByteArray note = QByteArray(kNoteMark) + c->serial().toLatin1() + ' ' + Lang("frmMacData", "EmptiedByOther").toUtf8() + '\r';
    QCOMPARE(dayLines.count(note), 1);
    QCOMPARE(dayLines.size(), kept + 1 + 1);
}

void TestRecordCollection::copiedCountDeletesNothingUnread_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("conn");
    for (const QString &conn : {kUdp, kSerial})
        for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
            QTest::newRow(qPrintable(conn + (engine ? ", postgres" : ", sqlite"))) << engine << conn;
}

void TestRecordCollection::copiedCountDeletesNothingUnread()
{
    // The answer to the first "18" (3 records) comes twice, the copy while the fresh "18",
    // answered late, is awaited; 2 records arrived meanwhile. The fresh count is the controller's
    // own (5): every record is stored before "21".
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, conn);
    auto rig = MakeRig(app, conn, 3);
    if (!rig)
        QSKIP("no simulated controller could be made here");
    SimController *c = rig->controller;
    SimFault twice = FaultOn(SimFault::Duplicate, 0x18, 1);
    twice.gapMs = 150;
    SimFault late = FaultOn(SimFault::Delay, 0x18, 1);
    late.delayMs = 250;
    c->faults << twice << late;
    c->arrivals = MakeRecords(2, 3);
    c->arrivalsAfterBatches = 1;
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, true);
    QVERIFY2(RecordRows() == 5, qPrintable(SentFrames(rig->sim)));
    QCOMPARE(c->clears, 1);
    QVERIFY(c->records.isEmpty());
}

void TestRecordCollection::arrivalsBeforeTheDeletionAreRead_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("arriving");
    QTest::addColumn<bool>("afterFreshCount");  // else once the pass's last batch is answered
    struct Case {
        const char *name;
        int given, arriving;
        bool afterFreshCount;
    };
    const Case cases[] = {
        // The last batch read is full: the arrivals land in the next one.
        {"153, 3 after the fresh count", 153, 3, true},
        {"51, 3 after the fresh count", 51, 3, true},
        // They fill the batch looked at and go on in the next.
        {"153, 60 after the fresh count", 153, 60, true},
        {"130, 60 after the pass", 130, 60, false},
    };
    for (const Case &c : cases)
        for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
            QTest::newRow(qPrintable(QString::fromLatin1(c.name) + (engine ? ", postgres" : ", sqlite")))
                << engine << c.given << c.arriving << c.afterFreshCount;
}

void TestRecordCollection::arrivalsBeforeTheDeletionAreRead()
{
    // Records that arrive before the last look are read and stored, each lined once, before "21";
    // the end line counts them with what the controller held last.
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, given);
    QFETCH(int, arriving);
    QFETCH(bool, afterFreshCount);
    auto rig = MakeRig(app, kUdp, given);
    QVERIFY(rig);
    SimController *c = rig->controller;
    if (afterFreshCount) {
        AfterFreshCount(rig->sim, [&] { c->records += MakeRecords(arriving, given); });
    } else {
        c->arrivals = MakeRecords(arriving, given);
        c->arrivalsAfterBatches = RecordCollection::LastBatchIndex(given) + 1;
    }
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, true);
    const int total = given + arriving;
    QVERIFY2(RecordRows() == total, qPrintable(SentFrames(rig->sim)));
    QCOMPARE(c->clears, 1);
    QVERIFY(c->records.isEmpty());

    auto *results = window.findChild<CoolGrid *>(QStringLiteral("CoolGrid1"));
    QStringList lines;
    for (int row = 1; row < results->Rows(); ++row)
        lines << results->TextMatrix(row, 4);
    QCOMPARE(lines.last(), Lang("frmMacData", "GetDataOK"));
    QCOMPARE(lines.at(lines.size() - 2), Lang("frmMacData", "GetDataFinish") + QStringLiteral("[%1]").arg(total)
                                             + Lang("frmMacData", "ReadCounts").arg(total).arg(total).arg(0).arg(0).arg(0));
    QFile day(DayRecordFilePath());
    QVERIFY(day.open(QIODevice::ReadOnly));
    QCOMPARE(day.readAll().count('\n'), total);
}

void TestRecordCollection::lastLookThatFindsRecordsLooksAgain_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("conn");
    QTest::addColumn<int>("then");  // what follows the look at the last batch
    enum { Nothing, MoreAtEveryLook, NoAnswer };
    const QPair<const char *, int> rows[] = {
        {"once", Nothing}, {"at every look", MoreAtEveryLook}, {"then no answer", NoAnswer}};
    for (const auto &row : rows)
        for (const QString &conn : {kUdp, kSerial})
            for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
                // (A serial line on a busy machine may leave the looks that bring more
                // unanswered: the UDP rows tell those words apart.)
                if (conn == kUdp || row.second != MoreAtEveryLook)
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                                 .arg(row.first, conn == kUdp ? "udp" : "serial", engine ? "postgres" : "sqlite")))
                        << engine << conn << row.second;
}

void TestRecordCollection::lastLookThatFindsRecordsLooksAgain()
{
    // 130 records read, and the fresh count finds no more. 3 records arrive just before the look
    // at the last batch is answered, so that the look finds them; 3 more once its answer has gone
    // out, while the program stores what the look found: only another look sees them. They are
    // read and stored before "21", which follows a look that found nothing new. When every look
    // brings more, or the controller answers no look after them, nothing is deleted, and the
    // window says that every record read is stored and the rest stays for the next collection.
    enum { Nothing, MoreAtEveryLook, NoAnswer };
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, conn);
    QFETCH(int, then);
    const int given = 130;
    auto rig = MakeRig(app, conn, given);
    if (!rig)
        QSKIP("no simulated controller could be made here");
    SimController *c = rig->controller;
    int counts = 0, arrived = 0, lastBatchLooks = 0;
    const auto lastBatchLook = [&](const FrameLogEntry &e) {
        return counts >= 2 && e.baseCode == QLatin1String("2F") && e.dataHex.startsWith(QLatin1String("0002"));
    };
    const auto arrive = [&] {
        c->records += MakeRecords(3, given + arrived);
        arrived += 3;
    };
    QObject::connect(&rig->sim, &Simulator::requestArrived, &rig->sim, [&](const FrameLogEntry &e) {
        counts += e.baseCode == QLatin1String("18");
        if (lastBatchLook(e) && lastBatchLooks == 0)
            arrive();
    });
    QObject::connect(&rig->sim, &Simulator::frameLogged, &rig->sim, [&](const FrameLogEntry &e) {
        const bool first = lastBatchLook(e) && lastBatchLooks++ == 0;
        // Once the look's new records are read slot by slot, no batch request is answered.
        if (then == NoAnswer && lastBatchLooks > 0 && e.baseCode == QLatin1String("20") && c->faults.isEmpty())
            c->faults.append(FaultOn(SimFault::NoReply, 0x2F, -1));
        if (first || (then == MoreAtEveryLook && counts >= 2 && e.baseCode == QLatin1String("2F")))
            arrive();
    });
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, true);
    QObject::disconnect(&rig->sim, nullptr, &rig->sim, nullptr);
    c->faults.clear();
    const QString sent = SentFrames(rig->sim);
    const int stored = RecordRows();
    const QString finish = Lang("frmMacData", "GetDataFinish") + QStringLiteral("[%1]").arg(stored)
                           + Lang("frmMacData", "ReadCounts").arg(stored).arg(stored).arg(0).arg(0).arg(0);
    QVERIFY2(ResultLines(window).last(2)
                 == (QStringList{finish, Lang("frmMacData", then == Nothing ? "GetDataOK" : "RecordsArrived")}),
             qPrintable(ResultLines(window).join('\n') + QLatin1Char('\n') + sent));
    QFile day(DayRecordFilePath());
    QVERIFY(day.open(QIODevice::ReadOnly));
    QCOMPARE(day.readAll().count('\n'), stored);
    if (then == Nothing) {
        // After the fresh count only looks (the last batch's new records checked slot by slot),
        // the last of them asked twice, its answer alike the one before: it found nothing new, and
        // the last slot read and the one past it, read alone, say so too.
        const QString afterCount = sent.mid(sent.lastIndexOf(QStringLiteral("18 ")) + 3);
        QVERIFY2(afterCount.endsWith(QStringLiteral("2F0002 2F0002 20 20 21")), qPrintable(sent));
        for (const QString &request : afterCount.split(QLatin1Char(' ')))
            QVERIFY2(request.startsWith(QLatin1String("2F")) || request == QLatin1String("20") || request == QLatin1String("21"),
                     qPrintable(sent));
        QCOMPARE(stored, given + 6);
        QCOMPARE(c->clears, 1);
        QVERIFY(c->records.isEmpty());
        return;
    }
    QVERIFY2(!sent.contains(QStringLiteral("21")), qPrintable(sent));
    QCOMPARE(c->records.size(), given + arrived);
    QVERIFY(stored > given);
    CleanCollectionStoresEveryRecord(*rig, given + arrived);
}

// The controller answers the requests for which `swapIn` is true, counted as they come, as if
// it held `instead` (another workstation's answer to its own request, or a copy of another
// batch's answer): what it holds is back before the next request.
static void AnswerAsIfHeld(Simulator &sim, SimController *c, const QList<SimRecord> &instead,
                           const std::function<bool(const FrameLogEntry &)> &swapIn)
{
    auto held = std::make_shared<std::optional<QList<SimRecord>>>();
    QObject::connect(&sim, &Simulator::requestArrived, &sim, [c, instead, swapIn, held](const FrameLogEntry &e) {
        if (!swapIn(e))
            return;
        *held = c->records;
        c->records = instead;
    });
    QObject::connect(&sim, &Simulator::frameLogged, &sim, [c, held](const FrameLogEntry &) {
        if (!held->has_value())
            return;
        c->records = **held;
        held->reset();
    });
}

void TestRecordCollection::batchHoldingMoreThanTheCountIsNoAnswer_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("given");          // records the controller holds when this workstation starts
    QTest::addColumn<bool>("emptied");       // emptied by another workstation after the pass, 5 arriving
    QTest::addColumn<int>("afterCount");     // the count after which batch 0's requests are counted
    QTest::addColumn<QList<int>>("copied");  // of those, the ones answered with 51 other records
    // Those records are the other workstation's, collected by it (stored and its "21" sent) before
    // this one started, and the answer is its answer to its batch 0 then; else the 51 records
    // batch 0 held before the emptying.
    QTest::addColumn<bool>("others");
    struct Case {
        const char *name;
        int given;
        bool emptied;
        int afterCount;
        QList<int> copied;
        bool others;
    };
    const Case cases[] = {
        // The fresh count (5) tells the emptying, batch 0 is read again, and the look at it is
        // answered twice with the 51 records batch 0 held before.
        {"look answered with the batch's records before the emptying", 130, true, 2, {2, 3}, false},
        // The read again after the emptying is answered with the other's batch: once, or on the
        // send after it too.
        {"read after the emptying answered with another's batch", 130, true, 2, {1}, true},
        {"read after the emptying answered twice with another's batch", 130, true, 2, {1, 2}, true},
        // The first pass's batch, the controller holding 5 records since the other's deletion.
        {"first pass answered with another's batch", 5, false, 1, {1}, true},
    };
    for (const Case &c : cases)
        for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
            QTest::newRow(qPrintable(QString::fromLatin1(c.name) + (engine ? ", postgres" : ", sqlite")))
                << engine << c.given << c.emptied << c.afterCount << c.copied << c.others;
}

void TestRecordCollection::batchHoldingMoreThanTheCountIsNoAnswer()
{
    // A batch 0 answer holding more records than the count allows, as another workstation's
    // answer to its own batch 0 would be: slot 6 read alone is empty, so that answer is no answer
    // to this read, on any road. Nothing is lined from it, an emptying is noted only when there
    // was one, and every record is kept, once.
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, given);
    QFETCH(bool, emptied);
    QFETCH(int, afterCount);
    QFETCH(QList<int>, copied);
    QFETCH(bool, others);
    const QList<SimRecord> othersRecords = MakeRecords(RecordCollection::RecordsPerBatch, 1000);
    auto rig = MakeRig(app, kUdp, 0);
    QVERIFY(rig);
    SimController *c = rig->controller;
    int storedBefore = 0;
    if (others) {
        // The other workstation's earlier collection; this one is another program, which took
        // none of its answers.
        c->records = othersRecords;
        {
            frmMacData window;
            Brisk(window.Exchange());
            Collect(window, true);
        }
        storedBefore = RecordRows();
        QCOMPARE(storedBefore, othersRecords.size());
        QVERIFY(c->records.isEmpty());
        pubOpterDerviceMJ::ForgetAnswersTaken();
        rig->sim.clearLog();
        c->batchesAnswered = 0;
        c->clears = 0;
    }
    c->records = MakeRecords(given);
    QFile day(DayRecordFilePath());
    const int linesBefore = day.open(QIODevice::ReadOnly) ? static_cast<int>(day.readAll().count('\n')) : 0;
    day.close();
    if (emptied) {
        c->emptiedAfterBatches = RecordCollection::LastBatchIndex(given) + 1;
        c->arrivals = MakeRecords(5, given);
        c->arrivalsAfterBatches = c->emptiedAfterBatches;
    }
    int counts = 0, firstBatchAfterCount = 0;
    AnswerAsIfHeld(rig->sim, c, others ? othersRecords : MakeRecords(RecordCollection::RecordsPerBatch),
                   [&](const FrameLogEntry &e) {
                       counts += e.baseCode == QLatin1String("18");
                       if (counts < afterCount || e.baseCode != QLatin1String("2F")
                           || !e.dataHex.startsWith(QLatin1String("0000")))
                           return false;
                       return copied.contains(++firstBatchAfterCount);
                   });
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, true);
    const QString sent = SentFrames(rig->sim);
    QVERIFY2(firstBatchAfterCount > *std::max_element(copied.cbegin(), copied.cend()), qPrintable(sent));
    QCOMPARE(c->clears, 1);
    QVERIFY(c->records.isEmpty());
    // What this workstation stored, noted in the window and in its day's file, and lined there.
    const int kept = emptied ? given + 5 : given;
    const int notes = emptied ? 1 : 0;
    QVERIFY(day.open(QIODevice::ReadOnly));
    const QList<QByteArray> dayLines = day.readAll().split('\n').mid(linesBefore);
    const QByteArray note = QByteArray(kNoteMark) + c->serial().toLatin1() + ' ' + Lang("frmMacData", "EmptiedByOther").toUtf8() + '\r';
    const QString shape = QStringLiteral("rows %1, noted %2 in the window and %3 in the day file, %4 records lined");
    const QString seen = shape.arg(RecordRows() - storedBefore)
                             .arg(ResultLines(window).count(Lang("frmMacData", "EmptiedByOther")))
                             .arg(dayLines.count(note))
                             .arg(dayLines.size() - 1 - dayLines.count(note));  // (the piece after the last line end)
    QVERIFY2(seen == shape.arg(kept).arg(notes).arg(notes).arg(kept),
             qPrintable(seen + QLatin1Char(' ') + sent));
}

void TestRecordCollection::batchCopiedTwiceThenAnsweredIsTaken()
{
    // Batch 1 is answered with batch 0's records (a copy of that batch's answer) until its slots
    // have been read alone twice, then with its own: two copies set aside, the third answer
    // taken. Every record is stored once and the controller emptied.
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    auto rig = MakeRig(app, kUdp, 130);
    QVERIFY(rig);
    SimController *c = rig->controller;
    QList<SimRecord> copied = c->records;
    for (int i = 0; i < RecordCollection::RecordsPerBatch; ++i)
        copied[RecordCollection::RecordsPerBatch + i] = copied.at(i);
    int slotsReadAlone = 0;
    AnswerAsIfHeld(rig->sim, c, copied, [&](const FrameLogEntry &e) {
        slotsReadAlone += e.baseCode == QLatin1String("20");
        return slotsReadAlone < 2 && e.baseCode == QLatin1String("2F") && e.dataHex.startsWith(QLatin1String("0001"));
    });
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, true);
    const QString sent = SentFrames(rig->sim);
    // And the last slot read and the one past it, as the last look was taken as it came again.
    QVERIFY2(slotsReadAlone == 4, qPrintable(sent));
    QVERIFY2(RecordRows() == 130, qPrintable(sent));
    QCOMPARE(c->clears, 1);
    QVERIFY(c->records.isEmpty());
    QFile day(DayRecordFilePath());
    QVERIFY(day.open(QIODevice::ReadOnly));
    QCOMPARE(day.readAll().count('\n'), 130);
}

void TestRecordCollection::fullDiskSaysWhatFailedOnce()
{
    // The day's file cannot take a line: the rows of every batch are stored, and one line says
    // that the lines failed and the records stay on the controller, with the system's reason.
    TESTAPP_FOR_ENGINE(app);
    auto rig = MakeRig(app, kUdp, 130);
    QVERIFY(rig);
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), DayRecordFilePath()));
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, true);
    QCOMPARE(RecordRows(), 130);
    QCOMPARE(rig->controller->clears, 0);
    QCOMPARE(rig->controller->records.size(), 130);

    auto *results = window.findChild<CoolGrid *>(QStringLiteral("CoolGrid1"));
    QStringList lines;
    for (int row = 1; row < results->Rows(); ++row)
        lines << results->TextMatrix(row, 4);
    const QStringList failed = lines.filter(Lang("frmMacData", "LineErr"));
    QVERIFY2(failed.size() == 1, qPrintable(lines.join('\n')));
    QVERIFY2(failed.at(0).startsWith(Lang("frmMacData", "LineErr") + QLatin1Char(' ') + DayRecordFilePath() + QStringLiteral(": ")
                                     + Lang("Public", "DiskFull")),
             qPrintable(failed.at(0)));
    QCOMPARE(lines.filter(Lang("frmMacData", "StoreErr")).size(), 0);
    QCOMPARE(lines.last(), Lang("frmMacData", "RecordsKept"));
}

void TestRecordCollection::recordsStillArrivingStayForTheNext()
{
    // Records keep arriving faster than the collection reads, a batch's worth at every request
    // after the first count: every record it read is stored, and the end line says that the
    // records that arrived meanwhile stay for the next collection.
    TESTAPP_FOR_ENGINE(app);
    auto rig = MakeRig(app, kUdp, 60);
    QVERIFY(rig);
    SimController *c = rig->controller;
    int counts = 0, given = 60;
    QObject::connect(&rig->sim, &Simulator::frameLogged, &rig->sim, [&](const FrameLogEntry &e) {
        counts += e.baseCode == QLatin1String("18");
        if (counts > 1) {
            c->records += MakeRecords(60, given);
            given += 60;
        }
    });
    frmMacData window;
    window.resize(640, 500);  // narrower than the columns are set: the Result column gives way
    window.show();
    Brisk(window.Exchange());
    Collect(window, true);
    QCOMPARE(c->clears, 0);
    auto *results = window.findChild<CoolGrid *>(QStringLiteral("CoolGrid1"));
    QCOMPARE(results->TextMatrix(results->Rows() - 1, 4), Lang("frmMacData", "RecordsArrived"));
    // The line is read whole, its last words too, without scrolling sideways.
    CheckResultsReadWhole(results);
    if (QTest::currentTestFailed())
        return;
    const int stored = RecordRows();
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblIndex"))->text(), QString::number(stored));
    QObject::disconnect(&rig->sim, &Simulator::frameLogged, &rig->sim, nullptr);
    CleanCollectionStoresEveryRecord(*rig, given);
}

void TestRecordCollection::storedSaysHowManyAreNew()
{
    // 67 records collected before, kept on the controller; 19 arrive: 86 stored and read, 19 new.
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    auto rig = MakeRig(app, kUdp, 67);
    QVERIFY(rig);
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, false);
    rig->controller->records += MakeRecords(19, 67);
    Collect(window, false);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblCount"))->text(), Lang("frmMacData", "StoredNew").arg(86).arg(19));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblIndex"))->text(), QStringLiteral("86"));
}

void TestRecordCollection::repeatedRecordAddsUp()
{
    // One card swiped twice in a second: the same record at two slots, in one batch and across
    // two. The repeat's row is the first one's, stored by then: the end line and the counts say
    // read = new + already stored + set aside.
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    auto rig = MakeRig(app, kUdp, 60);
    QVERIFY(rig);
    QList<SimRecord> &records = rig->controller->records;
    records.insert(4, records.at(3));
    records.append(records.at(10));  // slot 61, in the second batch
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, false);
    QCOMPARE(RecordRows(), 60);
    auto *results = window.findChild<CoolGrid *>(QStringLiteral("CoolGrid1"));
    QString finish;
    for (int row = 1; row < results->Rows(); ++row)
        if (results->TextMatrix(row, 4).startsWith(Lang("frmMacData", "GetDataFinish")))
            finish = results->TextMatrix(row, 4);
    QCOMPARE(finish, Lang("frmMacData", "GetDataFinish") + QStringLiteral("[62]") + Lang("frmMacData", "ReadCounts").arg(62).arg(60).arg(2).arg(0).arg(0));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblCount"))->text(), Lang("frmMacData", "StoredNew").arg(62).arg(60));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblIndex"))->text(), QStringLiteral("62"));
}

void TestRecordCollection::twoWorkstationsKeepEveryRecord()
{
    // Two workstations collect from one controller at once, with deletion, while records arrive
    // between their reads: the first to delete empties the controller under the other's feet,
    // and the records that arrive after that are read, never deleted unread. Every record ends
    // stored. (A record arriving between a workstation's last look at the controller and its
    // "21" is gone on any controller: none arrives there.)
    TESTAPP_FOR_ENGINE(app);
    auto rig = MakeRig(app, kUdp, 130);
    QVERIFY(rig);
    SimController *c = rig->controller;
    // One record arrives at each "2F" until kArrivals have: while they keep coming, each fresh count
    // finds more than was read and no round may clear, so the workstations go round again.
    const int kArrivals = 40;
    int arrived = 0;
    // Per workstation: 2 from a count that may decide a "21" (one that follows batch reads), 1
    // from the batch reads after it (the looks among them) until its next count (a "21" and its
    // resends may come), else 0. A record arriving at 0 is counted by a fresh count before any
    // "21": the first count of a round (after a "21", or the first of all) opens it.
    struct Asker {
        int state = 0;
        QString lastCode;
    };
    QHash<QString, Asker> askersNow;
    QObject::connect(&rig->sim, &Simulator::frameLogged, &rig->sim, [&](const FrameLogEntry &e) {
        Asker &a = askersNow[e.from];
        if (e.baseCode == QLatin1String("18")) {
            if (a.lastCode == QLatin1String("2F"))
                a.state = 2;
            else if (a.lastCode != QLatin1String("18"))
                a.state = 0;  // a resent count, or one after a count that failed, keeps the state
        } else if (e.baseCode == QLatin1String("2F")) {
            a.state = a.state > 0 ? 1 : 0;
        } else if (e.baseCode == QLatin1String("21")) {
            a.state = 1;
        }
        a.lastCode = e.baseCode;
        const bool anyClearing = std::any_of(askersNow.cbegin(), askersNow.cend(), [](const Asker &s) { return s.state > 0; });
        if (e.baseCode != QLatin1String("2F") || arrived >= kArrivals || anyClearing)
            return;
        c->records += MakeRecords(1, 130 + arrived++);
    });
    QProcess workstations[2];
    const char *locals[] = {"127.0.0.10", "127.0.0.11"};
    for (int w = 0; w < 2; ++w) {
        // A workstation that ended asks nothing more: it no longer holds the others' arrivals back.
        QObject::connect(&workstations[w], &QProcess::finished, &rig->sim,
                         [&askersNow, from = QString::fromLatin1(locals[w])] { askersNow[from].state = 0; });
        workstations[w].setProcessChannelMode(QProcess::ForwardedChannels);
        workstations[w].start(TestApp::ThisTestProgram(),
                              {kRoundsSwitch, app.path(), QString::number(int(app.engine())), app.serverDatabase(),
                               QString::fromLatin1(locals[w]), QStringLiteral("12")});
    }
    for (QProcess &w : workstations)
        QVERIFY(w.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(workstations[0].state() == QProcess::NotRunning && workstations[1].state() == QProcess::NotRunning,
                             120000);
    for (QProcess &w : workstations) {
        QCOMPARE(w.exitStatus(), QProcess::NormalExit);
        QCOMPARE(w.exitCode(), 0);
    }
    QSet<QString> askers;
    for (const FrameLogEntry &e : rig->sim.log())
        askers.insert(e.from);
    QCOMPARE(askers.size(), 2);
    QVERIFY2(c->clears >= 1, qPrintable(QString::number(c->clears)));
    QVERIFY2(arrived > 0, "no record arrived between the reads");
    const int given = 130 + arrived;
    QObject::disconnect(&rig->sim, &Simulator::frameLogged, &rig->sim, nullptr);
    // What the last rounds left on the controller is read now; nothing may be missing.
    CleanCollectionStoresEveryRecord(*rig, given);
}

void TestRecordCollection::twoWorkstationsKeepWhatArrivesAfterAClear_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("arriving");
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        for (const int arriving : {140, 5})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 arriving")
                                         .arg(engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres")
                                         .arg(arriving)))
                << engine << arriving;
    }
}

void TestRecordCollection::twoWorkstationsKeepWhatArrivesAfterAClear()
{
    // Two workstations collect from one controller at once, with deletion; records arrive right
    // after the first "21". The other workstation's "21" rests on an answer one round trip before
    // it, so it deletes them unread only when that round trip was under way as they came: every
    // other record ends stored.
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, arriving);
    auto rig = MakeRig(app, kUdp, 130);
    QVERIFY(rig);
    SimController *c = rig->controller;
    struct Asked {
        QString from, code;
        qint64 atNs;  // on the machine's clock, as the workstations note their own waits
    };
    QList<Asked> asked;
    int arrivedAt = -1;  // the request after which they arrived
    QObject::connect(&rig->sim, &Simulator::frameLogged, &rig->sim, [&](const FrameLogEntry &e) {
        asked.append({e.from, e.baseCode, OwnWaits::MachineNs()});
        if (arrivedAt >= 0 || e.baseCode != QLatin1String("21"))
            return;
        arrivedAt = static_cast<int>(asked.size()) - 1;
        c->records += MakeRecords(arriving, 130);
    });
    QProcess workstations[2];
    const char *locals[] = {"127.0.0.12", "127.0.0.13"};
    // The controller answers each request as it comes (no test wait that sleeps between looks at
    // its socket), and the second workstation starts a moment after the first, as two operators do.
    QEventLoop bothDone;
    int running = 2;
    for (int w = 0; w < 2; ++w) {
        QObject::connect(&workstations[w], &QProcess::finished, &bothDone, [&] {
            if (--running == 0)
                bothDone.quit();
        });
        workstations[w].setProcessChannelMode(QProcess::ForwardedChannels);
        workstations[w].start(TestApp::ThisTestProgram(),
                              {kRoundsSwitch, app.path(), QString::number(int(app.engine())), app.serverDatabase(),
                               QString::fromLatin1(locals[w]), QStringLiteral("2"), QString::number(w * 7)});
    }
    for (QProcess &w : workstations)
        QVERIFY(w.waitForStarted());
    QTimer::singleShot(120000, &bothDone, &QEventLoop::quit);
    bothDone.exec();
    for (QProcess &w : workstations) {
        QCOMPARE(w.exitStatus(), QProcess::NormalExit);
        QCOMPARE(w.exitCode(), 0);
    }
    QVERIFY(arrivedAt >= 0);
    QObject::disconnect(&rig->sim, &Simulator::frameLogged, &rig->sim, nullptr);
    // The one loss no workstation can help: the other's "21" was on its way, one round trip after
    // the answer it rests on, when they arrived (its last request answered before them, its "21"
    // after them, and no wait of its own between the two).
    int unavoidable = 0;
    const QString first = asked.at(arrivedAt).from;
    for (int i = arrivedAt + 1; i < asked.size(); ++i) {
        if (asked.at(i).from == first || asked.at(i).code != QLatin1String("21"))
            continue;
        int before = i - 1;
        while (before >= 0 && asked.at(before).from != asked.at(i).from)
            --before;
        const OwnWaits itsWaits(OwnWaitsPath(app.path(), asked.at(i).from));
        const QStringList held = before < 0 ? QStringList() : itsWaits.betweenOnMachine(asked.at(before).atNs, asked.at(i).atNs);
        // Its "21" follows that answer at once: no hold of its own makes the loss larger.
        QVERIFY2(held.isEmpty(), qPrintable(asked.at(i).from + QStringLiteral(" waited before \"21\": ") + held.join(", ")));
        // Where its last look or count was held as a possible copy, its "21" follows two "20"
        // reads, the last slot read and the one past it: an emptying and a refill of no more
        // records than it read, landing between the two, is seen by neither. Its "21" then rests,
        // for an emptying, on the first of them.
        int restsOn = before;
        if (restsOn >= 0 && asked.at(restsOn).code == QLatin1String("20")) {
            int earlier = restsOn - 1;
            while (earlier >= 0 && asked.at(earlier).from != asked.at(i).from)
                --earlier;
            if (earlier >= 0 && asked.at(earlier).code == QLatin1String("20"))
                restsOn = earlier;
        }
        if (restsOn >= 0 && restsOn < arrivedAt && held.isEmpty()) {
            // Those it deleted unread: a busy machine may let the first workstation read some of
            // them before that "21" lands, and those are stored.
            const QDateTime firstLate = MakeRecords(1, 130).first().time;
            const QSet<QString> stored = StoredTimes();
            for (const SimRecord &r : std::as_const(c->deletedByClear))
                unavoidable += r.time >= firstLate && !stored.contains(r.time.toString(Qt::ISODate)) ? 1 : 0;
        }
        break;
    }
    CleanCollectionStoresEveryRecord(*rig, 130 + arriving - unavoidable);
}

void TestRecordCollection::lostConnectionIsOpenedAgain()
{
    // The server ends the shared connection (as at a restart): the list and the collection open
    // it again first. While it cannot be opened (the database shut, as another workstation's
    // restore keeps it), one message says why, and no controller is asked anything (nothing read,
    // nothing deleted).
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    auto rig = MakeRig(app, kUdp, 10);
    QVERIFY(rig);
    ServerAdmin admin;
    QVERIFY2(admin.open(), qPrintable(admin.error()));
    const QString name = app.serverDatabase();
    frmMacData window;
    Brisk(window.Exchange());
    QCOMPARE(window.Grid()->Rows(), 2);

    QVERIFY2(admin.EndConnections(name), qPrintable(admin.error()));
    window.LoadData();
    QCOMPARE(window.Grid()->Rows(), 2);
    QVERIFY2(admin.EndConnections(name), qPrintable(admin.error()));
    Collect(window, true);
    QCOMPARE(app.ui().shown.size(), size_t(0));
    QCOMPARE(RecordRows(), 10);
    QCOMPARE(rig->controller->clears, 1);

    rig->controller->records = MakeRecords(5, 10);
    rig->sim.clearLog();
    QVERIFY2(admin.AllowConnections(name, false), qPrintable(admin.error()));
    QVERIFY2(admin.EndConnections(name), qPrintable(admin.error()));
    Collect(window, true);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    const QString said = app.ui().shown.at(0).text;
    QVERIFY2(said.startsWith(Lang("Public", "DbUnreachable")) && said.contains(EndedForRestoreText()),
             qPrintable(said));
    QVERIFY(rig->sim.log().isEmpty());
    QCOMPARE(rig->controller->records.size(), 5);

    QVERIFY2(admin.AllowConnections(name, true), qPrintable(admin.error()));
    Collect(window, true);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(RecordRows(), 15);
    QVERIFY(rig->controller->records.isEmpty());
}

namespace {
// How the server is lost after batch 1, and the line the collection then gives: all of it, or
// its start where the server's own reason follows.
const struct {
    const char *name;
    void (*cut)(ServerAdmin &admin, const QString &database);
    QString (*line)();
    bool whole;
} kServerLosses[] = {
    // Another workstation's restore: the database shut, every connection to it ended.
    {"restore from another workstation",
     [](ServerAdmin &admin, const QString &database) {
         QVERIFY(admin.AllowConnections(database, false));
         QVERIFY(admin.EndConnections(database));
     },
     [] { return Lang("frmMacData", "StoreErr") + QLatin1Char(' ') + EndedForRestoreText(); }, true},
    // The server gone: nothing answers where it was (a socket folder without its socket).
    {"server stopped",
     [](ServerAdmin &admin, const QString &database) {
         gServerName = QDir::tempPath() + QStringLiteral("/no-server-here");
         QVERIFY(admin.EndConnections(database));
     },
     [] { return Lang("frmMacData", "ServerStopped"); }, false},
};
} // namespace

void TestRecordCollection::serverStoppingMidCollectionSaysItOnce_data()
{
    QTest::addColumn<int>("loss");  // in kServerLosses
    for (int i = 0; i < int(std::size(kServerLosses)); ++i)
        QTest::newRow(kServerLosses[i].name) << i;
}

void TestRecordCollection::serverStoppingMidCollectionSaysItOnce()
{
    // The server is lost after batch 1: one line says why (a restore elsewhere in its own words,
    // a stopped server with its reason), the run stops, nothing is deleted; once it is back, the
    // next collection stores every record.
    QFETCH(int, loss);
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const int given = 400;
    auto rig = MakeRig(app, kUdp, given);
    QVERIFY(rig);
    ServerAdmin admin;
    QVERIFY2(admin.open(), qPrintable(admin.error()));
    const QString name = app.serverDatabase();
    const QString server = gServerName;
    const auto back = qScopeGuard([&] {
        gServerName = server;
        admin.AllowConnections(name, true);
    });
    bool stopped = false;
    AtBatchOne(rig->sim, [&] {
        stopped = true;
        kServerLosses[loss].cut(admin, name);
    });
    frmMacData window;
    window.resize(640, 500);
    window.show();
    Brisk(window.Exchange());
    Collect(window, true);
    QVERIFY(stopped);
    const QStringList lines = ResultLines(window);
    const QString expected = kServerLosses[loss].line();
    const QStringList said = lines.filter(expected);
    QVERIFY2(said.size() == 1, qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.filter(Lang("frmMacData", "StoreErr")).size() == (expected.startsWith(Lang("frmMacData", "StoreErr")) ? 1 : 0),
             qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.filter(Lang("frmMacData", "ServerStopped")).size() == (expected == Lang("frmMacData", "ServerStopped") ? 1 : 0),
             qPrintable(lines.join(QLatin1Char('\n'))));
    if (kServerLosses[loss].whole)
        QCOMPARE(said.at(0), expected);
    QCOMPARE(lines.last(), Lang("frmMacData", "Stop"));
    // Batch 1, read when the server was lost, counts among the read and not stored, in the
    // counts line and the labels alike.
    const int read = 2 * RecordCollection::RecordsPerBatch, stored = RecordCollection::RecordsPerBatch;
    QCOMPARE(lines.filter(Lang("frmMacData", "GetDataFinish")),
             QStringList{Lang("frmMacData", "GetDataFinish") + QStringLiteral("[%1]").arg(given)
                         + Lang("frmMacData", "ReadCounts").arg(read).arg(stored).arg(0).arg(0).arg(read - stored)});
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblIndex"))->text(), QString::number(read));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblCount"))->text(), Lang("frmMacData", "StoredNew").arg(stored).arg(stored));
    // The line is longer than the list is wide: its row holds the whole of it.
    auto *results = window.findChild<CoolGrid *>(QStringLiteral("CoolGrid1"));
    QVERIFY(results->fontMetrics().horizontalAdvance(said.at(0)) > results->viewport()->width());
    CheckResultsReadWhole(results);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(SentFrames(rig->sim).count(QStringLiteral("2F")) <= 3, qPrintable(SentFrames(rig->sim)));
    QCOMPARE(rig->controller->clears, 0);
    QCOMPARE(rig->controller->records.size(), given);

    gServerName = server;
    QVERIFY2(admin.AllowConnections(name, true), qPrintable(admin.error()));
    QObject::disconnect(&rig->sim, &Simulator::frameLogged, &rig->sim, nullptr);
    rig->sim.clearLog();
    CleanCollectionStoresEveryRecord(*rig, given);
}

void TestRecordCollection::serialPortHeldElsewhereSaysSo()
{
    // Another program holds the controller's serial port for the whole collection: the count is
    // not read, and the line says the port is in use by another program; nothing is asked. Once
    // the port is free, the next collection stores every record.
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    auto rig = MakeRig(app, kSerial, 10);
    QVERIFY(rig);
    QSerialPort other(rig->linePath);
    QVERIFY(other.open(QIODevice::ReadWrite));
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, true);
    QCOMPARE(ResultLines(window).filter(Lang("frmMacData", "ReadErr")),
             QStringList{Lang("frmMacData", "ReadErr") + QLatin1Char(' ') + Lang("frmMacData", "PortInUse").arg(QStringLiteral("COM12"))});
    QVERIFY(rig->sim.log().isEmpty());
    QCOMPARE(RecordRows(), 0);
    other.close();
    Collect(window, true);
    QCOMPARE(RecordRows(), 10);
    QCOMPARE(ResultLines(window).filter(Lang("frmMacData", "PortInUse").arg(QStringLiteral("COM12"))).size(), 1);
}

void TestRecordCollection::connectionEndedMidCollectionSaysSoAndAddsUp()
{
    // The server ends the program's connection while batch 1 is read (as a restore of the
    // database does): that batch is not stored, and its line says why; the other batches are
    // stored over the connection opened again, and the end line counts the batch not stored, so
    // that read = new + already stored + set aside + not stored.
    if (!TestApp::ServerAvailable())
        QSKIP("PostgreSQL test cluster not running");
    TestApp app{TestApp::Engine::PostgreSQL};
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const int given = 600;
    auto rig = MakeRig(app, kUdp, given);
    QVERIFY(rig);
    ServerAdmin admin;
    QVERIFY2(admin.open(), qPrintable(admin.error()));
    const QString name = app.serverDatabase();
    bool ended = false;
    AtBatchOne(rig->sim, [&] {
        ended = true;
        QVERIFY(admin.EndConnections(name));
    });
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, false);
    QVERIFY(ended);
    QObject::disconnect(&rig->sim, &Simulator::frameLogged, &rig->sim, nullptr);
    const QStringList lines = ResultLines(window);
    QCOMPARE(lines.filter(Lang("frmMacData", "StoreErr")),
             QStringList{Lang("frmMacData", "StoreErr") + QLatin1Char(' ') + Lang("frmMacData", "ConnectionCut")});
    const int stored = RecordRows();
    QCOMPARE(stored, given - RecordCollection::RecordsPerBatch);
    QCOMPARE(lines.filter(Lang("frmMacData", "GetDataFinish")),
             QStringList{Lang("frmMacData", "GetDataFinish") + QStringLiteral("[%1]").arg(given)
                         + Lang("frmMacData", "ReadCounts").arg(given).arg(stored).arg(0).arg(0).arg(given - stored)});
    QCOMPARE(rig->controller->records.size(), given);
}

void TestRecordCollection::batchesByCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("batches");
    QTest::addColumn<QStringList>("indexes");  // lblIndex after each batch
    QTest::newRow("50") << 50 << QStringList{"0000"} << QStringList{"50"};
    // The second empty batch is read alike the first: it may be a copy, and is asked again.
    QTest::newRow("51") << 51 << QStringList{"0000", "0001", "0002", "0002"} << QStringList{"51", "51", "51", "51"};
    QTest::newRow("102") << 102 << QStringList{"0000", "0001", "0002", "0003", "0003"}
                         << QStringList{"51", "102", "102", "102", "102"};
    QTest::newRow("120") << 120 << QStringList{"0000", "0001", "0002", "0003"} << QStringList{"51", "102", "120", "120"};
}

void TestRecordCollection::batchesByCount()
{
    QFETCH(int, count);
    QFETCH(QStringList, batches);
    QFETCH(QStringList, indexes);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    auto rig = MakeRig(app, kUdp, count);
    QVERIFY(rig);
    frmMacData window;
    Brisk(window.Exchange());
    auto *lblIndex = window.findChild<QLabel *>(QStringLiteral("lblIndex"));
    auto *lblCount = window.findChild<QLabel *>(QStringLiteral("lblCount"));
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("ProcBar"));
    QStringList seen, bars;
    QObject::connect(&rig->sim, &Simulator::frameLogged, &window, [&](const FrameLogEntry &e) {
        if (e.baseCode == QLatin1String("2F") && e.dataHex.left(4) != QLatin1String("0000"))
            seen << lblIndex->text(), bars << QString::number(bar->value());
    });
    Collect(window, false);
    QStringList sent;
    for (const FrameLogEntry &e : rig->sim.log())
        if (e.baseCode == QLatin1String("2F"))
            sent << e.dataHex.left(4);
        else
            QCOMPARE(e.baseCode, QStringLiteral("18"));  // no "21" without chkDel
    QCOMPARE(sent, batches);
    seen << lblIndex->text();
    QCOMPARE(seen, indexes);
    if (count == 120)
        QCOMPARE(bars, (QStringList{"33", "66", "100"}));
    // The end says what happened: every record stored and read, the bar full.
    QCOMPARE(bar->value(), 100);
    QCOMPARE(lblCount->text(), Lang("frmMacData", "StoredNew").arg(count).arg(count));
    QCOMPARE(lblIndex->text(), QString::number(count));
    QCOMPARE(RecordRows(), count);
    auto *results = window.findChild<CoolGrid *>(QStringLiteral("CoolGrid1"));
    const QString finish = results->TextMatrix(results->Rows() - 1, 4);
    QVERIFY2(finish.startsWith(Lang("frmMacData", "GetDataFinish") + QStringLiteral("[%1]").arg(count)), qPrintable(finish));
    QVERIFY(finish.contains(Lang("frmMacData", "ReadCounts").arg(count).arg(count).arg(0).arg(0).arg(0)));
}

void TestRecordCollection::failedBatchAnsweredYesIsReadAgain()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    auto rig = MakeRig(app, kUdp, 60);
    QVERIFY(rig);
    rig->controller->faults.append(FaultOn(SimFault::NoReply, 0x2F, 3, 1));
    app.ui().answers = {Ui::Answer::Yes};
    frmMacData window;
    Brisk(window.Exchange());
    Collect(window, true);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().shown.at(0).text, Lang("frmMacData", "Msg001"));
    const QString sent = SentFrames(rig->sim);
    // Batch 1 three times unanswered, then again; the deletion after a fresh count and the
    // looks, each answered alike the batch's read and so asked twice.
    QVERIFY2(sent.startsWith(QStringLiteral("18 2F0000 2F0001 2F0001 2F0001 2F0000 2F0001 2F0002")), qPrintable(sent));
    QVERIFY2(sent.endsWith(QStringLiteral("2F0002 18 2F0000 2F0000 2F0001 2F0001 20 20 21")), qPrintable(sent));
    QCOMPARE(RecordRows(), 60);

    // Answered No: a Stop line, the records of the batch read before it stored and counted, no "21".
    rig->sim.clearLog();
    rig->controller->records = MakeRecords(60, 100);
    rig->controller->faults.append(FaultOn(SimFault::NoReply, 0x2F, 3, 1));
    app.ui().answers = {Ui::Answer::No};
    Collect(window, true);
    auto *results = window.findChild<CoolGrid *>(QStringLiteral("CoolGrid1"));
    QCOMPARE(results->TextMatrix(results->Rows() - 1, 4), Lang("frmMacData", "Stop"));
    QCOMPARE(results->TextMatrix(results->Rows() - 1, 3), QStringLiteral("[M0001]"));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("lblCount"))->text(), Lang("frmMacData", "StoredNew").arg(51).arg(51));
    QCOMPARE(RecordRows(), 111);
    for (const FrameLogEntry &e : rig->sim.log())
        QVERIFY(e.baseCode != QLatin1String("21"));
    QCOMPARE(rig->controller->records.size(), 60);
}

void TestRecordCollection::unsafeBatchKeepsTheRecords_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<bool>("lift");
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *suffix = engine ? ", postgres" : ", sqlite";
        QTest::newRow(qPrintable(QStringLiteral("day file on a full device") + suffix)) << engine << false;
        QTest::newRow(qPrintable(QStringLiteral("lift record lookup fails") + suffix)) << engine << true;
    }
}

void TestRecordCollection::unsafeBatchKeepsTheRecords()
{
    // A batch whose lines cannot be written, or whose rows cannot all be looked up, is not safe:
    // nothing of it may count as stored, and the controller keeps every record (no "21").
    TESTAPP_FOR_ENGINE(app);
    QFETCH(bool, lift);
    auto rig = std::make_unique<Rig>();
    const QString macId = lift ? QStringLiteral("M0002") : QStringLiteral("M0001");
    if (lift) {
        static int lifts = 0;
        const quint16 port = RecTestPort(kProgram, 38 + lifts++ % 2);
        rig->controller = rig->sim.addUdpController(6, 3, QHostAddress(QStringLiteral("127.0.0.2")), port);
        QVERIFY(rig->controller);
        AddMac(macId, rig->controller->serial(), kUdp, QStringLiteral("127.0.0.2"), QString::number(port));
        AddEmployee(QStringLiteral("E1"), QStringLiteral("01000001"), QStringLiteral("0000655361"), QStringLiteral("000A0001"));
        // An unregistered card's row is written first; the registered card's lookup then fails.
        rig->controller->liftSwipe(0x0A0002);
        rig->controller->liftSwipe(0x0A0001);
        ExecuteSql(QStringLiteral("alter table MJ_LiftRecords rename to MJ_LiftRecordsAway"));
        QVERIFY(gLastSqlOk);
    } else {
        rig = MakeRig(app, kUdp, 60);
        QVERIFY(rig);
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), DayRecordFilePath()));
    }
    const int given = rig->controller->records.size();

    ControllerExchange link;
    link.Device().setUdpPause(0);
    RecordCollection collection(link);
    collection.Begin(ControllerAddressOfMac(macId));
    const RecordCollection::CountStep count = collection.Count();
    QCOMPARE(count.outcome, ExchangeOutcome::Ok);
    QCOMPARE(count.records, given);
    const RecordCollection::BatchStep batch = collection.ReadBatch(0);
    QCOMPARE(batch.outcome, ExchangeOutcome::Ok);
    QVERIFY(!batch.Safe());
    if (lift) {
        QVERIFY(!batch.decoded.committed);
        QCOMPARE(Count(QStringLiteral("select count(*) from MJ_LiftBJRecords")), 0);
    } else {
        QVERIFY(!batch.decoded.lined);
    }
    QCOMPARE(collection.Covered(), 0);
    QCOMPARE(collection.ClearWhenSafe([] { return true; }), RecordCollection::ClearOutcome::Kept);
    for (const FrameLogEntry &e : rig->sim.log())
        QVERIFY2(e.baseCode != QLatin1String("21"), "21 after a batch that was not stored");
    QCOMPARE(rig->controller->records.size(), given);
}

void TestRecordCollection::closeIsRefusedWhileReading()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    auto rig = MakeRig(app, kUdp, 200);
    QVERIFY(rig);
    frmMacData window;
    Brisk(window.Exchange());
    window.show();
    // Closed twice and started again while batch 1 is on its way: the first close asks the read
    // to stop, and until the read has returned the window neither closes nor starts a second read.
    QList<bool> refusals;
    QObject::connect(&rig->sim, &Simulator::frameLogged, &window, [&](const FrameLogEntry &e) {
        if (e.baseCode == QLatin1String("2F") && e.dataHex.startsWith(QLatin1String("0001")))
            QTimer::singleShot(0, &window, [&] {
                refusals << !window.close() << !window.close();
                window.RunCommand(QStringLiteral("cmdStart"));
                refusals << !window.close();
            });
    });
    Collect(window, true);
    QVERIFY(!refusals.isEmpty());
    QVERIFY(!refusals.contains(false));
    QVERIFY(window.isVisible());
    QVERIFY(!window.IsReading());
    int counts = 0;
    for (const FrameLogEntry &e : rig->sim.log())
        counts += e.baseCode == QLatin1String("18");
    QCOMPARE(counts, 1);
    auto *results = window.findChild<CoolGrid *>(QStringLiteral("CoolGrid1"));
    QCOMPARE(results->TextMatrix(results->Rows() - 1, 4), Lang("frmMacData", "Stop"));
    for (const FrameLogEntry &e : rig->sim.log())
        QVERIFY(e.baseCode != QLatin1String("21"));
    QVERIFY(window.close());
}

void TestRecordCollection::testAndNothingTicked()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    auto rig = MakeRig(app, kUdp, 5);
    QVERIFY(rig);
    AddMac(QStringLiteral("M0002"), QStringLiteral("0400099"), QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.9"),
           QString::number(RecTestPort(kProgram, 1)));
    AddMac(QStringLiteral("M0003"), QStringLiteral("0400098"), QStringLiteral("Modem"), QString(), QStringLiteral("1"));
    frmMacData window;
    Brisk(window.Exchange());
    window.SelectAll();
    window.RunCommand(QStringLiteral("cmdTestMac"));
    auto *results = window.findChild<CoolGrid *>(QStringLiteral("CoolGrid1"));
    QCOMPARE(results->Rows(), 4);
    QCOMPARE(results->TextMatrix(1, 4), Lang("frmMacData", "MacRunNormal"));
    QCOMPARE(results->TextMatrix(2, 4), Lang("frmMacData", "MacRunUnNormal"));
    // An unknown connection type reaches nobody: a failure, never another controller's answer.
    QCOMPARE(results->TextMatrix(3, 4), Lang("frmMacData", "MacRunUnNormal"));

    window.ClearAll();
    window.RunCommand(QStringLiteral("cmdStart"));
    QCOMPARE(app.ui().lastText(), Lang("frmMacData", "MacSele"));
    QCOMPARE(results->TextMatrix(results->Rows() - 1, 4), Lang("frmMacData", "Stop"));
    QVERIFY(!window.IsReading());
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().value(1) == kChildSwitch || app.arguments().value(1) == kRoundsSwitch)
        return RunCollectionChild(app.arguments());
    QTEST_SET_MAIN_SOURCE_PATH
    TestRecordCollection test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_recordcollection.moc"

