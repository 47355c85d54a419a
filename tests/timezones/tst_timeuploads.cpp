// Time zones, time groups, holidays and timed opening sent to simulated controllers: the frames
// byte for byte, the order controller by controller, the result lines, what the simulator keeps,
// the last-upload row of the settings, and the failures that must send nothing.
#include "TimeFixture.h"

#include "controllers/ControllerWindows.h"
#include "devicelib/SerialPortMap.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "timezones/TimeRules.h"
#include "timezones/frmMacTimeOpenDoor.h"
#include "timezones/frmMacUpTime.h"
#include "timezones/frmMacUpTimeOpenDoor.h"
#include "tools/ctlsim/Simulator.h"

#include <QAction>
#include <QCheckBox>

#include <algorithm>

// Each test function starts from a new TestApp and Simulator made by init(). A test stores its
// rows and controllers first, then calls Open(), ticks grid rows and calls the click handlers
// directly; it judges the outcome by the simulator's frame log, the controller's stored rules, the
// result grid and the scripted dialogs.
class TestTimeUploads : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandTexts();
    void holidayInForceUnlessOff_data();
    void holidayInForceUnlessOff();
    void byteFieldsStopAt255_data();
    void byteFieldsStopAt255();
    void zoneFramesByteForByte();
    void advancedUploadControllerByController_data() { TestApp::AddEngineRows(); }
    void advancedUploadControllerByController();
    void simpleUploadOverEveryConnection_data();
    void simpleUploadOverEveryConnection();
    void zoneAboveOneByteSendsNothing();
    void clearTimeGroups();
    void holidaysUploadAndClear();
    void holidayClearWithoutRowZero();
    void unknownConnectionFails();
    void timedOpeningToDoors();

private:
    frmMacUpTime *Open(const QString &mode, bool advanced);
    SimController *AddUdp(const QString &macId, int number, int index);

    // Declared in the order they depend on each other: the window uses the simulator's controllers
    // and the app's database, so destruction in reverse order takes the window first.
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<frmMacUpTime> m_window;
};

void TestTimeUploads::init()
{
    m_app = std::make_unique<TestApp>();
    QVERIFY2(m_app->ok(), qPrintable(m_app->error()));
    m_app->loginAs("op", "5=111111/73=111111/11=111111");
    m_sim = std::make_unique<Simulator>();
}

// The window goes before the simulator and database it works with. The device path of port 3 is
// kept outside these objects, so it is emptied here or the serial line's mapping would reach the
// next test.
void TestTimeUploads::cleanup()
{
    m_window.reset();
    m_sim.reset();
    m_app.reset();
    SerialPortMap::setDevicePath(3, QString());
}

// Simulated controllers answer at once, so the pauses go and the waits for a reply shrink. The
// values sit in one window's exchange, which is why Open() applies them to each new window.
static void Quick(ControllerExchange &link)
{
    link.Device().setUdpPause(0);
    link.Device().setTcpWait(300);
    link.Device().setNetWait(300);
    link.Device().setSerialAttemptPause(0);
}

// Mode and AdvancedModel are set before Prepare() builds the window's content. m_window keeps
// ownership: a second call deletes the window an earlier pointer refers to.
frmMacUpTime *TestTimeUploads::Open(const QString &mode, bool advanced)
{
    m_window = std::make_unique<frmMacUpTime>();
    m_window->Mode = mode;
    m_window->AdvancedModel = advanced;
    m_window->Prepare();
    Quick(m_window->Exchange());
    return m_window.get();
}

SimController *TestTimeUploads::AddUdp(const QString &macId, int number, int index)
{
    const quint16 port = TimeTestPort(1, index);
    const QString ip = QStringLiteral("127.0.0.%1").arg(2 + index);
    SimController *ctl = m_sim->addUdpController(4, number, QHostAddress(ip), port);
    Exec(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values(?,?,?,?,?,'')"),
         {macId, QStringLiteral("04%1").arg(number, 5, 10, QLatin1Char('0')), QStringLiteral("TCP/IP"), ip, QString::number(port)});
    return ctl;
}

// Tests the command builders alone, without window or controller; each reads the current row of
// the recordset it is given.
void TestTimeUploads::commandTexts()
{
    // The example zone of the upload: as "14" with its limit flag and as "1C" with mask 124.
    Exec("delete from MJ_MacTime");
    Exec("insert into MJ_MacTime(cID,iWeekIndex,iWeekInType,cBeginTime1,cEndTime1,cBeginTime2,cEndTime2,cBeginTime3,"
         "cEndTime3,iHolidayInType,cBeginTime4,cEndTime4,cBeginTime5,cEndTime5,cBeginTime6,cEndTime6,vName,bLimit) "
         "values(3,124,1,'08:15','12:05','13:10','18:45','19:20','21:30',2,'09:00','11:00','14:00','16:30','17:05','20:10','z',1)");
    Recordset rs = ExecuteSql("select *from MJ_MacTime order by cId");
    // Reads as code 14, zone 03, limit flag 01, the three weekday spans 0815-1205, 1310-1845 and
    // 1920-2130, weekday type 01, the three holiday spans and holiday type 02. Times keep their
    // decimal digits, while the zone number is hexadecimal.
    QCOMPARE(TimeRules::TimeZoneCommand(rs, false), QStringLiteral("1403010815120513101845192021300109001100140016301705201002"));
    // The weekly form differs in the code and in the third byte, which carries the weekday mask
    // instead of the limit flag: 124 is 7C.
    QCOMPARE(TimeRules::TimeZoneCommand(rs, true), QStringLiteral("1C037C0815120513101845192021300109001100140016301705201002"));
    // A limit of NULL counts as 00, and zone 10 shows the number is written in hexadecimal, as 0A.
    Exec("update MJ_MacTime set bLimit=NULL, cID=10");
    rs = ExecuteSql("select *from MJ_MacTime order by cId");
    QVERIFY(TimeRules::TimeZoneCommand(rs, false).startsWith("140A00"));
    // 300 does not fit the single byte of the zone number, so the builder must throw rather than
    // shorten it.
    Exec("update MJ_MacTime set cID=300");
    rs = ExecuteSql("select *from MJ_MacTime order by cId");
    QVERIFY_THROWS_EXCEPTION(RuntimeError, TimeRules::TimeZoneCommand(rs, false));
    // A time that is no time of day is no record either.
    Exec("update MJ_MacTime set cID=4, cEndTime2='24:00'");
    rs = ExecuteSql("select *from MJ_MacTime order by cId");
    QVERIFY_THROWS_EXCEPTION(RuntimeError, TimeRules::TimeZoneCommand(rs, true));

    Exec("insert into MJ_MacTimeHeader(cTimeId,vTimeName,iSunday,iMonday,iTuesday,iWednesday,iThursday,iFriday,iSaturday,vTimeMemo) "
         "values(7,'g',1,2,2,2,2,2,3,'')");
    rs = ExecuteSql("select * from MJ_MacTimeHeader where cTimeId=7");
    // Group 07 followed by one zone byte for each day, Sunday first: 01, five times 02, then 03
    // for Saturday.
    QCOMPARE(TimeRules::TimeGroupCommand(rs), QStringLiteral("130701020202020203"));
    Exec("update MJ_MacTimeHeader set iMonday=300 where cTimeId=7");
    rs = ExecuteSql("select * from MJ_MacTimeHeader where cTimeId=7");
    QVERIFY_THROWS_EXCEPTION(RuntimeError, TimeRules::TimeGroupCommand(rs));

    // Holidays: two decimal digits for the number, packed decimal dates, empty dates as zeros.
    Exec("update MJ_Holiday set bWork=1, dBeginDate=?, dEndDate=? where cHolidayId=5",
         {QDateTime(QDate(2010, 10, 1), QTime(8, 0)), QDateTime(QDate(2010, 10, 7), QTime(18, 30))});
    // Covers a two-digit year of 00, a number whose decimal form (12) differs from its hexadecimal
    // one (0C), and an end before the start, which the builder passes on unchanged.
    Exec("update MJ_Holiday set bWork=1, dBeginDate=?, dEndDate=? where cHolidayId=12",
         {QDateTime(QDate(2000, 1, 2), QTime(0, 5)), QDateTime(QDate(1999, 12, 31), QTime(23, 45))});
    // Sorted by number, so that index n of `texts` is holiday n; this relies on the schema's rows
    // starting at 0 without a gap up to 12.
    rs = ExecuteSql("select *from MJ_Holiday order by cHolidayId");
    QStringList texts;
    for (; !rs.Eof(); rs.MoveNext())
        texts << TimeRules::HolidayCommand(rs);
    QCOMPARE(texts.at(0), QStringLiteral("40") + QString(24, '0'));
    QCOMPARE(texts.at(5), QStringLiteral("40050110100108001010071830"));
    // Code 40, number 12, in force 01, then 2000-01-02 00:05 as 0001020005 and 1999-12-31 23:45 as
    // 9912312345.
    QCOMPARE(texts.at(12), QStringLiteral("40120100010200059912312345"));
    QCOMPARE(texts.at(1), QStringLiteral("4001") + QString(22, '0'));

    // Timed opening: one weekday record, and the empty week to door M0002-3.
    Exec("update MJ_MacTimeOpenDoor set cBeginTime1='08:00',cEndTime1='12:00',cBeginTime2='13:30',cEndTime2='18:00',"
         "cBeginTime3='19:00',cEndTime3='21:15' where iWeekId=1");
    rs = ExecuteSql("select * from MJ_MacTimeOpenDoor where iWeekId=1");
    // Weekday 01 and six times of four digits make 26 digits.
    QCOMPARE(TimeRules::TimedOpeningRecord(rs), QStringLiteral("01080012001330180019002115"));
    QString empty = QStringLiteral("1203");
    for (int d = 1; d <= 7; ++d)
        empty += QStringLiteral("0%1").arg(d) + QString(24, '0');
    QCOMPARE(TimeRules::TimedOpeningCommand("M0002-3", TimeRules::EmptyTimedOpeningWeek()), empty);
    // Code and door take 4 digits and the seven weekday records 26 each: 4 + 7 * 26 = 186. The
    // door number 03 comes from the end of "M0002-3".
    QCOMPARE(empty.size(), 186);
}

void TestTimeUploads::holidayInForceUnlessOff_data()
{
    QTest::addColumn<QVariant>("bWork");
    QTest::addColumn<QString>("flag");
    // Only a stored 0 (or False) turns a holiday off; nothing stored at all leaves it in force.
    QTest::newRow("null") << QVariant() << "01";
    QTest::newRow("empty") << QVariant(QStringLiteral("")) << "01";
    QTest::newRow("blank") << QVariant(QStringLiteral(" ")) << "01";
    QTest::newRow("1") << QVariant(1) << "01";
    QTest::newRow("0") << QVariant(0) << "00";
    QTest::newRow("False") << QVariant(QStringLiteral("False")) << "00";
}

void TestTimeUploads::holidayInForceUnlessOff()
{
    QFETCH(QVariant, bWork);
    QFETCH(QString, flag);
    Exec("update MJ_Holiday set bWork=? where cHolidayId=7", {bWork});
    QVERIFY(gLastSqlOk);
    Recordset rs = ExecuteSql("select * from MJ_Holiday where cHolidayId=7");
    QVERIFY(!rs.Eof());
    // The first six digits are the code 40, the holiday number 07 and the flag under test.
    QCOMPARE(TimeRules::HolidayCommand(rs).left(6), "4007" + flag);
}

// Each row names an update that puts a value into one field, the command built from the changed
// row and the start of that command at the field's largest value.
void TestTimeUploads::byteFieldsStopAt255_data()
{
    QTest::addColumn<QString>("update");
    QTest::addColumn<int>("value");        // the largest that goes; 256 is refused
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("sent");     // what the command starts with at the largest value
    QTest::newRow("time zone") << "update MJ_MacTime set cID=? where cID=3" << 255 << "zone" << "14FF01";
    QTest::newRow("weekday mask") << "update MJ_MacTime set iWeekIndex=? where cID=3" << 255 << "weekly" << "1C03FF";
    QTest::newRow("time group") << "update MJ_MacTimeHeader set cTimeId=? where cTimeId=7" << 255 << "group" << "13FF01";
    // Saturday is the last of the seven days, so the whole command is compared to reach its byte.
    QTest::newRow("time zone of a weekday") << "update MJ_MacTimeHeader set iSaturday=? where cTimeId=7" << 255 << "group"
                                            << "1307010202020202FF";
    // The number travels as two decimal digits, so this field ends at 99 and not at 255.
    QTest::newRow("holiday number") << "update MJ_Holiday set cHolidayId=? where cHolidayId=7" << 99 << "holiday" << "4099";
}

void TestTimeUploads::byteFieldsStopAt255()
{
    QFETCH(QString, update);
    QFETCH(int, value);
    QFETCH(QString, command);
    QFETCH(QString, sent);
    // Restores the rows as the updates expect them. Several updates change the very key they
    // select by, so without this the second one would find no row 3 or 7. The holiday is moved
    // back from its number above 90 instead of being inserted anew.
    const auto reset = [] {
        Exec("delete from MJ_MacTime");
        Exec("insert into MJ_MacTime(cID,iWeekIndex,iWeekInType,cBeginTime1,cEndTime1,cBeginTime2,cEndTime2,cBeginTime3,"
             "cEndTime3,iHolidayInType,cBeginTime4,cEndTime4,cBeginTime5,cEndTime5,cBeginTime6,cEndTime6,vName,bLimit) "
             "values(3,124,1,'08:15','12:05','13:10','18:45','19:20','21:30',2,'09:00','11:00','14:00','16:30','17:05','20:10','z',1)");
        Exec("delete from MJ_MacTimeHeader");
        Exec("insert into MJ_MacTimeHeader(cTimeId,vTimeName,iSunday,iMonday,iTuesday,iWednesday,iThursday,iFriday,iSaturday,vTimeMemo) "
             "values(7,'g',1,2,2,2,2,2,3,'')");
        Exec("update MJ_Holiday set cHolidayId=7 where cHolidayId>90");
    };
    reset();
    // Finds the row by a range or as the sole one in its table, since the update may have changed
    // its number. In the holiday case 99 and 256 both lie above 90.
    const auto form = [&command]() {
        if (command == "holiday") {
            Recordset rs = ExecuteSql("select * from MJ_Holiday where cHolidayId>90 order by cHolidayId desc");
            return TimeRules::HolidayCommand(rs);
        }
        if (command == "group") {
            Recordset rs = ExecuteSql("select * from MJ_MacTimeHeader where cTimeId>=7");
            return TimeRules::TimeGroupCommand(rs);
        }
        Recordset rs = ExecuteSql("select * from MJ_MacTime");
        return TimeRules::TimeZoneCommand(rs, command == "weekly");
    };
    // The largest value goes, in its own byte; one more is refused, never sent as its low byte.
    Exec(update, {value});
    // gLastSqlOk tells of the latest statement, so it is checked before form() runs its query. A
    // failed update would leave the old value and make the test meaningless.
    QVERIFY(gLastSqlOk);
    const QString text = form();
    QVERIFY2(text.startsWith(sent), qPrintable(text));
    reset();
    Exec(update, {256});
    QVERIFY(gLastSqlOk);
    QVERIFY_THROWS_EXCEPTION(RuntimeError, form());
}

void TestTimeUploads::zoneFramesByteForByte()
{
    SimController *ctl = AddUdp("M0001", 12, 0);
    QVERIFY(ctl);
    Exec("delete from MJ_MacTime");
    // With no time groups stored, the group pass has nothing to send and the log holds the zone's
    // frame alone.
    Exec("delete from MJ_MacTimeHeader");
    Exec("insert into MJ_MacTime(cID,iWeekIndex,iWeekInType,cBeginTime1,cEndTime1,cBeginTime2,cEndTime2,cBeginTime3,"
         "cEndTime3,iHolidayInType,cBeginTime4,cEndTime4,cBeginTime5,cEndTime5,cBeginTime6,cEndTime6,vName,bLimit) "
         "values(3,124,1,'08:15','12:05','13:10','18:45','19:20','21:30',2,'09:00','11:00','14:00','16:30','17:05','20:10','z',1)");
    const QString body = QStringLiteral("0815120513101845192021300109001100140016301705201002");
    frmMacUpTime *w = Open("MacTimeGroup", true);
    w->Grid->SetTicked(1, true);
    w->cmdUpTime_Click();
    QCOMPARE(m_sim->log().size(), 1);
    // The frame opens with 9E, the type 04 and the number 12 as 000C, and closes with 9D. The two
    // bytes before 9D are the sum of all bytes ahead of them, 9E included: 02EC.
    QCOMPARE(m_sim->log().at(0).rawHex, QStringLiteral("9E04000C14250301") + body + QStringLiteral("02EC9D"));
    // The simulator files a zone under its number and keeps the rest, here the limit flag and the
    // times.
    QCOMPARE(ctl->timeRules.limitZones.value(3).toHex().toUpper(), QByteArray("01") + body.toLatin1());

    m_sim->clearLog();
    // The model is read at the click, so the same window now sends the weekly form.
    w->AdvancedModel = false;
    w->cmdUpTime_Click();
    QCOMPARE(m_sim->log().size(), 1);
    // Code 1C is 8 more than 14 and mask 7C is 7B more than flag 01, so the sum grows by 83
    // (hexadecimal) from 02EC to 036F.
    QCOMPARE(m_sim->log().at(0).rawHex, QStringLiteral("9E04000C1C25037C") + body + QStringLiteral("036F9D"));
    QCOMPARE(ctl->timeRules.weeklyZones.value(3).toHex().toUpper(), QByteArray("7C") + body.toLatin1());

    // Send key 08: the code goes as 24.
    m_sim->clearLog();
    // Program and controller need the same key. It is added to the code, 1C + 08 = 24, and raises
    // the sum by 8 to 0377.
    ctl->sendKey = 0x08;
    gSendKey = QStringLiteral("08");
    w->cmdUpTime_Click();
    QCOMPARE(m_sim->log().size(), 1);
    QCOMPARE(m_sim->log().at(0).rawHex, QStringLiteral("9E04000C2425037C") + body + QStringLiteral("03779D"));
    // The key is a global of the program and would otherwise change the codes of the tests that
    // follow.
    gSendKey.clear();
}

// Each request once, as code and first data byte. The engine row before leaves the second
// controller's last request unanswered on the same port; within its late window the library
// credits that controller's next acknowledgement to it and sends the new request again.
static QStringList Requests(const QList<FrameLogEntry> &log)
{
    QStringList requests;
    for (int i = 0; i < log.size(); ++i) {
        const FrameLogEntry &e = log.at(i);
        // Compares neighbours only: a repeat directly after its first send is dropped, while the
        // same request sent again after a different one counts.
        if (i > 0 && log.at(i - 1).rawHex == e.rawHex && log.at(i - 1).controller == e.controller)
            continue;
        requests << e.baseCode + QLatin1Char(':') + e.dataHex.left(2);
    }
    return requests;
}

void TestTimeUploads::advancedUploadControllerByController()
{
    // The app from init() has to go first. It shares its globals with the one made for the engine
    // row, and destroying it later would close that one's connection.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "5=111111");
    SimController *a = AddUdp("M0001", 12, 2);
    SimController *b = AddUdp("M0002", 13, 3);
    QVERIFY(a && b);
    Exec("delete from MJ_MacTime");
    Exec("delete from MJ_MacTimeHeader");
    for (int id : {2, 3, 4, 5, 6})
        AddZone(id);
    // Stored as 2, 1, 3 so that the frames 13:01, 13:02, 13:03 prove the upload sorts by number.
    for (int id : {2, 1, 3})
        Exec(QStringLiteral("insert into MJ_MacTimeHeader(cTimeId,vTimeName,iSunday,iMonday,iTuesday,iWednesday,iThursday,"
                            "iFriday,iSaturday,vTimeMemo) values(?,'',1,2,2,2,2,2,3,'')"),
             {id});
    // Starts at the other value, so that the "1" read below must come from the upload.
    QVERIFY(UpdateSysInfoValue(1, "0"));
    frmMacUpTime *w = Open("MacTimeGroup", true);
    w->Grid->TickAll(true);
    w->cmdUpTime_Click();
    // Five zones to each controller, one controller after the other, then the three groups.
    QCOMPARE(Requests(m_sim->log()), (QStringList{"14:02", "14:03", "14:04", "14:05", "14:06", "14:02", "14:03", "14:04", "14:05", "14:06",
                                 "13:01", "13:02", "13:03", "13:01", "13:02", "13:03"}));
    QCOMPARE(w->ResultGrid->Rows() - 1, 16);
    QCOMPARE(w->ResultGrid->TextMatrix(1, 3), QStringLiteral("M0001"));
    QCOMPARE(w->ResultGrid->TextMatrix(6, 3), QStringLiteral("M0002"));
    QCOMPARE(w->ResultGrid->TextMatrix(11, 4), "[1]" + Lang("frmMacUpTime", "UploadTimeGroupOK"));
    QCOMPARE(w->ResultGrid->TextMatrix(12, 4), "[2]" + Lang("frmMacUpTime", "UploadTimeGroupOK"));
    QCOMPARE(w->ResultGrid->TextMatrix(13, 4), "[3]" + Lang("frmMacUpTime", "UploadTimeGroupOK"));
    QCOMPARE(w->ResultGrid->TextMatrix(1, 4), "[2]" + Lang("frmMacUpTime", "UploadBaseTimeFieldOK"));
    QCOMPARE(a->timeRules.timeGroups.value(1).toHex().toUpper(), QByteArray("01020202020203"));
    QCOMPARE(b->timeRules.limitZones.size(), 5);
    QCOMPARE(FirstText("select vValue from SysInfo where Id=1"), QStringLiteral("1"));

    // The second controller falls silent mid-batch: its lines fail, the rest still goes, and
    // the row still records time groups since commands succeeded.
    m_sim->clearLog();
    // A silent controller costs every send's whole wait: shorter ones from here, as the other
    // answers at once (and a repeat to it still counts as one request).
    w->Exchange().Device().setTcpWait(100);
    b->faults.append(SimFault{SimFault::NoReply, 0, 100});
    // Keeps just the heading, so that the line numbers of the second upload start at 1 again.
    w->ResultGrid->SetRows(1);
    w->cmdUpTime_Click();
    QCOMPARE(Requests(m_sim->log()).size(), 16);
    const auto toSilent = std::count_if(m_sim->log().cbegin(), m_sim->log().cend(),
                                        [&](const FrameLogEntry &e) { return e.controller == b->serial(); });
    // A request without an answer goes out three times. Five zones and three groups make 15 + 9 =
    // 24 frames, which Requests() still counts as 8.
    QCOMPARE(toSilent, 5 * 3 + 3 * 3);
    QCOMPARE(w->ResultGrid->TextMatrix(6, 4), "[2]" + Lang("frmMacUpTime", "UploadBaseTimeFieldErr"));
    QCOMPARE(w->ResultGrid->TextMatrix(14, 4), "[1]" + Lang("frmMacUpTime", "UploadTimeGroupErr"));
    QCOMPARE(FirstText("select vValue from SysInfo where Id=1"), QStringLiteral("1"));

    // Everything fails: "0"; nothing ticked: nothing sent, the row stays, "MacSele" after each pass.
    a->faults.append(SimFault{SimFault::NoReply, 0, 100});
    w->cmdUpTime_Click();
    QCOMPARE(FirstText("select vValue from SysInfo where Id=1"), QStringLiteral("0"));
    a->faults.clear();
    b->faults.clear();
    m_sim->clearLog();
    // The failed upload left "0" here; with "1" put back, a pass that sends nothing but still
    // writes a failure would be noticed.
    QVERIFY(UpdateSysInfoValue(1, "1"));
    w->Grid->TickAll(false);
    app.ui().clear();
    w->cmdUpTime_Click();
    QVERIFY(m_sim->log().isEmpty());
    // The zone pass and the group pass each find nothing ticked and each show the message.
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QCOMPARE(app.ui().lastText(), Lang("frmMacUpTime", "MacSele"));
    QCOMPARE(FirstText("select vValue from SysInfo where Id=1"), QStringLiteral("1"));
    // `app` ends with this function, before cleanup() runs, and the window must not outlive the
    // database it uses.
    m_window.reset();
}

void TestTimeUploads::simpleUploadOverEveryConnection_data()
{
    QTest::addColumn<QString>("conn");
    QTest::newRow("udp") << "TCP/IP";
    QTest::newRow("serial line") << "RS232/485";
    QTest::newRow("host name") << "NET";
}

// The same upload over three connection types. The database row and the simulator's address
// differ, while the expected frames and stored zones are the same.
void TestTimeUploads::simpleUploadOverEveryConnection()
{
    QFETCH(QString, conn);
    SimController *ctl = nullptr;
    if (conn == "RS232/485") {
        const int line = m_sim->addSerialLine();
        QVERIFY(line >= 0);
        ctl = m_sim->addSerialController(line, 4, 12);
        // Ties "COM3" of the controller's row to the simulator's line; cleanup() removes the
        // mapping.
        SerialPortMap::setDevicePath(3, m_sim->linePath(line));
        Exec("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values('M0001','0400012',?,'','COM3','')", {conn});
    } else {
        // "NET" names the host; "localhost" resolves to the loopback address the controller has.
        const quint16 port = TimeTestPort(1, 5);
        const QString ip = conn == "NET" ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.2");
        ctl = m_sim->addUdpController(4, 12, QHostAddress(ip), port);
        Exec("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values('M0001','0400012',?,?,?,'')",
             {conn, conn == "NET" ? QStringLiteral("localhost") : ip, QString::number(port)});
    }
    QVERIFY(ctl);
    // Set to "1" beforehand, so that the "0" checked at the end is written by the upload.
    QVERIFY(UpdateSysInfoValue(1, "1"));
    frmMacUpTime *w = Open("MacTimeGroup", false);
    // The controller has the loopback address the name resolves to: the workstation's socket
    // takes another one, so that the reply comes back to it.
    if (conn == "NET")
        w->Exchange().Device().setLocalAddress(QStringLiteral("127.0.0.3"));
    w->Grid->SetTicked(1, true);
    w->cmdUpTime_Click();
    // The shipped zones 0 and 1, weekly, with their masks.
    QCOMPARE(m_sim->log().size(), 2);
    QCOMPARE(m_sim->log().at(0).baseCode, QStringLiteral("1C"));
    // Mask 7F sets all seven weekday bits, and 0000 to 2359 is the zone's first span.
    QCOMPARE(ctl->timeRules.weeklyZones.value(1).left(5).toHex().toUpper(), QByteArray("7F00002359"));
    QCOMPARE(ctl->timeRules.weeklyZones.value(0).left(1).toHex(), QByteArray("00"));
    QCOMPARE(w->ResultGrid->TextMatrix(2, 4), "[1]" + Lang("frmMacUpTime", "UploadTimeGroupOK"));
    QCOMPARE(w->ResultGrid->TextMatrix(2, 2), Lang("frmMacUpTime", "UploadTimeGroup"));
    // Every simple upload that sent something records time zones.
    QCOMPARE(FirstText("select vValue from SysInfo where Id=1"), QStringLiteral("0"));
}

// A number that does not fit must stop the zone pass instead of being cut to its low byte: 300 is
// 12C, whose low byte 2C would overwrite zone 44. Zone 301 shows that the pass ends there and does
// not just skip one row.
void TestTimeUploads::zoneAboveOneByteSendsNothing()
{
    SimController *ctl = AddUdp("M0001", 12, 6);
    QVERIFY(ctl);
    Exec("delete from MJ_MacTime");
    AddZone(2);
    AddZone(300);
    AddZone(301);
    Exec("delete from MJ_MacTimeHeader");
    Exec("insert into MJ_MacTimeHeader(cTimeId,vTimeName,iSunday,iMonday,iTuesday,iWednesday,iThursday,iFriday,iSaturday,vTimeMemo) "
         "values(2,'',2,2,2,2,2,2,2,'')");
    frmMacUpTime *w = Open("MacTimeGroup", true);
    w->Grid->SetTicked(1, true);
    w->cmdUpTime_Click();
    // Zone 2 goes; zone 300 ends the zone pass with the error report (not as 2C over zone 44);
    // the groups still go after it.
    QStringList codes;
    for (const FrameLogEntry &e : m_sim->log())
        codes << e.baseCode + e.dataHex.left(2);
    QCOMPARE(codes, (QStringList{"1402", "1302"}));
    QVERIFY(!ctl->timeRules.limitZones.contains(0x2C));
    // One report for the whole pass, naming the step and the zone, shows that zone 301 was not
    // tried.
    QCOMPARE(m_app->ui().shown.size(), size_t(1));
    QVERIFY(m_app->ui().lastText().contains("UploadTimeZones"));
    QVERIFY(m_app->ui().lastText().contains("300"));
}

void TestTimeUploads::clearTimeGroups()
{
    SimController *ctl = AddUdp("M0001", 12, 7);
    QVERIFY(ctl);
    // Gives the controller a group to lose; otherwise the empty list at the end would prove
    // nothing.
    ctl->timeRules.timeGroups[5] = QByteArray(7, '\x02');
    frmMacUpTime *w = Open("MacTimeGroup", true);
    // Nothing ticked: the question first, then "MacSele".
    m_app->ui().answers = {Ui::Answer::Yes};
    w->cmdClearTime_Click();
    QCOMPARE(m_app->ui().shown.size(), size_t(2));
    QCOMPARE(m_app->ui().shown.at(0).text, Lang("frmMacUpTime", "ClearAsk"));
    QCOMPARE(m_app->ui().lastText(), Lang("frmMacUpTime", "MacSele"));
    QVERIFY(m_sim->log().isEmpty());
    // No: nothing is sent.
    w->Grid->SetTicked(1, true);
    // Drops the dialogs recorded so far before the next answer is set.
    m_app->ui().clear();
    m_app->ui().answers = {Ui::Answer::No};
    w->cmdClearTime_Click();
    QVERIFY(m_sim->log().isEmpty());
    m_app->ui().answers = {Ui::Answer::Yes};
    w->cmdClearTime_Click();
    QCOMPARE(m_sim->log().size(), 1);
    // The clear is code 1C with 28 zero bytes, so its sum is that of the head alone: 9E + 04 + 0C
    // + 1C + 25 = EF.
    QCOMPARE(m_sim->log().at(0).rawHex, QStringLiteral("9E04000C1C25") + QString(56, '0') + QStringLiteral("00EF9D"));
    QVERIFY(ctl->timeRules.timeGroups.isEmpty());
    QCOMPARE(w->ResultGrid->TextMatrix(1, 4), Lang("frmMacUpTime", "ClearTimeOk"));
}

void TestTimeUploads::holidaysUploadAndClear()
{
    SimController *a = AddUdp("M0001", 12, 8);
    SimController *b = AddUdp("M0002", 13, 9);
    QVERIFY(a && b);
    // Leaves holidays 0 to 5, six frames for each of the two controllers.
    Exec("delete from MJ_Holiday where cHolidayId>5");
    Exec("update MJ_Holiday set bWork=1, dBeginDate=?, dEndDate=? where cHolidayId=5",
         {QDateTime(QDate(2010, 10, 1), QTime(8, 0)), QDateTime(QDate(2010, 10, 7), QTime(18, 30))});
    frmMacUpTime *w = Open("MJHoliday", false);
    QCOMPARE(w->windowTitle(), Lang("frmMacUpTime", "Caption1"));
    w->Grid->TickAll(true);
    w->cmdUpTime_Click();
    // Rows 0 to 5 to each controller, row 0 first.
    QCOMPARE(m_sim->log().size(), 12);
    // Row 0 is all zeros, the same data the clear sends below to empty the list. It has to go
    // ahead of the others, or it would wipe the holidays just uploaded.
    QCOMPARE(m_sim->log().at(0).dataHex.left(24), QString(24, '0'));
    // Holiday 5 of the first controller. Number, flag and dates fill 12 bytes, 16 zero bytes pad
    // the data to 28, and the sum comes to 01B1.
    QCOMPARE(m_sim->log().at(5).rawHex,
             QStringLiteral("9E04000C4025050110100108001010071830") + QString(32, '0') + QStringLiteral("01B19D"));
    QCOMPARE(m_sim->log().at(6).controller, b->serial());
    QCOMPARE(w->ResultGrid->TextMatrix(6, 4), "[5]" + Lang("frmMacUpTime", "UpMJHolidayOK"));
    QCOMPARE(b->timeRules.holidays.value(5).toHex().toUpper(), QByteArray("0110100108001010071830"));
    // The clear sends row 0 alone, without a question; the holidays are gone.
    m_sim->clearLog();
    m_app->ui().clear();
    w->cmdClearTime_Click();
    QVERIFY(m_app->ui().shown.empty());
    // One frame to each ticked controller.
    QCOMPARE(m_sim->log().size(), 2);
    QCOMPARE(m_sim->log().at(0).dataHex.left(24), QString(24, '0'));
    QVERIFY(a->timeRules.holidays.isEmpty());
    QCOMPARE(w->ResultGrid->TextMatrix(w->ResultGrid->Rows() - 1, 4), Lang("frmMacUpTime", "ClearMJHolidayOK"));
}

// The clear takes its data from the stored row 0. Without that row it shows a message, sends
// nothing and adds no result line.
void TestTimeUploads::holidayClearWithoutRowZero()
{
    QVERIFY(AddUdp("M0001", 12, 10));
    Exec("delete from MJ_Holiday where cHolidayId=0");
    frmMacUpTime *w = Open("MJHoliday", false);
    w->Grid->SetTicked(1, true);
    w->cmdClearTime_Click();
    QVERIFY(m_sim->log().isEmpty());
    QCOMPARE(m_app->ui().lastText(), Lang("frmMacUpTime", "NoClearRow"));
    QCOMPARE(w->ResultGrid->Rows(), 1);
}

void TestTimeUploads::unknownConnectionFails()
{
    // A controller of an unknown type and one whose host name does not resolve, between two
    // that answer: theirs are failure lines, never the previous controller's outcome.
    QVERIFY(AddUdp("M0001", 12, 11));
    Exec("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values('M0002','0400013','USB','x','1','')");
    // Names under .invalid are reserved and do not resolve, so this needs no outside network.
    Exec("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values('M0003','0400014','NET','no-such-host.invalid','6000','')");
    // Leaves zone 1 alone, so that each controller has one result line and the one reachable
    // controller gets one frame.
    Exec("delete from MJ_MacTime where cID=0");
    frmMacUpTime *w = Open("MacTimeGroup", false);
    w->Grid->TickAll(true);
    w->cmdUpTime_Click();
    QCOMPARE(m_sim->log().size(), 1);
    QCOMPARE(w->ResultGrid->Rows() - 1, 3);
    QCOMPARE(w->ResultGrid->TextMatrix(1, 4), "[1]" + Lang("frmMacUpTime", "UploadTimeGroupOK"));
    QCOMPARE(w->ResultGrid->TextMatrix(2, 4), "[1]" + Lang("frmMacUpTime", "UploadTimeGroupErr"));
    QCOMPARE(w->ResultGrid->TextMatrix(3, 4), "[1]" + Lang("frmMacUpTime", "UploadTimeGroupErr"));
}

void TestTimeUploads::timedOpeningToDoors()
{
    SimController *ctl = m_sim->addUdpController(4, 12, QHostAddress("127.0.0.2"), TimeTestPort(1, 12));
    QVERIFY(ctl);
    Exec("insert into MJ_MacInfo(cMacId,cMacSn,vConnType,vIP,vCom,vExposition) values('M0002','0400012','TCP/IP','127.0.0.2',?,'')",
         {QString::number(TimeTestPort(1, 12))});
    Exec("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0002','M0002-3','Gate')");
    // This door names a controller that has no row, so there is no connection to send over.
    Exec("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0009','M0009-1','Lost')");
    Exec("update MJ_MacTimeOpenDoor set cBeginTime1='08:00',cEndTime1='12:00',cBeginTime2='13:30',cEndTime2='18:00',"
         "cBeginTime3='19:00',cEndTime3='21:15' where iWeekId=1");
    // The upload window reads its week through this window's check box at each click, so the box
    // can be switched between two uploads.
    frmMacTimeOpenDoor schedule;
    auto *w = new frmMacUpTimeOpenDoor(&schedule);
    Quick(w->Exchange());
    // The heading and two doors: the one without a controller is listed as well.
    QCOMPARE(w->Grid->Rows(), 3);
    w->Grid->TickAll(true);
    // Timed opening off: the empty week.
    schedule.chkBWork->setChecked(false);
    w->cmdUpTime_Click_New();
    QCOMPARE(m_sim->log().size(), 1);
    QString empty;
    for (int d = 1; d <= 7; ++d)
        empty += QStringLiteral("0%1").arg(d) + QString(24, '0');
    QCOMPARE(m_sim->log().at(0).codeHex, QStringLiteral("12"));
    QCOMPARE(m_sim->log().at(0).dataHex, QStringLiteral("03") + empty);
    // The simulator files the week under door 3, without the door byte that leads the frame's
    // data.
    QCOMPARE(ctl->timeRules.timedOpening.value(3).toHex().toUpper(), empty.toLatin1());
    // The door without its controller row: a failure line and nothing sent.
    QCOMPARE(w->ResultGrid->TextMatrix(1, 3), QStringLiteral("M0002-3"));
    QCOMPARE(w->ResultGrid->TextMatrix(1, 4), Lang("frmMacUpTimeOpenDoor", "UploadTimeOpenDoorOk"));
    QCOMPARE(w->ResultGrid->TextMatrix(2, 4), Lang("frmMacUpTimeOpenDoor", "UploadTimeOpenDoorErr"));
    // In force: the stored week.
    m_sim->clearLog();
    schedule.chkBWork->setChecked(true);
    w->cmdUpTime_Click_New();
    QCOMPARE(m_sim->log().size(), 1);
    // Door 03 is followed by weekday 01 and its six stored times, the record built from the row
    // updated above.
    QVERIFY(m_sim->log().at(0).dataHex.startsWith(QStringLiteral("0301080012001330180019002115")));
    // Nothing ticked: "DoorSele".
    w->Grid->TickAll(false);
    m_app->ui().clear();
    w->cmdUpTime_Click_New();
    QCOMPARE(m_app->ui().lastText(), Lang("frmMacUpTimeOpenDoor", "DoorSele"));
    delete w;
}

QTEST_MAIN(TestTimeUploads)
#include "tst_timeuploads.moc"
