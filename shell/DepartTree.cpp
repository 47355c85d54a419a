/*
 * Fills a tree widget from a table whose rows name their parent, with one query for the roots and
 * one per visited node for its children. BuildDepartTree clears the tree, adds the roots and hands
 * the first to AddDir; WalkLevel then goes through the siblings, has AddNodeForOne load the
 * children of each, and goes down into them. m_nodes points at items the tree owns, so items must
 * not be deleted elsewhere while FindNode or Nodes is in use.
 */
#include "shell/DepartTree.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Rights.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidget>

TreeTable TreeTable::Departments()
{
    // vDepart is both key and text, so a child's vUpDepartId is matched against its parent's
    // vDepart.
    return {QStringLiteral("Depart"), QStringLiteral("vDepart"), QStringLiteral("vDepart"), QStringLiteral("vUpDepartId")};
}

TreeTable TreeTable::Areas()
{
    return {QStringLiteral("LayerInfo"), QStringLiteral("vLayerId"), QStringLiteral("vLayerName"),
            QStringLiteral("vUperLayerId")};
}

DepartTreeBuilder::DepartTreeBuilder(QTreeWidget *tree, bool restricted)
    : m_tree(tree), m_restricted(restricted), m_table(TreeTable::Departments())
{
}

DepartTreeBuilder::DepartTreeBuilder(QTreeWidget *tree, const TreeTable &table)
    : m_tree(tree), m_restricted(false), m_table(table)
{
}

QString DepartTreeBuilder::NodeKey(const QTreeWidgetItem *node)
{
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

QString DepartTreeBuilder::DepartOf(const QTreeWidgetItem *node) { return NodeKey(node).mid(1); }

QTreeWidgetItem *DepartTreeBuilder::FindNode(const QString &depart) const
{
    for (QTreeWidgetItem *node : m_nodes)
        if (DepartOf(node) == depart)
            return node;
    return nullptr;
}

QTreeWidgetItem *DepartTreeBuilder::SelectedNode(const QTreeWidget *tree)
{
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QTreeWidgetItem *DepartTreeBuilder::addNode(QTreeWidgetItem *parent, const QString &name, const QString &text)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    node->setText(0, text);
    node->setData(0, Qt::UserRole, QStringLiteral("R") + name);
    // Image 1 for root departments, image 2 for the others.
    node->setIcon(0, QApplication::style()->standardIcon(parent ? QStyle::SP_FileIcon : QStyle::SP_DirIcon));
    m_nodes << node;
    // The node has its text, key and icon by now, but no children yet.
    if (onNodeAdded)
        onNodeAdded(node);
    return node;
}

void DepartTreeBuilder::BuildDepartTree()
{
    m_tree->clear();
    m_nodes.clear();
    // coalesce lets a null parent count as empty, so such rows are roots too.
    Recordset roots = ExecuteSql(QStringLiteral("select %1,%2 from %3 where coalesce(%4,'')=''")
                                     .arg(m_table.idColumn, m_table.textColumn, m_table.table, m_table.parentColumn));
    if (!roots.IsOpen())
        return;
    for (; !roots.Eof(); roots.MoveNext())
        addNode(nullptr, roots.Text(0).trimmed(), roots.Text(1).trimmed());
    // One root is enough, since the walk covers its siblings. Starting at level 1 with a limit of
    // 10, children are loaded for levels 1 to 9, so the tenth level is the last.
    if (m_tree->topLevelItemCount() > 0)
        AddDir(m_tree->topLevelItem(0), 1, kMaxLevel);
}

void DepartTreeBuilder::WalkLevel(QTreeWidgetItem *node, int level, int maxLevel,
                                  const std::function<void(QTreeWidgetItem *)> &visit)
{
    if (!node || level >= maxLevel)
        return;
    QTreeWidget *tree = node->treeWidget();
    QTreeWidgetItem *parent = node->parent();
    // The count is taken before visit runs, so siblings it adds are not walked; it must not remove
    // any.
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *sibling = parent ? parent->child(i) : tree->topLevelItem(i);
        visit(sibling);
        // Tested after visit, because the visit made by AddDir is what creates the children.
        if (sibling->childCount() > 0)
            WalkLevel(sibling->child(0), level + 1, maxLevel, visit);
    }
}

void DepartTreeBuilder::AddDir(QTreeWidgetItem *node, int level, int maxLevel)
{
    WalkLevel(node, level, maxLevel, [this](QTreeWidgetItem *sibling) { AddNodeForOne(sibling); });
}

// Children already there stay, so a second call on the same node adds them again.
void DepartTreeBuilder::AddNodeForOne(QTreeWidgetItem *node)
{
    const QString parent = DepartOf(node);
    // The operator's list is an access right: sub-departments outside it stay hidden with their branch.
    const SqlFilter limit = m_restricted ? DepartCondition(QStringLiteral("vDepart")) : SqlFilter();
    // The parent value fills the first placeholder and the limit's values follow, in the order the
    // two conditions are joined.
    Recordset children = ExecuteSql(QStringLiteral("select %1,%2 from %3 where %4=?")
                                        .arg(m_table.idColumn, m_table.textColumn, m_table.table, m_table.parentColumn)
                                        + limit.sql,
                                    QVariantList{parent} + limit.params);
    if (!children.IsOpen())
        return;
    for (; !children.Eof(); children.MoveNext())
        addNode(node, children.Text(0), children.Text(1));
    node->setExpanded(true);
}
