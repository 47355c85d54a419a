// Remote door control: the doors of an area, chosen in the door list, are tested ("18", once per
// run of one controller's doors), opened ("1A"), held open ("16"), checked after an opening
// ("18", then "20"), read back ("18": mode and delay) and given a new open delay ("22"); one
// result row a door. The operations are disabled while one of them runs.
#pragma once

#include "controllers/ControllerExchange.h"
#include "controllers/ControllerWindows.h"

#include <QWidget>
#include <functional>

class CoolGrid;
class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QToolBar;
class QTreeWidget;
class SplitPanel;

class frmMacOpendoor final : public QWidget {
    Q_OBJECT
public:
    explicit frmMacOpendoor(QWidget *parent = nullptr);

    Q_INVOKABLE void BuildLV();
    Q_INVOKABLE void BuildAreaTree();
    Q_INVOKABLE void ShowAreaDoors();
    Q_INVOKABLE void ToggleDoorSort();
    Q_INVOKABLE void cmdTestMac_Click();
    Q_INVOKABLE void cmdOpenDoor_Click();
    Q_INVOKABLE void cmdOpenDoorTemp_Click();
    Q_INVOKABLE void cmdDoorProperty_Click();
    // Runs the action of context-menu item `id` (1 to 8).
    Q_INVOKABLE void RunMenuItem(int id);
    // Sends the typed delay to the current door's controller and says how it went.
    void UploadDoorDelay(const QString &newDelay);
    // True when the door's state bit is set in its controller's newest record.
    bool GetDoorState(const QString &doorId);

    ControllerExchange &Exchange() { return m_exchange; }
    QMenu *PopupMenu() const { return m_popup; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildControls();
    void LayOut();
    void ConnectControls();
    void LoadCaption();
    QString Text(const QString &key) const;
    QList<QListWidgetItem *> SelectedDoors() const;
    QListWidgetItem *CurrentDoor() const;
    // The operations share one run: false (nothing done) while another runs.
    bool BeginOperation();
    // Runs `act` for every chosen door in list order, the window answering between doors; "DoorSele"
    // when none is chosen; a run-time error ends the run with its report. False when the run did
    // not start or ended on an error.
    bool ForEachChosenDoor(const QString &procedure, const std::function<void(QListWidgetItem *)> &act);
    // Sends an opening command; with a check delay, waits and checks the door.
    QString OpenResult(const QString &doorId, const QString &command, bool keyed, const QString &ok, const QString &failed);
    void EndOperation();
    void ShowDoorSele();
    // The chosen check delay in seconds; 0: no check.
    int CheckDelay() const;
    // Waits the check delay while the window keeps responding, then checks the door.
    bool CheckedOpen(const QString &doorId);
    void ChangeDoorDelay();
    void RenameDoor();
    void BuildDoorPropertyText(const QString &doorId, const QString &doorName, const QString &reply);

    QToolBar *ToolBarFrm;
    QTreeWidget *TV;
    QListWidget *ListView;
    CoolGrid *m_results;  // "CoolGrid"
    QPlainTextEdit *txtDoorProperty;
    QComboBox *cmbCheckDelay;
    QLineEdit *Text2, *Text3;
    SplitPanel *SplitPanel1, *SplitPanel2, *SplitPanel3;
    QMenu *m_popup;
    QList<QAction *> m_toolActions;
    ControllerExchange m_exchange;
    CloseDeferral m_deferral{this};
    bool isSortByMac = false;
    bool m_running = false;
};
