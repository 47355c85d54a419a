// The upload of the timed-opening schedule: the doors with ticks, a result list, and one command
// "12" per ticked door, the stored week while timed opening is in force, else the empty week.
#pragma once

#include "controllers/ControllerExchange.h"
#include "controllers/ControllerWindows.h"

#include <QDialog>

class CoolGrid;
class QAction;
class QToolBar;

class frmMacUpTimeOpenDoor : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool TimedOpening MEMBER TimedOpening)
public:
    explicit frmMacUpTimeOpenDoor(QWidget *parent = nullptr);

    // Whether timed opening is in force; read from the schedule window at each upload.
    bool TimedOpening = true;
    void BindGrid();
    void LoadDoors();
    void cmdUpTime_Click_New();
    bool Running() const { return m_running; }
    ControllerExchange &Exchange() { return m_exchange; }

    CoolGrid *Grid;       // objectName "CoolGrid"
    CoolGrid *ResultGrid; // objectName "CoolGrid1"
    QToolBar *ToolBarFrm;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QString T(const char *key) const;
    void SetBusy(bool busy);

    ControllerExchange m_exchange;
    CloseDeferral m_deferral{this};
    bool m_running = false;
    bool m_stop = false;
    QList<QAction *> m_actions;
};
