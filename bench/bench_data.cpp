// The data layer at scale, on each engine, every figure beside a baseline measured in the same run:
//  - ExecuteSql + a walk of a record table with Eof/MoveNext/Value, against a plain forward-only
//    QSqlQuery loop over the same rows; peak memory against the rows' text size;
//  - bulk inserts through BulkWriter's gathered multi-row statements, against a prepared insert loop in
//    one transaction;
//  - single inserts through ExecuteSql, one per call, against a QSqlQuery prepared anew per call.
// PostgreSQL comes from the VELMORA_TEST_PG_* environment (scripts/velmora.sh bench starts one).
// Each timing is the best of a few runs, the measured code and its baseline taking turns, so that
// a busy machine weighs on both alike.
// Usage: bench_data [--rows N] [--bulk N] [--single N] [--runs N]
#include "BenchRun.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/SchemaScript.h"
#include "core/TextRules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

int gRows = 1000000;
int gBulkRows = 100000;
int gSingleRows = 2000;
// main keeps this at 1 or more. With no run at all the best times would stay at their starting
// value of 1e9 and the rates at 0.
int gRuns = 3;

// The order here must match RecordValues, the placeholders in InsertSql and both selects in
// FillRecords. iRecordId is left out because the database numbers the rows itself.
const char *kColumns = "cCardNo,dTime,cMacId,cDoorId,cReadId,cStatus,vStatusType,cEmpNo,vName,vDepart,vMemo";

// A controller record table of 12 columns, as the record lists read them.
QString RecordTable(const QString &name, DbEngine engine)
{
    // The marks in double braces are replaced by ExpandSchemaScript with the form the given engine
    // uses, so one text serves both engines.
    return ExpandSchemaScript(QStringLiteral("CREATE TABLE %1 (iRecordId {{IDENTITY}}, cCardNo varchar(10), "
                                             "dTime {{DATETIME}}, cMacId integer, cDoorId integer, cReadId integer, "
                                             "cStatus varchar(10), vStatusType varchar(50), cEmpNo varchar(20), "
                                             "vName varchar(50), vDepart varchar(50), vMemo varchar(100))")
                                  .arg(name),
                              engine);
}

// Makes row i from its number alone, so every road inserts identical data. Row 70 gets card
// 00100046, time 08:43:10, controller 7, door 3, reader 7, status 1, employee E000070 and
// Department 30.
QVariantList RecordValues(int i)
{
    // The step is widened to 64 bits before multiplying; as a plain int, i * 37 would overflow
    // from about 58 million rows on.
    const QDateTime t = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(qint64(i) * 37);
    return {QStringLiteral("%1").arg(0x100000 + i, 8, 16, QLatin1Char('0')).toUpper(), t, 1 + i % 64, 1 + i % 4,
            1 + i % 8, QStringLiteral("%1").arg(i % 3), QStringLiteral("Normal access"),
            QStringLiteral("E%1").arg(i % 50000, 6, 10, QLatin1Char('0')), QStringLiteral("Employee %1").arg(i % 50000),
            QStringLiteral("Department %1").arg(i % 40), QString()};
}

QString InsertSql(const QString &table)
{
    // Eleven placeholders, one for each name in kColumns; a column added there needs one more here
    // and one more value in RecordValues.
    return QStringLiteral("INSERT INTO %1(%2) VALUES(?,?,?,?,?,?,?,?,?,?,?)").arg(table, QLatin1String(kColumns));
}

// Fills a table inside the database itself, so the fill does not weigh on the figures.
bool FillRecords(QSqlDatabase &db, DbEngine engine, int rows, QString *error)
{
    // Both selects follow the formulas of RecordValues, 1048576 being 0x100000. The modulo signs
    // before digits, as in n%64, look like place markers to QString::arg, which replaces only the
    // lowest number. That is %1, so a single arg call leaves them alone, but a second chained call
    // would overwrite n%3.
    const QString select =
        engine == DbEngine::PostgreSQL
            ? QStringLiteral("SELECT upper(lpad(to_hex(1048576+n),8,'0')), timestamp '2024-01-01 08:00:00' + n*interval '37 second', "
                             "1+n%64, 1+n%4, 1+n%8, (n%3)::text, 'Normal access', 'E'||lpad((n%50000)::text,6,'0'), "
                             "'Employee '||(n%50000), 'Department '||(n%40), NULL FROM generate_series(0,%1) AS g(n)")
            : QStringLiteral("WITH RECURSIVE g(n) AS (SELECT 0 UNION ALL SELECT n+1 FROM g WHERE n<%1) "
                             "SELECT upper(printf('%08x',1048576+n)), datetime('2024-01-01 08:00:00','+'||(n*37)||' seconds'), "
                             "1+n%64, 1+n%4, 1+n%8, CAST(n%3 AS TEXT), 'Normal access', 'E'||printf('%06d',n%50000), "
                             "'Employee '||(n%50000), 'Department '||(n%40), NULL FROM g");
    QSqlQuery q(db);
    // The numbers start at 0, so the last one is rows - 1 and a count of 1,000,000 gives exactly
    // that many rows.
    if (!q.exec(QStringLiteral("INSERT INTO BenchRecord(%1) ").arg(QLatin1String(kColumns)) + select.arg(rows - 1))) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

// Resident memory from /proc: the peak since the last reset, and now.
struct Memory {
    // Finds the line that starts with the name and turns its kB figure into bytes: a line reading
    // 2048 kB gives 2,097,152. The name is passed with its colon so that it matches the whole
    // field name. The result is 0 when the file cannot be opened or has no such line.
    static qint64 Field(const char *name)
    {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(name))
                return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toLongLong() * 1024;
        return 0;
    }
    // Lets go of freed heap and starts the peak anew from here; the figure is the growth above it.
    static qint64 Reset()
    {
        // Without this, heap freed by the previous run would still count as resident, and the next
        // run could reuse it without showing any growth.
        malloc_trim(0);
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        // Writing 5 to clear_refs makes Linux set the peak back to the present resident size.
        // QFile buffers the write, so it goes out when f closes on return, just after VmRSS is
        // read. If the file cannot be opened, the old peak remains.
        if (f.open(QIODevice::WriteOnly))
            f.write("5");
        return Field("VmRSS:");
    }
    // This is the absolute high-water mark; callers subtract the value Reset returned to get the
    // growth.
    static qint64 Peak() { return Field("VmHWM:"); }
};

double Mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }

QString Verdict(bool ok) { return ok ? QStringLiteral("holds") : QStringLiteral("MISSED"); }

// Measures the text size once, then lets the plain loop and the Recordset walk take turns for
// gRuns rounds. Of the times the shortest is kept, of the memory growth the largest, so the memory
// verdict rests on the worst round.
void ReadFigures(const BenchEngine &bench, QSqlDatabase &db)
{
    const QString sql = QStringLiteral("SELECT * FROM BenchRecord");
    // The rows' text size: every value as the lists show it, in UTF-8.
    qint64 textBytes = 0;
    int columns = 0;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(sql);
        // Twelve with SELECT *, since iRecordId comes along with the eleven inserted columns.
        columns = q.record().count();
        while (q.next())
            for (int i = 0; i < columns; ++i)
                textBytes += ValueToText(q.value(i)).toUtf8().size();
    }

    // The best times start far too high so that the first run replaces them.
    double baseSeconds = 1e9, openSeconds = 0, walkSeconds = 0, total = 1e9;
    qint64 basePeak = 0, peak = 0, rows = 0, walked = 0;
    for (int run = 0; run < gRuns; ++run) {
        qint64 base = Memory::Reset();
        QElapsedTimer t;
        t.start();
        rows = 0;
        {
            // The query lives in its own block, so its closing is inside the time taken after the
            // block.
            QSqlQuery q(db);
            // Forward-only lets Qt drop each row after it is passed; otherwise its result cache
            // would raise the baseline's memory.
            q.setForwardOnly(true);
            q.exec(sql);
            QVariant v;
            while (q.next()) {
                for (int i = 0; i < columns; ++i)
                    v = q.value(i);
                ++rows;
            }
        }
        baseSeconds = qMin(baseSeconds, t.elapsed() / 1000.0);
        basePeak = qMax(basePeak, Memory::Peak() - base);

        base = Memory::Reset();
        t.restart();
        walked = 0;
        double open = 0, walk = 0;
        {
            Recordset rs = ExecuteSql(sql);
            open = t.elapsed() / 1000.0;
            // Restarted here so that opening and walking are timed apart; their sum is what is set
            // against the baseline.
            t.restart();
            QVariant v;
            while (!rs.Eof()) {
                for (int i = 0; i < columns; ++i)
                    v = rs.Value(i);
                rs.MoveNext();
                ++walked;
            }
            walk = t.elapsed() / 1000.0;
        }
        // The Recordset is already gone at this point, but the high-water mark still holds what it
        // needed.
        peak = qMax(peak, Memory::Peak() - base);
        // Open and walk times are taken over together from the fastest run, so the two printed
        // parts always add up to the printed total.
        if (open + walk < total) {
            total = open + walk;
            openSeconds = open;
            walkSeconds = walk;
        }
    }
    bench.Print(QStringLiteral("open + walk of %1 rows x %2 columns (Eof, MoveNext, Value of every field), best of %7: "
                               "%3 s (open %4 s, walk %5 s), peak +%6 MB")
                    .arg(walked).arg(columns).arg(total, 0, 'f', 2).arg(openSeconds, 0, 'f', 2)
                    .arg(walkSeconds, 0, 'f', 2).arg(Mb(peak), 0, 'f', 0).arg(gRuns));
    bench.Print(QStringLiteral("    baseline forward-only QSqlQuery loop, same %1 rows: %2 s, peak +%3 MB")
                    .arg(rows).arg(baseSeconds, 0, 'f', 2).arg(Mb(basePeak), 0, 'f', 0));
    // The clock counts whole milliseconds, so a very small table can measure as 0; the floor of 1
    // ms avoids dividing by it.
    const double ratio = total / qMax(baseSeconds, 0.001);
    bench.Print(QStringLiteral("    time %1x the baseline (target within 2x: %2); peak %3x the rows' text of %4 MB "
                               "(target under 3x: %5)")
                    .arg(ratio, 0, 'f', 2).arg(Verdict(ratio <= 2.0))
                    .arg(double(peak) / double(qMax<qint64>(textBytes, 1)), 0, 'f', 2).arg(Mb(textBytes), 0, 'f', 0)
                    .arg(Verdict(peak < 3 * textBytes)));
}

// 100,000 rows in 2,500 ms give 40,000 rows a second. A time of 0 ms counts as 1 ms to avoid
// dividing by zero.
double RowsPerSecond(int rows, qint64 ms) { return rows * 1000.0 / double(qMax<qint64>(ms, 1)); }

void WriteFigures(const BenchEngine &bench, QSqlDatabase &db, DbEngine kind, double target)
{
    QString error;
    // Each road writes to a table of its own with the same columns, so none of them inserts behind
    // rows left by another.
    for (const char *table : {"BenchBulk", "BenchBase", "BenchSingle", "BenchSingleBase"})
        if (!RunOn(db, RecordTable(QLatin1String(table), kind), {}, &error)) {
            bench.Print(QStringLiteral("cannot create the tables: ") + error);
            return;
        }

    // These are rates, not times, so the best run is the highest and they start at 0.
    double base = 0, bulk = 0;
    bool ok = true;
    QElapsedTimer t;
    // A failed bulk commit ends the rounds, and ok then makes the verdict MISSED whatever rate was
    // reached.
    for (int run = 0; run < gRuns && ok; ++run) {
        // Both tables are emptied before the clock starts, so each round inserts into empty tables
        // and the deletes are not timed.
        RunOn(db, QStringLiteral("DELETE FROM BenchBase"), {}, &error);
        RunOn(db, QStringLiteral("DELETE FROM BenchBulk"), {}, &error);
        t.start();
        {
            db.transaction();
            QSqlQuery q(db);
            // Prepared once for all rows, unlike the single-insert baseline further down, which
            // pays for preparing at every row.
            q.prepare(InsertSql(QStringLiteral("BenchBase")));
            for (int i = 0; i < gBulkRows; ++i) {
                const QVariantList values = RecordValues(i);
                for (int c = 0; c < values.size(); ++c)
                    q.bindValue(c, BindableValue(values[c]));
                if (!q.exec()) {
                    bench.Print(q.lastError().text());
                    break;
                }
            }
            db.commit();
        }
        base = qMax(base, RowsPerSecond(gBulkRows, t.elapsed()));

        t.restart();
        {
            BulkWriter writer(db);
            const QString sql = InsertSql(QStringLiteral("BenchBulk"));
            // The work is done in the loop condition, hence the empty body; the loop ends early at
            // the first row Insert refuses.
            for (int i = 0; i < gBulkRows && writer.Insert(sql, RecordValues(i)); ++i) {
            }
            // The commit belongs to the timed part, as db.commit() does for the baseline.
            ok = writer.Commit();
            if (!ok)
                bench.Print(writer.Error());
        }
        bulk = qMax(bulk, RowsPerSecond(gBulkRows, t.elapsed()));
    }
    // The arg calls fill the markers by number, not by their place in the text, so %5 near the
    // front takes the last value, gRuns.
    bench.Print(QStringLiteral("bulk insert of %1 rows through BulkWriter (rows gathered into multi-row statements), best of %5: %2 rows/s (target at least %3: %4)")
                    .arg(gBulkRows).arg(bulk, 0, 'f', 0).arg(target, 0, 'f', 0).arg(Verdict(ok && bulk >= target)).arg(gRuns));
    bench.Print(QStringLiteral("    baseline prepared insert loop in one transaction: %1 rows/s").arg(base, 0, 'f', 0));

    t.restart();
    for (int i = 0; i < gSingleRows; ++i) {
        // The query is made inside the loop on purpose, so every row pays for its own preparation.
        // No transaction is opened around the loop, so each insert is committed by itself.
        QSqlQuery q(db);
        q.prepare(InsertSql(QStringLiteral("BenchSingleBase")));
        const QVariantList values = RecordValues(i);
        for (int c = 0; c < values.size(); ++c)
            q.bindValue(c, BindableValue(values[c]));
        q.exec();
    }
    const double singleBase = RowsPerSecond(gSingleRows, t.elapsed());
    t.restart();
    const QString single = InsertSql(QStringLiteral("BenchSingle"));
    for (int i = 0; i < gSingleRows; ++i)
        ExecuteSql(single, RecordValues(i), true);
    const double singleRate = RowsPerSecond(gSingleRows, t.elapsed());
    bench.Print(QStringLiteral("single inserts through ExecuteSql, one row per call (%1 rows): %2 rows/s")
                    .arg(gSingleRows).arg(singleRate, 0, 'f', 0));
    bench.Print(QStringLiteral("    baseline QSqlQuery prepared anew per call: %1 rows/s").arg(singleBase, 0, 'f', 0));
}

// The write figures come first, while the large record table does not exist yet; it is made only
// for the read figures. A failure to open the database or to fill the table ends the run for this
// engine.
void RunEngine(BenchEngine &bench)
{
    const DbEngine kind = bench.IsServer() ? DbEngine::PostgreSQL : DbEngine::SQLite;
    if (!bench.Open(QString()))
        return;
    // Fetched after Open has succeeded. A QSqlDatabase is a handle, so this copy works on the same
    // connection as the original.
    QSqlDatabase db = SharedDb();
    if (!bench.IsServer()) {
        QSqlQuery mode(db);
        if (mode.exec(QStringLiteral("PRAGMA journal_mode")) && mode.next())
            bench.Print(QStringLiteral("journal mode %1").arg(mode.value(0).toString()));
    }
    // The target is in rows a second and applies to the bulk insert only.
    WriteFigures(bench, db, kind, bench.IsServer() ? 40000 : 30000);

    if (!bench.Fill(
            [&](QString *error) {
                // The fill runs only if the table could be created, so error tells of the first
                // step that failed.
                return RunOn(db, RecordTable(QStringLiteral("BenchRecord"), kind), {}, error) && FillRecords(db, kind, gRows, error);
            },
            [] { return QStringLiteral("a record table of %1 rows").arg(gRows); }))
        return;
    ReadFigures(bench, db);
}

} // namespace

int main(int argc, char **argv)
{
    // The core application is enough, as no window is opened here.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // An option needs a word after it, so one standing last is ignored. Unknown words are passed
    // over, and when an option is repeated the last value wins.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows"))
            gRows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--bulk"))
            gBulkRows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--single"))
            gSingleRows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            gRuns = qMax(1, args[i + 1].toInt());
    }
    std::printf("Data layer: %d record rows, %d bulk rows, %d single inserts\n", gRows, gBulkRows, gSingleRows);
    return RunOnEachEngine(RunEngine);
}
