// Card reading through a controller in card-reading mode, against the controller simulator: on a
// network controller switching on with "35"+"01" and off with "35"+"00" (no send key), polling with
// "37" (send key applied); on a serial line the same switching, the controller pushing each card.
// Cards are handed out down the list from the current row; Stop, a silent controller and no-cards.
#include "TestApp.h"
#include "PersonnelTestData.h"
#include "../support/SwipesInTurn.h"
#include "../support/TempCards.h"
#include "../support/TestPorts.h"

#include "core/Globals.h"
#include "core/LangText.h"
#include "core/SchemaInfo.h"
#include "devicelib/SerialPortMap.h"
#include "devicelib/pubOpterPublic.h"
#include "personnel/frmEmployee.h"
#include "shell/WindowRegistry.h"
#include "sim/ReaderFixture.h"
#include "tools/ctlsim/SimController.h"
#include "tools/ctlsim/SimFault.h"
#include "tools/ctlsim/Simulator.h"

#include <QDialog>
#include <QHostAddress>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace PersonnelTestData;

namespace {
const QString kReadingRights = QStringLiteral("3=111111");
constexpr int kType = 1;
constexpr int kNumber = 4321;
const quint16 kPort = TestPort(TestPortBlock::Personnel, 0, 0);

QString Serial() { return QStringLiteral("%1%2").arg(kType, 2, 10, QLatin1Char('0')).arg(kNumber, 5, 10, QLatin1Char('0')); }

// A stand-in controller picker: it writes the chosen controller into the caller, as the real one does.
void RegisterPicker(const QString &ip)
{
    RegisterWindow(QStringLiteral("frmMacSelect"), [] {
        auto *d = new QDialog;
        d->setObjectName(QStringLiteral("frmMacSelect"));
        return static_cast<QWidget *>(d);
    });
    Q_UNUSED(ip);
}

std::function<int(QDialog *)> PickController(frmEmployee *w, const QString &ip, quint16 port = kPort)
{
    return [w, ip, port](QDialog *) {
        w->MacId = QStringLiteral("M0001");
        w->MacSn = Serial();
        w->ConnType = QStringLiteral("TCP/IP");
        w->MacIp = ip;
        w->MacPort = port;
        return int(QDialog::Accepted);
    };
}

// A registered controller (the reading asks for one before it opens the picker).
void AddControllerRow(const QString &macId)
{
    if (!TableExists(QStringLiteral("MJ_MacInfo")))
        ExecuteSql(QStringLiteral("create table MJ_MacInfo (cMacId varchar(10), cMacSn varchar(7), vConnType varchar(10), vIP varchar(100), vCom varchar(10))"));
    ExecuteSql(QStringLiteral("insert into MJ_MacInfo(cMacId) values(?)"), {macId});
}

// The employee list, loaded, polling fast.
void PrepareList(frmEmployee &w)
{
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.PollPauseMs = 20;
    w.cmdFind_Click();
}

// A request frame of 37 bytes as it must arrive: start, type, number, code, length, the data bytes
// padded with zeros to 28, the byte sum, the end byte. `head` runs from the start byte to the data.
QString RequestFrame(const QString &head, const QString &sum)
{
    return head + QString(2 * (6 + 28) - head.size(), QLatin1Char('0')) + sum + QStringLiteral("9D");
}

QStringList Frames(const Simulator &sim)
{
    QStringList out;
    for (const FrameLogEntry &e : sim.log())
        if (e.controller == Serial())
            out << e.baseCode + (e.baseCode == QLatin1String("35") ? e.dataHex.left(2) : QString());
    return out;
}
} // namespace

class TestCardReading : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        gUserDeparts.clear();
        gDepartFilter = decltype(gDepartFilter)();
        gCardProtocol = QStringLiteral("0");
        gCardShowType = 1;
        gSendKey = QStringLiteral("0");
    }
    void networkRoadFromRowThree_data() { TestApp::AddEngineRows(); }
    void networkRoadFromRowThree();
    void stopAndSilentController();
    void refusedCardChangeEndsTheReading_data() { TestApp::AddEngineRows(); }
    void refusedCardChangeEndsTheReading();
    void serialRoadFromRowThree_data() { TestApp::AddEngineRows(); }
    void serialRoadFromRowThree();
    void serialStop();
    void deskReader();
};

void TestCardReading::networkRoadFromRowThree()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kReadingRights);
    AddDepartments();
    for (int i = 1; i <= 5; ++i)
        AddEmployee(QStringLiteral("E%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("Sales"));
    // E1 holds card 00010009 under another display form (number 65545 of facility 0) than the
    // controller reports (facility 1, number 9): the hex form alone shows the card is taken.
    ExecuteSql(QStringLiteral("update Employee set vCardNo='00065545',vCardNoD='0000065545',vCardNoH='00010009' where vEmp_id='E1'"));
    AddControllerRow(QStringLiteral("M0001"));

    Simulator sim;
    const QString ip = QStringLiteral("127.0.0.2");
    SimController *c = sim.addUdpController(kType, kNumber, QHostAddress(ip), kPort);
    QVERIFY(c);
    // A send key of 3: the poll goes out as "3A", the switching stays unkeyed.
    gSendKey = QStringLiteral("3");
    c->sendKey = 3;
    RegisterPicker(ip);
    frmEmployee w;
    PrepareList(w);
    w.Grid()->SetRow(3);
    app.ui().answers = {Ui::Answer::No};
    app.ui().modalHandlers.push_back(PickController(&w, ip));
    // A removed employee's right that no controller confirmed deleted keeps card 00000ABC from anyone.
    ExecuteSql(QStringLiteral("insert into MJ_MacPower(cCardNo,cDoorId,cTimeId) values('00000ABC','M0001-1',1)"));
    QVERIFY(gLastSqlOk);
    // A temporary card holds card 00010ABD under the display form "00068285" (the controller
    // reports "00102749").
    AddTempCard(1, QStringLiteral("00068285"));
    // Swipes while the loop polls: a card already held (refused, the row stays), an all-zero card
    // (no card), card 3 (its records would read as events), the card with a removed employee's
    // right and the temporary card's card (all refused), then three new cards.
    SwipesInTurn swipes(sim, c, {0x00010009, 0, 0x00000003, 0x00000ABC, 0x00010ABD, 0x00C9B26E, 0x00C9B26F, 0x00C9B270});
    QTimer::singleShot(120000, &w, [&w] { w.StopCardReading(); }); // a guard: the test never hangs
    w.RunCommand(QStringLiteral("cmdRead"));

    QCOMPARE(swipes.swiped(), 8);

    QCOMPARE(app.ui().lastText(), LangText("frmEmployee", "ReadOK"));
    QCOMPARE(Value("select vCardNo from Employee where vEmp_id='E2'"), QString());
    QCOMPARE(Value("select vCardNoH from Employee where vEmp_id='E3'"), QStringLiteral("00C9B26E"));
    QCOMPARE(Value("select vCardNo from Employee where vEmp_id='E4'"), QStringLiteral("20145679"));
    QCOMPARE(Value("select vCardNoD from Employee where vEmp_id='E5'"), QStringLiteral("0013218416"));
    QCOMPARE(Value("select count(*) from Employee where vCardNoH in ('00000003','00000ABC','00010ABD')"), QStringLiteral("0"));
    const QStringList frames = Frames(sim);
    QCOMPARE(frames.first(), QStringLiteral("3501"));
    QCOMPARE(frames.last(), QStringLiteral("3500"));
    QVERIFY(frames.count(QStringLiteral("37")) >= 5);
    // Type 01, number 4321 (10E1): every frame as it must arrive, byte for byte.
    const QString on = RequestFrame(QStringLiteral("9E0110E1352501"), QStringLiteral("01EB"));
    const QString off = RequestFrame(QStringLiteral("9E0110E1352500"), QStringLiteral("01EA"));
    const QString poll = RequestFrame(QStringLiteral("9E0110E13A25"), QStringLiteral("01EF"));
    QStringList raw;
    for (const FrameLogEntry &e : sim.log())
        raw << e.rawHex;
    QCOMPARE(raw.first(), on);
    QCOMPARE(raw.last(), off);
    QCOMPARE(raw.count(on) + raw.count(off) + raw.count(poll), raw.size());
    QVERIFY(raw.count(poll) >= 5);
    QVERIFY(!c->readingMode);
    QCOMPARE(w.ReadingFlag(), 0);
    QVERIFY(w.Command(QStringLiteral("cmdRead"))->isEnabled());
    QVERIFY(w.cmdMessage->isHidden());
}

void TestCardReading::stopAndSilentController()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("op"), kReadingRights);
    AddDepartments();
    AddEmployee("E1", "N1", "Sales");
    AddControllerRow(QStringLiteral("M0001"));
    Simulator sim;
    const QString ip = QStringLiteral("127.0.0.3");
    SimController *c = sim.addUdpController(kType, kNumber, QHostAddress(ip), kPort + 1);
    QVERIFY(c);
    RegisterPicker(ip);
    frmEmployee w;
    PrepareList(w);
    app.ui().answers = {Ui::Answer::No};
    app.ui().modalHandlers.push_back(PickController(&w, ip, kPort + 1));
    // The controller falls silent to every poll after the first; the loop keeps polling until
    // Stop, pressed once a poll went unanswered through all its sends and the next was sent.
    int silentPolls = -1;
    bool pollingWhileSilent = false;
    connect(&sim, &Simulator::frameLogged, &w, [&](const FrameLogEntry &e) {
        if (e.baseCode != QLatin1String("37") || silentPolls >= 4)
            return;
        if (silentPolls < 0) {
            SimFault silent;
            silent.kind = SimFault::NoReply;
            silent.code = 0x37;
            c->faults.append(silent);
        }
        if (++silentPolls == 4) {
            QTimer::singleShot(0, &w, [&] {
                pollingWhileSilent = w.ReadingFlag() == 1 && c->readingMode;
                c->faults.clear();
                w.RunCommand(QStringLiteral("cmdStop"));
            });
        }
    });
    QTimer::singleShot(120000, &w, [&w] { w.StopCardReading(); }); // a guard: the test never hangs
    w.RunCommand(QStringLiteral("cmdRead"));
    QCOMPARE(silentPolls, 4);
    QVERIFY(pollingWhileSilent);
    QVERIFY(!c->readingMode);
    QCOMPARE(Frames(sim).last(), QStringLiteral("3500"));
    QCOMPARE(Value("select vCardNo from Employee where vEmp_id='E1'"), QString());
    QVERIFY(app.ui().shown.size() == 1); // the road question only: nothing is shown while polling
}

void TestCardReading::refusedCardChangeEndsTheReading()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kReadingRights);
    AddDepartments();
    for (int i = 1; i <= 5; ++i)
        AddEmployee(QStringLiteral("E%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("Sales"));
    // The database refuses the first card handed out: another employee's decimal form holds it
    // under a unique index.
    ExecuteSql(QStringLiteral("update Employee set vCardNoD=vEmp_id"));
    ExecuteSql(QStringLiteral("update Employee set vCardNoD='0013218414' where vEmp_id='E1'"));
    ExecuteSql(QStringLiteral("create unique index TestCardNoD on Employee(vCardNoD)"));
    QVERIFY(gLastSqlOk);
    AddControllerRow(QStringLiteral("M0001"));
    Simulator sim;
    const QString ip = QStringLiteral("127.0.0.4");
    SimController *c = sim.addUdpController(kType, kNumber, QHostAddress(ip), kPort + 2);
    QVERIFY(c);
    RegisterPicker(ip);
    frmEmployee w;
    PrepareList(w);
    w.Grid()->SetRow(3);
    app.ui().answers = {Ui::Answer::No};
    app.ui().modalHandlers.push_back(PickController(&w, ip, kPort + 2));
    // The refused card, then one more that must not be handed out.
    SwipesInTurn swipes(sim, c, {0x00C9B26E, 0x00C9B26F});
    bool stoppedByGuard = false;
    QTimer::singleShot(120000, &w, [&] { // a guard: the test never hangs
        stoppedByGuard = true;
        w.StopCardReading();
    });
    w.RunCommand(QStringLiteral("cmdRead"));

    QVERIFY(!stoppedByGuard); // ended by the refusal
    // The road question and one report of the refusal.
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QVERIFY(app.ui().lastText().startsWith(LangText("mdlRights", "CardChangeErr")));
    QCOMPARE(Value("select vCardNo from Employee where vEmp_id='E3'"), QString());
    QCOMPARE(Value("select vCardNo from Employee where vEmp_id='E4'"), QString());
    QCOMPARE(Frames(sim).last(), QStringLiteral("3500"));
    QVERIFY(!c->readingMode);
    QVERIFY(w.Command(QStringLiteral("cmdRead"))->isEnabled());
    QVERIFY(w.cmdMessage->isHidden());
    QCOMPARE(w.Grid()->TextMatrix(3, 4), QString());
}

namespace {
constexpr int kCom = 7;
// The serial controller: type 04, number 12, on COM7 mapped to a simulator line.
const QString kSerialSn = QStringLiteral("0400012");
// "35"+"01" and "35"+"00" to it, byte for byte.
const QString kSerialOn = RequestFrame(QStringLiteral("9E04000C352501"), QStringLiteral("0109"));
const QString kSerialOff = RequestFrame(QStringLiteral("9E04000C352500"), QStringLiteral("0108"));

struct SerialSetUp {
    Simulator sim;
    SimController *controller = nullptr;

    SerialSetUp()
    {
        const int line = sim.addSerialLine();
        if (line < 0)
            return;
        SerialPortMap::setDevicePath(kCom, sim.linePath(line));
        controller = sim.addSerialController(line, 4, 12);
        AddControllerRow(QStringLiteral("M0002"));
    }
    ~SerialSetUp() { SerialPortMap::setDevicePath(kCom, QString()); }

    QStringList Raw() const
    {
        QStringList raw;
        for (const FrameLogEntry &e : sim.log())
            raw << e.rawHex;
        return raw;
    }
};

// The picker choosing the serial controller on COM7.
std::function<int(QDialog *)> PickSerialController(frmEmployee *w)
{
    return [w](QDialog *) {
        w->MacId = QStringLiteral("M0002");
        w->MacSn = kSerialSn;
        w->ConnType = QStringLiteral("RS232/485");
        w->MacPort = kCom;
        return int(QDialog::Accepted);
    };
}
} // namespace

void TestCardReading::serialRoadFromRowThree()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kReadingRights);
    AddDepartments();
    for (int i = 1; i <= 5; ++i)
        AddEmployee(QStringLiteral("E%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("Sales"));
    // E1 holds card 00010009 under another display form (number 65545 of facility 0) than the
    // controller reports (facility 1, number 9): the hex form alone shows the card is taken.
    ExecuteSql(QStringLiteral("update Employee set vCardNo='00065545',vCardNoD='0000065545',vCardNoH='00010009' where vEmp_id='E1'"));
    SerialSetUp line;
    QVERIFY(line.controller);
    RegisterPicker(QString());
    frmEmployee w;
    PrepareList(w);
    w.Grid()->SetRow(3);
    app.ui().answers = {Ui::Answer::No};
    app.ui().modalHandlers.push_back(PickSerialController(&w));
    // Each swipe is pushed down the line: a card already held (refused), no card, three new cards.
    bool readingWhileSwiping = true;
    SwipesInTurn swipes(line.sim, line.controller, {0x00010009, 0, 0x00C9B26E, 0x00C9B26F, 0x00C9B270}, 400,
                        [&line, &readingWhileSwiping](int) {
                            readingWhileSwiping = readingWhileSwiping && line.controller->readingMode;
                        });
    QTimer::singleShot(120000, &w, [&w] { w.StopCardReading(); }); // a guard: the test never hangs
    w.RunCommand(QStringLiteral("cmdRead"));

    QCOMPARE(swipes.swiped(), 5);
    QVERIFY(readingWhileSwiping);
    QCOMPARE(app.ui().lastText(), LangText("frmEmployee", "ReadOK"));
    QCOMPARE(Value("select vCardNo from Employee where vEmp_id='E2'"), QString());
    QCOMPARE(Value("select vCardNoH from Employee where vEmp_id='E3'"), QStringLiteral("00C9B26E"));
    QCOMPARE(Value("select vCardNo from Employee where vEmp_id='E4'"), QStringLiteral("20145679"));
    QCOMPARE(Value("select vCardNoD from Employee where vEmp_id='E5'"), QStringLiteral("0013218416"));
    // On a serial line nothing is polled: the controller is switched on once and off once.
    QCOMPARE(line.Raw(), (QStringList{kSerialOn, kSerialOff}));
    QVERIFY(!line.controller->readingMode);
    QCOMPARE(w.ReadingFlag(), 0);
    QVERIFY(w.Command(QStringLiteral("cmdRead"))->isEnabled());
}

void TestCardReading::serialStop()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("op"), kReadingRights);
    AddDepartments();
    for (int i = 1; i <= 3; ++i)
        AddEmployee(QStringLiteral("E%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("Sales"));
    SerialSetUp line;
    QVERIFY(line.controller);
    RegisterPicker(QString());
    frmEmployee w;
    PrepareList(w);
    app.ui().answers = {Ui::Answer::No};
    app.ui().modalHandlers.push_back(PickSerialController(&w));
    SwipesInTurn swipes(line.sim, line.controller, {0x00C9B26E}, 400);
    // Stop once the swiped card has moved the reading on to the next row.
    bool stopEnabled = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &w, [&] {
        if (w.Grid()->Row() < 2)
            return;
        watch.stop();
        stopEnabled = w.Command(QStringLiteral("cmdStop"))->isEnabled();
        w.RunCommand(QStringLiteral("cmdStop"));
    });
    watch.start(20);
    QTimer::singleShot(120000, &w, [&w] { w.StopCardReading(); }); // a guard: the test never hangs
    w.RunCommand(QStringLiteral("cmdRead"));

    QVERIFY(stopEnabled);
    QCOMPARE(Value("select vCardNoH from Employee where vEmp_id='E1'"), QStringLiteral("00C9B26E"));
    QCOMPARE(Value("select vCardNo from Employee where vEmp_id='E2'"), QString());
    QCOMPARE(line.Raw(), (QStringList{kSerialOn, kSerialOff}));
    QVERIFY(!line.controller->readingMode);
    QVERIFY(app.ui().shown.size() == 1); // the road question only: no "ReadOK" after a Stop
    // The line is given back: another reader can take it.
    pubOpterPublic other;
    QCOMPARE(other.IsReadCard(qint16(kCom), kSerialSn, 4, 0), 8);
    other.CloseReadCard();
}

void TestCardReading::deskReader()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("op"), kReadingRights);
    AddDepartments();
    for (int i = 1; i <= 3; ++i)
        AddEmployee(QStringLiteral("E%1").arg(i), QStringLiteral("N%1").arg(i), QStringLiteral("Sales"));
    ReaderFixture fixture;
    fixture.attachSerial();
    fixture.core->insertCard(0x00C9B26E);
    frmEmployee w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.PollPauseMs = 30;
    w.cmdFind_Click();
    w.Grid()->SetRow(2);
    app.ui().answers = {Ui::Answer::Yes};
    // The card given to row 2 stays on the reader: it is read again and refused, the row stays 3.
    // The next card goes on once the panel reports the refusal.
    QString panelWhileLeftOn;
    int rowWhileLeftOn = 0;
    QTimer watch;
    connect(&watch, &QTimer::timeout, &w, [&] {
        if (!w.cmdMessage->text().endsWith(LangText("frmEmployee", "ErrTip3")))
            return;
        watch.stop();
        panelWhileLeftOn = w.cmdMessage->text();
        rowWhileLeftOn = w.Grid()->Row();
        fixture.core->insertCard(0x00C9B26F);
    });
    watch.start(20);
    QTimer::singleShot(120000, &w, [&w] { w.StopCardReading(); }); // a guard: the test never hangs
    w.RunCommand(QStringLiteral("cmdRead"));
    QCOMPARE(rowWhileLeftOn, 3);
    QVERIFY2(panelWhileLeftOn.endsWith(QStringLiteral("[20145678]") + LangText("frmEmployee", "ErrTip3")), qPrintable(panelWhileLeftOn));
    QCOMPARE(app.ui().lastText(), LangText("frmEmployee", "ReadOK"));
    QCOMPARE(Value("select vCardNoH from Employee where vEmp_id='E2'"), QStringLiteral("00C9B26E"));
    QCOMPARE(Value("select vCardNo from Employee where vEmp_id='E3'"), QStringLiteral("20145679"));
    QCOMPARE(Value("select vCardNo from Employee where vEmp_id='E1'"), QString());
}

QTEST_MAIN(TestCardReading)
#include "tst_cardreading.moc"
