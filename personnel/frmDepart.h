// The department window: the department tree with add, rename, delete and reload, from the
// toolbar, the tree's pop-up menu (ids 1 to 4) or, for rename, a double click.
#pragma once

#include "shell/DepartTree.h"

#include <QPointer>
#include <QWidget>

class QMenu;
class QToolBar;
class QTreeWidget;
class frmDepartAdd;

class frmDepart : public QWidget {
    Q_OBJECT
public:
    explicit frmDepart(QWidget *parent = nullptr);

    QTreeWidget *TV;
    QToolBar *ToolBarFrm;

    Q_INVOKABLE void BuildDepartTree();
    Q_INVOKABLE void NewDepartment();
    Q_INVOKABLE void UpdateDepartment();
    Q_INVOKABLE void DeleteDepartment();
    // Runs pop-up command `id` (1 add, 2 rename, 3 delete, 4 reload), as a choice in the menu does.
    Q_INVOKABLE void RunPopupCommand(int id);
    // Runs the toolbar button of `key`; false for an unknown key.
    Q_INVOKABLE bool RunToolbarCommand(const QString &key);

    // The editor, one instance for the window's life (created on first use).
    frmDepartAdd *Editor();
    const DepartTreeBuilder &Builder() const { return m_builder; }

private:
    void InitToolbar();
    void InitPopupMenu();
    void ShowPopupMenu(const QPoint &pos);
    bool TestRight(int position);
    QString Text(const QString &key) const;
    QString SelectedDepart() const;
    bool HasRow(const QString &sql, const QVariantList &params, bool *failed);

    DepartTreeBuilder m_builder;
    QMenu *m_popup;
    QPointer<frmDepartAdd> m_editor;
};
