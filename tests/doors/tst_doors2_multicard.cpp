// Multi-card opening: the chooser's limit of twenty and its walking moves, the prefix search
// ("%" and "_" match themselves), the count checks, the reader flags written per controller type,
// the "17" upload byte for byte with the stored order kept on both engines, the save in one
// transaction (a failure sends nothing), and the cards an operator cannot see kept in the group.
#include "Doors2Fixture.h"

#include "doors/CardChooser.h"
#include "doors/ReaderCardFlags.h"
#include "doors/frmCardsInfo.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Open prepares the window, FindAll and the chooser's buttons fill the group, cmdUpYes_Click saves
// and sends, and Flags, Rule and the simulator's log show the outcome. ListView1 is the search
// list and ListView2 the group. Three tables take part: MJ_ReadInfo for the reader flags,
// MJ_MacMoreCards for the counts and MJ_MacMoreCardsInfo for the cards in their order.
class TestDoors2MultiCard : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void countChecks_data();
    void countChecks();
    void readerFlagsPerType_data();
    void readerFlagsPerType();
    void uploadFrameAndOrder_data() { TestApp::AddEngineRows(); }
    void uploadFrameAndOrder();
    void chooserLimitAndSearch_data() { TestApp::AddEngineRows(); }
    void chooserLimitAndSearch();
    void failedSaveSendsNothing();
    void unseenCardsStayInTheGroup_data() { TestApp::AddEngineRows(); }
    void unseenCardsStayInTheGroup();

private:
    // The window as the door picker hands it over.
    static std::unique_ptr<frmCardsInfo> Open(const QString &doorId, int type)
    {
        auto w = std::make_unique<frmCardsInfo>();
        MakePatient(w->Exchange());
        // Value 1 stands for entry and 2 for exit, so 3 ticks both boxes, and a nonzero value
        // ticks the enable box.
        const int flags = GetReaderCardFlags(type, doorId);
        Tick(w.get(), "chkBWork", flags != 0);
        Tick(w.get(), "chkBCardsIn", flags & 1);
        Tick(w.get(), "chkBCardsOut", flags & 2);
        w->setProperty("MacType", type);
        w->setProperty("DoorId", doorId);
        // LoadData is called by name through the meta-object system, so it has to stay a slot or
        // invokable method. It comes after the properties because it loads the door they name.
        QMetaObject::invokeMethod(w.get(), "LoadData");
        return w;
    }
    // An empty card text sets no prefix, so the search lists the employees the operator can see.
    static void FindAll(QWidget *w, const QString &card = QString())
    {
        Child<QLineEdit>(w, "txtCardNo")->setText(card);
        Child<QPushButton>(w, "cmdFind")->click();
    }
    // Employee 5 becomes E05, N5 with the card numbers 20005 and 00020005. The two-digit padding
    // keeps text order equal to number order up to 99, and a count of 0 adds nobody.
    static void AddEmployees(int count)
    {
        for (int i = 1; i <= count; ++i)
            AddEmployee(QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("N%1").arg(i), "Sales",
                        QStringLiteral("200%1").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("000200%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    // Gives the door's readers in id order, as in 3=0,4=1; a door without readers gives an empty
    // string.
    static QString Flags(const QString &door)
    {
        QStringList out;
        Recordset rs = ExecuteSql(QStringLiteral("select cReadId,bCards from MJ_ReadInfo where cDoorId=? order by cReadId"),
                                  {door});
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
            out << rs.Text(0) + QLatin1Char('=') + rs.Text(1);
        return out.join(QLatin1Char(','));
    }
    // Writes total/needed and then the cards in iCardOrder, as in 2/2 00A1B2C3 00112233. A door
    // without a rule gives a dash, and cards are appended even then, so leftover cards without a
    // rule would show too.
    static QString Rule(const QString &door)
    {
        Recordset rs = ExecuteSql(QStringLiteral("select iTotalCards,iNeedCards from MJ_MacMoreCards where cDoorId=?"), {door});
        QString out = rs.IsOpen() && !rs.Eof() ? rs.Text(0) + QLatin1Char('/') + rs.Text(1) : QStringLiteral("-");
        Recordset cards = ExecuteSql(
            QStringLiteral("select vCardNo from MJ_MacMoreCardsInfo where cDoorId=? order by iCardOrder"), {door});
        for (; cards.IsOpen() && !cards.Eof(); cards.MoveNext())
            out += QLatin1Char(' ') + cards.Text(0);
        return out;
    }
};

// QTest calls this after each test and each data row, also after a failed one. Both settings are
// global and changed by tests here; without the reset a later test would search by decimal number
// or miss the cards of hidden departments.
void TestDoors2MultiCard::cleanup()
{
    SetVisibleDeparts(QString());
    gCardShowType = 1;
}

// The number needed is typed as text. Accepted are plain digits from 0 to the size of the group,
// with blanks around them allowed. The row for a door not in use skips the check and stores 0.
void TestDoors2MultiCard::countChecks_data()
{
    QTest::addColumn<int>("cards");
    QTest::addColumn<QString>("needed");
    QTest::addColumn<bool>("work");
    QTest::addColumn<int>("stored"); // -1: refused with "ErrTip1"
    QTest::newRow("0 of 5") << 5 << "0" << true << 0;
    QTest::newRow("5 of 5") << 5 << "5" << true << 5;
    QTest::newRow("3 with blanks") << 5 << " 3 " << true << 3;
    QTest::newRow("6 of 5") << 5 << "6" << true << -1;
    QTest::newRow("-1") << 5 << "-1" << true << -1;
    QTest::newRow("not a number") << 5 << "x" << true << -1;
    QTest::newRow("empty") << 5 << "" << true << -1;
    QTest::newRow("a fraction") << 5 << "2.5" << true << -1;
    QTest::newRow("a sign") << 5 << "+2" << true << -1;
    QTest::newRow("20 of 20") << 20 << "20" << true << 20;
    QTest::newRow("21 of 20") << 20 << "21" << true << -1;
    QTest::newRow("empty group, 0") << 0 << "0" << true << 0;
    QTest::newRow("not in use: no check") << 5 << "x" << false << 0;
}

// Puts the row's employees into the group, types the number and saves. A refused number must leave
// no rule and send no frame; an accepted one is followed into the table, the frame and the
// simulator.
void TestDoors2MultiCard::countChecks()
{
    QFETCH(int, cards);
    QFETCH(QString, needed);
    QFETCH(bool, work);
    QFETCH(int, stored);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0001", 2, 12, Doors2Port(1, 10));
    QVERIFY(ctl);
    AddEmployees(cards);
    auto w = Open("M0001-1", 2);
    Tick(w.get(), "chkBWork", work);
    // Entry alone is ticked, which accounts for flags 01 in the frame.
    Tick(w.get(), "chkBCardsIn", true);
    FindAll(w.get());
    Child<QPushButton>(w.get(), "cmdAllFrom1")->click();
    QCOMPARE(w->Chooser()->GroupCount(), cards);
    Child<QLineEdit>(w.get(), "txtCardsCounts")->setText(needed);
    w->cmdUpYes_Click();
    if (stored < 0) {
        QCOMPARE(app.ui().lastText(), Lang("frmCardsInfo", "ErrTip1"));
        QCOMPARE(Rule("M0001-1"), QStringLiteral("-"));
        QVERIFY(sim.log().isEmpty());
        return;
    }
    QCOMPARE(Rule("M0001-1").section(QLatin1Char(' '), 0, 0), QStringLiteral("%1/%2").arg(cards).arg(stored));
    QCOMPARE(sim.log().size(), 1);
    // Flags, the number needed in hex, and the cards filled to twenty slots.
    const QString data = sim.log().at(0).dataHex;
    // After the door byte come the flags and the number in hex, so 20 gives 0114. A door not in
    // use gives 0000.
    QCOMPARE(data.mid(2, 4), QStringLiteral("%1%2").arg(work ? "01" : "00").arg(stored, 2, 16, QLatin1Char('0')).toUpper());
    // The simulator counts doors from 0, so door M0001-1 is entry 0.
    QCOMPARE(ctl->options.multiCard[0].needed, quint8(stored));
    // The cards go out even when the door is not in use; the flags and the number are what become
    // 0.
    QCOMPARE(ctl->options.multiCard[0].cards.size(), cards);
    // Twenty slots of eight digits make the 160 zeros.
    if (cards == 0)
        QCOMPARE(data.mid(6, 160), QString(160, '0'));
    QCOMPARE(app.ui().lastText(), Lang("frmCardsInfo", "SeetingOk"));
    QCOMPARE(Child<QLabel>(w.get(), "lblCount")->text(), QString::number(cards));
}

// One- and two-door controllers have two readers per door, entry then exit, so door 2 owns readers
// 3 and 4. Four-door controllers have one reader per door. The flags byte is 1 for entry plus 2
// for exit, so both boxes give 03.
void TestDoors2MultiCard::readerFlagsPerType_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("door");
    QTest::addColumn<bool>("work");
    QTest::addColumn<bool>("in");
    QTest::addColumn<bool>("out");
    QTest::addColumn<QString>("flags");   // bCards of the door's readers
    QTest::addColumn<QString>("sent");    // door and flags bytes of "17"
    QTest::newRow("one door, both") << "0100012" << "M0001-1" << true << true << true << "1=1,2=1" << "0103";
    QTest::newRow("one door, not in use") << "0100012" << "M0001-1" << false << true << true << "1=0,2=0" << "0100";
    QTest::newRow("two doors, door 1 entry") << "0200012" << "M0001-1" << true << true << false << "1=1,2=0" << "0101";
    QTest::newRow("two doors, door 2 exit") << "0200012" << "M0001-2" << true << false << true << "3=0,4=1" << "0202";
    QTest::newRow("four doors, door 3") << "0400012" << "M0001-3" << true << true << false << "3=1" << "0301";
    QTest::newRow("four doors, not in use") << "0400012" << "M0001-4" << false << true << false << "4=0" << "0400";
}

void TestDoors2MultiCard::readerFlagsPerType()
{
    QFETCH(QString, serial);
    QFETCH(QString, door);
    QFETCH(bool, work);
    QFETCH(bool, in);
    QFETCH(bool, out);
    QFETCH(QString, flags);
    QFETCH(QString, sent);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0001", serial.left(2).toInt(), 12, Doors2Port(1, 11));
    QVERIFY(ctl);
    // The readers start at 1, so a 0 in the result proves that the save wrote it.
    ExecuteSql(QStringLiteral("update MJ_ReadInfo set bCards=1 where cDoorId=?"), {door});
    auto w = Open(door, serial.left(2).toInt());
    // Open has already ticked boxes from the preset flags; these lines replace them with the row's
    // own choice.
    Tick(w.get(), "chkBWork", work);
    Tick(w.get(), "chkBCardsIn", in);
    Tick(w.get(), "chkBCardsOut", out);
    QCOMPARE(Child<QGroupBox>(w.get(), "Frame1")->isEnabled(), work);
    // The group is empty, so 0 passes the count check.
    Child<QLineEdit>(w.get(), "txtCardsCounts")->setText("0");
    w->cmdUpYes_Click();
    QCOMPARE(Flags(door), flags);
    QCOMPARE(sim.log().size(), 1);
    QCOMPARE(sim.log().at(0).baseCode, QStringLiteral("17"));
    QCOMPARE(sim.log().at(0).dataHex.left(4), sent);
}

// Follows one group through three saves: with the cards in the order they were picked, in the
// order of a sorted list, and with a controller that does not answer.
void TestDoors2MultiCard::uploadFrameAndOrder()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", QString());
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0001", 2, 12, Doors2Port(1, 12 + 20 * engineRow));
    QVERIFY(ctl);
    AddEmployee("E1", "Zed", "Sales", "10596035", "00A1B2C3");
    AddEmployee("E2", "Amy", "Sales", "01122867", "00112233");
    AddEmployee("E3", "Kim", "Sales", "01122868", "00112234");
    auto w = Open("M0001-2", 2);
    Tick(w.get(), "chkBWork");
    Tick(w.get(), "chkBCardsOut");
    // The full card number leaves one hit, which the next click moves, so the group grows in
    // picking order.
    FindAll(w.get(), "10596035");
    Child<QPushButton>(w.get(), "cmdOneFrom1")->click();
    FindAll(w.get(), "01122867");
    Child<QPushButton>(w.get(), "cmdOneFrom1")->click();
    Child<QLineEdit>(w.get(), "txtCardsCounts")->setText("2");
    w->cmdUpYes_Click();
    QCOMPARE(sim.log().size(), 1);
    // Door 02, flags 02, number 02 and the two cards are followed by 76 zero bytes. Length 60 is
    // 96, the byte count of the whole frame, and 03A5 is 933, the sum of the bytes before it.
    QCOMPARE(sim.log().at(0).rawHex,
             QStringLiteral("9E02000C176002020200A1B2C300112233") + QString(152, '0') + QStringLiteral("03A59D"));
    QCOMPARE(Flags("M0001-2"), QStringLiteral("3=0,4=1"));
    QCOMPARE(Rule("M0001-2"), QStringLiteral("2/2 00A1B2C3 00112233"));
    QCOMPARE(LastLogLine(), Lang("frmCardsInfo", "SeetingOk") + QStringLiteral("[M0001-0200012]"));
    // After the save the group shows in employee-number order.
    QCOMPARE(ListTexts(Child<QTreeWidget>(w.get(), "ListView2"), 1), (QStringList{"E1", "E2"}));

    // Sorting the group by name changes the order the next save stores and sends.
    FindAll(w.get(), "01122868");
    Child<QPushButton>(w.get(), "cmdOneFrom1")->click();
    auto *group = Child<QTreeWidget>(w.get(), "ListView2");
    // Emits the header's signal in place of a mouse click; section 2 is the name column.
    group->header()->sectionClicked(2);
    QCOMPARE(ListTexts(group, 2), (QStringList{"Amy", "Kim", "Zed"}));
    w->cmdUpYes_Click();
    // The number needed is still the 2 typed before, while the total has grown to 3.
    QCOMPARE(Rule("M0001-2"), QStringLiteral("3/2 00112233 00112234 00A1B2C3"));
    QCOMPARE(ctl->options.multiCard[1].cards, (QList<quint32>{0x112233, 0x112234, 0xA1B2C3}));

    // Not taken: the rule stays stored, the error is shown and logged.
    ctl->faults.append(SimFault{SimFault::NoReply});
    Tick(w.get(), "chkBWork", false);
    w->cmdUpYes_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmCardsInfo", "SeetingErr"));
    QCOMPARE(LastLogLine(), Lang("frmCardsInfo", "SeetingErr") + QStringLiteral("[M0001-0200012]"));
    // With the enable box off the number becomes 0 while the three cards stay in the rule. The row
    // has changed although the controller gave no answer, because this window stores before it
    // sends.
    QCOMPARE(Rule("M0001-2").left(4), QStringLiteral("3/0 "));
    QCOMPARE(Flags("M0001-2"), QStringLiteral("3=0,4=0"));
}

// Nothing is saved here, so the controller is registered without a simulator. Later steps build on
// the lists left by earlier ones.
void TestDoors2MultiCard::chooserLimitAndSearch()
{
    TESTAPP_FOR_ENGINE(app);
    RegisterDoorController("M0001", "0200012");
    AddEmployees(22);
    // Each card with a special sign has a neighbour that would match too if the sign worked as a
    // wildcard: 5%67 with 5867, and 1_34 with 1234.
    AddEmployee("P1", "Pct", "Works", "5%67", "00005067");
    AddEmployee("P2", "Pln", "Works", "5867", "00005867");
    AddEmployee("U1", "Und", "Works", "1_34", "00001034");
    AddEmployee("U2", "Unp", "Works", "1234", "00001234");
    auto w = Open("M0001-1", 2);
    Tick(w.get(), "chkBWork");
    auto *search = Child<QTreeWidget>(w.get(), "ListView1");
    auto *group = Child<QTreeWidget>(w.get(), "ListView2");
    // A prefix search; "%" and "_" typed match only themselves.
    FindAll(w.get(), "5%");
    QCOMPARE(ListTexts(search, 1), QStringList{"P1"});
    FindAll(w.get(), "1_");
    QCOMPARE(ListTexts(search, 1), QStringList{"U1"});
    // The cards 20010 to 20019 match, ten in number.
    FindAll(w.get(), "2001");
    QCOMPARE(search->topLevelItemCount(), 10);
    // Walking all in: a complete walk empties the search list.
    Child<QPushButton>(w.get(), "cmdAllFrom1")->click();
    QCOMPARE(group->topLevelItemCount(), 10);
    QCOMPARE(search->topLevelItemCount(), 0);
    // Found again, the same cards are not added twice; at twenty the walk stops at once and the
    // search list stays as it was.
    FindAll(w.get(), "200");
    QCOMPARE(search->topLevelItemCount(), 22);
    // Ten of the 22 are already in the group, twelve are new and ten places are free, so the walk
    // cannot finish.
    Child<QPushButton>(w.get(), "cmdAllFrom1")->click();
    QCOMPARE(group->topLevelItemCount(), 20);
    QCOMPARE(search->topLevelItemCount(), 22);
    QCOMPARE(Child<QLabel>(w.get(), "lblCount")->text(), QStringLiteral("20"));
    // A single move is bound by the same limit as the walk.
    search->setCurrentItem(search->topLevelItem(21));
    Child<QPushButton>(w.get(), "cmdOneFrom1")->click();
    QCOMPARE(group->topLevelItemCount(), 20);
    Child<QPushButton>(w.get(), "cmdAllFrom1")->click();
    QCOMPARE(group->topLevelItemCount(), 20);
    QCOMPARE(search->topLevelItemCount(), 22);
    // All back: cards the search list lacks are added to it in group order; the group empties.
    FindAll(w.get(), "20001");
    // The search list holds 20001, which is also in the group; the other nineteen are added, which
    // makes 20 rows without a duplicate.
    Child<QPushButton>(w.get(), "cmdAllTo1")->click();
    QCOMPARE(group->topLevelItemCount(), 0);
    QCOMPARE(search->topLevelItemCount(), 20);
    QCOMPARE(ListTexts(search).first(), QStringLiteral("20001"));
    // Decimal display: the search matches the start of the decimal number.
    gCardShowType = 2;
    ExecuteSql(QStringLiteral("update Employee set vCardNoD='987654' where vEmp_id='E05'"));
    // The window is opened after the display type has changed and E05 has received its decimal
    // number.
    auto d = Open("M0001-1", 2);
    FindAll(d.get(), "9876");
    QCOMPARE(ListTexts(Child<QTreeWidget>(d.get(), "ListView1")), QStringList{"987654"});
    // Column 4 still carries the hexadecimal card number, whichever form the first column shows.
    QCOMPARE(Child<QTreeWidget>(d.get(), "ListView1")->topLevelItem(0)->text(4), QStringLiteral("00020005"));
}

// The input is valid and would pass the count check, so the failure comes from the database alone.
// It is brought about after the window has loaded, just before the save.
void TestDoors2MultiCard::failedSaveSendsNothing()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0001", 2, 12, Doors2Port(1, 13));
    QVERIFY(ctl);
    AddEmployees(2);
    auto w = Open("M0001-1", 2);
    Tick(w.get(), "chkBWork");
    Tick(w.get(), "chkBCardsIn");
    FindAll(w.get());
    Child<QPushButton>(w.get(), "cmdAllFrom1")->click();
    Child<QLineEdit>(w.get(), "txtCardsCounts")->setText("2");
    // The group's table is gone: the whole save rolls back and nothing is sent.
    ExecuteSql(QStringLiteral("drop table MJ_MacMoreCardsInfo"));
    // Statements prepared while the table existed are dropped, so the save has to prepare them
    // anew.
    ForgetPreparedStatements();
    // Messages from the setup are cleared, so what is shown afterwards comes from the save.
    app.ui().clear();
    w->cmdUpYes_Click();
    QVERIFY(sim.log().isEmpty());
    // Entry was ticked, so a save that went through would give 1=1,2=0.
    QCOMPARE(Flags("M0001-1"), QStringLiteral("1=0,2=0"));
    // The card query cannot open without its table and adds nothing, so the dash speaks for the
    // rule row.
    QCOMPARE(Rule("M0001-1"), QStringLiteral("-"));
    QVERIFY(!app.ui().shown.empty());
    QVERIFY(app.ui().lastText() != Lang("frmCardsInfo", "SeetingOk"));
}

// The operator sees Sales, while the stored group holds a card from Works. The test follows that
// card through loading, the limit, the count check and the upload.
void TestDoors2MultiCard::unseenCardsStayInTheGroup()
{
    TESTAPP_FOR_ENGINE(app);
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0001", 2, 12, Doors2Port(1, 14 + 20 * engineRow));
    QVERIFY(ctl);
    AddEmployee("W1", "Wes", "Works", "90000001", "09000001");
    AddEmployees(20);
    ExecuteSql(QStringLiteral("insert into MJ_MacMoreCards(cDoorId,iTotalCards,iNeedCards) values('M0001-1',1,1)"));
    ExecuteSql(QStringLiteral("insert into MJ_MacMoreCardsInfo(cDoorId,vCardNo) values('M0001-1','09000001')"));
    // Set before Open, because loading is what splits the group into shown and kept cards.
    SetVisibleDeparts("Sales");
    auto w = Open("M0001-1", 2);
    QCOMPARE(w->Chooser()->GroupCount(), 0);
    QCOMPARE(w->KeptCards(), QStringList{"09000001"});
    // The number needed comes from the stored rule, not from the cards on show.
    QCOMPARE(Child<QLineEdit>(w.get(), "txtCardsCounts")->text(), QStringLiteral("1"));
    Tick(w.get(), "chkBWork");
    FindAll(w.get());
    Child<QPushButton>(w.get(), "cmdAllFrom1")->click();
    // The unseen card holds one of the twenty places.
    QCOMPARE(w->Chooser()->GroupCount(), 19);
    // The number 20 is accepted although the chooser shows 19, since the kept card counts towards
    // the group.
    Child<QLineEdit>(w.get(), "txtCardsCounts")->setText("20");
    w->cmdUpYes_Click();
    QCOMPARE(Rule("M0001-1").left(6), QStringLiteral("20/20 "));
    // The kept card goes behind the visible ones, in the table as well as in the frame.
    QVERIFY(Rule("M0001-1").endsWith(" 09000001"));
    QCOMPARE(ctl->options.multiCard[0].cards.size(), 20);
    QCOMPARE(ctl->options.multiCard[0].cards.last(), quint32(0x09000001));
}

QTEST_MAIN(TestDoors2MultiCard)
#include "tst_doors2_multicard.moc"
