/*
 * Grants and withdraws floor rights from either side: for one lift over many cards, or for one
 * card over many lifts. The mode chosen by the radio buttons sets the columns, cmdFind_Click fills
 * ListView1 with subjects, and the current subject fills ListView2 with the partners without a
 * right and ListView3 with those that have one. The move buttons write MJ_LiftPowerInfo and then
 * move entries, taking floors from ListView4 and the time id from cmbTimeId. Commands that also
 * talk to the lift work under m_run: granting stores the row before sending, withdrawing asks the
 * lift before deleting the row.
 */
#include "lift/frmLiftPowerSet.h"

#include "core/BulkWriter.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "lift/FloorList.h"
#include "rights/LiftPower.h"
#include "shell/frmQFind.h"
#include "platform/ButtonColumn.h"
#include "platform/NamedControl.h"
#include "shell/ColumnLimit.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/PickerLists.h"
#include "shell/VisibleLists.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kLiftPowerSetSection = QStringLiteral("frmLiftPowerSet");
const QString kLiftPowerSetLayerKey = QStringLiteral("liftLayer");
// The list window uses the same function number for its commands, so a right given there holds
// here too.
constexpr int kLiftPowerSetFunction = 14;
// Columns of the hex card: a person entry of the unassigned or subject list, an assigned entry.
constexpr int kPersonCard = 4;
// In an assigned entry the floor mask and the time id take columns 4 and 5 and push the card from
// 4 to 6. This holds in the mode by lift; in the mode by employee the card is read from the
// subject and the assigned entry has only four columns.
constexpr int kAssignedCard = 6;

} // namespace

// Builds the window with no mode chosen, so the three lists stay empty until a mode is picked and,
// for the subjects, Find is pressed. The boxes are filled before the window is shown, and several
// handlers rely on the position of their entries.
frmLiftPowerSet::frmLiftPowerSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(kLiftPowerSetSection);
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    // Index 0 is the mode by lift and index 1 the mode by employee; optSetType_Click and
    // CurrentMode both depend on this.
    optSetType_0 = NamedElement<QRadioButton>("optSetType", 0, Frame1);
    optSetType_1 = NamedElement<QRadioButton>("optSetType", 1, Frame1);
    Label2 = NamedControl<QLabel>("Label2", Frame1);
    txtEmpId = NamedControl<QLineEdit>("txtEmpId", Frame1);
    CmdBrowse = NamedControl<QPushButton>("CmdBrowse", Frame1);
    CmdBrowse->setText(QStringLiteral("..."));
    CmdBrowse->setFixedWidth(CmdBrowse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    LimitToColumn(txtEmpId, QStringLiteral("Employee"), QStringLiteral("vEmp_id"));
    Label4 = NamedControl<QLabel>("Label4", Frame1);
    cmbDepart = NamedControl<QComboBox>("cmbDepart", Frame1);
    cmdFind = NamedControl<QPushButton>("cmdFind", Frame1);
    // Enter in the employee box finds.
    cmdFind->setDefault(true);
    cmdConfirm = NamedControl<QPushButton>("cmdConfirm", Frame1);
    Label8 = NamedControl<QLabel>("Label8", Frame1);
    ListView1 = NamedControl<QTreeWidget>("ListView1", this);
    LV1Count = NamedControl<QLabel>("LV1Count", this);
    Frame2 = NamedControl<QGroupBox>("Frame2", this);
    Label6 = NamedControl<QLabel>("Label6", Frame2);
    ListView2 = NamedControl<QTreeWidget>("ListView2", Frame2);
    LV2Count = NamedControl<QLabel>("LV2Count", Frame2);
    Label7 = NamedControl<QLabel>("Label7", Frame2);
    ListView3 = NamedControl<QTreeWidget>("ListView3", Frame2);
    LV3Count = NamedControl<QLabel>("LV3Count", Frame2);
    cmdAllFrom = NamedControl<QPushButton>("cmdAllFrom", Frame2);
    cmdOneFrom = NamedControl<QPushButton>("cmdOneFrom", Frame2);
    cmdOneTo = NamedControl<QPushButton>("cmdOneTo", Frame2);
    cmdAllTo = NamedControl<QPushButton>("cmdAllTo", Frame2);
    cmdAllFrom1 = NamedControl<QPushButton>("cmdAllFrom1", Frame2);
    cmdOneFrom1 = NamedControl<QPushButton>("cmdOneFrom1", Frame2);
    cmdOneTo1 = NamedControl<QPushButton>("cmdOneTo1", Frame2);
    cmdAllTo1 = NamedControl<QPushButton>("cmdAllTo1", Frame2);
    cmdStop = NamedControl<QPushButton>("cmdStop", Frame2);
    Frame3 = NamedControl<QGroupBox>("Frame3", Frame2);
    ListView4 = NamedControl<QListWidget>("ListView4", Frame3);
    cmbLayerStart = NamedControl<QComboBox>("cmbLayerStart", Frame3);
    cmbLayerEnd = NamedControl<QComboBox>("cmbLayerEnd", Frame3);
    cmbSelectType = NamedControl<QComboBox>("cmbSelectType", Frame3);
    cmdSet = NamedControl<QPushButton>("cmdSet", Frame3);
    cmdSelectAll = NamedControl<QPushButton>("cmdSelectAll", Frame3);
    cmdDeleteAll = NamedControl<QPushButton>("cmdDeleteAll", Frame3);
    Label1 = NamedControl<QLabel>("Label1", Frame3);
    cmbTimeId = NamedControl<QComboBox>("cmbTimeId", Frame3);
    cmbTimeId->setEditable(true);
    // A time id is 0 to 99.
    cmbTimeId->lineEdit()->setMaxLength(3);
    ProcBar = NamedControl<QProgressBar>("ProcBar", this);
    ProcBar->setRange(0, 100);
    ProcBar->setValue(0);

    // Floors in columns of eight, so that all 64 stand in view.
    ListView4->setFlow(QListView::TopToBottom);
    ListView4->setWrapping(true);
    ListView4->setResizeMode(QListView::Adjust);
    ListView4->setUniformItemSizes(true);

    auto *top = new QHBoxLayout(Frame1);
    for (QWidget *w : std::initializer_list<QWidget *>{optSetType_0, optSetType_1, Label2, txtEmpId, CmdBrowse, Label4, cmbDepart,
                                                       cmdFind, Label8})
        top->addWidget(w);
    top->addStretch();
    top->addWidget(cmdConfirm);
    cmbDepart->setMinimumWidth(CoolGrid::TwipsToPixels(1800));
    txtEmpId->setMinimumWidth(txtEmpId->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);

    // The floors take the frame's width; the range and the time id stand below them.
    auto *floors = new QVBoxLayout(Frame3);
    floors->addWidget(ListView4);
    auto *range = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{cmbLayerStart, cmbLayerEnd, cmbSelectType, cmdSet, cmdSelectAll, cmdDeleteAll})
        range->addWidget(w);
    range->addStretch();
    range->addWidget(Label1);
    range->addWidget(cmbTimeId);
    floors->addLayout(range);

    auto *rights = new QGridLayout(Frame2);
    rights->addWidget(Label6, 0, 0);
    rights->addWidget(Label7, 0, 2);
    rights->addWidget(ListView2, 1, 0);
    rights->addLayout(ButtonColumn({cmdAllFrom, cmdOneFrom, cmdOneTo, cmdAllTo, cmdAllFrom1, cmdOneFrom1, cmdOneTo1, cmdAllTo1, cmdStop}),
                      1, 1);
    rights->addWidget(ListView3, 1, 2);
    rights->addWidget(LV2Count, 2, 0);
    rights->addWidget(LV3Count, 2, 2);
    rights->addWidget(Frame3, 3, 0, 1, 3);
    rights->setRowStretch(1, 1);
    rights->setColumnStretch(0, 2);
    rights->setColumnStretch(2, 3);

    auto *subjects = new QVBoxLayout;
    subjects->addWidget(ListView1, 1);
    subjects->addWidget(LV1Count);
    auto *middle = new QHBoxLayout;
    middle->addLayout(subjects, 2);
    middle->addWidget(Frame2, 5);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(middle, 1);
    layout->addWidget(ProcBar);

    for (QTreeWidget *list : {ListView1, ListView2, ListView3}) {
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        SortOnHeaderClick(list);
    }
    // The filter lets eventFilter see when the list of rights gets the focus.
    ListView3->installEventFilter(this);

    connect(optSetType_0, &QRadioButton::clicked, this, [this] { optSetType_Click(0); });
    connect(optSetType_1, &QRadioButton::clicked, this, [this] { optSetType_Click(1); });
    connect(cmdFind, &QPushButton::clicked, this, &frmLiftPowerSet::cmdFind_Click);
    connect(CmdBrowse, &QPushButton::clicked, this, &frmLiftPowerSet::CmdBrowse_Click);
    connect(cmdConfirm, &QPushButton::clicked, this, &frmLiftPowerSet::cmdConfirm_Click);
    // Both signals are needed. Moving with the keys changes the current entry without a click, and
    // a click on the entry that is already current reloads its lists without a change. Clearing
    // the list also raises the second signal, with no current entry, and the handler returns at
    // once.
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ListView1_Click(); });
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this] { ListView1_Click(); });
    connect(ListView3, &QTreeWidget::itemClicked, this, [this] { ListView3_Click(); });
    connect(ListView3, &QTreeWidget::currentItemChanged, this, [this] { ListView3_Click(); });
    // A double click moves the entry without contacting the lift, like the buttons whose names end
    // in 1.
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOneFrom1_Click(); });
    connect(ListView3, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOneTo1_Click(); });
    connect(cmdSet, &QPushButton::clicked, this, &frmLiftPowerSet::cmdSet_Click);
    connect(cmdSelectAll, &QPushButton::clicked, this, &frmLiftPowerSet::cmdSelectAll_Click);
    connect(cmdDeleteAll, &QPushButton::clicked, this, &frmLiftPowerSet::cmdDeleteAll_Click);
    connect(cmdAllFrom, &QPushButton::clicked, this, &frmLiftPowerSet::cmdAllFrom_Click);
    connect(cmdAllFrom1, &QPushButton::clicked, this, &frmLiftPowerSet::cmdAllFrom1_Click);
    connect(cmdOneFrom, &QPushButton::clicked, this, &frmLiftPowerSet::cmdOneFrom_Click);
    connect(cmdOneFrom1, &QPushButton::clicked, this, &frmLiftPowerSet::cmdOneFrom1_Click);
    connect(cmdAllTo, &QPushButton::clicked, this, &frmLiftPowerSet::cmdAllTo_Click);
    connect(cmdAllTo1, &QPushButton::clicked, this, &frmLiftPowerSet::cmdAllTo1_Click);
    connect(cmdOneTo, &QPushButton::clicked, this, &frmLiftPowerSet::cmdOneTo_Click);
    connect(cmdOneTo1, &QPushButton::clicked, this, &frmLiftPowerSet::cmdOneTo1_Click);
    connect(cmdStop, &QPushButton::clicked, this, &frmLiftPowerSet::cmdStop_Click);

    // While a run goes on, nothing changes the mode, the subject or the lists it reads.
    m_run.Setup({optSetType_0, optSetType_1, txtEmpId, CmdBrowse, cmbDepart, cmdFind, ListView1, ListView2, ListView3, cmdAllFrom,
                 cmdOneFrom, cmdOneTo, cmdAllTo, cmdAllFrom1, cmdOneFrom1, cmdOneTo1, cmdAllTo1},
                cmdStop);

    // Form_Load
    FillDepartBox(cmbDepart, Text(QStringLiteral("All")));
    // cmdSet_Click decides by the index, so the four entries must keep this order: tick a range,
    // clear a range, tick the two floors, clear the two floors.
    for (int i = 1; i <= 4; ++i)
        cmbSelectType->addItem(Text(QStringLiteral("Item%1").arg(i)));
    cmbSelectType->setCurrentIndex(0);
    const QString layer = Text(QStringLiteral("Layer"));
    // Entry 0 is floor 1, so a floor number is the index plus one.
    for (int n = 1; n <= kFloors; ++n) {
        const QString floor = layer + QLatin1Char('[') + QString::number(n) + QLatin1Char(']');
        cmbLayerStart->addItem(floor);
        cmbLayerEnd->addItem(floor);
    }
    cmbLayerStart->setCurrentIndex(0);
    cmbLayerEnd->setCurrentIndex(0);
    // The entries run from 0, so the index is the time id itself; ListView3_Click selects by it.
    for (int t = 0; t <= 99; ++t)
        cmbTimeId->addItem(QString::number(t));
    // Time id 1 is preset, not 0.
    cmbTimeId->setCurrentIndex(1);
    // The subject list starts with one untitled column. SetColumns leaves it visible, because it
    // hides untitled columns only when there is more than one column.
    SetColumns(ListView1, {QString()}, {1400});
    // The two lists of rights get their columns with the mode: until then no header stands over
    // them (a list without titles would number its columns).
    ListView2->setHeaderHidden(true);
    ListView3->setHeaderHidden(true);
    LoadLayerItems(ListView4, kLiftPowerSetLayerKey, layer);
    // Eight floors a column: the 64 stand in eight columns.
    ListView4->setFixedHeight(ListView4->sizeHintForRow(0) * 8 + 2 * ListView4->frameWidth()
                              + ListView4->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    // No mode is chosen: the employee filters wait for the mode by employee.
    txtEmpId->setEnabled(false);
    cmbDepart->setEnabled(false);
    CmdBrowse->setEnabled(false);
    LoadCaption();
    resize(CoolGrid::TwipsToPixels(15600), CoolGrid::TwipsToPixels(10200));
}

QString frmLiftPowerSet::Text(const QString &key) const { return LangText(kLiftPowerSetSection, key); }

void frmLiftPowerSet::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    optSetType_0->setText(Text(QStringLiteral("SetByMac")));
    optSetType_1->setText(Text(QStringLiteral("SetByEmployee")));
    const std::pair<QLabel *, const char *> labels[] = {{Label2, "Employee"}, {Label4, "Depart"}, {Label8, "Tip1"},
                                                        {Label1, "TimeId"},   {Label6, "UnDistributed"}, {Label7, "Distributed"}};
    for (const auto &[label, key] : labels)
        label->setText(Text(QLatin1String(key)));
    // Commands come in pairs: the plain name is the one that also contacts the lift, the name
    // ending in 1 changes the table only. A swapped pair here would label a button with the
    // opposite of what it does.
    const std::pair<QPushButton *, const char *> buttons[] = {
        {cmdFind, "Find"},
        {cmdConfirm, "OK"},
        {cmdSet, "Seeting"},
        {cmdSelectAll, "SeleAll"},
        {cmdDeleteAll, "DeleAll"},
        {cmdAllFrom1, "AddAllNoUpload"},
        {cmdOneFrom1, "AddOneNoUpload"},
        {cmdOneTo1, "DeleOneNoUpload"},
        {cmdAllTo1, "DeleAllNoUpload"},
        {cmdStop, "Stop"},
        {cmdAllFrom, "AddAllWithUpload"},
        {cmdOneFrom, "AddOneWithUpload"},
        {cmdOneTo, "DeleOneWithUpload"},
        {cmdAllTo, "DeleAllWithUpload"},
    };
    for (const auto &[button, key] : buttons)
        button->setText(Text(QLatin1String(key)));
}

// The radio buttons are the only place the mode is kept. None is returned until one of them is
// chosen, and the move commands then do nothing.
frmLiftPowerSet::Mode frmLiftPowerSet::CurrentMode() const
{
    if (optSetType_0->isChecked())
        return ByMac;
    if (optSetType_1->isChecked())
        return ByEmployee;
    return None;
}

// An empty key gives a column without a title. The widths are in twips; a width of 0 or a missing
// one leaves the column as it is.
void frmLiftPowerSet::SetColumns(QTreeWidget *list, const QStringList &keys, const QList<int> &widths)
{
    // The entries go first, because the old ones are laid out for the other mode and would be read
    // with the wrong column numbers.
    list->clear();
    list->setHeaderHidden(false);
    list->setColumnCount(keys.size());
    QStringList headers;
    for (const QString &k : keys)
        headers << (k.isEmpty() ? QString() : Text(k));
    list->setHeaderLabels(headers);
    for (int c = 0; c < keys.size(); ++c) {
        // The last column without a header holds the hex card: there, not shown.
        list->setColumnHidden(c, keys.at(c).isEmpty() && keys.size() > 1);
        if (c < widths.size() && widths.at(c) > 0)
            list->setColumnWidth(c, CoolGrid::TwipsToPixels(widths.at(c)));
    }
}

// Lays out the three lists for the chosen mode. The columns must follow the field order of the
// queries in cmdFind_Click, LoadDistributedList and LoadUnDistributedList, since FillList copies
// fields by position.
void frmLiftPowerSet::optSetType_Click(int index)
{
    if (m_run.Active())
        return;
    // The fifth, untitled column is the hidden hex card, at the index kPersonCard.
    const QStringList person{QStringLiteral("CardNo"), QStringLiteral("EmployeeId"), QStringLiteral("EmployeeName"),
                             QStringLiteral("Depart"), QString()};
    const QList<int> personWidths{1000, 1200};
    const QStringList lift{QStringLiteral("MacNo"), QStringLiteral("MacSN")};
    if (index == 0) {
        // setChecked does not raise the clicked signal, so this does not call the handler again.
        optSetType_0->setChecked(true);
        SetColumns(ListView1, lift);
        SetColumns(ListView2, person, personWidths);
        // Seven columns here: the mask at 4, the time id at 5 and the hidden card at 6, which is
        // kAssignedCard.
        SetColumns(ListView3, {"CardNo", "EmployeeId", "EmployeeName", "Depart", "LayerPower", "TimeId", QString()}, personWidths);
    } else if (index == 1) {
        optSetType_1->setChecked(true);
        SetColumns(ListView1, person, personWidths);
        SetColumns(ListView2, lift);
        // No card column is needed, because in this mode all entries belong to the one card of the
        // subject. The two zeros leave the first widths alone and give the floor mask 2000 twips.
        SetColumns(ListView3, {"MacNo", "MacSN", "LayerPower", "TimeId"}, {0, 0, 2000});
    } else {
        return;
    }
    // The department and employee filters narrow the subject list only in the mode by employee, so
    // they are open only there.
    const bool byEmployee = index == 1;
    txtEmpId->setEnabled(byEmployee);
    cmbDepart->setEnabled(byEmployee);
    CmdBrowse->setEnabled(byEmployee);
}

// Callers put "E." in front, so the result reads "E.vCardNoD AS vCardNo" or "E.vCardNo". Because
// of the alias this text fits a select list and not a condition.
QString frmLiftPowerSet::CardColumn() const
{
    return gCardShowType == 2 ? QStringLiteral("vCardNoD AS vCardNo") : QStringLiteral("vCardNo");
}

// Replaces the entries of a list by the rows of a query, one cell for each field in select order.
// A query that gives no recordset leaves the list empty. The cells are trimmed, which the
// comparisons of column 0 in the move commands count on.
void frmLiftPowerSet::FillList(QTreeWidget *list, const QString &sql, const QVariantList &params)
{
    list->clear();
    Recordset rs = ExecuteSql(sql, params);
    if (!rs.IsOpen())
        return;
    // The entries are collected and handed over together, which spares the widget an update for
    // each row. The list owns them from then on.
    QList<QTreeWidgetItem *> items;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList cells;
        for (int c = 0; c < rs.FieldCount(); ++c)
            cells << rs.Text(c).trimmed();
        items << new QTreeWidgetItem(cells);
    }
    list->addTopLevelItems(items);
    WidenToContents(list);
}

void frmLiftPowerSet::cmdFind_Click()
{
    if (m_run.Active())
        return;
    const Mode mode = CurrentMode();
    // The hint has done its work once a mode is chosen and found.
    Label8->setVisible(mode == None);
    if (mode == ByMac) {
        // Every lift controller, whatever the employee filters hold.
        FillList(ListView1, QStringLiteral("select cMacId,cMacSn from MJ_MacInfo where cMacSn like '06%' order by cMacId,cMacSn"), {});
    } else if (mode == ByEmployee) {
        // Employees without a card number are left out, since a right is stored by card. The last
        // field is the hex card for the hidden column.
        QString sql = QStringLiteral("select E.") + CardColumn()
                      + QStringLiteral(",E.vEmp_id,E.vEmp_name,E.vDepart,E.vCardNoH from Employee as E where E.vCardNo<>''");
        QVariantList params;
        // Entry 0 stands for all departments, so only a higher index names one.
        if (cmbDepart->currentIndex() > 0) {
            sql += QStringLiteral(" and E.vDepart=?");
            params << cmbDepart->currentText().trimmed();
        } else {
            const SqlFilter limit = DepartCondition(QStringLiteral("E.vDepart"));
            sql += limit.sql;
            params += limit.params;
        }
        // The number has to match as a whole, unlike the search box of the list window, which also
        // finds beginnings.
        const QString empId = txtEmpId->text().trimmed();
        if (!empId.isEmpty()) {
            sql += QStringLiteral(" and E.vEmp_id=?");
            params << empId;
        }
        sql += QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id"));
        FillList(ListView1, sql, params);
    }
}

void frmLiftPowerSet::CmdBrowse_Click()
{
    const QString chosen = QuickFind(QStringLiteral("frmRegleaveInfo"), this);
    if (!chosen.isEmpty())
        txtEmpId->setText(chosen);
}

// Shows the rights of the current subject. Both lists are read again from the table, so the result
// is what is stored and not what earlier moves left in the lists. During a run nothing is
// reloaded, because the loops hold pointers to the entries.
void frmLiftPowerSet::ListView1_Click()
{
    const QTreeWidgetItem *subject = ListView1->currentItem();
    const Mode mode = CurrentMode();
    if (!subject || mode == None || m_run.Active())
        return;
    // Column 1 of a lift is its serial number, and column 2 of a person is the name.
    if (mode == ByMac)
        Frame2->setTitle(QLatin1Char('[') + subject->text(1) + QLatin1Char(']') + Text(QStringLiteral("MacPowerInfo")));
    else
        Frame2->setTitle(QLatin1Char('[') + subject->text(2) + QLatin1Char(']') + Text(QStringLiteral("EmployeePowerInfo")));
    LoadDistributedList();
    LoadUnDistributedList();
    WriteCounts();
}

// Fills ListView3 with the stored rights of the subject. The field order fixes where other methods
// look: mask and time id at 4 and 5 with the card at 6 in the mode by lift, mask and time id at 2
// and 3 in the mode by employee.
void frmLiftPowerSet::LoadDistributedList()
{
    const QTreeWidgetItem *subject = ListView1->currentItem();
    ListView3->clear();
    if (!subject)
        return;
    if (CurrentMode() == ByMac) {
        // The operator sees only holders within the allowed departments. The lift id is the first
        // value because its "?" stands before those of the limit.
        const SqlFilter limit = DepartCondition(QStringLiteral("E.vDepart"));
        FillList(ListView3,
                 QStringLiteral("select E.") + CardColumn()
                     + QStringLiteral(",E.vEmp_id,E.vEmp_name,E.vDepart,P.vPowerInfo,P.cTimeId,E.vCardNoH from MJ_LiftPowerInfo as P,"
                                      "Employee as E,MJ_MacInfo as M where P.cMacId=M.cMacId and P.vCardNo=E.vCardNoH and E.vCardNoH<>'' and P.cMacId=?")
                     + limit.sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id")) + QStringLiteral(",E.vCardNoH"),
                 QVariantList{subject->text(0)} + limit.params);
    } else {
        // The subject's hidden hex card picks the rights, not the shown number, because vCardNo in
        // MJ_LiftPowerInfo holds the hex form.
        FillList(ListView3,
                 QStringLiteral("select P.cMacId,M.cMacSn,P.vPowerInfo,P.cTimeId from MJ_LiftPowerInfo as P,MJ_MacInfo as M "
                                "where P.cMacId=M.cMacId and P.vCardNo=? order by P.cMacId"),
                 {subject->text(kPersonCard)});
    }
}

// The counterpart of LoadDistributedList: partners for which no row exists. If a lift has a right
// for card A and none for card B, A stands in ListView3 and B here.
void frmLiftPowerSet::LoadUnDistributedList()
{
    const QTreeWidgetItem *subject = ListView1->currentItem();
    ListView2->clear();
    if (!subject)
        return;
    if (CurrentMode() == ByMac) {
        const SqlFilter limit = DepartCondition(QStringLiteral("E.vDepart"));
        FillList(ListView2,
                 QStringLiteral("select E.") + CardColumn()
                     + QStringLiteral(",E.vEmp_id,E.vEmp_name,E.vDepart,E.vCardNoH from Employee as E where not exists "
                                      "(select 1 from MJ_LiftPowerInfo P where P.vCardNo=E.vCardNoH and P.cMacId=?) and E.vCardNo<>''")
                     + limit.sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("E.vEmp_id")),
                 QVariantList{subject->text(0)} + limit.params);
    } else {
        // Only controllers whose serial number begins with 06 are offered, the same choice as in
        // cmdFind_Click.
        FillList(ListView2,
                 QStringLiteral("select M.cMacId,M.cMacSn from MJ_MacInfo as M where M.cMacSn like '06%' and not exists "
                                "(select 1 from MJ_LiftPowerInfo P where P.cMacId=M.cMacId and P.vCardNo=?) order by M.cMacId"),
                 {subject->text(kPersonCard)});
    }
}

// The counts are taken from the lists themselves, so nothing has to be tallied, but they change
// only when this is called after a move.
void frmLiftPowerSet::WriteCounts()
{
    LV1Count->setText(QString::number(ListView1->topLevelItemCount()));
    LV2Count->setText(QString::number(ListView2->topLevelItemCount()));
    LV3Count->setText(QString::number(ListView3->topLevelItemCount()));
}

// Puts the floors and the time id of the chosen right into the editing controls, which the next
// grant reads. Choosing an existing right and then granting to another entry therefore copies its
// floors and time id.
void frmLiftPowerSet::ListView3_Click()
{
    const QTreeWidgetItem *right = ListView3->currentItem();
    const Mode mode = CurrentMode();
    if (!right || mode == None)
        return;
    // The position of the mask and the time id depends on the mode, as laid out by
    // optSetType_Click.
    const QString mask = right->text(mode == ByMac ? 4 : 2).trimmed();
    const QString timeText = right->text(mode == ByMac ? 5 : 3).trimmed();
    // Without a mask there is nothing to show, and the ticks stay as they are.
    if (mask.isEmpty())
        return;
    // ShowLayerPower
    if (mode == ByMac)
        Frame3->setTitle(QLatin1Char('[') + right->text(2) + QLatin1Char(']') + Text(QStringLiteral("EmployeeLayerPowerInfo")));
    else
        Frame3->setTitle(QLatin1Char('[') + right->text(1) + QLatin1Char(']') + Text(QStringLiteral("MacLayerPowerInfo")));
    ShowFloorChecks(ListView4, kLiftPowerSetLayerKey, HEX_to_BIN(mask));
    bool ok = false;
    const int timeId = timeText.toInt(&ok);
    // The index is the time id. With the 100 entries of the constructor "12" selects entry 12,
    // while "100" or a text that is no number leaves the box unchanged.
    if (ok && timeId >= 0 && timeId < cmbTimeId->count())
        cmbTimeId->setCurrentIndex(timeId);
}

// Clears the title of the floor frame when the list of rights gets the focus; ListView3_Click
// writes a new one for the right chosen. The event is passed on, so the list itself still handles
// it.
bool frmLiftPowerSet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListView3 && event->type() == QEvent::FocusIn)
        Frame3->setTitle(QString());
    return QDialog::eventFilter(watched, event);
}

// Changes only the ticks in ListView4. Nothing is stored until a grant reads them, and rights
// already given are not touched.
void frmLiftPowerSet::cmdSet_Click()
{
    const int start = cmbLayerStart->currentIndex(), end = cmbLayerEnd->currentIndex();
    // An index below 0 means that no floor is chosen in that box.
    if (start < 0 || end < 0)
        return;
    // The same floor twice is allowed and makes a range of one floor.
    if (start > end) {
        Message(Text(QStringLiteral("ErrTip1")));
        return;
    }
    // Choosing the third and the seventh entry gives the indexes 2 and 6, thus floors 3 and 7.
    const int s = start + 1, e = end + 1;
    switch (cmbSelectType->currentIndex()) {
    case 0:
        SetFloorChecks(ListView4, kLiftPowerSetLayerKey, s, e, true);
        break;
    case 1:
        SetFloorChecks(ListView4, kLiftPowerSetLayerKey, s, e, false);
        break;
    case 2:
    case 3:
        // These two kinds touch the end floors alone: with 3 and 7 floors 4 to 6 keep their ticks.
        // Each floor is passed as a range of its own.
        for (int floor : {s, e})
            SetFloorChecks(ListView4, kLiftPowerSetLayerKey, floor, floor, cmbSelectType->currentIndex() == 2);
        break;
    default:
        break;
    }
}

void frmLiftPowerSet::cmdSelectAll_Click() { SetFloorChecks(ListView4, kLiftPowerSetLayerKey, 1, kFloors, true); }

void frmLiftPowerSet::cmdDeleteAll_Click() { SetFloorChecks(ListView4, kLiftPowerSetLayerKey, 1, kFloors, false); }

void frmLiftPowerSet::Message(const QString &text)
{
    Ui::MsgBox(text, PublicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

// Gives "[first]-[second]" followed by the text of the key, and the reason on a line of its own
// when there is one.
QString frmLiftPowerSet::PairMessage(const QString &first, const QString &second, const char *key, const QString &reason) const
{
    QString text = QLatin1Char('[') + first + QStringLiteral("]-[") + second + QLatin1Char(']') + Text(QLatin1String(key));
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n") + reason;
    return text;
}

// True only for Yes. In the loops over a whole list any other answer ends the run at that entry.
bool frmLiftPowerSet::AskGoOn(const QString &first, const QString &second, const char *key, const QString &reason)
{
    return Ui::MsgBox(PairMessage(first, second, key, reason), PublicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::YesNo,
                      this) == Ui::Answer::Yes;
}

void frmLiftPowerSet::SetProgress(int done, int total)
{
    // An empty list would divide by zero, so the bar then stays as it is. With 3 of 8 done the
    // value is 37, the fraction being cut off.
    if (total > 0)
        ProcBar->setValue(qMin(100, int(float(done) * 100.0f / float(total))));
}

// Joins a list entry with the current subject into the card and lift that name one right. In the
// mode by lift the card comes from the entry, so the caller has to say which list it is from; in
// the mode by employee the flag makes no difference. Without an entry or a subject the pair comes
// back unfilled.
frmLiftPowerSet::Pair frmLiftPowerSet::PairOf(const QTreeWidgetItem *entry, bool assigned) const
{
    const QTreeWidgetItem *subject = ListView1->currentItem();
    Pair p;
    if (!entry || !subject)
        return p;
    // The text of column 0 is for messages: the card as displayed or the lift id. The database and
    // the lift get p.card and p.macId instead.
    p.shown = entry->text(0);
    if (CurrentMode() == ByMac) {
        p.macId = subject->text(0).trimmed();
        p.card = entry->text(assigned ? kAssignedCard : kPersonCard).trimmed();
    } else {
        p.macId = entry->text(0).trimmed();
        p.card = subject->text(kPersonCard).trimmed();
    }
    return p;
}

// Builds the entry for ListView3 from one of ListView2, with the cells in the order
// LoadDistributedList would give. The texts are copied, so the old entry may be deleted
// afterwards. The caller owns the new entry until a list takes it.
QTreeWidgetItem *frmLiftPowerSet::AssignedEntry(const QTreeWidgetItem *from, const QString &mask, int timeId) const
{
    if (CurrentMode() == ByMac)
        return new QTreeWidgetItem(QStringList{from->text(0), from->text(1), from->text(2), from->text(3), mask,
                                               QString::number(timeId), from->text(kPersonCard)});
    return new QTreeWidgetItem(QStringList{from->text(0), from->text(1), mask, QString::number(timeId)});
}

// The way back: the card returns from column 6 to column 4, and the mask and time id are dropped.
// A later grant takes its floors and time id from the controls again.
QTreeWidgetItem *frmLiftPowerSet::UnassignedEntry(const QTreeWidgetItem *from) const
{
    if (CurrentMode() == ByMac)
        return new QTreeWidgetItem(QStringList{from->text(0), from->text(1), from->text(2), from->text(3), from->text(kAssignedCard)});
    return new QTreeWidgetItem(QStringList{from->text(0), from->text(1)});
}

// Looks for an entry whose first column equals the text, among the first count entries only. The
// loops pass the count taken before they began, so entries they append themselves are not mistaken
// for older ones. The smaller of both counts is used, so a list that became shorter is not read
// past its end.
bool frmLiftPowerSet::ListStartsWith(const QTreeWidget *list, int count, const QString &text) const
{
    for (int i = 0; i < qMin(count, list->topLevelItemCount()); ++i)
        if (list->topLevelItem(i)->text(0) == text)
            return true;
    return false;
}

// The conditions common to all grants. On success timeId holds the id from the box. The Add right
// is asked only for the commands that upload, and a call during a run is turned down without a
// message.
bool frmLiftPowerSet::GrantChecks(bool upload, int *timeId)
{
    if (m_run.Active())
        return false;
    if (!ReadLiftTimeId(cmbTimeId->currentText(), timeId)) {
        Message(Text(QStringLiteral("TimeIdSele")));
        return false;
    }
    // Asked once, before any row is written.
    if (upload && !HasRight(gUserRights, kLiftPowerSetFunction, RightKind::Add)) {
        ShowNoRight(RightKind::Add, QString::number(kLiftPowerSetFunction));
        return false;
    }
    return true;
}

// Withdrawing needs the Delete right with or without the lift, unlike granting, where only the
// upload asks for a right.
bool frmLiftPowerSet::WithdrawRight()
{
    if (m_run.Active())
        return false;
    if (!HasRight(gUserRights, kLiftPowerSetFunction, RightKind::Delete)) {
        ShowNoRight(RightKind::Delete, QString::number(kLiftPowerSetFunction));
        return false;
    }
    return true;
}

// Grants the right to every entry of ListView2, one after another: the row is saved, then sent to
// the lift. Each failure is shown with the question whether to go on.
void frmLiftPowerSet::cmdAllFrom_Click()
{
    int timeId = 0;
    // The checks come first, so the run does not begin, and the lists are not locked, when the
    // time id or the right is missing.
    if (!GrantChecks(true, &timeId) || !m_run.Begin())
        return;
    // Declared directly after Begin, so that each return below passes through its end and the run
    // does not stay open.
    RunFrame::Scope idle{m_run};
    const Mode mode = CurrentMode();
    if (mode == None || !ListView1->currentItem()) {
        WriteCounts();
        return;
    }
    // The mask is read once, as the time id was. The floor controls are not among those locked
    // during a run, and this way a change to them midway does not give later entries other floors
    // than earlier ones.
    const QString mask = FloorMaskOf(CheckedFloors(ListView4, kLiftPowerSetLayerKey));
    // Both counts are taken before the loop, because ListView3 grows while it runs.
    const int n = ListView2->topLevelItemCount(), m = ListView3->topLevelItemCount();
    QSet<QTreeWidgetItem *> kept;  // entries whose row could not be written stay unassigned
    for (int i = 0; i < n; ++i) {
        // Lets a click on the stop button be handled, so that GoOn can answer for it right after.
        // Without this the window would not react during the loop.
        QCoreApplication::processEvents();
        if (!m_run.GoOn())
            return;
        QTreeWidgetItem *entry = ListView2->topLevelItem(i);
        // An entry whose partner already stands in ListView3 is neither written nor sent.
        if (!ListStartsWith(ListView3, m, entry->text(0).trimmed())) {
            const Pair p = PairOf(entry, false);
            const QString first = mode == ByMac ? p.shown : ListView1->currentItem()->text(0);
            QString failure;
            if (!SaveLiftPower(p.card, p.macId, mask, timeId, &failure)) {
                // The mark keeps the entry out of the removal after the loop, so it stays in
                // ListView2 and can be tried again.
                kept.insert(entry);
                if (!AskGoOn(first, p.macId, "SavePowerErr", failure))
                    return;
            } else {
                if (mode == ByMac)
                    ListView3->addTopLevelItem(AssignedEntry(entry, mask, timeId));
                // A failed upload does not take the saved row back. With Yes the run goes on and
                // the right stays in the table.
                if (!cmdUpPower(p.card, p.macId) && !AskGoOn(first, p.macId, "UploadPowerErr1"))
                    return;
                if (mode == ByEmployee)
                    ListView3->addTopLevelItem(AssignedEntry(entry, mask, timeId));
            }
        }
        SetProgress(i + 1, n);
    }
    // Goes backwards, because deleting an entry moves the ones behind it up. Deleting the item
    // also takes it out of the list.
    for (int i = ListView2->topLevelItemCount() - 1; i >= 0; --i)
        if (!kept.contains(ListView2->topLevelItem(i)))
            delete ListView2->topLevelItem(i);
    WriteCounts();
}

// Grants to the whole of ListView2 in the table alone. No lift is contacted, so there is no run to
// stop, and the transaction makes it all or nothing.
void frmLiftPowerSet::cmdAllFrom1_Click()
{
    int timeId = 0;
    if (!GrantChecks(false, &timeId))
        return;
    const Mode mode = CurrentMode();
    const QTreeWidgetItem *subject = ListView1->currentItem();
    if (mode == None || !subject) {
        WriteCounts();
        return;
    }
    const QString mask = FloorMaskOf(CheckedFloors(ListView4, kLiftPowerSetLayerKey));
    const int n = ListView2->topLevelItemCount(), m = ListView3->topLevelItemCount();
    // The pairs that have a row already get it changed; the others are added, all in one transaction.
    QSet<QString> stored;
    // Reads the side that varies: the cards of the lift in the mode by lift, the lifts of the card
    // in the mode by employee.
    Recordset rs = mode == ByMac ? ExecuteSql(QStringLiteral("select vCardNo from MJ_LiftPowerInfo where cMacId=?"), {subject->text(0)})
                                 : ExecuteSql(QStringLiteral("select cMacId from MJ_LiftPowerInfo where vCardNo=?"),
                                              {subject->text(kPersonCard)});
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        stored.insert(rs.Text(0).trimmed());
    // The recordset is closed before the writer starts its work on the same table.
    rs.Close();
    QList<QTreeWidgetItem *> granted;
    {
        BulkWriter writer;
        for (int i = 0; i < n && writer.Ok(); ++i) {
            QTreeWidgetItem *entry = ListView2->topLevelItem(i);
            if (ListStartsWith(ListView3, m, entry->text(0).trimmed()))
                continue;
            const Pair p = PairOf(entry, false);
            // The key has to be the same side as was read into the set above, or stored pairs
            // would be taken for new ones.
            const QString key = mode == ByMac ? p.card : p.macId;
            if (stored.contains(key)) {
                writer.Run(QStringLiteral("update MJ_LiftPowerInfo set vPowerInfo=?,cTimeId=? where vCardNo=? and cMacId=?"),
                           {mask, timeId, p.card, p.macId});
            } else {
                writer.Insert(QStringLiteral("insert into MJ_LiftPowerInfo(vCardNo,cMacId,vPowerInfo,cTimeId) values(?,?,?,?)"),
                              {p.card, p.macId, mask, timeId});
                // If the same key comes up again in the list, it is now known and leads to an
                // update instead of a second insert.
                stored.insert(key);
            }
            granted << entry;
        }
        // The loop ends at the first failed statement, so this one check covers both a failed row
        // and a failed commit.
        if (!writer.Commit()) {
            // Nothing was stored: nothing moves.
            Message(Text(QStringLiteral("SavePowerErr")) + QStringLiteral("\r\n") + writer.Error());
            return;
        }
    }
    QList<QTreeWidgetItem *> added;
    // The new entries are copied before ListView2 is cleared, since clearing deletes the entries
    // they are made from.
    for (QTreeWidgetItem *entry : granted)
        added << AssignedEntry(entry, mask, timeId);
    ListView3->addTopLevelItems(added);
    ListView2->clear();
    WriteCounts();
}

// Grants one right and sends it. The row is saved first, so a lift that does not answer costs only
// the sending and not the right.
void frmLiftPowerSet::cmdOneFrom_Click()
{
    int timeId = 0;
    if (!GrantChecks(true, &timeId) || !m_run.Begin())
        return;
    RunFrame::Scope idle{m_run};
    const Mode mode = CurrentMode();
    QTreeWidgetItem *entry = ListView2->currentItem();
    if (mode == None || !entry || !ListView1->currentItem()) {
        WriteCounts();
        return;
    }
    // The right exists: nothing changes.
    if (ListHolds(ListView3, entry->text(0).trimmed()))
        return;
    const QString mask = FloorMaskOf(CheckedFloors(ListView4, kLiftPowerSetLayerKey));
    const Pair p = PairOf(entry, false);
    // Messages name the card as shown first and the lift second, in both modes.
    const QString first = mode == ByMac ? p.shown : ListView1->currentItem()->text(0);
    QString failure;
    if (!SaveLiftPower(p.card, p.macId, mask, timeId, &failure)) {
        Message(PairMessage(first, p.macId, "SavePowerErr", failure));
        return;
    }
    ListView3->addTopLevelItem(AssignedEntry(entry, mask, timeId));
    // If the run was stopped by now, only the sending is left out. The row is already saved, so
    // the entry still moves.
    if (m_run.GoOn() && !cmdUpPower(p.card, p.macId) && !AskGoOn(first, p.macId, "UploadPowerErr1"))
        return;
    delete entry;
    WriteCounts();
}

// Like cmdOneFrom_Click without the lift: no run is begun, and GrantChecks asks for no Add right.
// The entry moves only after the row is saved.
void frmLiftPowerSet::cmdOneFrom1_Click()
{
    int timeId = 0;
    if (!GrantChecks(false, &timeId))
        return;
    QTreeWidgetItem *entry = ListView2->currentItem();
    if (CurrentMode() == None || !entry || !ListView1->currentItem()) {
        WriteCounts();
        return;
    }
    if (ListHolds(ListView3, entry->text(0).trimmed()))
        return;
    const QString mask = FloorMaskOf(CheckedFloors(ListView4, kLiftPowerSetLayerKey));
    const Pair p = PairOf(entry, false);
    QString failure;
    if (!SaveLiftPower(p.card, p.macId, mask, timeId, &failure)) {
        Message(PairMessage(p.shown, p.macId, "SavePowerErr", failure));
        return;
    }
    ListView3->addTopLevelItem(AssignedEntry(entry, mask, timeId));
    // The entry in ListView3 is a copy, so the old one can go; deleting it also removes it from
    // ListView2.
    delete entry;
    WriteCounts();
}

// Withdraws every right of ListView3. For each one the lift has to confirm before the row is
// deleted, and only when both succeeded does the partner appear in ListView2.
void frmLiftPowerSet::cmdAllTo_Click()
{
    if (!WithdrawRight() || !m_run.Begin())
        return;
    RunFrame::Scope idle{m_run};
    const Mode mode = CurrentMode();
    const QTreeWidgetItem *subject = ListView1->currentItem();
    if (mode == None || !subject) {
        WriteCounts();
        return;
    }
    const int total = ListView3->topLevelItemCount();
    // ListView2 grows during the loop, so its length is fixed here for the search below.
    const int u = ListView2->topLevelItemCount(), n = total;
    QSet<QTreeWidgetItem *> kept;  // rights that stay: no lift confirmed, or the row stayed
    for (int j = 0; j < n; ++j) {
        QCoreApplication::processEvents();
        if (!m_run.GoOn())
            return;
        // Entries are not deleted inside the loop, so the index j stays valid from start to end.
        QTreeWidgetItem *entry = ListView3->topLevelItem(j);
        if (!ListStartsWith(ListView2, u, entry->text(0).trimmed())) {
            const Pair p = PairOf(entry, true);
            if (!cmdDelePower(p.macId, p.card)) {
                kept.insert(entry);
                if (!AskGoOn(subject->text(0), p.shown, "DelePowerErr1"))
                    return;
            } else if (!DeleteLiftPower(p.macId, p.card)) {
                // The lift has already confirmed here, but the row is still in the table, so the
                // entry stays in ListView3 to match the table.
                kept.insert(entry);
                if (!AskGoOn(subject->text(0), p.shown, "DeleDbErr"))
                    return;
            } else {
                ListView2->addTopLevelItem(UnassignedEntry(entry));
            }
        }
        SetProgress(j + 1, total);
    }
    // Backwards again, for the same shifting of positions. The partners shown in ListView2 are
    // copies and are not affected.
    for (int j = ListView3->topLevelItemCount() - 1; j >= 0; --j)
        if (!kept.contains(ListView3->topLevelItem(j)))
            delete ListView3->topLevelItem(j);
    WriteCounts();
}

// Withdraws all rights in the table alone, in one transaction. If any deletion fails, both lists
// stay as they were.
void frmLiftPowerSet::cmdAllTo1_Click()
{
    if (!WithdrawRight())
        return;
    const Mode mode = CurrentMode();
    if (mode == None || !ListView1->currentItem()) {
        WriteCounts();
        return;
    }
    const int u = ListView2->topLevelItemCount(), n = ListView3->topLevelItemCount();
    QList<QTreeWidgetItem *> withdrawn;
    {
        BulkWriter writer;
        for (int j = 0; j < n && writer.Ok(); ++j) {
            QTreeWidgetItem *entry = ListView3->topLevelItem(j);
            if (ListStartsWith(ListView2, u, entry->text(0).trimmed()))
                continue;
            const Pair p = PairOf(entry, true);
            writer.Run(QStringLiteral("delete from MJ_LiftPowerInfo where vCardNo=? and cMacId=?"), {p.card, p.macId});
            // Only collected here: the entries move after the commit, when it is certain that the
            // rows are gone.
            withdrawn << entry;
        }
        if (!writer.Commit()) {
            Message(Text(QStringLiteral("DeleDbErr")) + QStringLiteral("\r\n") + writer.Error());
            return;
        }
    }
    // Copied before ListView3 is cleared, because the clearing deletes the originals.
    QList<QTreeWidgetItem *> added;
    for (QTreeWidgetItem *entry : withdrawn)
        added << UnassignedEntry(entry);
    ListView2->addTopLevelItems(added);
    ListView3->clear();
    WriteCounts();
}

// Withdraws one right, first from the lift and then from the table. A failure at either step
// leaves the entry in ListView3.
void frmLiftPowerSet::cmdOneTo_Click()
{
    if (!WithdrawRight() || !m_run.Begin())
        return;
    RunFrame::Scope idle{m_run};
    const Mode mode = CurrentMode();
    QTreeWidgetItem *entry = ListView3->currentItem();
    const QTreeWidgetItem *subject = ListView1->currentItem();
    if (mode == None || !subject || ListView3->topLevelItemCount() == 0 || !entry) {
        WriteCounts();
        return;
    }
    if (ListHolds(ListView2, entry->text(0).trimmed()))
        return;
    const Pair p = PairOf(entry, true);
    // The two texts swap their source with the mode, so that the message reads card first and lift
    // second in both.
    const QString first = mode == ByMac ? p.shown : subject->text(0);
    const QString second = mode == ByMac ? subject->text(0) : p.shown;
    if (!cmdDelePower(p.macId, p.card)) {
        // The right stays on the lift: its row and its entry stay too.
        AskGoOn(first, second, "DelePowerErr1");
        return;
    }
    if (!DeleteLiftPower(p.macId, p.card)) {
        Message(QLatin1Char('[') + first + QStringLiteral("]-[") + second + QLatin1Char(']') + Text(QStringLiteral("DeleDbErr")));
        return;
    }
    // UnassignedEntry reads the card out of the old entry, so it has to come before the deletion.
    ListView2->addTopLevelItem(UnassignedEntry(entry));
    delete entry;
    WriteCounts();
}

// Deletes the row without contacting the lift, so the lift keeps what was sent to it earlier.
void frmLiftPowerSet::cmdOneTo1_Click()
{
    if (!WithdrawRight())
        return;
    QTreeWidgetItem *entry = ListView3->currentItem();
    if (CurrentMode() == None || !ListView1->currentItem() || !entry) {
        WriteCounts();
        return;
    }
    if (ListHolds(ListView2, entry->text(0).trimmed()))
        return;
    const Pair p = PairOf(entry, true);
    if (!DeleteLiftPower(p.macId, p.card)) {
        Message(QLatin1Char('[') + p.shown + QStringLiteral("]-[") + p.macId + QLatin1Char(']') + Text(QStringLiteral("DeleDbErr")));
        return;
    }
    ListView2->addTopLevelItem(UnassignedEntry(entry));
    delete entry;
    WriteCounts();
}

// Sends one stored right and tells whether the lift took it. The floors and the time id are not
// passed, so the row has to be saved before the call. Any outcome other than Sent, a stop
// included, counts as not sent. The window title shows the pair meanwhile.
bool frmLiftPowerSet::cmdUpPower(const QString &card, const QString &macId)
{
    if (!HasRight(gUserRights, kLiftPowerSetFunction, RightKind::Add)) {
        ShowNoRight(RightKind::Add, QString::number(kLiftPowerSetFunction));
        return false;
    }
    setWindowTitle(Text(QStringLiteral("Uploading")) + QLatin1Char('[') + LiftCardShown(card) + QStringLiteral("]-[") + macId
                   + QStringLiteral("]\u2026\u2026"));
    const bool sent = UpLiftPower(m_sender, card, macId) == RightSend::Sent;
    setWindowTitle(Text(QStringLiteral("Caption")));
    return sent;
}

// The lift comes first and the card second, the reverse of cmdUpPower. Both are QString, so
// swapped arguments would compile without a word.
bool frmLiftPowerSet::cmdDelePower(const QString &macId, const QString &card)
{
    if (!HasRight(gUserRights, kLiftPowerSetFunction, RightKind::Delete)) {
        ShowNoRight(RightKind::Delete, QString::number(kLiftPowerSetFunction));
        return false;
    }
    setWindowTitle(Text(QStringLiteral("Deleting")) + QLatin1Char('[') + LiftCardShown(card) + QStringLiteral("]-[") + macId
                   + QStringLiteral("]\u2026\u2026"));
    const bool sent = DelLiftPower(m_sender, macId, card, true) == RightSend::Sent;
    // The caption is set back whether or not the lift confirmed.
    setWindowTitle(Text(QStringLiteral("Caption")));
    return sent;
}

// Only asks for the stop. A loop ends when it next asks GoOn, after the entry in hand is finished.
void frmLiftPowerSet::cmdStop_Click() { m_run.Stop(); }

// True means that a run is going on, the user has been told, and the caller must not close the
// window.
bool frmLiftPowerSet::StopFirst()
{
    if (!m_run.Active())
        return false;
    Ui::MsgBox(Text(QStringLiteral("StopFirst")), PublicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    return true;
}

// There is nothing left to save here, because each move has already written the table.
void frmLiftPowerSet::cmdConfirm_Click()
{
    if (!StopFirst())
        accept();
}

// Covers closing by the window frame. A dialog destroyed during a run would leave the loop with
// deleted lists.
void frmLiftPowerSet::closeEvent(QCloseEvent *event)
{
    if (StopFirst()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape reaches a QDialog through reject and not through a close event, so the check is needed
// here as well.
void frmLiftPowerSet::reject()
{
    if (!StopFirst())
        QDialog::reject();
}
