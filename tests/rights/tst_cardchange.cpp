// A person's card changes in the employee list, and an employee with rights is deleted: the
// controllers' rights follow ("1E" for the old card, "1D" for the new one) byte for byte, the
// card-bearing tables move in one transaction, and what no controller confirmed is reported; a
// card whose removed holder's rights remain is given to nobody until the rights list deletes them.
#include "RightsFixture.h"

#include "personnel/frmEmployee.h"
#include "rights/frmMacPower.h"
#include "rights/CardChange.h"
#include "rights/RightCommands.h"
#include "shell/CoolGrid.h"

class TestCardChange : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void twoControllers_data() { TestApp::AddEngineRows(); }
    void twoControllers();
    void firstCardTouchesNothingElse();
    void databaseFailureKeepsTheOldCard_data() { TestApp::AddEngineRows(); }
    void databaseFailureKeepsTheOldCard();
    void unconfirmedControllersAreReported();
    void deletedEmployeeLosesRights_data() { TestApp::AddEngineRows(); }
    void deletedEmployeeLosesRights();

private:
    void Setup(TestApp &app, int program);
    std::unique_ptr<frmEmployee> OpenListAt(const QString &empId);

    std::unique_ptr<Simulator> m_sim;
    SimController *m_a = nullptr, *m_b = nullptr;
};

void TestCardChange::init() { m_sim = std::make_unique<Simulator>(); }

void TestCardChange::cleanup()
{
    m_sim.reset();
    gCardProtocol = QStringLiteral("0");
}

// Employee "00012" with card 00C9B26E and door password 123456: rights on doors 1 and 3 of
// controller A and door 2 of controller B; the card is also on a door's in/out list.
void TestCardChange::Setup(TestApp &app, int program)
{
    app.loginAs("op", "3=111111");
    m_a = AddUdpController(*m_sim, "M0001", 1, RightsTestPort(2, program * 2));
    m_b = AddUdpController(*m_sim, "M0002", 2, RightsTestPort(2, program * 2 + 1));
    QVERIFY(m_a && m_b);
    AddDepart("Sales");
    AddEmployee("00012", "AB", "00C9B26E", "Sales", QStringLiteral("123456"), QStringLiteral("2009-05-07"));
    AddEmployee("00013", "CD", "00000777", "Sales");
    AddRight("00C9B26E", "M0001-1", 12);
    AddRight("00C9B26E", "M0001-3", 12);
    AddRight("00C9B26E", "M0002-2", 12);
    AddRight("00000777", "M0001-1", 1);
    ExecuteSql("insert into MJ_MacInOutConfirm(vDoorId,vCardNo) values('M0001-1','00C9B26E')");
    ControllerExchange link;
    RightSender sender(link);
    for (const QString &card : {"00C9B26E", "00000777"})
        UpPowerByCardNo(sender, card);
    QCOMPARE(SimRights(m_a), QStringList({"00000777-1", "00C9B26E-1", "00C9B26E-3"}));
    QCOMPARE(SimRights(m_b), QStringList({"00C9B26E-2"}));
    m_sim->clearLog();
}

std::unique_ptr<frmEmployee> TestCardChange::OpenListAt(const QString &empId)
{
    auto w = std::make_unique<frmEmployee>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->cmdFind_Click();
    for (int r = 1; r < w->Grid()->Rows(); ++r)
        if (w->Grid()->TextMatrix(r, 2) == empId)
            w->Grid()->SetRow(r);
    return w;
}

void TestCardChange::twoControllers()
{
    TESTAPP_FOR_ENGINE(app);
    Setup(app, 0);
    ExecuteSql("insert into TimeMealRecordsTmp(cCardNo,vEmp_id) values('00C9B26E','00012')");
    auto w = OpenListAt("00012");
    w->ReplaceEmployeeCard("13245678", "0013245678", "00C9B26F");
    // A: two "1E" then two "1D"; B: one of each; each for its own door.
    QStringList a, b;
    for (const FrameLogEntry &e : m_sim->log())
        (e.controller == m_a->serial() ? a : b) << e.baseCode + ":" + e.dataHex.left(e.baseCode == "1E" ? 8 : 56);
    const QString rest = QStringLiteral("090507101231") + "0C" + "123456" + "4142000000000000" + "30303132";
    QCOMPARE(a, QStringList({"1E:C9B26E01", "1E:C9B26E03", "1D:3000C9B26F01" + rest, "1D:3000C9B26F03" + rest}));
    QCOMPARE(b, QStringList({"1E:C9B26E02", "1D:3000C9B26F02" + rest}));
    QCOMPARE(SimRights(m_a), DbRights("M0001"));
    QCOMPARE(SimRights(m_b), DbRights("M0002"));
    QCOMPARE(Column("select vCardNo from MJ_MacInOutConfirm"), QStringList({"00C9B26F"}));
    QCOMPARE(Column("select cCardNo from TimeMealRecordsTmp"), QStringList({"00C9B26F"}));
    QCOMPARE(Column("select vCardNoH from Employee where vEmp_id='00012'"), QStringList({"00C9B26F"}));
    QCOMPARE(CountRows("select count(*) from MJ_MacPower where cCardNo='00000777'"), 1);
    QVERIFY(app.ui().shown.empty());
}

void TestCardChange::firstCardTouchesNothingElse()
{
    TestApp app;
    QVERIFY(app.ok());
    Setup(app, 1);
    // A card-less employee: the only rows with an empty card must stay as they are.
    AddEmployee("00020", "EF", QString());
    ExecuteSql("insert into MJ_MacInOutConfirm(vDoorId,vCardNo) values('M0001-2','')");
    auto w = OpenListAt("00020");
    w->ReplaceEmployeeCard("00012345", "0000012345", "00003039");
    QVERIFY(DataOf(*m_sim, "1E").isEmpty());
    QCOMPARE(Column("select vCardNo from MJ_MacInOutConfirm order by vDoorId"), QStringList({"00C9B26E", ""}));
    QCOMPARE(Column("select vCardNoH from Employee where vEmp_id='00020'"), QStringList({"00003039"}));
}

void TestCardChange::databaseFailureKeepsTheOldCard()
{
    TESTAPP_FOR_ENGINE(app);
    Setup(app, 2);
    // A card-bearing table of a later part refuses the new card half-way through the change.
    ExecuteSql("create table TmpR (cCardNo varchar(10) check (cCardNo <> '00C9B26F'))");
    ExecuteSql("insert into TmpR values('00C9B26E')");
    QVERIFY(gLastSqlOk);
    ControllerExchange link;
    QuickLink(link);
    RightSender sender(link);
    const CardChangeResult r = ChangeEmployeeCard(sender, "00012", CardForms{"13245678", "0013245678", "00C9B26F"}, nullptr);
    QVERIFY(r.found);
    QVERIFY(!r.stored);
    for (const QString &sql : {"select vCardNoH from Employee where vEmp_id='00012'", "select distinct cCardNo from MJ_MacPower where cCardNo<>'00000777'",
                               "select vCardNo from MJ_MacInOutConfirm", "select cCardNo from TmpR"})
        QCOMPARE(Column(sql), QStringList({"00C9B26E"}));
    // The old card's rights went out and came back: the controllers equal the database again.
    QCOMPARE(DataOf(*m_sim, "1E").size(), 3);
    QCOMPARE(DataOf(*m_sim, "1D").size(), 3);
    QCOMPARE(SimRights(m_a), DbRights("M0001"));
    QCOMPARE(SimRights(m_b), DbRights("M0002"));
    QVERIFY(app.ui().lastText().contains(LangText("mdlRights", "CardChangeErr")));
}

void TestCardChange::unconfirmedControllersAreReported()
{
    TestApp app;
    QVERIFY(app.ok());
    Setup(app, 3);
    m_b->faults.append(SimFault{SimFault::NoReply});
    ControllerExchange link;
    QuickLink(link);
    RightSender sender(link);
    const CardChangeResult r = ChangeEmployeeCard(sender, "00012", CardForms{"13245678", "0013245678", "00C9B26F"}, nullptr);
    QVERIFY(r.stored);
    QCOMPARE(r.notDeleted, QStringList({"M0002-2"}));
    QCOMPARE(r.notUploaded, QStringList({"M0002-2"}));
    // Four sends of each, three attempts in each.
    QCOMPARE(DataOf(*m_sim, "1E").size(), 2 + 12);
    // One message at the end names both cards and the door.
    QCOMPARE(app.ui().shown.size(), size_t(1));
    const QString text = app.ui().lastText();
    QVERIFY(text.contains(LangText("mdlRights", "CardPowerDelErr")));
    QVERIFY(text.contains("[00C9B26E] M0002-2"));
    QVERIFY(text.contains(LangText("mdlRights", "CardPowerUpErr")));
    QVERIFY(text.contains("[00C9B26F] M0002-2"));
}

void TestCardChange::deletedEmployeeLosesRights()
{
    TESTAPP_FOR_ENGINE(app);
    Setup(app, 4);
    m_b->faults.append(SimFault{SimFault::NoReply});
    auto w = OpenListAt("00012");
    for (int r = 1; r < w->Grid()->Rows(); ++r)
        w->Grid()->SetTicked(r, w->Grid()->TextMatrix(r, 2) == "00012");
    app.ui().answers = {Ui::Answer::Yes};
    w->RunCommand(QStringLiteral("cmdDelete"));
    QCOMPARE(CountRows("select count(*) from Employee where vEmp_id='00012'"), 0);
    // A confirmed both deletions, one "1E" per door; B did not, and its right stays listed for a
    // later try.
    QStringList deletesAtA;
    for (const FrameLogEntry &e : m_sim->log())
        if (e.controller == m_a->serial())
            deletesAtA << e.baseCode + ":" + e.dataHex.left(8);
    QCOMPARE(deletesAtA, QStringList({"1E:C9B26E01", "1E:C9B26E03"}));
    QCOMPARE(SimRights(m_a), QStringList({"00000777-1"}));
    QCOMPARE(SimRights(m_a), DbRights("M0001"));
    QCOMPARE(DbRights("M0002"), QStringList({"00C9B26E-2"}));
    QVERIFY(app.ui().lastText().contains("[00C9B26E] M0002-2"));

    // That card, given anew, would inherit the removed employee's door: refused, naming it, with
    // nothing sent and nothing changed.
    m_b->faults.clear();
    m_sim->clearLog();
    app.ui().clear();
    ControllerExchange link;
    RightSender sender(link);
    const CardForms card{"20145678", "0013218414", "00C9B26E"};
    CardChangeResult r = ChangeEmployeeCard(sender, "00013", card, nullptr);
    QVERIFY(r.refused);
    QVERIFY(!r.stored);
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(app.ui().lastText().startsWith(LangText("mdlRights", "UnheldCardPower")));
    QVERIFY(app.ui().lastText().contains("[00C9B26E] M0002 door 2"));
    QVERIFY(m_sim->log().isEmpty());
    QCOMPARE(Column("select vCardNoH from Employee where vEmp_id='00013'"), QStringList({"00000777"}));
    QCOMPARE(UnheldCardDoors("00000777"), QStringList());

    // The rights list shows that right with empty employee columns, and deletes it on the controller.
    app.loginAs("op", "3=111111/13=111111");
    frmMacPower list;
    QuickLink(list.Exchange());
    QVERIFY(list.RunCommand("cmdFind"));
    CoolGrid *grid = list.Grid();
    grid->FetchAll();
    int orphan = -1;
    for (int row = 1; row < grid->Rows(); ++row)
        if (grid->TextMatrix(row, 3) == "00C9B26E")
            orphan = row;
    QVERIFY(orphan > 0);
    QCOMPARE(grid->Rows(), 3);  // 00013's right and the removed employee's
    for (int col : {2, 6, 7, 8})
        QCOMPARE(grid->TextMatrix(orphan, col), QString());
    QCOMPARE(grid->TextMatrix(orphan, 4), QStringLiteral("M0002 door 2"));
    grid->SetTicked(orphan, true);
    QVERIFY(list.RunCommand("cmdDelete"));
    QCOMPARE(DataOf(*m_sim, "1E"), QStringList({"C9B26E02" + QString(48, '0')}));
    QVERIFY(SimRights(m_b).isEmpty());
    QCOMPARE(CountRows("select count(*) from MJ_MacPower where cCardNo='00C9B26E'"), 0);
    // Now the card may be given, and opens nothing.
    m_sim->clearLog();
    r = ChangeEmployeeCard(sender, "00013", card, nullptr);
    QVERIFY(!r.refused);
    QVERIFY(r.stored);
    QCOMPARE(Column("select vCardNoH from Employee where vEmp_id='00013'"), QStringList({"00C9B26E"}));
    QCOMPARE(SimRights(m_a), DbRights("M0001"));
    QVERIFY(SimRights(m_b).isEmpty());
}

QTEST_MAIN(TestCardChange)
#include "tst_cardchange.moc"
