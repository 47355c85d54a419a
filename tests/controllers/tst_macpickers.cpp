// The two controller pickers: the card-reading picker writing into its caller (serial ports,
// UDP, host names refused, unknown callers, ports without a number) and the picker with actions
// (lists by mode, captions, restart "10" and initialise "1F" against the simulator with their log
// line, the hand-over to the interlock window and its title).
#include "ControllerFixture.h"

#include "controllers/frmMacSelect.h"
#include "controllers/frmPubMacSele.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "shell/CoolGrid.h"
#include "shell/WindowRegistry.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// A stand-in for the interlock window, which the door settings bring.
class FakeLocks : public QDialog {
    Q_OBJECT
public:
    // The properties set on this window are not declared here; Qt keeps them as dynamic
    // properties, which is how the modal handler can read them back.
    FakeLocks() { setObjectName("frmLocksInfo"); }
};
// Filled by the modal handler in handOverToInterlock() while the window is open, and checked after
// the click has returned. Each hand-over overwrites them.
QString g_lastTitle;
QVariantMap g_lastProps;
} // namespace

// The slots share only the helper Ids() and the globals above; each one builds its own app and
// controllers.
class TestMacPickers : public QObject {
    Q_OBJECT
private slots:
    void singlePicker_data() { TestApp::AddEngineRows(); }
    void singlePicker();
    void listsByMode_data() { TestApp::AddEngineRows(); }
    void listsByMode();
    void restartAndInitialise();
    void handOverToInterlock();

private:
    static QStringList Ids(const CoolGrid *grid);
};

// Reads the codes from column 1, starting at row 1 to skip the header. Sorting makes the
// comparison independent of the order in which the grid lists them.
QStringList TestMacPickers::Ids(const CoolGrid *grid)
{
    QStringList ids;
    for (int r = 1; r < grid->Rows(); ++r)
        ids << grid->TextMatrix(r, 1);
    ids.sort();
    return ids;
}

void TestMacPickers::singlePicker()
{
    TESTAPP_FOR_ENGINE(app);
    AddController("M0001", "0100001", "RS232/485", "", "COM3");
    AddController("M0002", "0100002", "RS232/485", "", "COM12");
    AddController("M0003", "0200003", "TCP/IP", "10.0.0.3", "60003");
    AddController("M0004", "0200004", "NET", "door.example", "60004");
    // "COM" has no digits from which a port number could be taken, which makes this row the second
    // refused case. With the rows in code order, row 5 is M0005.
    AddController("M0005", "0200005", "RS232/485", "", "COM");
    QWidget caller;
    // The picker is given only a name, so it has to find its caller by this object name.
    caller.setObjectName("frmEmployee");
    // Marker values: "before" must survive the choice of a serial controller, while 99 must be
    // replaced each time.
    caller.setProperty("MacIp", "before");
    caller.setProperty("MacPort", 99);
    struct Case {
        int row;
        const char *id, *conn, *ip;
        int port;
        bool closes;
    };
    // The port is the number in the stored text: "COM3" gives 3 and "COM12" gives 12, so both
    // digits must be read. Serial rows leave MacIp at "before"; only the TCP/IP row writes an
    // address.
    const Case cases[] = {{1, "M0001", "RS232/485", "before", 3, true}, {2, "M0002", "RS232/485", "before", 12, true},
                          {3, "M0003", "TCP/IP", "10.0.0.3", 60003, true}};
    for (const Case &c : cases) {
        frmMacSelect picker;
        picker.CallerName = "frmEmployee";
        // Five controllers and the header.
        QCOMPARE(picker.findChild<CoolGrid *>()->Rows(), 6);
        picker.ChooseRow(c.row);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(caller.property("MacId").toString(), QString::fromLatin1(c.id));
        QCOMPARE(caller.property("ConnType").toString(), QString::fromLatin1(c.conn));
        QCOMPARE(caller.property("MacPort").toInt(), c.port);
        QCOMPARE(caller.property("MacIp").toString(), QString::fromLatin1(c.ip));
        // A successful choice empties CallerName, so it has to be set again before the same picker
        // can write to a caller once more.
        QCOMPARE(picker.CallerName, QString());
    }
    // A host name or a port without a number: refused, the picker open, and the caller holds no
    // controller (not the one chosen before); a later good choice is no refusal.
    for (int row : {4, 5}) {
        app.ui().clear();
        frmMacSelect picker;
        picker.CallerName = "frmEmployee";
        // A good choice first fills the caller with M0003, so the empty properties below prove
        // that the refusal cleared them and did not merely leave them unset.
        picker.ChooseRow(3);
        QVERIFY(!picker.Refused());
        // The good choice left the result at Accepted. Without this reset the check that the
        // refused choice does not accept would fail on the old value.
        picker.setResult(0);
        picker.CallerName = "frmEmployee";
        picker.ChooseRow(row);
        QVERIFY(picker.result() != QDialog::Accepted);
        QVERIFY(picker.property("Refused").toBool());
        QCOMPARE(app.ui().lastText(), Lang("frmMacSelect", row == 4 ? "ErrTip1" : "ErrTip2"));
        for (const char *name : {"MacId", "MacSn", "ConnType", "MacIp"})
            QVERIFY2(caller.property(name).toString().isEmpty(), name);
        QCOMPARE(caller.property("MacPort").toInt(), 0);
        // CallerName is not set again here: the refusal must have kept it, or M0001 could not
        // reach the caller.
        picker.ChooseRow(1);
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QVERIFY(!picker.Refused());
        QCOMPARE(caller.property("MacId").toString(), QStringLiteral("M0001"));
    }
    // An unknown caller: the picker closes and nothing is written.
    frmMacSelect picker;
    picker.CallerName = "frmSomething";
    // The caller still holds M0001 from the last turn of the loop, so choosing M0003 would show at
    // once if anything were written.
    picker.ChooseRow(3);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(caller.property("MacId").toString(), QStringLiteral("M0001"));
}

void TestMacPickers::listsByMode()
{
    TESTAPP_FOR_ENGINE(app);
    // The four controllers share connection type and port and differ in kind by the second digit
    // of the serial: 1, 2, 4 and 6. "Locks" leaves out the 1 and "Return" leaves out the 4.
    AddController("M0001", "0100001", "TCP/IP", "10.0.0.1", "60000");
    AddController("M0002", "0200002", "TCP/IP", "10.0.0.2", "60000");
    AddController("M0003", "0400003", "TCP/IP", "10.0.0.3", "60000");
    AddController("M0004", "0600004", "TCP/IP", "10.0.0.4", "60000");
    const struct {
        const char *mode;
        QStringList ids;
        const char *titleKey, *okKey;
    } cases[] = {
        {"Locks", {"M0002", "M0003", "M0004"}, "Caption", "Seeting"},
        {"Return", {"M0001", "M0002", "M0004"}, "Caption", "Seeting"},
        {"MacReStart", {"M0001", "M0002", "M0003", "M0004"}, "RestartMac", "RestartMac"},
        {"MacInit", {"M0001", "M0002", "M0003", "M0004"}, "InitMac", "InitMac"},
    };
    for (const auto &c : cases) {
        frmPubMacSele w;
        // Setting the property is the only trigger: the list, title, button text and tip are
        // checked straight after it.
        w.setProperty("Mode", QString::fromLatin1(c.mode));
        QCOMPARE(Ids(w.Grid()), c.ids);
        QCOMPARE(w.windowTitle(), Lang("frmPubMacSele", c.titleKey));
        QCOMPARE(w.findChild<QPushButton *>("cmdOK")->text(), Lang("frmPubMacSele", c.okKey));
        const QString tip = w.findChild<QPlainTextEdit *>("Text1")->toPlainText();
        if (QLatin1String(c.mode) == QLatin1String("Locks"))
            QCOMPARE(tip, Lang("frmPubMacSele", "Tip2") + "\n" + Lang("frmPubMacSele", "Tip3") + "\n" + Lang("frmPubMacSele", "Tip4"));
        else if (QLatin1String(c.mode) == QLatin1String("Return"))
            QCOMPARE(tip, Lang("frmPubMacSele", "Tip1"));
        else
            QCOMPARE(tip, QString());
    }
    // The per-controller options join the "Return" list: at most one row a controller.
    ExecuteSql("insert into MJ_MoreTool(cMacId,iMacType,isReturn,cReturn) values('M0002',2,1,'21')");
    frmPubMacSele w;
    w.setProperty("Mode", QStringLiteral("Return"));
    QCOMPARE(Ids(w.Grid()), (QStringList{"M0001", "M0002", "M0004"}));
    w.reject();
    // Closing the picker resets Mode, so the next use has to set it again.
    QCOMPARE(w.property("Mode").toString(), QString());
}

void TestMacPickers::restartAndInitialise()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", AllControllerRights());
    Simulator sim;
    // The simulated controller must match the row of M0001: type 1 and number 12 correspond to
    // serial "0100012", and address and port are the same in both.
    SimController *ctl = sim.addUdpController(1, 12, QHostAddress("127.0.0.2"), CtlTestPort(7, 1));
    QVERIFY(ctl);
    AddController("M0001", "0100012", "TCP/IP", "127.0.0.2", QString::number(CtlTestPort(7, 1)));
    AddController("M0002", "0100013", "MODEM", "127.0.0.3", "1");
    frmPubMacSele w;
    w.Exchange().Device().setUdpPause(0);
    w.Exchange().Device().setTcpWait(300);
    w.setProperty("Mode", QStringLiteral("MacReStart"));
    // The button acts on the current row, so the row is chosen before the click.
    w.Grid()->SetRow(1);
    w.cmdOK_Click();
    QCOMPARE(ctl->restarts, 1);
    QCOMPARE(app.ui().lastText(), Lang("frmPubMacSele", "RestartMacOK"));
    QCOMPARE(sim.log().at(0).baseCode, QStringLiteral("10"));
    // The simulator now withholds its reply, which must give a different message from the success
    // before. The fault is cleared afterwards so that the initialise below gets its answer.
    ctl->faults.append(SimFault{SimFault::NoReply});
    w.cmdOK_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmPubMacSele", "RestartMacErr2"));
    ctl->faults.clear();
    // An unknown connection: nothing sent, "no reply" whatever the last exchange said.
    sim.clearLog();
    w.Grid()->SetRow(2);
    w.cmdOK_Click();
    QVERIFY(sim.log().isEmpty());
    // The exchange before ended in "RestartMacErr2"; getting "RestartMacErr1" here shows that its
    // outcome was not carried over.
    QCOMPARE(app.ui().lastText(), Lang("frmPubMacSele", "RestartMacErr1"));
    // This is the Log table, not the simulator's log: three restarts, good and failed, leave no
    // row in it.
    QCOMPARE(CountRows("select count(*) from Log"), 0);

    // Initialise logs its outcome, success or not.
    w.setProperty("Mode", QStringLiteral("MacInit"));
    w.Grid()->SetRow(1);
    w.cmdOK_Click();
    QCOMPARE(ctl->initialises, 1);
    QCOMPARE(app.ui().lastText(), Lang("frmPubMacSele", "InitMacOK"));
    w.Grid()->SetRow(2);
    w.cmdOK_Click();
    // The failure has two texts: "InitMacErr2" is shown to the user, while the log line checked
    // below holds "InitMacErr1".
    QCOMPARE(app.ui().lastText(), Lang("frmPubMacSele", "InitMacErr2"));
    // Ordered by iLogId so that the line for M0001, initialised first, is read before the one for
    // M0002.
    Recordset log = ExecuteSql("select LogText from Log order by iLogId");
    QCOMPARE(log.RecordCount(), 2);
    QVERIFY(log.Text(0).contains("[M0001,0100012]" + Lang("frmPubMacSele", "InitMacOK")));
    log.MoveNext();
    QVERIFY(log.Text(0).contains("[M0002,0100013]" + Lang("frmPubMacSele", "InitMacErr1")));
}

void TestMacPickers::handOverToInterlock()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddController("M0002", "0200003", "RS232/485", "", "COM4");
    AddController("M0003", "0400004", "NET", "127.0.0.5", "60005");
    // Until the interlock window is there, the hand-over opens nothing.
    frmPubMacSele w;
    w.setProperty("Mode", QStringLiteral("Locks"));
    w.Grid()->SetRow(1);
    w.cmdOK_Click();
    QVERIFY(app.ui().modalNames.empty());
    // The same picker is used before and after the registration, so the window must be looked up
    // at each click.
    RegisterWindowClass<FakeLocks>("frmLocksInfo");
    for (int row : {1, 2}) {
        app.ui().modalHandlers.push_back([](QDialog *d) {
            g_lastTitle = d->windowTitle();
            // Emptied first, so that values from row 1 cannot pass for those of row 2.
            g_lastProps.clear();
            for (const char *p : {"MacId", "MacSn", "ConnType", "MacPort", "MacIp"})
                g_lastProps.insert(p, d->property(p));
            return int(QDialog::Accepted);
        });
        w.Grid()->SetRow(row);
        w.cmdOK_Click();
        if (row == 1) {
            QCOMPARE(g_lastTitle, Lang("frmPubMacSele", "CardsSet") + "[M0002-0200003]");
            QCOMPARE(g_lastProps["MacPort"].toInt(), 4);
            // For a serial controller MacIp must not be set at all, not even to an empty text; the
            // port is the 4 of "COM4".
            QVERIFY(!g_lastProps["MacIp"].isValid());
        } else {
            QCOMPARE(g_lastProps["ConnType"].toString(), QStringLiteral("NET"));
            QCOMPARE(g_lastProps["MacIp"].toString(), QStringLiteral("127.0.0.5"));
            QCOMPARE(g_lastProps["MacPort"].toInt(), 60005);
        }
    }
    // One window for each of the two rows; the click before the registration added none.
    QCOMPARE(app.ui().modalNames.size(), size_t(2));
    UnregisterWindow("frmLocksInfo");
}

QTEST_MAIN(TestMacPickers)
#include "tst_macpickers.moc"
