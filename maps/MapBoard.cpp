/*
 * Shows maps as tabs, with the current map's picture in a scrolling view and a button for each of
 * its doors. Choosing a tab leads to ShowMap, which drops the old buttons, loads the picture at
 * zoom 1 and makes the new buttons. A door's place is kept on its button in unzoomed twips, and
 * PlaceDoor derives the pixels from that, the zoom and the picture's position. The buttons are
 * siblings of the picture, not children, so whatever moves or resizes the picture must place them
 * again. SetScrollRanges does this last, after fitting the scroll bars to the content.
 */
#include "maps/MapBoard.h"

#include "core/DoorPictures.h"
#include "core/Globals.h"
#include "core/LangText.h"
#include "maps/MapStore.h"
#include "platform/Ui.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {
// The door button's size and the scroll bars' thickness, in twips.
constexpr double kDoorWidth = 1095, kDoorHeight = 735;

// Rounds to the nearest pixel, negative values too, instead of cutting off the fraction.
int Pixels(double twips) { return int(std::lround(twips / MapBoard::kTwipsPerPixel)); }

// The viewport: its own scroll bars stand on its right and bottom edges; they move the picture
// themselves (see MapBoard), so the area scrolls nothing of its own.
class MapViewport final : public QAbstractScrollArea {
public:
    using QAbstractScrollArea::QAbstractScrollArea;
    // May be empty: a resize that comes before the board has set it is simply passed over.
    std::function<void()> resized;

protected:
    void scrollContentsBy(int, int) override {}
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        if (resized)
            resized();
    }
};
} // namespace

MapBoard::MapBoard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MapBoard"));
    SSTab1 = new QTabBar(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setExpanding(false);
    SSTab1->setElideMode(Qt::ElideNone);
    SSTab1->setUsesScrollButtons(true);
    auto *viewport = new MapViewport(this);
    Picture1 = viewport;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    viewport->viewport()->setBackgroundRole(QPalette::Dark);
    Picture1->setMinimumSize(Pixels(3000), Pixels(2000));
    picMap = new QLabel(viewport->viewport());
    picMap->setObjectName(QStringLiteral("picMap"));
    // The label stretches its pixmap to its own size, so zooming needs no more than a resize of
    // the label.
    picMap->setScaledContents(true);
    picMap->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picMap->resize(0, 0);
    // Created without a parent; the scroll area takes ownership when the bars are set on it below.
    XPVScroll201 = new QScrollBar(Qt::Vertical);
    XPVScroll201->setObjectName(QStringLiteral("XPVScroll201"));
    XPHScroll201 = new QScrollBar(Qt::Horizontal);
    XPHScroll201->setObjectName(QStringLiteral("XPHScroll201"));
    viewport->setVerticalScrollBar(XPVScroll201);
    viewport->setHorizontalScrollBar(XPHScroll201);
    // With bars that come and go, a change of range would resize the viewport, and that would call
    // SetScrollRanges again.
    viewport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Set after the bars and the picture exist, because SetScrollRanges uses them all.
    viewport->resized = [this] { SetScrollRanges(); };
    // The hidden template every door button copies.
    cmdDoor_0 = new QToolButton(picMap);
    cmdDoor_0->setObjectName(QStringLiteral("cmdDoor_0"));
    cmdDoor_0->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const QPixmap door(DoorPictureFile(false));
    // A picture file that cannot be loaded gives a null pixmap; the style's folder icon then takes
    // its place.
    cmdDoor_0->setIcon(door.isNull() ? style()->standardIcon(QStyle::SP_DirIcon) : QIcon(door));
    cmdDoor_0->setIconSize(QSize(32, 32));
    cmdDoor_0->resize(Pixels(kDoorWidth), Pixels(kDoorHeight));
    cmdDoor_0->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(SSTab1);
    layout->addWidget(Picture1, 1);
    // Adding and removing tabs can change the current one, so LoadMaps sets m_loading to keep
    // half-built tabs from being shown.
    connect(SSTab1, &QTabBar::currentChanged, this, [this] {
        if (!m_loading)
            ShowMap();
    });
    // A bar value of 100 puts the picture's left edge 100 pixels left of the view. The doors do
    // not move with the picture by themselves and are placed again.
    connect(XPHScroll201, &QScrollBar::valueChanged, this, [this](int v) {
        picMap->move(-v, picMap->y());
        PlaceDoors();
    });
    connect(XPVScroll201, &QScrollBar::valueChanged, this, [this](int v) {
        picMap->move(picMap->x(), -v);
        PlaceDoors();
    });
}

QWidget *MapBoard::Picture() const { return picMap; }

// Index 1 is directly below the tab bar; a panel inserted later lands above an earlier one.
void MapBoard::InsertPanel(QWidget *panel) { static_cast<QVBoxLayout *>(layout())->insertWidget(1, panel); }

QString MapBoard::CurrentMapName() const { return SSTab1->count() > 0 ? SSTab1->tabText(SSTab1->currentIndex()) : QString(); }

// Setting the index that is already current gives no signal, so that map is reloaded directly.
void MapBoard::SelectTab(int index)
{
    if (index == SSTab1->currentIndex())
        ShowMap();
    else
        SSTab1->setCurrentIndex(index);
}

// Keeps at least one tab even when there are no maps; its name is empty, and ShowMap returns at
// once for an empty name.
void MapBoard::LoadMaps()
{
    const QList<MapRow> maps = MapStore::AllMaps();
    m_loading = true;
    ClearDoors();
    m_picture = QPixmap();
    picMap->clear();
    picMap->resize(0, 0);
    // Existing tabs are reused: with five tabs and three maps two are removed, with one tab and
    // three maps two are added.
    while (SSTab1->count() > qMax(1, int(maps.size())))
        SSTab1->removeTab(SSTab1->count() - 1);
    while (SSTab1->count() < qMax(1, int(maps.size())))
        SSTab1->addTab(QString());
    // Without this the remaining tab would keep the name of a map that is gone when the list is
    // empty.
    SSTab1->setTabText(0, QString());
    for (int i = 0; i < maps.size(); ++i) {
        SSTab1->setTabText(i, maps.at(i).name);
        // Each missing picture is told once while the maps load.
        if (!m_missingSection.isEmpty() && !QFileInfo(maps.at(i).file).isFile())
            Ui::MsgBox(LangText(m_missingSection, QStringLiteral("MapFileNotExist")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                       Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    }
    SSTab1->setCurrentIndex(0);
    m_loading = false;
    // The loop has already told of missing pictures. With the section empty ShowMap stays silent,
    // so the first map's picture is not reported twice; the section is put back afterwards.
    const QString keep = m_missingSection;
    m_missingSection.clear();
    ShowMap();
    m_missingSection = keep;
    // Needed for the case without maps, where ShowMap returned before setting the ranges.
    SetScrollRanges();
}

// The buttons are deleted at once, so a pointer to one kept from before must not be used
// afterwards.
void MapBoard::ClearDoors()
{
    qDeleteAll(m_doors);
    m_doors.clear();
}

void MapBoard::LoadPicture(const QString &file, bool tell)
{
    m_picture = QPixmap();
    picMap->clear();
    // A file missing or no picture leaves the map empty; its door buttons still stand.
    if (!QFileInfo(file).isFile()) {
        if (tell)
            Ui::MsgBox(LangText(m_missingSection, QStringLiteral("MapFileNotExist")), LangText(QStringLiteral("Public"), QStringLiteral("Error")),
                       Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
    } else {
        // A file that exists but cannot be read as a picture leaves m_picture null without a
        // message, and the label then shrinks to nothing.
        m_picture.load(file);
    }
    picMap->setPixmap(m_picture);
    picMap->resize(m_picture.size());
}

void MapBoard::ShowMap()
{
    const QString name = CurrentMapName();
    if (name.isEmpty())
        return;
    ClearDoors();
    const std::optional<MapRow> map = MapStore::FindMap(name);
    if (!map)
        return;
    m_zoom = 1.0;
    LoadPicture(map->file, !m_missingSection.isEmpty());
    // Brings the picture's position into the range of the new picture before the buttons are
    // placed relative to it; the second call below takes in the buttons as well.
    SetScrollRanges();
    for (const MapDoor &door : MapStore::DoorsOfMap(map->id)) {
        // Beside the picture, not on it: a button reaching past the picture's edge shows whole.
        auto *button = new QToolButton(picMap->parentWidget());
        // Numbering starts at 1, as cmdDoor_0 is the template.
        button->setObjectName(QStringLiteral("cmdDoor_%1").arg(m_doors.size() + 1));
        button->setToolButtonStyle(cmdDoor_0->toolButtonStyle());
        button->setIcon(cmdDoor_0->icon());
        button->setIconSize(cmdDoor_0->iconSize());
        button->setFont(cmdDoor_0->font());
        button->setText(door.name);
        button->setProperty("doorId", door.doorId);
        button->setProperty("twipX", double(door.x));
        button->setProperty("twipY", double(door.y));
        m_doors << button;
        PlaceDoor(button);
        button->show();
    }
    SetScrollRanges();
    // Sent once the buttons are in place, and not when the tab has no name or the map is not
    // found.
    emit doorsShown();
}

QString MapBoard::DoorIdOf(const QToolButton *button) { return button->property("doorId").toString(); }

// The properties hold fractions after MoveDoor, so they are rounded to whole twips here.
QPoint MapBoard::TwipsOf(const QToolButton *button)
{
    return QPoint(int(std::lround(button->property("twipX").toDouble())), int(std::lround(button->property("twipY").toDouble())));
}

// Expects unzoomed twips measured from the picture's corner. A place outside the picture is
// allowed, since the scroll ranges grow to reach the button.
void MapBoard::MoveDoor(QToolButton *button, double leftTwips, double topTwips)
{
    button->setProperty("twipX", leftTwips);
    button->setProperty("twipY", topTwips);
    PlaceDoor(button);
    SetScrollRanges();
}

// Sizes start from the template's font and fixed twips, not from the button's present size, so
// repeated calls at the same zoom give the same result. Font and icon must be set before the size
// hint is asked.
void MapBoard::PlaceDoor(QToolButton *button)
{
    QFont font = cmdDoor_0->font();
    font.setPointSizeF(font.pointSizeF() * m_zoom);
    button->setFont(font);
    button->setIconSize(QSize(Pixels(480 * m_zoom), Pixels(480 * m_zoom)));
    // The door's whole name shows: a long one widens its button past the usual size.
    const QSize fit = button->sizeHint();
    // At zoom 2 a door at 1500 twips stands 3000 twips from the picture's left edge; with the
    // picture scrolled 40 pixels to the right, the button's x is 40 pixels less.
    button->setGeometry(picMap->x() + Pixels(button->property("twipX").toDouble() * m_zoom),
                        picMap->y() + Pixels(button->property("twipY").toDouble() * m_zoom),
                        qMax(Pixels(kDoorWidth * m_zoom), fit.width()), qMax(Pixels(kDoorHeight * m_zoom), fit.height()));
}

void MapBoard::PlaceDoors()
{
    for (QToolButton *button : m_doors)
        PlaceDoor(button);
}

// Relative to the picture's corner, so it does not depend on scrolling: a button at x 50 with the
// picture at -100 gives 150.
QRect MapBoard::DoorRect(const QToolButton *button) const { return button->geometry().translated(-picMap->pos()); }

// Measures the label as shown, so the result includes the zoom, unlike TwipsOf.
QSize MapBoard::PictureSizeTwips() const { return picMap->size() * kTwipsPerPixel; }

// Factors multiply: 1.25 applied twice gives 1.5625. The size is computed from the original
// picture, so rounding does not build up over many steps. Without a picture just the doors are
// scaled.
void MapBoard::Zoom(double factor)
{
    m_zoom *= factor;
    if (!m_picture.isNull())
        picMap->resize(int(std::lround(m_picture.width() * m_zoom)), int(std::lround(m_picture.height() * m_zoom)));
    // Has to come before the ranges are set, as those are measured from the buttons' geometry.
    for (QToolButton *button : m_doors)
        PlaceDoor(button);
    SetScrollRanges();
}

void MapBoard::SetScrollRanges()
{
    // What scrolls is the picture and every door button on or beside it; at a bar's end its far
    // edge meets the view's (whole pixels: any picture size, not 16-bit twips).
    QRect content(QPoint(0, 0), picMap->size());
    for (const QToolButton *button : m_doors)
        content |= DoorRect(button);
    const QSize view = static_cast<QAbstractScrollArea *>(Picture1)->viewport()->size();
    // Taken before setRange, which may change a bar's value and so move the picture through
    // valueChanged.
    const QPoint shown = -picMap->pos();
    // QRect::right() is the last pixel inside, hence the 1: content 800 wide in a view of 500
    // gives 799 + 1 - 500 = 300. A door reaching 40 pixels left of the picture makes the minimum
    // -40. Content that fits gives 0 to 0.
    XPHScroll201->setRange(qMin(0, content.left()), qMax(0, content.right() + 1 - view.width()));
    XPVScroll201->setRange(qMin(0, content.top()), qMax(0, content.bottom() + 1 - view.height()));
    XPHScroll201->setPageStep(qMax(1, view.width()));
    XPVScroll201->setPageStep(qMax(1, view.height()));
    // A range that no longer holds the place shown moves the picture back into it.
    if (XPHScroll201->value() != shown.x())
        picMap->move(-XPHScroll201->value(), picMap->y());
    if (XPVScroll201->value() != shown.y())
        picMap->move(picMap->x(), -XPVScroll201->value());
    // The picture may have been moved just above without a signal from the bars, so the doors
    // follow it here.
    PlaceDoors();
}
