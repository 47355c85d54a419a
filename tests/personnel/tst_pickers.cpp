// The quick-find dialog and the employee chooser on both engines: modes and first lists, the
// department restriction, sorting, the exact search, OK and Close values; picking by department
// and by tick, removing, and OK into a stand-in caller.
#include "TestApp.h"
#include "PersonnelTestData.h"

#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "personnel/frmChooseEmployee.h"
#include "shell/frmQFind.h"
#include "shell/CoolGrid.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace PersonnelTestData;

namespace {
QStringList Rows(QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0) + QLatin1Char('|') + list->topLevelItem(i)->text(1);
    return out;
}

void Restrict(const QString &departs)
{
    gUserDeparts = departs;
    gDepartFilter = BuildDepartFilter(departs);
}

void Staff()
{
    AddDepartments();
    AddEmployee("E1", " Ann ", "Sales", "00100001");
    AddEmployee("E2", "Bob", "Works");
    AddEmployee("E3", "Ann", "Sales East");
    AddEmployee("E4", "Nobody", "Gone"); // a department that no longer exists
}

QStringList Ids(CoolGrid *grid)
{
    QStringList out;
    for (int r = 1; r < grid->Rows(); ++r)
        out << grid->TextMatrix(r, 2);
    return out;
}
} // namespace

class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void init() { Restrict(QString()); }
    void quickFindModes_data() { TestApp::AddEngineRows(); }
    void quickFindModes();
    void quickFindSearchAndResult_data() { TestApp::AddEngineRows(); }
    void quickFindSearchAndResult();
    void chooserPicking_data() { TestApp::AddEngineRows(); }
    void chooserPicking();
};

void TestPickers::quickFindModes()
{
    TESTAPP_FOR_ENGINE(app);
    Staff();
    // An edited employee keeps his place: the lists stand in number order on both engines.
    ExecuteSql(QStringLiteral("update Employee set vEmp_name='Ann' where vEmp_id='E1'"));
    frmQFind d;
    const auto open = [&d](const QString &mode) {
        d.CallerName = mode;
        d.Form_Load();
        return Rows(d.ListView);
    };
    QCOMPARE(open("frmRegleaveInfo"), QStringList({"E1|Ann", "E2|Bob", "E3|Ann", "E4|Nobody"}));
    QCOMPARE(d.ListView->currentItem()->text(0), QStringLiteral("E1"));
    QCOMPARE(d.ListView->headerItem()->text(0), LangText("frmQFind", "ID"));
    QCOMPARE(open("frmCardTempManageAdd").first(), QStringLiteral("Ann|E1"));
    QCOMPARE(open("frmSignCardInfo").size(), 4);
    // Exact keys only; modes over tables this installation does not have yet list nothing.
    for (const char *mode : {"frmregleaveinfo", "", "frmAllRegleaveInfo", "frmAllSignCardInfo", "frmCardTempManage"})
        QVERIFY2(open(QLatin1String(mode)).isEmpty(), mode);
    // The schema's own Regleave makes way for a small one of the two columns read here.
    ExecuteSql(QStringLiteral("drop table if exists Regleave"));
    ExecuteSql(QStringLiteral("create table Regleave (cId varchar(20), emp_id varchar(20))"));
    ExecuteSql(QStringLiteral("insert into Regleave values('QJ1','E2'),('QJ2','E3')"));
    ExecuteSql(QStringLiteral("update Regleave set emp_id='E2' where cId='QJ1'"));
    QCOMPARE(open("frmAllRegleaveInfo"), QStringList({"QJ1|Bob", "QJ2|Ann"}));
    // The operator's departments limit the employee lists and the documents.
    Restrict(QStringLiteral("Sales East/Works"));
    QCOMPARE(open("frmRegleaveInfo"), QStringList({"E2|Bob", "E3|Ann"}));
    Restrict(QStringLiteral("Sales East"));
    QCOMPARE(open("frmAllRegleaveInfo"), QStringList({"QJ2|Ann"}));
    Restrict(QString());

    // Header clicks reverse the direction each time, whichever column.
    open("frmRegleaveInfo");
    d.ListView_ColumnClick(1);
    QCOMPARE(Rows(d.ListView).first(), QStringLiteral("E1|Ann"));
    d.ListView_ColumnClick(1);
    QCOMPARE(Rows(d.ListView).first(), QStringLiteral("E4|Nobody"));
    d.ListView_ColumnClick(0);
    QCOMPARE(Rows(d.ListView).first(), QStringLiteral("E1|Ann"));
}

void TestPickers::quickFindSearchAndResult()
{
    TESTAPP_FOR_ENGINE(app);
    Staff();
    AddEmployee("O'Neil", "Pat", "Works");
    const auto search = [](frmQFind &d, const QString &text, bool enter) {
        d.txtFind->setText(text);
        if (enter) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
            QCoreApplication::sendEvent(d.txtFind, &key);
        } else {
            d.findChild<QPushButton *>(QStringLiteral("cmd_Search"))->click();
        }
        return Rows(d.ListView);
    };
    frmQFind d;
    d.CallerName = QStringLiteral("frmRegleaveInfo");
    d.Form_Load();
    QCOMPARE(search(d, "Ann", false), QStringList({"E3|Ann"}));            // " Ann " is stored with its blanks
    QCOMPARE(search(d, "An", true), QStringList());                        // whole values only
    QCOMPARE(search(d, "00100001", false), QStringList({"E1|Ann"}));       // card number
    QCOMPARE(search(d, "Sales", true), QStringList({"E1|Ann"}));           // department name
    QCOMPARE(search(d, "O'Neil", false), QStringList({"O'Neil|Pat"}));     // a quote is a character
    QCOMPARE(d.focusWidget(), d.findChild<QPushButton *>(QStringLiteral("cmdOK")));
    // The search keeps to the operator's departments.
    Restrict(QStringLiteral("Sales East"));
    QCOMPARE(search(d, "Bob", false), QStringList());
    QCOMPARE(search(d, "Ann", false), QStringList({"E3|Ann"}));
    Restrict(QString());

    // OK gives the selected row's first column; Close and an empty list give nothing.
    app.ui().modalHandlers.push_back([](QDialog *dlg) {
        auto *f = qobject_cast<frmQFind *>(dlg);
        f->ListView->setCurrentItem(f->ListView->topLevelItem(1));
        f->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        return dlg->result();
    });
    QCOMPARE(QuickFind(QStringLiteral("frmRegleaveInfo")), QStringLiteral("E2"));
    app.ui().modalHandlers.push_back([](QDialog *dlg) {
        auto *f = qobject_cast<frmQFind *>(dlg);
        f->ListView->itemDoubleClicked(f->ListView->topLevelItem(0), 0);
        return dlg->result();
    });
    QCOMPARE(QuickFind(QStringLiteral("frmCardTempManageAdd")), QStringLiteral("Ann"));
    app.ui().modalHandlers.push_back([](QDialog *dlg) {
        dlg->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
        return dlg->result();
    });
    QCOMPARE(QuickFind(QStringLiteral("frmRegleaveInfo")), QString());
    app.ui().modalHandlers.push_back([](QDialog *dlg) {
        dlg->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        return dlg->result();
    });
    QCOMPARE(QuickFind(QStringLiteral("nothing")), QString());
}

void TestPickers::chooserPicking()
{
    TESTAPP_FOR_ENGINE(app);
    Staff();
    AddEmployee("E5", "Cy", "Sales");
    // A stand-in for the leave entry window: its grid and its own employee's number.
    QWidget caller;
    caller.setObjectName(QStringLiteral("frmRegleaveInfo"));
    auto *grid = new CoolGrid(&caller);
    grid->setObjectName(QStringLiteral("CoolGrid"));
    grid->SetCols(5);
    grid->SetRows(3);
    grid->SetTextMatrix(1, 2, QStringLiteral("OLD"));
    auto *own = new QLineEdit(&caller);
    own->setObjectName(QStringLiteral("txtEmpId"));
    own->setText(QStringLiteral("E5"));

    frmChooseEmployee c;
    QCOMPARE(Ids(c.CoolGrid0), QStringList({"E1", "E2", "E3", "E5"})); // only employees of existing departments
    // No department chosen: refused.
    c.cmdAddDE_Click();
    QCOMPARE(app.ui().lastText(), LangText("frmChooseEmployee", "ErrTip1"));
    // "Sales" brings its sub-department too, each employee once.
    c.TV->setCurrentItem(c.TV->topLevelItem(0)->child(0));
    c.cmdAddDE_Click();
    c.cmdAddDE_Click();
    QCOMPARE(Ids(c.CoolGrid1), QStringList({"E1", "E5", "E3"}));
    // Ticking adds, unticking removes (also one who came by department).
    // (the operator's tick runs the after-edit handler; it is run here for the ticks the test sets)
    const auto tick = [&c](int row, bool on) {
        c.CoolGrid0->SetTicked(row, on);
        c.CoolGrid_AfterEdit(row);
    };
    tick(2, true);
    tick(1, true);
    tick(1, false);
    QCOMPARE(Ids(c.CoolGrid1), QStringList({"E5", "E3", "E2"}));
    // Removing ticked chosen rows leaves the other list's ticks.
    c.CoolGrid1->SetTicked(2, true);
    c.cmdDelete_Click();
    QCOMPARE(Ids(c.CoolGrid1), QStringList({"E5", "E2"}));
    QVERIFY(c.CoolGrid0->IsTicked(2));
    // OK replaces the caller's rows, leaving out the caller's own employee.
    c.CallerName = QStringLiteral("frmRegleaveInfo");
    c.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    QCOMPARE(Ids(grid), QStringList({"E2"}));
    QCOMPARE(grid->TextMatrix(1, 4), QStringLiteral("Works"));
    QVERIFY(c.CallerName.isEmpty());

    // A restricted operator's chooser lists only his departments' employees.
    Restrict(QStringLiteral("Works"));
    frmChooseEmployee limited;
    QCOMPARE(Ids(limited.CoolGrid0), QStringList({"E2"}));
    QCOMPARE(limited.tbDepart->count(), 2);
}

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
