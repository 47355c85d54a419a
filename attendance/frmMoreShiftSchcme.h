// The day schedules of a month: one grid row per employee with a shift code per day, changed day
// by day in the grid, deleted by employee and month, generated, imported and exported.
#pragma once

#include "shell/ListWindow.h"

#include <QHash>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frmMoreShiftSchcme final : public ListWindow {
    Q_OBJECT
public:
    explicit frmMoreShiftSchcme(QWidget *parent = nullptr);

    Q_INVOKABLE void QuerySchedule();
    void SetScheduleGrid();
    void CoolGrid_AfterEdit(int row, int col);
    void DeleteMonthSchedules();
    void CmdBrowse_Click();
    // The shift code of a shift id, as the day cells show it.
    QString GetShiftName(int shiftId) const;

private:
    QFrame *Frame1;
    QDateEdit *dtpYearMonth;
    QComboBox *cmbDepart;
    QLineEdit *txtEmpId;
    QPushButton *CmdBrowse;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QHash<int, QString> m_shiftNames;
};
