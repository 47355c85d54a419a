// The two patrol reports, one window configured twice: the detail rows of a date range
// (frmPatrolReport) and the month counts of a month (frmPatrolStatistics), narrowed by
// department or employee and by result types, with the analysis run, export and print.
#pragma once

#include "shell/BoundListWindow.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

class PatrolReportWindow : public BoundListWindow {
    Q_OBJECT
public:
    QComboBox *cmbDepart;
    QLineEdit *txtEmpId;
    QPushButton *cmdBrowse;
    QDateEdit *txtBeginDate = nullptr, *txtEndDate = nullptr; // the detail report
    QDateEdit *dtpYearMonth = nullptr;                        // the monthly statistics
    QCheckBox *chkWork;
    QGroupBox *frameMoreCon;
    QCheckBox *chkMoreCon[4];

    void Query();
    void cmdBrowse_Click();
    void cmdWork_Click();

protected:
    PatrolReportWindow(const QString &section, int functionId, bool monthly, QWidget *parent);
    void FormatGrid() override;

private:
    void BuildFilters();
    QString DetailQuery(QVariantList *params) const;
    QString MonthQuery(QVariantList *params) const;
    // " and E.vemp_id=?" for a typed employee number, else " and E.vDepart=?" for a chosen
    // department, else nothing.
    QString ChoiceCondition(QVariantList *params) const;

    bool m_monthly;
};

class frmPatrolReport final : public PatrolReportWindow {
    Q_OBJECT
public:
    explicit frmPatrolReport(QWidget *parent = nullptr);
};

class frmPatrolStatistics final : public PatrolReportWindow {
    Q_OBJECT
public:
    explicit frmPatrolStatistics(QWidget *parent = nullptr);
};
