// The button-event report and the alarm report: one window configured twice. Each lists its
// record table within a date range (the end day's next midnight included) for the ticked doors,
// prints through its template and exports the list.
#pragma once

#include "shell/ListWindow.h"

#include <QDateEdit>
#include <QFrame>
#include <QListWidget>
#include <QVariantList>

class ACRptEngine;
class SplitPanel;

class RecordEventReport : public ListWindow {
    Q_OBJECT
    Q_PROPERTY(bool IsQueried MEMBER IsQueried)
public:
    struct Kind {
        const char *section;   // window name and language section
        int functionId;        // 24 or 25
        const char *table;     // MJ_MacANRecord or MJ_MacJBRecord
        const char *dataSet;   // data set and template name
        int exportAlsoNeeds;   // a right position the export needs besides the export flag (0: none)
        bool lastRowCurrent;   // the list's current row after a load: the last, else the first
    };
    RecordEventReport(const Kind &kind, QWidget *parent = nullptr);

    // Loads the last query with its values; the current row is the last or the first.
    void LoadData() override;

    bool IsQueried = false;
    // " and R.cDoorId in(?,...)" for the ticked doors; empty when none or "All" is ticked.
    QString GetReaderFilter(QVariantList *params) const;

public slots:
    void cmdFind_Click();
    void cmdTO_Click();
    void cmdPrint_Click();

protected:
    void FormatGrid() override;

private:
    void ItemChanged(QListWidgetItem *item);

    Kind m_kind;
    QString m_sql;          // the last query, with
    QVariantList m_params;  // the values of its marks
    ACRptEngine *ACRptEngine1;
    QFrame *Frame1;
    QDateEdit *txtBeginDate, *txtEndDate;
    QListWidget *listAllReader;
    SplitPanel *SplitPanel1;
};

class frmViewANReport : public RecordEventReport {
    Q_OBJECT
public:
    explicit frmViewANReport(QWidget *parent = nullptr);
};

class frmViewJBReport : public RecordEventReport {
    Q_OBJECT
public:
    explicit frmViewJBReport(QWidget *parent = nullptr);
};
