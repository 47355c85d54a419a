// Door passwords: the checks of an add in their order, the stored form, deleting, the rights of
// function 6, the door search, and the upload ("25") to every door controller against the
// simulator, byte for byte, with its failure reports. No password reaches the operation log.
#include "DoorFixture.h"

#include "devicelib/SerialPortMap.h"
#include "doors/frmMacPassword.h"
#include "shell/frmQFind.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// Reads the table back as "door=password" texts, sorted by door and then by password, so a
// comparison with the whole table does not depend on the order of the inserts. A query that does
// not open gives an empty list, just as an empty table does.
QStringList Stored()
{
    QStringList out;
    Recordset rs = ExecuteSql("select cDoorID,cPassword from MJ_MacPassword order by cDoorID,cPassword");
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        out << rs.Text(0) + "=" + rs.Text(1);
    return out;
}
} // namespace

class TestDoorPasswords : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandOfDoorSlots_data();
    void commandOfDoorSlots();
    void addChecks_data() { TestApp::AddEngineRows(); }
    void addChecks();
    void passwordTexts_data();
    void passwordTexts();
    void deleteAndRights();
    void doorSearch();
    void uploadToEveryDoorController();
    void uploadFailures();

private:
    frmMacPassword *Open();
    void Add(const QString &door, const QString &password);

    // Declared in the order in which they are built. Members are destroyed in reverse, so the
    // window goes first, then the simulator, then the application, which is the order cleanup()
    // uses as well.
    std::unique_ptr<TestApp> m_app;
    std::unique_ptr<Simulator> m_sim;
    std::unique_ptr<frmMacPassword> m_window;
};

void TestDoorPasswords::init()
{
    // Runs before each test function and each data row, so every row starts with its own
    // application and simulator.
    m_app = std::make_unique<TestApp>();
    QVERIFY2(m_app->ok(), qPrintable(m_app->error()));
    // The digits after "6=" are the rights of function 6, one flag each: open, add, change,
    // delete, print, export. Here all six are granted.
    m_app->loginAs("op", "6=111111");
    m_sim = std::make_unique<Simulator>();
}

void TestDoorPasswords::cleanup()
{
    // The window goes before the simulator and the application, because it was built while both
    // existed and may still use them when it is destroyed.
    m_window.reset();
    m_sim.reset();
    m_app.reset();
    // The port mapping is set through a static call, so none of the three objects takes it away
    // with it. It is cleared here because cleanup() also runs when uploadFailures() stops at a
    // failed check.
    SerialPortMap::setDevicePath(12, QString());
}

// Replaces any window opened earlier in the same test. The returned pointer is owned by m_window
// and is valid until the next Open() or cleanup().
frmMacPassword *TestDoorPasswords::Open()
{
    m_window = std::make_unique<frmMacPassword>();
    MakeQuick(m_window->Exchange());
    return m_window.get();
}

// Works on m_window, so Open() has to come first. Setting text from code works on a read-only box
// too, which lets a test enter a door that the search would not offer. The click runs the handler
// before it returns, so messages and rows can be checked straight afterwards.
void TestDoorPasswords::Add(const QString &door, const QString &password)
{
    m_window->findChild<QLineEdit *>("txtDoorId")->setText(door);
    m_window->findChild<QLineEdit *>("txtPassword")->setText(password);
    m_window->findChild<QPushButton *>("cmdAdd")->click();
}

void TestDoorPasswords::commandOfDoorSlots_data()
{
    // The place in the outer list is the door number less one; the inner list holds that door's
    // passwords.
    QTest::addColumn<QList<QStringList>>("doors");
    QTest::addColumn<QString>("slotText");
    // An unused door slot: room for two passwords of six digits, all "F". A door with one password
    // fills just the second half, as in "123456FFFFFF".
    const QString none(12, 'F');
    QTest::newRow("one door, one password") << QList<QStringList>{{"123456"}} << "123456FFFFFF" + none + none + none;
    QTest::newRow("no doors") << QList<QStringList>{} << none + none + none + none;
    // An empty inner list keeps its slot, so door 3 still lands in the third one, after 24
    // characters, and does not move up behind door 1.
    QTest::newRow("doors 1 and 3") << QList<QStringList>{{"111111", "222222"}, {}, {"333333"}, {}}
                                   << "111111222222" + none + "333333FFFFFF" + none;
    QTest::newRow("a fifth door is dropped") << QList<QStringList>{{}, {}, {}, {}, {"555555"}} << none + none + none + none;
}

void TestDoorPasswords::commandOfDoorSlots()
{
    QFETCH(QList<QStringList>, doors);
    QFETCH(QString, slotText);
    const QString command = DoorPasswordCommand(doors);
    // The command code "25", then four door slots, then "000000" and "01" as a fixed tail.
    QCOMPARE(command, "25" + slotText + "000000" + "01");
    // Four slots of 12 characters make 48, and the tail adds 8, so the data is 56 hex characters
    // or 28 bytes, however many passwords there are.
    QCOMPARE(command.size(), 2 + 56);
}

void TestDoorPasswords::addChecks()
{
    // The application made by init() is given up first, so that it does not exist beside the one
    // made here for the database engine of the current row.
    m_app.reset();
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "6=111111");
    AddDoorController("M0001", "0200001");
    frmMacPassword *w = Open();
    auto *password = w->findChild<QLineEdit *>("txtPassword");
    QCOMPARE(password->maxLength(), 6);
    QVERIFY(w->findChild<QLineEdit *>("txtDoorId")->isReadOnly());
    const QString title = Lang("Public", "Error");

    // The password "12" would be accepted, so the missing door is the sole reason for this
    // refusal, and the unknown door is the sole reason for the next one.
    Add("", "12");
    QCOMPARE(app.ui().lastText(), Lang("frmMacPassword", "DoorSele"));
    QCOMPARE(app.ui().shown.back().title, title);
    Add("M0009-1", "12");
    QCOMPARE(app.ui().lastText(), Lang("frmMacPassword", "DoorNotExist"));
    QVERIFY(Stored().isEmpty());
    // Fewer than six digits are completed with "0", as the box then shows.
    Add("M0001-1", "12");
    // The box itself is rewritten: zeros are added behind the typed digits, so "12" becomes
    // "120000" and not "000012".
    QCOMPARE(password->text(), QStringLiteral("120000"));
    Add("M0001-1", "123456");
    QCOMPARE(Stored(), (QStringList{"M0001-1=120000", "M0001-1=123456"}));
    // A third password for the door.
    app.ui().clear();
    // Two passwords are the limit because a door slot of the upload has room for two. The message
    // names the door in front of its text.
    Add("M0001-1", "654321");
    QCOMPARE(app.ui().lastText(), "[M0001-1]\r\n" + Lang("frmMacPassword", "ErrTip1"));
    // The same password twice on one door; on another door it is stored again.
    Add("M0001-2", "120000");
    Add("M0001-2", "12");
    // The typed "12" is completed to "120000" before it is compared, so it counts as the password
    // already stored. Door 2 holds one password at this point, so the limit of two cannot be the
    // reason.
    QCOMPARE(app.ui().lastText(), Lang("frmMacPassword", "ErrTip2"));
    QCOMPARE(Stored(), (QStringList{"M0001-1=120000", "M0001-1=123456", "M0001-2=120000"}));
    // The list shows the controller, door, door name and password, ordered by controller and door.
    QCOMPARE(GridRows(w->findChild<CoolGrid *>("CoolGrid"), 4),
             (QList<QStringList>{{"M0001", "M0001-1", "M0001-1", "120000"}, {"M0001", "M0001-1", "M0001-1", "123456"},
                                 {"M0001", "M0001-2", "M0001-2", "120000"}}));
    // Items are counted from 0 without the heading row, so item row 0 is grid row 1. Column 4 is
    // the password.
    QVERIFY(!(w->findChild<CoolGrid *>("CoolGrid")->item(0, 4)->flags() & Qt::ItemIsEditable));
    // Adding logs nothing and sends nothing.
    QVERIFY(LogTexts().isEmpty());
    QVERIFY(m_sim->log().isEmpty());
}

void TestDoorPasswords::passwordTexts_data()
{
    QTest::addColumn<QString>("typed");
    // The stored text doubles as the expected outcome: an empty one marks a refusal, because an
    // accepted password has six digits.
    QTest::addColumn<QString>("stored"); // "" when refused with "ValidPwdNeed"
    QTest::newRow("six digits") << "999999" << "999999";
    QTest::newRow("one digit") << "7" << "700000";
    QTest::newRow("zeros") << "000000" << "000000";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks") << "   " << "";
    // This row and the next ones hold texts that a loose number conversion could take for a
    // number. Just plain digits are accepted.
    QTest::newRow("negative") << "-1" << "";
    QTest::newRow("sign") << "+12" << "";
    QTest::newRow("decimal point") << "1.5" << "";
    QTest::newRow("exponent") << "1e3" << "";
    QTest::newRow("inner blank") << "12 34" << "";
    QTest::newRow("letters") << "12ab" << "";
}

void TestDoorPasswords::passwordTexts()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    AddDoorController("M0001", "0100001");
    Open();
    Add("M0001-1", typed);
    if (stored.isEmpty()) {
        QCOMPARE(m_app->ui().lastText(), Lang("frmMacPassword", "ValidPwdNeed"));
        QVERIFY(Stored().isEmpty());
    } else {
        // An accepted password is stored without a message, so an empty message list is part of
        // the result.
        QVERIFY(m_app->ui().shown.empty());
        QCOMPARE(Stored(), QStringList{"M0001-1=" + stored});
    }
}

void TestDoorPasswords::deleteAndRights()
{
    AddDoorController("M0001", "0100001");
    // The rows are written straight to the table because the operator logged in below may not add
    // passwords.
    ExecuteSql("insert into MJ_MacPassword values('M0001-1','111111')");
    ExecuteSql("insert into MJ_MacPassword values('M0001-1','222222')");
    m_app->loginAs("op", "6=101011"); // open, change, print, export: no add, no delete
    frmMacPassword *w = Open();
    Add("M0001-1", "333333");
    QVERIFY(m_app->ui().lastText().endsWith(Lang("mdlWindow", "Tip2")));
    // The handler is called directly, so the refusal comes from its own check of the rights and
    // not from the state of the button. It ends with the same text as the refused add.
    w->cmdUpPassword_Click();
    QVERIFY(m_app->ui().lastText().endsWith(Lang("mdlWindow", "Tip2")));
    w->findChild<CoolGrid *>("CoolGrid")->SetRow(1);
    w->cmdDelete_Click();
    QVERIFY(m_app->ui().lastText().endsWith(Lang("mdlWindow", "Tip4")));
    QCOMPARE(Stored().size(), 2);
    QVERIFY(m_sim->log().isEmpty());
    // The flags now grant open and delete. The window is still the one opened under the former
    // rights, so the delete that follows shows that the rights are read at the click and not when
    // the window opens.
    m_app->loginAs("op", "6=100100");
    w->findChild<CoolGrid *>("CoolGrid")->SetRow(2);
    const int shown = int(m_app->ui().shown.size());
    w->findChild<QPushButton *>("cmdDelete")->click();
    QCOMPARE(int(m_app->ui().shown.size()), shown); // no question, no message
    QCOMPARE(Stored(), QStringList{"M0001-1=111111"});
    // The heading row counts as a row, so two rows mean one password left.
    QCOMPARE(w->findChild<CoolGrid *>("CoolGrid")->Rows(), 2);
    QVERIFY(LogTexts().isEmpty());
}

void TestDoorPasswords::doorSearch()
{
    AddDoorController("M0001", "0200001");
    // Gives door 2 a name of its own, so that its row can be found in the search list by name.
    ExecuteSql("update MJ_DoorInfo set vDoorName='Back' where cDoorId='M0001-2'");
    frmMacPassword *w = Open();
    // One handler is queued, for the first browse alone, and its return value becomes the result
    // of the dialog. It rejects any dialog other than a search called by this window, which would
    // leave the door box without the expected door.
    m_app->ui().modalHandlers.push_back([](QDialog *d) {
        auto *find = qobject_cast<frmQFind *>(d);
        if (!find || find->CallerName != "frmMacPassword")
            return int(QDialog::Rejected);
        for (int i = 0; i < find->ListView->topLevelItemCount(); ++i)
            if (find->ListView->topLevelItem(i)->text(1) == "Back")
                find->ListView->setCurrentItem(find->ListView->topLevelItem(i));
        find->cmdOK_Click();
        return int(QDialog::Accepted);
    });
    w->findChild<QPushButton *>("CmdBrowse")->click();
    QCOMPARE(w->findChild<QLineEdit *>("txtDoorId")->text(), QStringLiteral("M0001-2"));
    // Cancelled: the door stays as it was.
    w->CmdBrowse_Click();
    QCOMPARE(w->findChild<QLineEdit *>("txtDoorId")->text(), QStringLiteral("M0001-2"));
}

void TestDoorPasswords::uploadToEveryDoorController()
{
    // Type and number must agree with the serial stored below: "0100012" is type 01, number 12,
    // and "0400013" is type 04, number 13.
    SimController *one = m_sim->addUdpController(1, 12, QHostAddress("127.0.0.2"), DoorTestPort(3, 0));
    SimController *four = m_sim->addUdpController(4, 13, QHostAddress("127.0.0.3"), DoorTestPort(3, 1));
    QVERIFY(one && four);
    AddDoorController("M0001", "0100012", "TCP/IP", "127.0.0.2", QString::number(DoorTestPort(3, 0)));
    AddDoorController("M0002", "0400013", "TCP/IP", "127.0.0.3", QString::number(DoorTestPort(3, 1)));
    AddController("M0003", "0600014", "TCP/IP", "127.0.0.4", "60000"); // a lift is not sent
    ExecuteSql("insert into MJ_MacPassword values('M0001-1','123456')");
    // Stored in descending order on purpose: the upload must still carry 111111 before 333333.
    ExecuteSql("insert into MJ_MacPassword values('M0002-3','333333')");
    ExecuteSql("insert into MJ_MacPassword values('M0002-3','111111')");
    frmMacPassword *w = Open();
    w->findChild<QPushButton *>("cmdUpPassword")->click();
    QCOMPARE(m_sim->log().size(), 2);
    // After the leading 9E come type 01, number 000C (12), the code 25 and one more byte 25, then
    // the 28 data bytes. 167D is the sum of all bytes before it, 9E included: 5757 in decimal. 9D
    // ends the frame.
    QCOMPARE(m_sim->log().at(0).rawHex, "9E01000C2525123456" + QString(42, 'F') + "00000001167D9D");
    // Doors 1 and 2 are empty (24 characters), door 3 has both its passwords and door 4 is empty.
    QCOMPARE(m_sim->log().at(1).dataHex, QString(24, 'F') + "111111333333" + QString(12, 'F') + "00000001");
    QCOMPARE(one->doorPasswords.at(0), QByteArray::fromHex("123456FFFFFF"));
    QCOMPARE(one->doorPasswords.at(1), QByteArray(6, '\xFF'));
    QCOMPARE(four->doorPasswords.at(2), QByteArray::fromHex("111111333333"));
    // Success is reported once for the whole upload, not once per controller, and the single log
    // line names the controller that was sent last.
    QCOMPARE(m_app->ui().shown.size(), size_t(1));
    QCOMPARE(m_app->ui().lastText(), Lang("frmMacPassword", "UploadOK"));
    QCOMPARE(m_app->ui().shown.back().title, Lang("Public", "Success"));
    QCOMPARE(LogTexts(), QStringList{"[op]--[[M0002 - 0400013]" + Lang("frmMacPassword", "UploadOK") + "]"});

    // The last password of a controller deleted: it is still sent, all "F", and forgets it.
    ExecuteSql("delete from MJ_MacPassword where cDoorID='M0001-1'");
    // Emptied so that the first "25" found below belongs to this second upload.
    m_sim->clearLog();
    w->cmdUpPassword_Click();
    QCOMPARE(DataOf(*m_sim, "25").value(0), QString(48, 'F') + "00000001");
    QCOMPARE(one->doorPasswords.at(0), QByteArray(6, '\xFF'));
    // No password appears in any log line.
    for (const QString &line : LogTexts())
        QVERIFY(!line.contains("123456") && !line.contains("333333") && !line.contains("111111"));
}

void TestDoorPasswords::uploadFailures()
{
    // A negative number means that no simulated line could be made, and the rest of the test could
    // not run.
    const int line = m_sim->addSerialLine();
    QVERIFY(line >= 0);
    SimController *serial = m_sim->addSerialController(line, 2, 12);
    // Leads port 12, stored below as "COM12", to the simulator's line. It has to be set before the
    // upload opens the port. The controller's own number is 12 as well, but the two are unrelated.
    SerialPortMap::setDevicePath(12, m_sim->linePath(line));
    SimController *silent = m_sim->addUdpController(1, 13, QHostAddress("127.0.0.3"), DoorTestPort(3, 2));
    QVERIFY(serial && silent);
    // Without a reply the upload has to run through its attempts for this controller and then go
    // on to the next.
    silent->faults.append(SimFault{SimFault::NoReply});
    AddDoorController("M0001", "0200012", "RS232/485", "", "COM12");
    AddDoorController("M0002", "0100013", "TCP/IP", "127.0.0.3", QString::number(DoorTestPort(3, 2)));
    AddDoorController("M0003", "0100014", "USB", "", ""); // no known way: nothing is sent
    ExecuteSql("insert into MJ_MacPassword values('M0001-2','246810')");
    frmMacPassword *w = Open();
    w->cmdUpPassword_Click();
    QCOMPARE(m_sim->log().at(0).transport, QStringLiteral("serial"));
    QCOMPARE(serial->doorPasswords.at(1), QByteArray::fromHex("246810FFFFFF"));
    // One frame for the serial controller, three for the silent one and none for the USB one make
    // four.
    QCOMPARE(DataOf(*m_sim, "25").size(), 1 + 3); // the silent controller is tried three times
    // One box per failed controller, under the window's warning title; no success at the end.
    QCOMPARE(m_app->ui().shown.size(), size_t(2));
    // The two texts have separate places: the box shows UploadErr2, the log line UploadErr1.
    const QString err2 = Lang("frmMacPassword", "UploadErr2"), err1 = Lang("frmMacPassword", "UploadErr1");
    QCOMPARE(m_app->ui().shown.at(0).text, "[M0002 - 0100013]" + err2);
    QCOMPARE(m_app->ui().shown.at(0).title, Lang("frmMacPassword", "WarnTitle"));
    QCOMPARE(m_app->ui().shown.at(0).icon, Ui::Icon::Exclamation);
    QCOMPARE(m_app->ui().shown.at(1).text, "[M0003 - 0100014]" + err2);
    QCOMPARE(LogTexts(), (QStringList{"[op]--[[M0002 - 0100013]" + err1 + "]", "[op]--[[M0003 - 0100014]" + err1 + "]"}));
    // A serial that is not a number ends the upload with the run-time report and a failure line.
    m_app->ui().clear();
    // M0001 comes first in the upload, so ending there also means that M0002 and M0003 give no
    // boxes this time, and one box is left in all.
    ExecuteSql("update MJ_MacInfo set cMacSn='02000AB' where cMacId='M0001'");
    w->cmdUpPassword_Click();
    QCOMPARE(m_app->ui().shown.size(), size_t(1));
    QCOMPARE(m_app->ui().shown.back().icon, Ui::Icon::Critical);
    QVERIFY(!m_app->ui().lastText().contains("246810"));
    QCOMPARE(LogTexts().last(), "[op]--[[M0001 - 02000AB]" + err1 + "]");
}

QTEST_MAIN(TestDoorPasswords)
#include "tst_doorpasswords.moc"
