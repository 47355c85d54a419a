// Controls the record reports and the attendance registers and reports build alike: the boxes
// that choose people (a department list, an employee box with its search button, and the
// condition they make), and the panes under the toolbar (the filter frame over the grid, with a
// tick list of readers or doors beside the grid).
#pragma once

#include <QString>
#include <QVariantList>

class ListWindow;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class SplitPanel;

// "cmbDepart": "<" + allText + ">" and the operator's departments; it grows to its longest entry.
QComboBox *AddDepartBox(QWidget *parent, const QString &allText);
// "txtEmpId", limited to Employee's `column`, with room for a ten-digit number.
QLineEdit *AddEmployeeBox(QWidget *parent, const QString &column);
// A narrow "..." button of `name`.
QPushButton *AddBrowseButton(QWidget *parent, const QString &name);
// Runs the employee search `mode` and puts what was chosen into `box` (a cancelled search leaves
// it as it was).
void BrowseInto(QLineEdit *box, const QString &mode, QWidget *parent);
// The people condition on the `employee` and `depart` columns: the operator's departments when he
// is restricted, then the employee number as typed when one is given, else the chosen department.
QString PersonCondition(const QComboBox *cmbDepart, const QLineEdit *txtEmpId, const QString &employee, const QString &depart,
                        QVariantList *params);

struct ReportPanes {
    QListWidget *listAllReader;
    SplitPanel *SplitPanel1;
};
// Puts `filter` under the window's toolbar, and below it the window's grid beside a new tick list,
// the grid taking `gridPercent` of the width.
ReportPanes PlaceReportPanes(ListWindow *window, QWidget *filter, int gridPercent);
