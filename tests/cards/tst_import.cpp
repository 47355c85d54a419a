// The workbook import by control name, on both engines and from real .xls and .xlsx files: the
// sheet reader's cell texts, bad and damaged workbooks (which change nothing), the frame (log
// lines byte for byte, Stop, a log that cannot be written), and the employee, shift-schedule and
// temporary-card kinds.
#include "LocalZoneForTest.h"
#include "CardsFixture.h"
#include "ImportBooks.h"

#include "cards/CardWindows.h"
#include "cards/frmCardTempManage.h"
#include "cards/frmEmployeeImport.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "core/WorkstationClock.h"
#include "personnel/frmEmployee.h"
#include "platform/SheetReader.h"
#include "rights/RightCommands.h"
#include "shell/CoolGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTimer>
#include <QtEndian>
#include <QToolBar>
#include <zip.h>

namespace {
QString Imp(const char *key) { return Lang("frmEmployeeImport", key); }

const QDateTime kNow(QDate(2025, 3, 4), QTime(8, 0, 0));

QString LogText(const TestApp &app)
{
    QFile f(app.path() + "FormDataIn/2025-03-04.txt");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A whole run's end line in the log: the kind's success (or that some rows were refused) and the counts.
QString EndLine(const char *success, int stored, int refused)
{
    return (refused ? Imp("SomeRefused") : Imp(success)) + " " + Imp("RowCounts").arg(stored).arg(refused);
}

// The box at the end of a run: the end line and where the log is (said as where the refused rows
// are only when some were refused).
QString EndBox(const TestApp &app, const char *success, int stored, int refused)
{
    return EndLine(success, stored, refused) + "\n" + Imp(refused ? "LogAt" : "LogAtAll").arg(QDir::toNativeSeparators(app.path() + "FormDataIn/2025-03-04.txt"));
}

// The heading row and rows of an employee sheet: 20 columns, "|" between cells.
QString EmployeeSheet(const QStringList &rows)
{
    QStringList lines{"#sheet Staff",
                      "No\tName\tCard\tDepartment\tPassword\tValid\tSex\tPosition\tBirth\tEducation\tPolitics\tNation\tProvince\t"
                      "ID\tPhone\tAddress\tIn\tOut\tMemo\tAttend"};
    for (const QString &r : rows) {
        QStringList cells = r.split('|');
        while (cells.size() < 20)
            cells << QString();
        lines << cells.join('\t');
    }
    return lines.join('\n') + '\n';
}

// The heading row and rows of a temporary-card sheet: 16 columns.
QString TempCardSheet(const QStringList &rows)
{
    return "#sheet V\nTick\tId\tVisitor\tName\tCard\tDepart\tVisited\tBegin\tEnd\tCompany\tSex\tBirth\tIdent\tAddress\tCause\tMemo\n"
           + rows.join('\n') + '\n';
}

// A list window's Import run on the workbook at `path`, and the list's column `col` when it is
// back (one entry naming the fault when the import window did not open once).
QStringList ListedAfterImport(TestApp &app, ListWindow &list, const QString &path, int col)
{
    app.ui().modalHandlers.push_back([path](QDialog *d) {
        auto *w = qobject_cast<frmEmployeeImport *>(d);
        w->OpenWorkbook(path);
        w->cmdStartImport_Click();
        return 0;
    });
    if (!list.RunCommand("cmdFrom") || app.ui().modalNames.size() != 1)
        return {"the import window did not open once"};
    QStringList listed;
    for (int r = 1; r < list.Grid()->Rows(); ++r)
        listed << list.Grid()->TextMatrix(r, col);
    return listed;
}

// A package of the newer format holding only the given parts (no writer makes a workbook without
// worksheets).
bool WritePackage(const QString &path, const QList<QPair<const char *, QByteArray>> &parts)
{
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto &part : parts) {
        ok = ok && zipOpenNewFileInZip(zip, part.first, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK
             && zipWriteInFileInZip(zip, part.second.constData(), unsigned(part.second.size())) == ZIP_OK
             && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The older format's smallest workbook without sheets (no writer makes one): a compound file
// whose one stream, "Workbook" (4,096 bytes, the least kept outside the small-stream area),
// holds the opening record of the workbook's globals and the closing one, and no sheet.
bool WriteSheetlessXls(const QString &path)
{
    constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kTable = 0xFFFFFFFD;
    QByteArray file(512 * 11, '\0'); // header, allocation table, directory, eight stream sectors
    const auto put16 = [&file](int at, quint16 v) { qToLittleEndian(v, file.data() + at); };
    const auto put32 = [&file](int at, quint32 v) { qToLittleEndian(v, file.data() + at); };
    memcpy(file.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put16(24, 0x3E);
    put16(26, 3);      // 512-byte sectors
    put16(28, 0xFFFE); // little-endian
    put16(30, 9);
    put16(32, 6);
    put32(44, 1);      // one allocation-table sector (sector 0)
    put32(48, 1);      // the directory in sector 1
    put32(56, 4096);
    put32(60, kEnd);
    put32(68, kEnd);
    put32(76, 0);
    for (int i = 1; i < 109; ++i)
        put32(76 + 4 * i, kFree);
    const quint32 chain[] = {kTable, kEnd, 3, 4, 5, 6, 7, 8, 9, kEnd}; // the stream: sectors 2 to 9
    for (int i = 0; i < 128; ++i)
        put32(512 + 4 * i, i < 10 ? chain[i] : kFree);
    const auto entry = [&](int at, const QString &name, char type, quint32 child, quint32 start, quint32 size) {
        for (int i = 0; i < name.size(); ++i)
            put16(at + 2 * i, name.at(i).unicode());
        put16(at + 64, name.isEmpty() ? 0 : quint16(2 * name.size() + 2));
        file[at + 66] = type;
        file[at + 67] = name.isEmpty() ? 0 : 1;
        put32(at + 68, kFree);
        put32(at + 72, kFree);
        put32(at + 76, child);
        put32(at + 116, start);
        put32(at + 120, size);
    };
    entry(1024, "Root Entry", 5, 1, kEnd, 0);
    entry(1024 + 128, "Workbook", 2, kFree, 2, 4096);
    entry(1024 + 256, QString(), 0, kFree, 0, 0);
    entry(1024 + 384, QString(), 0, kFree, 0, 0);
    const int stream = 1536;
    const quint16 opening[] = {0x0809, 16, 0x0600, 0x0005, 0x0DBB, 0x07CC}; // BIFF8 workbook globals
    for (int i = 0; i < 6; ++i)
        put16(stream + 2 * i, opening[i]);
    put32(stream + 16, 6);
    put16(stream + 20, 0x000A); // the closing record
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(file) == file.size();
}

const QByteArray kXmlHead("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");

// A sheet part around the rows given (elements prefixed "x:"); `full` puts a document type in
// front, which the quick scan leaves to the full reader.
QByteArray SheetPart(const QByteArray &sheetData, bool full)
{
    return kXmlHead + (full ? "<!DOCTYPE worksheet>" : "") + "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<x:dimension ref=\"A1:E3\"/><x:sheetData>" + sheetData + "</x:sheetData></x:worksheet>";
}

// A workbook of the newer format, part by part, of one sheet: a shared string "shared one" and
// the styles 0 (general), 1 (a date) and 2 (a time); `stringsPad` and `stylesPad` stand between
// the elements of those parts.
bool WriteOneSheetBook(const QString &path, const QByteArray &sheet, const QByteArray &stringsPad = {}, const QByteArray &stylesPad = {})
{
    const QByteArray main("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QByteArray workbook = kXmlHead + "<workbook xmlns=\"" + main + "\" xmlns:r=\""
                                "http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" "
                                "r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray relations = kXmlHead + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                 "<Relationship Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const QByteArray strings = kXmlHead + "<sst xmlns=\"" + main + "\">" + stringsPad + "<si><t>shared one</t></si></sst>";
    const QByteArray styles = kXmlHead + "<styleSheet xmlns=\"" + main + "\"><cellXfs count=\"3\">" + stylesPad
                              + "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/>" + stylesPad + "<xf numFmtId=\"20\"/></cellXfs></styleSheet>";
    return WritePackage(path, {{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", relations}, {"xl/sharedStrings.xml", strings},
                               {"xl/styles.xml", styles}, {"xl/worksheets/sheet1.xml", sheet}});
}

// The reason a refused workbook is given, with the limit it names.
QString BookReason(const QString &key, qint64 mostPart = SheetReader::MostPartBytes)
{
    const QHash<QString, qint64> limits{{"BookTooLarge", mostPart / (1 << 20)},
                                        {"BookTooManyCells", SheetReader::kMostCells},
                                        {"BookCellTooLong", SheetReader::kMostCellText},
                                        {"BookTooMuchText", SheetReader::kMostText}};
    return limits.contains(key) ? Imp(qPrintable(key)).arg(limits.value(key)) : Imp(qPrintable(key));
}

int Count(const char *table) { return CountRows(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))); }
} // namespace

class TestImport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        gUserDeparts.clear();
        gDepartFilter = SqlFilter();
        gCardProtocol = QStringLiteral("0");
        gCardShowType = 1;
        SetWorkstationClock(kNow);
        RegisterCardWindows();
    }
    void cleanup() { SetWorkstationClock(QDateTime()); }
    void cellTexts_data();
    void cellTexts();
    void sheetMarkup_data();
    void sheetMarkup();
    void damagedSheetParts();
    void badBooks_data();
    void badBooks();
    void hostileBooks_data();
    void hostileBooks();
    void answersWhileReading();
    void employeeListShowsTheImported_data() { TestApp::AddEngineRows(); }
    void employeeListShowsTheImported();
    void tempCardListShowsTheImported_data() { TestApp::AddEngineRows(); }
    void tempCardListShowsTheImported();
    void blankPaddedParts_data();
    void blankPaddedParts();
    void damagedCopies();
    void frame();
    void employees_data();
    void employees();
    void failingRow_data();
    void failingRow();
    void schedules_data() { TestApp::AddEngineRows(); }
    void schedules();
    void tempCards_data() { TestApp::AddEngineRows(); }
    void tempCards();
    void tempCardTimeTheClockSkips();
    void cardHoldersAndValidity_data() { TestApp::AddEngineRows(); }
    void cardHoldersAndValidity();
    void cardRights_data() { TestApp::AddEngineRows(); }
    void cardRights();
    void unstorableCharacters_data();
    void unstorableCharacters();
    void validityCells_data();
    void validityCells();
};

void TestImport::cellTexts_data()
{
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("boolText");
    QTest::newRow("xls") << ".xls" << "1";
    QTest::newRow("xlsx") << ".xlsx" << "TRUE";
}

// Sheet order, the used range from B2, numbers, dates, booleans, texts, a one-cell sheet, and a
// path with a Chinese name.
void TestImport::cellTexts()
{
    QFETCH(QString, ext);
    TestApp app;
    QVERIFY(app.ok());
    const QString path = app.file(QString::fromUtf8("工号名单") + ext);
    QVERIFY(MakeBook(path, "#sheet Zweite\n#at 1 1\nA\t=n:12\t=d:2024-05-07\t=n:1.5\t=b:1\n\tx\t\t\t\n"
                           "#sheet Erste\nz\n#sheet 名单\n#at 3 2\n=n:-7\n"));
    SheetReader reader;
    QVERIFY(reader.Open(path));
    QCOMPARE(reader.SheetNames(), QStringList({"Zweite", "Erste", QString::fromUtf8("名单")}));
    SheetRange sheet;
    QVERIFY(reader.ReadSheet(0, &sheet));
    QCOMPARE(sheet.rows, 2);
    QCOMPARE(sheet.cols, 5);
    QFETCH(QString, boolText);
    QCOMPARE(QStringList({sheet.At(0, 0), sheet.At(0, 1), sheet.At(0, 2), sheet.At(0, 3), sheet.At(0, 4)}),
             QStringList({"A", "12", "2024-05-07", "1.5", boolText}));
    QCOMPARE(sheet.At(1, 1), QStringLiteral("x"));
    QCOMPARE(sheet.At(1, 0), QString());
    QVERIFY(reader.ReadSheet(2, &sheet));
    QCOMPARE(sheet.rows, 1);
    QCOMPARE(sheet.cols, 1);
    QCOMPARE(sheet.At(0, 0), QStringLiteral("-7"));
    if (ext == ".xlsx") {
        // Inline strings, a formula's last value, a date-time.
        const QString inlined = app.file("inline.xlsx");
        QVERIFY(MakeXlsx(inlined, "#sheet S\nplain\t=f:=1+1|2\t=n:1e6\n", true));
        QVERIFY(reader.Open(inlined));
        QVERIFY(reader.ReadSheet(0, &sheet));
        QCOMPARE(QStringList({sheet.At(0, 0), sheet.At(0, 1), sheet.At(0, 2)}), QStringList({"plain", "2", "1000000"}));
        // A line break the writer put as "_x000D_", in a shared and in an inline string, reads as
        // the workbook holds it (as the same cell of an .xls does).
        for (const bool inlineStrings : {false, true}) {
            QVERIFY(MakeXlsx(inlined, "#sheet S\nAnn\rLee\n", inlineStrings));
            QVERIFY(reader.Open(inlined));
            QVERIFY(reader.ReadSheet(0, &sheet));
            QCOMPARE(sheet.At(0, 0), QStringLiteral("Ann\rLee"));
        }
    }
    // The window lists the sheets and shows the first; choosing another shows that one.
    frmEmployeeImport w;
    w.OpenWorkbook(path);
    QCOMPARE(w.txtConsumeFilePath->text(), path);
    QCOMPARE(w.cmbWorkSheet->count(), 3);
    QCOMPARE(w.CoolGrid_->TextMatrix(0, 0), QStringLiteral("A"));
    QCOMPARE(w.CoolGrid_->Cols(), 5);
    w.cmbWorkSheet->setCurrentIndex(1);
    w.FillCoolGrid();
    QCOMPARE(w.CoolGrid_->TextMatrix(0, 0), QStringLiteral("z"));
    QCOMPARE(w.Sheet().rows, 1);
    QVERIFY(app.ui().shown.empty());
}

void TestImport::sheetMarkup_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QByteArray>("strings"); // shared strings before "shared one"
    QTest::newRow("prefixes, entities, rich and phonetic text")
        << QByteArray("<x:row r=\"2\"><x:c r=\"B2\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"C2\" t=\"inlineStr\"><x:is><x:r><x:t>a&amp;b"
                      "</x:t></x:r><x:r><x:t xml:space=\"preserve\"> &#x4E2D;&#20013;</x:t></x:r><x:rPh sb=\"0\" eb=\"1\"><x:t>skip</x:t>"
                      "</x:rPh></x:is></x:c></x:row>")
        << QStringList{QString::fromUtf8("shared one|a&b 中中")} << QByteArray();
    QTest::newRow("comments, quotes, spaces, styles, formulas")
        << QByteArray("<x:row r='1'><!-- a note --><x:c r = 'A1' s='1' ><x:v>45000</x:v></x:c><x:c r=\"B1\" t=\"b\"><x:v>1</x:v></x:c>"
                      "<x:c r=\"C1\" t=\"str\"><x:f>A1&amp;\"&gt;\"</x:f><x:v>x&lt;y</x:v></x:c><x:c r=\"D1\" s=\"2\"><x:v>0.75</x:v>"
                      "</x:c></x:row>")
        << QStringList{"2023-03-15|TRUE|x<y|18:00:00"} << QByteArray();
    QTest::newRow("cells without references, empty cells")
        << QByteArray("<x:row><x:c><x:v>1.5</x:v></x:c><x:c t=\"e\"><x:v>#N/A</x:v></x:c></x:row><x:row r=\"3\"><x:c/><x:c r=\"D3\">"
                      "<x:v>7</x:v></x:c><x:c r=\"E3\" t=\"s\"/></x:row>")
        << QStringList{"1.5|#N/A||", "|||7"} << QByteArray();
    QTest::newRow("line ends") << QByteArray("<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>a\r\nb\rc</x:t></x:is></x:c></x:row>")
                               << QStringList{"a\nb\nc"} << QByteArray();
    // A character XML cannot hold is written "_xHHHH_" (either case), an underscore that would
    // start such a text "_x005F_"; a text that is not such a mark stays as it is.
    QTest::newRow("escaped characters")
        << QByteArray("<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" t=\"s\"><x:v>1</x:v></x:c>"
                      "<x:c r=\"C1\" t=\"inlineStr\"><x:is><x:t>Ann_x000d_\nLee</x:t></x:is></x:c><x:c r=\"D1\" t=\"inlineStr\"><x:is>"
                      "<x:r><x:t>_x005F_x000D_</x:t></x:r><x:r><x:t>_x41_ _x004G_ _X0041_ _x0041</x:t></x:r></x:is></x:c></x:row>")
        << QStringList{"Ann\r\nLee|a\tb_x000D__|Ann\r\nLee|_x000D__x41_ _x004G_ _X0041_ _x0041"}
        << QByteArray("<si><t>Ann_x000D_\nLee</t></si><si><r><t>a_x0009_b</t></r><r><t>_x005F_x000D__x005f_</t></r></si>");
    // Half of a surrogate pair escaped alone reads as the replacement character and keeps the
    // letter after it; a whole pair is its character. A formula's text value is escaped alike.
    QTest::newRow("lone surrogates, a formula's escaped text")
        << QByteArray("<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>_xDE00_Ann</x:t></x:is></x:c><x:c r=\"B1\" t=\"s\">"
                      "<x:v>0</x:v></x:c><x:c r=\"C1\" t=\"str\"><x:f>A1</x:f><x:v>a_x0009_b_x005F_x0000_</x:v></x:c>"
                      "<x:c r=\"D1\" t=\"inlineStr\"><x:is><x:t>_xD83D__xDE00_!_xD800_</x:t></x:is></x:c></x:row>")
        << QStringList{QStringLiteral("%1Ann|%1Lee|a\tb_x0000_|%2!%1").arg(QString(QChar::ReplacementCharacter), QString::fromUtf8("\xF0\x9F\x98\x80"))}
        << QByteArray("<si><t>_xD800_Lee</t></si>");
    // The halves of a pair escaped in two runs of rich text are joined into their character; a
    // phonetic run between two halves joins nothing.
    QTest::newRow("a pair escaped across runs")
        << QByteArray("<x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:r><x:t>Ann_xD83D_</x:t></x:r><x:r><x:t>_xDE00_</x:t></x:r>"
                      "</x:is></x:c><x:c r=\"B1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"C1\" t=\"inlineStr\"><x:is><x:r><x:t>_xD83D_</x:t>"
                      "</x:r><x:rPh><x:t>_xDE00_</x:t></x:rPh><x:r><x:t>x</x:t></x:r></x:is></x:c></x:row>")
        << QStringList{QStringLiteral("Ann%2|Lee%2|%1x").arg(QString(QChar::ReplacementCharacter), QString::fromUtf8("\xF0\x9F\x98\x80"))}
        << QByteArray("<si><r><t>Lee_xD83D_</t></r><r><t>_xDE00_</t></r></si>");
}

// The cells of a sheet part written by hand, read by the quick scan and (with a document type
// in front, which the scan leaves to it) by the full reader: both read them alike.
void TestImport::sheetMarkup()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(QStringList, rows);
    QFETCH(QByteArray, strings);
    TestApp app;
    QVERIFY(app.ok());
    for (const bool full : {false, true}) {
        const QString path = app.file(full ? "full.xlsx" : "quick.xlsx");
        QVERIFY(WriteOneSheetBook(path, SheetPart(sheetData, full), strings));
        SheetReader reader;
        SheetRange range;
        QVERIFY(reader.Open(path));
        QVERIFY2(reader.ReadSheet(0, &range), qPrintable(QString::number(int(reader.Why()))));
        QStringList read;
        for (int r = 0; r < range.rows; ++r) {
            QStringList cells;
            for (int c = 0; c < range.cols; ++c)
                cells << range.At(r, c);
            read << cells.join('|');
        }
        QCOMPARE(read, rows);
    }
}

// Sheet parts cut short or with bytes changed (fixed seed), inside a sound package: each reads as
// a grid or as a damaged (or too large) workbook, never a crash or a hang.
void TestImport::damagedSheetParts()
{
    TestApp app;
    QVERIFY(app.ok());
    const QByteArray sound = SheetPart(
        "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>a&amp;b&#20013;</x:t>"
        "<x:rPh><x:t>p</x:t></x:rPh></x:is></x:c><!-- n --><x:c r='C1' s='1'><x:v>45000</x:v></x:c></x:row><x:row r=\"2\"><x:c r=\"A2\" "
        "t=\"b\"><x:v>1</x:v></x:c><x:c r=\"E2\" t=\"str\"><x:f>A1</x:f><x:v>x&lt;y</x:v></x:c></x:row>", false);
    QRandomGenerator random(29);
    const QByteArray markup("<>/\"'&=:;#!?-x0 \r\n");
    const QString path = app.file("damaged.xlsx");
    for (int i = 0; i < 400; ++i) {
        QByteArray sheet = sound;
        if (i % 4 == 0) {
            sheet.truncate(int(random.bounded(sheet.size())));
        } else {
            for (int n = 1 + int(random.bounded(3)); n > 0; --n) {
                const int at = int(random.bounded(kXmlHead.size(), sheet.size()));
                sheet[at] = i % 2 ? markup.at(int(random.bounded(markup.size()))) : char(random.bounded(256));
            }
        }
        QVERIFY(WriteOneSheetBook(path, sheet));
        SheetReader reader;
        SheetRange range;
        QVERIFY(reader.Open(path));
        if (reader.ReadSheet(0, &range))
            QCOMPARE(range.cells.size(), range.rows * range.cols);
        else
            QVERIFY2(reader.Why() == SheetReader::Fault::Damaged || reader.Why() == SheetReader::Fault::TooLarge, qPrintable(QString::number(i)));
    }
}

void TestImport::badBooks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    for (const char *ext : {"xls", "xlsx"}) {
        const auto row = [ext](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(ext), QLatin1String(name))));
        };
        row("not a workbook") << QString("%1 text").arg(ext) << "BookNotWorkbook";
        row("empty file") << QString("%1 empty").arg(ext) << "BookNotWorkbook";
        row("truncated") << QString("%1 truncated").arg(ext) << "BookDamaged";
        row("gone since chosen") << QString("%1 gone").arg(ext) << "BookMissing";
    }
    QTest::newRow("xlsx too large") << "xlsx far" << "BookTooManyCells";
    QTest::newRow("protected") << "xls protected" << "BookPassword";
    QTest::newRow("xlsx without sheets") << "xlsx sheetless" << "BookNoSheets";
    QTest::newRow("xls without sheets") << "xls sheetless" << "BookNoSheets";
}

// A bad workbook gets one message with its reason; path, sheets, grid and database stay.
void TestImport::badBooks()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestApp app;
    QVERIFY(app.ok());
    const QString ext = "." + kind.section(' ', 0, 0), what = kind.section(' ', 1);
    const QString good = app.file("good" + ext);
    QVERIFY(MakeBook(good, "#sheet Good\nhead\tline\nv1\tv2\n#sheet Other\nq\n"));
    frmEmployeeImport w;
    w.setImportType("Employee");
    w.OpenWorkbook(good);
    const QString bad = app.file("bad" + ext);
    QFile f(bad);
    if (what == "text" || what == "empty") {
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(what == "text" ? "No,Name\n1,Ann\n" : "");
        f.close();
        w.OpenWorkbook(bad);
    } else if (what == "truncated") {
        QVERIFY(QFile::copy(good, bad));
        QVERIFY(f.resize(QFileInfo(good).size() / 2));
        w.OpenWorkbook(bad);
    } else if (what == "far") {
        QVERIFY(MakeXlsx(bad, "#sheet Far\nfirst\n#at 1048000 16000\nlast\n"));
        w.OpenWorkbook(bad);
    } else if (what == "protected") {
        // A protected workbook of the newer format comes in the older container, encrypted.
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        bytes += QByteArray(504, '\0') + QByteArray("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32) + QByteArray(2048, '\0');
        f.write(bytes);
        f.close();
        w.OpenWorkbook(bad);
    } else if (what == "sheetless" && ext == ".xls") {
        QVERIFY(WriteSheetlessXls(bad));
        w.OpenWorkbook(bad);
    } else if (what == "sheetless") {
        const QByteArray workbook("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook xmlns=\""
                                  "http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></workbook>");
        const QByteArray relations("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\""
                                   "http://schemas.openxmlformats.org/package/2006/relationships\"/>");
        QVERIFY(WritePackage(bad, {{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", relations}}));
        w.OpenWorkbook(bad);
    } else { // gone: opened, then removed before another sheet is chosen
        QVERIFY(QFile::rename(good, bad));
        w.cmbWorkSheet->setCurrentIndex(1);
        w.FillCoolGrid();
    }
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), Imp("BadBook") + "\n" + BookReason(reason));
    QCOMPARE(w.txtConsumeFilePath->text(), good);
    QCOMPARE(w.cmbWorkSheet->count(), 2);
    QCOMPARE(w.CoolGrid_->TextMatrix(0, 0), QStringLiteral("head"));
    QCOMPARE(w.CoolGrid_->TextMatrix(1, 1), QStringLiteral("v2"));
    QCOMPARE(LogText(app), QString());
}

void TestImport::hostileBooks_data()
{
    // A sheet part (or an .xls layout), its size limit, and what the window makes of it: the
    // refusal, or the grid's rows, columns and the text of its first and last cell.
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<qint64>("mostPart");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("grid");
    const qint64 mib = 1 << 20;
    const auto cell = [](const char *ref, const QByteArray &text) {
        return "<x:c r=\"" + QByteArray(ref) + "\" t=\"inlineStr\"><x:is><x:t>" + text + "</x:t></x:is></x:c>";
    };
    QTest::newRow("two cells spanning a million rows")
        << ".xlsx" << QByteArray("<x:row r=\"1\">" + cell("A1", "a") + "</x:row><x:row r=\"1000000\">" + cell("T1000000", "t") + "</x:row>")
        << mib * 1024 << "BookTooManyCells" << QStringList();
    QTest::newRow("xls: two cells spanning the whole sheet") << ".xls" << QByteArray("#sheet S\na\n#at 65534 255\nz\n") << mib * 1024
                                                             << "BookTooManyCells" << QStringList();
    // Rows last to first, each row's cells right to left: read once, in the time of its cells.
    QByteArray descending;
    for (int r = 20000; r >= 1; --r)
        descending += "<x:row r=\"" + QByteArray::number(r) + "\"><x:c r=\"T" + QByteArray::number(r) + "\"><x:v>" + QByteArray::number(r)
                      + "</x:v></x:c><x:c r=\"A" + QByteArray::number(r) + "\"><x:v>" + QByteArray::number(-r) + "</x:v></x:c></x:row>";
    QTest::newRow("20,000 rows in descending order, cells right to left") << ".xlsx" << descending << mib * 1024 << QString()
                                                                           << QStringList{"20000", "20", "-1", "20000"};
    QTest::newRow("a cell at the format's limit") << ".xlsx" << QByteArray("<x:row r=\"2\">" + cell("B2", QByteArray(32767, 'w')) + "</x:row>")
                                                  << mib * 1024 << QString() << QStringList{"1", "1", QString(32767, 'w'), QString(32767, 'w')};
    QTest::newRow("a cell beyond the format's limit") << ".xlsx" << QByteArray("<x:row r=\"2\">" + cell("B2", QByteArray(32768, 'w')) + "</x:row>")
                                                      << mib * 1024 << "BookCellTooLong" << QStringList();
    QTest::newRow("a value of three megabytes") << ".xlsx" << QByteArray("<x:row r=\"1\"><x:c r=\"A1\"><x:v>" + QByteArray(3 * mib, '7')
                                                                          + "</x:v></x:c></x:row>")
                                                << mib * 1024 << "BookCellTooLong" << QStringList();
    // A part as large as a part may be is read, whatever the other parts take; one byte more is not.
    const QByteArray rows = "<x:row r=\"1\">" + cell("A1", "a") + cell("B1", "b") + "</x:row>";
    const qint64 bare = SheetPart(rows, false).size();
    QTest::newRow("a sheet part of the most bytes") << ".xlsx" << rows + QByteArray(mib - bare, ' ') << mib << QString()
                                                    << QStringList{"1", "2", "a", "b"};
    QTest::newRow("a sheet part of a byte more") << ".xlsx" << rows + QByteArray(mib - bare + 1, ' ') << mib << "BookTooLarge"
                                                 << QStringList();
}

// Workbooks made to take the workstation: each is read in bounded memory and in the time of its
// cells, or refused with the one limit it passes; a refused one changes nothing.
void TestImport::hostileBooks()
{
    QFETCH(QString, ext);
    QFETCH(QByteArray, sheet);
    QFETCH(qint64, mostPart);
    QFETCH(QString, refusal);
    QFETCH(QStringList, grid);
    TestApp app;
    QVERIFY(app.ok());
    const QString path = app.file("hostile" + ext);
    QVERIFY(ext == ".xls" ? MakeXls(path, QString::fromUtf8(sheet)) : WriteOneSheetBook(path, SheetPart(sheet, false)));
    const qint64 before = SheetReader::MostPartBytes;
    SheetReader::MostPartBytes = mostPart;
    frmEmployeeImport w;
    w.setImportType("Employee");
    w.OpenWorkbook(path);
    SheetReader::MostPartBytes = before;
    if (!refusal.isEmpty()) {
        QCOMPARE(app.ui().shown.size(), size_t(1));
        QCOMPARE(app.ui().lastText(), Imp("BadBook") + "\n" + BookReason(refusal, mostPart));
        QVERIFY(w.txtConsumeFilePath->text().isEmpty());
        QCOMPARE(w.Sheet().rows, 0);
        return;
    }
    QVERIFY2(app.ui().shown.empty(), qPrintable(app.ui().lastText()));
    const SheetRange &range = w.Sheet();
    QCOMPARE(QStringList({QString::number(range.rows), QString::number(range.cols), range.At(0, 0), range.At(range.rows - 1, range.cols - 1)}),
             grid);
}

// While an .xls is read by the child program, the window answers (its events run) but starts
// nothing else.
void TestImport::answersWhileReading()
{
    TestApp app;
    QVERIFY(app.ok());
    const QString path = app.file("staff.xls");
    QVERIFY(MakeXls(path, EmployeeSheet({"E1|Ann||Sales|1|2024-01-01"})));
    frmEmployeeImport w;
    w.setImportType("Employee");
    bool answered = false, readingThen = false;
    QTimer::singleShot(0, &w, [&] {
        answered = true;
        readingThen = w.reading();
        w.cmdStartImport_Click();
        w.OpenWorkbook(path);
    });
    w.OpenWorkbook(path);
    QVERIFY(answered);
    QVERIFY(readingThen);
    QVERIFY(!w.reading());
    QVERIFY(app.ui().shown.empty());
    QCOMPARE(w.Sheet().rows, 2);
    QCOMPARE(LogText(app), QString());
}

// The employee list that opened the import lists the imported employees when it is back.
void TestImport::employeeListShowsTheImported()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "3=111111");
    AddDepart("Sales");
    AddCardHolder("K1", "Kept", "00200000", "Sales");
    const QString path = app.file("staff.xlsx");
    QVERIFY(MakeXlsx(path, EmployeeSheet({"E1|Ann||Sales|1|2024-01-01", "E2|Bob||Sales|1|2024-01-01"})));
    frmEmployee list;
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    list.cmdFind_Click();
    QCOMPARE(ListedAfterImport(app, list, path, 2), QStringList({"E1", "E2", "K1"}));
}

// The temporary-card list that opened the import lists the imported cards when it is back.
void TestImport::tempCardListShowsTheImported()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "74=111111");
    AddDepart("Sales");
    AddTempCard(4, "00000404");
    const QString path = app.file("visitors.xlsx");
    QVERIFY(MakeXlsx(path, TempCardSheet({"\t1\tV1\tAnn\t101\tSales\t\t2025-03-04\t2025-03-05", "\t2\tV2\tBob\t102\tSales\t\t2025-03-04\t2025-03-05"})));
    frmCardTempManage list;
    list.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(ListedAfterImport(app, list, path, 3), QStringList({"V1", "V2", "V4"}));
}

void TestImport::blankPaddedParts_data()
{
    QTest::addColumn<bool>("inStrings");
    QTest::addColumn<bool>("inStyles");
    QTest::newRow("shared strings") << true << false;
    QTest::newRow("styles") << false << true;
}

// Parts whose elements stand apart by megabytes of blanks broken by comments read as they would
// without them (blanks between elements are no cell), and the window's events run all through.
void TestImport::blankPaddedParts()
{
    QFETCH(bool, inStrings);
    QFETCH(bool, inStyles);
    TestApp app;
    QVERIFY(app.ok());
    constexpr int kMib = 1 << 20;
    QByteArray pad;
    for (int i = 0; i < 4; ++i)
        pad += QByteArray(2 * kMib, ' ') + "<!-- kept apart -->" + QByteArray(kMib / 2, '\n');
    const QString path = app.file("padded.xlsx");
    const QByteArray row("<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" s=\"1\"><x:v>45000</x:v></x:c>"
                         "<x:c r=\"C1\" s=\"2\"><x:v>0.5</x:v></x:c></x:row>");
    QVERIFY(WriteOneSheetBook(path, SheetPart(row, false), inStrings ? pad : QByteArray(), inStyles ? pad : QByteArray()));
    int turns = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&turns] { ++turns; });
    turn.start();
    SheetReader reader;
    SheetRange range;
    QVERIFY(reader.Open(path));
    QVERIFY2(reader.ReadSheet(0, &range), qPrintable(QString::number(int(reader.Why()))));
    QCOMPARE(QStringList({range.At(0, 0), range.At(0, 1), range.At(0, 2)}), QStringList({"shared one", "2023-03-15", "12:00:00"}));
    // The event loop ran at least once for each megabyte unpacked.
    QVERIFY2(turns >= pad.size() / kMib, qPrintable(QString::number(turns)));
}

// Truncated and byte-flipped copies of a valid .xls and .xlsx (fixed seed): each gives the
// message or a grid, the program never crashes, and nothing reaches the database.
void TestImport::damagedCopies()
{
    TestApp app;
    QVERIFY(app.ok());
    QStringList rows;
    for (int i = 1; i <= 40; ++i)
        rows << QStringLiteral("E%1|Name %1|%2|Sales|123|2024-01-01~2030-12-31").arg(i).arg(100000 + i);
    const int employees = Count("Employee"), departs = Count("Depart");
    // A copy that leaves the reader child hanging is given up sooner; the program's own limit
    // comes back for the tests after this one, whose valid workbooks a busy machine reads slowly.
    const int xlsTimeoutMs = SheetReader::XlsTimeoutMs;
    const auto restoreTimeout = qScopeGuard([xlsTimeoutMs] { SheetReader::XlsTimeoutMs = xlsTimeoutMs; });
    SheetReader::XlsTimeoutMs = 5000;
    QRandomGenerator random(20251215);
    int refused = 0, shown = 0;
    for (const QString ext : {".xls", ".xlsx"}) {
        const QString good = app.file("valid" + ext);
        QVERIFY(MakeBook(good, EmployeeSheet(rows) + "#sheet Two\nx\n"));
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        for (int n = 0; n < 150; ++n) {
            QByteArray copy = bytes;
            if (n % 2 == 0) {
                copy.truncate(int(random.bounded(copy.size())));
            } else {
                for (int k = 0; k < 1 + n % 8; ++k)
                    copy[int(random.bounded(copy.size()))] = char(random.bounded(256));
            }
            const QString path = app.file(QStringLiteral("copy%1%2").arg(n).arg(ext));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(copy);
            out.close();
            frmEmployeeImport w;
            w.setImportType("Employee");
            app.ui().clear();
            w.OpenWorkbook(path);
            if (app.ui().shown.empty()) {
                ++shown;
                QCOMPARE(w.txtConsumeFilePath->text(), path);
            } else {
                ++refused;
                QVERIFY(app.ui().lastText().startsWith(Imp("BadBook")));
                QVERIFY(w.txtConsumeFilePath->text().isEmpty());
            }
        }
    }
    QVERIFY(refused > 0);
    QCOMPARE(refused + shown, 300);
    QCOMPARE(Count("Employee"), employees);
    QCOMPARE(Count("Depart"), departs);
}

// The frame shared by the kinds: no file, too few columns, a heading row only, Stop, Start
// during a run, the progress box, and a log that cannot be written.
void TestImport::frame()
{
    TestApp app;
    QVERIFY(app.ok());
    AddDepart("Sales");
    frmEmployeeImport w;
    w.setImportType("Employee");
    QCOMPARE(w.windowTitle(), Imp("Caption1"));
    w.findChild<QAction *>("cmdStartImport")->trigger();
    QCOMPARE(app.ui().lastText(), Imp("ErrTip1"));
    QCOMPARE(LogText(app), QString());

    const QString narrow = app.file("narrow.xlsx");
    QVERIFY(MakeXlsx(narrow, "#sheet S\na\tb\n1\t2\n"));
    w.OpenWorkbook(narrow);
    w.cmdStartImport_Click();
    QCOMPARE(app.ui().lastText(), Imp("ErrTip2"));
    const QString headingOnly = app.file("heading.xls");
    QVERIFY(MakeXls(headingOnly, EmployeeSheet({})));
    w.OpenWorkbook(headingOnly);
    w.cmdStartImport_Click();
    QCOMPARE(app.ui().lastText(), EndBox(app, "ImportEmpInfoOk", 0, 0));
    QCOMPARE(app.ui().shown.back().title, Lang("Public", "Success"));
    QCOMPARE(LogText(app), "2025-03-04 08:00:00 " + Imp("Tip1") + "\r\n2025-03-04 08:00:00 " + Imp("Tip1") + "\r\n2025-03-04 08:00:00 "
                               + EndLine("ImportEmpInfoOk", 0, 0) + "\r\n");

    // Stop in the middle: the rows before stay, no success and no end line; Start meanwhile is refused.
    QStringList rows;
    for (int i = 1; i <= 3000; ++i)
        rows << QStringLiteral("S%1|Name %1||Sales|1|2024-01-01~2030-12-31").arg(i, 4, 10, QLatin1Char('0'));
    const QString big = app.file("big.xlsx");
    QVERIFY(MakeXlsx(big, EmployeeSheet(rows)));
    w.OpenWorkbook(big);
    w.ChunkRows = 100;
    app.ui().clear();
    // Once the run has stored some rows (by its progress, not by a time that a fast run beats).
    QMetaObject::Connection midway;
    midway = connect(w.ProPercent, &QProgressBar::valueChanged, &w, [&w, &midway](int percent) {
        if (percent < 5)
            return;
        disconnect(midway);
        QTimer::singleShot(0, &w, [&w] {
            w.cmdStartImport_Click();
            w.findChild<QAction *>("cmdStopImport")->trigger();
        });
    });
    const QString before = LogText(app);
    w.cmdStartImport_Click();
    QVERIFY(!w.importRunning());
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), Imp("StopFirst"));
    const int stored = Count("Employee");
    QVERIFY2(stored > 0 && stored < 3000, qPrintable(QString::number(stored)));
    QCOMPARE(LogText(app), before + "2025-03-04 08:00:00 " + Imp("Tip1") + "\r\n");
    QVERIFY(w.txtTip->toPlainText().size() < 1024 + 100);
    QVERIFY(w.ProPercent->value() > 0 && w.ProPercent->value() < 100);

    // A log that cannot be written stops the run before its first row.
    QVERIFY(QDir(app.path() + "FormDataIn").removeRecursively());
    QFile blocker(app.path() + "FormDataIn");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExecuteSql("delete from Employee");
    w.cmdStartImport_Click();
    QVERIFY(app.ui().lastText().startsWith(Imp("LogErr")));
    QCOMPARE(Count("Employee"), 0);
}

void TestImport::employees_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("ext");
    for (int engine : {0, 1})
        for (const char *ext : {".xls", ".xlsx"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(engine ? "postgres" : "sqlite", ext))) << engine << QString(ext);
}

void TestImport::employees()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, ext);
    app.loginAs("op", "3=111111");
    AddDepart("Head");
    ExecuteSql("insert into Depart(vDepart,vUpDepartId) values('Sales','Head')");
    AddCardHolder("K1", "Kept", "00200000", "Sales");
    const QString longName(60, QLatin1Char('n'));
    // A name is as long as the characters it holds, however many UTF-16 units each takes.
    const auto emoji = [](int n) { return QString::fromUtf8("\xF0\x9F\x98\x80").repeated(n); };
    const QStringList rows{
        "E001|Ann|100001|Sales|123|2024-01-01~2030-12-31|F|Clerk|1990-02-03|||||ID1|555|Road 1|2020-01-01|2040-01-01|memo|TRUE",
        "|No id|||1|2024-01-01",
        "E003|Bad card|12A4|Sales|1|2024-01-01",
        "E004|Taken|00100001|Sales|1|2024-01-01",
        "E005|New depart||Plant|1234567|2024-01-01",
        "E006|No depart||||2024-01-01",
        "E007|No password||Sales||2024-01-01",
        "E008|No validity||Sales|1|",
        "E009|Open end||Sales|42|2024-02-03~||||||||||||||FALSE",
        "E010|" + longName + "||Sales|1|2024-01-01",
        "E'11|Quote's||Sales|1|2024-01-01",
        "E012|Other form|00165536|Sales|1|2024-01-01",
        "E001|Ann B||Sales|7|2024-01-01",
        "E013|Letters||Sales|12a|2024-01-01",
        "E014|" + emoji(50) + "||Sales|1|2024-01-01",
        "E015|" + emoji(51) + "||Sales|1|2024-01-01",
    };
    const QString path = app.file("staff" + ext);
    QVERIFY(MakeBook(path, EmployeeSheet(rows)));
    frmEmployeeImport w;
    w.setImportType("Employee");
    w.OpenWorkbook(path);
    QCOMPARE(w.Sheet().rows, rows.size() + 1);
    // Every progress line as it is written (the box is cleared when it fills).
    QStringList tips;
    connect(w.txtTip, &QPlainTextEdit::textChanged, &w, [&] {
        const QString line = w.txtTip->document()->lastBlock().text();
        if (!line.isEmpty() && (tips.isEmpty() || tips.last() != line))
            tips << line;
    });
    w.cmdStartImport_Click();
    // Not a success: how many rows were stored and refused, and where the log is.
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), EndBox(app, "ImportEmpInfoOk", 5, 11));
    QCOMPARE(app.ui().shown.back().icon, Ui::Icon::Exclamation);
    QVERIFY(app.ui().shown.back().title != Lang("Public", "Success"));
    QCOMPARE(tips.size(), rows.size());
    // A row is named by its employee number, the label's, and the outcome follows a blank.
    QCOMPARE(tips.at(0), "[1,1]" + Imp("EmpId") + " [E001] " + Imp("EmpFile"));
    QCOMPARE(tips.at(4), "[5,1]" + Imp("EmpId") + " [E005] " + Imp("RowRefused").arg(Imp("DoorPwdErr")));
    QCOMPARE(tips.at(13), "[14,1]" + Imp("EmpId") + " [E013] " + Imp("RowRefused").arg(Imp("DoorPwdDigits")));
    const QString t = "2025-03-04 08:00:00";
    const QString expected = t + " " + Imp("Tip1") + "\r\n" + t + "[2,0]" + Imp("EmpIdNull") + "\r\n" + t + "[3,2]" + Imp("CardNoErr") + "\r\n"
                             + t + "[4,2]" + Imp("CardNoExist") + "\r\n" + t + "[5,4]" + Imp("DoorPwdErr") + "\r\n" + t + "[6,3]"
                             + Imp("DepartNull") + "\r\n" + t + "[7,4]" + Imp("DoorPwdNull") + "\r\n" + t + "[8,5]" + Imp("DateNull")
                             + "\r\n" + t + "[10,1]" + Imp("TooLong").arg(50) + "\r\n" + t + "[12,2]" + Imp("CardNoExist") + "\r\n"
                             + t + "[14,4]" + Imp("DoorPwdDigits") + "\r\n" + t + "[16,1]" + Imp("TooLong").arg(50) + "\r\n" + t + " "
                             + EndLine("ImportEmpInfoOk", 5, 11) + "\r\n";
    QCOMPARE(LogText(app), expected);
    QStringList ids = Column("select vEmp_id from Employee");
    ids.sort();
    QCOMPARE(ids, QStringList({"E'11", "E001", "E009", "E014", "K1"}));
    QCOMPARE(Cell("select vEmp_name from Employee where vEmp_id='E014'"), emoji(50));
    // The second E001 row overwrote the first: its card is gone.
    Recordset e1 = ExecuteSql("select * from Employee where vEmp_id='E001'");
    QCOMPARE(e1.Text("vEmp_name"), QStringLiteral("Ann B"));
    QCOMPARE(e1.Text("vCardNoH"), QString());
    QCOMPARE(e1.Text("vDoorPassword"), QStringLiteral("000007"));
    Recordset e9 = ExecuteSql("select * from Employee where vEmp_id='E009'");
    QCOMPARE(e9.Text("vDoorPassword"), QStringLiteral("000042"));
    QCOMPARE(ValueToText(e9.Value("dBeginDate")).left(10), QStringLiteral("2024-02-03"));
    QCOMPARE(ValueToText(e9.Value("dEndDate")).left(10), QStringLiteral("2045-03-04"));
    QCOMPARE(e9.Value("bWorkAttend").toInt(), 0);
    QCOMPARE(ValueToText(e9.Value("dEmpWorkOut")).left(10), QStringLiteral("2045-03-04"));
    // The new department hangs under the root, although its row was rejected.
    QCOMPARE(Cell("select vUpDepartId from Depart where vDepart='Plant'"), QStringLiteral("Head"));

    // A second run: E001 gets a card, then another one through the card change.
    const QString again = app.file("again" + ext);
    QVERIFY(MakeBook(again, EmployeeSheet({"E001|Ann C|100002|Sales|7|2024-01-01", "E001|Ann D|100003|Sales|7|2024-01-01"})));
    w.OpenWorkbook(again);
    w.cmdStartImport_Click();
    QCOMPARE(Cell("select vCardNo from Employee where vEmp_id='E001'"), QStringLiteral("00100003"));
    QCOMPARE(Cell("select vEmp_name from Employee where vEmp_id='E001'"), QStringLiteral("Ann D"));
}

void TestImport::failingRow_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("chunk");
    for (int engine : {0, 1})
        for (int chunk : {2, 1000})
            QTest::newRow(qPrintable(QStringLiteral("%1 chunk %2").arg(engine ? "postgres" : "sqlite").arg(chunk))) << engine << chunk;
}

// A row the database refuses, amid rows written together: the rows before it stay (each written
// once, the department made by the first row not made again), the row itself and those after do
// not, and every log line comes once, as when the rows ran one by one.
void TestImport::failingRow()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, chunk);
    AddDepart("Sales");
    ExecuteSql("create unique index ixTestIdentity on Employee(vEmpIdentifyCode)");
    const QString ident = "|||||||";
    const QStringList rows{
        "F001|A||Plant|1|2024-01-01" + ident + "|C1", "|No id",
        "F003|C||Plant|1|2024-01-01" + ident + "|C3",
        "F004|D||Sales|1|2024-01-01" + ident + "|C1", // the identity code the first row holds
        "F005|E||Sales|1|2024-01-01" + ident + "|C5",
    };
    const QString path = app.file("staff.xlsx");
    QVERIFY(MakeXlsx(path, EmployeeSheet(rows)));
    frmEmployeeImport w;
    w.setImportType("Employee");
    w.ChunkRows = chunk;
    w.OpenWorkbook(path);
    app.ui().clear();
    w.cmdStartImport_Click();
    QVERIFY(!w.importRunning());
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(app.ui().lastText() != Imp("ImportEmpInfoOk"));
    QStringList ids = Column("select vEmp_id from Employee");
    ids.sort();
    QCOMPARE(ids, QStringList({"F001", "F003"}));
    QCOMPARE(Column("select vDepart from Depart where vDepart='Plant'"), QStringList({"Plant"}));
    const QString t = "2025-03-04 08:00:00";
    QCOMPARE(LogText(app), t + " " + Imp("Tip1") + "\r\n" + t + "[2,0]" + Imp("EmpIdNull") + "\r\n");
}

void TestImport::schedules()
{
    TESTAPP_FOR_ENGINE(app);
    AddDepart("Sales");
    AddCardHolder("E001", "Ann", "");
    AddCardHolder("E002", "Bob", "");
    ExecuteSql("insert into MoreShiftSchcme(vEmp_ID,EmpShiftDate,MoreShiftID) values('E001',?,9)", {QDate(2025, 4, 2)});
    const QString layout = "#sheet Plan\nNo\tEmp\tName\tMonth\t1\t2\t3\t31\tTotal\n"
                         "1\t E001 \tAnn\t2025-04\t2\t\t3 Night\t5\t=n:9\n"
                         "2\tE999\tNobody\t2025-04\t1\t1\t1\t1\t1\n"
                         "3\tE002\tBob\t2025-04\tRest\t=n:2.5\t\t\t7\n";
    const QString path = app.file("plan.xlsx");
    QVERIFY(MakeXlsx(path, layout));
    frmEmployeeImport w;
    w.setImportType("ShiftScheme");
    w.OpenWorkbook(path);
    for (int run = 0; run < 2; ++run) {
        w.cmdStartImport_Click();
        QCOMPARE(app.ui().lastText(), EndBox(app, "ImportShiftOk", 2, 1));
        QCOMPARE(Column("select vEmp_ID||' '||" + Dialect::DateText("EmpShiftDate") + "||' '||MoreShiftID from MoreShiftSchcme "
                        "order by vEmp_ID,EmpShiftDate"),
                 QStringList({"E001 2025-04-01 2", "E001 2025-04-02 9", "E001 2025-04-03 3", "E002 2025-04-01 0", "E002 2025-04-02 2"}));
    }
    const QString t = "2025-03-04 08:00:00";
    const QString run = t + " " + Imp("Tip2") + "\r\n" + t + "[2,1][E999]" + Imp("ErrTip5") + "\r\n" + t + " " + EndLine("ImportShiftOk", 2, 1) + "\r\n";
    QCOMPARE(LogText(app), run + run);
    // Too few columns.
    const QString narrow = app.file("narrow.xls");
    QVERIFY(MakeXls(narrow, "#sheet S\na\tb\tc\td\n"));
    w.OpenWorkbook(narrow);
    w.cmdStartImport_Click();
    QCOMPARE(app.ui().lastText(), Imp("ErrTip4"));
}

void TestImport::tempCards()
{
    TESTAPP_FOR_ENGINE(app);
    AddDepart("Sales");
    AddCardHolder("E1", "Held", "00000777");
    ExecuteSql("insert into CardTempManage(Id,vEmpId,vCardNo,vCardNoD,vCardNoH,EmpPic) values(5,'V5','00000555','0000000555','0000022B',?)",
               {QByteArray("photo")});
    ExecuteSql("insert into CardTempManage(Id,vEmpId,vCardNo,vCardNoD,vCardNoH) values(6,'V6','00000666','0000000666','0000029A')");
    ExecuteSql("insert into CardTempPower(Id,vCardNo,vDoorId) values(5,'0000022B','M0001-1')");
    const QString head = "Tick\tId\tVisitor\tName\tCard\tDepart\tVisited\tBegin\tEnd\tCompany\tSex\tBirth\tIdent\tAddress\tCause\tMemo\n";
    const QStringList rows{
        "\t0\tV0\tZero\t101\tSales\tAnn\t2025-03-04 08:00\t2025-03-04 18:00\tACME\tM\t1990-01-02\tX\tRoad\tMeet\tNote",
        "\t99\tV99\tLast\t777\tSales\t\t2025-03-04\t2025-03-05",
        "\t100\tV\tFar\t102\tSales\t\t2025-03-04\t2025-03-05",
        "\t-1\tV\tNeg\t103\tSales\t\t2025-03-04\t2025-03-05",
        "\t12.5\tV\tHalf\t104\tSales\t\t2025-03-04\t2025-03-05",
        "\t\tV\tEmpty\t105",
        "\t7\tV\tNo card\t\tSales",
        "\t7\tV\tBad card\t12A",
        "\t7\tV\tHeld\t666",
        "\t7\tV\tBad begin\t106\tSales\t\tsoon\t2025-03-05",
        "\t7\tV\tBad end\t107\tSales\t\t2025-03-04\tlater",
        "\t5\tV5\tNew card\t555555\tSales\t\t2025-03-04\t2025-03-05",
    };
    const QString path = app.file("visitors.xls");
    QVERIFY(MakeXls(path, "#sheet V\n" + head + rows.join('\n') + '\n'));
    frmEmployeeImport w;
    w.setImportType("frmCardTempManage");
    w.OpenWorkbook(path);
    w.cmdStartImport_Click();
    QCOMPARE(app.ui().lastText(), EndBox(app, "ImportCardTempOK", 2, 10));
    const QString t = "2025-03-04 08:00:00";
    // Row 2 gives the card of employee E1.
    QCOMPARE(LogText(app), t + " " + Imp("Tip3") + "\r\n" + t + "[2,4]" + Imp("CardNoExist") + "\r\n" + t + "[3,1]" + Imp("ErrTip8") + "\r\n" + t + "[4,1]" + Imp("ErrTip8") + "\r\n" + t
                               + "[5,1]" + Imp("ErrTip8") + "\r\n" + t + "[6,1]" + Imp("ErrTip7") + "\r\n" + t + "[7,4]" + Imp("ErrTip9")
                               + "\r\n" + t + "[8,4]" + Imp("ErrTip10") + "\r\n" + t + "[9,4]" + Imp("ErrTip11") + "\r\n" + t + "[10,7]"
                               + Imp("ErrTip12") + "\r\n" + t + "[11,8]" + Imp("ErrTip13") + "\r\n" + t + "[12,4]" + Imp("PowerStay")
                               + "\r\n" + t + " " + EndLine("ImportCardTempOK", 2, 10) + "\r\n");
    QCOMPARE(Column("select Id from CardTempManage order by Id"), QStringList({"0", "5", "6"}));
    Recordset zero = ExecuteSql("select * from CardTempManage where Id=0");
    QCOMPARE(zero.Text("vCardNo"), QStringLiteral("00000101"));
    QCOMPARE(zero.Text("vCardNoH"), QStringLiteral("00000065"));
    QCOMPARE(ValueToText(zero.Value("dBeginDate")), QStringLiteral("2025-03-04 08:00:00"));
    QCOMPARE(ValueToText(zero.Value("dBirthday")).left(10), QStringLiteral("1990-01-02"));
    QCOMPARE(ValueToText(ExecuteSql("select dBirthday from CardTempManage where Id=5").Value("dBirthday")).left(10), QStringLiteral("2025-03-04"));
    // Overwritten with the new card, the photo and the rights rows kept.
    Recordset five = ExecuteSql("select * from CardTempManage where Id=5");
    QCOMPARE(five.Text("vCardNo"), QStringLiteral("00555555"));
    QCOMPARE(five.Value("EmpPic").toByteArray(), QByteArray("photo"));
    QCOMPARE(Count("CardTempPower"), 1);
}

// A validity time in the hour a change to summer time skips is refused as a time that does not
// exist that day, not as no date; the hour after it is stored.
void TestImport::tempCardTimeTheClockSkips()
{
    TestApp app;
    QVERIFY(app.ok());
    // Clocks go on from 02:00 to 03:00 on 2025-03-30.
    const LocalZoneForTest zone("CET-1CEST,M3.5.0,M10.5.0/3");
    AddDepart("Sales");
    const QStringList rows{"\t1\tV1\tBegins\t201\tSales\t\t2025-03-30 02:30\t2025-03-31",
                           "\t2\tV2\tEnds\t202\tSales\t\t2025-03-29\t2025/3/30 2:15",
                           "\t3\tV3\tAfter\t203\tSales\t\t2025-03-30 03:00\t2025-03-30 03:30",
                           "\t4\tV4\tTypo\t204\tSales\t\t2025-03-30 25:30\t2025-03-31"};
    const QString path = app.file("visitors.xls");
    QVERIFY(MakeXls(path, TempCardSheet(rows)));
    frmEmployeeImport w;
    w.setImportType("frmCardTempManage");
    w.OpenWorkbook(path);
    w.cmdStartImport_Click();
    const QString t = "2025-03-04 08:00:00";
    QCOMPARE(LogText(app), t + " " + Imp("Tip3") + "\r\n" + t + "[1,7]" + Imp("TimeSkipped") + "\r\n" + t + "[2,8]"
                               + Imp("TimeSkipped") + "\r\n" + t + "[4,7]" + Imp("ErrTip12") + "\r\n" + t + " "
                               + EndLine("ImportCardTempOK", 1, 3) + "\r\n");
    QCOMPARE(Column("select Id from CardTempManage order by Id"), QStringList({"3"}));
}

// Either kind of import refuses a card that an employee or a temporary card holds, in either
// display form of the card, and a validity that ends before it begins. A part of a validity that
// is there must be a date: a typo is refused with a line naming the column, and nothing of its
// row is stored. A part left out takes its default; a temporary card's end given as a date alone
// lasts to the end of that day.
void TestImport::cardHoldersAndValidity()
{
    TESTAPP_FOR_ENGINE(app);
    AddDepart("Sales");
    AddCardHolder("K1", "Kept", "00165536"); // hex 00020000, also named by "00200000"
    AddTempCard(4, "03512345"); // also named by "03477881"
    const QString staff = app.file("staff.xlsx");
    QVERIFY(MakeXlsx(staff, EmployeeSheet({"E1|Temp's|3512345|Sales|1|2024-01-01", "E2|Temp's other form|03477881|Sales|1|2024-01-01",
                                           "E3|Backwards||Sales|1|2026-12-31 / 2026-01-01", "E4|Fine|100001|Sales|1|2026-01-01 / 2026-12-31",
                                           "E5|Typo end||Sales|1|2026-01-01,2026-13-01", "E6|Typo begin||Sales|1|2026-02-30,2026-12-31",
                                           "E7|No date||Sales|1|soon", "E8|Marks only||Sales|1|,", "E9|Open end||Sales|1|2026-01-01,",
                                           "E10|Open begin||Sales|1|,2026-12-31", "E11|One date||Sales|1|2026-12-16"})));
    frmEmployeeImport employees;
    employees.setImportType("Employee");
    employees.OpenWorkbook(staff);
    employees.cmdStartImport_Click();
    const QString t = "2025-03-04 08:00:00";
    QCOMPARE(LogText(app), t + " " + Imp("Tip1") + "\r\n" + t + "[1,2]" + Imp("ErrTip11") + "\r\n" + t + "[2,2]" + Imp("ErrTip11") + "\r\n"
                               + t + "[3,5]" + Imp("EndBeforeBegin") + "\r\n" + t + "[5,5]" + Imp("ErrTip13") + "\r\n" + t + "[6,5]"
                               + Imp("ErrTip12") + "\r\n" + t + "[7,5]" + Imp("ErrTip12") + "\r\n" + t + "[8,5]" + Imp("ErrTip12") + "\r\n"
                               + t + " " + EndLine("ImportEmpInfoOk", 4, 7) + "\r\n");
    QCOMPARE(Column("select vEmp_id||' '||" + Dialect::DateText("dBeginDate") + "||' '||" + Dialect::DateText("dEndDate")
                    + " from Employee where vEmp_id<>'K1' order by vEmp_id"),
             QStringList({"E10 2000-01-01 2026-12-31", "E11 2026-12-16 2026-12-16", "E4 2026-01-01 2026-12-31", "E9 2026-01-01 2045-03-04"}));

    const QString visitors = app.file("visitors.xls");
    QVERIFY(MakeXls(visitors, TempCardSheet({"\t1\tV1\tEmployee's\t200000\tSales\t\t2025-03-04\t2025-03-05",
                                             "\t2\tV2\tImported's\t100001\tSales\t\t2025-03-04\t2025-03-05",
                                             "\t3\tV3\tBackwards\t108\tSales\t\t2025-03-05 10:00\t2025-03-05 09:00",
                                             "\t5\tV5\tOne minute\t109\tSales\t\t2025-03-05 09:00\t2025-03-05 09:00",
                                             "\t6\tV6\tTypo end\t101\tSales\t\t2026-12-16 08:00:00\t2026-13-01",
                                             "\t7\tV7\tTypo begin\t102\tSales\t\t2026-12-32\t2026-12-31",
                                             "\t8\tV8\tDay's end\t103\tSales\t\t2026-12-16 08:00:00\t2026-12-16",
                                             "\t9\tV9\tTimed end\t104\tSales\t\t2026-12-16\t2026-12-16 18:30"})));
    frmEmployeeImport cards;
    cards.setImportType("frmCardTempManage");
    cards.OpenWorkbook(visitors);
    cards.cmdStartImport_Click();
    QVERIFY(LogText(app).endsWith(t + " " + Imp("Tip3") + "\r\n" + t + "[1,4]" + Imp("CardNoExist") + "\r\n" + t + "[2,4]" + Imp("CardNoExist")
                                  + "\r\n" + t + "[3,8]" + Imp("EndBeforeBegin") + "\r\n" + t + "[5,8]" + Imp("ErrTip13") + "\r\n" + t
                                  + "[6,7]" + Imp("ErrTip12") + "\r\n" + t + " " + EndLine("ImportCardTempOK", 3, 5) + "\r\n"));
    QStringList stored;
    for (Recordset rs = ExecuteSql("select Id,dBeginDate,dEndDate from CardTempManage where Id<>4 order by Id"); rs.IsOpen() && !rs.Eof();
         rs.MoveNext())
        stored << rs.Text(0) + " " + ValueToText(rs.Value(1)) + " " + ValueToText(rs.Value(2));
    QCOMPARE(stored, QStringList({"5 2025-03-05 09:00:00 2025-03-05 09:00:00", "8 2026-12-16 08:00:00 2026-12-16 23:59:59",
                                  "9 2026-12-16 00:00:00 2026-12-16 18:30:00"}));
}

// Rows that clear or change an existing employee's card: the rights follow on the controllers as
// in the employee list; a door whose controller confirms nothing keeps its right and is logged, and
// so is a card still bearing a removed holder's rights: the card change's warnings go to the row's
// log line, never to a box that would hold the run.
void TestImport::cardRights()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "3=111111");
    static int run = 0;
    Simulator sim;
    SimController *a = AddUdpController(sim, "M0001", 1, CardsTestPort(4, run * 2));
    SimController *b = AddUdpController(sim, "M0002", 2, CardsTestPort(4, run * 2 + 1));
    ++run;
    QVERIFY(a && b);
    AddDepart("Sales");
    AddEmployee("E1", "Clears", "00C9B26E");
    AddEmployee("E2", "Moves", "00000777");
    AddRight("00C9B26E", "M0001-1", 1);
    AddRight("00C9B26E", "M0002-2", 1);
    AddRight("00000777", "M0001-3", 1);
    AddRight("00000777", "M0002-1", 1);
    AddEmployee("E3", "Refused", "00000888");
    AddRight("000004D3", "M0002-3", 1); // a removed holder's right on card 1235
    {
        ControllerExchange link;
        QuickLink(link);
        RightSender sender(link);
        for (const QString &card : {"00C9B26E", "00000777"})
            UpPowerByCardNo(sender, card);
    }
    QCOMPARE(SimRights(a), QStringList({"00000777-3", "00C9B26E-1"}));
    b->faults.append(SimFault{SimFault::NoReply});
    const QString path = app.file("cards.xlsx");
    QVERIFY(MakeXlsx(path, EmployeeSheet({"E1|Clears||Sales|1|2024-01-01", "E2|Moves|1234|Sales|1|2024-01-01",
                                          "E3|Refused|1235|Sales|1|2024-01-01"})));
    frmEmployeeImport w;
    QuickLink(w.Exchange());  // each command to the silent controller waits out every send
    w.setImportType("Employee");
    w.OpenWorkbook(path);
    app.ui().clear();
    w.cmdStartImport_Click();
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), EndBox(app, "ImportEmpInfoOk", 2, 1));
    QCOMPARE(Cell("select vCardNoH from Employee where vEmp_id='E3'"), QStringLiteral("00000888"));
    QCOMPARE(Cell("select vCardNoH from Employee where vEmp_id='E1'"), QString());
    QCOMPARE(Cell("select vCardNoH from Employee where vEmp_id='E2'"), QStringLiteral("000004D2"));
    QCOMPARE(SimRights(a), QStringList({"000004D2-3"}));
    QCOMPARE(DbRights("M0001"), SimRights(a));
    QCOMPARE(DbRights("M0002"), QStringList({"000004D2-1", "000004D3-3", "00C9B26E-2"}));
    const QString t = "2025-03-04 08:00:00";
    const QString moved = Lang("mdlRights", "CardPowerDelErr") + " [00000777] M0002-1 " + Lang("mdlRights", "CardPowerUpErr") + " [000004D2] M0002-1";
    const QString unheld = Lang("mdlRights", "UnheldCardPower") + " [000004D3] M0002 door 3";
    QCOMPARE(LogText(app), t + " " + Imp("Tip1") + "\r\n" + t + "[1,2]" + Imp("PowerNotDeleted") + "[M0002-2]\r\n" + t + "[2,2]" + moved
                               + "\r\n" + t + "[3,2]" + unheld + "\r\n" + t + " " + EndLine("ImportEmpInfoOk", 2, 1) + "\r\n");
}

// The same rows as the employee import's: each engine with each kind of book.
void TestImport::unstorableCharacters_data() { employees_data(); }

// A NUL in a text cell (name, department, phone, memo; a visitor of a temporary card), as an
// .xlsx writes it ("_x0000_") and as an .xls holds it: the row is refused with a line naming
// its row and column, on both engines alike, and the rows after it are imported. Half of a
// surrogate pair standing alone (first, before a letter, at the end) is stored as the
// replacement character in either kind of book, the letters around it kept, a whole pair beside
// it as its character.
void TestImport::unstorableCharacters()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, ext);
    AddDepart("Sales");
    const bool xls = ext == ".xls";
    const QString nul = xls ? QString(QChar(0)) : QStringLiteral("_x0000_");
    // A cell with halves of pairs, as the .xlsx escapes them; the .xls script takes "\\uXXXX".
    const auto halves = [xls](QString text) {
        return xls ? "=u:" + text.replace(QRegularExpression("_x([0-9A-F]{4})_"), "\\u\\1") : text;
    };
    const QStringList rows{
        "U001|Ann||Sales|1|2024-01-01",
        "U002|A" + nul + "n||Sales|1|2024-01-01",
        "U003|Bob||Sa" + nul + "les|1|2024-01-01",
        "U004|Cy||Sales|1|2024-01-01|||||||||555" + nul + "1",
        "U005|Di||Sales|1|2024-01-01|||||||||||||me" + nul + "mo",
        "U006|" + halves("_xDE00_Dee") + "||Sales|1|2024-01-01||||||||||" + halves("Rd_xD83D_") + "|||"
            + halves("_xD83D_x_xD83D__xDE00_"),
        "U007|Eve||Sales|1|2024-01-01",
    };
    const QString path = app.file("staff" + ext);
    QVERIFY(MakeBook(path, EmployeeSheet(rows)));
    frmEmployeeImport w;
    w.setImportType("Employee");
    w.OpenWorkbook(path);
    QCOMPARE(w.Sheet().rows, rows.size() + 1);
    app.ui().clear();
    w.cmdStartImport_Click();
    // No error box: the end box alone.
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), EndBox(app, "ImportEmpInfoOk", 3, 4));
    const QString t = "2025-03-04 08:00:00";
    const QString why = Imp("Unstorable").arg("0000");
    QCOMPARE(LogText(app), t + " " + Imp("Tip1") + "\r\n" + t + "[2,1]" + why + "\r\n" + t + "[3,3]" + why + "\r\n" + t + "[4,14]" + why
                               + "\r\n" + t + "[5,18]" + why + "\r\n" + t + " " + EndLine("ImportEmpInfoOk", 3, 4) + "\r\n");
    QCOMPARE(Column("select vEmp_id from Employee order by vEmp_id"), QStringList({"U001", "U006", "U007"}));
    QCOMPARE(Column("select vDepart from Depart order by vDepart"), QStringList({"Sales"}));
    const QString lone(QChar::ReplacementCharacter);
    Recordset u6 = ExecuteSql("select * from Employee where vEmp_id='U006'");
    QCOMPARE(QStringList({u6.Text("vEmp_name"), u6.Text("vEmpAddress"), u6.Text("EmpMemo")}),
             QStringList({lone + "Dee", "Rd" + lone, lone + "x" + QString::fromUtf8("\xF0\x9F\x98\x80")}));

    // A visitor's number of a temporary card, amid rows that are imported.
    const QString visitors = app.file("visitors" + ext);
    QVERIFY(MakeBook(visitors, TempCardSheet({"\t1\tV1\tOne\t101\tSales\t\t2025-03-04\t2025-03-05",
                                              "\t2\tV" + nul + "2\tTwo\t102\tSales\t\t2025-03-04\t2025-03-05",
                                              "\t3\tV3\tThree\t103\tSales\t\t2025-03-04\t2025-03-05"})));
    QFile::remove(app.path() + "FormDataIn/2025-03-04.txt");
    frmEmployeeImport cards;
    cards.setImportType("frmCardTempManage");
    cards.OpenWorkbook(visitors);
    app.ui().clear();
    cards.cmdStartImport_Click();
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), EndBox(app, "ImportCardTempOK", 2, 1));
    QCOMPARE(LogText(app), t + " " + Imp("Tip3") + "\r\n" + t + "[2,2]" + why + "\r\n" + t + " " + EndLine("ImportCardTempOK", 2, 1) + "\r\n");
    QCOMPARE(Column("select Id from CardTempManage order by Id"), QStringList({"1", "3"}));
}

void TestImport::validityCells_data()
{
    QTest::addColumn<QString>("ext");
    QTest::newRow("xls") << ".xls";
    QTest::newRow("xlsx") << ".xlsx";
}

// A validity decided by what its cells hold: a part is left out only when nothing stands for it,
// and anything there that is not a date is refused on its column; a stray character at either
// end of a cell (a stop, a comma, a bracket, an ideographic stop, an invisible mark) is no date.
// In both imports, from either format.
void TestImport::validityCells()
{
    QFETCH(QString, ext);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddDepart("Sales");
    const QString zwsp = QString(QChar(0x200B)), lrm = QString(QChar(0x200E)), stop = QString(QChar(0x3002));
    // The employee import's one cell: the stored begin and end, or the refusal's key.
    const struct {
        QString cell, stored;
    } cells[] = {
        {"2026-01-01,2026-12-31", "2026-01-01 2026-12-31"},
        {"2026-01-01 ~ 2026-12-31", "2026-01-01 2026-12-31"},
        {"2026/01/01 / 2026/12/31", "2026-01-01 2026-12-31"},
        {"2026-01-01-2026-12-31", "2026-01-01 2026-12-31"},
        {"2026-12-31", "2026-12-31 2026-12-31"},
        {"2026-01-01,", "2026-01-01 2045-03-04"},
        {",2026-12-31", "2000-01-01 2026-12-31"},
        {"2026-01-01,2026-12-31.", "ErrTip13"},
        {"2026-01-01,2026-12-31,", "ErrTip13"},
        {"2026-01-01,2026-12-31)", "ErrTip13"},
        {"2026-01-01,2026-12-31" + stop, "ErrTip13"},
        {"2026-01-01,2026-12-31" + zwsp, "ErrTip13"},
        {"2026-01-01,2026-12-31" + lrm, "ErrTip13"},
        {"2026-12-31.", "ErrTip13"},
        {"2026-12-31" + zwsp, "ErrTip13"},
        {".2026-01-01,2026-12-31", "ErrTip12"},
        {"(2026-01-01,2026-12-31", "ErrTip12"},
        {zwsp + "2026-01-01,2026-12-31", "ErrTip12"},
        {",2026-12-31.", "ErrTip12"},
        {",", "ErrTip12"},
    };
    QStringList rows, expectedLog, expectedStored;
    const QString t = "2025-03-04 08:00:00";
    int row = 0, stored = 0;
    for (const auto &c : cells) {
        ++row;
        const QString id = QStringLiteral("E%1").arg(row, 2, 10, QLatin1Char('0'));
        rows << id + "|Name||Sales|1|" + c.cell;
        if (c.stored.startsWith("ErrTip")) {
            expectedLog << t + QStringLiteral("[%1,5]").arg(row) + Imp(c.stored.toLatin1().constData());
        } else {
            expectedStored << id + " " + c.stored;
            ++stored;
        }
    }
    const QString staff = app.file("staff" + ext);
    QVERIFY(MakeBook(staff, EmployeeSheet(rows)));
    frmEmployeeImport employees;
    employees.setImportType("Employee");
    employees.OpenWorkbook(staff);
    employees.cmdStartImport_Click();
    const QString log = LogText(app);
    QCOMPARE(log, t + " " + Imp("Tip1") + "\r\n" + expectedLog.join("\r\n") + "\r\n" + t + " "
                      + EndLine("ImportEmpInfoOk", stored, row - stored) + "\r\n");
    QCOMPARE(Column("select vEmp_id||' '||" + Dialect::DateText("dBeginDate") + "||' '||" + Dialect::DateText("dEndDate")
                    + " from Employee order by vEmp_id"),
             expectedStored);

    // The temporary-card import: each end in its own cell, the same stray characters refused.
    const QStringList typos{"2026-12-31.", "2026-12-31,", "2026-12-31)", "2026-12-31" + stop, "2026-12-31" + zwsp,
                            "2026-12-31" + lrm, ".2026-12-31", "(2026-12-31"};
    QStringList cardRows, cardLog;
    int n = 0;
    for (const QString &typo : typos)
        for (const bool atBegin : {true, false}) {
            ++n;
            cardRows << QStringLiteral("\t%1\tV%1\tName\t%2\tSales\t\t%3\t%4")
                            .arg(n)
                            .arg(300 + n)
                            .arg(atBegin ? typo : QStringLiteral("2026-01-01"), atBegin ? QStringLiteral("2026-12-31") : typo);
            cardLog << t + QStringLiteral("[%1,%2]").arg(n).arg(atBegin ? 7 : 8) + Imp(atBegin ? "ErrTip12" : "ErrTip13");
        }
    const QString visitors = app.file("visitors" + ext);
    QVERIFY(MakeBook(visitors, TempCardSheet(cardRows)));
    frmEmployeeImport cards;
    cards.setImportType("frmCardTempManage");
    cards.OpenWorkbook(visitors);
    cards.cmdStartImport_Click();
    QVERIFY2(LogText(app).endsWith(t + " " + Imp("Tip3") + "\r\n" + cardLog.join("\r\n") + "\r\n" + t + " "
                                   + EndLine("ImportCardTempOK", 0, n) + "\r\n"),
             qPrintable(LogText(app).mid(log.size())));
    QCOMPARE(Count("CardTempManage"), 0);
}

QTEST_MAIN(TestImport)
#include "tst_import.moc"
