// The alarm settings: the controller list with duress passwords shown only as set, the door-open
// overtime ("36") and its checks, the alarm reset ("23" with the reset value, then one "26" per
// stored output, each row deleted once cleared), the duress-password dialog ("23") and its checks,
// and the extension-board outputs ("26" per stored row, rows stored first) with their options
// dialog, all against the simulator byte for byte.
#include "Doors2Fixture.h"

#include "doors/frmBJChangPassword.h"
#include "doors/frmBJPassword.h"
#include "doors/frmBJSet.h"
#include "doors/frmBJSetInfo.h"
#include "shell/StatusPanels.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

// Each test builds its own simulator and takes its own port slot. Tests that run per database
// engine add 20 for each engine row: the overtime test uses slot 10 on row 0 and slot 30 on row 1,
// so the runs do not meet on a port.
class TestDoors2Alarms : public QObject {
    Q_OBJECT
private slots:
    void overtime_data() { TestApp::AddEngineRows(); }
    void overtime();
    void alarmReset_data() { TestApp::AddEngineRows(); }
    void alarmReset();
    void duressPassword_data() { TestApp::AddEngineRows(); }
    void duressPassword();
    void duressPasswordChecks_data();
    void duressPasswordChecks();
    void extensionBoard_data() { TestApp::AddEngineRows(); }
    void extensionBoard();
    void extensionBoardFailures();

private:
    static std::unique_ptr<frmBJPassword> OpenList()
    {
        auto w = std::make_unique<frmBJPassword>();
        // The window is owned by the unique_ptr. If closing also deleted it, it would be destroyed
        // twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        MakePatient(w->Exchange());
        // Brings in all rows at once, so that the tests can count rows and address them by number.
        w->Grid()->FetchAll();
        return w;
    }
    // Makes the row of controller `macId` current (the list has no order of its own).
    static void Select(frmBJPassword *w, const QString &macId)
    {
        // Row 0 is the heading; setCurrentCell() counts without it, hence r - 1. If no row
        // matches, the current row stays as it was.
        for (int r = 1; r < w->Grid()->Rows(); ++r)
            if (w->Grid()->TextMatrix(r, 1) == macId)
                w->Grid()->setCurrentCell(r - 1, 1);
    }
    static QString Cell(const char *sql, const QVariantList &params = {})
    {
        Recordset rs = ExecuteSql(QString::fromLatin1(sql), params);
        return rs.IsOpen() && !rs.Eof() ? rs.Text(0) : QStringLiteral("<none>");
    }
    // One text per output, as output/door/events/options/seconds, for example
    // "2/M0003-2/01000100000000/010001/30". An output without a source door has nothing between
    // the first two slashes.
    static QStringList BoardRows(const QString &macId)
    {
        QStringList out;
        Recordset rs = ExecuteSql(QStringLiteral("select iFPort,cDoorId,cEvents,cSource,iTimeOut from MJ_MacExtensionBoard"
                                                 " where cMacId=? order by iFPort"),
                                  {macId});
        for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
            out << QStringList{rs.Text(0), rs.Text(1), rs.Text(2), rs.Text(3), rs.Text(4)}.join(QLatin1Char('/'));
        return out;
    }
    // The items still belong to the list widget, and the pointers are valid until the list is
    // filled again.
    static QList<QListWidgetItem *> Items(QWidget *w, const QString &list)
    {
        QList<QListWidgetItem *> out;
        auto *l = Child<QListWidget>(w, list);
        for (int i = 0; i < l->count(); ++i)
            out << l->item(i);
        return out;
    }
};

void TestDoors2Alarms::overtime()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", QString());
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0001", 2, 12, Doors2Port(2, 10 + 20 * engineRow));
    QVERIFY(ctl);
    // Set before the list is opened, so the first display already has a password to cover. The
    // overtime of 5 differs from all the values the cases store.
    ExecuteSql(QStringLiteral("update MJ_MacInfo set cPassword='123456',iOverTimeOpen=5"));
    auto w = OpenList();
    QCOMPARE(StatusPanelText(2), Lang("frmBJPassword", "Tip5") + QStringLiteral("[1]"));
    // A set duress password shows as stars.
    QCOMPARE(w->Grid()->TextMatrix(1, 1), QStringLiteral("M0001"));
    QCOMPARE(w->Grid()->TextMatrix(1, 6), QStringLiteral("******"));
    w->Grid()->setCurrentCell(0, 1);
    struct Case {
        const char *answer;
        const char *sent; // nullptr: refused (or cancelled) and nothing sent
        int stored;
    };
    // The value goes out as two bytes, so 30 becomes 001E. 255 is the highest accepted and 0 is
    // allowed. Signs, points and a leading blank are refused even where the number itself would
    // fit. The last column is not read for refused cases.
    const Case cases[] = {{"30", "001E", 30},   {"255", "00FF", 255}, {"0", "0000", 0},  {"256", nullptr, 0},
                          {"1000", nullptr, 0}, {"+1", nullptr, 0},    {"1.5", nullptr, 0}, {" 7", nullptr, 0},
                          {"", nullptr, 0}};
    for (const Case &c : cases) {
        sim.clearLog();
        app.ui().clear();
        app.ui().inputs = {QString::fromLatin1(c.answer)};
        // Remembered per case, because a refused answer must leave whatever the previous case
        // stored.
        const QString before = Cell("select iOverTimeOpen from MJ_MacInfo");
        w->RunCommand(QStringLiteral("cmdOverTimeOpen"));
        QCOMPARE(app.ui().inputRequests.size(), size_t(1));
        QCOMPARE(app.ui().inputRequests.at(0).text, Lang("frmBJPassword", "Tip3"));
        QCOMPARE(app.ui().inputRequests.at(0).title, QStringLiteral("M0001-0200012"));
        if (!c.sent) {
            QVERIFY(sim.log().isEmpty());
            QCOMPARE(Cell("select iOverTimeOpen from MJ_MacInfo"), before);
            // An empty answer counts as cancelling and ends without a message; any other refused
            // text gets Tip4.
            if (*c.answer)
                QCOMPARE(app.ui().lastText(), Lang("frmBJPassword", "Tip4"));
            else
                QVERIFY(app.ui().shown.empty());
            continue;
        }
        QCOMPARE(sim.log().size(), 1);
        QCOMPARE(sim.log().at(0).baseCode, QStringLiteral("36"));
        QCOMPARE(sim.log().at(0).dataHex.left(4), QString::fromLatin1(c.sent));
        // The new value must agree in three places: in the controller, in the table and in the
        // list on screen.
        QCOMPARE(int(ctl->options.doorOpenOvertime), c.stored);
        QCOMPARE(Cell("select iOverTimeOpen from MJ_MacInfo"), QString::number(c.stored));
        QCOMPARE(app.ui().lastText(), Lang("frmBJPassword", "DoorTimeOk"));
        QCOMPARE(w->Grid()->TextMatrix(1, 7), QString::number(c.stored));
    }
    // "3600FF" byte for byte.
    sim.clearLog();
    app.ui().inputs = {QStringLiteral("255")};
    w->RunCommand(QStringLiteral("cmdOverTimeOpen"));
    // 9E, type 02, number 000C (12), code 36, the byte 25, then 00FF and 26 zero bytes, which
    // again make 28 data bytes. 0206 is the sum of all bytes before it, 518 in decimal, and 9D
    // ends the frame.
    QCOMPARE(sim.log().at(0).rawHex, QStringLiteral("9E02000C362500FF") + QString(52, '0') + QStringLiteral("02069D"));
    // Not taken: an error, a log line, the stored value kept.
    ctl->faults.append(SimFault{SimFault::NoReply});
    app.ui().inputs = {QStringLiteral("9")};
    w->RunCommand(QStringLiteral("cmdOverTimeOpen"));
    QCOMPARE(app.ui().lastText(), Lang("frmBJPassword", "DoorTimeErr1"));
    QCOMPARE(LastLogLine(), Lang("frmBJPassword", "DoorTimeErr2") + QStringLiteral("[M0001-0200012]"));
    // The table is written after the controller has answered, so the unanswered 9 leaves 255 in
    // place.
    QCOMPARE(Cell("select iOverTimeOpen from MJ_MacInfo"), QStringLiteral("255"));
}

void TestDoors2Alarms::alarmReset()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", QString());
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0001", 4, 3, Doors2Port(2, 11 + 20 * engineRow));
    SimController *bare = AddSimController(sim, "M0002", 2, 12, Doors2Port(2, 12 + 20 * engineRow), "127.0.0.3");
    QVERIFY(ctl && bare);
    // Gives both controllers a password other than the reset value, so that the reset is visible
    // in the table.
    ExecuteSql(QStringLiteral("update MJ_MacInfo set cPassword='111111'"));
    // Outputs 1 and 2 share their source door; 3 has another.
    const char *rows[][3] = {{"1", "M0001-1", "30"}, {"2", "M0001-1", "10"}, {"3", "M0001-2", "5"}};
    // The sharing of a door matters further down: a row deleted by its door instead of its output
    // number would take output 2 along with output 1.
    for (const auto &r : rows)
        ExecuteSql(QStringLiteral("insert into MJ_MacExtensionBoard(cMacId,cDoorId,iFPort,cSource,cEvents,iTimeOut)"
                                  " values('M0001',?,?,'010101','01010101010101',?)"),
                   {QString::fromLatin1(r[1]), QString::fromLatin1(r[0]).toInt(), QString::fromLatin1(r[2]).toInt()});
    auto w = OpenList();
    // A controller without outputs: only the duress password goes, with the reset value.
    Select(w.get(), "M0002");
    w->RunCommand(QStringLiteral("cmdBJReset"));
    QCOMPARE(sim.log().size(), 1);
    QCOMPARE(sim.log().at(0).baseCode, QStringLiteral("23"));
    // This is the value used until the test writes its own BJReset/Password setting further down.
    QCOMPARE(sim.log().at(0).dataHex.left(6), QStringLiteral("481937"));
    QCOMPARE(bare->options.duressPassword.toHex().toUpper(), QByteArray("481937"));
    QCOMPARE(Cell("select cPassword from MJ_MacInfo where cMacId='M0002'"), QStringLiteral("481937"));
    QCOMPARE(app.ui().lastText(), Lang("frmBJPassword", "BJResetOk"));
    QCOMPARE(LastLogLine(), Lang("frmBJPassword", "BJResetOk") + QStringLiteral("[M0002-0200012]"));

    // The second output is not taken: the first is cleared and its row alone deleted; its sibling
    // of the same door stays with the third.
    sim.clearLog();
    // The fault is added while the first "26" is being logged, so that frame is still answered and
    // the second one is not. Added beforehand, it would have hit the first output. The code 0x26
    // limits it to this command, so the "23" is not affected.
    int outputs = 0;
    connect(&sim, &Simulator::frameLogged, this, [&](const FrameLogEntry &e) {
        if (e.baseCode == QLatin1String("26") && ++outputs == 1)
            ctl->faults.append(SimFault{SimFault::NoReply, 0x26});
    });
    Select(w.get(), "M0001");
    w->RunCommand(QStringLiteral("cmdBJReset"));
    QCOMPARE(sim.log().at(0).dataHex.left(6), QStringLiteral("481937"));
    // Entry 0 of the log is the "23", so this is the first output. Its data is output 01, door 01,
    // ten zero bytes for seven events and three options, then the stored time 001E (30 seconds).
    // Clearing an output thus keeps door and time and empties the rest. 0110 is the sum of the
    // bytes before it.
    QCOMPARE(sim.log().at(1).rawHex,
             QStringLiteral("9E0400032625") + QStringLiteral("0101") + QString(20, '0') + QStringLiteral("001E")
                 + QString(28, '0') + QStringLiteral("01109D"));
    QCOMPARE(app.ui().lastText(), Lang("frmBJPassword", "BJResetErr1"));
    QCOMPARE(LastLogLine(), Lang("frmBJPassword", "BJResetErr2") + QStringLiteral("[M0001-0400003]"));
    QCOMPARE(BoardRows("M0001").size(), 2);
    // Output 2 has the same door as the deleted output 1, so its survival shows that the row was
    // deleted by output number.
    QCOMPARE(BoardRows("M0001").first().left(2), QStringLiteral("2/"));
    // The password is stored as soon as the "23" is taken, even though the reset as a whole failed
    // at a later output.
    QCOMPARE(Cell("select cPassword from MJ_MacInfo where cMacId='M0001'"), QStringLiteral("481937"));
    // The list is read again: the reset password shows as set.
    QCOMPARE(w->Grid()->TextMatrix(w->Grid()->Row(), 1), QStringLiteral("M0001"));
    // The reloaded list is back on the same controller; the command below relies on this, as it
    // works on the current row.
    QCOMPARE(w->Grid()->TextMatrix(w->Grid()->Row(), 6), QStringLiteral("******"));

    // A reset value from the settings; a failing "23" sends no "26" and deletes nothing.
    ctl->faults.clear();
    // A null slot drops every connection from this signal to the test object, so the counting
    // stops here.
    disconnect(&sim, &Simulator::frameLogged, this, nullptr);
    // The window has been open since before this change, so the setting is read when the command
    // runs. The four digits are completed with zeros at the end, to "246800".
    app.setIni("BJReset", "Password", "2468");
    sim.clearLog();
    ctl->faults.append(SimFault{SimFault::NoReply, 0x23});
    w->RunCommand(QStringLiteral("cmdBJReset"));
    QCOMPARE(app.ui().lastText(), Lang("frmBJPassword", "BJResetErr1"));
    QVERIFY(!sim.log().isEmpty());
    // The "23" may appear more than once because of repeated attempts, so every entry is checked
    // instead of their number.
    for (const FrameLogEntry &e : sim.log())
        QCOMPARE(e.baseCode, QStringLiteral("23"));
    QCOMPARE(sim.log().at(0).dataHex.left(6), QStringLiteral("246800"));
    QCOMPARE(BoardRows("M0001").size(), 2);
    ctl->faults.clear();
    w->RunCommand(QStringLiteral("cmdBJReset"));
    QCOMPARE(app.ui().lastText(), Lang("frmBJPassword", "BJResetOk"));
    // With all outputs answered, the reset now also removes the rows left by the failed run.
    QCOMPARE(BoardRows("M0001"), QStringList());
    // Output 3 was sent its stored 5 seconds, while its seven event bytes are now zero.
    QCOMPARE(ctl->options.alarmOutputs[2].delay, quint16(5));
    QCOMPARE(ctl->options.alarmOutputs[2].events, QByteArray(7, '\0'));
    // No password ever reaches the log.
    for (const QString &line : LogLines())
        QVERIFY2(!line.contains("481937") && !line.contains("246800"), qPrintable(line));
}

void TestDoors2Alarms::duressPassword()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", QString());
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0001", 2, 12, Doors2Port(2, 13 + 20 * engineRow));
    QVERIFY(ctl);
    auto list = OpenList();
    // Without a password the cell is blank, so the stars below can come from the change alone.
    QCOMPARE(list->Grid()->TextMatrix(1, 6), QString());
    list->Grid()->setCurrentCell(0, 1);
    // Opened from the list: the caption names the controller; the list is read again afterwards.
    bool opened = false;
    // The handler stands in for the user: it runs while the list waits for the dialog, and its
    // return value tells the list how the dialog ended.
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        auto *dialog = qobject_cast<frmBJChangPassword *>(d);
        opened = dialog != nullptr;
        if (!dialog)
            return int(QDialog::Rejected);
        MakePatient(dialog->Exchange());
        // QCOMPARE leaves the enclosing function with a plain return, which does not compile in a
        // handler that returns int. The inner lambda returns nothing and takes that return, so a
        // failed check is recorded and the handler carries on.
        [&] { QCOMPARE(dialog->windowTitle(), QStringLiteral("M0001-0200012  ") + Lang("frmBJChangPassword", "Caption")); }();
        [&] { QCOMPARE(dialog->property("MacId").toString(), QStringLiteral("M0001")); }();
        Child<QLineEdit>(dialog, "txtPassword")->setText("1234");
        // Blanks around the confirmation are ignored. Those in the password itself are not, as the
        // data row "blank in the password" shows.
        Child<QLineEdit>(dialog, "txtAPassword")->setText(" 1234 ");
        dialog->cmdOK_Click();
        return dialog->result();
    });
    list->RunCommand(QStringLiteral("cmdBJChangPassword"));
    QVERIFY(opened);
    QCOMPARE(sim.log().size(), 1);
    // The first 18 characters are 9E, type 02, number 000C, code 23, the byte 25 and the password,
    // which is "1234" filled up to 123400.
    QCOMPARE(sim.log().at(0).rawHex.left(18), QStringLiteral("9E02000C2325123400"));
    QCOMPARE(ctl->options.duressPassword.toHex(), QByteArray("123400"));
    QCOMPARE(Cell("select cPassword from MJ_MacInfo"), QStringLiteral("123400"));
    QCOMPARE(app.ui().lastText(), Lang("frmBJChangPassword", "UpdateOK1"));
    QCOMPARE(LastLogLine(), Lang("frmBJChangPassword", "UpdateOK1") + QStringLiteral("[M0001-0200012]"));
    QCOMPARE(list->Grid()->TextMatrix(1, 6), QStringLiteral("******"));

    // Not taken: the stored password stays and the dialog stays open with the filled-up text.
    frmBJChangPassword dialog;
    MakePatient(dialog.Exchange());
    // The list sets this property when it opens the dialog; a dialog made directly needs it before
    // OK.
    dialog.MacId = QStringLiteral("M0001");
    Child<QLineEdit>(&dialog, "txtPassword")->setText("999999");
    Child<QLineEdit>(&dialog, "txtAPassword")->setText("999999");
    ctl->faults.append(SimFault{SimFault::NoReply});
    dialog.cmdOK_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmBJChangPassword", "UpdateErr1"));
    QCOMPARE(LastLogLine(), Lang("frmBJChangPassword", "UpdateErr2") + QStringLiteral("[M0001-0200012]"));
    QCOMPARE(Cell("select cPassword from MJ_MacInfo"), QStringLiteral("123400"));
    // The result of a dialog is Rejected until it is accepted, so this shows that the failed OK
    // did not close it as done.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // A code without its row: the failure message and line, nothing sent.
    ctl->faults.clear();
    sim.clearLog();
    frmBJChangPassword orphan;
    orphan.MacId = QStringLiteral("M0009");
    Child<QLineEdit>(&orphan, "txtPassword")->setText("42");
    Child<QLineEdit>(&orphan, "txtAPassword")->setText("42");
    orphan.cmdOK_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmBJChangPassword", "UpdateErr1"));
    // The serial could not be looked up, so nothing follows the dash.
    QCOMPARE(LastLogLine(), Lang("frmBJChangPassword", "UpdateErr2") + QStringLiteral("[M0009-]"));
    QVERIFY(sim.log().isEmpty());
    for (const QString &line : LogLines())
        QVERIFY2(!line.contains("1234") && !line.contains("999999") && !line.contains("420000"), qPrintable(line));
}

void TestDoors2Alarms::duressPasswordChecks_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("result"); // the message key, or the password sent
    QTest::newRow("blanks only") << "   " << "   " << "ErrTip1";
    QTest::newRow("differs") << "123456" << "123457" << "ErrTip2";
    // The password is compared as typed, so a blank behind it makes the two texts differ and the
    // message is that of a mismatch.
    QTest::newRow("blank in the password") << "1234 " << "1234" << "ErrTip2";
    QTest::newRow("zero") << "0" << "0" << "ErrTip1";
    QTest::newRow("all zeros") << "000000" << "000000" << "ErrTip1";
    // With the rows around it this marks the range: 0 and 1000000 are refused, 999999 is accepted.
    QTest::newRow("a million") << "1000000" << "1000000" << "ErrTip1";
    QTest::newRow("sign") << "+12" << "+12" << "ErrTip1";
    QTest::newRow("point") << "1.5" << "1.5" << "ErrTip1";
    QTest::newRow("exponent") << "1e3" << "1e3" << "ErrTip1";
    QTest::newRow("highest") << "999999" << "999999" << "999999";
    QTest::newRow("short") << "1234" << "1234" << "123400";
    // Leading zeros are kept and the missing digits are added at the end, so "0012" is sent as
    // 001200, not 000012. The text is completed as text and not as a number.
    QTest::newRow("leading zero") << "0012" << "0012" << "001200";
}

void TestDoors2Alarms::duressPasswordChecks()
{
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, result);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    Simulator sim;
    // This test does not run per engine, so its slot has no engine part.
    SimController *ctl = AddSimController(sim, "M0001", 2, 12, Doors2Port(2, 14));
    QVERIFY(ctl);
    frmBJChangPassword dialog;
    MakePatient(dialog.Exchange());
    dialog.MacId = QStringLiteral("M0001");
    Child<QLineEdit>(&dialog, "txtPassword")->setText(password);
    Child<QLineEdit>(&dialog, "txtAPassword")->setText(confirmation);
    QCOMPARE(Child<QLineEdit>(&dialog, "txtPassword")->echoMode(), QLineEdit::Password);
    dialog.cmdOK_Click();
    // The one result column serves both outcomes: a text beginning with "ErrTip" is a message key,
    // anything else the six digits that must be sent.
    if (result.startsWith("ErrTip")) {
        QCOMPARE(app.ui().lastText(), Lang("frmBJChangPassword", result.toLatin1().constData()));
        QVERIFY(sim.log().isEmpty());
        return;
    }
    QCOMPARE(sim.log().size(), 1);
    QCOMPARE(sim.log().at(0).dataHex.left(6), result);
    QCOMPARE(Cell("select cPassword from MJ_MacInfo"), result);
    // The box shows the completed password, so what is on screen equals what the controller and
    // the table hold.
    QCOMPARE(Child<QLineEdit>(&dialog, "txtPassword")->text(), result);
}

void TestDoors2Alarms::extensionBoard()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", QString());
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0003", 4, 3, Doors2Port(2, 15 + 20 * engineRow));
    QVERIFY(ctl);
    // Opened from the list for the selected controller.
    auto list = OpenList();
    list->Grid()->setCurrentCell(0, 1);
    // Used afterwards just to tell that a dialog of the right type was opened. It is not
    // dereferenced, as the dialog may be gone by then.
    frmBJSet *seen = nullptr;
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        seen = qobject_cast<frmBJSet *>(d);
        return int(QDialog::Rejected);
    });
    list->RunCommand(QStringLiteral("cmdBJSet"));
    QVERIFY(seen);

    frmBJSet w;
    MakePatient(w.Exchange());
    // Fills the window for the controller, so it has to come before any control is read or ticked.
    w.SetMacId(QStringLiteral("M0003"));
    // The controls of the four outputs are numbered from 0, whereas PortOptions2 and the stored
    // output numbers count from 1: "ListView1_1", "cmdMenu_1" and PortOptions2 all belong to
    // output 2.
    for (int n = 0; n < 4; ++n) {
        const QString i = QString::number(n);
        QCOMPARE(Items(&w, "ListView1_" + i).size(), 4);
        QVERIFY(Child<QListWidget>(&w, "ListView2_" + i)->isHidden());
        // The seven events are filled in from the start but stay hidden until the output has a
        // source door.
        QCOMPARE(Items(&w, "ListView2_" + i).size(), 7);
        QCOMPARE(Child<QComboBox>(&w, "List1_" + i)->currentText(), QStringLiteral("10"));
        QCOMPARE(Child<QComboBox>(&w, "List1_" + i)->count(), 1001);
    }
    QCOMPARE(w.PortOptions2, QStringLiteral("000000"));
    // Output 2: door 2 as its source (ticking a second door unticks the first), events 1 and 3,
    // options forced-entry hold and immediate clear, 30 seconds.
    QList<QListWidgetItem *> doors = Items(&w, "ListView1_1");
    doors[0]->setCheckState(Qt::Checked);
    // The window itself is not shown, so isVisible() would be false here. isVisibleTo() asks
    // whether the list would appear together with its window.
    QVERIFY(Child<QListWidget>(&w, "ListView2_1")->isVisibleTo(&w));
    doors[1]->setCheckState(Qt::Checked);
    QCOMPARE(doors[0]->checkState(), Qt::Unchecked);
    Items(&w, "ListView2_1")[0]->setCheckState(Qt::Checked);
    Items(&w, "ListView2_1")[2]->setCheckState(Qt::Checked);
    Child<QComboBox>(&w, "List1_1")->setCurrentText("30");
    app.ui().modalHandlers.push_back([](QDialog *d) {
        auto *info = qobject_cast<frmBJSetInfo *>(d);
        if (!info)
            return int(QDialog::Rejected);
        Tick(info, "Check1");
        Child<QRadioButton>(info, "Option2")->setChecked(true);
        Child<QRadioButton>(info, "Option3")->setChecked(true);
        info->cmdOK_Click();
        return int(QDialog::Accepted);
    });
    Child<QPushButton>(&w, "cmdMenu_1")->click();
    // Three options of two digits each: the first and third are set, the middle one is not.
    QCOMPARE(w.PortOptions2, QStringLiteral("010001"));
    // Cancelled options change nothing; an OK with nothing set writes six zeros.
    app.ui().modalHandlers.push_back([](QDialog *d) {
        Tick(d, "Check1", false);
        return int(QDialog::Rejected);
    });
    Child<QPushButton>(&w, "cmdMenu_1")->click();
    QCOMPARE(w.PortOptions2, QStringLiteral("010001"));
    // The cast is repeated because this handler needs the dialog's own OK method. It answers for
    // output 3, which leaves the options of output 2 untouched.
    app.ui().modalHandlers.push_back([](QDialog *d) {
        auto *info = qobject_cast<frmBJSetInfo *>(d);
        Tick(info, "Check1", false);
        Child<QRadioButton>(info, "Option3")->setChecked(false);
        info->cmdOK_Click();
        return int(QDialog::Accepted);
    });
    Child<QPushButton>(&w, "cmdMenu_2")->click();
    QCOMPARE(w.PortOptions3, QStringLiteral("000000"));
    // Output 3: a source door unticked again hides its events, which are then stored as zeros.
    Items(&w, "ListView1_2")[3]->setCheckState(Qt::Checked);
    // An event is ticked on purpose before the door is taken away, so the zeros stored for output
    // 3 cannot come from an untouched list.
    Items(&w, "ListView2_2")[6]->setCheckState(Qt::Checked);
    Items(&w, "ListView1_2")[3]->setCheckState(Qt::Unchecked);
    QVERIFY(Child<QListWidget>(&w, "ListView2_2")->isHidden());

    w.cmdOK_Click();
    // Events 1 and 3 of output 2 become the first and third pair of its fourteen digits. The other
    // outputs are stored too, with no door, no events and the preset 10 seconds.
    QCOMPARE(BoardRows("M0003"), (QStringList{"1//00000000000000/000000/10", "2/M0003-2/01000100000000/010001/30",
                                              "3//00000000000000/000000/10", "4//00000000000000/000000/10"}));
    QCOMPARE(sim.log().size(), 4);
    // The data reads: output 02, door 02, events 01000100000000, options 010001, time 001E (30),
    // then 14 zero bytes. 0116 is the sum of all bytes before it, 278 in decimal.
    QCOMPARE(sim.log().at(1).rawHex, QStringLiteral("9E0400032625020201000100000000010001001E") + QString(28, '0')
                                         + QStringLiteral("01169D"));
    // The second data byte is the door number, and 00 stands for an output without a source door.
    for (int i : {0, 2, 3})
        QCOMPARE(sim.log().at(i).dataHex.mid(2, 2), QStringLiteral("00"));
    // The simulator counts outputs from 0, so index 1 is output 2.
    QCOMPARE(ctl->options.alarmOutputs[1].door, quint8(2));
    QCOMPARE(ctl->options.alarmOutputs[1].delay, quint16(30));
    QCOMPARE(app.ui().lastText(), Lang("frmBJSet", "SetOk"));
    QCOMPARE(LastLogLine(), Lang("frmBJSet", "SetOk") + QStringLiteral("[M0003-0400003]"));
    QCOMPARE(w.result(), int(QDialog::Accepted));

    // Opened again, the window shows what was stored.
    frmBJSet again;
    // A second window has nothing but the table to read from, so this checks that each stored
    // field finds its way back to its control.
    again.SetMacId(QStringLiteral("M0003"));
    QCOMPARE(Items(&again, "ListView1_1")[1]->checkState(), Qt::Checked);
    QVERIFY(!Child<QListWidget>(&again, "ListView2_1")->isHidden());
    QCOMPARE(Items(&again, "ListView2_1")[2]->checkState(), Qt::Checked);
    QCOMPARE(Child<QComboBox>(&again, "List1_1")->currentText(), QStringLiteral("30"));
    QCOMPARE(again.PortOptions2, QStringLiteral("010001"));
    // A source door the operator cannot see opens without a source.
    SetOperatorDoors("M0003-1");
    frmBJSet limited;
    limited.SetMacId(QStringLiteral("M0003"));
    // The stored source of output 2 is door 2, which is filtered out here. Door 1 is the one item
    // left, and the events stay hidden as for any output without a source.
    QCOMPARE(Items(&limited, "ListView1_1").size(), 1);
    QVERIFY(Child<QListWidget>(&limited, "ListView2_1")->isHidden());
    // The door filter is set outside the window and would otherwise also apply to windows opened
    // later.
    SetOperatorDoors(QString());
}

void TestDoors2Alarms::extensionBoardFailures()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", QString());
    Simulator sim;
    SimController *ctl = AddSimController(sim, "M0003", 4, 3, Doors2Port(2, 16));
    QVERIFY(ctl);
    frmBJSet w;
    MakePatient(w.Exchange());
    w.SetMacId(QStringLiteral("M0003"));
    // The third output is not taken: two sent, the fourth never, all four stored, OK usable again.
    int outputs = 0;
    // The fault is added while the second "26" is being logged, so outputs 1 and 2 are answered
    // and output 3 is the first without a reply.
    connect(&sim, &Simulator::frameLogged, this, [&](const FrameLogEntry &e) {
        if (e.baseCode == QLatin1String("26") && ++outputs == 2)
            ctl->faults.append(SimFault{SimFault::NoReply, 0x26});
    });
    w.cmdOK_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmBJSet", "SetErr1"));
    QCOMPARE(LastLogLine(), Lang("frmBJSet", "SetErr2") + QStringLiteral("[M0003-0400003]"));
    // All four rows are written before the first frame goes out, so a failed upload still leaves
    // the complete settings in the table.
    QCOMPARE(BoardRows("M0003").size(), 4);
    QVERIFY(ctl->options.alarmOutputs[0].set && ctl->options.alarmOutputs[1].set);
    QVERIFY(!ctl->options.alarmOutputs[3].set);
    // The first data byte is the output number, so no frame may begin with "04" once output 3 has
    // failed.
    for (const FrameLogEntry &e : sim.log())
        QVERIFY(!e.dataHex.startsWith("04"));
    // OK has to be usable after a failure, so that the same settings can be sent again without
    // opening the window anew.
    QVERIFY(Child<QPushButton>(&w, "cmdOK")->isEnabled());
    QVERIFY(w.result() != int(QDialog::Accepted));
    // A controller without its row: the rows are stored, nothing is sent, the failure is shown.
    disconnect(&sim, &Simulator::frameLogged, this, nullptr);
    ctl->faults.clear();
    sim.clearLog();
    frmBJSet orphan;
    // No controller M0099 was added, so the window knows the code but finds no serial or address
    // to send to.
    orphan.SetMacId(QStringLiteral("M0099"));
    orphan.cmdOK_Click();
    QCOMPARE(app.ui().lastText(), Lang("frmBJSet", "SetErr1"));
    QVERIFY(sim.log().isEmpty());
    QCOMPARE(BoardRows("M0099").size(), 4);
    QVERIFY(Child<QPushButton>(&orphan, "cmdOK")->isEnabled());
}

QTEST_MAIN(TestDoors2Alarms)
#include "tst_doors2_alarms.moc"
