/*
 * Schedules chosen employees by a shift rule over a range of dates. A search fills ListView1 with
 * candidates, and the move buttons or a double click carry rows to ListView2, the set that will be
 * scheduled. Saving checks the dates, the rule and the set, reads the rule once and passes
 * everything to WriteSchedules, which reports progress through a callback; until then this dialog
 * only reads. Both lists keep the employee number in column 0, and the moves, the duplicate checks
 * and the save all rely on that.
 */
#include "attendance/frmMoreShiftEmp.h"

#include "attendance/ScheduleWriter.h"
#include "core/Database.h"
#include "core/Dialect.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "shell/frmQFind.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/PickerLists.h"
#include "shell/VisibleLists.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kMoreShiftEmpSection = QStringLiteral("frmMoreShiftEmp");
QString MoreShiftEmpText(const char *key) { return LangText(kMoreShiftEmpSection, QLatin1String(key)); }
} // namespace

frmMoreShiftEmp::frmMoreShiftEmp(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMoreShiftEmpSection);
    // Build creates the widgets that LayOut and the connections below use, so it has to run first.
    Build();
    LayOut();
    connect(txtBeginDate, &QDateEdit::dateChanged, this, &frmMoreShiftEmp::ShowWeekdays);
    connect(txtEndDate, &QDateEdit::dateChanged, this, &frmMoreShiftEmp::ShowWeekdays);
    connect(cmdFind, &QPushButton::clicked, this, &frmMoreShiftEmp::cmdFind_Click);
    connect(CmdBrowse, &QPushButton::clicked, this, &frmMoreShiftEmp::CmdBrowse_Click);
    connect(cmdAllFrom1, &QPushButton::clicked, this, &frmMoreShiftEmp::cmdAllFrom1_Click);
    connect(cmdOneFrom1, &QPushButton::clicked, this, &frmMoreShiftEmp::cmdOneFrom1_Click);
    connect(cmdOneTo1, &QPushButton::clicked, this, &frmMoreShiftEmp::cmdOneTo1_Click);
    connect(cmdAllTo1, &QPushButton::clicked, this, &frmMoreShiftEmp::cmdAllTo1_Click);
    // A double click makes its row the current one, which is the row the one-row move takes. The
    // signal's item and column are dropped because the slot has no parameters.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &frmMoreShiftEmp::cmdOneFrom1_Click);
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, &frmMoreShiftEmp::cmdOneTo1_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmMoreShiftEmp::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    txtBeginDate->setDate(QDate::currentDate());
    txtEndDate->setDate(QDate::currentDate());
    // dateChanged is sent only when a date really changes, so this call makes sure both weekday
    // labels are filled at the start.
    ShowWeekdays();
    // The visible text joins id and name, while the id alone is kept as item data; cmdSave_Click
    // reads the data and never has to parse the text.
    Recordset rules = ExecuteSql(QStringLiteral("select MoreShiftRuleID,Name from MoreShiftRuleHead order by MoreShiftRuleID"), QVariantList(), false);
    for (; rules.IsOpen() && !rules.Eof(); rules.MoveNext())
        cmdMoreShiftRule->addItem(rules.Text(0) + QStringLiteral("    ") + rules.Text(1), rules.Value(0).toLongLong());
    // Qt selects the first item added to an empty box. Resetting to -1 makes the user choose a
    // rule, since saving refuses an index below 0.
    cmdMoreShiftRule->setCurrentIndex(-1);
    // The "All" text goes in as the entry that sets no department; cmdFind_Click treats only an
    // index above 0 as a department.
    FillDepartBox(cmbDepart, MoreShiftEmpText("All"));
    LoadCaption();
}

void frmMoreShiftEmp::Build()
{
    txtBeginDate = NamedControl<QDateEdit>("txtBeginDate", this);
    txtEndDate = NamedControl<QDateEdit>("txtEndDate", this);
    for (QDateEdit *d : {txtBeginDate, txtEndDate}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    lblBeginWeek = NamedControl<QLabel>("lblBeginWeek", this);
    lblEndWeek = NamedControl<QLabel>("lblEndWeek", this);
    Label7 = NamedControl<QLabel>("Label7", this);
    Label3 = NamedControl<QLabel>("Label3", this);
    Label1 = NamedControl<QLabel>("Label1", this);
    cmdMoreShiftRule = NamedControl<QComboBox>("cmdMoreShiftRule", this);
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Label4 = NamedControl<QLabel>("Label4", Frame1);
    Label6 = NamedControl<QLabel>("Label6", Frame1);
    cmbDepart = NamedControl<QComboBox>("cmbDepart", Frame1);
    txtEmpId = NamedControl<QLineEdit>("txtEmpId", Frame1);
    CmdBrowse = NamedControl<QPushButton>("CmdBrowse", Frame1);
    cmdFind = NamedControl<QPushButton>("cmdFind", Frame1);
    ListView1 = NamedControl<QTreeWidget>("ListView1", Frame1);
    ListView2 = NamedControl<QTreeWidget>("ListView2", Frame1);
    cmdAllFrom1 = NamedControl<QPushButton>("cmdAllFrom1", Frame1);
    cmdOneFrom1 = NamedControl<QPushButton>("cmdOneFrom1", Frame1);
    cmdOneTo1 = NamedControl<QPushButton>("cmdOneTo1", Frame1);
    cmdAllTo1 = NamedControl<QPushButton>("cmdAllTo1", Frame1);
    cmdSave = NamedControl<QPushButton>("cmdSave", this);
    cmdCancel = NamedControl<QPushButton>("cmdCancel", this);
    cmdSave->setDefault(true);
    ProcBar1 = NamedControl<QProgressBar>("ProcBar1", this);
    // The bar counts in percent, the scale on which the callback in cmdSave_Click works.
    ProcBar1->setRange(0, 100);
    ProcBar1->setValue(0);
    CmdBrowse->setText(QStringLiteral("..."));
    SetupList(ListView1);
    SetupList(ListView2);
}

void frmMoreShiftEmp::SetupList(QTreeWidget *list)
{
    list->setRootIsDecorated(false);
    list->setColumnCount(4);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionsClickable(true);
    // The sort state is kept in properties of the list itself, so the two lists turn their order
    // independently. Passing the list as context ends the connection when the list is destroyed.
    connect(list->header(), &QHeaderView::sectionClicked, list, [list](int column) {
        // Every click turns the order round, whichever column was clicked before.
        const Qt::SortOrder order = list->property("sortOrder").toInt() == Qt::AscendingOrder && list->property("sorted").toBool()
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        // The first click sorts ascending, the second descending, the third ascending again. The
        // cells are text, so "10" comes before "9". This sorts once and does not keep later rows
        // in order.
        list->sortItems(column, order);
        list->header()->setSortIndicatorShown(true);
        list->header()->setSortIndicator(column, order);
        list->setProperty("sortOrder", int(order));
        // An unset sortOrder property reads as 0, the value of Qt::AscendingOrder. Without this
        // flag the first click would therefore sort descending.
        list->setProperty("sorted", true);
    });
}

void frmMoreShiftEmp::LayOut()
{
    auto *top = new QGridLayout;
    top->addWidget(Label7, 0, 0);
    top->addWidget(txtBeginDate, 0, 1);
    top->addWidget(lblBeginWeek, 0, 2);
    top->addWidget(Label3, 0, 3);
    top->addWidget(txtEndDate, 0, 4);
    top->addWidget(lblEndWeek, 0, 5);
    top->addWidget(Label1, 1, 0);
    top->addWidget(cmdMoreShiftRule, 1, 1, 1, 5);
    top->setColumnStretch(2, 1);
    top->setColumnStretch(5, 1);
    auto *search = new QHBoxLayout;
    search->addWidget(Label4);
    search->addWidget(cmbDepart, 1);
    search->addWidget(Label6);
    search->addWidget(txtEmpId, 1);
    search->addWidget(CmdBrowse);
    search->addWidget(cmdFind);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *b : {cmdAllFrom1, cmdOneFrom1, cmdOneTo1, cmdAllTo1})
        moves->addWidget(b);
    moves->addStretch();
    auto *lists = new QHBoxLayout;
    lists->addWidget(ListView1, 1);
    lists->addLayout(moves);
    lists->addWidget(ListView2, 1);
    auto *frame = new QVBoxLayout(Frame1);
    frame->addLayout(search);
    frame->addLayout(lists, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ProcBar1, 1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    // The only stretch in this layout, so extra height goes to the two lists.
    main->addWidget(Frame1, 1);
    main->addLayout(buttons);
    resize(CoolGrid::TwipsToPixels(11000), CoolGrid::TwipsToPixels(7500));
}

void frmMoreShiftEmp::LoadCaption()
{
    setWindowTitle(MoreShiftEmpText("Caption"));
    cmdSave->setText(MoreShiftEmpText("StartSchedule"));
    cmdCancel->setText(MoreShiftEmpText("Close"));
    Label7->setText(MoreShiftEmpText("DateBegin"));
    Label3->setText(MoreShiftEmpText("DateEnd"));
    Label1->setText(MoreShiftEmpText("ShiftRule"));
    Frame1->setTitle(MoreShiftEmpText("EmpSele"));
    Label4->setText(MoreShiftEmpText("Depart"));
    Label6->setText(MoreShiftEmpText("Employee"));
    cmdFind->setText(MoreShiftEmpText("Find"));
    cmdAllFrom1->setText(MoreShiftEmpText("SeleAll"));
    cmdOneFrom1->setText(MoreShiftEmpText("SeleOne"));
    cmdOneTo1->setText(MoreShiftEmpText("DeleOne"));
    cmdAllTo1->setText(MoreShiftEmpText("DeleAll"));
    // The order follows the four fields selected in cmdFind_Click, and the count matches the
    // columns set in SetupList.
    const QStringList heads{MoreShiftEmpText("EmpId"), MoreShiftEmpText("EmpName"), MoreShiftEmpText("DepartName"),
                            MoreShiftEmpText("CardNo")};
    // The four columns share the list's width, none narrower than its header.
    for (QTreeWidget *list : {ListView1, ListView2}) {
        // The labels go in before the widths are worked out, because sectionSizeHint measures the
        // header with its text.
        list->setHeaderLabels(heads);
        const int share = qMax(CoolGrid::TwipsToPixels(900), list->viewport()->width() / 4);
        for (int c = 0; c < heads.size(); ++c)
            list->setColumnWidth(c, qMax(share, list->header()->sectionSizeHint(c)));
    }
}

QString frmMoreShiftEmp::ReturnWeekStr(int day) const
{
    // These are lookup keys and not shown text, so the spelling decides which entry is found.
    // Sunday comes first because day 1 reads index 0.
    static const char *const keys[] = {"Sunday", "Monday", "Tuesday", "Wdnesday", "Thursday", "Friday", "Saturday"};
    // A day outside 1 to 7 gives an empty text and never reaches the array.
    return day >= 1 && day <= 7 ? MoreShiftEmpText(keys[day - 1]) : QString();
}

void frmMoreShiftEmp::ShowWeekdays()
{
    // Qt counts Monday as 1 and Sunday as 7; the weekday texts count Sunday as 1.
    const auto sundayFirst = [](const QDate &d) { return d.dayOfWeek() % 7 + 1; };
    // Monday is 1 in Qt and becomes 1 % 7 + 1 = 2, which picks the second key; Sunday is 7 and
    // becomes 7 % 7 + 1 = 1, the first.
    lblBeginWeek->setText(ReturnWeekStr(sundayFirst(txtBeginDate->date())));
    lblEndWeek->setText(ReturnWeekStr(sundayFirst(txtEndDate->date())));
}

void frmMoreShiftEmp::Tell(const char *key, bool success)
{
    // The message comes from this dialog's section and the title from the shared one. Returning
    // nothing lets cmdSave_Click report and leave in one statement.
    Ui::MsgBox(MoreShiftEmpText(key),
               LangText(QStringLiteral("Public"), success ? QStringLiteral("Success") : QStringLiteral("Error")),
               success ? Ui::Icon::Information : Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

void frmMoreShiftEmp::cmdFind_Click()
{
    // A column name cannot be bound as a parameter, so it is put into the text, chosen from these
    // two fixed names.
    const QString card = gCardShowType == 2 ? QStringLiteral("vCardNoD") : QStringLiteral("vCardNo");
    QString sql = QStringLiteral("select vEmp_id,vEmp_name,vDepart,%1 from Employee").arg(card);
    QStringList conditions;
    QVariantList params;
    const QString typed = txtEmpId->text();
    // Typed text takes precedence, and the department box counts only while the field is blank.
    // Conditions and values must be added in the same order, because the values are bound by
    // position.
    if (!typed.trimmed().isEmpty()) {
        conditions << TypedSearch({QStringLiteral("vEmp_id"), QStringLiteral("vEmp_name"), QStringLiteral("vCardNo")}, typed, &params);
    } else if (cmbDepart->currentIndex() > 0) {
        conditions << QStringLiteral("vDepart=?");
        params << cmbDepart->currentText().trimmed();
    }
    // This limit is joined to either kind of search, so a typed number does not bring up an
    // employee outside the operator's departments. The filter text follows the column name
    // directly and so must begin with its own operator.
    if (!gUserDeparts.isEmpty()) {
        conditions << QStringLiteral("vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    // Only the candidates are cleared. ListView2 stays, so a set can be gathered over several
    // searches.
    ListView1->clear();
    Recordset rs = ExecuteSql(sql, params, false);
    // The items are collected and added in one call, after which the list owns them.
    QList<QTreeWidgetItem *> items;
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        items << new QTreeWidgetItem(QStringList{rs.Text(0), rs.Text(1), rs.Text(2), rs.Text(3)});
    ListView1->addTopLevelItems(items);
    // A current row lets the one-row move work straight after a search.
    if (!items.isEmpty())
        ListView1->setCurrentItem(items.first());
}

void frmMoreShiftEmp::CmdBrowse_Click()
{
    const QString chosen = QuickFind(QStringLiteral("frmRegleaveInfo"), this);
    // An empty result leaves the typed text alone. A chosen number is only filled in; the search
    // still waits for cmdFind.
    if (!chosen.isEmpty())
        txtEmpId->setText(chosen);
}

void frmMoreShiftEmp::cmdAllFrom1_Click()
{
    // The loop takes nothing out of ListView1, so the index stays valid, and the clear at the end
    // removes the rows together. An employee already in the set is not added twice, but disappears
    // from the candidates as well.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(i);
        if (!ListHolds(ListView2, item->text(0).trimmed()))
            AppendListRow(ListView2, item);
    }
    ListView1->clear();
}

void frmMoreShiftEmp::cmdAllTo1_Click()
{
    // The same move in reverse. A later search may have listed a chosen employee again, so
    // ListView1 is checked before each row is added.
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView2->topLevelItem(i);
        if (!ListHolds(ListView1, item->text(0).trimmed()))
            AppendListRow(ListView1, item);
    }
    ListView2->clear();
}

void frmMoreShiftEmp::cmdOneFrom1_Click()
{
    // Without a current row the first one is taken, so repeated clicks can work through the list.
    // An empty list gives null and ends the method.
    QTreeWidgetItem *item = ListView1->currentItem() ? ListView1->currentItem() : ListView1->topLevelItem(0);
    // A row whose employee is already in the set stays where it is, unlike in the move of all
    // rows, which drops it.
    if (!item || ListHolds(ListView2, item->text(0).trimmed()))
        return;
    AppendListRow(ListView2, item);
    // Deleting the item also takes it out of its list, so it must come after AppendListRow has
    // read it.
    delete item;
}

void frmMoreShiftEmp::cmdOneTo1_Click()
{
    QTreeWidgetItem *item = ListView2->currentItem() ? ListView2->currentItem() : ListView2->topLevelItem(0);
    if (!item)
        return;
    // Only the append depends on this test. Leaving here, as cmdOneFrom1_Click does, would make it
    // impossible for this button to remove an employee whom a new search has listed again.
    if (!ListHolds(ListView1, item->text(0).trimmed()))
        AppendListRow(ListView1, item);
    delete item;
}

void frmMoreShiftEmp::cmdSave_Click()
{
    // The checks stop at the first problem, in the order dates, rule, employees. Equal dates pass
    // and give a schedule of one day.
    const QDate first = txtBeginDate->date(), last = txtEndDate->date();
    if (last < first)
        return Tell("ValidDateNeed");
    if (cmdMoreShiftRule->currentIndex() < 0 || cmdMoreShiftRule->currentText().trimmed().isEmpty())
        return Tell("ValidShiftRuleNeed");
    if (ListView2->topLevelItemCount() == 0)
        return Tell("EmpSeleFirst");
    ProcBar1->setValue(0);
    // The rule is read by its whole id, once.
    ShiftRuleDays rule;
    // A rule that cannot be read ends the save here, with no message from this method and nothing
    // written.
    if (!ReadShiftRule(cmdMoreShiftRule->currentData().toLongLong(), &rule))
        return;
    // Refused before WriteSchedules receives the rule, so that call can count on a cycle of at
    // least 1.
    if (rule.cycle < 1)
        return Tell("TipErr1");
    QStringList employees;
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
        employees << ListView2->topLevelItem(i)->text(0);
    // Cannot be 0, because an empty set was refused above; the callback divides by it.
    const int count = employees.size();
    QString error;
    // With three employees, the values 1, 2 and 3 for done set the bar to 33, 67 and 100. The cap
    // keeps the bar within its range.
    const bool written = WriteSchedules(rule, employees, first, last, [this, count](int done) {
        ProcBar1->setValue(qMin(100, int(qRound(done * 100.0 / count))));
        // repaint draws at once, while a normal update would wait for the event loop, which this
        // handler holds up until the writing ends.
        ProcBar1->repaint();
    }, &error);
    if (!written) {
        // WriteSchedules returns its reason through the error string, which is shown with the
        // dialog's general text.
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdSave_Click"), MoreShiftEmpText("ShiftScheduleErr"), error);
        return;
    }
    // The dialog stays open with its dates, rule and set, so another period can be scheduled for
    // the same people.
    Tell("ShiftScheduleOK", true);
}
