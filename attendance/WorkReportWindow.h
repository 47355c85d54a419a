// What the monthly and daily attendance reports share: the condition frame (department, employee
// with its search, the more-conditions switch with its four boxes), the leave-type columns of the
// result tables (at most 19, by the types' order), the query run on every tick, opening the
// attendance run, the export, and printing with the leave types' names as report variables.
#pragma once

#include "shell/RecordListPrint.h"
#include "shell/ListWindow.h"

#include <QList>
#include <QString>
#include <QVariantList>

class ACRptEngine;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The first 19 leave types' names in ID order: leave slot n is the n-th.
QStringList LeaveSlotNames();
// ",W.fRegType1" … for the first `count` slots (at most 19).
QString LeaveColumns(int count);
// The grid header cells of the leave slots: "|^" + name for each.
QString LeaveHeader(const QStringList &names);
// RegLeaveName1 … RegLeaveName19: the names, then "" for the slots without a type.
QList<ReportVariable> LeaveNameVariables(const QStringList &names);

class WorkReportWindow : public ListWindow {
    Q_OBJECT
    Q_PROPERTY(bool IsQueried MEMBER IsQueried)
public:
    bool IsQueried = false;
    QFrame *Frame1;
    QComboBox *cmbDepart;
    QLineEdit *txtEmpId;
    QPushButton *CmdBrowse;
    QCheckBox *chkWork;
    QGroupBox *frameMoreCon;
    QCheckBox *chkMoreCon[4]; // chkMoreCon_0 late, _1 early leave, _2 overtime, _3 absence

protected:
    WorkReportWindow(const QString &section, int functionId, QWidget *parent = nullptr);

    // Frame1 under the toolbar: `first` (the report's period), then department, employee and the
    // more conditions.
    void PlaceFrame(const QList<QWidget *> &first);
    QLabel *AddCaption(const QString &name, const QString &key);
    // The query itself, after the open right was granted.
    virtual void BuildQuery() = 0;
    // " and cast(<column> as float)>0" for each ticked box, its column from `columns` (late,
    // early leave, overtime, absence); "" unless chkWork is ticked.
    QString MoreCondition(const QStringList &columns) const;
    // The operator's departments, then the employee number as typed when one is given, else the
    // chosen department.
    QString PersonCondition(QVariantList *params) const;
    // Lists `sql` with its values; printing reads `printSql` over the same rows.
    void Show(const QString &sql, const QString &printSql, const QVariantList &params);
    // Nothing shown: the grid empties, the count says 0 and printing has nothing to print.
    void ShowNothing();
    void OpenWorkData();
    // Prints the shown rows through `dataSet`'s template, once queried.
    void PrintShown(const QString &dataSet);

    ACRptEngine *ACRptEngine1;

private:
    QString m_sql, m_printSql;
    QVariantList m_params;
};
