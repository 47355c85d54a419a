// The time-zone upload at scale: 99 time zones and 99 time groups to 10 simulated UDP controllers
// (1,980 commands, no pause between sends) through the upload window, in commands a second,
// beside the bare library exchange of the same number of framed commands to the same
// controllers in the same run. Target: 1,000 commands a second.
// Usage: bench_timezones [controllers] [zones]
#include "TestApp.h"
#include "TestPorts.h"

#include "core/Database.h"
#include "devicelib/ControllerFrame.h"
#include "devicelib/HexText.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "shell/CoolGrid.h"
#include "timezones/frmMacUpTime.h"
#include "tools/ctlsim/Simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {
// The simulator, the baseline and the database rows all take controller i's port from here, so
// that they agree.
quint16 PortOf(int i) { return TestPort(TestPortBlock::Bench, 7, i); }
} // namespace

// Sets up simulated controllers and matching database rows, times the bare exchange, then times
// the window's upload. Returns 1 when the setup fails, 2 when the simulator logged another number
// of commands than expected, else 0.
int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int controllers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    const int zones = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 99;
    TestApp app;
    if (!app.ok()) {
        std::fprintf(stderr, "bench_timezones: %s\n", qPrintable(app.error()));
        return 1;
    }
    app.loginAs(QStringLiteral("bench"), QStringLiteral("5=111111"));
    Simulator sim;
    QList<SqlStatement> rows{{QStringLiteral("delete from MJ_MacTime"), {}}, {QStringLiteral("delete from MJ_MacTimeHeader"), {}}};
    for (int i = 0; i < controllers; ++i) {
        const quint16 port = PortOf(i);
        // Each controller has its own loopback address and port. For i = 3 the address ends in 5
        // and the number is 103, stored in the row below as cMacSn 0400103.
        const QString ip = QStringLiteral("127.0.0.%1").arg(2 + i);
        if (!sim.addUdpController(4, 100 + i, QHostAddress(ip), port)) {
            std::fprintf(stderr, "bench_timezones: cannot bind %s:%d\n", qPrintable(ip), port);
            return 1;
        }
        rows.append({QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values(?,?,'TCP/IP',?,?,'')"),
                     {QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("04%1").arg(100 + i, 5, 10, QLatin1Char('0')),
                      ip, QString::number(port)}});
    }
    // One pass adds a zone and a group under the same number, hence the factor of two in the
    // command count.
    for (int z = 1; z <= zones; ++z) {
        rows.append({QStringLiteral("insert into MJ_MacTime(cID,iWeekIndex,iWeekInType,cBeginTime1,cEndTime1,cBeginTime2,cEndTime2,"
                                    "cBeginTime3,cEndTime3,iHolidayInType,cBeginTime4,cEndTime4,cBeginTime5,cEndTime5,cBeginTime6,"
                                    "cEndTime6,vName,bLimit) values(?,127,1,'08:00','12:00','13:00','18:00','00:00','00:00',2,"
                                    "'09:00','11:00','00:00','00:00','00:00','00:00','z',0)"),
                     {z}});
        rows.append({QStringLiteral("insert into MJ_MacTimeHeader(cTimeId,vTimeName,iSunday,iMonday,iTuesday,iWednesday,iThursday,"
                                    "iFriday,iSaturday,vTimeMemo) values(?,'',1,2,3,4,5,6,7,'')"),
                     {z}});
    }
    if (!ExecuteBatch(rows))
        return 1;
    const int commands = 2 * zones * controllers;

    // Baseline: the bare library exchange of as many commands to the same controllers.
    pubOpterDerviceMJ device;
    // The window's device gets the same zero pause below; a pause on one side only would spoil the
    // comparison.
    device.setUdpPause(0);
    QElapsedTimer t;
    t.start();
    int failed = 0;
    for (int i = 0; i < controllers; ++i) {
        const QString ip = QStringLiteral("127.0.0.%1").arg(2 + i);
        // The request is the same each time but is rebuilt for each send, so building the frame
        // counts in the baseline's time too.
        for (int n = 0; n < 2 * zones; ++n) {
            const QString frame = HexText::fromBytes(
                ControllerFrame::buildRequest(100 + i, 4, QStringLiteral("1301020304050607"), false).bytes);
            device.GetAndSendTcpData(ip, PortOf(i), frame);
            failed += device.ErrCode() != 0;
        }
    }
    // At least 1 ms, since the rate below divides by it.
    const qint64 baseMs = qMax<qint64>(1, t.elapsed());

    frmMacUpTime window;
    window.Mode = QStringLiteral("MacTimeGroup");
    window.AdvancedModel = true;
    window.Prepare();
    window.Exchange().Device().setUdpPause(0);
    window.Grid->TickAll(true);
    // The baseline went to the same controllers, so its commands must leave the log before the
    // upload is counted.
    sim.clearLog();
    t.restart();
    window.cmdUpTime_Click();
    const qint64 ms = qMax<qint64>(1, t.elapsed());
    const int sent = int(sim.log().size());
    std::printf("upload of %d zones and %d groups to %d controllers: %d commands, %d result lines\n", zones, zones,
                controllers, sent, window.ResultGrid->Rows() - 1);
    // Both rates use the expected number of commands, not the logged one: 1,980 in 1,500 ms gives
    // 1,320 a second. The 1000.0 keeps the division from being cut to whole numbers.
    std::printf("%-40s %8.0f commands/s   baseline (bare exchange) %8.0f commands/s   target 1000\n",
                "time-zone upload", commands * 1000.0 / ms, commands * 1000.0 / baseMs);
    if (failed)
        std::printf("baseline exchanges without a reply: %d\n", failed);
    // Baseline failures are printed but do not change the exit code.
    return sent == commands ? 0 : 2;
}
