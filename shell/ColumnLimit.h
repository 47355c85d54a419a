// Text boxes that feed a table column take no more characters than the column holds, so what is
// typed is what is stored, on SQLite and PostgreSQL alike. Lengths come from the one schema source
// (core/ColumnLengths). Use it for every box that is saved into a column:
//     LimitToColumn(txtName, "Users", "cUserName");
// A column without a length (text, numbers) leaves the box unlimited.
#pragma once

#include <QString>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// Sets the box's maxLength to the column's length; returns that length, or -1 when unlimited.
int LimitToColumn(QLineEdit *box, const QString &table, const QString &column);
// The edit line of an editable combo box.
int LimitToColumn(QComboBox *box, const QString &table, const QString &column);
// A multi-line box: typing or pasting past the length is cut back at once.
int LimitToColumn(QPlainTextEdit *box, const QString &table, const QString &column);
