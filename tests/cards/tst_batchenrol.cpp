// Batch enrolment by control name: typed ranges under both show types, the refusals (held,
// listed, another form of one card), live swipes and the users a controller holds against the
// simulator, and the save of ticked entries through one transaction.
#include "CardsFixture.h"
#include "../support/SwipesInTurn.h"

#include "controllers/CardReading.h"
#include "cards/CardWindows.h"
#include "cards/frmBakAddEmp.h"
#include "core/ChineseText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "shell/PersonnelUi.h"
#include "shell/DepartTree.h"
#include "tools/ctlsim/SimFault.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {
const QString kEnrolRights = QStringLiteral("3=111111");

QString Batch(const char *key) { return Lang("frmBakAddEmp", key); }

QStringList ListedEnrolments(const frmBakAddEmp &w, int column = 0)
{
    QStringList out;
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i)
        out << w.ListView1->topLevelItem(i)->text(column);
    return out;
}

void AddRange(frmBakAddEmp &w, const QString &from, const QString &to)
{
    w.txtCardNoBegin->setText(from);
    w.txtCardNoEnd->setText(to);
    w.cmdAdd_Click();
}

// A user a controller holds: the card and its 8 name bytes.
SimRight StoredUser(quint32 card, const QByteArray &name)
{
    SimRight r;
    r.card = card;
    r.door = 1;
    r.name = name.leftJustified(8, '\0', true);
    return r;
}
} // namespace

class TestBatchEnrol : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        gUserDeparts.clear();
        gDepartFilter = SqlFilter();
        gCardProtocol = QStringLiteral("0");
        gCardShowType = 1;
        gSendKey = QStringLiteral("0");
        RegisterCardWindows();
        RegisterBarePicker();
    }
    void range_data();
    void range();
    void save_data() { TestApp::AddEngineRows(); }
    void save();
    void departmentTree();
    void liveReading();
    void controllerUsers();
    void stopDuringUserThree();
    void traditionalChineseName();
    void nameDecoding();
};

void TestBatchEnrol::range_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("showType");
    QTest::addColumn<QString>("held"); // a card an employee holds (display form), or with "T" in front a temporary card
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("message"); // "Tip4" or ""
    QTest::addColumn<QString>("tip");     // the card the tip names, "" for none
    for (int engine : {0, 1}) {
        const char *e = engine ? "postgres" : "sqlite";
        const auto row = [e](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(e), QLatin1String(name))));
        };
        row("100 to 99") << engine << 1 << "" << "100" << "99" << QStringList() << "Tip4" << "";
        row("an empty bound") << engine << 1 << "" << "5" << " " << QStringList() << "Tip4" << "";
        row("letters") << engine << 1 << "" << "5" << "6a" << QStringList() << "Tip4" << "";
        row("beyond 32 bits") << engine << 2 << "" << "4294967295" << "4294967296" << QStringList() << "Tip4" << "";
        row("5 to 5") << engine << 1 << "" << "5" << "5" << QStringList{"00000005"} << "" << "";
        row("5 to 6, show type 1") << engine << 1 << "" << "5" << "6" << QStringList{"00000005", "00000006"} << "" << "";
        row("5 to 6, show type 2") << engine << 2 << "" << "5" << "6" << QStringList{"0000000005", "0000000006"} << "" << "";
        row("all enrolled") << engine << 1 << "00000007" << "7" << "7" << QStringList() << "" << "00000007";
        // "00165536" is the card "00200000" names (hex 00020000).
        row("another form of a held card") << engine << 1 << "00200000" << "165535" << "165537" << QStringList{"00165535", "00165537"} << ""
                                          << "";
        row("another form of a temporary card's card") << engine << 1 << "T00200000" << "165535" << "165537"
                                                      << QStringList{"00165535", "00165537"} << "" << "";
    }
}

void TestBatchEnrol::range()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, showType);
    QFETCH(QString, held);
    gCardShowType = showType;
    app.loginAs("op", kEnrolRights);
    AddDepart("Sales");
    if (held.startsWith('T'))
        AddTempCard(1, held.mid(1));
    else if (!held.isEmpty())
        AddCardHolder("E1", "AB", held);
    frmBakAddEmp w;
    QFETCH(QString, from);
    QFETCH(QString, to);
    AddRange(w, from, to);
    QTEST(ListedEnrolments(w), "listed");
    QFETCH(QString, message);
    QCOMPARE(app.ui().shown.empty() ? QString() : app.ui().lastText(), message.isEmpty() ? QString() : Batch("Tip4"));
    QFETCH(QString, tip);
    if (!tip.isEmpty())
        QCOMPARE(w.lblTip->text(), Batch("CardExist") + "--" + tip);
    // A card from a range carries its display form as name; the entries start unticked.
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) {
        QCOMPARE(w.ListView1->topLevelItem(i)->text(1), w.ListView1->topLevelItem(i)->text(2));
        QCOMPARE(w.ListView1->topLevelItem(i)->checkState(0), Qt::Unchecked);
    }
    // The same range again lists nothing more.
    const QStringList before = ListedEnrolments(w);
    app.ui().shown.clear();
    AddRange(w, from, to);
    QCOMPARE(ListedEnrolments(w), before);
}

// Three of five entries ticked, in a chosen department: three employees with every column of a new
// employee; a second save writes the same rows again; an entry whose card another employee took
// meanwhile is not written and is named.
void TestBatchEnrol::save()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", kEnrolRights);
    ExecuteSql("insert into Depart(vDepart,vUpDepartId) values('Company',''),('Sales','Company'),('Sales East','Sales')");
    frmBakAddEmp w;
    AddRange(w, "1001", "1005");
    QCOMPARE(ListedEnrolments(w).size(), 5);
    for (int i : {0, 2, 4})
        w.ListView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
    DepartTreeBuilder::WalkLevel(w.TV->topLevelItem(0), 1, 10, [&w](QTreeWidgetItem *node) {
        if (DepartTreeBuilder::DepartOf(node) == "Sales East")
            w.TV->setCurrentItem(node);
    });
    w.cmdSave_Click();
    QVERIFY(app.ui().shown.empty());
    QCOMPARE(Column("select vEmp_id from Employee order by vEmp_id"), QStringList({"00001001", "00001003", "00001005"}));
    const QDate today = QDate::currentDate();
    Recordset rs = ExecuteSql("select * from Employee where vEmp_id='00001003'");
    QCOMPARE(rs.Text("vEmp_name"), QStringLiteral("00001003"));
    QCOMPARE(rs.Text("vCardNo"), QStringLiteral("00001003"));
    QCOMPARE(rs.Text("vCardNoD"), QStringLiteral("0000001003"));
    QCOMPARE(rs.Text("vCardNoH"), QStringLiteral("000003EB"));
    QCOMPARE(rs.Text("vDepart"), QStringLiteral("Sales East"));
    QCOMPARE(rs.Text("vDoorPassword"), Personnel::DefaultDoorPassword());
    QCOMPARE(TextToDate(rs.Text("dBeginDate")), QDate(2000, 1, 1));
    QCOMPARE(TextToDate(rs.Text("dEndDate")), today.addYears(20));
    QCOMPARE(TextToDate(rs.Text("dEmpBirthday")), today);
    QCOMPARE(TextToDate(rs.Text("dEmpWorkIn")), today);
    QCOMPARE(TextToDate(rs.Text("dEmpWorkOut")), today.addYears(20));
    QCOMPARE(rs.Value("bWorkAttend").toInt(), 1);
    QCOMPARE(rs.Text("vEmpSex"), QString());
    rs.Close();
    // The list and its ticks stay.
    QCOMPARE(ListedEnrolments(w).size(), 5);
    QCOMPARE(w.ListView1->topLevelItem(2)->checkState(0), Qt::Checked);

    // Meanwhile another employee takes the card of entry 1005 (by its hex form) and a temporary
    // card that of entry 1004; entries 1002 and 1004 are ticked too. The second save rewrites 1001
    // and 1003, adds 1002, and names 1005 and 1004 under who holds them.
    ExecuteSql("update Employee set vEmp_name='changed' where vEmp_id='00001001'");
    ExecuteSql("delete from Employee where vEmp_id='00001005'");
    AddCardHolder("X1", "XY", "00001005");
    AddTempCard(7, "00001004");
    for (int i : {1, 3})
        w.ListView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
    w.TV->setCurrentItem(nullptr);
    w.TV->clearSelection();
    w.cmdSave_Click();
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), Batch("CardHeld") + "\n00001005\n" + Batch("CardHeldTemp") + "\n00001004");
    QCOMPARE(Column("select vEmp_id from Employee order by vEmp_id"), QStringList({"00001001", "00001002", "00001003", "X1"}));
    QCOMPARE(Cell("select vEmp_name from Employee where vEmp_id='00001001'"), QStringLiteral("00001001"));
    QCOMPARE(Cell("select vDepart from Employee where vEmp_id='00001002'"), Batch("Company"));
    QCOMPARE(w.ListView1->topLevelItem(4)->checkState(0), Qt::Checked);

    // A database failure stores nothing and is reported.
    ExecuteSql("create unique index TestBatchName on Employee(vEmp_name)");
    QVERIFY(gLastSqlOk);
    AddRange(w, "1006", "1007");
    for (int i : {5, 6})
        w.ListView1->topLevelItem(i)->setCheckState(0, Qt::Checked);
    ExecuteSql("insert into Employee(vEmp_id,vEmp_name) values('Y1','00001007')");
    app.ui().shown.clear();
    w.cmdSave_Click();
    QVERIFY2(app.ui().lastText().startsWith(Batch("SaveErr")), qPrintable(app.ui().lastText()));
    QCOMPARE(Cell("select count(*) from Employee where vEmp_id in ('00001006','00001007')"), QStringLiteral("0"));
}

// Several roots, each with sub-departments; an operator limited to Sales sees every root and only
// Sales below them.
void TestBatchEnrol::departmentTree()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kEnrolRights);
    ExecuteSql("insert into Depart(vDepart,vUpDepartId) values('Company',''),('Sales','Company'),('Works','Company'),"
               "('Branch',''),('Branch Sales','Branch')");
    const auto names = [](QTreeWidget *tv) {
        QStringList out;
        for (int i = 0; i < tv->topLevelItemCount(); ++i) {
            QTreeWidgetItem *root = tv->topLevelItem(i);
            out << root->text(0);
            for (int c = 0; c < root->childCount(); ++c)
                out << root->text(0) + ">" + root->child(c)->text(0);
        }
        out.sort();
        return out;
    };
    {
        frmBakAddEmp w;
        QCOMPARE(names(w.TV), QStringList({"Branch", "Branch>Branch Sales", "Company", "Company>Sales", "Company>Works"}));
    }
    gUserDeparts = QStringLiteral("Sales");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    frmBakAddEmp w;
    QCOMPARE(names(w.TV), QStringList({"Branch", "Company", "Company>Sales"}));
}

// Live swipes over the network: the same card three times is listed once, the reading goes on
// until Stop, and closing meanwhile is refused.
void TestBatchEnrol::liveReading()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kEnrolRights);
    AddDepart("Sales");
    frmBakAddEmp w;
    w.cmdRead_Click();
    QCOMPARE(app.ui().lastText(), Batch("Tip5"));
    Simulator sim;
    SimController *c = AddUdpController(sim, "M0002", 1, CardsTestPort(3, 0), 4, "TCP/IP", 2);
    QVERIFY(c);
    w.show();
    w.Reading().PollPauseMs = 20;
    app.ui().modalHandlers.push_back(PickController(&w, "M0002", c->serial(), "TCP/IP", "127.0.0.2", CardsTestPort(3, 0)));
    QString panel;
    bool refusedClose = false, buttons = false;
    // Each card once the one before was taken; the panel read and the reading stopped at the poll
    // after the one that took the last card, when that card has been handled.
    SwipesInTurn swipes(sim, c, {0x00C9B26Eu, 0x00C9B26Eu, 0x00C9B26Eu, 0x00C9B26Fu});
    int pollsAfterLast = 0;
    QObject::connect(&sim, &Simulator::frameLogged, &w, [&](const FrameLogEntry &e) {
        if (e.baseCode != QLatin1String("37") || swipes.swiped() < 4 || c->hasPendingCard || ++pollsAfterLast != 2)
            return;
        QTimer::singleShot(0, &w, [&] {
            panel = w.cmdMessage->text();
            buttons = w.cmdStop->isVisible() && !w.cmdRead->isVisible() && !w.cmdReadFrom->isVisible() && !w.cmdStopReadFrom->isVisible();
            w.reject();
            refusedClose = w.isVisible() && app.ui().lastText() == Batch("StopFirst");
            w.cmdStop_Click();
        });
    });
    QTimer::singleShot(120000, &w, [&w] { w.cmdStop_Click(); }); // a guard: the test never hangs
    w.cmdRead_Click();
    QCOMPARE(ListedEnrolments(w), QStringList({"20145678", "20145679"}));
    QCOMPARE(ListedEnrolments(w, 1), QStringList({"20145678", "20145679"}));
    QCOMPARE(w.lblTip->text(), QString());
    QVERIFY(buttons);
    QVERIFY(refusedClose);
    QCOMPARE(panel, Batch("Tip8") + "[M0002-127.0.0.2-0200001]\n" + Batch("Tip7"));
    QCOMPARE(CodesOf(sim, c->serial()).last(), QStringLiteral("3500"));
    QVERIFY(w.cmdRead->isVisible() && w.cmdReadFrom->isVisible() && !w.cmdStop->isVisible());
    w.reject();
    QVERIFY(!w.isVisible());
}

// The users a controller holds: "18" for the count, "11" per index (byte for byte), a user whose
// card is enrolled is not listed, an all-F slot ends the list; 0 users lists nothing.
void TestBatchEnrol::controllerUsers()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kEnrolRights);
    AddDepart("Sales");
    AddCardHolder("E1", "AB", "20145679");
    Simulator sim;
    SimController *c = AddUdpController(sim, "M0002", 1, CardsTestPort(3, 1), 4, "TCP/IP", 2);
    QVERIFY(c);
    frmBakAddEmp w;
    w.ListTcpWaitMs = 200;
    app.ui().modalHandlers.push_back(PickController(&w, "M0002", c->serial(), "TCP/IP", "127.0.0.2", CardsTestPort(3, 1)));
    w.cmdReadFrom_Click();
    QCOMPARE(ListedEnrolments(w), QStringList());
    QCOMPARE(CodesOf(sim, c->serial()), QStringList({"18"}));

    c->rights = {StoredUser(0x00C9B26E, "ABCD"), StoredUser(0x00C9B26F, "EF"), StoredUser(0x00C9B270, "GH"), StoredUser(0xFFFFFF, "ZZ"),
                 StoredUser(0x00C9B271, "IJ")};
    sim.clearLog();
    w.cmdReadFrom_Click(); // the controller chosen before is read again
    QCOMPARE(ListedEnrolments(w), QStringList({"20145678", "20145680"}));
    QCOMPARE(ListedEnrolments(w, 1), QStringList({"ABCD", "GH"}));
    QCOMPARE(CodesOf(sim, c->serial()), QStringList({"18", "11", "11", "11", "11"}));
    QCOMPARE(RawOf(sim, c->serial(), "11").at(2), RequestFrame("9E02000111250003", "00DA"));
    QVERIFY(!w.ListReading());
    QVERIFY(!w.ListExchange());
    QVERIFY(w.cmdReadFrom->isVisible() || !w.isVisible());

    // A controller that stops answering "11": the reading ends with what it had.
    SimFault silent;
    silent.kind = SimFault::NoReply;
    silent.code = 0x11;
    silent.skip = 0;
    c->faults.append(silent);
    ExecuteSql("delete from Employee");
    w.ListView1->clear();
    frmBakAddEmp fresh;
    fresh.ListTcpWaitMs = 200;
    app.ui().modalHandlers.push_back(PickController(&fresh, "M0002", c->serial(), "TCP/IP", "127.0.0.2", CardsTestPort(3, 1)));
    fresh.cmdReadFrom_Click();
    QCOMPARE(ListedEnrolments(fresh), QStringList());
    QVERIFY(!fresh.ListReading());
}

// Stop while user 3 is being asked: user 3 is still listed, no user 4 is asked; saving and closing
// meanwhile are refused.
void TestBatchEnrol::stopDuringUserThree()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kEnrolRights);
    AddDepart("Sales");
    Simulator sim;
    SimController *c = AddUdpController(sim, "M0002", 1, CardsTestPort(3, 2), 4, "TCP/IP", 2);
    QVERIFY(c);
    for (quint32 card = 0x00C9B26E; card < 0x00C9B274; ++card)
        c->rights << StoredUser(card, "N");
    SimFault late;
    late.kind = SimFault::Delay;
    late.code = 0x11;
    late.skip = 2;
    late.count = 1;
    late.delayMs = 400;
    c->faults.append(late);
    frmBakAddEmp w;
    w.show();
    app.ui().modalHandlers.push_back(PickController(&w, "M0002", c->serial(), "TCP/IP", "127.0.0.2", CardsTestPort(3, 2)));
    bool saveRefused = false, closeRefused = false, released = false;
    // Acts once the third "11" has reached the controller, while its late answer is still awaited.
    int users = 0;
    QObject::connect(&sim, &Simulator::frameLogged, &w, [&](const FrameLogEntry &e) {
        if (e.controller != c->serial() || e.baseCode != QLatin1String("11") || ++users != 3)
            return;
        QTimer::singleShot(0, &w, [&] {
            w.cmdSave_Click();
            saveRefused = app.ui().lastText() == Batch("StopFirst");
            w.reject();
            closeRefused = w.isVisible();
            w.cmdStopReadFrom_Click();
            released = !w.ListExchange() && !w.ListReading() && w.cmdReadFrom->isVisible();
        });
    });
    w.cmdReadFrom_Click();
    QVERIFY(saveRefused);
    QVERIFY(closeRefused);
    QVERIFY(released);
    QCOMPARE(ListedEnrolments(w), QStringList({"20145678", "20145679", "20145680"}));
    QCOMPARE(CodesOf(sim, c->serial()).count("11"), 3);
}

void TestBatchEnrol::traditionalChineseName()
{
    TestApp app(TestApp::Engine::SQLite, QStringLiteral("ChineseTraditional"));
    QVERIFY(app.ok());
    app.loginAs("op", kEnrolRights);
    Simulator sim;
    SimController *c = AddUdpController(sim, "M0002", 1, CardsTestPort(3, 3), 4, "TCP/IP", 2);
    QVERIFY(c);
    c->rights << StoredUser(0x00C9B26E, EncodeCodePage(QStringLiteral("王五"), "GB2312"));
    frmBakAddEmp w;
    w.ListTcpWaitMs = 200;
    app.ui().modalHandlers.push_back(PickController(&w, "M0002", c->serial(), "TCP/IP", "127.0.0.2", CardsTestPort(3, 3)));
    w.cmdReadFrom_Click();
    QCOMPARE(ListedEnrolments(w, 1), QStringList({ConvertChineseText(QStringLiteral("王五"), 936)}));
    QCOMPARE(EncodeCodePage(ListedEnrolments(w, 1).value(0), "BIG5"), EncodeCodePage(QStringLiteral("王五"), "BIG5"));
}

void TestBatchEnrol::nameDecoding()
{
    QCOMPARE(frmBakAddEmp::HextoStr("41D5C5C8FD42"), QStringLiteral("A张三B"));
    QCOMPARE(frmBakAddEmp::HextoStr("41D"), QString());
    QCOMPARE(frmBakAddEmp::HexToGB("D5C5C8FD"), QStringLiteral("张三"));
    QCOMPARE(frmBakAddEmp::HexToGB("D5C5C8F"), QStringLiteral("张"));
}

QTEST_MAIN(TestBatchEnrol)
#include "tst_batchenrol.moc"
