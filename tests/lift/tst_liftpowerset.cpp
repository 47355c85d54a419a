// Floor masks and the floor-right window driven by control name on both engines: the mask
// conversions, the lift forms of "1D" and "1E" byte for byte against the simulator (UDP, a serial
// line, a "NET" name), Find in both modes, the floor range, grants and withdrawals with and without
// the lifts (progress, skipped entries, No, Stop, refusals), the one run at a time.
#include "LiftFixture.h"

#include "core/Rights.h"
#include "lift/FloorList.h"
#include "rights/LiftPower.h"
#include "lift/frmLiftPowerSet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

// Checks the floor masks, the two lift commands and the floor-right window against a simulated
// lift and a real test database. The data-driven tests at the start exercise plain conversion
// functions; the later ones build an application, store employees and lifts, then drive the window
// through its slots and named controls. Results are read back from three places that should agree:
// the database rows, the rights held by the simulated lift and the entries in the window's lists.
// A fresh simulator exists for each test run and outlives the windows and links local to that run.
// The application object has to come before anything that stores rows or opens a window.
class TestLiftPowerSet : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hexAndBinary_data();
    void hexAndBinary();
    void floorsAndMasks_data();
    void floorsAndMasks();
    void timeIds_data();
    void timeIds();
    void liftCommandsByteForByte();
    void serialAndNetLifts();
    // QtTest finds the row function by its name, the test's name plus "_data". Tests that open
    // with TESTAPP_FOR_ENGINE take their engine from these rows, so a new one needs such a twin as
    // well.
    void findBothModes_data() { TestApp::AddEngineRows(); }
    void findBothModes();
    void floorRange();
    void grantByLift_data() { TestApp::AddEngineRows(); }
    void grantByLift();
    void grantNoAndStop_data() { TestApp::AddEngineRows(); }
    void grantNoAndStop();
    void grantByEmployee_data() { TestApp::AddEngineRows(); }
    void grantByEmployee();
    void withdrawByLift_data() { TestApp::AddEngineRows(); }
    void withdrawByLift();
    void withdrawRefusalsAndDatabaseOnly_data() { TestApp::AddEngineRows(); }
    void withdrawRefusalsAndDatabaseOnly();
    void refusedGrantShowsOneBox_data() { TestApp::AddEngineRows(); }
    void refusedGrantShowsOneBox();
    void screenshots();

private:
    // Lift M0006 (06 00006) and a door controller; departments Sales and Works; employees E1..E4
    // with cards, E5 without.
    void Setup(int index);
    std::unique_ptr<frmLiftPowerSet> Open();
    static QStringList Texts(const QTreeWidget *list, int column = 0);
    static void Choose(QTreeWidget *list, const QString &text);

    // Created in init() and dropped in cleanup(), so no port, log entry or fault setting carries
    // over from one data row to the next.
    std::unique_ptr<Simulator> m_sim;
    // Not owned here: it refers to the lift that Setup() added to the current m_sim. It is stale
    // after cleanup(), so a test may use it only after its own call to Setup().
    SimController *m_lift = nullptr;
};

namespace {
// First argument of every LiftTestPort call here. Only the index tells ports apart, so two devices
// living in the same test need different indices; Setup() already takes its own index and that
// index plus 20.
const int kSetProgram = 0;
// Sixteen hex digits of four bits each make 64 floors, all of them granted.
const QString kAllFloors = QStringLiteral("FFFFFFFFFFFFFFFF");
}

void TestLiftPowerSet::init() { m_sim = std::make_unique<Simulator>(); }

// These settings are global to the process, and a failing check leaves a test at once. Restoring
// them here rather than at the end of each test keeps one failure from changing the results of the
// tests after it.
void TestLiftPowerSet::cleanup()
{
    m_sim.reset();
    gSendKey.clear();
    gCardShowType = 1;
    gCardProtocol = QStringLiteral("0");
    gUserDeparts.clear();
    gDepartFilter = {};
    // Takes back the path that the serial test gives to "COM2".
    SerialPortMap::setDevicePath(2, QString());
}

// Needs a live application, since it stores rows, and a fresh simulator, since it claims ports.
// Tests pass different indices; the ones that add more lifts pick further indices beside it.
void TestLiftPowerSet::Setup(int index)
{
    m_lift = AddLift(*m_sim, "M0006", 6, LiftTestPort(kSetProgram, index));
    QVERIFY(m_lift);
    // A controller that is not a lift. It is there so that the by-lift search can show that it
    // leaves such controllers out.
    QVERIFY(AddUdpController(*m_sim, "M0001", 1, LiftTestPort(kSetProgram, index + 20), 1));
    AddDepart("Sales");
    AddDepart("Works");
    // The two dates return in the grant command as 240101 and 301231, and the card as its eight
    // digits.
    AddEmployee("E1", "Ann", "00000001", "Sales", QVariant(), "2024-01-01", "2030-12-31");
    AddEmployee("E2", "Bob", "00000002", "Works", QVariant(), "2024-01-01", "2030-12-31");
    AddEmployee("E3", "Cy", "00000003", "Sales", QVariant(), "2024-01-01", "2030-12-31");
    AddEmployee("E4", "Di", "00000004", "Works", QVariant(), "2024-01-01", "2030-12-31");
    // The empty card number keeps E5 out of the employee lists, which is why the tests expect E1
    // to E4 only.
    AddEmployee("E5", "Ed", "", "Sales");
}

// The window owns its exchange, so QuickLink has to be applied to each new window before it sends
// anything. The caller owns the window and has to let it go before the application object;
// declaring it after the application does that.
std::unique_ptr<frmLiftPowerSet> TestLiftPowerSet::Open()
{
    auto w = std::make_unique<frmLiftPowerSet>();
    QuickLink(w->Exchange());
    return w;
}

// Reads one column of the top-level entries in display order, so a comparison also checks the
// sorting. Hidden columns are read too, which lets tests look at card numbers that the user does
// not see.
QStringList TestLiftPowerSet::Texts(const QTreeWidget *list, int column)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

// Selects by the exact text of the first column and relies on the window reacting to the change of
// current item. A missing text fails the test, but the check returns from this helper only and
// leaves the selection as it was.
void TestLiftPowerSet::Choose(QTreeWidget *list, const QString &text)
{
    const QList<QTreeWidgetItem *> found = list->findItems(text, Qt::MatchExactly, 0);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    list->setCurrentItem(found.first());
}

void TestLiftPowerSet::hexAndBinary_data()
{
    QTest::addColumn<bool>("toBinary");
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("hex empty") << true << "" << "";
    QTest::newRow("hex 0f") << true << "0f" << "00001111";
    // A character that is not a hex digit is left out and the rest is still converted: "g1" gives
    // the four digits of 1 alone.
    QTest::newRow("hex g1 drops g") << true << "g1" << "0001";
    QTest::newRow("hex A9") << true << "A9" << "10101001";
    QTest::newRow("bin 101") << false << "101" << "5";
    // Digits are grouped from the right, so nine of them read as 1 1000 0011 and give 183; the
    // short group on the left counts as if filled with zeros.
    QTest::newRow("bin 110000011") << false << "110000011" << "183";
    // Unlike the hex direction, one wrong digit spoils the whole input: the 2 makes the result
    // empty rather than shorter.
    QTest::newRow("bin 1021") << false << "1021" << "";
    QTest::newRow("bin empty") << false << "" << "";
    QTest::newRow("bin 1010 1111") << false << "10101111" << "AF";
}

void TestLiftPowerSet::hexAndBinary()
{
    QFETCH(bool, toBinary);
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(toBinary ? HEX_to_BIN(in) : BIN_to_HEX(in), out);
    // Any upper-case mask comes back through both.
    for (const char *mask : {"0102040810204080", "FF01020408102080", "0000000000000000", "FFFFFFFFFFFFFFFF", "8A3C00F1E2D4B695"})
        QCOMPARE(BIN_to_HEX(HEX_to_BIN(mask)), QString::fromLatin1(mask));
}

// Floor f sits in byte (f - 1) / 8, counted from the left, at bit (f - 1) % 8, counted from the
// lowest. Floor 19 gives byte 2 and bit 2, so the third byte of the diagonal mask is 04.
void TestLiftPowerSet::floorsAndMasks_data()
{
    QTest::addColumn<QList<int>>("floors");
    QTest::addColumn<QString>("mask");
    QTest::newRow("diagonal") << QList<int>{1, 10, 19, 28, 37, 46, 55, 64} << "0102040810204080";
    QTest::newRow("lowest of each byte") << QList<int>{1, 9, 17, 25, 33, 41, 49, 57} << "0101010101010101";
    QTest::newRow("highest of each byte") << QList<int>{8, 16, 24, 32, 40, 48, 56, 64} << "8080808080808080";
    // Floors 8 and 9 are the edge between two bytes: 8 is the top bit of the first byte, 80, and 9
    // the lowest bit of the second, 01.
    QTest::newRow("floor 8") << QList<int>{8} << "8000000000000000";
    QTest::newRow("floor 9") << QList<int>{9} << "0001000000000000";
    QTest::newRow("floor 64") << QList<int>{64} << "0000000000000080";
    QTest::newRow("none") << QList<int>{} << "0000000000000000";
    // A full first byte next to single bits: 1 to 8 give FF, 9 gives 01, 18 gives 02, and so on up
    // to 64, which gives 80 instead of continuing the diagonal with 40.
    QTest::newRow("1 to 9, 18, 27, 36, 45, 54, 64") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 27, 36, 45, 54, 64}
                                                    << "FF01020408102080";
}

void TestLiftPowerSet::floorsAndMasks()
{
    QFETCH(QList<int>, floors);
    QFETCH(QString, mask);
    // Floors count from 1 and the vector from 0, so floor f is held at f - 1.
    QVector<bool> checked(kFloors, false);
    for (int f : floors)
        checked[f - 1] = true;
    // Both directions are checked apart from each other. HEX_to_BIN writes the highest bit of a
    // byte first while floors start at the lowest, so FloorsOfDigits has to turn the order round
    // within each byte.
    QCOMPARE(FloorMaskOf(checked), mask);
    QCOMPARE(FloorsOfDigits(HEX_to_BIN(mask)), checked);
    // The floor list of the window shows the same floors, and gives the same mask back.
    QListWidget list;
    // The items have to exist before ShowFloorChecks can mark them; the prefix given here has to
    // be the same in the later calls, because it is part of each item's key.
    LoadLayerItems(&list, "liftLayer", "F");
    ShowFloorChecks(&list, "liftLayer", HEX_to_BIN(mask));
    QCOMPARE(CheckedFloors(&list, "liftLayer"), checked);
    // Row 8 holds floor 9: rows count from 0, while the key and the caption count from 1.
    QCOMPARE(list.item(8)->data(Qt::UserRole).toString(), QStringLiteral("liftLayer-9"));
    QCOMPARE(list.item(8)->text(), QStringLiteral("F[9]"));
    // A short mask shows the floors its digits carry; the others read as not granted.
    ShowFloorChecks(&list, "liftLayer", HEX_to_BIN(mask.left(4)));
    // Four hex digits cover two bytes, that is floors 1 to 16. The list still shows the full mask
    // from before, so this also proves that the other 48 marks are cleared and not just left
    // alone.
    QCOMPARE(CheckedFloors(&list, "liftLayer").mid(16), QVector<bool>(48, false));
    QCOMPARE(CheckedFloors(&list, "liftLayer").mid(0, 16), checked.mid(0, 16));
}

void TestLiftPowerSet::timeIds_data()
{
    QTest::addColumn<QString>("text");
    // The test takes a negative value as "must be refused"; the accepted range is 0 to 99, both
    // ends included.
    QTest::addColumn<int>("timeId");  // -1: refused
    QTest::newRow("7") << "7" << 7;
    QTest::newRow("blanks") << " 12 " << 12;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("99") << "99" << 99;
    QTest::newRow("100") << "100" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("abc") << "abc" << -1;
    QTest::newRow("-1") << "-1" << -1;
    // A fraction is not refused but rounded to the nearest whole number, 7.6 to 8.
    QTest::newRow("7.6 rounds") << "7.6" << 8;
}

void TestLiftPowerSet::timeIds()
{
    QFETCH(QString, text);
    QFETCH(int, timeId);
    int read = -1;
    // The return value alone tells whether the text was accepted. What the output variable holds
    // after a refusal is not checked, so callers should not rely on it.
    QCOMPARE(ReadLiftTimeId(text, &read), timeId >= 0);
    if (timeId >= 0)
        QCOMPARE(read, timeId);
}

void TestLiftPowerSet::liftCommandsByteForByte()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", "14=111111");
    SimController *lift = AddLift(*m_sim, "M0012", 12, LiftTestPort(kSetProgram, 30));
    QVERIFY(lift);
    AddEmployee("E4711", "Eve", "00BC614E", "Sales", QString(), "2024-05-07", "2031-06-30");
    // UpLiftPower gets only a card and a lift; the mask and the time id come from this stored row,
    // and the dates from the employee. Row and employee must therefore exist before the send.
    AddLiftRight("00BC614E", "M0012", "0101010101010101", 3);
    ControllerExchange link;
    QuickLink(link);
    RightSender sender(link);
    QCOMPARE(UpLiftPower(sender, "00BC614E", "M0012"), RightSend::Sent);
    // The frame carries the card 00BC614E, the dates 240507 and 310630, the time id 03 and the
    // mask. The length byte 25 is 37, the bytes of the whole frame, and 070E is the sum of the
    // bytes before it, the leading 9E included.
    QCOMPARE(m_sim->log().last().rawHex, QStringLiteral("9E06000C1D254500BC614E0024050731063003FFFFFF010101010101010134373131070E9D"));
    QCOMPARE(SimLiftRights(lift), DbLiftRights("M0012"));
    // "1E": the whole card and 00, also under the 26-bit protocol; no send key.
    gSendKey = QStringLiteral("10");
    // Both sides need the same key. The grant's command byte then becomes 1D + 10 = 2D, while the
    // deletion below still goes out as plain 1E.
    lift->sendKey = 0x10;
    QCOMPARE(UpLiftPower(sender, "00BC614E", "M0012"), RightSend::Sent);
    QCOMPARE(m_sim->log().last().codeHex, QStringLiteral("2D"));
    QCOMPARE(DelLiftPower(sender, "M0012", "00BC614E", false), RightSend::Sent);
    // The deletion has the same length as the grant: card, 00 and 23 zero bytes fill 28 bytes of
    // data. The sum of the bytes up to there is 025E.
    QCOMPARE(m_sim->log().last().rawHex, QStringLiteral("9E06000C1E2500BC614E00") + QString(46, '0') + QStringLiteral("025E9D"));
    QVERIFY(lift->rights.isEmpty());
    // The default door password goes out as none; a bad mask or a missing date is not sent.
    gSendKey.clear();
    lift->sendKey = 0;
    ExecuteSql("update Employee set vDoorPassword='481937'");
    QCOMPARE(UpLiftPower(sender, "00BC614E", "M0012"), RightSend::Sent);
    // Thirteen bytes come before the password in the data: 1 byte, the card with 4, another byte,
    // the two dates with 3 each and the time id with 1. That is 26 hex digits, and the password
    // takes the next six.
    QCOMPARE(m_sim->log().last().dataHex.mid(26, 6), QStringLiteral("FFFFFF"));
    const int sends = m_sim->log().size();
    // Fourteen digits are seven bytes, one short of the eight that 64 floors need.
    ExecuteSql("update MJ_LiftPowerInfo set vPowerInfo='01010101010101'");
    QCOMPARE(UpLiftPower(sender, "00BC614E", "M0012"), RightSend::NotFormed);
    // The mask is made good again first, so that the missing end date is the only reason left for
    // the next refusal.
    ExecuteSql("update MJ_LiftPowerInfo set vPowerInfo='0101010101010101'");
    ExecuteSql("update Employee set dEndDate=null");
    QCOMPARE(UpLiftPower(sender, "00BC614E", "M0012"), RightSend::NotFormed);
    // NotFormed has to be decided before the link is used, so the log must not have grown.
    QCOMPARE(m_sim->log().size(), sends);
    // A silent lift gets four sends; an unknown connection type none.
    lift->faults = {SimFault{SimFault::NoReply}};
    QCOMPARE(DelLiftPower(sender, "M0012", "00BC614E", false), RightSend::DeviceFailed);
    // Four sends, each with the library's own three attempts.
    QCOMPARE(DataOf(*m_sim, "1E").size(), 1 + 12);
    ExecuteSql("update MJ_MacInfo set vConnType='USB'");
    QCOMPARE(DelLiftPower(sender, "M0012", "00BC614E", false), RightSend::NoController);
    QCOMPARE(DataOf(*m_sim, "1E").size(), 13);
    // The window's own procedures: no right, nothing sent and false.
    app.loginAs("op2", "14=100000");
    frmLiftPowerSet w;
    app.ui().clear();
    // The two procedures take their arguments in opposite order: card then lift to grant, lift
    // then card to withdraw. Both are strings, so a mix-up would still compile.
    QVERIFY(!w.cmdUpPower("00BC614E", "M0012"));
    QVERIFY(!w.cmdDelePower("M0012", "00BC614E"));
    // One message for each refused call.
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QCOMPARE(DataOf(*m_sim, "1E").size(), 13);
}

void TestLiftPowerSet::serialAndNetLifts()
{
    TestApp app;
    QVERIFY(app.ok());
    app.loginAs("op", "14=111111");
    // 14.201's right on lift 06 00012 at "COM2".
    const int line = m_sim->addSerialLine();
    QVERIFY(line >= 0);
    SimController *serial = m_sim->addSerialController(line, 6, 12);
    QVERIFY(serial);
    // The stored row names the port only as "COM2"; the map turns number 2 into the path of the
    // simulated line. It must be set before the first send.
    SerialPortMap::setDevicePath(2, m_sim->linePath(line));
    ExecuteSql("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values('M0012',?,'RS232/485','','COM2')", {serial->serial()});
    AddEmployee("A12", "Al", "00AB12CD", "Sales", QString(), "2024-03-05", "2025-06-30");
    AddLiftRight("00AB12CD", "M0012", "01020408102040FF", 10);
    frmLiftPowerSet w;
    QuickLink(w.Exchange());
    QVERIFY(w.cmdUpPower("00AB12CD", "M0012"));
    QCOMPARE(m_sim->log().last().transport, QStringLiteral("serial"));
    QCOMPARE(m_sim->log().last().rawHex, QStringLiteral("9E06000C1D254100AB12CD002403052506300AFFFFFF01020408102040FF31322020086C9D"));
    QCOMPARE(SimLiftRights(serial), DbLiftRights("M0012"));
    QCOMPARE(w.windowTitle(), Lang("frmLiftPowerSet", "Caption"));
    // A "NET" lift by its host name; a name that does not resolve sends nothing and fails.
    SimController *net = m_sim->addUdpController(6, 13, QHostAddress("127.0.0.1"), LiftTestPort(kSetProgram, 31));
    // For a "NET" lift the row below holds a host name in vIP and the port number in vCom, the
    // column that names the serial port for a serial lift.
    QVERIFY(net);
    // The simulator listens on 127.0.0.1 itself: the workstation's side keeps an address of its own.
    w.Exchange().Device().setLocalAddress("127.0.0.9");
    ExecuteSql("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom) values('M0013',?,'NET','localhost',?)",
               {net->serial(), QString::number(LiftTestPort(kSetProgram, 31))});
    AddLiftRight("00AB12CD", "M0013", kAllFloors, 1);
    QVERIFY(w.cmdUpPower("00AB12CD", "M0013"));
    QCOMPARE(SimLiftRights(net), DbLiftRights("M0013"));
    QVERIFY(w.cmdDelePower("M0013", "00AB12CD"));
    QVERIFY(net->rights.isEmpty());
    ExecuteSql("update MJ_MacInfo set vIP='no-such-lift.invalid' where cMacId='M0013'");
    const int sends = m_sim->log().size();
    QVERIFY(!w.cmdUpPower("00AB12CD", "M0013"));
    // The count taken after the name was changed shows that the failure came before anything went
    // out.
    QCOMPARE(m_sim->log().size(), sends);
}

void TestLiftPowerSet::findBothModes()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "14=111111");
    Setup(0);
    SimController *second = AddLift(*m_sim, "M0002", 2, LiftTestPort(kSetProgram, 1));
    QVERIFY(second);
    auto w = Open();
    auto *list1 = w->findChild<QTreeWidget *>("ListView1");
    // No mode: Find does nothing and the list stays empty; the hint stays, and the lists of
    // rights, without columns yet, show no header.
    auto *hint = w->findChild<QLabel *>("Label8");
    w->cmdFind_Click();
    QCOMPARE(list1->topLevelItemCount(), 0);
    // The employee filter is closed as long as no mode is chosen.
    QVERIFY(!w->findChild<QLineEdit *>("txtEmpId")->isEnabled());
    QVERIFY(!hint->isHidden());
    for (const char *name : {"ListView2", "ListView3"})
        QVERIFY(w->findChild<QTreeWidget *>(name)->isHeaderHidden());
    // By lift: the lifts only, whatever the employee filters hold. The hint has done its work.
    w->optSetType_Click(0);
    w->findChild<QLineEdit *>("txtEmpId")->setText("E1");
    w->cmdFind_Click();
    QVERIFY(hint->isHidden());
    for (const char *name : {"ListView2", "ListView3"})
        QVERIFY(!w->findChild<QTreeWidget *>(name)->isHeaderHidden());
    // Sorted by id and not by the order of adding: M0002 was added after M0006. The door
    // controller M0001 is missing because it is not a lift.
    QCOMPARE(Texts(list1), QStringList({"M0002", "M0006"}));
    QCOMPARE(Texts(list1, 1), QStringList({second->serial(), m_lift->serial()}));
    // By employee: with a card; a number matched exactly after trimming; a department by name.
    w->optSetType_Click(1);
    // Changing the mode empties the list at once, so entries of one mode cannot be used in the
    // other.
    QCOMPARE(list1->topLevelItemCount(), 0);
    QVERIFY(list1->isColumnHidden(4));
    w->findChild<QLineEdit *>("txtEmpId")->setText("");
    w->cmdFind_Click();
    QCOMPARE(Texts(list1, 1), QStringList({"E1", "E2", "E3", "E4"}));
    QCOMPARE(Texts(list1, 4), QStringList({"00000001", "00000002", "00000003", "00000004"}));
    w->findChild<QLineEdit *>("txtEmpId")->setText(" E3 ");
    w->cmdFind_Click();
    QCOMPARE(Texts(list1, 1), QStringList({"E3"}));
    // The percent sign is matched as an ordinary character; if it worked as a wildcard, E1 to E4
    // would be listed.
    w->findChild<QLineEdit *>("txtEmpId")->setText("E%");
    w->cmdFind_Click();
    QCOMPARE(list1->topLevelItemCount(), 0);
    w->findChild<QLineEdit *>("txtEmpId")->setText("");
    auto *departs = w->findChild<QComboBox *>("cmbDepart");
    departs->setCurrentIndex(departs->findText("Works"));
    w->cmdFind_Click();
    QCOMPARE(Texts(list1, 1), QStringList({"E2", "E4"}));
    // Choosing an employee fills the unassigned lifts and the assigned ones, with the counts.
    AddLiftRight("00000002", "M0002", "0000000000000001", 4);
    // With card display 1 the entry's text is "D" and the card number; the texts in the message
    // boxes use the same form.
    Choose(list1, "D00000002");
    QCOMPARE(Texts(w->findChild<QTreeWidget *>("ListView2")), QStringList({"M0006"}));
    QCOMPARE(Texts(w->findChild<QTreeWidget *>("ListView3"), 2), QStringList({"0000000000000001"}));
    QCOMPARE(w->findChild<QLabel *>("LV2Count")->text(), QStringLiteral("1"));
    QCOMPARE(w->findChild<QGroupBox *>("Frame2")->title(), "[Bob]" + Lang("frmLiftPowerSet", "EmployeePowerInfo"));
    // Choosing the right shows its floors and its time id.
    Choose(w->findChild<QTreeWidget *>("ListView3"), "M0002");
    // The last byte 01 is the lowest of floors 57 to 64, so floor 57 is marked, at position 56.
    QCOMPARE(CheckedFloors(w->findChild<QListWidget *>("ListView4"), "liftLayer").indexOf(true), 56);
    QCOMPARE(w->findChild<QComboBox *>("cmbTimeId")->currentText(), QStringLiteral("4"));
    // A restricted operator keeping "All" sees his departments only; card display 2 shows decimals.
    app.loginAs("op2", "14=111111");
    gUserDeparts = QStringLiteral("Sales");
    // The filter is derived from the department list, so both are set together, and before the
    // window is opened and fills its department box.
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    gCardShowType = 2;
    auto limited = Open();
    limited->optSetType_Click(1);
    // The "All" entry and Sales.
    QCOMPARE(limited->findChild<QComboBox *>("cmbDepart")->count(), 2);
    limited->cmdFind_Click();
    auto *limitedList = limited->findChild<QTreeWidget *>("ListView1");
    QCOMPARE(Texts(limitedList, 1), QStringList({"E1", "E3"}));
    QCOMPARE(Texts(limitedList), QStringList({"1", "3"}));
    limited->optSetType_Click(0);
    limited->cmdFind_Click();
    Choose(limitedList, "M0006");
    // The department limit also holds for the employees offered once a lift is chosen, not only
    // for the search.
    QCOMPARE(Texts(limited->findChild<QTreeWidget *>("ListView2"), 1), QStringList({"E1", "E3"}));
}

void TestLiftPowerSet::floorRange()
{
    TestApp app;
    QVERIFY(app.ok());
    frmLiftPowerSet w;
    auto *floors = w.findChild<QListWidget *>("ListView4");
    QCOMPARE(floors->count(), 64);
    QCOMPARE(w.findChild<QComboBox *>("cmbTimeId")->currentText(), QStringLiteral("1"));
    auto *start = w.findChild<QComboBox *>("cmbLayerStart");
    auto *end = w.findChild<QComboBox *>("cmbLayerEnd");
    auto *type = w.findChild<QComboBox *>("cmbSelectType");
    // Takes floor numbers from 1 and turns them into box positions. The types, as the results
    // below show: 0 marks the whole range, 1 clears it, 2 marks just its two ends and 3 clears
    // just those.
    const auto set = [&](int s, int e, int t) {
        start->setCurrentIndex(s - 1);
        end->setCurrentIndex(e - 1);
        type->setCurrentIndex(t);
        w.cmdSet_Click();
    };
    const auto marked = [&] {
        QList<int> out;
        const QVector<bool> c = CheckedFloors(floors, "liftLayer");
        for (int i = 0; i < c.size(); ++i)
            if (c.at(i))
                out << i + 1;
        return out;
    };
    set(5, 5, 0);
    QCOMPARE(marked(), QList<int>({5}));
    set(2, 9, 2);
    // Marks add to what is there: 2 and 9 are new, 5 stays from the call before, and the floors
    // between are not touched.
    QCOMPARE(marked(), QList<int>({2, 5, 9}));
    app.ui().clear();
    set(10, 3, 0);
    QCOMPARE(app.ui().lastText(), Lang("frmLiftPowerSet", "ErrTip1"));
    // A start above the end is refused with a message, and the marks stay as they were.
    QCOMPARE(marked(), QList<int>({2, 5, 9}));
    set(2, 9, 3);
    QCOMPARE(marked(), QList<int>({5}));
    set(4, 7, 0);
    QCOMPARE(marked(), QList<int>({4, 5, 6, 7}));
    set(1, 64, 1);
    QCOMPARE(marked(), QList<int>());
    w.cmdSelectAll_Click();
    QCOMPARE(marked().size(), 64);
    w.cmdDeleteAll_Click();
    QCOMPARE(marked(), QList<int>());
}

void TestLiftPowerSet::grantByLift()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "14=111111");
    Setup(2);
    auto w = Open();
    w->optSetType_Click(0);
    w->cmdFind_Click();
    auto *list2 = w->findChild<QTreeWidget *>("ListView2");
    auto *list3 = w->findChild<QTreeWidget *>("ListView3");
    Choose(w->findChild<QTreeWidget *>("ListView1"), "M0006");
    QCOMPARE(Texts(list2, 1), QStringList({"E1", "E2", "E3", "E4"}));
    QVERIFY(list2->isColumnHidden(4));
    // Floors 1 to 3 and 64, time id 7.
    w->findChild<QComboBox *>("cmbLayerEnd")->setCurrentIndex(2);
    w->cmdSet_Click();
    FloorItem(w->findChild<QListWidget *>("ListView4"), "liftLayer", 64)->setCheckState(Qt::Checked);
    w->findChild<QComboBox *>("cmbTimeId")->setEditText("7");
    QList<int> bars;
    // Connected before the run, since the click below returns only when the run is over. Four
    // entries move the bar by a quarter each.
    connect(w->findChild<QProgressBar *>("ProcBar"), &QProgressBar::valueChanged, this, [&](int v) { bars << v; });
    bool stopShown = false;
    // Fires from inside the run, which shows both that Stop is visible then and that the window
    // handles events between the sends.
    QTimer::singleShot(0, w.get(), [&] { stopShown = w->findChild<QPushButton *>("cmdStop")->isVisibleTo(w.get()); });
    // A row of E2 stored since the list was read: the grant saves over it.
    AddLiftRight("00000002", "M0006", kAllFloors, 1);
    app.ui().clear();
    w->cmdAllFrom_Click();
    QVERIFY(app.ui().shown.empty());
    // Each text is card, mask and time id. The row of E2 now carries the new mask and time id, so
    // it was replaced and not added a second time.
    QCOMPARE(DbLiftRights("M0006"), QStringList({"00000001:0700000000000080:7", "00000002:0700000000000080:7",
                                                 "00000003:0700000000000080:7", "00000004:0700000000000080:7"}));
    QCOMPARE(bars, QList<int>({25, 50, 75, 100}));
    QVERIFY(stopShown);
    QVERIFY(!w->findChild<QPushButton *>("cmdStop")->isVisibleTo(w.get()));
    QCOMPARE(list2->topLevelItemCount(), 0);
    QCOMPARE(Texts(list3, 4), QStringList(4, "0700000000000080"));
    QCOMPARE(Texts(list3, 5), QStringList(4, "7"));
    QCOMPARE(Texts(list3, 6), QStringList({"00000001", "00000002", "00000003", "00000004"}));
    QCOMPARE(w->findChild<QLabel *>("LV3Count")->text(), QStringLiteral("4"));
    QCOMPARE(DbLiftRights("M0006").size(), 4);
    QCOMPARE(SimLiftRights(m_lift), DbLiftRights("M0006"));
    QCOMPARE(DataOf(*m_sim, "1D").first(), QStringLiteral("45000000010024010130123107FFFFFF070000000000008031202020"));
    // Withdrawn in the database only and granted again without the lift: one transaction, the same rows.
    w->cmdAllTo1_Click();
    QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo"), 0);
    QCOMPARE(list2->topLevelItemCount(), 4);
    QCOMPARE(Texts(list2, 4), QStringList({"00000001", "00000002", "00000003", "00000004"}));
    w->findChild<QComboBox *>("cmbTimeId")->setEditText("");
    app.ui().clear();
    w->cmdAllFrom1_Click();
    // An empty time id stops the grant before the first entry, so the four entries stay where they
    // are.
    QCOMPARE(app.ui().lastText(), Lang("frmLiftPowerSet", "TimeIdSele"));
    QCOMPARE(list2->topLevelItemCount(), 4);
    // The box starts at 0, so position 2 is time id 2.
    w->findChild<QComboBox *>("cmbTimeId")->setCurrentIndex(2);
    // An entry whose text the assigned list holds is skipped: no row for it.
    list3->addTopLevelItem(new QTreeWidgetItem(QStringList{"D00000003", "E3", "Cy", "Sales", kAllFloors, "1", "00000003"}));
    const int sends = m_sim->log().size();
    w->cmdAllFrom1_Click();
    QCOMPARE(m_sim->log().size(), sends);
    // The skipped entry leaves the unassigned list too, although only three rows were written.
    QCOMPARE(list2->topLevelItemCount(), 0);
    QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo where cTimeId=2"), 3);
    QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo where vCardNo='00000003'"), 0);
    // One by one: double click on an unassigned entry grants it without the lift.
    w->cmdOneTo1_Click();  // nothing chosen on the assigned side after the grant: nothing withdrawn
    QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo"), 3);
}

void TestLiftPowerSet::grantNoAndStop()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "14=111111");
    Setup(4);
    auto w = Open();
    w->optSetType_Click(0);
    w->cmdFind_Click();
    Choose(w->findChild<QTreeWidget *>("ListView1"), "M0006");
    auto *list2 = w->findChild<QTreeWidget *>("ListView2");
    // The second right's four sends fail: No ends the run; the rows written stay.
    m_lift->faults = {SimFault{SimFault::Lost, 0x1D, 12, 1}};
    app.ui().clear();
    app.ui().answers = {Ui::Answer::No};
    w->cmdAllFrom_Click();
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), "[D00000002]-[M0006]" + Lang("frmLiftPowerSet", "UploadPowerErr1"));
    QCOMPARE(DataOf(*m_sim, "1D").size(), 1 + 12);
    // The row is written before the command goes out, so the failed second right has its row as
    // well as the first.
    QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo"), 2);
    // After No, even the first right's entry remains on the unassigned side, although the lift
    // accepted it.
    QCOMPARE(list2->topLevelItemCount(), 4);
    QVERIFY(!w->IsRunning());
    QVERIFY(!w->findChild<QPushButton *>("cmdStop")->isVisibleTo(w.get()));
    QVERIFY(w->findChild<QPushButton *>("cmdAllFrom")->isEnabled());
    // Stop at the third: the right in hand finishes, nothing after it; the window cannot close meanwhile.
    ExecuteSql("delete from MJ_LiftPowerInfo");
    m_lift->rights.clear();
    // Reads both lists again, because rows were deleted behind the window's back.
    w->ListView1_Click();
    m_lift->faults = {SimFault{SimFault::Delay, 0x1D, -1, 0, 150}};
    m_sim->clearLog();
    bool refused = false, locked = false;
    // With each answer held back 150 ms, two rights take about 300 ms, so at 350 ms the third
    // should be in hand. Closing is tried before Stop is pressed, while the run is surely still
    // on.
    QTimer::singleShot(350, w.get(), [&] {
        locked = !w->findChild<QPushButton *>("cmdFind")->isEnabled() && !w->findChild<QTreeWidget *>("ListView1")->isEnabled()
                 && !w->findChild<QRadioButton *>("optSetType_1")->isEnabled()
                 && !w->findChild<QPushButton *>("cmdAllTo1")->isEnabled();
        refused = !w->close();
        w->findChild<QPushButton *>("cmdStop")->click();
    });
    app.ui().clear();
    w->cmdAllFrom_Click();
    QVERIFY(locked);
    QVERIFY(refused);
    QCOMPARE(app.ui().lastText(), Lang("frmLiftPowerSet", "StopFirst"));
    // Each right written was sent, and none after the one in hand.
    QStringList sent = DataOf(*m_sim, "1D");
    // A repeated send of the same right carries the same data, so without duplicates the count is
    // that of rights and not of attempts.
    sent.removeDuplicates();
    // A range and not exactly three, because the timer and the delays depend on the load of the
    // machine. The row count below is compared with whatever number was reached.
    QVERIFY(sent.size() >= 1 && sent.size() <= 3);
    QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo"), sent.size());
    QVERIFY(!w->IsRunning());
    QVERIFY(w->findChild<QPushButton *>("cmdFind")->isEnabled());
    QVERIFY(w->findChild<QTreeWidget *>("ListView1")->isEnabled());
    QVERIFY(w->close());
    // An operator without the upload right: one message, nothing written, nothing sent.
    app.loginAs("op2", "14=101111");
    auto bare = Open();
    bare->optSetType_Click(0);
    bare->cmdFind_Click();
    Choose(bare->findChild<QTreeWidget *>("ListView1"), "M0006");
    const int rows = CountRows("select count(*) from MJ_LiftPowerInfo"), sends = m_sim->log().size();
    app.ui().clear();
    bare->cmdAllFrom_Click();
    // The single grant works on the current entry; without one the click could not show that the
    // right is missing.
    bare->findChild<QTreeWidget *>("ListView2")->setCurrentItem(bare->findChild<QTreeWidget *>("ListView2")->topLevelItem(0));
    bare->cmdOneFrom_Click();
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo"), rows);
    QCOMPARE(m_sim->log().size(), sends);
}

void TestLiftPowerSet::grantByEmployee()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "14=111111");
    Setup(6);
    SimController *silent = AddLift(*m_sim, "M0007", 7, LiftTestPort(kSetProgram, 7));
    QVERIFY(silent);
    // No command or count is given, so the lift stays silent for the whole test.
    silent->faults = {SimFault{SimFault::NoReply}};
    auto w = Open();
    w->optSetType_Click(1);
    w->cmdFind_Click();
    Choose(w->findChild<QTreeWidget *>("ListView1"), "D00000004");
    auto *list2 = w->findChild<QTreeWidget *>("ListView2");
    auto *list3 = w->findChild<QTreeWidget *>("ListView3");
    QCOMPARE(Texts(list2), QStringList({"M0006", "M0007"}));
    w->cmdSelectAll_Click();
    // The silent lift: Yes goes on; the right is stored, the entry added after the answer.
    app.ui().clear();
    app.ui().answers = {Ui::Answer::Yes};
    w->cmdAllFrom_Click();
    QCOMPARE(app.ui().lastText(), "[D00000004]-[M0007]" + Lang("frmLiftPowerSet", "UploadPowerErr1"));
    // Yes lets the failed right move to the assigned side, since its row is stored. The database
    // is then ahead of the lift.
    QCOMPARE(Texts(list3), QStringList({"M0006", "M0007"}));
    QCOMPARE(Texts(list3, 2), QStringList(2, kAllFloors));
    QCOMPARE(SimLiftRights(m_lift), DbLiftRights("M0006"));
    QCOMPARE(DbLiftRights("M0007"), QStringList({"00000004:" + kAllFloors + ":1"}));
    QCOMPARE(DataOf(*m_sim, "1D").size(), 1 + 12);
    // One with the lift, by employee: M0006 back after a database-only withdrawal.
    Choose(list3, "M0006");
    w->cmdOneTo1_Click();
    QCOMPARE(Texts(list2), QStringList({"M0006"}));
    // The right left in the lift has time id 1. Granting again with 9 must replace it, which the
    // comparison after the grant proves.
    QCOMPARE(SimLiftRights(m_lift).size(), 1);  // the lift still holds it: database only
    w->findChild<QComboBox *>("cmbTimeId")->setCurrentIndex(9);
    Choose(list2, "M0006");
    w->cmdOneFrom_Click();
    QCOMPARE(list2->topLevelItemCount(), 0);
    QCOMPARE(SimLiftRights(m_lift), DbLiftRights("M0006"));
    QCOMPARE(DbLiftRights("M0006"), QStringList({"00000004:" + kAllFloors + ":9"}));
}

void TestLiftPowerSet::withdrawByLift()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "14=111111");
    Setup(8);
    for (const char *card : {"00000001", "00000002", "00000003", "00000004"})
        AddLiftRight(card, "M0006", kAllFloors, 1);
    ControllerExchange link;
    QuickLink(link);
    RightSender sender(link);
    // Gives the lift the same rights as the database; only then does an emptied lift prove that
    // the withdrawal reached it.
    for (const char *card : {"00000001", "00000002", "00000003", "00000004"})
        QCOMPARE(UpLiftPower(sender, card, "M0006"), RightSend::Sent);
    auto w = Open();
    w->optSetType_Click(0);
    w->cmdFind_Click();
    Choose(w->findChild<QTreeWidget *>("ListView1"), "M0006");
    auto *list2 = w->findChild<QTreeWidget *>("ListView2");
    auto *list3 = w->findChild<QTreeWidget *>("ListView3");
    QCOMPARE(list3->topLevelItemCount(), 4);
    // The second deletion is not confirmed: Yes goes on, and that right keeps its row and its entry.
    m_lift->faults = {SimFault{SimFault::Lost, 0x1E, 12, 1}};
    QList<int> bars;
    connect(w->findChild<QProgressBar *>("ProcBar"), &QProgressBar::valueChanged, this, [&](int v) { bars << v; });
    app.ui().clear();
    app.ui().answers = {Ui::Answer::Yes};
    w->cmdAllTo_Click();
    // Here the lift comes first and the card second. The grant's message, and the withdrawal by
    // employee further down, put the card first.
    QCOMPARE(app.ui().lastText(), "[M0006]-[D00000002]" + Lang("frmLiftPowerSet", "DelePowerErr1"));
    QCOMPARE(bars, QList<int>({25, 50, 75, 100}));
    QCOMPARE(Texts(list3, 6), QStringList({"00000002"}));
    QCOMPARE(Texts(list2, 4), QStringList({"00000001", "00000003", "00000004"}));
    // The row is deleted only after the lift has confirmed, the reverse of the grant, where the
    // row comes first. A right that may still open floors therefore remains visible.
    QCOMPARE(DbLiftRights("M0006"), QStringList({"00000002:" + kAllFloors + ":1"}));
    QCOMPARE(SimLiftRights(m_lift), DbLiftRights("M0006"));
    QCOMPARE(w->findChild<QLabel *>("LV3Count")->text(), QStringLiteral("1"));
    // Withdraw the last one with the lift: confirmed now.
    Choose(list3, "D00000002");
    w->cmdOneTo_Click();
    QCOMPARE(list3->topLevelItemCount(), 0);
    QVERIFY(m_lift->rights.isEmpty());
    QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo"), 0);
    // No at the second of four, by employee: the second lift never confirms. The first right is
    // gone, the others stay, and the assigned list is as it was.
    QList<SimController *> lifts{m_lift};
    for (int n = 7; n <= 9; ++n) {
        lifts << AddLift(*m_sim, QStringLiteral("M000%1").arg(n), n, LiftTestPort(kSetProgram, 30 + n));
        QVERIFY(lifts.last());
    }
    // The fault names no command, so it also hits the grant in the loop below. That is why the
    // results of UpLiftPower are not checked there; the rows are what the withdrawal needs.
    lifts.at(1)->faults = {SimFault{SimFault::Lost}};
    for (int n = 6; n <= 9; ++n) {
        AddLiftRight("00000004", QStringLiteral("M000%1").arg(n), kAllFloors, 1);
        UpLiftPower(sender, "00000004", QStringLiteral("M000%1").arg(n));
    }
    w->optSetType_Click(1);
    w->cmdFind_Click();
    Choose(w->findChild<QTreeWidget *>("ListView1"), "D00000004");
    QCOMPARE(list3->topLevelItemCount(), 4);
    app.ui().clear();
    app.ui().answers = {Ui::Answer::No};
    w->cmdAllTo_Click();
    QCOMPARE(app.ui().lastText(), "[D00000004]-[M0007]" + Lang("frmLiftPowerSet", "DelePowerErr1"));
    QCOMPARE(Column("select cMacId from MJ_LiftPowerInfo order by cMacId"), QStringList({"M0007", "M0008", "M0009"}));
    QVERIFY(m_lift->rights.isEmpty());
    QCOMPARE(SimLiftRights(lifts.at(2)), DbLiftRights("M0008"));
    // After No the first right has its entry on both sides: it was added to the unassigned list,
    // but the assigned list is not thinned out by a run that was broken off.
    QCOMPARE(list3->topLevelItemCount(), 4);
    QCOMPARE(Texts(list2), QStringList({"M0006"}));
    QCOMPARE(w->findChild<QLabel *>("LV3Count")->text(), QStringLiteral("4"));
    QVERIFY(!w->IsRunning());
}

void TestLiftPowerSet::withdrawRefusalsAndDatabaseOnly()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "14=111011");
    Setup(10);
    AddLiftRight("00000001", "M0006", kAllFloors, 1);
    AddLiftRight("00000002", "M0006", kAllFloors, 1);
    auto w = Open();
    w->optSetType_Click(0);
    w->cmdFind_Click();
    Choose(w->findChild<QTreeWidget *>("ListView1"), "M0006");
    auto *list3 = w->findChild<QTreeWidget *>("ListView3");
    // Without the delete right no withdrawal deletes anything, the database-only ones neither.
    list3->setCurrentItem(list3->topLevelItem(0));
    app.ui().clear();
    w->cmdOneTo1_Click();
    w->cmdAllTo1_Click();
    w->cmdAllTo_Click();
    w->cmdOneTo_Click();
    QCOMPARE(app.ui().shown.size(), size_t(4));
    QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo"), 2);
    QVERIFY(m_sim->log().isEmpty());
    // With it: a double click withdraws in the database only, no command to the lift.
    app.loginAs("op", "14=111111");
    emit list3->itemDoubleClicked(list3->topLevelItem(0), 0);
    QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo"), 1);
    QCOMPARE(list3->topLevelItemCount(), 1);
    QVERIFY(m_sim->log().isEmpty());
    // A withdrawal that the database refuses is reported and nothing moves.
    ExecuteSql(app.engine() == TestApp::Engine::SQLite
                   ? "create trigger keep before delete on MJ_LiftPowerInfo begin select raise(abort,'kept'); end"
                   : "create rule keep as on delete to MJ_LiftPowerInfo do instead nothing");
    // The SQLite trigger makes the delete fail with an error. The rule on the other engine drops
    // the delete without one, so there is no refusal to report and the checks run for SQLite only.
    if (app.engine() == TestApp::Engine::SQLite) {
        app.ui().clear();
        w->cmdAllTo1_Click();
        QCOMPARE(app.ui().shown.size(), size_t(1));
        QCOMPARE(list3->topLevelItemCount(), 1);
        QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo"), 1);
    }
}

void TestLiftPowerSet::refusedGrantShowsOneBox()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "14=111111");
    Setup(14);
    if (app.engine() == TestApp::Engine::SQLite) {
        ExecuteSql("create trigger refuse before insert on MJ_LiftPowerInfo begin select raise(abort,'refused'); end");
    } else {
        // On this engine a trigger can only call a function, so the function has to be created
        // first.
        ExecuteSql("create function refuse() returns trigger language plpgsql as $$ begin raise exception 'refused'; end $$");
        ExecuteSql("create trigger refuse before insert on MJ_LiftPowerInfo for each row execute function refuse()");
    }
    auto w = Open();
    w->optSetType_Click(0);
    w->cmdFind_Click();
    Choose(w->findChild<QTreeWidget *>("ListView1"), "M0006");
    w->cmdSelectAll_Click();
    auto *list2 = w->findChild<QTreeWidget *>("ListView2");
    // With the lift and in the database only: one box, the window's message with the reason.
    for (const auto grant : {&frmLiftPowerSet::cmdOneFrom_Click, &frmLiftPowerSet::cmdOneFrom1_Click}) {
        Choose(list2, "D00000001");
        app.ui().clear();
        (w.get()->*grant)();
        QCOMPARE(app.ui().shown.size(), size_t(1));
        QVERIFY2(app.ui().lastText().startsWith("[D00000001]-[M0006]" + Lang("frmLiftPowerSet", "SavePowerErr")),
                 qPrintable(app.ui().lastText()));
        // The text raised by the trigger has to reach the user inside the window's own message.
        QVERIFY2(app.ui().lastText().contains("refused"), qPrintable(app.ui().lastText()));
        QCOMPARE(list2->topLevelItemCount(), 4);
    }
    QCOMPARE(CountRows("select count(*) from MJ_LiftPowerInfo"), 0);
    // Storing the row comes first, so a refused row means that no command is sent to the lift at
    // all.
    QVERIFY(DataOf(*m_sim, "1D").isEmpty());
}

// The window with a chosen lift, for the docs (only with VELMORA_SCREENSHOTS set).
void TestLiftPowerSet::screenshots()
{
    // An ordinary test run has no such variable set and skips this test.
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("set VELMORA_SCREENSHOTS to a folder to save screenshots");
    for (const QString &language : {QStringLiteral("English"), QStringLiteral("ChineseSimple")}) {
        TestApp app(TestApp::Engine::SQLite, language);
        QVERIFY(app.ok());
        app.loginAs("op", "14=111111");
        // Replaces the simulator of init() or of the language before, which frees its ports:
        // Setup() uses the same index in both rounds.
        m_sim = std::make_unique<Simulator>();
        Setup(12);
        AddLiftRight("00000001", "M0006", "FF01020408102080", 3);
        auto w = Open();
        w->optSetType_Click(0);
        w->cmdFind_Click();
        Choose(w->findChild<QTreeWidget *>("ListView1"), "M0006");
        Choose(w->findChild<QTreeWidget *>("ListView3"), "D00000001");
        w->show();
        // Grabbing waits until the window is on screen and has had a moment to finish painting.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTest::qWait(200);
        QVERIFY(w->grab().save(QStringLiteral("%1/lift-rights-assignment-%2.png").arg(folder, language)));
    }
}

// Gives the tests a QApplication, which widgets need. The generated file is included below because
// the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestLiftPowerSet)
#include "tst_liftpowerset.moc"
