// The workbook import at scale, on each engine: an .xlsx of 100,000 employee rows (20 columns,
// half with cards, a tenth updating employees already stored with the same cards) opened and
// imported, beside the bulk writer's bare insert of the same rows and a row-at-a-time import
// through ExecuteSql (timed on the first 5,000 rows and scaled); the same at 65,535 rows as .xls
// (its sheet limit); and the schedules of 10,000 employees for 31 days. Targets: open under 5 s,
// each import under 30 s (SQLite) or 60 s (PostgreSQL), peak memory under 500 MB.
// PostgreSQL comes from the VELMORA_TEST_PG_* environment.
//
// Then hostile workbooks, each read in a process of its own (peak memory is the process's high
// water mark, the .xls reader's own beside it) beside a well-formed workbook of the same size:
// two cells a million rows apart, 20,000 rows last to first with their cells right to left, one
// cell of 100 MB, a sheet part of 1 GiB, and an .xls spanning its whole sheet. Target: each read or
// refused under 500 MB, in time that grows with its cells.
// The window's longest pause while a 200,000-row workbook (20 columns) is opened, the read's end
// and the grid's first screen included, beside the time of the whole read. Target: under 100 ms.
// Usage: bench_import [rows]      (bench_import --read <workbook> reads one workbook and reports;
//                                   bench_import --pause [rows] gives the pause figure alone)
#include "BenchRun.h"

#include "../tests/cards/ImportBooks.h"
#include "cards/CardWindows.h"
#include "cards/frmEmployeeImport.h"
#include "core/BulkWriter.h"
#include "core/CardNumber.h"
#include "core/Database.h"
#include "core/Globals.h"

#include "platform/SheetReader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <zip.h>

namespace {
constexpr int kSampled = 5000; // rows the row-at-a-time import is timed on

qint64 PeakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

QString Id(int i) { return QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')); }
QString Card(int i) { return QString::number(1000000 + i); }

QStringList Row(int i)
{
    return {Id(i), QStringLiteral("Name %1").arg(i), i % 2 == 0 ? Card(i) : QString(), QStringLiteral("Sales"), QStringLiteral("1234"),
            QStringLiteral("2024-01-01~2030-12-31"), QStringLiteral("M"), QStringLiteral("Clerk"), QStringLiteral("1990-01-02"),
            QString(), QString(), QString(), QString(), QStringLiteral("ID%1").arg(i), QStringLiteral("555-%1").arg(i),
            QStringLiteral("Road %1").arg(i), QStringLiteral("2020-01-01"), QStringLiteral("2040-01-01"), QString(), QStringLiteral("TRUE")};
}

QString Sheet(int rows)
{
    QString layout = QStringLiteral("#sheet Staff\nNo\tName\tCard\tDepart\tPwd\tValid\tSex\tPos\tBirth\tEdu\tPol\tNation\tProv\tID\tPhone\tAddr\tIn\tOut\tMemo\tAttend\n");
    layout.reserve(rows * 120);
    for (int i = 0; i < rows; ++i)
        layout += Row(i).join(QLatin1Char('\t')) + QLatin1Char('\n');
    return layout;
}

// A tenth of the rows update employees already stored, holding the same cards.
void StoreExisting(int rows)
{
    BulkWriter writer;
    for (int i = 0; i < rows; i += 10) {
        const CardForms card = i % 2 == 0 ? CardFormsFromEntry(Card(i)) : CardForms();
        writer.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,vCardNoD,vCardNoH) values(?,?,'Sales',?,?,?)"),
                      {Id(i), QStringLiteral("Old %1").arg(i), card.display, card.decimal, card.hex});
    }
    writer.Commit();
}

void ClearEmployees() { ExecuteSql(QStringLiteral("delete from Employee")); }

void ImportRun(const BenchEngine &bench, const QString &label, const QString &path, const QString &kind, qint64 targetMs)
{
    frmEmployeeImport w;
    w.setImportType(kind);
    QElapsedTimer t;
    t.start();
    w.OpenWorkbook(path);
    const qint64 open = t.elapsed();
    t.restart();
    w.cmdStartImport_Click();
    const qint64 import = t.elapsed();
    bench.Print(QStringLiteral("%1: open %2 ms (target < 5000), import %3 ms (target < %4), rows %5")
                    .arg(label).arg(open).arg(import).arg(targetMs).arg(w.Sheet().rows - 1));
}

void Baselines(const BenchEngine &bench, int rows)
{
    // The bulk writer's bare insert of the same rows.
    ClearEmployees();
    QElapsedTimer t;
    t.start();
    {
        BulkWriter writer;
        for (int i = 0; i < rows; ++i) {
            const QStringList r = Row(i);
            const CardForms card = r[2].isEmpty() ? CardForms() : CardFormsFromEntry(r[2]);
            writer.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart,vDoorPassword,vEmpSex,"
                                         "vEmpPosition,vEmpIdentifyCode,vEmpPhoneNO,vEmpAddress) values(?,?,?,?,?,?,?,?,?,?,?,?)"),
                          {r[0], r[1], card.display, card.decimal, card.hex, r[3], r[4], r[6], r[7], r[13], r[14], r[15]});
        }
        writer.Commit();
    }
    bench.Print(QStringLiteral("baseline bulk insert of %1 rows: %2 ms").arg(rows).arg(t.elapsed()));
    // Row at a time: a lookup and an insert per row through ExecuteSql.
    ClearEmployees();
    const int sampled = qMin(rows, kSampled);
    t.restart();
    for (int i = 0; i < sampled; ++i) {
        const QStringList r = Row(i);
        const CardForms card = r[2].isEmpty() ? CardForms() : CardFormsFromEntry(r[2]);
        ExecuteSql(QStringLiteral("select vEmp_id from Employee where vEmp_id=?"), {r[0]});
        ExecuteSql(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart,vDoorPassword) values(?,?,?,?,?,?,?)"),
                   {r[0], r[1], card.display, card.decimal, card.hex, r[3], r[4]});
    }
    const qint64 ms = t.elapsed();
    bench.Print(QStringLiteral("baseline ExecuteSql per row: %1 rows %2 ms, scaled to %3 rows %4 ms")
                    .arg(sampled).arg(ms).arg(rows).arg(ms * rows / qMax(1, sampled)));
    ClearEmployees();
}

void RunEngine(BenchEngine &bench, int rows)
{
    if (!bench.Open(QStringLiteral("3=111111/30=111111/74=111111")))
        return;
    TestApp &app = bench.App();
    RegisterCardWindows();
    ExecuteSql(QStringLiteral("insert into Depart(vDepart,vUpDepartId) values('Sales','')"));
    const qint64 target = bench.IsServer() ? 60000 : 30000;

    const QString xlsx = app.file("staff.xlsx");
    if (!bench.Fill(
            [&](QString *error) {
                if (MakeXlsx(xlsx, Sheet(rows)))
                    return true;
                *error = QStringLiteral("cannot write the workbook");
                return false;
            },
            [&] { return QStringLiteral("a workbook of %1 rows").arg(rows); }))
        return;
    StoreExisting(rows);
    ImportRun(bench, QStringLiteral(".xlsx %1 employees").arg(rows), xlsx, QStringLiteral("Employee"), target);
    Baselines(bench, rows);

    const int xlsRows = 65535;
    const QString xls = app.file("staff.xls");
    if (MakeXls(xls, Sheet(xlsRows - 1))) {
        StoreExisting(xlsRows - 1);
        ImportRun(bench, QStringLiteral(".xls %1 employees").arg(xlsRows - 1), xls, QStringLiteral("Employee"), target);
        Baselines(bench, xlsRows - 1);
    }

    // Schedules: 10,000 employees, 31 days.
    {
        BulkWriter writer;
        for (int i = 0; i < 10000; ++i)
            writer.Insert(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart) values(?,?,'Sales')"), {Id(i), Id(i)});
        writer.Commit();
    }
    QString plan = QStringLiteral("#sheet Plan\nNo\tEmp\tName\tMonth");
    for (int d = 1; d <= 31; ++d)
        plan += QStringLiteral("\t%1").arg(d);
    plan += QStringLiteral("\tTotal\n");
    for (int i = 0; i < 10000; ++i) {
        plan += QStringLiteral("%1\t%2\tx\t2025-01").arg(i).arg(Id(i));
        for (int d = 1; d <= 31; ++d)
            plan += QStringLiteral("\t%1").arg((i + d) % 3);
        plan += QStringLiteral("\t0\n");
    }
    const QString planBook = app.file("plan.xlsx");
    if (MakeXlsx(planBook, plan))
        ImportRun(bench, QStringLiteral("schedules 10000 x 31"), planBook, QStringLiteral("ShiftScheme"), target);
    bench.Print(QStringLiteral("peak memory %1 MB (target < 500)").arg(PeakKb() / 1024));
}
// ---- hostile workbooks ----

using Put = std::function<void(const QByteArray &)>;
using PartBody = std::function<void(const Put &)>;

// A one-sheet package whose sheet part is written by `sheet` a piece at a time, with the parts of
// `more` (name, body) after it.
bool WriteBook(const QString &path, const PartBody &sheet, const QList<std::pair<const char *, PartBody>> &more = {})
{
    const QByteArray head("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const QByteArray workbook = head + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\""
                                "http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                                "r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray relations = head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                 "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    const auto part = [&](const char *name, const std::function<void(const std::function<void(const QByteArray &)> &)> &body) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1) == ZIP_OK;
        body([&](const QByteArray &bytes) { ok = ok && zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK; });
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    };
    part("xl/workbook.xml", [&](const auto &put) { put(workbook); });
    part("xl/_rels/workbook.xml.rels", [&](const auto &put) { put(relations); });
    part("xl/worksheets/sheet1.xml", [&](const auto &put) {
        put(head + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
        sheet(put);
        put("</sheetData></worksheet>");
    });
    for (const auto &[name, body] : more)
        part(name, body);
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

QByteArray NumberCell(const QByteArray &ref, qint64 value) { return "<c r=\"" + ref + "\"><v>" + QByteArray::number(value) + "</v></c>"; }

QByteArray ColumnName(int col)
{
    QByteArray name;
    for (++col; col > 0; col = (col - 1) / 26)
        name.prepend(char('A' + (col - 1) % 26));
    return name;
}

// `rows` rows of 20 number cells, first to last (or last to first, each right to left); `short3`:
// each of three digits, so that a sheet at the cell limit stays within the text limit.
void Rows(const std::function<void(const QByteArray &)> &put, int rows, bool backwards, bool short3 = false)
{
    for (int i = 0; i < rows; ++i) {
        const int r = backwards ? rows - i : i + 1;
        QByteArray row = "<row r=\"" + QByteArray::number(r) + "\">";
        for (int j = 0; j < 20; ++j) {
            const int c = backwards ? 19 - j : j;
            row += NumberCell(ColumnName(c) + QByteArray::number(r), short3 ? 100 + (r + c) % 900 : qint64(r) * 100 + c);
        }
        put(row + "</row>");
    }
}

// `body`, then `mib` MiB of spaces (`marked`: in runs of 512 KiB each closed by an empty element
// the reader passes over, as a part whose elements are all read takes the most).
void Padded(const Put &put, const PartBody &body, int mib, bool marked = false)
{
    body(put);
    const QByteArray spaces(1 << 20, ' ');
    const QByteArray runs = QByteArray((1 << 19) - 6, ' ') + "<pad/>";
    for (int i = 0; i < mib; ++i)
        put(marked ? runs + runs : spaces);
}

void PartRows(const Put &put) { Rows(put, 1000, false); }

// Shared strings (a thousand texts) and styles (one date style), each padded with `mib` MiB of
// spaces and empty elements between its elements.
QList<std::pair<const char *, PartBody>> ThirdParts(int mib)
{
    const QByteArray head("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    const QByteArray ns("xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"");
    return {{"xl/sharedStrings.xml",
             [=](const Put &put) {
                 put(head + "<sst " + ns + ">");
                 Padded(put, [](const Put &p) { for (int i = 0; i < 1000; ++i) p("<si><t>text " + QByteArray::number(i) + "</t></si>"); }, mib, true);
                 put("</sst>");
             }},
            {"xl/styles.xml", [=](const Put &put) {
                 put(head + "<styleSheet " + ns + "><cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>");
                 Padded(put, [](const Put &) {}, mib, true);
                 put("</cellXfs></styleSheet>");
             }}};
}

qint64 CpuMs(const rusage &u)
{
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// The child's side: reads the workbook's first sheet and prints "<peak kB> <ms> <fault> <rows>
// <cols> <reader kB> <cpu ms>" (the .xls reader's memory and processor time included).
int ReadOne(const QString &path)
{
    QElapsedTimer t;
    t.start();
    SheetReader reader;
    SheetRange range;
    const bool ok = reader.Open(path) && reader.ReadSheet(0, &range);
    const qint64 ms = t.elapsed();
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    printf("%lld %lld %d %d %d %ld %lld\n", PeakKb(), ms, ok ? 0 : int(reader.Why()), range.rows, range.cols, children.ru_maxrss,
           CpuMs(self) + CpuMs(children));
    return 0;
}

QString ReadFigure(const QString &path)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), path});
    p.waitForFinished(-1);
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    if (f.size() < 7)
        return QStringLiteral("no figure (%1)").arg(QString::fromUtf8(p.readAllStandardError()));
    static const char *faults[] = {"read", "missing", "not a workbook", "damaged", "password", "no sheets", "refused: part too large",
                                   "refused: too many cells", "refused: cell too long", "refused: too much text",
                                   "no .xls reader"};
    const int fault = f[2].toInt();
    QString line = QStringLiteral("%1, %2 ms (processor %3 ms), peak %4 MB")
                       .arg(QLatin1String(faults[qBound(0, fault, 10)]), QString::fromLatin1(f[1]), QString::fromLatin1(f[6]))
                       .arg(f[0].toLongLong() / 1024);
    if (fault == 0)
        line += QStringLiteral(", %1 x %2").arg(QString::fromLatin1(f[3]), QString::fromLatin1(f[4]));
    if (f[5].toLongLong() > 0)
        line += QStringLiteral(", .xls reader peak %1 MB").arg(f[5].toLongLong() / 1024);
    return line;
}

void HostileBooks()
{
    QTemporaryDir dir;
    const QString at = dir.path() + QLatin1Char('/');
    const struct Pair {
        QString shape;
        std::function<bool(const QString &)> hostile, wellFormed;
        QString baseline;
    } pairs[] = {
        {QStringLiteral("cells A1 and T1000000"),
         [](const QString &p) { return WriteBook(p, [](const auto &put) { put("<row r=\"1\">" + NumberCell("A1", 1) + "</row><row r=\"1000000\">" + NumberCell("T1000000", 2) + "</row>"); }); },
         [](const QString &p) { return WriteBook(p, [](const auto &put) { put("<row r=\"1\">" + NumberCell("A1", 1) + NumberCell("B1", 2) + "</row>"); }); },
         QStringLiteral("cells A1 and B1")},
        {QStringLiteral("20,000 rows x 20 last to first, cells right to left"),
         [](const QString &p) { return WriteBook(p, [](const auto &put) { Rows(put, 20000, true); }); },
         [](const QString &p) { return WriteBook(p, [](const auto &put) { Rows(put, 20000, false); }); },
         QStringLiteral("the same rows first to last")},
        {QStringLiteral("one cell of 100 MB"),
         [](const QString &p) {
             return WriteBook(p, [](const auto &put) {
                 put("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>");
                 for (int i = 0; i < 100; ++i)
                     put(QByteArray(1 << 20, 'x'));
                 put("</t></is></c></row>");
             });
         },
         [](const QString &p) { return WriteBook(p, [](const auto &put) { Rows(put, 3200000 / 20, false); }); },
         QStringLiteral("100 MB of number cells (160,000 rows x 20)")},
        {QStringLiteral("parts of 1 GiB in all (sheet, shared strings and styles of 341 MiB each, padded with spaces and empty elements)"),
         [](const QString &p) { return WriteBook(p, [](const Put &put) { Padded(put, PartRows, 341); }, ThirdParts(341)); },
         [](const QString &p) { return WriteBook(p, [](const Put &put) { PartRows(put); }, ThirdParts(0)); },
         QStringLiteral("the same parts unpadded")},
        {QStringLiteral("a sheet part of 1 GiB (1,000 rows padded with spaces)"),
         [](const QString &p) {
             return WriteBook(p, [](const auto &put) {
                 Rows(put, 1000, false);
                 const QByteArray spaces(1 << 20, ' ');
                 for (int i = 0; i < 1023; ++i)
                     put(spaces);
             });
         },
         [](const QString &p) { return WriteBook(p, [](const auto &put) { Rows(put, 1000, false); }); },
         QStringLiteral("the same rows unpadded")},
#ifdef VELMORA_XLS_SCRIPT
        {QStringLiteral(".xls cells A1 and IV65536"), [](const QString &p) { return MakeXls(p, QStringLiteral("#sheet S\na\n#at 65534 255\nz\n")); },
         [](const QString &p) { return MakeXls(p, QStringLiteral("#sheet S\na\tz\n")); }, QStringLiteral(".xls cells A1 and B1")},
#endif
    };
    for (const Pair &pair : pairs) {
        const QString ext = pair.shape.startsWith(QLatin1String(".xls")) ? QStringLiteral(".xls") : QStringLiteral(".xlsx");
        const QString hostile = at + QStringLiteral("hostile") + ext, good = at + QStringLiteral("good") + ext;
        if (!pair.hostile(hostile) || !pair.wellFormed(good)) {
            printf("%s: cannot write the workbooks\n", qPrintable(pair.shape));
            continue;
        }
        printf("hostile %s (%lld KB): %s; baseline %s (%lld KB): %s\n", qPrintable(pair.shape), QFileInfo(hostile).size() / 1024,
               qPrintable(ReadFigure(hostile)), qPrintable(pair.baseline), QFileInfo(good).size() / 1024, qPrintable(ReadFigure(good)));
        fflush(stdout);
        QFile::remove(hostile);
        QFile::remove(good);
    }
}
// Opens `path` in the import window while a zero-interval timer notes the longest time between
// two turns of the event loop (from the open's start to its return).
void WindowPause(const QString &label, const QString &path)
{
    frmEmployeeImport w;
    w.setImportType(QStringLiteral("Employee"));
    QElapsedTimer read, beat;
    qint64 longest = 0;
    int turns = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        longest = qMax(longest, beat.nsecsElapsed());
        beat.restart();
        ++turns;
    });
    turn.start();
    read.start();
    beat.start();
    w.OpenWorkbook(path);
    longest = qMax(longest, beat.nsecsElapsed());
    const qint64 all = read.elapsed();
    turn.stop();
    printf("%s, %d x %d: window's longest pause %.1f ms (target under 100 ms: %s, %d turns), beside the whole read %lld ms\n",
           qPrintable(label), w.Sheet().rows, w.Sheet().cols, longest / 1e6, longest < 100'000'000 ? "met" : "missed", turns, all);
    fflush(stdout);
}

void WindowPauses(TestApp &app, int rows)
{
    const QString xlsx = app.file("pause.xlsx");
    if (!MakeXlsx(xlsx, Sheet(rows))) {
        printf("cannot write the workbook of %d rows\n", rows);
        return;
    }
    WindowPause(QStringLiteral(".xlsx %1 rows").arg(rows), xlsx);
    QFile::remove(xlsx);
    const QString dense = app.file("dense.xlsx");
    if (WriteBook(dense, [](const Put &put) { Rows(put, int(SheetReader::kMostCells / 20), false, true); }))
        WindowPause(QStringLiteral(".xlsx number cells at the cell limit"), dense);
    QFile::remove(dense);
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && qstrcmp(argv[1], "--read") == 0) {
        QCoreApplication a(argc, argv);
        return ReadOne(QString::fromLocal8Bit(argv[2]));
    }
    if (argc > 1 && qstrcmp(argv[1], "--pause") == 0) {
        QApplication a(argc, argv);
        TestApp app;
        if (!app.ok())
            return 1;
        RegisterCardWindows();
        WindowPauses(app, BenchArg(argc, argv, 2, 200000));
        return 0;
    }
    if (argc > 1 && qstrcmp(argv[1], "--hostile") == 0) {
        QCoreApplication a(argc, argv);
        HostileBooks();
        return 0;
    }
    QApplication a(argc, argv);
    const int rows = BenchArg(argc, argv, 1, 100000);
    const int code = RunOnEachEngine([&](BenchEngine &bench) { RunEngine(bench, rows); });
    {
        TestApp app;
        if (app.ok())
            WindowPauses(app, 200000);
    }
    HostileBooks();
    return code;
}
