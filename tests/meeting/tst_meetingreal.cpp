// The live sign-in window against the simulator: the doors of the place, the "18" and "20" frames
// byte for byte, where each door's read index starts and when it moves, the records stored and
// written to the day file, and the exchanges that fail.
#include "MeetingFixture.h"

#include "devicelib/SerialPortMap.h"
#include "meeting/frmMeetingReal.h"
#include "records/DayRecordFile.h"
#include "shell/CoolGrid.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

class TestMeetingReal : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void doorList();
    void framesByteForByte_data();
    void framesByteForByte();
    void startIndexFromCount_data();
    void startIndexFromCount();
    void swipesReachTheTables_data();
    void swipesReachTheTables();
    void failedExchangesKeepTheIndex();
    void swipesSignAttendees_data() { TestApp::AddEngineRows(); }
    void swipesSignAttendees();
    void shortLinesShowWholeAtTheDefaultSize();

private:
    std::unique_ptr<Simulator> m_sim;
    quint16 m_port = 0;
    SimController *Controller(const QString &conn);
};

namespace {
int g_next = 0;  // the next of the folder's ports, one per test
const QString kMeeting = QStringLiteral("20240131_083005");

void Place(const QList<int> &readers)
{
    for (int r : readers)
        Exec(QStringLiteral("insert into MessageAddr(vMeetingAddrName,cMacId,cReaderId) values('Hall','M0001',?)"), {r});
    AddMeeting(kMeeting, QStringLiteral("Hall"), "2024-01-31 08:00:00", "2024-01-31 09:00:00", "2024-01-31 17:30:00", {});
}

QStringList Sent(const Simulator &sim, const QString &base)
{
    QStringList out;
    for (const FrameLogEntry &e : sim.log())
        if (e.baseCode == base)
            out << e.rawHex;
    return out;
}

int Count(const QString &sql) { return CountRows(sql); }

void Card(const QString &empId, const QString &card, const QString &hex)
{
    Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart,vCardNo,vCardNoH) values(?,?,'Sales',?,?)"), {empId, empId, card, hex});
}
} // namespace

void TestMeetingReal::init()
{
    m_sim = std::make_unique<Simulator>();
    m_port = TestPort(TestPortBlock::Meeting, 0, g_next++ % TestPorts::kBlockPorts);
    gSendKey = QStringLiteral("0");
}

void TestMeetingReal::cleanup()
{
    m_sim.reset();
    SetVisibleDoors(QString());
}

SimController *TestMeetingReal::Controller(const QString &conn)
{
    if (conn == QLatin1String("RS232/485")) {
        const int line = m_sim->addSerialLine();
        if (line < 0)
            return nullptr;
        SerialPortMap::setDevicePath(12, m_sim->linePath(line));
        AddDoorController(QStringLiteral("M0001"), QStringLiteral("0400012"), conn, QString(), QStringLiteral("COM12"));
        return m_sim->addSerialController(line, 4, 12);
    }
    AddDoorController(QStringLiteral("M0001"), QStringLiteral("0400012"), conn,
                      conn == QLatin1String("NET") ? QStringLiteral(" 127.0.0.2 ") : QStringLiteral("127.0.0.2"), QString::number(m_port));
    return m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), m_port);
}

void TestMeetingReal::doorList()
{
    TestApp app;
    QVERIFY(app.ok());
    AddDoor(QStringLiteral("M0001"), QStringLiteral("M0001-1"), {1, 2});
    AddDoor(QStringLiteral("M0001"), QStringLiteral("M0001-2"), {3});
    // Readers 1 and 2 are door 1's, 3 is door 2's; a reader missing from the register adds nothing.
    Place({1, 2, 3, 9});
    {
        frmMeetingReal w(kMeeting, QStringLiteral("Hall"));
        QCOMPARE(w.ListView->count(), 2);
        QCOMPARE(w.ListView->item(0)->data(Qt::UserRole).toString(), QStringLiteral("M0001-1"));
        // Start with the list, Stop gives the list back.
        Press(&w, "cmdReal");
        QVERIFY(!w.ListView->isEnabled() && w.Polling());
        Press(&w, "cmdStop");
        QVERIFY(w.ListView->isEnabled() && !w.Polling());
    }
    SetVisibleDoors(QStringLiteral("M0001-2"));
    frmMeetingReal limited(kMeeting, QStringLiteral("Hall"));
    QCOMPARE(limited.ListView->count(), 1);
    frmMeetingReal nowhere(kMeeting, QStringLiteral("No such place"));
    QCOMPARE(nowhere.ListView->count(), 0);
    Press(&nowhere, "cmdReal");
    QVERIFY(!nowhere.Polling());
}

void TestMeetingReal::framesByteForByte_data()
{
    QTest::addColumn<QString>("conn");
    QTest::addColumn<int>("key");
    QTest::newRow("udp") << "TCP/IP" << 0;
    QTest::newRow("udp, key 10") << "TCP/IP" << 10;
    QTest::newRow("serial") << "RS232/485" << 0;
    QTest::newRow("net") << "NET" << 0;
}

void TestMeetingReal::framesByteForByte()
{
    QFETCH(QString, conn);
    QFETCH(int, key);
    TestApp app;
    QVERIFY(app.ok());
    SimController *c = Controller(conn);
    if (!c)
        QSKIP("no pseudo-terminal");
    // The key is written and read as hex: "10" turns "18" into "28".
    c->sendKey = quint8(key == 0 ? 0 : 0x10);
    gSendKey = key == 0 ? QStringLiteral("0") : QStringLiteral("10");
    for (int i = 0; i < 4; ++i)
        c->swipe(0x00100001 + i, 1, false);
    Place({1});
    frmMeetingReal w(kMeeting, QStringLiteral("Hall"));
    MakeQuick(w.Exchange());
    Press(&w, "cmdReal");
    QTRY_VERIFY_WITH_TIMEOUT(Sent(*m_sim, "20").size() >= 2, 60000);
    Press(&w, "cmdStop");
    // The count that positions the door; a door reading nothing asks it again now and then (to
    // notice an emptied controller), always in the same frame.
    const QStringList counts = Sent(*m_sim, "18");
    QVERIFY(!counts.isEmpty());
    for (const QString &count : counts)
        QCOMPARE(count, QStringLiteral("9E04000C%1").arg(key == 0 ? "18" : "28") + QStringLiteral("25") + QString(56, '0')
                            + (key == 0 ? QStringLiteral("00EB9D") : QStringLiteral("00FB9D")));
    // Index 5 (after four records), after the slot before it: never keyed.
    QCOMPARE(Sent(*m_sim, "20").first(), QStringLiteral("9E04000C2025000004") + QString(50, '0') + QStringLiteral("00F79D"));
    QCOMPARE(Sent(*m_sim, "20").at(1), QStringLiteral("9E04000C2025000005") + QString(50, '0') + QStringLiteral("00F89D"));
    for (const FrameLogEntry &e : m_sim->log())
        if (e.baseCode == QLatin1String("20"))
            QVERIFY(!e.keyed);
}

void TestMeetingReal::startIndexFromCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("data");
    QTest::newRow("0") << 0 << 1 << "000001";
    QTest::newRow("1") << 1 << 1 << "000001";
    QTest::newRow("7") << 7 << 8 << "000008";
    QTest::newRow("299") << 299 << 300 << "00012C";
}

void TestMeetingReal::startIndexFromCount()
{
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(QString, data);
    TestApp app;
    QVERIFY(app.ok());
    SimController *c = Controller(QStringLiteral("TCP/IP"));
    for (int i = 0; i < count; ++i)
        c->swipe(0x00100001 + i, 1, false);
    Place({1});
    frmMeetingReal w(kMeeting, QStringLiteral("Hall"));
    MakeQuick(w.Exchange());
    Press(&w, "cmdReal");
    // Past the first slot, the slot before the start index is read first.
    const int first = index > 1 ? 1 : 0;
    QTRY_VERIFY_WITH_TIMEOUT(Sent(*m_sim, "20").size() > first, 60000);
    if (first > 0)
        QCOMPARE(Sent(*m_sim, "20").first().mid(12, 6), QStringLiteral("%1").arg(index - 1, 6, 16, QLatin1Char('0')).toUpper());
    QCOMPARE(Sent(*m_sim, "20").at(first).mid(12, 6), data);
    // Stop and Start read the count again.
    Press(&w, "cmdStop");
    QTRY_VERIFY_WITH_TIMEOUT(w.ReadIndex(0) >= index, 60000);
    // The count asked after Start is new.
    QTRY_VERIFY_WITH_TIMEOUT(!w.CycleRunning(), 60000);
    const int counted = Sent(*m_sim, "18").size();
    Press(&w, "cmdReal");
    QCOMPARE(w.ReadIndex(0), 0);
    QTRY_VERIFY_WITH_TIMEOUT(Sent(*m_sim, "18").size() > counted, 60000);
    Press(&w, "cmdStop");
}

void TestMeetingReal::swipesReachTheTables_data()
{
    QTest::addColumn<QString>("conn");
    QTest::newRow("udp") << "TCP/IP";
    QTest::newRow("serial") << "RS232/485";
}

void TestMeetingReal::swipesReachTheTables()
{
    QFETCH(QString, conn);
    TestApp app;
    QVERIFY(app.ok());
    SimController *c = Controller(conn);
    if (!c)
        QSKIP("no pseudo-terminal");
    Card(QStringLiteral("E1"), QStringLiteral("01600002"), QStringLiteral("00100002"));
    Card(QStringLiteral("E2"), QStringLiteral("01600003"), QStringLiteral("00100003"));
    // Two doors of one controller: each reads every record, the second reading stores nothing more.
    Place({1, 3});
    frmMeetingReal w(kMeeting, QStringLiteral("Hall"));
    MakeQuick(w.Exchange());
    Press(&w, "cmdReal");
    QTRY_VERIFY_WITH_TIMEOUT(w.ReadIndex(0) == 1 && w.ReadIndex(1) == 1, 60000);
    // Mid-run: a refused swipe, a button, an alarm and two passed cards in one second.
    c->freezeClock(QDateTime(QDate::currentDate(), QTime(9, 10, 0)));
    c->swipe(0x00100001, 1, false);
    c->button(1);
    c->alarm(2, 0x90);
    c->swipe(0x00100002, 1, true);
    c->swipe(0x00100003, 3, true);
    QTRY_VERIFY_WITH_TIMEOUT(w.ReadIndex(0) == 6 && w.ReadIndex(1) == 6, 60000);
    Press(&w, "cmdStop");
    // Two cards in one second are two records; the unregistered refused card, the alarm and the
    // button are events.
    QCOMPARE(Count(QStringLiteral("select count(distinct cCardNo) from MJ_MacRecord where vStatusType=1")), 2);
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacRecord")), 2);
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacJBRecord")), 2);
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacANRecord")), 1);
    QFile day(DayRecordFilePath());
    QVERIFY(day.open(QIODevice::ReadOnly));
    QVERIFY(day.readAll().count('\n') >= 5);
}

void TestMeetingReal::failedExchangesKeepTheIndex()
{
    TestApp app;
    QVERIFY(app.ok());
    SimController *c = Controller(QStringLiteral("TCP/IP"));
    Card(QStringLiteral("E1"), QStringLiteral("01600002"), QStringLiteral("00100002"));
    Place({1});
    frmMeetingReal w(kMeeting, QStringLiteral("Hall"));
    MakeQuick(w.Exchange());
    // The count goes unanswered once: the door is asked again at its next turn.
    c->faults.append({SimFault::NoReply, 0x18, 1});
    Press(&w, "cmdReal");
    QTRY_VERIFY_WITH_TIMEOUT(w.ReadIndex(0) == 1, 60000);
    QCOMPARE(Sent(*m_sim, "18").size(), 2);
    // A record read without an answer, then with a bad sum: the index stays until it is stored.
    c->faults.append({SimFault::NoReply, 0x20, 1});
    SimFault badSum{SimFault::BadChecksum, 0x20, 1};
    badSum.skip = 1;
    c->faults.append(badSum);
    c->swipe(0x00100002, 1, true);
    QTRY_VERIFY_WITH_TIMEOUT(w.ReadIndex(0) == 2, 60000);
    Press(&w, "cmdStop");
    QCOMPARE(Count(QStringLiteral("select count(*) from MJ_MacRecord")), 1);
    int asked = 0;
    for (const QString &frame : Sent(*m_sim, "20"))
        asked += frame.mid(12, 6) == QLatin1String("000001");
    QVERIFY(asked >= 3);
}

void TestMeetingReal::swipesSignAttendees()
{
    TESTAPP_FOR_ENGINE(app);
    SimController *c = Controller(QStringLiteral("TCP/IP"));
    // Card 0x001000nn is "016000nn" in the register.
    const auto card = [](int n) { return QStringLiteral("016%1").arg(n, 5, 10, QLatin1Char('0')); };
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})
        Card(QStringLiteral("A%1").arg(n), card(n), QStringLiteral("001000%1").arg(n, 2, 16, QLatin1Char('0')));
    // A meeting of today at 09:00, sign-in from 08:00 to 23:30; A5 is no attendee, A8 is on leave,
    // A6 was signed by hand and A10 by a swipe stored before the window opened.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ');
    const QString no = QStringLiteral("20991231_000001");
    AddMeeting(no, QStringLiteral("Hall"), day + "08:00:00", day + "09:00:00", day + "23:30:00",
               {{"A1", 0}, {"A2", 1}, {"A3", 0}, {"A4", 2}, {"A6", 0, 1, day + "08:40:00"}, {"A7", 0}, {"A8", 0, 2, day + "08:10:00"},
                {"A9", 0}, {"A10", 0, 0, day + "08:45:00"}, {"A11", 0}, {"A12", 0}, {"A13", 0}});
    for (int n : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13})
        Exec(QStringLiteral("update MeetingSign set vSeatNO=? where vEmpId=?"), {100 + n, QStringLiteral("A%1").arg(n)});
    // Reader 1 is the place's; reader 3 (the controller's second door) is not.
    Exec(QStringLiteral("insert into MessageAddr(vMeetingAddrName,cMacId,cReaderId) values('Hall','M0001',1)"));
    frmMeetingReal w(no, QStringLiteral("Hall"));
    MakeQuick(w.Exchange());
    auto *grid = w.findChild<CoolGrid *>(QStringLiteral("CoolGrid"));
    QVERIFY(grid && w.ListView->count() == 1);
    QVERIFY(Press(&w, "cmdReal"));
    QTRY_VERIFY_WITH_TIMEOUT(w.ReadIndex(0) == 1, 60000);

    const auto swipeAt = [&](const QString &time, const QList<QPair<int, int>> &swipes, bool passed = true) {
        c->freezeClock(QDateTime::fromString(day + time, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        for (const auto &s : swipes)
            c->swipe(0x00100000 + quint32(s.first), s.second, passed);
    };
    // The sign-in's first and last seconds are outside it.
    swipeAt("08:00:00", {{12, 1}});
    swipeAt("08:30:00", {{9, 1}});
    // At the start second itself: neither on time nor late.
    swipeAt("09:00:00", {{11, 1}});
    // The three at 20:05; then a refused card, one on leave, one who is no attendee, a card in no
    // one's hands, a swipe at a door outside the place, and a second swipe.
    swipeAt("20:05:00", {{1, 1}, {2, 1}, {3, 1}});
    swipeAt("20:05:01", {{4, 1}}, false);
    swipeAt("20:05:02", {{8, 1}, {5, 1}, {0x63, 1}, {7, 3}, {1, 1}});
    swipeAt("20:05:03", {{6, 1}, {10, 1}});
    swipeAt("23:30:00", {{13, 1}});
    swipeAt("23:45:00", {{7, 1}});
    QTRY_VERIFY_WITH_TIMEOUT(w.ReadIndex(0) == 17, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(grid->Rows(), 16, 60000);
    QVERIFY(Press(&w, "cmdStop"));
    QTRY_VERIFY_WITH_TIMEOUT(!w.CycleRunning(), 60000);

    const auto text = [](const char *key) { return Lang("frmMeetingReal", key); };
    const QString late = text("Late");
    const QString outside = text("OutOfTime").arg(day + "08:00:00", day + "23:30:00");
    QCOMPARE(outside, "Not counted: a sign-in counts only after " + day + "08:00:00 and before " + day + "23:30:00");
    const QStringList expected{
        "A12|" + card(12) + "|112|" + day + "08:00:00|" + outside,
        "A9|" + card(9) + "|109|" + day + "08:30:00|" + text("Signed"),
        "A11|" + card(11) + "|111|" + day + "09:00:00|" + text("AtStart").arg(day + "09:00:00"),
        "A1|" + card(1) + "|101|" + day + "20:05:00|" + late,
        "A2|" + card(2) + "|102|" + day + "20:05:00|" + late,
        "A3|" + card(3) + "|103|" + day + "20:05:00|" + late,
        "A4|" + card(4) + "|104|" + day + "20:05:01|" + text("Refused"),
        "A8|" + card(8) + "|108|" + day + "20:05:02|" + text("OnLeave"),
        "A5|" + card(5) + "||" + day + "20:05:02|" + text("NotAttendee"),
        "|" + card(0x63) + "||" + day + "20:05:02|" + text("UnknownCard"),
        "A1|" + card(1) + "|101|" + day + "20:05:02|" + text("SignedBefore"),
        "A6|" + card(6) + "|106|" + day + "20:05:03|" + text("SignedBefore"),
        "A10|" + card(10) + "|110|" + day + "20:05:03|" + text("SignedBefore"),
        "A13|" + card(13) + "|113|" + day + "23:30:00|" + outside,
        "A7|" + card(7) + "|107|" + day + "23:45:00|" + outside,
    };
    QStringList rows;
    for (int r = 1; r < grid->Rows(); ++r) {
        QStringList cells;
        for (int col = 1; col <= 5; ++col)
            cells << grid->TextMatrix(r, col);
        rows << cells.join(QLatin1Char('|'));
    }
    QCOMPARE(rows, expected);
    // In a window 1,270 px wide the line of a sign-in not counted shows whole, its times too.
    w.resize(1270, 800);
    w.show();
    grid->scrollToTop();
    QTRY_VERIFY2_WITH_TIMEOUT(grid->columnWidth(5) > grid->fontMetrics().horizontalAdvance(outside),
                              qPrintable(QStringLiteral("%1 of %2").arg(grid->columnWidth(5)).arg(grid->fontMetrics().horizontalAdvance(outside))),
                              60000);
    // The frame shows the last swipe's attendee.
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtUserName"))->text(), QStringLiteral("A7"));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtCardNO"))->text(), card(7));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtSeatNO"))->text(), QStringLiteral("107"));

    // The first counted swipe is the sign by card; the leave stays.
    QCOMPARE(Rows(QStringLiteral("select vEmpId,vSignWay,vSignTime from MeetingSign where vMeetingNO=? and vSignTime is not null "
                                 "order by vEmpId"),
                  {no}),
             (QStringList{"A1|0|" + day + "20:05:00", "A10|0|" + day + "08:45:00", "A2|0|" + day + "20:05:00",
                          "A3|0|" + day + "20:05:00", "A6|1|" + day + "08:40:00", "A8|2|" + day + "08:10:00",
                          "A9|0|" + day + "08:30:00"}));
    // Refresh counts them: of 12 attendees 3 signed, 1 on leave, 5 absent, 3 late.
    QVERIFY(Press(&w, "cmdRefresh"));
    auto *summary = w.findChild<CoolGrid *>(QStringLiteral("CoolGrid1"));
    QStringList sum;
    for (int col = 1; col <= 5; ++col)
        sum << summary->TextMatrix(7, col);
    QCOMPARE(sum, (QStringList{"12", "3", "1", "5", "3"}));
}

// At the window's default size the swipe grid shows a swipe's line whole when its result is one
// of the short ones: the summary beside it takes only the room its texts need.
void TestMeetingReal::shortLinesShowWholeAtTheDefaultSize()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    Place({1});
    frmMeetingReal w(kMeeting, QStringLiteral("Hall"));
    auto *grid = w.findChild<CoolGrid *>(QStringLiteral("CoolGrid"));
    QVERIFY(grid);
    const auto text = [](const char *key) { return Lang("frmMeetingReal", key); };
    const QStringList results{text("Signed"), text("Late"), text("SignedBefore"), text("OnLeave")};
    QList<QStringList> rows;
    for (const QString &result : results)
        rows.append({QStringLiteral("Grace Ito"), QStringLiteral("0160000012"), QStringLiteral("112"), QStringLiteral("2024-01-31 08:45:10"), result});
    grid->AddRows(rows, 1);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.width(), 960);
    int widest = 0;
    for (const QString &result : results)
        widest = qMax(widest, grid->fontMetrics().horizontalAdvance(result));
    QTRY_VERIFY2_WITH_TIMEOUT(grid->columnWidth(5) > widest && grid->columnViewportPosition(5) + grid->columnWidth(5) <= grid->viewport()->width(),
                              qPrintable(QStringLiteral("column at %1, %2 wide for %3, in %4").arg(grid->columnViewportPosition(5))
                                             .arg(grid->columnWidth(5)).arg(widest).arg(grid->viewport()->width())),
                              60000);
}

QTEST_MAIN(TestMeetingReal)
#include "tst_meetingreal.moc"
