// The two meal reports by control name, on both engines: the detail list's window of dates and
// times (the end minute taken whole), people and reader choices, the reader ticks, the operator's
// departments and doors, print and export before and after a query, the meal calculation button;
// the totals' month key, both tabs, the tab-bound print and export, "Canteen(2)"; the templates.
#include "TestApp.h"

#include "Controls.h"
#include "SqlChecks.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "core/WorkstationClock.h"
#include "meals/MealsWindows.h"
#include "meals/frmMealReport.h"
#include "meals/frmMealTotal.h"
#include "reports/ACRptEngine.h"
#include "shell/ShellWindows.h"
#include "shell/StatusPanels.h"
#include "shell/TimeTextBox.h"
#include "shell/WindowRegistry.h"
#include "shell/frmExportExcel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <functional>

namespace {
// Adds a controller with a single door, whose id is the controller's with "-1" behind it, and the
// given reader numbers. This does not make them canteen readers; that takes a row in MealReader.
void AddDoor(const QString &mac, const QString &name, const QList<int> &readers)
{
    const QString door = mac + QStringLiteral("-1");
    Exec(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values(?,?,?)"), {mac, door, name});
    for (int r : readers)
        Exec(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values(?,?,?,'In')"), {mac, door, r});
}

// Writes a finished meal without running the calculation, so the kind need not agree with the
// clock: Fill() has a supper at 23:59:30.
void AddMeal(const QString &emp, const QString &at, int kind, const QString &mac, int reader)
{
    Exec(QStringLiteral("insert into MealDetail(vEmp_id,dMealTime,vMealName,vMealReader,vMacId) values(?,?,?,?,?)"),
         {emp, TextToDateTime(at), kind, reader, mac});
}

// Two canteen doors and a hall whose reader 2 shares its number with the canteen readers; three
// employees; breakfast, lunch and supper on, the night snack off; meals in March and April.
void Fill()
{
    AddDoor(QStringLiteral("M0001"), QStringLiteral("Canteen"), {1, 2});
    AddDoor(QStringLiteral("M0002"), QStringLiteral("Hall"), {1, 2});
    AddDoor(QStringLiteral("M0003"), QStringLiteral("Canteen B"), {2});
    // Two of the three readers numbered 2 are registered. The hall's is left out, which lets the
    // tests tell a match by number from a match by controller and number.
    Exec(QStringLiteral("insert into MealReader(cMacId,cReaderId) values('M0001',2)"));
    Exec(QStringLiteral("insert into MealReader(cMacId,cReaderId) values('M0003',2)"));
    for (const char *dept : {"D1", "D2"})
        Exec(QStringLiteral("insert into Depart(vDepart) values(?)"), {QLatin1String(dept)});
    // Employee and department, split at the bar below. D1 has two employees and D2 one, so a
    // department filter always leaves a different list.
    const QStringList employees{QStringLiteral("E1|D1"), QStringLiteral("E2|D2"), QStringLiteral("E3|D1")};
    for (const QString &e : employees)
        Exec(QStringLiteral("insert into Employee(vEmp_id,vEmp_name,vDepart) values(?,?,?)"),
             {e.section('|', 0, 0), QStringLiteral("Name ") + e.section('|', 0, 0), e.section('|', 1, 1)});
    struct Kind {
        int id, on;
        const char *begin, *end, *price, *name;
    };
    // The prices are texts turned into numbers on insert. The second number switches the kind on,
    // and the night snack's 0 keeps its meals out of the detail list.
    const Kind kinds[] = {{2, 1, "04:00", "11:59", "1.5", "Breakfast"},
                          {3, 1, "12:00", "15:59", "3", "Lunch"},
                          {4, 1, "16:00", "21:59", "2.25", "Supper"},
                          {5, 0, "22:00", "03:59", "4", "Night snack"}};
    for (const Kind &k : kinds)
        Exec(QStringLiteral("insert into MealSetting(cId,cValue,BeginTime,EndTime,cParameter,cUnit) values(?,?,?,?,?,?)"),
             {k.id, k.on, QLatin1String(k.begin), QLatin1String(k.end), QLatin1String(k.price).toDouble(), QLatin1String(k.name)});
    // Of these eight meals the detail list shows six for March: E3's night snack is of a kind
    // switched off, and the last one lies in April.
    AddMeal(QStringLiteral("E1"), QStringLiteral("2024-03-01 07:00:00"), 2, QStringLiteral("M0001"), 2);
    AddMeal(QStringLiteral("E1"), QStringLiteral("2024-03-05 12:00:00"), 3, QStringLiteral("M0001"), 2);
    // This meal and the next stand on either side of the end minute 23:59: the first belongs to it
    // by its seconds, the second is already the next day.
    AddMeal(QStringLiteral("E1"), QStringLiteral("2024-03-05 23:59:30"), 4, QStringLiteral("M0001"), 2);
    AddMeal(QStringLiteral("E1"), QStringLiteral("2024-03-06 00:00:00"), 4, QStringLiteral("M0003"), 2);
    // The one meal at the hall, whose reader is not registered but bears the number of those that
    // are.
    AddMeal(QStringLiteral("E2"), QStringLiteral("2024-03-02 12:10:00"), 3, QStringLiteral("M0002"), 2);
    AddMeal(QStringLiteral("E3"), QStringLiteral("2024-03-03 22:30:00"), 5, QStringLiteral("M0001"), 2); // kind off
    AddMeal(QStringLiteral("E3"), QStringLiteral("2024-03-04 07:30:00"), 2, QStringLiteral("M0003"), 2);
    AddMeal(QStringLiteral("E3"), QStringLiteral("2024-04-01 07:00:00"), 2, QStringLiteral("M0001"), 2);
}

// Fills the two totals tables directly, with rows of other months among them that the query for
// "2024-3" must pass over.
void FillTotals()
{
    // Employee, month, the four meal counts and the price. The "2024-03" row with its nines would
    // be easy to see if the month were looked up with a leading zero.
    const char *totals[] = {"E1|2024-3|1|2|1|0|8.75", "E2|2024-3|0|1|0|0|3", "E3|2024-3|1|0|0|0|1.5",
                            "E1|2024-03|9|9|9|9|99", "E3|2024-2|2|0|0|0|3"};
    for (const char *t : totals) {
        const QStringList v = QString::fromLatin1(t).split(QLatin1Char('|'));
        Exec(QStringLiteral("insert into MealTotal(vEmp_id,YM,iMonthDay,Breakfast,Lunch,Supper,NightSnack,TotalPrice)"
                            " values(?,?,31,?,?,?,?,?)"),
             {v[0], v[1], v[2].toInt(), v[3].toInt(), v[4].toInt(), v[5].toInt(), v[6].toDouble()});
    }
    // M0002's reader 2 and M0001's reader 1 are no canteen readers (any longer): never listed.
    const char *places[] = {"M0001|2|2024-3|1|2|0|0|7.5", "M0003|2|2024-3|1|0|1|0|3.75", "M0002|2|2024-3|0|1|0|0|3",
                            "M0001|1|2024-3|5|0|0|0|7.5", "M0001|2|2024-2|2|0|0|0|3"};
    // The parts are controller, reader, month, the four counts and the price.
    for (const char *t : places) {
        const QStringList v = QString::fromLatin1(t).split(QLatin1Char('|'));
        Exec(QStringLiteral("insert into MealPlaceTotal(cMacId,cReaderId,YM,iMonthDay,Breakfast,Lunch,Supper,NightSnack,TotalPrice)"
                            " values(?,?,?,31,?,?,?,?,?)"),
             {v[0], v[1].toInt(), v[2], v[3].toInt(), v[4].toInt(), v[5].toInt(), v[6].toInt(), v[7].toDouble()});
    }
}

// The texts of one column from top to bottom. Starting at FixedRows() leaves out the header, so an
// empty list gives an empty result.
QStringList Column(const CoolGrid *grid, int col)
{
    QStringList out;
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
        out << grid->TextMatrix(r, col);
    return out;
}

// Takes "yyyy-MM-dd HH:mm": the first ten characters are the date, those from position 11 on the
// time.
void SetWindow(frmMealReport &w, const QString &from, const QString &to)
{
    w.Frame1->txtBeginDate->setDate(QDate::fromString(from.left(10), Qt::ISODate));
    w.Frame1->beginTime->SetText(from.mid(11));
    w.Frame1->txtEndDate->setDate(QDate::fromString(to.left(10), Qt::ISODate));
    w.Frame1->endTime->SetText(to.mid(11));
}

// Renders the report and reads it back as plain text with the pdftotext program, which must be
// installed. "-" sends its output to the standard output, and simplified() turns line breaks and
// runs of blanks into single spaces, so that a phrase can be searched for whatever the layout. If
// rendering fails, the engine's error is returned instead and appears in the message of the failed
// check.
QString PdfText(ACRptEngine *engine, const QString &path)
{
    if (!engine->RenderToPdf(path))
        return engine->LastError();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// Function numbers with their right flags; 40 is the meal calculation, which the report windows
// open by a button.
const QString kAllRights = QStringLiteral("40=111111/41=111111/42=111111");
} // namespace

// Drives the two report windows as an operator would, through their controls and named commands,
// and reads the grids, the status panel, the messages and the dialogs opened. The tests log in and
// fill the tables before they build a window, because the reader and department lists are loaded
// with it. Times and defaults rest on a workstation clock fixed in init(). The window registry is
// shared by all tests, so one that changes it must put it back.
class TestMealReports : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests, as commands open their windows through the registry by name.
    void initTestCase()
    {
        RegisterShellWindows();
        RegisterMealsWindows();
    }
    // The default dates and the default month come from this clock: the detail report starts with
    // 1 to 20 March, the totals with "2024-3".
    void init() { SetWorkstationClock(QDateTime(QDate(2024, 3, 20), QTime(10, 0))); }
    // QtTest calls this after a failed check too, so neither the fixed clock nor the login reaches
    // the next row.
    void cleanup()
    {
        SetWorkstationClock(QDateTime());
        ClearLoginState();
    }
    void detailChoices_data();
    void detailChoices();
    void detailReaderTicks_data() { TestApp::AddEngineRows(); }
    void detailReaderTicks();
    void detailCommands_data() { TestApp::AddEngineRows(); }
    void detailCommands();
    void mealCalculationButton();
    void totals_data() { TestApp::AddEngineRows(); }
    void totals();
    void restrictedOperator_data() { TestApp::AddEngineRows(); }
    void restrictedOperator();
    void templatesRenderToPdf();
};

// The lists are ordered by employee and then by meal time, which is why E2's meal of 2 March
// follows E1's of 6 March.
void TestMealReports::detailChoices_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("depart");
    QTest::addColumn<QStringList>("rows"); // employee and meal time, in the list's order
    for (int e : {0, 1}) {
        const char *engine = e ? "postgres" : "sqlite";
        // Missing are E3's night snack, whose kind is off, and the meal of April. E2's meal at the
        // hall is listed: with no reader ticked, registration in MealReader by number is enough.
        QTest::addRow("March, enabled meals only, %s", engine)
            << e << "2024-03-01 00:00" << "2024-03-31 23:59" << "" << ""
            << QStringList{"E1 2024-03-01 07:00:00", "E1 2024-03-05 12:00:00", "E1 2024-03-05 23:59:30",
                           "E1 2024-03-06 00:00:00", "E2 2024-03-02 12:10:00", "E3 2024-03-04 07:30:00"};
        // 23:59:30 is in and 00:00:00 of the next day is out, so the window reaches up to, but not
        // including, the minute after the end.
        QTest::addRow("end 23:59 takes its whole minute, %s", engine)
            << e << "2024-03-05 12:00" << "2024-03-05 23:59" << "" << ""
            << QStringList{"E1 2024-03-05 12:00:00", "E1 2024-03-05 23:59:30"};
        // The times bound the two ends of one unbroken stretch and are not applied to each day:
        // 12:00 on the 5th is too early, while midnight on the 6th still falls in the end minute
        // 00:00.
        QTest::addRow("begin time on the first day, %s", engine)
            << e << "2024-03-05 12:01" << "2024-03-06 00:00" << "" << ""
            << QStringList{"E1 2024-03-05 23:59:30", "E1 2024-03-06 00:00:00"};
        QTest::addRow("start after end, %s", engine) << e << "2024-03-10 00:00" << "2024-03-01 23:59" << "" << "" << QStringList{};
        QTest::addRow("department, %s", engine)
            << e << "2024-03-01 00:00" << "2024-03-31 23:59" << "" << "D2" << QStringList{"E2 2024-03-02 12:10:00"};
        // E3 belongs to D1, yet is listed with D2 chosen: a typed employee number sets the
        // department choice aside.
        QTest::addRow("employee over department, %s", engine)
            << e << "2024-03-01 00:00" << "2024-03-31 23:59" << "E3" << "D2" << QStringList{"E3 2024-03-04 07:30:00"};
        // The leading blank is not trimmed, so it matches nobody.
        QTest::addRow("employee compared as typed, %s", engine)
            << e << "2024-03-01 00:00" << "2024-03-31 23:59" << " E3" << "" << QStringList{};
        QTest::addRow("a quote is a value, %s", engine)
            << e << "2024-03-01 00:00" << "2024-03-31 23:59" << "E3' or '1'='1" << "" << QStringList{};
    }
}

// Sets the choices, queries once and compares employee and meal time of the rows listed. An empty
// result must come without a message, also when the start lies after the end.
void TestMealReports::detailChoices()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, employee);
    QFETCH(QString, depart);
    QFETCH(QStringList, rows);
    app.loginAs(QStringLiteral("op"), kAllRights);
    Fill();
    frmMealReport w;
    SetWindow(w, from, to);
    w.Frame1->txtEmpId->setText(employee);
    // An empty department leaves the box at its first choice, which does not narrow the list.
    if (!depart.isEmpty())
        w.Frame1->cmbDepart->setCurrentText(depart);
    QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
    QVERIFY(app.ui().shown.empty()); // no error, whatever was typed
    QStringList listed;
    // Row 0 is the header; column 1 holds the employee number and column 4 the meal time.
    for (int r = 1; r < w.Grid()->Rows(); ++r)
        listed << w.Grid()->TextMatrix(r, 1) + QLatin1Char(' ') + w.Grid()->TextMatrix(r, 4);
    QCOMPARE(listed, rows);
    QCOMPARE(StatusPanelText(2), Lang("frmMealReport", "Tip1") + QStringLiteral("[%1]").arg(rows.size()));
    if (!rows.isEmpty()) {
        // Name, department, the meal's name and today's price, the door of the reader.
        const QStringList first = w.Grid()->RowTexts(1).mid(1);
        // The text of column 0 was dropped, so at(n) is column n + 1: at(4) is the meal's name in
        // column 5 and at(6) the door in column 7.
        QCOMPARE(first.size(), 7);
        QCOMPARE(first.at(1), QStringLiteral("Name ") + first.at(0));
        QVERIFY(!first.at(4).isEmpty());
        QVERIFY(!first.at(6).isEmpty());
    }
}

// Follows the reader list through a chain of ticks. Each step starts from the ticks left by the
// one before, so the order of the steps matters.
void TestMealReports::detailReaderTicks()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kAllRights);
    Fill();
    frmMealReport w;
    SetWindow(w, QStringLiteral("2024-03-01 00:00"), QStringLiteral("2024-03-31 23:59"));
    auto *readers = Control<QListWidget>(&w, "listAllReader");
    // Readers by a canteen reader's number: the hall's reader 2 is offered too, reader 1 nowhere.
    QStringList texts;
    for (int i = 0; i < readers->count(); ++i)
        texts << readers->item(i)->text();
    // Item 0 stands for all readers. The others show door id, door name, direction and reader
    // number, and their places in the list are the indexes used below.
    QCOMPARE(texts, (QStringList{"<All>", "M0001-1(Canteen)--In-2", "M0002-1(Hall)--In-2", "M0003-1(Canteen B)--In-2"}));
    // Building the list and setting the window run no query; it takes a tick or the find command.
    QVERIFY(!w.IsQueried);

    // Ticking a reader queries at once, with that controller and reader only.
    readers->item(1)->setCheckState(Qt::Checked);
    QVERIFY(w.IsQueried);
    // E3's meal at this same reader is missing because its kind is switched off.
    QCOMPARE(Column(w.Grid(), 4), (QStringList{"2024-03-01 07:00:00", "2024-03-05 12:00:00", "2024-03-05 23:59:30"}));
    QCOMPARE(Column(w.Grid(), 7), (QStringList{"Canteen", "Canteen", "Canteen"}));
    readers->item(2)->setCheckState(Qt::Checked);
    QCOMPARE(readers->item(0)->checkState(), Qt::Unchecked);
    // The ticks add up: three meals at the canteen and one at the hall, with the header 5 rows.
    QCOMPARE(w.Grid()->Rows(), 5);
    QCOMPARE(Column(w.Grid(), 7).last(), QStringLiteral("Hall"));
    // Unticking one queries again; ticking "All" clears the others and lists every reader.
    readers->item(1)->setCheckState(Qt::Unchecked);
    QCOMPARE(Column(w.Grid(), 1), QStringList{"E2"});
    readers->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(readers->item(2)->checkState(), Qt::Unchecked);
    // All six meals of March and the header.
    QCOMPARE(w.Grid()->Rows(), 7);
    // The hall's reader of the same number on another controller holds no canteen meal of M0001's.
    readers->item(3)->setCheckState(Qt::Checked);
    // Ticking a reader while "All" is ticked narrows the list again, here to the two meals of
    // M0003.
    QCOMPARE(Column(w.Grid(), 4), (QStringList{"2024-03-06 00:00:00", "2024-03-04 07:30:00"}));
}

// Takes one window through its states: before a query, with invalid times, with an empty result,
// with rows, and at last under an operator without the rights. The counts of messages and dialogs
// are running totals, so a step put in between changes the later numbers.
void TestMealReports::detailCommands()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kAllRights);
    Fill();
    frmMealReport w;
    QCOMPARE(w.Grid()->Rows(), 1);
    // Both sides drop the blank column 0: the grid its text, the language string the bar that it
    // starts with.
    QCOMPARE(w.Grid()->HeaderTexts().mid(1).join(QLatin1Char('|')), Lang("frmMealReport", "FormatString").mid(1));
    QCOMPARE(w.Frame1->txtBeginDate->date(), QDate(2024, 3, 1)); // the month so far, the whole days
    QCOMPARE(w.Frame1->txtEndDate->date(), QDate(2024, 3, 20));
    QCOMPARE(w.Frame1->beginTime->Text() + w.Frame1->endTime->Text(), QStringLiteral("00:0023:59"));

    // Before a query: print does nothing; export is offered, on the empty list.
    QVERIFY(w.RunCommand(QStringLiteral("cmdPrint")));
    QVERIFY(app.ui().modalNames.empty());
    CoolGrid *exported = nullptr;
    // The handler answers the export dialog in place of a user. It looks up the grid by the
    // caller's name, as the dialog does not carry the grid itself, and closes it as cancelled.
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        exported = frmExportExcel::CallerGrid(d->property("CallerName").toString());
        return int(QDialog::Rejected);
    });
    QVERIFY(w.RunCommand(QStringLiteral("cmdTO")));
    QCOMPARE(app.ui().modalNames, std::vector<QString>{QStringLiteral("frmExportExcel")});
    QCOMPARE(exported, w.Grid());

    // An invalid time: the message, and nothing else changes.
    const QString before = gListSql;
    w.Frame1->endTime->SetText(QStringLiteral("24:00"));
    QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
    QCOMPARE(app.ui().lastText(), Lang("frmMealReport", "ValidTimeNeed"));
    QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
    QVERIFY(!w.IsQueried);
    QCOMPARE(gListSql, before);
    // Now the begin time is half filled in and the end time valid again, so the refusal can come
    // from the begin time alone.
    w.Frame1->beginTime->SetText(QStringLiteral("0_:__"));
    w.Frame1->endTime->SetText(QStringLiteral("23:59"));
    QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
    // One message for each of the two attempts.
    QCOMPARE(app.ui().shown.size(), size_t(2));
    QVERIFY(!w.IsQueried);

    // A query with no rows: the header alone and the count 0.
    w.Frame1->beginTime->SetText(QStringLiteral("00:00"));
    w.Frame1->txtEmpId->setText(QStringLiteral("nobody"));
    QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
    // A query counts as made even when it finds nothing.
    QVERIFY(w.IsQueried);
    QCOMPARE(w.Grid()->Rows(), 1);
    QCOMPARE(StatusPanelText(2), Lang("frmMealReport", "Tip1") + QStringLiteral("[0]"));

    // Printing the last query: the template with its rows and the period in its header.
    w.Frame1->txtEmpId->clear();
    // Printing goes by the last query, so the rows must be fetched again after the empty one.
    QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
    QVERIFY(w.RunCommand(QStringLiteral("cmdPrint")));
    QCOMPARE(app.ui().modalNames.back(), QStringLiteral("ACRptPreview"));
    const QString text = PdfText(w.findChild<ACRptEngine *>(QStringLiteral("ACRptEngine1")), app.file(QStringLiteral("detail.pdf")));
    QVERIFY2(text.contains(QStringLiteral("2024-03-01 00:00 - 2024-03-20 23:59")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("2024-03-05 23:59:30")), qPrintable(text));
    // The night snack is left out in print as it is in the list.
    QVERIFY2(!text.contains(QStringLiteral("22:30:00")), qPrintable(text));

    // Without the print and export rights: the refusals, nothing opened.
    app.loginAs(QStringLiteral("viewer"), QStringLiteral("41=100000"));
    const size_t modals = app.ui().modalNames.size();
    // False means that the command itself was refused for lack of a right. An invalid time above
    // still gave true.
    QVERIFY(!w.RunCommand(QStringLiteral("cmdPrint")));
    QVERIFY(!w.RunCommand(QStringLiteral("cmdTO")));
    QCOMPARE(app.ui().modalNames.size(), modals);
}

// Both windows have the same button, which opens the calculation by its registered name. It
// depends on the right of the calculation and not on that of the report.
void TestMealReports::mealCalculationButton()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("op"), QStringLiteral("41=111111/42=111111"));
    frmMealReport report;
    frmMealTotal totals;
    // Without the calculation's right: its refusal names function 40.
    for (MealReportWindow *w : {static_cast<MealReportWindow *>(&report), static_cast<MealReportWindow *>(&totals)}) {
        const size_t shown = app.ui().shown.size();
        // True, since the report's own command is allowed; the refusal comes from opening the
        // other window and shows as one message.
        QVERIFY(w->RunCommand(QStringLiteral("cmdMealData")));
        QCOMPARE(app.ui().shown.size(), shown + 1);
        QVERIFY(app.ui().modalNames.empty());
    }
    QVERIFY(app.ui().lastText().contains(Lang("mdlWindow", "Tip1")));
    // With it: the registered calculation window, modally; nothing while none is registered.
    app.loginAs(QStringLiteral("op2"), kAllRights);
    // Takes away the window registered in initTestCase(), so that pressing the button finds no
    // entry and opens nothing.
    UnregisterWindow(QStringLiteral("frmMealData"));
    QVERIFY(report.RunCommand(QStringLiteral("cmdMealData")));
    QVERIFY(app.ui().modalNames.empty());
    // A plain dialog under the same name is enough, as the check is on the name of what opens.
    RegisterWindow(QStringLiteral("frmMealData"), [] {
        auto *d = new QDialog;
        d->setObjectName(QStringLiteral("frmMealData"));
        return static_cast<QWidget *>(d);
    });
    QVERIFY(report.RunCommand(QStringLiteral("cmdMealData")));
    QVERIFY(totals.RunCommand(QStringLiteral("cmdMealData")));
    QCOMPARE(app.ui().modalNames, (std::vector<QString>{QStringLiteral("frmMealData"), QStringLiteral("frmMealData")}));
    // The registry outlives this test, so the real window is registered again for those that
    // follow.
    UnregisterWindow(QStringLiteral("frmMealData"));
    RegisterMealsWindows();
}

// Grid() and its tab 0 hold the places, CoolGrid1 and tab 1 the employees. One query fills both
// lists, while print, export and the reader ticks concern one of them.
void TestMealReports::totals()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kAllRights);
    Fill();
    FillTotals();
    frmMealTotal w;
    QCOMPARE(w.MonthKey(), QStringLiteral("2024-3")); // never "2024-03"
    QCOMPARE(w.Grid()->objectName(), QStringLiteral("CoolGrid"));
    QCOMPARE(w.tb->count(), 2);

    // Before a query neither print nor export does anything.
    QVERIFY(w.RunCommand(QStringLiteral("cmdPrint")));
    QVERIFY(w.RunCommand(QStringLiteral("cmdTO")));
    QVERIFY(app.ui().modalNames.empty());
    QVERIFY(app.ui().shown.empty());

    QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
    QVERIFY(w.IsQueried);
    QCOMPARE(Column(w.CoolGrid1, 1), (QStringList{"E1", "E2", "E3"}));
    // The rows stored under "2024-03" and "2024-2" are left out, as the month is compared as text.
    QCOMPARE(Column(w.CoolGrid1, 4), (QStringList{"2024-3", "2024-3", "2024-3"}));
    // Column 10 is the sum of the four kinds: for E1 1 + 2 + 1 + 0 = 4.
    QCOMPARE(Column(w.CoolGrid1, 10), (QStringList{"4", "1", "1"}));
    // Places: canteen readers only, the door name with the reader number; the count is theirs.
    QCOMPARE(Column(w.Grid(), 1), (QStringList{"Canteen(2)", "Canteen B(2)"}));
    // The meals at the place: 1 + 2 for M0001 and 1 + 1 for M0003.
    QCOMPARE(Column(w.Grid(), 8), (QStringList{"3", "2"}));
    // The number in the panel is that of the places, 2, and not of the three employees.
    QCOMPARE(StatusPanelText(2), Lang("frmMealTotal", "Tip1") + QStringLiteral("[2]"));

    // The department narrows the employees only; a reader tick the places only, showing them.
    w.Frame1->cmbDepart->setCurrentText(QStringLiteral("D1"));
    // The employee tab is brought to the front first, so that the check below can see the tick
    // switch back to the places.
    w.tb->setCurrentIndex(1);
    auto *readers = Control<QListWidget>(&w, "listAllReader");
    readers->item(1)->setCheckState(Qt::Checked);
    QCOMPARE(w.tb->currentIndex(), 0);
    // The tick has run the whole query again, so the department chosen just before takes effect
    // here without the find command.
    QCOMPARE(Column(w.CoolGrid1, 1), (QStringList{"E1", "E3"}));
    QCOMPARE(Column(w.Grid(), 1), QStringList{"Canteen(2)"});
    QCOMPARE(StatusPanelText(2), Lang("frmMealTotal", "Tip1") + QStringLiteral("[1]"));

    // Print and export follow the tab shown.
    QString caller;
    CoolGrid *exported = nullptr;
    auto exportHandler = [&](QDialog *d) {
        caller = d->property("CallerName").toString();
        exported = frmExportExcel::CallerGrid(caller);
        return int(QDialog::Rejected);
    };
    app.ui().modalHandlers.push_back(exportHandler);
    QVERIFY(w.RunCommand(QStringLiteral("cmdTO")));
    // The caller's name is the window's name with the grid's object name behind it, which is how
    // the export tells the two lists of one window apart.
    QCOMPARE(caller, QStringLiteral("frmMealTotalCoolGrid"));
    QCOMPARE(exported, w.Grid());
    QVERIFY(w.RunCommand(QStringLiteral("cmdPrint")));
    // The same engine serves both tabs, so the print of the employees must replace the data of the
    // places.
    auto *engine = w.findChild<ACRptEngine *>(QStringLiteral("ACRptEngine1"));
    QString text = PdfText(engine, app.file(QStringLiteral("places.pdf")));
    QVERIFY2(text.contains(QStringLiteral("Canteen(2)")) && text.contains(QStringLiteral("2024-3")), qPrintable(text));
    w.tb->setCurrentIndex(1);
    app.ui().modalHandlers.push_back(exportHandler);
    QVERIFY(w.RunCommand(QStringLiteral("cmdTO")));
    QCOMPARE(caller, QStringLiteral("frmMealTotalCoolGrid1"));
    QCOMPARE(exported, w.CoolGrid1);
    QVERIFY(w.RunCommand(QStringLiteral("cmdPrint")));
    text = PdfText(engine, app.file(QStringLiteral("employees.pdf")));
    // The missing "Canteen(2)" shows that nothing of the first print is left.
    QVERIFY2(text.contains(QStringLiteral("Name E3")) && !text.contains(QStringLiteral("Canteen(2)")), qPrintable(text));
    QCOMPARE(app.ui().modalNames, (std::vector<QString>{QStringLiteral("frmExportExcel"), QStringLiteral("ACRptPreview"),
                                                        QStringLiteral("frmExportExcel"), QStringLiteral("ACRptPreview")}));

    // A month without totals: both lists empty, the place count 0.
    w.dtpYearMonth->setDate(QDate(2024, 1, 1));
    QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
    // Each list has its header row alone, which makes 2 in all.
    QCOMPARE(w.Grid()->Rows() + w.CoolGrid1->Rows(), 2);
    QCOMPARE(StatusPanelText(2), Lang("frmMealTotal", "Tip1") + QStringLiteral("[0]"));
}

// Narrows the operator to one department and one door and checks that both windows keep to them,
// in the choices they offer as well as in the rows they find.
void TestMealReports::restrictedOperator()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), kAllRights);
    Fill();
    FillTotals();
    // The operator sees department D1 and the door of M0003 only.
    gUserDeparts = QStringLiteral("D1");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    gUserDoors = QStringLiteral("M0003-1");
    gDoorFilter = BuildDoorFilter(gUserDoors);

    frmMealReport report;
    auto *readers = Control<QListWidget>(&report, "listAllReader");
    // The entry for all readers and the one reader of M0003's door.
    QCOMPARE(readers->count(), 2);
    QCOMPARE(readers->item(1)->text(), QStringLiteral("M0003-1(Canteen B)--In-2"));
    QCOMPARE(Control<QComboBox>(&report, "cmbDepart")->count(), 2);
    SetWindow(report, QStringLiteral("2024-03-01 00:00"), QStringLiteral("2024-03-31 23:59"));
    QVERIFY(report.RunCommand(QStringLiteral("cmdFind")));
    // No reader is ticked, yet E1's and E3's meals at M0001 are missing: "all" means all doors of
    // the operator.
    QCOMPARE(Column(report.Grid(), 4), (QStringList{"2024-03-06 00:00:00", "2024-03-04 07:30:00"}));
    // An employee of another department stays unseen when typed in.
    report.Frame1->txtEmpId->setText(QStringLiteral("E2"));
    QVERIFY(report.RunCommand(QStringLiteral("cmdFind")));
    QCOMPARE(report.Grid()->Rows(), 1);

    // The place totals keep to the operator's doors; the employee totals to his departments.
    frmMealTotal totals;
    QVERIFY(totals.RunCommand(QStringLiteral("cmdFind")));
    QCOMPARE(Column(totals.Grid(), 1), QStringList{"Canteen B(2)"});
    QCOMPARE(Column(totals.CoolGrid1, 1), (QStringList{"E1", "E3"}));
}

// Renders the three report templates in the three languages without a window, to show that each
// loads and prints with the columns given here. What is printed is not compared; that is done in
// the tests of the windows.
void TestMealReports::templatesRenderToPdf()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    Fill();
    FillTotals();
    // The column names are those handed to the template, hence the alias for the meal time. The
    // reader is joined by controller and number, since number 2 exists on three controllers and
    // would otherwise give a meal several rows.
    const QString detail = QStringLiteral(
        "select M.vEmp_id,E.vEmp_name,E.vDepart,M.dMealTime as dMealTime1,MS.cUnit,MS.cParameter,D.vDoorName"
        " from MealDetail M join Employee E on E.vEmp_id=M.vEmp_id join MealSetting MS on MS.cId=M.vMealName"
        " join MJ_ReadInfo R on R.cMacId=M.vMacId and R.cReadId=M.vMealReader join MJ_DoorInfo D on D.cDoorId=R.cDoorId");
    for (const QString &language : {QStringLiteral("English"), QStringLiteral("ChineseSimple"), QStringLiteral("ChineseTraditional")}) {
        struct Case {
            QString name, sql;
        };
        // The name serves as data set, template file and start of the PDF's name. The constant 1
        // supplies a meal count, which the totals tables do not have as a column.
        const Case cases[] = {{QStringLiteral("MealDetail"), detail},
                              {QStringLiteral("MealTotalByEmp"), QStringLiteral("select M.*,E.vEmp_name,E.vDepart,1 as TotalMealCount"
                                                                                " from MealTotal M join Employee E on E.vEmp_id=M.vEmp_id")},
                              {QStringLiteral("MealTotalByPlace"), QStringLiteral("select 'Canteen(2)' as vDoorName,M.*,1 as TotalMealCount"
                                                                                  " from MealPlaceTotal M")}};
        for (const Case &c : cases) {
            // A new engine for each template, so no data set or variable is carried over from the
            // one before.
            ACRptEngine engine;
            engine.Init();
            engine.AddSysVariable(QStringLiteral("Period"), QStringLiteral("2024-03"));
            engine.AddSysVariable(QStringLiteral("YM"), QStringLiteral("2024-3"));
            engine.AddDataSet(c.name, ExecuteSql(c.sql));
            QVERIFY2(engine.SetReportFile(app.file(QStringLiteral("Reports/") + language + "/" + c.name + ".apt")),
                     qPrintable(engine.LastError()));
            // The language in the name gives each of the nine PDFs its own file, so the size check
            // cannot pass on an earlier one.
            const QString pdf = app.file(c.name + language + ".pdf");
            QVERIFY2(engine.RenderToPdf(pdf), qPrintable(engine.LastError()));
            QVERIFY(QFileInfo(pdf).size() > 0);
        }
    }
}

// QTEST_MAIN also creates the application object, which must exist before a test builds a window.
QTEST_MAIN(TestMealReports)
#include "tst_mealreports.moc"
