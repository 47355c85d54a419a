// The lost-card window by control name: the new card's entry rules, the replacement against the
// controller simulator byte for byte ("1E" for the old card, the tables in one transaction, "1D"
// for the new one), a deletion no controller confirmed, the restricted search, and reading the new
// card at a controller over UDP and a serial line.
#include "CardsFixture.h"
#include "../support/SwipesInTurn.h"

#include "controllers/CardReading.h"
#include "cards/CardWindows.h"
#include "cards/frmRegLost.h"
#include "controllers/frmMacSelect.h"
#include "rights/RightCommands.h"
#include "core/Rights.h"
#include "shell/CoolGrid.h"
#include "tools/ctlsim/SimFault.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
const QString kLostCardRights = QStringLiteral("3=111111");

QString Lost(const char *key) { return Lang("frmRegLost", key); }

// The window listing employee `empId`, its row chosen.
void Choose(frmRegLost &w, const QString &empId)
{
    w.txtEmpId->setText(empId);
    w.cmdFind_Click();
    for (int r = 1; r < w.Grid()->Rows(); ++r)
        if (w.Grid()->TextMatrix(r, 1) == empId)
            w.Grid()->SetRow(r);
}
} // namespace

class TestLostCard : public QObject {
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
    void entry_data();
    void entry();
    void replacement_data();
    void replacement();
    void unconfirmedDeletion();
    void restrictedSearch_data() { TestApp::AddEngineRows(); }
    void restrictedSearch();
    void readingGuards();
    void readingOverUdp();
    void readingOverSerial();
    void stopWhileUnreachable();
    void refusedControllerReadsNowhere();
};

void TestLostCard::entry_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<int>("showType");
    QTest::addColumn<QString>("own");     // E1's card (display form), "" for none
    QTest::addColumn<QString>("other");   // E2's card, or with "T" in front a temporary card's
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("box");     // the box afterwards
    QTest::addColumn<QString>("message"); // the last message, "" for none
    QTest::addColumn<QString>("hex");     // E1's vCardNoH afterwards
    // Keys of the window's section, or the card rules' faults; read once a language is loaded.
    const QString ok = "TipOk1", taken = "TipErr1", need = "CardNoNeed";
    for (int engine : {0, 1}) {
        const char *e = engine ? "postgres" : "sqlite";
        const auto row = [e](const char *name) -> QTestData & { return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(e), QLatin1String(name)))); };
        row("65432") << engine << "0" << 1 << "" << "" << "65432" << "00065432" << ok << "0000FF98";
        row("nine digits, a zero cut") << engine << "0" << 1 << "" << "" << "012345678" << "12345678" << ok << "007BB26E";
        row("nine digits") << engine << "0" << 1 << "" << "" << "123456789" << "123456789" << "CutDigits" << "";
        row("show type 2 with 7") << engine << "0" << 2 << "" << "" << "7" << "7" << "ReadsAsEvent" << "";
        row("show type 2 with 65545") << engine << "0" << 2 << "" << "" << "65545" << "0000065545" << ok << "00010009";
        row("34-bit 987654321") << engine << "1" << 1 << "" << "" << "987654321" << "0987654321" << ok << "3ADE68B1";
        row("34-bit from 2147483648") << engine << "1" << 1 << "" << "" << "3000000000" << "3000000000" << ok << "B2D05E00";
        row("34-bit beyond 32 bits") << engine << "1" << 1 << "" << "" << "4294967296" << "4294967296" << need << "";
        row("letters") << engine << "0" << 1 << "" << "" << "12A4" << "12A4" << need << "";
        row("empty") << engine << "0" << 1 << "" << "" << "  " << "  " << "" << "";
        row("own card") << engine << "0" << 1 << "20145678" << "" << "20145678" << "20145678" << taken << "00C9B26E";
        // 26-bit "00165536" and "00200000" are one card (hex 00020000).
        row("another form of a held card") << engine << "0" << 1 << "" << "00200000" << "00165536" << "00165536" << taken << "";
        // A temporary card's number, in either display form ("03512345" and "03477881" are one card).
        row("a temporary card's card") << engine << "0" << 1 << "" << "T03512345" << "3512345" << "03512345" << "TempCardTaken" << "";
        row("another form of a temporary card's card") << engine << "0" << 1 << "20145678" << "T03512345" << "03477881" << "03477881"
                                                      << "TempCardTaken" << "00C9B26E";
    }
}

void TestLostCard::entry()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, protocol);
    QFETCH(int, showType);
    QFETCH(QString, own);
    QFETCH(QString, other);
    QFETCH(QString, entry);
    gCardProtocol = protocol;
    gCardShowType = showType;
    app.loginAs("op", kLostCardRights);
    AddDepart("Sales");
    AddCardHolder("E1", "AB", own);
    if (other.startsWith('T')) {
        AddTempCard(1, other.mid(1));
        other.clear();
    }
    AddCardHolder("E2", "CD", other);
    frmRegLost w;
    Choose(w, "E1");
    QCOMPARE(w.lbEmpId->text(), QStringLiteral("E1"));
    w.txtEmpCardNo->setText(entry);
    w.cmdConfirm_Click();
    QTEST(w.txtEmpCardNo->text(), "box");
    QFETCH(QString, message);
    const QString expected = message == "CutDigits"      ? CardFaultText(CardFault::CutDigits)
                             : message == "ReadsAsEvent" ? CardFaultText(CardFault::ReadsAsEvent)
                             : message == "TempCardTaken" ? Lang("mdlCardNo", "TempCardTaken")
                             : message.isEmpty()         ? QString()
                                                         : Lost(qPrintable(message));
    QCOMPARE(app.ui().shown.empty() ? QString() : app.ui().lastText(), expected);
    QTEST(Cell("select vCardNoH from Employee where vEmp_id='E1'"), "hex");
    if (!message.isEmpty() && message != "TipOk1")
        QCOMPARE(app.ui().shown.size(), size_t(1)); // refused before any question
}

void TestLostCard::replacement_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("oldEntry"); // the card 00BC614E as typed
    QTest::addColumn<QString>("newEntry"); // the card 00C9B26F as typed
    QTest::addColumn<QString>("erase");    // "1E" of 00BC614E at door 2 of 0200001, byte for byte
    const QString erase26 = RequestFrame("9E0200011E25BC614E02", "0251");
    const QString erase34 = RequestFrame("9E0200011E2500BC614E02", "0251");
    QTest::newRow("sqlite 26-bit") << 0 << "0" << "18824910" << "20145679" << erase26;
    QTest::newRow("postgres 26-bit") << 1 << "0" << "18824910" << "20145679" << erase26;
    QTest::newRow("sqlite 34-bit") << 0 << "1" << "12345678" << "13218415" << erase34;
    QTest::newRow("postgres 34-bit") << 1 << "1" << "12345678" << "13218415" << erase34;
}

// E4711 "ABCD" holds 00BC614E with rights on door 1 of A and doors 2 and 3 of B (0200001). The
// card moves to 00C9B26F and back: each controller ends up holding what the database holds.
void TestLostCard::replacement()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, protocol);
    QFETCH(QString, oldEntry);
    QFETCH(QString, newEntry);
    gCardProtocol = protocol;
    app.loginAs("op", kLostCardRights);
    Simulator sim;
    const int program = engineRow * 2 + (protocol == "1");
    SimController *a = AddUdpController(sim, "M0001", 3, CardsTestPort(0, program * 2), 4);
    SimController *b = AddUdpController(sim, "M0002", 1, CardsTestPort(0, program * 2 + 1), 4, "TCP/IP", 2);
    QVERIFY(a && b);
    QCOMPARE(b->serial(), QStringLiteral("0200001"));
    a->wide34 = b->wide34 = protocol == "1"; // the controllers read cards as the workstation sends them
    AddDepart("Sales");
    const CardForms old = CardFormsFromEntry(oldEntry);
    QCOMPARE(old.hex, QStringLiteral("00BC614E"));
    AddCardHolder("E4711", "ABCD", old.display);
    AddRight("00BC614E", "M0001-1", 1);
    AddRight("00BC614E", "M0002-2", 1);
    AddRight("00BC614E", "M0002-3", 3);
    ExecuteSql("insert into MJ_MacRecord(cCardNo,cDoorId,dTime,cReadId,cStatus,vStatusType,vEmp_id) values('00BC614E','M0001-1',?,1,'',1,'E4711')",
               {QDateTime(QDate(2024, 6, 1), QTime(8, 0))});
    QVERIFY(gLastSqlOk);
    {
        ControllerExchange link;
        RightSender sender(link);
        UpPowerByCardNo(sender, "00BC614E");
    }
    QCOMPARE(SimRights(b), QStringList({"00BC614E-2", "00BC614E-3"}));
    sim.clearLog();

    frmRegLost w;
    w.show();
    Choose(w, "E4711");
    QCOMPARE(w.lbEmpCardNo->text(), protocol == "1" ? old.decimal : old.display);
    // B answers the first deletion late: meanwhile Find, Confirm and Close are refused.
    SimFault late;
    late.kind = SimFault::Delay;
    late.code = 0x1E;
    late.count = 1;
    late.delayMs = 600;
    b->faults.append(late);
    bool replacing = false;
    int rowsDuring = -1;
    QTimer::singleShot(300, &w, [&] {
        replacing = w.Replacing();
        w.txtEmpId->setText("nobody");
        w.cmdFind_Click();
        rowsDuring = w.Grid()->Rows();
        w.cmdConfirm_Click();
        w.reject();
    });
    w.txtEmpCardNo->setText(newEntry);
    app.ui().answers = {Ui::Answer::Ok};
    w.cmdConfirm_Click();
    QVERIFY(replacing);
    QCOMPARE(rowsDuring, 2);
    QVERIFY(w.isVisible());
    QCOMPARE(app.ui().lastText(), Lost("RegLostOK"));
    QFETCH(QString, erase);
    QCOMPARE(RawOf(sim, b->serial(), "1E").first(), erase);
    QCOMPARE(RawOf(sim, b->serial(), "1E").size(), 2);
    QCOMPARE(SimRights(a), DbRights("M0001"));
    QCOMPARE(SimRights(b), DbRights("M0002"));
    QCOMPARE(SimRights(b), QStringList({"00C9B26F-2", "00C9B26F-3"}));
    QCOMPARE(Cell("select cCardNo from MJ_MacRecord"), QStringLiteral("00C9B26F"));
    QCOMPARE(Cell("select vCardNoH from Employee where vEmp_id='E4711'"), QStringLiteral("00C9B26F"));

    // A second Confirm at once: the number is held now.
    const size_t before = app.ui().shown.size();
    w.cmdConfirm_Click();
    QCOMPARE(app.ui().lastText(), Lost("TipErr1"));
    QCOMPARE(app.ui().shown.size(), before + 1);

    // Back to the first card without choosing the row again: the old card comes from the row, not
    // from the label that still shows 00BC614E.
    sim.clearLog();
    w.txtEmpCardNo->setText(oldEntry);
    app.ui().answers = {Ui::Answer::Ok};
    w.cmdConfirm_Click();
    QCOMPARE(app.ui().lastText(), Lost("RegLostOK"));
    const QString upload = QStringLiteral("9E0200011D254500BC614E0324050731063003FFFFFF414243440000000034373131") + "08049D";
    QVERIFY2(RawOf(sim, b->serial(), "1D").contains(upload), qPrintable(RawOf(sim, b->serial(), "1D").join('\n')));
    QCOMPARE(SimRights(a), DbRights("M0001"));
    QCOMPARE(SimRights(b), QStringList({"00BC614E-2", "00BC614E-3"}));
    QCOMPARE(Cell("select cCardNo from MJ_MacRecord"), QStringLiteral("00BC614E"));
}

// A controller that does not confirm the old card's deletion: the operator is asked per door; No
// ends the deletions, the report names the doors left, and "RegLostOK" is not shown.
void TestLostCard::unconfirmedDeletion()
{
    TestApp app;
    QVERIFY(app.ok());
    gCardProtocol = QStringLiteral("1");
    app.loginAs("op", kLostCardRights);
    Simulator sim;
    SimController *a = AddUdpController(sim, "M0001", 3, CardsTestPort(1, 0), 4);
    SimController *b = AddUdpController(sim, "M0002", 1, CardsTestPort(1, 1), 4, "TCP/IP", 2);
    QVERIFY(a && b);
    a->wide34 = b->wide34 = true;
    AddDepart("Sales");
    AddCardHolder("E4711", "ABCD", "3000000000"); // hex B2D05E00: shown unsigned
    for (const char *door : {"M0001-1", "M0002-2", "M0002-3"})
        AddRight("B2D05E00", door, 1);
    {
        ControllerExchange link;
        RightSender sender(link);
        UpPowerByCardNo(sender, "B2D05E00");
    }
    SimFault lost;
    lost.kind = SimFault::Lost; // B never takes the deletion
    lost.code = 0x1E;
    b->faults.append(lost);
    sim.clearLog();
    frmRegLost w;
    Choose(w, "E4711");
    w.txtEmpCardNo->setText("3000000001");
    app.ui().answers = {Ui::Answer::Ok, Ui::Answer::No};
    w.cmdConfirm_Click();
    QCOMPARE(app.ui().shown.size(), size_t(3));
    QCOMPARE(app.ui().shown[1].text, QStringLiteral("[3000000000-M0002-2]\n") + Lost("DelePowerErr"));
    QCOMPARE(app.ui().shown[1].buttons, Ui::Buttons::YesNo);
    const QString report = app.ui().lastText();
    QVERIFY2(report.startsWith(Lang("mdlRights", "CardPowerDelErr")), qPrintable(report));
    QVERIFY2(report.contains("[B2D05E00] M0002-2, M0002-3"), qPrintable(report));
    // Door 3 was not tried after No; the card change and the upload went on.
    // Four sends, each a datagram the library sends up to three times.
    QCOMPARE(RawOf(sim, b->serial(), "1E").size(), kRightSends * w.Reading().Exchange().Device().UdpSends());
    QCOMPARE(RawOf(sim, b->serial(), "1E").filter("25B2D05E0003").size(), 0);
    QCOMPARE(Cell("select vCardNoH from Employee where vEmp_id='E4711'"), QStringLiteral("B2D05E01"));
    QVERIFY2(SimRights(a) == QStringList({"B2D05E01-1"}), qPrintable(SimRights(a).join(' ') + " / " + CodesOf(sim, a->serial()).join(' ')));
    QCOMPARE(SimRights(b), QStringList({"B2D05E00-2", "B2D05E00-3", "B2D05E01-2", "B2D05E01-3"}));
}

void TestLostCard::restrictedSearch()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", kLostCardRights);
    AddDepart("Sales");
    AddDepart("Works");
    AddCardHolder("S1", "Anna", "20145678", "Sales");
    AddCardHolder("W1", "Anna", "20145679", "Works");
    AddCardHolder("W2", "S1x", QString(), "Works");
    gUserDeparts = QStringLiteral("Sales");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    frmRegLost w;
    const auto listed = [&w] {
        QStringList ids;
        for (int r = 1; r < w.Grid()->Rows(); ++r)
            ids << w.Grid()->TextMatrix(r, 1);
        return ids;
    };
    for (const char *text : {"Ann", "S1", "2014", ""}) {
        w.txtEmpId->setText(text);
        w.cmdFind_Click();
        QCOMPARE(listed(), QStringList({"S1"}));
    }
    w.txtEmpId->clear();
    w.cmbDepart->setCurrentIndex(w.cmbDepart->findText("Works"));
    w.cmdFind_Click();
    QCOMPARE(listed(), QStringList());
    // A quote in the search text is a character like any other.
    w.txtEmpId->setText("O'B");
    w.cmdFind_Click();
    QCOMPARE(listed(), QStringList());
}

void TestLostCard::readingGuards()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kLostCardRights);
    AddDepart("Sales");
    AddCardHolder("E1", "AB", QString());
    frmRegLost w;
    w.cmdRead_Click();
    QCOMPARE(app.ui().lastText(), Lost("AddMacFirst"));
    Simulator sim;
    SimController *c = AddUdpController(sim, "M0001", 3, CardsTestPort(2, 0), 4);
    QVERIFY(c);
    w.cmdRead_Click();
    QCOMPARE(app.ui().lastText(), Lost("EmpSeleFirst"));
    // Three switch-ons that the controller does not answer: a message, and the window as before.
    Choose(w, "E1");
    SimFault silent;
    silent.kind = SimFault::NoReply;
    silent.code = 0x35;
    c->faults.append(silent);
    QuickLink(w.Reading().Exchange());
    app.ui().modalHandlers.push_back(PickController(&w, "M0001", c->serial(), "TCP/IP", "127.0.0.4", CardsTestPort(2, 0)));
    w.cmdRead_Click();
    QCOMPARE(app.ui().lastText(), Lost("StartReadErr"));
    QCOMPARE(CodesOf(sim, c->serial()), QStringList(3 * w.Reading().Exchange().Device().UdpSends(), "3501"));
    QVERIFY(w.Frame2->isVisibleTo(&w));
    QVERIFY(!w.cmdStop->isVisibleTo(&w));
    QCOMPARE(w.Reading().LiveReading(), 0);
}

// Over the network the first card swiped is the new card: it fills the box and ends the reading;
// closing meanwhile is refused.
void TestLostCard::readingOverUdp()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kLostCardRights);
    AddDepart("Sales");
    AddCardHolder("E1", "AB", QString());
    Simulator sim;
    SimController *c = AddUdpController(sim, "M0002", 1, CardsTestPort(2, 1), 4, "TCP/IP", 2);
    QVERIFY(c);
    gSendKey = QStringLiteral("5");
    c->sendKey = 5;
    frmRegLost w;
    w.show();
    Choose(w, "E1");
    w.Reading().PollPauseMs = 20;
    app.ui().modalHandlers.push_back(PickController(&w, "M0002", c->serial(), "TCP/IP", "127.0.0.2", CardsTestPort(2, 1)));
    // While polling, the search is hidden and a close refused; the second card comes once the
    // first was taken, and must not replace it.
    bool searchHidden = false, refusedClose = false, polled = false;
    QString panel;
    connect(&sim, &Simulator::frameLogged, &w, [&](const FrameLogEntry &e) {
        if (polled || e.baseCode != QLatin1String("37"))
            return;
        polled = true;
        searchHidden = !w.Frame2->isVisible() && w.cmdStop->isVisible() && !w.cmdRead->isVisible();
        panel = w.cmdMessage->text();
        w.reject();
        refusedClose = w.isVisible() && app.ui().lastText() == Lost("StopReadFirst");
    });
    SwipesInTurn swipes(sim, c, {0x00C9B26F, 0x00C9B270});
    QTimer::singleShot(120000, &w, [&w] { w.cmdStop_Click(); }); // a guard: the test never hangs
    w.cmdRead_Click();
    QVERIFY(searchHidden);
    QVERIFY(refusedClose);
    QCOMPARE(panel, Lost("Tip3") + "[M0002-127.0.0.2-0200001]\n" + Lost("Reading"));
    QCOMPARE(w.txtEmpCardNo->text(), QStringLiteral("20145679"));
    QCOMPARE(Cell("select vCardNo from Employee where vEmp_id='E1'"), QString()); // nothing stored by reading
    const QStringList codes = CodesOf(sim, c->serial());
    QCOMPARE(codes.first(), QStringLiteral("3501"));
    QCOMPARE(codes.last(), QStringLiteral("3500"));
    QVERIFY(!c->readingMode);
    // "35" unkeyed, "37" keyed (3C under send key 5, sum 0102), byte for byte on 0200001.
    QStringList raw;
    for (const FrameLogEntry &e : sim.log())
        raw << e.rawHex;
    QCOMPARE(raw.first(), RequestFrame("9E020001352501", "00FC"));
    QCOMPARE(raw.last(), RequestFrame("9E020001352500", "00FB"));
    QVERIFY2(raw.contains(RequestFrame("9E0200013C25", "0102")), qPrintable(raw.join('\n')));
    QVERIFY(w.Frame2->isVisible());
    QVERIFY(w.cmdRead->isVisible());
    QVERIFY(!w.cmdMessage->isVisible());
    w.reject();
    QVERIFY(!w.isVisible());
}

void TestLostCard::readingOverSerial()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kLostCardRights);
    AddDepart("Sales");
    AddCardHolder("E1", "AB", QString());
    Simulator sim;
    SerialLine line(sim, 8, 2, 1);
    QVERIFY(line.controller);
    ExecuteSql("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values('M0009','0200001','RS232/485','','COM8')");
    frmRegLost w;
    Choose(w, "E1");
    w.Reading().PollPauseMs = 20;
    app.ui().modalHandlers.push_back(PickController(&w, "M0009", "0200001", "RS232/485", QString(), 8));
    QString panel;
    SwipesInTurn swipes(sim, line.controller, {0x00C9B26F}, 100, [&](int) { panel = w.cmdMessage->text(); },
                        [&] { return !w.cmdMessage->text().isEmpty(); });
    QTimer::singleShot(120000, &w, [&w] { w.cmdStop_Click(); }); // a guard: the test never hangs
    w.cmdRead_Click();
    QCOMPARE(panel, Lost("Tip2") + "[M0009-8-0200001]\n" + Lost("Reading"));
    QCOMPARE(w.txtEmpCardNo->text(), QStringLiteral("20145679"));
    QStringList raw;
    for (const FrameLogEntry &e : sim.log())
        raw << e.rawHex;
    QCOMPARE(raw, QStringList({RequestFrame("9E020001352501", "00FC"), RequestFrame("9E020001352500", "00FB")}));
    QVERIFY(!line.controller->readingMode);
}

// Stop while the controller no longer answers: the poll in hand ends, the switch-off is tried
// three times and reported; the window is idle and closes.
void TestLostCard::stopWhileUnreachable()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kLostCardRights);
    AddDepart("Sales");
    AddCardHolder("E1", "AB", QString());
    Simulator sim;
    SimController *c = AddUdpController(sim, "M0001", 3, CardsTestPort(2, 2), 4);
    QVERIFY(c);
    frmRegLost w;
    w.show();
    Choose(w, "E1");
    QuickLink(w.Reading().Exchange());
    w.Reading().PollPauseMs = 20;
    app.ui().modalHandlers.push_back(PickController(&w, "M0001", c->serial(), "TCP/IP", "127.0.0.4", CardsTestPort(2, 2)));
    // The controller is lost after the first poll; Stop comes while the next poll waits.
    bool lost = false;
    connect(&sim, &Simulator::frameLogged, &w, [&](const FrameLogEntry &e) {
        if (lost || e.baseCode != QLatin1String("37"))
            return;
        lost = true;
        SimFault gone;
        gone.kind = SimFault::Lost;
        c->faults.append(gone);
        QTimer::singleShot(100, &w, [&w] { w.cmdStop_Click(); });
    });
    QTimer::singleShot(120000, &w, [&w] { w.cmdStop_Click(); }); // a guard: the test never hangs
    w.cmdRead_Click();
    QVERIFY(lost);
    QCOMPARE(app.ui().lastText(), Lost("StopReadErr"));
    QCOMPARE(CodesOf(sim, c->serial()).count("3500"), 3 * w.Reading().Exchange().Device().UdpSends());
    QVERIFY(c->readingMode);
    QCOMPARE(w.txtEmpCardNo->text(), QString());
    w.reject();
    QVERIFY(!w.isVisible());
}

// After a reading at one controller, a controller the picker refuses (a "NET" name that does not
// resolve) leaves the window without a controller: the reading ends with the switch-on failure and
// nothing reaches any controller.
void TestLostCard::refusedControllerReadsNowhere()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", kLostCardRights);
    AddDepart("Sales");
    AddCardHolder("E1", "AB", QString());
    Simulator sim;
    SimController *c = AddUdpController(sim, "M0001", 3, CardsTestPort(2, 3), 4);
    QVERIFY(c);
    ExecuteSql("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values('M0008','0200008','NET','no-such-door.invalid','60008')");
    RegisterWindowClass<frmMacSelect>(QStringLiteral("frmMacSelect"));
    // The real picker, its row of `macId` double-clicked; closed by its close box when it stays open.
    const auto choose = [](const QString &macId) {
        return [macId](QDialog *d) {
            auto *picker = qobject_cast<frmMacSelect *>(d);
            if (!picker)
                return int(QDialog::Rejected);
            const CoolGrid *grid = picker->findChild<CoolGrid *>();
            for (int r = 1; r < grid->Rows(); ++r)
                if (grid->TextMatrix(r, 1).trimmed() == macId)
                    picker->ChooseRow(r);
            return picker->result() == QDialog::Accepted ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
    };
    frmRegLost w;
    Choose(w, "E1");
    QuickLink(w.Reading().Exchange());
    // The first poll after the switch-on finds a card swiped: it is read and the reading ends.
    bool swiped = false;
    connect(&sim, &Simulator::frameLogged, &sim, [&](const FrameLogEntry &e) {
        if (!swiped && e.baseCode == QLatin1String("37")) {
            swiped = true;
            sim.swipe(c, 0x00C9B26F);
        }
    });
    app.ui().modalHandlers.push_back(choose("M0001"));
    QTimer::singleShot(8000, &w, [&w] { w.cmdStop_Click(); }); // a guard: the test never hangs
    w.cmdRead_Click();
    QCOMPARE(w.txtEmpCardNo->text(), QStringLiteral("20145679"));
    QCOMPARE(w.MacId, QStringLiteral("M0001"));
    const int frames = int(sim.log().size());
    QVERIFY(frames > 0);

    app.ui().clear();
    w.txtEmpCardNo->clear();
    app.ui().modalHandlers.push_back(choose("M0008"));
    w.cmdRead_Click();
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QCOMPARE(app.ui().shown.front().text, Lang("frmMacSelect", "ErrTip1"));
    QCOMPARE(app.ui().lastText(), Lost("StartReadErr"));
    QCOMPARE(int(sim.log().size()), frames);
    QVERIFY(w.MacId.isEmpty());
    QCOMPARE(w.Reading().LiveReading(), 0);
    QVERIFY(!w.Reading().Running());
    QCOMPARE(w.txtEmpCardNo->text(), QString());
    QVERIFY(w.Frame2->isVisibleTo(&w));
    QVERIFY(!w.cmdStop->isVisibleTo(&w));
}

QTEST_MAIN(TestLostCard)
#include "tst_lostcard.moc"
