// The fixed shift window: what it shows over an empty table and over a stored row, its checks with
// the focus on the failing box, and the row it stores, on both engines.
#include "ShiftFixture.h"

#include "attendance/frmWorkShift.h"
#include "core/SchemaUpgrade.h"
#include "shell/TimeTextBox.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>

// Qt Test runs a private slot as a test and repeats it for each row that the slot of the same name
// plus _data adds. Five tests get their rows from TestApp::AddEngineRows, minuteBoxes and refusals
// bring tables of their own, and failedSaveIsReported runs once without rows.
class TestWorkShift : public QObject {
    Q_OBJECT
private slots:
    void emptyTableSavesTwoSwipes_data() { TestApp::AddEngineRows(); }
    void emptyTableSavesTwoSwipes();
    void shippedShiftIsTheOneShown_data() { TestApp::AddEngineRows(); }
    void shippedShiftIsTheOneShown();
    void olderDatabaseGetsTheShippedShift_data() { TestApp::AddEngineRows(); }
    void olderDatabaseGetsTheShippedShift();
    void twoSwipesSwitchedToFour_data() { TestApp::AddEngineRows(); }
    void twoSwipesSwitchedToFour();
    void otherCardTypeOpensFourSwipes_data() { TestApp::AddEngineRows(); }
    void otherCardTypeOpensFourSwipes();
    void minuteBoxes_data();
    void minuteBoxes();
    void refusals_data();
    void refusals();
    void failedSaveIsReported();
};

namespace {
// QVERIFY returns from this helper alone: a missing box marks the test as failed, but the calling
// test goes on with its next line.
void Type(QWidget *w, const char *name, const QString &text)
{
    auto *box = Find<QLineEdit>(w, name);
    QVERIFY(box);
    box->setText(text);
}

// The values in the inserts below and the expected strings follow this order, field by field.
// Moving a column here means moving it in all of them.
const char *kColumns = "LateIgnore,LateCalHrs,cLateCalHrs,LeaveIgnore,LeaveCalHrs,cLeaveCalHrs,DeferMins,CardType,"
                       "ahead1,beginTime1,endTime1,delay1,ahead2,beginTime2,endTime2,delay2";
// A row comes back as one string with its fields joined by bars, and an empty time leaves nothing
// between two bars. Comparing with a one-element list therefore also proves that the table holds
// exactly one row.
QStringList Stored() { return Rows(QStringLiteral("select %1 from shifts").arg(QLatin1String(kColumns))); }
} // namespace

void TestWorkShift::emptyTableSavesTwoSwipes()
{
    TESTAPP_FOR_ENGINE(app);
    // A new database already holds a row, so it has to go before the window is built to reach the
    // empty-table case.
    Exec(QStringLiteral("delete from shifts"));
    frmWorkShift w;
    for (const char *name : {"txtLateIgnore", "txtLateCalHrs", "txtLeaveIgnore", "txtLeaveCalHrs", "txtDeferMins"})
        QCOMPARE(Find<QLineEdit>(&w, name)->text(), QStringLiteral("0"));
    QCOMPARE(Find<QComboBox>(&w, "cmbLateCalHrs")->currentText(), QStringLiteral("0"));
    QVERIFY(Find<QRadioButton>(&w, "chkT")->isChecked());
    // The window is never shown here, so isVisible() would be false for both frames. isHidden()
    // tells whether a frame itself was hidden.
    QVERIFY(!Find<QFrame>(&w, "FrameT")->isHidden());
    QVERIFY(Find<QFrame>(&w, "FrameF")->isHidden());
    QCOMPARE(Find<TimeTextBox>(&w, "beginTime_2")->Text(), QStringLiteral("08:00"));
    QCOMPARE(Find<TimeTextBox>(&w, "endTime_2")->Text(), QStringLiteral("18:00"));
    QCOMPARE(Find<QLineEdit>(&w, "txtAhead_2")->text(), QStringLiteral("30"));
    QCOMPARE(Find<QLineEdit>(&w, "txtDelay_2")->text(), QStringLiteral("60"));
    // Index 1 is the entry 0.5, which turns up below as the sixth field, cLeaveCalHrs.
    Find<QComboBox>(&w, "cmbLeaveCalHrs")->setCurrentIndex(1);
    QVERIFY(Press(&w, "cmdOK"));
    QCOMPARE(app.ui().lastText(), Lang("frmWorkShift", "SaveOk"));
    QCOMPARE(app.ui().shown.back().icon, Ui::Icon::Information);
    // The two-swipe boxes end in _2 but fill the period 1 columns: 30, 08:00, 18:00, 60 after card
    // type 2. Period 2 is stored as 0, two empty times and 0.
    QCOMPARE(Stored(), QStringList{"0|0|0|0|0|0.5|0|2|30|08:00|18:00|60|0|||0"});
    // A second save changes the one row.
    Type(&w, "txtDeferMins", QStringLiteral("15"));
    QVERIFY(Press(&w, "cmdOK"));
    QCOMPARE(Stored(), QStringList{"0|0|0|0|0|0.5|15|2|30|08:00|18:00|60|0|||0"});
}

// A new database holds the fixed shift the window shows, so the calculation has its times before
// anyone saved the window: saving it untouched changes nothing.
void TestWorkShift::shippedShiftIsTheOneShown()
{
    TESTAPP_FOR_ENGINE(app);
    const QStringList shipped = Stored();
    // The literal pins the shipped values themselves. The comparison after saving could only show
    // that they did not change.
    QCOMPARE(shipped, QStringList{"0|0|0|0|0|0|0|2|30|08:00|18:00|60|0|||0"});
    frmWorkShift w;
    QVERIFY(Press(&w, "cmdOK"));
    QCOMPARE(app.ui().lastText(), Lang("frmWorkShift", "SaveOk"));
    QCOMPARE(Stored(), shipped);
}

// A database made before the row was shipped gets it at start; a stored shift is left as it is.
void TestWorkShift::olderDatabaseGetsTheShippedShift()
{
    TESTAPP_FOR_ENGINE(app);
    const QStringList shipped = Stored();
    Exec(QStringLiteral("delete from shifts"));
    // Run on an empty table first and on a filled one below, because the step must add the row in
    // the one case and keep its hands off in the other.
    RunColumnMigrations();
    QCOMPARE(Stored(), shipped);
    // Both values differ from the shipped 08:00 and 0, so a migration that wrote the defaults
    // again would show up in the comparison.
    Exec(QStringLiteral("update shifts set beginTime1='09:00', DeferMins=5"));
    const QStringList stored = Stored();
    RunColumnMigrations();
    QCOMPARE(Stored(), stored);
    QVERIFY(app.ui().shown.empty());
}

void TestWorkShift::twoSwipesSwitchedToFour()
{
    TESTAPP_FOR_ENGINE(app);
    Exec(QStringLiteral("delete from shifts"));
    // All sixteen values differ from each other, so two columns swapped on reading or saving
    // cannot go unnoticed.
    Exec(QStringLiteral("insert into shifts(%1) values(5,30,0.5,3,60,1,90,2,20,'07:30','17:30',45,11,'13:00','19:00',22)")
             .arg(QLatin1String(kColumns)));
    frmWorkShift w;
    QVERIFY(Find<QRadioButton>(&w, "chkT")->isChecked());
    QCOMPARE(Find<QLineEdit>(&w, "txtLateIgnore")->text(), QStringLiteral("5"));
    QCOMPARE(Find<QComboBox>(&w, "cmbLateCalHrs")->currentText(), QStringLiteral("0.5"));
    QCOMPARE(Find<QComboBox>(&w, "cmbLeaveCalHrs")->currentText(), QStringLiteral("1"));
    QCOMPARE(Find<TimeTextBox>(&w, "beginTime_2")->Text(), QStringLiteral("07:30"));
    QCOMPARE(Find<QLineEdit>(&w, "txtAhead_2")->text(), QStringLiteral("20"));
    // Saving in two-swipe mode leaves period 2 as stored.
    QVERIFY(Press(&w, "cmdOK"));
    QCOMPARE(Stored(), QStringList{"5|30|0.5|3|60|1|90|2|20|07:30|17:30|45|11|13:00|19:00|22"});
    // Four swipes show the defaults, not the stored period 2, and store what they show.
    Find<QRadioButton>(&w, "chkF")->click();
    QVERIFY(Find<QFrame>(&w, "FrameT")->isHidden());
    // 14:00 is the default start of period 2; the stored one is 13:00.
    QCOMPARE(Find<TimeTextBox>(&w, "beginTime_1")->Text(), QStringLiteral("14:00"));
    QVERIFY(Press(&w, "cmdOK"));
    // Card type goes from 2 to 4 and the first seven fields stay. Period 1 loses its stored 20,
    // 07:30, 17:30, 45 to the four-swipe defaults 30, 08:00, 12:00, 60, and period 2 becomes 30,
    // 14:00, 18:00, 60.
    QCOMPARE(Stored(), QStringList{"5|30|0.5|3|60|1|90|4|30|08:00|12:00|60|30|14:00|18:00|60"});
}

void TestWorkShift::otherCardTypeOpensFourSwipes()
{
    TESTAPP_FOR_ENGINE(app);
    Exec(QStringLiteral("delete from shifts"));
    // Card type 3 is neither the 2 nor the 4 that the window saves, yet it has to open in one of
    // the two modes.
    Exec(QStringLiteral("insert into shifts(%1) values(0,0,0,0,0,0,0,3,10,'09:00','11:00',20,30,'12:00','16:00',40)")
             .arg(QLatin1String(kColumns)));
    frmWorkShift w;
    QVERIFY(Find<QRadioButton>(&w, "chkF")->isChecked());
    // In four-swipe mode the suffix _0 means period 1 and _1 means period 2, so these two boxes
    // show endTime2 and delay2.
    QCOMPARE(Find<TimeTextBox>(&w, "endTime_1")->Text(), QStringLiteral("16:00"));
    QCOMPARE(Find<QLineEdit>(&w, "txtDelay_1")->text(), QStringLiteral("40"));
    // Choosing two swipes and closing changes nothing.
    Find<QRadioButton>(&w, "chkT")->click();
    QVERIFY(Press(&w, "cmdCancel"));
    // Pressing OK in two-swipe mode would have stored 2 here.
    QCOMPARE(Rows(QStringLiteral("select CardType from shifts")), QStringList{"3"});
}

void TestWorkShift::minuteBoxes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::newRow("negative") << "-5" << "-5";
    // This row and the next belong together: rounding halves up would turn 2.5 into 3, and cutting
    // off the fraction would turn 1.5 into 1. Only rounding to the even neighbour gives 2 for
    // both.
    QTest::newRow("half rounds to even") << "2.5" << "2";
    QTest::newRow("one and a half") << "1.5" << "2";
    QTest::newRow("blanks around") << "  15 " << "15";
    QTest::newRow("16-bit top") << "32767" << "32767";
    // The accepted range is that of a signed 16-bit number, -32768 to 32767; this row and the next
    // lie one step outside it.
    QTest::newRow("beyond 16 bits") << "32768" << "";
    QTest::newRow("below 16 bits") << "-32769" << "";
    QTest::newRow("letters") << "1a" << "";
    QTest::newRow("empty") << "" << "";
}

void TestWorkShift::minuteBoxes()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QStringList before = Stored();
    frmWorkShift w;
    w.show();
    // Both boxes get the same text, one from the general part and one from the period part, so
    // that both are held to the same rules.
    Type(&w, "txtLeaveCalHrs", typed);
    Type(&w, "txtAhead_2", typed);
    QVERIFY(Press(&w, "cmdOK"));
    if (stored.isEmpty()) {
        QCOMPARE(app.ui().lastText(), Lang("frmWorkShift", "ValidInfoNeed"));
        // Both boxes are wrong at this point, and the focus has to land on the first of them, not
        // on txtAhead_2.
        QCOMPARE(w.focusWidget(), Find<QWidget>(&w, "txtLeaveCalHrs"));
        QCOMPARE(Stored(), before);
    } else {
        QCOMPARE(Rows(QStringLiteral("select LeaveCalHrs,ahead1 from shifts")), QStringList{stored + "|" + stored});
    }
}

void TestWorkShift::refusals_data()
{
    QTest::addColumn<bool>("fourSwipes");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("prompt left") << false << "beginTime_2" << "8_:00";
    QTest::newRow("untouched") << false << "endTime_2" << "";
    QTest::newRow("24:00") << false << "endTime_2" << "24:00";
    QTest::newRow("end before begin") << false << "endTime_2" << "07:00";
    // The end must be later than the begin, not just no earlier: 08:00 to 08:00 is refused.
    QTest::newRow("end equals begin") << false << "endTime_2" << "08:00";
    // Period 2 begins at 14:00 by default. 13:00 is later than the 08:00 of period 1, so the row
    // fails to be refused if the end is compared with the wrong begin.
    QTest::newRow("period 2 end before begin") << true << "endTime_1" << "13:00";
    QTest::newRow("ahead of period 2") << true << "txtAhead_1" << "x";
    QTest::newRow("delay of period 1") << true << "txtDelay_0" << "";
}

void TestWorkShift::refusals()
{
    QFETCH(bool, fourSwipes);
    QFETCH(QString, box);
    QFETCH(QString, text);
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QStringList before = Stored();
    frmWorkShift w;
    w.show();
    if (fourSwipes)
        Find<QRadioButton>(&w, "chkF")->click();
    auto *target = w.findChild<QLineEdit *>(box);
    QVERIFY(target);
    // A time box is a QLineEdit too, so the search above finds either kind, but its text is set
    // through its own SetText.
    if (auto *time = qobject_cast<TimeTextBox *>(target))
        time->SetText(text);
    else
        target->setText(text);
    QVERIFY(Press(&w, "cmdOK"));
    QCOMPARE(app.ui().lastText(), Lang("frmWorkShift", "ValidInfoNeed"));
    QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
    QCOMPARE(w.focusWidget(), target);
    QCOMPARE(Stored(), before);
}

void TestWorkShift::failedSaveIsReported()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    Exec(QStringLiteral("drop table shifts"));
    // With a single column left, the save cannot succeed, while the window must still open and
    // take input.
    Exec(QStringLiteral("create table shifts(LateIgnore integer)"));
    frmWorkShift w;
    Type(&w, "txtLateIgnore", QStringLiteral("7"));
    QVERIFY(Press(&w, "cmdOK"));
    // The wording of the failure is left open; it just must not be the success text, and the icon
    // must be the critical one.
    QVERIFY(app.ui().lastText() != Lang("frmWorkShift", "SaveOk"));
    QCOMPARE(app.ui().shown.back().icon, Ui::Icon::Critical);
    // The typed 7 stays in the box, so the user's input survives the failed save.
    QCOMPARE(Find<QLineEdit>(&w, "txtLateIgnore")->text(), QStringLiteral("7"));
}

// The class with Q_OBJECT sits in a .cpp file, so its moc output has to be included at the end
// here.
QTEST_MAIN(TestWorkShift)
#include "tst_workshift.moc"
