/*
 * Shows the department tree and runs add, rename, delete and reload on it. Toolbar buttons and
 * pop-up items are both built from kCommands and end in the same methods, by key through
 * RunToolbarCommand and by id through RunPopupCommand. Adding, renaming and deleting test the
 * operator's right first and then the selection, and rebuild the tree from the database
 * afterwards. Adding and renaming share one frmDepartAdd, so its Mode, DepartId and text must be
 * set before each run.
 */
#include "personnel/frmDepart.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "shell/PersonnelUi.h"
#include "personnel/frmDepartAdd.h"
#include "shell/NamedAction.h"
#include "shell/WindowClosing.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Personnel;

namespace {
constexpr int kDepartFunctionId = 2;

// One command as both menus see it: `key` names the toolbar action and is what RunToolbarCommand
// compares, `captionKey` finds the caption in the language section, and `popupId` is what
// RunPopupCommand switches on.
struct Command {
    const char *key;
    const char *captionKey;
    int popupId; // 0: toolbar only
    QStyle::StandardPixmap picture;
};
// Entries with a popupId must stay in front of those without one. ShowPopupMenu pairs the pop-up
// items with this table by position, so a toolbar-only entry in between would shift the pictures
// of the items after it.
const Command kCommands[] = {
    {"cmdNew", "Add", 1, QStyle::SP_FileDialogNewFolder},
    {"cmdUpdate", "Update", 2, QStyle::SP_FileDialogDetailedView},
    {"cmdDelete", "Dele", 3, QStyle::SP_TrashIcon},
    {"cmdRefe", "Refresh", 4, QStyle::SP_BrowserReload},
    {"cmdClose", "Close", 0, QStyle::SP_DialogCloseButton},
};
} // namespace

// m_builder can take TV here because TV is declared before it in the class, and members are
// initialized in the order of declaration.
frmDepart::frmDepart(QWidget *parent) : QWidget(parent), TV(new QTreeWidget(this)), ToolBarFrm(new QToolBar(this)),
    m_builder(TV, true), m_popup(new QMenu(this))
{
    setObjectName(QStringLiteral("frmDepart"));
    setAttribute(Qt::WA_DeleteOnClose);
    TV->setObjectName(QStringLiteral("TV"));
    TV->setHeaderHidden(true);
    TV->setContextMenuPolicy(Qt::CustomContextMenu);
    ToolBarFrm->setObjectName(QStringLiteral("ToolBarFrm"));
    ToolBarFrm->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBarFrm);
    layout->addWidget(TV, 1);
    BuildDepartTree();
    InitPopupMenu();
    InitToolbar();
    setWindowTitle(Text(QStringLiteral("Caption")));
    // The signal's position is relative to the tree's viewport, while the menu opens at a screen
    // position, hence the mapping.
    connect(TV, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &p) { ShowPopupMenu(TV->viewport()->mapToGlobal(p)); });
    connect(TV, &QTreeWidget::itemDoubleClicked, this, [this] { UpdateDepartment(); });
}

QString frmDepart::Text(const QString &key) const { return LangText(QStringLiteral("frmDepart"), key); }

void frmDepart::InitToolbar()
{
    for (const Command &c : kCommands) {
        const QString key = QLatin1String(c.key);
        QAction *action = AddNamedAction(ToolBarFrm, key, Text(QLatin1String(c.captionKey)),
                                         QApplication::style()->standardIcon(c.picture));
        connect(action, &QAction::triggered, this, [this, key] { RunToolbarCommand(key); });
    }
}

void frmDepart::InitPopupMenu()
{
    for (const Command &c : kCommands) {
        if (!c.popupId)
            continue;
        QAction *item = m_popup->addAction(Text(QLatin1String(c.captionKey)));
        item->setData(c.popupId);
    }
}

void frmDepart::ShowPopupMenu(const QPoint &pos)
{
    int i = 0;
    for (QAction *item : m_popup->actions())
        item->setIcon(QApplication::style()->standardIcon(kCommands[i++].picture));
    // exec returns null when the menu is dismissed without a choice, and then no command runs.
    if (QAction *chosen = m_popup->exec(pos))
        RunPopupCommand(chosen->data().toInt());
}

bool frmDepart::RunToolbarCommand(const QString &key)
{
    if (key == QLatin1String("cmdNew"))
        NewDepartment();
    else if (key == QLatin1String("cmdUpdate"))
        UpdateDepartment();
    else if (key == QLatin1String("cmdDelete"))
        DeleteDepartment();
    else if (key == QLatin1String("cmdRefe"))
        BuildDepartTree();
    else if (key == QLatin1String("cmdClose"))
        CloseItself(this);
    else
        return false;
    return true;
}

void frmDepart::RunPopupCommand(int id)
{
    switch (id) {
    case 1: NewDepartment(); break;
    case 2: UpdateDepartment(); break;
    case 3: DeleteDepartment(); break;
    case 4: BuildDepartTree(); break;
    default: break;
    }
}

void frmDepart::BuildDepartTree() { m_builder.BuildDepartTree(); }

// The editor keeps its fields from one use to the next. m_editor is a QPointer, so it turns null
// if the dialog is destroyed and the next call creates a new one.
frmDepartAdd *frmDepart::Editor()
{
    if (!m_editor)
        m_editor = new frmDepartAdd(this);
    return m_editor;
}

bool frmDepart::TestRight(int position)
{
    if (HasRight(gUserRights, kDepartFunctionId, position))
        return true;
    ShowNoRight(position, QString::number(kDepartFunctionId));
    return false;
}

QString frmDepart::SelectedDepart() const { return DepartTreeBuilder::DepartOf(DepartTreeBuilder::SelectedNode(TV)); }

void frmDepart::NewDepartment()
{
    if (!TestRight(RightKind::Add))
        return;
    frmDepartAdd *editor = Editor();
    editor->Mode = QStringLiteral("new");
    editor->DepartId = SelectedDepart();
    // An empty parent is accepted only while the tree has no departments: the first one then
    // becomes a root. Once there is any, one must be selected as the parent.
    if (TV->topLevelItemCount() > 0 && editor->DepartId.isEmpty()) {
        ErrorBox(Text(QStringLiteral("ErrTip4")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    // The shared editor may still hold the name typed or shown last time.
    editor->txtDepart->clear();
    // Clears the result left by an earlier run of the same dialog.
    editor->setResult(QDialog::Rejected);
    Ui::RunModal(editor);
    BuildDepartTree();
}

void frmDepart::UpdateDepartment()
{
    if (!TestRight(RightKind::Change))
        return;
    frmDepartAdd *editor = Editor();
    QTreeWidgetItem *node = DepartTreeBuilder::SelectedNode(TV);
    editor->Mode = QStringLiteral("update");
    // DepartId keeps the current name as the key for the update statements, while the text box
    // gets a copy for the operator to change. Without a selection the box is emptied and the test
    // below stops the command.
    editor->DepartId = DepartTreeBuilder::DepartOf(node);
    editor->txtDepart->setText(node ? node->text(0) : QString());
    if (editor->DepartId.isEmpty()) {
        ErrorBox(Text(QStringLiteral("ErrTip5")), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    editor->setResult(QDialog::Rejected);
    Ui::RunModal(editor);
    BuildDepartTree();
}

// Tells whether the query finds a row. `failed` is only ever set to true here, so the caller must
// start it as false.
bool frmDepart::HasRow(const QString &sql, const QVariantList &params, bool *failed)
{
    Recordset rs = ExecuteSql(sql, params);
    if (!rs.IsOpen()) {
        *failed = true;
        return true; // a test that could not be made refuses the deletion
    }
    return !rs.Eof();
}

// Deletes one department after three refusals are ruled out in turn: it is a root, it has
// sub-departments, or employees belong to it. The question comes last, so the operator is asked
// only about a deletion that passed the tests.
void frmDepart::DeleteDepartment()
{
    if (!TestRight(RightKind::Delete))
        return;
    const QString name = SelectedDepart().trimmed();
    const auto refuse = [this](const char *key) { ErrorBox(Text(QLatin1String(key)), Ui::Icon::Exclamation, Ui::Buttons::Ok, this); };
    if (name.isEmpty())
        return refuse("ErrTip1");
    bool failed = false;
    // coalesce makes a NULL parent count as a root like an empty one. When the query itself
    // failed, the method leaves without claiming that the department is a root; the two tests
    // below work the same way.
    if (HasRow(QStringLiteral("select vDepart from Depart where vDepart=? and coalesce(vUpDepartId,'')=''"), {name}, &failed))
        return failed ? void() : refuse("DeleErr");
    if (HasRow(QStringLiteral("select vDepart from Depart where vUpDepartId=?"), {name}, &failed))
        return failed ? void() : refuse("ErrTip2");
    if (HasRow(QStringLiteral("select vEmp_id from Employee where vDepart=?"), {name}, &failed))
        return failed ? void() : refuse("ErrTip3");
    if (ErrorBox(Text(QStringLiteral("DeleAsk")), Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) != Ui::Answer::Yes)
        return;
    ExecuteSql(QStringLiteral("delete from Depart where vDepart=?"), {name});
    BuildDepartTree();
}
