// What the leave and sign-card registers share: the search frame under the toolbar with its
// department list and employee text, the base query limited to the operator's departments, the
// search that appends its conditions to it, deleting the ticked rows and printing the list.
#pragma once

#include "shell/BoundListWindow.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

class EntryEditor;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class RegisterList : public BoundListWindow {
    Q_OBJECT
public:
    QFrame *Frame1;
    QComboBox *cmbDepart;
    QLineEdit *txtEmpId;

protected:
    RegisterList(const QString &section, int functionId, QWidget *parent = nullptr);

    QLineEdit *AddBox(const QString &name);
    QPushButton *AddBrowseButton(const QString &name);
    QDateEdit *AddDateBox(const QString &name, const QDate &date);
    QLabel *AddCaption(const QString &name, const QString &key);
    // Puts the rows of controls into Frame1, which lies under the toolbar.
    void PlaceFrame(const QList<QList<QWidget *>> &rows);

    // The list's query is `select` + `from` (which ends in its where clause) + the operator's
    // departments on E.vDepart; printing reads `printSelect` over the same rows.
    void SetBaseQuery(const QString &select, const QString &printSelect, const QString &from);
    // The employee text (a prefix of E's number, name or card, as typed) when there is one, else
    // the chosen department of D; "" for all departments.
    QString SelectionCondition(QVariantList *params) const;
    // Lists the base query's rows that meet `conditions`.
    void Search(const QString &conditions, const QVariantList &params);
    void PrintRows(const QString &dataSet);

    bool Empty() const;
    // Trimmed text of column `col` of the current row.
    QString Current(int col) const;
    // After the operator's yes, runs `remove` for each ticked row, then reloads; with nothing
    // ticked it says `noneKey` after the reload.
    void DeleteTicked(const QString &noneKey, const std::function<void(int row)> &remove);
    // The register's grid: a tick column and read-only columns of `widths` (twips, column 0 first).
    void FormatRegisterGrid(const QList<int> &widths);
    // New entries, one after the other while the operator saves with "save and next": each
    // entry window gets a fresh number of `kind`; after a save `reload` runs.
    void RunNewEntries(const QString &kind, const std::function<EntryEditor *()> &makeEditor, const std::function<void()> &reload);
    // Runs the employee search `mode` and puts what was chosen into `box`.
    void BrowseInto(QLineEdit *box, const QString &mode);

private:
    QString m_select, m_printSelect, m_from;
    QVariantList m_baseParams;
    QString m_conditions;
    QVariantList m_params;
    bool m_searched = false;
};
