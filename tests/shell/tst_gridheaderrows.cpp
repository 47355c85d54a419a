// The list grid's second header row, header merging and sorting by a header click, and the
// "hh:mm" time box with its check.
#include "core/TextRules.h"
#include "shell/CoolGrid.h"
#include "shell/CoolGridHeader.h"
#include "shell/TimeTextBox.h"

#include <QHeaderView>
#include <QtTest>

// Drives CoolGrid, its header and TimeTextBox through their public calls and through simulated
// clicks and keys, then reads the texts back. Grid row numbers count from the top header row, so
// data begins at row FixedRows(), and a change of the header count renumbers the data rows. Each
// test builds its own widget, so nothing carries over from one to the next. Qt Test runs
// hourMinuteCheck once for each row that hourMinuteCheck_data adds.
class TestGridHeaderRows : public QObject {
    Q_OBJECT
private slots:
    void secondHeaderRowShiftsDataRows();
    void headerClickSorts();
    void sortKeepsTicksWithTheirRows();
    void hourMinuteCheck_data();
    void hourMinuteCheck();
    void timeBoxText();
};

void TestGridHeaderRows::secondHeaderRowShiftsDataRows()
{
    CoolGrid grid;
    grid.SetCols(4);
    // Measured while there is one header row; the later check against twice this value then holds
    // for whatever font the machine uses.
    const int oneRowHeight = grid.horizontalHeader()->sizeHint().height();
    grid.SetFixedRows(2);
    QCOMPARE(grid.FixedRows(), 2);
    QCOMPARE(grid.Rows(), 2);
    QCOMPARE(grid.horizontalHeader()->sizeHint().height(), 2 * oneRowHeight);
    grid.SetTextMatrix(0, 2, QStringLiteral("Group"));
    grid.SetTextMatrix(1, 2, QStringLiteral("Start"));
    // The count includes the header rows: 4 means headers 0 and 1 plus data rows 2 and 3.
    grid.SetRows(4);
    grid.SetTextMatrix(2, 2, QStringLiteral("first"));
    grid.SetTextMatrix(3, 2, QStringLiteral("second"));
    // "-1" in column 1 is a tick. TickedRows() must answer with grid row 3, not with the model's
    // row 1.
    grid.SetTextMatrix(3, 1, QStringLiteral("-1"));
    QCOMPARE(grid.TextMatrix(0, 2), QStringLiteral("Group"));
    QCOMPARE(grid.TextMatrix(1, 2), QStringLiteral("Start"));
    QCOMPARE(grid.TextMatrix(2, 2), QStringLiteral("first"));
    QCOMPARE(grid.RowTexts(1).value(2), QStringLiteral("Start"));
    QCOMPARE(grid.TickedRows(), QVector<int>{3});
    // The data row numbered 2 is the model's first row, so a table-widget look sees it at 0.
    QCOMPARE(grid.item(0, 2)->text(), QStringLiteral("first"));
    grid.SetRow(3);
    QCOMPARE(grid.Row(), 3);
    // Back to one header row: the data rows stay, numbered from 1 again.
    grid.SetFixedRows(1);
    // Four rows less one header row leaves three, and "first" moves from row 2 to row 1.
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(grid.TextMatrix(1, 2), QStringLiteral("first"));

    // Merging paints only; the texts stay per cell.
    grid.SetFixedRows(2);
    grid.SetMergeRow(0, true);
    grid.SetMergeCol(1, true);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Going back to one header row dropped the second row's texts.
    QCOMPARE(grid.TextMatrix(1, 2), QString());
    grid.SetTextMatrix(1, 2, QStringLiteral("Start"));
    // grab() makes the grid paint itself with merging on, so the next check sees the texts after a
    // merged paint.
    QVERIFY(!grid.grab().isNull());
    QCOMPARE(grid.TextMatrix(1, 2), QStringLiteral("Start"));
}

void TestGridHeaderRows::headerClickSorts()
{
    CoolGrid grid;
    grid.SetCols(3);
    grid.SetFixedRows(2);
    // Chosen so that text order and number order differ: as texts "100" would come before "9".
    const QStringList values{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("abc"), QStringLiteral("100")};
    grid.SetRows(2 + int(values.size()));
    for (int i = 0; i < values.size(); ++i)
        grid.SetTextMatrix(2 + i, 2, values[i]);
    grid.SetSortable(true);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QHeaderView *header = grid.horizontalHeader();
    // The middle of the section keeps the click off its edges, where a press would start a resize.
    // The point is in viewport coordinates because the click is sent to the viewport.
    const QPoint at(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2);
    auto column = [&] {
        QStringList texts;
        for (int r = 2; r < grid.Rows(); ++r)
            texts << grid.TextMatrix(r, 2);
        return texts;
    };
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    // Numbers as numbers, before texts.
    QCOMPARE(column(), (QStringList{"9", "10", "100", "abc"}));
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // A second click on the same column turns the whole order round, so the text now comes before
    // the numbers.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(column(), (QStringList{"abc", "100", "10", "9"}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The header rows never move.
    QCOMPARE(grid.FixedRows(), 2);
}

void TestGridHeaderRows::sortKeepsTicksWithTheirRows()
{
    CoolGrid grid;
    grid.SetCols(3);
    grid.SetRows(4);
    grid.SetTextMatrix(1, 2, QStringLiteral("M0003-1"));
    grid.SetTextMatrix(2, 2, QStringLiteral("M0001-1"));
    grid.SetTextMatrix(3, 2, QStringLiteral("M0002-1"));
    // The tick is set on M0003-1 in row 1. Sorting takes that row to 3, and a tick kept by
    // position would still answer 1.
    grid.SetTicked(1, true);
    grid.Sort(2, Qt::AscendingOrder);
    QCOMPARE(grid.TextMatrix(1, 2), QStringLiteral("M0001-1"));
    QCOMPARE(grid.TextMatrix(3, 2), QStringLiteral("M0003-1"));
    QCOMPARE(grid.TickedRows(), QVector<int>{3});
}

void TestGridHeaderRows::hourMinuteCheck_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("midnight") << "00:00" << true;
    QTest::newRow("last minute") << "23:59" << true;
    QTest::newRow("24:00") << "24:00" << false;
    QTest::newRow("12:60") << "12:60" << false;
    QTest::newRow("25:00") << "25:00" << false;
    QTest::newRow("unfilled") << "__:__" << false;
    QTest::newRow("half typed") << "12:3_" << false;
    QTest::newRow("one-digit hour") << "8:30" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("seconds") << "08:30:00" << false;
    // Five characters with the colon in place, so length and colon alone cannot decide; the blank
    // must be refused as a digit.
    QTest::newRow("blank inside") << "08: 3" << false;
}

void TestGridHeaderRows::hourMinuteCheck()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsValidHourMinute(text), valid);
}

void TestGridHeaderRows::timeBoxText()
{
    TimeTextBox box;
    QCOMPARE(box.Text(), QStringLiteral("__:__"));
    QVERIFY(!box.IsValid());
    box.SetText(QStringLiteral("08:30"));
    QCOMPARE(box.Text(), QStringLiteral("08:30"));
    QVERIFY(box.IsValid());
    box.clear();
    // The box steps over the colon by itself: 1 and 2 fill the hour, 5 the first minute place, and
    // the "9" typed later goes on from there.
    QTest::keyClicks(&box, QStringLiteral("125"));
    QCOMPARE(box.Text(), QStringLiteral("12:5_"));
    QVERIFY(!box.IsValid());
    QTest::keyClicks(&box, QStringLiteral("9"));
    QCOMPARE(box.Text(), QStringLiteral("12:59"));
    QVERIFY(box.IsValid());
    // Letters are not taken.
    box.clear();
    // The refused letters use up no place, so 1 and 2 still land in the hour.
    QTest::keyClicks(&box, QStringLiteral("ab12"));
    QCOMPARE(box.Text(), QStringLiteral("12:__"));
    box.SetText(QString());
    QCOMPARE(box.Text(), QStringLiteral("__:__"));
}

QTEST_MAIN(TestGridHeaderRows)
#include "tst_gridheaderrows.moc"
