/*
 * Runs a modal map editor: toolbar actions open dialogs or change the map store, then have the
 * board reload, so the view follows the stored data. Maps are picked by the name current on the
 * board and looked up again in the store for their id. Door buttons belong to the board; an event
 * filter set on them here turns mouse events into moves, with places kept in twips and mouse
 * offsets in pixels. The drag state is shared by press, move and release.
 */
#include "maps/frmMacMapInfo.h"

#include "core/Globals.h"
#include "core/LangText.h"
#include "core/Rights.h"
#include "maps/MapBoard.h"
#include "maps/MapStore.h"
#include "maps/frmMacMapAdd.h"
#include "maps/frmMacMapDoor.h"
#include "platform/Ui.h"
#include "shell/NamedAction.h"

#include <QAction>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kMacMapInfoSection = QStringLiteral("frmMacMapInfo");
// The map window's function: deleting a map needs its delete right.
constexpr int kMapFunction = 20;

struct MacMapInfoTool {
    const char *key;
    const char *caption;
    QStyle::StandardPixmap picture;
};
// The row order is a contract: the constructor connects the actions by position, so a row moved or
// inserted here needs the tools[] indexes changed with it.
const MacMapInfoTool kMacMapInfoTools[] = {
    {"cmdAdd", "Add", QStyle::SP_FileDialogNewFolder},
    {"cmdDel", "Dele", QStyle::SP_TrashIcon},
    {"cmdEdit", "Update", QStyle::SP_FileDialogDetailedView},
    {"cmdDoorAdd", "DoorSet", QStyle::SP_DirIcon},
    {"cmdExit", "Close", QStyle::SP_DialogCancelButton},
};
} // namespace

frmMacMapInfo::frmMacMapInfo(QWidget *parent) : QDialog(parent)
{
    setObjectName(kMacMapInfoSection);
    if (parent)
        setWindowIcon(parent->window()->windowIcon());
    ToolBarFrm = new QToolBar(this);
    ToolBarFrm->setObjectName(QStringLiteral("ToolBarFrm"));
    ToolBarFrm->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QList<QAction *> tools;
    for (const MacMapInfoTool &def : kMacMapInfoTools)
        tools << AddNamedAction(ToolBarFrm, QLatin1String(def.key), Text(QLatin1String(def.caption)), style()->standardIcon(def.picture));
    m_board = new MapBoard(this);
    m_board->SetMissingFileMessage(kMacMapInfoSection);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBarFrm);
    layout->addWidget(m_board, 1);
    connect(tools[0], &QAction::triggered, this, &frmMacMapInfo::AddMap);
    connect(tools[1], &QAction::triggered, this, &frmMacMapInfo::DeleteMap);
    connect(tools[2], &QAction::triggered, this, &frmMacMapInfo::EditMap);
    connect(tools[3], &QAction::triggered, this, &frmMacMapInfo::ChooseMapDoors);
    connect(tools[4], &QAction::triggered, this, &QDialog::reject);
    // Connected before the first LoadMaps, so that doors shown during that load are not missed.
    // Installing the same filter on a button again does not make it run twice.
    connect(m_board, &MapBoard::doorsShown, this, [this] {
        for (QToolButton *button : m_board->DoorButtons())
            button->installEventFilter(this);
    });
    m_board->LoadMaps();
    setWindowTitle(Text(QStringLiteral("Caption")));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
}

QString frmMacMapInfo::Text(const QString &key) const { return LangText(kMacMapInfoSection, key); }

// The inner block destroys the dialog before the board reloads; the reload also follows a
// cancelled dialog.
void frmMacMapInfo::AddMap()
{
    {
        frmMacMapAdd dialog(this);
        dialog.iMapId = 0;
        Ui::RunModal(&dialog);
    }
    m_board->LoadMaps();
}

void frmMacMapInfo::EditMap()
{
    const QString name = m_board->CurrentMapName();
    if (name.isEmpty())
        return;
    if (const std::optional<MapRow> map = MapStore::FindMap(name)) {
        frmMacMapAdd dialog(this);
        dialog.iMapId = map->id;
        dialog.SetTexts(map->name, map->file);
        Ui::RunModal(&dialog);
    }
    m_board->LoadMaps();
}

// The right is checked before the question is asked, and the map is looked up only after a Yes; if
// its name is gone by then, nothing is deleted and the board just reloads.
void frmMacMapInfo::DeleteMap()
{
    const QString name = m_board->CurrentMapName();
    if (name.isEmpty())
        return;
    if (!HasRight(gUserRights, kMapFunction, RightKind::Delete)) {
        ShowNoRight(RightKind::Delete, QString::number(kMapFunction));
        return;
    }
    if (Ui::MsgBox(Text(QStringLiteral("DeleAsk")), LangText(QStringLiteral("Public"), QStringLiteral("Error")), Ui::Icon::Exclamation,
                   Ui::Buttons::YesNo, this)
        != Ui::Answer::Yes)
        return;
    if (const std::optional<MapRow> map = MapStore::FindMap(name))
        MapStore::DeleteMap(map->id);
    m_board->LoadMaps();
}

void frmMacMapInfo::ChooseMapDoors()
{
    const QString name = m_board->CurrentMapName();
    if (name.isEmpty())
        return;
    const std::optional<MapRow> map = MapStore::FindMap(name);
    if (!map)
        return;
    {
        frmMacMapDoor dialog(this);
        dialog.iMapId = map->id;
        // Must follow the setting of iMapId, which tells the dialog whose doors to list.
        dialog.Form_Load();
        Ui::RunModal(&dialog);
    }
    m_board->ShowMap();
}

// Returning true keeps press, move and release from the button itself, so a drag never becomes a
// click.
bool frmMacMapInfo::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    if (!button || !m_board->DoorButtons().contains(button))
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        mDragging = true;
        // Relative to the button, which moves along: grabbed at x 10, an event at x 14 shifts it 4
        // pixels, and the pointer is then over x 10 again, so offsets do not add up.
        mGrab = static_cast<QMouseEvent *>(event)->position().toPoint();
        return true;
    case QEvent::MouseMove: {
        // After an edge has ended the drag, moves are swallowed until the next press.
        if (!mDragging)
            return true;
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QSize picture = m_board->PictureSizeTwips();
        const QSize size = button->size() * MapBoard::kTwipsPerPixel;
        QPoint place = MapBoard::TwipsOf(button);
        bool edge = false;
        // No lower bound: a button may go past the left or top edge; the right and bottom edges
        // stop it and store the place at once.
        const int left = place.x() + (at.x() - mGrab.x()) * MapBoard::kTwipsPerPixel;
        // With a picture 6000 wide and a button 900 wide, left 5100 still fits; 5200 would reach
        // 6100, so the button is set to 5100 and the drag ends.
        if (left + size.width() <= picture.width()) {
            place.setX(left);
        } else {
            place.setX(picture.width() - size.width());
            edge = true;
        }
        const int top = place.y() + (at.y() - mGrab.y()) * MapBoard::kTwipsPerPixel;
        if (top + size.height() <= picture.height()) {
            place.setY(top);
        } else {
            place.setY(picture.height() - size.height());
            edge = true;
        }
        // Moved before saving, because SavePosition reads the place back from the button.
        m_board->MoveDoor(button, place.x(), place.y());
        if (edge) {
            mDragging = false;
            SavePosition(button);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        mDragging = false;
        SavePosition(button);
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void frmMacMapInfo::SavePosition(QToolButton *button)
{
    const QPoint place = MapBoard::TwipsOf(button);
    MapStore::SaveDoorPosition(MapBoard::DoorIdOf(button), place.x(), place.y());
}
