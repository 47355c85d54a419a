// Meeting sign-in at scale, on SQLite and (when the test cluster runs) PostgreSQL:
//   - the recount of 2,000 meetings x 100 attendees, beside the per-attendee statements that count
//     one attendee at a time (run on the first 100 meetings and scaled up);
//   - the editor's candidate list over 100,000 employees with a card, beside a candidate query
//     followed by one attendee query per employee (run on the first 5,000 and scaled up);
//   - the live sign-in window polling four simulated UDP controllers: records stored a second,
//     beside a bare loop of as many "20" exchanges with the device library at the same UDP pause
//     (0, then 50 ms with a tenth of the swipes). At pause 0 the machine's drift over a run weighs,
//     so that figure takes five rounds, each the window then the bare loop, and sets the sums
//     against each other (each round's share beside them).
//
//   bench_meeting [swipes per controller, 500] [live: the live window only]      (QT_QPA_PLATFORM=offscreen)
#include "BenchRun.h"
#include "TestPorts.h"

#include "core/Database.h"
#include "core/TextRules.h"
#include "meeting/MeetingCounters.h"
#include "controllers/ControllerRegister.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "meeting/frmMeetingAdd.h"
#include "meeting/frmMeetingReal.h"
#include "shell/CoolGrid.h"
#include "tools/ctlsim/Simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <cstdio>

namespace {
constexpr int kMeetings = 2000, kAttendees = 100, kEmployees = 100000;
constexpr int kBaselineMeetings = 100, kBaselineEmployees = 5000;
// The live window's controllers, one port on several addresses.
const quint16 kPort = TestPort(TestPortBlock::Bench, 3, 0);

QString No(int m) { return QStringLiteral("20240101_%1").arg(m, 6, 10, QLatin1Char('0')); }

void Row(const char *what, double ours, double baseline, const char *note)
{
    std::printf("  %-40s %10.3f s   %10.3f s   %s\n", what, ours, baseline, note);
}

// The counting of one attendee at a time: reset per meeting, then per attendee the need count, the
// class counter and the absent recount, each its own statement.
double PerAttendeeStatements(int meetings)
{
    QElapsedTimer t;
    t.start();
    for (int m = 0; m < meetings; ++m) {
        const QString no = No(m);
        ExecuteSql(QStringLiteral("update MeetingAnalysis set vNeedSign=0,vActualySign=0,vRegLeave=0,vAbsent=0,vLate=0 where vMeetingNO=?"), {no});
        Recordset rs = ExecuteSql(QStringLiteral("select vEmpId,vMeetingIdenty,vSignWay,vSignTime from MeetingSign where vMeetingNO=?"), {no});
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
            const int role = rs.Value(1).toInt();
            ExecuteSql(QStringLiteral("update MeetingAnalysis set vNeedSign=vNeedSign+1 where vMeetingNO=? and vMeetingIdentfy=?"), {no, role});
            const SignClass c = ClassifyAttendee(rs.Value(2).toInt(), ValueToText(rs.Value(3)), QStringLiteral("2024-01-01 09:00:00"),
                                                 QStringLiteral("2024-01-01 08:00:00"), QStringLiteral("2024-01-01 17:00:00"));
            if (c.signedIn)
                ExecuteSql(QStringLiteral("update MeetingAnalysis set vActualySign=vActualySign+1 where vMeetingNO=? and vMeetingIdentfy=?"), {no, role});
            if (c.absent)
                ExecuteSql(QStringLiteral("update MeetingAnalysis set vAbsent=vAbsent+1 where vMeetingNO=? and vMeetingIdentfy=?"), {no, role});
            ExecuteSql(QStringLiteral("update MeetingAnalysis set vAbsent=vNeedSign-vActualySign-vRegLeave-vLate where vMeetingNO=? and vMeetingIdentfy=?"),
                       {no, role});
        }
    }
    return t.nsecsElapsed() / 1e9;
}

int g_liveRecords = 500;
bool g_liveOnly = false;
void LiveSignIn(int records);

void RunEngine(TestApp::Engine engine)
{
    TestApp app(engine);
    if (!app.ok()) {
        std::fprintf(stderr, "bench_meeting: %s\n", qPrintable(app.error()));
        return;
    }
    std::printf("%s\n", engine == TestApp::Engine::SQLite ? "SQLite" : "PostgreSQL");
    if (g_liveOnly) {
        LiveSignIn(g_liveRecords);
        return;
    }
    QList<SqlStatement> fill;
    for (int m = 0; m < kMeetings; ++m) {
        fill.append({QStringLiteral("insert into Meeting(MeetingNO,MeetingName,MeetingAddress,MeetingDateTime,SignBeginTime,SignEndTime) "
                                    "values(?,'Bench','Hall','2024-01-01 09:00:00','2024-01-01 08:00:00','2024-01-01 17:00:00')"),
                     {No(m)}});
        fill.append({QStringLiteral("insert into MeetingAnalysis(vMeetingNO,vMeetingIdentfy) select cast(? as varchar(20)),vMeetingIdentId from MeetingIdentfy"), {No(m)}});
        for (int a = 0; a < kAttendees; ++a)
            fill.append({QStringLiteral("insert into MeetingSign(vMeetingNO,vEmpId,vMeetingIdenty,vSeatNO,vSignWay,vSignTime) values(?,?,?,0,?,?)"),
                         {No(m), QStringLiteral("E%1").arg(a, 6, 10, QLatin1Char('0')), a % 6, a % 3,
                          a % 4 == 0 ? QVariant() : QVariant(QStringLiteral("2024-01-01 08:%1:00").arg(a % 60, 2, 10, QLatin1Char('0')))}});
    }
    for (int e = 0; e < kEmployees; ++e)
        fill.append({QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo) values(?,?,'Sales',?)"),
                     {QStringLiteral("E%1").arg(e, 6, 10, QLatin1Char('0')), QStringLiteral("Employee %1").arg(e), QString::number(1000000 + e)}});
    if (!ExecuteBatch(fill))
        return;

    QElapsedTimer t;
    t.start();
    const bool ok = RecountMeetings();
    const double recount = t.nsecsElapsed() / 1e9;
    const double baseline = PerAttendeeStatements(kBaselineMeetings) * kMeetings / kBaselineMeetings;
    Row("recount, 2,000 x 100 attendees", recount, baseline, ok ? "(baseline: 100 meetings, scaled x20)" : "(recount FAILED)");

    frmMeetingAdd editor;
    editor.txtMeetingNO->setText(No(0));
    t.restart();
    editor.LoadLV1();
    const double candidates = t.nsecsElapsed() / 1e9;
    const int listed = editor.ListView1->topLevelItemCount();
    t.restart();
    Recordset all = ExecuteSql(QStringLiteral("select vEmp_id,vEmp_name,vCardNo,vDepart from Employee where vCardNo<>''"));
    int kept = 0;
    for (int i = 0; all.IsOpen() && !all.Eof() && i < kBaselineEmployees; all.MoveNext(), ++i) {
        Recordset one = ExecuteSql(QStringLiteral("select * from MeetingSign where vMeetingNO=? and vEmpId=?"), {No(0), all.Text(0)});
        kept += one.IsOpen() && one.Eof();
    }
    const double perEmployee = t.nsecsElapsed() / 1e9 * kEmployees / kBaselineEmployees;
    Row("candidate list, 100,000 employees", candidates, perEmployee,
        qPrintable(QStringLiteral("(%1 listed; baseline: 5,000 employees, scaled x20)").arg(listed)));
    Q_UNUSED(kept);
    LiveSignIn(g_liveRecords);
}

// What a round of the live window and of the bare loop gave.
struct LiveRound {
    int stored = 0, expected = 0, answered = 0;
    double ns = 0, bareNs = 0;
    void Add(const LiveRound &r)
    {
        stored += r.stored;
        expected += r.expected;
        answered += r.answered;
        ns += r.ns;
        bareNs += r.bareNs;
    }
    double Rate() const { return stored * 1e9 / qMax(1.0, ns); }
    double BareRate() const { return expected * 1e9 / qMax(1.0, bareNs); }
};

// The live window over four UDP controllers, one door and reader each, `records` new swipes on
// each, at UDP pause `pause`; against the bare "20" loop of as many reads at the same pause.
LiveRound LiveRun(Simulator &sim, int records, int pause)
{
    constexpr int kControllers = 4;
    const auto address = [](int i) { return QStringLiteral("127.0.3.%1").arg(2 + i); };
    for (const char *table : {"MJ_MacRecord", "MJ_MacJBRecord", "MJ_MacANRecord"})
        ExecuteSql(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    frmMeetingReal live(QStringLiteral("20240131_080000"), QStringLiteral("Hall"));
    live.Exchange().Device().setUdpPause(pause);
    live.Exchange().Device().setTcpWait(300);
    // The window starts after the records a controller already holds: it is positioned first,
    // and the swipes that come afterwards are the new ones.
    const int before = sim.log().size();
    live.cmdReal->click();
    const auto counted = [&sim, before] {
        int n = 0;
        for (int i = before; i < sim.log().size(); ++i)
            n += sim.log().at(i).baseCode == QLatin1String("18");
        return n;
    };
    QElapsedTimer wait;
    wait.start();
    while (counted() < kControllers && wait.elapsed() < 10000)
        QTest::qWait(5);
    for (SimController *c : sim.controllers())
        for (int r = 0; r < records; ++r)
            c->swipe(quint32(0x00100000 + r), 1, true);
    const int expected = kControllers * records;
    QElapsedTimer t;
    t.start();
    // Cards no employee holds are stored as events: every record table counts.
    const int rowsBefore = live.CoolGrid_->Rows();
    const int stored = AwaitStored(expected, [&] { return live.CoolGrid_->Rows() - rowsBefore; }, t, 60000);
    LiveRound round;
    round.stored = stored;
    round.expected = expected;
    round.ns = double(t.nsecsElapsed());
    live.cmdStop->click();
    while (live.CycleRunning())
        QTest::qWait(5);

    pubOpterDerviceMJ device;
    device.setUdpPause(pause);
    device.setTcpWait(800);
    t.restart();
    int answered = 0;
    for (int n = 0; n < expected; ++n) {
        const int c = n % kControllers;
        device.GetAndSendTcpData(address(c), kPort,
                                 device.CreateBstrCommand(c + 1, 1, QStringLiteral("20") + device.NumToStrHex(1 + n / kControllers, 3)));
        answered += device.ErrCode() == 0;
    }
    round.bareNs = double(t.nsecsElapsed());
    round.answered = answered;
    return round;
}

void PrintLive(int pause, const LiveRound &all, const QStringList &shares)
{
    const QString what = QStringLiteral("live sign-in, 4 UDP, pause %1 ms").arg(pause);
    const double rate = all.Rate(), bare = all.BareRate();
    std::printf("  %-40s %10.0f /s   %10.0f /s   (%d of %d stored, %.0f%% of the bare rate; %d of %d bare reads answered%s)\n",
                qPrintable(what), rate, bare, all.stored, all.expected, bare > 0 ? 100 * rate / bare : 0.0, all.answered,
                all.expected, shares.size() > 1 ? qPrintable(QStringLiteral("; the rounds: ") + shares.join(QStringLiteral(", "))) : "");
}

void LiveSignIn(int records)
{
    constexpr int kControllers = 4;
    const auto address = [](int i) { return QStringLiteral("127.0.3.%1").arg(2 + i); };
    Simulator sim;
    QList<SqlStatement> rows;
    for (int i = 0; i < kControllers; ++i) {
        if (!sim.addUdpController(1, i + 1, QHostAddress(address(i)), kPort)) {
            std::printf("  live sign-in: cannot bind %s\n", qPrintable(address(i)));
            return;
        }
        const QString id = QStringLiteral("M%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        const QString serial = QStringLiteral("01%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        rows.append({QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values(?,?,?,?,?)"),
                     {id, serial, QStringLiteral("TCP/IP"), address(i), QString::number(kPort)}});
        rows += DoorRowStatements(id, serial, QStringLiteral("frmMacAdd"), false);
        rows.append({QStringLiteral("insert into MessageAddr(vMeetingAddrName,cMacId,cReaderId) values('Hall',?,1)"), {id}});
    }
    rows.append({QStringLiteral("insert into Meeting(MeetingNO,MeetingName,MeetingAddress,MeetingDateTime,SignBeginTime,SignEndTime) "
                                "values('20240131_080000','Live','Hall','2024-01-31 09:00:00','2024-01-31 08:00:00','2024-01-31 17:30:00')"),
                 {}});
    if (!ExecuteBatch(rows))
        return;
    LiveRound fast;
    QStringList shares;
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        const LiveRound r = LiveRun(sim, records, 0);
        fast.Add(r);
        shares << QString::asprintf("%.0f%%", 100 * r.Rate() / qMax(1.0, r.BareRate()));
    }
    PrintLive(0, fast, shares);
    PrintLive(50, LiveRun(sim, qMax(1, records / 10), 50), {});
}
} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    std::printf("  %-40s %12s   %12s\n", "", "ours", "baseline");
    g_liveRecords = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    g_liveOnly = argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("live");
    RunEngine(TestApp::Engine::SQLite);
    if (TestApp::ServerAvailable())
        RunEngine(TestApp::Engine::PostgreSQL);
    return 0;
}
