// The map layout editor: maps added, changed and deleted, the doors of a map chosen, and door
// buttons dragged to their places (stored on release, or at once when a button meets the
// picture's right or bottom edge).
#pragma once

#include <QDialog>

class MapBoard;
class QAction;
class QToolBar;
class QToolButton;

class frmMacMapInfo final : public QDialog {
    Q_OBJECT
public:
    explicit frmMacMapInfo(QWidget *parent = nullptr);

    Q_INVOKABLE void AddMap();
    Q_INVOKABLE void EditMap();
    Q_INVOKABLE void DeleteMap();
    Q_INVOKABLE void ChooseMapDoors();
    MapBoard *Board() const { return m_board; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString Text(const QString &key) const;
    void SavePosition(QToolButton *button);

    QToolBar *ToolBarFrm;
    MapBoard *m_board;
    bool mDragging = false;
    QPoint mGrab;  // where the mouse took the button, from its top-left corner
};
