// The department window and editor on both engines: the tree (levels, roots, restriction), add,
// rename with its cascade, delete with every refusal, and names holding a quote.
#include "TestApp.h"
#include "PersonnelTestData.h"

#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "personnel/frmDepart.h"
#include "personnel/frmDepartAdd.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace PersonnelTestData;

namespace {
// Passed to loginAs by each test; addAndRename later puts "2=100000" in its place to see adding
// refused.
const QString kDepartRights = QStringLiteral("2=111111/3=111111");

QString DepartLang(const char *section, const char *key) { return LangText(QLatin1String(section), QLatin1String(key)); }

// The tree as "depth:text" lines in node order.
QStringList TreeLines(QTreeWidget *tree)
{
    QStringList out;
    // Visits a node before its children. It is a std::function, captured by reference, because the
    // lambda calls itself. A node with children that is not expanded gets "(closed)", so a
    // collapsed Sales would read "1:Sales(closed)" and an exact comparison also checks that the
    // branches are open.
    std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *n, int depth) {
        out << QString::number(depth) + QLatin1Char(':') + n->text(0) + (n->childCount() && !n->isExpanded() ? "(closed)" : "");
        for (int i = 0; i < n->childCount(); ++i)
            walk(n->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return out;
}

// A failed QVERIFY2 marks the test as failed but returns from this helper only; the caller then
// runs on with the previous current item.
void Select(frmDepart &w, const QString &name)
{
    QTreeWidgetItem *node = w.Builder().FindNode(name);
    QVERIFY2(node, qPrintable(name));
    w.TV->setCurrentItem(node);
}

// A modal handler typing a name into the editor and pressing OK; the test closes it when it stays.
std::function<int(QDialog *)> TypeName(const QString &name, QString *modeSeen = nullptr)
{
    // The handler may run long after this function returns, so it holds the name by value; the
    // string behind modeSeen must outlive it. What the editor opened with is recorded as
    // "mode|department|name box" before the box is overwritten.
    return [name, modeSeen](QDialog *d) {
        if (modeSeen)
            *modeSeen = d->property("Mode").toString() + QLatin1Char('|') + d->property("DepartId").toString() + QLatin1Char('|')
                        + d->findChild<QLineEdit *>(QStringLiteral("txtDepart"))->text();
        d->findChild<QLineEdit *>(QStringLiteral("txtDepart"))->setText(name);
        d->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        // A refused name leaves the editor open without an Accepted result, so Cancel is pressed
        // to end it and the caller gets the rejected result.
        if (d->result() != QDialog::Accepted)
            d->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        return d->result();
    };
}
} // namespace

// Every test runs once per engine row supplied by the _data slot of the same name, and builds its
// own login, departments and window.
class TestDepartments : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row. The department limit is global and two of the tests
    // leave one set, which would otherwise hide nodes from the next run. Rights are not reset
    // here, as each test hands its own to loginAs.
    void init()
    {
        gUserDeparts.clear();
        gDepartFilter = decltype(gDepartFilter)();
    }
    void treeLevelsAndRestriction_data() { TestApp::AddEngineRows(); }
    void treeLevelsAndRestriction();
    void addAndRename_data() { TestApp::AddEngineRows(); }
    void addAndRename();
    void deleteRefusals_data() { TestApp::AddEngineRows(); }
    void deleteRefusals();
};

// Compares the whole tree as text, first without a limit, then under two limits, rebuilding it
// once from the toolbar and once from the popup menu.
void TestDepartments::treeLevelsAndRestriction()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kDepartRights);
    AddDepartments();
    // Eleven levels below "Works": only ten levels show.
    QString parent = QStringLiteral("Works");
    // Each department becomes the parent of the next. With Works at depth 0, L9 at depth 9 is the
    // tenth level and L10 at depth 10 is the first one left out.
    for (int i = 1; i <= 10; ++i) {
        const QString name = QStringLiteral("L%1").arg(i);
        ExecuteSql(QStringLiteral("insert into Depart values(?,?)"), {name, parent});
        parent = name;
    }
    // Its parent has no row, so no root leads to it and it must not appear at any depth.
    ExecuteSql(QStringLiteral("insert into Depart values('Orphan','Nowhere')"));
    frmDepart w;
    const QStringList lines = TreeLines(w.TV);
    // Only the first five lines are compared because the L chain follows Works. Siblings are
    // expected in the order they were inserted: Sales stands before O'Brien's, which sorting by
    // name would reverse.
    QCOMPARE(lines.mid(0, 5), QStringList({"0:Company", "1:Sales", "2:Sales East", "1:O'Brien's", "0:Works"}));
    QVERIFY(lines.contains("9:L9"));
    QVERIFY(!lines.contains("10:L10"));
    QVERIFY(!lines.join(',').contains("Orphan"));
    // The node's user data is the name with an "R" in front, while FindNode takes the bare name.
    QCOMPARE(w.Builder().FindNode("Sales East")->data(0, Qt::UserRole).toString(), QStringLiteral("RSales East"));

    // An operator limited to "Sales East" sees every root, but not Sales, nor anything under it.
    gUserDeparts = QStringLiteral("Sales East");
    // The filter is a separate global derived from the list, so both are set before the tree is
    // rebuilt.
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    w.RunToolbarCommand("cmdRefe");
    // Sales East is permitted but still missing, because its parent Sales has no node to hang it
    // on. The L chain under Works is gone as well.
    QCOMPARE(TreeLines(w.TV), QStringList({"0:Company", "0:Works"}));
    // Names are separated by "/". With Sales listed too, Sales East has its parent back and shows
    // again.
    gUserDeparts = QStringLiteral("Sales/Sales East/O'Brien's");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    w.RunPopupCommand(4);
    QCOMPARE(TreeLines(w.TV), QStringList({"0:Company", "1:Sales", "2:Sales East", "1:O'Brien's", "0:Works"}));
}

// The steps build on each other: each uses the departments the earlier ones left. A modal handler
// is queued before the command that opens the editor, and the recorded messages are cleared
// between steps so that a check sees only its own.
void TestDepartments::addAndRename()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kDepartRights);
    frmDepart w;
    // An empty table: the first department is a root.
    app.ui().modalHandlers.push_back(TypeName(QStringLiteral(" Head office")));
    w.RunToolbarCommand("cmdNew");
    // The name was typed with a leading space and is found without it. A null parent would read as
    // 'x', so the root must be stored with an empty string; the node count below shows that the
    // department really exists.
    QCOMPARE(Value("select coalesce(vUpDepartId,'x') from Depart where vDepart='Head office'"), QString());
    QCOMPARE(app.ui().lastText(), DepartLang("frmDepartAdd", "AddOk"));
    QCOMPARE(w.TV->topLevelItemCount(), 1);

    // With departments present and none chosen, add is refused.
    app.ui().clear();
    w.RunPopupCommand(1);
    QCOMPARE(app.ui().lastText(), DepartLang("frmDepart", "ErrTip4"));
    // No editor was opened: the refusal comes before the dialog, not from it.
    QVERIFY(app.ui().modalNames.empty());

    // A name with a quote is stored as typed, under the chosen department; a duplicate anywhere is refused.
    Select(w, "Head office");
    QString seen;
    app.ui().modalHandlers.push_back(TypeName(QStringLiteral("O'Brien's"), &seen));
    w.RunToolbarCommand("cmdNew");
    // The editor opens in "new" mode for the chosen department with an empty name box.
    QCOMPARE(seen, QStringLiteral("new|Head office|"));
    QCOMPARE(Value("select vUpDepartId from Depart where vDepart=?", {"O'Brien's"}), QStringLiteral("Head office"));
    Select(w, "O'Brien's");
    app.ui().clear();
    app.ui().modalHandlers.push_back(TypeName(QStringLiteral("Head office")));
    w.RunToolbarCommand("cmdNew");
    // The first message is checked, so anything shown after the refusal does not matter.
    QCOMPARE(app.ui().shown.front().text, DepartLang("frmDepartAdd", "ErrTip2"));
    Select(w, "O'Brien's");
    app.ui().clear();
    // A name of blanks only counts as missing.
    app.ui().modalHandlers.push_back(TypeName(QStringLiteral("   ")));
    w.RunToolbarCommand("cmdNew");
    QCOMPARE(app.ui().shown.front().text, DepartLang("frmDepartAdd", "ErrTip1"));
    // Head office and O'Brien's; neither refused name left a row.
    QCOMPARE(Count("select count(*) from Depart"), 2);

    // The name box takes twelve characters.
    frmDepartAdd editor;
    editor.txtDepart->setText(QStringLiteral("ABCDEFGHIJKLMNOP"));
    QCOMPARE(editor.txtDepart->text(), QStringLiteral("ABCDEFGHIJKL"));

    // Rename: children and employees follow, in one go; "AddOk" follows a rename too.
    ExecuteSql(QStringLiteral("insert into Depart values('Team','O''Brien''s')"));
    ExecuteSql(QStringLiteral("insert into Depart values('Squad','Team')"));
    AddEmployee("E1", "Ann", "O'Brien's");
    // The rows were inserted past the window, so its tree has to be rebuilt before it is used
    // again.
    w.BuildDepartTree();
    Select(w, "O'Brien's");
    app.ui().clear();
    app.ui().modalHandlers.push_back(TypeName(QStringLiteral("Smith & Co"), &seen));
    // Emits the tree's signal directly, which opens the editor for a rename just as a double click
    // would.
    w.TV->itemDoubleClicked(w.TV->currentItem(), 0);
    QCOMPARE(seen, QStringLiteral("update|O'Brien's|O'Brien's"));
    QCOMPARE(app.ui().lastText(), DepartLang("frmDepartAdd", "AddOk"));
    QCOMPARE(Value("select vUpDepartId from Depart where vDepart='Team'"), QStringLiteral("Smith & Co"));
    // Only direct children store the renamed department as their parent; Squad points at Team and
    // must stay as it was.
    QCOMPARE(Value("select vUpDepartId from Depart where vDepart='Squad'"), QStringLiteral("Team"));
    QCOMPARE(Value("select vDepart from Employee where vEmp_id='E1'"), QStringLiteral("Smith & Co"));
    QCOMPARE(Count("select count(*) from Depart where vDepart=?", {"O'Brien's"}), 0);
    // Keeping the current name passes; renaming to another existing name is refused.
    Select(w, "Smith & Co");
    app.ui().clear();
    app.ui().modalHandlers.push_back(TypeName(QStringLiteral("Team")));
    w.RunToolbarCommand("cmdUpdate");
    QCOMPARE(app.ui().shown.front().text, DepartLang("frmDepartAdd", "ErrTip2"));
    QCOMPARE(Value("select vDepart from Employee where vEmp_id='E1'"), QStringLiteral("Smith & Co"));
    // Nothing selected: rename refused; a missing right: nothing opens.
    w.TV->clearSelection();
    // Clearing the selection leaves Qt's current item in place, so that is dropped separately.
    w.TV->setCurrentItem(nullptr);
    app.ui().clear();
    w.RunToolbarCommand("cmdUpdate");
    QCOMPARE(app.ui().lastText(), DepartLang("frmDepart", "ErrTip5"));
    gUserRights = QStringLiteral("2=100000");
    app.ui().clear();
    w.RunToolbarCommand("cmdNew");
    QVERIFY(app.ui().lastText().contains(DepartLang("mdlWindow", "Tip2")));
    QVERIFY(app.ui().modalNames.empty());
}

// Goes through the refusals while Sales East still has an employee, then removes the employee and
// answers the question with No and with Yes.
void TestDepartments::deleteRefusals()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kDepartRights);
    AddDepartments();
    AddEmployee("E1", "Ann", "Sales East");
    // Left out of the operator's list below, so the tree shows O'Brien's without children although
    // the table holds one.
    ExecuteSql(QStringLiteral("insert into Depart values('Hidden','O''Brien''s')"));
    gUserDeparts = QStringLiteral("Sales/Sales East/O'Brien's");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    frmDepart w;
    // Runs the popup delete and returns the first message shown, or an empty string if there was
    // none. The prepared answers are saved and put back because clear() would drop them along with
    // the old messages.
    const auto tryDelete = [&](const char *name) {
        const auto answers = app.ui().answers;
        app.ui().clear();
        app.ui().answers = answers;
        if (name)
            Select(w, QLatin1String(name));
        else
            w.TV->clearSelection();
        w.RunPopupCommand(3);
        return app.ui().shown.empty() ? QString() : app.ui().shown.front().text;
    };
    QCOMPARE(tryDelete(nullptr), DepartLang("frmDepart", "ErrTip1"));
    QCOMPARE(tryDelete("Works"), DepartLang("frmDepart", "DeleErr"));   // a root, though empty
    QCOMPARE(tryDelete("Sales"), DepartLang("frmDepart", "ErrTip2"));   // has a sub-department
    QCOMPARE(tryDelete("O'Brien's"), DepartLang("frmDepart", "ErrTip2")); // its only child is hidden from the operator
    QCOMPARE(tryDelete("Sales East"), DepartLang("frmDepart", "ErrTip3")); // has an employee
    // The employee was the last obstacle, so the next attempt gets as far as the question.
    ExecuteSql(QStringLiteral("delete from Employee"));
    app.ui().answers = {Ui::Answer::No};
    QCOMPARE(tryDelete("Sales East"), DepartLang("frmDepart", "DeleAsk"));
    QCOMPARE(Count("select count(*) from Depart where vDepart='Sales East'"), 1);
    app.ui().answers = {Ui::Answer::Yes};
    tryDelete("Sales East");
    QCOMPARE(Count("select count(*) from Depart where vDepart='Sales East'"), 0);
    // The window's tree has dropped the department too, without a refresh from the test.
    QVERIFY(!w.Builder().FindNode("Sales East"));
}

QTEST_MAIN(TestDepartments)
#include "tst_departments.moc"
