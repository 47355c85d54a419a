// Meeting sign-in without controllers: places and the reader chooser, the place list, the meeting
// editor and list, the classification and counters, the statistics and the marking by hand.
#include "MeetingFixture.h"

#include "meeting/MeetingCounters.h"
#include "shell/ReaderChooser.h"
#include "meeting/frmEmpSelext.h"
#include "meeting/frmMeetingAdd.h"
#include "meeting/frmMeetingAddr.h"
#include "meeting/frmMeetingAddrAdd.h"
#include "meeting/frmMeetingMain.h"
#include "meeting/frmMeetingReal.h"
#include "meeting/frmMeetingStatistics.h"
#include "reports/ACRptEngine.h"
#include "shell/ShellWindows.h"
#include "shell/StatusPanels.h"
#include "shell/TimeTextBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>

// Drives the meeting windows and the counting code as an operator would, then compares stored
// rows, shown messages and grid texts with expected values. Apart from the pure classification
// test, each test starts its own TestApp and fills the tables it needs before it opens a window.
// Modal dialogs are answered by handlers queued beforehand in the app's ui, so a handler has to be
// set before the command that opens the dialog. What the tests share is global state, namely the
// clock, the visible doors and the department filter, and init and cleanup reset it around each
// run.
class TestMeeting : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void placeSaveRefusalsAndRename_data() { TestApp::AddEngineRows(); }
    void placeSaveRefusalsAndRename();
    void chooserMovesSharedReaders();
    void restrictedOperatorKeepsOtherDoors();
    void placeListCountsAndDeletes_data() { TestApp::AddEngineRows(); }
    void placeListCountsAndDeletes();
    void newMeetingNumberAndDefaults();
    void editorSearchAndSeats_data();
    void editorSearchAndSeats();
    void editorTimeOrder_data();
    void editorTimeOrder();
    void editorSaveKeepsMarksAndHiddenAttendees_data() { TestApp::AddEngineRows(); }
    void editorSaveKeepsMarksAndHiddenAttendees();
    void meetingListDeletes();
    void classification_data();
    void classification();
    void recountAndSummary_data() { TestApp::AddEngineRows(); }
    void recountAndSummary();
    void statisticsListsAndMarks_data() { TestApp::AddEngineRows(); }
    void statisticsListsAndMarks();
    void templatesRenderToPdf_data();
    void templatesRenderToPdf();
    void screenshots();
};

namespace {
// Sorted by all three columns, so the expected lists do not depend on the order in which readers
// were chosen or inserted. A row reads place, controller and reader joined by bars, as in
// "Hall|M0001|1".
const QString kPlaces = QStringLiteral("select vMeetingAddrName,cMacId,cReaderId from MessageAddr order by vMeetingAddrName,cMacId,cReaderId");

// Four readers on three doors. Reader number 1 exists on both controllers, so a reader is
// identified only by the pair of controller and number. Needs a running TestApp, since the rows go
// straight into its database.
void ThreeDoors()
{
    AddDoor(QStringLiteral("M0001"), QStringLiteral("M0001-1"), {1, 2});
    AddDoor(QStringLiteral("M0001"), QStringLiteral("M0001-2"), {3});
    AddDoor(QStringLiteral("M0002"), QStringLiteral("M0002-1"), {1});
}

// Chooses readers (controller, number) into the editor's chosen list, one at a time.
void Choose(frmMeetingAddr &e, const QList<QPair<QString, QString>> &readers)
{
    // QVERIFY2 returns from this helper only: if a reader is not on offer the failure is recorded,
    // the remaining readers are not chosen, and the caller still goes on to its next step.
    for (const auto &r : readers) {
        QTreeWidgetItem *item = ItemOf(e.Chooser->ListView1, r.first, r.second);
        QVERIFY2(item, qPrintable(r.first + r.second));
        // The single move works on the current item, so it has to be selected first.
        e.Chooser->ListView1->setCurrentItem(item);
        e.Chooser->cmdOneFrom1_Click();
    }
}

// Saves a place as the list's new and change commands open the editor.
QString SavePlace(const QString &name, const QList<QPair<QString, QString>> &readers, const QString &old = QString())
{
    frmMeetingAddr e;
    // A null `old` means a new place. An empty but non-null name would count as a change.
    e.EditMode = old.isNull() ? QStringLiteral("new") : QStringLiteral("update");
    e.OldName = old;
    e.txtMeetingAddrName->setText(name);
    // The first load offers the readers, the second adds those already stored for OldName. Readers
    // passed to a change therefore come on top of the stored ones instead of replacing them.
    e.frmMeetngLoadData1();
    if (!old.isNull())
        e.frmMeetngLoadData2();
    Choose(e, readers);
    e.cmdSave_Click();
    // A refusal leaves the dialog unaccepted and gives a null string, which compares equal to
    // QString(). The reason then has to be read from the last message.
    return e.result() == QDialog::Accepted ? QStringLiteral("saved") : QString();
}

// A message stays the last one until another is shown, so the tests read it directly after the
// refusal it belongs to.
QString LastMessage(TestApp &app) { return app.ui().lastText(); }
} // namespace

// Qt Test calls this before each test function and before each of its data rows, so no run starts
// with a clock fixed by an earlier one.
void TestMeeting::init() { SetWorkstationClock(QDateTime()); }
// Qt Test calls this also when a failed check has left the test function early, which is why the
// globals are reset here and not at the end of the tests that change them.
void TestMeeting::cleanup()
{
    SetWorkstationClock(QDateTime());
    SetVisibleDoors(QString());
    // The filter is built from the department list, so both are reset together. Clearing only the
    // list would leave the old filter in force for the next test.
    gUserDeparts.clear();
    gDepartFilter = BuildDepartFilter(QString());
}

// Follows one place through its life: refused, saved, refused as a duplicate, then renamed. The
// steps build on each other, because later ones expect the rows that earlier ones left.
void TestMeeting::placeSaveRefusalsAndRename()
{
    // The macro declares `app` for the engine named in the current data row, so the whole sequence
    // runs once for each engine row.
    TESTAPP_FOR_ENGINE(app);
    ThreeDoors();
    // Refusals in order: the name first, then the readers, then a name already taken.
    QCOMPARE(SavePlace(QStringLiteral("   "), {}), QString());
    QCOMPARE(LastMessage(app), Lang("frmMeetingAddr", "PlaceNameNeed"));
    QCOMPARE(SavePlace(QStringLiteral("Hall"), {}), QString());
    QCOMPARE(LastMessage(app), Lang("frmMeetingAddr", "MeetingPlaceSele"));
    // The surrounding blanks are cut before storing, since the rows below hold plain "Hall". The
    // readers are picked as 2, 1 to show that picking order does not matter.
    QCOMPARE(SavePlace(QStringLiteral(" Hall "), {{"M0001", "2"}, {"M0001", "1"}}), QStringLiteral("saved"));
    QCOMPARE(Rows(kPlaces), (QStringList{"Hall|M0001|1", "Hall|M0001|2"}));
    // A different reader does not help: it is the name that must be free.
    QCOMPARE(SavePlace(QStringLiteral("Hall"), {{"M0002", "1"}}), QString());
    QCOMPARE(LastMessage(app), Lang("frmMeetingAddr", "TipErr1"));
    // A quote is a character like any other; one reader may serve two places.
    QCOMPARE(SavePlace(QStringLiteral("O'Brien's"), {{"M0001", "1"}}), QStringLiteral("saved"));
    QCOMPARE(Rows(QStringLiteral("select cReaderId from MessageAddr where vMeetingAddrName=?"), {"O'Brien's"}), QStringList{"1"});

    // Two meetings for the rename below: one held at the stored place, the other at a place that
    // has no row in MessageAddr.
    AddMeeting(QStringLiteral("20240131_083005"), QStringLiteral("Hall"), "2024-01-31 08:00:00", "2024-01-31 09:00:00", "2024-01-31 17:30:00", {});
    AddMeeting(QStringLiteral("20240131_083006"), QStringLiteral("Typed place"), "2024-01-31 08:00:00", "2024-01-31 09:00:00", "2024-01-31 17:30:00", {});
    // A rename onto another place is refused and changes nothing.
    QCOMPARE(SavePlace(QStringLiteral("O'Brien's"), {}, QStringLiteral("Hall")), QString());
    QCOMPARE(LastMessage(app), Lang("frmMeetingAddr", "TipErr1"));
    // Keeping the name is allowed; a rename carries the meetings along, a typed place stays.
    QCOMPARE(SavePlace(QStringLiteral("Hall"), {}, QStringLiteral("Hall")), QStringLiteral("saved"));
    QCOMPARE(SavePlace(QStringLiteral("Great Hall"), {{"M0001", "3"}}, QStringLiteral("Hall")), QStringLiteral("saved"));
    // Only M0001/3 was chosen for this save. Readers 1 and 2 come from the stored place that the
    // editor loaded, so the rename keeps them.
    QCOMPARE(Rows(kPlaces), (QStringList{"Great Hall|M0001|1", "Great Hall|M0001|2", "Great Hall|M0001|3", "O'Brien's|M0001|1"}));
    QCOMPARE(Rows(QStringLiteral("select MeetingAddress from Meeting order by MeetingNO")), (QStringList{"Great Hall", "Typed place"}));
}

// Tests the two lists of the chooser directly, with Hall already holding reader 1 of both
// controllers. The buttons are pressed by object name, so their connection to the move methods is
// covered too.
void TestMeeting::chooserMovesSharedReaders()
{
    TestApp app;
    QVERIFY(app.ok());
    ThreeDoors();
    QCOMPARE(SavePlace(QStringLiteral("Hall"), {{"M0001", "1"}, {"M0002", "1"}}), QStringLiteral("saved"));
    frmMeetingAddr e;
    e.EditMode = QStringLiteral("update");
    e.OldName = QStringLiteral("Hall");
    // Same order as in SavePlace: first the readers on offer, then the ones stored for OldName.
    e.frmMeetngLoadData1();
    e.frmMeetngLoadData2();
    ReaderChooser *c = e.Chooser;
    // A chosen reader stands in both lists; moving it over removes it there without doubling it.
    QCOMPARE(c->ListView1->topLevelItemCount(), 4);
    c->ListView1->setCurrentItem(ItemOf(c->ListView1, "M0001", "1"));
    Press(c, "cmdOneFrom1");
    // The two entries are M0001/1 and M0002/1, both with number 1. A third "1" would mean that the
    // moved reader had been added again.
    QCOMPARE(ListTexts(c->ListView2, 1), (QStringList{"1", "1"}));
    // Of the four readers on offer only the moved one is gone.
    QCOMPARE(c->ListView1->topLevelItemCount(), 3);
    // All: only the missing readers are appended (M0002/1 is there already), and the list empties.
    Press(c, "cmdAllFrom1");
    QCOMPARE(c->ListView1->topLevelItemCount(), 0);
    QCOMPARE(c->ListView2->topLevelItemCount(), 4);
    QVERIFY(ItemOf(c->ListView2, "M0001", "2") && ItemOf(c->ListView2, "M0001", "3"));
    Press(c, "cmdAllTo1");
    QCOMPARE(c->ListView2->topLevelItemCount(), 0);
    QCOMPARE(c->ListView1->topLevelItemCount(), 4);
    // A double click moves one; the header turns the list's one direction round.
    emit c->ListView1->itemDoubleClicked(c->ListView1->topLevelItem(0), 0);
    QCOMPARE(c->ListView2->topLevelItemCount(), 1);
    // The direction belongs to the list, not to a column, and each click turns it. Clicks on
    // columns 2, 0, 2 give directions A, B, A, so the third click must repeat the order of the
    // first. With a direction kept per column, the second click on column 2 would already turn it.
    emit c->ListView1->header()->sectionClicked(2);
    const QStringList first = ListTexts(c->ListView1, 2);
    emit c->ListView1->header()->sectionClicked(0);
    emit c->ListView1->header()->sectionClicked(2);
    QCOMPARE(ListTexts(c->ListView1, 2), first);
    // A second click in a row on the same column turns the direction, so the text that was last
    // must now come first.
    emit c->ListView1->header()->sectionClicked(2);
    QStringList reversed = first;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(ListTexts(c->ListView1, 2).first(), reversed.first());
}

// An operator who sees only some doors must not lose the other doors' readers by saving a place.
// The place is stored before the restriction is set, so that it holds a reader the operator cannot
// see.
void TestMeeting::restrictedOperatorKeepsOtherDoors()
{
    TestApp app;
    QVERIFY(app.ok());
    ThreeDoors();
    QCOMPARE(SavePlace(QStringLiteral("Hall"), {{"M0001", "1"}, {"M0002", "1"}}), QStringLiteral("saved"));
    // The visible doors are given as door ids joined by slashes. M0002-1 is left out.
    SetVisibleDoors(QStringLiteral("M0001-1/M0001-2"));
    {
        frmMeetingAddr e;
        e.frmMeetngLoadData1();
        QCOMPARE(e.Chooser->ListView1->topLevelItemCount(), 3); // not the reader of M0002-1
    }
    // The operator sees Hall with M0001/1 only, renames it and swaps in M0001/3: M0002/1 stays.
    QCOMPARE(SavePlace(QStringLiteral("Hall B"), {{"M0001", "3"}}, QStringLiteral("Hall")), QStringLiteral("saved"));
    // The hidden reader keeps its row but takes the new name with the others. Otherwise the rename
    // would split the place in two.
    QCOMPARE(Rows(kPlaces), (QStringList{"Hall B|M0001|1", "Hall B|M0001|3", "Hall B|M0002|1"}));
}

// Checks the place list, which shows one row per reader of a place, so counts and ticks concern
// readers and not whole places.
void TestMeeting::placeListCountsAndDeletes()
{
    TESTAPP_FOR_ENGINE(app);
    RegisterMeetingWindows();
    app.loginAs(QStringLiteral("admin"), QStringLiteral("37=111111"));
    ThreeDoors();
    QCOMPARE(SavePlace(QStringLiteral("Hall"), {{"M0001", "1"}, {"M0001", "2"}, {"M0001", "3"}}), QStringLiteral("saved"));
    QCOMPARE(SavePlace(QStringLiteral("Room"), {{"M0001", "1"}, {"M0002", "1"}}), QStringLiteral("saved"));
    // A marker text, set before the window opens. Finding it unchanged below shows that opening
    // and filling the list leaves this global alone.
    gListSql = QStringLiteral("select 'the list under it'");
    auto *list = new frmMeetingAddrAdd;
    // Rows() counts the header row too, hence the minus one: three readers of Hall and two of Room
    // make 5.
    QCOMPARE(list->Grid()->Rows() - 1, 5);
    QCOMPARE(StatusPanelText(2), Lang("frmMeetingAddrAdd", "Tip1") + QStringLiteral("[5]"));
    QCOMPARE(gListSql, QStringLiteral("select 'the list under it'"));
    // A door outside the operator's list hides its reader.
    SetVisibleDoors(QStringLiteral("M0001-1/M0001-2"));
    list->RunCommand(QStringLiteral("cmdFind"));
    // Room's M0002/1 is the hidden one, which takes 5 down to 4. The count changes only because
    // cmdFind runs the query again.
    QCOMPARE(list->Grid()->Rows() - 1, 4);
    SetVisibleDoors(QString());
    list->RunCommand(QStringLiteral("cmdFind"));
    CoolGrid *g = list->Grid();
    // Finds a row by place and "controller/reader", starting at 1 to skip the header, and gives -1
    // if there is none. The tests look rows up again each time, so they do not depend on the order
    // of the grid.
    auto rowOf = [g](const QString &place, const QString &reader) {
        for (int r = 1; r < g->Rows(); ++r)
            if (g->TextMatrix(r, 2) == place && g->TextMatrix(r, 3) + QLatin1Char('/') + g->TextMatrix(r, 4) == reader)
                return r;
        return -1;
    };
    // Cancel keeps ticks and rows; OK with nothing ticked says so.
    g->SetTicked(rowOf("Room", "M0001/1"), true);
    // The queued answer serves the first question only. The later deletes in this test find the
    // queue empty and go through as confirmed.
    app.ui().answers = {Ui::Answer::Cancel};
    list->RunCommand(QStringLiteral("cmdDel"));
    QVERIFY(g->IsTicked(rowOf("Room", "M0001/1")));
    // The cancelled delete kept the tick, so it is taken off by hand to reach the case with
    // nothing ticked.
    g->SetTicked(rowOf("Room", "M0001/1"), false);
    list->RunCommand(QStringLiteral("cmdDel"));
    QCOMPARE(LastMessage(app), Lang("frmMeetingAddrAdd", "MeetingAddrSele"));
    // One of Room's two rows, then every row of Hall: Hall is gone, Room keeps one reader.
    g->SetTicked(rowOf("Room", "M0001/1"), true);
    // With the Room row above, four of the five rows are ticked and M0002/1 of Room is left.
    for (const char *r : {"M0001/1", "M0001/2", "M0001/3"})
        g->SetTicked(rowOf("Hall", QLatin1String(r)), true);
    list->RunCommand(QStringLiteral("cmdDel"));
    QCOMPARE(Rows(kPlaces), QStringList{"Room|M0002|1"});
    QCOMPARE(StatusPanelText(2), Lang("frmMeetingAddrAdd", "Tip1") + QStringLiteral("[1]"));
    // A missing right is refused even on an empty list.
    Exec(QStringLiteral("delete from MessageAddr"));
    list->RunCommand(QStringLiteral("cmdFind"));
    QCOMPARE(StatusPanelText(2), Lang("frmMeetingAddrAdd", "Tip1") + QStringLiteral("[0]"));
    app.loginAs(QStringLiteral("clerk"), QStringLiteral("37=100000"));
    // The count is taken before the command so that exactly one new message can be proved. An
    // older message would not satisfy the check.
    const size_t before = app.ui().shown.size();
    QVERIFY(!list->RunCommand(QStringLiteral("cmdDel")));
    QCOMPARE(app.ui().shown.size(), before + 1);
    // Created with new and given no parent, so the test deletes it itself, while `app` still
    // exists.
    delete list;
}

// A new meeting takes its number from the workstation clock, as date, underscore and time, and the
// editor opens with default times. Nothing is saved here: the dialog is read and rejected.
void TestMeeting::newMeetingNumberAndDefaults()
{
    TestApp app;
    QVERIFY(app.ok());
    RegisterMeetingWindows();
    app.loginAs(QStringLiteral("admin"), QStringLiteral("38=111111"));
    // Fixes the clock at 2024-01-31 08:30:05, which makes the expected number 20240131_083005.
    SetWorkstationClock(QDateTime(QDate(2024, 1, 31), QTime(8, 30, 5)));
    // Occupies the next second only, so the first attempt can still use its own number.
    AddMeeting(QStringLiteral("20240131_083006"), QStringLiteral("Hall"), "2024-01-31 08:00:00", "2024-01-31 09:00:00", "2024-01-31 17:30:00", {});
    QStringList seen;
    // Stands in for the user while the modal editor is open. It notes the fields in the order in
    // which the expected list below names them.
    auto look = [&](QDialog *d) {
        auto *e = qobject_cast<frmMeetingAdd *>(d);
        seen << e->txtMeetingNO->text() << e->dtpSignTime->Text() << e->dtpBeginTime->Text() << e->dtpEndTime->Text()
             << e->EditMode << QString::number(e->ListView1->topLevelItemCount() + e->ListView2->topLevelItemCount())
             << e->cmbMeetingIdenty->currentText() << e->txtSeatNO->text();
        return int(QDialog::Rejected);
    };
    // The editor runs modally inside cmdNew_Click, so the handler has to be queued before the
    // call.
    app.ui().modalHandlers = {look};
    frmMeetingMain list;
    list.cmdNew_Click();
    QCOMPARE(seen, (QStringList{"20240131_083005", "09:00:00", "08:00:00", "17:30:00", "new", "0", Lang("MeetingIdentfy", "Ident0"), ""}));
    // A second already used gives the next free one.
    Exec(QStringLiteral("update Meeting set MeetingNO='20240131_083005'"));
    // Now both ..005 and ..006 are taken. The number has to step over the two and end at ..007.
    Exec(QStringLiteral("insert into Meeting(MeetingNO) values('20240131_083006')"));
    // The handler appends, so without clearing, first() would still give the number from the first
    // opening.
    seen.clear();
    app.ui().modalHandlers = {look};
    list.cmdNew_Click();
    QCOMPARE(seen.first(), QStringLiteral("20240131_083007"));
}

// Seat texts with whether the move is accepted and what is stored. An empty seat is accepted and
// stored as 0. Text, fractions and negative numbers are refused, as is 32768, one above the
// largest signed 16-bit number.
void TestMeeting::editorSearchAndSeats_data()
{
    QTest::addColumn<QString>("seat");
    QTest::addColumn<bool>("moves");
    QTest::addColumn<QString>("stored");
    QTest::newRow("empty") << "" << true << "0";
    QTest::newRow("12") << "12" << true << "12";
    QTest::newRow("x") << "x" << false << "";
    QTest::newRow("1.5") << "1.5" << false << "";
    QTest::newRow("-1") << "-1" << false << "";
    QTest::newRow("32768") << "32768" << false << "";
}

// Takes an editor without its list window through search, move, save and a later change. The seat
// is checked at the move, so rows with a bad seat end there.
void TestMeeting::editorSearchAndSeats()
{
    QFETCH(QString, seat);
    QFETCH(bool, moves);
    QFETCH(QString, stored);
    TestApp app;
    QVERIFY(app.ok());
    AddEmployee(QStringLiteral("E1"), QStringLiteral("Sales"));
    AddEmployee(QStringLiteral("E2"), QStringLiteral("Works"));
    // Has no card, so the searches below never list E3.
    AddEmployee(QStringLiteral("E3"), QStringLiteral("Sales"), false);
    frmMeetingAdd e;
    e.EditMode = QStringLiteral("new");
    e.txtMeetingNO->setText(QStringLiteral("20240131_083005"));
    e.txtMeetingName->setText(QStringLiteral("Board"));
    e.cmdMeetingAddr->setEditText(QStringLiteral("Typed place"));
    e.dtpSignDate->setDate(QDate(2024, 1, 31));
    e.dtpSignTime->SetText(QStringLiteral("09:00:00"));
    e.dtpBeginTime->SetText(QStringLiteral("08:00:00"));
    e.dtpEndTime->SetText(QStringLiteral("17:30:00"));
    // The search in a new meeting lists everyone with a card and empties the attendees.
    e.ListView2->addTopLevelItem(new QTreeWidgetItem({"x", "E9", "x", "0"}));
    Press(&e, "cmdFind");
    QCOMPARE(ListTexts(e.ListView1), (QStringList{"E1", "E2"}));
    QCOMPARE(e.ListView2->topLevelItemCount(), 0);
    e.txtSeatNO->setText(seat);
    // The role and seat chosen at the moment of the move apply to all the attendees moved, here
    // role 2 for both.
    e.cmbMeetingIdenty->setCurrentIndex(2);
    Press(&e, "cmdAllFrom1");
    if (!moves) {
        QCOMPARE(LastMessage(app), Lang("frmMeetingAdd", "ValidInfoNeed"));
        QCOMPARE(e.ListView2->topLevelItemCount(), 0);
        // A refused move leaves nothing to save, so the rest of the test applies only to valid
        // seats.
        return;
    }
    QCOMPARE(e.ListView1->topLevelItemCount(), 0);
    Press(&e, "cmdSave");
    QCOMPARE(e.result(), int(QDialog::Accepted));
    // A successful save clears the mode, which is why the test sets it again before it goes on
    // with the same editor.
    QCOMPARE(e.EditMode, QString());
    // A new attendee is stored as not yet signed: way 0 and no time, seen as the empty text after
    // the last bar.
    QCOMPARE(Rows(QStringLiteral("select vEmpId,vMeetingIdenty,vSeatNO,vSignWay,vSignTime from MeetingSign order by vEmpId")),
             (QStringList{"E1|2|" + stored + "|0|", "E2|2|" + stored + "|0|"}));
    // Saving also creates the six role rows with zero counters. A null in one of the counters
    // would make the SQL sum null, so the zeros prove that all five are filled.
    QCOMPARE(Rows(QStringLiteral("select vMeetingIdentfy,vNeedSign+vActualySign+vRegLeave+vAbsent+vLate from MeetingAnalysis order by vMeetingIdentfy")),
             (QStringList{"0|0", "1|0", "2|0", "3|0", "4|0", "5|0"}));
    QCOMPARE(Rows(QStringLiteral("select MeetingNO,MeetingName,MeetingAddress,MeetingDateTime,SignBeginTime,SignEndTime from Meeting")).size(), 1);
    Recordset rs = ExecuteSql(QStringLiteral("select MeetingDateTime,SignBeginTime from Meeting"));
    // The stored start is put together from the date field and the start time field.
    QCOMPARE(ValueToText(rs.Value(0)), QStringLiteral("2024-01-31 09:00:00"));
    // In a change, the search leaves out stored attendees; one moved back is listed again once.
    e.EditMode = QStringLiteral("update");
    // Loads the attendees from the database again, so the editor is in the state a change begins
    // with.
    e.LoadLV2();
    Press(&e, "cmdFind");
    // E1 and E2 are stored attendees and E3 has no card, so nobody is left to list.
    QCOMPARE(e.ListView1->topLevelItemCount(), 0);
    e.ListView2->setCurrentItem(e.ListView2->topLevelItem(0));
    Press(&e, "cmdOneTo1");
    QCOMPARE(ListTexts(e.ListView1), QStringList{"E1"});
    // The search goes by the stored rows. E1 was moved back but not saved, so E1 still counts as
    // an attendee and a new search drops the name from the list.
    Press(&e, "cmdFind");
    QCOMPARE(ListTexts(e.ListView1), QStringList{});
    // A role name no row has refuses the save instead of storing role 10.
    e.ListView2->topLevelItem(0)->setText(0, QStringLiteral("Nobody"));
    QVERIFY(!e.SaveDB());
    QCOMPARE(LastMessage(app), Lang("frmMeetingAdd", "ValidInfoNeed"));
}

// A save needs begin before start and start before end, with equal times refused. An empty message
// marks the accepted row. In the last row the times are valid, so only the blank name can cause
// the refusal.
void TestMeeting::editorTimeOrder_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("in order") << "08:00:00" << "09:00:00" << "17:30:00" << "Board" << "";
    QTest::newRow("begin = start") << "09:00:00" << "09:00:00" << "17:30:00" << "Board" << "ValidTimeNeed";
    QTest::newRow("start = end") << "08:00:00" << "17:30:00" << "17:30:00" << "Board" << "ValidTimeNeed";
    QTest::newRow("end before begin") << "08:00:00" << "09:00:00" << "07:00:00" << "Board" << "ValidTimeNeed";
    QTest::newRow("unfilled") << "08:00:" << "09:00:00" << "17:30:00" << "Board" << "ValidTimeNeed";
    QTest::newRow("hour 24") << "08:00:00" << "24:00:00" << "17:30:00" << "Board" << "ValidTimeNeed";
    QTest::newRow("blank name") << "08:00:00" << "09:00:00" << "17:30:00" << "   " << "ValidInfoNeed";
}

// Tries to save each row twice, first without and then with an attendee. This shows both that the
// time and name checks come first and that a valid meeting is still refused while it has no
// attendees.
void TestMeeting::editorTimeOrder()
{
    QFETCH(QString, begin);
    QFETCH(QString, at);
    QFETCH(QString, end);
    QFETCH(QString, name);
    QFETCH(QString, message);
    TestApp app;
    QVERIFY(app.ok());
    AddEmployee(QStringLiteral("E1"), QStringLiteral("Sales"));
    frmMeetingAdd e;
    e.EditMode = QStringLiteral("new");
    e.txtMeetingNO->setText(QStringLiteral("20240131_083005"));
    e.txtMeetingName->setText(name);
    e.cmdMeetingAddr->setEditText(QStringLiteral("Hall"));
    e.dtpBeginTime->SetText(begin);
    e.dtpSignTime->SetText(at);
    e.dtpEndTime->SetText(end);
    QCOMPARE(e.SaveDB(), false); // no attendee yet, or a refusal before that test
    // For the valid row the message is the one about missing attendees. For the others it is their
    // own refusal, although attendees are missing there as well.
    QCOMPARE(LastMessage(app), Lang("frmMeetingAdd", message.isEmpty() ? "TipErr1" : qPrintable(message)));
    Press(&e, "cmdFind");
    Press(&e, "cmdAllFrom1");
    // With E1 added, only the valid row may pass. The refused ones must still leave the Meeting
    // table empty.
    QCOMPARE(e.SaveDB(), message.isEmpty());
    QCOMPARE(Rows(QStringLiteral("select count(*) from Meeting")), QStringList{message.isEmpty() ? "1" : "0"});
}

// A change to a meeting must keep the marks of attendees who stay and leave alone those whom the
// operator may not see. The second half checks that a failing save leaves the stored data as it
// was.
void TestMeeting::editorSaveKeepsMarksAndHiddenAttendees()
{
    TESTAPP_FOR_ENGINE(app);
    RegisterMeetingWindows();
    app.loginAs(QStringLiteral("admin"), QStringLiteral("38=111111"));
    for (const char *id : {"E1", "E2", "E3"})
        AddEmployee(QLatin1String(id), QStringLiteral("Sales"));
    AddEmployee(QStringLiteral("W1"), QStringLiteral("Works"));
    AddMeeting(QStringLiteral("20240131_083005"), QStringLiteral("Hall"), "2024-01-31 08:00:00", "2024-01-31 09:00:00", "2024-01-31 17:30:00",
               {{"E1", 0, 1, "2024-01-31 08:10:00"}, {"E2", 1, 2, "2024-01-31 08:20:00"}, {"W1", 0, 1, "2024-01-31 08:30:00"}});
    // Sets the counters to a wrong value, so that the zero sum after the save can only come from
    // the save itself.
    Exec(QStringLiteral("update MeetingAnalysis set vNeedSign=5"));
    // A Sales-only operator changes the meeting: drops E2, adds E3, keeps E1. W1 is not theirs.
    gUserDeparts = QStringLiteral("Sales");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    frmMeetingMain list;
    // First checks what the editor loaded: E1 and E2 as attendees without W1, and E3 as the only
    // candidate. Anything else is rejected without a save, and the row checks after the call then
    // fail.
    app.ui().modalHandlers = {[](QDialog *d) {
        auto *e = qobject_cast<frmMeetingAdd *>(d);
        if (ListTexts(e->ListView2, 1) != QStringList{"E1", "E2"} || ListTexts(e->ListView1) != QStringList{"E3"})
            return int(QDialog::Rejected);
        e->ListView2->setCurrentItem(ItemOf(e->ListView2, "E2", QString(), 1));
        Press(e, "cmdOneTo1");
        // The seat is set before the move, because a move takes the value the field holds at that
        // time.
        e->txtSeatNO->setText(QStringLiteral("7"));
        // E3 is still first: E2, moved back just before, stands behind it. The stored rows below
        // would show E2 if the order were different.
        e->ListView1->setCurrentItem(e->ListView1->topLevelItem(0));
        Press(e, "cmdOneFrom1");
        e->txtMeetingName->setText(QStringLiteral("Board's meeting"));
        Press(e, "cmdSave");
        return e->result();
    }};
    list.cmdUpdate_Click();
    QCOMPARE(Rows(QStringLiteral("select vEmpId,vSeatNO,vSignWay,vSignTime from MeetingSign order by vEmpId")).size(), 3);
    const QStringList rows = Rows(QStringLiteral("select vEmpId,vSeatNO,vSignWay from MeetingSign order by vEmpId"));
    // E1 keeps way 1 although the operator saved the list anew, E3 starts unsigned at seat 7, W1
    // is untouched and E2 is gone.
    QCOMPARE(rows, (QStringList{"E1|0|1", "E3|7|0", "W1|0|1"}));
    QCOMPARE(Rows(QStringLiteral("select MeetingName from Meeting")), QStringList{"Board's meeting"});
    QCOMPARE(Rows(QStringLiteral("select sum(vNeedSign),count(*) from MeetingAnalysis")), QStringList{"0|6"});

    // A save that fails changes nothing and keeps the editor open.
    Exec(QStringLiteral("drop table MeetingAnalysis"));
    // Statements prepared earlier may still refer to the dropped table, so they are thrown away
    // before the editor runs its queries.
    ForgetPreparedStatements();
    frmMeetingAdd e;
    e.EditMode = QStringLiteral("update");
    e.txtMeetingNO->setText(QStringLiteral("20240131_083005"));
    e.txtMeetingName->setText(QStringLiteral("Renamed"));
    e.cmdMeetingAddr->setEditText(QStringLiteral("Hall"));
    e.dtpSignDate->setDate(QDate(2024, 1, 31));
    e.dtpSignTime->SetText(QStringLiteral("09:00:00"));
    e.dtpBeginTime->SetText(QStringLiteral("08:00:00"));
    e.dtpEndTime->SetText(QStringLiteral("17:30:00"));
    e.LoadLV2();
    Press(&e, "cmdSave");
    QVERIFY(e.result() != QDialog::Accepted);
    QCOMPARE(e.EditMode, QStringLiteral("update"));
    // The name stays the old one, so the failed save did not leave a half-finished change behind.
    QCOMPARE(Rows(QStringLiteral("select MeetingName from Meeting")), QStringList{"Board's meeting"});
    QVERIFY(LastMessage(app).contains(QStringLiteral("SaveDB")));
}

// Deleting a meeting must also delete its attendees and role rows, so each of the four meetings
// gets an attendee and the three tables are checked one by one.
void TestMeeting::meetingListDeletes()
{
    TestApp app;
    QVERIFY(app.ok());
    RegisterMeetingWindows();
    app.loginAs(QStringLiteral("admin"), QStringLiteral("38=111111"));
    for (const char *no : {"20240101_000001", "20240101_000002", "20240101_000003", "20240101_000004"})
        AddMeeting(QLatin1String(no), QStringLiteral("Hall"), "2024-01-01 08:00:00", "2024-01-01 09:00:00", "2024-01-01 10:00:00",
                   {{"E1", 0, 0, ""}});
    frmMeetingMain list;
    CoolGrid *g = list.Grid();
    QCOMPARE(g->Rows() - 1, 4);
    QCOMPARE(StatusPanelText(2), Lang("frmMeetingMain", "Tip1") + QStringLiteral("[4]"));
    QCOMPARE(ValueToText(g->TextMatrix(1, 4)), QStringLiteral("2024-01-01 09:00:00"));
    // Cancel reloads, ticks gone; OK with nothing ticked says so; three ticked go with their rows.
    g->SetTicked(1, true);
    app.ui().answers = {Ui::Answer::Cancel};
    list.RunCommand(QStringLiteral("cmdDelete"));
    // Unlike the place list, which keeps its ticks after Cancel, this list loads again and loses
    // them.
    QVERIFY(!g->IsTicked(1));
    list.RunCommand(QStringLiteral("cmdDelete"));
    QCOMPARE(LastMessage(app), Lang("frmMeetingMain", "MeetingSele"));
    // The ticked rows have a gap, so exactly the third meeting must survive. Rows lie in order of
    // number, which makes row 3 the meeting ..003.
    for (int r : {1, 2, 4})
        g->SetTicked(r, true);
    list.RunCommand(QStringLiteral("cmdDelete"));
    QCOMPARE(Rows(QStringLiteral("select MeetingNO from Meeting")), QStringList{"20240101_000003"});
    QCOMPARE(Rows(QStringLiteral("select distinct vMeetingNO from MeetingSign")), QStringList{"20240101_000003"});
    QCOMPARE(Rows(QStringLiteral("select distinct vMeetingNO from MeetingAnalysis")), QStringList{"20240101_000003"});
    QCOMPARE(g->Rows() - 1, 1);
}

// Times around the three limits for a card (way 0), a mark by hand (1) and leave (2). An empty
// class text means that the attendee falls into none of the four.
void TestMeeting::classification_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("at");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("classes"); // s signed, l late, v leave, a absent
    const char *B = "2024-01-31 08:00:00", *M = "2024-01-31 09:00:00", *E = "2024-01-31 17:30:00";
    QTest::newRow("card before start") << 0 << "2024-01-31 08:30:00" << B << M << E << "s";
    // The limits themselves belong to no class: a card time equal to begin, start or end is
    // neither signed, late nor absent.
    QTest::newRow("card = begin") << 0 << B << B << M << E << "";
    QTest::newRow("card = start") << 0 << M << B << M << E << "";
    QTest::newRow("card = end") << 0 << E << B << M << E << "";
    QTest::newRow("card start + 1 s") << 0 << "2024-01-31 09:00:01" << B << M << E << "l";
    QTest::newRow("card begin - 1 s") << 0 << "2024-01-31 07:59:59" << B << M << E << "a";
    // Shows that times are compared as times. As text, "2024-1-31 8:30" would sort after the end
    // of the meeting, because "1" is greater than "0".
    QTest::newRow("card short form") << 0 << "2024-1-31 8:30" << B << M << E << "s";
    // For a mark by hand the limits do not matter: 10:00 is after the start and still counts as
    // signed. Without a time it counts as absent, and so does leave.
    QTest::newRow("hand after start") << 1 << "2024-01-31 10:00:00" << B << M << E << "s";
    QTest::newRow("hand untimed") << 1 << "" << B << M << E << "a";
    QTest::newRow("leave untimed") << 2 << "" << B << M << E << "a";
    QTest::newRow("leave") << 2 << "2024-01-31 10:00:00" << B << M << E << "v";
    QTest::newRow("unknown way") << 3 << "2024-01-31 08:30:00" << B << M << E << "";
    // Out of order (start before begin): a card time can pass two tests.
    QTest::newRow("misordered") << 0 << "2024-01-31 08:30:00" << "2024-01-31 09:00:00" << "2024-01-31 08:00:00" << E << "la";
}

void TestMeeting::classification()
{
    QFETCH(int, way);
    QFETCH(QString, time);
    QFETCH(QString, begin);
    QFETCH(QString, at);
    QFETCH(QString, end);
    QFETCH(QString, classes);
    // The start time comes before the begin here, unlike in the data columns. Swapping the two
    // would still compile, since all are strings.
    const SignClass c = ClassifyAttendee(way, time, at, begin, end);
    QString got;
    // The flags are tested separately because more than one can be set. With begin 09:00 and start
    // 08:00, a card at 08:30 is after the start and before the begin, which gives "la".
    if (c.signedIn)
        got += QLatin1Char('s');
    if (c.late)
        got += QLatin1Char('l');
    if (c.onLeave)
        got += QLatin1Char('v');
    if (c.absent)
        got += QLatin1Char('a');
    QCOMPARE(got, classes);
}

// Recounts the role rows from the attendees and then checks the two grid layouts that show them.
// The groups of eight are chosen so that percentages fall on exact halves and show the rounding.
void TestMeeting::recountAndSummary()
{
    TESTAPP_FOR_ENGINE(app);
    const char *B = "2024-01-31 08:00:00", *M = "2024-01-31 09:00:00", *E = "2024-01-31 17:30:00";
    // Role 0: 1 of 8 signed; role 1: 3 of 8; role 2: 7 of 8 with one late and one on leave.
    QList<Attendee> people;
    // A0 alone is marked by hand, at the start time itself. The other seven have way 0 and no time
    // and count as absent.
    for (int i = 0; i < 8; ++i)
        people.append({QStringLiteral("A%1").arg(i), 0, i < 1 ? 1 : 0, i < 1 ? QString::fromLatin1(M) : QString()});
    for (int i = 0; i < 8; ++i)
        people.append({QStringLiteral("B%1").arg(i), 1, i < 3 ? 1 : 0, i < 3 ? QString::fromLatin1(B) : QString()});
    for (int i = 0; i < 8; ++i)
        people.append({QStringLiteral("C%1").arg(i), 2, i < 7 ? 1 : 0, i < 7 ? QStringLiteral("2024-01-31 08:30:00") : QString()});
    AddMeeting(QStringLiteral("20240131_083005"), QStringLiteral("Hall"), B, M, E, people);
    // A card at 09:10 is after the start, so C6 moves from signed to late. With C7 put on leave
    // below, role 2 has 6 signed, 1 on leave, 1 late and nobody absent.
    Exec(QStringLiteral("update MeetingSign set vSignWay=0,vSignTime='2024-01-31 09:10:00' where vEmpId='C6'"));
    Exec(QStringLiteral("update MeetingSign set vSignWay=2,vSignTime='2024-01-31 09:10:00' where vEmpId='C7'"));
    AddMeeting(QStringLiteral("20240131_083006"), QStringLiteral("Hall"), B, M, E, {});
    // Wrong counters everywhere, also for the meeting without attendees. The recount must
    // overwrite them, even where there is nobody to count.
    Exec(QStringLiteral("update MeetingAnalysis set vNeedSign=9,vAbsent=4"));
    QVERIFY(RecountMeetings());
    QCOMPARE(Rows(QStringLiteral("select vMeetingIdentfy,vNeedSign,vActualySign,vRegLeave,vAbsent,vLate from MeetingAnalysis "
                                 "where vMeetingNO='20240131_083005' order by vMeetingIdentfy")),
             (QStringList{"0|8|1|0|7|0", "1|8|3|0|5|0", "2|8|6|1|0|1", "3|0|0|0|0|0", "4|0|0|0|0|0", "5|0|0|0|0|0"}));
    QCOMPARE(Rows(QStringLiteral("select sum(vNeedSign+vActualySign+vRegLeave+vAbsent+vLate) from MeetingAnalysis where vMeetingNO='20240131_083006'")),
             QStringList{"0"});

    // Gives the texts of one row from column `from` up to and including `to`.
    const auto cells = [](const CoolGrid &g, int row, int from, int to) {
        QStringList out;
        for (int c = from; c <= to; ++c)
            out << g.TextMatrix(row, c);
        return out;
    };
    CoolGrid grid;
    grid.SetCols(8);
    grid.SetFormatString(Lang("frmMeetingStatistics", "FormatString2"));
    // The pair holds the first column used and whether the Sum percentage is cut instead of
    // rounded. Both calls for a grid must be given the same pair.
    PrepareTotalGrid(&grid, {1, false}, QStringLiteral("Sum"));
    FillTotalGrid(&grid, QStringLiteral("20240131_083005"), {1, false});
    // 1 of 8 is 12.5 and shows as 12%, while 3 of 8 is 37.5 and shows as 38%: exact halves go to
    // the even number.
    QCOMPARE(cells(grid, 1, 1, 7), (QStringList{Lang("MeetingIdentfy", "Ident0"), "8", "1", "0", "7", "0", "12%"}));
    QCOMPARE(grid.TextMatrix(2, 7), QStringLiteral("38%"));
    QCOMPARE(grid.TextMatrix(3, 7), QStringLiteral("75%"));
    // Role 3 has no attendees. It shows 0% instead of dividing by zero.
    QCOMPARE(grid.TextMatrix(4, 7), QStringLiteral("0%"));
    // Row 7 follows the header and the six roles. 10 of 24 is 41.67, which rounds to 42%.
    QCOMPARE(cells(grid, 7, 1, 7), (QStringList{"Sum", "24", "10", "1", "12", "1", "42%"}));
    // The live window's layout: one column to the left, the Sum percentage cut.
    Exec(QStringLiteral("update MeetingSign set vSignWay=1,vSignTime='2024-01-31 08:30:00' where vEmpId in ('C6','C7')"));
    Exec(QStringLiteral("delete from MeetingSign where vEmpId like 'A%' or vEmpId like 'B%'"));
    QVERIFY(RecountMeetings());
    // C7 goes back to unsigned, way 0 and then no time, which leaves 7 of the 8 in role 2 signed.
    // As the other roles are now empty, the role row and the Sum row work from the same figures.
    Exec(QStringLiteral("update MeetingSign set vSignWay=0 where vEmpId='C7'"));
    Exec(QStringLiteral("update MeetingSign set vSignTime=null where vEmpId='C7'"));
    QVERIFY(RecountMeetings());
    CoolGrid live;
    live.SetCols(7);
    live.SetFormatString(Lang("frmMeetingReal", "FormatString2"));
    PrepareTotalGrid(&live, {0, true}, QStringLiteral("Sum"));
    FillTotalGrid(&live, QStringLiteral("20240131_083005"), {0, true});
    // The same 87.5 gives 88% in the role row, rounded to even, and 87% in the Sum row, where it
    // is cut.
    QCOMPARE(live.TextMatrix(3, 6), QStringLiteral("88%"));
    QCOMPARE(live.TextMatrix(7, 6), QStringLiteral("87%"));
    QCOMPARE(live.TextMatrix(7, 0), QStringLiteral("Sum"));
}

// Covers the statistics window for an operator limited to Sales: what is listed and what is
// counted, marking and clearing by hand, and the export. The second meeting with E1 is there to
// show that marks stay within one meeting.
void TestMeeting::statisticsListsAndMarks()
{
    TESTAPP_FOR_ENGINE(app);
    RegisterShellWindows();
    RegisterMeetingWindows();
    // The last digit is 0 here and 1 in the later login. That is the only difference between the
    // refused and the accepted export.
    app.loginAs(QStringLiteral("admin"), QStringLiteral("38=111110"));
    AddEmployee(QStringLiteral("E1"), QStringLiteral("Sales"));
    AddEmployee(QStringLiteral("E2"), QStringLiteral("Sales"));
    AddEmployee(QStringLiteral("W1"), QStringLiteral("Works"));
    const char *B = "2024-01-31 08:00:00", *M = "2024-01-31 09:00:00", *E = "2024-01-31 17:30:00";
    AddMeeting(QStringLiteral("20240131_083005"), QStringLiteral("Hall"), B, M, E, {{"E1", 0, 0, ""}, {"E2", 1, 0, ""}, {"W1", 1, 0, ""}});
    AddMeeting(QStringLiteral("20240131_083006"), QStringLiteral("Hall"), B, M, E, {{"E1", 0, 0, ""}});
    gUserDeparts = QStringLiteral("Sales");
    gDepartFilter = BuildDepartFilter(gUserDeparts);
    frmMeetingStatistics s(QStringLiteral("20240131_083005"));
    QCOMPARE(s.CoolGrid1[1]->Rows() - 1, 2); // W1 is counted, not listed
    QCOMPARE(s.CoolGrid1[1]->TextMatrix(1, 1), QStringLiteral("Name E1"));
    QCOMPARE(s.CoolGrid2->TextMatrix(1, 1), Lang("MeetingIdentfy", "Ident0"));
    // Nobody has signed yet, so both visible attendees stand in this list.
    QCOMPARE(s.CoolGrid1[4]->Rows() - 1, 2);
    // The Sum row counts all three attendees, W1 among them, although the lists show only two.
    QCOMPARE(s.CoolGrid2->TextMatrix(7, 2), QStringLiteral("3"));
    // Marking: the Sales attendees only, this meeting only; nothing ticked, a bad time.
    app.ui().modalHandlers = {[&](QDialog *d) {
        auto *m = qobject_cast<frmEmpSelext *>(d);
        // Checks the window, its caption for signing and the two rows on offer. If one of them is
        // wrong, the dialog is rejected and the message checks below fail.
        if (!m || m->windowTitle() != Lang("frmEmpSelext", "Caption1") || m->Grid->Rows() - 1 != 2)
            return int(QDialog::Rejected);
        // Nothing is ticked yet, so this press is refused with ErrTip1. The next one has ticks but
        // the time 25:00, and is refused with ValidTimeNeed.
        Press(m, "cmdAdd");
        m->dtpTime->SetText(QStringLiteral("25:00"));
        m->Grid->TickAll(true);
        Press(m, "cmdAdd");
        m->dtpDate->setDate(QDate(2024, 1, 31));
        m->dtpTime->SetText(QStringLiteral("08:00"));
        // The third attempt goes through the action of the same name instead of the button, so
        // both ways to the command are covered.
        for (QAction *a : m->findChildren<QAction *>())
            if (a->objectName() == QLatin1String("cmdAdd"))
                a->trigger();
        return m->result();
    }};
    s.OpenManualSign();
    QVERIFY(app.ui().shown.size() >= 2);
    // The two refusals are the last messages shown, in that order, so the successful marking added
    // none of its own.
    QCOMPARE(app.ui().shown[app.ui().shown.size() - 2].text, Lang("frmEmpSelext", "ErrTip1"));
    QCOMPARE(app.ui().shown.back().text, Lang("frmEmpSelext", "ValidTimeNeed"));
    QStringList marks = Rows(QStringLiteral("select vMeetingNO,vEmpId,vSignWay from MeetingSign order by vMeetingNO,vEmpId"));
    QCOMPARE(marks, (QStringList{"20240131_083005|E1|1", "20240131_083005|E2|1", "20240131_083005|W1|0", "20240131_083006|E1|0"}));
    Recordset rs = ExecuteSql(QStringLiteral("select vSignTime from MeetingSign where vEmpId='E1' and vMeetingNO='20240131_083005'"));
    // The time was entered as 08:00 and is stored with the chosen date and with seconds.
    QCOMPARE(ValueToText(rs.Value(0)), QStringLiteral("2024-01-31 08:00:00"));
    // The lists follow only after Refresh.
    QCOMPARE(s.CoolGrid1[2]->Rows() - 1, 0);
    s.RefreshStatistics();
    QCOMPARE(s.CoolGrid1[2]->Rows() - 1, 2);
    QCOMPARE(s.CoolGrid1[2]->TextMatrix(1, 5), Lang("frmMeetingStatistics", "SignCard"));
    // The Sum row now has two signed, E1 and E2. W1 stays unsigned.
    QCOMPARE(s.CoolGrid2->TextMatrix(7, 3), QStringLiteral("2"));
    // Clearing in leave mode.
    app.ui().modalHandlers = {[](QDialog *d) {
        auto *m = qobject_cast<frmEmpSelext *>(d);
        // Row 1 is E1, who was marked as signed before. The clearing goes back to way 0 without a
        // time even though the window was opened for leave.
        m->Grid->SetTicked(1, true);
        for (QAction *a : m->findChildren<QAction *>())
            if (a->objectName() == QLatin1String("cmdDel"))
                a->trigger();
        return m->result();
    }};
    s.OpenRegLeave();
    QCOMPARE(Rows(QStringLiteral("select vSignWay,vSignTime from MeetingSign where vMeetingNO='20240131_083005' and vEmpId='E1'")), QStringList{"0|"});
    // Export by tab, refused without the right.
    s.ExportStatistics();
    QCOMPARE(app.ui().shown.back().title, Lang("Public", "Error"));
    app.loginAs(QStringLiteral("admin"), QStringLiteral("38=111111"));
    QStringList callers;
    // The grid follows the current tab: 5 exports the totals and 0 the first list. The caller name
    // ends in the list's number, so CoolGrid1[1] becomes "CoolGrid11".
    for (int tab : {5, 0}) {
        s.tb->setCurrentIndex(tab);
        app.ui().modalHandlers = {[&](QDialog *d) {
            // The export dialog tells through this property which grid it was opened for.
            // Rejecting it ends the export there.
            callers << d->property("CallerName").toString();
            return int(QDialog::Rejected);
        }};
        s.ExportStatistics();
    }
    QCOMPARE(callers, (QStringList{"frmMeetingStatisticsCoolGrid2", "frmMeetingStatisticsCoolGrid11"}));
}

// With VELMORA_SCREENSHOTS=<folder>: the meeting windows over a little data, in two languages.
void TestMeeting::templatesRenderToPdf_data()
{
    // The test takes the language and not the engine from its row. It runs on SQLite throughout.
    QTest::addColumn<QString>("language");
    for (const char *language : {"English", "ChineseSimple", "ChineseTraditional"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// Each list prints through its own template in every language: the template's columns are the
// ones the list hands over, and the report comes out as a PDF.
void TestMeeting::templatesRenderToPdf()
{
    QFETCH(QString, language);
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    RegisterMeetingWindows();
    app.loginAs(QStringLiteral("admin"), DefaultPowerDetail(1));
    ThreeDoors();
    QCOMPARE(SavePlace(QStringLiteral("Hall"), {{"M0001", "1"}, {"M0001", "2"}}), QStringLiteral("saved"));
    AddEmployee(QStringLiteral("E1"), QStringLiteral("Sales"));
    AddMeeting(QStringLiteral("20240131_083005"), QStringLiteral("Hall"), "2024-01-31 08:00:00", "2024-01-31 09:00:00",
               "2024-01-31 17:30:00", {{"E1", 0, 1, "2024-01-31 08:10:00"}});
    frmMeetingAddrAdd places;
    frmMeetingMain meetings;
    // The casts give both windows their common base type, which the braced list needs in order to
    // have one element type.
    for (ListWindow *list : {static_cast<ListWindow *>(&places), static_cast<ListWindow *>(&meetings)}) {
        // Cleared for each window, so the count of one below proves that this print opened the
        // preview, and only that.
        app.ui().modalNames.clear();
        QVERIFY(list->RunCommand(QStringLiteral("cmdPrint")));
        QCOMPARE(app.ui().modalNames.size(), size_t(1));
        QCOMPARE(app.ui().modalNames.front(), QStringLiteral("ACRptPreview"));
        // The engine is looked up as a child of the list window and still holds the report after
        // the preview has closed, so the PDF comes from the same report.
        auto *engine = list->findChild<ACRptEngine *>();
        QVERIFY(engine);
        // Named after the window, so the second report does not overwrite the first.
        const QString pdf = app.file(list->objectName() + QStringLiteral(".pdf"));
        QVERIFY2(engine->RenderToPdf(pdf), qPrintable(list->objectName() + QStringLiteral(": ") + engine->LastError()));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }
}

// Saves pictures for people to look at and compares nothing. Without the environment variable it
// is skipped, so a normal run neither opens these windows nor writes files.
void TestMeeting::screenshots()
{
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("set VELMORA_SCREENSHOTS to a folder to save screenshots");
    for (const QString &language : {QStringLiteral("English"), QStringLiteral("ChineseSimple")}) {
        // A new app for each language, so the data is entered again each time and the windows are
        // built with that language's texts.
        TestApp app(TestApp::Engine::SQLite, language);
        QVERIFY(app.ok());
        app.loginAs(QStringLiteral("admin"), QStringLiteral("37=111111/38=111111"));
        ThreeDoors();
        SavePlace(QStringLiteral("Hall A"), {{"M0001", "1"}, {"M0001", "3"}});
        // Four employees but only three attendees below, so 0004 remains to be offered in the
        // meeting editor.
        for (const char *id : {"0001", "0002", "0003", "0004"})
            AddEmployee(QLatin1String(id), QStringLiteral("Sales"));
        AddMeeting(QStringLiteral("20240131_083005"), QStringLiteral("Hall A"), "2024-01-31 08:00:00", "2024-01-31 09:00:00",
                   "2024-01-31 17:30:00", {{"0001", 0, 1, "2024-01-31 08:20:00"}, {"0002", 3, 2, "2024-01-31 08:00:00"}, {"0003", 3, 0, ""}});
        // The fixture inserts the role rows without counters. The recount fills them before the
        // live and statistics windows are opened.
        RecountMeetings();
        // Shows a window, waits until it is exposed and saves its picture as name and language. A
        // failed check leaves only this lambda, so the next windows are still tried.
        auto save = [&](QWidget *w, const char *name) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // Exposed does not yet mean fully drawn, so the event loop gets a little more time
            // before the grab.
            QTest::qWait(200);
            QVERIFY(w->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, QLatin1String(name), language)));
        };
        { frmMeetingAddrAdd w; save(&w, "meeting-places"); }
        {
            // Here the test sets the name field itself, as SavePlace does, and then loads the
            // offered and the stored readers in the usual order.
            frmMeetingAddr w;
            w.OldName = QStringLiteral("Hall A");
            w.txtMeetingAddrName->setText(w.OldName);
            w.frmMeetngLoadData1();
            w.frmMeetngLoadData2();
            save(&w, "meeting-place-editor");
        }
        { frmMeetingMain w; w.resize(1000, 400); save(&w, "meetings"); }
        {
            frmMeetingAdd w;
            w.txtMeetingNO->setText(QStringLiteral("20240131_083005"));
            // Number and mode are set before the two loads, so the lists are filled for a change
            // of this meeting and not for a new one.
            w.EditMode = QStringLiteral("update");
            w.LoadLV1();
            w.LoadLV2();
            save(&w, "meeting-editor");
            w.SSTab1->setCurrentIndex(1);
            save(&w, "meeting-attendees");
        }
        { frmMeetingReal w(QStringLiteral("20240131_083005"), QStringLiteral("Hall A")); save(&w, "meeting-live"); }
        {
            frmMeetingStatistics w(QStringLiteral("20240131_083005"));
            save(&w, "meeting-statistics");
            // Tab 5 holds the totals, the same tab that the export test uses.
            w.tb->setCurrentIndex(5);
            save(&w, "meeting-summary");
            // Opened directly in signing mode on top of the statistics window `w`, which therefore
            // has to stay alive until the picture is saved.
            frmEmpSelext m(&w, QStringLiteral("Sign"));
            save(&m, "meeting-marking");
        }
    }
}

// Creates the application object and runs the private slots as tests. The class with Q_OBJECT is
// declared in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(TestMeeting)
#include "tst_meeting.moc"
