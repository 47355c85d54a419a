// Areas: the tree (ten levels, orphans left out, each root its own branch), adding, renaming in
// one go, deleting, and the refusals with their messages and rights.
#include "MonitorFixture.h"

#include "monitor/frmLayerMain.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

// Drives the area window through its actions and click slots and checks the tree it builds, the
// messages it shows and the rows left in LayerInfo and LayerDoorInfo. Dialog input is queued
// first: a handler pushed to modalHandlers runs inside the click that opens the dialog, so it must
// be in place before that click. The tree and editing tests run once for each engine row, the
// rights test once for each action.
class TestAreas : public QObject {
    Q_OBJECT
private slots:
    void init() {}
    void cleanup() {}
    void treeLevels_data() { TestApp::AddEngineRows(); }
    void treeLevels();
    void addRenameDelete_data() { TestApp::AddEngineRows(); }
    void addRenameDelete();
    void rights_data();
    void rights();

private:
    static void Select(QTreeWidget *tree, const QString &id);
    static void AnswerName(TestApp &app, const QString &name);
};

// Items carry "R" plus the area id under Qt::UserRole. An id that is not in the tree leaves the
// current item as it was, so the next click would act on the area chosen before.
void TestAreas::Select(QTreeWidget *tree, const QString &id)
{
    QTreeWidgetItemIterator it(tree);
    for (; *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == "R" + id)
            tree->setCurrentItem(*it);
}

// The handler runs after this function has returned, hence the name captured by value.
void TestAreas::AnswerName(TestApp &app, const QString &name)
{
    app.ui().modalHandlers.push_back([name](QDialog *d) {
        d->findChild<QLineEdit *>("txtLayerName")->setText(name);
        d->findChild<QPushButton *>("cmdSave")->click();
        return d->result();
    });
}

void TestAreas::treeLevels()
{
    TESTAPP_FOR_ENGINE(app);
    AddArea("L1", "");
    // Each area hangs under the one before, down to L11, one level more than the tree shows.
    for (int level = 2; level <= 11; ++level)
        AddArea(QStringLiteral("L%1").arg(level), QStringLiteral("L%1").arg(level - 1));
    // Its parent names no area, so no root leads to it.
    AddArea("Stray", "Nowhere");
    AddArea("Second root", "");
    AddArea("Under second", "Second root");
    frmLayerMain w;
    auto *tree = w.findChild<QTreeWidget *>("TV");
    QCOMPARE(tree->topLevelItemCount(), 2);
    int depth = 0;
    // Following first children alone measures the depth, since each area of this branch has one
    // child at most: L1 to L10 give 10.
    for (QTreeWidgetItem *node = tree->topLevelItem(0); node; node = node->childCount() ? node->child(0) : nullptr)
        ++depth;
    QCOMPARE(depth, 10);
    QCOMPARE(tree->topLevelItem(1)->childCount(), 1);
    QTreeWidgetItemIterator it(tree);
    int nodes = 0;
    for (; *it; ++it)
        ++nodes;
    QCOMPARE(nodes, 12);  // ten levels, the second root and its child; never the stray area
}

void TestAreas::addRenameDelete()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "69=11111");
    frmLayerMain w;
    auto *tree = w.findChild<QTreeWidget *>("TV");
    // An empty tree takes a root without a selection.
    AnswerName(app, " Site ");
    w.findChild<QAction *>("cmdAdd")->trigger();
    // The typed " Site " is stored trimmed, as both id and name.
    QCOMPARE(CountRows("select count(*) from LayerInfo where vLayerId='Site' and vLayerName='Site' and vUperLayerId=''"), 1);
    QCOMPARE(tree->topLevelItemCount(), 1);
    // A tree that is not empty needs the parent chosen.
    w.cmdAdd_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmLayerMain", "UpIdFirat"));
    QVERIFY(app.ui().shown.back().title.isEmpty());
    Select(tree, "Site");
    AnswerName(app, "Floor 1");
    w.cmdAdd_Click();
    Select(tree, "Floor 1");
    AnswerName(app, "Wing A");
    w.cmdAdd_Click();
    AddMembership("Floor 1", "M0001-1");
    // A taken name is refused and the dialog stays.
    Select(tree, "Site");
    // Captured by reference, which holds because the handler runs within cmdAdd_Click below. A
    // result of 0 alone would not tell a refused save from a cancelled dialog, so the Mode is
    // checked too.
    bool stayedOpen = false;
    app.ui().modalHandlers.push_back([&stayedOpen](QDialog *d) {
        d->findChild<QLineEdit *>("txtLayerName")->setText("Wing A");
        d->findChild<QPushButton *>("cmdSave")->click();
        stayedOpen = d->result() == 0 && d->property("Mode").toString() == QLatin1String("new");
        return int(QDialog::Rejected);
    });
    w.cmdAdd_Click();
    QVERIFY(stayedOpen);
    QCOMPARE(app.ui().lastText(), Lang("frmLayerAdd", "ErrTip"));
    QCOMPARE(CountRows("select count(*) from LayerInfo"), 3);
    // Rename: the area, its child's parent and its memberships together.
    Select(tree, "Floor 1");
    AnswerName(app, "Level 1");
    w.cmdUpdate_Click();
    // The name serves as the id, so a rename changes the key that Wing A's parent and the door's
    // membership refer to; left behind, both would point to no area.
    QCOMPARE(CountRows("select count(*) from LayerInfo where vLayerId='Level 1' and vUperLayerId='Site'"), 1);
    QCOMPARE(CountRows("select count(*) from LayerInfo where vUperLayerId='Level 1'"), 1);
    QCOMPARE(CountRows("select count(*) from LayerDoorInfo where vLayerId='Level 1'"), 1);
    QCOMPARE(CountRows("select count(*) from LayerInfo where vLayerId='Floor 1'"), 0);
    // Renaming an area deleted meanwhile writes nothing and says so.
    Select(tree, "Level 1");
    // Deleted behind the window's back: the tree still lists the area, so the dialog opens and
    // only the save finds it gone.
    ExecuteSql("delete from LayerInfo where vLayerId='Level 1'");
    AnswerName(app, "Level 2");
    w.cmdUpdate_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmLayerAdd", "LayerGone"));
    QCOMPARE(CountRows("select count(*) from LayerInfo where vLayerId='Level 2'"), 0);
    // Wing A still names Level 1 as its parent, so the row is put back; the window did not see
    // this insert and must rebuild its tree.
    AddArea("Level 1", "Site");
    w.BuildAreaTree();
    // Deleting: not the root, not an area with children; a leaf after Yes.
    Select(tree, "Site");
    w.cmdDelete_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmLayerMain", "DeleErr"));
    Select(tree, "Level 1");
    w.cmdDelete_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmLayerMain", "DeleErrChild"));
    Select(tree, "Wing A");
    // This No keeps the row. The second try queues no answer and the row goes.
    app.ui().answers.push_back(Ui::Answer::No);
    w.cmdDelete_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmLayerMain", "DeleAsk"));
    QCOMPARE(CountRows("select count(*) from LayerInfo where vLayerId='Wing A'"), 1);
    Select(tree, "Wing A");
    w.cmdDelete_Click();
    QCOMPARE(CountRows("select count(*) from LayerInfo where vLayerId='Wing A'"), 0);
    tree->clearSelection();
    // clearSelection leaves the current item set, so that is cleared as well.
    tree->setCurrentItem(nullptr);
    w.cmdDelete_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmLayerMain", "SeleFirst"));
}

void TestAreas::rights_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("add") << "cmdAdd";
    QTest::newRow("rename") << "cmdUpdate";
    QTest::newRow("delete") << "cmdDelete";
}

void TestAreas::rights()
{
    QFETCH(QString, action);
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", "69=10000");
    AddArea("Site", "");
    AddArea("Leaf", "Site");
    frmLayerMain w;
    // Leaf is neither a root nor a parent, so a refused delete can only come from the missing
    // right.
    Select(w.findChild<QTreeWidget *>("TV"), "Leaf");
    AnswerName(app, "Other");
    // A disabled action ignores trigger(), so the one message expected below also shows that the
    // action stays enabled and the refusal comes from its handler.
    w.findChild<QAction *>(action)->trigger();
    QCOMPARE(app.ui().modalNames.size(), size_t(0));
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(CountRows("select count(*) from LayerInfo"), 2);
}

QTEST_MAIN(TestAreas)
#include "tst_areas.moc"
