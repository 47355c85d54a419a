// The controller list's device commands against the simulator, byte for byte: clearing ("2A") over
// UDP, a serial line and a host name; the clock ("19"); run information ("18"); door and lift
// parameters ("22"); unknown connections; and a close asked for while a command waits.
#include "ControllerFixture.h"

#include "controllers/ControllerWindows.h"
#include "controllers/frmMacInfo.h"
#include "controllers/frmMacReadInfo.h"
#include "devicelib/SerialPortMap.h"
#include "devicelib/pubOpterDerviceMJ.h"

#include <QLabel>
#include <QPointer>

// Every test starts from a fresh TestApp and Simulator made in init(), adds the controllers it
// needs to both the simulator and the database, and then drives a frmMacInfo through RunCommand().
// Results are read from three places: the messages recorded by m_app->ui(), the frames in
// m_sim->log() and the state of the SimController. The controller must exist on both sides with
// the same serial text, in which type 2 and number 12 become "0200012". Rows are added before the
// list is opened, because a row written later shows only after LoadData().
class TestMacCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void clearOverEveryConnection_data();
    void clearOverEveryConnection();
    void clockIsSetFromTheWorkstation();
    void runInformation();
    void runInformationOfOddReplies();
    void doorParameters();
    void liftParameters();
    void uploadStopsAtTheFirstFailure();
    void reloadKeepsTheCurrentController();
    void unknownConnectionSendsNothing();
    void closeWaitsForTheCommand();

private:
    // The list window with its last row current.
    frmMacInfo *OpenList();

    // The order matters: members are destroyed in reverse, so the list window goes before the
    // simulator and the app it works with, just as cleanup() does by hand.
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<frmMacInfo> m_list;
};

// Runs before each test, and for clearOverEveryConnection before each data row, so neither frames
// nor messages carry over. The rights are full here; a test that needs a refusal logs in again
// with fewer.
void TestMacCommands::init()
{
    m_app = std::make_unique<TestApp>();
    QVERIFY2(m_app->ok(), qPrintable(m_app->error()));
    m_app->loginAs("op", AllControllerRights());
    m_sim = std::make_unique<Simulator>();
    // A null time, not a fixed one; only clockIsSetFromTheWorkstation fixes the clock.
    SetWorkstationClock(QDateTime());
}

// Also undoes what lives outside the three members: the device path given to port 3 by the serial
// row and the workstation clock. Both would otherwise outlast the test that set them.
void TestMacCommands::cleanup()
{
    m_list.reset();
    m_sim.reset();
    m_app.reset();
    SerialPortMap::setDevicePath(3, QString());
    SetWorkstationClock(QDateTime());
}

// Returns a pointer that m_list still owns, so callers must not delete it, and a second call
// destroys the first window. The commands act on the current row, so a test with several
// controllers has to choose its row after this call.
frmMacInfo *TestMacCommands::OpenList()
{
    m_list = std::make_unique<frmMacInfo>();
    // The unique_ptr is the owner. If the window also deleted itself on close, cleanup() would
    // delete it a second time.
    m_list->setAttribute(Qt::WA_DeleteOnClose, false);
    // No pauses and short waits keep the cases in which a controller stays silent quick.
    m_list->Exchange().Device().setUdpPause(0);
    m_list->Exchange().Device().setTcpWait(300);
    m_list->Exchange().Device().setNetWait(300);
    m_list->Exchange().Device().setSerialAttemptPause(0);
    return m_list.get();
}

// The text in the column is stored as the controller's connection type, so each row takes the same
// test body over another transport.
void TestMacCommands::clearOverEveryConnection_data()
{
    QTest::addColumn<QString>("conn");
    QTest::newRow("udp") << "TCP/IP";
    QTest::newRow("serial line") << "RS232/485";
    QTest::newRow("host name") << "NET";
}

// Three rounds on one controller: the question answered with Yes, then with No, then with Yes
// while the controller is silent. The log is not cleared between them, so its size shows whether a
// round sent anything.
void TestMacCommands::clearOverEveryConnection()
{
    QFETCH(QString, conn);
    const quint16 port = CtlTestPort(1, 0);
    SimController *ctl = nullptr;
    if (conn == "RS232/485") {
        const int line = m_sim->addSerialLine();
        QVERIFY(line >= 0);
        ctl = m_sim->addSerialController(line, 2, 12);
        // The database row names "COM3"; this ties port number 3 to the simulator's line, whose
        // path is known only once the line has been added.
        SerialPortMap::setDevicePath(3, m_sim->linePath(line));
        AddController("M0001", "0200012", conn, "", "COM3");
    } else {
        // The host text of "NET" goes through the host lookup to the simulator's address.
        const QString address = QStringLiteral("127.0.0.2");
        // The simulator listens on the plain address in both cases. For "NET" the database text
        // has a blank on each side, which must be gone by the time ResolvedAddress() is compared
        // below.
        ctl = m_sim->addUdpController(2, 12, QHostAddress(address), port);
        AddController("M0001", "0200012", conn, conn == "NET" ? " 127.0.0.2 " : address, QString::number(port));
    }
    QVERIFY(ctl);
    // One right is stored in the controller beforehand; without it the empty check after the
    // command would pass even if nothing had been cleared.
    ctl->rights.append(SimRight{});
    frmMacInfo *list = OpenList();
    m_app->ui().answers = {Ui::Answer::Yes};
    QVERIFY(list->RunCommand("cmdClearPower"));
    // Two messages: first the question, then the result. Both name the controller by its id and
    // serial.
    QCOMPARE(m_app->ui().shown.size(), size_t(2));
    QCOMPARE(m_app->ui().shown.at(0).text, Reached("M0001", "0200012", Lang("frmMacInfo", "ClearAsk")));
    QCOMPARE(m_app->ui().lastText(), Reached("M0001", "0200012", Lang("frmMacInfo", "ClearOk")));
    QCOMPARE(m_app->ui().shown.back().title, Lang("Public", "Success"));
    QVERIFY(ctl->rights.isEmpty());
    QCOMPARE(m_sim->log().size(), 1);
    // The whole frame is compared. Number 12 appears as 000C after the type 02, and 2A is the
    // command. The 56 zeros are 28 empty data bytes. 00FB is the sum of the bytes before it: 9E +
    // 02 + 00 + 0C + 2A + 25 = FB in hex.
    QCOMPARE(m_sim->log().at(0).rawHex, QStringLiteral("9E02000C2A25") + QString(56, '0') + QStringLiteral("00FB9D"));
    if (conn == "NET")
        QCOMPARE(list->Exchange().ResolvedAddress(), QStringLiteral("127.0.0.2"));
    // No: nothing is sent.
    m_app->ui().clear();
    m_app->ui().answers = {Ui::Answer::No};
    list->RunCommand("cmdClearPower");
    // Still the one frame from the first round, so the refused question sent nothing.
    QCOMPARE(m_sim->log().size(), 1);
    // Silence: not reached.
    ctl->faults.append(SimFault{SimFault::NoReply});
    m_app->ui().clear();
    m_app->ui().answers = {Ui::Answer::Yes};
    list->RunCommand("cmdClearPower");
    QCOMPARE(m_app->ui().lastText(), Reached("M0001", "0200012", Lang("frmMacInfo", "ClearErr2")));
}

// Covers the way of the time from the workstation into the frame, the message and the controller,
// and then the weekday digits by themselves and the refusal for a missing right.
void TestMacCommands::clockIsSetFromTheWorkstation()
{
    SimController *ctl = m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), CtlTestPort(1, 1));
    QVERIFY(ctl);
    m_sim->controllers().first()->sendKey = 0x10;
    AddController("M0001", "0400012", "TCP/IP", "127.0.0.2", QString::number(CtlTestPort(1, 1)));
    // The key has to agree on both sides: hex 10 in the simulated controller, and the same digits
    // in the ini file and in gSendKey.
    m_app->setIni("SendKey", "SendKey", "10");
    gSendKey = QStringLiteral("10");
    // Fixing the clock makes the frame predictable; with a running clock the seconds could not be
    // compared.
    SetWorkstationClock(QDateTime(QDate(2024, 5, 1), QTime(13, 45, 10)));
    frmMacInfo *list = OpenList();
    QVERIFY(list->RunCommand("cmdSetTime"));
    QCOMPARE(m_sim->log().size(), 1);
    // The code carries the send key; the data is the workstation clock, Wednesday 04.
    QCOMPARE(m_sim->log().at(0).codeHex, QStringLiteral("29"));
    // The digits are year 24, month 05, day 01, weekday 04, then 13, 45 and 10 for the time. The
    // code checked above is 19 + 10 = 29 in hex. Only the start is compared, as more data may
    // follow the seconds.
    QVERIFY(m_sim->log().at(0).dataHex.startsWith("24050104134510"));
    QCOMPARE(m_app->ui().lastText(), Reached("M0001", "0400012", Lang("frmMacInfo", "SetTimeOk")) + "\r\n2024-05-01 13:45:10");
    QCOMPARE(ctl->clock().date(), QDate(2024, 5, 1));
    QVERIFY(list->Command("cmdSetTime")->isEnabled());
    // A Sunday is weekday 01 and a Saturday 07.
    QCOMPARE(ClockCommandData(QDateTime(QDate(2024, 5, 5), QTime(0, 0, 0))).mid(6, 2), QStringLiteral("01"));
    // mid(6, 2) takes the weekday, which stands right after the six digits of year, month and day.
    // The two dates are the ends of the range 01 to 07.
    QCOMPARE(ClockCommandData(QDateTime(QDate(2024, 5, 4), QTime(0, 0, 0))).mid(6, 2), QStringLiteral("07"));
    // Refused without the change right: nothing sent.
    m_app->loginAs("op", "4=110111");
    m_app->ui().clear();
    // The third digit of the rights text is the change right, here 0. The log still holds the one
    // frame from the successful command.
    QVERIFY(!list->RunCommand("cmdSetTime"));
    QCOMPARE(m_sim->log().size(), 1);
    QVERIFY(m_app->ui().lastText().endsWith(Lang("mdlWindow", "Tip3")));
}

// The simulator is filled with known values, "cmdView" fetches them, and the labels of the window
// that opens are compared with what was put in.
void TestMacCommands::runInformation()
{
    SimController *ctl = m_sim->addUdpController(2, 12, QHostAddress("127.0.0.2"), CtlTestPort(1, 2));
    QVERIFY(ctl);
    AddController("M0001", "0200012", "TCP/IP", "127.0.0.2", QString::number(CtlTestPort(1, 2)));
    for (int i = 0; i < 258; ++i)
        ctl->records.append({quint32(i + 1), 0x81, QDateTime(QDate(2024, 1, 1), QTime(8, 0))});
    // The two doors get different modes and delays, so that values swapped between the doors would
    // show in the labels.
    ctl->doors[0].mode = 1;
    ctl->doors[1].mode = 3;
    ctl->doors[0].delay = 5;
    ctl->doors[1].delay = 10;
    // The controller's clock is stopped so that the second shown in the window can be compared
    // exactly.
    ctl->freezeClock(QDateTime(QDate(2024, 5, 1), QTime(13, 45, 10)));
    frmMacInfo *list = OpenList();
    QMap<QString, QString> labels;
    // The handler runs in place of a user while the dialog is open. It copies the texts by object
    // name because the labels are compared only after RunCommand() has returned.
    m_app->ui().modalHandlers.push_back([&labels](QDialog *d) {
        for (QLabel *l : d->findChildren<QLabel *>())
            labels.insert(l->objectName(), l->text());
        return int(QDialog::Accepted);
    });
    QVERIFY(list->RunCommand("cmdView"));
    QCOMPARE(m_app->ui().modalNames, std::vector<QString>{"frmMacReadInfo"});
    QCOMPARE(labels["lblMacId"], QStringLiteral("M0001"));
    QCOMPARE(labels["lblMacSn"], QStringLiteral("0200012"));
    // 258 is 102 in hex, so the number does not fit one byte; a count read from the low byte alone
    // would show 2.
    QCOMPARE(labels["lblRecordCount"], QStringLiteral("258"));
    QCOMPARE(labels["lblPowers"], QStringLiteral("0"));
    // Two blanks part the time from the weekday. The language key is spelled "Wdnesday" and must
    // be used that way.
    QCOMPARE(labels["lblDateTime"], QStringLiteral("2024-05-01 13:45:10  ") + Lang("mdlWindow", "Wdnesday"));
    const QString second = Lang("frmMacInfo", "Second");
    QCOMPARE(labels["lblDoorComm"], Lang("frmMacInfo", "Door1") + ":" + Lang("mdlWindow", "Type1") + ";"
                                         + Lang("frmMacInfo", "Door2") + ":" + Lang("mdlWindow", "Type3") + ";");
    QCOMPARE(labels["lblDoorDlay"], Lang("frmMacInfo", "Door1") + ":5" + second + ";" + Lang("frmMacInfo", "Door2") + ":10" + second + ";");
    QCOMPARE(labels["lblCardProtocol"], QStringLiteral("WG26"));
    QVERIFY(list->Command("cmdView")->isEnabled());
}

// Two kinds of reply that differ from the normal one: a complete reply with an impossible date,
// from a lift, and a reply cut off after 20 bytes.
void TestMacCommands::runInformationOfOddReplies()
{
    SimController *ctl = m_sim->addUdpController(6, 7, QHostAddress("127.0.0.2"), CtlTestPort(1, 3));
    QVERIFY(ctl);
    AddController("M0001", "0600007", "TCP/IP", "127.0.0.2", QString::number(CtlTestPort(1, 3)));
    // Month 13: the raw digits without a weekday; a lift shows one mode and one delay.
    ctl->rawClock = QByteArray::fromHex("24130104134510");
    // Type 6 is the lift type. Its delay is one value for the whole controller, not one for each
    // door.
    ctl->liftDelay = 8;
    frmMacInfo *list = OpenList();
    QMap<QString, QString> labels;
    m_app->ui().modalHandlers.push_back([&labels](QDialog *d) {
        for (QLabel *l : d->findChildren<QLabel *>())
            labels.insert(l->objectName(), l->text());
        return int(QDialog::Accepted);
    });
    list->RunCommand("cmdView");
    // The digits 24 13 01 04 13 45 10 are shown as they came, except the weekday 04, which is left
    // out.
    QCOMPARE(labels["lblDateTime"], QStringLiteral("2024-13-01 13:45:10"));
    QCOMPARE(labels["lblDoorComm"], Lang("mdlWindow", "Type3") + ";");
    QCOMPARE(labels["lblDoorDlay"], QStringLiteral("8") + Lang("frmMacInfo", "Second") + ";");
    // A reply too short for the parsers: the error report, never a half-filled window.
    SimFault cut{SimFault::Short};
    cut.bytes = 20;
    ctl->faults.append(cut);
    // The first view left "frmMacReadInfo" in modalNames; without this clear the check for an
    // empty list below would fail.
    m_app->ui().clear();
    // One send, so that the cut reply decides the outcome of the command.
    list->Exchange().Device().setUdpSends(1);
    list->RunCommand("cmdView");
    QVERIFY(m_app->ui().modalNames.empty());
    QCOMPARE(m_app->ui().shown.size(), size_t(1));
    QVERIFY(list->Command("cmdView")->isEnabled());
}

// Both doors of a type 2 controller are uploaded from MJ_DoorInfo and MJ_ReadInfo. The values
// differ from door to door, so a field in the wrong place changes at least one of the two expected
// frames.
void TestMacCommands::doorParameters()
{
    SimController *ctl = m_sim->addUdpController(2, 1, QHostAddress("127.0.0.2"), CtlTestPort(1, 4));
    QVERIFY(ctl);
    AddController("M0001", "0200001", "TCP/IP", "127.0.0.2", QString::number(CtlTestPort(1, 4)));
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName,CommandWay,Delay,bChnShow,bReaderBuzzer) values('M0001','M0001-1','D1',1,300,0,1)");
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName,CommandWay,Delay,bChnShow,bReaderBuzzer) values('M0001','M0001-2','D2',3,5,1,0)");
    // Readers 1 and 2 belong to the first door, 3 and 4 to the second. Only reader 4 asks for a
    // password too.
    for (int r = 1; r <= 4; ++r)
        ExecuteSql("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact,isAndPassword,lImpact) values(?,?,?,'',?,1)",
                   {"M0001", r <= 2 ? "M0001-1" : "M0001-2", r, r == 4 ? 1 : 0});
    frmMacInfo *list = OpenList();
    QVERIFY(list->RunCommand("cmdUpMacInfo"));
    QCOMPARE(m_app->ui().lastText(), Reached("M0001", "0200001", Lang("frmMacInfo", "UploadOK")));
    const QStringList data = DataOf(*m_sim, "22");
    QCOMPARE(data.size(), 2);
    // Door 01, mode 01, delay 012C (300), bChnShow 00, bReaderBuzzer 01, password flags 00, then
    // zeros. The delay takes two bytes, which 300 needs.
    QVERIFY(data.contains(QStringLiteral("0101012C0001000000") + QString(38, '0')));
    // Door 02, mode 03, delay 0005, bChnShow 01, bReaderBuzzer 00, password flags 02. Reader 4 is
    // the second reader of its door and so sets the second bit, value 2.
    QVERIFY(data.contains(QStringLiteral("020300050100020000") + QString(38, '0')));
    QCOMPARE(ctl->doors[0].delay, quint16(300));
    QCOMPARE(ctl->doors[1].passwordFlags, quint8(2));
    QCOMPARE(ctl->doors[1].chnShow, quint8(1));
    // "18" then shows the door's mode and delay.
    QCOMPARE(ctl->doors[1].mode, quint8(3));
}

// A lift is uploaded with one frame whose first byte is 00, not a door number. Two uploads are
// made, before and after settings are stored, and the log keeps both.
void TestMacCommands::liftParameters()
{
    SimController *ctl = m_sim->addUdpController(6, 1, QHostAddress("127.0.0.2"), CtlTestPort(1, 5));
    QVERIFY(ctl);
    AddController("M0001", "0600001", "TCP/IP", "127.0.0.2", QString::number(CtlTestPort(1, 5)));
    frmMacInfo *list = OpenList();
    // No lift settings (not even their table): delay 6, no password.
    list->RunCommand("cmdUpMacInfo");
    // value(0) gives an empty text if nothing was sent, so the comparison fails instead of reading
    // past the list. Bytes three and four are the delay, 0006.
    QCOMPARE(DataOf(*m_sim, "22").value(0).left(18), QStringLiteral("000000060000000000"));
    ExecuteSql("create table MJ_LiftInfo (cLiftId varchar(10), vLiftInfo varchar(255))");
    ExecuteSql("insert into MJ_LiftInfo(cLiftId,vLiftInfo) values('M0001',?)", {"iLiftDelay=10\r\nbLiftPassword=1"});
    // The settings are lines of name=value in a single column, found by the controller's id in
    // cLiftId.
    list->RunCommand("cmdUpMacInfo");
    // Index 1 is the second upload. The delay 10 is now 000A, and the password shows as 01 in the
    // seventh byte, where a door has its password flags.
    QCOMPARE(DataOf(*m_sim, "22").value(1).left(18), QStringLiteral("0000000A0000010000"));
    QCOMPARE(ctl->liftDelay, quint16(10));
    QVERIFY(ctl->liftPassword);
    QCOMPARE(m_app->ui().lastText(), Reached("M0001", "0600001", Lang("frmMacInfo", "UploadOK")));
}

// Four doors are to be uploaded and the controller falls silent after the second. The slot on
// frameLogged changes things in the middle of the command, which is the only way to reach a
// running upload from here.
void TestMacCommands::uploadStopsAtTheFirstFailure()
{
    SimController *ctl = m_sim->addUdpController(4, 2, QHostAddress("127.0.0.2"), CtlTestPort(1, 6));
    QVERIFY(ctl);
    AddController("M0001", "0400002", "TCP/IP", "127.0.0.2", QString::number(CtlTestPort(1, 6)));
    AddController("M0002", "0400003", "TCP/IP", "127.0.0.3", QString::number(CtlTestPort(1, 7)));
    for (int d = 1; d <= 4; ++d)
        ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0001',?,?)", {QString("M0001-%1").arg(d), QString("D%1").arg(d)});
    frmMacInfo *list = OpenList();
    // With two controllers the list opens on M0002; the upload is meant for M0001.
    list->Grid()->SetRow(1);
    // Counts the "22" frames. The fault is added only when it reaches exactly 2, so later frames
    // add no further one.
    int sent = 0;
    connect(m_sim.get(), &Simulator::frameLogged, this, [&](const FrameLogEntry &e) {
        if (e.baseCode != "22")
            return;
        // A row change during the upload sends nothing elsewhere.
        list->Grid()->SetRow(2);
        if (++sent == 2)
            ctl->faults.append(SimFault{SimFault::NoReply});
    });
    // The second frame is still answered; the fault meets the one for door 03, which ends the
    // upload before door 04.
    list->RunCommand("cmdUpMacInfo");
    QCOMPARE(m_app->ui().lastText(), Reached("M0001", "0400002", Lang("frmMacInfo", "UploadErr2")));
    QStringList doors;
    for (const QString &d : DataOf(*m_sim, "22"))
        doors << d.left(2);
    // A frame without an answer may be sent more than once, so repeated door numbers are dropped
    // before the comparison.
    doors.removeDuplicates();
    QCOMPARE(doors, (QStringList{"01", "02", "03"}));
    // Checks that moving to row 2 inside the slot did not steer a frame to M0002. An entry that
    // names no controller is accepted.
    for (const FrameLogEntry &e : m_sim->log())
        QCOMPARE(e.controller.isEmpty() ? QStringLiteral("0400002") : e.controller, QStringLiteral("0400002"));
    QVERIFY(list->Command("cmdUpMacInfo")->isEnabled());
}

// Three controllers, each with one door, so a wrong current row after a reload would send the
// upload to another serial and be seen in the log.
void TestMacCommands::reloadKeepsTheCurrentController()
{
    QList<SimController *> ctls;
    for (int i = 1; i <= 3; ++i) {
        const QString ip = QStringLiteral("127.0.0.%1").arg(i + 1);
        ctls << m_sim->addUdpController(2, i, QHostAddress(ip), CtlTestPort(1, 10 + i));
        QVERIFY(ctls.last());
        AddController(QStringLiteral("M000%1").arg(i), QStringLiteral("020000%1").arg(i), "TCP/IP", ip,
                      QString::number(CtlTestPort(1, 10 + i)));
        ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName,CommandWay,Delay) values(?,?,?,3,3)",
                   {QStringLiteral("M000%1").arg(i), QStringLiteral("M000%1-1").arg(i), QStringLiteral("D%1").arg(i)});
    }
    frmMacInfo *list = OpenList();
    QCOMPARE(list->Grid()->Row(), 3); // the last row after the first load
    // The first controller is chosen; an edit elsewhere reloads the list.
    list->Grid()->SetRow(1);
    ExecuteSql("update MJ_MacInfo set vExposition='Hall' where cMacId='M0002'");
    list->LoadData();
    // A reload that went back to its first-load behaviour would give 3 here.
    QCOMPARE(list->Grid()->Row(), 1);
    QCOMPARE(list->Grid()->TextMatrix(2, 7), QStringLiteral("Hall"));
    list->RunCommand("cmdUpMacInfo");
    QCOMPARE(m_app->ui().lastText(), Reached("M0001", "0200001", Lang("frmMacInfo", "UploadOK")));
    // One door row for M0001 means one frame, and the log was empty before, so nothing went to the
    // other two.
    QCOMPARE(DataOf(*m_sim, "22").size(), 1);
    QCOMPARE(m_sim->log().last().controller, QStringLiteral("0200001"));
    // A current controller deleted meanwhile leaves the last row current.
    ExecuteSql("delete from MJ_MacInfo where cMacId='M0001'");
    list->LoadData();
    // Two rows are left, M0002 and M0003. Staying on row 1 would have silently moved the user to
    // M0002.
    QCOMPARE(list->Grid()->Row(), 2);
    QCOMPARE(list->Grid()->TextMatrix(2, 2), QStringLiteral("M0003"));
}

// Covers two bad rows, an unknown connection type and a port with a letter. They are reported
// differently: the first with the message of an unreachable controller, the second with an error
// box.
void TestMacCommands::unknownConnectionSendsNothing()
{
    AddController("M0001", "0200012", "MODEM", "127.0.0.2", "60000");
    frmMacInfo *list = OpenList();
    m_app->ui().answers = {Ui::Answer::Yes};
    list->RunCommand("cmdClearPower");
    QCOMPARE(m_app->ui().lastText(), Reached("M0001", "0200012", Lang("frmMacInfo", "ClearErr2")));
    m_app->ui().clear();
    list->RunCommand("cmdSetTime");
    QCOMPARE(m_app->ui().lastText(), Reached("M0001", "0200012", Lang("frmMacInfo", "SetTimeErr2")));
    // No controller was added to the simulator at all, and an empty log confirms that neither
    // command put a frame on any of its connections.
    QVERIFY(m_sim->log().isEmpty());
    // A port that is no number: the error report, nothing sent, the button back.
    ExecuteSql("update MJ_MacInfo set vConnType='TCP/IP',vCom='6x'");
    // The update went straight to the database, so the window has to load the row again.
    list->LoadData();
    m_app->ui().clear();
    list->RunCommand("cmdSetTime");
    // Exactly one box: the error must not be followed by a second message about the controller.
    QCOMPARE(m_app->ui().shown.size(), size_t(1));
    QCOMPARE(m_app->ui().shown.back().icon, Ui::Icon::Critical);
    QVERIFY(list->Command("cmdSetTime")->isEnabled());
}

// The times are chosen to overlap: the close comes after 50 ms, the answer after 200 ms, and the
// command waits up to 600. The close therefore falls inside the wait, and the command can still
// succeed.
void TestMacCommands::closeWaitsForTheCommand()
{
    SimController *ctl = m_sim->addUdpController(2, 12, QHostAddress("127.0.0.2"), CtlTestPort(1, 8));
    QVERIFY(ctl);
    AddController("M0001", "0200012", "TCP/IP", "127.0.0.2", QString::number(CtlTestPort(1, 8)));
    SimFault late{SimFault::Delay};
    late.delayMs = 200;
    ctl->faults.append(late);
    // OpenList() is not used here, because it turns off deletion on close. This window has no
    // other owner and must delete itself, which the QPointer then shows by becoming null.
    auto *list = new frmMacInfo;
    list->Exchange().Device().setUdpPause(0);
    list->Exchange().Device().setTcpWait(600);
    list->show();
    QPointer<frmMacInfo> alive(list);
    bool refused = false;
    // Fires only because the command keeps handling events while it waits. With the list as
    // context, the timer is dropped if the window is gone first.
    QTimer::singleShot(50, list, [&] {
        list->close();
        refused = alive && list->isVisible();
    });
    m_app->ui().answers = {Ui::Answer::Yes};
    list->RunCommand("cmdClearPower");
    // Stays false if the timer never ran or if the close went through, so it proves both that
    // events were handled and that the window stayed open.
    QVERIFY(refused);
    QVERIFY(alive);
    QCOMPARE(m_app->ui().lastText(), Reached("M0001", "0200012", Lang("frmMacInfo", "ClearOk")));
    // Closed once the command has returned.
    QTRY_VERIFY_WITH_TIMEOUT(!alive, 60000);
}

// The class with Q_OBJECT stands in this .cpp, so its moc output has to be included below; without
// it the program does not link.
QTEST_MAIN(TestMacCommands)
#include "tst_maccommands.moc"
