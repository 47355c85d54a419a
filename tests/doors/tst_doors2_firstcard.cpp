// First-card opening: the card chooser's limit of ten and its moves, the opening of a door's
// stored rule (times, modes, weekdays, cards), the "32" upload and clear byte for byte under the
// 26-bit and 34-bit card protocols, the database written only after the controller took the
// command, the cards an operator cannot see kept with the door, and the failures.
#include "Doors2Fixture.h"

#include "doors/CardChooser.h"
#include "doors/frmMacFirstOpenDoorInfo.h"
#include "shell/TimeTextBox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

class TestDoors2FirstCard : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void chooserLimitAndMoves_data() { TestApp::AddEngineRows(); }
    void chooserLimitAndMoves();
    void searchFilters_data() { TestApp::AddEngineRows(); }
    void searchFilters();
    void uploadAndClear_data() { TestApp::AddEngineRows(); }
    void uploadAndClear();
    void wideCardFrame();
    void unseenCardsStayWithTheDoor_data() { TestApp::AddEngineRows(); }
    void unseenCardsStayWithTheDoor();
    void failuresChangeNothing();

private:
    static std::unique_ptr<frmMacFirstOpenDoorInfo> Open(const QString &doorId)
    {
        auto w = std::make_unique<frmMacFirstOpenDoorInfo>();
        MakePatient(w->Exchange());
        w->setProperty("DoorId", doorId);
        return w;
    }
    static void Find(QWidget *w, const QString &card, int depart = 0)
    {
        Child<QLineEdit>(w, "txtCardNo")->setText(card);
        Child<QComboBox>(w, "cmbDepart")->setCurrentIndex(depart);
        Child<QPushButton>(w, "cmdFind")->click();
    }
    // Finds one card and moves it to the door's list.
    static void Choose(QWidget *w, const QString &card)
    {
        Find(w, card);
        Child<QPushButton>(w, "cmdOneFrom1")->click();
    }
    static QStringList StoredCards(const QString &door)
    {
        QStringList out;
        Recordset rs = ExecuteSql(QStringLiteral("select cCardNo from MJ_MacFirstOpenDoor where cDoorId=? order by cCardNo"),
                                  {door});
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
            out << rs.Text(0);
        return out;
    }
    static QString DoorRule(const QString &door)
    {
        Recordset rs = ExecuteSql(QStringLiteral("select cBeginTime,iCommandWayBegin,cEndTime,iCommandWayEnd,iWeekIndex"
                                                 " from MJ_DoorInfo where cDoorId=?"),
                                  {door});
        QStringList cells;
        for (int i = 0; rs.IsOpen() && !rs.Eof() && i < 5; ++i)
            cells << rs.Text(i);
        return cells.join(QLatin1Char('/'));
    }
};

void TestDoors2FirstCard::cleanup()
{
    SetVisibleDeparts(QString());
    gCardProtocol = QStringLiteral("0");
    gCardShowType = 1;
}

void TestDoors2FirstCard::chooserLimitAndMoves()
{
    TESTAPP_FOR_ENGINE(app);
    RegisterDoorController("M0001", "0200001");
    for (int i = 1; i <= 15; ++i)
        AddEmployee(QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Name %1").arg(i), "Sales",
                    QStringLiteral("100%1").arg(i, 2, 10, QLatin1Char('0')),
                    QStringLiteral("000100%1").arg(i, 2, 10, QLatin1Char('0')));
    auto w = Open("M0001-1");
    Tick(w.get(), "chkBWork");
    auto *left = Child<QTreeWidget>(w.get(), "ListView1");
    auto *right = Child<QTreeWidget>(w.get(), "ListView2");
    QCOMPARE(right->columnCount(), 5);
    QVERIFY(right->isColumnHidden(4));
    Find(w.get(), QString());
    QCOMPARE(left->topLevelItemCount(), 15);
    // All to the right stops at ten, the rest stays.
    Child<QPushButton>(w.get(), "cmdAllFrom1")->click();
    QCOMPARE(right->topLevelItemCount(), 10);
    QCOMPARE(left->topLevelItemCount(), 5);
    // A full list takes nothing more, silently.
    app.ui().clear();
    left->setCurrentItem(left->topLevelItem(0));
    Child<QPushButton>(w.get(), "cmdOneFrom1")->click();
    QCOMPARE(right->topLevelItemCount(), 10);
    QCOMPARE(app.ui().shown.size(), size_t(0));
    QCOMPARE(w->Chooser()->GroupHexCards().size(), 10);

    // One back: a card the search list already holds is only removed.
    Find(w.get(), QString());
    QCOMPARE(left->topLevelItemCount(), 15);
    const auto text = [](int i) { return QStringLiteral("100%1").arg(i, 2, 10, QLatin1Char('0')); };
    for (int i = 1; i <= 2; ++i) {
        right->setCurrentItem(right->topLevelItem(0));
        Child<QPushButton>(w.get(), "cmdOneTo1")->click();
        QCOMPARE(ListTexts(left).count(text(i)), 1);
    }
    QCOMPARE(right->topLevelItemCount(), 8);
    // A card already in the door's list: the one-row move does nothing ...
    left->setCurrentItem(left->findItems(text(5), Qt::MatchExactly).value(0));
    Child<QPushButton>(w.get(), "cmdOneFrom1")->click();
    QCOMPARE(right->topLevelItemCount(), 8);
    QCOMPARE(left->topLevelItemCount(), 15);
    // ... and the all-rows move stops there, the cards before it moved.
    left->setCurrentItem(left->findItems(text(2), Qt::MatchExactly).value(0));
    Child<QPushButton>(w.get(), "cmdAllFrom1")->click();
    QCOMPARE(right->topLevelItemCount(), 9);
    QCOMPARE(ListTexts(right).last(), text(2));
    QVERIFY(ListTexts(left).contains(text(3)));
    // All back stops at the first card the search list holds, after taking it out.
    right->setCurrentItem(right->topLevelItem(0));
    Child<QPushButton>(w.get(), "cmdAllTo1")->click();
    QCOMPARE(right->topLevelItemCount(), 8);
    QCOMPARE(left->topLevelItemCount(), 14);
    // Double clicks move one row; a header click sorts, ascending then descending.
    emit right->itemDoubleClicked(right->currentItem(), 0);
    QCOMPARE(right->topLevelItemCount(), 7);
    left->header()->sectionClicked(2);
    const QStringList up = ListTexts(left, 2);
    QStringList sorted = up;
    sorted.sort();
    QCOMPARE(up, sorted);
    left->header()->sectionClicked(2);
    QCOMPARE(ListTexts(left, 2).first(), sorted.last());
}

void TestDoors2FirstCard::searchFilters()
{
    TESTAPP_FOR_ENGINE(app);
    RegisterDoorController("M0001", "0200001");
    AddDepart("Sales");
    AddDepart("Works");
    AddEmployee("E1", "Ann", "Sales", "00112233", "00112233", "1122867");
    AddEmployee("E2", "Bob", "Works", "00445566", "00445566", "4478310");
    AddEmployee("E3", "Cid", "Works", "", "");
    auto w = Open("M0001-1");
    Tick(w.get(), "chkBWork");
    auto *left = Child<QTreeWidget>(w.get(), "ListView1");
    auto *departs = Child<QComboBox>(w.get(), "cmbDepart");
    QCOMPARE(departs->count(), 3);
    QCOMPARE(departs->itemText(0), QLatin1Char('<') + Lang("frmMacFirstOpenDoorInfo", "All") + QLatin1Char('>'));
    // The card filter is an exact match on the shown number: its last digits find nothing.
    Find(w.get(), "12233");
    QCOMPARE(left->topLevelItemCount(), 0);
    Find(w.get(), "00112233");
    QCOMPARE(ListTexts(left), QStringList{"00112233"});
    QCOMPARE(left->topLevelItem(0)->text(4), QStringLiteral("00112233"));
    // Persons without a card are never offered; a department narrows the search.
    Find(w.get(), QString(), 2);
    QCOMPARE(ListTexts(left, 1), QStringList{"E2"});
    // A department-limited operator sees only the persons of his departments.
    SetVisibleDeparts("Sales");
    auto limited = Open("M0001-1");
    Tick(limited.get(), "chkBWork");
    QCOMPARE(Child<QComboBox>(limited.get(), "cmbDepart")->count(), 2);
    Find(limited.get(), QString());
    QCOMPARE(ListTexts(Child<QTreeWidget>(limited.get(), "ListView1"), 1), QStringList{"E1"});
    // Decimal display: a row without a decimal number has no text and never moves.
    SetVisibleDeparts(QString());
    gCardShowType = 2;
    ExecuteSql(QStringLiteral("update Employee set vCardNoD='' where vEmp_id='E2'"));
    auto decimal = Open("M0001-1");
    Tick(decimal.get(), "chkBWork");
    Find(decimal.get(), QString());
    auto *dl = Child<QTreeWidget>(decimal.get(), "ListView1");
    QCOMPARE(dl->topLevelItemCount(), 2);
    Child<QPushButton>(decimal.get(), "cmdAllFrom1")->click();
    QCOMPARE(ListTexts(Child<QTreeWidget>(decimal.get(), "ListView2")), QStringList{"1122867"});
    QCOMPARE(ListTexts(dl), QStringList{""});
}

void TestDoors2FirstCard::uploadAndClear()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", QString());
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0001", 4, 12, Doors2Port(0, 10 + 20 * engineRow));
    QVERIFY(ctl);
    AddEmployee("E1", "Ann", "Sales", "10596035", "00A1B2C3");
    AddEmployee("E2", "Bob", "Sales", "01122867", "00112233");
    // A stored card row of nobody: the save replaces the door's rows by the listed cards.
    ExecuteSql(QStringLiteral("insert into MJ_MacFirstOpenDoor(cCardNo,cDoorId) values('00FFFFFF','M0001-2')"));
    auto w = Open("M0001-2");
    QVERIFY(!Ticked(w.get(), "chkBWork"));
    Tick(w.get(), "chkBWork");
    QCOMPARE(Child<TimeTextBox>(w.get(), "beginTime")->Text(), QStringLiteral("00:00"));
    QCOMPARE(Child<TimeTextBox>(w.get(), "endTime")->Text(), QStringLiteral("23:59"));
    QCOMPARE(Child<QComboBox>(w.get(), "cmbCommandWayBegin")->currentText(),
             QStringLiteral("3 - ") + Lang("frmMacFirstOpenDoorInfo", "Online"));
    Child<TimeTextBox>(w.get(), "beginTime")->SetText("08:05");
    Child<TimeTextBox>(w.get(), "endTime")->SetText("18:30");
    Child<QComboBox>(w.get(), "cmbCommandWayBegin")->setCurrentIndex(0);
    Child<QComboBox>(w.get(), "cmbCommandWayEnd")->setCurrentIndex(2);
    Tick(w.get(), "isApplay_0");
    Tick(w.get(), "isApplay_4");
    Choose(w.get(), "10596035");
    Choose(w.get(), "01122867");
    w->cmdSave_Click();
    QCOMPARE(sim.log().size(), 1);
    QCOMPARE(sim.log().at(0).rawHex,
             QStringLiteral("9E04000C3230020008050118300344A1B2C3112233") + QString(48, '0') + QStringLiteral("042B9D"));
    const SimFirstCardRule &rule = ctl->options.firstCard[1];
    QCOMPARE(rule.beginHour, quint8(0x08));
    QCOMPARE(rule.endMinute, quint8(0x30));
    QCOMPARE(rule.weekMask, quint8(0x44));
    QCOMPARE(rule.cards, (QList<quint32>{0xA1B2C3, 0x112233}));
    QCOMPARE(DoorRule("M0001-2"), QStringLiteral("08:05/1/18:30/3/68"));
    QCOMPARE(StoredCards("M0001-2"), (QStringList{"00112233", "00A1B2C3"}));
    QCOMPARE(app.ui().lastText(), Lang("frmMacFirstOpenDoorInfo", "UploadOK"));
    QCOMPARE(LastLogLine(), QStringLiteral("[M0001-0400012]") + Lang("frmMacFirstOpenDoorInfo", "UploadOK"));

    // The next opening shows the stored rule, modes included.
    auto again = Open("M0001-2");
    QVERIFY(Ticked(again.get(), "chkBWork"));
    QVERIFY(Child<QGroupBox>(again.get(), "Frame2")->isEnabled());
    QCOMPARE(Child<TimeTextBox>(again.get(), "beginTime")->Text(), QStringLiteral("08:05"));
    QCOMPARE(Child<TimeTextBox>(again.get(), "endTime")->Text(), QStringLiteral("18:30"));
    QCOMPARE(Child<QComboBox>(again.get(), "cmbCommandWayBegin")->currentIndex(), 0);
    QCOMPARE(Child<QComboBox>(again.get(), "cmbCommandWayEnd")->currentIndex(), 2);
    QStringList days;
    for (int i = 0; i < 7; ++i)
        days << (Ticked(again.get(), QStringLiteral("isApplay_%1").arg(i)) ? "1" : "0");
    QCOMPARE(days.join(QString()), QStringLiteral("1000100"));
    QCOMPARE(Child<QTreeWidget>(again.get(), "ListView2")->topLevelItemCount(), 2);

    // Clear: the door number and everything else zero, whatever the boxes hold; every card row
    // of the door goes.
    ExecuteSql(QStringLiteral("insert into MJ_MacFirstOpenDoor(cCardNo,cDoorId) values('00EEEEEE','M0001-2')"));
    Tick(again.get(), "chkBWork", false);
    QVERIFY(!Child<QGroupBox>(again.get(), "Frame3")->isEnabled());
    app.ui().clear();
    again->cmdSave_Click();
    QCOMPARE(sim.log().last().dataHex, QStringLiteral("02") + QString(76, '0'));
    QCOMPARE(ctl->options.firstCard[1].cards.size(), 0);
    QCOMPARE(DoorRule("M0001-2"), QStringLiteral("00:00/0/00:00/0/0"));
    QCOMPARE(StoredCards("M0001-2"), QStringList());
    QCOMPARE(app.ui().lastText(), Lang("frmMacFirstOpenDoorInfo", "Finish"));
    auto cleared = Open("M0001-2");
    QVERIFY(!Ticked(cleared.get(), "chkBWork"));
    QVERIFY(!Child<QGroupBox>(cleared.get(), "Frame2")->isEnabled());
    QCOMPARE(Child<TimeTextBox>(cleared.get(), "beginTime")->Text(), QStringLiteral("00:00"));
    QCOMPARE(Child<TimeTextBox>(cleared.get(), "endTime")->Text(), QStringLiteral("23:59"));
    for (int i = 0; i < 7; ++i)
        QVERIFY(!Ticked(cleared.get(), QStringLiteral("isApplay_%1").arg(i)));
}

void TestDoors2FirstCard::wideCardFrame()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0001", 4, 12, Doors2Port(0, 11));
    QVERIFY(ctl);
    gCardProtocol = QStringLiteral("1");
    AddEmployee("E1", "Ann", "Sales", "169552957", "0A1B2C3D");
    AddEmployee("E2", "Bob", "Sales", "43981", "0000ABCD");
    auto w = Open("M0001-2");
    Tick(w.get(), "chkBWork");
    Child<TimeTextBox>(w.get(), "beginTime")->SetText("08:05");
    Child<TimeTextBox>(w.get(), "endTime")->SetText("18:30");
    Child<QComboBox>(w.get(), "cmbCommandWayBegin")->setCurrentIndex(0);
    Tick(w.get(), "isApplay_0");
    Tick(w.get(), "isApplay_4");
    Choose(w.get(), "169552957");
    Choose(w.get(), "43981");
    w->cmdSave_Click();
    QCOMPARE(sim.log().size(), 1);
    QCOMPARE(sim.log().at(0).rawHex, QStringLiteral("9E04000C3240020008050118300344") + QStringLiteral("0A1B2C3D0000ABCD")
                                         + QString(76, '0') + QStringLiteral("03C59D"));
    QCOMPARE(ctl->options.firstCard[1].slotBytes, 4);
    QCOMPARE(ctl->options.firstCard[1].cards, (QList<quint32>{0x0A1B2C3D, 0xABCD}));
    // The 34-bit clear carries ten zero slots of four bytes.
    Tick(w.get(), "chkBWork", false);
    w->cmdSave_Click();
    QCOMPARE(sim.log().last().rawHex.left(12), QStringLiteral("9E04000C3240"));
    QCOMPARE(sim.log().last().dataHex, QStringLiteral("02") + QString(108, '0'));
}

void TestDoors2FirstCard::unseenCardsStayWithTheDoor()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", QString());
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0001", 2, 12, Doors2Port(0, 12 + 20 * engineRow));
    QVERIFY(ctl);
    // Numbers that sort as they were added: the search lists in number order.
    AddEmployee("E01", "Ann", "Sales", "00000001", "00000001");
    AddEmployee("E02", "Bob", "Works", "00000002", "00000002");
    for (int i = 3; i <= 12; ++i)
        AddEmployee(QStringLiteral("E%1").arg(i, 2, 10, QLatin1Char('0')), "X", "Sales", QStringLiteral("000000%1").arg(i, 2, 10, QLatin1Char('0')),
                    QStringLiteral("000000%1").arg(i, 2, 10, QLatin1Char('0')));
    for (const char *card : {"00000001", "00000002"})
        ExecuteSql(QStringLiteral("insert into MJ_MacFirstOpenDoor(cCardNo,cDoorId) values(?,'M0001-1')"), {QString::fromLatin1(card)});
    SetVisibleDeparts("Sales");
    auto w = Open("M0001-1");
    QVERIFY(Ticked(w.get(), "chkBWork"));
    QCOMPARE(ListTexts(Child<QTreeWidget>(w.get(), "ListView2")), QStringList{"00000001"});
    QCOMPARE(w->KeptCards(), QStringList{"00000002"});
    // The unseen card takes its slot: nine more fit beside it.
    Find(w.get(), QString());
    auto *left = Child<QTreeWidget>(w.get(), "ListView1");
    left->setCurrentItem(left->findItems("00000003", Qt::MatchExactly).value(0));
    Child<QPushButton>(w.get(), "cmdAllFrom1")->click();
    QCOMPARE(Child<QTreeWidget>(w.get(), "ListView2")->topLevelItemCount(), 9);
    w->cmdSave_Click();
    QCOMPARE(ctl->options.firstCard[0].cards.size(), 10);
    QCOMPARE(ctl->options.firstCard[0].cards.last(), quint32(2));
    QVERIFY(StoredCards("M0001-1").contains("00000002"));
    QCOMPARE(StoredCards("M0001-1").size(), 10);
}

void TestDoors2FirstCard::failuresChangeNothing()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", QString());
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0001", 2, 12, Doors2Port(0, 13));
    QVERIFY(ctl);
    AddEmployee("E1", "Ann", "Sales", "00000001", "00000001");
    ExecuteSql(QStringLiteral("insert into MJ_MacFirstOpenDoor(cCardNo,cDoorId) values('00000001','M0001-1')"));
    ExecuteSql(QStringLiteral("update MJ_DoorInfo set cBeginTime='07:00',iCommandWayBegin=1,cEndTime='19:00',"
                              "iCommandWayEnd=2,iWeekIndex=127 where cDoorId='M0001-1'"));
    const QString rule = DoorRule("M0001-1");
    auto w = Open("M0001-1");
    // A time that is no time of day: nothing sent.
    Child<TimeTextBox>(w.get(), "endTime")->SetText("24:00");
    w->cmdSave_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmMacFirstOpenDoorInfo", "ValidTimeNeed"));
    QVERIFY(sim.log().isEmpty());
    // The controller keeps silent: an error, a log line, nothing stored.
    Child<TimeTextBox>(w.get(), "endTime")->SetText("20:00");
    ctl->faults.append(SimFault{SimFault::NoReply});
    w->cmdSave_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmMacFirstOpenDoorInfo", "UploadErr"));
    QCOMPARE(LastLogLine(), QStringLiteral("[M0001-0200012]") + Lang("frmMacFirstOpenDoorInfo", "UploadErr"));
    QCOMPARE(DoorRule("M0001-1"), rule);
    // A clear the controller did not take is an error, never "Finish".
    Tick(w.get(), "chkBWork", false);
    app.ui().clear();
    w->cmdSave_Click();
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), Lang("frmMacFirstOpenDoorInfo", "UploadPowerErr"));
    QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
    QCOMPARE(StoredCards("M0001-1"), QStringList{"00000001"});
    ctl->faults.clear();
    // A door without its controller row sends nothing and fails.
    ExecuteSql(QStringLiteral("delete from MJ_MacInfo"));
    sim.clearLog();
    Tick(w.get(), "chkBWork");
    w->cmdSave_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmMacFirstOpenDoorInfo", "UploadErr"));
    QVERIFY(sim.log().isEmpty());
    QCOMPARE(DoorRule("M0001-1"), rule);
}

QTEST_MAIN(TestDoors2FirstCard)
#include "tst_doors2_firstcard.moc"
