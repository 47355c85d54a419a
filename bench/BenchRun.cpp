/*
 * Takes a bench through the database engines and turns measured times into printed lines.
 * RunOnEngines makes a BenchEngine for an engine and hands it to the body, which has to call Open
 * first, since App() has nothing to return before that, and then fills and measures. ReadPlain
 * times a bare query as a baseline, AwaitStored waits for records to reach the tables, and
 * UnderTarget and Times set a figure against its target or baseline.
 */
#include "BenchRun.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "shell/ListWindow.h"
#include "shell/StatusPanels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QtGlobal>
#include <QtTest>
#include <cstdio>

namespace {
QString Seconds(double s) { return QString::number(s, 'f', 3) + QStringLiteral(" s"); }
} // namespace

bool BenchEngine::Open(const QString &rights, const QString &user)
{
    m_app = std::make_unique<TestApp>(m_kind);
    if (!m_app->ok()) {
        Print(m_app->error());
        return false;
    }
    m_app->loginAs(user, rights);
    return true;
}

bool BenchEngine::Fill(const std::function<bool(QString *)> &fill, const std::function<QString()> &what)
{
    QElapsedTimer t;
    t.start();
    QString error;
    if (!fill(&error)) {
        Print(error);
        return false;
    }
    // Taken before what() is asked, so a count it runs is not part of the fill time.
    const double seconds = t.elapsed() / 1000.0;
    Print(QStringLiteral("filled %1 in %2 s").arg(what()).arg(seconds, 0, 'f', 1));
    return true;
}

void BenchEngine::Print(const QString &text) const { std::printf("[%s] %s\n", Name(), qPrintable(text)); }

void BenchEngine::PrintBeside(const QString &what, double seconds, double baseline, double target) const
{
    Print(QStringLiteral("%1: %2 (%3), baseline %4").arg(what, Seconds(seconds), UnderTarget(seconds, target), Seconds(baseline)));
}

FindTimes BenchEngine::TimeFind(const QString &what, ListWindow &w) const
{
    FindTimes times;
    // Emptied first, or the count of an earlier Find would end the wait at once.
    SetStatusPanelText(2, QString());
    QElapsedTimer t;
    t.start();
    w.RunCommand(QStringLiteral("cmdFind"));
    times.firstScreen = t.nsecsElapsed() / 1e9;
    // The count is awaited by running the event loop. After a minute without one, the text stays
    // empty and the time shows as about 60 s, past the 2 s target.
    while (StatusPanelText(2).isEmpty() && t.elapsed() < 60000)
        QCoreApplication::processEvents();
    times.counted = t.nsecsElapsed() / 1e9;
    times.count = StatusPanelText(2);
    Print(QStringLiteral("%1: first screen %2 (%3), count \"%4\" shown after %5 (%6)")
              .arg(what, Seconds(times.firstScreen), UnderTarget(times.firstScreen, 0.5), times.count, Seconds(times.counted),
                   UnderTarget(times.counted, 2)));
    return times;
}

int RunOnEngines(const QString &which, const std::function<bool(BenchEngine &)> &body)
{
    // Each figure shows as soon as it is measured, also when the output goes to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool ok = true;
    if (which != QLatin1String("postgres")) {
        BenchEngine embedded(TestApp::Engine::SQLite);
        ok = body(embedded) && ok;
    }
    if (which == QLatin1String("sqlite"))
        return ok ? 0 : 2;
    if (TestApp::ServerAvailable()) {
        BenchEngine server(TestApp::Engine::PostgreSQL);
        // The body stands first in the expression so that it runs even after a failure on the
        // embedded engine; the exit code is then still 2.
        ok = body(server) && ok;
    } else {
        std::printf("[postgres] skipped: set VELMORA_TEST_PG_HOST and the other VELMORA_TEST_PG_* values\n");
    }
    return ok ? 0 : 2;
}

// The body gives no verdict here, so the exit code is 0 whatever happens in it.
int RunOnEachEngine(const std::function<void(BenchEngine &)> &body)
{
    RunOnEngines(QString(), [&](BenchEngine &bench) {
        body(bench);
        return true;
    });
    return 0;
}

PlainRead ReadPlain(const QString &sql, const QVariantList &params)
{
    PlainRead read;
    QElapsedTimer t;
    t.start();
    QSqlQuery q(SharedDb());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : params)
        q.addBindValue(BindableValue(v));
    if (!q.exec()) {
        read.error = q.lastError().text();
        return read;
    }
    while (q.next()) {
        ++read.rows;
        if (read.rows == 1)
            read.firstRow = t.nsecsElapsed() / 1e9;
        // With fewer than 1,000 rows firstThousand stays 0, and Line prints it as 0.000 s.
        if (read.rows == 1000)
            read.firstThousand = t.nsecsElapsed() / 1e9;
    }
    read.all = t.nsecsElapsed() / 1e9;
    return read;
}

QString PlainRead::Line() const
{
    if (!error.isEmpty())
        return QStringLiteral("baseline failed: ") + error;
    return QStringLiteral("baseline plain forward-only query of the same statement: first row %1, 1,000 rows %2, all %3 rows %4")
        .arg(Seconds(firstRow), Seconds(firstThousand)).arg(rows).arg(Seconds(all));
}

void AddCanteens(BulkWriter &writer, int count, bool outReaders)
{
    for (int m = 1; m <= count; ++m) {
        // Padded to four digits: 7 gives M0007 and door M0007-1. The rows go through the caller's
        // writer, and the commit is left to the caller.
        const QString mac = QStringLiteral("M%1").arg(m, 4, 10, QLatin1Char('0'));
        writer.Run(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)"), {mac, mac + "-1", "Canteen " + mac});
        writer.Run(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values(?,?,1,'In')"), {mac, mac + "-1"});
        if (outReaders)
            writer.Run(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values(?,?,2,'Out')"), {mac, mac + "-1"});
        writer.Run(QStringLiteral("insert into MealReader(cMacId,cReaderId) values(?,1)"), {mac});
    }
}

int StoredRecordRows()
{
    return ExecuteSql(QStringLiteral("select (select count(*) from MJ_MacRecord)+(select count(*) from MJ_MacJBRecord)"
                                     "+(select count(*) from MJ_MacANRecord)"))
        .Value(0)
        .toInt();
}

int AwaitStored(int expected, const std::function<int()> &shown, const QElapsedTimer &since, int limitMs)
{
    int stored = 0;
    for (int turn = 1; stored < expected && since.elapsed() < limitMs; ++turn) {
        QTest::qWait(5);
        // Once shown() reaches `expected`, the tables are counted at each turn until they hold
        // that many; before that, at turns 100, 200 and so on. When the limit passes before a
        // first count, the result is 0.
        if (shown() >= expected || turn % 100 == 0)
            stored = StoredRecordRows();
    }
    return stored;
}

int BenchArg(int argc, char **argv, int index, int fallback)
{
    // Text that is not a number gives 0, not the fallback.
    return argc > index ? QString::fromLocal8Bit(argv[index]).toInt() : fallback;
}

QString UnderTarget(double value, double target, const QString &unit)
{
    // A figure equal to its target is missed: 5 against 5.
    return QStringLiteral("target under %1 %2: %3").arg(target).arg(unit, QLatin1String(value < target ? "met" : "missed"));
}

// The floor of 1e-9 keeps a baseline of 0 from dividing by zero; 4.25 over 0.5 gives 8.5x.
QString Times(double value, double baseline) { return QString::number(value / qMax(baseline, 1e-9), 'f', 1) + QLatin1Char('x'); }
