// Task planning: chosen guards get one route at one date and time (AddTask), and every task up
// to a date and time is cleared (ClearTask); each in one transaction.
#pragma once

#include <QDialog>
#include <functional>

class CardChooser;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TimeTextBox;

class frmPatrolTaskAdd final : public QDialog {
    Q_OBJECT
public:
    explicit frmPatrolTaskAdd(QWidget *parent = nullptr);

    // Called after tasks were added or cleared (the task list reloads).
    std::function<void()> TasksChanged;

    CardChooser *Chooser;
    QTreeWidget *ListView3, *ListView4;
    QPushButton *cmdAdd, *cmdDel, *cmdTaskAdd, *cmdTaskClear, *cmdQuit;
    QDateEdit *dtpDate;
    TimeTextBox *txtTime;

    void cmdAdd_Click();
    void cmdDel_Click();
    void cmdTaskAdd_Click();
    void cmdTaskClear_Click();

private:
    void Build();
    void LoadRoutes();
    QString PatrolTimeText() const;

    QGroupBox *Frame1, *Frame2;
    QLabel *Label1;
};
