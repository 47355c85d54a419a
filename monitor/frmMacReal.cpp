/*
 * Polls the chosen doors of an area and shows what comes back: passed cards with person and photo,
 * events and refused cards, and door states. A timer calls GetRealData, which hands the tick to
 * m_poll; DoorCount and DoorAt supply the doors and Show takes the reads. Show passes each record
 * to ShowEvent, ShowRefused or ShowPassed, which queue grid rows and a sound, then writes the door
 * states. A running timer is what counts as polling. Showing may run the event loop, so a false
 * result must end the pass at once.
 */
#include "monitor/frmMacReal.h"

#include "core/CardNumber.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Settings.h"
#include "core/TextRules.h"
#include "core/WavePlayer.h"
#include "devicelib/ExchangeSettings.h"
#include "devicelib/Yield.h"
#include "monitor/AreaDoors.h"
#include "monitor/frmMacRealBigPhoto.h"
#include "shell/DepartTree.h"
#include "platform/SplitPanel.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/CoolGrid.h"
#include "shell/DeviceResultLines.h"
#include "shell/NamedAction.h"
#include "shell/StatusPanels.h"
#include "shell/WindowClosing.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

namespace {
const QString kMacRealSection = QStringLiteral("frmMacReal");

struct MacRealTool {
    const char *key;
    const char *caption;
    QStyle::StandardPixmap picture;
};
// Same order as the Tool enum: BuildControls appends the actions to m_tools in this order and the
// other methods pick them by enum value. A button added or moved here has to be added or moved
// there too.
const MacRealTool kMacRealTools[] = {
    {"cmdStart", "MacReal", QStyle::SP_MediaPlay},
    {"cmdReal", "MacDataReal", QStyle::SP_DialogSaveButton},
    {"cmdStop", "StopReal", QStyle::SP_MediaStop},
    {"cmdSort", "DoorNameSort", QStyle::SP_ArrowDown},
    {"cmdSeleAll", "SeleAll", QStyle::SP_DialogYesButton},
    {"cmdDeleAll", "DeleAll", QStyle::SP_DialogNoButton},
    {"cmdClose", "Close", QStyle::SP_DialogCancelButton},
};
enum Tool { ToolStart, ToolReal, ToolStop, ToolSort, ToolSeleAll, ToolDeleAll, ToolClose };

// The eight sound slots: label key and label name.
struct SlotDef {
    // Key of the caption text that LoadCaption puts on the label.
    const char *label;
    // Object name of the slot's QLabel; it is never shown.
    const char *labelName;
};
// Slot n is entry n - 1, and the same index picks TextSlot, cmdPlay and SlotLabel. The order also
// decides the place on the sound tab: entries 0 to 3 go to Frame2, 4 to 7 to Frame3.
const SlotDef kSlots[8] = {
    {"Item3", "Label5"},   {"Item4", "Label6"},  {"Item5", "Label7"},   {"Item6", "Label8"},
    {"DoorIn", "Label9"}, {"DoorOut", "Label10"}, {"Item1", "Label11"}, {"Item2", "Label13"},
};

// The sound slot of an event code; 0 for none.
int SlotOfEvent(int code)
{
    // Covers event records; ShowPassed and ShowRefused choose their slots themselves. For a code
    // that gives 0, ShowEvent queues nothing, so a sound already waiting stays queued.
    switch (code) {
    case 140: return 5;
    case 141: return 2;
    case 142: return 3;
    case 143: case 145: case 146: return 4;
    case 148: return 8;
    default: return 0;
    }
}


} // namespace

// The order of the steps matters. LayOut places controls made by BuildControls and creates the
// labels, frames and buttons of the tab pages, which ConnectControls and LoadCaption then use.
// BuildAreaTree comes before ShowAreaDoors because the doors are those of the tree's current area,
// and choosing that area in code raises no itemClicked that would list them.
frmMacReal::frmMacReal(QWidget *parent) : QWidget(parent)
{
    setObjectName(kMacRealSection);
    BuildControls();
    LayOut();
    ConnectControls();
    FormatGrids();
    LoadCaption();
    BuildAreaTree();
    ShowAreaDoors();
    m_tools[ToolStart]->setEnabled(true);
    m_tools[ToolStop]->setEnabled(false);
    resize(CoolGrid::TwipsToPixels(14000), CoolGrid::TwipsToPixels(8000));
}

// The timers are children of the window and outlive its members, m_poll among them, until the
// QObject base is destroyed; stopping them first rules out a tick in between.
frmMacReal::~frmMacReal()
{
    Timer1->stop();
    Timer2->stop();
}

QString frmMacReal::Text(const QString &key) const { return m_texts(key); }

// Must run before LayOut. The grids, sound boxes, play buttons and photo size boxes start as
// children of the window; the tab page or layout that later takes them in becomes their parent.
void frmMacReal::BuildControls()
{
    ToolBarFrm = NamedControl<QToolBar>("ToolBarFrm", this);
    ToolBarFrm->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const MacRealTool &def : kMacRealTools)
        m_tools << AddNamedAction(ToolBarFrm, QLatin1String(def.key), Text(QLatin1String(def.caption)),
                                  style()->standardIcon(def.picture));
    TV = NamedControl<QTreeWidget>("TV", this);
    TV->setHeaderHidden(true);
    ListView = NamedControl<QListWidget>("ListView", this);
    ListView->setSelectionMode(QAbstractItemView::MultiSelection);
    ListView->setViewMode(QListView::IconMode);
    ListView->setResizeMode(QListView::Adjust);
    tb = NamedControl<QTabWidget>("tb", this);
    for (int i = 0; i < 3; ++i) {
        CoolGrid_[i] = new CoolGrid(this);
        CoolGrid_[i]->setObjectName(QStringLiteral("CoolGrid_%1").arg(i));
        CoolGrid_[i]->SetEditableCols({});
    }
    cmbSeconds = NamedControl<QComboBox>("cmbSeconds", this);
    for (int s = 0; s <= 300; ++s)
        cmbSeconds->addItem(QString::number(s));
    // The items run from 0 to 300, so index and seconds are the same number. The first choice, 0,
    // means no hold.
    cmbSeconds->setCurrentIndex(0);
    for (int i = 0; i < 8; ++i) {
        TextSlot[i] = new QLineEdit(this);
        TextSlot[i]->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        // Slots are numbered from 1, array entries from 0: TextSlot[0] is named Text1 and gets the
        // file of slot 1.
        TextSlot[i]->setText(LiveSoundFile(i + 1));
        cmdPlay[i] = new QPushButton(this);
        cmdPlay[i]->setObjectName(QStringLiteral("cmdPlay%1").arg(i + 1));
        SlotLabel[i] = NamedControl<QLabel>(kSlots[i].labelName, this);
    }
    txtBigPhotoWith = NamedControl<QLineEdit>("txtBigPhotoWith", this);
    txtBigPhotoHeight = NamedControl<QLineEdit>("txtBigPhotoHeight", this);
    txtBigPhotoFontSize = NamedControl<QLineEdit>("txtBigPhotoFontSize", this);
    txtBigPhotoWith->setText(ReadSetting(QStringLiteral("BigPhoto"), QStringLiteral("BigPhotoWith")));
    txtBigPhotoHeight->setText(ReadSetting(QStringLiteral("BigPhoto"), QStringLiteral("BigPhotoHeight")));
    txtBigPhotoFontSize->setText(ReadSetting(QStringLiteral("BigPhoto"), QStringLiteral("BigPhotoFontSize")));
    Text9 = NamedControl<QLineEdit>("Text9", this);
    Text10 = NamedControl<QLineEdit>("Text10", this);
    for (QLineEdit *t : {Text9, Text10}) {
        t->setReadOnly(true);
        t->setFrame(false);
    }
    Timer1 = NamedControl<QTimer>("Timer1", this);
    Timer2 = NamedControl<QTimer>("Timer2", this);
    // Both timers tick every 10 ms and differ only in the flag they pass to GetRealData: Timer1
    // polls without storing, Timer2 with it. Start runs one of them, never both.
    Timer1->setInterval(10);
    Timer2->setInterval(10);
}

QWidget *frmMacReal::BuildCardTab()
{
    auto *page = new QWidget(this);
    Frame1 = NamedControl<QGroupBox>("Frame1", page);
    picPhoto = NamedControl<QLabel>("picPhoto", Frame1);
    picPhoto->setFixedSize(CoolGrid::TwipsToPixels(1710), CoolGrid::TwipsToPixels(1860));
    // The box has a fixed size and the picture is stretched to fill it, so a large photo cannot
    // push the person fields aside.
    picPhoto->setScaledContents(true);
    picPhoto->setFrameShape(QFrame::Box);
    Label1 = NamedControl<QLabel>("Label1", Frame1);
    Label2 = NamedControl<QLabel>("Label2", Frame1);
    Label4 = NamedControl<QLabel>("Label4", Frame1);
    txtId = NamedControl<QLineEdit>("txtId", Frame1);
    txtName = NamedControl<QLineEdit>("txtName", Frame1);
    txtDepart = NamedControl<QLineEdit>("txtDepart", Frame1);
    auto *person = new QGridLayout(Frame1);
    person->addWidget(Label1, 0, 0);
    person->addWidget(txtId, 0, 1);
    person->addWidget(Label2, 1, 0);
    person->addWidget(txtName, 1, 1);
    person->addWidget(Label4, 2, 0);
    person->addWidget(txtDepart, 2, 1);
    person->addWidget(picPhoto, 0, 2, 4, 1, Qt::AlignRight);
    person->setColumnStretch(1, 1);
    for (QLineEdit *t : {txtId, txtName, txtDepart})
        t->setReadOnly(true);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(CoolGrid_[0], 1);
    layout->addWidget(Frame1);
    return page;
}

// The three size boxes already exist, filled with the saved settings by BuildControls; adding them
// to this grid moves them onto the page. The labels and both buttons are created here.
QWidget *frmMacReal::BuildPhotoSizeTab()
{
    auto *page = new QWidget(this);
    Label3 = NamedControl<QLabel>("Label3", page);
    Label12 = NamedControl<QLabel>("Label12", page);
    Label17 = NamedControl<QLabel>("Label17", page);
    Label18 = NamedControl<QLabel>("Label18", page);
    Label19 = NamedControl<QLabel>("Label19", page);
    Label20 = NamedControl<QLabel>("Label20", page);
    cmdSaveBigPhoto = NamedControl<QPushButton>("cmdSaveBigPhoto", page);
    cmdFullWindow = NamedControl<QPushButton>("cmdFullWindow", page);
    auto *grid = new QGridLayout(page);
    grid->addWidget(Label3, 0, 0, 1, 3);
    grid->addWidget(Label12, 1, 0);
    grid->addWidget(txtBigPhotoWith, 1, 1);
    grid->addWidget(Label19, 1, 2);
    grid->addWidget(Label17, 2, 0);
    grid->addWidget(txtBigPhotoHeight, 2, 1);
    grid->addWidget(Label20, 2, 2);
    grid->addWidget(Label18, 3, 0);
    grid->addWidget(txtBigPhotoFontSize, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSaveBigPhoto);
    buttons->addWidget(cmdFullWindow);
    buttons->addStretch();
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget *frmMacReal::BuildSoundTab()
{
    auto *page = new QWidget(this);
    Frame2 = NamedControl<QGroupBox>("Frame2", page);
    Frame3 = NamedControl<QGroupBox>("Frame3", page);
    auto *alarms = new QGridLayout(Frame2);
    auto *cards = new QGridLayout(Frame3);
    for (int i = 0; i < 8; ++i) {
        QGridLayout *grid = i < 4 ? alarms : cards;
        // Each frame has rows 0 to 3. Slot 7, for example, has index 6: it goes to Frame3, row 6 %
        // 4 = 2.
        const int row = i % 4;
        grid->addWidget(SlotLabel[i], row, 0);
        grid->addWidget(TextSlot[i], row, 1);
        grid->addWidget(cmdPlay[i], row, 2);
        grid->setColumnStretch(1, 1);
    }
    auto *hold = new QHBoxLayout;
    hold->addWidget(Text10, 1);
    hold->addWidget(cmbSeconds);
    hold->addWidget(Text9);
    // A workstation without a sound device is told where its sounds are chosen.
    auto *noDevice = NamedControl<QLabel>("lblNoSoundDevice", page);
    noDevice->setWordWrap(true);
    noDevice->setText(Text(QStringLiteral("NoSoundDevice")));
    noDevice->setVisible(!SoundDeviceFound());
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(noDevice);
    layout->addLayout(hold);
    layout->addWidget(Frame2);
    layout->addWidget(Frame3);
    layout->addStretch();
    return page;
}

// The tabs are added without titles and LoadCaption names them by position, so the order here must
// match its list of keys. The grids added directly as pages are 1, for events and refused cards,
// and 2, for door states; grid 0 sits inside the card page.
void frmMacReal::LayOut()
{
    tb->addTab(BuildCardTab(), QString());
    tb->addTab(CoolGrid_[1], QString());
    tb->addTab(CoolGrid_[2], QString());
    tb->addTab(BuildPhotoSizeTab(), QString());
    tb->addTab(BuildSoundTab(), QString());
    SplitPanel1 = NamedControl<SplitPanel>("SplitPanel1", this);
    SplitPanel2 = NamedControl<SplitPanel>("SplitPanel2", this);
    SplitPanel2->setHorizontalSplit(false);
    SplitPanel2->setControl1(ListView);
    SplitPanel2->setControl2(tb);
    SplitPanel2->setSplitPercent(30);
    SplitPanel1->setHorizontalSplit(true);
    SplitPanel1->setControl1(TV);
    SplitPanel1->setControl2(SplitPanel2);
    SplitPanel1->setSplitPercent(20);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBarFrm);
    layout->addWidget(SplitPanel1, 1);
}

void frmMacReal::ConnectControls()
{
    connect(m_tools[ToolStart], &QAction::triggered, this, &frmMacReal::StartMacReal);
    connect(m_tools[ToolReal], &QAction::triggered, this, &frmMacReal::StartMacDataReal);
    connect(m_tools[ToolStop], &QAction::triggered, this, &frmMacReal::StopMacReal);
    connect(m_tools[ToolSort], &QAction::triggered, this, &frmMacReal::ToggleDoorSort);
    connect(m_tools[ToolSeleAll], &QAction::triggered, ListView, &QListWidget::selectAll);
    connect(m_tools[ToolDeleAll], &QAction::triggered, ListView, &QListWidget::clearSelection);
    connect(m_tools[ToolClose], &QAction::triggered, this, [this] { CloseItself(this); });
    // The clicked item is not passed on: ShowAreaDoors works from the tree itself, which lets the
    // constructor and ToggleDoorSort call it as well.
    connect(TV, &QTreeWidget::itemClicked, this, [this] { ShowAreaDoors(); });
    connect(Timer1, &QTimer::timeout, this, [this] { GetRealData(false); });
    connect(Timer2, &QTimer::timeout, this, [this] { GetRealData(true); });
    for (int i = 0; i < 8; ++i)
        connect(cmdPlay[i], &QPushButton::clicked, this, [this, i] { cmdPlay_Click(i + 1); });
    connect(cmdSaveBigPhoto, &QPushButton::clicked, this, &frmMacReal::cmdSaveBigPhoto_Click);
    connect(cmdFullWindow, &QPushButton::clicked, this, &frmMacReal::cmdFullWindow_Click);
}

void frmMacReal::LoadCaption()
{
    m_texts.Forget();
    setWindowTitle(Text(QStringLiteral("Caption")));
    Text10->setText(Text(QStringLiteral("Tip1")));
    Text9->setText(Text(QStringLiteral("Tip2")));
    // One key for each tab, in the order in which LayOut adds them.
    const char *tabs[] = {"CardReal", "BJReal", "DoorStateReal", "PicReal", "AdvanceSet"};
    for (int i = 0; i < 5; ++i)
        tb->setTabText(i, Text(QLatin1String(tabs[i])));
    Label1->setText(Text(QStringLiteral("EmployeeId")));
    Label2->setText(Text(QStringLiteral("EmployeeName")));
    Label4->setText(Text(QStringLiteral("Depart")));
    cmdSaveBigPhoto->setText(Text(QStringLiteral("Save")));
    cmdFullWindow->setText(Text(QStringLiteral("FullScreen")));
    Label3->setText(Text(QStringLiteral("PicSize")));
    Label12->setText(Text(QStringLiteral("Width")));
    Label17->setText(Text(QStringLiteral("Height")));
    Label18->setText(Text(QStringLiteral("FontSize")));
    Label19->setText(Text(QStringLiteral("Tip3")));
    Label20->setText(Text(QStringLiteral("Tip4")));
    Frame2->setTitle(Text(QStringLiteral("Tip6")));
    Frame3->setTitle(Text(QStringLiteral("Tip5")));
    for (int i = 0; i < 8; ++i) {
        SlotLabel[i]->setText(Text(QLatin1String(kSlots[i].label)));
        cmdPlay[i]->setText(Text(QStringLiteral("Play")));
    }
}

void frmMacReal::FormatGrids()
{
    const char *formats[] = {"FormatString1", "FormatString2", "FormatString3"};
    for (int g = 0; g < 3; ++g) {
        CoolGrid *grid = CoolGrid_[g];
        // Grids 0 and 1 have a narrow column 0 and six text columns, matching the six texts of
        // each pending row. The state grid has the controller in column 1 and four doors in
        // columns 2 to 5.
        const int cols = g < 2 ? 7 : 6;
        grid->SetCols(cols);
        grid->SetColBoolean(1, false);
        grid->SetFormatString(Text(QLatin1String(formats[g])));
        grid->SetRowHeightMin(300);
        const int widths[] = {250, 1500, 2000, 1500, 1500, 1500, 4000};
        for (int c = 0; c < cols; ++c)
            grid->SetColWidth(c, g < 2 ? widths[c] : (c == 0 ? 250 : 1500));
        if (g < 2)
            grid->SetColAlignment(6, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void frmMacReal::BuildAreaTree()
{
    DepartTreeBuilder(TV, TreeTable::Areas()).BuildAreaTree();
    // The first area is chosen, so the window opens with its doors listed.
    if (TV->topLevelItemCount() > 0)
        TV->setCurrentItem(TV->topLevelItem(0));
}

// Selecting all listed doors means that Start polls the whole area unless the user narrows the
// choice, since DoorAt accepts selected doors only. When the shared function returns false, the
// selection and the state grid are left as they were.
void frmMacReal::ShowAreaDoors()
{
    // A door's state is unknown until its controller is read.
    if (!::ShowAreaDoors(TV, ListView, isSortByMac, DoorIcon::Door, Text(QStringLiteral("LayerInfoSetFirst"))))
        return;
    ListView->selectAll();
    CoolGrid_[2]->SetRows(1);
    FormatGrids();
    FillStateGrid();
}

// Writes one row for every controller in the table, not just those of the shown area, with the
// door cells still blank. Both caches must be emptied along with the rows: if m_shownStates kept
// an entry, ShowDoorStates would take the blank cells as up to date and skip them.
void frmMacReal::FillStateGrid()
{
    m_doorNames.clear();
    m_shownStates.clear();
    CoolGrid_[2]->SetRows(1);
    Recordset rs = ExecuteSql(QStringLiteral("select cMacId from MJ_MacInfo order by cMacId"), true);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        AddGridRow(CoolGrid_[2], {rs.Text(0)});
}

// Flips the order and lists the area again, which also selects all its doors anew.
void frmMacReal::ToggleDoorSort()
{
    isSortByMac = !isSortByMac;
    ShowAreaDoors();
}

// Lists doors without regard to the area chosen in the tree, unlike ShowAreaDoors, and does not
// select them.
void frmMacReal::BuildLV()
{
    ListVisibleDoors(ListView, DoorIcon::Door);
    FillStateGrid();
}

void frmMacReal::BuildLV1()
{
    BuildLV();
    // The same doors by name: descending, or ascending while sorted by controller.
    QList<QListWidgetItem *> items;
    // takeItem hands each item over to this function, and addItem below gives it back to the list.
    // An item left out in between would leak.
    while (ListView->count() > 0)
        items << ListView->takeItem(0);
    // The sort is stable, so doors with the same name keep the order in which BuildLV listed them.
    std::stable_sort(items.begin(), items.end(), [this](const QListWidgetItem *a, const QListWidgetItem *b) {
        return isSortByMac ? a->text() < b->text() : a->text() > b->text();
    });
    for (QListWidgetItem *item : items)
        ListView->addItem(item);
}

// No separate flag is kept: stopping the timers is enough to make Start possible again and to end
// a running Hold.
bool frmMacReal::Polling() const { return Timer1->isActive() || Timer2->isActive(); }

// Does nothing when no door is listed or a poll already runs. The state and name caches are
// dropped, so the first read of each controller is written in full and door names changed since
// the last run are picked up.
void frmMacReal::Start(bool storing)
{
    if (ListView->count() == 0 || Polling())
        return;
    m_tools[ToolStart]->setEnabled(false);
    m_tools[ToolStop]->setEnabled(true);
    m_tools[ToolReal]->setEnabled(false);
    m_poll.Start();
    m_pendingSound = 0;
    m_doorNames.clear();
    m_shownStates.clear();
    (storing ? Timer2 : Timer1)->start();
    // Clicks in the list can no longer change the selection, which DoorAt reads to decide which
    // doors are polled.
    ListView->setEnabled(false);
}

void frmMacReal::StartMacReal() { Start(false); }
void frmMacReal::StartMacDataReal() { Start(true); }

// Stops further ticks but does not cut short a pass that is already showing records. Such a pass
// goes on to its end, with any later Hold returning without waiting. Calling it when nothing runs
// is harmless.
void frmMacReal::StopMacReal()
{
    m_tools[ToolStart]->setEnabled(true);
    m_tools[ToolStop]->setEnabled(false);
    m_tools[ToolReal]->setEnabled(true);
    Timer1->stop();
    Timer2->stop();
    ListView->setEnabled(true);
}

void frmMacReal::closeEvent(QCloseEvent *event)
{
    // A close while polling stops it and the window stays; the next close closes. When the main
    // window unloads, the window closes once the cycle has stored what it read.
    if (Polling()) {
        StopMacReal();
        if (!ProgramUnloading()) {
            event->ignore();
            return;
        }
    }
    // True means the event has been dealt with for now, so the base class must not handle it as
    // well.
    if (m_deferral.Defer(event))
        return;
    QWidget::closeEvent(event);
}

// Returns an empty text when the door is not in the table. ShowDoorStates keeps the result in
// m_doorNames, so the query is not repeated on each read.
QString frmMacReal::GetDoorName(const QString &doorId) const
{
    QString name;
    Recordset rs = ExecuteSql(QStringLiteral("select vDoorName from MJ_DoorInfo where cDoorId=?"), {doorId.trimmed()}, true);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        name = rs.Text(0);
    return name;
}

// Door ids are the controller id, a dash and the door number, so door 2 of controller X is looked
// up as X-2. The name stays empty when there is no such door.
QString frmMacReal::GetMacDoorName(const QString &macId, int door) const
{
    QString name;
    Recordset rs = ExecuteSql(QStringLiteral("select vDoorName from MJ_DoorInfo where cMacId=? and cDoorId=?"),
                              {macId, macId + QLatin1Char('-') + QString::number(door)}, true);
    for (; rs.IsOpen() && !rs.Eof(); rs.MoveNext())
        name = rs.Text(0);
    return name;
}

// Slots count from 1 to 8 and anything else is ignored. The file is taken from the text box, so an
// edited path is heard at once, both from the play button and during polling.
void frmMacReal::cmdPlay_Click(int slot)
{
    if (slot < 1 || slot > 8)
        return;
    PlayWaveFile(TextSlot[slot - 1]->text());
}

// Stops at the first box that is not a number, so the user sees one message even when several are
// wrong. Both callers test this before they save or use the sizes.
bool frmMacReal::PhotoSizesValid()
{
    for (const QLineEdit *box : {txtBigPhotoWith, txtBigPhotoHeight, txtBigPhotoFontSize}) {
        if (!IsNumeric(box->text())) {
            Ui::MsgBox(Text(QStringLiteral("ErrTip1")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                       Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
            return false;
        }
    }
    return true;
}

void frmMacReal::cmdSaveBigPhoto_Click()
{
    if (!PhotoSizesValid())
        return;
    WriteSetting(QStringLiteral("BigPhoto"), QStringLiteral("BigPhotoWith"), txtBigPhotoWith->text());
    WriteSetting(QStringLiteral("BigPhoto"), QStringLiteral("BigPhotoHeight"), txtBigPhotoHeight->text());
    WriteSetting(QStringLiteral("BigPhoto"), QStringLiteral("BigPhotoFontSize"), txtBigPhotoFontSize->text());
}

void frmMacReal::cmdFullWindow_Click()
{
    if (!PhotoSizesValid())
        return;
    // The rounded number is held between 0 and 16777216 before the cast, so it fits a qint32: -5
    // gives 0 and 99999999 gives 16777216.
    auto size = [](const QLineEdit *box) { return qint32(qBound<qint64>(0, RoundHalfEven(Val(box->text())), qint64(1) << 24)); };
    // Decided before the window is created, because a new one gets its sizes first and is then
    // loaded and shown, while one already open just gets the new numbers.
    const bool wasOpen = !m_bigPhoto.isNull();
    if (!wasOpen)
        m_bigPhoto = new frmMacRealBigPhoto(this);
    m_bigPhoto->lBigPhotoWith = size(txtBigPhotoWith);
    m_bigPhoto->lBigPhotoHeight = size(txtBigPhotoHeight);
    m_bigPhoto->lBigPhotoFontSize = size(txtBigPhotoFontSize);
    isBigPhoto = true;
    if (!wasOpen) {
        m_bigPhoto->Form_Load();
        m_bigPhoto->show();
    }
}

// ---- the poll cycle -------------------------------------------------------------------------

void frmMacReal::GetRealData(bool storing) { m_poll.Tick(storing ? Timer2 : Timer1, storing); }

int frmMacReal::DoorCount() const { return ListView->count(); }

// Returns false for an index past the end as well as for a door that is not selected; the two
// output texts are then left unchanged.
bool frmMacReal::DoorAt(int i, QString *doorId, QString *doorName) const
{
    const QListWidgetItem *item = ListView->item(i);
    if (!item || !item->isSelected())
        return false;
    *doorId = DoorIdOf(item);
    *doorName = item->text();
    return true;
}

// A hold stops the pass at the door whose record made it: that one is shown at once.
bool frmMacReal::ShowsEachDoor() const { return cmbSeconds->currentText().trimmed().toInt() > 0; }

// The message stays in the status panel until StoreRecovered empties it.
void frmMacReal::StoreFailed(const QString &error) { SetStatusPanelText(2, Text(QStringLiteral("StoreErr")) + QLatin1Char(' ') + error); }

void frmMacReal::StoreRecovered() { SetStatusPanelText(2, QString()); }

// Handles the reads in order, for each one the record first and then the states. An empty record
// skips the first part, but the states are still shown. False comes from a show step that ended
// the pass; it is returned without touching any member, as the window may be gone.
bool frmMacReal::Show(const QList<LiveRead> &reads)
{
    const int hold = cmbSeconds->currentText().trimmed().toInt();
    for (const LiveRead &r : reads) {
        if (!r.record.isEmpty() && !ShowRecord(r.door, r.record, hold))
            return false;
        // Shown one door at a time, each record's sound plays as it shows, not just the last.
        if (hold > 0)
            FlushSound();
        // Has to follow the record: ShowEvent and ShowRefused drop the controller's entry in
        // m_shownStates, so this call puts the state icon back over the one the record set.
        ShowDoorStates(r.door, r.states);
    }
    // Without a hold, the rows of the whole pass go into the grids here in one go instead of one
    // by one.
    AddPendingRows();
    return true;
}

// The pending list is emptied before the grid gets its rows, so they cannot be added twice. Grid 2
// has no pending rows; ShowDoorStates writes its cells directly.
void frmMacReal::AddPendingRows()
{
    for (int g = 0; g < 2; ++g) {
        if (!m_pendingRows[g].isEmpty())
            AddGridRows(CoolGrid_[g], std::exchange(m_pendingRows[g], {}));
    }
}

// Only one sound waits at a time: a newer one replaces it.
void frmMacReal::QueueSound(int slot) { m_pendingSound = slot; }

void frmMacReal::FlushSound()
{
    // A sound cuts off the one before: of the records shown since the event loop last ran, only
    // the last one's sound could be heard.
    if (m_pendingSound == 0)
        return;
    // The slot is cleared before playing, so the same sound is not played again by the next flush.
    const int slot = m_pendingSound;
    m_pendingSound = 0;
    cmdPlay_Click(slot);
}

// Events are sorted out first, because the pass test is meant for cards. With gShowAlarm off,
// refused cards go to ShowPassed too: they appear in the card grid, marked by their status, and
// cause no alarm icon or hold.
bool frmMacReal::ShowRecord(const LiveDoor &door, const QString &record, int holdSeconds)
{
    const LiveRecord r = LiveRecord::Parse(record);
    if (r.event)
        return ShowEvent(door, r, holdSeconds);
    if (r.Passed() || !gShowAlarm)
        return ShowPassed(door, r.card, r.status, r.time);
    return ShowRefused(door, r.card, r.reader, r.time, holdSeconds);
}

void frmMacReal::ClearPerson()
{
    // Cards of no employee come thousands a second while a controller empties: nothing to clear.
    const bool shown = !txtId->text().isEmpty() || !txtName->text().isEmpty() || !txtDepart->text().isEmpty()
                       || !picPhoto->pixmap().isNull();
    // An open big photo window is always cleared, since what it shows is not tested here.
    if (!shown && !(isBigPhoto && m_bigPhoto))
        return;
    txtId->clear();
    txtName->clear();
    txtDepart->clear();
    picPhoto->clear();
    if (isBigPhoto && m_bigPhoto) {
        m_bigPhoto->ClearPicture();
        m_bigPhoto->ShowCard(QString(), QString(), QString(), QString());
    }
}

bool frmMacReal::ShowEvent(const LiveDoor &door, const LiveRecord &record, int holdSeconds)
{
    ClearPerson();
    // The event belongs to the door of the controller's first reader (by reader number).
    const QList<LiveLookups::Reader> readers = m_poll.Lookups().ReadersOf(door.address.macId);
    // Several chosen doors of one controller would otherwise each show the same event. Without any
    // known reader there is nothing to compare, and the event is shown.
    if (!readers.isEmpty() && readers.first().doorId != door.doorId)
        return true;
    const int code = record.code;
    // The last character of the card field is read as a hexadecimal door number: a field ending in
    // 3 means door 3. A character that is not a hexadecimal digit gives 0.
    const int eventDoor = record.card.right(1).toInt(nullptr, 16);
    if (const int slot = SlotOfEvent(code))
        QueueSound(slot);
    // Events have no card to show, so the first text column holds the controller id in brackets.
    m_pendingRows[1].append({QLatin1Char('[') + door.address.macId + QLatin1Char(']'), record.time,
                             GetMacDoorName(door.address.macId, eventDoor), QString(), QString(),
                             RecordDecoder::EventText(code)});
    const QString eventDoorId = door.address.macId + QLatin1Char('-') + QString::number(eventDoor);
    // Forgetting the controller's states makes the next ShowDoorStates write them in full.
    // Otherwise unchanged states would be skipped and the icon set below would stay.
    m_shownStates.remove(door.address.macId);
    if (MarkDoor(eventDoorId, code == 148 ? int(DoorIcon::Open) : int(DoorIcon::Alarm))) {
        AddPendingRows();
        return Hold(holdSeconds);
    }
    return true;
}

// A card whose reader belongs to another door is skipped. If the reader is not a digit or not
// known, the refusal is still shown for this door, with the impact column left empty; ShowPassed
// drops the record in that case.
bool frmMacReal::ShowRefused(const LiveDoor &door, const QString &card, QChar reader, const QString &time, int holdSeconds)
{
    ClearPerson();
    QString impact;
    LiveLookups::Reader row;
    if (reader.isDigit() && m_poll.Lookups().FindReader(door.address.macId, QString(reader).toInt(), &row)) {
        if (row.doorId != door.doorId)
            return true;
        impact = row.impact;
    }
    // Affects the shown text only.
    const QString shown = gCardShowType == 2 ? DisplayToCardNo(card) : card;
    m_pendingRows[1].append({shown, time, door.doorName, Text(QStringLiteral("NotPassed")), impact,
                             Text(QStringLiteral("InvalidCard"))});
    QueueSound(7);
    m_shownStates.remove(door.address.macId);
    // True only when the icon really changes, so repeated refusals at a door already marked add
    // rows but do not hold the window again.
    if (MarkDoor(door.doorId, int(DoorIcon::Alarm))) {
        AddPendingRows();
        return Hold(holdSeconds);
    }
    return true;
}

// The second character of the status is the reader number and a leading 8 means passed. Status 82,
// for example, is a pass at reader 2, shown only if that reader belongs to this door.
bool frmMacReal::ShowPassed(const LiveDoor &door, const QString &card, const QString &status, const QString &time)
{
    // The yield comes before anything of this record is shown. A false from it ends the whole
    // pass, just as one from Hold does.
    if (m_poll.YieldDue()) {
        AddPendingRows();  // the rows shown so far repaint with the yield
        if (!m_poll.YieldIfDue())
            return false;
    }
    // A status shorter than two characters gives a null character, which is no digit, so the
    // record is skipped.
    const QChar reader = status.size() > 1 ? status.at(1) : QChar();
    if (!reader.isDigit())
        return true;
    LiveLookups::Reader row;
    if (!m_poll.Lookups().FindReader(door.address.macId, QString(reader).toInt(), &row) || row.doorId != door.doorId)
        return true;
    // Queued after the reader check, so a card at another door of the same controller makes no
    // sound here. Entry readers use slot 5, all others slot 6.
    QueueSound(row.entry == QLatin1String("1") ? 5 : 6);
    const QString shown = gCardShowType == 2 ? DisplayToCardNo(card) : card;
    const QString passed = Text(status.startsWith(QLatin1Char('8')) ? QStringLiteral("Passed") : QStringLiteral("NotPassed"));
    LiveLookups::Person person;
    // The lookup takes the card as it was read, not the converted number in shown. A card without
    // an employee still gets its row, but the fields of the person shown before are emptied.
    if (!m_poll.Lookups().FindPerson(card, &person)) {
        m_pendingRows[0].append({shown, time, door.doorName, passed, row.impact, Text(QStringLiteral("EmployeeTemp"))});
        ClearPerson();
        return true;
    }
    const QString id = person.id, name = person.name, depart = person.depart;
    m_pendingRows[0].append({shown, time, door.doorName, passed, row.impact,
                             Text(QStringLiteral("EmployeeInCompany")) + QLatin1Char('(') + name + QLatin1Char(')')});
    txtId->setText(id);
    txtName->setText(name);
    txtDepart->setText(depart);
    if (isBigPhoto && m_bigPhoto)
        m_bigPhoto->ShowCard(id, name, depart, time);
    // ShowPhoto changes nothing when there is no usable photo, so the old picture must go first;
    // otherwise the previous person's face would stay beside the new name.
    picPhoto->clear();
    if (isBigPhoto && m_bigPhoto)
        m_bigPhoto->ClearPicture();
    ShowPhoto(person.photo);
    return true;
}

void frmMacReal::ShowPhoto(const QByteArray &photo)
{
    // Straight from the stored bytes; a photo no reader can load shows nothing.
    QPixmap picture;
    if (photo.isEmpty() || !picture.loadFromData(photo))
        return;
    picPhoto->setPixmap(picture);
    if (isBigPhoto && m_bigPhoto)
        m_bigPhoto->ShowPicture(picture, int(Val(txtBigPhotoWith->text())), int(Val(txtBigPhotoHeight->text())));
}

// Returns true only if the door is listed and its icon changed. Callers use that to decide whether
// there is something new to hold the window for.
bool frmMacReal::MarkDoor(const QString &doorId, int icon)
{
    // A door the list does not show (another area) changes nothing.
    QListWidgetItem *item = FindDoorItem(ListView, doorId);
    if (!item || int(DoorIconOf(item)) == icon)
        return false;
    SetDoorIcon(item, DoorIcon(icon));
    ListView->viewport()->update();
    return true;
}

// With 0 seconds it just plays the waiting sound and returns. It returns false only if the window
// was destroyed during the wait. After a stop it returns true, so the remaining records are still
// shown.
bool frmMacReal::Hold(int seconds)
{
    // The window keeps answering while it holds; a stop or close ends the hold.
    FlushSound();
    QPointer<frmMacReal> alive(this);
    QElapsedTimer clock;
    clock.start();
    // The pointer is tested first because Polling reads members of the window. Pauses last at most
    // 50 ms, so a stop takes effect quickly; a hold of 3 seconds ends once the clock reaches 3000.
    while (alive && Polling() && clock.elapsed() < qint64(seconds) * 1000)
        Yield::pause(int(qMin<qint64>(50, qint64(seconds) * 1000 - clock.elapsed())));
    return !alive.isNull();
}

void frmMacReal::ShowDoorStates(const LiveDoor &door, const QString &states)
{
    // Anything but exactly four characters is no usable state, and the cells and icons stay as
    // they are.
    if (states.size() != 4)
        return;
    // The controller's doors show these states already, unless a record marked one since.
    auto shownStates = m_shownStates.constFind(door.address.macId);
    if (shownStates != m_shownStates.constEnd() && *shownStates == states)
        return;
    CoolGrid *grid = CoolGrid_[2];
    int row = -1;
    for (int r = 1; r < grid->Rows(); ++r) {
        if (grid->TextMatrix(r, 1) == door.address.macId) {
            row = r;
            break;
        }
    }
    if (row < 0)
        return;
    int type = 0;
    try {
        type = door.address.Type();
    } catch (const RuntimeError &) {
        // Without the controller's type the number of doors is unknown. Nothing is noted as shown,
        // so the next read tries again.
        return;
    }
    // Four door bits come with a record: controllers of more doors show their first four.
    for (int k = 1; k <= qMin(type, 4); ++k) {
        // The door number is the first character of the column header, so the texts under
        // FormatString3 must begin columns 2 to 5 with it. A header starting with 1 in column 2
        // gives the controller id followed by -1.
        const QString doorId = door.address.macId + QLatin1Char('-') + grid->HeaderTexts().value(k + 1).left(1);
        // The states run from right to left: in 0001 the last character, index 4 - 1 = 3, belongs
        // to k = 1, so the first door is open and the others are closed.
        const bool open = states.at(4 - k) == QLatin1Char('1');
        // Each name is read from the database once and then kept until the next Start or refill of
        // the grid; an empty name is kept too.
        auto name = m_doorNames.find(doorId);
        if (name == m_doorNames.end())
            name = m_doorNames.insert(doorId, GetDoorName(doorId));
        const QString text = Text(open ? QStringLiteral("DoorOpen") : QStringLiteral("DoorClose")) + QLatin1Char('[') + *name
                             + QLatin1Char(']');
        // A cell written with the text it holds would still have the grid fit its columns again.
        if (grid->TextMatrix(row, k + 1) != text)
            grid->SetTextMatrix(row, k + 1, text);
        MarkDoor(doorId, int(open ? DoorIcon::Open : DoorIcon::Closed));
    }
    // Noted only after all cells and icons are written. The early returns above leave no entry, so
    // those states are tried again on the next read.
    m_shownStates.insert(door.address.macId, states);
}
