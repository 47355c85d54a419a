// Lift floor rights at scale, on the embedded engine and (when the test cluster runs) on
// PostgreSQL, each figure beside a baseline measured in the same run:
//  - every listed right uploaded by the lift rights list to four simulated UDP lifts (pause 0),
//    one "1D" per exchange, against the same frames sent by a bare device-library loop;
//  - the grant of every unassigned employee to one lift without upload in the assignment window,
//    against the same rights stored one by one through SaveLiftPower;
//  - the lift rights list over all rights showing its first screen, against a plain query of
//    that screen.
// Usage: bench_lift [rights to upload] [employees granted] [rights listed]
//        (QT_QPA_PLATFORM=offscreen; defaults 2,000, 20,000 and 100,000)
#include "BenchRun.h"
#include "TestPorts.h"

#include "controllers/ControllerExchange.h"
#include "core/BulkWriter.h"
#include "core/Database.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "rights/LiftPower.h"
#include "lift/frmLiftPowerInfo.h"
#include "lift/frmLiftPowerSet.h"
#include "shell/CoolGrid.h"
#include "tools/ctlsim/Simulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <cstdio>

namespace {
constexpr int kLifts = 4;
constexpr int kRuns = 3;
const QString kMask = QStringLiteral("FF01020408102080");

QString CardOf(int p) { return QStringLiteral("%1").arg(0x100000 + p, 8, 16, QLatin1Char('0')).toUpper(); }
QString LiftOf(int l) { return QStringLiteral("L%1").arg(l, 4, 10, QLatin1Char('0')); }
quint16 PortOf(int l) { return TestPort(TestPortBlock::Bench, 2, l); }

void FillEmployees(int persons, const QList<SimController *> &lifts)
{
    BulkWriter w;
    w.Run(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values('Sales','')"));
    for (int p = 0; p < persons; ++p) {
        const QString hex = CardOf(p);
        w.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart,vDoorPassword,dBeginDate,dEndDate) "
                                "values(?,?,?,?,?,'Sales','',?,?)"),
                 {QStringLiteral("E%1").arg(p, 6, 10, QLatin1Char('0')), QStringLiteral("Person %1").arg(p), QStringLiteral("D") + hex,
                  QString::number(0x100000 + p), hex, QStringLiteral("2024-01-01"), QStringLiteral("2030-12-31")});
    }
    for (int l = 1; l <= lifts.size(); ++l)
        w.Run(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values(?,?,'TCP/IP',?,?,?)"),
              {LiftOf(l), lifts.at(l - 1)->serial(), QStringLiteral("127.0.0.%1").arg(l + 1), QString::number(PortOf(l)),
               QStringLiteral("Lift %1").arg(l)});
    w.Commit();
}

// Rights of the first `persons` employees on every lift.
void FillRights(int persons)
{
    ExecuteSql(QStringLiteral("delete from MJ_LiftPowerInfo"));
    BulkWriter w;
    for (int p = 0; p < persons; ++p)
        for (int l = 1; l <= kLifts; ++l)
            w.Insert(QStringLiteral("insert into MJ_LiftPowerInfo(vCardNo,cMacId,vPowerInfo,cTimeId) values(?,?,?,?)"),
                     {CardOf(p), LiftOf(l), kMask, 1 + p % 3});
    w.Commit();
}

int Count(const char *sql) { return ExecuteSql(QString::fromLatin1(sql)).Value(0).toInt(); }

void Run(BenchEngine &bench, int uploads, int grants, int listed)
{
    if (!bench.Open(QStringLiteral("14=111111")))
        return;
    const TestApp::Engine engine = bench.Kind();
    const char *name = bench.Name();
    Simulator sim;
    QList<SimController *> lifts;
    for (int l = 1; l <= kLifts; ++l)
        lifts << sim.addUdpController(6, l, QHostAddress(QStringLiteral("127.0.0.%1").arg(l + 1)), PortOf(l));
    const int listPersons = qMax(1, listed / kLifts), uploadPersons = qMax(1, uploads / kLifts);
    FillEmployees(qMax(qMax(listPersons, uploadPersons), grants), lifts);

    // The list over all rights: Find until the first screen is painted, against a plain query of
    // that screen's rows (the list's own query, limited). Best of a few runs each.
    FillRights(listPersons);
    {
        frmLiftPowerInfo w;
        w.resize(1100, 700);
        w.show();
        QCoreApplication::processEvents();
        CoolGrid *grid = w.Grid();
        qint64 findNs = 0, plainNs = 0;
        int screen = 0;
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer t;
            t.start();
            w.cmdFind_Click();
            grid->viewport()->repaint();
            const qint64 ns = t.nsecsElapsed();
            findNs = run == 0 ? ns : qMin(findNs, ns);
            screen = qMax(1, grid->rowAt(grid->viewport()->height() - 1));
            t.restart();
            Recordset rs = ExecuteSql(QStringLiteral("select '' as cSele,E.vEmp_id,E.vCardNo as vCardNo,E.vEmp_name,E.vDepart,PL.cMacId,"
                                                     "PL.cTimeId,PL.vCardNo as vCardNoH from MJ_LiftPowerInfo as PL,Employee as E,"
                                                     "MJ_MacInfo as M where M.cMacId=PL.cMacId and PL.vCardNo=E.vCardNoH "
                                                     "order by PL.cMacId,E.vEmp_id,PL.vCardNo limit ")
                                      + QString::number(screen + 1));
            QStringList cells;
            for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
                for (int c = 0; c < 8; ++c)
                    cells << rs.Text(c);
            const qint64 plain = t.nsecsElapsed();
            plainNs = run == 0 ? plain : qMin(plainNs, plain);
        }
        const bool firstOk = grid->TextMatrix(1, 2) == QStringLiteral("E000000");
        std::printf("[%s] lift rights list over %d rights, first screen (%d rows) shown, best of %d: %.3f s   "
                    "baseline plain query of the screen %.3f s (target under 0.5 s)%s\n",
                    name, Count("select count(*) from MJ_LiftPowerInfo"), screen, kRuns, findNs / 1e9, plainNs / 1e9,
                    firstOk ? "" : "   FIRST ROW WRONG");
    }

    // Upload of every listed right from the list to the four lifts, the UDP pause at 0, against the
    // same "1D" frames by a bare loop; the two take turns so that a busy machine weighs on both.
    FillRights(uploadPersons);
    // The 100,000 rows of the list figure were just deleted and the tens of thousands of
    // employees just added: the database is let settle as the server's own vacuum and analysis
    // would, so that dead rows and stale statistics are not what the upload measures.
    if (CurrentEngine() == DbEngine::PostgreSQL)
        ExecuteSql(QStringLiteral("vacuum analyze"));
    qint64 upNs = 0, bareNs = 0;
    QList<QPair<int, QString>> frames;  // lift 1..4, frame
    int rights = 0, held = 0;
    for (int run = 0; run < kRuns; ++run) {
        for (SimController *l : lifts)
            l->rights.clear();
        sim.clearLog();
        QElapsedTimer t;
        {
            frmLiftPowerInfo w;
            w.Exchange().Device().setUdpPause(0);
            w.cmdFind_Click();
            rights = w.Grid()->Rows() - 1;
            t.start();
            w.cmdUpPower_Click();
        }
        const qint64 ns = qMax<qint64>(1, t.nsecsElapsed());
        upNs = run == 0 ? ns : qMin(upNs, ns);
        held = 0;
        for (const SimController *l : lifts)
            held += l->rights.size();
        frames.clear();
        for (const FrameLogEntry &e : sim.log())
            for (int l = 0; l < lifts.size(); ++l)
                if (e.baseCode == QLatin1String("1D") && e.controller == lifts.at(l)->serial())
                    frames.append({l + 1, e.rawHex});
        pubOpterDerviceMJ bare;
        bare.setUdpPause(0);
        t.restart();
        for (const auto &[l, frame] : frames)
            bare.GetAndSendTcpData(QStringLiteral("127.0.0.%1").arg(l + 1), PortOf(l), frame);
        const qint64 bareRun = qMax<qint64>(1, t.nsecsElapsed());
        bareNs = run == 0 ? bareRun : qMin(bareNs, bareRun);
    }
    const double rate = 1e9 * rights / double(upNs), bareRate = 1e9 * frames.size() / double(bareNs);
    std::printf("[%s] rights uploaded by the lift rights list to %d lifts, best of %d: %d listed, %d held by the lifts, %d frames, "
                "%.0f rights/s   baseline bare exchanges %.0f frames/s (%.0f%%; target at least 70%%)\n",
                name, kLifts, kRuns, rights, held, int(frames.size()), rate, bareRate, 100.0 * rate / bareRate);

    // Grant of every unassigned employee to one lift without upload, against per-row SaveLiftPower.
    ExecuteSql(QStringLiteral("delete from MJ_LiftPowerInfo"));
    qint64 grantNs = 0;
    int granted = 0, entries = 0;
    {
        frmLiftPowerSet w;
        w.optSetType_Click(0);
        w.cmdFind_Click();
        QTreeWidget *liftList = w.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        const QList<QTreeWidgetItem *> found = liftList->findItems(LiftOf(1), Qt::MatchExactly, 0);
        if (found.isEmpty()) {
            std::fprintf(stderr, "bench_lift %s: lift %s not listed\n", name, qPrintable(LiftOf(1)));
            return;
        }
        liftList->setCurrentItem(found.first());
        QTreeWidget *unassigned = w.findChild<QTreeWidget *>(QStringLiteral("ListView2"));
        while (unassigned->topLevelItemCount() > grants)
            delete unassigned->takeTopLevelItem(unassigned->topLevelItemCount() - 1);
        entries = unassigned->topLevelItemCount();
        w.cmdSelectAll_Click();
        QElapsedTimer t;
        t.start();
        w.cmdAllFrom1_Click();
        grantNs = t.nsecsElapsed();
        granted = Count("select count(*) from MJ_LiftPowerInfo");
    }
    ExecuteSql(QStringLiteral("delete from MJ_LiftPowerInfo"));
    QElapsedTimer t;
    t.start();
    for (int p = 0; p < entries; ++p)
        SaveLiftPower(CardOf(p), LiftOf(1), kMask, 1, nullptr);
    const qint64 perRowNs = t.nsecsElapsed();
    std::printf("[%s] grant of %d employees to one lift without upload: %d rows, %.3f s   baseline per-row SaveLiftPower %d rows, %.3f s "
                "(target under %s)\n",
                name, entries, granted, grantNs / 1e9, Count("select count(*) from MJ_LiftPowerInfo"), perRowNs / 1e9,
                engine == TestApp::Engine::SQLite ? "2 s" : "5 s");
}
} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int uploads = BenchArg(argc, argv, 1, 2000);
    const int grants = BenchArg(argc, argv, 2, 20000);
    const int listed = BenchArg(argc, argv, 3, 100000);
    return RunOnEachEngine([&](BenchEngine &bench) { Run(bench, uploads, grants, listed); });
}
