// The report engine: templates read from .apt files, data sets from real recordsets, PDF output
// read back with pdftotext, master/detail grouping through a relation, paging, and the preview.
#include "TestApp.h"

#include "core/Database.h"
#include "reports/ACRptEngine.h"

#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QToolBar>
#include <QtTest>

// Drives the report engine from a template on disk to a finished PDF or preview. Before each test
// row a new TestApp gets two small tables, areas and their doors, and the row's test then sets up
// its own engine: Init, variables, data sets, relations, template, and last the render. Most
// checks look for words, their order and their number in the text that pdftotext gives back; the
// tests of column widths instead ask the engine which cells it wrapped or broke. The preview runs
// against TestApp's scripted user interface, whose answers have to be queued before the call.
class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void singleBandWithTotals_data() { TestApp::AddEngineRows(); }
    void singleBandWithTotals();
    void countInTheFirstColumnKeepsItsCaption();
    void masterDetailGroupsUnderMaster_data() { TestApp::AddEngineRows(); }
    void masterDetailGroupsUnderMaster();
    void relationOnTwoFields();
    void longReportPagesWithHeaders();
    void wordsTakeTheRoomThePageLeaves_data();
    void wordsTakeTheRoomThePageLeaves();
    void aWordGetsRoomItsLineCannot();
    void failuresWriteNothing_data();
    void failuresWriteNothing();
    void previewIsModalAndSavesPdf();

private:
    QString writeTemplate(const QString &name, const QString &text);
    static QString PdfText(const QString &path);
    // Whether one of the cells (as the engine lists them) is of `field`.
    static bool HasCell(const QStringList &cells, const char *field);
    // Made in init() and dropped in cleanup(), so rows that one test inserts do not reach the
    // next.
    std::unique_ptr<TestApp> m_app;
};

// Tests with engine rows run on the row's engine (skipped without the server); the others on SQLite.
void TestReportEngine::init()
{
    TestApp::Engine engine = TestApp::Engine::SQLite;
    // A test without data rows has a null tag. Tags other than "postgres", such as "no band",
    // leave the engine on SQLite.
    if (QTest::currentDataTag() && QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("postgres")) {
        if (!TestApp::ServerAvailable())
            QSKIP("PostgreSQL test cluster not running");
        engine = TestApp::Engine::PostgreSQL;
    }
    m_app = std::make_unique<TestApp>(engine);
    QVERIFY2(m_app->ok(), qPrintable(m_app->error()));
    const QStringList setup{
        QStringLiteral("create table Area(vLayerId varchar(10), vLayerName varchar(50))"),
        QStringLiteral("create table AreaDoor(vLayerId varchar(10), cDoorId varchar(10), vDoorName varchar(50), "
                       "iCount integer, fMoney numeric(10,2))"),
    };
    QVERIFY(ExecuteBatch(setup));
    // The door numbers alternate between L1 and L2, so detail rows in plain recordset order would
    // mix the two areas; L3 has no door at all. The tests' expected counts and sums rest on these
    // rows.
    QList<SqlStatement> rows;
    const auto add = [&rows](const QString &sql, const QVariantList &p) { rows.append({sql, p}); };
    add(QStringLiteral("insert into Area values(?,?)"), {"L1", "North gate"});
    add(QStringLiteral("insert into Area values(?,?)"), {"L2", "South hall"});
    add(QStringLiteral("insert into Area values(?,?)"), {"L3", "Empty wing"});
    add(QStringLiteral("insert into AreaDoor values(?,?,?,?,?)"), {"L1", "0001", "Gate in", 3, 1.5});
    add(QStringLiteral("insert into AreaDoor values(?,?,?,?,?)"), {"L2", "0002", "Hall east", 4, 2.25});
    add(QStringLiteral("insert into AreaDoor values(?,?,?,?,?)"), {"L1", "0003", "Gate out", 5, 3});
    add(QStringLiteral("insert into AreaDoor values(?,?,?,?,?)"), {"L2", "0004", "Hall west", 6, 0});
    QVERIFY(ExecuteBatch(rows));
}

void TestReportEngine::cleanup() { m_app.reset(); }

// Returns the path for SetReportFile, or an empty string when the file cannot be opened. A second
// call with the same name replaces the first template.
QString TestReportEngine::writeTemplate(const QString &name, const QString &text)
{
    const QString path = m_app->file(QStringLiteral("Reports/English/") + name + QStringLiteral(".apt"));
    // QFile::open does not create missing folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    // The text is flushed to disk when f goes out of scope on return, before the caller can use
    // the path.
    f.write(text.toUtf8());
    return path;
}

// "-layout" keeps the cells of a printed row side by side on one line, which the checks of the
// total lines need; the last "-" sends the text to standard output. If pdftotext does not start or
// takes over 30 seconds, the result is empty, and a test that expects words in it fails instead of
// hanging.
QString TestReportEngine::PdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A column reads field, caption, width in mm and alignment, where the alignment may be left out,
// as in Column2. "{user}" is in lower case on purpose for the check: singleBandWithTotals() adds
// the variable as "User" and expects it to be filled in all the same.
static const char *kDoorsTemplate =
    "; doors, one band\n"
    "[Report]\n"
    "Title=Door list of {Company}\n"
    "PageHeader=Printed by {user}||{Date}\n"
    "PageFooter=||Page {Page} of {Pages}\n"
    "TotalCaption=Total\n"
    "[Band1]\n"
    "DataSet=Doors\n"
    "Column1=cDoorId|Door number|30|Left\n"
    "Column2=vDoorName|Door name|50\n"
    "Column3=iCount|Swipes|20|Right\n"
    "Column4=fMoney|Amount|20|Right\n"
    "Total1=Count|vDoorName\n"
    "Total2=Sum|iCount\n"
    "Total3=Sum|fMoney\n";

void TestReportEngine::singleBandWithTotals()
{
    ACRptEngine engine;
    engine.Init();
    // Only Company and User are supplied here; the page numbers have to come from the engine,
    // which the check for "Page 1 of 1" proves.
    engine.AddSysVariable(QStringLiteral("Company"), QStringLiteral("Acme"));
    engine.AddSysVariable(QStringLiteral("User"), QStringLiteral("admin"));
    engine.AddDataSet(QStringLiteral("Doors"), ExecuteSql(QStringLiteral("select * from AreaDoor order by cDoorId")));
    QVERIFY(engine.SetReportFile(writeTemplate(QStringLiteral("Doors"), QString::fromLatin1(kDoorsTemplate))));
    const QString pdf = m_app->file(QStringLiteral("doors.pdf"));
    QVERIFY2(engine.RenderToPdf(pdf), qPrintable(engine.LastError()));
    QCOMPARE(engine.LastPageCount(), 1);

    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Door list of Acme")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Printed by admin")));
    QVERIFY(text.contains(QStringLiteral("Page 1 of 1")));
    for (const char *caption : {"Door number", "Door name", "Swipes", "Amount"})
        QVERIFY2(text.contains(QLatin1String(caption)), qPrintable(text));
    for (const char *cell : {"0001", "Gate in", "Hall east", "0004", "Hall west"})
        QVERIFY2(text.contains(QLatin1String(cell)), cell);
    // Rows in the recordset's order, then the totals: 4 doors, 18 swipes, 6.75 in money.
    QVERIFY(text.indexOf(QLatin1String("0001")) < text.indexOf(QLatin1String("0004")));
    // Cuts out the one line that starts at the first "Total", so that an 18 or 6.75 elsewhere
    // cannot satisfy the check. The sums are 3 + 4 + 5 + 6 = 18 and 1.5 + 2.25 + 3 + 0 = 6.75.
    const QString totalLine = text.mid(text.indexOf(QLatin1String("Total"))).section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(totalLine.contains(QLatin1String("18")) && totalLine.contains(QLatin1String("6.75")), qPrintable(totalLine));
    QVERIFY(text.indexOf(QLatin1String("Hall west")) < text.indexOf(QLatin1String("Total")));
}

// In kDoorsTemplate the count stands under the second column. Here it falls under the first, where
// the total caption goes too, so both must share that cell as "Total:" and 4.
void TestReportEngine::countInTheFirstColumnKeepsItsCaption()
{
    ACRptEngine engine;
    engine.Init();
    engine.AddDataSet(QStringLiteral("Doors"), ExecuteSql(QStringLiteral("select * from AreaDoor order by cDoorId")));
    QVERIFY(engine.SetReportFile(writeTemplate(QStringLiteral("Doors"), QStringLiteral("[Report]\nTitle=Doors\nTotalCaption=Total\n"
                                                                                      "[Band1]\nDataSet=Doors\nColumn1=cDoorId|Door|30\n"
                                                                                      "Column2=vDoorName|Door name|50\nTotal1=Count|cDoorId\n"))));
    const QString pdf = m_app->file(QStringLiteral("count.pdf"));
    QVERIFY2(engine.RenderToPdf(pdf), qPrintable(engine.LastError()));
    const QString text = PdfText(pdf);
    // The count under the door numbers says what it is.
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Total:\\s*4"))), qPrintable(text));
}

// The doors arrive sorted by number across both areas: 0001 and 0003 belong to L1, 0002 and 0004
// to L2. "Gate out" (0003) must therefore be printed before "Hall east" (0002), which happens only
// if the relation picks the rows for each master.
void TestReportEngine::masterDetailGroupsUnderMaster()
{
    const QString tpl = QStringLiteral(
        "[Report]\nTitle=Doors by area\nTotalCaption=Doors\n"
        "[Band1]\nDataSet=Area\nColumn1=vLayerId|Area|20\nColumn2=vLayerName|Area name|60\n"
        "[Band2]\nDataSet=AreaDoor\nColumn1=cDoorId|Door|20\nColumn2=vDoorName|Door name|50\nTotal1=Count|vDoorName\n");
    ACRptEngine engine;
    engine.Init();
    engine.AddDataSet(QStringLiteral("Area"), ExecuteSql(QStringLiteral("select * from Area order by vLayerId")));
    engine.AddDataSet(QStringLiteral("AreaDoor"), ExecuteSql(QStringLiteral("select * from AreaDoor order by cDoorId")));
    engine.AddDataSetRelation(QStringLiteral("Area"), QStringLiteral("AreaDoor"), QStringLiteral("vLayerId=vLayerId"));
    QVERIFY(engine.SetReportFile(writeTemplate(QStringLiteral("Area"), tpl)));
    const QString pdf = m_app->file(QStringLiteral("area.pdf"));
    QVERIFY2(engine.RenderToPdf(pdf), qPrintable(engine.LastError()));

    const QString text = PdfText(pdf);
    // Gives the first position, or -1 for absent text. Only "North gate" needs the test for >= 0:
    // from there on each text must stand after one already found, which -1 cannot do.
    const auto at = [&text](const char *s) { return text.indexOf(QLatin1String(s)); };
    // North gate, its two doors and their count; then South hall with its two; the empty wing alone.
    QVERIFY2(at("North gate") >= 0 && at("North gate") < at("Gate in"), qPrintable(text));
    QVERIFY(at("Gate in") < at("Gate out"));
    QVERIFY(at("Gate out") < at("South hall"));
    QVERIFY(at("South hall") < at("Hall east") && at("Hall east") < at("Hall west"));
    QVERIFY(at("Hall west") < at("Empty wing"));
    QCOMPARE(text.count(QLatin1String("Door name")), 2); // one detail header per area with doors
    // The count is under the second column, so the caption "Doors" and the 2 are neighbouring
    // cells with blanks between them. The title "Doors by area" does not match. The empty wing
    // must add no total line.
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("Doors\\s+2"))), 2);
}

// Door 0009 has both the id and the name of area L1. Door 0010 has the id of L2 but the name of
// L1, so it matches neither area in full, and the doors from init() match by id alone. One detail
// block with one header is left.
void TestReportEngine::relationOnTwoFields()
{
    // A detail row belongs to a master only when every pair of the relation matches.
    QVERIFY(ExecuteBatch(QList<SqlStatement>{
        {QStringLiteral("insert into AreaDoor values(?,?,?,?,?)"), {"L1", "0009", "North gate", 1, 0}},
        {QStringLiteral("insert into AreaDoor values(?,?,?,?,?)"), {"L2", "0010", "North gate", 1, 0}}}));
    const QString tpl = QStringLiteral(
        "[Band1]\nDataSet=Area\nColumn1=vLayerId|Area|20\nColumn2=vLayerName|Area name|60\n"
        "[Band2]\nDataSet=AreaDoor\nColumn1=cDoorId|Door|20\nColumn2=vDoorName|Door name|50\n");
    ACRptEngine engine;
    engine.Init();
    engine.AddDataSet(QStringLiteral("Area"), ExecuteSql(QStringLiteral("select * from Area order by vLayerId")));
    engine.AddDataSet(QStringLiteral("AreaDoor"), ExecuteSql(QStringLiteral("select * from AreaDoor order by cDoorId")));
    // In each pair the master's field comes first and the detail's second. The blank after the
    // comma must not become part of a field name.
    engine.AddDataSetRelation(QStringLiteral("Area"), QStringLiteral("AreaDoor"),
                              QStringLiteral("vLayerId=vLayerId, vLayerName=vDoorName"));
    QVERIFY(engine.SetReportFile(writeTemplate(QStringLiteral("Area2"), tpl)));
    const QString pdf = m_app->file(QStringLiteral("area2.pdf"));
    QVERIFY2(engine.RenderToPdf(pdf), qPrintable(engine.LastError()));
    const QString text = PdfText(pdf);
    QVERIFY2(text.contains(QLatin1String("0009")), qPrintable(text));
    for (const char *absent : {"0010", "Gate in", "Hall east"})
        QVERIFY2(!text.contains(QLatin1String(absent)), absent);
    QCOMPARE(text.count(QLatin1String("Door name")), 1);
}

// With the 4 doors from init() this makes 154 rows, meant to fill at least 3 pages, so that there
// is a page which is neither first nor last.
void TestReportEngine::longReportPagesWithHeaders()
{
    QList<SqlStatement> rows;
    for (int i = 0; i < 150; ++i)
        rows.append({QStringLiteral("insert into AreaDoor values(?,?,?,?,?)"),
                     {"L9", QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Door %1").arg(i), i, 0}});
    QVERIFY(ExecuteBatch(rows));
    ACRptEngine engine;
    engine.Init();
    engine.AddDataSet(QStringLiteral("Doors"), ExecuteSql(QStringLiteral("select * from AreaDoor order by cDoorId")));
    QVERIFY(engine.SetReportFile(writeTemplate(QStringLiteral("Doors"), QString::fromLatin1(kDoorsTemplate))));
    const QString pdf = m_app->file(QStringLiteral("long.pdf"));
    QVERIFY(engine.RenderToPdf(pdf));
    const int pages = engine.LastPageCount();
    QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    const QString text = PdfText(pdf);
    QCOMPARE(text.count(QStringLiteral("Door number")), pages); // the header heads every page
    QCOMPARE(text.count(QStringLiteral("Door list of")), 1);     // the title only the first
    // One arg() fills both places, so 4 pages give "Page 4 of 4". The total has to be known when
    // the footer is printed.
    QVERIFY(text.contains(QStringLiteral("Page %1 of %1").arg(pages)));
    QVERIFY(text.contains(QStringLiteral("D0149")));
}

// The first three columns take 10 + 20 + 14 = 44 mm. With 40 for the last one the sum is 84 and
// 102 mm are left over; with 160 it is 204, more than the page, and nothing is left.
void TestReportEngine::wordsTakeTheRoomThePageLeaves_data()
{
    QTest::addColumn<int>("lastWidth"); // of the last column, on a portrait page 186 mm wide
    QTest::addColumn<bool>("numberWhole");
    QTest::newRow("room left on the page") << 40 << true;
    QTest::newRow("columns wider than the page") << 160 << false;
}

// A number too wide for its column stands whole, and a short name on one line, when the page has
// room for them; a word longer than the room left breaks and takes nothing; text with spaces
// wraps at them.
void TestReportEngine::wordsTakeTheRoomThePageLeaves()
{
    QFETCH(int, lastWidth);
    QFETCH(bool, numberWhole);
    // A data set built by hand, without the database. The values of a row stand in the order of
    // the fields.
    ReportDataSet data;
    data.fields = QStringList{QStringLiteral("cId"), QStringLiteral("note"), QStringLiteral("name"), QStringLiteral("code")};
    // The last value is 60 letters without a blank, so it has no place to wrap and must break in
    // both data rows.
    data.rows << QVector<QVariant>{QStringLiteral("QJ-261216-0001"),
                                   QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron "
                                                  "pi rho sigma tau upsilon phi chi psi omega"),
                                   QStringLiteral("Henry Jones"), QString(60, QLatin1Char('W'))};
    ACRptEngine engine;
    engine.Init();
    engine.AddDataSet(QStringLiteral("Docs"), data);
    QVERIFY(engine.SetReportFile(writeTemplate(QStringLiteral("Docs"), QStringLiteral("[Band1]\nDataSet=Docs\nColumn1=cId|No.|10\n"
                                                                                      "Column2=note|Note|20\nColumn3=name|Name|14\nColumn4=code|Code|%1\n")
                                                                          .arg(lastWidth))));
    QVERIFY(engine.RenderToPdf(m_app->file(QStringLiteral("words.pdf"))));
    const auto cell = &TestReportEngine::HasCell;
    // Both lists describe the latest render, so they are read after RenderToPdf. A wrapped cell
    // takes more than one line; a broken one is split inside a word.
    const QStringList wrapped = engine.LastWrappedCells(), broken = engine.LastBrokenWordCells();
    // Without spare room the number is in both lists, since it has to be split. The name is then
    // only wrapped, at its blank, and must not be broken.
    QCOMPARE(cell(wrapped, "cId"), !numberWhole);
    QCOMPARE(cell(broken, "cId"), !numberWhole);
    QCOMPARE(cell(wrapped, "name"), !numberWhole);
    QVERIFY(cell(wrapped, "note"));
    QVERIFY(!cell(broken, "note") && !cell(broken, "name"));
    QVERIFY(cell(broken, "code"));
}

// Looks for the field in square brackets, so "note" finds "[note]" but not a longer name that
// merely contains it. The rest of an entry does not matter.
bool TestReportEngine::HasCell(const QStringList &cells, const char *field)
{
    for (const QString &c : cells)
        if (c.contains(QStringLiteral("[%1]").arg(QLatin1String(field))))
            return true;
    return false;
}

// A narrow column whose longest word fits only with the room the page leaves, and whose text
// would need far more than that room on one line: the word gets the room and stands whole, and
// the text wraps at its spaces.
void TestReportEngine::aWordGetsRoomItsLineCannot()
{
    ReportDataSet data;
    data.fields = QStringList{QStringLiteral("note"), QStringLiteral("rest")};
    // The column may grow from 10 to at most 50 mm: enough for "Representatives", too little for
    // the sentence. The "x" beside it needs no more than its own 136 mm, so the spare room is free
    // for the note.
    data.rows << QVector<QVariant>{QStringLiteral("Representatives of every department met on Monday and again on Thursday afternoon"),
                                   QStringLiteral("x")};
    ACRptEngine engine;
    engine.Init();
    engine.AddDataSet(QStringLiteral("Notes"), data);
    // 40 mm of the page's 186 are left over.
    QVERIFY(engine.SetReportFile(writeTemplate(QStringLiteral("Notes"), QStringLiteral("[Band1]\nDataSet=Notes\nColumn1=note|N|10\n"
                                                                                       "Column2=rest|Rest|136\n"))));
    QVERIFY(engine.RenderToPdf(m_app->file(QStringLiteral("notes.pdf"))));
    QVERIFY(HasCell(engine.LastWrappedCells(), "note"));
    QVERIFY2(!HasCell(engine.LastBrokenWordCells(), "note"), qPrintable(engine.LastBrokenWordCells().join('\n')));
}

// An empty template text stands for a file that does not exist. The relation is withheld in the
// last row alone, so that there it is the one thing wrong.
void TestReportEngine::failuresWriteNothing_data()
{
    QTest::addColumn<QString>("tpl");
    QTest::addColumn<bool>("relation");
    QTest::newRow("missing template") << QString() << true;
    QTest::newRow("unknown field") << QStringLiteral("[Band1]\nDataSet=Area\nColumn1=nosuch|X|10\n") << true;
    QTest::newRow("unknown data set") << QStringLiteral("[Band1]\nDataSet=Nope\nColumn1=vLayerId|X|10\n") << true;
    QTest::newRow("no band") << QStringLiteral("[Report]\nTitle=x\n") << true;
    QTest::newRow("bad total") << QStringLiteral("[Band1]\nDataSet=Area\nColumn1=vLayerId|X|10\nTotal1=Avg|vLayerId\n") << true;
    // The field is in the data set but not among the band's columns, so the total has no column to
    // stand under.
    QTest::newRow("total of no column")
        << QStringLiteral("[Band1]\nDataSet=Area\nColumn1=vLayerId|X|10\nTotal1=Count|vLayerName\n") << true;
    // "inf" and "nan" can be read as floating-point numbers, and "1e308" is finite but far beyond
    // any page, so it is not enough for the engine to check that a width is a number.
    for (const char *width : {"inf", "nan", "1e308", "-1"})
        QTest::newRow(qPrintable(QStringLiteral("column width %1").arg(QLatin1String(width))))
            << QStringLiteral("[Band1]\nDataSet=Area\nColumn1=vLayerId|X|10\nColumn2=vLayerName|Y|%1\n").arg(QLatin1String(width))
            << true;
    QTest::newRow("detail without relation")
        << QStringLiteral("[Band1]\nDataSet=Area\nColumn1=vLayerId|X|10\n[Band2]\nDataSet=AreaDoor\nColumn1=cDoorId|D|10\n")
        << false;
}

void TestReportEngine::failuresWriteNothing()
{
    QFETCH(QString, tpl);
    QFETCH(bool, relation);
    ACRptEngine engine;
    engine.Init();
    engine.AddDataSet(QStringLiteral("Area"), ExecuteSql(QStringLiteral("select * from Area")));
    engine.AddDataSet(QStringLiteral("AreaDoor"), ExecuteSql(QStringLiteral("select * from AreaDoor")));
    if (relation)
        engine.AddDataSetRelation(QStringLiteral("Area"), QStringLiteral("AreaDoor"), QStringLiteral("vLayerId=vLayerId"));
    // The result is not checked, because a fault may show while the template is loaded or only
    // when it is rendered. What counts is that RenderToPdf fails, sets an error text and leaves no
    // file.
    engine.SetReportFile(tpl.isEmpty() ? m_app->file(QStringLiteral("Reports/English/None.apt"))
                                       : writeTemplate(QStringLiteral("Bad"), tpl));
    const QString pdf = m_app->file(QStringLiteral("bad.pdf"));
    QVERIFY(!engine.RenderToPdf(pdf));
    QVERIFY(!engine.LastError().isEmpty());
    QVERIFY(!QFile::exists(pdf));
    // The preview tells the operator instead of opening.
    engine.Preview();
    // No dialog was opened, and exactly one message was shown. As the list is not cleared after
    // RenderToPdf, this also proves that the failed render itself showed none.
    QVERIFY(m_app->ui().modalNames.empty());
    QCOMPARE(m_app->ui().shown.size(), size_t(1));
    QVERIFY(m_app->ui().lastText().contains(engine.LastError()));
    QCOMPARE(m_app->ui().shown.back().title, QStringLiteral("Error"));
}

void TestReportEngine::previewIsModalAndSavesPdf()
{
    ACRptEngine engine;
    engine.Init();
    engine.AddDataSet(QStringLiteral("Doors"), ExecuteSql(QStringLiteral("select * from AreaDoor")));
    QVERIFY(engine.SetReportFile(writeTemplate(QStringLiteral("Doors"), QString::fromLatin1(kDoorsTemplate))));
    const QString pdf = m_app->file(QStringLiteral("saved.pdf"));
    // The answer to the file dialog that the save action will open; it has to be queued before
    // Preview().
    m_app->ui().files.push_back(pdf);
    bool sawPreview = false;
    int previewPages = 0;
    // Runs inside Preview() in place of the operator, so the captured locals are still alive. Its
    // return value is the dialog's result.
    m_app->ui().modalHandlers.push_back([&](QDialog *dialog) {
        sawPreview = qobject_cast<QPrintPreviewDialog *>(dialog) != nullptr;
        if (auto *pages = dialog->findChild<QPrintPreviewWidget *>()) {
            // Paints the pages now; without it the page count could be read before the report had
            // been drawn.
            pages->updatePreview();
            previewPages = pages->pageCount();
        }
        // Found by object name, so renaming the action breaks this test. Triggering it runs the
        // save at once, before the dialog closes; if it is missing, the checks on the file request
        // fail below.
        QAction *save = dialog->findChild<QAction *>(QStringLiteral("actSavePdf"));
        if (save)
            save->trigger();
        return int(QDialog::Rejected);
    });
    engine.Preview();
    QVERIFY(sawPreview);
    QCOMPARE(previewPages, 1); // the preview painted the report onto its printer
    QCOMPARE(m_app->ui().modalNames, std::vector<QString>{QStringLiteral("ACRptPreview")});
    // One request, and for saving rather than opening. The PDF is then read back to show that the
    // chosen path received the report's contents.
    QCOMPARE(m_app->ui().fileRequests.size(), size_t(1));
    QVERIFY(m_app->ui().fileRequests[0].save);
    QVERIFY(PdfText(pdf).contains(QStringLiteral("Gate out")));
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
