// Records at scale, on the embedded engine and (when the test cluster runs) the server engine,
// each figure beside a baseline measured in the same run:
//  - collection with deletion through the collection window from one simulated UDP controller of
//    `perController` records (UDP pause 50 ms), against the bare "2F" loop over the same batches;
//  - the time from the last answer before "21" to the "21" (median and slowest over collections
//    of 51, 130, 153 and 1,000 records, on UDP and on a serial line; then on a link whose first 18
//    replies come 300 ms late and the rest 20 ms, on both, and on a serial line carrying replies
//    at 19,200 baud), against the time from a batch's answer to the next batch's request in the
//    same collections;
//  - records stored per second by the decoder (a tenth already stored), against plain bound inserts
//    of the same rows in one transaction;
//  - the alarm report over `reportRows` rows: first screen, scroll to the end and memory, against a
//    plain query of the first screen, a plain read of every row and the memory before;
//  - the in/out build over `reportRows` card records of 5,000 cards, against its grouped query alone.
// Usage: bench_records [perController] [reportRows] (0 skips that part)
#include "TestApp.h"
#include "TestPorts.h"

#include <QCheckBox>

#include "controllers/ControllerExchange.h"
#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "devicelib/SerialPortMap.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "records/PersonDistribute.h"
#include "records/RecordCollection.h"
#include "records/RecordDecoder.h"
#include "records/RecordEventReports.h"
#include "records/frmMacData.h"
#include "tools/ctlsim/Simulator.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

namespace {
const quint16 kPort = TestPort(TestPortBlock::Bench, 5, 0);

void Line(const char *what, double value, const char *unit, double base, const char *baseWhat)
{
    std::printf("  %-44s %12.1f %-10s baseline %12.1f %-10s (%s)\n", what, value, unit, base, unit, baseWhat);
}

long RssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

const QDateTime kBase(QDate(2026, 1, 1), QTime(0, 0));
// Runs of each timed figure; the best counts.
constexpr int kRuns = 3;

void Register(int controllers)
{
    for (int m = 1; m <= controllers; ++m) {
        const QString id = QStringLiteral("M%1").arg(m, 4, 10, QLatin1Char('0'));
        ExecuteSql(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values(?,?,?,?,?)"),
                   {id, QStringLiteral("04%1").arg(m, 5, 10, QLatin1Char('0')), QStringLiteral("TCP/IP"),
                    QStringLiteral("127.0.0.%1").arg(m + 1), QString::number(kPort)});
        for (int d = 1; d <= 4; ++d) {
            const QString door = id + QLatin1Char('-') + QString::number(d);
            ExecuteSql(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)"), {id, door, door});
            ExecuteSql(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,lImpact) values(?,?,?,?)"),
                       {id, door, d, d % 2 ? 1 : 2});
        }
    }
}

// How the collections of LastAnswerToClear reach the controller.
struct ClearLink {
    const char *name;
    bool serial = false;
    int slowReplies = 0, slowMs = 0, fastMs = 0;  // the first slowReplies replies slowMs late, the rest fastMs
    int baud = 0;                                 // a serial line carrying replies at this speed
    int runs = 5;                                 // collections of each count
};

// Collections with deletion of 51, 130, 153 and 1,000 records over one link, on the library's own
// waits: the time from the last answer before "21" to the "21" (what arrives then is deleted
// unread), against the time from a batch's answer to the next batch's request. An answer's moment
// is when the controller sent it; on a paced line, when its last byte is carried (a batch's 663
// bytes, any other answer here 37, ten bits a byte).
void LastAnswerToClear(const ClearLink &link)
{
    Simulator sim;
    SimController *c = nullptr;
    if (link.serial) {
        const int line = sim.addSerialLine();
        c = line < 0 ? nullptr : sim.addSerialController(line, 4, 1);
        if (c)
            SerialPortMap::setDevicePath(12, sim.linePath(line));
        sim.paceLine(line, link.baud);
        ExecuteSql(QStringLiteral("update MJ_MacInfo set vConnType='RS232/485', vCom='COM12' where cMacId='M0001'"));
    } else {
        c = sim.addUdpController(4, 1, QHostAddress(QStringLiteral("127.0.0.2")), 46900);
        ExecuteSql(QStringLiteral("update MJ_MacInfo set vConnType='TCP/IP', vCom='46900' where cMacId='M0001'"));
    }
    if (!c) {
        std::printf("  no simulated controller\n");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QList<qint64> at, answered;  // when each request came, and each answer went out (us)
    QStringList codes;
    QObject::connect(&sim, &Simulator::requestArrived, &sim, [&](const FrameLogEntry &e) {
        at << clock.nsecsElapsed() / 1000;
        codes << e.baseCode;
    });
    QObject::connect(&sim, &Simulator::answerSent, &sim, [&](const QString &) { answered << clock.nsecsElapsed() / 1000; });
    // When the last answer that went out before the request at `i` was whole at the workstation.
    const auto answerBefore = [&](int i) {
        qint64 last = -1;
        for (const qint64 t : std::as_const(answered)) {
            if (t <= at.at(i))
                last = t;
        }
        const int bytes = codes.at(i - 1) == QLatin1String("2F") ? 663 : 37;
        return last < 0 || link.baud <= 0 ? last : last + qint64(bytes) * 10 * 1000000 / link.baud;
    };
    QList<double> toClear, batchTurns;  // ms
    int cleared = 0, runs = 0;
    for (int records : {51, 130, 153, 1000}) {
        for (int run = 0; run < link.runs; ++run, ++runs) {
            c->records.clear();
            for (int i = 0; i < records; ++i)
                c->records.append({quint32(0x0A0000 + (i * 7 + 1) % 5000), quint8(0x81 + i % 4),
                                   kBase.addDays(run + 1).addSecs(records * 10 + i)});
            c->faults.clear();
            if (link.slowReplies > 0) {
                c->delayReplies(link.slowMs, link.slowReplies);
                c->delayReplies(link.fastMs);
            }
            at.clear();
            answered.clear();
            codes.clear();
            ControllerExchange exchange;
            RecordCollection collection(exchange);
            collection.Begin(ControllerAddressOfMac(QStringLiteral("M0001")));
            const RecordCollection::CountStep counted = collection.Count();
            if (counted.outcome != ExchangeOutcome::Ok)
                continue;
            for (int j = 0; j <= RecordCollection::LastBatchIndex(counted.records); ++j)
                collection.ReadBatch(j);
            if (collection.ClearWhenSafe([] { return true; }) == RecordCollection::ClearOutcome::Cleared)
                ++cleared;
            const int clearAt = static_cast<int>(codes.indexOf(QStringLiteral("21")));
            if (clearAt > 0 && answerBefore(clearAt) >= 0)
                toClear << (at.at(clearAt) - answerBefore(clearAt)) / 1000.0;
            for (int i = 1; i < codes.size(); ++i) {
                if (codes.at(i) == QLatin1String("2F") && codes.at(i - 1) == QLatin1String("2F") && answerBefore(i) >= 0)
                    batchTurns << (at.at(i) - answerBefore(i)) / 1000.0;
            }
        }
    }
    c->faults.clear();
    if (link.serial) {
        SerialPortMap::setDevicePath(12, QString());
        ExecuteSql(QStringLiteral("update MJ_MacInfo set vConnType='TCP/IP', vCom='46900' where cMacId='M0001'"));
    }
    std::sort(toClear.begin(), toClear.end());
    std::sort(batchTurns.begin(), batchTurns.end());
    if (toClear.isEmpty() || batchTurns.isEmpty()) {
        std::printf("  %s: no collection reached \"21\"\n", link.name);
        return;
    }
    const QByteArray median = QStringLiteral("%1: last answer to \"21\", median").arg(QLatin1String(link.name)).toLatin1();
    const QByteArray slowest = QStringLiteral("%1: last answer to \"21\", slowest").arg(QLatin1String(link.name)).toLatin1();
    Line(median.constData(), toClear.at(toClear.size() / 2), "ms", batchTurns.at(batchTurns.size() / 2),
         "a batch's answer to the next batch, median");
    Line(slowest.constData(), toClear.last(), "ms", batchTurns.last(), "a batch's answer to the next batch, slowest");
    std::printf("  %d of %d collections of 51, 130, 153 and 1,000 records cleared (the pause between batches is the "
                "library's own)\n", cleared, runs);
}

void RunEngine(TestApp::Engine engine, int perController, int reportRows)
{
    TestApp app(engine);
    if (!app.ok()) {
        std::printf("%s: %s\n", engine == TestApp::Engine::SQLite ? "sqlite" : "postgres", qPrintable(app.error()));
        return;
    }
    std::printf("%s\n", engine == TestApp::Engine::SQLite ? "embedded (SQLite)" : "server (PostgreSQL)");
    app.loginAs(QStringLiteral("bench"), QStringLiteral("25=111111"));
    gCardProtocol = QStringLiteral("0");
    gShowAlarm = true;
    Register(1);
    // 5,000 registered cards: 010/00000 .. 010/04999.
    {
        BulkWriter w;
        for (int c = 0; c < 5000; ++c) {
            const quint32 card = 0x0A0000 + c;
            w.Run(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart) values(?,?,?,?,?,?)"),
                  {QStringLiteral("E%1").arg(c), QStringLiteral("N%1").arg(c),
                   QStringLiteral("010%1").arg(c, 5, 10, QLatin1Char('0')), QStringLiteral("%1").arg(card, 10, 10, QLatin1Char('0')),
                   QStringLiteral("%1").arg(card, 8, 16, QLatin1Char('0')).toUpper(), QStringLiteral("D")});
        }
        w.Commit();
    }

    // 1. Collection through the collection window from one controller, the UDP pause at its
    // 50 ms, against the bare "2F" loop over the same batches of the same controller (0 records
    // per controller skips it).
    if (perController > 0) {
        Simulator sim;
        SimController *c = sim.addUdpController(4, 1, QHostAddress(QStringLiteral("127.0.0.2")), kPort);
        if (!c) {
            std::printf("  no simulated controller at 127.0.0.2\n");
            return;
        }
        const int batches = RecordCollection::LastBatchIndex(perController) + 1;
        // The best of a few runs, the bare loop and the window taking turns, so that a busy
        // machine weighs on both alike; each run of the window starts from a full controller and
        // empty record tables.
        double bareS = 0, windowS = 0;
        int stored = 0;
        for (int run = 0; run < kRuns; ++run) {
            c->records.clear();
            for (int i = 0; i < perController; ++i)
                c->records.append({quint32(0x0A0000 + (i * 7 + 1) % 5000), quint8(0x81 + i % 4), kBase.addSecs(i * 4 + 1)});
            ExecuteSql(QStringLiteral("delete from MJ_MacRecord"));
            ExecuteSql(QStringLiteral("delete from MJ_MacJBRecord"));
            QElapsedTimer t;
            t.start();
            {
                ControllerExchange bare;
                const ControllerAddress first = ControllerAddressOfMac(QStringLiteral("M0001"));
                for (int j = 0; j < batches; ++j)
                    bare.ExchangeWithController(first, QStringLiteral("2F") + bare.Device().NumToStrHex(j, 2), SendKeyMode::Without, true);
            }
            const double bareRun = double(t.nsecsElapsed()) / 1e9;
            frmMacData window;
            // With the deletion: its fresh count, the looks at the batch read longest ago and at
            // the last record's batch (each asked twice, as its answer is alike the batch's read),
            // and "21" count too.
            window.findChild<QCheckBox *>(QStringLiteral("chkDel"))->setChecked(true);
            window.SelectAll();
            t.restart();
            window.RunCommand(QStringLiteral("cmdStart"));
            const double windowRun = double(t.nsecsElapsed()) / 1e9;
            bareS = run == 0 ? bareRun : qMin(bareS, bareRun);
            windowS = run == 0 ? windowRun : qMin(windowS, windowRun);
            stored = ExecuteSql(QStringLiteral("select count(*) from MJ_MacRecord")).Value(0).toInt()
                     + ExecuteSql(QStringLiteral("select count(*) from MJ_MacJBRecord")).Value(0).toInt();
        }
        Line("collection window, records per second", perController / windowS, "rec/s", perController / bareS,
             "bare 2F loop over the same batches");
        std::printf("  %d records, %d batches, %d rows stored, best of %d: %.2f s; bare loop %.2f s (%.1f ms a batch); "
                    "%.1f%% of bare (target at least 97%%)\n",
                    perController, batches, stored, kRuns, windowS, bareS, bareS * 1000.0 / batches, 100.0 * bareS / windowS);
    }

    // 1b. What the deletion rests on: the last answer before "21", one round trip before it.
    if (perController > 0) {
        LastAnswerToClear({"UDP"});
        LastAnswerToClear({"serial", true});
        // A link that gets faster within each collection, and a serial line at its speed.
        LastAnswerToClear({"UDP 300 to 20 ms", false, 18, 300, 20, 0, 2});
        LastAnswerToClear({"serial 300 to 20 ms", true, 18, 300, 20, 0, 2});
        LastAnswerToClear({"serial at 19,200 baud", true, 0, 0, 0, 19200, 2});
    }

    // 2. Decoder: 20,400 fresh records, a tenth of them already stored.
    {
        ExecuteSql(QStringLiteral("delete from MJ_MacRecord"));
        ExecuteSql(QStringLiteral("delete from MJ_MacJBRecord"));
        const int batches = 400;
        QList<QStringList> texts;
        for (int b = 0; b < batches; ++b) {
            QStringList batch;
            for (int i = 0; i < 51; ++i) {
                const int n = b * 51 + i;
                const QDateTime t = kBase.addDays(400).addSecs(n);
                batch << QStringLiteral("010%1%2").arg(n % 5000, 5, 10, QLatin1Char('0')).arg(0x81 + n % 4, 2, 16, QLatin1Char('0')).toUpper()
                             + QStringLiteral("20") + t.toString(QStringLiteral("yyMMddHHmmss"));
            }
            batch << QString();
            texts << batch;
        }
        ExecuteSql(QStringLiteral("create table BenchPlain as select * from MJ_MacRecord where 1=0"));
        ExecuteSql(QStringLiteral("create unique index BenchPlain_key on BenchPlain(cCardNo, dTime, cDoorId, cReadId, vStatusType)"));
        ExecuteSql(QStringLiteral("create index BenchPlain_time on BenchPlain(dTime)"));
        ExecuteSql(QStringLiteral("create index BenchPlain_emp on BenchPlain(vEmp_id, dTime)"));
        QList<QVariantList> plainRows;
        for (int n = 0; n < batches * 51; ++n) {
            const int c = n % 5000;
            plainRows << QVariantList{QStringLiteral("%1").arg(0x0A0000 + c, 8, 16, QLatin1Char('0')).toUpper(),
                                      kBase.addDays(400).addSecs(n), QStringLiteral("M0001-%1").arg(1 + n % 4), 1 + n % 4,
                                      QStringLiteral("Passed"), 1, QStringLiteral("E%1").arg(c)};
        }
        // The best of a few runs, the decoder and the baseline taking turns; each run starts from
        // empty tables (a tenth of the decoder's records already stored).
        double decodeS = 0, plainS = 0;
        int stored = 0;
        for (int run = 0; run < kRuns; ++run) {
            ExecuteSql(QStringLiteral("delete from MJ_MacRecord"));
            ExecuteSql(QStringLiteral("delete from MJ_MacJBRecord"));
            ExecuteSql(QStringLiteral("delete from BenchPlain"));
            RecordDecoder decoder;
            decoder.SetController(QStringLiteral("M0001"));
            for (int b = 0; b < batches; b += 10)
                decoder.Decode(texts.at(b), QStringLiteral("0400001"));
            QElapsedTimer t;
            t.start();
            stored = 0;
            for (const QStringList &batch : texts)
                stored += decoder.Decode(batch, QStringLiteral("0400001")).counts.read;
            const double decodeRun = double(t.nsecsElapsed()) / 1e9;
            // The baseline: the same rows as plain bound inserts into a table of the record
            // table's shape and keys.
            t.restart();
            for (int b = 0; b < batches; ++b) {
                BulkWriter w;
                for (int i = 0; i < 51; ++i)
                    w.Run(QStringLiteral("insert into BenchPlain values(?,?,?,?,?,?,?)"), plainRows.at(b * 51 + i));
                w.Commit();
            }
            const double plainRun = double(t.nsecsElapsed()) / 1e9;
            decodeS = run == 0 ? decodeRun : qMin(decodeS, decodeRun);
            plainS = run == 0 ? plainRun : qMin(plainS, plainRun);
        }
        Line("records stored per second by the decoder", stored / decodeS, "rec/s", stored / plainS,
             "the same rows as plain bound inserts, 51 a transaction");
        std::printf("  best of %d: the decoder takes %.2fx the baseline's time (target within 1.5x)\n", kRuns, decodeS / plainS);
    }

    // 3. The alarm report over reportRows rows (0 skips it).
    if (reportRows > 0) {
        ExecuteSql(QStringLiteral("delete from MJ_MacJBRecord"));
        {
            BulkWriter w;
            for (int i = 0; i < reportRows; ++i)
                w.Run(QStringLiteral("insert into MJ_MacJBRecord values(?,?,?,?,?)"),
                      {QStringLiteral("M0001"), QStringLiteral("M0001-%1").arg(i % 4 + 1), kBase.addSecs(i), 141 + i % 8,
                       QStringLiteral("alarm")});
            w.Commit();
        }
        const long rssBefore = RssKb();
        QElapsedTimer t;
        t.start();
        QSqlQuery plain(SharedDb());
        plain.exec(QStringLiteral("select cMacId,cDoorId,dTime,iStatus,vMemo from MJ_MacJBRecord limit 1000"));
        while (plain.next()) {
        }
        const double plainFirstMs = double(t.nsecsElapsed()) / 1e6;
        frmViewJBReport report;
        report.findChild<QDateEdit *>(QStringLiteral("txtBeginDate"))->setDate(kBase.date());
        report.findChild<QDateEdit *>(QStringLiteral("txtEndDate"))->setDate(kBase.date().addDays(400));
        t.restart();
        report.RunCommand(QStringLiteral("cmdFind"));
        const double firstMs = double(t.nsecsElapsed()) / 1e6;
        Line("alarm report: first screen", firstMs, "ms", plainFirstMs, "plain query of 1,000 rows");
        t.restart();
        QCoreApplication::processEvents();
        Line("alarm report: its count, after the first screen", double(t.nsecsElapsed()) / 1e6, "ms", plainFirstMs,
             "plain query of 1,000 rows");
        {
            // The parts of the list measured alone: the engine's count of it, and its first page.
            const QVariantList range{QDateTime(kBase.date(), QTime(0, 0)), QDateTime(kBase.date().addDays(401), QTime(0, 0))};
            const QString list = QStringLiteral("select D.cMacId,D.vDoorName,R.dTime,R.iStatus,R.vMemo from MJ_DoorInfo D inner join"
                                                " MJ_MacJBRecord R on D.cDoorId=R.cDoorId where D.cDoorId<>'' and R.dTime>=? and R.dTime<=?");
            t.restart();
            Recordset counted = ExecuteSql(QStringLiteral("select count(*) from (") + list + QStringLiteral(") as c"), range);
            const double countMs = double(t.nsecsElapsed()) / 1e6;
            t.restart();
            QSqlQuery page(SharedDb());
            page.setForwardOnly(true);
            page.prepare(list);
            for (const QVariant &v : range)
                page.addBindValue(BindableValue(v));
            page.exec();
            for (int i = 0; i < 1000 && page.next(); ++i) {
            }
            const double pageMs = double(t.nsecsElapsed()) / 1e6;
            page.finish();
            Line("  the engine's count of the list, alone", countMs, "ms", plainFirstMs, "plain query of 1,000 rows");
            Line("  the bound list's first 1,000 rows, alone", pageMs, "ms", plainFirstMs, "plain query of 1,000 rows");
            std::printf("  (%d rows counted)\n", counted.IsOpen() ? counted.Value(0).toInt() : -1);
        }
        t.restart();
        report.Grid()->FetchAll();
        const double scrollMs = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        QSqlQuery all(SharedDb());
        all.setForwardOnly(true);
        all.exec(QStringLiteral("select D.cMacId,D.vDoorName,R.dTime,R.iStatus,R.vMemo from MJ_DoorInfo D join MJ_MacJBRecord R"
                                " on D.cDoorId=R.cDoorId"));
        qint64 n = 0;
        while (all.next())
            ++n;
        const double plainAllMs = double(t.nsecsElapsed()) / 1e6;
        Line("alarm report: scroll to the end", scrollMs, "ms", plainAllMs, "plain read of every row");
        std::printf("  %d rows listed (%lld by the plain read)\n", report.Grid()->Rows() - 1, static_cast<long long>(n));
        Line("alarm report: memory", (RssKb() - rssBefore) / 1024.0, "MB", rssBefore / 1024.0, "whole process before");
    }

    // 4. The in/out build over reportRows card records of 5,000 cards.
    {
        ExecuteSql(QStringLiteral("delete from MJ_MacRecord"));
        {
            BulkWriter w;
            for (int i = 0; i < reportRows; ++i) {
                const quint32 card = 0x0A0000 + i % 5000;
                w.Run(QStringLiteral("insert into MJ_MacRecord values(?,?,?,?,?,?,?)"),
                      {QStringLiteral("%1").arg(card, 8, 16, QLatin1Char('0')).toUpper(), kBase.addSecs(i),
                       QStringLiteral("M0001-%1").arg(i % 4 + 1), i % 4 + 1, QStringLiteral("P"), i % 5 ? 1 : 0, QString()});
            }
            w.Commit();
        }
        const QDateTime begin = kBase, end = kBase.addSecs(reportRows);
        QElapsedTimer t;
        t.start();
        Recordset rs = ExecuteSql(QStringLiteral("select cCardNo,max(dTime) from MJ_MacRecord where vStatusType=1 and dTime>=? and dTime<=?"
                                                 " group by cCardNo"),
                                  {begin, end});
        const int cards = rs.RecordCount();
        const double groupMs = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        BuildPersonDistribute(begin, end);
        const double buildMs = double(t.nsecsElapsed()) / 1e6;
        Line("in/out build", buildMs, "ms", groupMs, "its grouped query alone");
        Recordset people = ExecuteSql(QStringLiteral("select count(*) from DoorInOutPersonDistribute"));
        std::printf("  %d people in the work table, %d cards with a passage\n", people.Value(0).toInt(), cards);
    }
}
} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int perController = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int reportRows = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000000;
    std::printf("bench_records: %d records per controller, %d report rows\n", perController, reportRows);
    RunEngine(TestApp::Engine::SQLite, perController, reportRows);
    if (TestApp::ServerAvailable())
        RunEngine(TestApp::Engine::PostgreSQL, perController, reportRows);
    else
        std::printf("server engine: the PostgreSQL test cluster is not running\n");
    return 0;
}
