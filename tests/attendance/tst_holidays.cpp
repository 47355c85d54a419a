// The weekend rule and holiday list with the holiday editor: the weekend options over an empty or
// stored table, the day rows a range of half-days stores, replacing a name's days in one
// transaction, the rights, and the half-day codes of every language file.
#include "ShiftFixture.h"

#include "attendance/ShiftCodes.h"
#include "attendance/frmHoliday.h"
#include "core/Rights.h"
#include "shell/CoolGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>

// Operates the weekend window and its editor through their widgets, as an operator would, and
// checks the result by reading the tables back with plain SQL. Each test builds its own TestApp
// first, because the windows, the message boxes and the database calls all work against it. Where
// the list window opens the editor itself, a handler is queued in modalHandlers before the button
// press and runs while that press is still in progress. Where only the editor matters, it is
// constructed directly and the same kind of handler is called on it.
class TestHolidays : public QObject {
    Q_OBJECT
private slots:
    void halfDayCodesInEveryLanguage_data();
    void halfDayCodesInEveryLanguage();
    void weekendRule_data() { TestApp::AddEngineRows(); }
    void weekendRule();
    void dayRows_data();
    void dayRows();
    void savedNameReplacesItsDays_data() { TestApp::AddEngineRows(); }
    void savedNameReplacesItsDays();
    void refusalsStoreNothing();
    void failedSaveKeepsTheOldDays();
    void addGoOnOpensAFreshEditor();
    void deleteAndRights();
};

namespace {
// The column order must match the string dayRows joins for each expected row, and the sort makes
// the comparison independent of insertion order.
const QString kFull = QStringLiteral("select vName,dBeginDate,cFrom,dEndDate,cTo,vMemo from Holiday order by vName,dBeginDate");

// Fills an editor as the operator does and presses `button`.
std::function<int(QDialog *)> Enter(const QString &name, QDate begin, int from, QDate end, int to,
                                    const QString &memo = QString(), const char *button = "cmdOK")
{
    // Captures by value because the handler runs after Enter has returned, when the referenced
    // name and memo may be gone. Only the pointer of `button` is copied, so pass a literal.
    return [=](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("txtName"))->setText(name);
        d->findChild<QDateEdit *>(QStringLiteral("beginDate"))->setDate(begin);
        d->findChild<QDateEdit *>(QStringLiteral("endDate"))->setDate(end);
        // Combo indexes stand for the half-days: 0 is morning, 1 is afternoon. The tables below
        // use the same numbers.
        d->findChild<QComboBox *>(QStringLiteral("cmdFrom"))->setCurrentIndex(from);
        d->findChild<QComboBox *>(QStringLiteral("cmbTO"))->setCurrentIndex(to);
        d->findChild<QLineEdit *>(QStringLiteral("txtMemo"))->setText(memo);
        Press(d, button);
        return d->result();
    };
}
} // namespace

void TestHolidays::halfDayCodesInEveryLanguage_data()
{
    QTest::addColumn<QString>("language");
    for (const char *l : {"English", "ChineseSimple", "ChineseTraditional"})
        QTest::newRow(l) << l;
}

void TestHolidays::halfDayCodesInEveryLanguage()
{
    QFETCH(QString, language);
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // The code is worked out from the translated word, so rewording Morning or Afternoon in a
    // language file can break the mapping. Text that is neither gives a null QChar.
    QCOMPARE(HalfDayCode(GetLangText(language, QStringLiteral("frmHolidayAdd"), QStringLiteral("Morning"))), QChar('1'));
    QCOMPARE(HalfDayCode(GetLangText(language, QStringLiteral("frmHolidayAdd"), QStringLiteral("Afternoon"))), QChar('2'));
    QCOMPARE(HalfDayCode(QStringLiteral(" x")), QChar());
}

void TestHolidays::weekendRule()
{
    TESTAPP_FOR_ENGINE(app);
    // Shipped as rest days.
    QCOMPARE(Rows(QStringLiteral("select iSatDay,iSunDay from HolidayWeek")), QStringList{"1|1"});
    // With no row to load, both groups must fall back to option 1, and OK must create the row: an
    // update alone would touch nothing and leave the select below empty.
    Exec(QStringLiteral("delete from HolidayWeek"));
    {
        frmHoliday w;
        QVERIFY(Find<QRadioButton>(&w, "SatDay1")->isChecked());
        QVERIFY(Find<QRadioButton>(&w, "SunDay1")->isChecked());
        QVERIFY(Press(&w, "cmdOK"));
        QCOMPARE(app.ui().lastText(), Lang("frmHoliday", "SaveOk"));
        QCOMPARE(Rows(QStringLiteral("select iSatDay,iSunDay from HolidayWeek")), QStringList{"1|1"});
    }
    Exec(QStringLiteral("update HolidayWeek set iSatDay=2,iSunDay=7"));
    // The first window is already destroyed, so this one has to load the changed row afresh.
    frmHoliday w;
    QVERIFY(Find<QRadioButton>(&w, "SatDay2")->isChecked());
    QVERIFY(Find<QRadioButton>(&w, "SunDay1")->isChecked()); // 7 leaves the group as it was
    // Only Sunday is changed by hand. The 2 saved for Saturday has to come from what was loaded,
    // and the single row expected below shows that saving again does not add a second one.
    Find<QRadioButton>(&w, "SunDay3")->click();
    QVERIFY(Press(&w, "cmdOK"));
    QCOMPARE(Rows(QStringLiteral("select iSatDay,iSunDay from HolidayWeek")), QStringList{"2|3"});
}

void TestHolidays::dayRows_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<int>("days"); // the last day's distance from the first
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("pairs"); // M / A per day, "," between days
    for (int engine : {int(TestApp::Engine::SQLite), int(TestApp::Engine::PostgreSQL)}) {
        // The label relies on SQLite being the enumerator with value 0.
        const char *e = engine ? " postgres" : " sqlite";
        // Equal half-days on one date are a special case: morning to morning stores MA, the whole
        // day, while afternoon to afternoon stays AA.
        QTest::newRow(QByteArray("today morning to morning is a whole day") + e) << engine << 0 << 0 << 0 << "MA";
        QTest::newRow(QByteArray("today afternoon to afternoon") + e) << engine << 0 << 1 << 1 << "AA";
        // The first day runs from the chosen half to the afternoon (AA), a middle day is whole
        // (MA), and the last runs from the morning to the chosen half (MM).
        QTest::newRow(QByteArray("three days afternoon to morning") + e) << engine << 2 << 1 << 0 << "AA,MA,MM";
        QTest::newRow(QByteArray("two days morning to afternoon") + e) << engine << 1 << 0 << 1 << "MA,MA";
    }
}

void TestHolidays::dayRows()
{
    QFETCH(int, days);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, pairs);
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("31=111111"));
    const QString m = Lang("frmHolidayAdd", "Morning"), a = Lang("frmHolidayAdd", "Afternoon");
    // Close to the end of a month on purpose: with days = 2 the range ends on 2024-05-01, so the
    // day rows must cross into May.
    const QDate first(2024, 4, 29);
    frmHoliday w;
    // The blanks around the name and memo must be trimmed before storing, as the expected rows
    // hold "Labour day" and "off".
    app.ui().modalHandlers.push_back(Enter(QStringLiteral("  Labour day "), first, from, first.addDays(days), to, QStringLiteral(" off ")));
    QVERIFY(Press(&w, "cmdHolidayAdd"));
    QStringList expected;
    const QStringList dayPairs = pairs.split(QLatin1Char(','));
    for (int i = 0; i < dayPairs.size(); ++i) {
        const QString day = first.addDays(i).toString(Qt::ISODate);
        const QString p = dayPairs[i];
        // A stored row covers one day, so its begin and end dates are equal, and the half-day
        // columns hold the words of the current language, not the codes 1 and 2.
        expected << QStringList{"Labour day", day, p[0] == 'M' ? m : a, day, p[1] == 'M' ? m : a, "off"}.join('|');
    }
    QCOMPARE(Rows(kFull), expected);
    // The list shows each day row.
    auto *grid = Find<CoolGrid>(&w, "CoolGrid");
    // Row 0 is the heading, so three days give four grid rows.
    QCOMPARE(grid->Rows(), 1 + dayPairs.size());
    QCOMPARE(grid->TextMatrix(1, 2), first.toString(Qt::ISODate) + ' ' + (dayPairs[0][0] == 'M' ? m : a));
}

void TestHolidays::savedNameReplacesItsDays()
{
    TESTAPP_FOR_ENGINE(app);
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("31=111111"));
    frmHoliday w;
    // Handlers are used up in order, one for each press in the loop below. This first one stores
    // three days, 10 to 12 February.
    app.ui().modalHandlers.push_back(Enter(QStringLiteral("Spring"), QDate(2024, 2, 10), 0, QDate(2024, 2, 12), 1));
    app.ui().modalHandlers.push_back(Enter(QStringLiteral("Other"), QDate(2024, 2, 11), 0, QDate(2024, 2, 11), 0));
    app.ui().modalHandlers.push_back(Enter(QStringLiteral("Spring"), QDate(2024, 3, 1), 1, QDate(2024, 3, 1), 1));
    for (int i = 0; i < 3; ++i)
        QVERIFY(Press(&w, "cmdHolidayAdd"));
    // Replacement goes by name, not by date: the second Spring removes all three earlier days,
    // while Other on 11 February survives although it lay inside that range.
    QCOMPARE(Rows(QStringLiteral("select vName,dBeginDate from Holiday order by dBeginDate")),
             (QStringList{"Other|2024-02-11", "Spring|2024-03-01"}));
}

void TestHolidays::refusalsStoreNothing()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    const QDate day(2024, 5, 1);
    struct Case { QString name; QDate begin; int from; QDate end; int to; const char *key; };
    // A name of blanks counts as missing. The other two ranges run backwards: afternoon to morning
    // on one day, and an end date one day before the begin.
    const Case cases[] = {{QStringLiteral("   "), day, 0, day, 0, "NameNeed"},
                          {QStringLiteral("X"), day, 1, day, 0, "ValidTime"},
                          {QStringLiteral("X"), day, 0, day.addDays(-1), 1, "ValidTime"}};
    for (const Case &c : cases) {
        frmHolidayAdd editor;
        editor.show();
        Enter(c.name, c.begin, c.from, c.end, c.to)(&editor);
        QCOMPARE(app.ui().lastText(), Lang("frmHolidayAdd", c.key));
        QVERIFY(editor.isVisible());
        // focusWidget gives the child that would receive the focus, so this check does not depend
        // on the window being active.
        if (QByteArray(c.key) == "NameNeed")
            QCOMPARE(editor.focusWidget(), Find<QWidget>(&editor, "txtName"));
    }
    QVERIFY(Rows(kFull).isEmpty());
}

void TestHolidays::failedSaveKeepsTheOldDays()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    // Must come before the trigger is created, which would refuse this row too.
    Exec(QStringLiteral("insert into Holiday(vName,dBeginDate,cFrom,dEndDate,cTo,vMemo) values('Spring','2024-02-10','a','2024-02-10','b','')"));
    // A memo the column cannot hold on the server would fail there; here a trigger refuses the insert.
    Exec(QStringLiteral("create trigger refuse before insert on Holiday begin select raise(abort,'refused'); end"));
    frmHolidayAdd editor;
    editor.show();
    // The trigger blocks inserts only, so removing the old Spring row would succeed. That row can
    // still be there afterwards only if the removal is undone together with the failed insert.
    Enter(QStringLiteral("Spring"), QDate(2024, 3, 1), 0, QDate(2024, 3, 2), 1)(&editor);
    QCOMPARE(app.ui().shown.back().icon, Ui::Icon::Critical);
    QVERIFY(editor.isVisible());
    QCOMPARE(Rows(QStringLiteral("select vName,dBeginDate from Holiday")), QStringList{"Spring|2024-02-10"});
}

void TestHolidays::addGoOnOpensAFreshEditor()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("31=111111"));
    frmHoliday w;
    QDate shownDate;
    // Starts at -1, which no assertion accepts, so a second editor that never opened cannot pass
    // unnoticed.
    int shownFrom = -1;
    // cmdAddGoOn saves and leads to another editor, so the single press below uses up both
    // handlers.
    app.ui().modalHandlers.push_back(Enter(QStringLiteral("First"), QDate(2024, 1, 1), 0, QDate(2024, 1, 1), 0, {}, "cmdAddGoOn"));
    app.ui().modalHandlers.push_back([&](QDialog *d) {
        shownDate = d->findChild<QDateEdit *>(QStringLiteral("beginDate"))->date();
        shownFrom = d->findChild<QComboBox *>(QStringLiteral("cmdFrom"))->currentIndex();
        // The list behind already shows the first holiday.
        return Enter(QStringLiteral("Second"), QDate(2024, 1, 2), 0, QDate(2024, 1, 2), 0)(d);
    });
    QVERIFY(Press(&w, "cmdHolidayAdd"));
    // The second editor must start from today and morning, not from the 1 January entered in the
    // first.
    QCOMPARE(shownDate, QDate::currentDate());
    QCOMPARE(shownFrom, 0);
    QCOMPARE(Rows(QStringLiteral("select vName from Holiday order by vName")), (QStringList{"First", "Second"}));
    QCOMPARE(Find<CoolGrid>(&w, "CoolGrid")->Rows(), 3);
}

void TestHolidays::deleteAndRights()
{
    TestApp app;
    QVERIFY2(app.ok(), qPrintable(app.error()));
    Exec(QStringLiteral("insert into Holiday(vName,dBeginDate,cFrom,dEndDate,cTo,vMemo) values('A','2024-02-10','x','2024-02-10','y',''),"
                        "('A','2025-02-10','x','2025-02-10','y',''),('B','2024-02-10','x','2024-02-10','y','')"));
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("31=100000"));
    frmHoliday w;
    // The press itself succeeds without the right; the refusal shows in that no dialog opens.
    QVERIFY(Press(&w, "cmdHolidayAdd"));
    QVERIFY(app.ui().modalNames.empty());
    QVERIFY(Press(&w, "cmdDeleteHoliday"));
    QCOMPARE(Rows(QStringLiteral("select count(*) from Holiday")), QStringList{"3"});
    // The same window stays open, so rights have to be checked at the press and not just at
    // construction. Only the fourth flag differs from the login before, and it is what permits
    // deleting.
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("31=100100"));
    auto *grid = Find<CoolGrid>(&w, "CoolGrid");
    grid->SetRow(1);
    // Queues one answer, used by the next press; the press after it runs with none queued.
    app.ui().answers = {Ui::Answer::No};
    QVERIFY(Press(&w, "cmdDeleteHoliday"));
    QCOMPARE(Rows(QStringLiteral("select count(*) from Holiday")), QStringList{"3"});
    QVERIFY(Press(&w, "cmdDeleteHoliday")); // Yes: every day of A, also another year's
    QCOMPARE(Rows(QStringLiteral("select vName from Holiday")), QStringList{"B"});
    QCOMPARE(grid->Rows(), 2);
}

QTEST_MAIN(TestHolidays)
#include "tst_holidays.moc"
