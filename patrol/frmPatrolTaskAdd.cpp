/*
 * Plans one route at one time for a group of guards, and clears old tasks up to a time. Guards are
 * gathered in the chooser, and a route is copied from ListView3, which lists the available ones,
 * to ListView4, which holds the choice. Adding writes one task for each gathered guard; clearing
 * looks at the time and the operator's departments, not at the guards or route chosen. The dialog
 * stays open after either action and calls TasksChanged, if set, so that its opener can refresh.
 */
#include "patrol/frmPatrolTaskAdd.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/TextRules.h"
#include "core/WorkstationClock.h"
#include "doors/CardChooser.h"
#include "patrol/PatrolChooserWindow.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/PickerLists.h"
#include "shell/TimeTextBox.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kPatrolTaskAddSection = QStringLiteral("frmPatrolTaskAdd");
// The number under which cmdTaskClear_Click() checks and reports the delete right.
constexpr int kTaskFunction = 47;
QString PatrolTaskAddText(const char *key) { return LangText(kPatrolTaskAddSection, QLatin1String(key)); }

// A route list: three columns; a header click sorts by that column, each click turning the
// list's order round.
void SetupRouteList(QTreeWidget *list)
{
    list->setColumnCount(3);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHeaderLabels(
        {PatrolTaskAddText("PatrolRouteNO"), PatrolTaskAddText("PatrolRouteName"), PatrolTaskAddText("PatrolRouteMemo")});
    const int widths[] = {1000, 1000, 1200};
    // The widths are in twips, 1440 to the inch, so 1000 come to about 67 pixels at 96 dpi. The
    // header's own size hint is the lower bound, which keeps a longer translated heading readable.
    for (int c = 0; c < 3; ++c)
        list->setColumnWidth(c, qMax(CoolGrid::TwipsToPixels(widths[c]), list->header()->sectionSizeHint(c)));
    SortOnHeaderClick(list);
}
} // namespace

frmPatrolTaskAdd::frmPatrolTaskAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(kPatrolTaskAddSection);
    // Creates the chooser, lists and buttons that the calls and connections below rely on.
    Build();
    Chooser->FillDeparts();
    dtpDate->setDate(WorkstationToday());
    LoadRoutes();
    connect(cmdAdd, &QPushButton::clicked, this, &frmPatrolTaskAdd::cmdAdd_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmPatrolTaskAdd::cmdDel_Click);
    // A double click does the same as the button beside the list. The lambdas drop the item and
    // column that the signal delivers; the handlers work on the current item instead.
    connect(ListView3, &QTreeWidget::itemDoubleClicked, this, [this] { cmdAdd_Click(); });
    connect(ListView4, &QTreeWidget::itemDoubleClicked, this, [this] { cmdDel_Click(); });
    connect(cmdTaskAdd, &QPushButton::clicked, this, &frmPatrolTaskAdd::cmdTaskAdd_Click);
    connect(cmdTaskClear, &QPushButton::clicked, this, &frmPatrolTaskAdd::cmdTaskClear_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &QDialog::reject);
}

void frmPatrolTaskAdd::Build()
{
    setWindowTitle(PatrolTaskAddText("Caption"));
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Frame1->setTitle(PatrolTaskAddText("SeleEmployee"));
    // The extra condition limits the chooser to employees entered in PatrolMan. It begins with
    // "and" because it is a fragment to be added to a query.
    Chooser = new CardChooser(
        PatrolGuardRules(kPatrolTaskAddSection, QStringLiteral(" and vEmp_id in (select vEmp_Id from PatrolMan)")), Frame1);
    (new QVBoxLayout(Frame1))->addWidget(Chooser);
    Frame2 = NamedControl<QGroupBox>("Frame2", this);
    Frame2->setTitle(PatrolTaskAddText("PatrolRouteSele"));
    ListView3 = NamedControl<QTreeWidget>("ListView3", Frame2);
    ListView4 = NamedControl<QTreeWidget>("ListView4", Frame2);
    SetupRouteList(ListView3);
    SetupRouteList(ListView4);
    cmdAdd = NamedControl<QPushButton>("cmdAdd", Frame2);
    cmdDel = NamedControl<QPushButton>("cmdDel", Frame2);
    cmdAdd->setText(PatrolTaskAddText("Add"));
    cmdDel->setText(PatrolTaskAddText("Dele"));
    auto *routes = new QGridLayout(Frame2);
    auto *routeButtons = new QVBoxLayout;
    routeButtons->addStretch();
    routeButtons->addWidget(cmdAdd);
    routeButtons->addWidget(cmdDel);
    routeButtons->addStretch();
    routes->addWidget(ListView3, 0, 0);
    routes->addLayout(routeButtons, 0, 1);
    routes->addWidget(ListView4, 0, 2);
    // Six text lines are enough here, as this list holds one route at most.
    ListView4->setMaximumHeight(fontMetrics().height() * 6);

    Label1 = NamedControl<QLabel>("Label1", this);
    Label1->setText(PatrolTaskAddText("PatrolTime"));
    dtpDate = NamedControl<QDateEdit>("dtpDate", this);
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    txtTime = NamedControl<TimeTextBox>("txtTime", this);
    cmdTaskAdd = NamedControl<QPushButton>("cmdTaskAdd", this);
    cmdTaskClear = NamedControl<QPushButton>("cmdTaskClear", this);
    cmdQuit = NamedControl<QPushButton>("cmdQuit", this);
    cmdTaskAdd->setDefault(true);
    cmdTaskAdd->setText(PatrolTaskAddText("AddTask"));
    cmdTaskClear->setText(PatrolTaskAddText("ClearTask"));
    cmdQuit->setText(PatrolTaskAddText("Close"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label1);
    bottom->addWidget(dtpDate);
    bottom->addWidget(txtTime);
    bottom->addStretch();
    bottom->addWidget(cmdTaskClear);
    bottom->addWidget(cmdTaskAdd);
    bottom->addWidget(cmdQuit);
    auto *main = new QVBoxLayout(this);
    main->addWidget(Frame1, 3);
    main->addWidget(Frame2, 2);
    main->addLayout(bottom);
    resize(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 110, fontMetrics().height() * 40);
}

void frmPatrolTaskAdd::LoadRoutes()
{
    // Routes with at least one stop on a registered controller.
    Recordset rs = ExecuteSql(QStringLiteral("select distinct PR.cRouteId,PR.RouteName,PR.RouteDescription from PatrolRoute as PR,"
                                             "PatrolRouteDetail as PRD,MJ_MacInfo as M where PRD.cMacId=M.cMacId and "
                                             "PRD.cRouteId=PR.cRouteId order by PR.cRouteId"));
    ListView3->clear();
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        ListView3->addTopLevelItem(new QTreeWidgetItem(QStringList{rs.Text(0), rs.Text(1), rs.Text(2)}));
    // Preselects the first route, so the add button has something to copy straight away.
    if (ListView3->topLevelItemCount() > 0)
        ListView3->setCurrentItem(ListView3->topLevelItem(0));
}

void frmPatrolTaskAdd::cmdAdd_Click()
{
    // One route at most: a choice replaces the route chosen before.
    ListView4->clear();
    // Without a current route nothing is copied, and the chosen list stays empty after the clear
    // above.
    if (const QTreeWidgetItem *item = ListView3->currentItem())
        ListView4->setCurrentItem(AppendListRow(ListView4, item));
}

// Deleting a QTreeWidgetItem also takes it out of its tree, and deleting the null pointer of an
// empty list does nothing.
void frmPatrolTaskAdd::cmdDel_Click() { delete ListView4->currentItem(); }

// Joins date and time into one text, or gives an empty text when the time is not valid. Both
// callers parse the result and test it with isValid() before they touch the table.
QString frmPatrolTaskAdd::PatrolTimeText() const
{
    return txtTime->IsValid() ? DateToText(dtpDate->date()) + QLatin1Char(' ') + txtTime->Text() : QString();
}

// Checks guards, route and time in that order and stops at the first one missing, so the operator
// sees one message at a time.
void frmPatrolTaskAdd::cmdTaskAdd_Click()
{
    const auto warn = [this](const char *key) {
        Ui::MsgBox(PatrolTaskAddText(key), PublicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    };
    const QTreeWidget *guards = Chooser->GroupList();
    if (guards->topLevelItemCount() == 0)
        return warn("SeleEmployeeFirst");
    if (ListView4->topLevelItemCount() == 0)
        return warn("PatrolRouteSeleFirst");
    const QDateTime when = TextToDateTime(PatrolTimeText());
    if (!when.isValid())
        return warn("ValidPatrolTimeNeed");
    // The choice is read once, and the commands wait until the tasks are written.
    const qint64 route = ListView4->topLevelItem(0)->text(0).trimmed().toLongLong();
    QList<SqlStatement> batch;
    // The guards differ while route and time are the same: 3 guards give 3 inserts in one batch.
    // Column 1 of the group list supplies the employee id.
    for (int i = 0; i < guards->topLevelItemCount(); ++i)
        batch.append({QStringLiteral("insert into PatrolTask(vEmp_Id,vRouteId,dDateTime) values(?,?,?)"),
                      {guards->topLevelItem(i)->text(1).trimmed(), route, when}});
    for (QPushButton *b : {cmdTaskAdd, cmdTaskClear, cmdQuit})
        b->setEnabled(false);
    const bool ok = ExecuteBatch(batch);
    for (QPushButton *b : {cmdTaskAdd, cmdTaskClear, cmdQuit})
        b->setEnabled(true);
    // TasksChanged is optional, and calling an empty std::function would throw, so it is tested
    // first. After a failed batch there is nothing new to show.
    if (ok && TasksChanged)
        TasksChanged();
}

// Deletes tasks up to and including the time entered. The delete right is checked here because
// this button sits in the planning dialog, which the list opens under the add right. The time is
// checked before the question is asked, and nothing is deleted without an Ok.
void frmPatrolTaskAdd::cmdTaskClear_Click()
{
    if (!HasRight(gUserRights, kTaskFunction, RightKind::Delete)) {
        ShowNoRight(RightKind::Delete, QString::number(kTaskFunction));
        return;
    }
    const QDateTime when = TextToDateTime(PatrolTimeText());
    if (!when.isValid()) {
        Ui::MsgBox(PatrolTaskAddText("ValidPatrolTimeNeed"), PublicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    if (Ui::MsgBox(PatrolTaskAddText("ClearTaskAsk"), PublicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::OkCancel, this)
        != Ui::Answer::Ok)
        return;
    // An operator with departments clears only the tasks of his guards.
    QString sql = QStringLiteral("delete from PatrolTask where dDateTime<=?");
    // The time comes first because its placeholder does; the department values follow in the order
    // of the text added below.
    QVariantList params{when};
    if (!gUserDeparts.isEmpty()) {
        // The filter text continues directly after the column name vDepart, and the bracket closes
        // the subquery.
        sql += QStringLiteral(" and vEmp_Id in (select vEmp_id from Employee where vDepart") + gDepartFilter.sql + QStringLiteral(")");
        params += gDepartFilter.params;
    }
    if (!ExecuteBatch(QList<SqlStatement>{{sql, params}}))
        return;
    Ui::MsgBox(PatrolTaskAddText("ClearTaskOk"), PublicText("Success"), Ui::Icon::Information, Ui::Buttons::Ok, this);
    if (TasksChanged)
        TasksChanged();
}
