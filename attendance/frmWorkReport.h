// The monthly attendance report: the month rows the attendance calculation stored for one month,
// by department or employee, optionally only those with lateness, early leave, overtime or
// absence; with one column per leave type.
#pragma once

#include "attendance/WorkReportWindow.h"

class QDateEdit;

class frmWorkReport : public WorkReportWindow {
    Q_OBJECT
public:
    explicit frmWorkReport(QWidget *parent = nullptr);

    QDateEdit *dtpYearMonth;

    // The month as the calculation keys it: year, "-", month without a leading zero (2024-3).
    QString YearMonth() const;

protected:
    void BuildQuery() override;
    void FormatGrid() override;
};
