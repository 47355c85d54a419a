/*
 * Maintains the tree of areas stored in LayerInfo. A toolbar command first checks the operator's
 * right, then takes the area selected in the tree and either opens the name dialog or deletes the
 * row, and the tree is rebuilt from the database afterwards. The dialog does its own saving. An
 * area's name is also its id, so renaming one means rewriting that id wherever other rows refer to
 * it.
 */
#include "monitor/frmLayerMain.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "shell/DepartTree.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/NamedAction.h"
#include "shell/WindowClosing.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The function number under which rights are checked. The actions used with it are 2 for adding, 3
// for renaming and 4 for deleting.
constexpr int kFunction = 69;
const QString kMain = QStringLiteral("frmLayerMain");
const QString kAdd = QStringLiteral("frmLayerAdd");

void Exclaim(const QString &text, const QString &title, QWidget *parent)
{
    Ui::MsgBox(text, title, Ui::Icon::Exclamation, Ui::Buttons::Ok, parent);
}

// A recordset that did not open gives false, the same as no matching row, so a caller cannot tell
// the two apart.
bool Exists(const QString &sql, const QVariantList &params)
{
    Recordset rs = ExecuteSql(sql, params);
    return rs.IsOpen() && !rs.Eof();
}
} // namespace

frmLayerAdd::frmLayerAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(kAdd);
    LayerName = new QLabel(this);
    LayerName->setObjectName(QStringLiteral("LayerName"));
    txtLayerName = new QLineEdit(this);
    txtLayerName->setObjectName(QStringLiteral("txtLayerName"));
    txtLayerName->setMaxLength(50);
    cmdSave = new QPushButton(this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose = new QPushButton(this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(LayerName, 0, 0);
    layout->addWidget(txtLayerName, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    layout->addLayout(buttons, 1, 0, 1, 2);
    setWindowTitle(LangText(kAdd, QStringLiteral("Caption")));
    LayerName->setText(LangText(kAdd, QStringLiteral("LayerName")));
    cmdSave->setText(LangText(kAdd, QStringLiteral("OK")));
    cmdClose->setText(LangText(kAdd, QStringLiteral("Close")));
    // Save runs the handler rather than accept(), so the dialog can stay open when the name is
    // empty, taken or not written.
    connect(cmdSave, &QPushButton::clicked, this, &frmLayerAdd::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Stores the name as both vLayerId and vLayerName, which is why it has to differ from that of all
// other areas. The early returns without reject() keep the dialog open with the typed text, ready
// for another try.
void frmLayerAdd::cmdSave_Click()
{
    const QString name = txtLayerName->text().trimmed();
    if (name.isEmpty())
        return;
    const QString error = LangText(QStringLiteral("Public"), QStringLiteral("Error"));
    // Any Mode other than "new" is handled as a rename of LayerId.
    if (Mode == QLatin1String("new")) {
        if (Exists(QStringLiteral("select vLayerId from LayerInfo where vLayerId=?"), {name})) {
            Exclaim(LangText(kAdd, QStringLiteral("ErrTip")), error, this);
            return;
        }
        // A root's parent is the empty text, never NULL.
        const QString parent = LayerId.isNull() ? QStringLiteral("") : LayerId;
        // A new area Hall under Main becomes the row (Hall, Hall, Main).
        ExecuteSql(QStringLiteral("insert into LayerInfo(vLayerId,vLayerName,vUperLayerId) values(?,?,?)"), {name, name, parent});
        if (!gLastSqlOk)
            return;
    } else {
        // Leaving out the area's own id lets an unchanged name be saved again; a row found here
        // belongs to another area.
        if (Exists(QStringLiteral("select vLayerId from LayerInfo where vLayerId=? and vLayerId<>?"), {name, LayerId})) {
            Exclaim(LangText(kAdd, QStringLiteral("ErrTip")), error, this);
            return;
        }
        // An area deleted meanwhile is not made anew as a stray row.
        if (!Exists(QStringLiteral("select vLayerId from LayerInfo where vLayerId=?"), {LayerId})) {
            // Nothing is left to rename, so after the message the dialog closes instead of waiting
            // for another name.
            Exclaim(LangText(kAdd, QStringLiteral("LayerGone")), error, this);
            reject();
            return;
        }
        // The area, its children's parent and its doors' memberships change together.
        if (!ExecuteBatch(QList<SqlStatement>{
                {QStringLiteral("update LayerInfo set vLayerId=?,vLayerName=? where vLayerId=?"), {name, name, LayerId}},
                {QStringLiteral("update LayerInfo set vUperLayerId=? where vUperLayerId=?"), {name, LayerId}},
                {QStringLiteral("update LayerDoorInfo set vLayerId=? where vLayerId=?"), {name, LayerId}}}))
            return;
    }
    // Reached after a successful write in either mode; the failed ones have returned above.
    ReopenConnection();
    accept();
}

// Both accept() and reject() end here, so Mode is empty after each close. To show the same dialog
// object again, Mode has to be set anew, or a save would be taken for a rename.
void frmLayerAdd::done(int result)
{
    Mode.clear();
    QDialog::done(result);
}

frmLayerMain::frmLayerMain(QWidget *parent) : QWidget(parent)
{
    setObjectName(kMain);
    ToolBarFrm = new QToolBar(this);
    ToolBarFrm->setObjectName(QStringLiteral("ToolBarFrm"));
    ToolBarFrm->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    TV = new QTreeWidget(this);
    TV->setObjectName(QStringLiteral("TV"));
    TV->setHeaderHidden(true);
    connect(AddNamedAction(ToolBarFrm, QStringLiteral("cmdAdd"), Text(QStringLiteral("Add")),
                           style()->standardIcon(QStyle::SP_FileDialogNewFolder)),
            &QAction::triggered, this, &frmLayerMain::cmdAdd_Click);
    connect(AddNamedAction(ToolBarFrm, QStringLiteral("cmdUpdate"), Text(QStringLiteral("Update")),
                           style()->standardIcon(QStyle::SP_FileDialogDetailedView)),
            &QAction::triggered, this, &frmLayerMain::cmdUpdate_Click);
    connect(AddNamedAction(ToolBarFrm, QStringLiteral("cmdDelete"), Text(QStringLiteral("Dele")),
                           style()->standardIcon(QStyle::SP_TrashIcon)),
            &QAction::triggered, this, &frmLayerMain::cmdDelete_Click);
    connect(AddNamedAction(ToolBarFrm, QStringLiteral("cmdClose"), Text(QStringLiteral("Close")),
                           style()->standardIcon(QStyle::SP_DialogCloseButton)),
            &QAction::triggered, this, [this] { CloseItself(this); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBarFrm);
    layout->addWidget(TV, 1);
    setWindowTitle(Text(QStringLiteral("Caption")));
    BuildAreaTree();
    // Every toolbar button keeps its room.
    setMinimumWidth(ToolBarFrm->sizeHint().width());
    // Reads back the minimum width set just above, so that step has to come first; a toolbar wider
    // than 6000 twips widens the window.
    resize(qMax(CoolGrid::TwipsToPixels(6000), minimumWidth()), CoolGrid::TwipsToPixels(6000));
}

QString frmLayerMain::Text(const QString &key) const { return LangText(kMain, key); }

void frmLayerMain::BuildAreaTree() { DepartTreeBuilder(TV, TreeTable::Areas()).BuildAreaTree(); }

// Reports a missing right itself through ShowNoRight, so the commands simply return on false.
bool frmLayerMain::Allowed(int action)
{
    if (HasRight(gUserRights, kFunction, action))
        return true;
    ShowNoRight(action, QString::number(kFunction));
    return false;
}

void frmLayerMain::RunDialog(const QString &mode, const QString &layerId, const QString &name)
{
    frmLayerAdd dialog(this);
    dialog.Mode = mode;
    dialog.LayerId = layerId;
    dialog.NameBox()->setText(name);
    Ui::RunModal(&dialog);
    // Rebuilt whatever the dialog's result, since a rejected one may have found that its area is
    // gone.
    BuildAreaTree();
}

void frmLayerMain::cmdAdd_Click()
{
    if (!Allowed(2))
        return;
    const QString parent = DepartTreeBuilder::DepartOf(DepartTreeBuilder::SelectedNode(TV));
    // An empty parent is stored as a root. It is let through while the tree has no rows; later it
    // would put a second root beside the first.
    if (TV->topLevelItemCount() > 0 && parent.isEmpty()) {
        Exclaim(Text(QStringLiteral("UpIdFirat")), QString(), this);
        return;
    }
    RunDialog(QStringLiteral("new"), parent, QString());
}

void frmLayerMain::cmdUpdate_Click()
{
    if (!Allowed(3))
        return;
    // The node is dereferenced further down, once its id has proved not to be empty.
    QTreeWidgetItem *node = DepartTreeBuilder::SelectedNode(TV);
    const QString id = DepartTreeBuilder::DepartOf(node);
    if (id.isEmpty()) {
        Exclaim(Text(QStringLiteral("UpdateSelect")), QString(), this);
        return;
    }
    // The id goes along as the key for the update, and the node's shown text fills the name box.
    RunDialog(QStringLiteral("update"), id, node->text(0));
}

// Refuses a root and an area with children before it asks for confirmation, so the user is not
// questioned about an area that has to stay. Deleting a parent would leave children whose
// vUperLayerId names no area.
void frmLayerMain::cmdDelete_Click()
{
    if (!Allowed(4))
        return;
    const QString id = DepartTreeBuilder::DepartOf(DepartTreeBuilder::SelectedNode(TV)).trimmed();
    if (id.isEmpty()) {
        Exclaim(Text(QStringLiteral("SeleFirst")), QString(), this);
        return;
    }
    // coalesce makes a NULL parent count as a root too, besides the empty text that frmLayerAdd
    // stores.
    if (Exists(QStringLiteral("select vLayerId from LayerInfo where vLayerId=? and coalesce(vUperLayerId,'')=''"), {id})) {
        Exclaim(Text(QStringLiteral("DeleErr")), QString(), this);
        return;
    }
    if (Exists(QStringLiteral("select vLayerId from LayerInfo where vUperLayerId=?"), {id})) {
        Exclaim(Text(QStringLiteral("DeleErrChild")), QString(), this);
        return;
    }
    if (Ui::MsgBox(Text(QStringLiteral("DeleAsk")), QString(), Ui::Icon::Exclamation, Ui::Buttons::YesNo, this)
        == Ui::Answer::No)
        return;
    ExecuteSql(QStringLiteral("delete from LayerInfo where vLayerId=?"), {id});
    BuildAreaTree();
}
