// The lift card-record report and the lift alarm-record report: one window configured twice.
// Each lists its record table within a period (the end time's whole minute included), joined with
// the lift controllers (and, for card records, the holders), prints through its template and
// exports its grid.
#pragma once

#include "shell/ListWindow.h"

#include <QVariantList>

class ACRptEngine;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TimeTextBox;

class LiftRecordReport : public ListWindow {
    Q_OBJECT
public:
    struct Kind {
        const char *section;   // window name and language section
        int functionId;        // 70 or 71
        const char *dataSet;   // the print's data set
        const char *templ;     // and its template
        bool holders;          // card records: department and employee filters
    };
    LiftRecordReport(const Kind &kind, QWidget *parent = nullptr);

    void LoadData() override;
    bool HasQuery() const { return !m_sql.isEmpty(); }

public slots:
    void cmdFind_Click();
    void cmdPrint_Click();
    void cmdExport_Click();
    void CmdBrowse_Click();

protected:
    void FormatGrid() override;

private:
    Kind m_kind;
    QString m_sql;          // the last query; empty before a Find and after a refused one
    QVariantList m_params;
    ACRptEngine *ACRptEngine1;
    QFrame *Frame1;
    QDateEdit *txtBeginDate, *txtEndDate;
    TimeTextBox *beginTime, *endTime;
    QLabel *Label3 = nullptr, *Label4 = nullptr;
    QComboBox *cmbDepart = nullptr;
    QLineEdit *txtEmpId = nullptr;
    QPushButton *CmdBrowse = nullptr;
};

class frmLiftReportDetail : public LiftRecordReport {
    Q_OBJECT
public:
    explicit frmLiftReportDetail(QWidget *parent = nullptr);
};

class frmLiftBJReportDetail : public LiftRecordReport {
    Q_OBJECT
public:
    explicit frmLiftBJReportDetail(QWidget *parent = nullptr);
};
