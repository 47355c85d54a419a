// The network search against the simulator: three passes, one row per serial, late replies, what
// is no search reply, the masked password prompt; adding found controllers; the address command
// "4A" and the communication password "47"; the password window.
#include "ControllerFixture.h"

#include "controllers/frmMacFindMacInfo.h"
#include "controllers/frmMacFindNet.h"
#include "controllers/frmUpdateMacPwd.h"
#include "core/Settings.h"
#include "devicelib/pubOpterDerviceMJ.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

// Every test builds its own TestApp, and those that send frames also build a Simulator and point
// the search at it before they open frmMacFindNet. Each of these passes its own program number, 2
// to 5, to CtlTestPort(), which keeps their ports apart. Dialogs are answered by handlers queued
// beforehand in ui().modalHandlers; a dialog that finds none counts as cancelled, and some tests
// rely on that. The rest fill the list with AddRow() or use a dialog directly, so they need no
// network.
class TestMacFindNet : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void search();
    void passwordPrompt();
    void addFoundControllers_data() { TestApp::AddEngineRows(); }
    void addFoundControllers();
    void addressSettings();
    void addressDialogRefusals();
    void communicationPassword();
    void passwordWindow_data() { TestApp::AddEngineRows(); }
    void passwordWindow();

private:
    void AimSearchAtSimulator(TestApp &app, Simulator &sim, int program);
    static QTreeWidgetItem *AddRow(frmMacFindNet &w, const QStringList &cells);

    std::unique_ptr<TestApp> m_app;
};

// The switch is a global that outlives a test's TestApp. It is put back before and after each
// test, since it decides whether the window shows its password button and asks for a password.
void TestMacFindNet::init() { gTcpPwdEnabled = false; }
void TestMacFindNet::cleanup() { gTcpPwdEnabled = false; }

// Opens the simulator's search socket and writes the same address and port to the ini file, so
// that the search goes to this machine and not out to the network. Call it before the window is
// used.
void TestMacFindNet::AimSearchAtSimulator(TestApp &app, Simulator &sim, int program)
{
    QVERIFY(sim.startSearch(QHostAddress("127.0.0.1"), CtlTestPort(program, 0)));
    app.setIni("NetSearch", "Address", "127.0.0.1");
    app.setIni("NetSearch", "Port", QString::number(CtlTestPort(program, 0)));
}

// The cells are serial, address, gateway, mask, port and hardware address, in the order in which a
// search fills them. Giving the list to the constructor adds the item and makes the list its
// owner.
QTreeWidgetItem *TestMacFindNet::AddRow(frmMacFindNet &w, const QStringList &cells)
{
    auto *item = new QTreeWidgetItem(w.ListView1, cells);
    return item;
}

// Three controllers answer in three ways: one at once, one after the search is over, one with too
// few bytes. After that come sorting and the refusal without the open right.
void TestMacFindNet::search()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", AllControllerRights());
    Simulator sim;
    AimSearchAtSimulator(app, sim, 2);
    SimController *a = sim.addUdpController(2, 12, QHostAddress("127.0.0.2"), CtlTestPort(2, 1));
    SimController *late = sim.addUdpController(4, 13, QHostAddress("127.0.0.3"), CtlTestPort(2, 2));
    SimController *cut = sim.addUdpController(1, 14, QHostAddress("127.0.0.4"), CtlTestPort(2, 3));
    QVERIFY(a && late && cut);
    a->gateway = QHostAddress("127.0.0.254");
    // Answers after every pass has ended: only the last pass's socket is still there to take it.
    SimFault slow{SimFault::Delay};
    // Longer than the three passes together, so the row count is 1 right after the click and grows
    // only later.
    slow.delayMs = 1500;
    late->faults.append(slow);
    SimFault shortReply{SimFault::Short};
    // Twelve bytes are too few for a search reply, so this controller must never get a row.
    shortReply.bytes = 12;
    cut->faults.append(shortReply);
    frmMacFindNet w;
    // isVisible() is false for every child of a window that has not been shown, so it is
    // isHidden() that proves the button was really hidden.
    QVERIFY(!w.cmdMacPwd->isVisible() && w.cmdMacPwd->isHidden());
    w.cmdFind->click();
    pubOpterDerviceMJ device;
    // A search speaks to no particular controller, so both numbers in front of the command are 0.
    QCOMPARE(w.FrameText(), device.CreateBstrCommand(0, 0, "49"));
    QCOMPARE(w.WaitMode(), 1);
    // Three passes, each answered: one row.
    int searches = 0;
    for (const FrameLogEntry &e : sim.log())
        searches += e.transport == "search" ? 1 : 0;
    // Counts only entries of the search transport, so other traffic in the log could not disturb
    // the number.
    QCOMPARE(searches, 3);
    // The first controller has answered three times by now, yet has a single row, because the
    // serial is looked up before a row is added.
    QCOMPARE(w.ListView1->topLevelItemCount(), 1);
    QTreeWidgetItem *row = w.ListView1->topLevelItem(0);
    QCOMPARE(row->text(0), QStringLiteral("0200012"));
    QCOMPARE(row->text(1), QStringLiteral("127.0.0.2"));
    QCOMPARE(row->text(2), QStringLiteral("127.0.0.254"));
    QCOMPARE(row->text(3), QStringLiteral("255.0.0.0"));
    QCOMPARE(row->text(4), QString::number(CtlTestPort(2, 1)));
    // The controller's own port from its reply, not the port the search was sent to.
    QCOMPARE(row->text(5), QStringLiteral("00-A0-B0-C0-D0-E0"));
    // The late reply still adds its row; the short one never does.
    QTRY_COMPARE_WITH_TIMEOUT(w.ListView1->topLevelItemCount(), 2, 60000);
    QCOMPARE(w.lbMacCount->text(), QStringLiteral("2"));
    // Time for further replies to come in; neither a repeated late one nor the cut one may add a
    // third row.
    QTest::qWait(200);
    QCOMPARE(w.ListView1->topLevelItemCount(), 2);
    // Header clicks sort and reverse.
    emit w.ListView1->header()->sectionClicked(0);
    // The serials 0200012 and 0400013 differ, so reversing the order must bring another one to the
    // top.
    const QString first = w.ListView1->topLevelItem(0)->text(0);
    emit w.ListView1->header()->sectionClicked(0);
    QVERIFY(w.ListView1->topLevelItem(0)->text(0) != first);
    // Without the open right nothing is sent and the list stays.
    app.loginAs("op", "4=011111");
    sim.clearLog();
    // The first digit of the rights text is the open right, here 0. The check comes before the
    // list is emptied, which is why both rows are still there.
    w.cmdFind->click();
    QVERIFY(sim.log().isEmpty());
    QCOMPARE(w.ListView1->topLevelItemCount(), 2);
}

// Three clicks on the same window: a good password, one with a letter, and a cancelled prompt. The
// controller answers a search only if it carries 120000, so the row count shows which password was
// really sent.
void TestMacFindNet::passwordPrompt()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", AllControllerRights());
    Simulator sim;
    AimSearchAtSimulator(app, sim, 3);
    SimController *ctl = sim.addUdpController(2, 12, QHostAddress("127.0.0.2"), CtlTestPort(3, 1));
    QVERIFY(ctl);
    ctl->searchNeedsPassword = true;
    ctl->commPassword = QByteArray::fromHex("120000");
    // Must be on before the window is built, since the button is checked without any further call.
    gTcpPwdEnabled = true;
    gTcpPassword = QStringLiteral("450000");
    frmMacFindNet w;
    QVERIFY(!w.cmdMacPwd->isHidden());
    QString offered;
    bool masked = false;
    // Notes what the box offered and how it hides its text before typing over it; the references
    // stay valid because the dialog opens inside the click below.
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        auto *box = d->findChild<QLineEdit *>("txtInput");
        offered = box->text();
        masked = box->echoMode() == QLineEdit::Password;
        box->setText("12");
        return int(QDialog::Accepted);
    });
    w.cmdFind->click();
    QCOMPARE(offered, QStringLiteral("450000"));
    QVERIFY(masked);
    // The command 49 is followed by the password, filled up with zeros on the right to six digits:
    // "12" becomes 120000. The 450000 that was offered is not used.
    QCOMPARE(w.CommandText(), QStringLiteral("49120000"));
    QCOMPARE(w.ListView1->topLevelItemCount(), 1);
    // Letters are no password: a message, nothing sent.
    sim.clearLog();
    // The dialog is accepted, so it is the check after the prompt that has to stop the search.
    app.ui().modalHandlers.push_back([](QDialog *d) {
        d->findChild<QLineEdit *>("txtInput")->setText("1a");
        return int(QDialog::Accepted);
    });
    w.cmdFind->click();
    QVERIFY(sim.log().isEmpty());
    QCOMPARE(app.ui().lastText(), Lang("frmMacFindNet", "PwdErr"));
    // Cancelled: the search goes without a password, which this controller does not answer.
    w.cmdFind->click();
    QCOMPARE(w.CommandText(), QStringLiteral("49"));
    // The row found by the first click is gone as well, so old results do not stay beside a search
    // that found nothing.
    QCOMPARE(w.ListView1->topLevelItemCount(), 0);
}

// The list holds new, known and unsuitable controllers. What is added is read back from the
// database, once for each engine in the data rows.
void TestMacFindNet::addFoundControllers()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", AllControllerRights());
    AddController("M0001", "0100009", "RS232/485", "", "COM1");
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0001','M0001-1','Kept')");
    frmMacFindNet w;
    const QString mask = "255.255.255.0", gw = "192.168.1.1";
    AddRow(w, {"0200012", "192.168.1.12", gw, mask, "60000", ""});
    AddRow(w, {"0400013", "192.168.1.13", gw, mask, "60000", "00-01-02-03-04-05"});
    AddRow(w, {"0600014", "192.168.1.14", gw, mask, "60000", ""});   // lift: passed over
    AddRow(w, {"0300015", "192.168.1.15", gw, mask, "60000", ""});   // type 3: passed over
    AddRow(w, {"0100016", "192.168.1.16", gw, "", "60000", ""});     // no mask: passed over
    AddRow(w, {"0100009", "192.168.1.9", gw, mask, "60009", ""});    // known: updated
    // The second pass meets the controllers that the first one added. It must find them by serial
    // and update them, or the count would exceed 3: the one stored before plus 0200012 and
    // 0400013.
    for (int pass = 0; pass < 2; ++pass)
        w.cmdAddMac->click();
    QCOMPARE(CountRows("select count(*) from MJ_MacInfo"), 3);
    Recordset two = ExecuteSql("select cMacId,vConnType,vIP,vCom from MJ_MacInfo where cMacSn='0200012'");
    // New ids go on from the highest one: M0001 exists, so the two new controllers become M0002
    // and M0003 in list order.
    QCOMPARE(two.Text(0), QStringLiteral("M0002"));
    QCOMPARE(two.Text(1), QStringLiteral("TCP/IP"));
    QCOMPARE(two.Text(3), QStringLiteral("60000"));
    QCOMPARE(ExecuteSql("select cMacId from MJ_MacInfo where cMacSn='0400013'").Text(0), QStringLiteral("M0003"));
    // The leading 02 of the serial means two doors. They get four readers, two for each door,
    // while the four doors of M0003 have four readers marked lImpact=1.
    QCOMPARE(CountRows("select count(*) from MJ_DoorInfo where cMacId='M0002'"), 2);
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo where cMacId='M0002'"), 4);
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo where cMacId='M0003' and lImpact=1"), 4);
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo where vImpact=?", {Lang("frmMacFindNet", "DoorOut")}), 2);
    QCOMPARE(CountRows("select count(*) from LayerDoorInfo where vLayerId='' and vDoorId like 'M0003-%'"), 4);
    Recordset known = ExecuteSql("select cMacId,vConnType,vIP,vCom from MJ_MacInfo where cMacSn='0100009'");
    QCOMPARE(known.Text(0), QStringLiteral("M0001"));
    QCOMPARE(known.Text(1), QStringLiteral("TCP/IP"));
    QCOMPARE(known.Text(2), QStringLiteral("192.168.1.9"));
    QCOMPARE(known.Text(3), QStringLiteral("60009"));
    // Updating a known controller changes its connection but leaves its doors alone, so a name
    // given by the user survives.
    QCOMPARE(ExecuteSql("select vDoorName from MJ_DoorInfo where cDoorId='M0001-1'").Text(0), QStringLiteral("Kept"));
    // A serial that is no number: the error is shown and the rows before it stay.
    AddRow(w, {"X100017", "192.168.1.17", gw, mask, "60000", ""});
    app.ui().clear();
    w.cmdAddMac->click();
    // One message for the whole click, although the rows before the bad one were gone through
    // again.
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(CountRows("select count(*) from MJ_MacInfo"), 3);
    // Without the add right: refused.
    app.loginAs("op", "4=101111");
    // The second digit of the rights text is the add right, here 0.
    app.ui().clear();
    w.cmdAddMac->click();
    QVERIFY(app.ui().lastText().endsWith(Lang("mdlWindow", "Tip2")));
}

// The command is tried first under three faults and then without one. The row in the list may
// change only after the controller has confirmed, so it is compared after each attempt.
void TestMacFindNet::addressSettings()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", AllControllerRights());
    Simulator sim;
    AimSearchAtSimulator(app, sim, 4);
    SimController *ctl = sim.addUdpController(2, 12, QHostAddress("127.0.0.2"), CtlTestPort(4, 1));
    QVERIFY(ctl);
    frmMacFindNet w;
    QTreeWidgetItem *row = AddRow(w, {"0200012", "127.0.0.2", "127.0.0.1", "255.0.0.0", "60000", "00-A0-B0-C0-D0-E0"});
    // The address command works on the current row.
    w.ListView1->setCurrentItem(row);
    // Queues one run through the address dialog. It presses the real OK button and passes on the
    // dialog's own result, so the dialog's checks take part in the test.
    const auto fill = [&app]() {
        app.ui().modalHandlers.push_back([](QDialog *d) {
            auto *dialog = qobject_cast<frmMacFindMacInfo *>(d);
            dialog->txtIpAdd->setText("192.168.1.100");
            dialog->txtWG->setText("192.168.1.1");
            dialog->txtZW->setText("255.255.255.0");
            dialog->txtPort->setText("60000");
            dialog->cmdOK->click();
            return dialog->result();
        });
    };
    // A bad status, another controller's answer first, silence: all refused.
    const SimFault::Kind faults[] = {SimFault::BadStatus, SimFault::StrayBefore, SimFault::NoReply};
    for (SimFault::Kind kind : faults) {
        SimFault f{kind};
        // The fault is good for one use, so it does not reach into the next round.
        f.count = 1;
        ctl->faults.append(f);
        app.ui().clear();
        fill();
        w.cmdModiy->click();
        QCOMPARE(app.ui().lastText(), Lang("frmMacFindNet", "UpdateIPErr"));
        // The old address must stay in the list, as the controller was not seen to take the new
        // one.
        QCOMPARE(row->text(1), QStringLiteral("127.0.0.2"));
        // A handler left over from a round would answer the dialog of the next one.
        app.ui().modalHandlers.clear();
    }
    sim.clearLog();
    fill();
    w.cmdModiy->click();
    QCOMPARE(app.ui().lastText(), Lang("frmMacFindNet", "UpdateIPOk"));
    QCOMPARE(sim.log().size(), 1);
    QVERIFY(sim.log().at(0).dataHex.startsWith("C0A80164C0A80101FFFFFF00EA60"));
    QCOMPARE(w.CommandText(), QStringLiteral("4AC0A80164C0A80101FFFFFF00EA60"));
    QCOMPARE(row->text(1), QStringLiteral("192.168.1.100"));
    QCOMPARE(row->text(5), QStringLiteral("00-A0-B0-C0-D0-E0"));
    QCOMPARE(ctl->ip, QHostAddress("192.168.1.100"));
    // Closed without OK: nothing sent.
    sim.clearLog();
    // No handler is queued now, so the dialog ends without OK.
    w.cmdModiy->click();
    QVERIFY(sim.log().isEmpty());
}

// The dialog hands its values over through public fields of the window that owns it. The test
// watches those fields to see that a refused entry leaves them untouched.
void TestMacFindNet::addressDialogRefusals()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    frmMacFindNet owner;
    // Each row has one fault: a port above 65535, with a letter or empty; an address of zeros,
    // with three or five parts, starting with 0 or with a part above 255; a mask of all ones; a
    // letter in the gateway.
    const struct {
        const char *ip, *mask, *gateway, *port;
    } refused[] = {{"192.168.1.2", "255.255.255.0", "192.168.1.1", "70000"}, {"192.168.1.2", "255.255.255.0", "192.168.1.1", "6a"},
                   {"192.168.1.2", "255.255.255.0", "192.168.1.1", ""},      {"0.0.0.0", "255.255.255.0", "192.168.1.1", "1"},
                   {"1.2.3", "255.255.255.0", "192.168.1.1", "1"},           {"1.2.3.4.5", "255.255.255.0", "192.168.1.1", "1"},
                   {"0.1.2.3", "255.255.255.0", "192.168.1.1", "1"},         {"1.2.3.256", "255.255.255.0", "192.168.1.1", "1"},
                   {"1.2.3.4", "255.255.255.255", "192.168.1.1", "1"},       {"1.2.3.4", "255.255.255.0", "a.1.1.1", "1"}};
    for (const auto &r : refused) {
        app.ui().clear();
        // A marker that differs from the serial typed below; if it is still there after OK,
        // nothing was handed over.
        owner.MacSn = QStringLiteral("before");
        frmMacFindMacInfo d(&owner);
        d.txtMacSn->setText("0200012");
        d.txtIpAdd->setText(r.ip);
        // txtZW takes the mask and txtWG the gateway.
        d.txtZW->setText(r.mask);
        d.txtWG->setText(r.gateway);
        d.txtPort->setText(r.port);
        d.cmdOK->click();
        QVERIFY2(d.result() != QDialog::Accepted, r.ip);
        QCOMPARE(app.ui().lastText(), Lang("frmMacFindMacInfo", "ValidInfoNeed"));
        QCOMPARE(owner.MacSn, QStringLiteral("before"));
    }
    frmMacFindMacInfo d(&owner);
    d.txtMacSn->setText("0200012");
    d.txtIpAdd->setText("10.1.2.3");
    d.txtZW->setText("255.255.255.0");
    d.txtWG->setText("10.1.2.1");
    d.txtPort->setText("60001");
    d.cmdOK->click();
    QCOMPARE(owner.MacSn, QStringLiteral("0200012"));
    QCOMPARE(owner.MacPort, 60001);
    d.cmdCancel->click();
    // Cancel empties the serial even after an accepted entry, so an empty MacSn tells the owner
    // that there is nothing to send.
    QCOMPARE(owner.MacSn, QString());
}

// A password is set successfully, then without an answer, then without the right. A success has to
// arrive in three places: the frame, the controller and the global used by later commands.
void TestMacFindNet::communicationPassword()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", AllControllerRights());
    QVERIFY(WriteSetting("TCPPwd", "Display", "1"));
    gTcpPwdEnabled = true;
    Simulator sim;
    AimSearchAtSimulator(app, sim, 5);
    SimController *ctl = sim.addUdpController(2, 12, QHostAddress("127.0.0.2"), CtlTestPort(5, 1));
    QVERIFY(ctl);
    frmMacFindNet w;
    // Unlike in addressSettings, no row is made current before the click.
    AddRow(w, {"0200012", "127.0.0.2", "127.0.0.1", "255.0.0.0", "60000", ""});
    // Types the same text into both boxes and presses OK. The pointer is kept until the dialog
    // opens, which is fine for the string literals passed here.
    const auto typed = [&app](const char *password) {
        app.ui().modalHandlers.push_back([password](QDialog *d) {
            auto *p = qobject_cast<frmUpdateMacPwd *>(d);
            p->txtPassword->setText(password);
            p->txtAPassword->setText(password);
            p->cmdOK->click();
            return p->result();
        });
    };
    typed("45");
    w.cmdMacPwd->click();
    QCOMPARE(app.ui().lastText(), Lang("frmMacFindNet", "SetPwdOk"));
    // The two digits are filled up to 450000 before they are sent, and the controller and
    // gTcpPassword hold the same six digits.
    QCOMPARE(w.CommandText(), QStringLiteral("47450000"));
    QCOMPARE(ctl->commPassword, QByteArray::fromHex("450000"));
    QCOMPARE(gTcpPassword, QStringLiteral("450000"));
    // Silence: the failure is told.
    ctl->faults.append(SimFault{SimFault::NoReply});
    typed("7");
    w.cmdMacPwd->click();
    QCOMPARE(app.ui().lastText(), Lang("frmMacFindNet", "SetPwdErr"));
    // Without the change right: refused, nothing sent.
    app.loginAs("op", "4=110111");
    sim.clearLog();
    // The third digit of the rights text is 0, so the click ends with the message about the
    // missing change right.
    w.cmdMacPwd->click();
    QVERIFY(sim.log().isEmpty());
    QVERIFY(app.ui().lastText().endsWith(Lang("mdlWindow", "Tip3")));
}

// Runs the password window alone, without a controller, and checks what it stores, what it puts
// into gTcpPassword and what it returns to its caller.
void TestMacFindNet::passwordWindow()
{
    TESTAPP_FOR_ENGINE(app);
    // Either stored or error is set, never both; error is the language key of the expected
    // message. switchOn is the "Display" setting during the case.
    struct Case {
        const char *password, *again, *stored, *error;
        bool switchOn;
    };
    // Short passwords are filled with zeros on the right, so "7" is stored as 700000. A leading
    // blank gives the same message as two different entries, even when both boxes match. The last
    // two cases are digits to QChar::isDigit(), so a check built on that alone would let them
    // through.
    const Case cases[] = {
        {"45", "45", "450000", nullptr, true}, {"7", "7", "700000", nullptr, true},
        {"000000", "000000", "000000", nullptr, false}, {" 45", " 45", nullptr, "TipErr2", true},
        {"45", "46", nullptr, "TipErr2", true}, {"", "", nullptr, "TipErr1", true}, {"4a", "4a", nullptr, "TipErr1", true},
        // Digits of other scripts are no password digits.
        {"\u0664\u0665", "\u0664\u0665", nullptr, "TipErr1", true}, {"\uFF14\uFF15", "\uFF14\uFF15", nullptr, "TipErr1", true},
    };
    for (const Case &c : cases) {
        QVERIFY(WriteSetting("TCPPwd", "Display", QString::fromLatin1(c.switchOn ? "1" : "0")));
        // The table is reduced to one known row, so a refused case can be told from a stored one
        // and no case sees the password of the one before.
        ExecuteSql("delete from MJ_TcpMacPwd");
        ExecuteSql("insert into MJ_TcpMacPwd(vTcpPassword) values('111111')");
        app.ui().clear();
        frmUpdateMacPwd w;
        w.txtPassword->setText(c.password);
        w.txtAPassword->setText(c.again);
        w.cmdOK->click();
        const QString stored = ExecuteSql("select vTcpPassword from MJ_TcpMacPwd").Text(0);
        if (c.error) {
            QCOMPARE(app.ui().lastText(), Lang("frmUpdateMacPwd", c.error));
            QCOMPARE(stored, QStringLiteral("111111"));
            QCOMPARE(w.ReturnValue, QString());
        } else {
            QVERIFY(app.ui().shown.empty());
            QCOMPARE(stored, QString::fromLatin1(c.stored));
            QCOMPARE(gTcpPassword, QString::fromLatin1(c.stored));
            // With the switch off the password is still stored, but the caller gets an empty text.
            QCOMPARE(w.ReturnValue, c.switchOn ? QString::fromLatin1(c.stored) : QString());
        }
    }
    // A store the database refuses keeps the old password and the window open.
    ExecuteSql("drop table MJ_TcpMacPwd");
    // "45" becomes 450000, the one value this table refuses, while the 111111 put in next is
    // allowed. The failure thus comes from the database after the window's own checks have passed.
    ExecuteSql("create table MJ_TcpMacPwd (vTcpPassword varchar(6) check (vTcpPassword <> '450000'))");
    ExecuteSql("insert into MJ_TcpMacPwd(vTcpPassword) values('111111')");
    frmUpdateMacPwd w;
    w.txtPassword->setText("45");
    w.txtAPassword->setText("45");
    w.cmdOK->click();
    // The window must not close as if the password had been saved.
    QVERIFY(w.result() != QDialog::Accepted);
    QCOMPARE(ExecuteSql("select vTcpPassword from MJ_TcpMacPwd").Text(0), QStringLiteral("111111"));
}

// As the Q_OBJECT class is defined in this .cpp, the include below supplies the moc code that the
// test program needs to link.
QTEST_MAIN(TestMacFindNet)
#include "tst_macfindnet.moc"
