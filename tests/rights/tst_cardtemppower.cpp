// The temporary-card rights list driven by control name against simulated controllers: the list
// and its filters, the upload run ("41" clear per controller, rights by index, the card's validity
// to the minute, up to four sends, "UpErr" questions, a controller past the index byte cleared and
// given its first 256 rights, the rest reported),
// Stop and the first close during a run, deletion with its clears and re-upload, the rights of a
// restricted operator, the assignment window opened from the list, print and export.
#include "TempCardFixture.h"

#include "reports/ACRptEngine.h"
#include "rights/frmCardTempPower.h"
#include "rights/TempPowerCommands.h"
#include "rights/frmCardTempPowerSet.h"
#include "shell/StatusPanels.h"
#include "rights/RightWindows.h"
#include "shell/ShellWindows.h"
#include "shell/WindowRegistry.h"
#include "tests/platform/XlsxReadBack.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <utility>

class TestCardTempPower : public QObject {
    Q_OBJECT
private slots:
    void init() { m_sim = std::make_unique<Simulator>(); }
    void cleanup();
    void listAndFilters_data() { TestApp::AddEngineRows(); }
    void listAndFilters();
    void uploadRun_data() { TestApp::AddEngineRows(); }
    void uploadRun();
    void failedClearsAndRights();
    void serialAndNetControllers();
    void indexByteLimit_data() { TestApp::AddEngineRows(); }
    void indexByteLimit();
    void stopAndCloseDuringRun();
    void deleteRights_data() { TestApp::AddEngineRows(); }
    void deleteRights();
    void restrictedOperator();
    void assignmentFromTheList();
    void printAndExport();

private:
    std::unique_ptr<frmCardTempPower> Open();
    // Two controllers: M0001 with rights at both doors, one of them of a card whose record is
    // gone and one of a card without validity; M0002 with the one right of the worked example.
    void TwoControllers(int program);
    static QString Zeros(int bytes) { return QString(bytes * 2, QLatin1Char('0')); }

    std::unique_ptr<Simulator> m_sim;
    SimController *m_ctl1 = nullptr, *m_ctl2 = nullptr;
};

void TestCardTempPower::cleanup()
{
    m_sim.reset();
    gUserDoors.clear();
    gDoorFilter = {};
    gCardShowType = 1;
}

std::unique_ptr<frmCardTempPower> TestCardTempPower::Open()
{
    // As the main window does, through the registry.
    RegisterRightWindows();
    RegisterShellWindows();
    std::unique_ptr<QWidget> w(CreateRegisteredWindow(QStringLiteral("frmCardTempPower")));
    auto *window = qobject_cast<frmCardTempPower *>(w.get());
    if (!window)
        return {};
    w.release();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QuickLink(window->Exchange());
    return std::unique_ptr<frmCardTempPower>(window);
}

void TestCardTempPower::TwoControllers(int program)
{
    m_ctl1 = AddUdpController(*m_sim, "M0001", 1, RightsTestPort(6, 2 * program), 2);
    m_ctl2 = AddUdpController(*m_sim, "M0002", 2, RightsTestPort(6, 2 * program + 1), 2);
    QVERIFY(m_ctl1 && m_ctl2);
    AddTempCard(1, "V1", "0012ABCD", "2024-01-02 08:30:00", "2024-12-31 23:59:00");
    AddTempCard(3, "V3", "00A1B2C3");
    AddTempCard(5, "V5", "00000555", QVariant(), QVariant());
    AddTempRight(1, "0012ABCD", "M0001-1");
    AddTempRight(7, "00000777", "M0001-1");  // card 7's record is gone
    AddTempRight(5, "00000555", "M0001-2");
    AddTempRight(1, "0012ABCD", "M0001-2");
    AddTempRight(3, "00A1B2C3", "M0002-2");
}

void TestCardTempPower::listAndFilters()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "75=111111");
    TwoControllers(0);
    ExecuteSql("update MJ_DoorInfo set vDoorName='Hall' where cDoorId in('M0001-2','M0002-2')");
    auto w = Open();
    QVERIFY(w);
    CoolGrid *grid = w->Grid();
    QCOMPARE(grid->Rows(), 1);  // opening queries nothing
    QCOMPARE(grid->HeaderTexts().size(), 11);
    QCOMPARE(grid->TextMatrix(0, 10), Lang("frmCardTempPower", "FormatString1").section('|', 10, 10));
    QVERIFY(w->RunCommand("cmdFind"));
    // The right of the card whose record is gone is not listed.
    QCOMPARE(grid->Rows(), 5);
    QCOMPARE(StatusPanelText(2), Lang("frmCardTempPower", "Tip2") + ":[4]");
    int example = 0;
    for (int r = 1; r < grid->Rows(); ++r)
        if (grid->TextMatrix(r, 6) == "3")
            example = r;
    QVERIFY(example > 0);
    QCOMPARE(grid->TextMatrix(example, 3), QStringLiteral("V3"));
    QCOMPARE(grid->TextMatrix(example, 5), QStringLiteral("D00A1B2C3"));
    QCOMPARE(grid->TextMatrix(example, 7), QStringLiteral("M0002-2"));
    QCOMPARE(grid->TextMatrix(example, 9), QStringLiteral("2024-05-09 13:07:00"));
    QCOMPARE(grid->TextMatrix(example, 10), QStringLiteral("2024-05-10 18:00:00"));
    // Two doors of one name: each entry filters by its own door.
    QComboBox *doors = w->findChild<QComboBox *>("cmbDoor");
    QLineEdit *visitor = w->findChild<QLineEdit *>("txtEmpId");
    const struct {
        const char *door;
        const char *visitor;
        int rows;
    } cases[] = {{"M0001-2", "", 2}, {"M0002-2", "", 1}, {"M0001-2", "V1", 1}, {"", "V1", 2}, {"", "O'Neil", 0}, {"", "V", 0}};
    for (const auto &c : cases) {
        doors->setCurrentIndex(qMax(0, doors->findData(QString::fromLatin1(c.door))));
        visitor->setText(QString::fromLatin1(c.visitor));
        w->cmdFind_Click();
        QVERIFY2(grid->Rows() - 1 == c.rows, qPrintable(QStringLiteral("%1 %2").arg(c.door, c.visitor)));
    }
    QVERIFY(app.ui().shown.empty());
    // The display setting 2 lists the decimal card; an operator's door list keeps to his doors.
    gCardShowType = 2;
    gUserDoors = "M0002-2";
    gDoorFilter = BuildDoorFilter(gUserDoors);
    doors->setCurrentIndex(0);
    visitor->clear();
    w->cmdFind_Click();
    QCOMPARE(grid->Rows(), 2);
    QCOMPARE(grid->TextMatrix(1, 5), QString::number(0x00A1B2C3));
    auto restricted = Open();
    QCOMPARE(restricted->findChild<QComboBox *>("cmbDoor")->count(), 2);
}

void TestCardTempPower::uploadRun()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "75=111111");
    TwoControllers(1);
    // Rights left on the controller from before are cleared.
    m_ctl1->tempRights.insert(9, SimTempRight{0x99, 4, QByteArray(5, 1), QByteArray(5, 2)});
    auto w = Open();
    QVERIFY(w->RunCommand("cmdUpPower"));
    // Per controller the all-zero clear first, then the rights by door and card Id under a running
    // index; the card without a record uses up index 1; no validity gives ten zeros.
    const QString pad = Zeros(12);
    QCOMPARE(DataOf(*m_sim, "41"),
             (QStringList{Zeros(28),
                          "00" "0012ABCD" "01" "2401020830" "2412312359" + pad,
                          "02" "0012ABCD" "02" "2401020830" "2412312359" + pad,
                          "03" "00000555" "02" + Zeros(5) + Zeros(5) + pad,
                          Zeros(28),
                          "00" "00A1B2C3" "02" "2405091307" "2405101800" + pad}));
    // The worked example's frame, code and all.
    const FrameLogEntry &last = m_sim->log().last();
    QCOMPARE(last.codeHex + last.dataHex.left(32), QStringLiteral("410000A1B2C3022405091307") + "2405101800");
    QCOMPARE(SimTempRights(m_ctl1), DbTempRights("M0001"));
    QCOMPARE(SimTempRights(m_ctl2), DbTempRights("M0002"));
    QCOMPARE(SimTempRights(m_ctl2), QStringList{"0:00A1B2C3-2-2405091307-2405101800"});
    // Counted: the rights with a card record (4); visited: 5, so the last index shown is 4.
    QCOMPARE(w->findChild<QLabel *>("lblCount")->text(), QStringLiteral("4"));
    QCOMPARE(w->findChild<QLabel *>("lblIndex")->text(), QStringLiteral("4"));
    // Idle again, with nothing asked and the database as it was.
    QVERIFY(!w->IsRunning());
    QVERIFY(!w->findChild<QFrame *>("Frame1")->isHidden());
    QVERIFY(w->findChild<QFrame *>("Frame2")->isHidden());
    QVERIFY(w->Command("cmdUpPower")->isEnabled());
    QVERIFY(!w->Command("cmdStopPower")->isEnabled());
    QCOMPARE(w->findChild<QProgressBar *>("ProcBar")->value(), 0);
    QVERIFY(app.ui().shown.empty());
    QCOMPARE(CountRows("select count(*) from CardTempPower"), 5);
    // With no rights at all the run sends nothing and ends at once.
    ExecuteSql("delete from CardTempPower");
    m_sim->clearLog();
    QVERIFY(w->RunCommand("cmdUpPower"));
    QVERIFY(m_sim->log().isEmpty());
    QCOMPARE(w->findChild<QLabel *>("lblCount")->text(), QStringLiteral("0"));
}

void TestCardTempPower::failedClearsAndRights()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", "75=111111");
    TwoControllers(2);
    auto w = Open();
    // A controller with two door rows whose clear goes unanswered: four sends for each row, then
    // the question; No ends the run before anything else is sent.
    m_ctl1->faults = {SimFault{SimFault::NoReply}};
    ControllerExchange bare;
    QuickLink(bare);
    bare.ExchangeWithController(ControllerAddressOfMac("M0001"), ClearTempPowerData(), SendKeyMode::With, false);
    const int framesPerExchange = int(m_sim->log().size());
    QVERIFY(framesPerExchange >= 1);
    m_sim->clearLog();
    app.ui().answers = {Ui::Answer::No};
    w->cmdUpPower_Click();
    QCOMPARE(DataOf(*m_sim, "41"), QStringList(8 * framesPerExchange, Zeros(28)));
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), Lang("frmCardTempPower", "UpErr"));
    QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
    QVERIFY(app.ui().shown.back().buttons == Ui::Buttons::YesNo);
    QVERIFY(!w->IsRunning());
    QVERIFY(w->Command("cmdUpPower")->isEnabled());
    // The clear passes, every right fails: the question names the card and the door; Yes goes on
    // to the next right, No ends the run there.
    m_sim->clearLog();
    app.ui().clear();
    m_ctl1->faults = {SimFault{SimFault::NoReply, 0x41, -1, 1}};
    app.ui().answers = {Ui::Answer::Yes, Ui::Answer::No};
    w->cmdUpPower_Click();
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QCOMPARE(app.ui().shown[0].text, "[1 ]-[M0001-1]\r\n" + Lang("frmCardTempPower", "UpErr"));
    QCOMPARE(app.ui().shown[1].text, "[1 ]-[M0001-2]\r\n" + Lang("frmCardTempPower", "UpErr"));
    QCOMPARE(DataOf(*m_sim, "41").size(), 1 + 2 * 4 * framesPerExchange);
    QVERIFY(DataOf(*m_sim, "41").filter(QRegularExpression("^0.00A1B2C3")).isEmpty());  // M0002 never reached
    QVERIFY(!w->IsRunning());
    // A controller without a register row, or with a connection of no known kind: nothing sent.
    m_ctl1->faults.clear();
    ExecuteSql("update MJ_MacInfo set vConnType='Modem' where cMacId='M0001'");
    m_sim->clearLog();
    app.ui().clear();
    app.ui().answers = {Ui::Answer::Yes, Ui::Answer::Yes, Ui::Answer::Yes, Ui::Answer::Yes};
    w->cmdUpPower_Click();
    QVERIFY(m_sim->log().size() == 2);  // M0002's clear and right only
    QCOMPARE(app.ui().shown.size(), size_t(4));  // M0001's clear and its three rights with a record
    QVERIFY(!w->cmdClearPowerByDoorId("M0009"));
}

void TestCardTempPower::serialAndNetControllers()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", "75=111111");
    // One controller on a serial line, one reached by a "NET" host name (a name that goes through
    // the host lookup; "localhost" would also be the library's own address).
    const int line = m_sim->addSerialLine();
    QVERIFY(line >= 0);
    SimController *serial = m_sim->addSerialController(line, 4, 31);
    QVERIFY(serial);
    SerialPortMap::setDevicePath(31, m_sim->linePath(line));
    ExecuteSql("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values('M0001',?,'RS232/485','','COM31')", {serial->serial()});
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0001','M0001-3','Gate')");
    SimController *net = AddUdpController(*m_sim, "M0002", 2, RightsTestPort(6, 12), 2, "NET");
    QVERIFY(net);
    ExecuteSql("update MJ_MacInfo set vIP=' 127.0.0.3 ' where cMacId='M0002'");
    AddTempCard(3, "V3", "00A1B2C3");
    AddTempRight(3, "00A1B2C3", "M0001-3");
    AddTempRight(3, "00A1B2C3", "M0002-2");
    auto w = Open();
    w->cmdUpPower_Click();
    QVERIFY(app.ui().shown.empty());
    QCOMPARE(m_sim->log().first().transport, QStringLiteral("serial"));
    QCOMPARE(SimTempRights(serial), QStringList{"0:00A1B2C3-3-2405091307-2405101800"});
    QCOMPARE(SimTempRights(net), QStringList{"0:00A1B2C3-2-2405091307-2405101800"});
    SerialPortMap::setDevicePath(31, QString());
}

void TestCardTempPower::indexByteLimit()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "75=111111");
    SimController *big = AddUdpController(*m_sim, "M0001", 1, RightsTestPort(6, 10), 1);
    SimController *small = AddUdpController(*m_sim, "M0002", 2, RightsTestPort(6, 11), 1);
    QVERIFY(big && small);
    QList<SqlStatement> rows;
    for (int id = 0; id < 258; ++id) {
        const QString card = QStringLiteral("%1").arg(0x1000 + id, 8, 16, QLatin1Char('0')).toUpper();
        rows << SqlStatement{"insert into CardTempManage(Id,vEmpId,vCardNo,vCardNoD,vCardNoH,dBeginDate,dEndDate) values(?,?,?,?,?,?,?)",
                             {id, QString::number(id), card, card, card, "2024-05-09 13:07:00", "2024-05-10 18:00:00"}};
        rows << SqlStatement{"insert into CardTempPower(Id,vCardNo,vDoorId) values(?,?,'M0001-1')", {id, card}};
    }
    QVERIFY(ExecuteBatch(rows));
    AddTempCard(300, "V300", "00A1B2C3");
    AddTempRight(300, "00A1B2C3", "M0002-1");
    // An earlier temporary right at an index the run will not reach by card 0x44.
    big->tempRights.insert(4, SimTempRight{0x44, 1, QByteArray(5, 1), QByteArray(5, 2)});
    auto w = Open();
    // 258 rights do not fit the index byte: the controller is still cleared, gets its first 256
    // under 0 to FF, and the 2 left over are reported; Yes goes on with the next controller.
    app.ui().answers = {Ui::Answer::Yes};
    w->cmdUpPower_Click();
    QStringList texts;
    for (const Ui::Message &m : app.ui().shown)
        texts << m.text;
    QVERIFY2(app.ui().shown.size() == 1, qPrintable(texts.join(QStringLiteral(" | "))));
    QCOMPARE(app.ui().lastText(), "[M0001]\r\n" + Lang("frmCardTempPower", "OverIndexes") + "[2]\r\n"
                                      + Lang("frmCardTempPower", "UpErr"));
    QCOMPARE(big->tempRights.size(), 256);
    QCOMPARE(big->tempRights.value(0).card, quint32(0x1000));
    QCOMPARE(big->tempRights.value(4).card, quint32(0x1004));
    QCOMPARE(big->tempRights.value(255).card, quint32(0x10FF));
    // Nothing wraps onto index 0: the two rights past FF are never sent.
    const QStringList frames = DataOf(*m_sim, "41");
    QVERIFY(frames.filter(QRegularExpression("^00000011(00|01)")).isEmpty());
    QCOMPARE(frames.filter(QRegularExpression("^00")).size(), 4);  // two clears, two first rights
    QCOMPARE(SimTempRights(small), DbTempRights("M0002"));
    // 256 fit: the last one goes under index FF, no question.
    ExecuteSql("delete from CardTempPower where Id>=256");
    app.ui().clear();
    m_sim->clearLog();
    w->cmdUpPower_Click();
    QVERIFY(app.ui().shown.empty());
    QCOMPARE(big->tempRights.size(), 256);
    QVERIFY(DataOf(*m_sim, "41").filter(QRegularExpression("^FF000010FF01")).size() == 1);
    QCOMPARE(SimTempRights(big), DbTempRights("M0001"));
}

void TestCardTempPower::stopAndCloseDuringRun()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", "75=111111");
    TwoControllers(3);
    SimFault slow{SimFault::Delay};
    slow.delayMs = 60;
    m_ctl1->faults = {slow};
    m_ctl2->faults = {slow};
    auto w = Open();
    // `act` runs once the first "41" has reached M0001, while its answer is still on its way.
    std::function<void()> act;
    QObject::connect(m_sim.get(), &Simulator::frameLogged, w.get(), [&](const FrameLogEntry &e) {
        if (act && e.controller == m_ctl1->serial() && e.baseCode == QLatin1String("41"))
            QTimer::singleShot(0, w.get(), std::exchange(act, nullptr));
    });
    // Stop while M0001 is half written: it still gets all its rights, M0002 is not touched.
    act = [&] {
        QVERIFY(w->IsRunning());
        QVERIFY(w->findChild<QFrame *>("Frame1")->isHidden());
        w->RunCommand("cmdStopPower");
    };
    w->cmdUpPower_Click();
    QVERIFY(!act);
    QCOMPARE(SimTempRights(m_ctl1), DbTempRights("M0001"));
    QVERIFY(m_ctl2->tempRights.isEmpty());
    QVERIFY(DataOf(*m_sim, "41").size() == 4);
    QVERIFY(!w->IsRunning());
    QVERIFY(!w->findChild<QFrame *>("Frame1")->isHidden());
    // The first close during a run only stops it, after the controller in hand; a close while the
    // run ends is refused too; once idle the window closes.
    m_sim->clearLog();
    m_ctl1->tempRights.clear();
    bool firstClose = true, secondClose = true;
    act = [&] {
        firstClose = w->close();
        secondClose = w->close();
    };
    w->cmdUpPower_Click();
    QVERIFY(!act);
    QVERIFY(!firstClose);
    QVERIFY(!secondClose);
    QCOMPARE(SimTempRights(m_ctl1), DbTempRights("M0001"));
    QVERIFY(m_ctl2->tempRights.isEmpty());
    QVERIFY(w->close());
}

void TestCardTempPower::deleteRights()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "75=111111");
    TwoControllers(4);
    auto w = Open();
    CoolGrid *grid = w->Grid();
    // An empty list asks nothing.
    w->cmdDelePower_Click();
    QVERIFY(app.ui().shown.empty());
    w->cmdFind_Click();
    // No to the question, then nothing ticked.
    app.ui().answers = {Ui::Answer::No};
    w->cmdDelePower_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmCardTempPower", "DeleAsk"));
    w->cmdDelePower_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmCardTempPower", "SeleFirst"));
    QCOMPARE(app.ui().shown.size(), size_t(3));
    QVERIFY(m_sim->log().isEmpty());
    // Tick M0002's only right and card 5's at M0001-2.
    for (int r = 1; r < grid->Rows(); ++r)
        if (grid->TextMatrix(r, 6) == "3" || grid->TextMatrix(r, 6) == "5")
            grid->SetTicked(r, true);
    // A clear that fails, answered No: nothing deleted.
    m_ctl2->faults = {SimFault{SimFault::NoReply}};
    app.ui().clear();
    app.ui().answers = {Ui::Answer::Yes, Ui::Answer::No};
    w->cmdDelePower_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmCardTempPower", "UpErr"));
    QCOMPARE(CountRows("select count(*) from CardTempPower"), 5);
    QVERIFY(!w->IsRunning());
    // Now through: every controller cleared, the rows deleted by cId, the rest uploaded again.
    m_ctl2->faults.clear();
    m_ctl2->tempRights.insert(0, SimTempRight{0xA1B2C3, 2, QByteArray(5, 1), QByteArray(5, 2)});
    app.ui().clear();
    w->cmdDelePower_Click();
    QCOMPARE(app.ui().shown.size(), size_t(1));  // the one question
    QCOMPARE(Column("select Id from CardTempPower order by Id"), (QStringList{"1", "1", "7"}));
    QVERIFY(m_ctl2->tempRights.isEmpty());
    QCOMPARE(SimTempRights(m_ctl1), DbTempRights("M0001"));
    QCOMPARE(SimTempRights(m_ctl1).size(), 2);
    QCOMPARE(grid->Rows(), 3);  // queried again
    QVERIFY(!w->IsRunning());
}

void TestCardTempPower::restrictedOperator()
{
    TestApp app;
    QVERIFY(app.ok());
    TwoControllers(5);
    auto w = Open();
    const struct {
        const char *command;
        int position;
    } refused[] = {{"cmdFind", 1}, {"cmdPower", 2}, {"cmdUpPower", 2}, {"cmdDelePower", 4}, {"cmdPrint", 5}, {"cmdTo", 6}};
    for (const auto &r : refused) {
        QString rights = "111111";
        rights[r.position - 1] = '0';
        app.loginAs("op", "75=" + rights);
        app.ui().clear();
        w->RunCommand(r.command);
        QVERIFY2(app.ui().lastText().endsWith(Lang("mdlWindow", qPrintable(QStringLiteral("Tip%1").arg(r.position)))), r.command);
        QVERIFY2(app.ui().modalNames.empty(), r.command);
    }
    QVERIFY(m_sim->log().isEmpty());
    // Without the upload right each clear and each right is refused and reports failure.
    app.loginAs("op", "75=101111");
    QVERIFY(!w->cmdClearPowerByDoorId("M0001"));
    QVERIFY(!w->cmdUpPower("1", "M0001-1", 0));
    QVERIFY(m_sim->log().isEmpty());
    QCOMPARE(CountRows("select count(*) from CardTempPower"), 5);
}

void TestCardTempPower::assignmentFromTheList()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", "75=111111");
    TwoControllers(6);
    ExecuteSql("insert into LayerInfo(vLayerId,vLayerName) values('L1','Hall')");
    ExecuteSql("insert into LayerDoorInfo(vLayerId,vDoorId) values('L1','M0002-1')");
    auto w = Open();
    // The assignment opens modally; what it writes is listed when it closes; nothing is sent.
    app.ui().modalHandlers.push_back([](QDialog *d) {
        d->findChild<QPushButton *>("cmdFind")->click();
        d->findChild<QPushButton *>("cmdOneFrom")->click();
        d->findChild<QPushButton *>("cmdConfirm")->click();
        return int(QDialog::Accepted);
    });
    QVERIFY(w->RunCommand("cmdPower"));
    QCOMPARE(app.ui().modalNames, std::vector<QString>{"frmCardTempPowerSet"});
    QCOMPARE(CountRows("select count(*) from CardTempPower where vDoorId='M0002-1' and Id=1 and vCardNo='0012ABCD'"), 1);
    QCOMPARE(w->Grid()->Rows(), 6);
    QVERIFY(m_sim->log().isEmpty());
}

void TestCardTempPower::printAndExport()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", "75=111111");
    TwoControllers(7);
    auto w = Open();
    w->show();
    // Printing before a query does nothing.
    QVERIFY(w->RunCommand("cmdPrint"));
    QVERIFY(app.ui().modalNames.empty());
    w->findChild<QLineEdit *>("txtEmpId")->setText("V3");
    w->cmdFind_Click();
    // Print: the preview saves the list as a PDF.
    const QString pdf = app.file("temprights.pdf");
    app.ui().files.push_back(pdf);
    app.ui().modalHandlers.push_back([](QDialog *d) {
        for (QAction *a : d->findChildren<QAction *>())
            if (a->objectName() == "actSavePdf")
                a->trigger();
        return int(QDialog::Accepted);
    });
    QVERIFY(w->RunCommand("cmdPrint"));
    QVERIFY(QFileInfo(pdf).size() > 0);
    // Export: the workbook holds the grid.
    const QString book = app.file("temprights.xlsx");
    app.ui().files.push_back(book);
    app.ui().modalHandlers.push_back([](QDialog *d) {
        d->findChild<QPushButton *>("cmdStartExport")->click();
        return int(QDialog::Accepted);
    });
    QVERIFY(w->RunCommand("cmdTo"));
    const XlsxReadBack sheet(book);
    QVERIFY(sheet.ok);
    QCOMPARE(sheet.text("C1"), w->Grid()->TextMatrix(0, 3));
    QCOMPARE(sheet.text("C2"), QStringLiteral("V3"));
    QCOMPARE(sheet.text("G2"), QStringLiteral("M0002-2"));
    // The template of every language renders the list.
    for (const QString &language : {"English", "ChineseSimple", "ChineseTraditional"}) {
        ACRptEngine engine;
        engine.Init();
        engine.AddDataSet("frmCardTempPower", w->Data());
        QVERIFY2(engine.SetReportFile(app.file("Reports/" + language + "/frmCardTempPower.apt")), qPrintable(engine.LastError()));
        const QString out = app.file(language + ".pdf");
        QVERIFY2(engine.RenderToPdf(out), qPrintable(engine.LastError()));
        QVERIFY(QFileInfo(out).size() > 0);
    }
}

QTEST_MAIN(TestCardTempPower)
#include "tst_cardtemppower.moc"
