// The shared list grid and list-window pattern: header row, tick column, widths in twips, loading
// from gListSql with the count in the status bar, commands on toolbar and pop-up alike; lists of
// hundreds of thousands of rows read in pages; a list in the main window.
#include "TestApp.h"
#include "tests/platform/XlsxReadBack.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/RuntimeError.h"
#include "shell/CoolGrid.h"
#include "shell/DeviceResultLines.h"
#include "shell/GridRowStore.h"
#include "shell/ListQuery.h"
#include "shell/ListWindow.h"
#include "shell/ShellWindows.h"
#include "shell/StatusPanels.h"
#include "shell/frmExportExcel.h"
#include "shell/frmFileRelation.h"
#include "shell/frmMDI.h"

#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QtTest>

class TestListWindow : public QObject {
    Q_OBJECT
private slots:
    // The main window opens the shell's own windows by name.
    void initTestCase() { RegisterShellWindows(); }
    void gridConventions();
    void rowsAddedTogether();
    void formatStringAndWidths();
    void loadDataCountsRows_data() { TestApp::AddEngineRows(); }
    void loadDataCountsRows();
    void commandsShareRightTest();
    void closeEndsTheModalHost();
    void gridEditsKeepRowsApart();
    void countLeavesOutTheOrder_data();
    void countLeavesOutTheOrder();
    void largeListReadsInPages_data() { TestApp::AddEngineRows(); }
    void largeListReadsInPages();
    void boundListReadsThroughACursor_data() { TestApp::AddEngineRows(); }
    void boundListReadsThroughACursor();
    void listInTheMainWindow_data();
    void listInTheMainWindow();
    void eachLookupListHasItsCaption();
};

void TestListWindow::gridConventions()
{
    CoolGrid grid;
    grid.SetCols(4);
    grid.SetRows(4);
    QCOMPARE(grid.Rows(), 4);
    QCOMPARE(grid.Cols(), 4);
    grid.SetTextMatrix(2, 2, QStringLiteral("abc"));
    QCOMPARE(grid.TextMatrix(2, 2), QStringLiteral("abc"));
    // The tick column reads "-1" only when ticked; any other text counts as unticked.
    grid.SetTextMatrix(1, 1, QStringLiteral("-1"));
    grid.SetTextMatrix(2, 1, QStringLiteral("1"));
    QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("-1"));
    QCOMPARE(grid.TextMatrix(2, 1), QString());
    QCOMPARE(grid.TickedRows(), QVector<int>{1});
    grid.TickAll(true);
    QCOMPARE(grid.TickedRows(), (QVector<int>{1, 2, 3}));
    grid.TickAll(false);
    QVERIFY(grid.TickedRows().isEmpty());
    // Only the tick column can be changed by the operator.
    QVERIFY(grid.item(0, 1)->flags() & Qt::ItemIsUserCheckable);
    QVERIFY(!(grid.item(0, 2)->flags() & Qt::ItemIsEditable));
    QCOMPARE(grid.TextMatrix(9, 2), QString());
}

void TestListWindow::rowsAddedTogether()
{
    // An empty last row takes the first row added; the others follow in one insertion, cells
    // beyond the last column dropped.
    CoolGrid grid;
    grid.SetCols(4);
    grid.SetColBoolean(1, false);
    grid.SetRows(5);
    grid.SetTextMatrix(1, 1, QStringLiteral("a"));
    grid.SetTextMatrix(4, 2, QStringLiteral("gone"));
    grid.SetRows(3);  // row 2 is the empty last row
    QSignalSpy inserted(grid.model(), &QAbstractItemModel::rowsInserted);
    const int first = AddGridRows(&grid, {{QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")},
                                          {QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h")}});
    QCOMPARE(first, 2);
    QCOMPARE(grid.Rows(), 5);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 2);  // data rows 2 and 3: grid rows 3 and 4
    QCOMPARE(inserted.at(0).at(2).toInt(), 3);
    QCOMPARE(grid.RowTexts(1), (QStringList{QString(), QStringLiteral("a"), QString(), QString()}));
    QCOMPARE(grid.RowTexts(2), (QStringList{QString(), QStringLiteral("b"), QString(), QString()}));
    QCOMPARE(grid.RowTexts(3), (QStringList{QString(), QStringLiteral("c"), QStringLiteral("d"), QString()}));
    QCOMPARE(grid.RowTexts(4), (QStringList{QString(), QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g")}));
    // A filled last row keeps its row: the next comes after it.
    QCOMPARE(AddGridRow(&grid, {QStringLiteral("i")}), 5);
    QCOMPARE(grid.TextMatrix(5, 1), QStringLiteral("i"));
    // In a tick column only "-1" ticks.
    CoolGrid ticks;
    ticks.SetCols(3);
    ticks.AddRows({{QString(), QStringLiteral("-1"), QStringLiteral("x")}, {QString(), QStringLiteral("1"), QStringLiteral("y")}});
    QCOMPARE(ticks.Rows(), 3);
    QCOMPARE(ticks.TickedRows(), QVector<int>{1});
    QCOMPARE(ticks.TextMatrix(2, 1), QString());
    QCOMPARE(ticks.TextMatrix(2, 2), QStringLiteral("y"));
}

void TestListWindow::formatStringAndWidths()
{
    CoolGrid grid;
    grid.SetFormatString(QStringLiteral("|<Tick|^Id|>Name"));
    QCOMPARE(grid.Cols(), 4);
    QCOMPARE(grid.HeaderTexts(), (QStringList{QString(), QStringLiteral("Tick"), QStringLiteral("Id"), QStringLiteral("Name")}));
    QCOMPARE(grid.ColAlignment(2), int(CoolGrid::CenterCenter));
    QCOMPARE(grid.ColAlignment(3), int(CoolGrid::RightCenter));
    // Widths stay in twips as set, whatever the screen's pixels.
    for (int twips : {1450, 1550, 1000}) {
        grid.SetColWidth(2, twips);
        QCOMPARE(grid.ColWidth(2), twips);
        QCOMPARE(grid.columnWidth(2), CoolGrid::TwipsToPixels(twips));
    }
}

void TestListWindow::loadDataCountsRows()
{
    TESTAPP_FOR_ENGINE(app);
    ExecuteSql(QStringLiteral("delete from Log"));
    for (int i = 1; i <= 3; ++i)
        ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values(?,?)"),
                   {QStringLiteral("line %1").arg(i), QStringLiteral("2024-03-0%1 10:00:00").arg(i)});
    ListWindow window(QStringLiteral("frmUserManage"), 52);
    gListSql = QStringLiteral("select '',LogText,dTime from Log order by LogText");
    window.LoadData();
    CoolGrid *grid = window.findChild<CoolGrid *>(QStringLiteral("CoolGrid"));
    QVERIFY(grid);
    QCOMPARE(grid->Rows(), 4);
    QCOMPARE(grid->TextMatrix(1, 2), QStringLiteral("line 1"));
    QCOMPARE(grid->TextMatrix(3, 3), QStringLiteral("2024-03-03 10:00:00"));
    QCOMPARE(grid->TextMatrix(1, 1), QString());
    QCOMPARE(StatusPanelText(2), window.CountText(3));
    QVERIFY(StatusPanelText(2).endsWith(QStringLiteral("[3]")));

    // A reload clears the ticks; an empty result still writes its count.
    window.SelectAll();
    QCOMPARE(grid->TickedRows().size(), 3);
    gListSql = QStringLiteral("select '',LogText from Log where 1=0");
    window.LoadData();
    QCOMPARE(grid->Rows(), 1);
    QVERIFY(StatusPanelText(2).endsWith(QStringLiteral("[0]")));
}

void TestListWindow::commandsShareRightTest()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ListWindow window(QStringLiteral("frmUserManage"), 52);
    int runs = 0;
    window.AddCommand(QStringLiteral("cmdDelete"), QStringLiteral("Dele"), 4, [&] { ++runs; });
    window.AddCommand(QStringLiteral("cmdAll"), QStringLiteral("SeleAll"), 0, [&] { ++runs; });
    QAction *del = window.findChild<QAction *>(QStringLiteral("cmdDelete"));
    QVERIFY(del);
    QVERIFY(window.PopupMenu()->actions().contains(del));
    QVERIFY(window.ToolBar()->actions().contains(del));
    QVERIFY(window.findChild<QToolButton *>(QStringLiteral("cmdDelete")));

    app.loginAs(QStringLiteral("clerk"), QStringLiteral("52=111000"));
    del->trigger();
    QCOMPARE(runs, 0);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(!window.RunCommand(QStringLiteral("cmdDelete")));
    QVERIFY(window.RunCommand(QStringLiteral("cmdAll")));
    QCOMPARE(runs, 1);
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("52=111100"));
    QVERIFY(window.RunCommand(QStringLiteral("cmdDelete")));
    QCOMPARE(runs, 2);
    QVERIFY(!window.RunCommand(QStringLiteral("cmdNothing")));
}

void TestListWindow::closeEndsTheModalHost()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // A list window shown modally sits in a host dialog; its Close ends that dialog, not only itself.
    QDialog host;
    auto *layout = new QVBoxLayout(&host);
    QPointer<ListWindow> window = new ListWindow(QStringLiteral("frmUserManage"), 52);
    layout->addWidget(window);
    window->AddCommand(QStringLiteral("cmdClose"), QStringLiteral("Close"), 0, [&] { window->CloseWindow(); });
    host.show();
    QVERIFY(window->RunCommand(QStringLiteral("cmdClose")));
    QVERIFY(!host.isVisible());
    QCOMPARE(host.result(), int(QDialog::Rejected));
}

void TestListWindow::gridEditsKeepRowsApart()
{
    // Cells are rewritten many times over, in rows of every length: each row keeps only its own.
    CoolGrid grid;
    grid.SetCols(5);
    grid.SetRows(301);
    for (int pass = 0; pass < 40; ++pass)
        for (int r = 1; r <= 300; ++r)
            grid.SetTextMatrix(r, 1 + (r + pass) % 4, QString(r % 7 * pass, QChar(0x4e00 + r)) + QString::number(pass));
    for (int r = 1; r <= 300; ++r)
        for (int c = 2; c <= 4; ++c) {
            const int pass = ((c - 1 - r) % 4 + 4) % 4 + 36; // the last pass that wrote this cell
            QCOMPARE(grid.TextMatrix(r, c), QString(r % 7 * pass, QChar(0x4e00 + r)) + QString::number(pass));
        }
    QCOMPARE(grid.RowTexts(5).size(), 5);
    QCOMPARE(grid.RowTexts(5)[3], grid.TextMatrix(5, 3));
    // Fewer columns drop the cells beyond; columns added again come back empty.
    const QString kept = grid.TextMatrix(7, 2);
    grid.SetCols(3);
    grid.SetCols(5);
    QCOMPARE(grid.TextMatrix(7, 4), QString());
    QCOMPARE(grid.TextMatrix(7, 2), kept);
    // A column that stops being a tick column shows its ticks as text, and back.
    grid.SetTicked(3, true);
    grid.SetColBoolean(1, false);
    QCOMPARE(grid.TextMatrix(3, 1), QStringLiteral("-1"));
    grid.SetTextMatrix(4, 1, QStringLiteral("-1"));
    grid.SetColBoolean(1, true);
    QCOMPARE(grid.TickedRows(), (QVector<int>{3, 4}));
}

void TestListWindow::countLeavesOutTheOrder_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("counted");
    QTest::newRow("order") << "select a from t order by a desc ;" << "select a from t";
    QTest::newRow("ORDER BY") << "SELECT a FROM t ORDER  BY a" << "SELECT a FROM t";
    QTest::newRow("limit") << "select a from t order by a limit 5" << "select a from t order by a limit 5";
    QTest::newRow("inner") << "select a from (select a from t order by a limit 3) x"
                           << "select a from (select a from t order by a limit 3) x";
    QTest::newRow("quoted") << "select 'order by' from t" << "select 'order by' from t";
    QTest::newRow("name") << "select border_by from t order by border_by" << "select border_by from t";
}

void TestListWindow::countLeavesOutTheOrder()
{
    QFETCH(QString, sql);
    QFETCH(QString, counted);
    QCOMPARE(ListQuery::CountSql(sql), "select count(*) from (" + counted + ") as listcount");
}

void TestListWindow::largeListReadsInPages()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("52=111111"));
    constexpr int kRows = 200000;
    ExecuteSql(QStringLiteral("delete from Log"));
    ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) with recursive n(i) as (select 1 union all "
                              "select i+1 from n where i<%1) select 'line ' || i, %2 from n")
                   .arg(kRows)
                   .arg(Dialect::Now()));
    QVERIFY(gLastSqlOk);
    ListWindow window(QStringLiteral("frmUserManage"), 52);
    gListSql = QStringLiteral("select '',iLogId,LogText from Log order by iLogId");
    window.LoadData();
    CoolGrid *grid = window.Grid();

    // The whole count at once, only the first rows read.
    QCOMPARE(grid->Rows(), kRows + 1);
    QCOMPARE(StatusPanelText(2), window.CountText(kRows));
    QVERIFY(grid->Loading());
    QVERIFY(grid->Model()->FetchedRows() < kRows / 10);
    QCOMPARE(grid->TextMatrix(1, 3), QStringLiteral("line 1"));
    QCOMPARE(grid->TextMatrix(2, 3), QStringLiteral("line 2"));

    // Ticks on rows not read yet, and a connection reopened while the list is read.
    grid->SetTicked(kRows, true);
    grid->SetTicked(70000, true);
    ReopenConnection();
    QCOMPARE(grid->TextMatrix(kRows, 3), QStringLiteral("line %1").arg(kRows));
    QCOMPARE(grid->TextMatrix(123457, 3), QStringLiteral("line 123457"));
    grid->FetchAll();
    QVERIFY(!grid->Loading());
    QCOMPARE(grid->Rows(), kRows + 1);
    QCOMPARE(grid->TickedRows(), (QVector<int>{70000, kRows}));
    window.SelectAll();
    QCOMPARE(grid->TickedRows().size(), kRows);
    window.ClearAll();
    QVERIFY(grid->TickedRows().isEmpty());
    QCOMPARE(window.Data().RecordCount(), kRows);
    QVERIFY(grid->Model()->Bytes() < size_t(kRows) * 64);

    // Export of the whole list: every row, in order, in the workbook.
    const QString path = app.file(QStringLiteral("big.xlsx"));
    app.ui().files.push_back(path);
    app.ui().modalHandlers.push_back([](QDialog *d) {
        d->findChild<QPushButton *>(QStringLiteral("cmdStartExport"))->click();
        return int(QDialog::Accepted);
    });
    grid->TickAll(true);
    frmExportExcel exporter(&window);
    exporter.CallerName = QStringLiteral("frmUserManage");
    Ui::RunModal(&exporter);
    const XlsxReadBack book(path);
    QVERIFY(book.ok);
    QCOMPARE(book.rowCount, kRows + 1);
    QCOMPARE(book.cells.value(QStringLiteral("C2")).text, QStringLiteral("line 1"));
    QCOMPARE(book.cells.value(QStringLiteral("C%1").arg(kRows + 1)).text, QStringLiteral("line %1").arg(kRows));
    QCOMPARE(book.cells.value(QStringLiteral("A%1").arg(kRows + 1)).text, QStringLiteral("-1"));
}

static QString FirstValue(const QString &sql)
{
    Recordset rs = ExecuteSql(sql);
    return rs.IsOpen() && !rs.Eof() ? rs.Text(0) : QString();
}

void TestListWindow::boundListReadsThroughACursor()
{
    TESTAPP_FOR_ENGINE(app);
    ExecuteSql(QStringLiteral("delete from Log"));
    for (int i = 1; i <= 30; ++i)
        ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values(?,?)"),
                   {i % 3 ? QStringLiteral("line %1").arg(i) : QStringLiteral("it's %1?").arg(i),
                    QDateTime(QDate(2024, 3, 1), QTime(8, 0)).addDays(i)});
    const auto read = [](const QString &sql, const QVariantList &params) {
        ListQuery query;
        GridRowStore store;
        RuntimeError error(0, QString());
        if (!query.Open(sql, params, &error))
            return QStringList{error.description};
        while (query.Fetch(store, 7)) {
        }
        QStringList rows;
        for (int r = 0; r < store.Count(); ++r)
            rows << store.RowCells(r, 3).mid(1).join(QLatin1Char('|'));
        return rows;
    };
    // Dates, numbers, texts with quotes and marks, and a mark inside a literal of the query.
    const QString sql = QStringLiteral("select LogText,dTime from Log where dTime>=? and dTime<? and LogText<>? "
                                       "and LogText<>'what?' and iLogId>? order by dTime");
    const QStringList rows = read(sql, {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QDateTime(QDate(2024, 3, 20), QTime(0, 0)),
                                        QStringLiteral("it's 9?"), 0});
    QCOMPARE(rows.size(), 14);
    QCOMPARE(rows.first(), QStringLiteral("line 4|2024-03-05 08:00:00"));
    QVERIFY(!rows.contains(QStringLiteral("it's 9?|2024-03-10 08:00:00")));
    QVERIFY(rows.contains(QStringLiteral("it's 12?|2024-03-13 08:00:00")));
    // A text compared with a number column is read as the server takes it, cursor or not.
    QCOMPARE(read(QStringLiteral("select LogText,dTime from Log where iLogId=?"), {QString::number(FirstValue("select min(iLogId) from Log").toInt())}),
             QStringList{QStringLiteral("line 1|2024-03-02 08:00:00")});
    if (app.engine() != TestApp::Engine::PostgreSQL)
        return;
    // On the server a long list with bound values is read through a cursor of its own connection.
    ListQuery query;
    GridRowStore store;
    QVERIFY(query.Open(sql, {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QDateTime(QDate(2024, 3, 20), QTime(0, 0)),
                             QStringLiteral("x"), 0}, nullptr));
    QCOMPARE(FirstValue("select count(*) from pg_stat_activity where datname=current_database() and query like 'FETCH FORWARD%'"), QStringLiteral("1"));
    QVERIFY(query.Fetch(store, 3));
}

void TestListWindow::listInTheMainWindow_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"English", "ChineseSimple", "ChineseTraditional"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

void TestListWindow::listInTheMainWindow()
{
    QFETCH(QString, language);
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("boss"), QStringLiteral("52=111111"));
    frmMDI w;
    w.show();
    w.MenuItem("mnuManageUser")->trigger();
    QCOMPARE(w.MdiArea()->subWindowList().size(), 1);
    QMdiSubWindow *frame = w.MdiArea()->subWindowList().first();
    auto *list = qobject_cast<ListWindow *>(frame->widget());
    QVERIFY(list);
    QCoreApplication::processEvents();

    // The list fills the work area, under its own caption, and its headers are never cut.
    QCOMPARE(frame->geometry(), w.MdiArea()->viewport()->rect());
    QCOMPARE(frame->windowTitle(), LangText("frmUserManage", "Caption"));
    CoolGrid *grid = list->Grid();
    for (int c = 0; c < grid->Cols(); ++c) {
        const int need = grid->horizontalHeader()->fontMetrics().horizontalAdvance(grid->TextMatrix(0, c));
        QVERIFY2(grid->columnWidth(c) >= need, qPrintable(grid->TextMatrix(0, c)));
    }
    QVERIFY(!grid->horizontalScrollBar()->isVisible());

    // The count stays while the list is open and goes with it.
    QCOMPARE(StatusPanelText(2), list->CountText(grid->Rows() - 1));
    frame->close();
    QCoreApplication::processEvents();
    QVERIFY(w.MdiArea()->subWindowList().isEmpty());
    QCOMPARE(StatusPanelText(2), QString());
}

void TestListWindow::eachLookupListHasItsCaption()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    QStringList captions;
    for (const char *kind : {"EduBackGround", "Nation", "ProvinceBackground"}) {
        frmFileRelation list;
        list.setProperty("ListKind", QString::fromLatin1(kind));
        captions << list.windowTitle();
    }
    QCOMPARE(captions, (QStringList{LangText("frmFileRelation", "Caption1"), LangText("frmFileRelation", "Caption2"),
                                    LangText("frmFileRelation", "Caption3")}));
    QCOMPARE(QSet<QString>(captions.begin(), captions.end()).size(), 3);
}

QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
