// The shared list grid and list-window pattern: header row, tick column, widths in twips, loading
// from gListSql with the count in the status bar, commands on toolbar and pop-up alike.
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "shell/CoolGrid.h"
#include "shell/ListWindow.h"
#include "shell/StatusPanels.h"

#include <QDialog>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

class TestListWindow : public QObject {
    Q_OBJECT
private slots:
    void gridConventions();
    void formatStringAndWidths();
    void loadDataCountsRows_data() { TestApp::AddEngineRows(); }
    void loadDataCountsRows();
    void commandsShareRightTest();
    void closeEndsTheModalHost();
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

QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
