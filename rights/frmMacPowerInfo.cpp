/*
 * Gives chosen persons the right to chosen doors, or takes it away, by working through each pair
 * of a person in ListView2 and a door in ListView4. The operator fills these two lists from the
 * search result in ListView1 and the doors in ListView3, and picks a time zone for the rights to
 * be saved. An action then works on the database alone or on the controllers as well. BeginAction
 * must have returned true before an action does its work, and EndAction must follow on each way
 * out. In between, m_running is the shared stop flag: cmdExit_Click clears it, and the loops that
 * call Yield see that and end early.
 */
#include "rights/frmMacPowerInfo.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/Dialect.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "core/RuntimeError.h"
#include "core/TextRules.h"
#include "platform/ButtonColumn.h"
#include "platform/NamedControl.h"
#include "rights/PairSaves.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/PickerLists.h"
#include "shell/VisibleLists.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <QSet>

#include <optional>

namespace {
const QString kMacPowerInfoSection = QStringLiteral("frmMacPowerInfo");
// Matches the position of vCardNoH in the select of cmdFind_Click and the first column SetupList
// hides for the person lists; the three must change together. The database and the controllers are
// addressed by this card, not by the one shown in column 0.
constexpr int kCardColumn = 4;  // the hex card of a person entry
} // namespace

// Controls come first, then layouts, list columns and connections, and Form_Load last, because it
// fills and captions controls that must exist by then.
frmMacPowerInfo::frmMacPowerInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacPowerInfoSection);
    // The object names given here are also the keys under which LoadCaption looks up most of the
    // captions, so renaming a control changes the text it asks for.
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Frame2 = NamedControl<QGroupBox>("Frame2", this);
    Label1 = NamedControl<QLabel>("Label1", Frame1);
    txtCardNo = NamedControl<QLineEdit>("txtCardNo", Frame1);
    Label2 = NamedControl<QLabel>("Label2", Frame1);
    cmbDepart = NamedControl<QComboBox>("cmbDepart", Frame1);
    cmdFind = NamedControl<QPushButton>("cmdFind", Frame1);
    ListView1 = NamedControl<QTreeWidget>("ListView1", Frame1);
    ListView2 = NamedControl<QTreeWidget>("ListView2", Frame1);
    cmdOneFrom1 = NamedControl<QPushButton>("cmdOneFrom1", Frame1);
    cmdAllFrom1 = NamedControl<QPushButton>("cmdAllFrom1", Frame1);
    cmdOneTo1 = NamedControl<QPushButton>("cmdOneTo1", Frame1);
    cmdAllTo1 = NamedControl<QPushButton>("cmdAllTo1", Frame1);
    Label4 = NamedControl<QLabel>("Label4", Frame2);
    ListView3 = NamedControl<QTreeWidget>("ListView3", Frame2);
    ListView4 = NamedControl<QTreeWidget>("ListView4", Frame2);
    cmdOneFrom2 = NamedControl<QPushButton>("cmdOneFrom2", Frame2);
    cmdAllFrom2 = NamedControl<QPushButton>("cmdAllFrom2", Frame2);
    cmdOneTo2 = NamedControl<QPushButton>("cmdOneTo2", Frame2);
    cmdAllTo2 = NamedControl<QPushButton>("cmdAllTo2", Frame2);
    Label7 = NamedControl<QLabel>("Label7", this);
    optNewOld_0 = NamedControl<QRadioButton>("optNewOld_0", this);
    optNewOld_1 = NamedControl<QRadioButton>("optNewOld_1", this);
    Label9 = NamedControl<QLabel>("Label9", this);
    cmbId = NamedControl<QComboBox>("cmbId", this);
    cmdYes = NamedControl<QPushButton>("cmdYes", this);
    cmdUpYes = NamedControl<QPushButton>("cmdUpYes", this);
    cmdNo = NamedControl<QPushButton>("cmdNo", this);
    cmdUpNo = NamedControl<QPushButton>("cmdUpNo", this);
    cmdExit = NamedControl<QPushButton>("cmdExit", this);
    ProcBar = NamedControl<QProgressBar>("ProcBar", this);
    // The actions report percent of persons done: with three persons the bar goes 33, 67, 100.
    ProcBar->setRange(0, 100);

    auto *persons = new QGridLayout(Frame1);
    auto *search = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{Label1, txtCardNo, Label2, cmbDepart, cmdFind})
        search->addWidget(w);
    persons->addLayout(search, 0, 0, 1, 3);
    persons->addWidget(ListView1, 1, 0);
    persons->addLayout(ButtonColumn({cmdOneFrom1, cmdAllFrom1, cmdOneTo1, cmdAllTo1}), 1, 1);
    persons->addWidget(ListView2, 1, 2);
    auto *doors = new QGridLayout(Frame2);
    doors->addWidget(Label4, 0, 0, 1, 3);
    doors->addWidget(ListView3, 1, 0);
    doors->addLayout(ButtonColumn({cmdOneFrom2, cmdAllFrom2, cmdOneTo2, cmdAllTo2}), 1, 1);
    doors->addWidget(ListView4, 1, 2);
    auto *zone = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{Label7, optNewOld_0, optNewOld_1, Label9, cmbId})
        zone->addWidget(w);
    zone->addStretch();
    auto *actions = new QHBoxLayout;
    actions->addWidget(ProcBar, 1);
    for (QPushButton *b : {cmdYes, cmdUpYes, cmdNo, cmdUpNo, cmdExit})
        actions->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1, 3);
    layout->addWidget(Frame2, 2);
    layout->addLayout(zone);
    layout->addLayout(actions);

    // Five columns with hiddenFrom 4 hide just the last one, the hex card, whose empty key gives
    // it a blank header. The door lists below pass 2 for two columns, so nothing is hidden there.
    SetupList(ListView1, {"CardNo", "EmpoyeeId", "EmployeeName", "Depart", ""}, 4);
    SetupList(ListView2, {"CardNo", "EmpoyeeId", "EmployeeName", "Depart", ""}, 4);
    SetupList(ListView3, {"DoorId", "DoorName"}, 2);
    SetupList(ListView4, {"DoorId", "DoorName"}, 2);

    connect(cmdFind, &QPushButton::clicked, this, &frmMacPowerInfo::cmdFind_Click);
    connect(cmdOneFrom1, &QPushButton::clicked, this, &frmMacPowerInfo::cmdOneFrom1_Click);
    connect(cmdAllFrom1, &QPushButton::clicked, this, &frmMacPowerInfo::cmdAllFrom1_Click);
    connect(cmdOneTo1, &QPushButton::clicked, this, &frmMacPowerInfo::cmdOneTo1_Click);
    connect(cmdAllTo1, &QPushButton::clicked, this, &frmMacPowerInfo::cmdAllTo1_Click);
    connect(cmdOneFrom2, &QPushButton::clicked, this, &frmMacPowerInfo::cmdOneFrom2_Click);
    connect(cmdAllFrom2, &QPushButton::clicked, this, &frmMacPowerInfo::cmdAllFrom2_Click);
    connect(cmdOneTo2, &QPushButton::clicked, this, &frmMacPowerInfo::cmdOneTo2_Click);
    connect(cmdAllTo2, &QPushButton::clicked, this, &frmMacPowerInfo::cmdAllTo2_Click);
    // A double click does what the single move button beside the list does. The lambdas drop the
    // signal's item and column, as the handlers work on the list's current item.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOneFrom1_Click(); });
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOneTo1_Click(); });
    connect(ListView3, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOneFrom2_Click(); });
    connect(ListView4, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOneTo2_Click(); });
    // The clicked signal comes from the user's click and not from setChecked, so code that sets a
    // radio button must call optNewOld_Click itself, as Form_Load does.
    connect(optNewOld_0, &QRadioButton::clicked, this, [this] { optNewOld_Click(0); });
    connect(optNewOld_1, &QRadioButton::clicked, this, [this] { optNewOld_Click(1); });
    connect(cmdYes, &QPushButton::clicked, this, &frmMacPowerInfo::cmdYes_Click);
    connect(cmdUpYes, &QPushButton::clicked, this, &frmMacPowerInfo::cmdUpYes_Click);
    connect(cmdNo, &QPushButton::clicked, this, &frmMacPowerInfo::cmdNo_Click);
    connect(cmdUpNo, &QPushButton::clicked, this, &frmMacPowerInfo::cmdUpNo_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmMacPowerInfo::cmdExit_Click);
    Form_Load();
    resize(CoolGrid::TwipsToPixels(12000), CoolGrid::TwipsToPixels(9000));
}

// The upload's caption asks for its texts at every pair: each is read from the file once.
QString frmMacPowerInfo::Text(const QString &key) const { return m_texts(key); }

// Hides the columns from hiddenFrom to the last; a value equal to the number of headers hides
// none. Hidden columns still hold their text, which the actions read.
void frmMacPowerInfo::SetupList(QTreeWidget *list, const QStringList &headerKeys, int hiddenFrom)
{
    list->setColumnCount(headerKeys.size());
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList headers;
    for (const QString &k : headerKeys)
        headers << (k.isEmpty() ? QString() : Text(k));
    list->setHeaderLabels(headers);
    for (int c = hiddenFrom; c < headerKeys.size(); ++c)
        list->setColumnHidden(c, true);
    SortOnHeaderClick(list);
}

// Brings the dialog to its idle state: no action running, stop button off, time zones and doors
// loaded, ListView1 left empty until the first search.
void frmMacPowerInfo::Form_Load()
{
    m_running = false;
    cmdExit->setEnabled(false);
    optNewOld_0->setChecked(true);
    Recordset kind = ExecuteSql(QStringLiteral("select vValue from SysInfo where Id=1"), QVariantList(), true);
    // A setting that cannot be read, has no row or holds something other than 1 falls back to the
    // plain time zones of optNewOld_0.
    const bool groups = kind.IsOpen() && !kind.Eof() && kind.Text(0).trimmed() == QLatin1String("1");
    (groups ? optNewOld_1 : optNewOld_0)->setChecked(true);
    // Needed because setChecked does not raise clicked; without this call cmbId would stay empty
    // until the operator clicks a radio button.
    optNewOld_Click(groups ? 1 : 0);

    FillDepartBox(cmbDepart, Text(QStringLiteral("All")));
    ListView3->clear();
    Recordset doors = VisibleDoors(QStringLiteral("cDoorId,vDoorName"));
    for (; doors.IsOpen() && !doors.Eof(); doors.MoveNext())
        ListView3->addTopLevelItem(new QTreeWidgetItem(QStringList{doors.Text(0), doors.Text(1)}));
    WidenToContents(ListView3);
    LoadCaption();
}

// Uses each control's object name as its text key, apart from the window title, the door move
// buttons and the two radio buttons.
void frmMacPowerInfo::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    for (QLabel *l : {Label1, Label2, Label4, Label7, Label9})
        l->setText(Text(l->objectName()));
    for (QGroupBox *g : {Frame1, Frame2})
        g->setTitle(Text(g->objectName()));
    for (QPushButton *b : {cmdFind, cmdAllFrom1, cmdOneFrom1, cmdOneTo1, cmdAllTo1, cmdYes, cmdUpYes, cmdNo, cmdUpNo, cmdExit})
        b->setText(Text(b->objectName()));
    // The door buttons take their captions from the person buttons, so these must have been set in
    // the loop above.
    cmdAllFrom2->setText(cmdAllFrom1->text());
    cmdOneFrom2->setText(cmdOneFrom1->text());
    cmdOneTo2->setText(cmdOneTo1->text());
    cmdAllTo2->setText(cmdAllTo1->text());
    // The radio buttons' keys are written with brackets and therefore differ from their object
    // names.
    optNewOld_0->setText(Text(QStringLiteral("optNewOld(0)")));
    optNewOld_1->setText(Text(QStringLiteral("optNewOld(1)")));
}

// Refills cmbId from MJ_MacTime for 0 or MJ_MacTimeHeader for 1; another index leaves the box as
// it is. With no rows the current index becomes 0 - 1 = -1, which SelectedTimeId reports as no
// choice.
void frmMacPowerInfo::optNewOld_Click(int index)
{
    if (index != 0 && index != 1)
        return;
    cmbId->clear();
    Recordset rs = index == 0
                       ? ExecuteSql(QStringLiteral("select cID,vName from MJ_MacTime order by cID"), QVariantList(), true)
                       : ExecuteSql(QStringLiteral("select cTimeId,vTimeName from MJ_MacTimeHeader order by cTimeId"), QVariantList(), true);
    // The number goes into the entry's data as well as its text: id 3 named Day shows "3 - Day"
    // and carries 3, so SelectedTimeId need not take the text apart.
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        cmbId->addItem(rs.Text(0) + QStringLiteral(" - ") + rs.Text(1), rs.Value(0).toInt());
    // The second entry when there is one: the first time zone is the one that never opens.
    cmbId->setCurrentIndex(cmbId->count() > 1 ? 1 : cmbId->count() - 1);
}

// Builds the person search from the conditions that apply. The placeholders are positional, so
// each condition must add its parameters at the same moment as its text. The five selected fields
// fill the five columns of ListView1 in order.
void frmMacPowerInfo::cmdFind_Click()
{
    // The setting changes the card number that is shown and searched; vCardNoH is selected in
    // either case, so the actions do not depend on it.
    const QString column = gCardShowType == 2 ? QStringLiteral("vCardNoD") : QStringLiteral("vCardNo");
    QString sql = QStringLiteral("select ") + column + QStringLiteral(",vEmp_id,vEmp_name,vDepart,vCardNoH from Employee where vCardNo<>''");
    QVariantList params;
    // Keeps an operator who is bound to certain departments from finding persons of others; an
    // empty gUserDeparts sets no limit.
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    const QString card = txtCardNo->text().trimmed();
    if (!card.isEmpty()) {
        sql += QStringLiteral(" and ") + TypedSearch({column}, card, &params);
    }
    // Index 0 is the entry for all departments and -1 means no selection; neither narrows the
    // search.
    if (cmbDepart->currentIndex() > 0) {
        sql += QStringLiteral(" and vDepart=?");
        params << cmbDepart->currentText().trimmed();
    }
    // Cleared before the query, so a query that fails leaves an empty list and not the result of
    // an earlier search.
    ListView1->clear();
    Recordset rs = ExecuteSql(sql, params);
    if (!rs.IsOpen())
        return;
    // The rows are gathered first and handed to the list in one insertion, which spares it an
    // update for each person.
    QList<QTreeWidgetItem *> items;
    for (const QVector<QVariant> &row : rs.Rows()) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << v.toString();
        items << new QTreeWidgetItem(cells);
    }
    ListView1->addTopLevelItems(items);
    WidenToContents(ListView1);
}

// Moves the current person to the chosen ones. A card already chosen stays in both lists, which
// keeps a card from being handled twice in one action.
void frmMacPowerInfo::cmdOneFrom1_Click()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item || ListHolds(ListView2, item->text(0).trimmed()))
        return;
    AppendListRow(ListView2, item);
    // Deleting a tree item also takes it out of its list, so no separate removal is needed.
    delete item;
}

// Unlike the single move, this empties ListView1 altogether: with A, B, C found and B already
// chosen, A and C are added, and the found B goes away with the rest.
void frmMacPowerInfo::cmdAllFrom1_Click()
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (!ListHolds(ListView2, ListView1->topLevelItem(i)->text(0).trimmed()))
            AppendListRow(ListView2, ListView1->topLevelItem(i));
    ListView1->clear();
}

// The person leaves the choice in any case; the row is added to ListView1 only if a new search has
// not already brought the same card there.
void frmMacPowerInfo::cmdOneTo1_Click()
{
    QTreeWidgetItem *item = ListView2->currentItem();
    if (!item)
        return;
    if (!ListHolds(ListView1, item->text(0).trimmed()))
        AppendListRow(ListView1, item);
    delete item;
}

void frmMacPowerInfo::cmdAllTo1_Click()
{
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
        if (!ListHolds(ListView1, ListView2->topLevelItem(i)->text(0).trimmed()))
            AppendListRow(ListView1, ListView2->topLevelItem(i));
    ListView2->clear();
}

// Doors are compared by the id in column 0; a door that is already chosen is not moved.
void frmMacPowerInfo::cmdOneFrom2_Click()
{
    QTreeWidgetItem *item = ListView3->currentItem();
    if (!item || ListHolds(ListView4, item->text(0).trimmed()))
        return;
    AppendListRow(ListView4, item);
    delete item;
}

void frmMacPowerInfo::cmdAllFrom2_Click()
{
    // Door by door from the selected one; a door already chosen ends the run.
    const int times = ListView3->topLevelItemCount();
    if (times > 0 && !ListView3->currentItem())
        ListView3->setCurrentItem(ListView3->topLevelItem(0));
    for (int i = 0; i < times; ++i) {
        QTreeWidgetItem *item = ListView3->currentItem();
        if (!item || ListHolds(ListView4, item->text(0).trimmed()))
            return;
        // The place is noted before the item goes, because the next door then slides into it. With
        // three doors and the second selected, index 1 is used again for the third; after that
        // qMin(1, 0) picks the first, so the run wraps to the doors above.
        const int index = ListView3->indexOfTopLevelItem(item);
        AppendListRow(ListView4, item);
        delete item;
        const int count = ListView3->topLevelItemCount();
        if (count > 0)
            ListView3->setCurrentItem(ListView3->topLevelItem(qMin(index, count - 1)));
    }
}

void frmMacPowerInfo::cmdOneTo2_Click()
{
    QTreeWidgetItem *item = ListView4->currentItem();
    if (!item)
        return;
    if (!ListHolds(ListView3, item->text(0).trimmed()))
        AppendListRow(ListView3, item);
    delete item;
}

// Works like cmdAllFrom2_Click in the other direction, starting at the selected door or else the
// first. A door that ListView3 already has is still taken out of ListView4, and then the run ends.
void frmMacPowerInfo::cmdAllTo2_Click()
{
    const int times = ListView4->topLevelItemCount();
    if (times > 0 && !ListView4->currentItem())
        ListView4->setCurrentItem(ListView4->topLevelItem(0));
    for (int i = 0; i < times; ++i) {
        QTreeWidgetItem *item = ListView4->currentItem();
        if (!item)
            return;
        // Both values must be read before the item is deleted; held is needed once more afterwards
        // to decide whether to go on.
        const bool held = ListHolds(ListView3, item->text(0).trimmed());
        const int index = ListView4->indexOfTopLevelItem(item);
        if (!held)
            AppendListRow(ListView3, item);
        delete item;
        if (held)
            return;
        const int count = ListView4->topLevelItemCount();
        if (count > 0)
            ListView4->setCurrentItem(ListView4->topLevelItem(qMin(index, count - 1)));
    }
}

// Returns the ids as a list of its own, so later changes to ListView4 do not reach a caller that
// is still working through it.
QStringList frmMacPowerInfo::ChosenDoors() const
{
    QStringList doors;
    for (int d = 0; d < ListView4->topLevelItemCount(); ++d)
        doors << ListView4->topLevelItem(d)->text(0).trimmed();
    return doors;
}

// Callers must look at ok and not at the returned number: 0 comes back when nothing is selected,
// but it could also be the id of an entry.
int frmMacPowerInfo::SelectedTimeId(bool *ok) const
{
    *ok = cmbId->currentIndex() >= 0;
    return *ok ? cmbId->currentData().toInt() : 0;
}

// Checks that an action can start, and marks it as running. On false nothing has been changed and
// the caller just returns; on true the caller owes a call to EndAction. A null askKey skips the
// question.
bool frmMacPowerInfo::BeginAction(const char *askKey)
{
    // One action at a time: another one started during a yield would share the counters and the
    // controller in hand.
    if (m_running)
        return false;
    if (ListView2->topLevelItemCount() == 0) {
        Ui::MsgBox(Text(QStringLiteral("MsgSelectEmp")), QString(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return false;
    }
    if (ListView4->topLevelItemCount() == 0) {
        Ui::MsgBox(Text(QStringLiteral("MsgSelectDoor")), QString(), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return false;
    }
    // A deletion takes every chosen pair at one click: asked first, No deletes nothing.
    if (askKey
        && Ui::MsgBox(Text(QLatin1String(askKey)), QString(), Ui::Icon::Question, Ui::Buttons::YesNo, this) != Ui::Answer::Yes)
        return false;
    m_running = true;
    // Doors that failed in an earlier action would otherwise be named again in the box EndBox
    // shows for this one.
    m_failedDoors.clear();
    // The exit button is usable just while an action runs, since it stops the action and does not
    // close the window.
    cmdExit->setEnabled(true);
    for (QPushButton *b : {cmdYes, cmdUpYes, cmdNo, cmdUpNo})
        b->setEnabled(false);
    ProcBar->setValue(0);
    return true;
}

// Counterpart of BeginAction. The title is set back because UpPower writes its progress there; the
// bar keeps its last value until the next action starts.
void frmMacPowerInfo::EndAction()
{
    m_running = false;
    cmdExit->setEnabled(false);
    for (QPushButton *b : {cmdYes, cmdUpYes, cmdNo, cmdUpNo})
        b->setEnabled(true);
    setWindowTitle(Text(QStringLiteral("Caption")));
}

// Called between steps of a long run. The flag is read after the pause, so a click on the stop
// button during it counts at once; false tells the caller to leave its loop.
bool frmMacPowerInfo::Yield()
{
    m_breath.Take();
    return m_running;
}

// Merely requests the stop. The running loop notices it at its next Yield and does its own
// cleaning up, so the other buttons come back through EndAction and not here.
void frmMacPowerInfo::cmdExit_Click()
{
    m_running = false;
    cmdExit->setEnabled(false);
}

// Sends one right and shows the progress in the title, such as 3/20. Any result other than Sent
// counts as a failure, which the caller turns into the question whether to go on.
bool frmMacPowerInfo::UpPower(const PowerRow &right, const QString &cardText, int total, int counter)
{
    setWindowTitle(Text(QStringLiteral("MsgUp1")) + cardText + Text(QStringLiteral("MsgDelete4")) + right.doorId
                   + Text(QStringLiteral("MsgDelete2")) + QStringLiteral("  ")
                   + QString::number(counter) + QLatin1Char('/') + QString::number(total));
    return m_sender.UpPower(right) == RightSend::Sent;
}

bool frmMacPowerInfo::DelPower(const QString &doorId, const QString &cardNo, const QString &)
{
    return m_sender.DelPower(doorId, cardNo) == RightSend::Sent;
}

// Saves the rights in the database without contacting a controller. A missing time zone is
// reported after BeginAction, so that way out has to call EndAction too.
void frmMacPowerInfo::cmdYes_Click()
{
    if (!BeginAction())
        return;
    bool ok = false;
    const int timeId = SelectedTimeId(&ok);
    if (!ok) {
        ShowErrorMessage(windowTitle(), cmdYes->text(), Text(QStringLiteral("Label9")));
        EndAction();
        return;
    }
    const int persons = ListView2->topLevelItemCount(), doors = ListView4->topLevelItemCount();
    int counter = 0;
    {
        // One transaction for the whole choice; a pair that has its right gets the new time zone.
        BulkWriter writer;
        const QString update = QStringLiteral("update MJ_MacPower set cTimeId=? where cCardNo=? and cDoorId=?");
        // Works as a pair with the update: for an existing right the update changes the time zone
        // and the insert finds the row and adds nothing; for a new one the update touches no row
        // and the insert adds it. Running both needs no query beforehand and leaves no second row.
        const QString insert = QStringLiteral("insert into MJ_MacPower select ?,?,cast(? as integer) where not exists "
                                              "(select 1 from MJ_MacPower where cCardNo=? and cDoorId=?)");
        for (int p = 0; p < persons && writer.Ok(); ++p) {
            // Asked once per person, so a stop takes effect between persons and a person's doors
            // are not left half done by it.
            if (!Yield())
                break;
            const QString card = ListView2->topLevelItem(p)->text(kCardColumn).trimmed();
            for (int d = 0; d < doors && writer.Ok(); ++d) {
                const QString door = ListView4->topLevelItem(d)->text(0).trimmed();
                ++counter;
                writer.Run(update, {timeId, card, door});
                writer.Run(insert, {card, door, timeId, card, door});
            }
            ProcBar->setValue(qRound(100.0 * (p + 1) / persons));
        }
        // Read before EndAction, which clears the flag in any case. A stopped run still commits
        // the pairs handled so far, but shows no closing box.
        const bool finished = m_running;
        if (!writer.Commit()) {
            ShowErrorMessage(windowTitle(), cmdYes->text(), writer.Error());
            EndAction();
            return;
        }
        if (!finished) {
            EndAction();
            return;
        }
    }
    EndAction();
    EndBox("MsgSave", counter);
}

// Shows the closing message with the count, and names the controllers of the doors in
// m_failedDoors if there are any. It must run before the next BeginAction, which empties that
// list.
void frmMacPowerInfo::EndBox(const char *done, int counter)
{
    QString text = Text(QLatin1String(done)) + QString::number(counter) + Text(QStringLiteral("MsgDelete2"));
    if (m_failedDoors.isEmpty()) {
        Ui::MsgBox(text, Text(QStringLiteral("Caption")), Ui::Icon::Information, Ui::Buttons::Ok, this);
        return;
    }
    // A controller is named once even if several of its doors failed. The numbers are sorted as
    // text, so 10 comes before 9.
    QStringList controllers;
    for (const ControllerAddress &a : ControllerAddressesOfDoors(m_failedDoors))
        if (!controllers.contains(a.macId.trimmed()))
            controllers << a.macId.trimmed();
    controllers.sort();
    text += QLatin1Char('\n') + Text(QStringLiteral("FailedMacs")).arg(controllers.join(QStringLiteral(", ")));
    Ui::MsgBox(text, Text(QStringLiteral("Caption")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

// Calls send for each chosen pair, person by person. When send returns false the door is noted and
// the operator asked: Yes goes on with the next pair, another answer ends the run. The result is
// false after a stop, such an answer or a RuntimeError, and true if the run reached its end, even
// with failed pairs on the way.
bool frmMacPowerInfo::ForEachPersonAndDoor(const QString &caption, const QString &failKey, const PairSender &send)
{
    // The choice as it stands at the start: the lists may be changed while the run yields.
    QList<QPair<QString, QString>> chosen;  // hex card, card as shown
    for (int p = 0; p < ListView2->topLevelItemCount(); ++p)
        chosen.append({ListView2->topLevelItem(p)->text(kCardColumn).trimmed(), ListView2->topLevelItem(p)->text(0)});
    const QStringList doors = ChosenDoors();
    const int persons = chosen.size();
    bool finished = true;
    try {
        for (int p = 0; p < persons && finished; ++p) {
            const auto &[card, shown] = chosen.at(p);
            for (const QString &door : doors) {
                // Asked before each pair, since one exchange with a controller can take long and a
                // stop should not wait for all doors of a person.
                if (!Yield()) {
                    finished = false;
                    break;
                }
                if (send(card, shown, door))
                    continue;
                // The same door can fail for several persons but is kept once.
                if (!m_failedDoors.contains(door))
                    m_failedDoors << door;
                const QString question = Text(failKey) + shown + Text(QStringLiteral("MsgDelete4")) + door
                                         + Text(QStringLiteral("MsgDelete5"));
                if (Ui::MsgBox(question, QString(), Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) != Ui::Answer::Yes) {
                    finished = false;
                    break;
                }
            }
            ProcBar->setValue(qRound(100.0 * (p + 1) / persons));
        }
    } catch (const RuntimeError &e) {
        // The error ends here and is not passed on, so the calling action still reaches its own
        // clean-up and EndAction.
        ShowErrorMessage(windowTitle(), caption, e);
        finished = false;
    }
    return finished;
}

// Saves each right and sends it to the door's controller straight away. A right that was saved but
// could not be sent stays in the database.
void frmMacPowerInfo::cmdUpYes_Click()
{
    if (!BeginAction())
        return;
    // Only for the progress in the title: four persons and five doors give 20.
    const int total = ListView2->topLevelItemCount() * ListView4->topLevelItemCount();
    int counter = 0;
    // The chosen doors' controllers are looked up once for the whole upload, the chosen persons
    // (within the operator's departments) and their stored rights read before it: each pair
    // then costs its save and its exchange.
    m_sender.RememberDoorAddresses(true, ChosenDoors());
    QStringList cards;
    for (int p = 0; p < ListView2->topLevelItemCount(); ++p)
        cards << ListView2->topLevelItem(p)->text(kCardColumn).trimmed();
    const QHash<QString, PowerRow> holders = ReadRightHolders(cards);
    const std::unique_ptr<PairSaves> saves = PairSaves::Make(cards, ChosenDoors(), ReadStoredRights(cards));
    const bool finished = ForEachPersonAndDoor(cmdUpYes->text(), QStringLiteral("MsgUp1"),
                                               [&](const QString &card, const QString &shown, const QString &door) {
        bool ok = false;
        // Read anew for each pair, because the selection in cmbId can change while the run yields.
        const int timeId = SelectedTimeId(&ok);
        if (!ok) {
            // The pairs saved so far are committed before the exception leaves, so they are not
            // left pending while ForEachPersonAndDoor shows the error.
            saves->Commit();
            throw RuntimeError(ErrNo::InvalidProcedureCall, Text(QStringLiteral("Label9")));
        }
        // Counted before the save, so the closing message gives the pairs attempted, failed ones
        // included.
        ++counter;
        if (saves->Save(card, door, timeId)) {
            // The right as just saved, with its holder's fields; without a holder (removed, or
            // outside the operator's departments) it cannot be formed and is not sent.
            PowerRow right = holders.value(card);
            right.cardNo = card;
            right.doorId = door;
            right.timeId = timeId;
            if (UpPower(right, shown, total, counter))
                return true;
        }
        // Nothing is held while the operator is asked whether to go on.
        saves->Commit();
        return false;
    });
    // Stores what is still pending after the last pair or a stop; the remembered addresses are
    // then given up, so a later action looks them up afresh.
    saves->Commit();
    m_sender.RememberDoorAddresses(false);
    EndAction();
    if (finished)
        EndBox("MsgSave", counter);
}

// Deletes the chosen rights in the database alone; the controllers are not told.
void frmMacPowerInfo::cmdNo_Click()
{
    // Removing rights needs the delete right of the rights function.
    if (!HasRight(gUserRights, 13, 4)) {
        ShowNoRight(4, QStringLiteral("13"));
        return;
    }
    if (!BeginAction("AskDelete"))
        return;
    const int persons = ListView2->topLevelItemCount(), doors = ListView4->topLevelItemCount();
    int counter = 0;
    BulkWriter writer;
    // This loop does not call Yield, so it goes through all pairs unless a statement fails.
    for (int p = 0; p < persons && writer.Ok(); ++p) {
        const QString card = ListView2->topLevelItem(p)->text(kCardColumn).trimmed();
        for (int d = 0; d < doors && writer.Ok(); ++d) {
            // Counts pairs and not deleted rows: two persons and three doors report 6, even where
            // a pair had no right.
            ++counter;
            writer.Run(QStringLiteral("delete from MJ_MacPower where cCardNo=? and cDoorId=?"),
                       {card, ListView4->topLevelItem(d)->text(0).trimmed()});
        }
        ProcBar->setValue(qRound(100.0 * (p + 1) / persons));
    }
    const bool stored = writer.Commit();
    // The action is ended before the result is looked at, so both the error and the closing
    // message appear with the buttons usable again.
    EndAction();
    if (!stored) {
        ShowErrorMessage(windowTitle(), cmdNo->text(), writer.Error());
        return;
    }
    EndBox("MsgDelete1", counter);
}

// Deletes each right on its controller first and in the database after that. If the controller
// does not confirm, the row stays, so the database goes on showing a right that may still open the
// door.
void frmMacPowerInfo::cmdUpNo_Click()
{
    if (!HasRight(gUserRights, 13, 4)) {
        ShowNoRight(4, QStringLiteral("13"));
        return;
    }
    if (!BeginAction("AskUpDelete"))
        return;
    int counter = 0;
    const bool finished = ForEachPersonAndDoor(cmdUpNo->text(), QStringLiteral("MsgDelete3"),
                                               [&](const QString &card, const QString &shown, const QString &door) {
        if (!DelPower(door, card, shown))
            return false;
        // Reached only after the controller has confirmed, so unlike in cmdUpYes_Click failed
        // pairs are not counted.
        ++counter;
        ExecuteSql(QStringLiteral("delete from MJ_MacPower where cCardNo=? and cDoorId=?"), {card, door});
        return true;
    });
    EndAction();
    if (finished)
        EndBox("MsgDelete1", counter);
}

// The window stays open while an action runs, as its loop still works with the lists and the
// progress bar; the operator has to stop the action first.
void frmMacPowerInfo::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The Escape key comes to a QDialog through reject and not as a close event, so the same guard is
// needed here.
void frmMacPowerInfo::reject()
{
    if (m_running)
        return;
    QDialog::reject();
}
