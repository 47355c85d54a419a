// The controller register at scale on the embedded engine, each figure beside a baseline measured
// in the same run:
//  - the list window loading 1,000 four-door controllers, against a plain query over the same rows;
//  - the deletion of 100 ticked controllers with their doors and readers, one transaction each,
//    against the same deletions run as plain statements in one transaction;
//  - a network search answered by 250 simulated controllers (all must be listed), against a plain
//    socket that collects the answers to one broadcast.
// Usage: bench_controllers [controllers] [searched]
#include "TestApp.h"
#include "TestPorts.h"

#include "controllers/ControllerRegister.h"
#include "controllers/frmMacFindNet.h"
#include "controllers/frmMacInfo.h"
#include "core/Database.h"
#include "devicelib/HexText.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "tools/ctlsim/Simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QUdpSocket>
#include <cstdio>

namespace {
// Builds the statements that put controller i into the register: its own MJ_MacInfo row first,
// then the rows DoorRowStatements makes for the same id and serial. Number 7 gets id M0007 and
// serial 0400007. main uses it twice, for the first fill and again to restore deleted controllers
// before the baseline deletion.
QList<SqlStatement> ControllerRows(int i)
{
    const QString id = QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0'));
    const QString serial = QStringLiteral("04%1").arg(i, 5, 10, QLatin1Char('0'));
    QList<SqlStatement> rows{{QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values(?,?,?,?,?,?)"),
                              {id, serial, QStringLiteral("TCP/IP"), QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1),
                               QStringLiteral("60000"), QStringLiteral("Controller %1").arg(i)}}};
    rows += DoorRowStatements(id, serial, QStringLiteral("frmMacAdd"), false);
    return rows;
}

void Line(const char *what, qint64 ms, qint64 baseMs, const char *target)
{
    std::printf("%-48s %7lld ms   baseline %7lld ms   target %s\n", what, static_cast<long long>(ms),
                static_cast<long long>(baseMs), target);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    // Text that is not a number turns into 0 here, not into the default, and the register then
    // stays empty.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int searched = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 250;
    TestApp app;
    if (!app.ok()) {
        std::fprintf(stderr, "bench_controllers: %s\n", qPrintable(app.error()));
        return 1;
    }
    app.loginAs(QStringLiteral("bench"), QStringLiteral("4=111111"));
    QList<SqlStatement> all;
    for (int i = 1; i <= count; ++i)
        all += ControllerRows(i);
    ExecuteBatch(all);

    QElapsedTimer t;
    t.start();
    // Only the constructor runs between the two clock readings, so the load figure covers just
    // what the window does while it is being built. The window stays open for the deletion below.
    auto list = std::make_unique<frmMacInfo>();
    const qint64 loadMs = t.elapsed();
    t.restart();
    QSqlQuery plain(SharedDb());
    plain.exec(QStringLiteral("select '',cMacId,cMacSn,vConnType,vIP,vCom,vExposition from MJ_MacInfo"));
    int rows = 0;
    // The baseline only steps through the rows and reads no value from them.
    while (plain.next())
        ++rows;
    const qint64 loadBase = t.elapsed();
    // One is taken off Rows() for the heading row; the data rows are counted from 1, as in the
    // loops below.
    std::printf("%d controllers listed (%d rows by the plain query)\n", list->Grid()->Rows() - 1, rows);
    Line("list load", loadMs, loadBase, "under 1000 ms");

    // Deletion of 100 ticked controllers.
    const int ticked = qMin(100, count);
    for (int r = 1; r <= ticked; ++r)
        list->Grid()->SetTicked(r, true);
    // The ids have to be read before the deletion, because they are needed afterwards to put the
    // same controllers back for the baseline.
    QStringList ids;
    for (int r = 1; r <= ticked; ++r)
        ids << list->Grid()->TextMatrix(r, 2);
    // Set before the command runs, so that a question it asks is answered with Yes and the run
    // needs nobody at the screen.
    app.ui().answers = {Ui::Answer::Yes};
    t.restart();
    list->RunCommand(QStringLiteral("cmdDelete"));
    const qint64 deleteMs = t.elapsed();
    QList<SqlStatement> again, plainDeletes;
    for (const QString &id : ids) {
        // The number is taken back out of the id, M0042 giving 42, so ControllerRows makes the
        // same rows again.
        again += ControllerRows(id.mid(1).toInt());
        // Readers and doors go before the controller they belong to.
        for (const char *table : {"MJ_ReadInfo", "MJ_DoorInfo", "MJ_MacInfo"})
            plainDeletes.append({QStringLiteral("delete from %1 where cMacId=?").arg(QLatin1String(table)), {id}});
    }
    ExecuteBatch(again);
    // The clock starts only after the rows are back, so restoring them is not charged to the
    // baseline.
    t.restart();
    ExecuteBatch(plainDeletes);
    const qint64 deleteBase = t.elapsed();
    Line("deletion of 100 ticked controllers", deleteMs, deleteBase, "under 5000 ms");

    // A search answered by many simulated controllers.
    Simulator sim;
    const quint16 port = TestPort(TestPortBlock::Bench, 0, 0);
    sim.startSearch(QHostAddress(QStringLiteral("127.0.0.1")), port);
    for (int i = 0; i < searched; ++i)
        sim.addUdpController(4, i + 1, QHostAddress(QStringLiteral("127.0.%1.%2").arg(1 + i / 250).arg(2 + i % 250)), port + 1);
    app.setIni(QStringLiteral("NetSearch"), QStringLiteral("Address"), QStringLiteral("127.0.0.1"));
    app.setIni(QStringLiteral("NetSearch"), QStringLiteral("Port"), QString::number(port));
    frmMacFindNet search;
    t.restart();
    // Both the time and the count below rely on click() returning only when the search has ended.
    search.cmdFind->click();
    const qint64 searchMs = t.elapsed();
    const int found = search.ListView1->topLevelItemCount();
    QUdpSocket raw;
    // Port 0 lets the system choose a free port.
    raw.bind(QHostAddress::AnyIPv4, 0);
    pubOpterDerviceMJ device;
    // A set of bytes 1 to 3 of each answer, so repeated answers with the same three bytes count
    // once.
    QSet<QByteArray> answers;
    t.restart();
    raw.writeDatagram(HexText::toBytes(device.CreateBstrCommand(0, 0, QStringLiteral("49"))), QHostAddress(QStringLiteral("127.0.0.1")), port);
    while (t.elapsed() < frmMacFindNet::kPassMs) {
        // Keeps this thread's events moving while the loop waits, for at most about 20 ms a turn,
        // so the pass length is checked often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while (raw.hasPendingDatagrams())
            answers.insert(raw.receiveDatagram().data().mid(1, 3));
    }
    std::printf("search: %d of %d controllers listed; the plain socket heard %d in one pass\n", found, searched,
                int(answers.size()));
    // The baseline here is the nominal length of three passes, not a measured time.
    Line("search (three passes of 1000 ms)", searchMs, 3 * frmMacFindNet::kPassMs, "all listed");
    // Exit code 2 means the search listed a different number than was simulated; 1 is kept for a
    // failed start.
    return found == searched ? 0 : 2;
}
