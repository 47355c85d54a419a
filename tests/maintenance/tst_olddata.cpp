// The deletion of old data by month and kind, and the operation-log viewer, driven by control name
// on both engines.
#include "Controls.h"
#include "TestApp.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/SchemaInfo.h"
#include "core/WorkstationClock.h"
#include "maintenance/MaintenanceWindows.h"
#include "maintenance/frmDeleteData.h"
#include "maintenance/frmViewLog.h"
#include "reports/ACRptEngine.h"
#include "shell/ShellWindows.h"
#include "shell/StatusPanels.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// Exactly one item must carry the text, so a month listed twice fails here. QVERIFY2 returns only
// from this helper: the failure is recorded, but the calling test runs on.
void Tick(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(text));
    found.first()->setCheckState(Qt::Checked);
}

// The condition is pasted into the statement as it stands, so callers must quote their own values.
// An empty condition counts the whole table.
int CountRows(const QString &table, const QString &where = QString())
{
    return ExecuteSql(QStringLiteral("select count(*) from ") + table + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
        .Value(0)
        .toInt();
}

// The kinds of the deletion list: the table, its month column and how that column holds a month.
struct Kind {
    // Stamp columns hold a date with time, YearMonth columns hold text such as 2024-3 without a
    // leading zero, and DayText columns hold a full day such as 2024-03-31.
    const char *table, *column;
    enum { Stamp, YearMonth, DayText } form;
};
// The order is that of the window's kind list: index k is the item at row k, labelled by the text
// Item(k+1). Index 4, which several tests tick by number, is therefore MJ_MacANRecord with the
// label Item5. Moving an entry breaks those tests.
const Kind kKinds[12] = {{"Regleave", "begin_time", Kind::Stamp},        {"SignCard", "sign_time", Kind::Stamp},
                         {"WorkReportDay", "dDate", Kind::Stamp},        {"WorkReportMonth", "ym", Kind::YearMonth},
                         {"MJ_MacANRecord", "dTime", Kind::Stamp},       {"MJ_MacJBRecord", "dTime", Kind::Stamp},
                         {"MealDetail", "dMealTime", Kind::Stamp},       {"MealTotal", "YM", Kind::YearMonth},
                         {"MealPlaceTotal", "YM", Kind::YearMonth},      {"MeetingSign", "vSignTime", Kind::Stamp},
                         {"PatrolReportDetail", "YMD", Kind::DayText},   {"PatrolReportMonth", "YM", Kind::YearMonth}};

// Each kind's table (the small stand-ins of tables other parts of the system own) with one row
// in March 2024 and one in April, and the same for TimeRecords and the card records.
void FillKinds(bool server)
{
    // PostgreSQL has no datetime type, hence the two names; timestamp(0) keeps whole seconds.
    const QString stamp = server ? QStringLiteral("timestamp(0)") : QStringLiteral("datetime");
    // The last second of March and the first moment of April lie on either side of the month's
    // end, so a deletion range that is off by one second changes the row counts.
    const QDateTime march(QDate(2024, 3, 31), QTime(23, 59, 59)), april(QDate(2024, 4, 1), QTime(0, 0));
    // Tables starting with MJ_ are kept if they exist and receive only the month column's value;
    // the others are dropped and made anew with that one column. The QVERIFY lines return from the
    // lambda alone, so a failure is recorded but the remaining tables are still filled.
    auto fill = [&](const QString &table, const QString &column, int form) {
        // Tables of other parts of the system make way for small ones of the month column alone.
        if (!table.startsWith(QLatin1String("MJ_")))
            ExecuteSql(QStringLiteral("drop table if exists ") + table);
        if (!TableExists(table))
            QVERIFY(ExecuteSql(QStringLiteral("create table %1 (%2 %3)")
                                   .arg(table, column, form == Kind::Stamp ? stamp : QStringLiteral("varchar(10)")))
                        .IsOpen());
        // Both rows are written in the column's own form. The year-month text has the same
        // spelling as the entries of the month list, 2024-3 and not 2024-03.
        const QVariantList values = form == Kind::Stamp     ? QVariantList{march, april}
                                    : form == Kind::YearMonth ? QVariantList{"2024-3", "2024-4"}
                                                              : QVariantList{"2024-03-31", "2024-04-01"};
        for (const QVariant &v : values)
            QVERIFY(ExecuteBatch(QList<SqlStatement>{{QStringLiteral("insert into %1(%2) values(?)").arg(table, column), {v}}}));
    };
    for (const Kind &k : kKinds)
        fill(QLatin1String(k.table), QLatin1String(k.column), k.form);
    // The attendance work table of the schema makes way for a small one of the month column alone.
    ExecuteSql(QStringLiteral("drop table if exists TimeRecords"));
    fill(QStringLiteral("TimeRecords"), QStringLiteral("sign_time"), Kind::Stamp);
    fill(QStringLiteral("MJ_MacRecord"), QStringLiteral("dTime"), Kind::Stamp);
}

void AddLog(const QString &text, const QDateTime &time)
{
    ExecuteSql(QStringLiteral("insert into Log(LogText,dTime) values(?,?)"), {text, time});
}

} // namespace

// The tests share one pattern: start a TestApp on an engine, log in with chosen rights, put known
// rows in the tables, then set controls and press buttons by name. The outcome is read from two
// places, the message boxes that app.ui() has recorded and the rows left in the tables. Answers to
// questions are queued in app.ui().answers before the button is pressed.
class TestOldData : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the first test function, so the windows are registered for all
    // of them.
    void initTestCase()
    {
        RegisterShellWindows();
        RegisterMaintenanceWindows();
    }

    void offeredMonths_data();
    void offeredMonths();
    void windowOffersMonthsOfTheWorkstationClock();
    void eachKindDeletesItsMonth_data();
    void eachKindDeletesItsMonth();
    void cardRecordsAloneAfterTheQuestion_data() { TestApp::AddEngineRows(); }
    void cardRecordsAloneAfterTheQuestion();
    void deletionNeedsTheDeleteRight();
    void nothingChosenDeletesNothing_data();
    void nothingChosenDeletesNothing();
    void failedMonthIsReported_data() { TestApp::AddEngineRows(); }
    void failedMonthIsReported();

    void logRangeNewestFirst_data() { TestApp::AddEngineRows(); }
    void logRangeNewestFirst();
    void logDeletion_data() { TestApp::AddEngineRows(); }
    void logDeletion();
    void logPrintsOnlyItsOwnList();
};

// The offer is the eleven months before the current one, oldest first, so the current month cannot
// be chosen. From 20 January 2010 it runs from 2009-2 to 2009-12. The November row starts on the
// 30th, a day February does not have, and its months cross the turn of the year.
void TestOldData::offeredMonths_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("months");
    QTest::newRow("January") << QDate(2010, 1, 20)
                             << QStringList{"2009-2", "2009-3", "2009-4", "2009-5", "2009-6", "2009-7",
                                            "2009-8", "2009-9", "2009-10", "2009-11", "2009-12"};
    QTest::newRow("December") << QDate(2010, 12, 1)
                              << QStringList{"2010-1", "2010-2", "2010-3", "2010-4", "2010-5", "2010-6",
                                             "2010-7", "2010-8", "2010-9", "2010-10", "2010-11"};
    QTest::newRow("November") << QDate(2010, 11, 30)
                              << QStringList{"2009-12", "2010-1", "2010-2", "2010-3", "2010-4", "2010-5",
                                             "2010-6", "2010-7", "2010-8", "2010-9", "2010-10"};
}

void TestOldData::offeredMonths()
{
    QFETCH(QDate, today);
    QFETCH(QStringList, months);
    QCOMPARE(frmDeleteData::OfferedMonths(today), months);
}

void TestOldData::windowOffersMonthsOfTheWorkstationClock()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    // A workstation clock far from the system's: the window counts back from it.
    SetWorkstationClock(QDateTime(QDate(2010, 1, 20), QTime(9, 0)));
    QStringList offered;
    {
        frmDeleteData w;
        auto *months = Control<QListWidget>(&w, "ListView");
        for (int i = 0; i < months->count(); ++i)
            offered << months->item(i)->text();
    }
    // The 2010 time is replaced before the comparison, because a failing QCOMPARE leaves the
    // function at once and would carry that clock into the tests that follow.
    SetWorkstationClock(QDateTime());
    QCOMPARE(offered, frmDeleteData::OfferedMonths(QDate(2010, 1, 20)));
}

void TestOldData::eachKindDeletesItsMonth_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("kind");
    // Two engines times twelve kinds give 24 rows. The label takes engine value 0 for sqlite and
    // anything else for postgres.
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)})
        for (int k = 0; k < 12; ++k)
            QTest::addRow("%s, %s", engine ? "postgres" : "sqlite", kKinds[k].table) << engine << k;
}

// One kind is ticked for March 2024 and all tables are counted afterwards, so the test catches a
// month that stays as well as a deletion that reaches into another kind's table.
void TestOldData::eachKindDeletesItsMonth()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(int, kind);
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    FillKinds(app.engine() == TestApp::Engine::PostgreSQL);
    frmDeleteData w;
    auto *months = Control<QListWidget>(&w, "ListView");
    // Whether the window offers 2024-3 depends on the clock. It is added only when absent, since
    // Tick refuses a text that occurs twice.
    if (months->findItems("2024-3", Qt::MatchExactly).isEmpty())
        months->addItem(QStringLiteral("2024-3")); // the window offers the last eleven months
    months->findItems("2024-3", Qt::MatchExactly).first()->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    Tick(months, "2024-3");
    Control<QListWidget>(&w, "ListView1")->item(kind)->setCheckState(Qt::Checked);
    QCOMPARE(Control<QListWidget>(&w, "ListView1")->item(kind)->text(), LangText("frmDeleteData", QStringLiteral("Item%1").arg(kind + 1)));
    Press(&w, "cmdDelete");
    QCOMPARE(app.ui().shown.size(), size_t(1)); // no question without the card records
    QCOMPARE(app.ui().lastText(), LangText("frmDeleteData", "ClearOk"));
    // The ticked kind keeps its April row alone, which gives 1; the other eleven keep March and
    // April, which gives 2.
    for (int k = 0; k < 12; ++k)
        QCOMPARE(CountRows(QLatin1String(kKinds[k].table)), k == kind ? 1 : 2);
    QCOMPARE(CountRows("TimeRecords"), 1); // every kind takes the month's attendance work rows along
    // The card records have a check box of their own, left off here, so both rows stay whichever
    // kind is ticked.
    QCOMPARE(CountRows("MJ_MacRecord"), 2);
}

void TestOldData::cardRecordsAloneAfterTheQuestion()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    FillKinds(app.engine() == TestApp::Engine::PostgreSQL);
    frmDeleteData w;
    auto *months = Control<QListWidget>(&w, "ListView");
    months->addItem(QStringLiteral("2024-3"));
    months->item(months->count() - 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // The added item is reached as the last one, not by its text, so this also works when the
    // window already lists the same month; that entry stays unticked.
    months->item(months->count() - 1)->setCheckState(Qt::Checked);
    Control<QCheckBox>(&w, "chlClearForever")->setChecked(true);
    // One answer is queued, for the first press only. The second press has none waiting, and the
    // checks below count on the question then being accepted.
    app.ui().answers = {Ui::Answer::Cancel};
    Press(&w, "cmdDelete");
    QCOMPARE(app.ui().lastText(), LangText("frmDeleteData", "Tip2"));
    QCOMPARE(CountRows("MJ_MacRecord"), 2);
    Press(&w, "cmdDelete");
    // Box 0 is the question that was cancelled, box 1 the same question at the second press, and
    // the last box reports the success.
    QCOMPARE(app.ui().shown[1].text, LangText("frmDeleteData", "Tip2"));
    QCOMPARE(app.ui().lastText(), LangText("frmDeleteData", "ClearOk"));
    QCOMPARE(CountRows("MJ_MacRecord"), 1);
    QCOMPARE(CountRows("TimeRecords"), 2); // no kind ticked: the attendance rows stay
    for (const Kind &k : kKinds)
        QCOMPARE(CountRows(QLatin1String(k.table)), 2);
}

void TestOldData::deletionNeedsTheDeleteRight()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // This fills the tables with SQLite's column type, so the test depends on the engine that
    // TestApp takes by default.
    FillKinds(false);
    // Open right of function 59 without its delete right.
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("59=100000"));
    frmDeleteData w;
    auto *months = Control<QListWidget>(&w, "ListView");
    months->addItem(QStringLiteral("2024-3"));
    months->item(months->count() - 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    months->item(months->count() - 1)->setCheckState(Qt::Checked);
    // Item 4 is MJ_MacANRecord, the table counted at the end. With a month and a kind both ticked,
    // the missing right is the one thing left to stop the deletion.
    Control<QListWidget>(&w, "ListView1")->item(4)->setCheckState(Qt::Checked);
    Press(&w, "cmdDelete");
    // The wording of the refusal is left open; what counts is that no success is shown and both
    // rows remain.
    QVERIFY(app.ui().lastText() != LangText("frmDeleteData", "ClearOk"));
    QCOMPARE(CountRows("MJ_MacANRecord"), 2);
}

void TestOldData::nothingChosenDeletesNothing_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<bool>("month");
    QTest::addColumn<int>("kind"); // the ticked kind, -1 for none
    // Three incomplete choices on each engine make six rows. A month and a kind together are left
    // out, as that is a valid choice.
    for (int engine : {0, 1}) {
        const char *e = engine ? "postgres" : "sqlite";
        QTest::addRow("%s, nothing ticked", e) << engine << false << -1;
        QTest::addRow("%s, a month without a kind", e) << engine << true << -1;
        QTest::addRow("%s, a kind without a month", e) << engine << false << 4;
    }
}

// Without a month, or without anything to delete in it, the window asks for the choice and no
// row goes; no success is reported.
void TestOldData::nothingChosenDeletesNothing()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(bool, month);
    QFETCH(int, kind);
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    FillKinds(app.engine() == TestApp::Engine::PostgreSQL);
    frmDeleteData w;
    auto *months = Control<QListWidget>(&w, "ListView");
    months->addItem(QStringLiteral("2024-3"));
    months->item(months->count() - 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    if (month)
        months->item(months->count() - 1)->setCheckState(Qt::Checked);
    if (kind >= 0)
        Control<QListWidget>(&w, "ListView1")->item(kind)->setCheckState(Qt::Checked);
    Press(&w, "cmdDelete");
    // Exactly one box may appear, so neither a question nor a success message may come along with
    // the error.
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), LangText("frmDeleteData", "SeleNeed"));
    QCOMPARE(app.ui().shown.back().title, LangText("Public", "Error"));
    for (const Kind &k : kKinds)
        QCOMPARE(CountRows(QLatin1String(k.table)), 2);
    QCOMPARE(CountRows("TimeRecords"), 2);
    QCOMPARE(CountRows("MJ_MacRecord"), 2);
    // The button must be usable again after the message, so that the user can complete the choice
    // and retry.
    QVERIFY(Control<QPushButton>(&w, "cmdDelete")->isEnabled());
}

// Two months are ticked and the second is made to fail in the database. The test fixes that each
// month stands on its own: the finished one stays deleted, while the failed one is undone in all
// its tables, not just in the one that refused.
void TestOldData::failedMonthIsReported()
{
    TESTAPP_FOR_ENGINE(app);
    const bool server = app.engine() == TestApp::Engine::PostgreSQL;
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    FillKinds(server);
    // With these two rows the alarm table and TimeRecords each hold three: February, March and
    // April.
    const QDateTime feb(QDate(2024, 2, 10), QTime(8, 0));
    ExecuteSql(QStringLiteral("insert into MJ_MacANRecord(cMacId,cDoorId,dTime,iStatus,vMemo) values('M1','M1-1',?,140,'')"), {feb});
    ExecuteSql(QStringLiteral("insert into TimeRecords(sign_time) values(?)"), {feb});
    // A trigger refuses deletions of March on the alarm table.
    if (server) {
        // PostgreSQL triggers need a separate function. It returns old for earlier dates because a
        // before-delete trigger that returns null would silently skip the row, and February has to
        // go.
        QVERIFY(ExecuteSql(QStringLiteral("create function refuse() returns trigger language plpgsql as $$ begin "
                                          "if old.dTime>='2024-03-01' then raise exception 'refused'; end if; return old; end $$"))
                    .IsOpen() || gLastSqlOk);
        ExecuteSql(QStringLiteral("create trigger refuse before delete on MJ_MacANRecord for each row execute function refuse()"));
    } else {
        // In SQLite, raise(abort) undoes only the statement that failed and leaves the transaction
        // open. March's TimeRecords row therefore comes back only if the window rolls the month
        // back itself.
        ExecuteSql(QStringLiteral("create trigger refuse before delete on MJ_MacANRecord when old.dTime>='2024-03-01' "
                                  "begin select raise(abort,'refused'); end"));
    }
    frmDeleteData w;
    auto *months = Control<QListWidget>(&w, "ListView");
    // February is added first, so it is done before March fails.
    for (const char *m : {"2024-2", "2024-3"}) {
        months->addItem(QLatin1String(m));
        months->item(months->count() - 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        months->item(months->count() - 1)->setCheckState(Qt::Checked);
    }
    Control<QListWidget>(&w, "ListView1")->item(4)->setCheckState(Qt::Checked);
    // Boxes recorded so far are dropped, so that the count below covers this deletion alone.
    app.ui().clear();
    Press(&w, "cmdDelete");
    // One box: the window's message, carrying the database's reason.
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QVERIFY2(app.ui().lastText().startsWith(LangText("frmDeleteData", "DeleteErr").arg("2024-3")), qPrintable(app.ui().lastText()));
    QVERIFY2(app.ui().lastText().contains(QLatin1String("refused")), qPrintable(app.ui().lastText()));
    QCOMPARE(CountRows("MJ_MacANRecord"), 2);                          // February gone, March and April kept
    // Three rows less February's make two; a count of 1 would mean that March's attendance row was
    // lost although its month failed.
    QCOMPARE(CountRows("TimeRecords"), 2);                             // February's gone, March's rolled back
    QVERIFY(Control<QPushButton>(&w, "cmdDelete")->isEnabled());
}

// The entries sit on the edges of the range from 1 to 13 December: one second before it, its first
// moment, midday, its last second, and the first moment after it. Only the middle three may be
// listed, so the end date must count as a whole day.
void TestOldData::logRangeNewestFirst()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    // Entries already in the log, such as any written by the login, would disturb the counts.
    ExecuteSql(QStringLiteral("delete from Log"));
    AddLog("before", QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59)));
    AddLog("first", QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    AddLog("noon", QDateTime(QDate(2026, 12, 13), QTime(12, 0)));
    AddLog("last", QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59)));
    AddLog("after", QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
    frmViewLog w;
    const QDate today = QDate::currentDate();
    QCOMPARE(Control<QDateEdit>(&w, "dtpBegin")->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(Control<QDateEdit>(&w, "dtpEnd")->date(), today);
    QCOMPARE(w.Grid()->Rows(), 1); // nothing listed before Find
    Control<QDateEdit>(&w, "dtpBegin")->setDate(QDate(2026, 12, 1));
    Control<QDateEdit>(&w, "dtpEnd")->setDate(QDate(2026, 12, 13));
    QVERIFY(w.RunCommand("cmdFind"));
    // All rows are fetched before counting, so the result does not depend on how many the grid has
    // loaded so far.
    w.Grid()->FetchAll();
    // Row 0 is the heading, so three entries make four rows. Column 3 holds the text and column 4
    // the time.
    QCOMPARE(w.Grid()->Rows(), 4);
    QCOMPARE(w.Grid()->TextMatrix(1, 3), QStringLiteral("last"));
    QCOMPARE(w.Grid()->TextMatrix(1, 4), QStringLiteral("2026-12-13 23:59:59"));
    QCOMPARE(w.Grid()->TextMatrix(3, 3), QStringLiteral("first"));
    QCOMPARE(StatusPanelText(2), LangText("frmViewLog", "Tip1") + "[3]");
    // Equal dates: that one day.
    Control<QDateEdit>(&w, "dtpBegin")->setDate(QDate(2026, 12, 13));
    QVERIFY(w.RunCommand("cmdFind"));
    w.Grid()->FetchAll();
    // The heading plus the entries of midday and of the last second of 13 December.
    QCOMPARE(w.Grid()->Rows(), 3);
    // The first day after the last: the message, the list as it was.
    Control<QDateEdit>(&w, "dtpBegin")->setDate(QDate(2026, 12, 14));
    QVERIFY(w.RunCommand("cmdFind"));
    QCOMPARE(app.ui().lastText(), LangText("frmViewLog", "ValidDateNeed"));
    QCOMPARE(w.Grid()->Rows(), 3);
}

void TestOldData::logDeletion()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    ExecuteSql(QStringLiteral("delete from Log"));
    // Four hourly entries from 8 to 11 are listed newest first, so grid row 1 is "at 11" and row 3
    // is "at 9".
    for (int h = 8; h < 12; ++h)
        AddLog(QStringLiteral("at %1").arg(h), QDateTime(QDate(2026, 12, 13), QTime(h, 0)));
    AddLog("outside", QDateTime(QDate(2026, 12, 20), QTime(8, 0)));
    frmViewLog w;
    Control<QDateEdit>(&w, "dtpBegin")->setDate(QDate(2026, 12, 13));
    Control<QDateEdit>(&w, "dtpEnd")->setDate(QDate(2026, 12, 13));
    QVERIFY(w.RunCommand("cmdFind"));
    // Nothing ticked: told so before any question.
    app.ui().clear();
    QVERIFY(w.RunCommand("cmdClear"));
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), LangText("frmViewLog", "LogSeleFirst"));
    // Two ticked, No: nothing deleted.
    w.Grid()->SetTicked(1, true);
    w.Grid()->SetTicked(3, true);
    // The ids in column 2 are read before the deletion, because the list is reloaded afterwards
    // and the row numbers then mean other entries.
    const QString id1 = w.Grid()->TextMatrix(1, 2), id3 = w.Grid()->TextMatrix(3, 2);
    // Only the No is queued. The second cmdClear finds no answer waiting, and the test relies on
    // that counting as consent.
    app.ui().answers = {Ui::Answer::No};
    QVERIFY(w.RunCommand("cmdClear"));
    QCOMPARE(app.ui().lastText(), LangText("frmViewLog", "DeleAsk"));
    QCOMPARE(CountRows("Log"), 5);
    // Yes: exactly those two go, one entry of the deletion is written, the list is reloaded.
    QVERIFY(w.RunCommand("cmdClear"));
    QCOMPARE(CountRows("Log", "iLogId in(" + id1 + "," + id3 + ")"), 0);
    // Five entries less the two deleted, plus the one that records the deletion, make four.
    QCOMPARE(CountRows("Log"), 4);
    // The first arg call fills in the number of deleted entries, the second the begin and end
    // dates of the range.
    const QString entry = "[admin]--[" + LangText("frmViewLog", "LogDeleted").arg(2).arg("2026-12-13", "2026-12-13") + "]";
    QCOMPARE(CountRows("Log", "LogText='" + entry + "'"), 1);
    w.Grid()->FetchAll();
    QCOMPARE(w.Grid()->Rows(), 3);
    // Tick all then untick all deletes nothing; tick all and Yes deletes the shown range only.
    QVERIFY(w.RunCommand("cmdSeleAll"));
    QVERIFY(w.RunCommand("cmdDeleAll"));
    QVERIFY(w.Grid()->TickedRows().isEmpty());
    QVERIFY(w.RunCommand("cmdSeleAll"));
    QVERIFY(w.RunCommand("cmdClear"));
    QCOMPARE(CountRows("Log", "LogText='outside'"), 1);
    QCOMPARE(CountRows("Log", "LogText like 'at %'"), 0);
    // Without the delete right: refused, nothing changes.
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("60=100011"));
    // The count is taken after the new login, so an entry written by the login cannot be mistaken
    // for a change made by the command.
    const int before = CountRows("Log");
    // The window was opened by admin and is still open, so the right must be checked when the
    // command runs. A refusal for want of the right returns false, unlike an answer of No, which
    // returns true above.
    QVERIFY(!w.RunCommand("cmdClear"));
    QCOMPARE(CountRows("Log"), before);
}

void TestOldData::logPrintsOnlyItsOwnList()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    AddLog("printed", QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    // gListSql is shared between windows. Before its own Find, the log window must not print what
    // another window left there, so the first cmdPrint may open no preview.
    gListSql = QStringLiteral("select * from Users"); // another window's list
    frmViewLog w;
    QVERIFY(w.RunCommand("cmdPrint"));
    QVERIFY(app.ui().modalNames.empty());
    Control<QDateEdit>(&w, "dtpBegin")->setDate(QDate(2026, 12, 13));
    Control<QDateEdit>(&w, "dtpEnd")->setDate(QDate(2026, 12, 13));
    QVERIFY(w.RunCommand("cmdFind"));
    QVERIFY(w.RunCommand("cmdPrint"));
    // Exactly one preview after two print commands shows that only the one following Find opened
    // it.
    QCOMPARE(app.ui().modalNames, std::vector<QString>{"ACRptPreview"});
    // The template renders in each language.
    for (const QString &language : {QStringLiteral("English"), QStringLiteral("ChineseSimple"), QStringLiteral("ChineseTraditional")}) {
        // Each language gets an engine of its own, so nothing loaded for one template can carry
        // over to the next.
        ACRptEngine engine;
        engine.Init();
        engine.AddDataSet(QStringLiteral("SysLog"), ExecuteSql(QStringLiteral("select iLogId,LogText,dTime from Log")));
        QVERIFY2(engine.SetReportFile(app.file("Reports/" + language + "/SysLog.apt")), qPrintable(engine.LastError()));
        const QString pdf = app.file("SysLog-" + language + ".pdf");
        QVERIFY2(engine.RenderToPdf(pdf), qPrintable(engine.LastError()));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }
}

QTEST_MAIN(TestOldData)
#include "tst_olddata.moc"
