// The splitter control: panes placed by the control, direction, share of the first pane kept on
// resizing and taken from the divider, nested panels.
#include "platform/SplitPanel.h"

#include <QLabel>
#include <QtTest>

// Shows real SplitPanel windows and compares the sizes of their panes with the percentage asked
// for. One test follows a single share through a resize and a move of the divider; the other puts
// a stacked panel inside a side-by-side one. Both wait for the window to be exposed before
// measuring, because the panes get their final sizes only once the window is laid out.
class TestSplitPanel : public QObject {
    Q_OBJECT
private slots:
    void sideBySideShare();
    void stackedAndNested();
};

void TestSplitPanel::sideBySideShare()
{
    SplitPanel panel;
    auto *left = new QLabel(QStringLiteral("left"));
    auto *right = new QLabel(QStringLiteral("right"));
    panel.setControl1(left);
    panel.setControl2(right);
    panel.setHorizontalSplit(true);
    panel.setSplitPercent(40);
    panel.resize(1004, 300);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QCOMPARE(panel.orientation(), Qt::Horizontal);
    QCOMPARE(panel.widget(0), left);
    QCOMPARE(panel.widget(1), right);
    // Only the two labels are summed, so the divider's own width does not distort the share; the
    // 0.02 tolerance absorbs rounding to whole pixels.
    const double share = double(left->width()) / (left->width() + right->width());
    QVERIFY2(qAbs(share - 0.40) < 0.02, qPrintable(QString::number(share)));

    panel.resize(504, 300);
    // The resize reaches the panel through the event loop.
    const auto leftShare = [&] { return double(left->width()) / (left->width() + right->width()); };
    // Until the new layout is done the labels still add up to nearly 1004, and the share measured
    // would be the old one.
    QTRY_VERIFY_WITH_TIMEOUT(right->width() + left->width() < 504, 60000);
    QVERIFY2(qAbs(leftShare() - 0.40) < 0.02, qPrintable(QString::number(leftShare())));

    // Moving the divider changes the share that later resizes keep.
    panel.setSizes({125, 375});
    // QSplitter::setSizes does not emit this signal, so the test sends what a drag would: 125 of
    // 125 + 375 is 25 percent.
    emit panel.splitterMoved(125, 1);
    QCOMPARE(panel.SplitPercent(), 25);
    QCOMPARE(panel.property("SplitPercent").toInt(), 25);
}

void TestSplitPanel::stackedAndNested()
{
    SplitPanel outer;
    auto *inner = new SplitPanel;
    inner->setHorizontalSplit(false);
    inner->setControl1(new QLabel(QStringLiteral("top")));
    inner->setControl2(new QLabel(QStringLiteral("bottom")));
    outer.setControl1(new QLabel(QStringLiteral("tree")));
    outer.setControl2(inner);
    outer.setProperty("SplitPercent", 30);
    outer.resize(800, 600);
    outer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&outer));
    QVERIFY(!inner->HorizontalSplit());
    QCOMPARE(inner->orientation(), Qt::Vertical);
    // No percentage was set on the inner panel, so this is the default, an even split.
    QCOMPARE(inner->SplitPercent(), 50);
    const QList<int> s = inner->sizes();
    QVERIFY(qAbs(s.value(0) - s.value(1)) <= 2);
    QVERIFY(qAbs(outer.sizes().value(0) - (800 - outer.handleWidth()) * 30 / 100) <= 2);
}

QTEST_MAIN(TestSplitPanel)
#include "tst_splitpanel.moc"
