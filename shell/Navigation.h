// The navigation data of the main window: the tree's nodes with the switches that show them, and
// the function ids with the node, menu item and window of each. The rights strings of every
// operator refer to these ids.
#pragma once

#include <QString>
#include <QVector>

// How the opener shows a function's window.
enum class ShowMode { None, Modal, Window, WindowToFront };

// When a tree node (or menu item) shows: always, with its group, or by a switch.
enum class SwitchRule { Always, On, Set };

struct TreeNodeDef {
    const char *key;
    const char *parent;     // "" for a top-level node
    const char *captionKey; // section "frmMDI"
    bool group;
    SwitchRule rule;
    const char *switchName; // for On / Set
};

struct FunctionDef {
    int id;
    const char *node;   // "" when a menu command opens the window itself
    const char *menu;   // "" for no menu item
    const char *window; // registered window name; "" for commands without a window
    ShowMode mode;
};

const QVector<TreeNodeDef> &TreeNodes();
const QVector<FunctionDef> &Functions();
// The function of a tree node key (exact), or nullptr.
const FunctionDef *FunctionOfNode(const QString &key);
const FunctionDef *FunctionById(int id);

// Groups expanded after building.
const QVector<const char *> &ExpandedGroups();
