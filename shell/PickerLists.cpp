/*
 * Compares, copies, sorts and widens the top-level rows of a QTreeWidget, working on cell texts
 * only. Appending does not look for an equal row, so a caller that wants none doubled asks
 * ListHolds first. The sort direction is kept on the list itself, as a dynamic property.
 */
#include "shell/PickerLists.h"

#include <QStringList>
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

namespace {
// The bound never passes the real row count, so topLevelItem(i) is not null in the loops: upTo 5
// on 3 rows gives 3, upTo -1 gives 3 too.
int RowsLookedAt(const QTreeWidget *list, int upTo)
{
    return upTo < 0 ? list->topLevelItemCount() : qMin(upTo, list->topLevelItemCount());
}
} // namespace

bool ListHolds(const QTreeWidget *list, const QString &text, int upTo)
{
    for (int i = 0; i < RowsLookedAt(list, upTo); ++i)
        if (list->topLevelItem(i)->text(0) == text)
            return true;
    return false;
}

bool ListHolds(const QTreeWidget *list, const QString &text, const QString &second, int upTo)
{
    for (int i = 0; i < RowsLookedAt(list, upTo); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->text(0).trimmed() == text.trimmed() && item->text(1).trimmed() == second.trimmed())
            return true;
    }
    return false;
}

QTreeWidgetItem *AppendListRow(QTreeWidget *list, const QTreeWidgetItem *from)
{
    QStringList cells;
    for (int c = 0; c < from->columnCount(); ++c)
        cells << from->text(c);
    auto *item = new QTreeWidgetItem(cells);
    list->addTopLevelItem(item);
    return item;
}

void SortOnHeaderClick(QTreeWidget *list)
{
    list->header()->setSectionsClickable(true);
    QObject::connect(list->header(), &QHeaderView::sectionClicked, list, [list](int column) {
        // An unset property reads as false, so the first click sorts descending. All columns share
        // the one flag: column 0 descending, then a first click on column 1 sorts ascending.
        const Qt::SortOrder order = list->property("descending").toBool() ? Qt::AscendingOrder : Qt::DescendingOrder;
        list->setProperty("descending", order == Qt::DescendingOrder);
        list->sortItems(column, order);
    });
}

void WidenToContents(QTreeWidget *list)
{
    // The widest cell of a column: QTreeView keeps the call protected, its base class gives it.
    const QAbstractItemView *view = list;
    for (int c = 0; c < list->columnCount(); ++c)
        if (!list->isColumnHidden(c))
            list->setColumnWidth(c, std::max({list->columnWidth(c), view->sizeHintForColumn(c), list->header()->sectionSizeHint(c)}));
}
