// The interlock and anti-passback windows: their code tables with the tick rules, the display of
// the stored setting, the order of storing and sending ("2C" stored first, "2D" only after the
// controller took it) against the simulator byte for byte, over UDP, a serial line and a host name
// handed over by the controller picker, and the failures: no reply, a bad checksum, a busy line,
// an unknown connection.
#include "Doors2Fixture.h"

#include "controllers/frmPubMacSele.h"
#include "devicelib/SerialPortMap.h"
#include "doors/frmLocksInfo.h"
#include "doors/frmReturnInfo.h"
#include "doors/DoorWindows.h"
#include "shell/WindowRegistry.h"

#include <QGroupBox>

// Windows are driven through their own check boxes and OK buttons, and results are read back in
// three places: the MJ_MoreTool row, the simulator's log and controller options, and the window's
// result grid. The slots ending in _data feed the slot of the same name, which QTest runs once per
// row. Tests build their windows with Open and compare table rows as one joined string.
class TestDoors2Interlock : public QObject {
    Q_OBJECT
private slots:
    void interlockCodes_data();
    void interlockCodes();
    void interlockTickRules();
    void returnCodes_data();
    void returnCodes();
    void interlockDisplay_data() { TestApp::AddEngineRows(); }
    void interlockDisplay();
    void returnDisplay_data() { TestApp::AddEngineRows(); }
    void returnDisplay();
    void interlockStoredThenSent_data() { TestApp::AddEngineRows(); }
    void interlockStoredThenSent();
    void returnStoredOnlyWhenTaken_data() { TestApp::AddEngineRows(); }
    void returnStoredOnlyWhenTaken();
    void serialLineFaults();
    void pickerHandsOverByHostName();
    void unknownConnectionIsAFailure();

private:
    // Sets the five connection properties and hands ownership to the caller. The window is not
    // shown, so a test that wants the stored setting on screen has to call show or Form_Resize
    // itself. The first two digits of the serial pick the door type: 0400012 is a four-door
    // controller.
    template <class W>
    static std::unique_ptr<W> Open(const QString &macId, const QString &serial, const QString &conn, const QString &ip,
                                   int port)
    {
        auto w = std::make_unique<W>();
        w->setProperty("MacId", macId);
        w->setProperty("MacSn", serial);
        w->setProperty("ConnType", conn);
        w->setProperty("MacIp", ip);
        w->setProperty("MacPort", port);
        MakePatient(w->Exchange());
        return w;
    }
    // A missing row or a failed query gives a marker text, so neither can be mistaken for a row
    // whose cLocks is empty.
    static QString StoredLocks(const QString &macId)
    {
        Recordset rs = ExecuteSql(QStringLiteral("select cLocks from MJ_MoreTool where cMacId=?"), {macId});
        return rs.IsOpen() && !rs.Eof() ? rs.Text(0) : QStringLiteral("<none>");
    }
    // Joins type, active flag, anti-passback code and interlock code with slashes, as in
    // 2/1/23/21. Both codes are read because the two windows share one row per controller, and a
    // save in one must leave the other's column as it was. An empty part, as in 2/0//21, is a
    // column that holds no text.
    static QString StoredReturn(const QString &macId)
    {
        Recordset rs = ExecuteSql(QStringLiteral("select iMacType,isReturn,cReturn,cLocks from MJ_MoreTool where cMacId=?"),
                                  {macId});
        return rs.IsOpen() && !rs.Eof()
                   ? rs.Text(0) + QLatin1Char('/') + rs.Text(1) + QLatin1Char('/') + rs.Text(2) + QLatin1Char('/') + rs.Text(3)
                   : QStringLiteral("<none>");
    }
};

// The first digit of a code is the door count and the second the chosen combination, with 0 for no
// interlock. For four doors the first pair gives 1, the second pair 2, both pairs 3, doors 1-2-3
// give 4 and all four give 5. One-door and lift serials have no interlock code, so an empty string
// is expected.
void TestDoors2Interlock::interlockCodes_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("work");
    QTest::addColumn<QStringList>("ticks"); // ticked in this order, each under the tick rules
    QTest::addColumn<QString>("code");
    QTest::newRow("two doors, nothing ticked") << "0200001" << true << QStringList{} << "20";
    QTest::newRow("two doors, 1 and 2") << "0200001" << true << QStringList{"chkReturn21"} << "21";
    // With the enable box off the ticked box is ignored and the code falls back to the door count
    // followed by 0.
    QTest::newRow("two doors, enable box off") << "0200001" << false << QStringList{"chkReturn21"} << "20";
    QTest::newRow("four doors, none") << "0400001" << true << QStringList{} << "40";
    QTest::newRow("four doors, 1 and 2") << "0400001" << true << QStringList{"chkReturn41"} << "41";
    QTest::newRow("four doors, 3 and 4") << "0400001" << true << QStringList{"chkReturn42"} << "42";
    QTest::newRow("four doors, two pairs") << "0400001" << true << QStringList{"chkReturn41", "chkReturn42"} << "43";
    // The third tick clears the two pairs, so 44 comes from chkReturn43 alone.
    QTest::newRow("four doors, pairs then 1-2-3") << "0400001" << true
                                                 << QStringList{"chkReturn41", "chkReturn42", "chkReturn43"} << "44";
    QTest::newRow("four doors, all four") << "0400001" << true << QStringList{"chkReturn44"} << "45";
    QTest::newRow("four doors, enable box off") << "0400001" << false << QStringList{"chkReturn41", "chkReturn42"} << "40";
    QTest::newRow("one door") << "0100001" << true << QStringList{} << "";
    QTest::newRow("lift") << "0600001" << true << QStringList{} << "";
}

// The code is worked out from the serial and the boxes, so neither a simulator nor a stored row is
// needed.
void TestDoors2Interlock::interlockCodes()
{
    QFETCH(QString, serial);
    QFETCH(bool, work);
    QFETCH(QStringList, ticks);
    QFETCH(QString, code);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    auto w = Open<frmLocksInfo>("M0001", serial, "TCP/IP", "127.0.0.2", 60000);
    // The enable box is set first and the ticks go in list order, since a later tick may clear an
    // earlier one.
    Tick(w.get(), "chkBWork", work);
    for (const QString &t : ticks)
        Tick(w.get(), t);
    QCOMPARE(w->InterlockCode(), code);
}

// Walks one four-door window through a chain of ticks in which later checks rest on the state left
// by earlier ones, so the order of the lines matters. The two pairs may stand together, while
// chkReturn43 clears both pairs, chkReturn44 clears chkReturn43, and chkReturn41 clears
// chkReturn44.
void TestDoors2Interlock::interlockTickRules()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    auto w = Open<frmLocksInfo>("M0001", "0400001", "TCP/IP", "127.0.0.2", 60000);
    Tick(w.get(), "chkBWork");
    Tick(w.get(), "chkReturn41");
    Tick(w.get(), "chkReturn42");
    Tick(w.get(), "chkReturn43");
    // Both pairs were ticked together up to here, which is combination 43; the third box replaces
    // them.
    QVERIFY(!Ticked(w.get(), "chkReturn41") && !Ticked(w.get(), "chkReturn42"));
    Tick(w.get(), "chkReturn44");
    QVERIFY(!Ticked(w.get(), "chkReturn43"));
    Tick(w.get(), "chkReturn41");
    // The exclusion also works in this direction: a pair box pushes out the all-four box.
    QVERIFY(!Ticked(w.get(), "chkReturn44"));
    // Unticking changes no other box; the enable box only switches the frames.
    Tick(w.get(), "chkReturn42");
    Tick(w.get(), "chkReturn41", false);
    QVERIFY(Ticked(w.get(), "chkReturn42"));
    Tick(w.get(), "chkBWork", false);
    QVERIFY(!Child<QGroupBox>(w.get(), "Frame4")->isEnabled());
    QVERIFY(Ticked(w.get(), "chkReturn42"));
    // chkReturn42 is still ticked and would give 42 with the enable box on; with it off the code
    // is 40 while the tick itself remains.
    QCOMPARE(w->InterlockCode(), QStringLiteral("40"));
}

// Here one-door and lift serials do have a code: 10 or 11, and 60. The active flag is true exactly
// where the second digit is not 0. For four doors that digit does not follow the box number:
// chkReturn41 and chkReturn42 together take 3, so chkReturn43 gives 4, chkReturn44 gives 5 and
// chkReturn45 gives 6.
void TestDoors2Interlock::returnCodes_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("work");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("active");
    QTest::newRow("one door off") << "0100001" << true << QStringList{} << "10" << false;
    QTest::newRow("one door on") << "0100001" << true << QStringList{"chkReturn11"} << "11" << true;
    QTest::newRow("two doors none") << "0200001" << true << QStringList{} << "20" << false;
    QTest::newRow("two doors door 1") << "0200001" << true << QStringList{"chkReturn21"} << "21" << true;
    QTest::newRow("two doors door 2") << "0200001" << true << QStringList{"chkReturn22"} << "22" << true;
    QTest::newRow("two doors each") << "0200001" << true << QStringList{"chkReturn21", "chkReturn22"} << "23" << true;
    // The first two ticks alone would be 23; the third box replaces them and gives 24.
    QTest::newRow("two doors each, then together") << "0200001" << true
                                                  << QStringList{"chkReturn21", "chkReturn22", "chkReturn23"} << "24" << true;
    QTest::newRow("four doors 1-2") << "0400001" << true << QStringList{"chkReturn41"} << "41" << true;
    QTest::newRow("four doors 3-4") << "0400001" << true << QStringList{"chkReturn42"} << "42" << true;
    QTest::newRow("four doors pairs") << "0400001" << true << QStringList{"chkReturn41", "chkReturn42"} << "43" << true;
    QTest::newRow("four doors 1/3 with 2/4") << "0400001" << true << QStringList{"chkReturn43"} << "44" << true;
    QTest::newRow("four doors third box on screen") << "0400001" << true << QStringList{"chkReturn44"} << "45" << true;
    QTest::newRow("four doors 1 with 2, 3, 4") << "0400001" << true << QStringList{"chkReturn45"} << "46" << true;
    QTest::newRow("enable box off clears") << "0200001" << false << QStringList{"chkReturn21"} << "20" << false;
    QTest::newRow("lift") << "0600001" << true << QStringList{} << "60" << false;
}

void TestDoors2Interlock::returnCodes()
{
    QFETCH(QString, serial);
    QFETCH(bool, work);
    QFETCH(QStringList, ticks);
    QFETCH(QString, code);
    QFETCH(bool, active);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    auto w = Open<frmReturnInfo>("M0001", serial, "TCP/IP", "127.0.0.2", 60000);
    // The enable box goes on first even for rows with work false, because those rows test what
    // switching it off does to boxes that were really ticked.
    Tick(w.get(), "chkOk");
    for (const QString &t : ticks)
        Tick(w.get(), t);
    if (!work) {
        // Unticking the enable box clears every box of the type's frame at once.
        Tick(w.get(), "chkOk", false);
        for (const QString &t : ticks)
            QVERIFY(!Ticked(w.get(), t));
    }
    // Starts with the opposite of the expected value, so the last comparison can pass only if
    // ReturnCode writes the flag.
    bool isActive = !active;
    QCOMPARE(w->ReturnCode(&isActive), code);
    QCOMPARE(isActive, active);
}

// Each case stores at most one row, opens a fresh window and checks which frame is shown, whether
// it is enabled and which boxes are ticked. The rule behind the table is that a stored row counts
// only if its type equals the door count of the serial.
void TestDoors2Interlock::interlockDisplay()
{
    TESTAPP_FOR_ENGINE(app);
    struct Case {
        const char *serial;
        const char *stored; // nullptr: no row
        int storedType;
        // The expected states of the enable box and of the frame. They differ when no matching row
        // is found: the box is then unticked, but the frame is still enabled.
        bool work, frameEnabled;
        QStringList ticked;
    };
    // A stored 40 and an unknown 99 end alike, with the enable box and the frame off and nothing
    // ticked. A missing row differs from both, since the frame stays enabled.
    const Case cases[] = {
        {"0400001", nullptr, 4, false, true, {}},
        {"0400001", "43", 4, true, true, {"chkReturn41", "chkReturn42"}},
        {"0400001", "45", 4, true, true, {"chkReturn44"}},
        {"0400001", "40", 4, false, false, {}},
        {"0400001", "99", 4, false, false, {}},
        {"0200001", "21", 2, true, true, {"chkReturn21"}},
        {"0200001", "20", 2, false, false, {}},
        // A row of another type: the display finds nothing.
        {"0200001", "21", 4, false, true, {}},
    };
    for (const Case &c : cases) {
        // The table is emptied per case, as the cases share one database and the same controller
        // id.
        ExecuteSql(QStringLiteral("delete from MJ_MoreTool"));
        if (c.stored)
            ExecuteSql(QStringLiteral("insert into MJ_MoreTool(cMacId,iMacType,cLocks) values('M0001',?,?)"),
                       {c.storedType, QString::fromLatin1(c.stored)});
        auto w = Open<frmLocksInfo>("M0001", c.serial, "TCP/IP", "127.0.0.2", 60000);
        // The window must really be on screen, because isVisible on a child is false while its
        // parent is hidden.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const bool four = QByteArray(c.serial).startsWith("04");
        QCOMPARE(Child<QGroupBox>(w.get(), "Frame4")->isVisible(), four);
        QCOMPARE(Child<QGroupBox>(w.get(), "Frame2")->isVisible(), !four);
        QCOMPARE(Ticked(w.get(), "chkBWork"), c.work);
        QCOMPARE(Child<QGroupBox>(w.get(), four ? "Frame4" : "Frame2")->isEnabled(), c.frameEnabled);
        QStringList ticked;
        // The boxes are probed in the order the expected lists use, so the two lists can be
        // compared directly.
        for (const char *b : {"chkReturn21", "chkReturn41", "chkReturn42", "chkReturn43", "chkReturn44"})
            if (Ticked(w.get(), b))
                ticked << b;
        QCOMPARE(ticked, c.ticked);
        // A resize shows the stored state again.
        Tick(w.get(), "chkBWork", !c.work);
        // The enable box was just flipped away from its expected state; the new width makes the
        // window run its display again.
        w->resize(w->width() + 20, w->height());
        QCoreApplication::processEvents();
        // The condition groups as (row stored and type matching) ? work : not work. With 43 stored
        // for four doors the flipped box returns to ticked. With type 4 stored for a two-door
        // serial nothing is found, so the flipped value stays.
        QCOMPARE(Ticked(w.get(), "chkBWork"), c.stored && c.storedType == (four ? 4 : 2) ? c.work : !c.work);
    }
}

// Form_Resize is called directly, so these windows need not be shown. The stored flag decides the
// enable box and the frame, while the stored code decides the boxes, independently of each other.
void TestDoors2Interlock::returnDisplay()
{
    TESTAPP_FOR_ENGINE(app);
    struct Case {
        const char *serial;
        int isReturn;
        const char *code;
        bool work;
        QStringList ticked;
    };
    const Case cases[] = {
        {"0100001", 1, "11", true, {"chkReturn11"}},
        {"0200001", 1, "23", true, {"chkReturn21", "chkReturn22"}},
        {"0200001", 1, "24", true, {"chkReturn23"}},
        // An active code without the flag: the boxes follow the code, the enable box stays off.
        {"0200001", 0, "22", false, {"chkReturn22"}},
        {"0400001", 1, "45", true, {"chkReturn44"}},
        {"0400001", 1, "43", true, {"chkReturn41", "chkReturn42"}},
    };
    for (const Case &c : cases) {
        ExecuteSql(QStringLiteral("delete from MJ_MoreTool"));
        // The type comes from the serial, 0400001 giving 4, so the row matches the window that is
        // about to read it.
        ExecuteSql(QStringLiteral("insert into MJ_MoreTool(cMacId,iMacType,isReturn,cReturn) values('M0001',?,?,?)"),
                   {QString::fromLatin1(c.serial).left(2).toInt(), c.isReturn, QString::fromLatin1(c.code)});
        auto w = Open<frmReturnInfo>("M0001", c.serial, "TCP/IP", "127.0.0.2", 60000);
        w->Form_Resize();
        QCOMPARE(Ticked(w.get(), "chkOk"), c.work);
        QStringList ticked;
        for (const char *b : {"chkReturn11", "chkReturn21", "chkReturn22", "chkReturn23", "chkReturn41", "chkReturn42",
                              "chkReturn43", "chkReturn44", "chkReturn45"})
            if (Ticked(w.get(), b))
                ticked << b;
        QCOMPARE(ticked, c.ticked);
        // The second character of the serial is the door count; a value other than 1 or 2 falls to
        // Frame4, which suits the 04 serials in the table.
        const char *frame = c.serial[1] == '1' ? "Frame1" : c.serial[1] == '2' ? "Frame2" : "Frame4";
        // For the case with flag 0 and code 22 this means a ticked box inside a disabled frame.
        QCOMPARE(Child<QGroupBox>(w.get(), frame)->isEnabled(), c.work);
    }
}

// Follows one window through three saves and a second controller through one. Because the table is
// written before the frame goes out, the checks look at the stored code and at the reported result
// separately.
void TestDoors2Interlock::interlockStoredThenSent()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", QString());
    Simulator sim;
    // The index moves by 20 per engine row, so the runs of this test ask for different ports, and
    // the offsets 0 and 1 keep the two controllers apart.
    const quint16 port = Doors2Port(0, 0 + 20 * engineRow);
    // Type 4 and number 12 make up serial 0400012, which appears on the wire as 04000C.
    SimController *four = AddSimController(sim, "M0001", 4, 12, port);
    SimController *two = AddSimController(sim, "M0002", 2, 12, Doors2Port(0, 1 + 20 * engineRow), "127.0.0.3");
    QVERIFY(four && two);
    auto w = Open<frmLocksInfo>("M0001", "0400012", "TCP/IP", "127.0.0.2", port);
    Tick(w.get(), "chkBWork");
    Tick(w.get(), "chkReturn41");
    Tick(w.get(), "chkReturn42");
    w->cmdOK_Click();
    QCOMPARE(sim.log().size(), 1);
    // The frame reads 9E, serial 04000C, command 2C, length 25, code 43, 27 zero bytes, checksum
    // and 9D. Hex 25 is 37, the byte count of the whole frame. The checksum is the sum of the
    // bytes before it: 9E+04+00+0C+2C+25+43 is 322, or 0142.
    QCOMPARE(sim.log().at(0).rawHex, QStringLiteral("9E04000C2C2543") + QString(54, '0') + QStringLiteral("01429D"));
    QCOMPARE(four->options.interlock, quint8(0x43));
    QCOMPARE(StoredLocks("M0001"), QStringLiteral("43"));
    const QString ok = Lang("frmLocksInfo", "SeetingOK");
    // This window puts the controller in front of the message; the anti-passback window puts it
    // behind.
    QCOMPARE(LastLogLine(), QStringLiteral("[M0001-0400012]") + ok);
    auto *grid = Child<CoolGrid>(w.get(), "CoolGrid1");
    // Row 0 is not a result, so one save makes two rows.
    QCOMPARE(grid->Rows(), 2);
    QCOMPARE(grid->TextMatrix(1, 2), Lang("frmLocksInfo", "Caption"));
    QCOMPARE(grid->TextMatrix(1, 3), QStringLiteral("[M0001]"));
    QCOMPARE(grid->TextMatrix(1, 4), ok);
    QVERIFY(!grid->TextMatrix(1, 1).isEmpty());

    // Ticking 1-2-3 clears the pairs: "2C44". Then the controller keeps silent: the code is stored
    // all the same and the line says so.
    Tick(w.get(), "chkReturn43");
    w->cmdOK_Click();
    QCOMPARE(DataStart(sim, 1, 2), QStringLiteral("44"));
    four->faults.append(SimFault{SimFault::NoReply});
    // chkReturn43 remains ticked, yet the code becomes 40 because the enable box is off.
    Tick(w.get(), "chkBWork", false);
    w->cmdOK_Click();
    QCOMPARE(StoredLocks("M0001"), QStringLiteral("40"));
    four->faults.clear();
    // Three saves and row 0: the failed save adds its line as well.
    QCOMPARE(grid->Rows(), 4);
    QCOMPARE(grid->TextMatrix(3, 4), Lang("frmLocksInfo", "SeetingErr"));
    QCOMPARE(LastLogLine(), QStringLiteral("[M0001-0400012]") + Lang("frmLocksInfo", "SeetingErr"));

    // A two-door controller with nothing ticked sends "2C20"; a row of another type is overwritten.
    ExecuteSql(QStringLiteral("insert into MJ_MoreTool(cMacId,iMacType,cLocks,isReturn,cReturn) values('M0002',4,'45',1,'23')"));
    // The display is not run for this window, so the stored 45 does not reach the boxes and the
    // code comes out as 20.
    auto w2 = Open<frmLocksInfo>("M0002", "0200012", "TCP/IP", "127.0.0.3", Doors2Port(0, 1 + 20 * engineRow));
    Tick(w2.get(), "chkBWork");
    w2->cmdOK_Click();
    QCOMPARE(sim.log().last().dataHex.left(4), QStringLiteral("2000"));
    QCOMPARE(two->options.interlock, quint8(0x20));
    // The save turned type 4 into 2 and code 45 into 20, and left flag 1 and code 23 of the other
    // window in place.
    QCOMPARE(StoredReturn("M0002"), QStringLiteral("2/1/23/20"));
}

// The three controllers cover the two-, four- and one-door frames. Saves that succeed are checked
// on both sides, returnMode in the simulator and the row in the table; the one that fails is
// checked by opening the window anew.
void TestDoors2Interlock::returnStoredOnlyWhenTaken()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", QString());
    Simulator sim;
    const quint16 port = Doors2Port(1, 0 + 20 * engineRow);
    SimController *two = AddSimController(sim, "M0001", 2, 12, port);
    SimController *four = AddSimController(sim, "M0002", 4, 12, Doors2Port(1, 1 + 20 * engineRow), "127.0.0.3");
    SimController *one = AddSimController(sim, "M0003", 1, 12, Doors2Port(1, 2 + 20 * engineRow), "127.0.0.4");
    QVERIFY(two && four && one);
    // An interlock code is put in beforehand, so the save has a row to update and a value it must
    // not overwrite.
    ExecuteSql(QStringLiteral("insert into MJ_MoreTool(cMacId,iMacType,cLocks) values('M0001',2,'21')"));
    auto w = Open<frmReturnInfo>("M0001", "0200012", "TCP/IP", "127.0.0.2", port);
    Tick(w.get(), "chkOk");
    Tick(w.get(), "chkReturn21");
    Tick(w.get(), "chkReturn22");
    w->cmdOK_Click();
    // The same layout as the interlock frame, with command 2D; the boxes for door 1 and door 2
    // together make 23.
    QCOMPARE(sim.log().at(0).rawHex.left(14), QStringLiteral("9E02000C2D2523"));
    QCOMPARE(two->options.returnMode, quint8(0x23));
    // The interlock code is never touched.
    QCOMPARE(StoredReturn("M0001"), QStringLiteral("2/1/23/21"));
    const QString ok = Lang("frmReturnInfo", "SeetingOK");
    QCOMPARE(LastLogLine(), ok + QStringLiteral("[M0001-0200012]"));
    auto *grid = Child<CoolGrid>(w.get(), "CoolGrid1");
    // The controller id stands here without the brackets the interlock window writes.
    QCOMPARE(grid->TextMatrix(1, 3), QStringLiteral("M0001"));
    QCOMPARE(grid->TextMatrix(1, 4), ok);

    // Not taken: nothing stored, the next display shows the previous code.
    Tick(w.get(), "chkReturn23");
    two->faults.append(SimFault{SimFault::NoReply});
    w->cmdOK_Click();
    // The boxes now say 24, but the row still says 23.
    QCOMPARE(StoredReturn("M0001"), QStringLiteral("2/1/23/21"));
    QCOMPARE(grid->TextMatrix(2, 4), Lang("frmReturnInfo", "SeetingErr"));
    two->faults.clear();
    // A new window knows nothing of the boxes left in the first one, so what it shows has to come
    // from the table.
    auto again = Open<frmReturnInfo>("M0001", "0200012", "TCP/IP", "127.0.0.2", port);
    again->Form_Resize();
    QVERIFY(Ticked(again.get(), "chkReturn21") && Ticked(again.get(), "chkReturn22"));
    // The enable box needs no tick, since the display has set it from the stored flag.
    Tick(again.get(), "chkReturn23");
    again->cmdOK_Click();
    QCOMPARE(two->options.returnMode, quint8(0x24));
    QCOMPARE(StoredReturn("M0001"), QStringLiteral("2/1/24/21"));

    // The four-door frame works though the picker offers no four-door controller.
    auto w4 = Open<frmReturnInfo>("M0002", "0400012", "TCP/IP", "127.0.0.3", Doors2Port(1, 1 + 20 * engineRow));
    Tick(w4.get(), "chkOk");
    Tick(w4.get(), "chkReturn44");
    w4->cmdOK_Click();
    QCOMPARE(four->options.returnMode, quint8(0x45));
    // The last part is empty because this save created the row and does not write the interlock
    // column.
    QCOMPARE(StoredReturn("M0002"), QStringLiteral("4/1/45/"));
    // A one-door controller switched off: "2D10", not active.
    auto w1 = Open<frmReturnInfo>("M0003", "0100012", "TCP/IP", "127.0.0.4", Doors2Port(1, 2 + 20 * engineRow));
    // No box has been ticked. The inactive code is sent and, once taken, stored with flag 0, so
    // switching off is an ordinary save.
    w1->cmdOK_Click();
    QCOMPARE(sim.log().last().dataHex.left(2), QStringLiteral("10"));
    QCOMPARE(one->options.returnMode, quint8(0x10));
    QCOMPARE(StoredReturn("M0003"), QStringLiteral("1/0/10/"));
}

// Port 3 appears in three places that must agree: the device map, the controller's row and the
// window's MacPort. After one good save the loop repeats the save under two faults and expects the
// stored 21 to survive both.
void TestDoors2Interlock::serialLineFaults()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", QString());
    Simulator sim;
    // A negative number means the line could not be made.
    const int line = sim.addSerialLine();
    QVERIFY(line >= 0);
    SimController *ctl = sim.addSerialController(line, 2, 12);
    // Points COM3 to the simulator's line, which has to happen before the window first sends.
    SerialPortMap::setDevicePath(3, sim.linePath(line));
    AddController("M0001", "0200012", "RS232/485", "", "COM3");
    auto w = Open<frmReturnInfo>("M0001", "0200012", "RS232/485", "", 3);
    Tick(w.get(), "chkOk");
    Tick(w.get(), "chkReturn21");
    w->cmdOK_Click();
    QCOMPARE(ctl->options.returnMode, quint8(0x21));
    QCOMPARE(StoredReturn("M0001"), QStringLiteral("2/1/21/"));
    // set starts a fault and clear ends it. The closures refer to locals of this function, so they
    // must not outlive it.
    struct Fault {
        const char *name;
        std::function<void()> set, clear;
    };
    const Fault faults[] = {
        {"bad checksum", [&] { ctl->faults.append(SimFault{SimFault::BadChecksum}); }, [&] { ctl->faults.clear(); }},
        {"busy line", [&] { sim.holdLine(line, true); }, [&] { sim.holdLine(line, false); }},
    };
    auto *grid = Child<CoolGrid>(w.get(), "CoolGrid1");
    for (const Fault &f : faults) {
        f.set();
        // With chkReturn21 still ticked the code to send is 23, which differs from the stored 21,
        // so a wrongly made save would show.
        Tick(w.get(), "chkReturn22");
        w->cmdOK_Click();
        // The fault is lifted before the checks, because a failing check leaves the function at
        // once.
        f.clear();
        QVERIFY2(StoredReturn("M0001") == QStringLiteral("2/1/21/"), f.name);
        QCOMPARE(grid->TextMatrix(grid->Rows() - 1, 4), Lang("frmReturnInfo", "SeetingErr"));
        // Back to chkReturn21 alone, so the next fault starts from the same state.
        Tick(w.get(), "chkReturn22", false);
    }
    // The map is not tied to this test's objects, so its entry is taken out by hand.
    SerialPortMap::setDevicePath(3, QString());
}

// The test does not build the window: the picker opens it, and the modal handler plays the
// operator inside it. The controller's row holds a name instead of an address, so the save can
// succeed only if something the window can reach is handed over.
void TestDoors2Interlock::pickerHandsOverByHostName()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", QString());
    RegisterDoorWindows();
    Simulator sim;
    const quint16 port = Doors2Port(2, 0);
    SimController *ctl = sim.addUdpController(4, 12, QHostAddress("127.0.0.1"), port);
    QVERIFY(ctl);
    AddController("M0001", "0400012", "NET", "localhost", QString::number(port));
    frmPubMacSele picker;
    picker.setProperty("Mode", QStringLiteral("Locks"));
    // Records that the handler met the window, which tells a picker that opened nothing from a
    // save that failed.
    bool seen = false;
    // Dialogs of another class are turned away with Rejected. The handler holds references to
    // locals, so it must run before this function ends.
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        auto *w = qobject_cast<frmLocksInfo *>(d);
        if (!w)
            return int(QDialog::Rejected);
        seen = true;
        MakePatient(w->Exchange());
        w->Form_Resize();
        Tick(w, "chkBWork");
        Tick(w, "chkReturn44");
        w->cmdOK_Click();
        return int(QDialog::Rejected);
    });
    // Row 1 is the one controller added above.
    picker.Grid()->SetRow(1);
    picker.cmdOK_Click();
    QVERIFY(seen);
    QCOMPARE(ctl->options.interlock, quint8(0x45));
    QCOMPARE(StoredLocks("M0001"), QStringLiteral("45"));
}

// The two windows leave different traces of a failure: the interlock code is in the table although
// nothing went out, the anti-passback code is not. Both show their error text in the first result
// row.
void TestDoors2Interlock::unknownConnectionIsAFailure()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", QString());
    Simulator sim;
    // A fresh window whose first exchange cannot be sent reports failure, not success.
    auto locks = Open<frmLocksInfo>("M0001", "0200012", "X.25", "127.0.0.2", 60000);
    Tick(locks.get(), "chkBWork");
    Tick(locks.get(), "chkReturn21");
    locks->cmdOK_Click();
    QCOMPARE(Child<CoolGrid>(locks.get(), "CoolGrid1")->TextMatrix(1, 4), Lang("frmLocksInfo", "SeetingErr"));
    QCOMPARE(StoredLocks("M0001"), QStringLiteral("21"));
    // A host name the picker could not resolve is handed over empty: nothing is reached.
    auto ret = Open<frmReturnInfo>("M0001", "0200012", "NET", "", 60000);
    Tick(ret.get(), "chkOk");
    ret->cmdOK_Click();
    QCOMPARE(Child<CoolGrid>(ret.get(), "CoolGrid1")->TextMatrix(1, 4), Lang("frmReturnInfo", "SeetingErr"));
    // No combination was ticked, so the code would have been 20 and a save would have left
    // 2/0/20/21. The empty third part shows that none took place.
    QCOMPARE(StoredReturn("M0001"), QStringLiteral("2/0//21")); // the interlock row only
    QVERIFY(sim.log().isEmpty());
}

QTEST_MAIN(TestDoors2Interlock)
#include "tst_doors2_interlock.moc"
