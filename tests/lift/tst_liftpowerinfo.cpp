// The lift rights list, the lift settings and the two lift record reports, driven by control name
// on both engines: the list's filters and floors, upload of every listed right with one closing
// message, deletion of the ticked ones ("1E", then the row), print and export; the settings'
// delay rule and lines; the reports' periods, filters and prints; a card change and an employee
// deletion with lift rights.
#include "LiftFixture.h"

#include "core/ControllerSettings.h"
#include "core/Rights.h"
#include "lift/FloorList.h"
#include "rights/LiftPower.h"
#include "lift/LiftReports.h"
#include "lift/LiftWindows.h"
#include "lift/frmLiftInfo.h"
#include "lift/frmLiftPowerInfo.h"
#include "reports/ACRptEngine.h"
#include "rights/CardChange.h"
#include "shell/ShellWindows.h"
#include "shell/StatusPanels.h"
#include "shell/TimeTextBox.h"
#include "shell/frmExportExcel.h"
#include "tests/platform/XlsxReadBack.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>

// Works the lift windows as an operator would, by control name, and compares the grid, the
// messages, the database and the rights held by simulated lifts. A test makes the application
// first, logs in, calls Setup for two lifts, three employees and four rights, and then opens the
// window, which reads that data. Rights in the table and in a lift are brought to the same text
// form, so one comparison shows whether the two agree. The simulator is new for each test, while
// the card display and the department limits are globals that cleanup puts back.
class TestLiftPowerInfo : public QObject {
    Q_OBJECT
private slots:
    void init() { m_sim = std::make_unique<Simulator>(); }
    void cleanup();
    void listFiltersAndFloors_data() { TestApp::AddEngineRows(); }
    void listFiltersAndFloors();
    void uploadEveryListedRight_data() { TestApp::AddEngineRows(); }
    void uploadEveryListedRight();
    void uploadCountsTheListSeen_data() { TestApp::AddEngineRows(); }
    void uploadCountsTheListSeen();
    void stoppedUploadLeavesNothing_data() { TestApp::AddEngineRows(); }
    void stoppedUploadLeavesNothing();
    void deleteTickedRights_data() { TestApp::AddEngineRows(); }
    void deleteTickedRights();
    void printAndExport();
    void liftDelays_data();
    void liftDelays();
    void liftSettingsLines_data() { TestApp::AddEngineRows(); }
    void liftSettingsLines();
    void cardReport_data() { TestApp::AddEngineRows(); }
    void cardReport();
    void alarmReport_data() { TestApp::AddEngineRows(); }
    void alarmReport();
    void cardChangeAndRemoval_data() { TestApp::AddEngineRows(); }
    void cardChangeAndRemoval();

private:
    // Lifts M0006 and M0007; employees E1 Ann (Sales), E2 Bob (Works), E3 Cy (Sales) with rights.
    void Setup(int index);
    // The default column 2 is the employee number in the rights list. Both reports are read from
    // column 1 instead.
    static QStringList Listed(const ListWindow &w, int col = 2);

    std::unique_ptr<Simulator> m_sim;
    // Set by Setup and owned by the simulator, so they are valid until cleanup destroys m_sim.
    SimController *m_lift = nullptr, *m_lift2 = nullptr;
};

namespace {
// Selects this program's share of the lift port block, so its ports differ from those of the other
// lift test programs.
const int kProgram = 1;
// 16 hex digits are 64 bits, one for each floor, all set.
const QString kAll = QStringLiteral("FFFFFFFFFFFFFFFF");
}

void TestLiftPowerInfo::cleanup()
{
    // Qt Test runs cleanup even after a failed check, so a test that stops halfway does not pass
    // its limited departments or card display on to the next one.
    m_sim.reset();
    gCardShowType = 1;
    gUserDeparts.clear();
    gDepartFilter = {};
}

// Takes two ports, index and index + 1. Callers therefore pass even numbers, each used by one
// test: Setup(2) covers 2 and 3, and the next free pair starts at 4.
void TestLiftPowerInfo::Setup(int index)
{
    m_lift = AddLift(*m_sim, "M0006", 6, LiftTestPort(kProgram, index));
    m_lift2 = AddLift(*m_sim, "M0007", 7, LiftTestPort(kProgram, index + 1));
    QVERIFY(m_lift && m_lift2);
    AddDepart("Sales");
    AddDepart("Works");
    AddEmployee("E1", "Ann", "00000001", "Sales", QVariant(), "2024-01-01", "2030-12-31");
    AddEmployee("E2", "Bob", "00000002", "Works", QVariant(), "2024-01-01", "2030-12-31");
    AddEmployee("E3", "Cy", "00000003", "Sales", QVariant(), "2024-01-01", "2030-12-31");
    // Each right has its own time zone, 1 to 4, so a mix-up between rights shows in the compared
    // texts. Ann holds a right on both lifts, and on M0007 she is added after Cy, so the listed
    // order cannot be that of insertion.
    AddLiftRight("00000001", "M0006", "0100000000000000", 1);
    AddLiftRight("00000002", "M0006", kAll, 2);
    AddLiftRight("00000003", "M0007", "0300000000000000", 3);
    AddLiftRight("00000001", "M0007", kAll, 4);
}

QStringList TestLiftPowerInfo::Listed(const ListWindow &w, int col)
{
    QStringList out;
    // Makes the grid load its remaining rows before they are counted. Row 0 is the heading, so
    // reading starts at 1.
    w.Grid()->FetchAll();
    for (int r = 1; r < w.Grid()->Rows(); ++r)
        out << w.Grid()->TextMatrix(r, col);
    return out;
}

void TestLiftPowerInfo::listFiltersAndFloors()
{
    TESTAPP_FOR_ENGINE(app);
    // Entry 14 holds the rights for this window, one digit each. Later logins clear the second
    // digit to take away the upload and the fifth to take away printing.
    app.loginAs("op", "14=111111");
    Setup(0);
    frmLiftPowerInfo w;
    // Opened: every right, by lift and employee; the hidden column holds the hex card.
    QCOMPARE(Listed(w), QStringList({"E1", "E2", "E1", "E3"}));
    QCOMPARE(Listed(w, 6), QStringList({"M0006", "M0006", "M0007", "M0007"}));
    QVERIFY(w.Grid()->isColumnHidden(8));
    // The status panel shows the number of rights listed, here the four from Setup.
    QCOMPARE(StatusPanelText(2), Lang("frmLiftPowerInfo", "Tip2") + "[4]");
    // The current row's floors: mask 01 in its first byte is floor 1 alone.
    w.Grid()->SetRow(1);
    w.ShowRowFloors();
    const QVector<bool> floors = CheckedFloors(w.findChild<QListWidget *>("ListView1"), "LiftLayer");
    QCOMPARE(floors.count(true), 1);
    QVERIFY(floors.at(0));
    // Row 2 is Bob on M0006 with every floor. The floor list follows the change of row by itself
    // this time, without a call to ShowRowFloors.
    w.Grid()->SetRow(2);
    QCOMPARE(CheckedFloors(w.findChild<QListWidget *>("ListView1"), "LiftLayer").count(true), 64);
    // A search text begins the number, the name or the card; "%" matches itself; the department box is then ignored.
    auto *departs = w.findChild<QComboBox *>("cmbDepart");
    // Works has Bob alone. The choice stays in place for the searches below, which shows that a
    // search text overrides it: Cy is found although he is in Sales.
    departs->setCurrentIndex(departs->findText("Works"));
    QVERIFY(w.RunCommand("cmdFind"));
    QCOMPARE(Listed(w), QStringList({"E2"}));
    w.findChild<QLineEdit *>("txtEmpId")->setText("C");
    QVERIFY(w.RunCommand("cmdFind"));
    QCOMPARE(Listed(w), QStringList({"E3"}));
    w.findChild<QLineEdit *>("txtEmpId")->setText("%");
    QVERIFY(w.RunCommand("cmdFind"));
    QCOMPARE(Listed(w), QStringList());
    QCOMPARE(StatusPanelText(2), Lang("frmLiftPowerInfo", "Tip2") + "[0]");
    // The text is matched against the card as displayed, with its leading D. All three cards begin
    // this way, so the four rights come back.
    w.findChild<QLineEdit *>("txtEmpId")->setText("D0000000");
    QVERIFY(w.RunCommand("cmdFind"));
    QCOMPARE(Listed(w).size(), 4);
    // A restricted operator: only his departments; card display 2 searches the decimal card.
    app.loginAs("op2", "14=111111");
    gUserDeparts = QStringLiteral("Sales");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    gCardShowType = 2;
    frmLiftPowerInfo limited;
    // One department gives two entries, since the box also offers a choice that is not limited to
    // one department.
    QCOMPARE(limited.findChild<QComboBox *>("cmbDepart")->count(), 2);
    QCOMPARE(Listed(limited), QStringList({"E1", "E1", "E3"}));
    // With display 2 the card column shows decimal numbers, so 00000001 appears as 1 and the
    // search for 3 finds Cy.
    QCOMPARE(Listed(limited, 3), QStringList({"1", "1", "3"}));
    limited.findChild<QLineEdit *>("txtEmpId")->setText("3");
    QVERIFY(limited.RunCommand("cmdFind"));
    QCOMPARE(Listed(limited), QStringList({"E3"}));
}

void TestLiftPowerInfo::uploadEveryListedRight()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "14=111111");
    Setup(2);
    // M0007 never hears; a right with a damaged mask is not sent.
    m_lift2->faults = {SimFault{SimFault::Lost}};
    // Two bytes where a mask has eight. With the four rights from Setup this makes five rows.
    AddLiftRight("00000003", "M0006", "0102", 5);
    frmLiftPowerInfo w;
    QuickLink(w.Exchange());
    QCOMPARE(w.Grid()->Rows() - 1, 5);
    w.Grid()->SetTicked(1, true);  // ticks do not narrow the upload
    QList<int> bars;
    // Collects each value of the bar, so the steps can be checked after the run is over.
    connect(w.findChild<QProgressBar *>("ProcBar"), &QProgressBar::valueChanged, this, [&](int v) { bars << v; });
    bool frameShown = false, closeRefused = false;
    // Queued before the upload starts, this runs once the upload handles events. It sees the
    // window in mid-run: the progress frame in place of the search frame, the commands disabled
    // and closing refused.
    QTimer::singleShot(0, &w, [&] {
        frameShown = w.findChild<QGroupBox *>("Frame2")->isVisibleTo(&w) && !w.findChild<QGroupBox *>("Frame1")->isVisibleTo(&w);
        for (const char *key : {"cmdFind", "cmdPower", "cmdDelePower", "cmdUpPower", "cmdExport", "cmdPrint"})
            QVERIFY2(!w.Command(key)->isEnabled(), key);
        closeRefused = !w.close();
    });
    // Clears the messages so that the first one afterwards is the refusal to close and the last
    // one is the result.
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdUpPower"));
    QVERIFY(frameShown);
    QVERIFY(closeRefused);
    QCOMPARE(app.ui().shown.front().text, Lang("frmLiftPowerInfo", "StopFirst"));
    // Two rights reach M0006. Three fail: both on the deaf M0007 and the one with the damaged
    // mask, which counts as failed and not as skipped.
    QCOMPARE(app.ui().lastText(), Lang("frmLiftPowerInfo", "UpPowerSent") + "[2]\r\n" + Lang("frmLiftPowerInfo", "UpPowerFailed")
                                      + "[3]\r\n" + Lang("frmLiftPowerInfo", "UpPowerSkipped") + "[0]");
    QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
    // The lift must hold what the table says, less the damaged right that was not sent.
    QStringList held = DbLiftRights("M0006");
    held.removeAll("00000003:0102:5");
    QCOMPARE(SimLiftRights(m_lift), held);
    QVERIFY(m_lift2->rights.isEmpty());
    // Five rights make steps of 20 percent. The bar moves on for each right handled.
    QCOMPARE(bars.mid(0, 2), (QList<int>{20, 40}));
    QVERIFY(!w.IsRunning());
    QVERIFY(!w.findChild<QGroupBox *>("Frame2")->isVisibleTo(&w));
    QVERIFY(w.Command("cmdUpPower")->isEnabled());
    // A holder outside the operator's departments is passed over.
    m_lift2->faults.clear();
    ExecuteSql("delete from MJ_LiftPowerInfo where vPowerInfo='0102'");
    // The list is loaded again before the departments are limited, so Bob's row is still in it.
    // The upload itself has to check the holder: three rights are sent and his is skipped.
    QVERIFY(w.RunCommand("cmdFind"));
    gUserDeparts = QStringLiteral("Sales");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdUpPower"));
    QCOMPARE(app.ui().lastText(), Lang("frmLiftPowerInfo", "UpPowerSent") + "[3]\r\n" + Lang("frmLiftPowerInfo", "UpPowerFailed")
                                      + "[0]\r\n" + Lang("frmLiftPowerInfo", "UpPowerSkipped") + "[1]");
    QCOMPARE(SimLiftRights(m_lift2), DbLiftRights("M0007"));
    // Without the upload right nothing is sent.
    app.loginAs("op3", "14=101111");
    // Counts the frames before the refused command. The number must not change, which shows that
    // the right is checked before anything goes out.
    const int sends = m_sim->log().size();
    QVERIFY(!w.RunCommand("cmdUpPower"));
    QCOMPARE(m_sim->log().size(), sends);
}

// The upload works on the list the operator saw: a holder deleted after Find is passed over and
// counted so, and the other rights go up.
void TestLiftPowerInfo::uploadCountsTheListSeen()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "14=111111");
    Setup(14);
    frmLiftPowerInfo w;
    QuickLink(w.Exchange());
    // Reading the list also loads every row, so Bob's right is in the grid before his employee
    // record is deleted.
    QCOMPARE(Listed(w), QStringList({"E1", "E2", "E1", "E3"}));
    ExecuteSql("delete from Employee where vEmp_id='E2'");
    QVERIFY(gLastSqlOk);
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdUpPower"));
    // The counts add up to the four rows listed: three sent and Bob's one skipped, not left out of
    // the total.
    QCOMPARE(app.ui().lastText(), Lang("frmLiftPowerInfo", "UpPowerSent") + "[3]\r\n" + Lang("frmLiftPowerInfo", "UpPowerFailed")
                                      + "[0]\r\n" + Lang("frmLiftPowerInfo", "UpPowerSkipped") + "[1]");
    // The expected text is written out here because only the employee was deleted. Bob's right is
    // still in the table, so DbLiftRights would include it.
    QCOMPARE(SimLiftRights(m_lift), QStringList({"00000001:0100000000000000:1"}));
    QCOMPARE(SimLiftRights(m_lift2), DbLiftRights("M0007"));
}

// Stop while a lift is silent; once it answers again, the next upload in the same window sends
// each right once: nothing of the stopped run is taken for the next one's.
void TestLiftPowerInfo::stoppedUploadLeavesNothing()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "14=111111");
    Setup(16);
    frmLiftPowerInfo w;
    QuickLink(w.Exchange());
    // Frames to M0006 are lost, so the first right cannot be confirmed and the upload is still
    // waiting when Stop is pressed.
    m_lift->faults = {SimFault{SimFault::Lost}};
    // The first right's first send reaches nobody: Stop, as the operator would.
    bool stopped = false;
    // The signal comes while the first "1D" frame is on its way, in the middle of the upload. The
    // flag keeps a repeat of that frame from pressing Stop again.
    const auto stopAtFirst = connect(m_sim.get(), &Simulator::frameLogged, &w, [&](const FrameLogEntry &e) {
        if (!stopped && e.baseCode == QLatin1String("1D")) {
            stopped = true;
            QVERIFY(w.RunCommand("cmdStopUp"));
        }
    });
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdUpPower"));
    QVERIFY(stopped);
    disconnect(stopAtFirst);
    QVERIFY(!w.IsRunning());
    QVERIFY(m_lift->rights.isEmpty());
    // The right that was being sent when Stop came counts as neither sent nor failed, and the
    // rights after it are not counted at all.
    QCOMPARE(app.ui().lastText(), Lang("frmLiftPowerInfo", "UpPowerSent") + "[0]\r\n" + Lang("frmLiftPowerInfo", "UpPowerFailed")
                                      + "[0]\r\n" + Lang("frmLiftPowerInfo", "UpPowerSkipped") + "[0]");

    m_lift->faults.clear();
    // Marks the end of the log as it stands, so the frames of the stopped run are left out of the
    // count below.
    const int before = int(m_sim->log().size());
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdUpPower"));
    QCOMPARE(app.ui().lastText(), Lang("frmLiftPowerInfo", "UpPowerSent") + "[4]\r\n" + Lang("frmLiftPowerInfo", "UpPowerFailed")
                                      + "[0]\r\n" + Lang("frmLiftPowerInfo", "UpPowerSkipped") + "[0]");
    QStringList sends;
    for (int i = before; i < int(m_sim->log().size()); ++i) {
        const FrameLogEntry &e = m_sim->log().at(i);
        if (e.baseCode == QLatin1String("1D"))
            sends << e.controller + QLatin1Char(':') + e.dataHex;
    }
    // Four frames, and four different pairs of lift and data: no right is sent twice, and none
    // takes the place of another.
    QCOMPARE(sends.size(), 4);
    QCOMPARE(QSet<QString>(sends.begin(), sends.end()).size(), 4);
    QCOMPARE(SimLiftRights(m_lift), DbLiftRights("M0006"));
    QCOMPARE(SimLiftRights(m_lift2), DbLiftRights("M0007"));
}

void TestLiftPowerInfo::deleteTickedRights()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "14=111111");
    Setup(4);
    // A separate link puts the rights into the lifts beforehand. Without them, the deletion could
    // not be shown to remove anything from a lift.
    ControllerExchange link;
    QuickLink(link);
    RightSender sender(link);
    for (const auto &[card, lift] : {std::pair{"00000001", "M0006"}, {"00000002", "M0006"}, {"00000003", "M0007"}, {"00000001", "M0007"}})
        QCOMPARE(UpLiftPower(sender, card, lift), RightSend::Sent);
    frmLiftPowerInfo w;
    QuickLink(w.Exchange());
    // Nothing ticked.
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdDelePower"));
    // With nothing ticked, the command asks for a selection and leaves the rights alone.
    QCOMPARE(app.ui().lastText(), Lang("frmLiftPowerInfo", "PowerSele"));
    // M0007 does not hear: Yes goes on; its rights stay in the table; the others go.
    m_lift2->faults = {SimFault{SimFault::Lost}};
    // Ticks rows 1, 3 and 4: Ann on M0006, then Ann and Cy on M0007. Bob in row 2 must come
    // through untouched.
    for (int r = 1; r <= 4; ++r)
        w.Grid()->SetTicked(r, r != 2);
    app.ui().clear();
    // One answer for each of the two rights on M0007 that cannot be deleted. With the closing
    // count, that makes three messages.
    app.ui().answers = {Ui::Answer::Yes, Ui::Answer::Yes};
    QVERIFY(w.RunCommand("cmdDelePower"));
    QCOMPARE(app.ui().shown.size(), size_t(3));
    QCOMPARE(app.ui().shown.at(0).text, "[" + LiftCardShown("00000001") + "-" + m_lift2->serial() + "]" + Lang("frmLiftPowerInfo", "DelePowerErr1"));
    QCOMPARE(app.ui().lastText(), Lang("frmLiftPowerInfo", "DelePowerOk") + "[1]");
    // The row goes only after the lift has confirmed the deletion, so the table and the lift still
    // agree on M0006, while both rights on M0007 stay for another try.
    QCOMPARE(DbLiftRights("M0006"), QStringList({"00000002:" + kAll + ":2"}));
    QCOMPARE(SimLiftRights(m_lift), DbLiftRights("M0006"));
    QCOMPARE(DbLiftRights("M0007").size(), 2);
    QCOMPARE(Listed(w).size(), 3);
    QVERIFY(!w.IsRunning());
    QVERIFY(w.Command("cmdDelePower")->isEnabled());
    // No at the first failure ends the run; the count says what was deleted.
    w.Grid()->SetTicked(2, true);
    // After the first run the list holds Bob on M0006 and the two rights on M0007, so rows 2 and 3
    // are the ones that will fail.
    w.Grid()->SetTicked(3, true);
    app.ui().clear();
    // A single No is enough: the run ends at the first failure, so no question follows about the
    // second right.
    app.ui().answers = {Ui::Answer::No};
    QVERIFY(w.RunCommand("cmdDelePower"));
    QCOMPARE(app.ui().lastText(), Lang("frmLiftPowerInfo", "DelePowerOk") + "[0]");
    QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo"), 3);
}

void TestLiftPowerInfo::printAndExport()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", "14=111111");
    Setup(6);
    RegisterShellWindows();
    frmLiftPowerInfo w;
    QVERIFY(w.RunCommand("cmdPrint"));
    QCOMPARE(app.ui().modalNames.back(), QStringLiteral("ACRptPreview"));
    for (const QString language : {"English", "ChineseSimple", "ChineseTraditional"}) {
        ACRptEngine engine;
        engine.Init();
        // Rights are stored under the hex card, so the join uses vCardNoH and not vCardNo, which
        // holds the card as displayed.
        Recordset rs = ExecuteSql("select '' as cSele,E.vEmp_id,E.vCardNo,E.vEmp_name,E.vDepart,PL.cMacId,PL.cTimeId,PL.vPowerInfo "
                                  "from MJ_LiftPowerInfo PL,Employee E where PL.vCardNo=E.vCardNoH");
        engine.AddDataSet("LiftPower", rs);
        QVERIFY2(engine.SetReportFile(app.file("Reports/" + language + "/LiftPower.apt")), qPrintable(engine.LastError()));
        const QString pdf = app.file("LiftPower" + language + ".pdf");
        // The PDF is rendered once for each language, since each has its own template file that
        // could fail on its own.
        QVERIFY2(engine.RenderToPdf(pdf), qPrintable(engine.LastError()));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }
    // Export writes the grid as shown: the hidden card column stays out.
    const QString path = app.file("lift.xlsx");
    app.ui().files.push_back(path);
    // The export dialog would wait for the operator. This handler presses its start button and
    // then closes it as accepted, with the file name taken from the answer queued above.
    app.ui().modalHandlers.push_back([](QDialog *d) {
        if (auto *exporter = qobject_cast<frmExportExcel *>(d))
            exporter->cmdStartExport_Click();
        return int(QDialog::Accepted);
    });
    QVERIFY(w.RunCommand("cmdExport"));
    XlsxReadBack book(path);
    QVERIFY(book.ok);
    // The heading and four rights.
    QCOMPARE(book.rowCount, 5);
    // Sheet columns keep the grid's numbers: F is column 6, the lift, and H is column 8, the
    // hidden hex card, which must be missing.
    QCOMPARE(book.text("F2"), QStringLiteral("M0006"));
    QVERIFY(!book.cells.contains("H2"));
    // Without the print right nothing is previewed.
    app.loginAs("op2", "14=111101");
    const size_t previews = app.ui().modalNames.size();
    // A refused command returns false and opens no preview, so the count of dialogs stays the
    // same.
    QVERIFY(!w.RunCommand("cmdPrint"));
    QCOMPARE(app.ui().modalNames.size(), previews);
}

void TestLiftPowerInfo::liftDelays_data()
{
    // Each row pairs what the operator types with the text that is kept. Spaces, leading zeros and
    // trailing zeros go, but a fraction stays: " 03 " becomes 3 and "2.50" becomes 2.5. Whole
    // values from 0 to 65535 pass, and 65536 is the first one refused.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // "" refused
    QTest::newRow(" 03 ") << " 03 " << "3";
    QTest::newRow("2.50") << "2.50" << "2.5";
    QTest::newRow("0") << "0" << "0";
    QTest::newRow("65535") << "65535" << "65535";
    QTest::newRow("65536") << "65536" << "";
    QTest::newRow("-1") << "-1" << "";
    QTest::newRow("abc") << "abc" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("3.") << "3." << "3";
}

void TestLiftPowerInfo::liftDelays()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestApp app;
    QVERIFY(app.ok());
    frmLiftInfo w;
    w.txtLiftId->setText("M0006");
    w.txtLiftDelay->setText(typed);
    app.ui().clear();
    w.cmdOK_Click();
    // An empty expected text means the delay must be refused: the message appears, no row is
    // written and the dialog is not accepted, so the operator can correct the entry.
    if (stored.isEmpty()) {
        QCOMPARE(app.ui().lastText(), Lang("frmLiftInfo", "ValidDelayNeed"));
        QCOMPARE(CountRows("select count(*) from MJ_LiftInfo"), 0);
        QCOMPARE(w.result(), int(QDialog::Rejected));
    } else {
        QVERIFY(app.ui().shown.empty());
        // Read back through the function that other code uses to get a setting, not from the raw
        // text.
        QCOMPARE(GetLiftInfoValue("M0006", "iLiftDelay"), stored);
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
}

void TestLiftPowerInfo::liftSettingsLines()
{
    TESTAPP_FOR_ENGINE(app);
    RegisterLiftWindows();
    {
        // The block destroys the window before the next one is built, so nothing can carry over in
        // its fields.
        frmLiftInfo w;
        w.txtLiftId->setText("M0006");
        w.txtLiftDelay->setText("3");
        w.cmdOK_Click();
    }
    // One text holds all the settings as key=value lines, each ended by CR LF. An unticked
    // password box is written as 0 and not left out.
    QCOMPARE(Column("select vLiftInfo from MJ_LiftInfo where cLiftId='M0006'"), QStringList({"iLiftDelay=3\r\nbLiftPassword=0\r\n"}));
    QCOMPARE(Column("select vLiftDescription from MJ_LiftInfo"), QStringList({""}));
    // Ticking rewrites the password line in place; the delay line stays first; other lines stay.
    ExecuteSql("update MJ_LiftInfo set vLiftInfo=vLiftInfo || 'other=x\r\n'");
    {
        // The row now has a line this window does not know. Saving must change the two known
        // values and keep other=x where it was.
        frmLiftInfo w;
        w.txtLiftId->setText("M0006");
        w.txtLiftDelay->setText("7");
        w.chkIsPassword->setChecked(true);
        w.cmdOK_Click();
    }
    QCOMPARE(Column("select vLiftInfo from MJ_LiftInfo where cLiftId='M0006'"),
             QStringList({"iLiftDelay=7\r\nbLiftPassword=1\r\nother=x\r\n"}));
    QCOMPARE(GetLiftInfoValue("M0006", "bLiftPassword"), QStringLiteral("1"));
    // Close never writes; an empty lift id stores nothing.
    {
        frmLiftInfo w;
        // The delay is valid and the lift id is left empty, so the missing id alone must stop the
        // write. The count stays at the one row for M0006.
        w.txtLiftDelay->setText("5");
        w.cmdOK_Click();
        QCOMPARE(CountRows("select count(*) from MJ_LiftInfo"), 1);
    }
}

void TestLiftPowerInfo::cardReport()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "70=111111");
    Setup(8);
    const QString sn = m_lift->serial();
    // Adds a passage on M0006 that differs only in card and time, so each record below tests one
    // condition of the report.
    const auto add = [&](const char *card, const QDateTime &at) {
        ExecuteSql("insert into MJ_LiftRecords(vCardNo,dTime,iFlag,vMacSn,mDescription) values(?,?,134,?,'Passed')", {card, at, sn});
    };
    const QDate day(2024, 5, 7);
    add("00000001", QDateTime(day, QTime(8, 0)));
    // Half a minute past 23:59, the default end time. It is listed only if the end minute counts
    // up to its last second, while the next record, at midnight, falls just outside.
    add("00000002", QDateTime(day, QTime(23, 59, 30)));
    add("00000003", QDateTime(day.addDays(1), QTime(0, 0)));
    add("00000099", QDateTime(day, QTime(9, 0)));  // no holder: not listed
    ExecuteSql("insert into MJ_LiftRecords(vCardNo,dTime,iFlag,vMacSn,mDescription) values('00000001',?,134,'0699999','Passed')",
               {QDateTime(day, QTime(10, 0))});  // no lift: not listed
    frmLiftReportDetail w;
    // The report opens empty and waits for Find, unlike the rights list, which loads at once.
    QVERIFY(w.Grid()->Rows() == 1);
    QCOMPARE(w.findChild<TimeTextBox *>("endTime")->Text(), QStringLiteral("23:59"));
    app.ui().clear();
    // The command counts as handled, so it returns true, but with no query yet there is nothing to
    // preview.
    QVERIFY(w.RunCommand("cmdPrint"));  // before any Find: nothing
    QVERIFY(app.ui().modalNames.empty());
    w.findChild<QDateEdit *>("txtBeginDate")->setDate(day);
    w.findChild<QDateEdit *>("txtEndDate")->setDate(day);
    QVERIFY(w.RunCommand("cmdFind"));
    // The end minute is taken whole.
    QCOMPARE(Listed(w, 1), QStringList({"E1", "E2"}));
    QCOMPARE(StatusPanelText(2), Lang("frmLiftReportDetail", "Tip1") + "[2]");
    // An employee number wins over the department; a department alone.
    auto *departs = w.findChild<QComboBox *>("cmbDepart");
    departs->setCurrentIndex(departs->findText("Sales"));
    QVERIFY(w.RunCommand("cmdFind"));
    QCOMPARE(Listed(w, 1), QStringList({"E1"}));
    // Bob is in Works while the box still says Sales, so finding him shows that the number alone
    // decides.
    w.findChild<QLineEdit *>("txtEmpId")->setText("E2");
    QVERIFY(w.RunCommand("cmdFind"));
    QCOMPARE(Listed(w, 1), QStringList({"E2"}));
    QVERIFY(w.RunCommand("cmdPrint"));
    QCOMPARE(app.ui().modalNames.back(), QStringLiteral("ACRptPreview"));
    // A bad time: the message, and no print.
    w.findChild<TimeTextBox *>("beginTime")->SetText("2");
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdFind"));
    QCOMPARE(app.ui().lastText(), Lang("frmLiftReportDetail", "ValidTimeNeed"));
    // The failed search also drops the earlier query. Otherwise Print would show the last good
    // result under a period the operator no longer has on screen.
    QVERIFY(!w.HasQuery());
    QVERIFY(w.RunCommand("cmdPrint"));
    QVERIFY(app.ui().modalNames.empty());
    // A restricted operator keeping "All" sees his departments only.
    app.loginAs("op2", "70=111111");
    gUserDeparts = QStringLiteral("Works");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    frmLiftReportDetail limited;
    limited.findChild<QDateEdit *>("txtBeginDate")->setDate(day);
    // One day more takes in Cy's record at midnight as well, so the department limit, not the
    // period, is what leaves Bob alone in the list.
    limited.findChild<QDateEdit *>("txtEndDate")->setDate(day.addDays(1));
    QVERIFY(limited.RunCommand("cmdFind"));
    QCOMPARE(Listed(limited, 1), QStringList({"E2"}));
    // The template renders the data set in every language.
    for (const QString language : {"English", "ChineseSimple", "ChineseTraditional"}) {
        ACRptEngine engine;
        engine.Init();
        // The template gets the data set behind the list, so the report prints the rows the
        // operator found.
        engine.AddDataSet("LiftRecords", limited.Data());
        QVERIFY2(engine.SetReportFile(app.file("Reports/" + language + "/LiftRecords.apt")), qPrintable(engine.LastError()));
        QVERIFY2(engine.RenderToPdf(app.file("LiftRecords" + language + ".pdf")), qPrintable(engine.LastError()));
    }
}

void TestLiftPowerInfo::alarmReport()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "71=111111");
    Setup(10);
    const QDate day(2024, 5, 7);
    // Every alarm uses the same card, which belongs to no employee. These records are listed by
    // lift without needing a holder.
    const auto add = [&](const QString &sn, const QTime &t) {
        ExecuteSql("insert into MJ_LiftBJRecords(vCardNo,vCardNoD,vCardNoH,dTime,iFlag,vMacSn,mDescription) "
                   "values('D00000009','9','00000009',?,6,?,'Invalid')",
                   {QDateTime(day, t), sn});
    };
    // Added out of order in both lift and time. The report has to sort by lift and then by time,
    // so 8:00 comes before 9:00 on M0006 and M0007 is last.
    add(m_lift2->serial(), QTime(7, 0));
    add(m_lift->serial(), QTime(9, 0));
    add(m_lift->serial(), QTime(8, 0));
    // No lift in the register has this serial, so the record is not listed and the total stays at
    // 3.
    add("0699999", QTime(8, 30));
    frmLiftBJReportDetail w;
    // The alarm report has no department box to choose from.
    QVERIFY(!w.findChild<QComboBox *>("cmbDepart"));
    w.findChild<QDateEdit *>("txtBeginDate")->setDate(day);
    w.findChild<QDateEdit *>("txtEndDate")->setDate(day);
    QVERIFY(w.RunCommand("cmdFind"));
    QCOMPARE(Listed(w, 1), QStringList({"M0006", "M0006", "M0007"}));
    QVERIFY(Listed(w, 4).at(0) < Listed(w, 4).at(1));
    QCOMPARE(StatusPanelText(2), Lang("frmLiftBJReportDetail", "Tip2") + ":[3]");
    gCardShowType = 2;
    // The display setting is read when the search runs, so Find is needed before the card appears
    // as decimal 9.
    QVERIFY(w.RunCommand("cmdFind"));
    QCOMPARE(Listed(w, 3).at(0), QStringLiteral("9"));
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdPrint"));
    QCOMPARE(app.ui().modalNames.back(), QStringLiteral("ACRptPreview"));
    for (const QString language : {"English", "ChineseSimple", "ChineseTraditional"}) {
        ACRptEngine engine;
        engine.Init();
        engine.AddDataSet("LiftBJReords", w.Data());
        QVERIFY2(engine.SetReportFile(app.file("Reports/" + language + "/LiftBJReport.apt")), qPrintable(engine.LastError()));
        QVERIFY2(engine.RenderToPdf(app.file("LiftBJ" + language + ".pdf")), qPrintable(engine.LastError()));
    }
}

void TestLiftPowerInfo::cardChangeAndRemoval()
{
    TESTAPP_FOR_ENGINE(app);
    // Two rights entries, separated by a slash: 14 for the lift rights as above, and 3 beside it.
    app.loginAs("op", "3=111111/14=111111");
    Setup(12);
    ControllerExchange link;
    QuickLink(link);
    RightSender sender(link);
    // The lifts must hold the rights first, or there would be nothing to move or delete in them.
    for (const auto &[card, lift] : {std::pair{"00000001", "M0006"}, {"00000002", "M0006"}, {"00000001", "M0007"}, {"00000003", "M0007"}})
        QCOMPARE(UpLiftPower(sender, card, lift), RightSend::Sent);
    // Ann's card changes: her floors leave the lifts under the old card and reach them under the new.
    CardForms to;
    // The three forms must describe one card: hex AA is decimal 170, and the display form puts a D
    // before the hex digits.
    to.hex = QStringLiteral("000000AA");
    to.decimal = QStringLiteral("170");
    to.display = QStringLiteral("D000000AA");
    const CardChangeResult changed = ChangeEmployeeCard(sender, "E1", to, nullptr);
    QVERIFY(changed.stored);
    QVERIFY(changed.notDeleted.isEmpty() && changed.notUploaded.isEmpty());
    // Floors and time zone stay as they were under the old card. Only the card number in the right
    // changes.
    QVERIFY(DbLiftRights("M0006").contains("000000AA:0100000000000000:1"));
    QCOMPARE(SimLiftRights(m_lift), DbLiftRights("M0006"));
    QCOMPARE(SimLiftRights(m_lift2), DbLiftRights("M0007"));
    // Removing Cy while M0007 does not hear: the lift is reported, its row stays.
    m_lift2->faults = {SimFault{SimFault::Lost}};
    QStringList failed;
    // The function deletes from the lifts at once but only returns the statements for the
    // database. For a lift that did not confirm, there must be no statement on the rights table,
    // so the right is not forgotten while the lift may still hold it.
    const QList<SqlStatement> statements = RemoveCardRights(sender, "00000003", &failed);
    QCOMPARE(failed, QStringList({"M0007"}));
    QVERIFY(std::none_of(statements.cbegin(), statements.cend(),
                         [](const SqlStatement &s) { return s.sql.contains("MJ_LiftPowerInfo"); }));
    m_lift2->faults.clear();
    // Once the lift answers, the same call succeeds, and its statements, run as one batch, remove
    // the row. The list of failures is reused and must come back empty, so the call clears what
    // the first attempt left in it.
    QVERIFY(ExecuteBatch(RemoveCardRights(sender, "00000003", &failed)));
    QVERIFY(failed.isEmpty());
    // Cy's right is gone from both sides, and Ann's, now under her new card, is still in both.
    QCOMPARE(SimLiftRights(m_lift2), DbLiftRights("M0007"));
    QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo where vCardNo='00000003'"), 0);
}

QTEST_MAIN(TestLiftPowerInfo)
#include "tst_liftpowerinfo.moc"
