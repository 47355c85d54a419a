// The rotating shift editor and list: id proposals, the order of the checks, the times and minutes
// the calculation can read, what a new and a changed shift store, and the list's two header rows,
// delete with the shift's schedule and rule days, print and export, on both engines.
#include "ShiftFixture.h"

#include "attendance/frmMoreShift.h"
#include "attendance/frmMoreShiftInfo.h"
#include "reports/ACRptEngine.h"
#include "shell/CoolGrid.h"
#include "shell/TimeTextBox.h"
#include "shell/WindowRegistry.h"
#include "shell/ShellWindows.h"
#include "shell/frmExportExcel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QProcess>

// Exercises the rotating shift editor and the list window, comparing the stored MoreShift rows
// with what was typed. Editor tests fill the boxes by object name, press cmdOK and then look at
// the table, the last message and the box that has the focus. List tests insert their shifts
// directly, tick grid rows and run commands by name. Prompts and modal windows are answered from
// queues in app.ui(), which have to be filled before the command runs. The small helpers ahead of
// the tests hide the numbering of the time boxes.
class TestRotatingShifts : public QObject {
    Q_OBJECT
private slots:
    void idProposals_data();
    void idProposals();
    void newShiftStoresEveryPeriod_data() { TestApp::AddEngineRows(); }
    void newShiftStoresEveryPeriod();
    void checks_data();
    void checks();
    void minuteBoxes_data();
    void minuteBoxes();
    void changeKeepsHiddenPeriods_data() { TestApp::AddEngineRows(); }
    void changeKeepsHiddenPeriods();
    void listDeletesWithUses_data() { TestApp::AddEngineRows(); }
    void listDeletesWithUses();
    void failedDeleteChangesNothing();
    void printAndExport();
};

namespace {
// Fills in the first period and leaves the other columns to the table's defaults. The name may be
// null, as the id tests leave it.
void AddTimedShift(int id, const QString &name = QString(), int cardType = 2)
{
    Exec(QStringLiteral("insert into MoreShift(MoreShiftID,MoreShiftName,CardType,beginTime1,endTime1) values(?,?,?,'08:00','17:00')"),
         {id, name, cardType});
}
// Box numbers start at 0 while the table's columns start at 1: n = 0 gives beginTime_0, the box
// behind beginTime1.
TimeTextBox *Time(QWidget *w, const char *name, int n)
{
    return w->findChild<TimeTextBox *>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(n));
}
void SetPeriod(QWidget *w, int n, const QString &begin, const QString &end)
{
    Time(w, "beginTime", n)->SetText(begin);
    Time(w, "endTime", n)->SetText(end);
}
QLineEdit *Box(QWidget *w, const char *name) { return Find<QLineEdit>(w, name); }
} // namespace

void TestRotatingShifts::idProposals_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("empty table") << QList<int>{} << "1";
    // The proposal is the highest stored id plus one, here 5 + 1.
    QTest::newRow("1, 2, 5 gives 6, not the gap") << QList<int>{1, 2, 5} << "6";
    // The next id would be 100; the box stays empty instead.
    QTest::newRow("99 stored: none") << QList<int>{99} << "";
}

void TestRotatingShifts::idProposals()
{
    QFETCH(QList<int>, stored);
    QFETCH(QString, proposed);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    for (int id : stored)
        AddTimedShift(id);
    frmMoreShiftInfo editor;
    // The editor is not shown in this test, so its load step is called by hand; the proposal is
    // read right after it.
    editor.Form_Load();
    QCOMPARE(Find<QComboBox>(&editor, "cmbId")->currentText(), proposed);
    if (!proposed.isEmpty())
        return;
    // Saving without an id is an error report; a free lower id works.
    SetPeriod(&editor, 0, QStringLiteral("08:00"), QStringLiteral("17:00"));
    // The times are valid by now, so the empty id is what stops the save. The count of 1 below is
    // the row with id 99 stored at the start.
    QVERIFY(Press(&editor, "cmdOK"));
    QCOMPARE(app.ui().shown.back().icon, Ui::Icon::Critical);
    QCOMPARE(Rows(QStringLiteral("select count(*) from MoreShift")), QStringList{"1"});
    Find<QComboBox>(&editor, "cmbId")->setCurrentText(QStringLiteral("99"));
    QVERIFY(Press(&editor, "cmdOK"));
    // 99 is already taken. A duplicate id gets its own message and leaves the editor usable for
    // the next try.
    QCOMPARE(app.ui().lastText(), Lang("frmMoreShiftInfo", "TipErr1"));
    Find<QComboBox>(&editor, "cmbId")->setCurrentText(QStringLiteral("42"));
    QVERIFY(Press(&editor, "cmdOK"));
    QCOMPARE(Rows(QStringLiteral("select MoreShiftID from MoreShift order by MoreShiftID")), (QStringList{"42", "99"}));
}

void TestRotatingShifts::newShiftStoresEveryPeriod()
{
    TESTAPP_FOR_ENGINE(app);
    frmMoreShiftInfo editor;
    editor.Form_Load();
    // isHidden is asked rather than isVisible because the editor itself is never shown: isVisible
    // would be false for every frame, whatever the card type.
    QVERIFY(Find<QFrame>(&editor, "Frame2")->isHidden());
    // The card type decides how many periods can be seen: 2 shows the first alone, 4 adds Frame2
    // and 8 reaches Frame4.
    Find<QComboBox>(&editor, "cmbCardType")->setCurrentText(QStringLiteral("4"));
    QVERIFY(!Find<QFrame>(&editor, "Frame2")->isHidden());
    QVERIFY(Find<QFrame>(&editor, "Frame3")->isHidden());
    Find<QComboBox>(&editor, "cmbCardType")->setCurrentText(QStringLiteral("2"));
    Box(&editor, "txtMoreShiftName")->setText(QStringLiteral(" Night "));
    // An end after midnight is written with an hour above 24, so 30:00 is 06:00 of the next day.
    // This keeps the end greater than the begin, which the checks demand.
    SetPeriod(&editor, 0, QStringLiteral("22:00"), QStringLiteral("30:00"));
    Find<QCheckBox>(&editor, "IsOverTime_0")->setChecked(true);
    Find<QCheckBox>(&editor, "chkSignOut_0")->setChecked(false);
    QVERIFY(Press(&editor, "cmdOK"));
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    // The columns are id, name and card type, then four groups of begin, end and overtime, eight
    // sign flags and five minute values. The name keeps its blanks, the periods not filled in are
    // stored as 00:00 with N, and the single 0 among the flags is chkSignOut_0.
    QCOMPARE(Rows(QStringLiteral("select * from MoreShift")),
             QStringList{"1| Night |2|22:00|30:00|Y|00:00|00:00|N|00:00|00:00|N|00:00|00:00|N|1|0|1|1|1|1|1|1|5|5|60|60|360"});
}

void TestRotatingShifts::checks_data()
{
    QTest::addColumn<QString>("cardType");
    QTest::addColumn<QString>("begin2"); // period 2 when shown
    QTest::addColumn<QString>("end2");
    QTest::addColumn<QString>("begin1");
    QTest::addColumn<QString>("end1");
    QTest::addColumn<QString>("focus"); // empty: stored
    // A begin of 00:00 is refused, and it is reported ahead of the end, which is just as bad.
    QTest::newRow("new shift at once") << "2" << "" << "" << "00:00" << "00:00" << "beginTime_0";
    QTest::newRow("end 00:00") << "2" << "" << "" << "08:00" << "00:00" << "endTime_0";
    // An hour above 24 is allowed, so here it is the minute 99 that fails.
    QTest::newRow("25:99") << "2" << "" << "" << "08:00" << "25:99" << "endTime_0";
    // The hour must stay below 48, which means an end can lie no later than the following day.
    QTest::newRow("hour 48") << "2" << "" << "" << "08:00" << "48:00" << "endTime_0";
    QTest::newRow("end not after begin") << "2" << "" << "" << "08:00" << "08:00" << "endTime_0";
    // The underscore is a place not yet typed in; such a text does not count as a time.
    QTest::newRow("half typed") << "2" << "" << "" << "8_:00" << "17:00" << "beginTime_0";
    // Midnight at the end of the day has to be written 24:00, since an end of 00:00 is refused
    // above.
    QTest::newRow("24:00") << "2" << "" << "" << "20:00" << "24:00" << "";
    // Period 2 would fail, as 01:00 is not after 30:00, but card type 2 hides it and the shift is
    // stored.
    QTest::newRow("hidden period 2 not tested") << "2" << "30:00" << "01:00" << "08:00" << "17:00" << "";
    // The same kind of error in a period that is shown. Period 1 is valid, so the focus goes to
    // the second end box, number 1.
    QTest::newRow("shown period 2 tested") << "4" << "18:00" << "13:00" << "08:00" << "12:00" << "endTime_1";
    // Period 2 begins at 09:00, before period 1 ends at 12:00. Periods are tested one by one and
    // not against each other.
    QTest::newRow("periods may overlap") << "4" << "09:00" << "13:00" << "08:00" << "12:00" << "";
}

void TestRotatingShifts::checks()
{
    QFETCH(QString, cardType);
    QFETCH(QString, begin2);
    QFETCH(QString, end2);
    QFETCH(QString, begin1);
    QFETCH(QString, end1);
    QFETCH(QString, focus);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    frmMoreShiftInfo editor;
    editor.show();
    Find<QComboBox>(&editor, "cmbCardType")->setCurrentText(cardType);
    // When begin2 is empty, period 2 keeps the times the editor gave it.
    if (!begin2.isEmpty())
        SetPeriod(&editor, 1, begin2, end2);
    SetPeriod(&editor, 0, begin1, end1);
    QVERIFY(Press(&editor, "cmdOK"));
    if (focus.isEmpty()) {
        QCOMPARE(Rows(QStringLiteral("select count(*) from MoreShift")), QStringList{"1"});
        return;
    }
    QCOMPARE(app.ui().lastText(), Lang("frmMoreShiftInfo", "ValidTimeNeed"));
    QCOMPARE(editor.focusWidget()->objectName(), focus);
    // A refusal has to come before anything is written.
    QCOMPARE(Rows(QStringLiteral("select count(*) from MoreShift")), QStringList{"0"});
}

void TestRotatingShifts::minuteBoxes_data()
{
    QTest::addColumn<QStringList>("typed"); // late, leave, ahead-and-delay, defer, overtime as on screen
    QTest::addColumn<QString>("result");    // stored values, or the box refused
    // A minus sign is kept, blanks around a number are dropped and 1e2 is read as 100. Halves go
    // to the even neighbour, so 2.5 and 1.5 both become 2.
    QTest::newRow("signs, halves, blanks") << QStringList{"-5", "2.5", " 15 ", "1.5", "1e2"} << "-5|2|15|2|100";
    QTest::newRow("first of several bad: late") << QStringList{"x", "x", "x", "x", "x"} << "txtLateIgnore";
    // Two boxes are bad here. The defer box is reported although it stands after ahead-and-delay
    // in the typed list, so the order of the checks is not the order on screen.
    QTest::newRow("defer before ahead-and-delay") << QStringList{"1", "1", "x", "", "1"} << "txtDeferMins";
    // The largest signed 16-bit value is 32767, and this is one more.
    QTest::newRow("beyond 16 bits") << QStringList{"1", "32768", "1", "1", "1"} << "txtLeaveIgnore";
    // A single blank counts as empty, and an empty box is refused rather than read as 0.
    QTest::newRow("empty overtime") << QStringList{"1", "1", "1", "1", " "} << "txtOverTimeMins";
}

void TestRotatingShifts::minuteBoxes()
{
    QFETCH(QStringList, typed);
    QFETCH(QString, result);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    frmMoreShiftInfo editor;
    editor.show();
    SetPeriod(&editor, 0, QStringLiteral("08:00"), QStringLiteral("17:00"));
    // The same order as the typed column, since typed[i] goes into boxes[i]. The select further
    // down names its columns in this order as well.
    const char *boxes[] = {"txtLateIgnore", "txtLeaveIgnore", "txtAheadAndDelay", "txtDeferMins", "txtOverTimeMins"};
    for (int i = 0; i < 5; ++i)
        Box(&editor, boxes[i])->setText(typed[i]);
    QVERIFY(Press(&editor, "cmdOK"));
    // The result column has two uses: a text beginning with "txt" names the box that must have the
    // focus, and other texts are the stored row.
    if (result.startsWith(QLatin1String("txt"))) {
        QCOMPARE(app.ui().lastText(), Lang("frmMoreShiftInfo", "ValidInfoNeed"));
        QCOMPARE(editor.focusWidget()->objectName(), result);
        QCOMPARE(Rows(QStringLiteral("select count(*) from MoreShift")), QStringList{"0"});
    } else {
        QCOMPARE(Rows(QStringLiteral("select LateIgnore,LeaveIgnore,AheadAndDelay,DeferMins,OverTimeMins from MoreShift")),
                 QStringList{result});
    }
}

void TestRotatingShifts::changeKeepsHiddenPeriods()
{
    TESTAPP_FOR_ENGINE(app);
    // The values go in by position, so they must follow the table's column order. The row holds
    // the odd cases: a lower-case y in the first overtime flag, a NULL for the late minutes, and
    // four filled periods.
    Exec(QStringLiteral("insert into MoreShift values(7,'Long',8,'06:00','08:00','y','09:00','10:00','N','11:00','12:00','Y',"
                        "'13:00','14:00','N',1,0,0,1,1,1,0,0,NULL,4,30,40,50)"));
    frmMoreShiftInfo editor;
    // Must be set before Form_Load, which reads it to open this shift for a change instead of
    // proposing a new id.
    editor.ShiftId = QStringLiteral("7");
    editor.Form_Load();
    auto *id = Find<QComboBox>(&editor, "cmbId");
    QCOMPARE(id->currentText(), QStringLiteral("7"));
    QVERIFY(!id->isEnabled());
    QVERIFY(!Find<QFrame>(&editor, "Frame4")->isHidden());
    // A capital Y alone counts as ticked. The save below therefore turns the y into N.
    QVERIFY(!Find<QCheckBox>(&editor, "IsOverTime_0")->isChecked()); // lower-case y
    QVERIFY(Find<QCheckBox>(&editor, "IsOverTime_2")->isChecked());
    QVERIFY(!Find<QCheckBox>(&editor, "chkSignOut_0")->isChecked());
    QCOMPARE(Box(&editor, "txtLateIgnore")->text(), QStringLiteral("0")); // empty shows 0
    Find<QComboBox>(&editor, "cmbCardType")->setCurrentText(QStringLiteral("2"));
    QVERIFY(Find<QFrame>(&editor, "Frame2")->isHidden());
    QVERIFY(Press(&editor, "cmdOK"));
    // Hiding periods 2 to 4 does not clear them: their times and the Y of period 3 are still
    // there. What changed is the card type from 8 to 2, the y to N and the empty late minutes to
    // 0.
    QCOMPARE(Rows(QStringLiteral("select * from MoreShift")),
             QStringList{"7|Long|2|06:00|08:00|N|09:00|10:00|N|11:00|12:00|Y|13:00|14:00|N|1|0|0|1|1|1|0|0|0|4|30|40|50"});
}

void TestRotatingShifts::listDeletesWithUses()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), QStringLiteral("27=111111"));
    AddTimedShift(3, QStringLiteral("Early"));
    AddTimedShift(4, QStringLiteral("Late"), 4);
    Exec(QStringLiteral("insert into MoreShiftRuleHead(MoreShiftRuleID,Name) values(1,'Five days')"));
    for (int day = 1; day <= 5; ++day)
        Exec(QStringLiteral("insert into MoreShiftRuleBody(MoreShiftRuleID,MoreShiftRuleRow,MoreShiftID) values(1,?,?)"), {day, day == 3 ? 3 : 4});
    // Each shift has one scheduled day, so deleting shift 3 must take the first row and leave the
    // second.
    Exec(QStringLiteral("insert into MoreShiftSchcme values('E1','2024-04-01',3),('E1','2024-04-02',4)"));
    frmMoreShift w;
    CoolGrid *grid = Find<CoolGrid>(&w, "CoolGrid");
    // Rows 0 and 1 are headers, so the shifts start at row 2, and two shifts make 4 rows.
    QCOMPARE(grid->FixedRows(), 2);
    QCOMPARE(grid->Cols(), 30);
    QCOMPARE(grid->Rows(), 4);
    // Row 0 carries the captions of the four periods, row 1 those of the single columns.
    QCOMPARE(grid->TextMatrix(0, 5), Lang("frmMoreShift", "TimeField") + "1");
    QCOMPARE(grid->TextMatrix(0, 24), Lang("frmMoreShift", "TimeField") + "4");
    QCOMPARE(grid->TextMatrix(1, 2), Lang("frmMoreShift", "ShiftNo"));
    QCOMPARE(grid->TextMatrix(2, 2), QStringLiteral("3"));
    QCOMPARE(grid->TextMatrix(3, 4), QStringLiteral("4"));
    QCOMPARE(grid->TextMatrix(2, 7), QStringLiteral("-1")); // sign-in as a tick
    // Nothing ticked: asked first, then told.
    QVERIFY(w.RunCommand(QStringLiteral("cmdDelete")));
    QCOMPARE(app.ui().lastText(), Lang("frmMoreShift", "ShiftSele"));
    grid->SetTicked(2, true);
    app.ui().answers = {Ui::Answer::No};
    QVERIFY(w.RunCommand(QStringLiteral("cmdDelete")));
    // After a No the tick is still there, so the next delete works on the same shift without
    // ticking it again. No answer is queued that time, and the delete goes through.
    QVERIFY(grid->IsTicked(2));
    QVERIFY(w.RunCommand(QStringLiteral("cmdDelete")));
    QCOMPARE(Rows(QStringLiteral("select MoreShiftID from MoreShift")), QStringList{"4"});
    // Day 3 was the one day of the rule that used shift 3. The other days keep their numbers and
    // do not move up, which leaves a gap in the cycle.
    QCOMPARE(Rows(QStringLiteral("select MoreShiftRuleRow from MoreShiftRuleBody order by MoreShiftRuleRow")),
             (QStringList{"1", "2", "4", "5"}));
    QCOMPARE(Rows(QStringLiteral("select MoreShiftID from MoreShiftSchcme")), QStringList{"4"});
    QCOMPARE(grid->Rows(), 3);
    // Without the delete right nothing is asked.
    app.loginAs(QStringLiteral("op"), QStringLiteral("27=111011"));
    app.ui().clear();
    // The window was opened while the operator still had the right, so the right has to be looked
    // up when the command runs.
    QVERIFY(!w.RunCommand(QStringLiteral("cmdDelete")));
}

void TestRotatingShifts::failedDeleteChangesNothing()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("op"), QStringLiteral("27=111111"));
    AddTimedShift(3);
    Exec(QStringLiteral("insert into MoreShiftSchcme values('E1','2024-04-01',3)"));
    Exec(QStringLiteral("insert into MoreShiftRuleBody values(1,1,3)"));
    // Makes deleting the rule days fail in the middle of the work. The trigger is written in
    // SQLite's own syntax.
    Exec(QStringLiteral("create trigger refuse before delete on MoreShiftRuleBody begin select raise(abort,'refused'); end"));
    frmMoreShift w;
    Find<CoolGrid>(&w, "CoolGrid")->SetTicked(2, true);
    QVERIFY(w.RunCommand(QStringLiteral("cmdDelete")));
    QCOMPARE(app.ui().lastText(), Lang("frmMoreShift", "DeleErr"));
    QCOMPARE(Rows(QStringLiteral("select count(*) from MoreShift")), QStringList{"1"});
    // The schedule row must survive along with the shift: the deletes in the three tables succeed
    // or fail together.
    QCOMPARE(Rows(QStringLiteral("select count(*) from MoreShiftSchcme")), QStringList{"1"});
}

void TestRotatingShifts::printAndExport()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("op"), QStringLiteral("27=111111"));
    AddTimedShift(12, QStringLiteral("Morning crew"));
    frmMoreShift w;
    ACRptEngine engine;
    QVERIFY(w.PrepareReport(engine));
    const QString pdf = app.file("shifts.pdf");
    QVERIFY2(engine.RenderToPdf(pdf), qPrintable(engine.LastError()));
    QVERIFY(QFileInfo(pdf).size() > 0);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // The text is compared only where pdftotext can be run. Without it, the check that the PDF is
    // not empty still stands.
    if (text.waitForFinished(20000) && text.exitCode() == 0)
        // The name may wrap inside its column.
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).simplified().contains(QLatin1String("Morning crew")));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The export window finds the grid to write by the name of the calling window; it has to be
    // this list's own grid.
    QCOMPARE(frmExportExcel::CallerGrid(QStringLiteral("frmMoreShift")), Find<CoolGrid>(&w, "CoolGrid"));
    // Needed before cmdExport, which opens the export window by its name.
    RegisterShellWindows();
    QVERIFY(w.RunCommand(QStringLiteral("cmdExport")));
    QVERIFY(!app.ui().modalNames.empty());
    QCOMPARE(app.ui().modalNames.back(), QStringLiteral("frmExportExcel"));
    // The editor's add-another opens the next editor through the list, with a fresh proposal.
    QString proposed;
    // The handlers are used up in order, one for each editor that opens. The first editor proposes
    // 13 and saves it with cmdAddGoOn, and the second is just read and then cancelled.
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        SetPeriod(d, 0, QStringLiteral("08:00"), QStringLiteral("12:00"));
        Press(d, "cmdAddGoOn");
        // Hands the editor's own result back to the list, which needs it to know that another
        // editor is wanted.
        return d->result();
    });
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        proposed = d->findChild<QComboBox *>(QStringLiteral("cmbId"))->currentText();
        return int(QDialog::Rejected);
    });
    QVERIFY(w.RunCommand(QStringLiteral("cmdNew")));
    // 12 was there from the start and the first editor stored 13, so the second proposes 14.
    QCOMPARE(proposed, QStringLiteral("14"));
    // Two header rows plus shifts 12 and 13; the cancelled editor stored nothing.
    QCOMPARE(Find<CoolGrid>(&w, "CoolGrid")->Rows(), 4);
}

QTEST_MAIN(TestRotatingShifts)
#include "tst_rotatingshifts.moc"
