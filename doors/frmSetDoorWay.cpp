/*
 * Sends door state commands and controller tests for the doors selected in an icon list, and
 * writes the answers to a grid above it. Toolbar and pop-up menu share one set of actions, and
 * their numbers lead through RunAction to the pass that does the work. Both passes follow the same
 * frame: they refuse to start while m_deferral is waiting, hold a scope on it, disable the
 * actions, go through the selected doors and enable the actions again. closeEvent asks the same
 * m_deferral, which ties closing the window to the running pass. Door ids carry their parts by
 * position: the first five characters name the controller and the last one is the door number.
 */
#include "doors/frmSetDoorWay.h"

#include "core/Database.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "platform/SplitPanel.h"
#include "shell/CoolGrid.h"
#include "shell/DeviceResultLines.h"
#include "shell/WindowClosing.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kSetDoorWaySection = QStringLiteral("frmSetDoorWay");

// key becomes the action's object name, while caption is a language key that is looked up through
// Text when the action is made.
struct ActionDef {
    const char *key;
    const char *caption;
    QStyle::StandardPixmap picture;
};
// Toolbar buttons and pop-up items, ids 1 to 7 in this order.
const ActionDef kActions[] = {
    {"cmdTestMac", "TestMac", QStyle::SP_ComputerIcon},
    {"cmdDoorOpen", "DoorOpen", QStyle::SP_DialogOpenButton},
    {"cmdDoorClose", "DoorClose", QStyle::SP_DialogCloseButton},
    {"cmdNormal", "DoorOnLine", QStyle::SP_BrowserReload},
    {"cmdSelAll", "SeleAll", QStyle::SP_DialogYesButton},
    {"cmdDelAll", "DeleAll", QStyle::SP_DialogNoButton},
    {"cmdExit", "Close", QStyle::SP_DialogCancelButton},
};

// The state pass's texts by state 1, 2, 3.
const char *const kFailKeys[] = {"TipErr2", "TipErr3", "TipErr4"};
// Texts for a command that was carried out, read at state - 1 together with kDoneKeys: state 2
// gives "DoorClose" and "CloseOk". The three arrays must keep the same order and length.
const char *const kDoneCaptions[] = {"DoorOpen", "DoorClose", "DoorOnLine"};
const char *const kDoneKeys[] = {"OpenOK", "CloseOk", "OnlineOK"};
} // namespace

frmSetDoorWay::frmSetDoorWay(QWidget *parent) : QWidget(parent)
{
    setObjectName(kSetDoorWaySection);
    ListView = new QListWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setViewMode(QListView::IconMode);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_results = new CoolGrid(this); // "CoolGrid"
    ToolBarFrm = new QToolBar(this);
    ToolBarFrm->setObjectName(QStringLiteral("ToolBarFrm"));
    ToolBarFrm->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    SplitPanel1 = new SplitPanel(this);
    SplitPanel1->setObjectName(QStringLiteral("SplitPanel1"));

    // Loading, in order: the door list, the result grid, the pop-up menu, the toolbar, the panel.
    BuildLV();
    m_results->SetCols(5);
    m_results->SetColBoolean(1, false);
    m_results->SetEditableCols({});
    m_results->SetFormatString(Text(QStringLiteral("FormatString")));
    const int widths[] = {250, 1500, 1500, 1500, 8000};
    for (int c = 0; c <= 4; ++c)
        m_results->SetColWidth(c, widths[c]);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu"));
    // Ids come from the position in kActions, and RunAction switches on the same numbers. An entry
    // put in the middle shifts those after it, so the switch and its step from id to state have to
    // change too.
    int id = 1;
    for (const ActionDef &def : kActions) {
        auto *action = new QAction(style()->standardIcon(def.picture), Text(QLatin1String(def.caption)), this);
        action->setObjectName(QLatin1String(def.key));
        action->setData(id);
        // id is captured by value; the loop goes on counting, and a reference would be left
        // pointing to a variable that has gone.
        connect(action, &QAction::triggered, this, [this, id] { RunAction(id); });
        m_actions << action;
        m_popup->addAction(action);
        ToolBarFrm->addAction(action);
        ++id;
    }
    // The position arrives in viewport coordinates, so it is the viewport and not the list that
    // maps it to the screen.
    connect(ListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_popup->popup(ListView->viewport()->mapToGlobal(pos)); });
    SplitPanel1->setHorizontalSplit(true);
    SplitPanel1->setControl1(m_results);
    SplitPanel1->setControl2(ListView);
    SplitPanel1->setSplitPercent(40);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBarFrm);
    layout->addWidget(SplitPanel1, 1);
    setWindowTitle(Text(QStringLiteral("Caption")));
    resize(CoolGrid::TwipsToPixels(12000), CoolGrid::TwipsToPixels(6000));
}

QString frmSetDoorWay::Text(const QString &key) const { return LangText(kSetDoorWaySection, key); }

// Fills the list from the database, with the door name as text and the door id under Qt::UserRole,
// where SelectedDoors reads it back. A RuntimeError from the query isn't caught here and reaches
// the caller.
void frmSetDoorWay::BuildLV()
{
    QString sql = QStringLiteral("select cDoorId,vDoorName from MJ_DoorInfo");
    QVariantList params;
    // An empty gUserDoors means no restriction, and all doors are listed. Otherwise the filter
    // text follows directly on the column name, and its values travel as bound parameters.
    if (!gUserDoors.isEmpty()) {
        sql += QStringLiteral(" where cDoorId") + gDoorFilter.sql;
        params = gDoorFilter.params;
    }
    // Sorting by controller first keeps its doors side by side; cmdTestMac_Click relies on this,
    // since it compares a door only with the controller tested last.
    sql += QStringLiteral(" order by cMacId,cDoorId");
    ListView->clear();
    const QIcon picture = style()->standardIcon(QStyle::SP_DirIcon);
    Recordset rs = ExecuteSql(sql, params);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext()) {
        auto *item = new QListWidgetItem(picture, rs.Text(1).trimmed(), ListView);
        item->setData(Qt::UserRole, rs.Text(0).trimmed());
    }
}

// Returns a copy, so a pass works on the selection as it was at the start, even if the operator
// changes it during a wait.
QList<QPair<QString, QString>> frmSetDoorWay::SelectedDoors() const
{
    QList<QPair<QString, QString>> doors;
    for (int i = 0; i < ListView->count(); ++i) {
        const QListWidgetItem *item = ListView->item(i);
        if (item->isSelected())
            doors.append({item->data(Qt::UserRole).toString(), item->text()});
    }
    return doors;
}

void frmSetDoorWay::SetActionsEnabled(bool enabled)
{
    for (QAction *a : std::as_const(m_actions))
        a->setEnabled(enabled);
}

void frmSetDoorWay::RunAction(int id)
{
    switch (id) {
    case 1: cmdTestMac_Click(); break;
    // Ids 2, 3 and 4 become states 1, 2 and 3.
    case 2: case 3: case 4: UpDoorCommandWay(id - 1); break;
    case 5: ListView->selectAll(); break;
    case 6: ListView->clearSelection(); break;
    case 7: CloseItself(this); break;
    default: break;
    }
}

// Goes through the selected doors but tests controllers: with "000011", "000012" and "000021"
// selected, the second is skipped because "00001" was just tested, and two commands go out.
void frmSetDoorWay::cmdTestMac_Click()
{
    if (ListView->count() == 0 || m_deferral.Waiting())
        return;
    // Held to the end of the method, so that closeEvent finds the pass under way and a second pass
    // is turned away.
    CloseDeferral::Scope wait(m_deferral);
    SetActionsEnabled(false);
    QString lastTested;
    try {
        for (const auto &door : SelectedDoors()) {
            // Selected doors of one controller stand together in the list: it is tested once.
            if (door.first.left(5) == lastTested && !lastTested.isEmpty())
                continue;
            const ControllerAddress to = ControllerAddressOfDoor(door.first);
            // A door without its controller row names the controller by its own id and reaches
            // nobody: the exchange sends nothing and fails.
            const QString code = to.macId.isEmpty() ? door.first.left(5) : to.macId;
            lastTested = code;
            // Only the error code decides the text here; the reply is not looked at, unlike in
            // UpDoorCommandWay.
            const ExchangeResult r = m_exchange.SendControllerCommand(to, QStringLiteral("18"), true);
            AddResultRow(m_results, Text(QStringLiteral("TestMac")), code,
                         Text(r.errCode == 0 ? QStringLiteral("MacRunNormal") : QStringLiteral("MacRunUnNormal")));
        }
    } catch (const RuntimeError &e) {
        // The try block surrounds the loop, so an error leaves the remaining doors untested; rows
        // already written stay, and the actions are enabled again below.
        ShowErrorMessage(windowTitle(), QStringLiteral("cmdTestMac_Click"), e);
    }
    SetActionsEnabled(true);
}

// Sends one command for each selected door and waits for its answer before the next. An empty
// selection sends nothing.
void frmSetDoorWay::UpDoorCommandWay(int state)
{
    // The range check also guards the text arrays, which are read at state - 1.
    if (state < 1 || state > 3 || m_deferral.Waiting())
        return;
    CloseDeferral::Scope wait(m_deferral);
    SetActionsEnabled(false);
    try {
        for (const auto &door : SelectedDoors()) {
            const ControllerAddress to = ControllerAddressOfDoor(door.first);
            const QString code = to.macId.isEmpty() ? door.first.left(5) : to.macId;
            // Door number (the id's last character) and state, two decimal digits each.
            const QString command = QStringLiteral("39") + QLatin1Char('0') + door.first.right(1) + QLatin1Char('0')
                                    + QString::number(state);
            const ExchangeResult r = m_exchange.SendControllerCommand(to, command, true);
            switch (ClassifyExchange(r.errCode, r.reply, true)) {
            // Both failure cases name the controller by its code, and only a command carried out
            // names the door. A failure doesn't end the pass; the loop goes on to the next door.
            case ExchangeOutcome::DeviceError:
                AddResultRow(m_results, Text(QStringLiteral("TestMac")), code, Text(QLatin1String(kFailKeys[state - 1])));
                break;
            case ExchangeOutcome::NoAnswer:
                AddResultRow(m_results, Text(QStringLiteral("TestMac")), code, Text(QStringLiteral("TipErr1")));
                break;
            case ExchangeOutcome::Ok:
                AddResultRow(m_results, Text(QLatin1String(kDoneCaptions[state - 1])), door.second,
                             Text(QLatin1String(kDoneKeys[state - 1])));
                break;
            }
        }
    } catch (const RuntimeError &e) {
        ShowErrorMessage(windowTitle(), QStringLiteral("UpDoorCommandWay"), e);
    }
    SetActionsEnabled(true);
}

void frmSetDoorWay::closeEvent(QCloseEvent *event)
{
    // A close asked for during a pass waits for the controller's answer.
    if (m_deferral.Defer(event))
        return;
    QWidget::closeEvent(event);
}
