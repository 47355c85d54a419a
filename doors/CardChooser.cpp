/*
 * Lets the operator find rows in Employee and move them between a search list and a chosen list,
 * within a limit. The find fills ListView1; the move handlers share Holds, Append and RemoveRow to
 * refuse duplicates, copy a row and delete its source. The rules given at construction pick
 * between two styles of "all" move: a walk over the whole list, or the one-row move repeated on
 * the current row. The current row is therefore shared state: RemoveRow sets it, and the next
 * repeat starts from it. Changes to the chosen list are announced through groupChanged, at times
 * even when the count stayed the same.
 */
#include "doors/CardChooser.h"

#include "core/Database.h"
#include "core/Dialect.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/TextRules.h"
#include "platform/NamedControl.h"
#include "shell/CoolGrid.h"
#include "shell/PickerLists.h"
#include "shell/VisibleLists.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kColumns = 5;
constexpr int kHexColumn = 4;

} // namespace

CardChooser::CardChooser(const CardChooserRules &rules, QWidget *parent) : QWidget(parent), m_rules(rules)
{
    setObjectName(QStringLiteral("CardChooser"));
    const auto text = [this](const QString &key) { return LangText(m_rules.section, key); };
    m_cardLabel = NamedControl<QLabel>(rules.cardLabel, this);
    txtCardNo = NamedControl<QLineEdit>("txtCardNo", this);
    Label4 = NamedControl<QLabel>("Label4", this);
    cmbDepart = NamedControl<QComboBox>("cmbDepart", this);
    cmdFind = NamedControl<QPushButton>("cmdFind", this);
    if (rules.searchPanel) {
        m_cardLabel->setText(text(QStringLiteral("CardNo")));
        Label4->setText(text(QStringLiteral("Depart")));
        cmdFind->setText(text(QStringLiteral("Find")));
    } else {
        // The controls are hidden but still exist, so cmdFind_Click can read them without a null
        // check.
        for (QWidget *w : std::initializer_list<QWidget *>{m_cardLabel, txtCardNo, Label4, cmbDepart, cmdFind})
            w->hide();
    }
    ListView1 = NamedControl<QTreeWidget>("ListView1", this);
    ListView2 = NamedControl<QTreeWidget>("ListView2", this);
    cmdOneFrom1 = NamedControl<QPushButton>("cmdOneFrom1", this);
    cmdAllFrom1 = NamedControl<QPushButton>("cmdAllFrom1", this);
    cmdOneTo1 = NamedControl<QPushButton>("cmdOneTo1", this);
    cmdAllTo1 = NamedControl<QPushButton>("cmdAllTo1", this);
    cmdOneFrom1->setText(text(rules.oneFromKey));
    cmdAllFrom1->setText(text(rules.allFromKey));
    cmdOneTo1->setText(text(rules.oneToKey));
    cmdAllTo1->setText(text(rules.allToKey));
    SetupList(ListView1);
    SetupList(ListView2);

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_cardLabel, 0, 0);
    layout->addWidget(txtCardNo, 0, 1);
    layout->addWidget(Label4, 0, 2);
    layout->addWidget(cmbDepart, 0, 3);
    layout->addWidget(cmdFind, 0, 4);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton *b : {cmdOneFrom1, cmdAllFrom1, cmdOneTo1, cmdAllTo1})
        moves->addWidget(b);
    moves->addStretch();
    layout->addWidget(ListView1, 1, 0, 1, 2);
    layout->addLayout(moves, 1, 2);
    layout->addWidget(ListView2, 1, 3, 1, 2);
    // The two lists share the width alike; the move buttons keep theirs.
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);

    connect(cmdFind, &QPushButton::clicked, this, &CardChooser::cmdFind_Click);
    connect(cmdOneFrom1, &QPushButton::clicked, this, &CardChooser::cmdOneFrom1_Click);
    connect(cmdAllFrom1, &QPushButton::clicked, this, &CardChooser::cmdAllFrom1_Click);
    connect(cmdOneTo1, &QPushButton::clicked, this, &CardChooser::cmdOneTo1_Click);
    connect(cmdAllTo1, &QPushButton::clicked, this, &CardChooser::cmdAllTo1_Click);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOneFrom1_Click(); });
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOneTo1_Click(); });
}

void CardChooser::SetupList(QTreeWidget *list)
{
    list->setColumnCount(kColumns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSortingEnabled(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QStringList keys = m_rules.headerKeys.isEmpty()
                                 ? QStringList{QStringLiteral("CardNo"), QStringLiteral("EmpId"), QStringLiteral("EmpName"),
                                               QStringLiteral("Depart")}
                                 : m_rules.headerKeys;
    QStringList headers;
    for (const QString &k : keys)
        headers << LangText(m_rules.section, k);
    // The hidden hex column gets an empty header, since the keys cover just the four shown
    // columns.
    headers << QString();
    list->setHeaderLabels(headers);
    const int widths[] = {1000, 1000, 1200, 2000};
    // A column is never narrower than its header text.
    int shown = 0;
    for (int c = 0; c < 4; ++c) {
        // The wider of the two wins: the set width, converted from twips, or the size the header
        // text asks for.
        list->setColumnWidth(c, qMax(CoolGrid::TwipsToPixels(widths[c]), list->header()->sectionSizeHint(c)));
        shown += list->columnWidth(c);
    }
    // A list is wide enough to show its four columns whole, beside its scroll bar.
    list->setMinimumWidth(shown + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width());
    list->setColumnHidden(kHexColumn, true);
    list->header()->setSectionsClickable(true);
    connect(list->header(), &QHeaderView::sectionClicked, list, [this, list](int c) { SortByColumn(list, c); });
}

// The last sort is remembered in dynamic properties of the list itself. "sorted" is needed besides
// "sortColumn" because an unset property reads as 0, which would pass for an earlier sort by
// column 0. A first click on a column sorts ascending, a second click on the same one descending,
// and a click on another column starts ascending again.
void CardChooser::SortByColumn(QTreeWidget *list, int column)
{
    // Ascending and descending in turn, for each list on its own.
    const bool again = list->property("sortColumn").toInt() == column && list->property("sorted").toBool();
    const Qt::SortOrder order = again && list->property("sortOrder").toInt() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    // The cells are texts and compare as texts, so "10" comes before "9".
    list->sortItems(column, order);
    list->header()->setSortIndicatorShown(true);
    list->header()->setSortIndicator(column, order);
    list->setProperty("sortColumn", column);
    list->setProperty("sortOrder", int(order));
    list->setProperty("sorted", true);
}

QString CardChooser::CardColumn()
{
    return gCardShowType == 2 ? QStringLiteral("vCardNoD") : QStringLiteral("vCardNo");
}

void CardChooser::FillDeparts() { FillDepartBox(cmbDepart, LangText(m_rules.section, QStringLiteral("All"))); }

void CardChooser::cmdFind_Click()
{
    // The field order must follow the list's columns, because the rows are filled by position:
    // field 4, vCardNoH, lands in the hidden column that GroupHexCards reads.
    QString sql = QStringLiteral("select ") + CardColumn()
                  + QStringLiteral(",vEmp_id,vEmp_name,vDepart,vCardNoH from Employee where vCardNo<>''");
    QVariantList params;
    // With no departments set for the user, no restriction is added. Here and below, values must
    // join params in the same order as their placeholders join the text.
    if (!gUserDeparts.isEmpty()) {
        sql += QStringLiteral(" and vDepart") + gDepartFilter.sql;
        params += gDepartFilter.params;
    }
    const QString card = txtCardNo->text().trimmed();
    // Without prefixSearch the whole number must match: "123" adds "and vCardNo=?" with 123 bound,
    // or vCardNoD when that column is shown. An empty box adds no card condition.
    if (!card.isEmpty() && m_rules.prefixSearch) {
        sql += QStringLiteral(" and ") + TypedSearch({CardColumn()}, card, &params);
    } else if (!card.isEmpty()) {
        sql += QStringLiteral(" and ") + CardColumn() + QStringLiteral("=?");
        params << card;
    }
    // Index 0 is the "all" entry and -1 means nothing is selected; neither filters.
    if (cmbDepart->currentIndex() > 0) {
        sql += QStringLiteral(" and vDepart=?");
        params << cmbDepart->currentText().trimmed();
    }
    // In a stated order, the same on both engines whatever was edited last.
    sql += m_rules.searchCondition + QStringLiteral(" order by ") + Dialect::ByCharacters(QStringLiteral("vEmp_id"));
    Recordset rs = ExecuteSql(sql, params);
    // A failed query leaves the earlier result in the list, as clearing comes after this test.
    if (!rs.IsOpen())
        return;
    ListView1->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(rs.RecordCount());
    for (; !rs.Eof(); rs.MoveNext())
        items << new QTreeWidgetItem(QStringList{rs.Text(0), rs.Text(1), rs.Text(2), rs.Text(3), rs.Text(4)});
    // One insertion and one repaint for the whole result.
    ListView1->setUpdatesEnabled(false);
    ListView1->addTopLevelItems(items);
    ListView1->setUpdatesEnabled(true);
    // The new rows stand in the query's order, so the remembered sort is dropped and the next
    // header click starts ascending.
    ListView1->setProperty("sorted", false);
    ListView1->header()->setSortIndicatorShown(false);
    if (!items.isEmpty())
        ListView1->setCurrentItem(items.first());
}

int CardChooser::GroupCount() const { return ListView2->topLevelItemCount(); }

// This is the highest count the chosen list may reach, not the number of free places: a limit of
// 10 with 3 reserved gives 7, and callers compare GroupCount() with it.
int CardChooser::Room() const { return m_rules.limit - m_reserved; }

QStringList CardChooser::GroupHexCards() const
{
    QStringList cards;
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
        cards << ListView2->topLevelItem(i)->text(kHexColumn).trimmed();
    return cards;
}

void CardChooser::ClearGroup()
{
    ListView2->clear();
    emit groupChanged(0);
}

// Rows added here pass no duplicate or limit check; the caller answers for both.
void CardChooser::AddGroupRow(const QStringList &cells)
{
    auto *item = new QTreeWidgetItem(cells);
    ListView2->addTopLevelItem(item);
    if (!ListView2->currentItem())
        ListView2->setCurrentItem(item);
    emit groupChanged(GroupCount());
}

void CardChooser::Append(QTreeWidget *list, const QTreeWidgetItem *from)
{
    QTreeWidgetItem *item = AppendListRow(list, from);
    if (!list->currentItem())
        list->setCurrentItem(item);
}

// Frees the item, so the caller's pointer is dead afterwards. The row that slides into the gap
// becomes current, or the new last row if the end was removed: taking index 2 of 3 leaves 2 rows
// and selects min(2, 1) = 1.
void CardChooser::RemoveRow(QTreeWidget *list, QTreeWidgetItem *item)
{
    const int index = list->indexOfTopLevelItem(item);
    delete list->takeTopLevelItem(index);
    const int count = list->topLevelItemCount();
    if (count > 0)
        list->setCurrentItem(list->topLevelItem(qMin(index, count - 1)));
}

// With readerIdentity the first two cells together make the identity, so equal first cells with
// different second cells count as different rows.
bool CardChooser::Holds(const QTreeWidget *list, const QTreeWidgetItem *item, int upTo) const
{
    const QString key = item->text(0).trimmed();
    return m_rules.readerIdentity ? ListHolds(list, key, item->text(1).trimmed(), upTo) : ListHolds(list, key, upTo);
}

bool CardChooser::MoveOneIn(QTreeWidgetItem *item)
{
    const QString card = item->text(0).trimmed();
    // The duplicate test comes before the limit test, so a held row can leave the source under
    // heldLeavesSource even when the chosen list is full.
    if (Holds(ListView2, item)) {
        if (m_rules.heldLeavesSource)
            RemoveRow(ListView1, item);
        return false;
    }
    if (GroupCount() >= Room() || (m_rules.refuseEmptyText && card.isEmpty()))
        return false;
    // The copy must come first, because RemoveRow deletes the item it is made from.
    Append(ListView2, item);
    RemoveRow(ListView1, item);
    return true;
}

// The row leaves the chosen list in either case; it is just not copied when the search list
// already has it. False reports that case, and cmdAllTo1_Click stops on it. No limit applies in
// this direction.
bool CardChooser::MoveOneBack(QTreeWidgetItem *item)
{
    const bool held = Holds(ListView1, item);
    if (!held)
        Append(ListView1, item);
    RemoveRow(ListView2, item);
    return !held;
}

void CardChooser::cmdOneFrom1_Click()
{
    if (QTreeWidgetItem *item = ListView1->currentItem()) {
        MoveOneIn(item);
        emit groupChanged(GroupCount());
    }
}

void CardChooser::cmdAllFrom1_Click()
{
    if (m_rules.walkAllMoves) {
        const int count = ListView1->topLevelItemCount();
        // With compareEarlierRows and 2 rows held at the start, just rows 0 and 1 are compared, so
        // two equal source rows are both copied. With -1 the first copy is seen and the second is
        // skipped.
        const int earlier = m_rules.compareEarlierRows ? GroupCount() : -1;
        for (int i = 0; i < count; ++i) {
            const QTreeWidgetItem *item = ListView1->topLevelItem(i);
            if (Holds(ListView2, item, earlier))
                continue;
            // Tested after the duplicate check, so rows already held do not end the walk at a full
            // list; the first new row does.
            if (GroupCount() >= Room()) {
                // Stopped at the limit: the rows copied so far stay in both lists.
                emit groupChanged(GroupCount());
                return;
            }
            Append(ListView2, item);
        }
        // A full walk empties the source, including the rows skipped as already held.
        ListView1->clear();
        emit groupChanged(GroupCount());
        return;
    }
    const int times = ListView1->topLevelItemCount();
    if (times > 0 && !ListView1->currentItem())
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
    // The number of passes is fixed beforehand. Passed-over rows stay in the list, and stepping
    // back from the last row could otherwise revisit them without end.
    for (int i = 0; i < times; ++i) {
        QTreeWidgetItem *item = ListView1->currentItem();
        if (!item || GroupCount() >= Room())
            break;
        const QString card = item->text(0).trimmed();
        if (card.isEmpty() && m_rules.refuseEmptyText) {
            // A row without a card is passed over and stays.
            const int index = ListView1->indexOfTopLevelItem(item);
            // The step goes down, or up from the last row: index 3 of 4 gives 2. A single row
            // gives -1, which ends the run.
            const int next = index + 1 < ListView1->topLevelItemCount() ? index + 1 : index - 1;
            if (next < 0)
                break;
            ListView1->setCurrentItem(ListView1->topLevelItem(next));
            continue;
        }
        // A held row ends the run instead of being passed over, so it stays along with the rows
        // not yet reached.
        if (Holds(ListView2, item))
            break;
        // Its RemoveRow makes the neighbour current, and that is the row the next pass takes.
        MoveOneIn(item);
    }
    emit groupChanged(GroupCount());
}

void CardChooser::cmdOneTo1_Click()
{
    if (QTreeWidgetItem *item = ListView2->currentItem()) {
        MoveOneBack(item);
        emit groupChanged(GroupCount());
    }
}

void CardChooser::cmdAllTo1_Click()
{
    if (m_rules.walkAllMoves) {
        // Counted before the walk, so rows appended during it are left out of the comparison when
        // compareEarlierRows is set.
        const int earlier = m_rules.compareEarlierRows ? ListView1->topLevelItemCount() : -1;
        for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = ListView2->topLevelItem(i);
            if (!Holds(ListView1, item, earlier))
                Append(ListView1, item);
        }
        ListView2->clear();
        emit groupChanged(0);
        return;
    }
    const int times = ListView2->topLevelItemCount();
    if (times > 0 && !ListView2->currentItem())
        ListView2->setCurrentItem(ListView2->topLevelItem(0));
    for (int i = 0; i < times; ++i) {
        QTreeWidgetItem *item = ListView2->currentItem();
        // A row the search list already held ends the run, but MoveOneBack has by then removed it
        // from the chosen list.
        if (!item || !MoveOneBack(item))
            break;
    }
    emit groupChanged(GroupCount());
}
