// Schedule generation: a shift rule laid over a date range for the chosen employees.
#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class frmMoreShiftEmp final : public QDialog {
    Q_OBJECT
public:
    explicit frmMoreShiftEmp(QWidget *parent = nullptr);

    // The weekday's language text, 1 Sunday to 7 Saturday; empty for any other value.
    Q_INVOKABLE QString ReturnWeekStr(int day) const;
    void cmdFind_Click();
    void CmdBrowse_Click();
    void cmdAllFrom1_Click();
    void cmdOneFrom1_Click();
    void cmdOneTo1_Click();
    void cmdAllTo1_Click();
    void cmdSave_Click();

private:
    void Build();
    void LayOut();
    void LoadCaption();
    void SetupList(QTreeWidget *list);
    void ShowWeekdays();
    void Tell(const char *key, bool success = false);

    QDateEdit *txtBeginDate, *txtEndDate;
    QLabel *lblBeginWeek, *lblEndWeek, *Label7, *Label3, *Label1, *Label4, *Label6;
    QComboBox *cmdMoreShiftRule, *cmbDepart;
    QLineEdit *txtEmpId;
    QGroupBox *Frame1;
    QPushButton *CmdBrowse, *cmdFind, *cmdAllFrom1, *cmdOneFrom1, *cmdOneTo1, *cmdAllTo1, *cmdSave, *cmdCancel;
    QTreeWidget *ListView1, *ListView2;
    QProgressBar *ProcBar1;
};
