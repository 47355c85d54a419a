// The rights assignment window driven by control name: the time-zone kind, the search with an
// apostrophe, save (one row per pair), save and upload against the simulator with its caption and
// summary, the delete rights, deletion on controllers with a failing one, and Stop.
#include "RightsFixture.h"

#include "rights/frmMacPowerInfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

class TestMacPowerInfo : public QObject {
    Q_OBJECT
private slots:
    void init() { m_sim = std::make_unique<Simulator>(); }
    void cleanup() { m_sim.reset(); }
    void timeZoneKind();
    void saveAndUpload_data() { TestApp::AddEngineRows(); }
    void saveAndUpload();
    void uploadSavesTheTriedPairs_data() { TestApp::AddEngineRows(); }
    void uploadSavesTheTriedPairs();
    void longUploadSavesTheTriedPairs_data() { TestApp::AddEngineRows(); }
    void longUploadSavesTheTriedPairs();
    void deleteNeedsTheDeleteRight();
    void deleteOnControllers();
    void deletionsAskFirst_data() { TestApp::AddEngineRows(); }
    void deletionsAskFirst();
    void cardSearchTakesWildcardsAsThemselves_data();
    void cardSearchTakesWildcardsAsThemselves();

private:
    void Setup(TestApp &app, int program);
    static void ChooseAll(frmMacPowerInfo &w);
    static void Click(QWidget *w, const char *name) { w->findChild<QPushButton *>(name)->click(); }

    std::unique_ptr<Simulator> m_sim;
    SimController *m_ctl = nullptr;
};

void TestMacPowerInfo::Setup(TestApp &app, int program)
{
    app.loginAs("op", "13=111111");
    m_ctl = AddUdpController(*m_sim, "M0001", 1, RightsTestPort(3, program), 3);
    QVERIFY(m_ctl);
    AddDepart("Sales");
    AddDepart("O'Neil");
    AddEmployee("E1", "Ann", "00A1B2C3", "Sales");
    AddEmployee("E2", "Bob", "0012ABCD", "O'Neil");
    ExecuteSql("delete from MJ_MacTime");
    for (int i = 0; i < 3; ++i)
        ExecuteSql("insert into MJ_MacTime(cID,vName) values(?,?)", {i, QStringLiteral("zone %1").arg(i)});
}

void TestMacPowerInfo::ChooseAll(frmMacPowerInfo &w)
{
    Click(&w, "cmdFind");
    Click(&w, "cmdAllFrom1");
    w.findChild<QTreeWidget *>("ListView3")->setCurrentItem(w.findChild<QTreeWidget *>("ListView3")->topLevelItem(0));
    Click(&w, "cmdAllFrom2");
}

void TestMacPowerInfo::timeZoneKind()
{
    TestApp app;
    QVERIFY(app.ok());
    ExecuteSql("delete from MJ_MacTime");
    ExecuteSql("delete from MJ_MacTimeHeader");
    ExecuteSql("insert into MJ_MacTime(cID,vName) values(0,'never'),(1,'day')");
    ExecuteSql("insert into MJ_MacTimeHeader(cTimeId,vTimeName) values(5,'group')");
    for (const auto &[value, groups] : {std::pair<QString, bool>{"0", false}, {"1", true}, {"", false}}) {
        if (value.isEmpty())
            ExecuteSql("delete from SysInfo where Id=1");
        else
            ExecuteSql("update SysInfo set vValue=? where Id=1", {value});
        frmMacPowerInfo w;
        QCOMPARE(w.findChild<QRadioButton *>("optNewOld_1")->isChecked(), groups);
        QComboBox *zones = w.findChild<QComboBox *>("cmbId");
        QCOMPARE(zones->currentText(), groups ? QStringLiteral("5 - group") : QStringLiteral("1 - day"));
        QCOMPARE(zones->currentData().toInt(), groups ? 5 : 1);
    }
}

void TestMacPowerInfo::saveAndUpload()
{
    TESTAPP_FOR_ENGINE(app);
    Setup(app, 0);
    AddRight("00A1B2C3", "M0001-2", 0);
    frmMacPowerInfo w;
    QuickLink(w.Exchange());
    // An apostrophe in the department and in the card text.
    QComboBox *departs = w.findChild<QComboBox *>("cmbDepart");
    departs->setCurrentIndex(departs->findText("O'Neil"));
    Click(&w, "cmdFind");
    QCOMPARE(w.findChild<QTreeWidget *>("ListView1")->topLevelItemCount(), 1);
    w.findChild<QLineEdit *>("txtCardNo")->setText("'");
    Click(&w, "cmdFind");
    QCOMPARE(w.findChild<QTreeWidget *>("ListView1")->topLevelItemCount(), 0);
    w.findChild<QLineEdit *>("txtCardNo")->clear();
    departs->setCurrentIndex(0);
    ChooseAll(w);
    QCOMPARE(w.findChild<QTreeWidget *>("ListView2")->topLevelItemCount(), 2);
    QCOMPARE(w.findChild<QTreeWidget *>("ListView4")->topLevelItemCount(), 3);
    // Captions and the bar as the upload goes; the first person's doors end at 50.
    QStringList captions, heads;
    QList<int> bars;
    connect(&w, &QWidget::windowTitleChanged, this, [&](const QString &t) {
        captions << t.section("  ", 1);
        heads << t.section("  ", 0, 0);
        bars << w.findChild<QProgressBar *>("ProcBar")->value();
    });
    Click(&w, "cmdUpYes");
    QCOMPARE(captions.filter("/").join(","), QStringLiteral("1/6,2/6,3/6,4/6,5/6,6/6"));
    // The card and the door of each step stand in closed brackets.
    const QStringList steps = heads.filter(Lang("frmMacPowerInfo", "MsgUp1"));
    QCOMPARE(steps.size(), 6);
    for (const QString &h : steps)
        QVERIFY2(h.count('[') == 2 && h.count(']') == 2 && h.endsWith(']'), qPrintable(h));
    QCOMPARE(bars.at(3), 50);
    QCOMPARE(w.windowTitle(), Lang("frmMacPowerInfo", "Caption"));
    QCOMPARE(app.ui().lastText(), Lang("frmMacPowerInfo", "MsgSave") + "6" + Lang("frmMacPowerInfo", "MsgDelete2"));
    QCOMPARE(app.ui().shown.back().title, Lang("frmMacPowerInfo", "Caption"));
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 6);
    QCOMPARE(CountRows("select count(*) from MJ_MacPower where cTimeId=1"), 6);
    QCOMPARE(SimRights(m_ctl), DbRights("M0001"));
    QVERIFY(!w.IsRunning());
    QVERIFY(!w.findChild<QPushButton *>("cmdExit")->isEnabled());
    // Saving again changes only the time zone: still one row per pair.
    w.findChild<QComboBox *>("cmbId")->setCurrentIndex(2);
    Click(&w, "cmdYes");
    QCOMPARE(CountRows("select count(*) from MJ_MacPower where cTimeId=2"), 6);
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 6);
    // A failing controller: the question; No ends without the summary, in the idle state.
    m_ctl->faults.append(SimFault{SimFault::NoReply});
    app.ui().clear();
    app.ui().answers = {Ui::Answer::No};
    Click(&w, "cmdUpYes");
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(app.ui().lastText().startsWith(Lang("frmMacPowerInfo", "MsgUp1")));
    QVERIFY(!w.IsRunning());
    QCOMPARE(w.windowTitle(), Lang("frmMacPowerInfo", "Caption"));
}

void TestMacPowerInfo::uploadSavesTheTriedPairs()
{
    TESTAPP_FOR_ENGINE(app);
    Setup(app, 6 + (app.engine() == TestApp::Engine::PostgreSQL ? 1 : 0));
    frmMacPowerInfo w;
    QuickLink(w.Exchange());
    ChooseAll(w);
    // Stop while the fourth of six pairs is sent: the first person's three doors and that pair
    // are saved and on the controller, no more.
    connect(&w, &QWidget::windowTitleChanged, this, [&](const QString &t) {
        if (t.endsWith("4/6"))
            Click(&w, "cmdExit");
    });
    Click(&w, "cmdUpYes");
    QVERIFY(!w.IsRunning());
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 4);
    QCOMPARE(SimRights(m_ctl), DbRights("M0001"));
    disconnect(&w, &QWidget::windowTitleChanged, this, nullptr);

    // The second pair never reaches the controller and No ends the run: the two pairs tried are
    // saved (the failed one too), none after them.
    ExecuteSql("delete from MJ_MacPower");
    m_ctl->rights.clear();
    m_ctl->faults.append(SimFault{SimFault::Lost, 0x1D, -1, 1});
    app.ui().clear();
    app.ui().answers = {Ui::Answer::No};
    Click(&w, "cmdUpYes");
    m_ctl->faults.clear();
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(Column("select cDoorId from MJ_MacPower order by cDoorId"), QStringList({"M0001-1", "M0001-2"}));
    QCOMPARE(SimRights(m_ctl).size(), 1);

    // A save the database refuses (the third door's): the pairs saved before it in the same
    // transaction stay saved, that pair is not sent, and the run goes on after Yes.
    ExecuteSql("delete from MJ_MacPower");
    m_ctl->rights.clear();
    if (app.engine() == TestApp::Engine::PostgreSQL) {
        ExecuteSql("create function refuse_door() returns trigger as $$ begin raise exception 'refused'; end $$ language plpgsql");
        ExecuteSql("create trigger refuse_door before insert on MJ_MacPower for each row when (new.cDoorId='M0001-3') "
                   "execute function refuse_door()");
    } else {
        ExecuteSql("create trigger refuse_door before insert on MJ_MacPower when new.cDoorId='M0001-3' "
                   "begin select raise(abort, 'refused'); end");
    }
    QVERIFY(gLastSqlOk);
    app.ui().clear();
    app.ui().answers = {Ui::Answer::Yes, Ui::Answer::Yes};
    Click(&w, "cmdUpYes");
    QCOMPARE(app.ui().shown.size(), size_t(3));  // two questions, then the summary
    QVERIFY(app.ui().shown.front().text.contains("M0001-3"));
    QCOMPARE(Column("select cDoorId from MJ_MacPower order by cCardNo,cDoorId"),
             QStringList({"M0001-1", "M0001-2", "M0001-1", "M0001-2"}));
    QCOMPARE(SimRights(m_ctl), DbRights("M0001"));
}

void TestMacPowerInfo::longUploadSavesTheTriedPairs()
{
    // Enough pairs for several stretches of saves, each saved ahead of its pairs on the server.
    TESTAPP_FOR_ENGINE(app);
    Setup(app, 8 + (app.engine() == TestApp::Engine::PostgreSQL ? 1 : 0));
    for (int p = 0; p < 43; ++p)
        AddEmployee(QStringLiteral("L%1").arg(p), QStringLiteral("Person %1").arg(p), QStringLiteral("%1").arg(0xB00000 + p, 8, 16, QLatin1Char('0')).toUpper());
    AddRight("00A1B2C3", "M0001-1", 0);  // a stored right: its time zone changes, no second row
    frmMacPowerInfo w;
    QuickLink(w.Exchange());
    ChooseAll(w);
    QCOMPARE(w.findChild<QTreeWidget *>("ListView2")->topLevelItemCount() * w.findChild<QTreeWidget *>("ListView4")->topLevelItemCount(), 135);
    // The time zone changes at the 60th pair and Stop comes at the 90th (while the saves of the
    // pairs after it are out): the rows are those of the pairs tried, each with the zone it was
    // sent with.
    QComboBox *zones = w.findChild<QComboBox *>("cmbId");
    zones->setCurrentIndex(1);
    connect(&w, &QWidget::windowTitleChanged, this, [&](const QString &t) {
        if (t.endsWith("59/135"))
            zones->setCurrentIndex(2);
        if (t.endsWith("90/135"))
            Click(&w, "cmdExit");
    });
    Click(&w, "cmdUpYes");
    QVERIFY(!w.IsRunning());
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 90);
    QCOMPARE(CountRows("select count(*) from MJ_MacPower where cTimeId=1"), 59);
    QCOMPARE(CountRows("select count(*) from MJ_MacPower where cTimeId=2"), 31);
    QCOMPARE(CountRows("select count(*) from MJ_MacPower where cCardNo='00A1B2C3' and cDoorId='M0001-1'"), 1);
    QCOMPARE(SimRights(m_ctl), DbRights("M0001"));
    disconnect(&w, &QWidget::windowTitleChanged, this, nullptr);
    // Run again to the end: every pair once, the pairs saved before keep their single row.
    Click(&w, "cmdUpYes");
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 135);
    QCOMPARE(CountRows("select count(*) from MJ_MacPower where cTimeId=2"), 135);
    QCOMPARE(SimRights(m_ctl), DbRights("M0001"));
}

void TestMacPowerInfo::deleteNeedsTheDeleteRight()
{
    TestApp app;
    QVERIFY(app.ok());
    Setup(app, 1);
    AddRight("00A1B2C3", "M0001-1", 1);
    app.loginAs("op", "13=111011");
    frmMacPowerInfo w;
    ChooseAll(w);
    Click(&w, "cmdNo");
    Click(&w, "cmdUpNo");
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 1);
    QVERIFY(m_sim->log().isEmpty());
    QVERIFY(app.ui().lastText().endsWith(Lang("mdlWindow", "Tip4")));
    app.loginAs("op", "13=111111");
    app.ui().clear();
    Click(&w, "cmdNo");
    QCOMPARE(app.ui().shown.front().text, Lang("frmMacPowerInfo", "AskDelete"));
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 0);
    QCOMPARE(app.ui().lastText(), Lang("frmMacPowerInfo", "MsgDelete1") + "6" + Lang("frmMacPowerInfo", "MsgDelete2"));
}

void TestMacPowerInfo::deleteOnControllers()
{
    TestApp app;
    QVERIFY(app.ok());
    Setup(app, 2);
    // A door of a controller that never answers, between two good ones.
    SimController *silent = AddUdpController(*m_sim, "M0002", 2, RightsTestPort(3, 3), 1);
    QVERIFY(silent);
    silent->faults.append(SimFault{SimFault::NoReply});
    for (const QString door : {"M0001-1", "M0002-1", "M0001-2"})
        AddRight("00A1B2C3", door, 1);
    ControllerExchange link;
    RightSender sender(link);
    UpPowerByCardNo(sender, "00A1B2C3");
    frmMacPowerInfo w;
    QuickLink(w.Exchange());
    w.findChild<QLineEdit *>("txtCardNo")->setText("DA");  // "D00A1B2C3" is not it; nothing found
    Click(&w, "cmdFind");
    QCOMPARE(w.findChild<QTreeWidget *>("ListView1")->topLevelItemCount(), 0);
    w.findChild<QLineEdit *>("txtCardNo")->setText("D00A");
    Click(&w, "cmdFind");
    Click(&w, "cmdAllFrom1");
    Click(&w, "cmdAllFrom2");
    app.ui().clear();
    app.ui().answers = {Ui::Answer::Yes, Ui::Answer::Yes};
    Click(&w, "cmdUpNo");
    // Asked first; three confirmed (one the controller did not hold), one asked about and kept.
    QCOMPARE(app.ui().shown.size(), size_t(3));
    QCOMPARE(app.ui().shown.front().text, Lang("frmMacPowerInfo", "AskUpDelete"));
    QVERIFY(app.ui().shown.at(1).text.contains("M0002-1"));
    QCOMPARE(Column("select cDoorId from MJ_MacPower"), QStringList({"M0002-1"}));
    QVERIFY(m_ctl->rights.isEmpty());
    // The end box names the controller that did not confirm, under the window's title.
    const QString failed = QStringLiteral("\n") + Lang("frmMacPowerInfo", "FailedMacs").arg("M0002");
    QCOMPARE(app.ui().shown.back().text, Lang("frmMacPowerInfo", "MsgDelete1") + "3" + Lang("frmMacPowerInfo", "MsgDelete2") + failed);
    QCOMPARE(app.ui().shown.back().title, Lang("frmMacPowerInfo", "Caption"));
    // So does the end of an upload where one of the two controllers did not answer.
    app.ui().clear();
    app.ui().answers = {Ui::Answer::Yes};
    Click(&w, "cmdUpYes");
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QCOMPARE(app.ui().lastText(), Lang("frmMacPowerInfo", "MsgSave") + "4" + Lang("frmMacPowerInfo", "MsgDelete2") + failed);
    QCOMPARE(app.ui().shown.back().title, Lang("frmMacPowerInfo", "Caption"));
    QCOMPARE(m_ctl->rights.size(), 3);
    // Stop during a run: the run ends at the next pair, idle again, and then the window closes.
    silent->faults = {SimFault{SimFault::Delay, 0, -1, 300}};
    AddRight("00A1B2C3", "M0001-1", 1);
    QTimer::singleShot(100, &w, [&] {
        QVERIFY(w.IsRunning());
        QVERIFY(!w.close());
        Click(&w, "cmdExit");
    });
    Click(&w, "cmdUpYes");
    QVERIFY(!w.IsRunning());
    QVERIFY(w.findChild<QPushButton *>("cmdYes")->isEnabled());
    QVERIFY(w.close());
}

void TestMacPowerInfo::deletionsAskFirst()
{
    TESTAPP_FOR_ENGINE(app);
    Setup(app, 4 + (app.engine() == TestApp::Engine::PostgreSQL ? 1 : 0));
    ControllerExchange link;
    RightSender sender(link);
    for (const QString door : {"M0001-1", "M0001-2"}) {
        AddRight("00A1B2C3", door, 1);
        QCOMPARE(sender.UpPower(door, "00A1B2C3", false), RightSend::Sent);
    }
    m_sim->clearLog();
    frmMacPowerInfo w;
    QuickLink(w.Exchange());
    ChooseAll(w);
    // No to either question: not a row deleted, not a frame sent.
    for (const char *button : {"cmdNo", "cmdUpNo"}) {
        app.ui().clear();
        app.ui().answers = {Ui::Answer::No};
        Click(&w, button);
        QCOMPARE(app.ui().shown.size(), size_t(1));
        QCOMPARE(app.ui().lastText(), Lang("frmMacPowerInfo", QByteArray(button) == "cmdNo" ? "AskDelete" : "AskUpDelete"));
        QCOMPARE(app.ui().shown.front().buttons, Ui::Buttons::YesNo);
        QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 2);
        QVERIFY(m_sim->log().isEmpty());
        QVERIFY(!w.IsRunning());
    }
    QCOMPARE(m_ctl->rights.size(), 2);
    // The database-only question says the controllers keep the rights; Yes deletes the rows alone.
    QVERIFY(Lang("frmMacPowerInfo", "AskDelete").contains("controllers keep"));
    app.ui().clear();
    app.ui().answers = {Ui::Answer::Yes};
    Click(&w, "cmdNo");
    QCOMPARE(CountRows("select count(*) from MJ_MacPower"), 0);
    QVERIFY(m_sim->log().isEmpty());
    QCOMPARE(m_ctl->rights.size(), 2);
}

void TestMacPowerInfo::cardSearchTakesWildcardsAsThemselves_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("found");
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        const char *name = engine ? "postgres" : "sqlite";
        QTest::addRow("%s percent", name) << engine << "5%" << QStringList({"5%67"});
        QTest::addRow("%s underscore", name) << engine << "5_" << QStringList({"5_67"});
        QTest::addRow("%s escape character", name) << engine << "5!" << QStringList({"5!67"});
        QTest::addRow("%s plain prefix", name) << engine << "50" << QStringList({"5067"});
    }
}

void TestMacPowerInfo::cardSearchTakesWildcardsAsThemselves()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, search);
    QFETCH(QStringList, found);
    app.loginAs("op", "13=111111");
    AddDepart("Sales");
    int n = 0;
    for (const QString card : {"5%67", "5067", "5_67", "5!67"})
        ExecuteSql("insert into Employee(vEmp_id,vEmp_name,vCardNo,vCardNoD,vCardNoH,vDepart) values(?,'',?,?,?,'Sales')",
                   {QStringLiteral("W%1").arg(++n), card, card, QStringLiteral("0000000%1").arg(n)});
    frmMacPowerInfo w;
    w.findChild<QLineEdit *>("txtCardNo")->setText(search);
    Click(&w, "cmdFind");
    QTreeWidget *list = w.findChild<QTreeWidget *>("ListView1");
    QStringList cards;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        cards << list->topLevelItem(i)->text(0);
    QCOMPARE(cards, found);
}

QTEST_MAIN(TestMacPowerInfo)
#include "tst_macpowerinfo.moc"
