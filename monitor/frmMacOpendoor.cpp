/*
 * Lets an operator send commands by hand to the controllers of chosen doors: test, open, open for
 * some seconds, read the door properties and set the delay; doors can be renamed as well. Choosing
 * an area in the tree fills the door list, and the toolbar and context menu act on the doors
 * selected there. Commands for several doors go through ForEachChosenDoor, which marks the window
 * as running, so a second operation cannot start while events are still handled. Replies end up as
 * result rows, property text or messages.
 */
#include "monitor/frmMacOpendoor.h"

#include "controllers/DoorParameters.h"
#include "core/Database.h"
#include "core/DoorFunctions.h"
#include "core/ErrorReport.h"
#include "core/Globals.h"
#include "core/Helpers.h"
#include "core/LangText.h"
#include "core/OperationLog.h"
#include "core/Settings.h"
#include "devicelib/Yield.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "doors/frmMacSetDoorDelay.h"
#include "doors/frmMacSetDoorName.h"
#include "monitor/AreaDoors.h"
#include "shell/DepartTree.h"
#include "platform/SplitPanel.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/DeviceResultLines.h"
#include "shell/NamedAction.h"
#include "shell/WindowClosing.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kMacOpendoorSection = QStringLiteral("frmMacOpendoor");

// The key names the action, and BeginOperation looks for the name cmdExit; the caption is a key
// for LangText, not the text shown.
struct MacOpendoorTool {
    const char *key;
    const char *caption;
    QStyle::StandardPixmap picture;
};
// Toolbar buttons in their order.
const MacOpendoorTool kMacOpendoorTools[] = {
    {"cmdTestMac", "TestMac", QStyle::SP_ComputerIcon},
    {"cmdOpenDoor", "ComputerOpenDoor", QStyle::SP_DialogOpenButton},
    {"cmdOpenDoorTemp", "ComputerOpenDoorTemp", QStyle::SP_DialogApplyButton},
    {"cmdDoorProperty", "DoorProperty", QStyle::SP_FileDialogDetailedView},
    {"cmdSort", "DoorNameSort", QStyle::SP_ArrowDown},
    {"cmdAll", "SeleAll", QStyle::SP_DialogYesButton},
    {"cmdAllDel", "DeleAll", QStyle::SP_DialogNoButton},
    {"cmdExit", "Close", QStyle::SP_DialogCancelButton},
};
// Context-menu items, ids 1 to 8 in this order.
const char *const kMenuKeys[] = {"TestMac", "ComputerOpenDoor", "ComputerOpenDoorTemp", "DoorProperty",
                                 "SetDoorDelay", "ReName", "SeleAll", "DeleAll"};

// The door number is the last character of the door id, so an id ending in 3 gives "03".
QString TwoDigitDoor(const QString &doorId) { return QLatin1Char('0') + doorId.right(1); }
} // namespace

// The order matters: BuildControls creates the widgets that the later steps use, and BuildAreaTree
// selects the first area, whose doors ShowAreaDoors then lists.
frmMacOpendoor::frmMacOpendoor(QWidget *parent) : QWidget(parent)
{
    setObjectName(kMacOpendoorSection);
    BuildControls();
    LayOut();
    ConnectControls();
    LoadCaption();
    BuildAreaTree();
    ShowAreaDoors();
    // The window opens inside the work area; a toolbar wider than it shows the rest of its
    // buttons under its extension arrow.
    resize(CoolGrid::TwipsToPixels(13500), CoolGrid::TwipsToPixels(7500));
}

QString frmMacOpendoor::Text(const QString &key) const { return LangText(kMacOpendoorSection, key); }

void frmMacOpendoor::BuildControls()
{
    ToolBarFrm = new QToolBar(this);
    ToolBarFrm->setObjectName(QStringLiteral("ToolBarFrm"));
    ToolBarFrm->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The actions are kept in the table's order and ConnectControls picks them by index, so moving
    // a table row means changing the indexes there too.
    for (const MacOpendoorTool &def : kMacOpendoorTools)
        m_toolActions << AddNamedAction(ToolBarFrm, QLatin1String(def.key), Text(QLatin1String(def.caption)),
                                        style()->standardIcon(def.picture));
    TV = new QTreeWidget(this);
    TV->setObjectName(QStringLiteral("TV"));
    TV->setHeaderHidden(true);
    ListView = new QListWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setViewMode(QListView::IconMode);
    ListView->setResizeMode(QListView::Adjust);
    // Without this policy the list would not emit customContextMenuRequested, on which the popup
    // menu depends.
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    m_results = new CoolGrid(this);  // "CoolGrid"
    m_results->SetCols(5);
    m_results->SetColBoolean(1, false);
    m_results->SetEditableCols({});
    m_results->SetFormatString(Text(QStringLiteral("FormatString")));
    m_results->SetRowHeightMin(300);
    // One width for each of the five columns set above; the loop below reads exactly that many.
    const int widths[] = {250, 1500, 1500, 1500, 4000};
    for (int c = 0; c < 5; ++c)
        m_results->SetColWidth(c, widths[c]);
    txtDoorProperty = new QPlainTextEdit(this);
    txtDoorProperty->setObjectName(QStringLiteral("txtDoorProperty"));
    txtDoorProperty->setReadOnly(true);
    cmbCheckDelay = new QComboBox(this);
    cmbCheckDelay->setObjectName(QStringLiteral("cmbCheckDelay"));
    // The entries run from 0 to 20 in order, so an entry's index equals its seconds. CheckDelay
    // counts on the first one being 0.
    for (int s = 0; s <= 20; ++s)
        cmbCheckDelay->addItem(QString::number(s));
    cmbCheckDelay->setCurrentIndex(0);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text3 = new QLineEdit(this);
    Text3->setObjectName(QStringLiteral("Text3"));
    // Read-only and frameless, these two line edits serve as labels around the delay choice.
    for (QLineEdit *label : {Text2, Text3}) {
        label->setReadOnly(true);
        label->setFrame(false);
    }
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu"));
    int id = 1;
    for (const char *key : kMenuKeys) {
        QAction *item = m_popup->addAction(Text(QLatin1String(key)));
        // RunMenuItem switches on this number, which comes back through the menu's triggered
        // signal.
        item->setData(id++);
    }
    SplitPanel1 = new SplitPanel(this);
    SplitPanel1->setObjectName(QStringLiteral("SplitPanel1"));
    SplitPanel2 = new SplitPanel(this);
    SplitPanel2->setObjectName(QStringLiteral("SplitPanel2"));
    SplitPanel3 = new SplitPanel(this);
    SplitPanel3->setObjectName(QStringLiteral("SplitPanel3"));
}

void frmMacOpendoor::LayOut()
{
    // The empty expanding widget takes up the free toolbar room and so pushes the delay choice and
    // its two texts to the far end.
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBarFrm->addWidget(spacer);
    ToolBarFrm->addWidget(Text2);
    ToolBarFrm->addWidget(cmbCheckDelay);
    ToolBarFrm->addWidget(Text3);
    // The panels nest from the inside out: the third holds the results and the property text, the
    // second joins it with the door list, and the first adds the area tree.
    SplitPanel3->setHorizontalSplit(true);
    SplitPanel3->setControl1(m_results);
    SplitPanel3->setControl2(txtDoorProperty);
    SplitPanel3->setSplitPercent(60);
    SplitPanel2->setHorizontalSplit(false);
    SplitPanel2->setControl1(SplitPanel3);
    SplitPanel2->setControl2(ListView);
    SplitPanel2->setSplitPercent(45);
    SplitPanel1->setHorizontalSplit(true);
    SplitPanel1->setControl1(TV);
    SplitPanel1->setControl2(SplitPanel2);
    SplitPanel1->setSplitPercent(22);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBarFrm);
    layout->addWidget(SplitPanel1, 1);
}

void frmMacOpendoor::ConnectControls()
{
    connect(m_toolActions[0], &QAction::triggered, this, &frmMacOpendoor::cmdTestMac_Click);
    connect(m_toolActions[1], &QAction::triggered, this, &frmMacOpendoor::cmdOpenDoor_Click);
    connect(m_toolActions[2], &QAction::triggered, this, &frmMacOpendoor::cmdOpenDoorTemp_Click);
    connect(m_toolActions[3], &QAction::triggered, this, &frmMacOpendoor::cmdDoorProperty_Click);
    connect(m_toolActions[4], &QAction::triggered, this, &frmMacOpendoor::ToggleDoorSort);
    // Ids 7 and 8 are the select-all and clear-selection cases of RunMenuItem, so button and menu
    // item share one path.
    connect(m_toolActions[5], &QAction::triggered, this, [this] { RunMenuItem(7); });
    connect(m_toolActions[6], &QAction::triggered, this, [this] { RunMenuItem(8); });
    connect(m_toolActions[7], &QAction::triggered, this, [this] { CloseItself(this); });
    // Selecting a row in code, as BuildAreaTree does, emits no itemClicked, which is why the
    // constructor calls ShowAreaDoors itself.
    connect(TV, &QTreeWidget::itemClicked, this, [this] { ShowAreaDoors(); });
    connect(m_popup, &QMenu::triggered, this, [this](QAction *item) { RunMenuItem(item->data().toInt()); });
    connect(ListView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (ListView->count() == 0)
            return;
        // The menu's door commands need a selection, so without one the user gets the hint instead
        // of the menu.
        if (SelectedDoors().isEmpty()) {
            ShowDoorSele();
            return;
        }
        m_popup->popup(ListView->viewport()->mapToGlobal(pos));
    });
    // Mouse presses on an item view arrive at its viewport, so a filter on the list itself would
    // not see them.
    ListView->viewport()->installEventFilter(this);
}

bool frmMacOpendoor::eventFilter(QObject *watched, QEvent *event)
{
    // A press on the list's empty part while no door is chosen says how to choose one.
    if (watched == ListView->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton && ListView->count() > 0 && !ListView->itemAt(press->pos())
            && SelectedDoors().isEmpty()) {
            ShowDoorSele();
            // Returning true uses up the press, so the list does not go on to handle it after the
            // message.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmMacOpendoor::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    Text2->setText(Text(QStringLiteral("Tip1")));
    Text3->setText(Text(QStringLiteral("Tip2")));
    // A line edit does not size itself to its text, so the width is measured once the caption is
    // set, with 12 pixels to spare.
    for (QLineEdit *label : {Text2, Text3})
        label->setFixedWidth(label->fontMetrics().horizontalAdvance(label->text()) + 12);
}

// When m_deferral takes the event, the base handler is left out. ForEachChosenDoor and
// UploadDoorDelay hold a scope on the same object while they work with a controller.
void frmMacOpendoor::closeEvent(QCloseEvent *event)
{
    if (m_deferral.Defer(event))
        return;
    QWidget::closeEvent(event);
}

void frmMacOpendoor::BuildAreaTree()
{
    DepartTreeBuilder(TV, TreeTable::Areas()).BuildAreaTree();
    // The first area is chosen, so the window opens with its doors listed.
    if (TV->topLevelItemCount() > 0)
        TV->setCurrentItem(TV->topLevelItem(0));
}

// The leading :: picks the free function; without it the name would mean this method, which takes
// no arguments.
void frmMacOpendoor::ShowAreaDoors()
{
    ::ShowAreaDoors(TV, ListView, isSortByMac, DoorIcon::Door, Text(QStringLiteral("LayerSetFirst")));
}

void frmMacOpendoor::ToggleDoorSort()
{
    isSortByMac = !isSortByMac;
    ShowAreaDoors();
}

// Unlike ShowAreaDoors, this does not look at the area selected in the tree.
void frmMacOpendoor::BuildLV() { ListVisibleDoors(ListView, DoorIcon::Door); }

// Walks the rows so that the doors come in list order, which selectedItems() does not promise.
QList<QListWidgetItem *> frmMacOpendoor::SelectedDoors() const
{
    QList<QListWidgetItem *> doors;
    for (int i = 0; i < ListView->count(); ++i)
        if (ListView->item(i)->isSelected())
            doors << ListView->item(i);
    return doors;
}

// The current item need not be selected, for instance after a Ctrl+click has taken it out of the
// selection. The first selected door in list order then stands in; nullptr means that no door is
// selected.
QListWidgetItem *frmMacOpendoor::CurrentDoor() const
{
    QListWidgetItem *item = ListView->currentItem();
    if (item && item->isSelected())
        return item;
    const QList<QListWidgetItem *> chosen = SelectedDoors();
    return chosen.isEmpty() ? nullptr : chosen.first();
}

void frmMacOpendoor::ShowDoorSele()
{
    Ui::MsgBox(Text(QStringLiteral("DoorSele")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
               Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
}

// Claims the window for one operation. A caller that gets true has to call EndOperation on each
// way out while the window exists, or the buttons stay disabled; one that gets false must not call
// it.
bool frmMacOpendoor::BeginOperation()
{
    if (m_running)
        return false;
    m_running = true;
    // The exit button alone stays enabled, so the user can still ask to close during a long
    // operation.
    for (QAction *a : std::as_const(m_toolActions))
        a->setEnabled(a->objectName() == QLatin1String("cmdExit"));
    m_popup->setEnabled(false);
    return true;
}

void frmMacOpendoor::EndOperation()
{
    for (QAction *a : std::as_const(m_toolActions))
        a->setEnabled(true);
    m_popup->setEnabled(true);
    m_running = false;
}

// The case numbers follow the order of kMenuKeys, from which BuildControls numbers the items. A
// key inserted there shifts the ids after it, and the toolbar's 7 and 8 with them.
void frmMacOpendoor::RunMenuItem(int id)
{
    switch (id) {
    case 1: cmdTestMac_Click(); break;
    case 2: cmdOpenDoor_Click(); break;
    case 3: cmdOpenDoorTemp_Click(); break;
    case 4: cmdDoorProperty_Click(); break;
    case 5: ChangeDoorDelay(); break;
    case 6: RenameDoor(); break;
    case 7: ListView->selectAll(); break;
    case 8: ListView->clearSelection(); break;
    default: break;
    }
}

// Seconds to wait before a door's state is read back; 0, also given when nothing is selected,
// means no such check.
int frmMacOpendoor::CheckDelay() const { return cmbCheckDelay->currentIndex() <= 0 ? 0 : cmbCheckDelay->currentText().toInt(); }

bool frmMacOpendoor::CheckedOpen(const QString &doorId)
{
    // The window keeps answering during the wait; the running operation keeps others from starting.
    // Measured, not one long timer: a coarse timer may end a few per cent early.
    const qint64 wait = qint64(CheckDelay()) * 1000;
    QElapsedTimer clock;
    clock.start();
    // With 2 seconds chosen, wait is 2000. The pauses last 50 ms until less is left: at 1980 the
    // pause is min(50, 21) = 21, and at exactly 2000 it is 1, so the loop ends once the clock has
    // passed 2000.
    while (clock.elapsed() <= wait)
        Yield::pause(int(qMin<qint64>(50, wait - clock.elapsed() + 1)));
    return GetDoorState(doorId);
}

// Runs act on the selected doors in list order as one operation. False means that the list was
// empty, another operation was running or a RuntimeError ended the round; a round that found no
// door selected shows the hint and still returns true.
bool frmMacOpendoor::ForEachChosenDoor(const QString &procedure, const std::function<void(QListWidgetItem *)> &act)
{
    if (ListView->count() == 0 || !BeginOperation())
        return false;
    CloseDeferral::Scope wait(m_deferral);
    // The window can be destroyed while events are handled during a pause or an exchange. The
    // pointer then turns null, so it is tested before members are used again.
    QPointer<frmMacOpendoor> alive(this);
    bool chosen = false;
    try {
        for (int i = 0; alive && i < ListView->count(); ++i) {
            // Lets waiting events run before each row. They may shorten the list, so the index is
            // checked again before the item is fetched.
            Yield::pause(0);
            if (!alive || i >= ListView->count())
                break;
            QListWidgetItem *item = ListView->item(i);
            // The selection is read when the row's turn comes, so a door deselected during the
            // work on earlier ones is skipped.
            if (!item->isSelected())
                continue;
            chosen = true;
            act(item);
        }
        if (alive && !chosen)
            ShowDoorSele();
    } catch (const RuntimeError &e) {
        // Ends the operation before the message appears, so the buttons work again while it is
        // shown.
        if (alive)
            EndOperation();
        ShowErrorMessage(windowTitle(), procedure, e);
        return false;
    }
    if (alive)
        EndOperation();
    return true;
}

void frmMacOpendoor::cmdTestMac_Click()
{
    // Remembers the last controller, not all of them. If controller ids are the first five
    // characters, doors 000011, 000012 and 000021 in that order cause two tests; with 000021 in
    // the middle there would be three.
    QString tested;
    ForEachChosenDoor(QStringLiteral("cmdTestMac_Click"), [&](QListWidgetItem *item) {
        const QString doorId = DoorIdOf(item);
        // Doors of one controller standing together are one test.
        if (!tested.isEmpty() && doorId.left(5) == tested)
            return;
        const ControllerAddress to = ControllerAddressOfDoor(doorId);
        // A door without its controller row names the controller by its own id and reaches
        // nobody: nothing is sent to the controller of the door before.
        tested = to.macId.isEmpty() ? doorId.left(5) : to.macId;
        const ExchangeResult r = m_exchange.SendControllerCommand(to, QStringLiteral("18"), true);
        AddResultRow(m_results, Text(QStringLiteral("TestMac")), QLatin1Char('[') + tested + QLatin1Char(']'),
                     Text(r.errCode == 0 ? QStringLiteral("MacRunNormal") : QStringLiteral("MacRunUnNormal")));
    });
}

// Takes the language keys for success and failure and returns the translated text. With a check
// delay of 0 the controller's answer decides alone; otherwise the door must also read as open
// after the wait.
QString frmMacOpendoor::OpenResult(const QString &doorId, const QString &command, bool keyed, const QString &ok,
                                   const QString &failed)
{
    const ExchangeResult r = m_exchange.SendControllerCommand(ControllerAddressOfDoor(doorId), command, keyed);
    if (r.errCode != 0)
        return Text(failed);
    if (CheckDelay() == 0)
        return Text(ok);
    return Text(CheckedOpen(doorId) ? ok : failed);
}

void frmMacOpendoor::cmdOpenDoor_Click()
{
    // Declared outside the lambda so that the name of the last door handled is still known after
    // the round.
    QString doorName;
    const bool done = ForEachChosenDoor(QStringLiteral("cmdOpenDoor_Click"), [&](QListWidgetItem *item) {
        const QString doorId = DoorIdOf(item);
        doorName = item->text();
        // For a door id ending in 3 the command is "1A03".
        const QString result = OpenResult(doorId, QStringLiteral("1A") + TwoDigitDoor(doorId), true,
                                          QStringLiteral("OpenOK"), QStringLiteral("OpenErr"));
        AddResultRow(m_results, windowTitle(), doorName, result);
        WriteLog(QLatin1Char('[') + doorName + QLatin1Char(']') + result);
    });
    // A false result with a name set means that an error ended the round after this door was
    // begun, so a failure is logged for it. An empty list or a running operation leaves the name
    // empty.
    if (!done && !doorName.isEmpty())
        WriteLog(QLatin1Char('[') + doorName + QLatin1Char(']') + Text(QStringLiteral("OpenErr")));
}

void frmMacOpendoor::cmdOpenDoorTemp_Click()
{
    // Tested before the dialog so that the user is not asked for seconds in vain;
    // ForEachChosenDoor tests both again.
    if (ListView->count() == 0 || m_running)
        return;
    frmMacSetDoorDelay dialog(this);
    dialog.SetMode(QStringLiteral("OpenTemp"));
    Ui::RunModal(&dialog);
    const QString seconds = dialog.ReturnValue;
    if (seconds.isEmpty())
        return;
    ForEachChosenDoor(QStringLiteral("cmdOpenDoorTemp_Click"), [&](QListWidgetItem *item) {
        const QString doorId = DoorIdOf(item);
        // The command joins 16, the two-digit door number and the seconds as NumToStrHex writes
        // them. Text that is no number counts as 0 seconds.
        const QString command = QStringLiteral("16") + TwoDigitDoor(doorId)
                                + m_exchange.Device().NumToStrHex(seconds.trimmed().toInt(), 1);
        const QString result = OpenResult(doorId, command, false, QStringLiteral("OpenTempOk"), QStringLiteral("OpenTempErr"));
        AddResultRow(m_results, Text(QStringLiteral("OpenTemp")) + QLatin1Char(':') + seconds, item->text(), result);
    });
}

// Takes two exchanges: command 18 returns the run information with the record count, and command
// 20 sends that count back to get the record holding the door states. A failed exchange or an
// unusable reply also gives false, so false does not prove that the door is closed.
bool frmMacOpendoor::GetDoorState(const QString &doorId)
{
    const ControllerAddress to = ControllerAddressOfDoor(doorId);
    const ExchangeResult count = m_exchange.SendControllerCommand(to, QStringLiteral("18"), true);
    if (ClassifyExchange(count.errCode, count.reply, true) != ExchangeOutcome::Ok)
        return false;
    pubOpterDerviceMJ &device = m_exchange.Device();
    const int records = device.MJGetCountRecordsFromRunInfo(count.reply).toInt();
    const ExchangeResult read = m_exchange.SendControllerCommand(to, QStringLiteral("20") + device.NumToStrHex(records, 3),
                                                                 true, Framer::CardProtocol);
    if (ClassifyExchange(read.errCode, read.reply, true) != ExchangeOutcome::Ok)
        return false;
    const QString bits = device.MJGetRecordStatusRunInfo34OR26(read.reply, gCardProtocol);
    const int door = doorId.right(1).toInt();
    // Keeps the index below within the four characters. A door id that does not end in a digit
    // gives 0 here and is refused.
    if (bits.size() != 4 || door < 1 || door > 4)
        return false;
    // The text runs from door 4 down to door 1. In "0010" door 2 reads index 4 - 2 = 2 and is
    // open, while the other three are not.
    return bits.at(4 - door) == QLatin1Char('1');
}

void frmMacOpendoor::cmdDoorProperty_Click()
{
    txtDoorProperty->clear();
    ForEachChosenDoor(QStringLiteral("cmdDoorProperty_Click"), [&](QListWidgetItem *item) {
        const QString doorId = DoorIdOf(item).trimmed();
        const QString doorName = item->text().trimmed();
        const ExchangeResult r = m_exchange.SendControllerCommand(ControllerAddressOfDoor(doorId), QStringLiteral("18"), true);
        // A controller that gave nothing back holds no run information to read.
        if (ClassifyExchange(r.errCode, r.reply, true) != ExchangeOutcome::Ok)
            txtDoorProperty->appendPlainText(QString(40, QLatin1Char('-')) + QLatin1Char('\n') + doorName + QLatin1Char(':')
                                             + Text(QStringLiteral("ReadErr")));
        else
            BuildDoorPropertyText(doorId, doorName, r.reply);
    });
    // Scrolls to the end of the text, where the door read last stands.
    txtDoorProperty->moveCursor(QTextCursor::End);
}

// The open mode and the delay come from the controller's reply; the function lines are asked of
// DescribeDoorFunction by door id.
void frmMacOpendoor::BuildDoorPropertyText(const QString &doorId, const QString &doorName, const QString &reply)
{
    pubOpterDerviceMJ &device = m_exchange.Device();
    const QString mode = GetDoorOpenTypeText(doorId, device.MJGetDoorCommRunInfo(reply));
    const QString delay = GetDoorHexField(doorId, device.MJGetDoorDlayRunInfo(reply));
    // An optional line appears when its setting in the Display section is "1". The password line
    // has no such switch.
    auto featureOn = [](const char *feature) {
        return ReadSetting(QLatin1String(feature), QStringLiteral("Display")).trimmed() == QLatin1String("1");
    };
    auto line = [this](const char *key, const QString &value) { return Text(QLatin1String(key)) + QLatin1Char(':') + value; };
    QStringList lines{QString(40, QLatin1Char('-')), line("DoorName", doorName), line("DoorId", doorId),
                      line("DoorState", mode), line("DoorDelay", delay)};
    if (featureOn("Locks"))
        lines << line("DoorLocksInfo", DescribeDoorFunction(doorId, QStringLiteral("Locks")));
    if (featureOn("Return"))
        lines << line("DoorReturnInfo", DescribeDoorFunction(doorId, QStringLiteral("Return")));
    lines << line("DoorPwdInfo", DescribeDoorFunction(doorId, QStringLiteral("DoorPwd")));
    if (featureOn("FirstOpenDoor"))
        lines << line("DoorFisrtCardsInfo", DescribeDoorFunction(doorId, QStringLiteral("FirstCard")));
    if (featureOn("Cards"))
        lines << line("DoorCardsInfo", DescribeDoorFunction(doorId, QStringLiteral("MoreCard")));
    if (featureOn("InOutConfirm"))
        lines << line("DoorInOutSetInfo", DescribeDoorFunction(doorId, QStringLiteral("InOutConfirm")));
    txtDoorProperty->appendPlainText(lines.join(QLatin1Char('\n')));
}

void frmMacOpendoor::ChangeDoorDelay()
{
    QListWidgetItem *door = CurrentDoor();
    if (!door || m_running)
        return;
    frmMacSetDoorDelay dialog(this);
    dialog.SetMode(QStringLiteral("Delay"));
    dialog.setWindowTitle(door->text());
    Ui::RunModal(&dialog);
    const QString value = dialog.ReturnValue.trimmed();
    if (value.isEmpty())
        return;
    // The row is written before the upload, so it keeps the new delay even when the controller
    // does not answer.
    ExecuteSql(QStringLiteral("update MJ_DoorInfo set Delay=? where cDoorId=?"), {value.toInt(), DoorIdOf(door)});
    UploadDoorDelay(value);
}

// Sends the door's whole parameter set, not the delay alone: ReadDoorParameters supplies the other
// values and the new delay replaces the one read.
void frmMacOpendoor::UploadDoorDelay(const QString &newDelay)
{
    QListWidgetItem *door = CurrentDoor();
    if (!door || !BeginOperation())
        return;
    CloseDeferral::Scope wait(m_deferral);
    QPointer<frmMacOpendoor> alive(this);
    const QString doorId = DoorIdOf(door);
    try {
        DoorParameters parameters;
        // A door without its row, an unknown connection or a name that does not resolve sends
        // nothing and fails (ErrCode 1).
        const ControllerAddress to = ControllerAddressOfDoor(doorId);
        ExchangeResult r;
        r.errCode = 1;
        if (ReadDoorParameters(doorId, &parameters) && to.HasKnownConnection()) {
            parameters.delay = newDelay.trimmed();
            r = m_exchange.SendControllerCommand(to, DoorParameterCommand(m_exchange.Device(), to.Type(), parameters), true);
        }
        // The exchange may have outlived the window, and then neither the controls nor a message
        // can be used.
        if (!alive)
            return;
        // Comes before the messages, so the window is ready for the next command while one is
        // shown.
        EndOperation();
        switch (ClassifyExchange(r.errCode, r.reply, true)) {
        case ExchangeOutcome::DeviceError: ShowError(Text(QStringLiteral("UploadDoorDelayErr2"))); break;
        case ExchangeOutcome::NoAnswer: ShowError(Text(QStringLiteral("UploadDoorDelayErr1"))); break;
        case ExchangeOutcome::Ok: ShowSuccess(Text(QStringLiteral("UploadDoorDelayOK"))); break;
        }
    } catch (const RuntimeError &e) {
        if (alive)
            EndOperation();
        ShowErrorMessage(windowTitle(), QStringLiteral("UploadDoorDelay"), e);
    }
}

void frmMacOpendoor::RenameDoor()
{
    QListWidgetItem *door = CurrentDoor();
    if (!door || m_running)
        return;
    // Copied before the dialog runs, so the update does not depend on the list item still being
    // there.
    const QString doorId = DoorIdOf(door);
    frmMacSetDoorName dialog(this);
    dialog.setWindowTitle(door->text());
    Ui::RunModal(&dialog);
    const QString name = dialog.ReturnValue.trimmed();
    if (!name.isEmpty()) {
        // Tells a free name from a failed query: without an open recordset there is neither a
        // message nor an update.
        Recordset taken = ExecuteSql(QStringLiteral("select cDoorId from MJ_DoorInfo where vDoorName=?"), {name});
        if (taken.IsOpen() && !taken.Eof())
            ShowError(Text(QStringLiteral("InvalidDoorName")));
        else if (taken.IsOpen())
            ExecuteSql(QStringLiteral("update MJ_DoorInfo set vDoorName=? where cDoorId=?"), {name, doorId});
    }
    // Runs after a cancelled dialog too. Refilling the list replaces its items, so the door
    // pointer must not be used beyond this call.
    BuildLV();
}
