// The one right's commands: "1D" and "1E" byte for byte against the simulator, the fields that
// cannot be formed, the four sends, and doors without a way to a controller.
#include "RightsFixture.h"

#include "core/Rights.h"
#include "rights/RightCommands.h"

// Drives RightSender against a simulated controller and checks both ends: the bytes the simulator
// logged and the RightSend value that came back. Each test puts a controller, employees and rights
// into the database, then calls UpPower() to send a right ("1D") or DelPower() to remove it
// ("1E"). fields() is the exception: it calls BuildUpPowerData() directly and sends nothing. The
// sender works from database rows and from globals such as gSendKey, gCardProtocol and
// gDepartFilter, so a test sets these before it sends and cleanup() puts them back.
class TestRightCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void workedExample_data() { TestApp::AddEngineRows(); }
    void workedExample();
    void deleteByProtocol_data();
    void deleteByProtocol();
    void fields_data();
    void fields();
    void fourSendsThenFailure();
    void noWayToAController();
    void rightsOutsideTheOperatorsDepartments();

private:
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<ControllerExchange> m_link;
};

// Qt Test runs this before each test function and again for each data row, so every case starts
// with a new simulator and a new link. m_app stays empty here: the tests that need it make their
// own, while workedExample() takes its application from TESTAPP_FOR_ENGINE.
void TestRightCommands::init()
{
    m_sim = std::make_unique<Simulator>();
    m_link = std::make_unique<ControllerExchange>();
    QuickLink(*m_link);
}

// Runs even when a QVERIFY or QCOMPARE has left the test early, so the globals are restored here
// and not at the end of the tests. A send key left at "10" would turn the next test's "1D" into
// "2D", and a leftover department filter would hide its rights.
void TestRightCommands::cleanup()
{
    m_link.reset();
    m_sim.reset();
    m_app.reset();
    gSendKey.clear();
    gCardProtocol = QStringLiteral("0");
    gUserDeparts.clear();
    gDepartFilter = {};
}

void TestRightCommands::workedExample()
{
    TESTAPP_FOR_ENGINE(app);
    SimController *ctl = AddUdpController(*m_sim, "M0001", 1, RightsTestPort(0, 0));
    QVERIFY(ctl);
    AddDepart("Sales");
    AddEmployee("E0012", "AB", "00A1B2C3");
    AddRight("00A1B2C3", "M0001-2", 3);
    RightSender sender(*m_link);
    const RightSend first = sender.UpPower("M0001-2", "00A1B2C3");
    QCOMPARE(first, RightSend::Sent);
    // The 29 bytes in order: code 1D, 45 for the "E" of E0012, card 00A1B2C3, door 02, begin
    // 100101, end 101231, time zone 03, password FFFFFF for none, the name "AB" as 4142 filled
    // with zeros to eight bytes, and 30303132 for the remaining "0012".
    const QString data = QStringLiteral("1D4500A1B2C30210010110123103FFFFFF414200000000000030303132");
    QCOMPARE(m_sim->log().size(), 1);
    QCOMPARE(m_sim->log().at(0).codeHex + m_sim->log().at(0).dataHex, data);
    QCOMPARE(m_link->LastFrame(), m_link->Device().CreateBstrCommand(1, 4, data));
    // After the send the controller must hold the same rights as the database lists for it.
    QCOMPARE(SimRights(ctl), DbRights("M0001"));
    // The send key goes on "1D" only; "1E" keeps its code.
    ExecuteSql("update MJ_MacInfo set SendKey=?", {QStringLiteral("0")});
    // The key is read as hex and added to the code: 1D + 10 = 2D. The simulator needs the same
    // key, 0x10, to get back to the base code 1D.
    gSendKey = QStringLiteral("10");
    ctl->sendKey = 0x10;
    QCOMPARE(sender.UpPower("M0001-2", "00A1B2C3"), RightSend::Sent);
    QCOMPARE(m_sim->log().last().codeHex, QStringLiteral("2D"));
    QCOMPARE(m_sim->log().last().baseCode, QStringLiteral("1D"));
    QCOMPARE(sender.DelPower("M0001-2", "00A1B2C3"), RightSend::Sent);
    QCOMPARE(m_sim->log().last().codeHex, QStringLiteral("1E"));
    QVERIFY(ctl->rights.isEmpty());
}

void TestRightCommands::deleteByProtocol_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QString>("data");
    QTest::newRow("26-bit") << "0" << "1EA1B2C302";
    QTest::newRow("34-bit") << "1" << "1E00A1B2C302";
}

// The card protocol decides how much of the card number a delete carries: "0" drops the leading
// byte and sends A1B2C3, "1" sends all of 00A1B2C3. The simulated controller is switched to the
// same width through wide34.
void TestRightCommands::deleteByProtocol()
{
    QFETCH(QString, protocol);
    QFETCH(QString, data);
    m_app = std::make_unique<TestApp>();
    QVERIFY(m_app->ok());
    SimController *ctl = AddUdpController(*m_sim, "M0001", 1, RightsTestPort(0, 1));
    QVERIFY(ctl);
    ctl->wide34 = protocol == "1";
    gCardProtocol = protocol;
    AddEmployee("E0012", "AB", "00A1B2C3");
    AddRight("00A1B2C3", "M0001-2", 3);
    AddRight("00A1B2C3", "M0001-3", 3);
    RightSender sender(*m_link);
    QCOMPARE(sender.UpPower("M0001-2", "00A1B2C3"), RightSend::Sent);
    QCOMPARE(sender.UpPower("M0001-3", "00A1B2C3"), RightSend::Sent);
    QCOMPARE(BuildDelPowerData("00A1B2C3", "M0001-2"), data);
    QCOMPARE(sender.DelPower("M0001-2", "00A1B2C3"), RightSend::Sent);
    // The log keeps the code apart from the data, so the two code digits are skipped in the
    // comparison. The data is filled with zeros to 56 digits: 8 used and 48 zeros for "0", 10 used
    // and 46 zeros for "1".
    QCOMPARE(m_sim->log().last().dataHex.left(data.size() - 2), data.mid(2));
    QCOMPARE(m_sim->log().last().dataHex.mid(data.size() - 2), QString(56 - (data.size() - 2), '0'));
    // The right for door 3 has the same card and must survive, which shows that the door number
    // takes part in the delete.
    QCOMPARE(SimRights(ctl), QStringList({"00A1B2C3-3"}));
}

void TestRightCommands::fields_data()
{
    QTest::addColumn<QString>("door");
    QTest::addColumn<QVariant>("password");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("empId");
    QTest::addColumn<QVariant>("timeId");
    QTest::addColumn<QVariant>("begin");
    QTest::addColumn<QString>("expected");  // the fields after the card, or "!field" when refused
    const QVariant null;
    const QVariant from(QDate(2009, 5, 7));
    // Reads as door 04, begin 090507, end 101231, time zone 12 as hex 0C, then the six password
    // digits as they stand.
    QTest::newRow("door 4, tz 12, six digits") << "M0002-4" << QVariant("123456") << QVariant("AB") << QVariant("E0012")
                                               << QVariant(12) << from << "040905071012310C123456";
    // 481937 counts as no password and goes out as FFFFFF, the same as null or empty text. Time
    // zone 0 is a valid value here, unlike a null one.
    QTest::newRow("default password is none") << "M0002-1" << QVariant("481937") << QVariant("AB") << QVariant("E0012")
                                              << QVariant(0) << from << "0109050710123100FFFFFF";
    QTest::newRow("null password is none") << "M0002-1" << null << QVariant("AB") << QVariant("E0012") << QVariant(3)
                                           << from << "0109050710123103FFFFFF";
    QTest::newRow("four digits padded") << "M0002-1" << QVariant("1234") << QVariant("AB") << QVariant("E0012")
                                        << QVariant(3) << from << "01090507101231031234FF";
    QTest::newRow("five digits padded") << "M0002-1" << QVariant("12345") << QVariant("AB") << QVariant("E0012")
                                        << QVariant(3) << from << "0109050710123103" "12345F";
    // 300 is hex 12C; the field has room for one byte, so 2C goes out and the leading 1 is lost.
    QTest::newRow("tz 300 keeps two digits") << "M0002-1" << QVariant("") << QVariant("AB") << QVariant("E0012")
                                             << QVariant(300) << from << "010905071012312CFFFFFF";
    QTest::newRow("no time zone") << "M0002-1" << QVariant("") << QVariant("AB") << QVariant("E0012") << null << from
                                  << "!cTimeId";
    QTest::newRow("no begin date") << "M0002-1" << QVariant("") << QVariant("AB") << QVariant("E0012") << QVariant(3)
                                   << null << "!dBeginDate";
    // Shorter passwords are filled with F to six digits, but a longer one is refused and not cut.
    QTest::newRow("seven-character password") << "M0002-1" << QVariant("1234567") << QVariant("AB") << QVariant("E0012")
                                              << QVariant(3) << from << "!vDoorPassword";
    QTest::newRow("door without a number") << "M0002-X" << QVariant("") << QVariant("AB") << QVariant("E0012")
                                           << QVariant(3) << from << "!cDoorId";
}

void TestRightCommands::fields()
{
    QFETCH(QString, door);
    QFETCH(QVariant, password);
    QFETCH(QVariant, name);
    QFETCH(QVariant, empId);
    QFETCH(QVariant, timeId);
    QFETCH(QVariant, begin);
    QFETCH(QString, expected);
    m_app = std::make_unique<TestApp>();
    QVERIFY(m_app->ok());
    // The end date is given as text and the begin date as a QDate; both must come out as yymmdd.
    const PowerRow row{"00A1B2C3", door, begin, QVariant(QStringLiteral("2010-12-31")), timeId, password, name, empId};
    QString data, why;
    const bool built = BuildUpPowerData(m_link->Device(), row, &data, &why);
    if (expected.startsWith('!')) {
        QVERIFY(!built);
        // A refused row must leave no partial command behind, and the reason is the name of the
        // field that stopped it.
        QVERIFY(data.isEmpty());
        QCOMPARE(why, expected.mid(1));
        return;
    }
    QVERIFY2(built, qPrintable(why));
    QCOMPARE(data.size(), 58);
    // Skips 12 digits (code 2, first character of the employee number 2, card 8) and takes 22:
    // door 2, begin 6, end 6, time zone 2, password 6.
    QCOMPARE(data.mid(12, 22), expected);
}

void TestRightCommands::fourSendsThenFailure()
{
    m_app = std::make_unique<TestApp>();
    QVERIFY(m_app->ok());
    SimController *ctl = AddUdpController(*m_sim, "M0001", 1, RightsTestPort(0, 2));
    QVERIFY(ctl);
    // A null name and employee number: eight zero bytes of name, five blanks of number.
    ExecuteSql("insert into Employee(vEmp_id,vEmp_name,vCardNoH,vDepart,dBeginDate,dEndDate) values('',NULL,'00A1B2C3','Sales','2010-01-01','2010-12-31')");
    ExecuteSql("update Employee set vEmp_id='' where vCardNoH='00A1B2C3'");
    AddRight("00A1B2C3", "M0001-1", 1);
    // Without a count the fault goes on for every attempt, so the sender runs through all its
    // retries.
    ctl->faults.append(SimFault{SimFault::NoReply});
    RightSender sender(*m_link);
    QCOMPARE(sender.UpPower("M0001-1", "00A1B2C3"), RightSend::DeviceFailed);
    // Four sends, each with the library's own three attempts.
    QCOMPARE(DataOf(*m_sim, "1D").size(), 12);
    // The employee number is split in the command: its first character leads the data and the
    // other four end it. Joined together they must be five blanks, hex 20.
    QCOMPARE(DataOf(*m_sim, "1D").first().left(2) + DataOf(*m_sim, "1D").first().right(8), QStringLiteral("2020202020"));
    QCOMPARE(DataOf(*m_sim, "1D").first().mid(32, 16), QString(16, '0'));
    // A failed send leaves the right in the database.
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 1);
    // Three silent attempts, then an answer: the second send succeeds.
    ctl->faults = {SimFault{SimFault::NoReply, 0, 3}};
    m_sim->clearLog();
    QCOMPARE(sender.DelPower("M0001-1", "00A1B2C3"), RightSend::Sent);
    // Three unanswered attempts use up the first send; the fourth frame opens the second send and
    // is answered.
    QCOMPARE(DataOf(*m_sim, "1E").size(), 4);
}

void TestRightCommands::noWayToAController()
{
    m_app = std::make_unique<TestApp>();
    QVERIFY(m_app->ok());
    const quint16 port = RightsTestPort(0, 3);
    QVERIFY(AddUdpController(*m_sim, "M0001", 1, port));
    AddEmployee("E0012", "AB", "00A1B2C3");
    AddRight("00A1B2C3", "M0001-1", 1);
    RightSender sender(*m_link);
    // This first success leaves the link pointing at M0001, so a later send that kept the old
    // target would show up in the simulator's log.
    QCOMPARE(sender.UpPower("M0001-1", "00A1B2C3"), RightSend::Sent);
    // A door without a register row, then a controller of an unknown connection type: nothing
    // goes out, and never to the controller of the right before.
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0009','M0009-1','lost')");
    AddRight("00A1B2C3", "M0009-1", 1);
    // The row carries the simulator's own address and port, so the unknown connection type is what
    // has to stop the send.
    ExecuteSql("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values('M0002','0400002','MODEM','127.0.0.1',?)",
               {QString::number(port)});
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0002','M0002-1','modem')");
    AddRight("00A1B2C3", "M0002-1", 1);
    m_sim->clearLog();
    QCOMPARE(sender.UpPower("M0009-1", "00A1B2C3"), RightSend::NoController);
    QCOMPARE(sender.DelPower("M0009-1", "00A1B2C3"), RightSend::NoController);
    QCOMPARE(sender.UpPower("M0002-1", "00A1B2C3"), RightSend::NoController);
    // The controller is known here, but no right exists for door 4, which gives a different result
    // from a missing controller.
    QCOMPARE(sender.UpPower("M0001-4", "00A1B2C3"), RightSend::NoRight);
    QVERIFY(m_sim->log().isEmpty());
}

void TestRightCommands::rightsOutsideTheOperatorsDepartments()
{
    m_app = std::make_unique<TestApp>();
    QVERIFY(m_app->ok());
    QVERIFY(AddUdpController(*m_sim, "M0001", 1, RightsTestPort(0, 4)));
    AddEmployee("E0012", "AB", "00A1B2C3", "Sales");
    AddEmployee("E0013", "CD", "00A1B2C4", "O'Brien's");
    AddRight("00A1B2C3", "M0001-1", 1);
    AddRight("00A1B2C4", "M0001-1", 1);
    m_app->loginAs("op", "13=111111");
    // The apostrophes check that the department name is quoted properly when the filter becomes
    // part of a query.
    gUserDeparts = QStringLiteral("O'Brien's");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    RightSender sender(*m_link);
    QCOMPARE(sender.UpPower("M0001-1", "00A1B2C3"), RightSend::NoRight);
    QCOMPARE(sender.UpPower("M0001-1", "00A1B2C4"), RightSend::Sent);
    // With false as the third argument the department filter is not applied, so the right refused
    // above goes out.
    QCOMPARE(sender.UpPower("M0001-1", "00A1B2C3", false), RightSend::Sent);
}

QTEST_MAIN(TestRightCommands)
#include "tst_rightcommands.moc"
