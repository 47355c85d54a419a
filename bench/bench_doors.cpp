// The door windows' device passes at scale, each figure beside a baseline measured in the same
// run: the card protocol ("0F") and the door-password upload ("25") sent by their windows to
// simulated UDP controllers with the UDP pause at 0, in commands a second, against the bare
// library exchange (frame, send, reply) of the same number of commands.
// Usage: bench_doors [controllers]
#include "TestApp.h"
#include "TestPorts.h"

#include "controllers/ControllerRegister.h"
#include "core/Database.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "doors/frmMacPassword.h"
#include "doors/frmSetCardProtocol.h"
#include "shell/ShellHooks.h"
#include "tools/ctlsim/Simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {
// Every simulated controller binds this one port, so the loopback address alone tells them apart.
const quint16 kPort = TestPort(TestPortBlock::Bench, 1, 0);

QString AddressOf(int i) { return QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(2 + i % 250); }

// Must match the pause and wait set on the baseline device in main, or the two rates no longer
// compare like with like.
void Quick(ControllerExchange &exchange)
{
    exchange.Device().setUdpPause(0);
    exchange.Device().setTcpWait(800);
}

// A zero or negative time gives a rate of 0 instead of a division by zero; 200 commands in
// 50,000,000 ns give 4,000 a second.
double Rate(int commands, qint64 ns) { return ns > 0 ? commands * 1e9 / double(ns) : 0.0; }

void Line(const char *what, int commands, qint64 ns, double base)
{
    std::printf("%-36s %4d commands %8.1f ms %8.0f commands/s   baseline %8.0f commands/s   target 1,000/s\n", what,
                commands, ns / 1e6, Rate(commands, ns), base);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    // An argument that is not a number becomes 0, since toInt() returns 0 on failure.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    TestApp app;
    if (!app.ok()) {
        std::fprintf(stderr, "bench_doors: %s\n", qPrintable(app.error()));
        return 1;
    }
    app.loginAs(QStringLiteral("bench"), QStringLiteral("6=111111/76=111111"));
    ShellHooks().startup = [] {};
    Simulator sim;
    QList<SqlStatement> rows;
    for (int i = 0; i < count; ++i) {
        if (!sim.addUdpController(4, i + 1, QHostAddress(AddressOf(i)), kPort)) {
            std::fprintf(stderr, "bench_doors: cannot bind %s\n", qPrintable(AddressOf(i)));
            return 1;
        }
        // Index 0 gives id M0001 and serial 0400001; the serial's leading 04 and its number repeat
        // the 4 and i + 1 given to the simulator.
        const QString id = QStringLiteral("M%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        const QString serial = QStringLiteral("04%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        rows.append({QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values(?,?,?,?,?)"),
                     {id, serial, QStringLiteral("TCP/IP"), AddressOf(i), QString::number(kPort)}});
        rows += DoorRowStatements(id, serial, QStringLiteral("frmMacAdd"), false);
        rows.append({QStringLiteral("insert into MJ_MacPassword values(?,?)"), {id + QStringLiteral("-1"), QStringLiteral("123456")}});
        rows.append({QStringLiteral("insert into MJ_MacPassword values(?,?)"), {id + QStringLiteral("-3"), QStringLiteral("654321")}});
    }
    if (!ExecuteBatch(rows))
        return 1;

    // Baseline: the bare library exchange of one "0F" per controller.
    pubOpterDerviceMJ device;
    device.setUdpPause(0);
    device.setTcpWait(800);
    QElapsedTimer t;
    int answered = 0;
    t.start();
    for (int i = 0; i < count; ++i) {
        const QString frame = device.CreateBstrCommand(i + 1, 4, QStringLiteral("0F01"));
        device.GetAndSendTcpData(AddressOf(i), kPort, frame);
        // The comparison adds 1 for an exchange that ends with ErrCode() 0, so it is read before
        // the next send.
        answered += device.ErrCode() == 0;
    }
    const qint64 baseNs = t.nsecsElapsed();
    const double base = Rate(count, baseNs);
    std::printf("bare library exchange: %d of %d answered, %.0f commands/s\n", answered, count, base);

    // Drops the baseline's frames, so that the log size printed below counts this pass alone.
    sim.clearLog();
    frmSetCardProtocol protocol;
    Quick(protocol.Exchange());
    // Restarted after the window is built, which keeps its construction out of the figure.
    t.restart();
    protocol.SendCardProtocol();
    const qint64 protocolNs = t.nsecsElapsed();
    int taken = 0;
    for (SimController *c : sim.controllers())
        taken += c->wide34;
    std::printf("card protocol: %d frames received, %d controllers on 34 bits\n", int(sim.log().size()), taken);
    Line("card protocol (0F)", count, protocolNs, base);

    sim.clearLog();
    frmMacPassword passwords;
    Quick(passwords.Exchange());
    t.restart();
    passwords.cmdUpPassword_Click();
    const qint64 uploadNs = t.nsecsElapsed();
    int stored = 0;
    // The password 123456 stored under the "-1" key is expected in entry 0 as the bytes 12 34 56,
    // filled up to six with FF.
    for (SimController *c : sim.controllers())
        stored += c->doorPasswords.at(0) == QByteArray::fromHex("123456FFFFFF");
    std::printf("door passwords: %d frames received, %d controllers hold them\n", int(sim.log().size()), stored);
    Line("door-password upload (25)", count, uploadNs, base);
    // The exit code rests on the state the controllers ended in, not on speed: 2 means some
    // controller lacks the setting or password, while 1 is kept for a failed setup.
    return taken == count && stored == count ? 0 : 2;
}
