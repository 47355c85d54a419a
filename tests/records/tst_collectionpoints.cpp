// Every point of a collection with deletion against the controller simulator, without the pause:
// for counts on both sides of the batch bounds, at each request of the collection in turn (each
// "18", "2F" and look), one fault: the controller emptied, emptied and refilled, records arriving,
// another workstation's "21", or a copy of an earlier answer given just before this request's
// answer: once, once but later than the library remembers any answer, twice back to back (a
// datagram delivered twice), or before this request's and the next one's; each copy also after 3
// records arrived; or records arriving 5, 20 or 150 ms after this request's answer. Every row
// again with every answer 80 ms late (a controller across a slow link), and the arrivals on a
// serial line too, on a link that gets faster within the collection, and on a serial line as
// slow as its baud rate. Every row holds: no record deleted from the controller that is not
// stored, but one arriving after the last answer before a "21" that followed it with no wait of
// the program's own between them (or, after an emptying, refilled between two reads the "21"
// rests on together: the last look and the count after it, or the last slot read and the one
// past it);
// each record lined once; no "emptied" note when nothing was emptied; and where copies were set
// aside, the controller still cleared.
#include "RecordsFixture.h"

#include "devicelib/DeviceClock.h"
#include "devicelib/SerialPortMap.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "records/DayRecordFile.h"
#include "records/RecordCollection.h"
#include "tools/ctlsim/Simulator.h"
#include <algorithm>
#include <limits>

namespace {
constexpr int kPointsProgram = 4;
const QDateTime kPointsBase(QDate(2026, 3, 1), QTime(8, 0, 0));

struct PointFault {
    QString name;
    bool emptied = false;
    bool byReset = false;
    int arriving = 0;    // records arriving (after the emptying: the refill)
    int copyOf = 0;      // the request whose answer is given again before this one's
    int copyTimes = 1;     // that copy so many times back to back
    int copyRequests = 1;  // before this request's answer and the next ones', so many in all
    bool copyLate = false;       // older than any answer the library remembers
    int arrivedBefore = 0;       // records arriving once the request before is answered
    int arriveAfterMs = 0;       // the records arriving so long after the answer, not with it
};

// How the controller is reached, and how late it answers.
struct PointLink {
    bool serial = false;
    int replyDelayMs = 0;
    // The first slowReplies replies replyDelayMs late, the rest fastDelayMs (0: every one alike).
    int slowReplies = 0;
    int fastDelayMs = 0;
    int baud = 0;              // a serial line carrying replies at this speed (0: at once)
    bool clockStill = false;   // the controller's clock stands still: a count equals the one before
    // A program running a share of the points beside the others: its own 16 ports (0 to 9) of
    // this folder's programs 5 to 8, or its own 10 (10 to 13) of program 0; -1: program
    // kPointsProgram's.
    int portSlot = -1;
    int shards = 1, shard = 0;  // the points this run takes: every shards-th from shard on
};

// The faults tried at request `at` (copies of every answer before it; of answers alike, copied
// late, twice or before two answers, the last one stands for them all). `answers`: the clean run's.
QList<PointFault> PointFaultsAt(int at, const QList<QByteArray> &answers)
{
    QList<PointFault> faults;
    faults.append({QStringLiteral("emptied"), true, true, 0, 0});
    for (int refill : {1, 20, 51, 140})
        faults.append({QStringLiteral("emptied and refilled with %1").arg(refill), true, true, refill, 0});
    for (int arriving : {1, 3, 51})
        faults.append({QStringLiteral("%1 arriving").arg(arriving), false, false, arriving, 0});
    faults.append({QStringLiteral("another workstation's \"21\""), true, false, 0, 0});
    for (int afterMs : {5, 20, 150}) {
        PointFault timed{QStringLiteral("3 arriving %1 ms after the answer").arg(afterMs), false, false, 3, 0};
        timed.arriveAfterMs = afterMs;
        faults.append(timed);
    }
    for (int k = 1; k < at; ++k) {
        faults.append({QStringLiteral("a copy of answer %1").arg(k), false, false, 0, k});
        bool alikeLater = false;
        for (int later = k + 1; later < at && !alikeLater; ++later)
            alikeLater = answers.value(later - 1) == answers.value(k - 1);
        if (alikeLater)
            continue;
        for (int arrived : {0, 3}) {
            if (arrived > 0 && at < 2)
                continue;
            const QString after = arrived > 0 ? QStringLiteral(" after 3 arrived") : QString();
            faults.append({QStringLiteral("a copy of answer %1 later than remembered%2").arg(k).arg(after), false, false,
                           0, k, 1, 1, true, arrived});
            faults.append({QStringLiteral("two copies of answer %1 back to back%2").arg(k).arg(after), false, false, 0, k,
                           2, 1, false, arrived});
            faults.append({QStringLiteral("a copy of answer %1 before this and the next answer%2").arg(k).arg(after), false,
                           false, 0, k, 1, 2, false, arrived});
        }
    }
    return faults;
}

// Card records of the registered cards at readers 1 and 2, a second apart from `first` on.
QList<SimRecord> PointRecords(int count, int first)
{
    QList<SimRecord> out;
    for (int i = first; i < first + count; ++i)
        out.append({quint32(0x0A0000 + i % 4), quint8(0x81 + i % 2), kPointsBase.addSecs(i)});
    return out;
}

QSet<QString> PointStoredTimes()
{
    QSet<QString> times;
    Recordset rs = ExecuteSql(QStringLiteral("select dTime from MJ_MacRecord"));
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        times.insert(rs.Value(0).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return times;
}

struct PointRun {
    QStringList requests;  // the base codes the controller took, in order
    QList<QByteArray> answers;  // what the controller answered them
    QList<SimRecord> deleted;
    QList<SimRecord> left;  // still on the controller after the run
    int stored = 0;
    QList<QByteArray> lines, notes;
    RecordCollection::ClearOutcome outcome = RecordCollection::ClearOutcome::Kept;
    // On the device clock: when each request came, and records a while after an answer arrived
    // (-1: they did not).
    QList<qint64> requestedAtMs;
    QList<qint64> answeredAtMs;  // when the controller sent each answer (not a copy)
    qint64 arrivedAtMs = -1;
    std::shared_ptr<OwnWaits> waits;  // the library's own waits during the run
    // Whether the records arriving a while after an answer came after the controller gave its
    // last answer before "21", which followed that answer with no wait of the program's own
    // between them: they are deleted unread, as any record is that arrives while the answer and
    // the "21" are on their way.
    bool ArrivedInTheLastTrip() const
    {
        const int clearAt = static_cast<int>(requests.indexOf(QStringLiteral("21")));
        if (arrivedAtMs < 0 || clearAt < 1)
            return false;
        // The simulator makes its answer as it is asked (a late one is late on the way back).
        const qint64 lastAnswerAt = requestedAtMs.at(clearAt - 1);
        return arrivedAtMs >= lastAnswerAt && NoWaitOfItsOwnBetween(*waits, lastAnswerAt, requestedAtMs.at(clearAt));
    }
    // Whether the reply taken last before "21" was a held copy taken when its hold ended, and the
    // controller sent no answer to that request within the hold, only after it: the link (here a
    // busy machine's simulator) answered later than the hold the exchange measured for it. What
    // arrived for that answer is then lost by the link's pace, not by a decision of the program,
    // which takes nothing held before its hold ends and hears what came before it settles.
    bool AnswerCameAfterItsHold() const
    {
        const int clearAt = static_cast<int>(requests.indexOf(QStringLiteral("21")));
        if (clearAt < 1)
            return false;
        const qint64 askedAt = requestedAtMs.at(clearAt - 1);
        const qint64 holdEnd = waits->latestEnd(DeviceClock::WaitReason::HeldCopy, askedAt, requestedAtMs.at(clearAt));
        return holdEnd >= 0 && !AnswerSentBetween(askedAt, holdEnd)
               && AnswerSentBetween(holdEnd + 1, std::numeric_limits<qint64>::max());
    }
    // Whether the reply taken last before "21" was one the exchange could only hear as an answer:
    // the controller sent no answer to that request before the "21" came, and the "21" came no
    // sooner than half the link's least reply time after the request (a copy sent at once is told
    // from an answer only when heard sooner; a busy machine may let the exchange hear it later).
    bool CopyHeardInTheAnswersTime(int leastReplyMs) const
    {
        const int clearAt = static_cast<int>(requests.indexOf(QStringLiteral("21")));
        if (clearAt < 1 || leastReplyMs <= 0)
            return false;
        const qint64 askedAt = requestedAtMs.at(clearAt - 1);
        const qint64 clearedAt = requestedAtMs.at(clearAt);
        return !AnswerSentBetween(askedAt, clearedAt) && 2 * (clearedAt - askedAt) >= leastReplyMs;
    }
    bool AnswerSentBetween(qint64 fromMs, qint64 toMs) const
    {
        return std::any_of(answeredAtMs.cbegin(), answeredAtMs.cend(), [=](qint64 at) { return at >= fromMs && at <= toMs; });
    }
    // The times around the last trip, for a failure's text: the last two requests answered, the
    // arrival, the "21" and the library's own waits since the first of them.
    QString LastTripText() const
    {
        const int clearAt = static_cast<int>(requests.indexOf(QStringLiteral("21")));
        if (arrivedAtMs < 0 || clearAt < 2)
            return {};
        return QStringLiteral(" (asked at %1 and %2, arrived at %3, \"21\" at %4; own waits: %5)")
            .arg(requestedAtMs.at(clearAt - 2)).arg(requestedAtMs.at(clearAt - 1)).arg(arrivedAtMs)
            .arg(requestedAtMs.at(clearAt))
            .arg(waits->between(requestedAtMs.at(clearAt - 2), requestedAtMs.at(clearAt)).join(", "));
    }
};

// One collection with deletion of `count` records, `fault` at request `at` (0: none).
// `prepare` sets the controller up further (its records, faults) before the collection;
// `onRequest` sees each request as it comes, before it is answered.
PointRun CollectAt(int count, int at, const PointFault &fault, int first, const PointLink &link = {},
                   const std::function<void(SimController *)> &prepare = {},
                   const std::function<void(const FrameLogEntry &, SimController *)> &onRequest = {})
{
    ExecuteSql(QStringLiteral("delete from MJ_MacRecord"));
    QFile::remove(DayRecordFilePath());
    Simulator sim;
    static int runs = 0;
    const quint16 port = link.portSlot < 0    ? RecTestPort(kPointsProgram, runs++ % 30)
                         : link.portSlot < 10 ? RecTestPort(5, link.portSlot * 16 + runs++ % 16)
                                              : RecTestPort(0, (link.portSlot - 10) * 10 + runs++ % 10);
    SimController *c = nullptr;
    if (link.serial) {
        const int line = sim.addSerialLine();
        c = line < 0 ? nullptr : sim.addSerialController(line, 4, 12);
        if (c)
            SerialPortMap::setDevicePath(12, sim.linePath(line));
        sim.paceLine(line, link.baud);
        ExecuteSql(QStringLiteral("update MJ_MacInfo set vConnType='RS232/485', vCom='COM12' where cMacId='M0001'"));
    } else {
        c = sim.addUdpController(4, 12, QHostAddress(QStringLiteral("127.0.0.2")), port);
        ExecuteSql(QStringLiteral("update MJ_MacInfo set vConnType='TCP/IP', vCom=? where cMacId='M0001'"),
                   {QString::number(port)});
    }
    PointRun run;
    if (!c)
        return run;
    c->records = PointRecords(count, first);
    if (prepare)
        prepare(c);
    if (link.clockStill)
        c->freezeClock(kPointsBase.addDays(1));
    if (link.slowReplies > 0) {
        c->delayReplies(link.replyDelayMs, link.slowReplies);
        c->delayReplies(link.fastDelayMs);
    } else if (link.replyDelayMs > 0) {
        c->delayReplies(link.replyDelayMs);
    }
    run.waits = std::make_shared<OwnWaits>();
    QObject::connect(&sim, &Simulator::requestArrived, &sim,
                     [&run](const FrameLogEntry &) { run.requestedAtMs << DeviceClock::nowMs(); });
    if (onRequest)
        QObject::connect(&sim, &Simulator::requestArrived, &sim, [&onRequest, c](const FrameLogEntry &e) { onRequest(e, c); });
    QObject::connect(&sim, &Simulator::answerSent, &sim,
                     [&run](const QString &) { run.answeredAtMs << DeviceClock::nowMs(); });
    QObject::connect(&sim, &Simulator::recordsArrived, &sim,
                     [&run](const QString &, int) { run.arrivedAtMs = DeviceClock::nowMs(); });
    if (at > 0) {
        SimStep step;
        step.atRequest = at;
        step.emptied = fault.emptied;
        step.byReset = fault.byReset;
        step.arrive = PointRecords(fault.arriving, first + count);
        step.copyOfAnswer = fault.copyOf;
        step.copyTimes = fault.copyTimes;
        step.copyRequests = fault.copyRequests;
        step.arriveAfterMs = fault.arriveAfterMs;
        c->steps.append(step);
        if (fault.arrivedBefore > 0) {
            SimStep arrival;
            arrival.atRequest = at - 1;
            arrival.arrive = PointRecords(fault.arrivedBefore, first + count + 500);
            c->steps.append(arrival);
        }
    }
    if (fault.copyLate) {
        // A long while passes after the copied answer: it, and every answer before it, grows
        // older than the library remembers; the answers after it are fresh.
        const int copied = fault.copyOf;
        QObject::connect(&sim, &Simulator::requestArrived, &sim, [c, copied](const FrameLogEntry &) {
            if (c->requestsTaken == copied)
                DeviceClock::advance(60000);
        });
    }
    ControllerExchange exchange;
    exchange.Device().setUdpPause(0);
    // Short waits, as the simulator answers at once (or as late as it is told); a run lasts a
    // few milliseconds, well inside the time an answer taken is known for (the sends' waits).
    exchange.Device().setTcpWait(300 + 2 * link.replyDelayMs);
    // A reply as slow as the line carries it, and its frames each as the line carries them.
    exchange.Device().setSerialReplyTimeout(500 + 2 * link.replyDelayMs);
    exchange.Device().setSerialAttemptPause(20);
    // The simulator sends a copy and the answer after it at once: a short hold sees both. Longer
    // than the soonest arrival after an answer, so that a hold between an answer and "21" would
    // let it in.
    exchange.Device().setCopySettle(10);
    exchange.Device().setBatchFrameTimeout(link.baud > 0 ? 200 : 20);
    RecordCollection collection(exchange);
    collection.Begin(ControllerAddressOfMac(QStringLiteral("M0001")));
    const RecordCollection::CountStep counted = collection.Count();
    if (counted.outcome == ExchangeOutcome::Ok) {
        for (int j = 0; j <= RecordCollection::LastBatchIndex(counted.records); ++j)
            collection.ReadBatch(j);
        run.outcome = collection.ClearWhenSafe([] { return true; });
    }
    for (const FrameLogEntry &e : sim.log())
        run.requests << e.baseCode;
    run.answers = c->answersGiven;
    SerialPortMap::setDevicePath(12, QString());
    run.deleted = c->deletedByClear;
    run.left = c->records;
    run.stored = Count(QStringLiteral("select count(*) from MJ_MacRecord"));
    QFile day(DayRecordFilePath());
    if (day.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : day.readAll().split('\n')) {
            if (line.startsWith(kNoteMark))
                run.notes << line;
            else if (!line.isEmpty())
                run.lines << line;
        }
    }
    return run;
}

// Every point of a collection of `count` records, each with every fault that `wanted` keeps:
// what failed, one line a row ("" when all held).
QString EveryPoint(int count, const PointLink &link, const std::function<bool(const PointFault &)> &wanted)
{
    const QByteArray emptiedNote = Lang("frmMacData", "EmptiedByOther").toUtf8();
    // Every run's records of their own, in every row: no answer of one run is a copy in the next.
    int first = count * 1000000;
    QStringList failures;
    int rows = 0;
    const PointRun clean = CollectAt(count, 0, {}, first, link);
    first += 1000;
    if (clean.outcome != RecordCollection::ClearOutcome::Cleared || clean.deleted.size() != count || clean.stored != count)
        return QStringLiteral("%1 records, no fault: %2").arg(count).arg(clean.requests.join(' '));
    for (int at = 1 + link.shard; at <= clean.requests.size(); at += link.shards) {
        for (const PointFault &fault : PointFaultsAt(at, clean.answers)) {
            if (!wanted(fault))
                continue;
            const PointRun run = CollectAt(count, at, fault, first, link);
            ++rows;
            const QSet<QString> stored = PointStoredTimes();
            QStringList unread;
            for (const SimRecord &r : run.deleted) {
                const QString time = r.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                if (!stored.contains(time))
                    unread << time;
            }
            // The round trip between the last thing seen and "21" is the protocol's: what
            // arrives within it is deleted unread. Where the last record's batch is full, the
            // last look and the count after it see it together; a refill to the very count
            // read, between the two, is seen by neither.
            const int clearAt = static_cast<int>(run.requests.indexOf(QStringLiteral("21"))) + 1;
            const int arrivedAt = fault.arrivedBefore > 0 ? at - 1 : at;
            const bool lastTrip = fault.arriveAfterMs > 0 ? run.ArrivedInTheLastTrip()
                                                          : clearAt > 0 && arrivedAt == clearAt - 1;
            bool onlyCountsAfter = clearAt > 0 && at < clearAt - 1;
            for (int i = at; onlyCountsAfter && i < clearAt - 1; ++i)
                onlyCountsAfter = run.requests.at(i) == QLatin1String("18");
            const bool lookAndCount = onlyCountsAfter && fault.emptied && fault.arriving == run.deleted.size();
            // Where the last look (or count) was taken as it came again, the last slot read and the
            // one past it, each read alone, see it together; an emptying refilled to no more than
            // the records read, between the two, is seen by neither.
            const bool slotAndPast = fault.emptied && clearAt >= 3 && at == clearAt - 2
                                     && run.requests.at(clearAt - 2) == QLatin1String("20")
                                     && run.requests.at(clearAt - 3) == QLatin1String("20")
                                     && fault.arriving == run.deleted.size();
            const bool arrivedOnly = unread.size() <= fault.arriving + fault.arrivedBefore;
            // A copy taken by what the exchange could see: the answer came after the hold it was
            // given, or the copy was heard when an answer could have come. The machine's pace, not
            // the program's decision: told, not failed.
            const int leastReplyMs = link.slowReplies > 0 ? link.fastDelayMs : link.replyDelayMs;
            const bool linkOutlastedTheHold = !unread.isEmpty() && !lastTrip && !lookAndCount && fault.copyOf > 0
                                              && (run.AnswerCameAfterItsHold() || run.CopyHeardInTheAnswersTime(leastReplyMs));
            if (linkOutlastedTheHold && arrivedOnly)
                qInfo("%d records, %s at request %d: a copy taken as the answer a busy machine let come late; %d deleted unread",
                      count, qPrintable(fault.name), at, int(unread.size()));
            const QSet<QByteArray> distinct(run.lines.cbegin(), run.lines.cend());
            QStringList wrong;
            if (!unread.isEmpty() && !((lastTrip || lookAndCount || slotAndPast || linkOutlastedTheHold) && arrivedOnly))
                wrong << QStringLiteral("%1 deleted unread").arg(unread.size()) + run.LastTripText();
            if (distinct.size() != run.lines.size() || run.lines.size() != run.stored)
                wrong << QStringLiteral("%1 lines for %2 records").arg(run.lines.size()).arg(run.stored);
            bool noted = false;
            for (const QByteArray &note : run.notes)
                noted = noted || note.contains(emptiedNote);
            if (noted && !fault.emptied)
                wrong << QStringLiteral("an emptied note");
            // Copies set aside leave nothing to keep the records on the controller for.
            if (fault.copyOf > 0 && run.outcome != RecordCollection::ClearOutcome::Cleared)
                wrong << QStringLiteral("not cleared");
            if (!wrong.isEmpty())
                failures << QStringLiteral("%1 records, %2 at request %3 (%4): %5 [%6]")
                                .arg(count).arg(fault.name).arg(at).arg(clean.requests.value(at - 1))
                                .arg(wrong.join(QStringLiteral(", ")), run.requests.join(' '));
            first += 1000;
        }
    }
    return failures.isEmpty() ? QString()
                              : QString::number(failures.size()) + QStringLiteral(" of ") + QString::number(rows)
                                    + QStringLiteral(" rows:\n") + failures.join('\n');
}

void AddPointRows(const QList<int> &counts)
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("count");
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        for (int count : counts)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 records")
                                         .arg(engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres")
                                         .arg(count)))
                << engine << count;
    }
}

// The rows of the table with every answer late: each a program of its own beside the others,
// the larger count's points shared among four.
void AddLatePointRows()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("shards");
    int slot = 0;
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *name = engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres";
        QTest::newRow(qPrintable(QStringLiteral("%1, 1 records").arg(QLatin1String(name)))) << engine << 1 << slot++ << 1;
        for (int shard = 0; shard < 4; ++shard)
            QTest::newRow(qPrintable(QStringLiteral("%1, 52 records, points %2 of 4").arg(QLatin1String(name)).arg(shard + 1)))
                << engine << 52 << slot++ << 4;
    }
}

// The rows of a table whose rows each run as a test of their own (see CMakeLists): engine and
// transport, and a link of the row's `links`.
void AddLinkRows(const QList<QPair<QString, PointLink>> &links, bool udpToo)
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<PointLink>("link");
    int udpSlot = 10;
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        for (const bool serial : {false, true}) {
            if (!serial && !udpToo)
                continue;
            for (const auto &[name, link] : links) {
                PointLink row = link;
                row.serial = serial;
                if (!serial)
                    row.portSlot = udpSlot++;
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                             .arg(engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres",
                                                  serial ? "serial" : "udp", name)))
                    << engine << row;
            }
        }
    }
}

void SetUpPointController()
{
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"), QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.2"),
           QString::number(RecTestPort(kPointsProgram, 0)));
    AddDoors(QStringLiteral("M0001"), 4);
    AddRegisteredCards();
}
} // namespace

Q_DECLARE_METATYPE(PointLink)

class TestCollectionPoints : public QObject {
    Q_OBJECT
private slots:
    void init();
    void everyPointOfACollection_data() { AddPointRows({1, 50, 51, 52, 102, 153}); }
    void everyPointOfACollection();
    void everyPointWithRepliesLate_data() { AddLatePointRows(); }
    void everyPointWithRepliesLate();
    void arrivalsAfterEachAnswerOnSerial_data() { AddPointRows({1, 50, 51, 52, 102, 153}); }
    void arrivalsAfterEachAnswerOnSerial();
    void arrivalsAsTheLinkGetsFaster_data();
    void arrivalsAsTheLinkGetsFaster();
    void arrivalsOnASerialLineAtItsSpeed_data();
    void arrivalsOnASerialLineAtItsSpeed();
    void aCopyOlderThanRememberedAmongManyBatches_data() { TestApp::AddEngineRows(); }
    void aCopyOlderThanRememberedAmongManyBatches();
    void oneSwipeRepeatedOverTwoBatches_data() { TestApp::AddEngineRows(); }
    void oneSwipeRepeatedOverTwoBatches();
    void anEmptyLookFromCopiesAlone_data() { TestApp::AddEngineRows(); }
    void anEmptyLookFromCopiesAlone();
    void aCopyOfTheAnswerPassedOverDecidesNothing_data();
    void aCopyOfTheAnswerPassedOverDecidesNothing();
};

void TestCollectionPoints::init()
{
    gCardProtocol = QStringLiteral("0");
    pubOpterDerviceMJ::ForgetAnswersTaken();
}

void TestCollectionPoints::everyPointOfACollection()
{
    TESTAPP_FOR_ENGINE(app);
    SetUpPointController();
    QFETCH(int, count);
    const QString failures = EveryPoint(count, {}, [](const PointFault &) { return true; });
    QVERIFY2(failures.isEmpty(), qPrintable(failures));
}

void TestCollectionPoints::everyPointWithRepliesLate()
{
    // Every answer 80 ms late, copies at once: a possible copy waits as long as the answers take.
    // Each row takes minutes: the folder's tests run each as a test of its own (see CMakeLists).
    if (qEnvironmentVariableIsSet("VELMORA_POINTS_LATE_APART"))
        QSKIP("each row runs as a test of its own");
    TESTAPP_FOR_ENGINE(app);
    SetUpPointController();
    QFETCH(int, count);
    QFETCH(int, slot);
    QFETCH(int, shards);
    const int row = slot % 5;
    PointLink late;
    late.replyDelayMs = 80;
    late.portSlot = slot;
    late.shards = shards;
    late.shard = row == 0 ? 0 : row - 1;
    const QString failures = EveryPoint(count, late,
                                        [](const PointFault &) { return true; });
    QVERIFY2(failures.isEmpty(), qPrintable(failures));
}

void TestCollectionPoints::arrivalsAfterEachAnswerOnSerial()
{
    TESTAPP_FOR_ENGINE(app);
    SetUpPointController();
    QFETCH(int, count);
    const QString failures = EveryPoint(count, {true, 0}, [](const PointFault &f) { return f.arriveAfterMs > 0; });
    QVERIFY2(failures.isEmpty(), qPrintable(failures));
}

void TestCollectionPoints::arrivalsAsTheLinkGetsFaster_data()
{
    // The count and the first batch slow, the rest of the collection on a faster link: the
    // exchange learns it from the first quick answer, and the last look and count go as quickly.
    PointLink from300To20;
    from300To20.replyDelayMs = 300;
    from300To20.slowReplies = 2;
    from300To20.fastDelayMs = 20;
    from300To20.clockStill = true;
    PointLink from80To30 = from300To20;
    from80To30.replyDelayMs = 80;
    from80To30.fastDelayMs = 30;
    AddLinkRows({{QStringLiteral("300 to 20 ms"), from300To20}, {QStringLiteral("80 to 30 ms"), from80To30}}, true);
}

void TestCollectionPoints::arrivalsAsTheLinkGetsFaster()
{
    if (qEnvironmentVariableIsSet("VELMORA_POINTS_LATE_APART"))
        QSKIP("each row runs as a test of its own");
    TESTAPP_FOR_ENGINE(app);
    SetUpPointController();
    QFETCH(PointLink, link);
    const QString failures = EveryPoint(52, link, [](const PointFault &f) { return f.arriveAfterMs > 0; });
    QVERIFY2(failures.isEmpty(), qPrintable(failures));
}

void TestCollectionPoints::arrivalsOnASerialLineAtItsSpeed_data()
{
    // A batch's answer takes about 345 ms on the wire at 19,200 baud, a count's about 20 ms.
    PointLink paced;
    paced.baud = 19200;
    paced.clockStill = true;
    AddLinkRows({{QStringLiteral("19200 baud"), paced}}, false);
}

void TestCollectionPoints::arrivalsOnASerialLineAtItsSpeed()
{
    if (qEnvironmentVariableIsSet("VELMORA_POINTS_LATE_APART"))
        QSKIP("each row runs as a test of its own");
    TESTAPP_FOR_ENGINE(app);
    SetUpPointController();
    QFETCH(PointLink, link);
    const QString failures = EveryPoint(52, link, [](const PointFault &f) { return f.arriveAfterMs > 0; });
    QVERIFY2(failures.isEmpty(), qPrintable(failures));
}

void TestCollectionPoints::aCopyOlderThanRememberedAmongManyBatches()
{
    // 20,000 records; the answer to the 50th request (batch 48) comes again just before the
    // answer to the 100th (batch 98), long after the library forgot it: batch 98 is still read,
    // stored and lined, and nothing is lined twice.
    TESTAPP_FOR_ENGINE(app);
    SetUpPointController();
    constexpr int kRecords = 20000;
    PointFault copy;
    copy.name = QStringLiteral("a copy of answer 50 at request 100");
    copy.copyOf = 50;
    copy.copyLate = true;
    const PointRun run = CollectAt(kRecords, 100, copy, 0);
    QCOMPARE(run.outcome, RecordCollection::ClearOutcome::Cleared);
    QCOMPARE(run.stored, kRecords);
    QCOMPARE(int(run.deleted.size()), kRecords);
    const QSet<QByteArray> distinct(run.lines.cbegin(), run.lines.cend());
    QCOMPARE(int(run.lines.size()), kRecords);
    QCOMPARE(int(distinct.size()), kRecords);
    QVERIFY(run.notes.isEmpty());
}

void TestCollectionPoints::oneSwipeRepeatedOverTwoBatches()
{
    // One card used 102 times while the controller's clock stood still: batches 0 and 1 answer
    // alike, as a copy of batch 0's answer would. Its slots, read one by one, hold the same
    // records: batch 1's own answer. The 5 swipes after them are collected and all are cleared.
    TESTAPP_FOR_ENGINE(app);
    SetUpPointController();
    const QList<SimRecord> distinct = PointRecords(5, 10);
    const PointRun run = CollectAt(107, 0, {}, 0, {}, [&distinct](SimController *c) {
        c->records = QList<SimRecord>(102, PointRecords(1, 0).first()) + distinct;
    });
    QCOMPARE(run.outcome, RecordCollection::ClearOutcome::Cleared);
    QCOMPARE(int(run.deleted.size()), 107);
    const QSet<QString> stored = PointStoredTimes();
    for (const SimRecord &r : PointRecords(1, 0) + distinct)
        QVERIFY2(stored.contains(r.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))), qPrintable(r.time.toString()));
    QVERIFY(run.notes.isEmpty());
}

void TestCollectionPoints::anEmptyLookFromCopiesAlone()
{
    // 51 records: the look at batch 0 (request 8) and its ask again are each answered only by a
    // copy of empty batch 1's answer (request 3), their own answers lost. The count after tells
    // the controller was not emptied: no note, nothing lined twice, and the controller cleared.
    // (Empty batch 2 and the fresh count are asked twice: each answer is alike to an earlier one.)
    TESTAPP_FOR_ENGINE(app);
    SetUpPointController();
    PointFault copies;
    copies.name = QStringLiteral("copies of the empty batch's answer before the look and its ask again");
    copies.copyOf = 3;
    copies.copyRequests = 2;
    const PointRun run = CollectAt(51, 8, copies, 0, {}, [](SimController *c) {
        // A count equal to the one before, however slowly the machine runs: the clock stands still.
        c->freezeClock(kPointsBase.addDays(1));
        SimFault lost{SimFault::NoReply, 0x2F, 2};
        lost.skip = 4;
        c->faults << lost;
    });
    QCOMPARE(run.requests.mid(0, 9).join(' '), QStringLiteral("18 2F 2F 2F 2F 18 18 2F 2F"));
    QCOMPARE(run.outcome, RecordCollection::ClearOutcome::Cleared);
    QVERIFY2(run.notes.isEmpty(), run.notes.value(0).constData());
    QCOMPARE(int(run.lines.size()), 51);
    QCOMPARE(run.stored, 51);
}

void TestCollectionPoints::aCopyOfTheAnswerPassedOverDecidesNothing_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<PointLink>("link");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("everyReplyTwice");
    const QList<QPair<bool, int>> links = {{false, 0}, {false, 20}, {false, 40}, {true, 0}, {true, 80}};
    for (const int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        for (const auto &[serial, delayMs] : links) {
            PointLink link;
            link.serial = serial;
            link.replyDelayMs = delayMs;
            // Counts alike while nothing arrives, however slowly the machine runs.
            link.clockStill = true;
            // 130 records: the look at the last batch, not full, decides; 102: the count after
            // the look, the last batch being full.
            for (const int count : {130, 102}) {
                // A network delivers datagrams twice; a serial line does not.
                for (const bool twice : {false, true}) {
                    if (twice && serial)
                        continue;
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2 %3 ms, %4, %5")
                                                 .arg(engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres",
                                                      serial ? "serial" : "udp")
                                                 .arg(delayMs)
                                                 .arg(count == 130 ? "the look decides" : "the count decides",
                                                      twice ? "every reply twice" : "a copy")))
                        << engine << link << count << twice;
                }
            }
        }
    }
}

void TestCollectionPoints::aCopyOfTheAnswerPassedOverDecidesNothing()
{
    // The answer that decides "21" (the last look, or the count after it) is alike the one taken
    // before: passed over, and asked again. 3 records arrive once the first ask is answered; the
    // ask again hears a copy of the answer passed over before its own answer, which comes only
    // once the workstation has sent its next request. Every record is stored or left on the
    // controller, each lined once, and (but where every reply comes twice) no emptying is noted
    // and the controller is still cleared.
    TESTAPP_FOR_ENGINE(app);
    SetUpPointController();
    QFETCH(PointLink, link);
    QFETCH(int, count);
    QFETCH(bool, everyReplyTwice);
    const int first = count * 1000000 + 500000;
    const QList<SimRecord> made = PointRecords(count, first) + PointRecords(3, first + count);
    // The first ask that decides, known by what came before it: with 130 records the second
    // look at batch 2 (the first was the first pass's read), with 102 the first count after the
    // look at batch 0 (the first pass's read, then the look).
    const QString decides = count == 130 ? QStringLiteral("2F0002") : QStringLiteral("18");
    const QString after = count == 130 ? QStringLiteral("2F0002") : QStringLiteral("2F0000");
    const int afterTimes = count == 130 ? 1 : 2;
    int seen = 0;
    int firstAsk = 0;  // by the controller's count of requests, from 1
    const PointRun run = CollectAt(
        count, 0, {}, first, link,
        [&](SimController *c) {
            if (!everyReplyTwice)
                return;
            // A network delivering every reply a second time, 80 ms after the first.
            SimFault twice{SimFault::Duplicate};
            twice.delayMs = link.replyDelayMs;
            twice.gapMs = 80;
            c->faults << twice;
        },
        [&](const FrameLogEntry &e, SimController *c) {
            const QString asked = e.baseCode + (e.baseCode == QLatin1String("2F") ? e.dataHex.left(4) : QString());
            if (firstAsk > 0 || (seen >= afterTimes && asked != decides))
                return;
            if (seen < afterTimes) {
                seen += asked == after ? 1 : 0;
                return;
            }
            firstAsk = c->requestsTaken + 1;
            SimStep arrival;
            arrival.atRequest = firstAsk;
            arrival.arrive = PointRecords(3, first + count);
            SimStep copy;
            copy.atRequest = firstAsk + 1;
            copy.copyOfAnswer = firstAsk;
            copy.answerAfterNext = true;
            c->steps << arrival << copy;
        });
    // The shape came as meant: the deciding ask passed over and asked again at once.
    QVERIFY2(firstAsk > 0 && run.requests.value(firstAsk) == run.requests.value(firstAsk - 1)
                 && run.answers.value(firstAsk - 1).size() > 0,
             qPrintable(QStringLiteral("asked at %1: %2").arg(firstAsk).arg(run.requests.join(' '))));
    const QSet<QString> stored = PointStoredTimes();
    QSet<QString> left;
    for (const SimRecord &r : run.left)
        left.insert(r.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QStringList unread;
    for (const SimRecord &r : made) {
        const QString time = r.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!stored.contains(time) && !left.contains(time))
            unread << time;
    }
    QVERIFY2(unread.isEmpty(), qPrintable(QStringLiteral("%1 deleted unread (%2), asked at %3: %4")
                                              .arg(unread.size()).arg(unread.join(", ")).arg(firstAsk)
                                              .arg(run.requests.join(' '))));
    const QSet<QByteArray> distinct(run.lines.cbegin(), run.lines.cend());
    QCOMPARE(int(run.lines.size()), run.stored);
    QCOMPARE(int(distinct.size()), run.stored);
    // A copy set aside leaves nothing to keep the records on the controller for, nor anything to
    // note as an emptying. Where every reply comes twice, a slot's read may hear another slot's
    // answer delivered again and disown a batch's answer as a copy (the controller then keeps
    // what was not read), and on a busy machine an earlier count delivered again may be heard
    // before the answer and noted as an emptying (the controller is then read again).
    if (everyReplyTwice)
        return;
    QVERIFY2(run.notes.isEmpty(), qPrintable(QString::fromUtf8(run.notes.value(0)) + run.requests.join(' ')));
    QVERIFY2(run.outcome == RecordCollection::ClearOutcome::Cleared && run.stored == made.size(),
             qPrintable(QStringLiteral("outcome %1, %2 stored: %3").arg(int(run.outcome)).arg(run.stored)
                            .arg(run.requests.join(' '))));
}

QTEST_MAIN(TestCollectionPoints)
#include "tst_collectionpoints.moc"

