// Remote door state: holds chosen doors open or closed or sets them online ("39", one command a
// door) and tests their controllers ("18", once a controller), writing one result row each. It
// stores nothing. The actions stay disabled while a pass runs.
#pragma once

#include "controllers/ControllerExchange.h"
#include "controllers/ControllerWindows.h"

#include <QString>
#include <QWidget>

class CoolGrid;
class QAction;
class QListWidget;
class QMenu;
class QToolBar;
class SplitPanel;

class frmSetDoorWay : public QWidget {
    Q_OBJECT
public:
    explicit frmSetDoorWay(QWidget *parent = nullptr);

    Q_INVOKABLE void BuildLV();
    Q_INVOKABLE void cmdTestMac_Click();
    // state: 1 hold open, 2 hold closed, 3 online.
    Q_INVOKABLE void UpDoorCommandWay(int state);
    // Runs the action of toolbar button / menu item `id` (1 to 7).
    Q_INVOKABLE void RunAction(int id);

    ControllerExchange &Exchange() { return m_exchange; }
    QMenu *PopupMenu() const { return m_popup; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void SetActionsEnabled(bool enabled);
    // The selected doors, in list order: key (door id) and text (door name).
    QList<QPair<QString, QString>> SelectedDoors() const;
    QString Text(const QString &key) const;

    QListWidget *ListView;
    CoolGrid *m_results; // "CoolGrid"
    QToolBar *ToolBarFrm;
    SplitPanel *SplitPanel1;
    QMenu *m_popup;
    QList<QAction *> m_actions; // ids 1 to 7
    ControllerExchange m_exchange;
    CloseDeferral m_deferral{this};
};
