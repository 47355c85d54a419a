// The rows of the two-list pickers (a candidate list and a chosen list): two rows are the same
// when their first-column texts are equal, and a row moves as a copy of all its cells.
#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

// Whether a row of `list` shows exactly `text` in its first column.
bool ListHolds(const QTreeWidget *list, const QString &text);
// Appends a copy of every cell of `from` to `list`; gives the new row.
QTreeWidgetItem *AppendListRow(QTreeWidget *list, const QTreeWidgetItem *from);
