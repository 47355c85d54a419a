// The task editor: one task's guard, route and time; the guard's and the route's names shown as
// they are entered, and a save only when both are found and the time is valid.
#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TimeTextBox;

class frmPatrolTaskUpdate final : public QDialog {
    Q_OBJECT
public:
    explicit frmPatrolTaskUpdate(QWidget *parent = nullptr);

    QLineEdit *txtTaskId;
    QComboBox *cmbEmp, *cmbPatrolRoute;
    QLabel *lblEmpName, *lblPatrolRoute;
    QDateEdit *dtpDate;
    TimeTextBox *txtTime;
    QPushButton *cmdSave, *cmdCancel;

    void cmdSave_Click();

private:
    void Build();
    void LoadLists();
    void LookUpEmployee(bool clearFirst);
    void LookUpRoute(bool clearFirst);
};
