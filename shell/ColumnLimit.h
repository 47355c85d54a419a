// Text the operator types into a box or a grid cell that feeds a table column takes no more
// characters than the column holds, so what is typed is what is stored, on SQLite and PostgreSQL
// alike. Lengths come from the one schema source (core/ColumnLengths). Use it for every box and
// every typed grid column that is saved into a column:
//     LimitToColumn(txtName, "Users", "cUserName");
//     LimitToColumn(grid, NameCol, "MJ_DoorInfo", "vDoorName");
// A column without a length (text, numbers) leaves the box unlimited. A multi-line box has no
// length of its own: its save asks FitsItsColumn first.
#pragma once

#include <QString>

class CoolGrid;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Sets the box's maxLength to the column's length; returns that length, or -1 when unlimited.
int LimitToColumn(QLineEdit *box, const QString &table, const QString &column);
// The edit line of an editable combo box.
int LimitToColumn(QComboBox *box, const QString &table, const QString &column);
// A multi-line box: the length is checked when it is saved (FitsItsColumn).
int LimitToColumn(QPlainTextEdit *box, const QString &table, const QString &column);
// A grid column: the cell editor takes no more than the column's length.
int LimitToColumn(CoolGrid *grid, int col, const QString &table, const QString &column);

// The column a box or grid column was limited to, as "table.column"; "" when it was not.
QString LimitedColumn(const QWidget *box);
QString LimitedColumn(const CoolGrid *grid, int col);
// The length a grid column's cell editor takes; -1 when unlimited.
int CellEditLimit(const CoolGrid *grid, int col);

// For the save of a multi-line box: true when its text fits the column it was limited to;
// otherwise says how many characters the column holds, puts the focus in the box and gives false.
bool FitsItsColumn(QPlainTextEdit *box);
