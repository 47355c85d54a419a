// The controller editor and the register's door, reader and area rule: controllers of every type
// with their doors, readers and root-area links, descriptions, a changed serial, each refusal, a
// save the database refuses, and the address search by serial against the simulator.
#include "ControllerFixture.h"

#include "controllers/ControllerRegister.h"
#include "controllers/frmMacAdd.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Drives the controller editor through its widgets and checks the rows a save leaves in the
// register, the message shown on a refusal, and the address search against a simulator. Saves go
// through the helper Save, which returns the dialog result; the slots then read the tables back
// with ExecuteSql and CountRows. A slot with a _data partner runs once for each row that
// AddEngineRows adds. The class keeps no members between slots, but the order of saves within a
// slot matters, because later saves meet the rows of earlier ones.
class TestMacAdd : public QObject {
    Q_OBJECT
private slots:
    void doorsReadersAndLinks_data() { TestApp::AddEngineRows(); }
    void doorsReadersAndLinks();
    void savingAgainAndChangingTheSerial_data() { TestApp::AddEngineRows(); }
    void savingAgainAndChangingTheSerial();
    void refusals();
    void refusedSaveWritesNothing_data() { TestApp::AddEngineRows(); }
    void refusedSaveWritesNothing();
    void findAddressBySerial();

private:
    // Fills the editor as the operator does and presses the save button; the editor's result.
    static int Save(const QString &id, const QString &serial, const QString &conn, const QString &address,
                    const QString &port, const QString &description = QString());
};

// The dialog is never run with exec, so its result stays Rejected unless the click on the save
// button accepts it. That lets callers tell a refusal from a success by the return value alone.
int TestMacAdd::Save(const QString &id, const QString &serial, const QString &conn, const QString &address,
                     const QString &port, const QString &description)
{
    frmMacAdd editor;
    editor.txtId->setText(id);
    editor.txtSN->setText(serial);
    if (conn == QLatin1String("TCP/IP")) {
        // A click, unlike setChecked, also emits clicked, so whatever the editor hangs on the
        // operator's choice of connection runs before the fields are filled.
        editor.optIp->click();
        editor.txtIp->setText(address);
        editor.txtIpCom->setText(port);
    } else if (conn == QLatin1String("NET")) {
        editor.optNet->click();
        editor.txtNetIp->setText(address);
        editor.txtNetCom->setText(port);
    } else if (!port.isEmpty()) {
        // Any connection other than TCP/IP and NET ends here, and the address is not used. An
        // empty port leaves the cell as the editor made it, which the ComSele refusal depends on.
        editor.SetPortCell(port);
    }
    editor.txtExposition->setText(description);
    // The button is found by its object name, so it must stay a child called cmdOK; otherwise
    // findChild gives null and the click has no object.
    editor.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    return editor.result();
}

// Saves one controller of each type in turn, under its own id, and reads back what the type digits
// of the serial produced: 01 one door, 02 two doors with four readers, 04 four doors with four
// readers, 06 none of these.
void TestMacAdd::doorsReadersAndLinks()
{
    TESTAPP_FOR_ENGINE(app);
    // No top-level area: links with an empty area id.
    QCOMPARE(Save("M0001", "0100001", "RS232/485", "", "COM3"), int(QDialog::Accepted));
    QCOMPARE(CountRows("select count(*) from LayerDoorInfo where vLayerId='' and vDoorId='M0001-1'"), 1);
    Recordset mac = ExecuteSql("select * from MJ_MacInfo where cMacId='M0001'");
    QCOMPARE(mac.Text("vConnType"), QStringLiteral("RS232/485"));
    QCOMPARE(mac.Text("vCom"), QStringLiteral("COM3"));
    QCOMPARE(mac.Text("vIP"), QString());
    // The description was left empty in this save, so the text stored is the default for the type,
    // in the current language.
    QCOMPARE(mac.Text("vExposition"), Lang("frmMacAdd", "SingleMac"));

    // Several top-level areas: the one the query returns last.
    ExecuteSql("insert into LayerInfo(vLayerId,vLayerName,vUperLayerId) values('A1','A1','')");
    ExecuteSql("insert into LayerInfo(vLayerId,vLayerName,vUperLayerId) values('A2','A2','')");
    ExecuteSql("insert into LayerInfo(vLayerId,vLayerName,vUperLayerId) values('B','B','A1')");
    // B lies under A1 and is no top-level area, so the root is A1 or A2. The id is asked for
    // rather than written out, because which of the two comes last is up to the query.
    const QString root = RootAreaId();
    QCOMPARE(Save("M0002", "0200012", "TCP/IP", "192.168.1.10", "60000", "Hall"), int(QDialog::Accepted));
    Recordset doors = ExecuteSql("select cDoorId,vDoorName,CommandWay,Delay from MJ_DoorInfo where cMacId='M0002' order by cDoorId");
    QCOMPARE(doors.RecordCount(), 2);
    for (int n = 1; n <= 2; ++n, doors.MoveNext()) {
        QCOMPARE(doors.Text("cDoorId"), QStringLiteral("M0002-%1").arg(n));
        // A new door is named after its own id, for example M0002-1, until somebody renames it.
        QCOMPARE(doors.Text("vDoorName"), QStringLiteral("M0002-%1").arg(n));
        QCOMPARE(doors.Value("CommandWay").toInt(), 3);
        QCOMPARE(doors.Value("Delay").toInt(), 3);
    }
    Recordset readers = ExecuteSql("select cDoorId,cReadId,vImpact,lImpact,isAndPassword from MJ_ReadInfo where cMacId='M0002' order by cReadId");
    // With two doors the readers go in pairs: 1 and 2 belong to door 1, 3 and 4 to door 2, and in
    // each pair the first is the entry (1) and the second the exit (2).
    const int impacts[] = {1, 2, 1, 2};
    const char *doorOf[] = {"M0002-1", "M0002-1", "M0002-2", "M0002-2"};
    QCOMPARE(readers.RecordCount(), 4);
    for (int i = 0; i < 4; ++i, readers.MoveNext()) {
        QCOMPARE(readers.Value("cReadId").toInt(), i + 1);
        QCOMPARE(readers.Text("cDoorId"), QString::fromLatin1(doorOf[i]));
        QCOMPARE(readers.Value("lImpact").toInt(), impacts[i]);
        QCOMPARE(readers.Text("vImpact"), Lang("frmMacAdd", impacts[i] == 1 ? "DoorIn" : "DoorOut"));
        QCOMPARE(readers.Value("isAndPassword").toInt(), 0);
    }
    QCOMPARE(CountRows("select count(*) from LayerDoorInfo where vLayerId=? and vDoorId like 'M0002-%'", {root}), 2);
    QCOMPARE(ExecuteSql("select vExposition from MJ_MacInfo where cMacId='M0002'").Text(0), QStringLiteral("Hall"));

    // Four doors: one entry reader per door; a host name with its port.
    QCOMPARE(Save("M0003", "0400003", "NET", "door.example", "60001"), int(QDialog::Accepted));
    Recordset four = ExecuteSql("select cDoorId,cReadId,lImpact from MJ_ReadInfo where cMacId='M0003' order by cReadId");
    QCOMPARE(four.RecordCount(), 4);
    for (int n = 1; n <= 4; ++n, four.MoveNext()) {
        // Here the reader number equals the door number, so reader 3 sits on M0003-3, where the
        // two-door layout would put it on door 2.
        QCOMPARE(four.Text("cDoorId"), QStringLiteral("M0003-%1").arg(n));
        QCOMPARE(four.Value("lImpact").toInt(), 1);
    }
    QCOMPARE(ExecuteSql("select vIP from MJ_MacInfo where cMacId='M0003'").Text(0), QStringLiteral("door.example"));

    // A lift controller: no doors, readers or links.
    QCOMPARE(Save("M0004", "0600004", "RS232/485", "", "COM12"), int(QDialog::Accepted));
    // CountRows gives -1 when the query fails, so a 0 shows that the table was read and holds no
    // such row.
    QCOMPARE(CountRows("select count(*) from MJ_DoorInfo where cMacId='M0004'"), 0);
    QCOMPARE(CountRows("select count(*) from LayerDoorInfo where vDoorId like 'M0004-%'"), 0);
    QCOMPARE(ExecuteSql("select vExposition from MJ_MacInfo where cMacId='M0004'").Text(0), Lang("frmMacAdd", "LiftMac"));
}

// One controller id is saved four times, each save starting from the rows the last one left: first
// as two doors, then the same serial, then four doors, then a lift.
void TestMacAdd::savingAgainAndChangingTheSerial()
{
    TESTAPP_FOR_ENGINE(app);
    QCOMPARE(Save("M0005", "0200005", "TCP/IP", "10.0.0.5", "60000"), int(QDialog::Accepted));
    // Three marks for the next save: a renamed door shows whether door rows are kept, and a
    // deleted link and a deleted reader show whether gaps are filled.
    ExecuteSql("update MJ_DoorInfo set vDoorName='Front',Delay=9 where cDoorId='M0005-1'");
    ExecuteSql("delete from LayerDoorInfo where vDoorId='M0005-2'");
    ExecuteSql("delete from MJ_ReadInfo where cMacId='M0005' and cReadId=4");
    // The same serial again: names and delays stay, missing rows come back.
    QCOMPARE(Save("M0005", "0200005", "TCP/IP", "10.0.0.5", "60000"), int(QDialog::Accepted));
    QCOMPARE(ExecuteSql("select vDoorName from MJ_DoorInfo where cDoorId='M0005-1'").Text(0), QStringLiteral("Front"));
    QCOMPARE(CountRows("select count(*) from LayerDoorInfo where vDoorId='M0005-2'"), 1);
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo where cMacId='M0005'"), 4);
    // Door 1 kept its link throughout, so a count of 1 shows that saving again adds no second link
    // beside an existing one.
    QCOMPARE(CountRows("select count(*) from LayerDoorInfo where vDoorId='M0005-1'"), 1);
    // A four-door serial: doors and readers made again with their defaults.
    QCOMPARE(Save("M0005", "0400005", "TCP/IP", "10.0.0.5", "60000"), int(QDialog::Accepted));
    QCOMPARE(CountRows("select count(*) from MJ_DoorInfo where cMacId='M0005'"), 4);
    // The name Front is gone, which shows that the door row was made anew and not merely joined by
    // two more.
    QCOMPARE(ExecuteSql("select vDoorName from MJ_DoorInfo where cDoorId='M0005-1'").Text(0), QStringLiteral("M0005-1"));
    // The two-door layout had only two entry readers, 1 and 3. Four of them mean that readers 2
    // and 4 were changed from exit to entry as well.
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo where cMacId='M0005' and lImpact=1"), 4);
    QCOMPARE(CountRows("select count(*) from MJ_MacInfo where cMacId='M0005'"), 1);
    // A lift serial leaves the door rows where they are.
    QCOMPARE(Save("M0005", "0600005", "TCP/IP", "10.0.0.5", "60000"), int(QDialog::Accepted));
    // The four rows are those of the previous save; a lift serial on its own would have made none.
    QCOMPARE(CountRows("select count(*) from MJ_DoorInfo where cMacId='M0005'"), 4);
}

// Feeds the editor one wrong field at a time and checks that it answers with the one fitting
// message, then checks the default description and the list of serial ports.
void TestMacAdd::refusals()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    struct Case {
        // The key names the expected message in the frmMacAdd texts, and is also what a failed
        // check prints to tell the cases apart.
        const char *serial, *conn, *address, *port, *key;
    };
    // Each row has a single fault, so the message can only come from that field. Serials fail by
    // length (six digits), by a letter, by type 03 or by being empty; addresses by a missing part
    // or by 256, above the limit of 255; ports by being empty, 0, above 65535 or not a number.
    const Case cases[] = {
        {"020001", "RS232/485", "", "COM1", "SNNeed"},        {"02A0001", "RS232/485", "", "COM1", "SNNeed"},
        {"0300001", "RS232/485", "", "COM1", "SNNeed"},       {"", "RS232/485", "", "COM1", "SNNeed"},
        {"0200001", "RS232/485", "", "", "ComSele"},          {"0200001", "TCP/IP", "", "60000", "IpNeed"},
        {"0200001", "TCP/IP", "1.2.3", "60000", "IpNeed"},    {"0200001", "TCP/IP", "256.1.1.1", "60000", "IpNeed"},
        {"0200001", "TCP/IP", "10.0.0.1", "", "PortNeed"},    {"0200001", "TCP/IP", "10.0.0.1", "0", "PortNeed"},
        {"0200001", "TCP/IP", "10.0.0.1", "70000", "PortNeed"}, {"0200001", "TCP/IP", "10.0.0.1", "6a", "PortNeed"},
        {"0200001", "NET", "", "60000", "NetNeed"},           {"0200001", "NET", "door.example", "", "PortNeed"},
    };
    for (const Case &c : cases) {
        // Clears the messages of the previous case, so that the count of exactly one below belongs
        // to this case.
        app.ui().clear();
        const int result = Save("M0001", c.serial, c.conn, c.address, c.port);
        QVERIFY2(result != QDialog::Accepted, c.key);
        QCOMPARE(app.ui().shown.size(), size_t(1));
        QCOMPARE(app.ui().lastText(), Lang("frmMacAdd", c.key));
        QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
    }
    QCOMPARE(CountRows("select count(*) from MJ_MacInfo"), 0);
    // The description follows the type only when it is empty.
    frmMacAdd editor;
    editor.txtSN->setText("0200009");
    // setText does not emit editingFinished, so the test emits it by hand, as leaving the field
    // would.
    emit editor.txtSN->editingFinished();
    QCOMPARE(editor.txtExposition->text(), Lang("frmMacAdd", "DoubleMac"));
    editor.txtSN->setText("0400009");
    emit editor.txtSN->editingFinished();
    // The serial now stands for four doors, yet the two-door text stays, because the field was no
    // longer empty when the serial changed.
    QCOMPARE(editor.txtExposition->text(), Lang("frmMacAdd", "DoubleMac"));
    // Ports come from the system's devices, or COM1 to COM256.
    const QStringList ports = frmMacAdd::SerialPortNames();
    QVERIFY(!ports.isEmpty());
    QVERIFY(ports.size() == 256 || ports.size() < 256);
    QVERIFY(ports.first().startsWith("COM"));
}

void TestMacAdd::refusedSaveWritesNothing()
{
    TESTAPP_FOR_ENGINE(app);
    // The link table is gone: the whole save is refused, the controller row included.
    ExecuteSql("drop table LayerDoorInfo");
    QVERIFY(Save("M0001", "0200001", "TCP/IP", "10.0.0.1", "60000") != QDialog::Accepted);
    QVERIFY(!app.ui().shown.empty());
    // Had the save kept anything written before it reached the missing table, one of these three
    // counts would be above 0.
    QCOMPARE(CountRows("select count(*) from MJ_MacInfo"), 0);
    QCOMPARE(CountRows("select count(*) from MJ_DoorInfo"), 0);
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo"), 0);
}

void TestMacAdd::findAddressBySerial()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    Simulator sim;
    const quint16 searchPort = CtlTestPort(0, 0);
    QVERIFY(sim.startSearch(QHostAddress("127.0.0.1"), searchPort));
    SimController *wanted = sim.addUdpController(2, 12, QHostAddress("127.0.0.2"), CtlTestPort(0, 1));
    // The second controller differs in number, address and port, so an answer taken from the wrong
    // one would show in the fields.
    SimController *other = sim.addUdpController(2, 13, QHostAddress("127.0.0.3"), CtlTestPort(0, 2));
    QVERIFY(wanted && other);
    // These settings send the search to the simulator's search port on the local machine.
    app.setIni("NetSearch", "Address", "127.0.0.1");
    app.setIni("NetSearch", "Port", QString::number(searchPort));
    frmMacAdd editor;
    editor.txtSN->setText("0200012");
    editor.optIp->click();
    editor.cmdFindIp->click();
    // The answer arrives through the event loop after the click has returned. The check repeats
    // until the address appears and gives up only after 60 seconds, so a slow machine does not
    // fail it.
    QTRY_COMPARE_WITH_TIMEOUT(editor.txtIp->text(), QStringLiteral("127.0.0.2"), 60000);
    QCOMPARE(editor.txtIpCom->text(), QString::number(CtlTestPort(0, 1)));
    // The search names the typed serial, carries FF FF FF and no send key.
    QCOMPARE(sim.log().size(), 1);
    QCOMPARE(sim.log().at(0).baseCode, QStringLiteral("49"));
    // Serial 0200012 gives type 02 and number 12, which is 000C in the frame; then come the code
    // 49, 25 and the FF bytes. A send key would have altered the code byte.
    QVERIFY(sim.log().at(0).rawHex.startsWith("9E02000C4925FFFFFF"));
    // A serial nobody has gets no answer: the fields stay as they are.
    editor.txtIp->clear();
    editor.txtSN->setText("0200099");
    editor.cmdFindIp->click();
    // A missing answer gives no event to wait for, so the test allows a fixed 300 ms and then
    // looks at the field, which was emptied beforehand so that any answer would show.
    QTest::qWait(300);
    QCOMPARE(editor.txtIp->text(), QString());
}

QTEST_MAIN(TestMacAdd)
#include "tst_macadd.moc"
