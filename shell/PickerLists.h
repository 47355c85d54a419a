// The rows of the two-list pickers (a candidate list and a chosen list): two rows are the same
// when their first-column texts are equal (or their first two, for a two-cell key), and a row
// moves as a copy of all its cells.
#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// Whether a row of `list` shows exactly `text` in its first column; only the first `upTo` rows
// are looked at when it is not negative.
bool ListHolds(const QTreeWidget *list, const QString &text, int upTo = -1);
// Whether a row of `list` shows `text` in its first column and `second` in its second, trimmed:
// for rows whose key is two cells (a reader is its controller code and its number).
bool ListHolds(const QTreeWidget *list, const QString &text, const QString &second, int upTo = -1);
// Appends a copy of every cell of `from` to `list`; gives the new row.
QTreeWidgetItem *AppendListRow(QTreeWidget *list, const QTreeWidgetItem *from);
// Each click on a header sorts the list by that column, the order turning round from click to click
// (descending first).
void SortOnHeaderClick(QTreeWidget *list);
// Widens each shown column of `list` to what its header and its cells' texts need, so that a list filled with
// longer names than its opening widths shows them whole; no column narrows.
void WidenToContents(QTreeWidget *list);
