// The export window on a caller's grid: header and rows as text, column letters past Z, widths,
// alignments, progress, the overwrite question, Stop (the old file survives), refusing to close
// while running, and the caller table.
#include "TestApp.h"
#include "tests/platform/XlsxReadBack.h"

#include "core/Globals.h"
#include "core/LangText.h"
#include "shell/frmExportExcel.h"
#include "shell/frmFileRelation.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Tests script the user through m_app->ui() before the export runs: files holds the file dialog's
// results, answers the message-box replies and modalHandlers the code that drives a modal window.
// Afterwards they check shown, fileRequests and the written file. QtTest calls init before, and
// cleanup after, each test and each data row, so queues and counts start fresh.
class TestExportExcel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cellsLettersWidthsAndAlignment();
    void progressAndCounts();
    void headerOnlyGrid();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void stopKeepsTheOldFile();
    void closeRefusedWhileRunning();
    void unknownCallerAndCancelledDialog();
    void cellTooLongIsReported();
    void numbersAreNumberCells();
    void windowTestsNoRightOfItsOwn();
    void longListGoesOnInFurtherSheets_data();
    void longListGoesOnInFurtherSheets();

private:
    // The caller: a lookup-list window whose grid the test fills by hand.
    CoolGrid *callerGrid(int rows, int cols);
    // Shows the export window as the caller does and clicks start; returns the export window's
    // progress values seen while it ran.
    QList<int> runExport(const std::function<void(frmExportExcel *)> &during = {});

    // Declared before m_caller, so that it is also destroyed after it, the same order cleanup
    // uses.
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<frmFileRelation> m_caller;
    // Label texts copied inside runExport's handler, because the export window is a local there
    // and is gone when runExport returns.
    QString m_count, m_index;
};

void TestExportExcel::init()
{
    m_app = std::make_unique<TestApp>();
    QVERIFY2(m_app->ok(), qPrintable(m_app->error()));
    // The sixth flag of function 65 is the export flag; windowTestsNoRightOfItsOwn logs in again
    // with it cleared.
    m_app->loginAs("op", "65=100001");
    m_caller = std::make_unique<frmFileRelation>();
    // The unique_ptr owns the window. With delete-on-close left on, closing it would free it once
    // and m_caller would free it again.
    m_caller->setAttribute(Qt::WA_DeleteOnClose, false);
    m_caller->setProperty("ListKind", QStringLiteral("Nation"));
    // Kind and query have to be set before show(), which loads the list. The loaded rows only
    // matter until callerGrid replaces them.
    gListSql = QStringLiteral("select '',iNationId,NationName from Nation order by iNationId");
    m_caller->show();
}

void TestExportExcel::cleanup()
{
    // The window goes first, so it does not outlive the TestApp it was created under.
    m_caller.reset();
    m_app.reset();
}

// Both counts include the fixed part: row 0 is the header and column 0 is not exported.
// callerGrid(3, 131) therefore gives two data rows and 130 sheet columns. The pointer belongs to
// m_caller and is valid until cleanup.
CoolGrid *TestExportExcel::callerGrid(int rows, int cols)
{
    CoolGrid *grid = m_caller->Grid();
    // Drops the nation rows loaded in init, so that cells a test leaves unset do not show old list
    // text.
    grid->ClearRows();
    grid->SetCols(cols);
    grid->SetRows(rows);
    // Gives the exported columns a known start: width 1000 becomes 10 in the sheet, and General
    // alignment becomes left for text cells.
    for (int c = 1; c < cols; ++c) {
        grid->SetColWidth(c, 1000);
        grid->SetColAlignment(c, CoolGrid::General);
    }
    return grid;
}

// Queues a handler that plays the user, then runs the window modally so the handler is called with
// it. The export runs inside the click on start, so when click() returns it has finished, been
// stopped or been refused, and the labels hold their final texts.
QList<int> TestExportExcel::runExport(const std::function<void(frmExportExcel *)> &during)
{
    // Shared because the handler is copied into the queue as a std::function; the copies and this
    // function must append to and read the same list.
    auto values = std::make_shared<QList<int>>();
    m_app->ui().modalHandlers.push_back([this, values, during](QDialog *d) {
        auto *w = qobject_cast<frmExportExcel *>(d);
        // Connected before the click so that the first step is not missed. valueChanged fires only
        // when the value differs, so a bar that stays at 100 is recorded once.
        connect(w->findChild<QProgressBar *>("ProcBar"), &QProgressBar::valueChanged, w,
                [values](int v) { values->append(v); });
        // Runs before the start click, so a test can change settings here or arm a zero timer that
        // fires while the export is processing events.
        if (during)
            during(w);
        w->findChild<QPushButton *>("cmdStartExport")->click();
        m_count = w->findChild<QLabel *>("lblCount")->text();
        m_index = w->findChild<QLabel *>("lblIndex")->text();
        return int(QDialog::Accepted);
    });
    // As the caller does it; the export window itself also serves a header-only grid.
    frmExportExcel exporter(m_caller.get());
    exporter.CallerName = QStringLiteral("frmFileRelation");
    Ui::RunModal(&exporter);
    return *values;
}

void TestExportExcel::cellsLettersWidthsAndAlignment()
{
    // 130 exported columns end at DZ: D is 4, and 4 * 26 + 26 = 130. Column 131 would be EA, which
    // must not exist.
    CoolGrid *grid = callerGrid(3, 131);
    for (int c = 1; c < 131; ++c) {
        grid->SetTextMatrix(0, c, QString("h%1").arg(c));
        grid->SetTextMatrix(1, c, QString("r1c%1").arg(c));
    }
    // Column 0 text must not reach the sheet; if it did, A1 would not read h1 and every letter
    // below would be off by one.
    grid->SetTextMatrix(0, 0, "never");
    // Comes after the fill loop because it replaces r1c1 in the tick column with the tick value.
    grid->SetTicked(1, true);
    // The only data value in its column, so the leading zeros alone decide that the column stays
    // text.
    grid->SetTextMatrix(1, 2, "00012");
    grid->SetTextMatrix(1, 3, "2024-03-05");
    // Grid widths are divided by 100 and halves go to the even number: 1450 gives 14.5 and becomes
    // 14, 1550 gives 15.5 and becomes 16. The pair tells this apart from truncation and from
    // always rounding halves up.
    grid->SetColWidth(1, 1450);
    grid->SetColWidth(2, 1550);
    // A column hidden by width 0 is still exported: its text is checked in C2 and its sheet width
    // must be 0.
    grid->SetColWidth(3, 0);
    grid->SetColAlignment(2, CoolGrid::CenterCenter);
    grid->SetColAlignment(3, CoolGrid::RightBottom);
    const QString path = m_app->file("grid.xlsx");
    m_app->ui().files.push_back(path);
    runExport();
    XlsxReadBack book(path);
    QVERIFY(book.ok);
    QCOMPARE(book.text("A1"), QStringLiteral("h1"));
    // The pairs sit on both sides of the places where the letters carry: Z to AA, AZ to BA, and
    // the last column.
    for (auto [letters, c] : std::initializer_list<std::pair<const char *, int>>{
             {"Z", 26}, {"AA", 27}, {"AZ", 52}, {"BA", 53}, {"DZ", 130}}) {
        QCOMPARE(book.text(QString(letters) + "1"), QString("h%1").arg(c));
        QCOMPARE(book.text(QString(letters) + "2"), QString("r1c%1").arg(c));
    }
    QCOMPARE(book.text("A2"), QStringLiteral("-1")); // the tick column as the grid holds it
    QCOMPARE(book.text("B2"), QStringLiteral("00012"));
    QCOMPARE(book.text("C2"), QStringLiteral("2024-03-05"));
    QVERIFY(book.cells["B2"].textFormat && book.cells["C2"].textFormat);
    QVERIFY(!book.cells.contains("EA1")); // column 0 is never written: nothing beyond DZ
    // The second data row was left empty and still counts: one header plus two data rows.
    QCOMPARE(book.rowCount, 3);
    QCOMPARE(int(book.width(1)), 14);
    QCOMPARE(int(book.width(2)), 16);
    QCOMPARE(book.width(3), 0.0);
    QCOMPARE(int(book.width(4)), 10);
    QCOMPARE(book.cells["A1"].fontSize, 12.0);
    QCOMPARE(book.cells["A2"].fontSize, 10.0);
    QCOMPARE(book.cells["B2"].horizontal, QStringLiteral("center"));
    // Checked on the header cell, since the column's alignment applies to row 1 as well as to the
    // data.
    QCOMPARE(book.cells["C1"].horizontal, QStringLiteral("right"));
    QCOMPARE(book.cells["D2"].horizontal, QStringLiteral("left"));
}

void TestExportExcel::progressAndCounts()
{
    // Ten grid rows make each sheet row worth 10 percent. The bar runs one row ahead, (2 + 1) * 10
    // = 30 after the first data row, and is capped at 100, so nine data rows give eight distinct
    // values.
    CoolGrid *grid = callerGrid(10, 3);
    for (int r = 1; r < 10; ++r)
        grid->SetTextMatrix(r, 2, QString::number(r));
    m_app->ui().files.push_back(m_app->file("ten.xlsx"));
    // After sheet rows 2, 8 and 9 the bar shows 30, 90 and 100; after row 10 it stays at 100.
    QCOMPARE(runExport(), (QList<int>{30, 40, 50, 60, 70, 80, 90, 100}));
    // Both labels count data rows without the header: the total, and the last row written.
    QCOMPARE(m_count, QStringLiteral("9"));
    QCOMPARE(m_index, QStringLiteral("9"));
    // Grid row 9 lands in sheet row 10, as the header takes sheet row 1; grid column 2 is sheet
    // column B.
    QCOMPARE(XlsxReadBack(m_app->file("ten.xlsx")).text("B10"), QStringLiteral("9"));
}

void TestExportExcel::headerOnlyGrid()
{
    CoolGrid *grid = callerGrid(1, 3);
    grid->SetTextMatrix(0, 1, "A");
    const QString path = m_app->file("empty.xlsx");
    m_app->ui().files.push_back(path);
    // Without data rows the bar does not move, yet the export still succeeds and writes the
    // header.
    QVERIFY(runExport().isEmpty());
    QCOMPARE(m_count, QStringLiteral("0"));
    QCOMPARE(m_app->ui().shown.back().title, LangText("Public", "Success"));
    QCOMPARE(m_app->ui().lastText(), LangText("frmExportExcel", "ExportSuccess") + "\r\n" + path);
    XlsxReadBack book(path);
    QCOMPARE(book.text("A1"), QStringLiteral("A"));
    QCOMPARE(book.rowCount, 1);
    QCOMPARE(m_app->ui().fileRequests.back().defaultSuffix, QStringLiteral("xlsx"));
    QVERIFY(m_app->ui().fileRequests.back().filter.contains("*.xlsx"));
}

void TestExportExcel::overwriteQuestion_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("OK replaces") << true;
    QTest::newRow("Cancel keeps") << false;
}

void TestExportExcel::overwriteQuestion()
{
    QFETCH(bool, replace);
    CoolGrid *grid = callerGrid(2, 3);
    grid->SetTextMatrix(1, 2, "new");
    const QString path = m_app->file("old.xlsx");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
    // Closed before the export so that the three bytes are on disk and no open handle gets in the
    // way of replacing the file.
    f.close();
    m_app->ui().files.push_back(path);
    m_app->ui().answers.push_back(replace ? Ui::Answer::Ok : Ui::Answer::Cancel);
    runExport();
    QCOMPARE(m_app->ui().shown[0].text, LangText("frmExportExcel", "ErrTip1"));
    QCOMPARE(m_app->ui().shown[0].buttons, Ui::Buttons::OkCancel);
    // Replacing shows the question and then the success message; cancelling ends after the
    // question.
    QCOMPARE(m_app->ui().shown.size(), size_t(replace ? 2 : 1));
    if (replace)
        QCOMPARE(XlsxReadBack(path).text("B2"), QStringLiteral("new"));
    else
        QCOMPARE(QFileInfo(path).size(), qint64(3));
}

void TestExportExcel::stopKeepsTheOldFile()
{
    // Enough rows that the export is still running when the timer below fires.
    CoolGrid *grid = callerGrid(400, 6);
    for (int r = 1; r < 400; ++r)
        grid->SetTextMatrix(r, 2, QString::number(r));
    const QString path = m_app->file("keep.xlsx");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("the operator's old workbook");
    f.close();
    // The file exists, so the overwrite question comes up. No answer is queued for it, and the
    // default reply lets the export go on, as stoppedWhileRunning confirms.
    m_app->ui().files.push_back(path);
    bool stoppedWhileRunning = false;
    const QList<int> progress = runExport([&](frmExportExcel *w) {
        // Armed before the start click, it fires the first time the export lets events through.
        // With w as its context it cannot fire after the window is gone.
        QTimer::singleShot(0, w, [w, &stoppedWhileRunning] {
            stoppedWhileRunning = w->IsRunning();
            w->findChild<QPushButton *>("cmdStop")->click();
        });
    });
    QVERIFY(stoppedWhileRunning);
    // How far the bar got depends on when Stop was handled, so only reaching 100 is ruled out.
    QVERIFY(progress.isEmpty() || progress.last() < 100);
    QCOMPARE(m_app->ui().shown.size(), size_t(1)); // only the overwrite question; no success
    QFile again(path);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), QByteArray("the operator's old workbook"));
    // The second pattern together with QDir::Hidden also finds dot files, so a half-written
    // temporary workbook left beside the old one would show up.
    QCOMPARE(QDir(m_app->path()).entryList({"*.xlsx", ".*.xlsx"}, QDir::Files | QDir::Hidden),
             QStringList{"keep.xlsx"});
}

void TestExportExcel::closeRefusedWhileRunning()
{
    CoolGrid *grid = callerGrid(200, 4);
    grid->SetTextMatrix(1, 1, "x");
    // The file does not exist yet, so no overwrite question appears and the refusal is the first
    // message.
    m_app->ui().files.push_back(m_app->file("busy.xlsx"));
    bool visibleAfterRefusal = false, closedAfterStop = false;
    runExport([&](frmExportExcel *w) {
        // The window has to be visible first, or isVisible() could not tell a refused close from
        // an accepted one.
        w->show();
        // All steps run within one timer call while the export is still on the stack below it.
        // Stop must therefore lift the refusal at once, not only after the export loop has
        // returned.
        QTimer::singleShot(0, w, [w, &visibleAfterRefusal, &closedAfterStop] {
            w->close();
            visibleAfterRefusal = w->isVisible();
            w->findChild<QPushButton *>("cmdStop")->click();
            w->findChild<QPushButton *>("cmdClose")->click(); // after Stop it closes
            closedAfterStop = !w->isVisible();
        });
    });
    QVERIFY(visibleAfterRefusal);
    QVERIFY(closedAfterStop);
    QCOMPARE(m_app->ui().shown.size(), size_t(1)); // neither a second refusal nor a success
    QCOMPARE(m_app->ui().shown.at(0).text, LangText("frmExportExcel", "ErrTip2"));
    QCOMPARE(m_app->ui().shown.at(0).icon, Ui::Icon::Exclamation);
}

void TestExportExcel::unknownCallerAndCancelledDialog()
{
    callerGrid(2, 2);
    frmExportExcel w;
    w.CallerName = QStringLiteral("frmfilerelation"); // keys compare exactly, case included
    w.cmdStartExport_Click();
    QCOMPARE(m_app->ui().lastText(), LangText("frmExportExcel", "ErrTip3"));
    // The caller is looked up before the file dialog, so an unknown name never gets as far as
    // asking for a file.
    QVERIFY(m_app->ui().fileRequests.empty());
    QVERIFY(!w.IsRunning());

    w.CallerName = QStringLiteral("frmFileRelation");
    w.cmdStartExport_Click(); // the file dialog is cancelled: nothing written, nothing said
    QCOMPARE(m_app->ui().fileRequests.size(), size_t(1));
    QCOMPARE(m_app->ui().shown.size(), size_t(1));
    QVERIFY(!w.IsRunning());

    // A folder that cannot be written: the failure is reported, no success follows.
    m_app->ui().files.push_back(m_app->file("no-such-folder/out.xlsx"));
    w.cmdStartExport_Click();
    // Counts add up over the test: the unknown caller gave the first message, the cancelled dialog
    // none, and this failure the second.
    QCOMPARE(m_app->ui().shown.size(), size_t(2));
    QCOMPARE(m_app->ui().shown.back().icon, Ui::Icon::Critical);
    QVERIFY(m_app->ui().lastText().contains("GridToExcel"));
    QVERIFY(!w.IsRunning());
}

void TestExportExcel::cellTooLongIsReported()
{
    CoolGrid *grid = callerGrid(3, 3);
    // The first data row is valid, so the failure comes only after a good row, and still no file
    // may remain.
    grid->SetTextMatrix(1, 2, "fits");
    grid->SetTextMatrix(2, 2, QString(40000, QLatin1Char('x'))); // more than a worksheet cell holds
    const QString path = m_app->file("long.xlsx");
    m_app->ui().files.push_back(path);
    runExport();
    // Reported instead of a silently empty cell; no success, no file.
    QCOMPARE(m_app->ui().shown.size(), size_t(1));
    QCOMPARE(m_app->ui().shown.back().icon, Ui::Icon::Critical);
    QVERIFY(m_app->ui().lastText().contains("GridToExcel"));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(m_app->path()).entryList({"*.xlsx", ".*.xlsx"}, QDir::Files | QDir::Hidden), QStringList());
}

void TestExportExcel::numbersAreNumberCells()
{
    // Column by column: plain numbers only -> number cells; a code with leading zeros, a date,
    // an exponent or one word among the numbers keeps the whole column text. Grid column 1
    // (sheet column A) is the tick column.
    CoolGrid *grid = callerGrid(4, 9);
    const QStringList rows[] = {
        {"12", "0012", "2024-03-05", "7", "1e5", "3", "123456789012345678"},
        {"-3.25", "12", "2024-03-06", "", "2", "x", "1"},
        {"0", "7", "2024-03-07", "0.5", "3", "4", "2"}};
    // List column c goes to grid column c + 2, so the seven lists fill sheet columns B to H and
    // leave A to the ticks.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 7; ++c)
            grid->SetTextMatrix(r + 1, c + 2, rows[r][c]);
    for (int c = 1; c < 9; ++c)
        grid->SetTextMatrix(0, c, QString::number(c)); // the header stays text even when it reads as a number
    const QString path = m_app->file("numbers.xlsx");
    m_app->ui().files.push_back(path);
    runExport();
    XlsxReadBack book(path);
    QVERIFY(book.ok);
    QVERIFY(!book.cells["B1"].number);
    // Column E stays numeric although E3 is empty: a blank cell does not turn its column into
    // text.
    for (const char *ref : {"B2", "B3", "B4", "E2", "E4"})
        QVERIFY2(book.cells[ref].number, ref);
    // Compared as a number, because the file may spell the same value differently.
    QCOMPARE(book.text("B3").toDouble(), -3.25);
    QVERIFY(!book.cells["E3"].number); // an empty cell stays blank
    // C3 holds a plain 12 and H3 a plain 1; they are text only because 0012 and the 18-digit value
    // sit in the same columns.
    for (const char *ref : {"C2", "C3", "D2", "F2", "F3", "G2", "H3"})
        QVERIFY2(!book.cells[ref].number && book.cells[ref].textFormat, ref);
    QCOMPARE(book.text("C2"), QStringLiteral("0012"));
    QCOMPARE(book.text("H2"), QStringLiteral("123456789012345678")); // more digits than a number keeps
}

void TestExportExcel::windowTestsNoRightOfItsOwn()
{
    // An operator who may open the lookup list but has no export flag: the list exports, as its
    // own command tests no export right; the export window tests none either.
    m_app->loginAs("op", "65=100000");
    CoolGrid *grid = callerGrid(2, 3);
    grid->SetTextMatrix(1, 2, "Han");
    const QString path = m_app->file("noright.xlsx");
    m_app->ui().files.push_back(path);
    runExport();
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(m_app->ui().shown.size(), size_t(1));
    QCOMPARE(m_app->ui().lastText().section(QStringLiteral("\r\n"), 0, 0), LangText("frmExportExcel", "ExportSuccess"));
}

void TestExportExcel::longListGoesOnInFurtherSheets_data()
{
    QTest::addColumn<int>("rows");        // data rows of the list
    QTest::addColumn<QStringList>("sheets");  // each sheet's data, first column, below the header
    QTest::newRow("one full sheet") << 3 << QStringList{"1 2 3"};
    QTest::newRow("one row over") << 4 << QStringList{"1 2 3", "4"};
    QTest::newRow("three sheets") << 8 << QStringList{"1 2 3", "4 5 6", "7 8"};
}

void TestExportExcel::longListGoesOnInFurtherSheets()
{
    QFETCH(int, rows);
    QFETCH(QStringList, sheets);
    // One row more than the data, for the header.
    CoolGrid *grid = callerGrid(rows + 1, 3);
    // Column 1 is the tick column of the list window; switched off here so that it can carry the
    // row numbers.
    grid->SetColBoolean(1, false);
    grid->SetTextMatrix(0, 1, QStringLiteral("No"));
    grid->SetTextMatrix(0, 2, QStringLiteral("Memo"));
    for (int r = 1; r <= rows; ++r) {
        grid->SetTextMatrix(r, 1, QString::number(r));
        grid->SetTextMatrix(r, 2, QStringLiteral("row %1").arg(r));
    }
    const QString path = m_app->file("long.xlsx");
    m_app->ui().files.push_back(path);
    // The limit counts data rows only; each sheet has its header on top, so a full sheet has four
    // rows. It must be set before the start click.
    runExport([](frmExportExcel *w) { w->SetRowsPerSheet(3); });
    // The index runs on across sheets: eight rows end at 8, not at the 2 rows of the third sheet.
    QCOMPARE(m_index, QString::number(rows));
    // Goes one sheet past the expected number, so that a surplus sheet, such as an empty one after
    // exactly three rows, is caught.
    for (int n = 1; n <= sheets.size() + 1; ++n) {
        XlsxReadBack sheet(path, n);
        if (n > sheets.size()) {
            QVERIFY2(!sheet.ok, "a sheet more than the list needs");
            break;
        }
        QVERIFY(sheet.ok);
        QCOMPARE(sheet.text("A1"), QStringLiteral("No"));
        QCOMPARE(sheet.text("B1"), QStringLiteral("Memo"));
        QStringList firstColumn;
        for (int r = 2; r <= sheet.rowCount; ++r)
            firstColumn << sheet.text(QStringLiteral("A%1").arg(r));
        QCOMPARE(firstColumn.join(' '), sheets.at(n - 1));
        // Checks that the columns stay on the same row after a sheet change: with eight rows the
        // third sheet ends with 8 in A3 and "row 8" in B3.
        QCOMPARE(sheet.text(QStringLiteral("B%1").arg(sheet.rowCount)), QStringLiteral("row ") + firstColumn.last());
    }
}

// The class is declared in a .cpp file, so its moc output has to be included below; without it the
// Q_OBJECT parts would not link.
QTEST_MAIN(TestExportExcel)
#include "tst_exportexcel.moc"
