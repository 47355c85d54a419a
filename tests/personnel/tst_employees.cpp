// The employee list and editor on both engines: the save's checks and card forms, duplicates,
// door passwords, photos, new and edit openings, search, department, left and restricted lists,
// delete, print and export.
#include "TestApp.h"
#include "PersonnelTestData.h"
#include "../support/TempCards.h"

#include "core/CardNumber.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "personnel/frmEmployee.h"
#include "personnel/frmEmployeeAdd.h"
#include "reports/ACRptEngine.h"
#include "shell/StatusPanels.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace PersonnelTestData;

namespace {
const QString kRights = QStringLiteral("3=111111");

QString T(const char *section, const char *key) { return LangText(QLatin1String(section), QLatin1String(key)); }

std::unique_ptr<frmEmployee> OpenList()
{
    auto w = std::make_unique<frmEmployee>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->cmdFind_Click();
    return w;
}

QStringList ListedIds(frmEmployee &w)
{
    QStringList ids;
    for (int r = 1; r < w.Grid()->Rows(); ++r)
        ids << w.Grid()->TextMatrix(r, 2);
    return ids;
}

// Fills a fresh editor for a new employee and saves it with OK; returns the first message shown.
struct Entry {
    QString id = QStringLiteral("1001");
    QString name = QStringLiteral("Ann");
    QString card;
    QString password = QStringLiteral("481937");
    QString depart = QStringLiteral("Sales");
};

QString SaveNew(TestApp &app, const Entry &e, QString *cardBoxAfter = nullptr)
{
    app.ui().clear();
    frmEmployeeAdd editor;
    editor.Mode = QStringLiteral("new");
    editor.txtId->setText(QStringLiteral("1"));
    editor.txtEmpId->setText(e.id);
    editor.txtEmpName->setText(e.name);
    editor.txtCardNo->setText(e.card);
    editor.txtDoorPassword->setText(e.password);
    if (QTreeWidgetItem *node = editor.Tree().FindNode(e.depart))
        editor.TV->setCurrentItem(node);
    editor.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    if (cardBoxAfter)
        *cardBoxAfter = editor.txtCardNo->text();
    return app.ui().shown.empty() ? QString() : app.ui().shown.front().text;
}

QStringList CardOf(const QString &id)
{
    Recordset rs = ExecuteSql(QStringLiteral("select vCardNo,vCardNoD,vCardNoH from Employee where vEmp_id=?"), {id});
    return rs.Eof() ? QStringList() : QStringList{rs.Text(0), rs.Text(1), rs.Text(2)};
}

QString WritePicture(const QString &path)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(path, "BMP");
    return path;
}
} // namespace

class TestEmployees : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        gUserDeparts.clear();
        gDepartFilter = decltype(gDepartFilter)();
        gCardProtocol = QStringLiteral("0");
        gCardShowType = 1;
    }
    void saveCardForms_data();
    void saveCardForms();
    void saveRefusals_data() { TestApp::AddEngineRows(); }
    void saveRefusals();
    void photoClearAndChoose_data() { TestApp::AddEngineRows(); }
    void photoClearAndChoose();
    void newAndEditOpenings_data() { TestApp::AddEngineRows(); }
    void newAndEditOpenings();
    void listFilters_data() { TestApp::AddEngineRows(); }
    void listFilters();
    void deletePrintExport_data() { TestApp::AddEngineRows(); }
    void deletePrintExport();
};

void TestEmployees::saveCardForms_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("showType");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("forms");
    QTest::addColumn<QString>("box");
    struct Case {
        const char *name, *protocol;
        int show;
        const char *entry;
        QStringList forms;
        const char *box;
    };
    const Case cases[] = {
        {"26-bit short", "0", 1, "45678", {"00045678", "0000045678", "0000B26E"}, "00045678"},
        {"26-bit display", "0", 1, "20145678", {"20145678", "0013218414", "00C9B26E"}, "20145678"},
        {"26-bit long entry cuts zeros only", "0", 1, "0020145678", {"20145678", "0013218414", "00C9B26E"}, "20145678"},
        {"show type 2", "0", 2, "13218414", {"20145678", "0013218414", "00C9B26E"}, "0013218414"},
        {"show type 2 largest 24-bit card", "0", 2, "16777215", {"25565535", "0016777215", "00FFFFFF"}, "0016777215"},
        {"34-bit", "1", 1, "7654321", {"0007654321", "0007654321", "0074CBB1"}, "0007654321"},
        {"no card", "0", 1, "  ", {"", "", ""}, ""},
    };
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
        for (const Case &c : cases)
            QTest::addRow("%s %s", engine ? "postgres" : "sqlite", c.name)
                << engine << QString::fromLatin1(c.protocol) << c.show << QString::fromLatin1(c.entry) << c.forms << QString::fromLatin1(c.box);
}

void TestEmployees::saveCardForms()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, protocol);
    QFETCH(int, showType);
    QFETCH(QString, entry);
    QFETCH(QStringList, forms);
    QFETCH(QString, box);
    app.loginAs(QStringLiteral("op"), kRights);
    AddDepartments();
    gCardProtocol = protocol;
    gCardShowType = showType;
    Entry e;
    e.card = entry;
    QString after;
    QCOMPARE(SaveNew(app, e, &after), QString());
    QCOMPARE(CardOf("1001"), forms);
    QCOMPARE(after, box);
    // A second employee without a card is no duplicate; no form is NULL.
    if (entry.trimmed().isEmpty()) {
        QCOMPARE(Count("select count(*) from Employee where vCardNo is null or vCardNoD is null or vCardNoH is null"), 0);
        e.id = QStringLiteral("1002");
        QCOMPARE(SaveNew(app, e), QString());
        QCOMPARE(CardOf("1002"), forms);
    }
}

void TestEmployees::saveRefusals()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kRights);
    AddDepartments();
    QCOMPARE(SaveNew(app, Entry()), QString());
    struct Case {
        const char *what;
        Entry entry;
        const char *key;
        Ui::Icon icon;
    };
    const auto with = [](auto change) {
        Entry e;
        e.id = QStringLiteral("2001");
        change(e);
        return e;
    };
    QList<Case> cases{
        {"empty number", with([](Entry &e) { e.id = "  "; }), "ErrTip2", Ui::Icon::Exclamation},
        {"no department", with([](Entry &e) { e.depart = "none"; }), "ErrTip3", Ui::Icon::Exclamation},
        {"card with a letter", with([](Entry &e) { e.card = "12A45"; }), "ErrTip4", Ui::Icon::Exclamation},
        {"card with a sign", with([](Entry &e) { e.card = "-45678"; }), "ErrTip4", Ui::Icon::Exclamation},
        {"empty password", with([](Entry &e) { e.password = "  "; }), "ErrTip5", Ui::Icon::Information},
        {"password with a letter", with([](Entry &e) { e.password = "12a4"; }), "ErrTip5", Ui::Icon::Exclamation},
        {"password of three digits", with([](Entry &e) { e.password = "123"; }), "ErrTip5", Ui::Icon::Information},
        {"password above 999999", with([](Entry &e) { e.password = "1000000"; }), "ErrTip5", Ui::Icon::Information},
        {"number taken", with([](Entry &e) { e.id = "1001"; }), "ErrTip7", Ui::Icon::Exclamation},
    };
    for (const Case &c : cases) {
        const QString shown = SaveNew(app, c.entry);
        QVERIFY2(shown == T("frmEmployeeAdd", c.key), c.what);
        QVERIFY2(app.ui().shown.front().icon == c.icon, c.what);
        QCOMPARE(Count("select count(*) from Employee"), 1);
    }
    // Passwords at the limits are accepted and stored as typed.
    Entry ok = with([](Entry &e) { e.password = "0000999"; });
    QCOMPARE(SaveNew(app, ok), QString());
    QCOMPARE(Value("select vDoorPassword from Employee where vEmp_id='2001'"), QStringLiteral("0000999"));
    ok = with([](Entry &e) { e.id = "2002"; e.password = "999999"; });
    QCOMPARE(SaveNew(app, ok), QString());

    // Cards: the same display form, and two display forms giving one hex card, are both refused.
    gCardShowType = 1;
    QCOMPARE(SaveNew(app, with([](Entry &e) { e.id = "3001"; e.card = "00165536"; })), QString());
    QCOMPARE(CardOf("3001").at(2), QStringLiteral("00020000"));
    QCOMPARE(SaveNew(app, with([](Entry &e) { e.id = "3002"; e.card = "00165536"; })), T("frmEmployeeAdd", "ErrTip8"));
    QCOMPARE(SaveNew(app, with([](Entry &e) { e.id = "3002"; e.card = "00200000"; })), T("frmEmployeeAdd", "ErrTip8"));
    // A temporary card's number, in either display form, is refused too: a controller knows a card by its number alone.
    AddTempCard(4, QStringLiteral("03512345"));
    for (const char *card : {"3512345", "03477881"}) {
        QCOMPARE(SaveNew(app, with([&](Entry &e) { e.id = "3002"; e.card = card; })), T("mdlCardNo", "TempCardTaken"));
        QCOMPARE(Count("select count(*) from Employee where vEmp_id='3002'"), 0);
    }
    // A 34-bit card beyond 32 bits is refused and nothing stored.
    gCardProtocol = QStringLiteral("1");
    QCOMPARE(SaveNew(app, with([](Entry &e) { e.id = "3003"; e.card = "4294967296"; })), T("frmEmployeeAdd", "ErrTip4"));
    QCOMPARE(SaveNew(app, with([](Entry &e) { e.id = "3003"; e.card = "4294967295"; })), QString());
    QCOMPARE(CardOf("3003").at(2), QStringLiteral("FFFFFFFF"));
    // Cards no one may be given: read back as events, digits cut off, past the controller's 24 bits.
    struct CardCase {
        const char *protocol;
        int show;
        const char *card;
        CardFault fault;
    };
    const CardCase cards[] = {
        {"0", 1, "3", CardFault::ReadsAsEvent},          {"1", 1, "0000000003", CardFault::ReadsAsEvent},
        {"0", 1, "1234567890", CardFault::CutDigits},    {"0", 1, "25600001", CardFault::Over24Bits},
        {"0", 2, "17000001", CardFault::Over24Bits},
    };
    for (const CardCase &c : cards) {
        gCardProtocol = QLatin1String(c.protocol);
        gCardShowType = c.show;
        QCOMPARE(SaveNew(app, with([&](Entry &e) { e.id = "3004"; e.card = c.card; })), CardFaultText(c.fault));
        QCOMPARE(Count("select count(*) from Employee where vEmp_id='3004'"), 0);
    }
    gCardProtocol = QStringLiteral("0");
    gCardShowType = 1;
    // A card with a removed employee's rights still on the controllers is refused, naming its door.
    ExecuteSql(QStringLiteral("insert into MJ_MacPower(cCardNo,cDoorId,cTimeId) values('00000ABC','M0001-1',1)"));
    QVERIFY(gLastSqlOk);
    const QString unheld = SaveNew(app, with([](Entry &e) { e.id = "3004"; e.card = "2748"; }));
    QVERIFY2(unheld.startsWith(T("mdlRights", "UnheldCardPower")) && unheld.endsWith("[00000ABC] M0001-1"), qPrintable(unheld));
    QCOMPARE(Count("select count(*) from Employee where vEmp_id='3004'"), 0);
    // A number holding a quote is stored and found as typed.
    QCOMPARE(SaveNew(app, with([](Entry &e) { e.id = "O'Neil"; e.name = "Pat O'Neil"; })), QString());
    QCOMPARE(SaveNew(app, with([](Entry &e) { e.id = "O'Neil"; })), T("frmEmployeeAdd", "ErrTip7"));

    // Validity ending before it begins; equal dates pass.
    frmEmployeeAdd editor;
    editor.Mode = QStringLiteral("new");
    editor.txtId->setText(QStringLiteral("9"));
    editor.txtEmpId->setText(QStringLiteral("4001"));
    editor.TV->setCurrentItem(editor.Tree().FindNode(QStringLiteral("Works")));
    editor.beginDate->setDate(QDate(2025, 5, 2));
    editor.endDate->setDate(QDate(2025, 5, 1));
    app.ui().clear();
    QVERIFY(!editor.SaveDB());
    QCOMPARE(app.ui().lastText(), T("frmEmployeeAdd", "ErrTip6"));
    editor.endDate->setDate(QDate(2025, 5, 2));
    QVERIFY(editor.SaveDB());
    QCOMPARE(Value("select vDepart from Employee where vEmp_id='4001'"), QStringLiteral("Works"));
}

void TestEmployees::photoClearAndChoose()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kRights);
    AddDepartments();
    const QString bmp = WritePicture(app.file("face.bmp"));
    QFile gif(app.file("face.gif"));
    QVERIFY(gif.open(QIODevice::WriteOnly));
    gif.write("GIF89a-not-shown");
    gif.close();
    QFile f(bmp);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bmpBytes = f.readAll();

    const auto save = [&](const std::function<void(frmEmployeeAdd &)> &steps) {
        frmEmployeeAdd editor;
        editor.Mode = QStringLiteral("update");
        Recordset rs = ExecuteSql(QStringLiteral("select * from Employee where vEmp_id='1001'"));
        editor.FillFromRecord(rs);
        editor.TV->setCurrentItem(editor.Tree().FindNode(QStringLiteral("Sales")));
        steps(editor);
        QVERIFY(editor.SaveDB());
    };
    const auto stored = [] {
        Recordset rs = ExecuteSql(QStringLiteral("select photo from Employee where vEmp_id='1001'"));
        return rs.IsNull(QStringLiteral("photo")) ? QByteArray("NULL") : rs.Value(QStringLiteral("photo")).toByteArray();
    };
    QCOMPARE(SaveNew(app, Entry()), QString());
    QCOMPARE(stored(), QByteArray("NULL"));
    // A picture chosen by a click on the photo is stored byte for byte.
    save([&](frmEmployeeAdd &e) {
        app.ui().files = {bmp};
        e.picPhoto_Click();
        QVERIFY(!e.picPhoto->pixmap().isNull());
    });
    QCOMPARE(stored(), bmpBytes);
    // A save without a new choice keeps it; the editor shows it from its bytes.
    save([&](frmEmployeeAdd &e) { QVERIFY(!e.picPhoto->pixmap().isNull()); });
    QCOMPARE(stored(), bmpBytes);
    QVERIFY(!QFile::exists(app.file("pic.bmp")));
    // Clear answered Yes, even after a file was chosen: the photo goes.
    save([&](frmEmployeeAdd &e) {
        e.PhotoFileChosen(bmp);
        app.ui().answers = {Ui::Answer::Yes};
        e.cmdClear_Click();
        QCOMPARE(app.ui().lastText(), T("frmEmployeeAdd", "ClearAsk"));
        QVERIFY(e.picPhoto->pixmap().isNull());
    });
    QCOMPARE(stored(), QByteArray("NULL"));
    // Cleared, then a file of another ending chosen: still removed. Cleared, then a BMP: stored.
    save([&](frmEmployeeAdd &e) {
        app.ui().answers = {Ui::Answer::Yes};
        e.cmdClear_Click();
        e.PhotoFileChosen(gif.fileName());
    });
    QCOMPARE(stored(), QByteArray("NULL"));
    save([&](frmEmployeeAdd &e) {
        app.ui().answers = {Ui::Answer::Yes};
        e.cmdClear_Click();
        e.PhotoFileChosen(bmp);
    });
    QCOMPARE(stored(), bmpBytes);
    // Not cleared: a file of another ending is not shown but is stored.
    save([&](frmEmployeeAdd &e) { e.PhotoFileChosen(gif.fileName()); });
    QCOMPARE(stored(), QByteArray("GIF89a-not-shown"));
}

void TestEmployees::newAndEditOpenings()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kRights);
    AddDepartments();
    AddEmployee("E1", "Ann", "Sales East", "20145678");
    ExecuteSql(QStringLiteral("update Employee set vCardNoD='0013218414',bWorkAttend=0,vEmpNation=' Han ' where vEmp_id='E1'"));
    auto w = OpenList();
    const QDate today = QDate::currentDate();

    // New: defaults, next row id; save-and-add-another opens a fresh editor.
    QStringList seen;
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        auto *e = qobject_cast<frmEmployeeAdd *>(d);
        seen << e->Mode << e->txtId->text() << e->beginDate->date().toString(Qt::ISODate) << e->endDate->date().toString(Qt::ISODate)
             << e->dtpWorkOut->date().toString(Qt::ISODate) << (e->chkIsAttend->isChecked() ? "ticked" : "")
             << e->txtDoorPassword->text() << e->cmbSex->currentText();
        e->txtEmpId->setText(QStringLiteral("N1"));
        e->TV->setCurrentItem(e->Tree().FindNode(QStringLiteral("Works")));
        e->findChild<QPushButton *>(QStringLiteral("cmdAddGoOn"))->click();
        return d->result();
    });
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        seen << qobject_cast<frmEmployeeAdd *>(d)->txtId->text();
        qobject_cast<frmEmployeeAdd *>(d)->findChild<QPushButton *>(QStringLiteral("cmdExit"))->click();
        return d->result();
    });
    w->RunCommand(QStringLiteral("cmdNew"));
    const QString firstId = QString::number(Value("select max(EId) from Employee where vEmp_id='E1'").toInt() + 1);
    QCOMPARE(seen, QStringList({"new", firstId, "2000-01-01", today.addYears(20).toString(Qt::ISODate),
                                today.addYears(20).toString(Qt::ISODate), "ticked", "481937", T("frmEmployeeAdd", "Man"),
                                QString::number(firstId.toInt() + 1)}));
    QCOMPARE(Value("select bWorkAttend from Employee where vEmp_id='N1'"), QStringLiteral("1"));
    QCOMPARE(ListedIds(*w), QStringList({"E1", "N1"}));

    // Edit: the stored employee, his department chosen, the flag as stored, card as shown.
    gCardShowType = 2;
    w->Grid()->SetRow(1);
    seen.clear();
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        auto *e = qobject_cast<frmEmployeeAdd *>(d);
        seen << e->Mode << e->txtEmpId->text() << e->txtCardNo->text() << e->TV->currentItem()->text(0)
             << (e->chkIsAttend->isChecked() ? "ticked" : "unticked") << e->txtNation->currentText();
        e->txtEmpName->setText(QStringLiteral("Ann B"));
        e->findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
        return d->result();
    });
    w->RunCommand(QStringLiteral("cmdUpdate"));
    QCOMPARE(seen, QStringList({"update", "E1", "0013218414", "Sales East", "unticked", "Han"}));
    QCOMPARE(Value("select vEmp_name from Employee where vEmp_id='E1'"), QStringLiteral("Ann B"));
    // Own card and number are no duplicates; the card was kept in its forms.
    QCOMPARE(CardOf("E1"), QStringList({"20145678", "0013218414", "00C9B26E"}));

    // Save-and-add-another in an edit saves, then goes on to a new employee as New does: a fresh
    // editor with the add right, a refusal without it.
    const auto editGoingOn = [&](const QString &name) {
        app.ui().clear();
        seen.clear();
        w->Grid()->SetRow(1);
        app.ui().modalHandlers.push_back([&, name](QDialog *d) {
            auto *e = qobject_cast<frmEmployeeAdd *>(d);
            seen << e->Mode;
            e->txtEmpName->setText(name);
            e->findChild<QPushButton *>(QStringLiteral("cmdAddGoOn"))->click();
            return d->result();
        });
        app.ui().modalHandlers.push_back([&](QDialog *d) {
            seen << qobject_cast<frmEmployeeAdd *>(d)->Mode;
            d->findChild<QPushButton *>(QStringLiteral("cmdExit"))->click();
            return d->result();
        });
        w->RunCommand(QStringLiteral("cmdUpdate"));
        return seen;
    };
    QCOMPARE(editGoingOn(QStringLiteral("Ann C")), QStringList({"update", "new"}));
    QCOMPARE(Value("select vEmp_name from Employee where vEmp_id='E1'"), QStringLiteral("Ann C"));
    gUserRights = QStringLiteral("3=101111");
    QCOMPARE(editGoingOn(QStringLiteral("Ann D")), QStringList({"update"}));
    QCOMPARE(Value("select vEmp_name from Employee where vEmp_id='E1'"), QStringLiteral("Ann D"));
    QVERIFY(app.ui().lastText().contains(T("mdlWindow", "Tip2")));

    // Without the add right nothing opens.
    app.ui().clear();
    w->RunCommand(QStringLiteral("cmdNew"));
    QVERIFY(app.ui().modalNames.empty());
    QVERIFY(app.ui().lastText().contains(T("mdlWindow", "Tip2")));
}

void TestEmployees::listFilters()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kRights);
    AddDepartments();
    const QDate today = QDate::currentDate();
    AddEmployee("A100", "Ann", "Sales", "00100001");
    AddEmployee("A200", "Bob", "Works", "00100002", today);
    AddEmployee("B300", "Annie", "Sales East", "", today.addDays(-3));
    AddEmployee("O'1", "O'Hara", "O'Brien's");
    AddEmployee("X%1", "Percent", "Works");
    auto w = OpenList();
    QCOMPARE(ListedIds(*w), QStringList({"A100", "A200", "B300", "O'1", "X%1"}));
    QCOMPARE(StatusPanelText(2), T("frmEmployee", "Tip3") + QStringLiteral("[5]"));
    QCOMPARE(w->Grid()->HeaderTexts().value(2), T("frmEmployee", "FormatString").split('|').value(2).mid(1));
    const auto find = [&](const QString &text, int depart) {
        w->txtEmpId->setText(text);
        w->cmbDepart->setCurrentIndex(depart);
        w->RunCommand(QStringLiteral("cmdFind"));
        return ListedIds(*w);
    };
    const int works = w->cmbDepart->findText(QStringLiteral("Works"));
    QCOMPARE(find("A", 0), QStringList({"A100", "A200", "B300"}));  // number or name "Annie"
    QCOMPARE(find("Ann", works), QStringList({"A100", "B300"})); // a search ignores the department
    QCOMPARE(find("001000", 0), QStringList({"A100", "A200"}));   // card prefix
    QCOMPARE(find("O'", 0), QStringList({"O'1"}));
    QCOMPARE(find("X%", 0), QStringList({"X%1"}));
    QCOMPARE(find("%", 0), QStringList());                         // no wildcard from the operator
    QCOMPARE(find("   ", works), QStringList({"A200", "X%1"}));    // blanks: no search
    w->ViewWorkOut = true;
    QCOMPARE(find("", 0), QStringList({"A200", "B300"}));         // left today or before
    QCOMPARE(find("B3", 0), QStringList({"B300"}));
    w->ViewWorkOut = false;

    // A restricted operator lists and chooses only his departments.
    gUserDeparts = QStringLiteral("Sales/O'Brien's");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    auto restricted = OpenList();
    QCOMPARE(ListedIds(*restricted), QStringList({"A100", "O'1"}));
    QCOMPARE(restricted->cmbDepart->count(), 3);
    restricted->txtEmpId->setText(QStringLiteral("Ann"));
    restricted->cmdFind_Click();
    QCOMPARE(ListedIds(*restricted), QStringList({"A100"}));
    // Only the tick column can be edited; the photo column is no text.
    QVERIFY(!(restricted->Grid()->item(0, 3)->flags() & Qt::ItemIsEditable));
    QCOMPARE(restricted->Grid()->TextMatrix(1, 21), QString());
}

void TestEmployees::deletePrintExport()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kRights);
    AddDepartments();
    for (int i = 1; i <= 4; ++i)
        AddEmployee(QStringLiteral("E%1").arg(i), QStringLiteral("Name %1").arg(i), QStringLiteral("Sales"));
    // A leave register of a later part, so that the delete takes an employee's rows with him.
    // The schema's own Regleave makes way for a small one of the two columns read here.
    ExecuteSql(QStringLiteral("drop table if exists Regleave"));
    ExecuteSql(QStringLiteral("create table Regleave (cId varchar(20), emp_id varchar(20))"));
    ExecuteSql(QStringLiteral("insert into Regleave values('QJ1','E2'),('QJ2','E3')"));
    auto w = OpenList();
    // Nothing ticked: the question, then "ErrTip1".
    app.ui().clear();
    w->RunCommand(QStringLiteral("cmdDelete"));
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QCOMPARE(app.ui().shown.back().text, T("frmEmployee", "ErrTip1"));
    // Answered No: nothing goes.
    w->Grid()->SetTicked(2, true);
    w->Grid()->SetTicked(4, true);
    app.ui().answers = {Ui::Answer::No};
    w->RunCommand(QStringLiteral("cmdDelete"));
    QCOMPARE(Count("select count(*) from Employee"), 4);
    app.ui().answers = {Ui::Answer::Yes};
    w->RunCommand(QStringLiteral("cmdDelete"));
    QCOMPARE(ListedIds(*w), QStringList({"E1", "E3"}));
    QCOMPARE(Value("select cId from Regleave"), QStringLiteral("QJ2"));

    // Print: the list as shown in the report's data set; the preview can be saved as a PDF.
    app.ui().clear();
    const QString pdf = app.file("employees.pdf");
    app.ui().files = {pdf};
    app.ui().modalHandlers.push_back([](QDialog *d) {
        if (auto *save = d->findChild<QAction *>(QStringLiteral("actSavePdf")))
            save->trigger();
        return int(QDialog::Accepted);
    });
    w->RunCommand(QStringLiteral("cmdPrint"));
    QCOMPARE(app.ui().modalNames, std::vector<QString>{QStringLiteral("ACRptPreview")});
    QVERIFY(QFile(pdf).size() > 0);
    QCOMPARE(w->ACRptEngine1->LastPageCount(), 1);

    // Export: the export window reads this grid; without the right nothing opens.
    app.ui().clear();
    w->RunCommand(QStringLiteral("cmdExcel"));
    QCOMPARE(app.ui().modalNames, std::vector<QString>{QStringLiteral("frmExportExcel")});
    gUserRights = QStringLiteral("3=111110");
    app.ui().clear();
    w->RunCommand(QStringLiteral("cmdExcel"));
    QVERIFY(app.ui().modalNames.empty());
    // Pop-up: twelve commands, reading only on the toolbar.
    QCOMPARE(w->PopupMenu()->actions().size(), 12);
    QVERIFY(!w->PopupMenu()->actions().contains(w->Command(QStringLiteral("cmdRead"))));
}

QTEST_MAIN(TestEmployees)
#include "tst_employees.moc"
