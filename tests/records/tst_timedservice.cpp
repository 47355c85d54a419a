// The timed service and its task editor, driven by control name: tasks once a day at their
// minute, two tasks in one minute, an unknown type, the backup lines, the collection of the
// ticked controllers against the simulator (never deleting), the upload of every right, and the
// editor's checks.
#include "RecordsFixture.h"

#include "core/WorkstationClock.h"
#include "records/frmInstantAutomatismServe.h"
#include "records/frmInstantAutomatismServeEdit.h"
#include "tools/ctlsim/Simulator.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {
// Program number handed to RecTestPort. The second argument separates the tests: 0 and 2 for the
// two engine rows of the collection, 1 for the upload, so none of them meets late answers on
// another's port.
constexpr int kServiceProgram = 2;

// Takes only column 2, the message text, from every row of the result list in display order.
// Columns 0 and 1 are left out, so exact comparisons do not depend on when a line was written.
QStringList Lines(const frmInstantAutomatismServe &w)
{
    QStringList out;
    auto *list = w.findChild<QTreeWidget *>(QStringLiteral("txtMessage"));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(2);
    return out;
}

QString T(const char *key) { return Lang("frmInstantAutomatismServe", key); }

// Stores a task as a full date and time, though the service matches it by time of day. The day
// defaults to the system date, not the workstation clock, so a task stored today still falls due
// when a test sets the clock to 2026-05-04.
void AddTask(const QString &time, const QString &type, const QDate &day = QDate::currentDate())
{
    ExecuteSql(QStringLiteral("insert into AutomatismServe values(?,?)"),
               {QDateTime(day, QTime::fromString(time, QStringLiteral("HH:mm"))), type});
    QVERIFY(gLastSqlOk);
}

// Ticks every row from 1 on; row 0 is left alone. The rows must exist already, which is why the
// tests add their controllers before they build the window.
void Tick(frmInstantAutomatismServe &w)
{
    auto *grid = w.findChild<CoolGrid *>(QStringLiteral("CoolGrid"));
    for (int r = 1; r < grid->Rows(); ++r)
        grid->SetTicked(r, true);
}
} // namespace

// Each test builds its own TestApp and window, then plays the user and the timer by hand: it sets
// the workstation clock, ticks controllers, calls cmdStart_Click and then Timer2_Timer, and reads
// the result list. No test waits for a real minute. The functions with a _data partner run once
// per engine row.
class TestTimedService : public QObject {
    Q_OBJECT
private slots:
    // The workstation clock a test set goes back to the system clock.
    void cleanup() { SetWorkstationClock(QDateTime()); }
    // Runs before every test and every data row, so a test that changes either global cannot
    // affect the next one.
    void init() { gCardProtocol = QStringLiteral("0"); gShowAlarm = true; }
    void tasksRunOnceADayAtTheirMinute();
    void startNeedsATickAndCloseNeedsStop();
    void collectsWithoutDeleting_data() { TestApp::AddEngineRows(); }
    void collectsWithoutDeleting();
    void backupWritesItsLinesInOrder();
    void resultListShowsTimeAndNewest();
    void uploadsEveryRight();
    void editorChecksTheTime_data() { TestApp::AddEngineRows(); }
    void editorChecksTheTime();
    void deleteRemovesEveryTaskOfThatTimeAndType_data() { TestApp::AddEngineRows(); }
    void deleteRemovesEveryTaskOfThatTimeAndType();
};

void TestTimedService::tasksRunOnceADayAtTheirMinute()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"));
    // Two tasks share 08:00 to show that both run in one tick, in the order they were stored. The
    // 09:00 task must stay silent throughout.
    AddTask(QStringLiteral("08:00"), QStringLiteral("3 - backup"));
    AddTask(QStringLiteral("08:00"), QStringLiteral("4 - x"));
    AddTask(QStringLiteral("09:00"), QStringLiteral("3 - later"));
    frmInstantAutomatismServe w;
    QDateTime now(QDate(2026, 5, 4), QTime(8, 0, 5));
    SetWorkstationClock(now);
    Tick(w);
    w.cmdStart_Click();
    QVERIFY(w.IsStarted());
    // Starting only writes its own line. Tasks run in Timer2_Timer, even when their minute has
    // already begun.
    QCOMPARE(Lines(w), QStringList{T("ErrTip2")});
    w.Timer2_Timer();
    // Seven lines. The backup has no folder set, so it logs an error yet still closes with its two
    // finish lines and does not hold up the next task. The unknown type 4 gets a start and a
    // finish with nothing between.
    const QStringList once{T("ErrTip2"),
                           T("StartWork") + "[3 - backup]", T("BakErr") + ": " + T("NoBakFolder"), T("BakFinish"), T("Finish1"),
                           T("StartWork") + "[4 - x]", T("Finish1")};
    QCOMPARE(Lines(w), once);
    // One "HH:mm " entry is added per task run, not per minute, hence 08:00 twice.
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("lblOverTime"))->text(), QStringLiteral("08:00 08:00 "));
    // Later ticks of the same minute run nothing again.
    now = now.addSecs(40);
    // The clock now reads 08:00:45, still inside the minute that has been served.
    SetWorkstationClock(now);
    w.Timer2_Timer();
    QCOMPARE(Lines(w), once);
    // The next day at that minute the tasks run again.
    now = QDateTime(QDate(2026, 5, 5), QTime(8, 0, 1));
    SetWorkstationClock(now);
    w.Timer2_Timer();
    // 7 + 6 = 13: the two tasks repeat their six lines, while the opening line belongs to the
    // start and is not written again.
    QCOMPARE(Lines(w).size(), once.size() + 6);
    w.cmdStop_Click();
}

void TestTimedService::startNeedsATickAndCloseNeedsStop()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    {
        // With no controllers the grid has nothing to tick, and the start is refused with the same
        // message as for unticked rows. The inner scope ends this window before the controller is
        // added.
        frmInstantAutomatismServe empty;
        empty.cmdStart_Click();
        QCOMPARE(app.ui().lastText(), T("ErrTip1"));
        QVERIFY(!empty.IsStarted());
    }
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"));
    frmInstantAutomatismServe w;
    w.show();
    w.cmdStart_Click();
    QCOMPARE(app.ui().lastText(), T("ErrTip1"));
    QVERIFY(!w.IsStarted());
    Tick(w);
    w.cmdStart_Click();
    QVERIFY(w.IsStarted());
    QVERIFY(!w.findChild<QPushButton *>(QStringLiteral("cmdExit"))->isEnabled());
    // close() returns false when the window refuses the close event, so this covers the title
    // bar's close as well as the disabled exit button.
    QVERIFY(!w.close());
    QCOMPARE(app.ui().lastText(), T("StopFirst"));
    w.cmdStop_Click();
    QVERIFY(w.close());
}

void TestTimedService::collectsWithoutDeleting()
{
    TESTAPP_FOR_ENGINE(app);
    Simulator sim;
    // The library sets a late answer against the unanswered sends of its port for a while: the
    // other engine's row, whose batch 1 went unanswered, must not take this row's first answers.
    const quint16 port = RecTestPort(kServiceProgram, app.engine() == TestApp::Engine::PostgreSQL ? 2 : 0);
    // Type 4 and number 12 make the serial 0400012 that the expected lines name. Both controllers
    // use one port and differ only by loopback address.
    SimController *c = sim.addUdpController(4, 12, QHostAddress(QStringLiteral("127.0.0.2")), port);
    QVERIFY(c);
    AddMac(QStringLiteral("M0001"), c->serial(), QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.2"), QString::number(port));
    SimController *d = sim.addUdpController(4, 13, QHostAddress(QStringLiteral("127.0.0.3")), port);
    QVERIFY(d);
    AddMac(QStringLiteral("M0002"), d->serial(), QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.3"), QString::number(port));
    AddDoors(QStringLiteral("M0001"), 4);
    AddDoors(QStringLiteral("M0002"), 4);
    // A port that is no number: that controller's line names it in full, as the others are named.
    AddMac(QStringLiteral("M0007"), QStringLiteral("0200999"), QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.4"), QStringLiteral("6x"));
    for (int i = 0; i < 60; ++i) {
        // Sixty records a minute apart, 08:00 to 08:59. The card ranges of the two controllers do
        // not overlap, so no row of one can pass for a row of the other.
        c->records.append({quint32(0x0A0000 + i), 0x81, QDateTime(QDate(2026, 3, 1), QTime(8, 0)).addSecs(60 * i)});
        d->records.append({quint32(0x0B0000 + i), 0x82, QDateTime(QDate(2026, 3, 1), QTime(8, 0)).addSecs(60 * i)});
    }
    // The second controller never answers batch 1: four attempts, then it is given up.
    SimFault f;
    // skip = 1 lets the first 2F request through, so batch 0 is answered. count = 12 then swallows
    // the next twelve sends: four attempts of three sends each, just enough to exhaust the
    // retries.
    f.kind = SimFault::NoReply;
    f.code = 0x2F;
    f.count = 12;
    f.skip = 1;
    d->faults.append(f);
    AddTask(QStringLiteral("09:00"), QStringLiteral("1 - collect"));
    frmInstantAutomatismServe w;
    // Must come before Timer2_Timer, which carries out the task itself.
    w.Tasks().SetPauses(10, 10);
    SetWorkstationClock(QDateTime(QDate(2026, 5, 4), QTime(9, 0, 2)));
    Tick(w);
    w.cmdStart_Click();
    w.Timer2_Timer();
    w.cmdStop_Click();
    QStringList lines = Lines(w);
    QCOMPARE(lines.size(), 8);
    // Index 6 follows two opening lines and two lines for each working controller. It is taken out
    // so that the other seven can be compared exactly.
    const QString badPort = lines.takeAt(6);
    // "[M0007 - 0200999]" is 17 characters long, so a longer line proves that some reason follows
    // the name without fixing its wording.
    QVERIFY2(badPort.startsWith("[M0007 - 0200999]") && badPort.size() > 17, qPrintable(badPort));
    QCOMPARE(lines, (QStringList{T("ErrTip2"), T("StartWork") + "[1 - collect]",
                                 "[M0001 - 0400012]" + T("Tip2") + ":60", "[M0001 - 0400012]" + T("GetDataFinish") + ":60",
                                 "[M0002 - 0400013]" + T("Tip2") + ":60", "[M0002 - 0400013]" + T("GetDataErr1"),
                                 T("Finish1")}));
    // All 60 records of the first controller, and 51 of the second from the one batch it answered.
    // What arrived before the failure is kept; the other 9 are missing.
    QCOMPARE(RecordRows(), 60 + 51);
    // The collected records are still on the controller.
    QCOMPARE(c->records.size(), 60);
    // Searches the whole log, so the rule holds for the controller that failed as well as for the
    // one that finished.
    for (const FrameLogEntry &e : sim.log())
        QVERIFY(e.baseCode != QLatin1String("21"));
    int batch1 = 0;
    for (const FrameLogEntry &e : sim.log())
        batch1 += e.controller == d->serial() && e.baseCode == QLatin1String("2F") && e.dataHex.startsWith(QLatin1String("0001"));
    QCOMPARE(batch1, 12);  // four attempts of three sends each
}

void TestTimedService::backupWritesItsLinesInOrder()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"));
    const QString folder = app.file(QStringLiteral("AutoBak"));
    QVERIFY(QDir().mkpath(folder));
    // Deleting first makes the insert work whether or not row 38 is already there.
    ExecuteSql(QStringLiteral("delete from SysInfo where Id=38"));
    ExecuteSql(QStringLiteral("insert into SysInfo(Id,vValue,vMemo) values(38,?,'AutoBakUpPath/Path')"), {folder});
    AddTask(QStringLiteral("07:30"), QStringLiteral("3 - backup"));
    frmInstantAutomatismServe w;
    SetWorkstationClock(QDateTime(QDate(2026, 5, 4), QTime(7, 30)));
    Tick(w);
    w.cmdStart_Click();
    w.Timer2_Timer();
    w.cmdStop_Click();
    // The file name carries the system date, not the workstation clock's 2026-05-04.
    const QString file = QDir(folder).filePath(QStringLiteral("DBBak(") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + ").db");
    QCOMPARE(Lines(w), (QStringList{T("ErrTip2"), T("StartWork") + "[3 - backup]", T("StartBak") + ":" + file,
                                    T("BakSuccess"), T("BakFinish"), T("Finish1")}));
    QVERIFY(QFile::exists(file));
    // A folder that is gone is named in the line.
    QVERIFY(QDir(folder).removeRecursively());
    // Moved to the next day, since the task has already run on the 4th.
    SetWorkstationClock(QDateTime(QDate(2026, 5, 5), QTime(7, 30)));
    w.cmdStart_Click();
    w.Timer2_Timer();
    w.cmdStop_Click();
    // The list opens with the start line again and holds nothing of the first run: a new start
    // empties it.
    QCOMPARE(Lines(w), (QStringList{T("ErrTip2"), T("StartWork") + "[3 - backup]", T("BakErr") + ": " + T("BakFolderMissing").arg(QDir::toNativeSeparators(folder)),
                                           T("BakFinish"), T("Finish1")}));
}

// The result list shows each line's time whole and keeps the newest line in view.
void TestTimedService::resultListShowsTimeAndNewest()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"));
    AddTask(QStringLiteral("08:00"), QStringLiteral("4 - x"));
    frmInstantAutomatismServe w;
    // Small enough that the lines written below cannot all fit, which forces the list to scroll.
    w.resize(600, 400);
    w.show();
    Tick(w);
    w.cmdStart_Click();
    for (int day = 1; day <= 20; ++day) {
        // A new date each time, because a task runs once a day. Each run of the unknown type adds
        // two lines: 1 + 20 * 2 = 41, just over the 40 checked below.
        SetWorkstationClock(QDateTime(QDate(2026, 5, day), QTime(8, 0, 1)));
        w.Timer2_Timer();
    }
    w.cmdStop_Click();
    auto *list = w.findChild<QTreeWidget *>(QStringLiteral("txtMessage"));
    QTreeWidgetItem *last = list->topLevelItem(list->topLevelItemCount() - 1);
    QVERIFY(list->topLevelItemCount() > 40);
    QVERIFY(list->columnWidth(1) >= list->fontMetrics().horizontalAdvance(last->text(1)));
    QVERIFY(list->columnWidth(0) >= list->fontMetrics().horizontalAdvance(last->text(0)));
    QVERIFY(list->viewport()->rect().contains(list->visualItemRect(last)));
    // The first line must be out of view; otherwise a list tall enough for everything would pass
    // the check above without scrolling.
    QVERIFY(!list->viewport()->rect().intersects(list->visualItemRect(list->topLevelItem(0))));
}

void TestTimedService::uploadsEveryRight()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    Simulator sim;
    const quint16 port = RecTestPort(kServiceProgram, 1);
    SimController *c = sim.addUdpController(4, 12, QHostAddress(QStringLiteral("127.0.0.2")), port);
    QVERIFY(c);
    AddMac(QStringLiteral("M0001"), c->serial(), QStringLiteral("TCP/IP"), QStringLiteral("127.0.0.2"), QString::number(port));
    AddMac(QStringLiteral("M0002"), QStringLiteral("0400013"));  // no doors
    AddDoors(QStringLiteral("M0001"), 2);
    // The last two arguments are one card number in decimal and hex: 655361 is 0x000A0001. The
    // rights below use the hex form.
    AddEmployee(QStringLiteral("E1"), QStringLiteral("01000001"), QStringLiteral("0000655361"), QStringLiteral("000A0001"));
    AddEmployee(QStringLiteral("E2"), QStringLiteral("01000002"), QStringLiteral("0000655362"), QStringLiteral("000A0002"));
    ExecuteSql(QStringLiteral("update Employee set dBeginDate='2026-01-01',dEndDate='2026-12-31'"));
    // Has to follow the update of all employees, which would otherwise fill the date in again.
    ExecuteSql(QStringLiteral("update Employee set dBeginDate=null where vEmp_id='E2'"));  // cannot be formed
    // Three cards on two doors give six rights: two for E1 are uploaded, two for E2 each log an
    // error, and the two of the ownerless card leave neither a right nor a line.
    for (const char *door : {"M0001-1", "M0001-2"})
        for (const char *card : {"000A0001", "000A0002", "00FFFFFF"})  // the last belongs to nobody
            ExecuteSql(QStringLiteral("insert into MJ_MacPower values(?,?,1)"), {QString::fromLatin1(card), QString::fromLatin1(door)});
    AddTask(QStringLiteral("06:00"), QStringLiteral("2 - rights"));
    frmInstantAutomatismServe w;
    w.Tasks().SetPauses(10, 10);
    SetWorkstationClock(QDateTime(QDate(2026, 5, 4), QTime(6, 0)));
    Tick(w);
    w.cmdStart_Click();
    w.Timer2_Timer();
    w.cmdStop_Click();
    QCOMPARE(c->rights.size(), 2);
    // A right that cannot be formed does not stop the controller's upload, and a controller
    // without doors still gets its start and finish lines.
    QCOMPARE(Lines(w), (QStringList{T("ErrTip2"), T("StartWork") + "[2 - rights]",
                                    "[M0001 - 0400012]" + T("StartUploadPower"),
                                    "[M0001 - 0400012][000A0002:M0001-1]" + T("UpLoadErr"),
                                    "[M0001 - 0400012][000A0002:M0001-2]" + T("UpLoadErr"),
                                    "[M0001 - 0400012]" + T("UploadFinish"),
                                    "[M0002 - 0400013]" + T("StartUploadPower"),
                                    "[M0002 - 0400013]" + T("UploadFinish"), T("Finish1")}));
}

void TestTimedService::editorChecksTheTime()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), QStringLiteral("61=111111"));
    AddMac(QStringLiteral("M0001"), QStringLiteral("0400012"));
    frmInstantAutomatismServe w;
    // Builds a handler that fills the editor, presses the named button and returns the dialog's
    // result. The type is a zero-based index, so 1 selects the entry stored as "2 - ...".
    const auto fill = [](const QString &time, int type, const char *button) {
        return [time, type, button](QDialog *d) {
            auto *box = d->findChild<QLineEdit *>(QStringLiteral("dTime"));
            box->clear();
            box->setText(time);
            d->findChild<QComboBox *>(QStringLiteral("cmbServerType"))->setCurrentIndex(type);
            d->findChild<QPushButton *>(QLatin1String(button))->click();
            return d->result();
        };
    };
    auto &ui = app.ui();
    // Bad times are refused and the dialog stays; then 09:30 type 2 is stored and the next
    // dialog (add and go on) refuses the same time; it is then cancelled.
    ui.modalHandlers = {[&](QDialog *d) {
        // An hour out of range, a minute out of range, and a minute with one digit missing. On a
        // wrong message the handler returns -1 and nothing is stored, so the checks after the
        // dialogs fail; QVERIFY cannot be used in a lambda that returns a value.
        for (const QString &bad : {QStringLiteral("25:00"), QStringLiteral("12:60"), QStringLiteral("09:3")}) {
            fill(bad, 0, "cmdOK")(d);
            if (ui.lastText() != Lang("frmInstantAutomatismServeEdit", "ErrTip1"))
                return -1;
        }
        return fill(QStringLiteral("09:30"), 1, "cmdAddGoOn")(d);
    },
                        [&](QDialog *d) {
                            // Type index 0 differs from the stored task's, so the refusal rests on
                            // the time alone.
                            fill(QStringLiteral("09:30"), 0, "cmdOK")(d);
                            d->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
                            return int(QDialog::Rejected);
                        }};
    w.cmdInsert_Click();
    QCOMPARE(ui.lastText(), Lang("frmInstantAutomatismServeEdit", "ErrTip2"));
    // Only the 09:30 task of the first dialog was stored; the refused times and the cancelled
    // dialog left no row.
    QCOMPARE(Count(QStringLiteral("select count(*) from AutomatismServe")), 1);
    Recordset rs = ExecuteSql(QStringLiteral("select * from AutomatismServe"));
    QCOMPARE(rs.Text(QStringLiteral("vServeType")), "2 - " + Lang("frmInstantAutomatismServeEdit", "Item2"));
    QCOMPARE(rs.Value(QStringLiteral("dTime")).toDateTime(), QDateTime(QDate::currentDate(), QTime(9, 30)));
    auto *list = w.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("09:30"));
    // A task at 09:30 entered on an earlier day does not clash.
    AddTask(QStringLiteral("09:30"), QStringLiteral("1 - x"), QDate::currentDate().addDays(-1));
    QCOMPARE(Count(QStringLiteral("select count(*) from AutomatismServe")), 2);

    // Without the add right nothing opens.
    app.loginAs(QStringLiteral("op2"), QStringLiteral("61=100000"));
    // Drops the names recorded for the earlier dialogs, so that an empty list means this click
    // opened none.
    ui.modalNames.clear();
    w.cmdInsert_Click();
    QVERIFY(ui.modalNames.empty());
}

void TestTimedService::deleteRemovesEveryTaskOfThatTimeAndType()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("op"), QStringLiteral("61=111111"));
    AddTask(QStringLiteral("08:15"), QStringLiteral("3 - backup"));
    // Same time and type but three days older: deleting either row must remove both, as the date
    // plays no part in the match. The third task shares only the time and must stay.
    AddTask(QStringLiteral("08:15"), QStringLiteral("3 - backup"), QDate::currentDate().addDays(-3));
    AddTask(QStringLiteral("08:15"), QStringLiteral("1 - collect"));
    frmInstantAutomatismServe w;
    auto *list = w.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
    QCOMPARE(list->topLevelItemCount(), 3);
    // Both backup rows match, so the later one ends up selected; which one it is makes no
    // difference to the result.
    for (int i = 0; i < 3; ++i)
        if (list->topLevelItem(i)->text(2) == QLatin1String("3 - backup"))
            list->setCurrentItem(list->topLevelItem(i));
    w.cmdDelete_Click();
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("1 - collect"));
}

QTEST_MAIN(TestTimedService)
#include "tst_timedservice.moc"
