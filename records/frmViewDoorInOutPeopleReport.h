// The in/out people report: for a period, each registered person's newest passage (door, time,
// reader), the counts of people last seen going in and going out, with filters, print and export.
#pragma once

#include "shell/ListWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVariantList>

class ACRptEngine;
class SplitPanel;

class frmViewDoorInOutPeopleReport : public ListWindow {
    Q_OBJECT
public:
    explicit frmViewDoorInOutPeopleReport(QWidget *parent = nullptr);

    // Loads the last query with its values.
    void LoadData() override;

    bool IsSearchView = false;
    QString GetInOutCondition(QVariantList *params) const;
    QString GetDoorCondition(QVariantList *params) const;

public slots:
    void cmdWorkData_Click();
    void QueryPeopleList();
    void cmdPrint_Click();
    void cmdTO_Click();
    void CmdBrowse_Click();

protected:
    void FormatGrid() override;

private:
    void Ticked(QListWidget *list, QListWidgetItem *item);

    QString m_sql;          // the last query, with
    QVariantList m_params;  // the values of its marks
    ACRptEngine *ACRptEngine1;
    bool m_building = false;
    bool m_queryAsked = false;
    QFrame *Frame1;
    QDateEdit *txtBeginDate, *txtEndDate;
    QLineEdit *beginTime, *endTime, *txtEmpId, *txtDoorInside, *txtPersonDoorOutside;
    QComboBox *cmbDepart;
    QPushButton *CmdBrowse;
    QListWidget *listInOut, *listAllReader;
    SplitPanel *SplitPanel1;
};
