// The start of the program on a large database, on the embedded engine and (when the test cluster
// runs) the server engine, each figure beside a plain open of the same database and a first read
// of it, measured in the same run (the best of three of each):
//  - a start on `swipes` door records whose indexes are already today's (after a clean exit on the
//    embedded engine, as the program leaves it);
//  - the first start after the door records' indexes were dropped, which builds them again.
// Usage: bench_startup [swipes]
#include "BenchRun.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/DatabaseFiles.h"
#include "core/Startup.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>

namespace {

constexpr int kRuns = 3;
const QDateTime kBase(QDate(2026, 1, 1), QTime(0, 0));

// One swipe a second at four doors by 5,000 cards, each card its employee's.
bool FillSwipes(int swipes, QString *error)
{
    BulkWriter w;
    const QString insert = QStringLiteral("insert into MJ_MacRecord(cCardNo,dTime,cDoorId,cReadId,cStatus,vStatusType,vEmp_id) "
                                          "values(?,?,?,?,?,?,?)");
    for (int i = 0; i < swipes && w.Ok(); ++i) {
        const int card = i % 5000;
        w.Insert(insert, {QStringLiteral("%1").arg(0x100000 + card, 8, 16, QLatin1Char('0')).toUpper(), kBase.addSecs(i),
                          QStringLiteral("M%1-1").arg(i % 4 + 1, 4, 10, QLatin1Char('0')), 1, QStringLiteral("1"), 1,
                          QStringLiteral("E%1").arg(card, 5, 10, QLatin1Char('0'))});
    }
    if (w.Flush() && w.Commit())
        return true;
    *error = w.Error();
    return false;
}

// Leaves the database as the program's exit does, so that the next open finds it so.
void Leave(bool server)
{
    if (server)
        CloseConnection();
    else
        RunExitSequence();
}

double Seconds(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e9; }

// The best of kRuns: a plain open and a first read.
double PlainOpen(bool server)
{
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        Leave(server);
        QElapsedTimer t;
        t.start();
        OpenConnection();
        ExecuteSql(QStringLiteral("select count(*) from Version"));
        best = std::min(best, Seconds(t));
    }
    return best;
}

double Start(const QString &appPath)
{
    QElapsedTimer t;
    t.start();
    RunStartup(appPath);
    return Seconds(t);
}

bool RunEngine(BenchEngine &bench, int swipes)
{
    if (!bench.Open(QStringLiteral("25=111111"))
        || !bench.Fill([&](QString *error) { return FillSwipes(swipes, error); },
                       [&] { return QStringLiteral("%1 swipes").arg(swipes); }))
        return false;
    const bool server = bench.IsServer();
    const QString appPath = bench.App().path();

    const double plain = PlainOpen(server);
    double start = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        Leave(server);
        start = std::min(start, Start(appPath));
    }
    bench.PrintBeside(QStringLiteral("start on %1 swipes, indexes today's (baseline: plain open and first read)").arg(swipes), start,
                      plain, 1);

    // A database from before the door records' newer indexes: the first start builds them.
    QStringList dropped{QStringLiteral("ix_MJ_MacRecord_dTime"), QStringLiteral("ix_MJ_MacRecord_emp")};
    if (server)
        dropped << QStringLiteral("ix_MJ_MacRecord_empchars");
    for (const QString &ix : dropped)
        ExecuteSql(QStringLiteral("drop index ") + ix);
    Leave(server);
    const double building = Start(appPath);
    Leave(server);
    const double after = Start(appPath);
    bench.Print(QStringLiteral("first start building %1 indexes of %2 swipes: %3 s, the start after it: %4 s, baseline plain open "
                               "and first read %5 s")
                    .arg(dropped.size())
                    .arg(swipes)
                    .arg(building, 0, 'f', 3)
                    .arg(after, 0, 'f', 3)
                    .arg(plain, 0, 'f', 3));
    Leave(server);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int swipes = BenchArg(argc, argv, 1, 1000000);
    return RunOnEngines(QString(), [&](BenchEngine &bench) { return RunEngine(bench, swipes); });
}
