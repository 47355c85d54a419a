// The rights list driven by control name on both engines: its filters (an apostrophe in each),
// upload of every listed right to simulated controllers with one closing message, deletion of the
// ticked rights ("1E" first, then the row), each action by the row's own card and door, the
// refusals of a restricted operator and of a second action during a run, Stop, print and export.
#include "RightsFixture.h"

#include "reports/ACRptEngine.h"
#include "rights/frmMacPower.h"
#include "shell/StatusPanels.h"
#include "rights/RightWindows.h"
#include "shell/ShellWindows.h"
#include "shell/WindowRegistry.h"
#include "shell/frmExportExcel.h"
#include "tests/platform/XlsxReadBack.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

class TestMacPower : public QObject {
    Q_OBJECT
private slots:
    void init() { m_sim = std::make_unique<Simulator>(); }
    void cleanup() { m_sim.reset(); }
    void filters_data();
    void filters();
    void uploadEveryListedRight_data() { TestApp::AddEngineRows(); }
    void uploadEveryListedRight();
    void uploadStopAndRefusals_data() { TestApp::AddEngineRows(); }
    void uploadStopAndRefusals();
    void stopEndsTheSendsOfOneRight();
    void deleteTickedRights_data() { TestApp::AddEngineRows(); }
    void deleteTickedRights();
    void deleteByTheRowsOwnCard_data() { TestApp::AddEngineRows(); }
    void deleteByTheRowsOwnCard();
    void restrictedOperator();
    void nothingBeforeTheFirstQuery();
    void printAndExport_data() { TestApp::AddEngineRows(); }
    void printAndExport();

private:
    // Controller M0001 (three doors, door 1 named "O'Door"), two departments, three employees
    // (E1 Ann, E'2 Bob of "O'Neil", E3 Cy) and five rights.
    void Setup(int index);
    static QStringList Listed(const frmMacPower &w); // "employee@door" per grid row
    static void Find(frmMacPower &w) { QVERIFY(w.RunCommand("cmdFind")); }

    std::unique_ptr<Simulator> m_sim;
    SimController *m_ctl = nullptr;
};

namespace {
const int kProgram = 4;
}

void TestMacPower::Setup(int index)
{
    m_ctl = AddUdpController(*m_sim, "M0001", 1, RightsTestPort(kProgram, index), 3);
    QVERIFY(m_ctl);
    ExecuteSql("update MJ_DoorInfo set vDoorName='O''Door' where cDoorId='M0001-1'");
    AddDepart("Sales");
    AddDepart("O'Neil");
    AddEmployee("E1", "Ann", "00A1B2C3", "Sales");
    AddEmployee("E'2", "Bob", "0012ABCD", "O'Neil");
    AddEmployee("E3", "Cy", "00C9B26E", "Sales", "123456");
    AddRight("00A1B2C3", "M0001-1", 1);
    AddRight("00A1B2C3", "M0001-2", 1);
    AddRight("0012ABCD", "M0001-1", 2);
    AddRight("0012ABCD", "M0001-3", 2);
    AddRight("00C9B26E", "M0001-2", 1);
}

QStringList TestMacPower::Listed(const frmMacPower &w)
{
    QStringList out;
    CoolGrid *grid = w.Grid();
    grid->FetchAll();
    for (int r = 1; r < grid->Rows(); ++r)
        out << grid->TextMatrix(r, 2) + QLatin1Char('@') + grid->TextMatrix(r, 4);
    return out;
}

void TestMacPower::filters_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("door");
    QTest::addColumn<QString>("depart");
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QStringList>("listed");
    const QStringList all{"E'2@M0001 door 3", "E'2@O'Door", "E1@M0001 door 2", "E1@O'Door", "E3@M0001 door 2"};
    struct Row {
        const char *name, *number, *door, *depart, *employee;
        QStringList listed;
    };
    const Row rows[] = {
        {"no filter", "", "", "", "", all},
        {"number with apostrophe", "E'2", "", "", "", {"E'2@M0001 door 3", "E'2@O'Door"}},
        {"number of nobody", "E'", "", "", "", {}},
        {"door with apostrophe", "", "O'Door", "", "", {"E'2@O'Door", "E1@O'Door"}},
        {"door name of no door", "", "O'Dor", "", "", {}},
        {"department with apostrophe", "", "", "O'Neil", "", {"E'2@M0001 door 3", "E'2@O'Door"}},
        {"employee wins over department", "", "", "O'Neil", "E1", {"E1@M0001 door 2", "E1@O'Door"}},
        {"employee with apostrophe", "", "", "", "E'2", {"E'2@M0001 door 3", "E'2@O'Door"}},
        {"number and employee differ", "E1", "", "", "E3", {}},
        {"door and department", "", "M0001 door 2", "Sales", "", {"E1@M0001 door 2", "E3@M0001 door 2"}},
    };
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
        for (const Row &r : rows)
            QTest::newRow(qPrintable(QString::fromLatin1(r.name) + (engine ? " postgres" : " sqlite")))
                << engine << r.number << r.door << r.depart << r.employee << r.listed;
}

void TestMacPower::filters()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, number);
    QFETCH(QString, door);
    QFETCH(QString, depart);
    QFETCH(QString, employee);
    QFETCH(QStringList, listed);
    app.loginAs("op", "13=111111");
    Setup(0);
    frmMacPower w;
    w.findChild<QLineEdit *>("txtCardNo")->setText(number);
    w.findChild<QComboBox *>("cmbDoor")->setEditText(door);
    QComboBox *departs = w.findChild<QComboBox *>("cmbDepart");
    QCOMPARE(departs->itemText(0), "<" + Lang("frmMacPower", "All") + ">");
    if (!depart.isEmpty())
        departs->setCurrentIndex(departs->findText(depart));
    w.findChild<QLineEdit *>("txtEmpId")->setText(employee);
    Find(w);
    QStringList shown = Listed(w);
    shown.sort();
    QCOMPARE(shown, listed);
    QVERIFY(w.IsQueried);
    QCOMPARE(StatusPanelText(2), Lang("frmMacPower", "Tip2") + "[" + QString::number(listed.size()) + "]");
}

void TestMacPower::uploadEveryListedRight()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "13=111111");
    Setup(1);
    // A right on a controller that never answers, and one whose holder has no validity dates.
    SimController *silent = AddUdpController(*m_sim, "M0002", 2, RightsTestPort(kProgram, 2), 1);
    QVERIFY(silent);
    silent->faults = {SimFault{SimFault::NoReply}};
    AddEmployee("E4", "Di", "00000004", "Sales", QVariant(), QVariant(), QVariant());
    AddRight("00A1B2C3", "M0002-1", 1);
    AddRight("00000004", "M0001-3", 1);
    // A controller of a connection type none of the three: nothing reaches it, the right fails.
    SimController *odd = AddUdpController(*m_sim, "M0003", 3, RightsTestPort(kProgram, 10), 1, "USB");
    QVERIFY(odd);
    AddRight("0012ABCD", "M0003-1", 1);
    frmMacPower w;
    QuickLink(w.Exchange());
    Find(w);
    QCOMPARE(w.Grid()->Rows() - 1, 8);
    w.Grid()->SetTicked(1, true);  // ticks do not narrow the upload
    QList<int> bars;
    connect(w.findChild<QProgressBar *>("ProcBar"), &QProgressBar::valueChanged, this, [&](int v) { bars << v; });
    bool frameShown = false;
    QTimer::singleShot(0, &w, [&] {
        frameShown = w.findChild<QGroupBox *>("Frame2")->isVisibleTo(&w) && !w.findChild<QGroupBox *>("Frame1")->isVisibleTo(&w);
    });
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdUpPower"));
    QVERIFY(frameShown);
    // Five rights sent, three failed; one message says so.
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), Lang("frmMacPower", "UpPowerSent") + "[5]\r\n" + Lang("frmMacPower", "UpPowerFailed") + "[3]");
    QVERIFY(std::none_of(m_sim->log().cbegin(), m_sim->log().cend(),
                         [&](const FrameLogEntry &e) { return e.controller == odd->serial(); }));
    QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
    QCOMPARE(SimRights(m_ctl), QStringList({"0012ABCD-1", "0012ABCD-3", "00A1B2C3-1", "00A1B2C3-2", "00C9B26E-2"}));
    QStringList held = DbRights("M0001");
    held.removeAll("00000004-3");  // not formed: in the database only
    QCOMPARE(SimRights(m_ctl), held);
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 8);
    // "1D" of E3, byte for byte: password 123456, name Cy.
    QVERIFY(DataOf(*m_sim, "1D").contains("4500C9B26E0210010110123101123456437900000000000033202020"));
    // The bar walked the list and is back at 0; the window is idle.
    QCOMPARE(bars.mid(0, 4), (QList<int>{12, 25, 37, 50}));
    QCOMPARE(w.findChild<QProgressBar *>("ProcBar")->value(), 0);
    QCOMPARE(w.findChild<QLabel *>("lblIndex")->text(), QStringLiteral("7"));
    QCOMPARE(w.findChild<QLabel *>("lblCount")->text(), QStringLiteral("8"));
    QVERIFY(!w.findChild<QGroupBox *>("Frame2")->isVisibleTo(&w));
    QVERIFY(!w.IsRunning());
    QVERIFY(w.Command("cmdUpPower")->isEnabled());
    QVERIFY(!w.Command("cmdStopPower")->isEnabled());
    // All confirmed: the message is a success.
    silent->faults.clear();
    ExecuteSql("delete from MJ_MacPower where cCardNo='00000004' or cDoorId='M0003-1'");
    Find(w);
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdUpPower"));
    QCOMPARE(app.ui().lastText(), Lang("frmMacPower", "UpPowerSent") + "[6]\r\n" + Lang("frmMacPower", "UpPowerFailed") + "[0]");
    QCOMPARE(app.ui().shown.back().title, Lang("Public", "Success"));
    QCOMPARE(SimRights(silent), DbRights("M0002"));
}

void TestMacPower::uploadStopAndRefusals()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "13=111111");
    Setup(3);
    m_ctl->faults = {SimFault{SimFault::Delay, 0, -1, 0, 150}};
    frmMacPower w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QuickLink(w.Exchange());
    Find(w);
    const QStringList before = Listed(w);
    int sendsAtStop = -1;
    QTimer::singleShot(200, &w, [&] {
        QVERIFY(w.IsRunning());
        // Every command that starts another action is off, on the toolbar and in the pop-up.
        for (const char *key : {"cmdFind", "cmdPower", "cmdDelete", "cmdUpPower", "cmdTo", "cmdPrint", "cmdAll", "cmdAllDel"}) {
            QVERIFY2(!w.Command(key)->isEnabled(), key);
            QVERIFY(w.PopupMenu()->actions().contains(w.Command(key)));
        }
        QVERIFY(w.Command("cmdStopPower")->isEnabled());
        // Asked anyway (a call, a queued click): refused without a trace.
        w.Grid()->SetTicked(1, true);
        w.RunCommand("cmdDelete");
        w.RunCommand("cmdAllDel");
        w.findChild<QLineEdit *>("txtEmpId")->setText("nobody");
        w.RunCommand("cmdFind");
        QCOMPARE(Listed(w), before);
        QVERIFY(w.Grid()->IsTicked(1));
        QVERIFY(!w.close());
        sendsAtStop = DataOf(*m_sim, "1D").size();
        QVERIFY(w.RunCommand("cmdStopPower"));
    });
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdUpPower"));
    QVERIFY(sendsAtStop > 0);
    // The right in hand finishes its send; nothing after it.
    QVERIFY(DataOf(*m_sim, "1D").size() <= sendsAtStop + 1);
    QVERIFY(DataOf(*m_sim, "1D").size() < 5);
    QVERIFY(DataOf(*m_sim, "1E").isEmpty());
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 5);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(app.ui().lastText().startsWith(Lang("frmMacPower", "UpPowerSent")));
    QVERIFY(!w.IsRunning());
    for (const char *key : {"cmdFind", "cmdPower", "cmdDelete", "cmdUpPower", "cmdTo", "cmdPrint"})
        QVERIFY2(w.Command(key)->isEnabled(), key);
    QVERIFY(!w.Command("cmdStopPower")->isEnabled());
    QCOMPARE(w.findChild<QProgressBar *>("ProcBar")->value(), 0);
    QVERIFY(w.findChild<QGroupBox *>("Frame1")->isVisibleTo(&w));
    QVERIFY(w.close());
}

void TestMacPower::stopEndsTheSendsOfOneRight()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", "13=111111");
    m_ctl = AddUdpController(*m_sim, "M0001", 1, RightsTestPort(kProgram, 11), 1);
    QVERIFY(m_ctl);
    AddDepart("Sales");
    AddEmployee("E1", "Ann", "00A1B2C3", "Sales");
    AddRight("00A1B2C3", "M0001-1", 1);
    m_ctl->faults = {SimFault{SimFault::NoReply}};
    frmMacPower w;
    QuickLink(w.Exchange());
    Find(w);
    // A silent controller: the right is sent four times, each send one exchange of the library.
    QVERIFY(w.RunCommand("cmdUpPower"));
    const int everySend = DataOf(*m_sim, "1D").size();
    QVERIFY(everySend >= kRightSends && everySend % kRightSends == 0);
    // Stop while the first send waits: no further send of that right goes out.
    m_sim->clearLog();
    QTimer poll;
    connect(&poll, &QTimer::timeout, &w, [&] {
        if (!DataOf(*m_sim, "1D").isEmpty() && w.Command("cmdStopPower")->isEnabled())
            w.RunCommand("cmdStopPower");
    });
    poll.start(5);
    QVERIFY(w.RunCommand("cmdUpPower"));
    poll.stop();
    QCOMPARE(DataOf(*m_sim, "1D").size(), everySend / kRightSends);
}

void TestMacPower::deleteTickedRights()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "13=111111");
    Setup(4);
    SimController *silent = AddUdpController(*m_sim, "M0002", 2, RightsTestPort(kProgram, 5), 1);
    QVERIFY(silent);
    // A door with no controller row.
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0009','M0009-1','Gone')");
    AddRight("00A1B2C3", "M0002-1", 1);
    AddRight("00A1B2C3", "M0009-1", 1);
    {
        ControllerExchange link;
        QuickLink(link);
        RightSender sender(link);
        UpPowerByCardNo(sender, "00A1B2C3");
        UpPowerByCardNo(sender, "0012ABCD");
        UpPowerByCardNo(sender, "00C9B26E");
    }
    silent->faults = {SimFault{SimFault::NoReply}};
    frmMacPower w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    QuickLink(w.Exchange());
    w.findChild<QLineEdit *>("txtEmpId")->setText("E1");
    Find(w);
    QCOMPARE(Listed(w), QStringList({"E1@O'Door", "E1@M0001 door 2", "E1@M0002 door 1", "E1@Gone"}));
    // Nothing ticked: "PowerSele", nothing sent, the list as it was.
    m_sim->clearLog();
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdDelete"));
    QCOMPARE(app.ui().lastText(), Lang("frmMacPower", "PowerSele"));
    QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
    QVERIFY(m_sim->log().isEmpty());
    // All four ticked; the silent controller's right is asked about and kept (Yes goes on).
    QVERIFY(w.RunCommand("cmdAll"));
    app.ui().clear();
    app.ui().answers = {Ui::Answer::Yes};
    QVERIFY(w.RunCommand("cmdDelete"));
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QCOMPARE(app.ui().shown.front().text, "[D00A1B2C3-M0002 door 1]\r\n" + Lang("frmMacPower", "DelePowerErr"));
    QCOMPARE(app.ui().shown.front().buttons, Ui::Buttons::YesNo);
    // Two confirmed and counted; the door without a controller loses its row uncounted, unsent.
    QCOMPARE(app.ui().lastText(), Lang("frmMacPower", "DelePowerOk") + "[2]");
    QCOMPARE(app.ui().shown.back().title, Lang("Public", "Success"));
    QCOMPARE(Column("select cDoorId from MJ_MacPower where cCardNo='00A1B2C3'"), QStringList({"M0002-1"}));
    QCOMPARE(SimRights(m_ctl), DbRights("M0001"));
    // "1E" went first: to M0001 once per confirmed right, to the silent one four sends (each
    // with the library's own attempts).
    int toFirst = 0, toSilent = 0;
    for (const FrameLogEntry &e : m_sim->log()) {
        QCOMPARE(e.baseCode, QStringLiteral("1E"));
        (e.controller == m_ctl->serial() ? toFirst : toSilent) += 1;
    }
    QCOMPARE(toFirst, 2);
    QVERIFY(toSilent >= 4);
    QCOMPARE(CountRows("select count(*) from Log where LogText like ?", {"%" + Lang("frmMacPower", "DelePower") + "[D00A1B2C3-O'Door]%"}), 1);
    QCOMPARE(CountRows("select count(*) from Log where LogText like ?", {"%Gone%"}), 0);
    // The list was read again: the kept right is the only one left.
    QCOMPARE(Listed(w), QStringList({"E1@M0002 door 1"}));
    QVERIFY(!w.IsRunning());
    QVERIFY(w.Command("cmdDelete")->isEnabled());
    QVERIFY(!w.Command("cmdStopDel")->isEnabled());

    // No at the first failure: "[0]", the list read again, every ticked right kept.
    w.findChild<QLineEdit *>("txtEmpId")->clear();
    Find(w);
    for (int r = 1; r < w.Grid()->Rows(); ++r)
        w.Grid()->SetTicked(r, w.Grid()->TextMatrix(r, 4) == QLatin1String("M0002 door 1")
                                   || w.Grid()->TextMatrix(r, 2) == QLatin1String("E3"));
    app.ui().clear();
    app.ui().answers = {Ui::Answer::No};
    m_sim->clearLog();
    QVERIFY(w.RunCommand("cmdDelete"));
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QCOMPARE(app.ui().lastText(), Lang("frmMacPower", "DelePowerOk") + "[0]");
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 4);
    QCOMPARE(Listed(w).size(), 4);
    // Only the failing right was tried; the run ended before E3's.
    QVERIFY(!m_sim->log().isEmpty());
    for (const FrameLogEntry &e : m_sim->log())
        QVERIFY(e.controller != m_ctl->serial());

    // Stop during a deletion: the right in hand is finished, then the closing message.
    silent->faults = {SimFault{SimFault::Delay, 0, -1, 0, 150}};
    m_ctl->faults = {SimFault{SimFault::Delay, 0, -1, 0, 150}};
    w.RunCommand("cmdAll");
    QTimer::singleShot(100, &w, [&] {
        QVERIFY(w.IsRunning());
        QVERIFY(w.Command("cmdStopDel")->isEnabled());
        QVERIFY(!w.Command("cmdDelete")->isEnabled());
        QVERIFY(!w.close());
        QVERIFY(w.RunCommand("cmdStopDel"));
    });
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdDelete"));
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(app.ui().lastText().startsWith(Lang("frmMacPower", "DelePowerOk") + "["));
    QVERIFY(CountRows("select count(*) from MJ_MacPower") >= 1);
    QCOMPARE(Listed(w).size(), CountRows("select count(*) from MJ_MacPower"));
    QCOMPARE(SimRights(m_ctl), DbRights("M0001"));
    QVERIFY(!w.IsRunning());
    QVERIFY(w.close());
}

void TestMacPower::deleteByTheRowsOwnCard()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "13=111111");
    Setup(6);
    // Two doors under one name, each with another person's right: the ticked row deletes its
    // own right, never the one a lookup by name and number would find.
    ExecuteSql("update MJ_DoorInfo set vDoorName='Same' where cDoorId in('M0001-2','M0001-3')");
    frmMacPower w;
    QuickLink(w.Exchange());
    w.findChild<QComboBox *>("cmbDepart")->setCurrentIndex(w.findChild<QComboBox *>("cmbDepart")->findText("Sales"));
    w.findChild<QLineEdit *>("txtCardNo")->setText("E1");
    Find(w);
    QCOMPARE(Listed(w), QStringList({"E1@O'Door", "E1@Same"}));
    w.Grid()->SetTicked(2, true);
    m_sim->clearLog();
    QVERIFY(w.RunCommand("cmdDelete"));
    QCOMPARE(DataOf(*m_sim, "1E"), QStringList({"A1B2C302" + QString(48, '0')}));
    QCOMPARE(Column("select cCardNo from MJ_MacPower where cDoorId='M0001-3' order by cCardNo"), QStringList({"0012ABCD"}));
    QCOMPARE(Column("select cDoorId from MJ_MacPower where cCardNo='00A1B2C3' order by cDoorId"), QStringList({"M0001-1"}));
    QCOMPARE(Column("select cCardNo from MJ_MacPower where cDoorId='M0001-2' order by cCardNo"), QStringList({"00C9B26E"}));
    // The door filter by a shared name keeps the chosen entry's door.
    QComboBox *doors = w.findChild<QComboBox *>("cmbDoor");
    doors->setCurrentIndex(doors->findData("M0001-3"));
    w.findChild<QLineEdit *>("txtCardNo")->clear();
    w.findChild<QComboBox *>("cmbDepart")->setCurrentIndex(0);
    Find(w);
    QCOMPARE(Listed(w), QStringList({"E'2@Same"}));
    m_sim->clearLog();
    QVERIFY(w.RunCommand("cmdUpPower"));
    QCOMPARE(DataOf(*m_sim, "1D").size(), 1);
    QCOMPARE(DataOf(*m_sim, "1D").front().mid(2, 10), QStringLiteral("0012ABCD03"));
}

void TestMacPower::restrictedOperator()
{
    TestApp app;
    QVERIFY(app.ok());
    Setup(7);
    const struct {
        const char *rights, *key, *refusal;
    } cases[] = {
        {"13=100000", "cmdUpPower", "Tip2"},
        {"13=100000", "cmdPower", "Tip2"},
        {"13=111011", "cmdDelete", "Tip4"},
        {"13=111101", "cmdPrint", "Tip5"},
        {"13=111110", "cmdTo", "Tip6"},
        {"13=011111", "cmdFind", "Tip1"},
    };
    for (const auto &c : cases) {
        app.loginAs("op", "13=111111");
        frmMacPower w;
        QuickLink(w.Exchange());
        Find(w);
        w.RunCommand("cmdAll");
        app.loginAs("op", c.rights);
        app.ui().clear();
        m_sim->clearLog();
        QVERIFY2(!w.RunCommand(c.key), c.key);
        QCOMPARE(app.ui().shown.size(), size_t(1));
        QVERIFY2(app.ui().lastText().endsWith(Lang("mdlWindow", c.refusal)), c.key);
        QVERIFY(app.ui().modalNames.empty());
        QVERIFY(m_sim->log().isEmpty());
        QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 5);
        // The pop-up item is the same command and is refused the same way.
        app.ui().clear();
        w.Command(c.key)->trigger();
        QVERIFY(app.ui().lastText().endsWith(Lang("mdlWindow", c.refusal)));
        QVERIFY(m_sim->log().isEmpty());
    }
}

void TestMacPower::nothingBeforeTheFirstQuery()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", "13=111111");
    Setup(8);
    RegisterRightWindows();
    // The opener hands over another list's text; this list stays empty and its actions idle.
    gListSql = QStringLiteral("select '',cCardNo,cDoorId from MJ_MacPower");
    std::unique_ptr<QWidget> opened(CreateRegisteredWindow("frmMacPower"));
    auto *w = qobject_cast<frmMacPower *>(opened.get());
    QVERIFY(w);
    w->setProperty("IsQueried", false);
    w->LoadData();
    QCOMPARE(w->Grid()->Rows(), 1);
    for (const char *key : {"cmdUpPower", "cmdDelete", "cmdTo", "cmdPrint"})
        QVERIFY(w->RunCommand(key));
    QVERIFY(app.ui().shown.empty());
    QVERIFY(app.ui().modalNames.empty());
    QVERIFY(m_sim->log().isEmpty());
    // The assignment window's return reloads the list; printing still waits for a query.
    QVERIFY(w->RunCommand("cmdPower"));
    QCOMPARE(app.ui().modalNames.back(), QStringLiteral("frmMacPowerInfo"));
    QVERIFY(w->RunCommand("cmdPrint"));
    QCOMPARE(app.ui().modalNames.size(), size_t(1));
    QVERIFY(app.ui().shown.empty());
}

void TestMacPower::printAndExport()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "13=111111");
    Setup(9);
    RegisterShellWindows();
    frmMacPower w;
    w.findChild<QComboBox *>("cmbDepart")->setCurrentIndex(w.findChild<QComboBox *>("cmbDepart")->findText("Sales"));
    Find(w);
    // The list's query feeds the template in every language.
    for (const QString language : {"English", "ChineseSimple", "ChineseTraditional"}) {
        ACRptEngine engine;
        engine.Init();
        Recordset rs = ExecuteSql(gListSql, {QStringLiteral("Sales")});
        QCOMPARE(rs.RecordCount(), 3);
        QCOMPARE(rs.Text("DT"), QStringLiteral("2010-01-01   ,   2010-12-31"));
        engine.AddDataSet("MJPowerInfo", rs);
        QVERIFY2(engine.SetReportFile(app.file("Reports/" + language + "/MJPowerInfo.apt")), qPrintable(engine.LastError()));
        const QString pdf = app.file("MJPowerInfo" + language + ".pdf");
        QVERIFY2(engine.RenderToPdf(pdf), qPrintable(engine.LastError()));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }
    // Export writes the grid as shown: the hidden card and door columns stay out.
    const QString path = app.file("rights.xlsx");
    app.ui().files.push_back(path);
    app.ui().modalHandlers.push_back([](QDialog *d) {
        auto *exporter = qobject_cast<frmExportExcel *>(d);
        if (exporter)
            exporter->cmdStartExport_Click();
        return int(QDialog::Accepted);
    });
    QVERIFY(w.RunCommand("cmdTo"));
    QCOMPARE(app.ui().modalNames.back(), QStringLiteral("frmExportExcel"));
    XlsxReadBack book(path);
    QVERIFY(book.ok);
    QCOMPARE(book.rowCount, 4);
    const QStringList headers = Lang("frmMacPower", "FormatString").split('|');
    for (int c = 1; c <= 8; ++c)
        QCOMPARE(book.text(QString(QChar('A' + c - 1)) + "1"), headers.at(c));
    QCOMPARE(book.text("B2"), w.Grid()->TextMatrix(1, 2));
    QCOMPARE(book.text("D2"), w.Grid()->TextMatrix(1, 4));
    QCOMPARE(book.text("H2"), QStringLiteral("2010-01-01   ,   2010-12-31"));
    QVERIFY(!book.cells.contains("I1") && !book.cells.contains("I2") && !book.cells.contains("J2"));
}

QTEST_MAIN(TestMacPower)
#include "tst_macpower.moc"
