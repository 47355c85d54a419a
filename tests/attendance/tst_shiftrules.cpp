// The shift rules: the day codes shown and stored, the save's checks, a save that replaces what
// was stored for each rule, the id check, and delete, on both engines.
#include "ShiftFixture.h"

#include "attendance/ShiftCodes.h"
#include "attendance/frmMoreShiftRule.h"
#include "shell/CoolGrid.h"
#include "shell/CoolGridLists.h"
#include "shell/StatusPanels.h"

// Works frmMoreShiftRule the way an operator does: rows are typed into its CoolGrid, commands go
// through RunCommand, and the outcome is read back from the MoreShiftRuleHead and
// MoreShiftRuleBody tables, the grid and the last message. The window tests start a TestApp, log
// in and put their stored rows in place before the window is built. The code helpers are checked
// first and need no database. Body() gives both the save and the delete tests one fixed picture of
// the stored days.
class TestShiftRules : public QObject {
    Q_OBJECT
private slots:
    void shiftCodes();
    void saveStoresFilledDays_data() { TestApp::AddEngineRows(); }
    void saveStoresFilledDays();
    void saveChecks_data();
    void saveChecks();
    void idCellCheck();
    void deleteRules();
};

namespace {
// Grid column of day 1. Day n sits in column kDay1 + n - 1, so day 100 is column 103, the last of
// 104.
constexpr int kDay1 = 4;
// Takes the id from the caller so that the codes are known beforehand: id 3 with the name Early is
// listed as 003-Early.
void AddNamedShift(int id, const QString &name)
{
    Exec(QStringLiteral("insert into MoreShift(MoreShiftID,MoreShiftName,CardType) values(?,?,2)"), {id, name});
}
// Gives each stored day as "rule|day|shift"; the ordering makes the list comparable as a whole on
// either engine.
QStringList Body() { return Rows(QStringLiteral("select MoreShiftRuleID,MoreShiftRuleRow,MoreShiftID from MoreShiftRuleBody order by MoreShiftRuleID,MoreShiftRuleRow")); }
} // namespace

void TestShiftRules::shiftCodes()
{
    QCOMPARE(ShiftCode(7, QStringLiteral("Night"), QStringLiteral("Rest")), QStringLiteral("007-Night"));
    // Id 0 means rest: the rest text is used and the shift's name is ignored.
    QCOMPARE(ShiftCode(0, QStringLiteral("ignored"), QStringLiteral("Rest")), QStringLiteral("000-Rest"));
    // An empty name still leaves the dash after the padded id.
    QCOMPARE(ShiftCode(99, QString(), QStringLiteral("Rest")), QStringLiteral("099-"));
    QCOMPARE(ShiftIdFromCode(QStringLiteral("012-Late")), 12);
    QCOMPARE(ShiftIdFromCode(QStringLiteral("000-Rest")), 0);
    // Text without a leading number reads as 0, the same id as rest, which is how a bare rest text
    // can be stored.
    QCOMPARE(ShiftIdFromCode(QStringLiteral("Rest")), 0);
    QCOMPARE(ShiftIdFromCode(QStringLiteral("7-x")), 7);
}

void TestShiftRules::saveStoresFilledDays()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), QStringLiteral("29=111111"));
    AddNamedShift(3, QStringLiteral("Early"));
    AddNamedShift(12, QStringLiteral("Late"));
    frmMoreShiftRule w;
    CoolGrid *grid = Find<CoolGrid>(&w, "CoolGrid");
    QCOMPARE(grid->Cols(), 104);
    QCOMPARE(grid->TextMatrix(0, kDay1 + 99), QStringLiteral("100"));
    // The rest entry comes first, followed by the shifts as codes; both shifts were stored before
    // the window was built.
    QCOMPARE(ComboListValues(ColComboList(grid, kDay1 + 5)),
             (QStringList{Lang("frmMoreShiftRule", "Tip5"), "003-Early", "012-Late"}));
    QVERIFY(w.RunCommand(QStringLiteral("cmdInsert")));
    grid->SetTextMatrix(1, 2, QStringLiteral("7"));
    // The blanks around the name are there to be trimmed; the head row must hold "Week".
    grid->SetTextMatrix(1, 3, QStringLiteral(" Week "));
    grid->SetTextMatrix(1, kDay1, QStringLiteral("003-Early"));
    // Day 2 gets the rest text as the list offers it, without a number, and day 3 is left empty.
    grid->SetTextMatrix(1, kDay1 + 1, Lang("frmMoreShiftRule", "Tip5"));
    grid->SetTextMatrix(1, kDay1 + 3, QStringLiteral("012-Late"));
    QVERIFY(w.RunCommand(QStringLiteral("cmdSave")));
    QCOMPARE(Rows(QStringLiteral("select MoreShiftRuleID,Name from MoreShiftRuleHead")), QStringList{"7|Week"});
    // Rest is stored as shift 0, while an empty day gets no row at all: days 1, 2 and 4 are
    // present and day 3 is absent.
    QCOMPARE(Body(), (QStringList{"7|1|3", "7|2|0", "7|4|12"}));
    QCOMPARE(grid->Rows(), 2);
    QCOMPARE(grid->TextMatrix(1, kDay1 + 2), QString());
    QCOMPARE(grid->TextMatrix(1, kDay1 + 3), QStringLiteral("012-Late"));
    // After the save the grid shows the stored form, so the rest text picked from the list has
    // become a 000- code.
    QCOMPARE(grid->TextMatrix(1, kDay1 + 1), QStringLiteral("000-") + Lang("frmMoreShiftRule", "Rest"));
    QCOMPARE(StatusPanelText(2), Lang("frmMoreShiftRule", "Tip4") + "[1]");
    // A renamed rule and a changed day replace what was stored: one name, one shift a day.
    grid->SetTextMatrix(1, 3, QStringLiteral("Fortnight"));
    grid->SetTextMatrix(1, kDay1, QStringLiteral("012-Late"));
    // Emptying day 2 must remove its row, not turn it into rest; only days 1 and 4 remain below.
    grid->SetTextMatrix(1, kDay1 + 1, QString());
    QVERIFY(w.RunCommand(QStringLiteral("cmdSave")));
    QCOMPARE(Rows(QStringLiteral("select MoreShiftRuleID,Name from MoreShiftRuleHead")), QStringList{"7|Fortnight"});
    QCOMPARE(Body(), (QStringList{"7|1|12", "7|4|12"}));
}

void TestShiftRules::saveChecks_data()
{
    // The engine is a column of its own here because every case runs on both engines: six cases
    // make twelve rows.
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QStringList>("stored"); // id;name;day 1 per rule saved before the window opens
    QTest::addColumn<QStringList>("rows");   // id;name;day 1 per grid row added
    QTest::addColumn<QString>("key");
    struct Case {
        const char *name;
        QStringList stored, rows;
        const char *key;
    };
    // Each rule is "id;name;day 1", and an empty part still counts, so "2;B;" has three cells.
    // Where two rows are added, the first is valid alone, which shows that one bad row keeps the
    // good one from being saved too.
    const Case cases[] = {
        {"name but no id", {}, {"1;A;003-Early", ";B;003-Early"}, "TipErr1"},
        {"same id", {}, {"1;A;003-Early", " 1 ;B;003-Early"}, "TipErr2"},
        {"same id with leading zeros", {}, {"8;A;003-Early", "008;B;003-Early"}, "TipErr2"},
        {"new id with zeros beside a stored one", {"30;Stored;003-Early"}, {"030;B;003-Early"}, "TipErr2"},
        {"same name", {}, {"1;A;003-Early", "2; A ;003-Early"}, "TipErr3"},
        {"no day", {}, {"1;A;003-Early", "2;B;"}, "TipErr4"},
    };
    for (const auto &[label, engine] : {std::pair{"sqlite", TestApp::Engine::SQLite}, std::pair{"postgres", TestApp::Engine::PostgreSQL}})
        for (const Case &c : cases)
            QTest::addRow("%s: %s", label, c.name) << int(engine) << c.stored << c.rows << QString::fromLatin1(c.key);
}

void TestShiftRules::saveChecks()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, rows);
    QFETCH(QString, key);
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), QStringLiteral("29=111111"));
    AddNamedShift(3, QStringLiteral("Early"));
    for (const QString &rule : stored) {
        const QStringList cells = rule.split(QLatin1Char(';'));
        Exec(QStringLiteral("insert into MoreShiftRuleHead(MoreShiftRuleID,Name) values(?,?)"), {cells[0].toInt(), cells[1]});
        Exec(QStringLiteral("insert into MoreShiftRuleBody(MoreShiftRuleID,MoreShiftRuleRow,MoreShiftID) values(?,1,?)"),
             {cells[0].toInt(), ShiftIdFromCode(cells[2])});
    }
    // Taken before the window exists, so the comparison at the end covers whatever the refused
    // save might have touched.
    const QStringList heads = Rows(QStringLiteral("select MoreShiftRuleID,Name from MoreShiftRuleHead"));
    const QStringList body = Body();
    frmMoreShiftRule w;
    CoolGrid *grid = Find<CoolGrid>(&w, "CoolGrid");
    for (const QString &row : rows) {
        const QStringList cells = row.split(QLatin1Char(';'));
        w.RunCommand(QStringLiteral("cmdInsert"));
        // A new row is appended at the end. With one rule already stored it is row 2, otherwise
        // the first one is row 1.
        const int r = grid->Rows() - 1;
        grid->SetTextMatrix(r, 2, cells[0]);
        grid->SetTextMatrix(r, 3, cells[1]);
        grid->SetTextMatrix(r, kDay1, cells[2]);
    }
    // RunCommand returns true for a refused save as well, so the message below is what tells the
    // refusal.
    QVERIFY(w.RunCommand(QStringLiteral("cmdSave")));
    QCOMPARE(app.ui().lastText(), Lang("frmMoreShiftRule", key.toLatin1().constData()));
    // Nothing saved: a stored rule keeps its name and its days.
    QCOMPARE(Rows(QStringLiteral("select MoreShiftRuleID,Name from MoreShiftRuleHead")), heads);
    QCOMPARE(Body(), body);
}

void TestShiftRules::idCellCheck()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("op"), QStringLiteral("29=111111"));
    frmMoreShiftRule w;
    w.RunCommand(QStringLiteral("cmdInsert"));
    CoolGrid *grid = Find<CoolGrid>(&w, "CoolGrid");
    // Letters, a decimal and an empty cell are each refused with the same message, and the cell is
    // left empty.
    for (const QString &typed : {QStringLiteral("abc"), QStringLiteral("1.5"), QString()}) {
        grid->SetTextMatrix(1, 2, typed);
        w.CheckIdCell(1);
        QCOMPARE(app.ui().lastText(), Lang("frmMoreShiftRule", "TipErr5"));
        QCOMPARE(grid->TextMatrix(1, 2), QString());
    }
    // Drops the messages of the refused ids; otherwise the check for no message could not pass.
    app.ui().clear();
    grid->SetTextMatrix(1, 2, QStringLiteral("1234"));
    w.CheckIdCell(1);
    QVERIFY(app.ui().shown.empty());
}

void TestShiftRules::deleteRules()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("op"), QStringLiteral("29=111111"));
    // Rule 2 has two days and rule 1 has one, so deleting rule 2 must take several body rows and
    // leave the other rule's row.
    Exec(QStringLiteral("insert into MoreShiftRuleHead values(1,'A'),(2,'B')"));
    Exec(QStringLiteral("insert into MoreShiftRuleBody values(1,1,0),(2,1,0),(2,2,0)"));
    frmMoreShiftRule w;
    CoolGrid *grid = Find<CoolGrid>(&w, "CoolGrid");
    // Nothing is ticked yet: the command counts as handled but only asks for a selection.
    QVERIFY(w.RunCommand(QStringLiteral("cmdDelete")));
    QCOMPARE(app.ui().lastText(), Lang("frmMoreShiftRule", "ShiftRuleSele"));
    // An unsaved empty row: the delete only reloads, dropping it.
    grid->SetTicked(2, true);
    w.RunCommand(QStringLiteral("cmdInsert"));
    QVERIFY(w.RunCommand(QStringLiteral("cmdDelete")));
    // The heading and the two stored rules; the unsaved row would have made four.
    QCOMPARE(grid->Rows(), 3);
    QCOMPARE(Rows(QStringLiteral("select count(*) from MoreShiftRuleHead")), QStringList{"2"});
    // Ticked again after the reload. With no unsaved row in the grid, the same command now deletes
    // the rule and its days.
    grid->SetTicked(2, true);
    QVERIFY(w.RunCommand(QStringLiteral("cmdDelete")));
    QCOMPARE(Rows(QStringLiteral("select MoreShiftRuleID from MoreShiftRuleHead")), QStringList{"1"});
    QCOMPARE(Body(), QStringList{"1|1|0"});
}

QTEST_MAIN(TestShiftRules)
#include "tst_shiftrules.moc"
