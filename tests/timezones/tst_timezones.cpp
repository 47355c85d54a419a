// The time-zone window in both models, the time-zone and time-group editors, the holiday list
// with its editor and print, the timed-opening schedule and its editor: driven by control name,
// checked in the database and in the messages shown.
#include "TimeFixture.h"

#include "reports/ACRptEngine.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/StatusPanels.h"
#include "shell/TimeTextBox.h"
#include "shell/frmExportExcel.h"
#include "timezones/TimeRules.h"
#include "timezones/frmMJHolidayManage.h"
#include "timezones/frmMacTime.h"
#include "timezones/frmMacTimeGroup.h"
#include "timezones/frmMacTimeInfo.h"
#include "timezones/frmMacTimeOpenDoor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>

// Qt Test calls each private slot as a test, once per row when a slot with the same name plus
// _data adds rows. Controls are found by object name at run time, so renaming one compiles cleanly
// and then fails here on a null pointer.
class TestTimeZones : public QObject {
    Q_OBJECT
private slots:
    void weekMask_data();
    void weekMask();
    void layoutFollowsTheSetting_data();
    void layoutFollowsTheSetting();
    // Supplies the rows that TESTAPP_FOR_ENGINE in the test body relies on, so the same checks
    // repeat for each row added by the fixture.
    void listsShowPassTypesAndLimits_data() { TestApp::AddEngineRows(); }
    void listsShowPassTypesAndLimits();
    void deleteRefusesFixedNumbersFirst_data() { TestApp::AddEngineRows(); }
    void deleteRefusesFixedNumbersFirst();
    void zoneEditorProposals();
    void zoneEditorChecksAndSaves_data() { TestApp::AddEngineRows(); }
    void zoneEditorChecksAndSaves();
    void groupEditor_data() { TestApp::AddEngineRows(); }
    void groupEditor();
    void holidays_data() { TestApp::AddEngineRows(); }
    void holidays();
    void timedOpeningSchedule_data() { TestApp::AddEngineRows(); }
    void timedOpeningSchedule();
};

// The mask has one bit per day, Monday the highest (64) down to Sunday the lowest (1). Monday to
// Friday is 64+32+16+8+4 = 124, and Wednesday to Sunday is 16+8+4+2+1 = 31.
void TestTimeZones::weekMask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("days"); // Monday first
    QTest::newRow("all") << 127 << "1111111";
    QTest::newRow("none") << 0 << "0000000";
    QTest::newRow("Monday") << 64 << "1000000";
    QTest::newRow("Sunday") << 1 << "0000001";
    QTest::newRow("Wednesday to Sunday") << 31 << "0011111";
    QTest::newRow("Monday to Friday") << 124 << "1111100";
}

// Checks both directions on every row, so a change of bit order in only one of the two functions
// is caught. The day string is turned into seven flags, with '1' as true.
void TestTimeZones::weekMask()
{
    QFETCH(int, mask);
    QFETCH(QString, days);
    QVector<bool> flags;
    for (QChar c : days)
        flags << (c == '1');
    QCOMPARE(TimeRules::WeekDays(mask), flags);
    QCOMPARE(TimeRules::WeekMask(flags), mask);
}

// Of these values only "1" selects the advanced layout. The rows "2" and "yes" would expose a test
// for non-zero or non-empty text.
void TestTimeZones::layoutFollowsTheSetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("advanced");
    QTest::newRow("0") << "0" << false;
    QTest::newRow("2") << "2" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("text") << "yes" << false;
    QTest::newRow("1") << "1" << true;
}

void TestTimeZones::layoutFollowsTheSetting()
{
    QFETCH(QString, value);
    QFETCH(bool, advanced);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs("op", "5=111111");
    // The setting is stored before the window is built, because the layout is checked right after
    // construction with no reload in between.
    SetModel(value);
    frmMacTime w;
    // isHidden reports an explicit hide, so it gives an answer before the window is shown;
    // isVisible would still be false for both tab widgets at this point.
    QCOMPARE(w.findChild<QTabWidget *>("tb")->isHidden(), !advanced);
    QCOMPARE(w.findChild<QTabWidget *>("tb1")->isHidden(), advanced);
    QCOMPARE(w.AdvancedLayout(), advanced);
    // The export key follows the list shown.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The export key is the window name followed by the grid name. All three keys must resolve in
    // both models, including those of the layout that is hidden.
    QCOMPARE(frmExportExcel::CallerGrid("frmMacTimeCoolGrid"), w.findChild<CoolGrid *>("CoolGrid"));
    QCOMPARE(frmExportExcel::CallerGrid("frmMacTimeCoolGrid1"), w.findChild<CoolGrid *>("CoolGrid1"));
    QCOMPARE(frmExportExcel::CallerGrid("frmMacTimeCoolGrid2"), w.findChild<CoolGrid *>("CoolGrid2"));
}

void TestTimeZones::listsShowPassTypesAndLimits()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "5=111111");
    SetModel("1");
    // The last three values come back in the lists: for zone 2 the 0 is the pass type in column
    // 10, the 4 is a plain number in column 17, and the 1 becomes LimitType2 in column 18.
    AddZone(2, "Office", 127, 0, 4, 1);
    AddZone(3, "Night", 127, 3, 2, 0);
    frmMacTime w;
    auto *zones = w.findChild<CoolGrid *>("CoolGrid");
    auto *simple = w.findChild<CoolGrid *>("CoolGrid2");
    auto *groups = w.findChild<CoolGrid *>("CoolGrid1");
    // Two header rows mean that zone data starts at row 2, so zone 2 stands in row 4 and zone 3 in
    // row 5.
    QCOMPARE(zones->FixedRows(), 2);
    QCOMPARE(zones->Cols(), 19);
    QCOMPARE(simple->Cols(), 17);
    QCOMPARE(groups->Cols(), 12);
    QCOMPARE(zones->TextMatrix(1, 2), Lang("frmMacTime", "TimeId"));
    // Shipped zones 0 and 1, then 2 and 3.
    QCOMPARE(zones->Rows(), 2 + 4);
    QCOMPARE(zones->TextMatrix(4, 2), QStringLiteral("2"));
    QCOMPARE(zones->TextMatrix(4, 3), QStringLiteral("Office"));
    // Pass types show as the code, a separator and a label whose number is one higher: code 0
    // gives Type1, code 3 gives Type4.
    QCOMPARE(zones->TextMatrix(4, 10), "0 ----" + Lang("frmMacTime", "Type1"));
    QCOMPARE(zones->TextMatrix(4, 17), QStringLiteral("4"));
    QCOMPARE(zones->TextMatrix(4, 18), Lang("frmMacTime", "LimitType2"));
    QCOMPARE(zones->TextMatrix(5, 10), "3 ----" + Lang("frmMacTime", "Type4"));
    QCOMPARE(zones->TextMatrix(5, 18), Lang("frmMacTime", "LimitType1"));
    // The simple list words code 0 differently from the advanced one: NotPass instead of Type1.
    QCOMPARE(simple->TextMatrix(4, 9), "0 ----" + Lang("frmMacTime", "NotPass"));
    QCOMPARE(simple->TextMatrix(5, 16), "2 ----" + Lang("frmMacTime", "Type3"));
    // The group list has a single header row, unlike the zone lists, and holds two groups at the
    // start.
    QCOMPARE(groups->Rows(), 1 + 2);
    // The count of the simple list stands last.
    QCOMPARE(StatusPanelText(2), Lang("frmMacTime", "Tip1") + "[4]");
    // Changing a fixed zone is refused.
    zones->SetRow(2);
    w.findChild<QTabWidget *>("tb")->setCurrentIndex(1);
    app.ui().clear();
    // RunCommand returns true although the change is refused: the result tells that the user may
    // run the command, not that anything was changed. The missing right below gives false.
    QVERIFY(w.RunCommand("cmdUpdate"));
    QCOMPARE(app.ui().lastText(), Lang("frmMacTime", "UpdateTimeErr2"));
    // Without the change right: the refusal of function 5.
    app.loginAs("op", "5=110111");
    app.ui().clear();
    QVERIFY(!w.RunCommand("cmdUpdate"));
    QCOMPARE(app.ui().shown.size(), size_t(1));
}

// Runs in the simple model, whose list is CoolGrid2. A delete is all or nothing: one fixed zone
// among the ticked ones stops the whole selection.
void TestTimeZones::deleteRefusesFixedNumbersFirst()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "5=111111");
    SetModel("0");
    AddZone(3);
    AddZone(7);
    frmMacTime w;
    auto *grid = w.findChild<CoolGrid *>("CoolGrid2");
    // Rows: 0, 1, 3, 7. Ticked 3, 7 and 1: refused before anything is deleted.
    grid->SetTicked(3, true);
    grid->SetTicked(4, true);
    grid->SetTicked(5, true);
    app.ui().answers = {Ui::Answer::Yes};
    QVERIFY(w.RunCommand("cmdDelete"));
    QCOMPARE(app.ui().lastText(), Lang("frmMacTime", "DeleErr1"));
    // Still four zones: 0, 1, 3 and 7. Zones 3 and 7 could be deleted on their own but must
    // survive because zone 1 was ticked with them.
    QCOMPARE(FirstText("select count(*) from MJ_MacTime"), QStringLiteral("4"));
    // Nothing ticked: the question first, then the message.
    grid->TickAll(false);
    app.ui().clear();
    app.ui().answers = {Ui::Answer::Yes};
    w.RunCommand("cmdDelete");
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QCOMPARE(app.ui().lastText(), Lang("frmMacTime", "TimeSele1"));
    // 3 and 7 go together and the list no longer shows them.
    grid->SetTicked(4, true);
    grid->SetTicked(5, true);
    app.ui().answers = {Ui::Answer::Yes};
    w.RunCommand("cmdDelete");
    QCOMPARE(FirstText("select count(*) from MJ_MacTime"), QStringLiteral("2"));
    // Two header rows plus the remaining zones 0 and 1.
    QCOMPARE(grid->Rows(), 4);
    QCOMPARE(StatusPanelText(2), Lang("frmMacTime", "Tip1") + "[2]");
}

// The proposed number is one above the highest stored, not the first gap: with 2, 3 and 7 stored
// it is 8, although 4 is free. With 99 stored nothing is proposed.
void TestTimeZones::zoneEditorProposals()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    struct Case {
        QList<int> stored;
        QString proposal;
    };
    const QList<Case> cases = {{{}, "2"}, {{2, 3, 7}, "8"}, {{99}, ""}};
    for (const Case &c : cases) {
        // This removes the shipped zones 0 and 1 too, so the first case shows that the proposal
        // starts at 2 even on an empty table.
        Exec("delete from MJ_MacTime");
        for (int id : c.stored)
            AddZone(id);
        frmMacTimeInfo editor;
        editor.Mode = "Old";
        editor.Prepare();
        QCOMPARE(editor.findChild<QComboBox *>("cmbId")->currentText(), c.proposal);
        // The defaults of a new zone are checked once, in the case with an empty table, where the
        // proposed name ends in the proposed number 2.
        if (c.stored.isEmpty()) {
            QCOMPARE(editor.findChild<QLineEdit *>("txtTimaName")->text(), Lang("frmMacTimeInfo", "TimeGroup") + "2");
            // Control names count intervals from 0. The first and the fourth interval default to a
            // full day ending at 23:59, while the second ends at 00:00.
            QCOMPARE(editor.findChild<TimeTextBox *>("endTime_0")->Text(), QStringLiteral("23:59"));
            QCOMPARE(editor.findChild<TimeTextBox *>("endTime_3")->Text(), QStringLiteral("23:59"));
            QCOMPARE(editor.findChild<TimeTextBox *>("endTime_1")->Text(), QStringLiteral("00:00"));
            QCOMPARE(editor.findChild<QComboBox *>("cmbInType_1")->currentText(), "1 ----" + Lang("frmMacTimeInfo", "Type1"));
            for (int i = 0; i < 7; ++i)
                QVERIFY(editor.findChild<QCheckBox *>(QStringLiteral("isApplay_%1").arg(i))->isChecked());
        }
        if (c.proposal.isEmpty()) {
            // No number: the save fails with the error report and stores nothing.
            app.ui().clear();
            QVERIFY(!editor.SaveDB());
            QCOMPARE(app.ui().shown.size(), size_t(1));
            // The one row left is zone 99, stored by the case itself.
            QCOMPARE(FirstText("select count(*) from MJ_MacTime"), QStringLiteral("1"));
        }
    }
}

// Takes zone 5 through both models in turn. The blocks depend on each other through the stored
// row, so their order matters.
void TestTimeZones::zoneEditorChecksAndSaves()
{
    TESTAPP_FOR_ENGINE(app);
    AddZone(5, "Five", 31, 1, 2, 1);
    {
        // Simple model, mask 31: Wednesday to Sunday; saved unchanged it stays 31 and the limit 0.
        frmMacTimeInfo editor;
        editor.TimeId = "5";
        // Mode names the model, Old for simple and New for advanced. It does not tell a new zone
        // from an existing one; that depends on TimeId, which stays unset in the last block.
        editor.Mode = "Old";
        editor.Prepare();
        QVERIFY(!editor.findChild<QComboBox *>("cmbId")->isEnabled());
        // Check box 0 is Monday, so mask 31 ticks boxes 2 to 6.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(editor.findChild<QCheckBox *>(QStringLiteral("isApplay_%1").arg(i))->isChecked(), i >= 2);
        QVERIFY(editor.SaveDB());
        QCOMPARE(FirstText("select iWeekIndex from MJ_MacTime where cID=5"), QStringLiteral("31"));
        // The zone was added with limit 1. Saving in the simple model resets it to 0, even though
        // the user changed nothing.
        QCOMPARE(FirstText("select bLimit from MJ_MacTime where cID=5"), QStringLiteral("0"));
    }
    // Puts the limit back to 1 after the simple save and stores pass type 3, which the advanced
    // model knows and the simple one does not.
    Exec("update MJ_MacTime set bLimit=1, iHolidayInType=3 where cID=5");
    {
        // Advanced model: limit 1 selected; pass type 3 known.
        frmMacTimeInfo editor;
        editor.TimeId = "5";
        editor.Mode = "New";
        editor.Prepare();
        QVERIFY(editor.findChild<QRadioButton *>("ChkbLimit_1")->isChecked());
        QCOMPARE(editor.findChild<QComboBox *>("cmbInType_1")->currentText(), "3 ----" + Lang("frmMacTimeInfo", "Type4"));
        editor.show();
        // 24:00 and 12:60 are refused, focus on the box; nothing written.
        struct Bad {
            const char *box;
            const char *text;
            const char *key;
        };
        // The latest time accepted is 23:59: the first case has an hour out of range, the second a
        // minute. Begin and end boxes have separate messages.
        for (const Bad &b : {Bad{"beginTime_4", "24:00", "ValidBeginTimeNeed"}, Bad{"endTime_2", "12:60", "ValidEndTimeNeed"}}) {
            auto *box = editor.findChild<TimeTextBox *>(b.box);
            // The old text is put back after each case, so that one bad box neither hides the next
            // nor blocks the valid save further down.
            const QString before = box->Text();
            box->SetText(b.text);
            app.ui().clear();
            QVERIFY(!editor.SaveDB());
            QCOMPARE(app.ui().lastText(), Lang("frmMacTimeInfo", b.key));
            // focusWidget gives the child that last received focus inside the editor, so the check
            // does not need the window to be the active one.
            QCOMPARE(editor.focusWidget(), box);
            box->SetText(before);
        }
        editor.findChild<TimeTextBox *>("beginTime_0")->SetText("07:30");
        QVERIFY(editor.SaveDB());
        // Unlike the simple model, the advanced save keeps the limit.
        QCOMPARE(FirstText("select bLimit from MJ_MacTime where cID=5"), QStringLiteral("1"));
        // Controls count from 0 and columns from 1, so beginTime_0 is stored in cBeginTime1.
        QCOMPARE(FirstText("select cBeginTime1 from MJ_MacTime where cID=5"), QStringLiteral("07:30"));
    }
    {
        // The simple model does not know code 3: the picker is empty and the save asks for it.
        frmMacTimeInfo editor;
        editor.TimeId = "5";
        editor.Mode = "Old";
        editor.Prepare();
        QCOMPARE(editor.findChild<QComboBox *>("cmbInType_1")->currentText(), QString());
        app.ui().clear();
        QVERIFY(!editor.SaveDB());
        QCOMPARE(app.ui().lastText(), Lang("frmMacTimeInfo", "PassTypeNeed"));
    }
    {
        // A new zone under a stored number.
        frmMacTimeInfo editor;
        editor.Mode = "New";
        editor.Prepare();
        // Replaces the proposed number with one in use. The save must refuse it and not overwrite
        // zone 5.
        editor.findChild<QComboBox *>("cmbId")->setCurrentText("5");
        app.ui().clear();
        QVERIFY(!editor.SaveDB());
        QCOMPARE(app.ui().lastText(), Lang("frmMacTimeInfo", "TipErr1"));
    }
}

// Group weekdays run from Sunday, so cmbWeek_0 is Sunday and cmbWeek_3 Wednesday. This differs
// from the zone mask, which starts at Monday.
void TestTimeZones::groupEditor()
{
    TESTAPP_FOR_ENGINE(app);
    AddZone(2, "Day");
    // Wednesday refers to zone 9, which does not exist; the second block relies on this dangling
    // number.
    Exec("insert into MJ_MacTimeHeader(cTimeId,vTimeName,iSunday,iMonday,iTuesday,iWednesday,iThursday,iFriday,iSaturday,vTimeMemo) "
         "values(5,'g',1,1,1,9,1,1,1,'')");
    {
        // Stored 0, 1 and 5: 6 is proposed. Tuesday and Friday empty: one message, Tuesday.
        frmMacTimeGroup editor;
        editor.Prepare();
        editor.show();
        QCOMPARE(editor.findChild<QComboBox *>("cmbTimeGroupId")->currentText(), QStringLiteral("6"));
        // The picker offers number and name and holds the number.
        auto *sunday = editor.findChild<QComboBox *>("cmbWeek_0");
        // One entry for each stored zone: 0, 1 and the added 2. They are listed by number, so here
        // the index equals the zone number.
        QCOMPARE(sunday->count(), 3);
        QVERIFY(!sunday->isEditable());
        QCOMPARE(sunday->itemText(2), QStringLiteral("2\tDay"));
        for (int i = 0; i < 7; ++i)
            if (i != 2 && i != 5)
                editor.findChild<QComboBox *>(QStringLiteral("cmbWeek_%1").arg(i))->setCurrentIndex(2);
        app.ui().clear();
        QVERIFY(!editor.SaveDB());
        QCOMPARE(app.ui().shown.size(), size_t(1));
        QCOMPARE(app.ui().lastText(), Lang("frmMacTimeGroup", "TipErr2"));
        QCOMPARE(editor.focusWidget(), editor.findChild<QComboBox *>("cmbWeek_2"));
        editor.findChild<QComboBox *>("cmbWeek_2")->setCurrentIndex(1);
        // Index 0 is zone 0, a valid choice that must be told apart from an empty picker.
        editor.findChild<QComboBox *>("cmbWeek_5")->setCurrentIndex(0);
        // A name of spaces does not block the save and is stored empty.
        editor.findChild<QLineEdit *>("txtTimeGroupName")->setText("   ");
        QVERIFY(editor.SaveDB());
        QCOMPARE(FirstText("select iTuesday from MJ_MacTimeHeader where cTimeId=6"), QStringLiteral("1"));
        QCOMPARE(FirstText("select iFriday from MJ_MacTimeHeader where cTimeId=6"), QStringLiteral("0"));
        QCOMPARE(FirstText("select vTimeName from MJ_MacTimeHeader where cTimeId=6"), QString());
    }
    {
        // A group whose Wednesday zone was deleted: it loads with that number; the save refuses it.
        frmMacTimeGroup editor;
        editor.TimeGroupId = "5";
        editor.Prepare();
        QVERIFY(!editor.findChild<QComboBox *>("cmbTimeGroupId")->isEnabled());
        // The picker must keep a number it has no zone for. Were it dropped on loading, the user
        // would see an empty day and not the reason for the refusal.
        QCOMPARE(frmMacTimeGroup::PickerValue(editor.findChild<QComboBox *>("cmbWeek_3")), QStringLiteral("9"));
        app.ui().clear();
        QVERIFY(!editor.SaveDB());
        QCOMPARE(app.ui().lastText(), Lang("frmMacTimeGroup", "TipErr3"));
    }
    {
        // A new group under a stored number; group 99 stored: nothing proposed, "TipErr1".
        frmMacTimeGroup editor;
        editor.Prepare();
        editor.findChild<QComboBox *>("cmbTimeGroupId")->setCurrentText("5");
        // Every day gets a zone, so the save cannot stop at an empty day and reaches the check for
        // a number in use.
        for (int i = 0; i < 7; ++i)
            editor.findChild<QComboBox *>(QStringLiteral("cmbWeek_%1").arg(i))->setCurrentIndex(0);
        app.ui().clear();
        QVERIFY(!editor.SaveDB());
        QCOMPARE(app.ui().lastText(), Lang("frmMacTimeGroup", "TipErr4"));
        Exec("insert into MJ_MacTimeHeader(cTimeId,vTimeName,iSunday,iMonday,iTuesday,iWednesday,iThursday,iFriday,iSaturday,vTimeMemo) "
             "values(99,'',1,1,1,1,1,1,1,'')");
        // A second editor is needed because the proposal is made in Prepare, and the first one
        // already holds 5.
        frmMacTimeGroup full;
        full.Prepare();
        QCOMPARE(full.findChild<QComboBox *>("cmbTimeGroupId")->currentText(), QString());
        app.ui().clear();
        QVERIFY(!full.SaveDB());
        // The day pickers were not filled either, so this message also shows that the number is
        // checked before the days.
        QCOMPARE(app.ui().lastText(), Lang("frmMacTimeGroup", "TipErr1"));
    }
}

void TestTimeZones::holidays()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "73=111111");
    // The begin carries 30 seconds on purpose. The editor shows only hours and minutes, so the
    // seconds reveal whether a refused save touched the row.
    Exec("update MJ_Holiday set bWork=1, dBeginDate=?, dEndDate=?, mMemo='National day' where cHolidayId=5",
         {QDateTime(QDate(2010, 10, 1), QTime(8, 0, 30)), QDateTime(QDate(2010, 10, 7), QTime(18, 30))});
    frmMJHolidayManage w;
    QCOMPARE(StatusPanelText(2), Lang("frmMJHolidayManage", "Tip1") + ":[21]");
    CoolGrid *grid = w.Grid();
    // The list is not editable.
    QVERIFY(!(grid->item(0, 1)->flags() & Qt::ItemIsEditable));
    // Finds the row by its number and does not assume a position. Row 0 is the header, so a result
    // of 0 means not found.
    int row5 = 0;
    for (int r = 1; r < grid->Rows(); ++r)
        if (grid->TextMatrix(r, 1) == "5")
            row5 = r;
    QVERIFY(row5 > 0);
    // The in-force flag shows as a word.
    QCOMPARE(grid->TextMatrix(row5, 2), Lang("frmMJHolidayManage", "InForce"));
    // Takes any row other than that of holiday 5: row 2, or row 1 when holiday 5 itself stands in
    // row 2.
    QCOMPARE(grid->TextMatrix(row5 == 2 ? 1 : 2, 2), Lang("frmMJHolidayManage", "NotInForce"));
    grid->SetRow(row5);
    {
        frmMJHolidayManageAdd editor;
        w.FillEditor(&editor);
        QCOMPARE(editor.txtMJHolidayId->text(), QStringLiteral("5"));
        QVERIFY(editor.txtMJHolidayId->isReadOnly());
        QVERIFY(editor.chkApply->isChecked());
        QCOMPARE(editor.dtpBeginD->date(), QDate(2010, 10, 1));
        QCOMPARE(editor.txtBeginT->Text(), QStringLiteral("08:00"));
        QCOMPARE(editor.txtEndT->Text(), QStringLiteral("18:30"));
        // A begin later than the end is refused with the date message, and nothing is stored.
        editor.dtpBeginD->setDate(QDate(2010, 10, 9));
        editor.chkApply->setChecked(false);
        app.ui().clear();
        // The handler is called directly, without running the dialog. result() starts as Rejected,
        // so that value below means the dialog was never accepted.
        editor.cmdOK_Click();
        QCOMPARE(app.ui().lastText(), Lang("frmMJHolidayManageAdd", "ValidDTNeed"));
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        QCOMPARE(FirstText("select bWork from MJ_Holiday where cHolidayId=5"), QStringLiteral("1"));
        QVERIFY(FirstText("select dBeginDate from MJ_Holiday where cHolidayId=5").startsWith("2010-10-01 08:00:30"));
        // Ending the minute it begins is taken; seconds are dropped.
        editor.dtpBeginD->setDate(QDate(2010, 10, 7));
        editor.txtBeginT->SetText("18:30");
        // A memo longer than its column is refused with the length it may have; nothing is stored.
        const QString memo = (QStringLiteral("National day") + QStringLiteral("; the gates stay locked, deliveries wait at the lodge").repeated(9)).left(439);
        editor.txtMemo->setPlainText(memo);
        app.ui().clear();
        editor.cmdOK_Click();
        QCOMPARE(app.ui().lastText(), Lang("Public", "TextTooLong").arg(255));
        QCOMPARE(editor.result(), int(QDialog::Rejected));
        QVERIFY(FirstText("select dBeginDate from MJ_Holiday where cHolidayId=5").startsWith("2010-10-01 08:00:30"));
        // Exactly 255 characters, the longest memo that must still be stored whole.
        editor.txtMemo->setPlainText(memo.left(255));
        editor.cmdOK_Click();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // The box was unticked before the first refused save, and that choice is stored only now.
        QCOMPARE(FirstText("select bWork from MJ_Holiday where cHolidayId=5"), QStringLiteral("0"));
        QVERIFY(FirstText("select dBeginDate from MJ_Holiday where cHolidayId=5").startsWith("2010-10-07 18:30:00"));
        QCOMPARE(FirstText("select mMemo from MJ_Holiday where cHolidayId=5"), memo.left(255));
    }
    {
        // Empty dates: today and empty times; the save asks for valid date-times.
        grid->SetRow(2);
        frmMJHolidayManageAdd editor;
        w.FillEditor(&editor);
        QCOMPARE(editor.dtpEndD->date(), QDate::currentDate());
        // The mask with blanks is what an empty time box returns, not an empty string.
        QCOMPARE(editor.txtBeginT->Text(), QStringLiteral("__:__"));
        QVERIFY(editor.chkApply->isChecked() == false);
        app.ui().clear();
        editor.cmdOK_Click();
        QCOMPARE(app.ui().lastText(), Lang("frmMJHolidayManageAdd", "ValidDTNeed"));
        // 24:00 is no valid time here, so the date message comes again although the end time is
        // now filled in.
        editor.txtBeginT->SetText("24:00");
        editor.txtEndT->SetText("10:00");
        editor.cmdOK_Click();
        QCOMPARE(app.ui().lastText(), Lang("frmMJHolidayManageAdd", "ValidDTNeed"));
    }
    // Print: the list through its template into a PDF.
    w.LoadData();
    ACRptEngine engine;
    QVERIFY(w.PrepareReport(engine));
    const QString pdf = app.file("holidays.pdf");
    QVERIFY2(engine.RenderToPdf(pdf), qPrintable(engine.LastError()));
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    // Reading the text back is optional: without pdftotext on the machine, waitForFinished returns
    // false and only the file size is checked.
    if (text.waitForFinished(20000) && text.exitCode() == 0)
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains("National day"));
    QVERIFY(QFileInfo(pdf).size() > 0);
    // Export key.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(frmExportExcel::CallerGrid("frmMJHolidayManage"), grid);
    // Without the change right.
    app.loginAs("op", "73=110111");
    app.ui().clear();
    QVERIFY(!w.RunCommand("cmdUpdate"));
}

void TestTimeZones::timedOpeningSchedule()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs("op", "11=111111");
    frmMacTimeOpenDoor w;
    QVERIFY(w.chkBWork->isChecked());
    QVERIFY(w.Frame1->isEnabled());
    QCOMPARE(w.Grid->FixedRows(), 2);
    // Two header rows and one row for each day of the week, Sunday first.
    QCOMPARE(w.Grid->Rows(), 2 + 7);
    QCOMPARE(w.Grid->TextMatrix(1, 3), Lang("frmMacTimeOpenDoor", "Begin1"));
    QCOMPARE(w.Grid->TextMatrix(2, 2), Lang("frmMacTimeGroup", "Sunday"));
    w.chkBWork->setChecked(false);
    QVERIFY(!w.Frame1->isEnabled());
    {
        frmMacTimeOpen editor;
        // Weekday numbers start at 1 for Sunday, so 3 is Tuesday.
        editor.WeekId = "3";
        editor.lblWeek->setText("Tuesday");
        QVERIFY(editor.LoadWeekday());
        editor.show();
        QCOMPARE(editor.beginTime[0]->Text(), QStringLiteral("00:00"));
        // An invalid end in interval 1 and an invalid begin in interval 3: the begin message.
        editor.endTime[0]->SetText("12:60");
        editor.beginTime[2]->SetText("24:00");
        app.ui().clear();
        editor.cmdSave_Click();
        QCOMPARE(app.ui().lastText(), Lang("frmMacTimeOpen", "ValidBeginTimeNeed"));
        QCOMPARE(editor.focusWidget(), editor.beginTime[2]);
        // Interval 3 now begins at 19:00 and ends at 18:00, and this is stored: the save checks
        // that each box holds a valid time, not that the end follows the begin.
        editor.beginTime[2]->SetText("19:00");
        editor.endTime[2]->SetText("18:00");
        app.ui().clear();
        editor.cmdSave_Click();
        QCOMPARE(app.ui().lastText(), Lang("frmMacTimeOpen", "ValidEndTimeNeed"));
        // The end of interval 1 still holds 12:60 from the first attempt and is what stops this
        // save.
        QCOMPARE(editor.focusWidget(), editor.endTime[0]);
        editor.endTime[0]->SetText("23:59");
        // Clears the mask first, so the 127 found afterwards must have been written by the save.
        Exec("update MJ_MacTimeOpenDoor set iWeekIndex=0 where iWeekId=3");
        editor.cmdSave_Click();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(FirstText("select cEndTime3 from MJ_MacTimeOpenDoor where iWeekId=3"), QStringLiteral("18:00"));
        QCOMPARE(FirstText("select iWeekIndex from MJ_MacTimeOpenDoor where iWeekId=3"), QStringLiteral("127"));
        QCOMPARE(FirstText("select vWeekName from MJ_MacTimeOpenDoor where iWeekId=3"), QStringLiteral("Tuesday"));
    }
    // Editing tests the change right of function 11; the upload its add right.
    app.loginAs("op", "11=110111");
    app.ui().clear();
    w.EditWeekday();
    QCOMPARE(app.ui().shown.size(), size_t(1));
    // No modal window was recorded, so the refusal came before the editor opened.
    QVERIFY(app.ui().modalNames.empty());
    // The second flag is the add right; the change right is back, so only the missing add right
    // can stop the upload.
    app.loginAs("op", "11=101111");
    app.ui().clear();
    w.ShowUploadWindow();
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY(app.ui().modalNames.empty());
}

// Generates main with an application object, which the widgets need. The .moc include below is
// required because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestTimeZones)
#include "tst_timezones.moc"
