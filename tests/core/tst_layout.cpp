// Layout services: the desktop work area in the units the windows take it in, and a split panel
// whose pane is given another control.
#include "platform/SplitPanel.h"
#include "platform/Ui.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void workArea();
    void paneTakesAnotherControl();
};

void TestLayout::workArea()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(area.width() > 0);
    QCOMPARE(WorkAreaLeft(), area.left());
    QCOMPARE(WorkAreaTop(), area.top());
    QCOMPARE(WorkAreaWidth(), area.width() * 15);
    QCOMPARE(WorkAreaHeight(), area.height() * 15);
}

void TestLayout::paneTakesAnotherControl()
{
    QWidget window;
    auto *panel = new SplitPanel(&window);
    auto *grid = new QLabel(QStringLiteral("grid"));
    auto *doors = new QLabel(QStringLiteral("doors"));
    auto *other = new QLabel(QStringLiteral("other grid"));
    panel->setControl1(grid);
    panel->setControl2(doors);
    panel->setControl1(other);
    QCOMPARE(panel->count(), 2);
    QCOMPARE(panel->widget(0), other);
    QCOMPARE(panel->widget(1), doors);
    QCOMPARE(panel->Control1(), other);
    // The replaced control is kept (not deleted), out of sight.
    QCOMPARE(grid->parentWidget(), &window);
    QVERIFY(grid->isHidden());
    panel->setControl2(doors); // the same control again changes nothing
    QCOMPARE(panel->count(), 2);
    QCOMPARE(panel->widget(1), doors);
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
