// The lookup lists (education, nation, province) and their editor on both engines: shipped rows,
// add, add-and-go-on, rename, delete of ticked rows, rights, and export of the list.
#include "TestApp.h"
#include "tests/platform/XlsxReadBack.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "shell/frmExportExcel.h"
#include "shell/frmFileRelation.h"
#include "shell/frmUpdateFileRelation.h"
#include "shell/StatusPanels.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// One entry per function, 64 to 66 for the three lists, each with six flags. By position the first
// is open, the second add, the third rename, the fourth delete and the sixth export.
const QString kAllRights = QStringLiteral("64=111111/65=111111/66=111111");

// What the tests need to know about a list to query its table directly. The digit selects the
// kind's own "nothing ticked" text, ErrTip1 to ErrTip3.
struct KindRow {
    QString listKind, table, idColumn, nameColumn, sql;
    int digit;
};

// Any name other than the first two falls through to provinces, so both "Province", used for plain
// table checks, and "ProvinceBackground", which the window is given, work.
KindRow Kind(const QString &listKind)
{
    if (listKind == QLatin1String("EduBackGround"))
        return {listKind, "EduBackground", "iEduId", "EduName", "select '',iEduId,EduName from EduBackground order by iEduId", 1};
    if (listKind == QLatin1String("Nation"))
        return {listKind, "Nation", "iNationId", "NationName", "select '',iNationId,NationName from Nation order by iNationId", 2};
    return {listKind, "Province", "iProvinceId", "ProvinceName", "select '',iProvinceId,ProvinceName from Province order by iProvinceId", 3};
}

// Opens the list window as the navigation does: kind and list query first, then show.
std::unique_ptr<frmFileRelation> OpenList(const QString &listKind)
{
    auto w = std::make_unique<frmFileRelation>();
    // The unique_ptr returned here owns the window, so closing it must not delete it as well.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setProperty("ListKind", listKind);
    // A global that the window reads while loading, so it must be set before show() and holds the
    // query of the list opened last.
    gListSql = Kind(listKind).sql;
    w->show();
    return w;
}

// Asks the database, not the grid, so tests see what was really stored. The table name is pasted
// into the SQL and must be one of the fixed names above.
int Count(const QString &table)
{
    Recordset rs = ExecuteSql(QStringLiteral("select count(*) from ") + table);
    return rs.Value(0).toInt();
}

QStringList Names(const KindRow &k)
{
    QStringList out;
    // Ordered by number, so index 0 is the lowest number and a newly added entry, which gets the
    // highest, comes last.
    Recordset rs = ExecuteSql(QStringLiteral("select %1 from %2 order by %3").arg(k.nameColumn, k.table, k.idColumn));
    for (; !rs.Eof(); rs.MoveNext())
        out << rs.Text(0);
    return out;
}

// A modal handler that types a name into the editor and presses one of its buttons.
std::function<int(QDialog *)> Type(const QString &name, const char *button, QStringList *seen = nullptr)
{
    // Name and button are captured by value because the handler runs later, when the command opens
    // the editor. The list behind seen must outlive that call.
    return [name, button, seen](QDialog *d) {
        // Recorded before anything is typed, as title|mode|number|name. A rename of row 3 ends in
        // "|update|3|Senior high school", a new entry in "|new||".
        if (seen)
            *seen << d->windowTitle() + QLatin1Char('|') + d->property("Mode").toString() + QLatin1Char('|')
                         + d->findChild<QLineEdit *>(QStringLiteral("txtFileNo"))->text() + QLatin1Char('|')
                         + d->findChild<QLineEdit *>(QStringLiteral("txtFileTextContext"))->text();
        d->findChild<QLineEdit *>(QStringLiteral("txtFileTextContext"))->setText(name);
        d->findChild<QPushButton *>(QLatin1String(button))->click();
        // A successful save leaves the editor hidden with an accepted result. A refused one leaves
        // it open, and a dialog that was never shown still has the default result Rejected, so
        // both conditions are needed to press Close.
        if (d->isVisible() || d->result() == QDialog::Rejected) // still open: the test closes it
            d->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
        return d->result();
    };
}

} // namespace

// Each test builds its own TestApp and list window, so changes to the tables do not carry over.
// Tests with AddEngineRows run once per database engine through TESTAPP_FOR_ENGINE; the others use
// the default engine or, for the shipped rows, name SQLite. Commands go through RunCommand, and
// results are checked in the database as well as in the grid.
class TestFileRelation : public QObject {
    Q_OBJECT
private slots:
    void shippedRowsInEachLanguage_data();
    void shippedRowsInEachLanguage();
    void loadShowsListAndCount_data() { TestApp::AddEngineRows(); }
    void loadShowsListAndCount();
    void addTrimsAndAllowsAnyText_data() { TestApp::AddEngineRows(); }
    void addTrimsAndAllowsAnyText();
    void addAndGoOn();
    void renameUsesCurrentRow_data() { TestApp::AddEngineRows(); }
    void renameUsesCurrentRow();
    void renameAndGoOnOpensANewEntry();
    void deleteTickedRows_data();
    void deleteTickedRows();
    void rightsRefuse_data();
    void rightsRefuse();
    void emptyListDoesNothingButAdd();
    void exportWritesTheList();
};

void TestFileRelation::shippedRowsInEachLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("nation1");
    QTest::addColumn<QString>("nation56");
    QTest::addColumn<QString>("edu1");
    QTest::newRow("English") << "English" << "Han" << "Jino" << "Primary school";
    QTest::newRow("ChineseSimple") << "ChineseSimple" << "汉族" << "基诺族" << "小学";
    QTest::newRow("ChineseTraditional") << "ChineseTraditional" << "漢族" << "基諾族" << "小學";
}

void TestFileRelation::shippedRowsInEachLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, nation1);
    QFETCH(QString, nation56);
    QFETCH(QString, edu1);
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // Nation numbers are the identity card's nation codes.
    Recordset rs = ExecuteSql(QStringLiteral("select iNationId,NationName from Nation order by iNationId"));
    // The count together with first number 1 and last number 56 pins down the range, which other
    // tests rely on when they take row n for number n.
    QCOMPARE(rs.RecordCount(), 56);
    QCOMPARE(rs.Value(0).toInt(), 1);
    QCOMPARE(rs.Text(1), nation1);
    rs.MoveLast();
    QCOMPARE(rs.Value(0).toInt(), 56);
    QCOMPARE(rs.Text(1), nation56);
    // value(0) gives an empty string for an empty list, so a missing table content fails the
    // comparison instead of crashing.
    QCOMPARE(Names(Kind("EduBackGround")).value(0), edu1);
    QCOMPARE(Count("EduBackground"), 8);
    QCOMPARE(Count("Province"), 34);
    // Covers all 34 + 8 + 56 = 98 names, so an entry without a translation is found in whichever
    // language it occurs.
    for (const QString &name : Names(Kind("Province")) + Names(Kind("EduBackGround")) + Names(Kind("Nation")))
        QVERIFY(!name.isEmpty());
}

void TestFileRelation::loadShowsListAndCount()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", kAllRights);
    auto w = OpenList("ProvinceBackground");
    CoolGrid *grid = w->findChild<CoolGrid *>(QStringLiteral("CoolGrid"));
    // 34 provinces plus the header row.
    QCOMPARE(grid->Rows(), 35);
    // The format string holds the headings separated by bars, with field 0 for the fixed column.
    // section('|', 3) takes everything from the fourth field on, so this also shows that nothing
    // follows the name heading.
    QCOMPARE(grid->TextMatrix(0, 3), LangText("frmFileRelation", "FormatString3").section('|', 3));
    QCOMPARE(grid->TextMatrix(1, 2), QStringLiteral("1"));
    QCOMPARE(grid->TextMatrix(1, 3), QStringLiteral("Beijing"));
    QCOMPARE(grid->ColWidth(1), 500);
    QCOMPARE(grid->ColWidth(3), 3000);
    QVERIFY(grid->ColBoolean(1));
    // The status bar counts entries, so it shows 34 where the grid has 35 rows.
    QCOMPARE(StatusPanelText(2), LangText("frmFileRelation", "Tip1") + "[34]");
}

void TestFileRelation::addTrimsAndAllowsAnyText()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", kAllRights);
    auto w = OpenList("Nation");
    QStringList seen;
    // One handler is used up per cmdAdd below, in this order. Only the first records what it saw.
    app.ui().modalHandlers.push_back(Type("  Han  ", "cmdSave", &seen));
    // The apostrophe would end an SQL string if it were not handled, so this name must come back
    // unchanged from both engines.
    app.ui().modalHandlers.push_back(Type("O'Neil #1", "cmdSave"));
    app.ui().modalHandlers.push_back(Type("   ", "cmdSave")); // nothing stored, editor stays open
    for (int i = 0; i < 3; ++i)
        w->RunCommand("cmdAdd");
    QCOMPARE(seen, QStringList{LangText("frmFileRelation", "Add2") + "|new||"});
    const QStringList names = Names(Kind("Nation"));
    // 56 shipped nations plus two; the name made of blanks is trimmed to nothing and not stored.
    QCOMPARE(names.size(), 58);
    // The shipped Han and the added one, which also shows that the blanks around it were cut off.
    QCOMPARE(names.count("Han"), 2); // duplicates are allowed
    QCOMPARE(names.last(), QStringLiteral("O'Neil #1"));
    QCOMPARE(w->Grid()->Rows(), 59); // reloaded after each store
}

void TestFileRelation::addAndGoOn()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kAllRights);
    auto w = OpenList("EduBackGround");
    QStringList seen;
    // Save-and-go-on opens the next editor within the same command, so the single RunCommand below
    // uses up both handlers.
    app.ui().modalHandlers.push_back(Type("Night school", "cmdAddGoOn", &seen));
    app.ui().modalHandlers.push_back(Type("", "cmdAddGoOn", &seen)); // empty: stays, then closed
    w->RunCommand("cmdAdd");
    // Exactly two editors: the empty name stored nothing and opened no third one.
    QCOMPARE(app.ui().modalNames.size(), size_t(2));
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1], LangText("frmFileRelation", "Add1") + "|new||"); // a fresh, empty editor
    QCOMPARE(Names(Kind("EduBackGround")).last(), QStringLiteral("Night school"));
    QCOMPARE(Count("EduBackground"), 9);
}

void TestFileRelation::renameUsesCurrentRow()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", kAllRights);
    auto w = OpenList("EduBackGround");
    // The tick sits on row 1 and the current row is 3, so a rename that went by ticks would show
    // number 1 in the editor.
    w->Grid()->SetTicked(1, true); // ticks do not matter to a rename
    w->Grid()->SetRow(3);
    QStringList seen;
    app.ui().modalHandlers.push_back(Type("  Upper secondary  ", "cmdSave", &seen));
    w->RunCommand("cmdUpdate");
    QCOMPARE(seen, QStringList{LangText("frmFileRelation", "Update1") + "|update|3|Senior high school"});
    QCOMPARE(Names(Kind("EduBackGround")).value(2), QStringLiteral("Upper secondary"));
    // The ticked row keeps its name.
    QCOMPARE(Names(Kind("EduBackGround")).value(0), QStringLiteral("Primary school"));
    QVERIFY(w->Grid()->TickedRows().isEmpty()); // the reload cleared the ticks
}

void TestFileRelation::renameAndGoOnOpensANewEntry()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kAllRights);
    auto w = OpenList("Nation");
    // Row 2 is nation number 2, found at index 1 in Names.
    w->Grid()->SetRow(2);
    QStringList seen;
    app.ui().modalHandlers.push_back(Type("Mongol ", "cmdAddGoOn", &seen));
    app.ui().modalHandlers.push_back(Type("Tuvan", "cmdSave", &seen));
    w->RunCommand("cmdUpdate");
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1], LangText("frmFileRelation", "Add2") + "|new||"); // then a fresh editor for a new entry
    const QStringList names = Names(Kind("Nation"));
    QCOMPARE(names.value(1), QStringLiteral("Mongol"));
    // Only the second editor adds a row: the rename leaves 56, Tuvan makes it 57.
    QCOMPARE(names.size(), 57);
    QCOMPARE(names.last(), QStringLiteral("Tuvan"));
}

void TestFileRelation::deleteTickedRows_data()
{
    QTest::addColumn<QString>("listKind");
    // The column is added by hand instead of through AddEngineRows, because every list kind is
    // combined with both engines, which gives six rows.
    QTest::addColumn<int>("engineRow");
    for (const char *kind : {"EduBackGround", "Nation", "ProvinceBackground"}) {
        QTest::newRow(qPrintable(QString(kind) + " sqlite")) << kind << int(TestApp::Engine::SQLite);
        QTest::newRow(qPrintable(QString(kind) + " postgres")) << kind << int(TestApp::Engine::PostgreSQL);
    }
}

void TestFileRelation::deleteTickedRows()
{
    QFETCH(QString, listKind);
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", kAllRights);
    const KindRow k = Kind(listKind);
    const int before = Count(k.table);
    auto w = OpenList(listKind);
    CoolGrid *grid = w->Grid();

    // Nothing ticked: the kind's message, and no question before it.
    w->RunCommand("cmdDel");
    QCOMPARE(app.ui().shown.size(), size_t(1));
    // Each kind has its own text: digit 1 for education, 2 for nations, 3 for provinces.
    QCOMPARE(app.ui().shown[0].text, LangText("frmFileRelation", QString("ErrTip%1").arg(k.digit)));

    // Declining reloads the list, which clears the ticks.
    grid->SetTicked(2, true);
    // Applies to the next question only. The later delete queues no answer and goes ahead on the
    // default reply.
    app.ui().answers.push_back(Ui::Answer::Cancel);
    w->RunCommand("cmdDel");
    QVERIFY(grid->TickedRows().isEmpty());
    QCOMPARE(Count(k.table), before);

    // Three ticked rows go, the others stay.
    const QStringList names = Names(k);
    // Rows with gaps between them, so deleting a continuous block or only the first ticked row
    // would not pass.
    for (int row : {1, 3, 5})
        grid->SetTicked(row, true);
    w->RunCommand("cmdDel");
    QCOMPARE(Count(k.table), before - 3);
    QStringList expected = names;
    // Removed from the highest index down, so the lower ones do not shift: grid rows 5, 3 and 1
    // are list indexes 4, 2 and 0.
    expected.removeAt(4);
    expected.removeAt(2);
    expected.removeAt(0);
    QCOMPARE(Names(k), expected);
    // The list was reloaded after the delete; provinces, for example, go from 35 grid rows to 34 -
    // 3 + 1 = 32.
    QCOMPARE(grid->Rows(), before - 3 + 1);
}

void TestFileRelation::rightsRefuse_data()
{
    QTest::addColumn<QString>("command");
    // Place of the tested flag in the function's six; it also selects the refusal text, Tip2 to
    // Tip4.
    QTest::addColumn<int>("position");
    QTest::newRow("add") << "cmdAdd" << 2;
    QTest::newRow("rename") << "cmdUpdate" << 3;
    QTest::newRow("delete") << "cmdDel" << 4;
    // Export tests no right here: a lookup list may be exported by whoever may open it.
}

void TestFileRelation::rightsRefuse()
{
    QFETCH(QString, command);
    QFETCH(int, position);
    TestApp app;
    QVERIFY(app.ok());
    // Every right on the other lists, only open on provinces: the province function (66) is tested.
    app.loginAs("op", "64=111111/65=111111/66=100000");
    auto w = OpenList("ProvinceBackground");
    // Without a tick, delete could end with the "nothing ticked" message instead of the refusal.
    w->Grid()->SetTicked(1, true);
    app.ui().modalHandlers.push_back([](QDialog *d) {
        d->findChild<QPushButton *>(QStringLiteral("cmdStartExport"))->click();
        return int(QDialog::Rejected);
    });
    w->RunCommand(command);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    // The message has to name both the missing right, at its end, and the function it belongs to.
    QVERIFY(app.ui().lastText().endsWith(LangText("mdlWindow", QString("Tip%1").arg(position))));
    QVERIFY(app.ui().lastText().contains(LangText("PowerHeader", "P66")));
    QVERIFY(app.ui().fileRequests.empty());
    QCOMPARE(Count("Province"), 34);
}

void TestFileRelation::emptyListDoesNothingButAdd()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kAllRights);
    // Emptied before the window opens, so the list loads with nothing but its header.
    ExecuteSql("delete from Province");
    auto w = OpenList("ProvinceBackground");
    QCOMPARE(w->Grid()->Rows(), 1);
    w->RunCommand("cmdUpdate");
    w->RunCommand("cmdDel");
    w->RunCommand("cmdExcel");
    // On an empty list rename, delete and export end quietly, with neither a window nor a message.
    // The export window could write a header-only grid, so here it is the list that holds back.
    QVERIFY(app.ui().modalNames.empty());
    QVERIFY(app.ui().shown.empty());
    app.ui().modalHandlers.push_back(Type("Tibet", "cmdSave"));
    w->RunCommand("cmdAdd");
    // The complete table is compared, so the new entry is the only one.
    QCOMPARE(Names(Kind("ProvinceBackground")), QStringList{"Tibet"});
}

void TestFileRelation::exportWritesTheList()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kAllRights);
    auto w = OpenList("Nation");
    const QString path = app.file("nations.xlsx");
    app.ui().files.push_back(path);
    app.ui().modalHandlers.push_back([](QDialog *d) {
        d->findChild<QPushButton *>(QStringLiteral("cmdStartExport"))->click();
        return int(QDialog::Accepted);
    });
    // Ticks do not limit the export: the whole list is written, and the tick only appears as -1 in
    // A3, the sheet row of grid row 2.
    w->Grid()->SetTicked(2, true);
    w->RunCommand("cmdExcel");
    QCOMPARE(app.ui().modalNames, std::vector<QString>{"frmExportExcel"});
    QCOMPARE(app.ui().lastText(), LangText("frmExportExcel", "ExportSuccess") + "\r\n" + path);
    XlsxReadBack book(path);
    QVERIFY(book.ok);
    // Field 0 belongs to column 0, which is not exported, so sheet column A has heading 1 and C
    // heading 3.
    const QStringList header = LangText("frmFileRelation", "FormatString2").split('|');
    QCOMPARE(book.text("A1"), header[1]);
    QCOMPARE(book.text("C1"), header[3]);
    QCOMPARE(book.text("A2"), QString());
    QCOMPARE(book.text("A3"), QStringLiteral("-1")); // the tick column as the grid holds it
    QCOMPARE(book.text("B2"), QStringLiteral("1"));
    QCOMPARE(book.text("C2"), QStringLiteral("Han"));
    // Nation 56 stands in sheet row 57, below the header.
    QCOMPARE(book.text("C57"), QStringLiteral("Jino"));
    QCOMPARE(book.rowCount, 57);
    // The window's own column widths divided by 100: 500 gives 5 for the ticks and 3000 gives 30
    // for the names.
    QCOMPARE(int(book.width(1)), 5);
    QCOMPARE(int(book.width(2)), 10);
    QCOMPARE(int(book.width(3)), 30);
}

QTEST_MAIN(TestFileRelation)
#include "tst_filerelation.moc"
