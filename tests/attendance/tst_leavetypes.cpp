// The leave types: adding up to 19, renaming and deleting by name, the refusals, and the position
// of a type among the types in ID order, on both engines.
#include "ShiftFixture.h"

#include "attendance/ShiftCodes.h"
#include "attendance/frmRegleaveType.h"

#include <QAction>
#include <QListWidget>

// Drives the leave type dialog through its actions and checks both the RegleaveType table and what
// the dialog shows. Rows come in through Exec or through the dialog itself, and LeaveTypePosition
// is tested straight against the table. Answers to the dialog's prompts are queued in
// app.ui().inputs before an action is triggered, and the prompts and messages it caused are read
// back from app.ui(). The tests with engine rows run once per engine.
class TestLeaveTypes : public QObject {
    Q_OBJECT
private slots:
    void positionsFollowIdOrder_data() { TestApp::AddEngineRows(); }
    void positionsFollowIdOrder();
    void addRenameDelete_data() { TestApp::AddEngineRows(); }
    void addRenameDelete();
    void nineteenTypesRefuseAnother_data();
    void nineteenTypesRefuseAnother();
    void typeInUseStays();
};

namespace {
// The order by ID makes last() the type with the highest id, which the tests rely on to find the
// newest one.
QStringList Names() { return Rows(QStringLiteral("select cRegleaveType from RegleaveType order by ID")); }
QStringList Shown(QWidget *w)
{
    QStringList names;
    auto *list = w->findChild<QListWidget *>(QStringLiteral("ListView1"));
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}
void AddNumberedTypes(int count)
{
    // The ids are left to the database. In a new table T1 gets id 1, which typeInUseStays counts
    // on.
    for (int i = 1; i <= count; ++i)
        Exec(QStringLiteral("insert into RegleaveType(cRegleaveType) values(?)"), {QStringLiteral("T%1").arg(i)});
}
} // namespace

void TestLeaveTypes::positionsFollowIdOrder()
{
    TESTAPP_FOR_ENGINE(app);
    // Inserted as 8, 3, 7, so that the order of insertion cannot pass for ID order.
    for (int id : {8, 3, 7})
        Exec(QStringLiteral("insert into RegleaveType(ID,cRegleaveType) values(?,?)"), {id, QStringLiteral("Type %1").arg(id)});
    QCOMPARE(LeaveTypePosition(3), 1);
    QCOMPARE(LeaveTypePosition(7), 2);
    QCOMPARE(LeaveTypePosition(8), 3);
    // No type has id 5. Positions count from 1, which leaves 0 to mean "not found".
    QCOMPARE(LeaveTypePosition(5), 0);
    frmRegleaveType w;
    QCOMPARE(Shown(&w), (QStringList{"Type 3", "Type 7", "Type 8"}));
}

void TestLeaveTypes::addRenameDelete()
{
    TESTAPP_FOR_ENGINE(app);
    frmRegleaveType w;
    // An empty list: rename and delete ask nothing.
    Trigger(&w, "cmdEdit");
    Trigger(&w, "cmdDel");
    QVERIFY(app.ui().inputRequests.empty());
    QVERIFY(app.ui().shown.empty());
    app.ui().inputs = {QStringLiteral(" Sick "), QStringLiteral("Annual"), QStringLiteral("Annual"), QString()};
    // The four queued answers go to the four adds in turn: two are stored, the second "Annual" is
    // refused with TipErr1, and the null string is Cancel, which adds no message of its own.
    for (int i = 0; i < 4; ++i)
        Trigger(&w, "cmdAdd");
    QCOMPARE(Names(), (QStringList{" Sick ", "Annual"})); // stored as typed; Cancel adds nothing
    QCOMPARE(app.ui().lastText(), Lang("frmRegleaveType", "TipErr1"));
    QCOMPARE(app.ui().inputRequests.front().title, Lang("frmRegleaveType", "AddType"));
    QCOMPARE(Shown(&w), Names());
    auto *list = w.findChild<QListWidget *>(QStringLiteral("ListView1"));
    list->setCurrentRow(1);
    app.ui().inputs = {QStringLiteral("Annual")};
    Trigger(&w, "cmdEdit");
    // Giving a type the name it already has is refused too.
    QCOMPARE(app.ui().lastText(), Lang("frmRegleaveType", "TipErr3"));
    list->setCurrentRow(1);
    app.ui().inputs = {QStringLiteral("Holiday")};
    Trigger(&w, "cmdEdit");
    // The renamed row keeps its id 2; Rows joins the columns with "|".
    QCOMPARE(Rows(QStringLiteral("select ID,cRegleaveType from RegleaveType order by ID")).last(), QStringLiteral("2|Holiday"));
    list->setCurrentRow(0);
    Trigger(&w, "cmdDel");
    QCOMPARE(Names(), QStringList{"Holiday"});
    // A new type takes an id above every one there ever was.
    app.ui().inputs = {QStringLiteral("Other")};
    Trigger(&w, "cmdAdd");
    QCOMPARE(Rows(QStringLiteral("select ID from RegleaveType where cRegleaveType='Other'")), QStringList{"3"});
}

void TestLeaveTypes::nineteenTypesRefuseAnother_data()
{
    QTest::addColumn<int>("stored");
    QTest::newRow("19") << 19;
    // One more than the limit, so a test for exactly 19 would let this case through.
    QTest::newRow("20 from elsewhere") << 20;
}

void TestLeaveTypes::nineteenTypesRefuseAnother()
{
    QFETCH(int, stored);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddNumberedTypes(stored);
    frmRegleaveType w;
    app.ui().inputs = {QStringLiteral("More")};
    Trigger(&w, "cmdAdd");
    QCOMPARE(app.ui().lastText(), Lang("frmRegleaveType", "Tip1"));
    // The refusal comes before the prompt, so "More" is still queued for the add further down.
    QVERIFY(app.ui().inputRequests.empty());
    QCOMPARE(Names().size(), stored);
    // Deleting one of 19 leaves 18, and the add brings it back to 19. With 20 stored, one delete
    // would still leave the table full.
    if (stored == 19) {
        Trigger(&w, "cmdDel");
        Trigger(&w, "cmdAdd");
        QCOMPARE(Names().last(), QStringLiteral("More"));
        QCOMPARE(Names().size(), 19);
    }
}

void TestLeaveTypes::typeInUseStays()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddNumberedTypes(2);
    Exec(QStringLiteral("insert into Regleave(cId,emp_id,type_id) values('QJ-1','E1',1)"));
    frmRegleaveType w;
    // No row is chosen here: the dialog opens with its first row current, which is T1, the type
    // the leave record uses.
    Trigger(&w, "cmdDel");
    QCOMPARE(app.ui().lastText(), Lang("frmRegleaveType", "TipErr2"));
    QCOMPARE(Names().size(), 2);
    w.findChild<QListWidget *>(QStringLiteral("ListView1"))->setCurrentRow(1);
    Trigger(&w, "cmdDel");
    QCOMPARE(Names(), QStringList{"T1"});
}

QTEST_MAIN(TestLeaveTypes)
#include "tst_leavetypes.moc"
