// The doors and readers window: what it loads, the checks of a save in their order with their
// messages, what it writes to the door, reader and area-link tables, a failing statement, and
// the reload of the open controller list when it closes.
#include "DoorFixture.h"

#include "doors/frmMacDoorInfo.h"
#include "shell/CoolGridLists.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Stands in for the controller list: counts its reloads.
class FakeMacList : public QWidget {
    Q_OBJECT
public:
    // The window is handed no pointer to this list. The object name and the invokable LoadData are
    // the link between them, so both names have to stay as they are.
    FakeMacList() { setObjectName("frmMacInfo"); }
    int loads = 0;
    Q_INVOKABLE void LoadData() { ++loads; }
};

// Columns 1 to 6 hold door id, name, delay, Chinese display, reader buzzer and area. TextMatrix
// counts door rows from 1, with the heading as row 0, whereas item() and the model count them from
// 0; the column numbers are the same in both.
CoolGrid *Doors(frmMacDoorInfo &w) { return w.findChild<CoolGrid *>("CoolGrid"); }
// Columns 1 to 4 hold the reader number, the role with its direction digit, and the marks stored
// as isApplyWork and isAndPassword.
CoolGrid *Readers(frmMacDoorInfo &w) { return w.findChild<CoolGrid *>("CoolGrid1"); }

// Gives the names in door id order, so a list compares position by position with the grid rows. A
// query that fails to open yields an empty list.
QStringList StoredNames(const QString &macId)
{
    QStringList names;
    Recordset rs = ExecuteSql("select vDoorName from MJ_DoorInfo where cMacId=? order by cDoorId", {macId});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        names << rs.Text(0);
    return names;
}

// Lists the areas a door belongs to, sorted by id. Doubled links would show up twice, as nothing
// is filtered out.
QStringList Areas(const QString &doorId)
{
    QStringList areas;
    Recordset rs = ExecuteSql("select vLayerId from LayerDoorInfo where vDoorId=? order by vLayerId", {doorId});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        areas << rs.Text(0);
    return areas;
}

// Builds a tree of two: A0 has no parent and is the root, A1 lies below it. QVERIFY returns only
// from this helper, so after a failure the calling case still runs on, already marked as failed.
void AddAreas()
{
    ExecuteSql("insert into LayerInfo(vLayerId,vLayerName,vUperLayerId) values('A0','Site','')");
    ExecuteSql("insert into LayerInfo(vLayerId,vLayerName,vUperLayerId) values('A1','Store','A0')");
    QVERIFY(gLastSqlOk);
}
} // namespace

// Fills the window's grids from the database by setting MacId, changes cells, presses OK, and then
// reads the tables to see what was stored. A refused save has to leave all tables as they were, so
// the refusal cases also change something valid and check that it was not written. Cases built on
// TESTAPP_FOR_ENGINE run once per database engine and data row; the others use a plain TestApp.
class TestDoorParameters : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Ui::SetBackend(nullptr); }
    void loadsDoorsAndReaders_data() { TestApp::AddEngineRows(); }
    void loadsDoorsAndReaders();
    void delayChecks_data();
    void delayChecks();
    void nameChecks_data() { TestApp::AddEngineRows(); }
    void nameChecks();
    void typedNameTakesWhatItsColumnHolds_data() { TestApp::AddEngineRows(); }
    void typedNameTakesWhatItsColumnHolds();
    void savesDoorsReadersAndAreas_data() { TestApp::AddEngineRows(); }
    void savesDoorsReadersAndAreas();
    void roles_data();
    void roles();
    void failingStatementKeepsTheWindowOpen();
    void editInProgressIsSavedAndListReloads();
};

void TestDoorParameters::loadsDoorsAndReaders()
{
    TESTAPP_FOR_ENGINE(app);
    AddAreas();
    // The leading 02 of the serial number gives a controller with two doors, 01 one with a single
    // door and 04 one with four.
    AddDoorController("M0001", "0200012");
    ExecuteSql("update MJ_DoorInfo set vDoorName='Front',Delay=5,bChnShow=1 where cDoorId='M0001-1'");
    ExecuteSql("update MJ_ReadInfo set isApplyWork=1 where cMacId='M0001' and cReadId=2");
    // Links the second door to A1, the area its grid row is expected to show.
    ExecuteSql("insert into LayerDoorInfo(vLayerId,vDoorId) values('A1','M0001-2')");
    frmMacDoorInfo w;
    QVERIFY(Doors(w) && Readers(w));
    QCOMPARE(Doors(w)->Rows(), 1); // nothing before MacId is set
    w.setProperty("MacId", "M0001");
    // A set flag is shown as -1 and a cleared one as an empty cell. The first door shows the root
    // area, the second the A1 linked above.
    QCOMPARE(GridRows(Doors(w), 6), (QList<QStringList>{{"M0001-1", "Front", "5", "-1", "", RootAreaId()},
                                                          {"M0001-2", "M0001-2", "3", "", "", "A1"}}));
    QCOMPARE(RootAreaId(), QStringLiteral("A0"));
    const QString in = Lang("frmMacAdd", "DoorIn"), out = Lang("frmMacAdd", "DoorOut");
    // Two doors bring four readers, in and out in turn. The mark set on reader 2 appears in its
    // third column only.
    QCOMPARE(GridRows(Readers(w), 4), (QList<QStringList>{{"1", in + "-1", "", ""}, {"2", out + "-2", "-1", ""},
                                                            {"3", in + "-1", "", ""}, {"4", out + "-2", "", ""}}));
    // An entry holds the id, a tab and the name. The id is what the cell keeps and what is saved;
    // the name is there for the operator.
    QCOMPARE(ColComboList(Doors(w), 6), QStringLiteral("A0\tSite|A1\tStore|"));
    QCOMPARE(ColComboList(Readers(w), 2), Lang("frmMacDoorInfo", "FormatString1"));
    // Every role offered ends in its direction digit.
    for (const QString &role : ComboListValues(Lang("frmMacDoorInfo", "FormatString1")))
        QVERIFY(role.endsWith("-1") || role.endsWith("-2"));
    // The id says which stored row a grid row belongs to, so it is closed to typing while the name
    // beside it is open.
    QVERIFY(!(Doors(w)->item(0, 1)->flags() & Qt::ItemIsEditable));
    QVERIFY(Doors(w)->item(0, 2)->flags() & Qt::ItemIsEditable);
    QVERIFY(!(Readers(w)->item(0, 1)->flags() & Qt::ItemIsEditable));
    QCOMPARE(w.windowTitle(), Lang("frmMacDoorInfo", "Caption"));
}

void TestDoorParameters::delayChecks_data()
{
    // Chooses the database engine. The other cases get this from AddEngineRows; here it is
    // combined by hand with the delays, 2 engines times 11 values making 22 rows.
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<bool>("stored");
    // Only whole seconds that the controller's frame carries are stored: a sign or a point is
    // refused here, not at the upload.
    const QPair<const char *, bool> cases[] = {{"256", true},  {"0", true},      {"-5", false},   {".5", false},
                                               {"2.5", false}, {"+5", false},    {"257", false},  {"0100", false},
                                               {"", false},    {"  ", false},    {"1a", false}};
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
        for (const auto &[delay, stored] : cases)
            QTest::addRow("%s %s", engine == int(TestApp::Engine::SQLite) ? "sqlite" : "postgres",
                          *delay ? delay : "empty")
                << engine << QString::fromLatin1(delay) << stored;
}

void TestDoorParameters::delayChecks()
{
    QFETCH(QString, delay);
    QFETCH(bool, stored);
    TESTAPP_FOR_ENGINE(app);
    AddDoorController("M0001", "0100012");
    frmMacDoorInfo w;
    w.setProperty("MacId", "M0001");
    // A valid change next to the delay under test. If the delay is refused, the old name must
    // still be stored, which shows that the check runs before the first write.
    Doors(w)->SetTextMatrix(1, 2, "Renamed");
    Doors(w)->SetTextMatrix(1, 3, delay);
    w.cmdOK_Click();
    if (stored) {
        QVERIFY(app.ui().shown.empty());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(ExecuteSql("select Delay from MJ_DoorInfo where cDoorId='M0001-1'").Text(0), delay);
    } else {
        QCOMPARE(app.ui().lastText(), Lang("frmMacDoorInfo", "ValidTimeNeed"));
        QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
        QCOMPARE(app.ui().shown.back().icon, Ui::Icon::Exclamation);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(StoredNames("M0001"), QStringList{"M0001-1"});
    }
}

// One window goes through four saves, three refused and one accepted. This also shows that a
// refusal leaves the grid contents in place: North, typed before the first save, is stored by the
// last.
void TestDoorParameters::nameChecks()
{
    TESTAPP_FOR_ENGINE(app);
    AddDoorController("M0001", "0400001");
    AddDoorController("M0002", "0100002");
    ExecuteSql("update MJ_DoorInfo set vDoorName='Lobby' where cDoorId='M0002-1'");
    frmMacDoorInfo w;
    w.setProperty("MacId", "M0001");
    CoolGrid *g = Doors(w);
    // A name repeated in the grid, in its last two rows: no door at all is written.
    g->SetTextMatrix(1, 2, "North");
    g->SetTextMatrix(3, 2, "Twin");
    // The blanks around the name are ignored in the comparison, so this equals the Twin in row 3.
    g->SetTextMatrix(4, 2, " Twin ");
    w.cmdOK_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmMacDoorInfo", "InValidName"));
    QCOMPARE(StoredNames("M0001"), (QStringList{"M0001-1", "M0001-2", "M0001-3", "M0001-4"}));
    // Names differing in letter case are two names.
    g->SetTextMatrix(4, 2, "TWIN");
    // A name of another controller's door in row 2: nothing is written, not even row 1's new name
    // nor a reader.
    g->SetTextMatrix(2, 2, "Lobby");
    // A valid reader change, so that the count below can show that readers too stay unwritten when
    // a door name is refused.
    Readers(w)->SetTextMatrix(1, 3, "-1");
    // Both refusals carry the same text. Without clearing, the message of the first save would
    // satisfy the check of the second.
    app.ui().clear();
    w.cmdOK_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmMacDoorInfo", "InValidName"));
    QCOMPARE(StoredNames("M0001"), (QStringList{"M0001-1", "M0001-2", "M0001-3", "M0001-4"}));
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo where isApplyWork=1"), 0);
    // An empty name.
    g->SetTextMatrix(2, 2, "   ");
    app.ui().clear();
    w.cmdOK_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmMacDoorInfo", "DoorNameNeed"));
    // Unchanged names pass: the controller's own doors are not "another controller's".
    g->SetTextMatrix(2, 2, "South");
    app.ui().clear();
    w.cmdOK_Click();
    QVERIFY(app.ui().shown.empty());
    // Twin and TWIN are stored side by side, on both engines.
    QCOMPARE(StoredNames("M0001"), (QStringList{"North", "South", "Twin", "TWIN"}));
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo where isApplyWork=1"), 1);
    QCOMPARE(StoredNames("M0002"), QStringList{"Lobby"});
}

void TestDoorParameters::typedNameTakesWhatItsColumnHolds()
{
    TESTAPP_FOR_ENGINE(app);
    AddDoorController("M0001", "0400001");
    frmMacDoorInfo w;
    w.setProperty("MacId", "M0001");
    w.show();
    // The editor can take the keyboard focus only in a window that is really on screen, and the
    // focus is how it is found below.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    CoolGrid *g = Doors(w);
    // 89 characters typed into the name cell: the cell takes the 50 the column holds.
    const QString typed = QStringLiteral("Main entrance of the north wing, ground floor, beside the lifts and the post room").leftJustified(89, 'x');
    // Row 0 here and row 1 in TextMatrix below are the same first door.
    g->setCurrentCell(0, 2);
    g->edit(g->model()->index(0, 2));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    // Sends the text key by key, as an operator would, so the editor's own limit has to stop it at
    // 50.
    QTest::keyClicks(editor, typed);
    QCOMPARE(editor->text(), typed.left(50));
    QTest::keyClick(editor, Qt::Key_Tab); // on to the next cell: the typed name is kept
    QCoreApplication::processEvents();
    QCOMPARE(g->TextMatrix(1, 2), typed.left(50));
    w.cmdOK_Click();
    QVERIFY(app.ui().shown.empty());
    // SQLite does not enforce a declared text length and PostgreSQL does. With the limit kept in
    // the cell, both store the same 50 characters.
    QCOMPARE(ExecuteSql("select vDoorName from MJ_DoorInfo where cDoorId='M0001-1'").Text(0), typed.left(50));
}

void TestDoorParameters::savesDoorsReadersAndAreas()
{
    TESTAPP_FOR_ENGINE(app);
    AddAreas();
    AddDoorController("M0001", "0200012");
    // Adding the controller after the areas links its doors to the root. The links are removed so
    // that those found later can only come from the save.
    ExecuteSql("delete from LayerDoorInfo");
    frmMacDoorInfo w;
    w.setProperty("MacId", "M0001");
    CoolGrid *g = Doors(w);
    // The grid's -1 becomes 1 in the table and an empty cell becomes 0, so door 1 is expected as
    // 1, 0 and door 2 as 0, 1.
    g->SetTextMatrix(1, 4, "-1");        // Chinese display
    g->SetTextMatrix(2, 5, "-1");        // reader buzzer
    g->SetTextMatrix(2, 6, "A1");        // another area
    CoolGrid *r = Readers(w);
    r->SetTextMatrix(1, 3, "-1");
    // Reader 4 gets the other mark than reader 1, so a mix-up of rows or of columns would show.
    r->SetTextMatrix(4, 4, "-1");
    w.cmdOK_Click();
    QVERIFY(app.ui().shown.empty());
    Recordset doors = ExecuteSql("select bChnShow,bReaderBuzzer from MJ_DoorInfo where cMacId='M0001' order by cDoorId");
    QCOMPARE(doors.Value(0).toInt(), 1);
    QCOMPARE(doors.Value(1).toInt(), 0);
    doors.MoveNext();
    QCOMPARE(doors.Value(0).toInt(), 0);
    QCOMPARE(doors.Value(1).toInt(), 1);
    // An empty area is the root area; each door got the area it was given.
    QCOMPARE(Areas("M0001-1"), QStringList{"A0"});
    QCOMPARE(Areas("M0001-2"), QStringList{"A1"});
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo where cMacId='M0001' and isApplyWork=1 and cReadId=1"), 1);
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo where cMacId='M0001' and isAndPassword=1 and cReadId=4"), 1);
    // Two marks in all: the two readers found above are the only ones changed.
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo where cMacId='M0001' and (isApplyWork=1 or isAndPassword=1)"), 2);

    // Another area joins the door to it and keeps the old membership; the window shows the last read.
    frmMacDoorInfo again;
    again.setProperty("MacId", "M0001");
    Doors(again)->SetTextMatrix(1, 6, "A1");
    again.cmdOK_Click();
    QCOMPARE(Areas("M0001-1"), (QStringList{"A0", "A1"}));
    // Saving again adds nothing twice.
    frmMacDoorInfo third;
    third.setProperty("MacId", "M0001");
    third.cmdOK_Click();
    // The three links are M0001-1 with A0 and A1, and M0001-2 with A1. The window saved the area
    // it showed, and that link was already there.
    QCOMPARE(CountRows("select count(*) from LayerDoorInfo"), 3);
}

void TestDoorParameters::roles_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("impact");
    // The direction expected in lImpact; 0 stands for a role that is refused, so that nothing is
    // stored.
    QTest::addColumn<int>("direction");
    QTest::newRow("entry") << "Entry-1" << "Entry" << 1;
    QTest::newRow("exit") << "Exit-2" << "Exit" << 2;
    QTest::newRow("direction only") << "-2" << "" << 2;
    QTest::newRow("blanks kept out") << " Side door -1 " << "Side door" << 1;
    // The last character decides: 1 is entry, anything else is exit. Gate-7 is therefore stored as
    // Gate with direction 2.
    QTest::newRow("any other last digit is exit") << "Gate-7" << "Gate" << 2;
    QTest::newRow("empty") << "" << "" << 0;
}

void TestDoorParameters::roles()
{
    QFETCH(QString, role);
    QFETCH(QString, impact);
    QFETCH(int, direction);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddDoorController("M0001", "0100012");
    frmMacDoorInfo w;
    w.setProperty("MacId", "M0001");
    Doors(w)->SetTextMatrix(1, 2, "Hall");
    Readers(w)->SetTextMatrix(2, 2, role);
    // Reader 1 comes before the reader under test. If the empty role were noticed only while
    // writing, this mark would already be stored.
    Readers(w)->SetTextMatrix(1, 3, "-1");
    w.cmdOK_Click();
    // Read once for both outcomes: after a refusal it still holds the role from when the
    // controller was added.
    Recordset rs = ExecuteSql("select vImpact,lImpact,isApplyWork from MJ_ReadInfo where cMacId='M0001' and cReadId=2");
    if (direction == 0) {
        QCOMPARE(app.ui().lastText(), Lang("frmMacDoorInfo", "ErrTip1"));
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // Nothing is written: neither the doors nor the reader above.
        QCOMPARE(StoredNames("M0001"), QStringList{"M0001-1"});
        QCOMPARE(CountRows("select count(*) from MJ_ReadInfo where cMacId='M0001' and cReadId=1 and isApplyWork=1"), 0);
        QCOMPARE(rs.Text(0), Lang("frmMacAdd", "DoorOut"));
        return;
    }
    QVERIFY(app.ui().shown.empty());
    QCOMPARE(rs.Text(0), impact);
    QCOMPARE(rs.Value(1).toInt(), direction);
}

void TestDoorParameters::failingStatementKeepsTheWindowOpen()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddDoorController("M0001", "0200012");
    // Makes the database itself refuse one name, so the failure arises while writing, after the
    // window's own checks have passed. The raise function is SQLite's, so this case is not run per
    // engine.
    ExecuteSql("create trigger refuse_door before update on MJ_DoorInfo when new.vDoorName='Refused'"
               " begin select raise(abort,'door refused'); end");
    // Without the trigger nothing would be refused and the case would prove nothing.
    QVERIFY(gLastSqlOk);
    FakeMacList list;
    frmMacDoorInfo w;
    w.setProperty("MacId", "M0001");
    // This door is written before the refused one. SQLite's abort undoes only the failing
    // statement, so First can vanish only if the save is rolled back as a whole.
    Doors(w)->SetTextMatrix(1, 2, "First");
    Doors(w)->SetTextMatrix(2, 2, "Refused");
    Readers(w)->SetTextMatrix(1, 3, "-1");
    w.cmdOK_Click();
    // The failure is reported and nothing is stored, the door before it included; the window stays open.
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().shown.back().icon, Ui::Icon::Critical);
    QVERIFY(app.ui().lastText().contains("door refused"));
    QCOMPARE(w.result(), int(QDialog::Rejected));
    // The list reloads when the window closes, and the window is still open.
    QCOMPARE(list.loads, 0);
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo where isApplyWork=1"), 0);
    QCOMPARE(StoredNames("M0001"), (QStringList{"M0001-1", "M0001-2"}));
}

void TestDoorParameters::editInProgressIsSavedAndListReloads()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddAreas();
    AddDoorController("M0001", "0100012");
    // Lives outside the block below, so it outlasts the first window and counts the reloads of
    // both.
    FakeMacList list;
    {
        frmMacDoorInfo w;
        w.setProperty("MacId", "M0001");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The name is still being typed when OK is pressed.
        CoolGrid *g = Doors(w);
        const QModelIndex name = g->model()->index(0, 2);
        g->setCurrentIndex(name);
        g->edit(name);
        // While a cell is being edited, indexWidget gives its open editor. The text set there is
        // not in the grid until the editor is closed and committed.
        auto *editor = qobject_cast<QLineEdit *>(g->indexWidget(name));
        QVERIFY(editor);
        editor->setText("Typed name");
        // The area is chosen from the drop-down.
        const QModelIndex area = g->model()->index(0, 6);
        g->setCurrentIndex(area);
        g->edit(area);
        auto *combo = g->findChild<QComboBox *>("ComboList");
        QVERIFY(combo);
        // Looks the entry up by its id, which is the item data, not by the name Store.
        combo->setCurrentIndex(combo->findData("A1"));
        // Moving to another cell closes the drop-down and commits A1. The name is then opened
        // again, so that its editor is still open at OK.
        g->setCurrentIndex(name);
        g->edit(name);
        editor = qobject_cast<QLineEdit *>(g->indexWidget(name));
        QVERIFY(editor);
        editor->setText("Typed name");
        // Unlike a mouse press, click() does not move the focus, so losing the focus cannot commit
        // the name; the save has to do that itself.
        w.findChild<QPushButton *>("cmdOK")->click();
        QVERIFY(app.ui().shown.empty());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(list.loads, 1);
    }
    QCOMPARE(StoredNames("M0001"), QStringList{"Typed name"});
    // A1 is the area just chosen; A0 is the link from when the controller was added, which a save
    // keeps.
    QCOMPARE(Areas("M0001-1"), (QStringList{"A0", "A1"}));
    // Closing without saving reloads the list too.
    frmMacDoorInfo w;
    w.setProperty("MacId", "M0001");
    // The window was never shown and nothing was changed, yet leaving it raises the count from 1
    // to 2.
    w.findChild<QPushButton *>("cmdCancel")->click();
    QCOMPARE(list.loads, 2);
}

QTEST_MAIN(TestDoorParameters)
#include "tst_doorparameters.moc"
