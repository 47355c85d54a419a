// The daily attendance report: the day rows of a date range, by department or employee, optionally
// only the days with lateness, early leave, overtime or absence; laid out for the shift in use
// (one pair of swipes, two pairs, or rotating shifts) with one column per leave type.
#pragma once

#include "attendance/WorkReportWindow.h"

class QDateEdit;

class frmWorkReportInfo : public WorkReportWindow {
    Q_OBJECT
public:
    explicit frmWorkReportInfo(QWidget *parent = nullptr);

    QDateEdit *txtBeginDate, *txtEndDate;

    // 3 with rotating shifts on; else 1 for the fixed shift of one period (or none), 2 for two.
    int ChooseLayout(bool *hasShift = nullptr) const;
    int Layout() const { return m_layout; }
    // "cmdRefar": lays the grid out again for the current shift settings; nothing is queried.
    void ApplyGridLayout();
    // The template of the print, by the settings as they are now.
    QString PrintTemplate() const;

protected:
    void BuildQuery() override;
    void FormatGrid() override;

private:
    int m_layout = 1;
};
