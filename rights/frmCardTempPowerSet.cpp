/*
 * Assigns temporary cards to doors in a dialog of three lists. The left list holds what the last
 * search found, doors or cards depending on the mode; for its current entry, the middle list shows
 * what is not yet assigned and the right one what is. A move between those two lists changes the
 * CardTempPower table first and the lists afterwards, so there is no separate save step. Searching
 * refills the left list, which in turn reloads the other two, and column 0 holds the door id or
 * card Id that the moves rely on.
 */
#include "rights/frmCardTempPowerSet.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "shell/frmQFind.h"
#include "platform/ButtonColumn.h"
#include "platform/NamedControl.h"
#include "shell/CoolGrid.h"
#include "shell/PickerLists.h"
#include "shell/VisibleLists.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Serves both as the object name of the dialog and as the section its texts are looked up in.
const QString kCardTempPowerSetSection = QStringLiteral("frmCardTempPowerSet");
constexpr int kCardTempPowerSetFunction = 75;
constexpr int kHexColumn = 4;  // the hidden hex card of a card entry
// Any negative width has this effect in SetHeaders: the column is shown, but its width is not set.
// Zero would hide it.
constexpr int kDefaultWidth = -1;

QString CardColumn() { return gCardShowType == 2 ? QStringLiteral("vCardNoD") : QStringLiteral("vCardNo"); }

// The number column is renamed to vCardNo26 whichever one CardColumn picks, so kCardFields can
// read it under one name. The text ends in a blank because callers append "from ..." directly.
QString CardSelect()
{
    return QStringLiteral("select CTM.Id,CTM.") + CardColumn() + QStringLiteral(" as vCardNo26,CTM.vEmpId,CTM.vEmpName,CTM.vCardNoH ");
}

// The order here is the column order of a card entry. Id must stay at 0 and vCardNoH at 4, the
// value of kHexColumn, because RightOf and LoadUnSeleList read the cells by position.
const QStringList kCardFields{QStringLiteral("Id"), QStringLiteral("vCardNo26"), QStringLiteral("vEmpId"), QStringLiteral("vEmpName"),
                              QStringLiteral("vCardNoH")};

// " and <column> in(...)" for the operator's departments or doors; nothing when he sees them all.
void LimitTo(QString *sql, QVariantList *params, const QString &column, const QString &list, const SqlFilter &filter)
{
    // The list is only tested for being empty; clause and values both come from the filter. The
    // values are appended at the end, so a caller must already have added those of every
    // placeholder that stands earlier in the statement.
    if (list.isEmpty())
        return;
    *sql += QStringLiteral(" and ") + column + filter.sql;
    *params += filter.params;
}

// Replaces the content of a list with the rows of a query, one cell per field in the given order.
// The list is cleared first, so a query that yields nothing leaves it empty. The first row becomes
// current, but this emits no itemClicked, so a caller that needs the dependent lists reloaded has
// to do that itself.
void FillList(QTreeWidget *list, const QString &sql, const QVariantList &params, const QStringList &fields)
{
    list->clear();
    Recordset rs = ExecuteSql(sql, params);
    QList<QTreeWidgetItem *> items;
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        QStringList cells;
        for (const QString &f : fields)
            cells << rs.Text(f).trimmed();
        items << new QTreeWidgetItem(cells);
    }
    list->addTopLevelItems(items);
    if (!items.isEmpty())
        list->setCurrentItem(items.first());
}

// The entry a move takes: the selected one, or the first when none is.
QTreeWidgetItem *MovedEntry(QTreeWidget *list)
{
    // Null comes back only for an empty list, and the callers test for it.
    if (list->topLevelItemCount() == 0)
        return nullptr;
    return list->currentItem() ? list->currentItem() : list->topLevelItem(0);
}

// Collects column 0 of a list, the door id or card Id. The bulk moves take this set once before
// their loop and look up each entry in it.
QSet<QString> Texts(const QTreeWidget *list)
{
    QSet<QString> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out.insert(list->topLevelItem(i)->text(0));
    return out;
}
} // namespace

frmCardTempPowerSet::frmCardTempPowerSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(kCardTempPowerSetSection);
    optSetType_0 = NamedControl<QRadioButton>("optSetType_0", this);
    optSetType_1 = NamedControl<QRadioButton>("optSetType_1", this);
    Label1 = NamedControl<QLabel>("Label1", this);
    cmbLayerId = NamedControl<QComboBox>("cmbLayerId", this);
    Label2 = NamedControl<QLabel>("Label2", this);
    cmbDoor = NamedControl<QComboBox>("cmbDoor", this);
    cmbDoor->setMinimumWidth(CoolGrid::TwipsToPixels(2000));
    Label3 = NamedControl<QLabel>("Label3", this);
    txtEmpId = NamedControl<QLineEdit>("txtEmpId", this);
    txtEmpId->setMaxLength(20);
    txtEmpId->setMinimumWidth(CoolGrid::TwipsToPixels(1400));
    CmdBrowse = NamedControl<QPushButton>("CmdBrowse", this);
    CmdBrowse->setText(QStringLiteral("..."));
    cmdFind = NamedControl<QPushButton>("cmdFind", this);
    cmdFind->setDefault(true);  // Enter in a filter box searches
    ListView1 = NamedControl<QTreeWidget>("ListView1", this);
    LV1Count = NamedControl<QLabel>("LV1Count", this);
    Label6 = NamedControl<QLabel>("Label6", this);
    // Has to exist before the controls below, which receive it as their parent.
    Frame1 = NamedControl<QGroupBox>("Frame1", this);
    Label4 = NamedControl<QLabel>("Label4", Frame1);
    Label5 = NamedControl<QLabel>("Label5", Frame1);
    ListView2 = NamedControl<QTreeWidget>("ListView2", Frame1);
    ListView3 = NamedControl<QTreeWidget>("ListView3", Frame1);
    LV2Count = NamedControl<QLabel>("LV2Count", Frame1);
    LV3Count = NamedControl<QLabel>("LV3Count", Frame1);
    cmdOneFrom = NamedControl<QPushButton>("cmdOneFrom", Frame1);
    cmdAllFrom = NamedControl<QPushButton>("cmdAllFrom", Frame1);
    cmdOneTo = NamedControl<QPushButton>("cmdOneTo", Frame1);
    cmdAllTo = NamedControl<QPushButton>("cmdAllTo", Frame1);
    Label7 = NamedControl<QLabel>("Label7", Frame1);
    cmdConfirm = NamedControl<QPushButton>("cmdConfirm", this);

    auto *mode = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{optSetType_0, optSetType_1, Label1, cmbLayerId, Label2, cmbDoor, Label3,
                                                        txtEmpId, CmdBrowse, cmdFind})
        mode->addWidget(w);
    mode->addStretch(1);
    auto *master = new QVBoxLayout;
    master->addWidget(ListView1, 1);
    master->addWidget(LV1Count);
    master->addWidget(Label6);
    auto *lists = new QGridLayout(Frame1);
    lists->addWidget(Label4, 0, 0);
    lists->addWidget(Label5, 0, 2);
    lists->addWidget(ListView2, 1, 0);
    lists->addLayout(ButtonColumn({cmdOneFrom, cmdAllFrom, cmdOneTo, cmdAllTo}), 1, 1);
    lists->addWidget(ListView3, 1, 2);
    lists->addWidget(LV2Count, 2, 0);
    lists->addWidget(LV3Count, 2, 2);
    lists->addWidget(Label7, 3, 0, 1, 3);
    // Only the two list columns stretch, so extra width goes to them and not to the buttons
    // between them.
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(master, 1);
    body->addWidget(Frame1, 3);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdConfirm);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(mode);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);

    for (QTreeWidget *list : {ListView1, ListView2, ListView3}) {
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->header()->setSectionsClickable(true);
        // Each header click sorts by that column, turning the order round every time.
        connect(list->header(), &QHeaderView::sectionClicked, list, [list](int column) {
            // The property is unset at first and reads as false, so the first click sorts
            // descending, the second ascending. It belongs to the list, not to a column: a click
            // on another column continues the same alternation. Cells are compared as text, so
            // ascending order puts "10" before "9".
            const Qt::SortOrder order = list->property("descending").toBool() ? Qt::AscendingOrder : Qt::DescendingOrder;
            list->setProperty("descending", order == Qt::DescendingOrder);
            list->sortItems(column, order);
        });
    }
    // The signal is clicked, not toggled, so only the user's choice triggers it; setChecked in
    // code does not.
    connect(optSetType_0, &QRadioButton::clicked, this, [this] { optSetType_Click(0); });
    connect(optSetType_1, &QRadioButton::clicked, this, [this] { optSetType_Click(1); });
    connect(cmdFind, &QPushButton::clicked, this, &frmCardTempPowerSet::cmdFind_Click);
    connect(ListView1, &QTreeWidget::itemClicked, this, [this] { ListView1_Click(); });
    connect(cmdOneFrom, &QPushButton::clicked, this, &frmCardTempPowerSet::cmdOneFrom_Click);
    connect(cmdAllFrom, &QPushButton::clicked, this, &frmCardTempPowerSet::cmdAllFrom_Click);
    connect(cmdOneTo, &QPushButton::clicked, this, &frmCardTempPowerSet::cmdOneTo_Click);
    connect(cmdAllTo, &QPushButton::clicked, this, &frmCardTempPowerSet::cmdAllTo_Click);
    // A double click makes the entry current before the signal arrives, so the button's handler
    // then takes exactly that entry.
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOneFrom_Click(); });
    connect(ListView3, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOneTo_Click(); });
    connect(CmdBrowse, &QPushButton::clicked, this, &frmCardTempPowerSet::CmdBrowse_Click);
    connect(cmdConfirm, &QPushButton::clicked, this, &frmCardTempPowerSet::cmdConfirm_Click);
    // Must follow the creation of all controls, since it fills the boxes, sets up the list columns
    // and writes the captions.
    Form_Load();
    resize(CoolGrid::TwipsToPixels(12000), CoolGrid::TwipsToPixels(7500));
}

QString frmCardTempPowerSet::Text(const QString &key) const { return LangText(kCardTempPowerSetSection, key); }

// The mode is not stored anywhere else. True means the left list holds cards and the other two
// doors; false means the left list holds doors and the other two cards.
bool frmCardTempPowerSet::ByCard() const { return optSetType_1->isChecked(); }

void frmCardTempPowerSet::Form_Load()
{
    cmbLayerId->clear();
    // This entry stays at index 0: cmdFind_Click applies the layer condition only for an index
    // above 0.
    cmbLayerId->addItem(QLatin1Char('<') + Text(QStringLiteral("All")) + QLatin1Char('>'));
    Recordset layers = ExecuteSql(QStringLiteral("select vLayerId from LayerInfo order by cId"), QVariantList(), true);
    for (; layers.IsOpen() && !layers.Eof(); layers.MoveNext())
        cmbLayerId->addItem(layers.Text(0).trimmed());
    cmbLayerId->setCurrentIndex(0);

    cmbDoor->clear();
    // The blank first entry carries empty data, which cmdFind_Click takes as no door condition.
    cmbDoor->addItem(QString(), QString());
    Recordset doors = VisibleDoors(QStringLiteral("vDoorName,cDoorId"));
    // The columns were requested as name, then id, so Text(1) is the id. The entry shows id and
    // name together, while its data holds the id alone, which is what the search compares.
    for (; doors.IsOpen() && !doors.Eof(); doors.MoveNext())
        cmbDoor->addItem(doors.Text(1).trimmed() + QStringLiteral("  ") + doors.Text(0).trimmed(), doors.Text(1).trimmed());

    optSetType_0->setChecked(true);
    // setChecked emits no clicked signal, so the mode has to be applied by hand here to give the
    // lists their columns.
    optSetType_Click(0);
    LoadCaption();
}

void frmCardTempPowerSet::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    optSetType_0->setText(Text(QStringLiteral("ByDoor")));
    optSetType_1->setText(Text(QStringLiteral("ByCardTemp")));
    Label1->setText(Text(QStringLiteral("LayerId")));
    Label2->setText(Text(QStringLiteral("DoorId")));
    Label3->setText(Text(QStringLiteral("Employee")));
    cmdFind->setText(Text(QStringLiteral("Find")));
    cmdConfirm->setText(Text(QStringLiteral("OK")));
    // The "From" buttons take entries out of the unassigned ListView2 and so add rights; the "To"
    // buttons send them back from ListView3 and so remove rights.
    cmdAllFrom->setText(Text(QStringLiteral("SeleAll")));
    cmdOneFrom->setText(Text(QStringLiteral("SeleOne")));
    cmdOneTo->setText(Text(QStringLiteral("DeleOne")));
    cmdAllTo->setText(Text(QStringLiteral("DeleAll")));
    Label4->setText(Text(QStringLiteral("UnSele")));
    Label5->setText(Text(QStringLiteral("Selected")));
    Label6->setText(Text(QStringLiteral("Tip1")));
    Label7->setText(Text(QStringLiteral("Tip4")));
}

// Gives a list new columns and drops its entries, whose cells belong to the old ones. Each pair is
// a text key and a width in twips: 1400 sets that width, 0 hides the column, a negative value
// leaves the width alone. A hidden column still holds its text, which is how the hex card number
// stays readable.
void frmCardTempPowerSet::SetHeaders(QTreeWidget *list, const QList<QPair<QString, int>> &columns)
{
    list->clear();
    list->setColumnCount(columns.size());
    QStringList headers;
    for (const auto &c : columns)
        headers << (c.first.isEmpty() ? QString() : Text(c.first));
    list->setHeaderLabels(headers);
    for (int i = 0; i < columns.size(); ++i) {
        // Set for shown columns as well, so a column hidden in one mode reappears when the other
        // mode uses it.
        list->setColumnHidden(i, columns[i].second == 0);
        if (columns[i].second > 0)
            list->setColumnWidth(i, CoolGrid::TwipsToPixels(columns[i].second));
    }
}

// Switches the mode without searching. SetHeaders empties all three lists, so there is no current
// left entry, and the moves have nothing to work on until the next Find. Only the filter fields
// that the search reads in the chosen mode stay enabled.
void frmCardTempPowerSet::optSetType_Click(int index)
{
    const bool byCard = index == 1;
    const QList<QPair<QString, int>> doorsWide{{QStringLiteral("DoorId"), 1400}, {QStringLiteral("DoorName"), 1400}};
    const QList<QPair<QString, int>> cards{{QStringLiteral("CardTempId"), 1200}, {QStringLiteral("CardNo"), 1000},
                                           {QStringLiteral("EmpId"), 1000},      {QStringLiteral("EmpName"), 1200},
                                           {QString(), 0}};
    const QList<QPair<QString, int>> cardsWide{{QStringLiteral("CardTempId"), 1200}, {QStringLiteral("CardNo"), 1400},
                                               {QStringLiteral("EmpId"), 1200},      {QStringLiteral("EmpName"), kDefaultWidth},
                                               {QString(), 0}};
    if (byCard) {
        SetHeaders(ListView1, cardsWide);
        SetHeaders(ListView2, {{QStringLiteral("DoorId"), kDefaultWidth}, {QStringLiteral("DoorName"), 3000}});
        SetHeaders(ListView3, {{QStringLiteral("DoorId"), kDefaultWidth}, {QStringLiteral("DoorName"), 2000}});
    } else {
        SetHeaders(ListView1, doorsWide);
        SetHeaders(ListView2, cards);
        SetHeaders(ListView3, cards);
    }
    cmbLayerId->setEnabled(!byCard);
    cmbDoor->setEnabled(!byCard);
    txtEmpId->setEnabled(byCard);
    CmdBrowse->setEnabled(byCard);
    Frame1->setTitle(QString());
    SetCounts();
}

void frmCardTempPowerSet::LoadDoorList(const QString &sql, const QVariantList &params)
{
    FillList(ListView1, sql, params, {QStringLiteral("vDoorId"), QStringLiteral("vDoorName")});
}

// Fills the left list with the same five cells as the card entries elsewhere, including the hidden
// number that by-card mode reads from the current entry.
void frmCardTempPowerSet::LoadCardList(const QString &sql, const QVariantList &params)
{
    FillList(ListView1, sql, params, kCardFields);
}

// Builds the search for the current mode from fixed text plus placeholders. Each condition adds
// its value in the same step, which keeps the values in the order of the question marks.
void frmCardTempPowerSet::cmdFind_Click()
{
    QVariantList params;
    if (!ByCard()) {
        // The joins leave out a door of a layer that has no door record or whose controller has no
        // record.
        QString sql = QStringLiteral("select LD.vDoorId,D.vDoorName from LayerDoorInfo as LD,MJ_DoorInfo as D,MJ_MacInfo as M "
                                     "where D.cDoorId=LD.vDoorId and M.cMacId=D.cMacId");
        if (cmbLayerId->currentIndex() > 0) {
            sql += QStringLiteral(" and LD.vLayerId=?");
            params << cmbLayerId->currentText().trimmed();
        }
        const QString door = cmbDoor->currentData().toString().trimmed();
        if (!door.isEmpty()) {
            sql += QStringLiteral(" and LD.vDoorId=?");
            params << door;
        }
        LimitTo(&sql, &params, QStringLiteral("LD.vDoorId"), gUserDoors, gDoorFilter);
        LoadDoorList(sql + QStringLiteral(" order by LD.vDoorId,D.vDoorName"), params);
    } else {
        // The comparison also drops cards whose number is null, since null <> '' is not true in
        // SQL.
        QString sql = CardSelect() + QStringLiteral("from CardTempManage as CTM where CTM.vCardNo<>''");
        LimitTo(&sql, &params, QStringLiteral("CTM.VisitDepart"), gUserDeparts, gDepartFilter);
        const QString visitor = txtEmpId->text().trimmed();
        if (!visitor.isEmpty()) {
            sql += QStringLiteral(" and CTM.vEmpId=?");
            params << visitor;
        }
        LoadCardList(sql + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("CTM.vEmpId")) + QStringLiteral(",CTM.vCardNo"),
                     params);
    }
    // FillList selected the first row without a click signal, so the dependent lists are loaded
    // here. With no result, the same call empties them.
    ListView1_Click();
}

void frmCardTempPowerSet::ListView1_Click()
{
    const QTreeWidgetItem *master = ListView1->currentItem();
    if (!master) {
        // Nothing found: the other two lists have no entry to stand for.
        ListView2->clear();
        ListView3->clear();
        Frame1->setTitle(QString());
        SetCounts();
        return;
    }
    // By card, the title shows the Id from column 0; by door, it shows the door name from column
    // 1.
    Frame1->setTitle(ByCard() ? QLatin1Char('[') + master->text(0) + QLatin1Char(']') + Text(QStringLiteral("Tip3"))
                              : QLatin1Char('[') + master->text(1) + QLatin1Char(']') + Text(QStringLiteral("Tip2")));
    LoadSelectedList();
    LoadUnSeleList();
    SetCounts();
}

// Loads the rights stored for the current left entry. By door, a right must match the card in both
// Id and number. If the number of a card has changed since its right was stored, the card is
// therefore listed as unassigned, and moving it over again makes SaveTempPower update the stored
// row.
void frmCardTempPowerSet::LoadSelectedList()
{
    const QTreeWidgetItem *master = ListView1->currentItem();
    if (!master)
        return;
    QVariantList params;
    if (!ByCard()) {
        QString sql = CardSelect()
                      + QStringLiteral("from CardTempPower as CTP,CardTempManage as CTM,MJ_DoorInfo as D,MJ_MacInfo as M "
                                       "where CTP.vCardNo=CTM.vCardNoH and CTP.vDoorId=D.cDoorId and D.cMacId=M.cMacId "
                                       "and CTP.Id=CTM.Id and CTP.vDoorId=?");
        params << master->text(0);
        LimitTo(&sql, &params, QStringLiteral("CTM.VisitDepart"), gUserDeparts, gDepartFilter);
        FillList(ListView3, sql + QStringLiteral(" order by CTM.Id"), params, kCardFields);
    } else {
        QString sql = QStringLiteral("select CTP.vDoorId,D.vDoorName from CardTempPower as CTP,CardTempManage as CTM,MJ_DoorInfo as D,"
                                     "MJ_MacInfo as M where CTP.vDoorId=D.cDoorId and D.cMacId=M.cMacId and CTP.Id=CTM.Id and CTP.Id=?");
        // The cell is text while Id is a number, so it is converted before being bound.
        params << master->text(0).toInt();
        LimitTo(&sql, &params, QStringLiteral("CTP.vDoorId"), gUserDoors, gDoorFilter);
        FillList(ListView3, sql + QStringLiteral(" order by CTP.vDoorId"), params, {QStringLiteral("vDoorId"), QStringLiteral("vDoorName")});
    }
}

void frmCardTempPowerSet::LoadUnSeleList()
{
    const QTreeWidgetItem *master = ListView1->currentItem();
    if (!master)
        return;
    QVariantList params;
    if (!ByCard()) {
        // A right with no card must not make "not in" false for every card.
        QString sql = CardSelect()
                      + QStringLiteral("from CardTempManage as CTM where CTM.vCardNoH not in (select vCardNo from CardTempPower "
                                       "where vDoorId=? and vCardNo is not null) and CTM.vCardNo<>''");
        params << master->text(0);
        LimitTo(&sql, &params, QStringLiteral("CTM.VisitDepart"), gUserDeparts, gDepartFilter);
        FillList(ListView2, sql + QStringLiteral(" order by CTM.Id"), params, kCardFields);
    } else {
        QString sql = QStringLiteral("select D.cDoorId,D.vDoorName from MJ_DoorInfo as D,MJ_MacInfo as M where D.cMacId=M.cMacId "
                                     "and D.cDoorId not in (select vDoorId from CardTempPower where vCardNo=? and vDoorId is not null)");
        // Rights store the number from vCardNoH, so the hidden column is compared, not the number
        // the user sees.
        params << master->text(kHexColumn);
        LimitTo(&sql, &params, QStringLiteral("D.cDoorId"), gUserDoors, gDoorFilter);
        FillList(ListView2, sql + QStringLiteral(" order by D.cDoorId"), params, {QStringLiteral("cDoorId"), QStringLiteral("vDoorName")});
    }
}

// The labels do not follow the lists by themselves, so this has to run after each change to them,
// including a bulk move that ended early.
void frmCardTempPowerSet::SetCounts()
{
    LV1Count->setText(QString::number(ListView1->topLevelItemCount()));
    LV2Count->setText(QString::number(ListView2->topLevelItemCount()));
    LV3Count->setText(QString::number(ListView3->topLevelItemCount()));
}

// Works out door, card Id and card number from the current left entry and the entry being moved.
// By door, with "03-01" current and card 7 moved, the door is "03-01" and the id "7"; by card the
// two entries swap roles. The number comes from the card entry, as door entries have no such
// column. On false the outputs are untouched.
bool frmCardTempPowerSet::RightOf(const QTreeWidgetItem *moved, QString *door, QString *id, QString *card) const
{
    const QTreeWidgetItem *master = ListView1->currentItem();
    if (!moved || !master)
        return false;
    const QTreeWidgetItem *cardEntry = ByCard() ? master : moved;
    *door = (ByCard() ? moved : master)->text(0).trimmed();
    *id = cardEntry->text(0).trimmed();
    *card = cardEntry->text(kHexColumn).trimmed();
    return true;
}

// Tells whether the door's controller already holds kTempPowerLimit rights or more. For "03-01"
// the dash is at 2, so the prefix is "03-" and its first 3 characters are compared with those of
// each stored door id. Keeping the dash in the prefix stops controller "3" from also counting the
// doors of "31". An id without a dash is not limited.
bool frmCardTempPowerSet::TempPowerFull(const QString &door)
{
    const int dash = door.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return false;
    // The rights of the door's controller: door ids that begin with its code and "-".
    const QString prefix = door.left(dash + 1);
    Recordset rs = ExecuteSql(QStringLiteral("select count(*) from CardTempPower where substr(vDoorId,1,?)=?"),
                              {int(prefix.size()), prefix});
    if (!rs.IsOpen() || rs.Eof())
        return true;  // the count failed (and was reported): nothing is added
    // With one right fewer than the limit, one more still fits.
    return rs.Value(0).toInt() >= kTempPowerLimit;
}

// Stores one right; an Id that is not a number is refused before any statement runs. The update
// must come before the insert: for an existing pair it sets the number and the insert then finds
// the row and adds nothing, while for a new pair it changes nothing and the insert adds the row.
// Door and Id are bound twice in the insert, as values and for the test.
bool frmCardTempPowerSet::SaveTempPower(const QString &door, const QString &id, const QString &card)
{
    bool numeric = false;
    const int cardId = id.trimmed().toInt(&numeric);
    if (!numeric)
        return false;
    // The pair (door, card Id) keeps one row: an existing one takes the card's current number.
    return ExecuteBatch(QList<SqlStatement>{
        {QStringLiteral("update CardTempPower set vCardNo=? where vDoorId=? and Id=?"), {card, door, cardId}},
        {QStringLiteral("insert into CardTempPower(Id,vCardNo,vDoorId) select cast(? as integer),?,? "
                        "where not exists (select 1 from CardTempPower where vDoorId=? and Id=?)"),
         {cardId, card, door, door, cardId}}});
}

// Deletes by door and card Id, not by card number, so a right stored under an earlier number of
// the card is removed too.
bool frmCardTempPowerSet::DelTempPower(const QString &door, const QString &id)
{
    bool numeric = false;
    const int cardId = id.trimmed().toInt(&numeric);
    if (!numeric)
        return false;
    ExecuteSql(QStringLiteral("delete from CardTempPower where Id=? and vDoorId=?"), {cardId, door});
    // Read directly after the delete, before another statement can change it.
    return gLastSqlOk;
}

// Shows the refusal itself, so callers simply return. They ask before touching a list or the
// table, and a bulk removal asks once for the whole run.
bool frmCardTempPowerSet::RemovalAllowed()
{
    if (HasRight(gUserRights, kCardTempPowerSetFunction, RightKind::Delete))
        return true;
    ShowNoRight(RightKind::Delete, QString::number(kCardTempPowerSetFunction));
    return false;
}

// Assigns one entry. An entry whose id is already in the right list is neither stored nor moved.
void frmCardTempPowerSet::cmdOneFrom_Click()
{
    QTreeWidgetItem *item = MovedEntry(ListView2);
    if (!item || ListHolds(ListView3, item->text(0).trimmed()))
        return;
    QString door, id, card;
    if (!RightOf(item, &door, &id, &card) || TempPowerFull(door))
        return;
    // Shown as moved only once the right is stored.
    if (!SaveTempPower(door, id, card))
        return;
    ListView3->setCurrentItem(AppendListRow(ListView3, item));
    // Deleting the item also takes it out of ListView2. It must come after AppendListRow, which
    // still reads the entry.
    delete item;
    SetCounts();
}

// Assigns the whole middle list. An entry that the right list already held at the start is dropped
// from the middle list without being written.
void frmCardTempPowerSet::cmdAllFrom_Click()
{
    const QSet<QString> held = Texts(ListView3);
    // Works on index 0 throughout, because deleting the entry moves the next one up. A break
    // leaves the failed entry and those after it in place.
    while (ListView2->topLevelItemCount() > 0) {
        QTreeWidgetItem *item = ListView2->topLevelItem(0);
        if (!held.contains(item->text(0).trimmed())) {
            QString door, id, card;
            // Full, or a write that failed (reported): the run ends, the rights written so far stay.
            if (!RightOf(item, &door, &id, &card) || TempPowerFull(door) || !SaveTempPower(door, id, card))
                break;
            AppendListRow(ListView3, item);
        }
        delete item;
    }
    SetCounts();
}

// The reverse of cmdOneFrom_Click: the right is deleted from the table first, and the entry moves
// back only when that succeeded.
void frmCardTempPowerSet::cmdOneTo_Click()
{
    if (!RemovalAllowed())
        return;
    QTreeWidgetItem *item = MovedEntry(ListView3);
    if (!item || ListHolds(ListView2, item->text(0).trimmed()))
        return;
    QString door, id, card;
    if (!RightOf(item, &door, &id, &card) || !DelTempPower(door, id))
        return;
    ListView2->setCurrentItem(AppendListRow(ListView2, item));
    delete item;
    SetCounts();
}

void frmCardTempPowerSet::cmdAllTo_Click()
{
    if (!RemovalAllowed())
        return;
    const QSet<QString> unassigned = Texts(ListView2);
    // If the second of three deletes fails, the first entry is already back in the middle list,
    // while the second and third stay in the right one, in step with the table.
    while (ListView3->topLevelItemCount() > 0) {
        QTreeWidgetItem *item = ListView3->topLevelItem(0);
        if (!unassigned.contains(item->text(0).trimmed())) {
            QString door, id, card;
            if (!RightOf(item, &door, &id, &card) || !DelTempPower(door, id))
                break;
            AppendListRow(ListView2, item);
        }
        delete item;
    }
    SetCounts();
}

// A cancelled or empty choice keeps the text already entered. The choice only fills the filter;
// the lists change with the next Find.
void frmCardTempPowerSet::CmdBrowse_Click()
{
    const QString chosen = QuickFind(QStringLiteral("frmCardTempManage"), this);
    if (!chosen.isEmpty())
        txtEmpId->setText(chosen);
}

// Nothing is saved here, because each move has already been written. For the same reason, closing
// the dialog another way takes no right back.
void frmCardTempPowerSet::cmdConfirm_Click() { accept(); }
