// Access rights at scale, on the embedded engine and (when the test cluster runs) on PostgreSQL,
// each figure beside a baseline measured in the same run:
//  - rights uploaded per second to four simulated controllers, one "1D" per exchange, each right
//    read from the database and built as the rights windows do, against the same frames sent by a
//    bare device-library loop;
//  - saving 1,000 persons x 20 doors in the rights assignment window, against the same rows
//    written by a plain prepared insert in one transaction.
// Usage: bench_rights [rights to upload] [persons] [doors]
#include "TestApp.h"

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
constexpr int kControllers = 4;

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
               QString::number(51300 + c)});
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

    // Uploads: rights spread over the four simulated controllers' doors.
    Simulator sim;
    for (int c = 1; c <= kControllers; ++c)
        sim.addUdpController(4, c, QHostAddress(QStringLiteral("127.0.0.%1").arg(c + 1)), quint16(51300 + c));
    QList<QPair<QString, QString>> rights;  // door, card
    {
        BulkWriter w;
        for (int i = 0; i < uploads; ++i) {
            const QString door = QStringLiteral("M%1-%2").arg(i % kControllers + 1, 4, 10, QLatin1Char('0')).arg(i / kControllers % 4 + 1);
            const QString card = QStringLiteral("%1").arg(0x100000 + i / (kControllers * 4), 8, 16, QLatin1Char('0')).toUpper();
            w.Run(QStringLiteral("insert into MJ_MacPower values(?,?,1)"), {card, door});
            rights.append({door, card});
        }
        w.Commit();
    }
    ControllerExchange link;
    link.Device().setUdpPause(0);
    RightSender sender(link);
    QStringList frames;
    QElapsedTimer t;
    t.start();
    int sent = 0;
    for (const auto &[door, card] : rights) {
        sent += sender.UpPower(door, card) == RightSend::Sent;
        frames << link.LastFrame();
    }
    const qint64 upMs = qMax<qint64>(1, t.elapsed());
    pubOpterDerviceMJ bare;
    bare.setUdpPause(0);
    t.restart();
    for (int i = 0; i < frames.size(); ++i) {
        const int c = i % kControllers + 1;
        bare.GetAndSendTcpData(QStringLiteral("127.0.0.%1").arg(c + 1), 51300 + c, frames.at(i));
    }
    const qint64 bareMs = qMax<qint64>(1, t.elapsed());
    std::printf("[%s] rights uploaded to %d controllers: %d of %d, %.0f rights/s   baseline bare exchanges %.0f frames/s\n", name,
                kControllers, sent, uploads, 1000.0 * uploads / upMs, 1000.0 * frames.size() / bareMs);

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
    t.restart();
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
