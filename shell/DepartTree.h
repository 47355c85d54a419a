// The one builder of the program's nested trees: departments (table Depart) and door areas (table
// LayerInfo) fill a window's tree `TV` the same way. Roots come first, each child under its parent,
// ten levels at most, every loaded node expanded. A node's key is "R" followed by the department
// name or area id, so a node's department (area) is its key without the first character.
#pragma once

#include <QString>
#include <QVector>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

// Where a tree's nodes come from: the id, text and parent columns of one table; roots have an
// empty parent.
struct TreeTable {
    QString table, idColumn, textColumn, parentColumn;
    static TreeTable Departments();
    static TreeTable Areas();
};

class DepartTreeBuilder {
public:
    // `restricted`: sub-departments are limited to the operator's departments (gUserDeparts) when
    // the operator has a list; root departments are always shown.
    DepartTreeBuilder(QTreeWidget *tree, bool restricted);
    // A tree of another table (never restricted).
    DepartTreeBuilder(QTreeWidget *tree, const TreeTable &table);

    // Called for every node as it is added (e.g. to give it a tick box).
    std::function<void(QTreeWidgetItem *)> onNodeAdded;

    // Clears the tree and loads every department (area), ten levels deep.
    void BuildDepartTree();
    void BuildAreaTree() { BuildDepartTree(); }
    // Loads the sub-departments of `node` and of all its siblings, then of their children, while
    // `level` is below `maxLevel`.
    void AddDir(QTreeWidgetItem *node, int level, int maxLevel);
    // Adds the sub-departments of `node` as its children and expands it.
    void AddNodeForOne(QTreeWidgetItem *node);

    // Nodes in the order they were added.
    const QVector<QTreeWidgetItem *> &Nodes() const { return m_nodes; }

    static constexpr int kMaxLevel = 10;

    static QString NodeKey(const QTreeWidgetItem *node);
    // The department of a node: its key without the first character; "" for no node.
    static QString DepartOf(const QTreeWidgetItem *node);
    // The first node (in index order) whose department equals `depart` exactly; nullptr when none.
    QTreeWidgetItem *FindNode(const QString &depart) const;
    // The selected node, or nullptr.
    static QTreeWidgetItem *SelectedNode(const QTreeWidget *tree);
    // Walks the siblings of `node` in order, like AddDir, calling `visit` on each before going down
    // into its children while `level` is below `maxLevel` (depth first).
    static void WalkLevel(QTreeWidgetItem *node, int level, int maxLevel,
                          const std::function<void(QTreeWidgetItem *)> &visit);

private:
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &name, const QString &text);

    QTreeWidget *m_tree;
    bool m_restricted;
    TreeTable m_table;
    QVector<QTreeWidgetItem *> m_nodes;
};
