// The map view that the map window and the layout editor share: one tab per map, the shown map's
// picture in a scrollable viewport, and one button per door of that map at its stored place.
// Positions and sizes are kept in twips, so zooming out after zooming in puts every button back.
#pragma once

#include <QPixmap>
#include <QWidget>

class QLabel;
class QRect;
class QScrollBar;
class QTabBar;
class QToolButton;

class MapBoard final : public QWidget {
    Q_OBJECT
public:
    // Stored places and sizes count 15 twips to a pixel.
    static constexpr int kTwipsPerPixel = 15;

    explicit MapBoard(QWidget *parent = nullptr);

    // Whether a missing picture file is told ("MapFileNotExist" of `section`); the map window stays quiet.
    void SetMissingFileMessage(const QString &section) { m_missingSection = section; }

    // Rebuilds the tabs from the maps and shows the first map.
    void LoadMaps();
    // Shows the map of the current tab: its picture and its door buttons.
    void ShowMap();
    void SelectTab(int index);
    QString CurrentMapName() const;
    QTabBar *Tabs() const { return SSTab1; }
    // A panel between the tabs and the map.
    void InsertPanel(QWidget *panel);

    // Multiplies the picture's size, every button's place and size and its font by `factor`.
    void Zoom(double factor);
    void SetScrollRanges();

    QList<QToolButton *> DoorButtons() const { return m_doors; }
    static QString DoorIdOf(const QToolButton *button);
    // A button's place in twips, and moving it there.
    static QPoint TwipsOf(const QToolButton *button);
    void MoveDoor(QToolButton *button, double leftTwips, double topTwips);
    QSize PictureSizeTwips() const;
    QWidget *Picture() const;

signals:
    // The buttons of a newly shown map exist.
    void doorsShown();

private:
    void ClearDoors();
    void LoadPicture(const QString &file, bool tell);
    void PlaceDoor(QToolButton *button);
    void PlaceDoors();
    // A button's place and size in the picture's own coordinates.
    QRect DoorRect(const QToolButton *button) const;

    QTabBar *SSTab1;
    QWidget *Picture1;
    QLabel *picMap;
    QScrollBar *XPVScroll201, *XPHScroll201;
    QToolButton *cmdDoor_0;
    QList<QToolButton *> m_doors;
    QPixmap m_picture;
    double m_zoom = 1.0;
    QString m_missingSection;
    bool m_loading = false;
};
