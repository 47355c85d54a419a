// Every point of a collection with deletion against the controller simulator, without the pause:
// for counts on both sides of the batch bounds, at each request of the collection in turn (each
// "18", "2F" and look), one fault: the controller emptied, emptied and refilled, records arriving,
// a copy of an earlier answer given as this request's answer, another workstation's "21". Every
// row holds: no record deleted from the controller that is not stored, each record lined once, no
// "emptied" note when nothing was emptied.
#include "RecordsFixture.h"

#include "devicelib/pubOpterDerviceMJ.h"
#include "records/DayRecordFile.h"
#include "records/RecordCollection.h"
#include "tools/ctlsim/Simulator.h"

namespace {
constexpr int kPointsProgram = 4;
const QDateTime kPointsBase(QDate(2026, 3, 1), QTime(8, 0, 0));

struct PointFault {
    QString name;
    bool emptied = false;
    bool byReset = false;
    int arriving = 0;    // records arriving (after the emptying: the refill)
    int copyOf = 0;      // the request whose answer is given again as this one's
};

// The faults tried at request `at` (copies of every answer before it).
QList<PointFault> PointFaultsAt(int at)
{
    QList<PointFault> faults;
    faults.append({QStringLiteral("emptied"), true, true, 0, 0});
    for (int refill : {1, 20, 51, 140})
        faults.append({QStringLiteral("emptied and refilled with %1").arg(refill), true, true, refill, 0});
    for (int arriving : {1, 3, 51})
        faults.append({QStringLiteral("%1 arriving").arg(arriving), false, false, arriving, 0});
    faults.append({QStringLiteral("another workstation's \"21\""), true, false, 0, 0});
    for (int k = 1; k < at; ++k)
        faults.append({QStringLiteral("a copy of answer %1").arg(k), false, false, 0, k});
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
    QList<SimRecord> deleted;
    int stored = 0;
    QList<QByteArray> lines, notes;
    RecordCollection::ClearOutcome outcome = RecordCollection::ClearOutcome::Kept;
};

// One collection with deletion of `count` records, `fault` at request `at` (0: none).
PointRun CollectAt(int count, int at, const PointFault &fault, int first)
{
    ExecuteSql(QStringLiteral("delete from MJ_MacRecord"));
    QFile::remove(DayRecordFilePath());
    Simulator sim;
    static int runs = 0;
    const quint16 port = RecTestPort(kPointsProgram, runs++ % 30);
    SimController *c = sim.addUdpController(4, 12, QHostAddress(QStringLiteral("127.0.0.2")), port);
    PointRun run;
    if (!c)
        return run;
    ExecuteSql(QStringLiteral("update MJ_MacInfo set vCom=? where cMacId='M0001'"), {QString::number(port)});
    c->records = PointRecords(count, first);
    if (at > 0) {
        SimStep step;
        step.atRequest = at;
        step.emptied = fault.emptied;
        step.byReset = fault.byReset;
        step.arrive = PointRecords(fault.arriving, first + count);
        step.copyOfAnswer = fault.copyOf;
        c->steps.append(step);
    }
    ControllerExchange link;
    link.Device().setUdpPause(0);
    // Short waits, as the simulator answers at once; a run lasts a few milliseconds, well inside
    // the time an answer taken is known for (the sends' waits).
    link.Device().setTcpWait(300);
    RecordCollection collection(link);
    collection.Begin(ControllerAddressOfMac(QStringLiteral("M0001")));
    const RecordCollection::CountStep counted = collection.Count();
    if (counted.outcome == ExchangeOutcome::Ok) {
        for (int j = 0; j <= RecordCollection::LastBatchIndex(counted.records); ++j)
            collection.ReadBatch(j);
        run.outcome = collection.ClearWhenSafe([] { return true; });
    }
    for (const FrameLogEntry &e : sim.log())
        run.requests << e.baseCode;
    run.deleted = c->deletedByClear;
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
} // namespace

class TestCollectionPoints : public QObject {
    Q_OBJECT
private slots:
    void init();
    void everyPointOfACollection_data() { TestApp::AddEngineRows(); }
    void everyPointOfACollection();
};

void TestCollectionPoints::init() { gCardProtocol = QStringLiteral("0"); }

void TestCollectionPoints::everyPointOfACollection()
{
    TESTAPP_FOR_ENGINE(app);
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"), QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.2"),
           QString::number(RecTestPort(kPointsProgram, 0)));
    AddDoors(QStringLiteral("M0001"), 4);
    AddRegisteredCards();
    const QByteArray emptiedNote = Lang("frmMacData", "EmptiedByOther").toUtf8();
    int first = 0;  // every run's records of their own: no answer of one run is a copy in the next
    QStringList failures;
    int rows = 0;
    for (int count : {1, 50, 51, 52, 102, 153}) {
        const PointRun clean = CollectAt(count, 0, {}, first);
        first += 1000;
        QVERIFY2(clean.outcome == RecordCollection::ClearOutcome::Cleared && clean.deleted.size() == count
                     && clean.stored == count,
                 qPrintable(QStringLiteral("%1 records, no fault: %2").arg(count).arg(clean.requests.join(' '))));
        for (int at = 1; at <= clean.requests.size(); ++at) {
            for (const PointFault &fault : PointFaultsAt(at)) {
                const PointRun run = CollectAt(count, at, fault, first);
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
                const bool lastTrip = clearAt > 0 && at == clearAt - 1;
                bool onlyCountsAfter = clearAt > 0 && at < clearAt - 1;
                for (int i = at; onlyCountsAfter && i < clearAt - 1; ++i)
                    onlyCountsAfter = run.requests.at(i) == QLatin1String("18");
                const bool lookAndCount = onlyCountsAfter && fault.emptied && fault.arriving == run.deleted.size();
                const bool arrivedOnly = unread.size() <= fault.arriving;
                const QSet<QByteArray> distinct(run.lines.cbegin(), run.lines.cend());
                QStringList wrong;
                if (!unread.isEmpty() && !((lastTrip || lookAndCount) && arrivedOnly))
                    wrong << QStringLiteral("%1 deleted unread").arg(unread.size());
                if (distinct.size() != run.lines.size() || run.lines.size() != run.stored)
                    wrong << QStringLiteral("%1 lines for %2 records").arg(run.lines.size()).arg(run.stored);
                bool noted = false;
                for (const QByteArray &note : run.notes)
                    noted = noted || note.contains(emptiedNote);
                if (noted && !fault.emptied)
                    wrong << QStringLiteral("an emptied note");
                if (!wrong.isEmpty())
                    failures << QStringLiteral("%1 records, %2 at request %3 (%4): %5 [%6]")
                                    .arg(count).arg(fault.name).arg(at).arg(clean.requests.value(at - 1))
                                    .arg(wrong.join(QStringLiteral(", ")), run.requests.join(' '));
                first += 1000;
            }
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(QString::number(failures.size()) + QStringLiteral(" of ")
                                            + QString::number(rows) + QStringLiteral(" rows:\n") + failures.join('\n')));
}

QTEST_MAIN(TestCollectionPoints)
#include "tst_collectionpoints.moc"
