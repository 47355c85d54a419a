// The employee chooser of the leave and sign-card entry windows: employees are collected by
// department from the tree or one by one from the list of all employees, and OK writes them into
// the calling window's employee grid.
#pragma once

#include "shell/DepartTree.h"

#include <QDialog>
#include <QString>

class CoolGrid;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;

class frmChooseEmployee : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString CallerName MEMBER CallerName)
public:
    explicit frmChooseEmployee(QWidget *parent = nullptr);

    QString CallerName; // "frmRegleaveInfo" or "frmSignCardInfo"; emptied by OK

    QTabWidget *tbDepart;
    QTreeWidget *TV;
    CoolGrid *CoolGrid0; // the list of all employees (objectName "CoolGrid")
    CoolGrid *CoolGrid1; // the chosen employees

    Q_INVOKABLE void Form_Load();
    void AddDir(QTreeWidgetItem *node, int level, int lastLevel);
    void AddNodeForOne(QTreeWidgetItem *node);
    void AddDirE(QTreeWidgetItem *node, int level, int lastLevel);
    void AddNodeForOneE(QTreeWidgetItem *node);
    Q_INVOKABLE void cmdAddDE_Click();
    Q_INVOKABLE void cmdDelete_Click();
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdCancel_Click();
    // After the operator changed the tick of `row` in the list of all employees.
    void CoolGrid_AfterEdit(int row);

private:
    void BuildDepartTree();
    void FormatGrids();
    void LoadEmployeeList();
    void LoadCaption();
    QString Text(const QString &key) const;
    void AppendChosen(const QString &id, const QString &name, const QString &depart);
    int ChosenRowOf(const QString &id) const;

    DepartTreeBuilder m_tree;
    QPushButton *cmdAddDE, *cmdDelete, *cmdOK, *cmdCancel;
    QLabel *Label2;
    bool m_loading = false;
};
