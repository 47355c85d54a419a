// The controller list: loading with the count and the last row current, ticks, export, print to
// PDF, refused rights, the next code handed to the editor, the editor filled from a row, and the
// deletion with its dependents present or absent, refused steps rolled back.
#include "ControllerFixture.h"

#include "controllers/frmMacAdd.h"
#include "controllers/frmMacInfo.h"
#include "shell/StatusPanels.h"
#include "shell/ShellWindows.h"
#include "doors/DoorWindows.h"
#include "shell/WindowRegistry.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The class holds no state: each slot builds its own app, controllers and list, so the slots do
// not depend on each other's rows. Qt Test calls a slot's _data partner first and runs the slot
// once for each row it adds; the slots without one run once.
class TestMacInfo : public QObject {
    Q_OBJECT
private slots:
    void loadTicksAndCount_data() { TestApp::AddEngineRows(); }
    void loadTicksAndCount();
    void exportAndPrint();
    void refusedRights();
    void newAndEdit();
    void deletion_data() { TestApp::AddEngineRows(); }
    void deletion();
    void refusedStepIsRolledBack_data() { TestApp::AddEngineRows(); }
    void refusedStepIsRolledBack();
};

void TestMacInfo::loadTicksAndCount()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", AllControllerRights());
    {
        // The block destroys this list before any controller is added, so the panel text read
        // later comes from the second list.
        frmMacInfo empty;
        QCOMPARE(StatusPanelText(2), Lang("frmMacInfo", "Tip1") + "[0]");
        // Row 0 is the header, so an empty list still counts one row, and cmdAll must not tick
        // that header.
        QCOMPARE(empty.Grid()->Rows(), 1);
        empty.RunCommand("cmdAll");
        QVERIFY(empty.Grid()->TickedRows().isEmpty());
    }
    AddController("M0001", "0100001", "RS232/485", "", "COM1", "Gate");
    AddController("M0002", "0200002", "TCP/IP", "10.0.0.2", "60000");
    AddController("M0003", "0400003", "NET", "door.example", "60001");
    frmMacInfo list;
    QCOMPARE(StatusPanelText(2), Lang("frmMacInfo", "Tip1") + "[3]");
    CoolGrid *grid = list.findChild<CoolGrid *>("CoolGrid");
    QVERIFY(grid);
    QCOMPARE(grid->Cols(), 8);
    // Three controllers fill rows 1 to 3 below the header, so row 3 is the last one.
    QCOMPARE(grid->Row(), 3);
    QCOMPARE(grid->ColWidth(1), 500);
    QCOMPARE(grid->ColWidth(7), 4000);
    QVERIFY(grid->ColBoolean(1));
    list.RunCommand("cmdAll");
    QCOMPARE(grid->TickedRows(), (QVector<int>{1, 2, 3}));
    list.RunCommand("cmdDsappear");
    QVERIFY(grid->TickedRows().isEmpty());
    // Ticked again on purpose: cmdDsappear has just emptied the ticks, and without this line the
    // check after cmdFind would pass even if cmdFind cleared nothing.
    list.RunCommand("cmdAll");
    list.RunCommand("cmdFind");
    QVERIFY(grid->TickedRows().isEmpty());
}

void TestMacInfo::exportAndPrint()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", AllControllerRights());
    AddController("M0001", "0200001", "TCP/IP", "10.0.0.2", "60000", "Hall");
    RegisterShellWindows();
    frmMacInfo list;
    list.show();
    // Export: the export window reads this grid.
    const QString book = app.file("controllers.xlsx");
    // The path and the handler are queued before the command, because the window is opened and
    // answered while RunCommand is still running.
    app.ui().files.push_back(book);
    app.ui().modalHandlers.push_back([](QDialog *d) {
        d->findChild<QPushButton *>("cmdStartExport")->click();
        return int(QDialog::Accepted);
    });
    QVERIFY(list.RunCommand("cmdExport"));
    QCOMPARE(app.ui().modalNames, std::vector<QString>{QStringLiteral("frmExportExcel")});
    QVERIFY(QFile::exists(book));
    // Print: the report's preview saves a PDF.
    const QString pdf = app.file("controllers.pdf");
    app.ui().files.push_back(pdf);
    app.ui().modalHandlers.push_back([](QDialog *d) {
        // The action is picked by its object name. If no action has that name nothing is triggered
        // and no PDF is written.
        for (QAction *a : d->findChildren<QAction *>())
            if (a->objectName() == "actSavePdf")
                a->trigger();
        return int(QDialog::Accepted);
    });
    QVERIFY(list.RunCommand("cmdPrint"));
    QVERIFY(QFile::exists(pdf));
    // A file that was created but never written would pass the check for existence, so the size is
    // checked too.
    QVERIFY(QFile(pdf).size() > 0);
}

void TestMacInfo::refusedRights()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddController("M0001", "0200001", "TCP/IP", "10.0.0.2", "60000");
    // Only the first flag is set. The kinds in the table run from 2 to 6 and match the flag
    // positions, so each listed command must be refused.
    app.loginAs("op", "4=100000");
    frmMacInfo list;
    const struct {
        const char *key;
        // The number of the "Tip" text in mdlWindow that the refusal ends with: kind 3 gives
        // "Tip3". Setting the time and cmdUpMacInfo share the kind of cmdUpdate, and cmdClearPower
        // that of cmdDelete.
        int kind;
    } refused[] = {{"cmdInsert", 2}, {"cmdUpdate", 3}, {"cmdDelete", 4}, {"cmdExport", 6}, {"cmdPrint", 5},
                   {"cmdSetTime", 3}, {"cmdUpMacInfo", 3}, {"cmdClearPower", 4}};
    for (const auto &r : refused) {
        // Cleared on each turn, so that the single message counted below belongs to this command
        // alone.
        app.ui().clear();
        QVERIFY(!list.RunCommand(r.key));
        QCOMPARE(app.ui().shown.size(), size_t(1));
        QVERIFY2(app.ui().lastText().endsWith(Lang("mdlWindow", QString("Tip%1").arg(r.kind).toLatin1())), r.key);
        QVERIFY(app.ui().modalNames.empty());
    }
    QCOMPARE(CountRows("select count(*) from MJ_MacInfo"), 1);
}

void TestMacInfo::newAndEdit()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    RegisterDoorWindows();
    app.loginAs("op", AllControllerRights());
    AddController("M0012", "0200012", "TCP/IP", " 10.0.0.2 ", " 60000 ", " Hall ");
    frmMacInfo list;
    QString id, ip, port, remark, serial;
    bool tcp = false;
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        // The handler only copies values out; the checks follow after the command. QCOMPARE leaves
        // its function with a plain return, which does not fit a handler that returns int.
        id = d->findChild<QLineEdit *>("txtId")->text();
        return int(QDialog::Rejected);
    });
    list.RunCommand("cmdInsert");
    // The new code counts on from the existing one, 12 + 1 = 13. Counting rows would give M0002
    // here.
    QCOMPARE(id, QStringLiteral("M0013"));
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        id = d->findChild<QLineEdit *>("txtId")->text();
        serial = d->findChild<QLineEdit *>("txtSN")->text();
        ip = d->findChild<QLineEdit *>("txtIp")->text();
        port = d->findChild<QLineEdit *>("txtIpCom")->text();
        remark = d->findChild<QLineEdit *>("txtExposition")->text();
        tcp = d->findChild<QRadioButton *>("optIp")->isChecked() && d->findChild<QPushButton *>("cmdFindIp")->isEnabled();
        return int(QDialog::Rejected);
    });
    list.RunCommand("cmdUpdate");
    QCOMPARE(id, QStringLiteral("M0012"));
    QCOMPARE(serial, QStringLiteral("0200012"));
    QCOMPARE(ip, QStringLiteral("10.0.0.2"));
    QCOMPARE(port, QStringLiteral("60000"));
    QCOMPARE(remark, QStringLiteral(" Hall "));
    QVERIFY(tcp);
    // No code left: the error is shown and no editor opens.
    ExecuteSql("insert into MJ_MacInfo(cMacId,cMacSn) values('M9999','0100001')");
    app.ui().clear();
    list.RunCommand("cmdInsert");
    QVERIFY(app.ui().modalNames.empty());
    QCOMPARE(app.ui().shown.size(), size_t(1));
    // A save from the list's editor opens the doors window, whose closing reloads the list.
    frmMacAdd *editor = nullptr;
    QString next;
    app.ui().clear();
    // Two modal windows follow each other, so two handlers are queued in that order: this one
    // fills in and saves the editor, the next one closes the doors window.
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        editor = qobject_cast<frmMacAdd *>(d);
        editor->txtSN->setText("0100020");
        editor->SetPortCell("COM2");
        editor->cmdOK->click();
        // Returns the result the editor set for itself on the click, so the list sees the true
        // outcome of the save and not one fixed by the test.
        return editor->result();
    });
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        next = d->objectName();
        d->reject();
        return int(QDialog::Rejected);
    });
    list.show();
    // M9999 has to go before the insert, or cmdInsert would again show the error and open no
    // editor.
    ExecuteSql("delete from MJ_MacInfo where cMacId='M9999'");
    list.LoadData();
    list.RunCommand("cmdInsert");
    QCOMPARE(next, QStringLiteral("frmMacDoorInfo"));
    // The header, M0012 and the controller just saved make three rows; without the reload the new
    // one would be absent.
    QCOMPARE(list.Grid()->Rows(), 3);
}

// M0001 has rows in the dependent tables, M0003 has none, and M0002 is never deleted, so its rows
// show that the deletion does not reach too far.
void TestMacInfo::deletion()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", AllControllerRights());
    AddController("M0001", "0200001", "TCP/IP", "10.0.0.1", "60000");
    AddController("M0002", "0100002", "TCP/IP", "10.0.0.2", "60000");
    AddController("M0003", "0600003", "TCP/IP", "10.0.0.3", "60000");
    for (const char *door : {"M0001-1", "M0001-2", "M0002-1"})
        ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)", {QString(door).left(5), door, door});
    ExecuteSql("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId) values('M0001','M0001-1',1)");
    // The rights table and the canteen readers hold rows of the controller.
    ExecuteSql("insert into MJ_MacPower(cDoorId,cCardNo) values('M0001-2','00000001')");
    ExecuteSql("insert into MJ_MacPower(cDoorId,cCardNo) values('M0002-1','00000002')");
    ExecuteSql("insert into MealReader(cMacId,cReaderId) values('M0001',1)");
    ExecuteSql("insert into MealReader(cMacId,cReaderId) values('M0002',1)");
    ExecuteSql("insert into LayerDoorInfo(vLayerId,vDoorId) values('A','M0001-1')");
    frmMacInfo list;
    // Nothing ticked: asked, then told to tick.
    app.ui().answers = {Ui::Answer::Yes};
    // The question comes first even with no ticks, so the Yes must be queued for the "MacSele"
    // message to be reached.
    list.RunCommand("cmdDelete");
    QCOMPARE(app.ui().lastText(), Lang("frmMacInfo", "MacSele"));
    // No: nothing deleted.
    list.Grid()->SetTicked(1, true);
    app.ui().clear();
    app.ui().answers = {Ui::Answer::No};
    list.RunCommand("cmdDelete");
    QCOMPARE(CountRows("select count(*) from MJ_MacInfo"), 3);
    // M0001 and the lift M0003.
    list.Grid()->SetTicked(1, true);
    // Rows 1 and 3 leave M0002 between them untouched. M0003 has no dependents, and steps that
    // find nothing to delete must not count as failures.
    list.Grid()->SetTicked(3, true);
    app.ui().clear();
    app.ui().answers = {Ui::Answer::Yes};
    list.RunCommand("cmdDelete");
    QCOMPARE(app.ui().lastText(), Lang("frmMacInfo", "DeleOK"));
    QCOMPARE(CountRows("select count(*) from MJ_MacInfo"), 1);
    QCOMPARE(CountRows("select count(*) from MJ_DoorInfo where cMacId='M0001'"), 0);
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo where cMacId='M0001'"), 0);
    // Of the two rows, the one for M0001-2 is gone and the one for M0002-1 remains.
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 1);
    QCOMPARE(CountRows("select count(*) from MealReader where cMacId='M0001'"), 0);
    QCOMPARE(CountRows("select count(*) from MealReader"), 1);
    // Area links stay.
    QCOMPARE(CountRows("select count(*) from LayerDoorInfo"), 1);
    QCOMPARE(list.Grid()->Rows(), 2);
    // Without the right: refused even on an empty tick list.
    app.loginAs("op", "4=111011");
    app.ui().clear();
    QVERIFY(!list.RunCommand("cmdDelete"));
    QVERIFY(app.ui().lastText().endsWith(Lang("mdlWindow", "Tip4")));
}

void TestMacInfo::refusedStepIsRolledBack()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", AllControllerRights());
    AddController("M0001", "0200001", "TCP/IP", "10.0.0.1", "60000");
    AddController("M0002", "0200002", "TCP/IP", "10.0.0.2", "60000");
    ExecuteSql("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0001','M0001-1','D')");
    ExecuteSql("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId) values('M0001','M0001-1',1)");
    ExecuteSql("insert into MJ_MacPower(cDoorId) values('M0001-1')");
    // A table of options without the controller column: its step fails.
    ExecuteSql("drop table MJ_MoreTool");
    // The table exists again but has only iMacType, so a statement that names cMacId fails in the
    // database.
    ExecuteSql("create table MJ_MoreTool (iMacType integer)");
    frmMacInfo list;
    // Ticks both controllers, so a deletion that carried on after the failure would show in the
    // counts below.
    list.RunCommand("cmdAll");
    app.ui().answers = {Ui::Answer::Yes};
    list.RunCommand("cmdDelete");
    QCOMPARE(app.ui().lastText(), Lang("frmMacInfo", "DeleErr7"));
    // The first controller is as it was; the second was not touched.
    QCOMPARE(CountRows("select count(*) from MJ_MacInfo"), 2);
    QCOMPARE(CountRows("select count(*) from MJ_DoorInfo"), 1);
    QCOMPARE(CountRows("select count(*) from MJ_ReadInfo"), 1);
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 1);
}

// The Q_OBJECT class is defined in a .cpp, so its moc output has to be included after it for the
// test to link.
QTEST_MAIN(TestMacInfo)
#include "tst_macinfo.moc"
