// Database maintenance at scale, on the embedded engine and (when the test cluster runs) the server
// engine, each figure beside a baseline measured in the same run:
//  - the record-file import of `importLines` lines into a card-record table of `tableRows` rows,
//    against the per-line statements (a lookup of door and employee, one insert) on 10,000 lines;
//  - the deletion of one month of `monthRows` out of `tableRows` + `monthRows` card records,
//    against the same deletion written with year() and month() of the time;
//  - Find over `logRows` operation-log entries (first screen), against the range written as a
//    comparison of the time converted to text;
//  - (embedded only) the exit sequence on a file of `exitMb` megabytes, against a plain copy of it:
//    a compact file (copied, not rewritten) and one with a fifth free (compacted);
//  - (embedded only) the start on a database of `startMb` megabytes, against a plain open of it:
//    after a clean exit (the file as the exit found it whole) and after a kill (a log left beside
//    it: the file is read through before it is opened for writing).
// Usage: bench_maintenance [tableRows] [importLines] [monthRows] [logRows] [exitMb] [startMb]
#include "BenchRun.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/DatabaseFiles.h"
#include "core/Globals.h"
#include "core/Rights.h"
#include "core/Startup.h"
#include "maintenance/RecordFileImport.h"
#include "maintenance/frmViewLog.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <QSqlQuery>
#include <cstdio>
#include <unistd.h>

namespace {

const QDateTime kBase(QDate(2020, 1, 1), QTime(0, 0));

void Line(const char *what, double value, const char *unit, double base, const char *baseWhat)
{
    std::printf("  %-52s %12.1f %-7s baseline %12.1f %-7s (%s)\n", what, value, unit, base, unit, baseWhat);
}

double Seconds(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e9; }

// Card records one a second from `from`, over 5,000 cards.
void FillCardRecords(int rows, const QDateTime &from)
{
    BulkWriter w;
    for (int i = 0; i < rows; ++i)
        w.Insert(QStringLiteral("insert into MJ_MacRecord values(?,?,?,?,?,?,?)"),
                 {QStringLiteral("%1").arg(0x0A0000 + i % 5000, 8, 16, QLatin1Char('0')).toUpper(), from.addSecs(i),
                  QStringLiteral("M0001-1"), 1, QStringLiteral("Passed"), 1, QStringLiteral("E%1").arg(i % 5000)});
    w.Flush();
    w.Commit();
}

QString ImportFile(TestApp &app, int lines, int offset)
{
    const QString path = app.file(QStringLiteral("Data/import-%1.txt").arg(lines));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < lines; ++i) {
        const int c = (offset + i) % 5000;
        f.write((QStringLiteral("010%1").arg(c, 5, 10, QLatin1Char('0')) + QStringLiteral("81")
                 + kBase.addYears(3).addSecs(offset + i).toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral("0200001\r\n"))
                    .toLatin1());
    }
    return path;
}

void RunEngine(BenchEngine &bench, int tableRows, int importLines, int monthRows, int logRows, int exitMb, int startMb)
{
    std::printf("%s\n", bench.IsServer() ? "server database (PostgreSQL)" : "embedded database (SQLite)");
    if (!bench.Open(DefaultPowerDetail(1)))
        return;
    TestApp &app = bench.App();
    const TestApp::Engine engine = bench.Kind();
    gCardProtocol = QStringLiteral("0");
    gShowAlarm = true;
    {
        BulkWriter w;
        w.Run(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn) values('M0001','0200001')"));
        w.Run(QStringLiteral("insert into MJ_ReadInfo(cMacId,cReadId,cDoorId) values('M0001',1,'M0001-1')"));
        for (int c = 0; c < 5000; ++c)
            w.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo) values(?,?,?)"),
                     {QStringLiteral("E%1").arg(c), QStringLiteral("N%1").arg(c), QStringLiteral("010%1").arg(c, 5, 10, QLatin1Char('0'))});
        w.Flush();
        w.Commit();
    }
    FillCardRecords(tableRows, kBase);

    // 1. Import against the per-line statements.
    {
        const QString path = ImportFile(app, importLines, 0);
        QElapsedTimer t;
        t.start();
        RecordFileImport import(path);
        import.Run();
        const double importS = Seconds(t);
        const int baseLines = qMin(10000, importLines);
        const QString basePath = ImportFile(app, baseLines, importLines + 1000);
        QFile f(basePath);
        f.open(QIODevice::ReadOnly);
        t.restart();
        while (!f.atEnd()) {
            const QString line = QString::fromLatin1(f.readLine()).trimmed();
            Recordset door = ExecuteSql(QStringLiteral("select cDoorID from MJ_ReadInfo where cReadID=? and cMacID=?"), {1, QStringLiteral("M0001")});
            Recordset emp = ExecuteSql(QStringLiteral("select * from Employee where vCardNo=?"), {line.left(8)});
            ExecuteSql(QStringLiteral("insert into MJ_MacRecord values(?,?,?,?,?,?,?) on conflict do nothing"),
                       {line.left(8), kBase.addYears(4).addSecs(f.pos()), door.Text(0), 1, QStringLiteral("Passed"), 1, emp.Text(QStringLiteral("vEmp_id"))}, true);
        }
        const double baseS = Seconds(t);
        Line(qPrintable(QStringLiteral("import of %1 lines into %2 records").arg(importLines).arg(tableRows)), importLines / importS,
             "lines/s", baseLines / baseS, "per-line lookups and insert");
    }

    // 2. One month deleted.
    {
        const QDate month(2030, 5, 1);
        FillCardRecords(monthRows, QDateTime(month, QTime(0, 0)));
        FillCardRecords(monthRows, QDateTime(month.addYears(1), QTime(0, 0)));
        std::array<bool, 12> kinds{};
        QElapsedTimer t;
        t.start();
        DeleteMonthData(month, kinds, true, nullptr);
        const double rangeS = Seconds(t);
        const QDate other = month.addYears(1);
        t.restart();
        ExecuteSql(QStringLiteral("delete from MJ_MacRecord where ") + Dialect::Year(QStringLiteral("dTime")) + QStringLiteral("=? and ")
                       + Dialect::Month(QStringLiteral("dTime")) + QStringLiteral("=?"),
                   {other.year(), other.month()});
        const double partsS = Seconds(t);
        Line(qPrintable(QStringLiteral("one month of %1 deleted (target < 2 s)").arg(monthRows)), rangeS * 1000, "ms", partsS * 1000,
             "year() and month() of the time");
    }

    // 3. Find over the log.
    {
        {
            BulkWriter w;
            for (int i = 0; i < logRows; ++i)
                w.Insert(QStringLiteral("insert into Log(LogText,dTime) values(?,?)"),
                         {QStringLiteral("[bench]--[entry %1]").arg(i), kBase.addSecs(i * 30)});
            w.Flush();
            w.Commit();
        }
        const QDate first = kBase.date().addDays(100), last = kBase.date().addDays(130);
        frmViewLog view;
        view.findChild<QDateEdit *>(QStringLiteral("dtpBegin"))->setDate(first);
        view.findChild<QDateEdit *>(QStringLiteral("dtpEnd"))->setDate(last);
        QElapsedTimer t;
        t.start();
        view.RunCommand(QStringLiteral("cmdFind"));
        const double findMs = Seconds(t) * 1000;
        t.restart();
        QSqlQuery q(SharedDb());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("select '',iLogId,LogText,dTime from Log where ") + Dialect::DateText(QStringLiteral("dTime"))
                  + QStringLiteral(">=? and ") + Dialect::DateText(QStringLiteral("dTime")) + QStringLiteral("<=? order by dTime desc limit 100"));
        q.addBindValue(first.toString(Qt::ISODate));
        q.addBindValue(last.toString(Qt::ISODate));
        q.exec();
        while (q.next()) {
        }
        const double textMs = Seconds(t) * 1000;
        Line(qPrintable(QStringLiteral("Find over %1 log entries, first screen (< 500 ms)").arg(logRows)), findMs, "ms", textMs,
             "time as text, first 100 rows");
    }

    // 4. The exit sequence on a large embedded file.
    if (engine == TestApp::Engine::SQLite && exitMb > 0) {
        {
            BulkWriter w;
            const QString filler(900, QLatin1Char('x'));
            for (qint64 i = 0; i < qint64(exitMb) * 1024; ++i)
                w.Insert(QStringLiteral("insert into Log(LogText,dTime) values(?,?)"), {filler, kBase});
            w.Flush();
            w.Commit();
        }
        CloseConnection();
        const QString file = CurrentAccessDatabaseFile();
        const qint64 size = QFileInfo(file).size();
        QElapsedTimer t;
        t.start();
        QFile::copy(file, app.file("plain-copy.db"));
        const double copyS = Seconds(t);
        OpenConnection();
        t.restart();
        RunExitSequence();
        const double exitS = Seconds(t);
        Line(qPrintable(QStringLiteral("exit sequence on %1 MB (within 4x)").arg(size / (1024 * 1024))), exitS * 1000, "ms", copyS * 1000,
             "plain copy of the file");
        // The oldest fifth of the rows gone, their pages free: the exit compacts the file, rewriting it.
        OpenConnection();
        ExecuteSql(QStringLiteral("delete from Log where iLogId <= (select max(iLogId) / 5 from Log)"));
        CloseConnection();
        OpenConnection();
        t.restart();
        RunExitSequence();
        const double compactS = Seconds(t);
        Line(qPrintable(QStringLiteral("exit sequence, a fifth of %1 MB free (compacted)").arg(size / (1024 * 1024))), compactS * 1000,
             "ms", copyS * 1000, "plain copy of the file");
    }

    // 5. The start on a large embedded file.
    if (engine == TestApp::Engine::SQLite && startMb > 0) {
        if (!SharedDb().isOpen())
            OpenConnection();
        const qint64 have = QFileInfo(CurrentAccessDatabaseFile()).size() / (1024 * 1024);
        {
            BulkWriter w;
            const QString filler(900, QLatin1Char('s'));
            for (qint64 i = 0; i < (qint64(startMb) - have) * 1024; ++i)
                w.Insert(QStringLiteral("insert into Log(LogText,dTime) values(?,?)"), {filler, kBase});
            w.Flush();
            w.Commit();
        }
        const QString file = CurrentAccessDatabaseFile();
        RunExitSequence();
        const qint64 size = QFileInfo(file).size() / (1024 * 1024);
        // Each figure starts with what earlier steps wrote on the disk, so that none pays for another.
        ::sync();
        QElapsedTimer t;
        t.start();
        OpenConnection();
        ExecuteSql(QStringLiteral("select count(*) from Version"));
        const double openS = Seconds(t);
        RunExitSequence();
        ::sync();
        t.restart();
        QString why;
        DatabaseFileWhole(file, &why);
        const double checkS = Seconds(t);
        t.restart();
        RunStartup(app.path());
        const double cleanS = Seconds(t);
        Line(qPrintable(QStringLiteral("start on %1 MB after a clean exit").arg(size)), cleanS * 1000, "ms", openS * 1000,
             "plain open and first read");
        RunExitSequence();
        QFile(file + QStringLiteral("-wal")).open(QIODevice::WriteOnly);  // what a killed run leaves
        ::sync();
        t.restart();
        RunStartup(app.path());
        const double killedS = Seconds(t);
        Line(qPrintable(QStringLiteral("start on %1 MB after a kill (read through)").arg(size)), killedS * 1000, "ms", openS * 1000,
             "plain open and first read");
        Line(qPrintable(QStringLiteral("read-through check alone of %1 MB").arg(size)), checkS * 1000, "ms", openS * 1000,
             "plain open and first read");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication a(argc, argv);
    const int tableRows = BenchArg(argc, argv, 1, 1000000), importLines = BenchArg(argc, argv, 2, 200000),
              monthRows = BenchArg(argc, argv, 3, 100000), logRows = BenchArg(argc, argv, 4, 1000000),
              exitMb = BenchArg(argc, argv, 5, 500), startMb = BenchArg(argc, argv, 6, 1024);
    return RunOnEachEngine([&](BenchEngine &bench) { RunEngine(bench, tableRows, importLines, monthRows, logRows, exitMb, startMb); });
}
