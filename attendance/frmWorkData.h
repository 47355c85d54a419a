// The attendance run: a month or a date range, all employees, a department or one employee,
// calculated one employee after the other with progress, a stop between two employees and a
// summary at the end.
#pragma once

#include <QDateTime>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class frmWorkData final : public QDialog {
    Q_OBJECT
public:
    explicit frmWorkData(QWidget *parent = nullptr);

    void cmdSubmit_Click();
    void cmdStop_Click();
    void SetMonthDates();
    // Employees calculated per read of their rows (tests make groups small).
    void SetGroupSize(int size) { m_groupSize = qMax(1, size); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Build();
    void LayOut();
    void LoadMonths();
    void LoadDepartList();
    void LoadCaption();
    void TimeAassayData();
    void ToIdle(const QString &status);
    bool RefuseCloseWhileRunning();

    QComboBox *cmbYearMonth, *cmbDepart;
    QDateEdit *dtpBeginDate, *dtpEndDate;
    QLineEdit *txtEmployee;
    QPushButton *cmdSubmit, *cmdStop;
    QProgressBar *ProcBar;
    QLabel *lblMessage;
    QLabel *Label[7]; // Label1 to Label6
    QGroupBox *Frame1, *frmRounad;

    int m_running = 0;
    bool m_inRun = false;      // the run's loop is under way
    bool m_closeAsked = false; // the window closes once the run has stopped
    QDateTime m_start;
    int m_groupSize = 200;
};
