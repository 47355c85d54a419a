// The map window: the building's maps with a button per door, zoomed and scrolled; while the
// live display runs, each tick reads one new record a door of the shown map and shows the person
// let through, refused cards and the doors' open or closed pictures. It stores nothing.
#pragma once

#include "controllers/ControllerExchange.h"
#include "records/DoorPollStep.h"

#include <QDialog>
#include <QHash>

class MapBoard;
class QAction;
class QLabel;
class QLineEdit;
class QTimer;
class QToolBar;
class QTreeWidget;

class frmMacMap final : public QDialog {
    Q_OBJECT
public:
    explicit frmMacMap(QWidget *parent = nullptr);
    ~frmMacMap() override;

    Q_INVOKABLE void OpenMapEditor();
    Q_INVOKABLE void ZoomMapIn();
    Q_INVOKABLE void ZoomMapOut();
    Q_INVOKABLE void StartMapPoll();
    Q_INVOKABLE void StopMapPoll();
    // One pass over the doors of the shown map.
    void MapPollCycle();
    bool Polling() const;
    bool CycleRunning() const { return m_cycleRunning; }
    void PlaySound(int slot);  // 2 to 8

    MapBoard *Board() const { return m_board; }
    ControllerExchange &Exchange() { return m_exchange; }

public slots:
    void done(int result) override;

private:
    QString Text(const QString &key) const;
    void LoadCaption();
    // What became of a record read at a door: shown (or not for this map), kept to be read again
    // at the next pass because a lookup failed, or the window went away meanwhile.
    enum class Shown { Done, Again, Gone };
    // Shows one record read at `doorId`'s controller.
    Shown ShowRecord(const QString &mapName, const QString &doorId, const ControllerAddress &address, const QString &record);
    Shown ShowRefused(const QString &mapName, const QString &doorId, const ControllerAddress &address, const QString &card,
                      QChar reader, const QString &time);
    Shown ShowPassed(const QString &mapName, const QString &doorId, const ControllerAddress &address, const QString &card,
                     QChar reader);
    void ShowDoorState(const QString &doorId, const QString &states);
    void ClearPerson();

    QToolBar *ToolBarFrm;
    QList<QAction *> m_tools;
    MapBoard *m_board;
    QWidget *Frame2;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *picPhoto;
    QLineEdit *txtId, *txtName, *txtDepart, *txtMapName, *txtDoorId;
    QTreeWidget *txtMessage;
    QTimer *Timer1;

    ControllerExchange m_exchange;
    DoorPollStep m_step{m_exchange};
    // The next record to read at each door of the shown map, by door id (0: not positioned).
    QHash<QString, int> m_recIndex;
    QHash<QString, QString> m_macIds;  // the controller of each door polled, by door id
    bool m_cycleRunning = false;
    bool m_closeAsked = false;
};
