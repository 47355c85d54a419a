// Lists at scale: a list window over a query of 1,000,000 rows of a 12-column record table, side
// by side with the sqlite3 command line reading the same query from the same file.
//
//   bench_lists [rows]      (QT_QPA_PLATFORM=offscreen; default 1,000,000 rows)
//
// Figures: first screen painted, count in the status bar, scrolling to the last row (and the
// longest time the event loop was held meanwhile), peak memory of the process.
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "shell/CoolGrid.h"
#include "shell/ListWindow.h"
#include "shell/StatusPanels.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

const char *kColumns = "iRecordId,cCardNo,dTime,cDoorId,iReaderNo,iStatus,vEmpName,vDepart,cEmpId,vDoorName,vInOut,vRemark";

long PeakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Wall time of the sqlite3 command line running `sql` on `file`, its output thrown away.
double CliSeconds(const QString &file, const QString &sql)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e9;
}

void Row(const char *what, const QString &ours, const QString &baseline, const char *target)
{
    std::printf("%-44s %14s   %14s   %s\n", what, qPrintable(ours), qPrintable(baseline), target);
}

QString Sec(double s) { return QString::number(s, 'f', 3) + QStringLiteral(" s"); }
QString Mb(double kb) { return QString::number(kb / 1024.0, 'f', 0) + QStringLiteral(" MB"); }

} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    TestApp app;
    if (!app.ok()) {
        std::fprintf(stderr, "bench_lists: %s\n", qPrintable(app.error()));
        return 1;
    }
    app.loginAs(QStringLiteral("bench"), QStringLiteral("52=111111"));

    std::printf("Building %d rows...\n", rows);
    ExecuteSql(QStringLiteral("create table BenchRecords(iRecordId integer primary key, cCardNo varchar(20), dTime varchar(19), "
                              "cDoorId varchar(10), iReaderNo integer, iStatus integer, vEmpName varchar(50), "
                              "vDepart varchar(50), cEmpId varchar(20), vDoorName varchar(50), vInOut varchar(10), "
                              "vRemark varchar(100))"));
    // Built by concatenation: the SQL holds printf patterns that QString::arg would take for its own.
    ExecuteSql(QStringLiteral("insert into BenchRecords(") + QLatin1String(kColumns)
               + QStringLiteral(") with recursive n(i) as (select 1 union all select i+1 from n where i<")
               + QString::number(rows)
               + QStringLiteral(") select i, printf('%010d', (i*7919) % 4294967), "
                                "datetime('2024-01-01', '+' || (i*37) || ' seconds'), printf('D%03d', i % 200), i % 4 + 1, "
                                "i % 3, 'Employee ' || (i % 5000), 'Department ' || (i % 40), printf('E%06d', i % 5000), "
                                "'Door ' || (i % 200), case i % 2 when 0 then 'In' else 'Out' end, "
                                "case when i % 10 = 0 then 'checked by the guard' else '' end from n"));
    if (!gLastSqlOk)
        return 1;
    const QString file = SharedDb().databaseName();
    const QString sql = QStringLiteral("select '',") + QLatin1String(kColumns) + QStringLiteral(" from BenchRecords order by iRecordId");

    // Baselines: the command line reading a screenful, counting, and reading every row.
    const double cliFirst = CliSeconds(file, sql + QStringLiteral(" limit 40"));
    const double cliCount = CliSeconds(file, QStringLiteral("select count(*) from BenchRecords"));
    const double cliAll = CliSeconds(file, sql);
    struct rusage children {};
    getrusage(RUSAGE_CHILDREN, &children);
    const long cliPeakKb = children.ru_maxrss;
    const long peakBefore = PeakKb();

    ListWindow window(QStringLiteral("frmUserManage"), 52);
    window.resize(1000, 700);
    window.show();
    QCoreApplication::processEvents();
    CoolGrid *grid = window.Grid();

    QElapsedTimer t;
    double countAt = -1;
    QObject::connect(&StatusPanels::Instance(), &StatusPanels::textChanged, &window, [&](int panel, const QString &text) {
        if (panel == 2 && text.endsWith(QStringLiteral("[%1]").arg(rows)) && countAt < 0)
            countAt = t.nsecsElapsed() / 1e9;
    });
    gListSql = sql;
    t.start();
    window.LoadData();
    grid->viewport()->repaint();
    const double firstScreen = t.nsecsElapsed() / 1e9;
    const bool firstOk = grid->TextMatrix(1, 2) == QLatin1String("1");

    // Scroll to the end: the event loop keeps running (the longest hold is the stall) until the
    // last row is there and painted.
    double longestHold = 0;
    QElapsedTimer beat;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestHold = qMax(longestHold, beat.nsecsElapsed() / 1e9);
        beat.restart();
    });
    QElapsedTimer scroll;
    scroll.start();
    beat.start();
    ticker.start();
    grid->scrollToBottom();
    while (grid->Loading())
        QCoreApplication::processEvents();
    grid->viewport()->repaint();
    ticker.stop();
    const double toEnd = scroll.nsecsElapsed() / 1e9;
    const bool lastOk = grid->TextMatrix(rows, 2) == QString::number(rows);
    const long peak = PeakKb();

    std::printf("\n%-44s %14s   %14s   %s\n", "figure", "Velmora", "sqlite3 CLI", "target");
    Row("first screen shown", Sec(firstScreen), Sec(cliFirst), "< 0.5 s");
    Row("count in the status bar", Sec(countAt), Sec(cliCount), "< 2 s");
    Row("scroll to the last row (CLI: read all rows)", Sec(toEnd), Sec(cliAll), "no stall");
    Row("longest event-loop hold while scrolling", Sec(longestHold), QStringLiteral("-"), "no stall");
    Row("peak memory (process / CLI)", Mb(peak), Mb(cliPeakKb), "< 300 MB");
    Row("peak before the list opened", Mb(peakBefore), QStringLiteral("-"), "");
    Row("grid row store", Mb(grid->Model()->Bytes() / 1024.0), QStringLiteral("-"), "");
    std::printf("\nrows checked: first %s, last %s\n", firstOk ? "ok" : "WRONG", lastOk ? "ok" : "WRONG");
    return firstOk && lastOk ? 0 : 1;
}
