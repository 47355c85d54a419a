// Per-column drop-down lists of the list grid, and the end of a cell edit in progress.
//
// A list is "a|b|c": each entry is offered and put into the cell as it stands. An entry
// "id<TAB>name" shows id and name and puts only the id into the cell. Empty entries (a list
// ending in "|") are left out. The column must also be editable (CoolGrid::SetEditableCols).
#pragma once

#include <QString>
#include <QStringList>

class CoolGrid;

void SetColComboList(CoolGrid *grid, int col, const QString &list);
QString ColComboList(const CoolGrid *grid, int col);
// The value each entry puts into a cell, and the text the drop-down shows for it, in list order.
QStringList ComboListValues(const QString &list);
QStringList ComboListTexts(const QString &list);

// Ends an edit in progress in the grid's current cell, keeping what was typed or chosen, as
// moving the focus away does.
void CommitGridEdit(CoolGrid *grid);
