/*
 * Shows the maps and, while Timer1 is active, polls the controllers behind the shown map's doors.
 * Each tick starts MapPollCycle, which asks m_step for a record and the door states, hands the
 * record to ShowRecord and the states to ShowDoorState. ShowRecord sorts records into events,
 * passed cards and refused cards, and its result decides whether the door's entry in m_recIndex
 * moves on. The timer's active state doubles as the polling flag, while m_cycleRunning marks a
 * cycle still on the stack, since Stop, a close or even the window's destruction can arrive while
 * a cycle waits.
 */
#include "maps/frmMacMap.h"

#include "core/CardNumber.h"
#include "core/Database.h"
#include "core/DoorPictures.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "core/WavePlayer.h"
#include "devicelib/Yield.h"
#include "maps/MapBoard.h"
#include "maps/MapStore.h"
#include "maps/frmMacMapInfo.h"
#include "platform/NamedControl.h"
#include "platform/Ui.h"
#include "shell/NamedAction.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kMacMapSection = QStringLiteral("frmMacMap");
constexpr double kZoomFactor = 1.1;

struct MacMapTool {
    const char *key;
    const char *caption;
    QStyle::StandardPixmap picture;
};
// The enlarging button is captioned "ZoomOut" and the shrinking one "ZoomIn".
const MacMapTool kMacMapTools[] = {
    {"cmdEditMap", "EditMap", QStyle::SP_FileDialogDetailedView},
    {"cmdZoomIn", "ZoomOut", QStyle::SP_ArrowUp},
    {"cmdZoomOut", "ZoomIn", QStyle::SP_ArrowDown},
    {"cmdReal", "MapReal", QStyle::SP_MediaPlay},
    {"cmdStop", "StopMapReal", QStyle::SP_MediaStop},
    {"cmdCancel", "Close", QStyle::SP_DialogCancelButton},
};
// These values index m_tools, which the constructor fills in the order of kMacMapTools, so both
// lists must change together.
enum Tool { ToolEditMap, ToolZoomIn, ToolZoomOut, ToolReal, ToolStop, ToolCancel };

} // namespace

frmMacMap::frmMacMap(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacMapSection);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    ToolBarFrm = NamedControl<QToolBar>("ToolBarFrm", this);
    ToolBarFrm->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const MacMapTool &def : kMacMapTools)
        m_tools << AddNamedAction(ToolBarFrm, QLatin1String(def.key), Text(QLatin1String(def.caption)),
                                  style()->standardIcon(def.picture));
    m_board = new MapBoard(this);
    Frame2 = NamedControl<QWidget>("Frame2", this);
    Label1 = NamedControl<QLabel>("Label1", Frame2);
    Label2 = NamedControl<QLabel>("Label2", Frame2);
    Label4 = NamedControl<QLabel>("Label4", Frame2);
    Label3 = NamedControl<QLabel>("Label3", Frame2);
    Label5 = NamedControl<QLabel>("Label5", Frame2);
    txtId = NamedControl<QLineEdit>("txtId", Frame2);
    txtName = NamedControl<QLineEdit>("txtName", Frame2);
    txtDepart = NamedControl<QLineEdit>("txtDepart", Frame2);
    txtMapName = NamedControl<QLineEdit>("txtMapName", Frame2);
    txtDoorId = NamedControl<QLineEdit>("txtDoorId", Frame2);
    picPhoto = NamedControl<QLabel>("picPhoto", Frame2);
    // Twips over 15 give pixels: 1710 / 15 = 114 wide and 1860 / 15 = 124 high. The contents are
    // scaled to that, whatever size the photo has.
    picPhoto->setFixedSize(1710 / 15, 1860 / 15);
    picPhoto->setScaledContents(true);
    picPhoto->setFrameShape(QFrame::Box);
    txtMessage = NamedControl<QTreeWidget>("txtMessage", Frame2);
    txtMessage->setColumnCount(3);
    txtMessage->setHeaderHidden(true);
    txtMessage->setRootIsDecorated(false);
    txtMessage->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *panel = new QGridLayout(Frame2);
    // Label4 stands before Label3 on purpose: the two arrays are paired by position, and Label4
    // captions the department, Label3 the map.
    QLabel *labels[] = {Label1, Label2, Label4, Label3, Label5};
    QLineEdit *fields[] = {txtId, txtName, txtDepart, txtMapName, txtDoorId};
    for (int i = 0; i < 5; ++i) {
        fields[i]->setReadOnly(true);
        panel->addWidget(labels[i], 0, i);
        panel->addWidget(fields[i], 1, i);
    }
    panel->addWidget(txtMessage, 2, 0, 1, 5);
    panel->addWidget(picPhoto, 0, 5, 3, 1, Qt::AlignTop);
    panel->setRowStretch(2, 1);
    // 1935 / 15 + 40 = 169 pixels.
    Frame2->setFixedHeight(1935 / 15 + 40);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBarFrm);
    // The tabs stand over the info panel, the map under it.
    m_board->InsertPanel(Frame2);
    layout->addWidget(m_board, 1);
    Timer1 = NamedControl<QTimer>("Timer1", this);
    // With an interval of one millisecond a new cycle starts almost as soon as the last has ended;
    // ticks that arrive during a cycle are turned away by m_cycleRunning.
    Timer1->setInterval(1);
    Timer1->stop();

    connect(m_tools[ToolEditMap], &QAction::triggered, this, &frmMacMap::OpenMapEditor);
    connect(m_tools[ToolZoomIn], &QAction::triggered, this, &frmMacMap::ZoomMapIn);
    connect(m_tools[ToolZoomOut], &QAction::triggered, this, &frmMacMap::ZoomMapOut);
    connect(m_tools[ToolReal], &QAction::triggered, this, &frmMacMap::StartMapPoll);
    connect(m_tools[ToolStop], &QAction::triggered, this, &frmMacMap::StopMapPoll);
    connect(m_tools[ToolCancel], &QAction::triggered, this, &QWidget::close);
    connect(Timer1, &QTimer::timeout, this, &frmMacMap::MapPollCycle);

    m_board->LoadMaps();
    m_tools[ToolReal]->setEnabled(true);
    m_tools[ToolStop]->setEnabled(false);
    LoadCaption();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
}

frmMacMap::~frmMacMap() { Timer1->stop(); }

QString frmMacMap::Text(const QString &key) const { return LangText(kMacMapSection, key); }

void frmMacMap::LoadCaption()
{
    setWindowTitle(Text(QStringLiteral("Caption")));
    Label1->setText(Text(QStringLiteral("EmployeeId")));
    Label2->setText(Text(QStringLiteral("Name")));
    Label4->setText(Text(QStringLiteral("Depart")));
    Label3->setText(Text(QStringLiteral("Map")));
    Label5->setText(Text(QStringLiteral("DoorName")));
}

void frmMacMap::OpenMapEditor()
{
    {
        // The inner block destroys the editor before the tabs are rebuilt. The rebuild runs
        // however the editor was closed and returns to the first map.
        frmMacMapInfo editor(this);
        Ui::RunModal(&editor);
    }
    m_board->LoadMaps();
}

void frmMacMap::ZoomMapIn() { m_board->Zoom(kZoomFactor); }
// The reciprocal undoes one enlarging step: 1.1 * (1 / 1.1) = 1.
void frmMacMap::ZoomMapOut() { m_board->Zoom(1.0 / kZoomFactor); }

bool frmMacMap::Polling() const { return Timer1->isActive(); }

void frmMacMap::StartMapPoll()
{
    if (m_board->CurrentMapName().isEmpty() || Polling())
        return;
    // The buttons swap roles for the length of the poll. The editor is locked out because
    // returning from it rebuilds the tabs, and Close because polling has to be stopped first; the
    // window frame can still ask for a close, which done() handles.
    m_tools[ToolReal]->setEnabled(false);
    m_tools[ToolStop]->setEnabled(true);
    m_tools[ToolEditMap]->setEnabled(false);
    m_tools[ToolCancel]->setEnabled(false);
    // Every door is positioned anew: only records that come after the start are shown.
    m_recIndex.clear();
    m_macIds.clear();
    m_step.Restart();
    Timer1->start();
    // A cycle takes the map name once at its start, so the tab must not change while doors of that
    // map are being read.
    m_board->Tabs()->setEnabled(false);
}

void frmMacMap::StopMapPoll()
{
    m_tools[ToolReal]->setEnabled(true);
    m_tools[ToolStop]->setEnabled(false);
    m_tools[ToolEditMap]->setEnabled(true);
    m_tools[ToolCancel]->setEnabled(true);
    // This does not interrupt a running cycle. The cycle notices through Polling() before its next
    // door and leaves the loop there.
    Timer1->stop();
    m_board->Tabs()->setEnabled(true);
}

void frmMacMap::done(int result)
{
    // A close while polling stops it and the window stays; a close while a cycle still waits for
    // a controller closes once that cycle has returned.
    if (Polling()) {
        StopMapPoll();
        return;
    }
    if (m_cycleRunning) {
        m_closeAsked = true;
        return;
    }
    QDialog::done(result);
}

void frmMacMap::PlaySound(int slot)
{
    if (slot >= 2 && slot <= 8)
        PlayWaveFile(LiveSoundFile(slot));
}

// ---- the live cycle -------------------------------------------------------------------------

void frmMacMap::MapPollCycle()
{
    // One cycle at a time: a tick while one waits for a controller starts nothing.
    if (m_cycleRunning)
        return;
    m_cycleRunning = true;
    // The window can be destroyed while the cycle waits. The pointer then turns null, and the
    // cycle has to return without touching any member, m_cycleRunning included.
    QPointer<frmMacMap> alive(this);
    const QString mapName = m_board->CurrentMapName();
    QString lastDoor;
    for (const QString &doorId : MapStore::PolledDoorIds(mapName)) {
        Yield::pause(0);
        if (!alive)
            return;
        // After a stop the loop is left with break rather than return, so that the flag is cleared
        // and a postponed close is carried out below.
        if (!Polling())
            break;
        if (doorId == lastDoor)
            continue;
        lastDoor = doorId;
        const ControllerAddress address = ControllerAddressOfDoor(doorId);
        // Stored even for a door without a usable connection, and before polling, because
        // PlaceDoorsOfController looks up the controller of other doors in this table.
        m_macIds.insert(doorId, address.macId);
        if (!address.HasKnownConnection())
            continue;
        // A door not yet in the table gets 0, which stands for not positioned. An index still 0
        // after the poll is not stored, so the door is positioned again at the next pass.
        int index = m_recIndex.value(doorId, 0);
        DoorPollStep::Reply reply;
        try {
            reply = m_step.Poll(doorId, address, index, DoorPollStep::Positioning::CountPlusOne);
        } catch (const RuntimeError &) {
            continue;  // a serial or port that is no number: this door cannot be reached
        }
        if (!alive)
            return;
        // Emptied and refilled: every door of the controller reads its new records from the first.
        if (reply.repositioned)
            DoorPollStep::PlaceDoorsOfController(m_recIndex, doorId, address.macId, index,
                                                 [this](const QString &id) { return m_macIds.value(id); });
        else if (index != 0)
            m_recIndex.insert(doorId, index);
        // A controller silent at positioning or reading skips its door only.
        if (!reply.answered)
            continue;
        // An empty record means there is nothing to show at this door, but the door states that
        // came with the reply are still used.
        if (!reply.record.isEmpty()) {
            // Done lets the index move past the record. Again leaves it, so the next pass reads
            // the same record once more; for example, a lookup failing at index 13 leaves 13 in
            // the table. Gone means that `this` no longer exists.
            const Shown shown = ShowRecord(mapName, doorId, address, reply.record);
            if (shown == Shown::Gone)
                return;
            // A record read before its controller was emptied (by this door or another) leaves the
            // door at the first slot.
            if (shown == Shown::Done && !reply.repositioned && !reply.earlier)
                DoorPollStep::MovePast(m_recIndex, doorId, index);
        }
        ShowDoorState(doorId, reply.states);
    }
    m_cycleRunning = false;
    if (m_closeAsked) {
        m_closeAsked = false;
        // The close waits for the event loop so that the cycle has left the stack first. It calls
        // QDialog::done directly, past the checks of the override, and ends with Rejected whatever
        // result was asked for.
        QTimer::singleShot(0, this, [this] { QDialog::done(QDialog::Rejected); });
    }
}

frmMacMap::Shown frmMacMap::ShowRecord(const QString &mapName, const QString &doorId, const ControllerAddress &address,
                                       const QString &record)
{
    const LiveRecord r = LiveRecord::Parse(record);
    if (r.event) {
        // An event belongs to the map of the controller's first reader's door.
        Recordset readers = ExecuteSql(QStringLiteral("select cDoorId from MJ_ReadInfo where cMacId=? order by cReadId"),
                                       {address.macId}, true);
        // Here a failed query and an empty one differ: failure keeps the record for the next pass,
        // while a controller with no readers counts as being on the shown map.
        if (!readers.IsOpen())
            return Shown::Again;
        const std::optional<bool> onMap = readers.Eof() ? true : MapStore::DoorOnMap(mapName, readers.Text(0));
        if (!onMap)
            return Shown::Again;
        // Cleared only after the lookups have succeeded, so a record that will be read again
        // leaves the panel alone. An event of another map still clears the person shown before.
        ClearPerson();
        if (!*onMap)
            return Shown::Done;
        // A code not listed makes no sound, yet the record counts as done and is not read again.
        switch (r.code) {
        case 140: PlaySound(5); break;
        case 141: PlaySound(2); break;
        case 142: PlaySound(3); break;
        case 143: PlaySound(4); break;
        case 148: PlaySound(8); break;
        default: break;
        }
        return Shown::Done;
    }
    // Passed or refused by the status alone, also while events are not shown apart.
    if (r.Passed())
        return ShowPassed(mapName, doorId, address, r.card, r.reader);
    return ShowRefused(mapName, doorId, address, r.card, r.reader, r.time);
}

void frmMacMap::ClearPerson()
{
    for (QLineEdit *box : {txtId, txtName, txtDepart, txtMapName, txtDoorId})
        box->clear();
    picPhoto->clear();
}

frmMacMap::Shown frmMacMap::ShowRefused(const QString &mapName, const QString &doorId, const ControllerAddress &address,
                                        const QString &card, QChar reader, const QString &time)
{
    // A reader the controller's list does not know shows the card all the same.
    std::optional<bool> onMap = true;
    // onMap stays true for a reader that is no digit or has no row. A known reader must belong to
    // the polled door, and that door must stand on the map. If door A is polled and the reader
    // belongs to door B, onMap becomes false: the panel is cleared, no row is added, and the
    // record is done.
    if (reader.isDigit()) {
        Recordset rs = ExecuteSql(QStringLiteral("select vImpact,cDoorId from MJ_ReadInfo where cMacId=? and cReadId=?"),
                                  {address.macId, QString(reader).toInt()}, true);
        if (!rs.IsOpen())
            return Shown::Again;
        if (!rs.Eof()) {
            const QString readerDoor = rs.Text(1).trimmed();
            onMap = readerDoor == doorId ? MapStore::DoorOnMap(mapName, readerDoor) : false;
        }
    }
    if (!onMap)
        return Shown::Again;
    ClearPerson();
    if (!*onMap)
        return Shown::Done;
    PlaySound(7);
    // Only display type 2 converts the number; with other types the card appears as the record
    // holds it.
    const QString shown = gCardShowType == 2 ? DisplayToCardNo(card) : card;
    // Passing the tree to the constructor appends the row and makes the tree its owner. The
    // columns are the map, the door id and the tip text followed by [card,time].
    auto *item = new QTreeWidgetItem(txtMessage, {mapName, doorId,
                                                  Text(QStringLiteral("Tip1")) + QLatin1Char('[') + shown + QLatin1Char(',') + time
                                                      + QLatin1Char(']')});
    txtMessage->setCurrentItem(item);
    txtMessage->scrollToItem(item);
    return Shown::Done;
}

frmMacMap::Shown frmMacMap::ShowPassed(const QString &mapName, const QString &doorId, const ControllerAddress &address,
                                       const QString &card, QChar reader)
{
    // The pause lets pending events run, and one of them may destroy the window. Gone tells the
    // caller to return at once, without using a member.
    QPointer<frmMacMap> alive(this);
    Yield::pause(0);
    if (!alive)
        return Shown::Gone;
    if (!reader.isDigit())
        return Shown::Done;
    // Every lookup first: one that fails leaves the record to the next pass, unheard and unshown.
    Recordset rs = ExecuteSql(QStringLiteral("select vImpact,cDoorId,lImpact from MJ_ReadInfo where cMacId=? and cReadId=?"),
                              {address.macId, QString(reader).toInt()}, true);
    if (!rs.IsOpen())
        return Shown::Again;
    // Unlike a refused card, a passed card at a reader without a row is dropped silently, because
    // the row supplies both the door to check and the choice of sound.
    if (rs.Eof())
        return Shown::Done;
    const std::optional<bool> onMap = MapStore::DoorOnMap(mapName, rs.Text(1));
    if (!onMap)
        return Shown::Again;
    if (!*onMap)
        return Shown::Done;
    // This is the last lookup that can fail. Sound and panel changes come after it, so a record
    // that is read again is not heard twice.
    Recordset person = ExecuteSql(QStringLiteral("select vEmp_id,vEmp_name,vDepart,photo from Employee where vCardNo=?"), {card}, true);
    if (!person.IsOpen())
        return Shown::Again;
    // The sound depends on the reader's lImpact alone, slot 5 for "1" and slot 6 otherwise. It
    // also plays for a card that belongs to no employee, for which the boxes then stay empty.
    PlaySound(rs.Text(2).trimmed() == QLatin1String("1") ? 5 : 6);
    ClearPerson();
    if (person.Eof())
        return Shown::Done;
    txtId->setText(person.Text(0));
    txtName->setText(person.Text(1));
    txtDepart->setText(person.Text(2));
    txtMapName->setText(mapName);
    txtDoorId->setText(doorId);
    // Straight from the stored bytes; a photo no reader can load shows none.
    QPixmap photo;
    // ClearPerson has already removed the previous photo, so missing or unreadable bytes leave the
    // frame empty instead of showing someone else's picture.
    const QByteArray bytes = person.Value(3).toByteArray();
    if (!bytes.isEmpty() && photo.loadFromData(bytes))
        picPhoto->setPixmap(photo);
    return Shown::Done;
}

void frmMacMap::ShowDoorState(const QString &doorId, const QString &states)
{
    if (states.size() != 4 || doorId.isEmpty())
        return;
    // The last digit of the door id is the door's number on its controller. A last character that
    // is no digit converts to 0 and fails the range check, as 5 to 9 do, which keeps the index
    // below within the four characters.
    const int door = doorId.right(1).toInt();
    if (door < 1 || door > 4)
        return;
    // The states run from door 4 on the left to door 1 on the right. With "0001", door 1 reads
    // position 4 - 1 = 3 and is open, while door 4 reads position 0 and is closed.
    const bool open = states.at(4 - door) == QLatin1Char('1');
    // A missing picture file leaves the button as it was.
    const QPixmap picture(DoorPictureFile(open));
    if (picture.isNull())
        return;
    for (QToolButton *button : m_board->DoorButtons()) {
        if (MapBoard::DoorIdOf(button) == doorId) {
            button->setIcon(QIcon(picture));
            button->setProperty("doorOpen", open);
        }
    }
}
