// The temporary-card editor and list by control name, on both engines: the save's checks and the
// card's three forms, the list's filters (bound, restricted), edit and delete, print; reading
// cards at a controller over UDP and a serial line; the identity card through the stand-in
// reader library.
#include "LocalZoneForTest.h"
#include "CardsFixture.h"
#include "../support/SwipesInTurn.h"

#include "controllers/CardReading.h"
#include "cards/CardWindows.h"
#include "cards/frmCardTempManage.h"
#include "cards/frmCardTempManageAdd.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "reports/ACRptEngine.h"
#include "personnel/PhotoBox.h"
#include "shell/CoolGrid.h"
#include "shell/TimeTextBox.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {
const QString kTempCardRights = QStringLiteral("74=111111");

QString Add(const char *key) { return Lang("frmCardTempManageAdd", key); }
QString List(const char *key) { return Lang("frmCardTempManage", key); }

// A temporary card in slot `id` with the card of display form `display` ("" for none).
void AddTempCard(int id, const QString &visitor, const QString &display, const QString &depart = QStringLiteral("Sales"),
                 const QVariant &begin = QStringLiteral("2024-05-07 08:00:00"))
{
    const CardForms card = display.isEmpty() ? CardForms() : CardFormsFromDisplay(display);
    ExecuteSql(QStringLiteral("insert into CardTempManage(Id,vEmpId,vEmpName,vCardNo,vCardNoD,vCardNoH,dBeginDate,dEndDate,VisitDepart,"
                              "dBirthday,EmpPic) values(?,?,?,?,?,?,?,?,?,?,?)"),
               {id, visitor, visitor + QStringLiteral(" name"), card.display, card.decimal, card.hex, begin,
                begin.isNull() ? begin : QVariant(QStringLiteral("2024-05-08 18:30:00")), depart,
                begin.isNull() ? begin : QVariant(QStringLiteral("1990-03-04")), QByteArray("photo bytes")});
    QVERIFY(gLastSqlOk);
}

QStringList ListedTempCards(const frmCardTempManage &w, int col = 3)
{
    QStringList out;
    for (int r = 1; r < w.Grid()->Rows(); ++r)
        out << w.Grid()->TextMatrix(r, col);
    return out;
}

QString OCR(const char *key) { return Lang("mdlOCR", key); }
} // namespace

class TestTempCards : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        gUserDeparts.clear();
        gDepartFilter = SqlFilter();
        gCardProtocol = QStringLiteral("0");
        gCardShowType = 1;
        gSendKey = QStringLiteral("0");
        qunsetenv("TERMB_STUB_PORT");
        qunsetenv("TERMB_STUB_READ");
        RegisterCardWindows();
        RegisterBarePicker();
    }
    void save_data();
    void save();
    void validityOrder_data();
    void validityOrder();
    void validityTimeTheClockSkips_data() { TestApp::AddEngineRows(); }
    void validityTimeTheClockSkips();
    void fieldsAndPhoto_data() { TestApp::AddEngineRows(); }
    void fieldsAndPhoto();
    void listFilters_data() { TestApp::AddEngineRows(); }
    void listFilters();
    void deleteAndPrint_data() { TestApp::AddEngineRows(); }
    void deleteAndPrint();
    void readingOverUdp_data();
    void readingOverUdp();
    void readingOverSerial();
    void identityCard();
};

void TestTempCards::save_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("showType");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("slot");      // -1: none chosen
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("endTime");
    QTest::addColumn<QString>("message"); // key of the editor's section, a card fault's name, "" for none ("PowerStay" saves)
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("stored"); // vCardNo|vCardNoD|vCardNoH of the slot afterwards, "-" for no row
    // Slot 5 holds 00000789 (with a rights row) and slot 6 00200000 (26-bit) before each row.
    for (int engine : {0, 1}) {
        const char *e = engine ? "postgres" : "sqlite";
        const auto row = [e](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(e), QLatin1String(name))));
        };
        row("456 show type 1") << engine << "0" << 1 << "new" << 1 << "456" << "23:59" << "" << "00000456" << "00000456|0000000456|000001C8";
        row("456 show type 2") << engine << "0" << 2 << "new" << 1 << "456" << "23:59" << "" << "0000000456" << "00000456|0000000456|000001C8";
        row("34-bit 45678") << engine << "1" << 1 << "new" << 1 << "45678" << "23:59" << "" << "0000045678" << "0000045678|0000045678|0000B26E";
        row("no card") << engine << "0" << 1 << "new" << 99 << " " << "23:59" << "" << "" << "||";
        row("12A4") << engine << "0" << 1 << "new" << 1 << "12A4" << "23:59" << "ValidCardNoNeed" << "12A4" << "-";
        row("beyond 32 bits") << engine << "1" << 1 << "new" << 1 << "4294967296" << "23:59" << "ValidCardNoNeed" << "4294967296" << "-";
        row("nine digits") << engine << "0" << 1 << "new" << 1 << "123456789" << "23:59" << "CutDigits" << "123456789" << "-";
        row("no slot") << engine << "0" << 1 << "new" << -1 << "456" << "23:59" << "IdSele" << "456" << "-";
        row("half a time") << engine << "0" << 1 << "new" << 1 << "456" << "23:5" << "ValidDTNeed" << "456" << "-";
        row("slot taken") << engine << "0" << 1 << "new" << 5 << "456" << "23:59" << "ErrTip1" << "00000456" << "00000789|0000000789|00000315";
        row("another card's number") << engine << "0" << 1 << "new" << 1 << "789" << "23:59" << "ErrTip2" << "00000789" << "-";
        // 26-bit "00165536" and "00200000" are one card (hex 00020000).
        row("another form of another card") << engine << "0" << 1 << "new" << 1 << "00165536" << "23:59" << "ErrTip2" << "00165536" << "-";
        row("own card kept") << engine << "0" << 1 << "update" << 5 << "789" << "23:59" << "" << "00000789" << "00000789|0000000789|00000315";
        row("another's card on update") << engine << "0" << 1 << "update" << 5 << "00200000" << "23:59" << "ErrTip2" << "00200000" << "00000789|0000000789|00000315";
        row("another card on update, rights stay") << engine << "0" << 1 << "update" << 5 << "456" << "23:59" << "PowerStay" << "00000456" << "00000456|0000000456|000001C8";
        row("card cleared on update, rights stay") << engine << "0" << 1 << "update" << 5 << "" << "23:59" << "PowerStay" << "" << "||";
        // Employees hold 00000321 and 00100000 (one card with 26-bit "00065536").
        row("an employee's card") << engine << "0" << 1 << "new" << 1 << "321" << "23:59" << "EmpCardTaken" << "00000321" << "-";
        row("another form of an employee's card") << engine << "0" << 1 << "new" << 1 << "00065536" << "23:59" << "EmpCardTaken" << "00065536" << "-";
        row("an employee's card on update") << engine << "0" << 1 << "update" << 5 << "321" << "23:59" << "EmpCardTaken" << "00000321" << "00000789|0000000789|00000315";
        row("another card on update, no rights") << engine << "0" << 1 << "update" << 6 << "456" << "23:59" << "" << "00000456" << "00000456|0000000456|000001C8";
    }
}

void TestTempCards::save()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, protocol);
    QFETCH(int, showType);
    QFETCH(QString, mode);
    QFETCH(int, slot);
    QFETCH(QString, entry);
    QFETCH(QString, endTime);
    QFETCH(QString, message);
    gCardProtocol = "0";
    app.loginAs("op", kTempCardRights);
    AddDepart("Sales");
    AddTempCard(5, "V5", "00000789");
    AddTempCard(6, "V6", "00200000");
    AddCardHolder("E7", "Em", "00000321");
    AddCardHolder("E8", "Fo", "00100000");
    ExecuteSql("insert into CardTempPower(Id,vCardNo,vDoorId) values(5,'00000315','M0001-1')");
    gCardProtocol = protocol;
    gCardShowType = showType;
    frmCardTempManageAdd editor;
    // A new card opens with no slot chosen, and only the free slots offered.
    QCOMPARE(editor.cmbId->currentIndex(), -1);
    QCOMPARE(editor.cmbId->count(), 98);
    QVERIFY(editor.cmbId->findText("5") < 0 && editor.cmbId->findText("6") < 0);
    // A stored card opens on its own slot, offered with the free ones.
    if (mode == "update")
        editor.FillFromRecord(ExecuteSql("select * from CardTempManage where Id=?", {slot}));
    editor.Mode = mode;
    if (slot >= 0) {
        // A slot taken since the list was filled (at another workstation) is still refused at Save.
        if (editor.cmbId->findText(QString::number(slot)) < 0)
            editor.cmbId->addItem(QString::number(slot));
        editor.cmbId->setCurrentIndex(editor.cmbId->findText(QString::number(slot)));
    }
    editor.txtCardNo->setText(entry);
    editor.txtEndT->setText(endTime);
    editor.txtEmpName->setText("Visitor");
    const bool saved = editor.SaveDB();
    QCOMPARE(saved, message.isEmpty() || message == "PowerStay");
    QTEST(editor.txtCardNo->text(), "box");
    const QString expected = message == "CutDigits" ? CardFaultText(CardFault::CutDigits)
                             : message.isEmpty()    ? QString()
                                                    : Add(qPrintable(message));
    QCOMPARE(app.ui().shown.empty() ? QString() : app.ui().lastText(), expected);
    const int checked = slot >= 0 ? slot : 1;
    Recordset rs = ExecuteSql("select vCardNo,vCardNoD,vCardNoH from CardTempManage where Id=?", {checked});
    QTEST(rs.Eof() ? QString("-") : rs.Text(0) + "|" + rs.Text(1) + "|" + rs.Text(2), "stored");
    QCOMPARE(CountRows("select count(*) from CardTempManage"), 2 + (saved && mode == "new" ? 1 : 0));
    QCOMPARE(CountRows("select count(*) from CardTempPower"), 1);
}

void TestTempCards::validityOrder_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("endDay"); // days after the begin day
    QTest::addColumn<QString>("endTime");
    QTest::addColumn<bool>("saved");
    for (int engine : {0, 1}) {
        const char *e = engine ? "postgres" : "sqlite";
        QTest::addRow("%s, the day before", e) << engine << -1 << "23:59" << false;
        QTest::addRow("%s, a minute before", e) << engine << 0 << "09:59" << false;
        QTest::addRow("%s, the very minute", e) << engine << 0 << "10:00" << true;
        QTest::addRow("%s, the next day", e) << engine << 1 << "08:00" << true;
    }
}

// A validity whose end lies before its begin is refused with its message; nothing is stored.
void TestTempCards::validityOrder()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, endDay);
    QFETCH(QString, endTime);
    QFETCH(bool, saved);
    app.loginAs("op", kTempCardRights);
    AddDepart("Sales");
    frmCardTempManageAdd editor;
    editor.Mode = "new";
    editor.cmbId->setCurrentIndex(3);
    editor.txtCardNo->setText("456");
    editor.txtEmpName->setText("Visitor");
    const QDate begin(2026, 3, 10);
    editor.dtpBeginD->setDate(begin);
    editor.txtBeginT->setText("10:00");
    editor.dtpEndD->setDate(begin.addDays(endDay));
    editor.txtEndT->setText(endTime);
    QCOMPARE(editor.SaveDB(), saved);
    QCOMPARE(app.ui().shown.empty() ? QString() : app.ui().lastText(), saved ? QString() : Add("ValidDTOrder"));
    QCOMPARE(CountRows("select count(*) from CardTempManage"), saved ? 1 : 0);
}

// A begin or end in the hour a change to summer time skips does not exist that day: refused as
// such, nothing stored; the hour after it is saved.
void TestTempCards::validityTimeTheClockSkips()
{
    TESTAPP_FOR_ENGINE(app);
    // Clocks go on from 02:00 to 03:00 on 2026-03-29.
    const LocalZoneForTest zone("CET-1CEST,M3.5.0,M10.5.0/3");
    app.loginAs("op", kTempCardRights);
    AddDepart("Sales");
    const QDate day(2026, 3, 29);
    const struct {
        const char *begin, *end;
        bool saved;
    } cases[] = {{"02:30", "18:00", false}, {"01:00", "02:00", false}, {"03:00", "18:00", true}};
    for (const auto &c : cases) {
        app.ui().clear();
        frmCardTempManageAdd editor;
        editor.Mode = "new";
        editor.cmbId->setCurrentIndex(3);
        editor.txtCardNo->setText("456");
        editor.txtEmpName->setText("Visitor");
        editor.dtpBeginD->setDate(day);
        editor.txtBeginT->setText(QLatin1String(c.begin));
        editor.dtpEndD->setDate(day);
        editor.txtEndT->setText(QLatin1String(c.end));
        QCOMPARE(editor.SaveDB(), c.saved);
        QCOMPARE(app.ui().shown.empty() ? QString() : app.ui().lastText(), c.saved ? QString() : Add("TimeSkipped"));
        QCOMPARE(CountRows("select count(*) from CardTempManage"), c.saved ? 1 : 0);
    }
}

// Every field by name, the visited person from the search, the restricted tree, the photo on
// save and on change, and an edit of a card without dates.
void TestTempCards::fieldsAndPhoto()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", kTempCardRights);
    AddDepart("Sales");
    AddDepart("Works");
    ExecuteSql("insert into Depart(vDepart,vUpDepartId) values('Sales East','Sales')");
    ExecuteSql("insert into Depart(vDepart,vUpDepartId) values('Works East','Works')");
    AddCardHolder("E1", "Host", QString());
    gUserDeparts = "Sales/Sales East";
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    const QString photo = app.file("visitor.bmp");
    QImage(8, 8, QImage::Format_RGB32).save(photo);

    frmCardTempManageAdd editor;
    editor.Mode = "new";
    // The restricted tree: the roots, and below them only the operator's departments.
    QVERIFY(editor.Tree().FindNode("Sales East"));
    QVERIFY(!editor.Tree().FindNode("Works East"));
    editor.TV->setCurrentItem(editor.Tree().FindNode("Sales East"));
    editor.cmbId->setCurrentIndex(7);
    editor.txtEmpId->setText(" V7 ");
    editor.txtEmpName->setText("Wang");
    editor.txtCardNo->setText("456");
    editor.dtpBeginD->setDate(QDate(2024, 6, 2));
    editor.txtBeginT->setText("09:15");
    editor.dtpEndD->setDate(QDate(2024, 6, 3));
    editor.txtEndT->setText("17:45");
    editor.txtEmpCompany->setText("ACME");
    editor.cmbEmpSex->setCurrentIndex(1);
    editor.dtpEmpBirth->setDate(QDate(1990, 3, 4));
    editor.txtEmpIdentyCode->setText("110105199003041234");
    editor.txtEmpAddr->setText("Road 1");
    editor.txtVisitCause->setText("Meeting");
    editor.txtVisitMemo->setText("it's late"); // a quote is stored as typed
    editor.txtVisitEmp->setText("Host");
    editor.Photo().PhotoFileChosen(photo);
    QVERIFY(editor.SaveDB());
    Recordset rs = ExecuteSql("select * from CardTempManage where Id=7");
    QVERIFY(!rs.Eof());
    QCOMPARE(rs.Text("vEmpId"), QStringLiteral("V7"));
    QCOMPARE(rs.Text("VisitDepart"), QStringLiteral("Sales East"));
    QCOMPARE(rs.Text("EmpSex"), Add("WoMan"));
    QCOMPARE(ValueToText(rs.Value("dBeginDate")), QStringLiteral("2024-06-02 09:15:00"));
    QCOMPARE(ValueToText(rs.Value("dEndDate")), QStringLiteral("2024-06-03 17:45:00"));
    QCOMPARE(ValueToText(rs.Value("dBirthday")).left(10), QStringLiteral("1990-03-04"));
    QCOMPARE(rs.Text("VisitMemo"), QStringLiteral("it's late"));
    QCOMPARE(rs.Text("VisitInfo"), QString());
    QFile f(photo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(rs.Value("EmpPic").toByteArray(), f.readAll());

    // Through the list: an edit that keeps the photo, then Clear and save gives Null.
    AddTempCard(8, "V8", "", "Sales", QVariant());
    frmCardTempManage list;
    list.cmdFind_Click();
    QCOMPARE(ListedTempCards(list), QStringList({"V7", "V8"}));
    const auto edit = [&](int row, const std::function<void(frmCardTempManageAdd *)> &step) {
        list.Grid()->SetRow(row);
        app.ui().modalHandlers.push_back([step](QDialog *d) {
            auto *e = qobject_cast<frmCardTempManageAdd *>(d);
            step(e);
            return e->result();
        });
        list.cmdUpdate_Click();
    };
    edit(1, [](frmCardTempManageAdd *e) {
        QVERIFY(!e->cmbId->isEnabled());
        QCOMPARE(e->cmbId->currentText(), QStringLiteral("7"));
        QCOMPARE(e->txtCardNo->text(), QStringLiteral("00000456"));
        QCOMPARE(e->txtBeginT->text(), QStringLiteral("09:15"));
        QVERIFY(!e->picPhoto->pixmap().isNull());
        QVERIFY(e->SaveDB());
    });
    QVERIFY(!ExecuteSql("select EmpPic from CardTempManage where Id=7").Value(0).toByteArray().isEmpty());
    QVERIFY(!QFile::exists(app.file("pic.bmp")));
    app.ui().answers = {Ui::Answer::Yes};
    edit(1, [&app](frmCardTempManageAdd *e) {
        e->cmdClear->click();
        QCOMPARE(app.ui().lastText(), Add("ClearAsk"));
        QVERIFY(e->Photo().PhotoCleared);
        QVERIFY(e->SaveDB());
    });
    QVERIFY(ExecuteSql("select EmpPic from CardTempManage where Id=7").IsNull("EmpPic"));
    // A card without dates opens with today and the day's bounds; no birth date gives today.
    edit(2, [](frmCardTempManageAdd *e) {
        QCOMPARE(e->dtpBeginD->date(), QDate::currentDate());
        QCOMPARE(e->txtBeginT->text(), QStringLiteral("00:00"));
        QCOMPARE(e->txtEndT->text(), QStringLiteral("23:59"));
        QCOMPARE(e->dtpEmpBirth->date(), QDate::currentDate());
        e->reject();
    });
    // Show type 2: the box holds the decimal form, which the save reads back unchanged.
    gCardShowType = 2;
    list.cmdFind_Click();
    QCOMPARE(list.Grid()->TextMatrix(1, 5), QStringLiteral("0000000456"));
    edit(1, [](frmCardTempManageAdd *e) {
        QCOMPARE(e->txtCardNo->text(), QStringLiteral("0000000456"));
        QVERIFY(e->SaveDB());
    });
    QCOMPARE(Cell("select vCardNoH from CardTempManage where Id=7"), QStringLiteral("000001C8"));
    // Search for the visited person: the employee's name.
    frmCardTempManageAdd browse;
    app.ui().modalHandlers.push_back([](QDialog *d) {
        d->setProperty("ReturnValue", QStringLiteral("Host"));
        return int(QDialog::Accepted);
    });
    browse.CmdBrowse_Click();
    QCOMPARE(app.ui().modalNames.back(), QStringLiteral("frmQFind"));
    QCOMPARE(browse.txtVisitEmp->text(), QStringLiteral("Host"));
}

void TestTempCards::listFilters()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", kTempCardRights);
    AddDepart("Sales");
    AddDepart("Works");
    AddTempCard(1, "A1", "00000101", "Sales");
    AddTempCard(2, "B1", "00000202", "Works");
    AddTempCard(3, "A'2", "00000303", "Works");
    frmCardTempManage w;
    QCOMPARE(ListedTempCards(w), QStringList({"A'2", "A1", "B1"}));
    // Validity shows as dates, as the birth date does.
    QCOMPARE(w.Grid()->TextMatrix(1, 8), QStringLiteral("2024-05-07"));
    QCOMPARE(w.Grid()->TextMatrix(1, 12), QStringLiteral("1990-03-04"));
    w.cmbDepart->setCurrentIndex(w.cmbDepart->findText("Works"));
    w.cmdFind_Click();
    QCOMPARE(ListedTempCards(w), QStringList({"A'2", "B1"}));
    // A search text wins over the department; quotes and pattern characters are taken as typed.
    for (const auto &[text, ids] : std::initializer_list<std::pair<QString, QStringList>>{
             {"A'", {"A'2"}}, {"A", {"A'2", "A1"}}, {"%", {}}, {"00000202", {"B1"}}, {"A1 name", {"A1"}}}) {
        w.txtEmpId->setText(text);
        w.cmdFind_Click();
        QCOMPARE(ListedTempCards(w), ids);
    }
    // An operator with a department list sees only those rows, whichever column matched.
    gUserDeparts = "Sales";
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    w.txtEmpId->setText("A");
    w.cmdFind_Click();
    QCOMPARE(ListedTempCards(w), QStringList({"A1"}));
    w.txtEmpId->clear();
    w.cmbDepart->setCurrentIndex(0);
    w.cmdFind_Click();
    QCOMPARE(ListedTempCards(w), QStringList({"A1"}));
    // Without the open right nothing is listed again.
    app.loginAs("op2", "74=011111");
    app.ui().clear();
    w.cmdFind_Click();
    QCOMPARE(app.ui().shown.size(), size_t(1));
}

void TestTempCards::deleteAndPrint()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", kTempCardRights);
    AddDepart("Sales");
    AddTempCard(1, "A1", "00000101");
    AddTempCard(2, "A2", "00000202");
    AddTempCard(3, "A3", "00000303");
    ExecuteSql("insert into CardTempPower(Id,vCardNo,vDoorId) values(2,'000000CA','M0001-1')");
    frmCardTempManage w;
    w.show();
    // Nothing ticked: "SeleFirst"; ticked rows go, their rights rows stay and the operator is told.
    app.ui().answers = {Ui::Answer::Yes};
    QVERIFY(w.RunCommand("cmdDelete"));
    QCOMPARE(app.ui().lastText(), List("SeleFirst"));
    QCOMPARE(CountRows("select count(*) from CardTempManage"), 3);
    w.Grid()->SetTextMatrix(2, 1, "-1");
    w.Grid()->SetTextMatrix(3, 1, "-1");
    app.ui().answers = {Ui::Answer::Yes};
    QVERIFY(w.RunCommand("cmdDelete"));
    // The notice names the slot whose rights the controllers keep.
    QCOMPARE(app.ui().lastText(), List("PowerStayIds").arg("2"));
    QCOMPARE(Column("select vEmpId from CardTempManage"), QStringList({"A1"}));
    QCOMPARE(CountRows("select count(*) from CardTempPower"), 1);
    QCOMPARE(ListedTempCards(w), QStringList({"A1"}));
    // Print: the preview saves the list as a PDF, photo column and all.
    const QString pdf = app.file("tempcards.pdf");
    app.ui().files.push_back(pdf);
    app.ui().modalHandlers.push_back([](QDialog *d) {
        for (QAction *a : d->findChildren<QAction *>())
            if (a->objectName() == "actSavePdf")
                a->trigger();
        return int(QDialog::Accepted);
    });
    QVERIFY(w.RunCommand("cmdPrint"));
    QVERIFY(QFileInfo(pdf).size() > 0);
    QVERIFY(w.PrintSql().contains("EmpPic"));
    for (const QString &language : {"English", "ChineseSimple", "ChineseTraditional"}) {
        ACRptEngine engine;
        engine.Init();
        engine.AddDataSet("CardTempManage", ExecuteSql(w.PrintSql(), {}));
        QVERIFY2(engine.SetReportFile(app.file("Reports/" + language + "/CardTempManage.apt")), qPrintable(engine.LastError()));
        QVERIFY2(engine.RenderToPdf(app.file(language + ".pdf")), qPrintable(engine.LastError()));
    }
    // Import opens the import window as a temporary-card import.
    app.loginAs("op2", "74=111110");
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdFrom"));
    QCOMPARE(app.ui().shown.size(), size_t(1)); // no right
}

void TestTempCards::readingOverUdp_data()
{
    QTest::addColumn<QString>("cards");     // slot:card of the rows before, in order
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("swipes");    // hex cards swiped, in order
    QTest::addColumn<QString>("answers");   // Y/N for each ErrTip2 question
    QTest::addColumn<QString>("after");     // the rows' cards afterwards
    QTest::addColumn<QString>("lastNote");  // the key of the refusal when the last swipe was refused
    QTest::addColumn<bool>("readOk");       // the reading ended by itself
    QTest::addColumn<QString>("language");
    QTest::newRow("one empty row") << "1:" << 1 << "000001C8" << "" << "00000456" << "" << true << "English";
    QTest::newRow("middle start") << "1:,2:,3:" << 2 << "000001C8,000001C9" << "" << ",00000456,00000457" << "" << true << "English";
    QTest::newRow("a card twice") << "1:,2:" << 1 << "000001C8,000001C8" << "" << "00000456," << "ErrTip1" << false << "English";
    // An employee holds 00000458.
    QTest::newRow("an employee's card") << "1:,2:" << 1 << "000001CA" << "" << "," << "EmpCardTaken" << false << "English";
    // 26-bit "00165536" is read back as "00200000": one card (hex 00020000) under two display forms.
    QTest::newRow("a card held in another form") << "1:,2:00165536" << 1 << "00020000" << "" << ",00165536" << "ErrTip1" << false << "English";
    QTest::newRow("replace declined on the last row") << "1:00000101" << 1 << "000001C8" << "N" << "00000101" << "" << true << "English";
    QTest::newRow("replace declined, then taken") << "1:00000101,2:" << 1 << "000001C8,000001C9" << "NY" << "00000457," << "" << false << "English";
    QTest::newRow("filled last row") << "1:,2:00000202" << 1 << "000001C8" << "" << "00000456,00000202" << "" << true << "English";
    // The question asked before a card is replaced is a question in every language.
    QTest::newRow("replace declined, simplified Chinese") << "1:00000101" << 1 << "000001C8" << "N" << "00000101" << "" << true
                                                           << "ChineseSimple";
}

void TestTempCards::readingOverUdp()
{
    QFETCH(QString, cards);
    QFETCH(int, startRow);
    QFETCH(QString, swipes);
    QFETCH(QString, answers);
    QFETCH(QString, language);
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY(app.ok());
    app.loginAs("op", kTempCardRights);
    AddDepart("Sales");
    int slot = 0;
    for (const QString &c : cards.split(',')) {
        ++slot;
        AddTempCard(slot, QStringLiteral("V%1").arg(slot), c.section(':', 1));
    }
    AddCardHolder("E1", "Em", "00000458");
    Simulator sim;
    static int portIndex = 0;
    const quint16 port = CardsTestPort(5, portIndex++ % 40);
    SimController *c = AddUdpController(sim, "M0002", 1, port, 4, "TCP/IP", 2);
    QVERIFY(c);
    frmCardTempManage w;
    w.show();
    w.Reading().PollPauseMs = 20;
    w.Reading().Exchange().Device().setUdpPause(0);
    w.Grid()->SetRow(startRow);
    for (const QChar a : answers)
        app.ui().answers.push_back(a == 'Y' ? Ui::Answer::Yes : Ui::Answer::No);
    app.ui().modalHandlers.push_back(PickController(&w, "M0002", c->serial(), "TCP/IP", "127.0.0.2", port));
    bool filterHidden = false;
    QString note, readingMessage;
    // The cards are swiped as the window polls the controller: one at every fifth "37", and the
    // note read and the reading stopped five polls after the last card, each card long taken by then.
    const QStringList list = swipes.split(',');
    constexpr int kPollsApart = 5;
    int polls = 0;
    QObject::connect(&sim, &Simulator::frameLogged, &w, [&](const FrameLogEntry &e) {
        if (e.controller != c->serial() || e.baseCode != QLatin1String("37") || ++polls % kPollsApart)
            return;
        const int turn = polls / kPollsApart - 1;
        if (turn < list.size()) {
            filterHidden = filterHidden || !w.Frame1->isVisible();
            sim.swipe(c, list[turn].toUInt(nullptr, 16));
        } else if (turn == list.size()) {
            note = w.cmdMessage->text();
            readingMessage = w.Reading().Message();
            if (w.Reading().LiveReading())
                w.cmdStop_Click();
        }
    });
    QTimer::singleShot(120000, &w, [&w] { w.cmdStop_Click(); }); // a guard: the test never hangs
    w.cmdRead_Click();
    QVERIFY(filterHidden);
    QFETCH(QString, lastNote);
    // A refused card follows the reading's message on its last line.
    if (!lastNote.isEmpty())
        QVERIFY2(note.startsWith(readingMessage + '[') && note.endsWith(']' + List(qPrintable(lastNote))), qPrintable(note));
    QStringList stored;
    for (int s = 1; s <= slot; ++s)
        stored << Cell("select vCardNo from CardTempManage where Id=?", {s});
    QTEST(stored.join(','), "after");
    // The list is loaded again and the filter shown; the controller is out of card-reading mode.
    QVERIFY(w.Frame1->isVisible());
    QVERIFY(!c->readingMode);
    QCOMPARE(CodesOf(sim, c->serial()).last(), QStringLiteral("3500"));
    QFETCH(bool, readOk);
    QCOMPARE(app.ui().lastText() == List("ReadOk"), readOk);
    // Each replacement was asked as a question: its title and icon say so, with Yes and No.
    int asked = 0;
    for (const Ui::Message &m : app.ui().shown) {
        if (!m.text.endsWith(List("ErrTip2")))
            continue;
        ++asked;
        QCOMPARE(m.title, Lang("Public", "Question"));
        QCOMPARE(m.icon, Ui::Icon::Question);
        QCOMPARE(m.buttons, Ui::Buttons::YesNo);
    }
    QCOMPARE(asked, int(answers.size()));
}

void TestTempCards::readingOverSerial()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kTempCardRights);
    AddDepart("Sales");
    AddTempCard(1, "V1", "");
    Simulator sim;
    SerialLine line(sim, 9, 2, 1);
    QVERIFY(line.controller);
    ExecuteSql("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values('M0009','0200001','RS232/485','','COM9')");
    frmCardTempManage w;
    w.show();
    w.Reading().PollPauseMs = 20;
    app.ui().modalHandlers.push_back(PickController(&w, "M0009", "0200001", "RS232/485", QString(), 9));
    QString panel;
    SwipesInTurn swipes(
        sim, line.controller, {0x000001C8}, 100,
        [&](int) {
            panel = w.cmdMessage->text();
            // Closing while reading ends the reading; the window goes once the loop has ended.
            w.close();
        },
        [&] { return !w.cmdMessage->text().isEmpty(); });
    QTimer::singleShot(120000, &w, [&w] { w.cmdStop_Click(); }); // a guard: the test never hangs
    w.cmdRead_Click();
    QCOMPARE(panel, List("Tip1") + "[M0009-9-0200001]\n" + List("Tip2"));
    QVERIFY(!line.controller->readingMode);
    QVERIFY(!w.isVisible());
}

// The reader found on port 3 before the one on 1005, the fields taken, a birth date that is no
// date, a card without photo, no reader at all, and closing refused while reading.
void TestTempCards::identityCard()
{
    TestApp app;
    QVERIFY(app.ok());
    gIdCardCaptions.clear();
    for (int i = 1; i <= 18; ++i)
        gIdCardCaptions << Lang("mdlOCR", qPrintable(QStringLiteral("Tip%1").arg(i)));
    frmCardTempManageAdd editor;
    editor.cmdRead_Click();
    QCOMPARE(app.ui().lastText(), Add("ErrTip3"));
    QVERIFY(!editor.IsReading());

    QVERIFY(QFile::copy(QStringLiteral(TERMB_STUB_PATH), app.file("libtermb.so")));
    qputenv("TERMB_STUB_PORT", "3");
    qputenv("TERMB_STUB_READ", "-2");
    editor.cmdRead_Click();
    QVERIFY(editor.IsReading());
    QVERIFY(!editor.cmdRead->isEnabled());
    editor.cmdClose->click(); // refused while reading
    QVERIFY(editor.IsReading());
    editor.cmdStop->click();
    QVERIFY(!editor.IsReading());
    qputenv("TERMB_STUB_READ", "1");
    editor.txtVisitCause->setText("kept");
    editor.cmdRead_Click();
    QTRY_VERIFY_WITH_TIMEOUT(!editor.IsReading(), 60000);
    QCOMPARE(editor.txtEmpName->text(), QString::fromUtf8("张三"));
    QCOMPARE(editor.cmbEmpSex->currentText(), OCR("Man"));
    QCOMPARE(editor.dtpEmpBirth->date(), QDate(1980, 1, 2));
    QCOMPARE(editor.txtEmpIdentyCode->text(), QStringLiteral("11010519800102123X"));
    QCOMPARE(editor.txtVisitCause->text(), QStringLiteral("kept"));
    QCOMPARE(editor.lblTip->text(), OCR("Tip14"));
    QVERIFY(editor.cmdRead->isEnabled());
    editor.cmbId->setCurrentIndex(4);
    QVERIFY(editor.SaveDB());
    QCOMPARE(ExecuteSql("select EmpPic from CardTempManage where Id=4").Value(0).toByteArray(), QByteArray("BM stand-in photo", 18));

    // A card file with a birth date that is no date and no photo beside it.
    frmCardTempManageAdd second;
    const QString text = QStringLiteral("Li Si").leftJustified(15) + "2" + "01" + "1980AB02" + QStringLiteral("Road 2").leftJustified(35)
                         + "110105198001021234";
    QFile f(gAppPath + "wz.txt");
    QVERIFY(f.open(QIODevice::WriteOnly));
    for (const QChar ch : text) {
        const char bytes[2] = {char(ch.unicode() & 0xFF), char(ch.unicode() >> 8)};
        f.write(bytes, 2);
    }
    f.close();
    second.LoadReadData();
    QCOMPARE(second.txtEmpName->text(), QStringLiteral("Li Si"));
    QCOMPARE(second.cmbEmpSex->currentText(), OCR("WoMan"));
    QCOMPARE(second.dtpEmpBirth->date(), QDate::currentDate());
    QVERIFY(second.picPhoto->pixmap().isNull());
    QVERIFY(second.Photo().PhotoFile().isEmpty());
}

QTEST_MAIN(TestTempCards)
#include "tst_tempcards.moc"
