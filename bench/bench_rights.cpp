// Access rights at scale, on the embedded engine and (when the test cluster runs) on PostgreSQL,
// each figure beside a baseline measured in the same run:
//  - rights saved and uploaded per second by the assignment window to four simulated controllers,
//    one "1D" per exchange, against the same frames sent by a bare device-library loop;
//  - saving 1,000 persons x 20 doors in the rights assignment window, against the same rows
//    written by a plain prepared insert in one transaction.
// Usage: bench_rights [rights to upload] [persons] [doors]
#include "TestApp.h"
#include "TestPorts.h"

#include "controllers/ControllerExchange.h"
#include "core/BulkWriter.h"
#include "core/Database.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "rights/RightCommands.h"
#include "rights/frmMacPowerInfo.h"
#include "tools/ctlsim/Simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdio>

namespace {
quint16 PortOf(int c) { return TestPort(TestPortBlock::Bench, 6, c); }
constexpr int kControllers = 4;
constexpr int kRuns = 3;

void Fill(int persons, int controllers)
{
    BulkWriter w;
    w.Run(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values('Sales','')"));
    for (int p = 0; p < persons; ++p) {
        const QString hex = QStringLiteral("%1").arg(0x100000 + p, 8, 16, QLatin1Char('0')).toUpper();
        w.Run(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart,vDoorPassword,dBeginDate,dEndDate) "
                             "values(?,?,?,?,?,'Sales','',?,?)"),
              {QStringLiteral("E%1").arg(p), QStringLiteral("Person %1").arg(p), QStringLiteral("D") + hex,
               QString::number(0x100000 + p), hex, QStringLiteral("2024-01-01"), QStringLiteral("2030-12-31")});
    }
    for (int c = 1; c <= controllers; ++c) {
        const QString mac = QStringLiteral("M%1").arg(c, 4, 10, QLatin1Char('0'));
        w.Run(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values(?,?,'TCP/IP',?,?)"),
              {mac, QStringLiteral("04%1").arg(c, 5, 10, QLatin1Char('0')), QStringLiteral("127.0.0.%1").arg(c + 1),
               QString::number(PortOf(c))});
        for (int d = 1; d <= 4; ++d)
            w.Run(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)"),
                  {mac, mac + QStringLiteral("-%1").arg(d), mac + QStringLiteral(" door %1").arg(d)});
    }
    w.Commit();
}

void Run(TestApp::Engine engine, const char *name, int uploads, int persons, int doors)
{
    TestApp app(engine);
    if (!app.ok()) {
        std::fprintf(stderr, "bench_rights %s: %s\n", name, qPrintable(app.error()));
        return;
    }
    app.loginAs(QStringLiteral("bench"), QStringLiteral("13=111111"));
    const int controllers = qMax(kControllers, (doors + 3) / 4);
    Fill(qMax(persons, uploads / 4 / 4 + 1), controllers);

    // Uploads through the assignment window's save and upload: the first persons to the sixteen
    // doors of the four simulated controllers, the UDP pause at 0. Each figure is the best of a
    // few runs, the window and the bare loop taking turns, so that a busy machine weighs on both
    // alike; every run of the window starts without saved rights.
    Simulator sim;
    QList<SimController *> simulated;
    for (int c = 1; c <= kControllers; ++c)
        simulated << sim.addUdpController(4, c, QHostAddress(QStringLiteral("127.0.0.%1").arg(c + 1)), PortOf(c));
    const int doorCount = kControllers * 4;
    const int uploadPersons = qMax(1, uploads / doorCount);
    qint64 upNs = 0, bareNs = 0;
    int uploaded = 0;
    QList<QPair<int, QString>> frames;  // controller 1..4, frame
    for (int run = 0; run < kRuns; ++run) {
        ExecuteSql(QStringLiteral("delete from MJ_MacPower"));
        sim.clearLog();
        QElapsedTimer t;
        {
            frmMacPowerInfo up;
            up.Exchange().Device().setUdpPause(0);
            up.findChild<QPushButton *>("cmdFind")->click();
            QTreeWidget *found = up.findChild<QTreeWidget *>("ListView1");
            while (found->topLevelItemCount() > uploadPersons)
                delete found->takeTopLevelItem(found->topLevelItemCount() - 1);
            up.findChild<QPushButton *>("cmdAllFrom1")->click();
            QTreeWidget *doorList = up.findChild<QTreeWidget *>("ListView3");
            while (doorList->topLevelItemCount() > doorCount)
                delete doorList->takeTopLevelItem(doorList->topLevelItemCount() - 1);
            up.findChild<QPushButton *>("cmdAllFrom2")->click();
            t.start();
            up.cmdUpYes_Click();
        }
        const qint64 ns = qMax<qint64>(1, t.nsecsElapsed());
        upNs = run == 0 ? ns : qMin(upNs, ns);
        // The same frames again, by a bare device-library loop.
        frames.clear();
        for (const FrameLogEntry &e : sim.log())
            for (int c = 0; c < simulated.size(); ++c)
                if (e.baseCode == QLatin1String("1D") && simulated.at(c) && e.controller == simulated.at(c)->serial())
                    frames.append({c + 1, e.rawHex});
        uploaded = ExecuteSql(QStringLiteral("select count(*) from MJ_MacPower")).Value(0).toInt();
        pubOpterDerviceMJ bare;
        bare.setUdpPause(0);
        t.restart();
        for (const auto &[c, frame] : frames)
            bare.GetAndSendTcpData(QStringLiteral("127.0.0.%1").arg(c + 1), PortOf(c), frame);
        const qint64 bareRun = qMax<qint64>(1, t.nsecsElapsed());
        bareNs = run == 0 ? bareRun : qMin(bareNs, bareRun);
    }
    const double rate = 1e9 * uploadPersons * doorCount / double(upNs), bareRate = 1e9 * frames.size() / double(bareNs);
    std::printf("[%s] rights uploaded by the assignment window to %d controllers, best of %d: %d saved, %d frames, %.0f rights/s   "
                "baseline bare exchanges %.0f frames/s (%.0f%%; target at least 70%%)\n",
                name, kControllers, kRuns, uploaded, int(frames.size()), rate, bareRate, 100.0 * rate / bareRate);

    // Save of persons x doors in the assignment window.
    ExecuteSql(QStringLiteral("delete from MJ_MacPower"));
    frmMacPowerInfo w;
    w.findChild<QPushButton *>("cmdFind")->click();
    w.findChild<QPushButton *>("cmdAllFrom1")->click();
    QTreeWidget *doorList = w.findChild<QTreeWidget *>("ListView3");
    while (doorList->topLevelItemCount() > doors)
        delete doorList->takeTopLevelItem(doorList->topLevelItemCount() - 1);
    w.findChild<QPushButton *>("cmdAllFrom2")->click();
    const int chosenPersons = w.findChild<QTreeWidget *>("ListView2")->topLevelItemCount();
    const int chosenDoors = w.findChild<QTreeWidget *>("ListView4")->topLevelItemCount();
    QElapsedTimer t;
    t.start();
    w.cmdYes_Click();
    const qint64 saveMs = t.elapsed();
    Recordset rs = ExecuteSql(QStringLiteral("select count(*) from MJ_MacPower"));
    const int saved = rs.IsOpen() && !rs.Eof() ? rs.Value(0).toInt() : -1;
    ExecuteSql(QStringLiteral("delete from MJ_MacPower"));
    t.restart();
    {
        BulkWriter plain;
        for (int p = 0; p < chosenPersons; ++p)
            for (int d = 0; d < chosenDoors; ++d)
                plain.Run(QStringLiteral("insert into MJ_MacPower values(?,?,?)"),
                          {QStringLiteral("%1").arg(0x100000 + p, 8, 16, QLatin1Char('0')).toUpper(),
                           QStringLiteral("M%1-%2").arg(d / 4 + 1, 4, 10, QLatin1Char('0')).arg(d % 4 + 1), 1});
        plain.Commit();
    }
    const qint64 plainMs = t.elapsed();
    std::printf("[%s] save %d persons x %d doors (%d rows): %lld ms   baseline plain inserts %lld ms\n", name, chosenPersons,
                chosenDoors, saved, static_cast<long long>(saveMs), static_cast<long long>(plainMs));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int uploads = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 400;
    const int persons = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    const int doors = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 20;
    Run(TestApp::Engine::SQLite, "sqlite", uploads, persons, doors);
    if (TestApp::ServerAvailable())
        Run(TestApp::Engine::PostgreSQL, "postgres", uploads, persons, doors);
    else
        std::printf("[postgres] skipped: the test cluster is not running\n");
    return 0;
}
