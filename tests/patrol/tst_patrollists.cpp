// The patrol lists by control name, on both engines: guards and checkpoints on the chooser, the
// route editor and list, task planning, the task editor and list, and the two reports; each
// with an operator restricted to departments or doors.
#include "PatrolFixture.h"

#include "Controls.h"
#include "core/BulkWriter.h"
#include "core/Rights.h"
#include "core/WorkstationClock.h"
#include "patrol/PatrolCalculation.h"
#include "patrol/PatrolReportWindow.h"
#include "patrol/PatrolWindows.h"
#include "patrol/frmPatrolData.h"
#include "patrol/frmPatrolMan.h"
#include "patrol/frmPatrolPlace.h"
#include "patrol/frmPatrolRoute.h"
#include "patrol/frmPatrolSetting.h"
#include "patrol/frmPatrolRouteAdd.h"
#include "patrol/frmPatrolTask.h"
#include "patrol/frmPatrolTaskAdd.h"
#include "patrol/frmPatrolTaskUpdate.h"
#include "reports/ACRptEngine.h"
#include "personnel/PersonnelWindows.h"
#include "shell/frmQFind.h"
#include "records/RecordWindows.h"
#include "shell/CoolGrid.h"
#include "shell/CoolGridLists.h"
#include "shell/ShellWindows.h"
#include "shell/StatusPanels.h"
#include "shell/WindowRegistry.h"
#include "shell/TimeTextBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

// Drives the patrol windows as an operator would: a test stores doors, guards, routes and tasks
// through the fixture, opens a window, presses its buttons by control name and checks the lists,
// the last message shown and the stored rows. Dialogs that a window opens are answered by handlers
// or answers queued beforehand in app.ui(), so these have to be set before the command that opens
// them. Login rights, department and door filters and the workstation clock are shared global
// state; init fixes the clock, and cleanup resets it and the login state.
class TestPatrolLists : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        RegisterShellWindows();
        RegisterPersonnelWindows();
        RegisterPatrolWindows();
        RegisterRecordWindows();
    }
    // Windows take their default dates from this clock; taskPlanning expects 10 March 2026 in the
    // date box. The PDF and screenshot tests move it to March 2024, where their data lies.
    void init() { SetWorkstationClock(QDateTime(QDate(2026, 3, 10), QTime(10, 0))); }
    // Qt Test calls this after each data row, failed ones included, so an early return from a test
    // cannot leave its fixed clock or an operator's filters to the next.
    void cleanup()
    {
        SetWorkstationClock(QDateTime());
        ClearLoginState();
    }
    void guards_data() { TestApp::AddEngineRows(); }
    void guards();
    void checkpoints_data() { TestApp::AddEngineRows(); }
    void checkpoints();
    void routeEditor_data() { TestApp::AddEngineRows(); }
    void routeEditor();
    void routeList_data() { TestApp::AddEngineRows(); }
    void routeList();
    void taskPlanning_data() { TestApp::AddEngineRows(); }
    void taskPlanning();
    void taskListAndEditor_data() { TestApp::AddEngineRows(); }
    void taskListAndEditor();
    void reports_data() { TestApp::AddEngineRows(); }
    void reports();
    void detailCountFollowsFirstScreen_data() { TestApp::AddEngineRows(); }
    void detailCountFollowsFirstScreen();
    void employeeSearch_data();
    void employeeSearch();
    void templatesRenderToPdf_data();
    void templatesRenderToPdf();
    void screenshots();
};

namespace {
QString ListLang(const char *section, const char *key) { return LangText(QLatin1String(section), QLatin1String(key)); }

// Column 0 is returned together with column 1 as "M0001/2", because a controller alone does not
// name a reader. Another column comes alone; the guard tests use 1, the employee number.
QStringList Texts(const QTreeWidget *list, int col = 0)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(col) + (col == 0 ? QStringLiteral("/") + list->topLevelItem(i)->text(1) : QString());
    return out;
}

// A null `second` matches on the first column alone; an empty text that is not null is compared.
// On no match QFAIL marks the test failed but leaves only this helper, so the caller goes on with
// the item that was current before.
void Select(QTreeWidget *list, const QString &first, const QString &second = QString())
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->text(0) == first && (second.isNull() || item->text(1) == second)) {
            list->setCurrentItem(item);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no row ") + first + QLatin1Char('/') + second));
}

// Skips the header rows and joins the columns from `from` to `to`, both included. It reads the
// stored cell texts, so a value that the grid shows blank because it is merged with the row above
// is still returned; what is shown is read through the model instead.
QStringList GridRows(CoolGrid *grid, int from, int to)
{
    QStringList rows;
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
        QStringList cells;
        for (int c = from; c <= to; ++c)
            cells << grid->TextMatrix(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void TwoDepartments()
{
    Exec(QStringLiteral("insert into Depart(vDepart) values('D1')"));
    Exec(QStringLiteral("insert into Depart(vDepart) values('D2')"));
}

// Limits the operator without a new login: the plain lists and the filters built from them are set
// together, so the two cannot disagree. An open window follows the change at its next query, which
// the reports test relies on.
void Restrict(const QString &departs, const QString &doors = QString())
{
    gUserDeparts = departs;
    gDepartFilter = BuildDepartFilter(departs);
    gUserDoors = doors;
    gDoorFilter = BuildDoorFilter(doors);
}
} // namespace

// Five employees hold cards and N1 has none; 13C and 20D are guards from the start, so the chooser
// has both held and new people to move. Each window lives in its own block and is destroyed before
// the next opens, which then reads what was saved.
void TestPatrolLists::guards()
{
    TESTAPP_FOR_ENGINE(app);
    TwoDepartments();
    AddEmployee(QStringLiteral("12A"), QStringLiteral("D1"));
    AddEmployee(QStringLiteral("12B"), QStringLiteral("D1"));
    AddEmployee(QStringLiteral("O'1"), QStringLiteral("D1"));
    AddEmployee(QStringLiteral("N1"), QStringLiteral("D1"), false);
    AddGuard(QStringLiteral("13C"), QStringLiteral("D1"));
    AddGuard(QStringLiteral("20D"), QStringLiteral("D2"));
    {
        frmPatrolMan w;
        QTreeWidget *offered = w.Chooser->SearchList(), *chosen = w.Chooser->GroupList();
        QCOMPARE(offered->topLevelItemCount(), 0);
        QCOMPARE(Texts(chosen, 1), (QStringList{"13C", "20D"}));
        // A prefix of the card as shown; an apostrophe is found as typed; no card, never offered.
        // In number order, an employee edited last among them.
        ExecuteSql(QStringLiteral("update Employee set vEmp_name=vEmp_name where vEmp_id='12A'"));
        // The blanks are trimmed before the search. "C1" is the start of C12A, C12B and C13C, but
        // not of C20D or CO'1.
        Control<QLineEdit>(&w, "txtCardNo")->setText(QStringLiteral(" C1 "));
        Press(&w, "cmdFind");
        QCOMPARE(Texts(offered, 1), (QStringList{"12A", "12B", "13C"}));
        // An apostrophe that reached the statement unescaped would end its text value early, so
        // finding O'1 shows that the typed text is passed on intact.
        Control<QLineEdit>(&w, "txtCardNo")->setText(QStringLiteral("CO'"));
        Press(&w, "cmdFind");
        QCOMPARE(Texts(offered, 1), QStringList{"O'1"});
        Control<QLineEdit>(&w, "txtCardNo")->clear();
        Press(&w, "cmdFind");
        QCOMPARE(offered->topLevelItemCount(), 5);
        // Choose one of a held guard: nothing moves.
        Select(offered, QStringLiteral("C13C"));
        Press(&w, "cmdOneFrom1");
        QCOMPARE(offered->topLevelItemCount(), 5);
        QCOMPARE(chosen->topLevelItemCount(), 2);
        // Choose all: the three new ones join, the offered list empties.
        Press(&w, "cmdAllFrom1");
        QCOMPARE(offered->topLevelItemCount(), 0);
        // The new guards are added behind the two held ones, and 13C and 20D are not doubled
        // though they were among the five offered.
        QCOMPARE(Texts(chosen, 1), (QStringList{"13C", "20D", "12A", "12B", "O'1"}));
        // Give back one.
        Select(chosen, QStringLiteral("C20D"));
        Press(&w, "cmdOneTo1");
        QCOMPARE(Texts(offered, 1), QStringList{"20D"});
        Press(&w, "cmdSave");
    }
    QCOMPARE(Rows(QStringLiteral("select vEmp_Id from PatrolMan order by vEmp_Id")), (QStringList{"12A", "12B", "13C", "O'1"}));
    {
        // Close writes nothing.
        frmPatrolMan w;
        Press(&w, "cmdAllTo1");
        Press(&w, "cmdCancel");
    }
    QCOMPARE(CountOf(QStringLiteral("select count(*) from PatrolMan")), 4);
    // A restricted operator's save keeps the guards he cannot see.
    Exec(QStringLiteral("insert into PatrolMan(vEmp_Id) values('20D')"));
    // 20D is stored again first, so that this operator has one guard to see. He removes all he
    // sees and saves; a save that rewrote the whole table would drop the four guards of D1 as
    // well.
    Restrict(QStringLiteral("D2"));
    {
        frmPatrolMan w;
        QCOMPARE(Texts(w.Chooser->GroupList(), 1), QStringList{"20D"});
        Press(&w, "cmdAllTo1");
        Press(&w, "cmdSave");
    }
    QCOMPARE(Rows(QStringLiteral("select vEmp_Id from PatrolMan order by vEmp_Id")), (QStringList{"12A", "12B", "13C", "O'1"}));
}

void TestPatrolLists::checkpoints()
{
    TESTAPP_FOR_ENGINE(app);
    AddDoor(QStringLiteral("M0001"), QStringLiteral("M0001-1"), {1, 2});
    AddDoor(QStringLiteral("M0002"), QStringLiteral("M0002-1"), {1});
    AddDoor(QStringLiteral("M0003"), QStringLiteral("M0003-1"), {1});
    Exec(QStringLiteral("insert into PatrolReader values('M0002',1)"));
    Exec(QStringLiteral("insert into PatrolReader values('M0009',1)")); // its controller is gone
    {
        frmPatrolPlace w;
        QTreeWidget *offered = w.Chooser->SearchList(), *chosen = w.Chooser->GroupList();
        QCOMPARE(Texts(offered), (QStringList{"M0001/1", "M0001/2", "M0002/1", "M0003/1"}));
        QCOMPARE(Texts(chosen), QStringList{"M0002/1"});
        // The window is not shown, so isVisible would be false for any control; isVisibleTo tells
        // whether this one was hidden itself.
        QVERIFY(!Control<QWidget>(&w, "cmdFind")->isVisibleTo(&w));
        // Choose one of a held reader: it leaves the offered list only.
        Select(offered, QStringLiteral("M0002"), QStringLiteral("1"));
        Press(&w, "cmdOneFrom1");
        QCOMPARE(Texts(offered), (QStringList{"M0001/1", "M0001/2", "M0003/1"}));
        QCOMPARE(Texts(chosen), QStringList{"M0002/1"});
        for (const auto &[mac, reader] : {std::pair{"M0001", "2"}, std::pair{"M0003", "1"}}) {
            Select(offered, QLatin1String(mac), QLatin1String(reader));
            Press(&w, "cmdOneFrom1");
        }
        Select(chosen, QStringLiteral("M0002"), QStringLiteral("1"));
        Press(&w, "cmdOneTo1");
        QCOMPARE(Texts(chosen), (QStringList{"M0001/2", "M0003/1"}));
        Press(&w, "cmdSave");
    }
    // M0002/1 was given back and the two chosen readers are added. M0009/1 is kept, though the
    // window listed it on neither side.
    QCOMPARE(Rows(QStringLiteral("select cMacId,cReaderId from PatrolReader order by cMacId")),
             (QStringList{"M0001|2", "M0003|1", "M0009|1"}));
    // An operator of door M0003-1 only: the other doors' checkpoints stay.
    Restrict(QString(), QStringLiteral("M0003-1"));
    {
        frmPatrolPlace w;
        QCOMPARE(Texts(w.Chooser->GroupList()), QStringList{"M0003/1"});
        Press(&w, "cmdAllTo1");
        Press(&w, "cmdSave");
    }
    QCOMPARE(Rows(QStringLiteral("select cMacId,cReaderId from PatrolReader order by cMacId")), (QStringList{"M0001|2", "M0009|1"}));
}

namespace {
// Door "A-door" with readers 1 and 2 on M0001 and door M0002-1; all three readers checkpoints.
void CheckpointDoors()
{
    // The door name and the label of reader 1 contain "-", the same sign that separates the parts
    // of a checkpoint text, so splitting at each dash would give wrong parts.
    Exec(QStringLiteral("insert into MJ_DoorInfo(cMacId,cDoorId,vDoorName) values('M0001','M0001-1','A-door')"));
    Exec(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values('M0001','M0001-1',1,'In-side')"));
    Exec(QStringLiteral("insert into MJ_ReadInfo(cMacId,cDoorId,cReadId,vImpact) values('M0001','M0001-1',2,'Out')"));
    AddDoor(QStringLiteral("M0002"), QStringLiteral("M0002-1"), {1});
    Exec(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn) values('M0001','1100001')"));
    Exec(QStringLiteral("insert into MJ_MacInfo(cMacId,cMacSn) values('M0002','1100002')"));
    for (const char *r : {"('M0001',1)", "('M0001',2)", "('M0002',1)"})
        Exec(QStringLiteral("insert into PatrolReader values") + QLatin1String(r));
}

// Fills an editor: name, note and stops (checkpoint text, interval).
void FillEditor(frmPatrolRouteAdd &e, const QString &name, const QString &note, const QList<QPair<QString, QString>> &stops)
{
    // Only fills the boxes and the grid; saving is left to the caller. cmdNew appends a row at the
    // bottom, so the last row is the one to fill, and the caller's order becomes the stop order
    // unless the grid is sorted.
    e.txtRouteName->setText(name);
    e.txtRouteNote->setPlainText(note);
    for (const auto &s : stops) {
        Press(&e, "cmdNew");
        const int row = e.Grid->Rows() - 1;
        e.Grid->SetTextMatrix(row, 1, s.first);
        e.Grid->SetTextMatrix(row, 2, s.second);
    }
}
// The text is reader, label, door name and controller joined by "-". Label and door name may hold
// dashes too, so only the part before the first dash and the part after the last one are certain:
// 1 and M0001 here.
const QString kA1 = QStringLiteral("1-In-side-A-door-M0001"), kA2 = QStringLiteral("2-Out-A-door-M0001");
const QString kB1 = QStringLiteral("1-In-M0002-1 door-M0002");
} // namespace

void TestPatrolLists::routeEditor()
{
    TESTAPP_FOR_ENGINE(app);
    CheckpointDoors();
    const auto stops = [] {
        return Rows(QStringLiteral("select cMacId,cReaderId,cInterval from PatrolRouteDetail where cRouteId=1 order by cId"));
    };
    struct Refusal {
        const char *name, *note, *interval, *message;
    };
    // An empty name, a blank interval, a text and a number too large for a double (its limit is
    // about 1.8e308) share one message. The last row has a valid name and interval; its message
    // key makes the loop below fill in a note of 51 characters, one over the limit.
    const Refusal refusals[] = {{"", "", "5", "ValidInfoNeed"},
                                {"R", "", " ", "ValidInfoNeed"},
                                {"R", "", "abc", "ValidInfoNeed"},
                                {"R", "", "1e400", "ValidInfoNeed"},
                                {"R", "", "5", "TipErr1"}};
    for (const Refusal &r : refusals) {
        frmPatrolRouteAdd e;
        e.txtRouteId->setText(QStringLiteral("1"));
        // Load goes by the number in txtRouteId, and in the "Update" mode used later it brings the
        // stored route, so both are set before it.
        e.Load();
        FillEditor(e, QLatin1String(r.name), QLatin1String(r.message) == QLatin1String("TipErr1") ? QString(51, QLatin1Char('x')) : QString(),
                   {{kA1, QLatin1String(r.interval)}});
        app.ui().clear();
        QVERIFY(!e.SaveDB());
        QCOMPARE(app.ui().lastText(), ListLang("frmPatrolRouteAdd", r.message));
    }
    QCOMPARE(CountOf(QStringLiteral("select count(*) from PatrolRoute")), 0);
    {
        // 50 characters after trimming pass; the grid sorted by its checkpoint column is stored
        // in that order ("1-In-M..." before "1-In-s..."); names with "-" keep their reader and
        // controller.
        frmPatrolRouteAdd e;
        e.txtRouteId->setText(QStringLiteral("1"));
        e.Load();
        QCOMPARE(ComboListValues(ColComboList(e.Grid, 1)), (QStringList{kA1, kA2, kB1}));
        // The note is 53 characters as typed and 50 once trimmed. A negative interval is accepted.
        // The stops are entered in the order A2, B1, A1, different from the sorted one, so the
        // stored order proves that the sort was used.
        FillEditor(e, QStringLiteral(" Night "), QStringLiteral("  ") + QString(50, QLatin1Char('n')) + QStringLiteral(" "),
                   {{kA2, QStringLiteral("10")}, {kB1, QStringLiteral("-2.5")}, {kA1, QStringLiteral("0")}});
        e.Grid->Sort(1, Qt::AscendingOrder);
        QVERIFY(e.SaveDB());
    }
    QCOMPARE(Rows(QStringLiteral("select cRouteId,RouteName,RouteDescription from PatrolRoute")),
             QStringList{QStringLiteral("1|Night|") + QString(50, QLatin1Char('n'))});
    QCOMPARE(stops(), (QStringList{"M0002|1|-2.5", "M0001|1|0", "M0001|2|10"}));
    {
        // A changed route keeps its stops in order, numbered anew.
        const int before = CountOf(QStringLiteral("select max(cId) from PatrolRouteDetail"));
        frmPatrolRouteAdd e;
        e.Mode = QStringLiteral("Update");
        e.txtRouteId->setText(QStringLiteral("1"));
        e.Load();
        QCOMPARE(e.txtRouteName->text(), QStringLiteral("Night"));
        QCOMPARE(e.Grid->Rows(), 4);
        Press(&e, "cmdConfirm");
        QCOMPARE(stops(), (QStringList{"M0002|1|-2.5", "M0001|1|0", "M0001|2|10"}));
        // When the lowest number is above the highest one from before the save, none of the old
        // stop rows is left: the save removes them and inserts the stops again.
        QVERIFY(CountOf(QStringLiteral("select min(cId) from PatrolRouteDetail")) > before);
    }
    {
        // An operator who cannot see door M0002-1 does not rewrite the route.
        Restrict(QString(), QStringLiteral("M0001-1"));
        frmPatrolRouteAdd e;
        e.Mode = QStringLiteral("Update");
        e.txtRouteId->setText(QStringLiteral("1"));
        e.Load();
        // The header and the two stops of door M0001-1. The stop on M0002 is hidden, and since a
        // save replaces all stop rows it would be lost; the save is refused and all three stay
        // stored.
        QCOMPARE(e.Grid->Rows(), 3);
        QVERIFY(!e.SaveDB());
        QCOMPARE(app.ui().lastText(), ListLang("frmPatrolRouteAdd", "HiddenStops"));
        QCOMPARE(stops().size(), 3);
    }
}

void TestPatrolLists::routeList()
{
    TESTAPP_FOR_ENGINE(app);
    CheckpointDoors();
    // The digits after the number are single rights: with the second one 0 the add right is gone
    // further down, and taskPlanning takes the delete right away with the fourth.
    app.loginAs(QStringLiteral("op"), QStringLiteral("46=111111"));
    frmPatrolRoute list;
    QCOMPARE(list.Grid()->Rows(), 1);
    // New routes: 1, 2, 3; each saved with one or three stops from the editor.
    QStringList numbers;
    app.ui().modalHandlers = {};
    // cmdNew opens the editor as a modal dialog and returns only when that closes, so the handler
    // that fills and saves it is queued first. The handler notes the number the editor proposes
    // and stores the first `stopsCount` of three stops.
    const auto addRoute = [&](int stopsCount) {
        app.ui().modalHandlers.push_back([&, stopsCount](QDialog *d) {
            auto *e = qobject_cast<frmPatrolRouteAdd *>(d);
            numbers << e->txtRouteId->text();
            QList<QPair<QString, QString>> stops{{kA1, QStringLiteral("0")}, {kA2, QStringLiteral("5")}, {kB1, QStringLiteral("5")}};
            FillEditor(*e, QStringLiteral("Route ") + e->txtRouteId->text(), QString(), stops.mid(0, stopsCount));
            e->SaveDB();
            return int(QDialog::Accepted);
        });
        QVERIFY(list.RunCommand(QStringLiteral("cmdNew")));
    };
    addRoute(3);
    addRoute(1);
    addRoute(1);
    QCOMPARE(numbers, (QStringList{"1", "2", "3"}));
    // One row per stop; the route number shows once over its stops.
    QCOMPARE(GridRows(list.Grid(), 1, 3), (QStringList{"1|Route 1|A-door(  1)", "1|Route 1|A-door(  2)", "1|Route 1|M0002-1 door(  1)",
                                                       "2|Route 2|A-door(  1)", "3|Route 3|A-door(  1)"}));
    // Reads what the grid shows. Model rows leave out the header: model row 0 is grid row 1. Row 1
    // is the second stop of route 1 and shows no number; row 3 is the only stop of route 2 and
    // shows it.
    QAbstractItemModel *model = list.Grid()->model();
    QCOMPARE(model->index(1, 1).data().toString(), QString());
    QCOMPARE(model->index(3, 1).data().toString(), QStringLiteral("2"));
    {
        // A list opened over stored routes shows their numbers on its first load too.
        frmPatrolRoute opened;
        QCOMPARE(opened.Grid()->model()->index(0, 1).data().toString(), QStringLiteral("1"));
        QCOMPARE(opened.Grid()->model()->index(4, 1).data().toString(), QStringLiteral("3"));
    }
    // Deleting route 2 (OK), then Cancel on route 3: the next number is 4.
    list.Grid()->SetRow(4);
    // Grid rows 1 to 3 are the stops of route 1, so row 4 is route 2. Once that is deleted, route
    // 3 has moved up to row 4, where the cancelled deletion is tried.
    app.ui().answers = {Ui::Answer::Ok};
    QVERIFY(list.RunCommand(QStringLiteral("cmdDel")));
    list.Grid()->SetRow(4);
    app.ui().answers = {Ui::Answer::Cancel};
    QVERIFY(list.RunCommand(QStringLiteral("cmdDel")));
    QCOMPARE(Rows(QStringLiteral("select cRouteId from PatrolRoute order by cRouteId")), (QStringList{"1", "3"}));
    // The routes left are 1 and 3. The new number is one above the highest, neither the free 2 nor
    // the count plus one, which would be 3 again.
    addRoute(1);
    QCOMPARE(numbers.last(), QStringLiteral("4"));
    // Save and continue without the add right: the route is saved, then the refusal shows.
    app.loginAs(QStringLiteral("op"), QStringLiteral("46=101111"));
    list.Grid()->SetRow(1);
    app.ui().clear();
    app.ui().modalHandlers = {[](QDialog *d) {
        auto *e = qobject_cast<frmPatrolRouteAdd *>(d);
        e->txtRouteName->setText(QStringLiteral("Renamed"));
        Press(e, "cmdAddGoOn");
        return int(QDialog::Accepted);
    }};
    QVERIFY(list.RunCommand(QStringLiteral("cmdModify")));
    QCOMPARE(Rows(QStringLiteral("select RouteName from PatrolRoute where cRouteId=1")), QStringList{"Renamed"});
    QVERIFY(app.ui().lastText().contains(ListLang("mdlWindow", "Tip2")));
    QCOMPARE(app.ui().modalNames.size(), size_t(1));
}

void TestPatrolLists::taskPlanning()
{
    TESTAPP_FOR_ENGINE(app);
    TwoDepartments();
    CheckpointDoors();
    AddRoute(1, {{QStringLiteral("M0001"), 1, 0}});
    AddRoute(2, {{QStringLiteral("M0009"), 1, 0}}); // only on a deleted controller: not offered
    for (const char *g : {"G1", "G2", "G3"})
        AddGuard(QLatin1String(g), QStringLiteral("D1"));
    AddGuard(QStringLiteral("G4"), QStringLiteral("D2"));
    AddEmployee(QStringLiteral("E1"), QStringLiteral("D1")); // not a guard
    app.loginAs(QStringLiteral("op"), QStringLiteral("47=111111"));
    int reloads = 0;
    frmPatrolTaskAdd w;
    // Called by the window after it changed tasks; the count below shows one call for the three
    // tasks of a planning and one for a clearing, not one per guard.
    w.TasksChanged = [&] { ++reloads; };
    QCOMPARE(Texts(w.ListView3, 1), QStringList{"Route 1"});
    QCOMPARE(w.dtpDate->date(), QDate(2026, 3, 10));
    // Refusals in order.
    Press(&w, "cmdTaskAdd");
    QCOMPARE(app.ui().lastText(), ListLang("frmPatrolTaskAdd", "SeleEmployeeFirst"));
    Control<QComboBox>(&w, "cmbDepart")->setCurrentIndex(Control<QComboBox>(&w, "cmbDepart")->findText(QStringLiteral("D1")));
    Press(&w, "cmdFind");
    QCOMPARE(Texts(w.Chooser->SearchList(), 1), (QStringList{"G1", "G2", "G3"}));
    Press(&w, "cmdAllFrom1");
    Press(&w, "cmdTaskAdd");
    QCOMPARE(app.ui().lastText(), ListLang("frmPatrolTaskAdd", "PatrolRouteSeleFirst"));
    Press(&w, "cmdAdd");
    Press(&w, "cmdAdd"); // a second choice replaces the first
    QCOMPARE(w.ListView4->topLevelItemCount(), 1);
    w.dtpDate->setDate(QDate(2026, 3, 1));
    w.txtTime->SetText(QStringLiteral("25:00"));
    Press(&w, "cmdTaskAdd");
    QCOMPARE(app.ui().lastText(), ListLang("frmPatrolTaskAdd", "ValidPatrolTimeNeed"));
    // A click in the middle of the empty box types from its first place.
    w.show();
    w.txtTime->clear();
    QTest::mouseClick(w.txtTime, Qt::LeftButton, {}, w.txtTime->rect().center());
    QTest::keyClicks(w.txtTime, QStringLiteral("0830"));
    QCOMPARE(w.txtTime->Text(), QStringLiteral("08:30"));
    Press(&w, "cmdTaskAdd");
    QCOMPARE(Rows(QStringLiteral("select vEmp_Id,vRouteId,dDateTime from PatrolTask order by cId")),
             (QStringList{"G1|1|2026-03-01 08:30:00", "G2|1|2026-03-01 08:30:00", "G3|1|2026-03-01 08:30:00"}));
    QCOMPARE(reloads, 1);
    // ClearTask keeps the task one minute later; a restricted operator clears only his guards.
    AddTask(QStringLiteral("G1"), 1, QStringLiteral("2026-03-01 08:31"));
    AddTask(QStringLiteral("G4"), 1, QStringLiteral("2026-03-01 08:00"));
    Restrict(QStringLiteral("D1"));
    app.ui().answers = {Ui::Answer::Ok};
    Press(&w, "cmdTaskClear");
    QCOMPARE(app.ui().lastText(), ListLang("frmPatrolTaskAdd", "ClearTaskOk"));
    // Five tasks were stored. The three at 08:30 are gone, G1 keeps the one at 08:31, and G4 of D2
    // keeps his because the operator is limited to D1.
    QCOMPARE(Rows(QStringLiteral("select vEmp_Id,dDateTime from PatrolTask order by vEmp_Id")),
             (QStringList{"G1|2026-03-01 08:31:00", "G4|2026-03-01 08:00:00"}));
    QCOMPARE(reloads, 2);
    // Without the delete right nothing is asked or cleared.
    app.loginAs(QStringLiteral("op"), QStringLiteral("47=111011"));
    app.ui().clear();
    Press(&w, "cmdTaskClear");
    QVERIFY(app.ui().lastText().contains(ListLang("mdlWindow", "Tip4")));
    QCOMPARE(CountOf(QStringLiteral("select count(*) from PatrolTask")), 2);
}

void TestPatrolLists::taskListAndEditor()
{
    TESTAPP_FOR_ENGINE(app);
    TwoDepartments();
    CheckpointDoors();
    AddRoute(1, {{QStringLiteral("M0001"), 1, 0}});
    AddRoute(2, {});
    AddGuard(QStringLiteral("G1"), QStringLiteral("D1"));
    AddGuard(QStringLiteral("G2"), QStringLiteral("D2"));
    AddTask(QStringLiteral("G1"), 1, QStringLiteral("2026-03-01 08:30"));
    AddTask(QStringLiteral("G1"), 1, QStringLiteral("2026-03-02 08:30"));
    AddTask(QStringLiteral("G2"), 1, QStringLiteral("2026-03-03 08:30"));
    app.loginAs(QStringLiteral("op"), QStringLiteral("47=111111"));
    frmPatrolTask list;
    QCOMPARE(list.Grid()->Rows(), 4);
    // Delete: ticks first, then the question.
    app.ui().clear();
    QVERIFY(list.RunCommand(QStringLiteral("cmdDel")));
    QCOMPARE(app.ui().shown.size(), size_t(1));
    QCOMPARE(app.ui().lastText(), ListLang("frmPatrolTask", "TaskSele"));
    // Rows 1 and 3 are the tasks of 1 and 3 March, so the one left over is the middle row;
    // deleting by current row or up to the last tick would leave something else.
    list.Grid()->SetTicked(1, true);
    list.Grid()->SetTicked(3, true);
    app.ui().answers = {Ui::Answer::Ok};
    QVERIFY(list.RunCommand(QStringLiteral("cmdDel")));
    QCOMPARE(Rows(QStringLiteral("select dDateTime from PatrolTask")), QStringList{"2026-03-02 08:30:00"});
    QCOMPARE(list.Grid()->Rows(), 2);

    // The editor: filled from the row, a route number with a letter refused, a new time saved.
    app.ui().modalHandlers = {[&](QDialog *d) {
        auto *e = qobject_cast<frmPatrolTaskUpdate *>(d);
        // QCOMPARE returns without a value when it fails, which a handler returning int does not
        // allow. The checks sit in an inner lambda without a result, and the handler still returns
        // afterwards.
        [&] {
            QCOMPARE(e->txtTime->Text(), QStringLiteral("08:30"));
            QCOMPARE(e->dtpDate->date(), QDate(2026, 3, 2));
            QCOMPARE(e->lblEmpName->text(), QStringLiteral("Name G1"));
            QCOMPARE(e->lblPatrolRoute->text(), QStringLiteral("Route 1"));
            // "1a" must not be read as route 1: the route name goes blank at once, and the save is
            // refused.
            e->cmbPatrolRoute->setEditText(QStringLiteral("1a"));
            QCOMPARE(e->lblPatrolRoute->text(), QString());
            Press(e, "cmdSave");
            QCOMPARE(app.ui().lastText(), ListLang("frmPatrolTaskUpdate", "ValidInfoNeed"));
            e->cmbPatrolRoute->setEditText(QStringLiteral("2"));
            e->txtTime->SetText(QStringLiteral("09:15"));
            Press(e, "cmdSave");
        }();
        return d->result();
    }};
    QVERIFY(list.RunCommand(QStringLiteral("cmdModify")));
    QCOMPARE(Rows(QStringLiteral("select vEmp_Id,vRouteId,dDateTime from PatrolTask")), QStringList{"G1|2|2026-03-02 09:15:00"});
    // A task deleted meanwhile is reported and the editor stays.
    frmPatrolTaskUpdate e;
    // No task has the number 999, so the save finds no row to change. The other boxes are valid,
    // so it gets past the input checks to that point.
    e.txtTaskId->setText(QStringLiteral("999"));
    e.cmbEmp->setEditText(QStringLiteral("G1"));
    e.cmbPatrolRoute->setEditText(QStringLiteral("1"));
    e.txtTime->SetText(QStringLiteral("10:00"));
    Press(&e, "cmdSave");
    QCOMPARE(app.ui().lastText(), ListLang("frmPatrolTaskUpdate", "TaskGone"));
    // A new dialog's result is Rejected and accepting it would change that, so this shows that the
    // editor was not closed as saved.
    QCOMPARE(e.result(), int(QDialog::Rejected));
    // A restricted operator sees only his guards' tasks.
    AddTask(QStringLiteral("G2"), 1, QStringLiteral("2026-03-04 08:30"));
    // G2's first task was deleted above by its tick, so a new one is needed for this operator to
    // see. G1's task must not be listed.
    Restrict(QStringLiteral("D2"));
    frmPatrolTask restricted;
    QCOMPARE(GridRows(restricted.Grid(), 3, 3), QStringList{"Name G2"});
}

void TestPatrolLists::reports()
{
    TESTAPP_FOR_ENGINE(app);
    TwoDepartments();
    CheckpointDoors();
    AddRoute(1, {{QStringLiteral("M0001"), 1, 0}, {QStringLiteral("M0001"), 2, 30}, {QStringLiteral("M0002"), 1, 30}});
    AddGuard(QStringLiteral("G1"), QStringLiteral("D1"));
    AddGuard(QStringLiteral("G2"), QStringLiteral("D2"));
    SetPatrolParams(5, 15);
    // The intervals 0, 30 and 30 add up to visits at 08:00, 08:30 and 09:00. For each guard 08:01
    // is within the tolerance of 5 minutes, 08:40 is 10 minutes past 08:30 and so late, and the
    // third stop has no swipe and is missed.
    for (const char *g : {"G1", "G2"}) {
        AddTask(QLatin1String(g), 1, QStringLiteral("2024-03-05 08:00"));
        AddSwipe(QLatin1String(g), QStringLiteral("M0001-1"), 1, QStringLiteral("2024-03-05 08:01:00")); // normal
        AddSwipe(QLatin1String(g), QStringLiteral("M0001-1"), 2, QStringLiteral("2024-03-05 08:40:00")); // late
        PatrolCalculation calc;
        QString error;
        QVERIFY2(calc.AssayPatrolMonth(QStringLiteral("2024-3"), QLatin1String(g), QDate(2024, 3, 5), QDate(2024, 3, 5), &error),
                 qPrintable(error));
    }
    app.loginAs(QStringLiteral("op"), QStringLiteral("49=111111/50=111111"));
    {
        frmPatrolReport w;
        QCOMPARE(w.Grid()->Rows(), 1); // nothing read at opening
        QVERIFY(!w.frameMoreCon->isEnabled());
        w.txtBeginDate->setDate(QDate(2024, 3, 1));
        w.txtEndDate->setDate(QDate(2024, 3, 31));
        QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
        QCOMPARE(w.Grid()->Rows(), 7);
        QCOMPARE(GridRows(w.Grid(), 1, 3).first(), QStringLiteral("Name G1|D1|2024-03-05"));
        QCOMPARE(w.Grid()->TextMatrix(1, 7), QStringLiteral("A-door(1)"));
        QCOMPARE(w.Grid()->model()->index(1, 1).data().toString(), QString()); // merged with the row above
        // Types 2 and 0 (boxes 0 and 3), for one employee typed with blanks.
        w.txtEmpId->setText(QStringLiteral(" G2 "));
        // click() is used because it sends the same signals as a user's click, and it does nothing
        // on a disabled box, so chkWork comes first. No cmdFind follows: the clicks themselves
        // refresh the rows.
        w.chkWork->click();
        w.chkMoreCon[0]->click();
        w.chkMoreCon[3]->click();
        QCOMPARE(GridRows(w.Grid(), 9, 9), (QStringList{ListLang("mdlAassay", "Normal"), ListLang("mdlAassay", "Late")}));
        QCOMPARE(GridRows(w.Grid(), 1, 1), (QStringList{"Name G2", "Name G2"}));
        // A restricted operator sees his departments only, whoever is typed.
        Restrict(QStringLiteral("D1"));
        QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
        QCOMPARE(w.Grid()->Rows(), 1);
        // Drops the department limit set by Restrict before the next window; this also ends the
        // login, which is therefore repeated.
        ClearLoginState();
        app.loginAs(QStringLiteral("op"), QStringLiteral("49=111111/50=111111"));
    }
    {
        frmPatrolStatistics w;
        // Only year and month of this date count; the 15th finds the row stored for "2024-3".
        w.dtpYearMonth->setDate(QDate(2024, 3, 15));
        QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
        QCOMPARE(GridRows(w.Grid(), 1, 9), (QStringList{"G1|Name G1|D1|2024-3|31|1|0|1|1", "G2|Name G2|D2|2024-3|31|1|0|1|1"}));
        w.chkWork->click();
        w.chkMoreCon[1]->click(); // early > 0: nobody
        QCOMPARE(w.Grid()->Rows(), 1);
        w.chkMoreCon[1]->click();
        w.chkMoreCon[0]->click();
        w.chkMoreCon[2]->click(); // late and missed > 0
        QCOMPARE(w.Grid()->Rows(), 3);
        Restrict(QStringLiteral("D2"));
        QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
        QCOMPARE(GridRows(w.Grid(), 1, 1), QStringList{"G2"});
    }
}

// More detail rows than a screen: the first screen is there at once, the count follows it.
void TestPatrolLists::detailCountFollowsFirstScreen()
{
    TESTAPP_FOR_ENGINE(app);
    TwoDepartments();
    CheckpointDoors();
    AddRoute(1, {{QStringLiteral("M0001"), 1, 0}});
    AddGuard(QStringLiteral("G1"));
    const int rows = 1500;
    {
        // The rows are written straight to the table in one batch, one per hour. The last is 1499
        // hours after 1 January 08:00, that is 62 days and 11 hours, so it falls on 3 March, the
        // date that the final comparison works out.
        BulkWriter writer;
        for (int i = 0; i < rows; ++i) {
            const QDateTime t = QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(3600LL * i);
            writer.Insert(QStringLiteral("insert into PatrolReportDetail(vEmp_Id,YMD,cPatrolId,dPatrolTime,cMacId,cReaderId,"
                                         "dPatrolSignTime,vMemo,iResultType) values('G1',?,1,?,'M0001',1,?,'Normal',0)"),
                          {DateToText(t.date()), t, t});
        }
        QVERIFY2(writer.Commit(), qPrintable(writer.Error()));
    }
    app.loginAs(QStringLiteral("op"), QStringLiteral("49=111111"));
    frmPatrolReport w;
    w.txtBeginDate->setDate(QDate(2024, 1, 1));
    w.txtEndDate->setDate(QDate(2024, 12, 31));
    SetStatusPanelText(2, QString());
    QVERIFY(w.RunCommand(QStringLiteral("cmdFind")));
    QCOMPARE(w.Grid()->TextMatrix(1, 3), QStringLiteral("2024-01-01"));
    // Still empty right after the command: the count is set later, once control is back in the
    // event loop. The macro below runs that loop, for up to 60 seconds, until the text appears.
    QCOMPARE(StatusPanelText(2), QString());
    QTRY_COMPARE_WITH_TIMEOUT(StatusPanelText(2), w.CountText(rows), 60000);
    QCOMPARE(w.Grid()->Rows(), rows + 1);
    QCOMPARE(w.Grid()->TextMatrix(rows, 3), DateToText(QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(3600LL * (rows - 1)).date()));
}

void TestPatrolLists::employeeSearch_data()
{
    QTest::addColumn<int>("engineRow");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    // Three windows on two engines. Child lookup by name is case-sensitive, so the "CmdBrowse" of
    // the door report has to keep its capital C.
    for (const auto &[engine, name] : {std::pair{TestApp::Engine::SQLite, "sqlite"}, std::pair{TestApp::Engine::PostgreSQL, "postgres"}}) {
        QTest::addRow("%s patrol detail", name) << int(engine) << QStringLiteral("frmPatrolReport") << QStringLiteral("cmdBrowse");
        QTest::addRow("%s patrol statistics", name) << int(engine) << QStringLiteral("frmPatrolStatistics") << QStringLiteral("cmdBrowse");
        QTest::addRow("%s door in/out", name) << int(engine) << QStringLiteral("frmViewDoorInOutPeopleReport") << QStringLiteral("CmdBrowse");
    }
}

// The employee search of the reports lists the employees and gives the chosen one's number to
// the employee box; cancelled, the box keeps what it held.
void TestPatrolLists::employeeSearch()
{
    TESTAPP_FOR_ENGINE(app);
    QFETCH(QString, window);
    QFETCH(QString, button);
    TwoDepartments();
    AddEmployee(QStringLiteral("E1"), QStringLiteral("D1"));
    AddEmployee(QStringLiteral("E2"), QStringLiteral("D2"));
    app.loginAs(QStringLiteral("op"), QStringLiteral("49=111111/50=111111/72=111111"));
    std::unique_ptr<QWidget> w(CreateRegisteredWindow(window));
    QVERIFY(w);
    QStringList listed;
    // Answers the search dialog that the button opens. It notes each row, makes E2 current and
    // confirms through cmdOK_Click, which takes the current row. For a different dialog the list
    // stays empty and the comparison below fails.
    app.ui().modalHandlers.push_back([&listed](QDialog *d) {
        auto *find = qobject_cast<frmQFind *>(d);
        if (!find)
            return int(QDialog::Rejected);
        for (int i = 0; i < find->ListView->topLevelItemCount(); ++i) {
            listed << find->ListView->topLevelItem(i)->text(0) + QLatin1Char('|') + find->ListView->topLevelItem(i)->text(1);
            if (find->ListView->topLevelItem(i)->text(0) == QLatin1String("E2"))
                find->ListView->setCurrentItem(find->ListView->topLevelItem(i));
        }
        find->cmdOK_Click();
        return int(QDialog::Accepted);
    });
    auto *employee = w->findChild<QLineEdit *>(QStringLiteral("txtEmpId"));
    QVERIFY(employee);
    w->findChild<QPushButton *>(button)->click();
    listed.sort();
    QCOMPARE(listed, (QStringList{"E1|Name E1", "E2|Name E2"}));
    QCOMPARE(employee->text(), QStringLiteral("E2"));
    w->findChild<QPushButton *>(button)->click(); // no handler: cancelled
    QCOMPARE(employee->text(), QStringLiteral("E2"));
}

namespace {
// Two routes, two guards with a task each and their calculated March 2024, and one employee who
// is no guard; the admin holds every patrol right.
void ShowcaseData(TestApp &app)
{
    app.loginAs(QStringLiteral("admin"), QStringLiteral("46=111111/47=111111/48=111111/49=111111/50=111111"));
    TwoDepartments();
    CheckpointDoors();
    AddRoute(1, {{QStringLiteral("M0001"), 1, 0}, {QStringLiteral("M0001"), 2, 30}, {QStringLiteral("M0002"), 1, 30}}, QStringLiteral("Night"));
    AddRoute(2, {{QStringLiteral("M0002"), 1, 0}}, QStringLiteral("Day"));
    for (const char *g : {"G1", "G2"}) {
        AddGuard(QLatin1String(g), QStringLiteral("D1"));
        AddTask(QLatin1String(g), 1, QStringLiteral("2024-03-05 08:00"));
        AddSwipe(QLatin1String(g), QStringLiteral("M0001-1"), 1, QStringLiteral("2024-03-05 08:01:00"));
        PatrolCalculation calc;
        QString error;
        // The guards' first task is on the 5th, so the run gives that day and the repeated 6th;
        // the four days before have no rows. SetPatrolParams is not called, so the settings
        // already stored apply.
        QVERIFY2(calc.AssayPatrolMonth(QStringLiteral("2024-3"), QLatin1String(g), QDate(2024, 3, 1), QDate(2024, 3, 6), &error),
                 qPrintable(error));
    }
    AddEmployee(QStringLiteral("E1"), QStringLiteral("D2"));
}
} // namespace

void TestPatrolLists::templatesRenderToPdf_data()
{
    QTest::addColumn<QString>("language");
    for (const char *language : {"English", "ChineseSimple", "ChineseTraditional"})
        QTest::newRow(language) << QString::fromLatin1(language);
}

// Each list and report prints through its own template in every language, into a PDF.
void TestPatrolLists::templatesRenderToPdf()
{
    QFETCH(QString, language);
    // Overrides the time set by init, so that default dates fall into the calculated month: the
    // detail report below gets only a begin date and keeps its default end.
    SetWorkstationClock(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    TestApp app(TestApp::Engine::SQLite, language);
    QVERIFY2(app.ok(), qPrintable(app.error()));
    ShowcaseData(app);
    frmPatrolRoute routes;
    frmPatrolTask tasks;
    frmPatrolReport detail;
    detail.txtBeginDate->setDate(QDate(2024, 3, 1));
    QVERIFY(detail.RunCommand(QStringLiteral("cmdFind")));
    frmPatrolStatistics totals;
    totals.dtpYearMonth->setDate(QDate(2024, 3, 15));
    QVERIFY(totals.RunCommand(QStringLiteral("cmdFind")));
    for (ListWindow *list : {static_cast<ListWindow *>(&routes), static_cast<ListWindow *>(&tasks), static_cast<ListWindow *>(&detail),
                             static_cast<ListWindow *>(&totals)}) {
        QVERIFY(list->Grid()->Rows() > list->Grid()->FixedRows());
        app.ui().shown.clear();
        QVERIFY(list->RunCommand(QStringLiteral("cmdPrint")));
        QVERIFY2(app.ui().shown.empty(), qPrintable(app.ui().lastText().replace(QLatin1Char('\n'), QLatin1Char(' '))));
        // cmdPrint leaves the report engine as a child of the list window, where it can be asked
        // for a PDF without a printer.
        auto *engine = list->findChild<ACRptEngine *>();
        QVERIFY(engine);
        const QString pdf = app.file(list->objectName() + QStringLiteral(".pdf"));
        QVERIFY2(engine->RenderToPdf(pdf), qPrintable(list->objectName() + QStringLiteral(": ") + engine->LastError()));
        QVERIFY(QFileInfo(pdf).size() > 0);
    }
}

void TestPatrolLists::screenshots()
{
    // Skipped unless the variable is set. The folder has to exist, as QPixmap::save does not
    // create one.
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("set VELMORA_SCREENSHOTS to a folder to save screenshots");
    SetWorkstationClock(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    // The app is rebuilt for each language with its own data, and the windows, each in its own
    // block, are gone before it is.
    for (const QString &language : {QStringLiteral("English"), QStringLiteral("ChineseSimple")}) {
        TestApp app(TestApp::Engine::SQLite, language);
        QVERIFY(app.ok());
        ShowcaseData(app);
        // Waits until the window is on the screen and 200 ms more for pending painting, then
        // stores a file such as "patrol-guards-English.png". A failing QVERIFY leaves only the
        // lambda, so the next window is still tried.
        auto save = [&](QWidget *w, const char *name) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QTest::qWait(200);
            QVERIFY(w->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, QLatin1String(name), language)));
        };
        { frmPatrolSetting w; save(&w, "patrol-settings"); }
        { frmPatrolData w; save(&w, "patrol-calculation"); }
        {
            frmPatrolMan w;
            Press(&w, "cmdFind");
            save(&w, "patrol-guards");
        }
        { frmPatrolPlace w; save(&w, "patrol-checkpoints"); }
        { frmPatrolRoute w; w.resize(1000, 400); save(&w, "patrol-routes"); }
        {
            frmPatrolRouteAdd w;
            w.Mode = QStringLiteral("Update");
            w.txtRouteId->setText(QStringLiteral("1"));
            w.Load();
            save(&w, "patrol-route-editor");
        }
        { frmPatrolTask w; w.resize(1000, 400); save(&w, "patrol-tasks"); }
        {
            frmPatrolTaskAdd w;
            Press(&w, "cmdFind");
            save(&w, "patrol-task-planning");
        }
        {
            frmPatrolTaskUpdate w;
            w.txtTaskId->setText(QStringLiteral("1"));
            w.cmbEmp->setEditText(QStringLiteral("G1"));
            w.cmbPatrolRoute->setEditText(QStringLiteral("1"));
            w.dtpDate->setDate(QDate(2024, 3, 5));
            w.txtTime->SetText(QStringLiteral("08:00"));
            save(&w, "patrol-task-editor");
        }
        {
            frmPatrolReport w;
            w.txtBeginDate->setDate(QDate(2024, 3, 1));
            w.RunCommand(QStringLiteral("cmdFind"));
            w.resize(1200, 500);
            save(&w, "patrol-detail-report");
        }
        {
            frmPatrolStatistics w;
            w.RunCommand(QStringLiteral("cmdFind"));
            w.resize(1200, 400);
            save(&w, "patrol-statistics");
        }
    }
}

QTEST_MAIN(TestPatrolLists)
#include "tst_patrollists.moc"
