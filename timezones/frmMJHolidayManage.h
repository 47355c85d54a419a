// The access holidays: a fixed set of numbered slots, listed, changed one at a time in the editor,
// printed, exported, and sent to or cleared on the controllers through the upload window.
#pragma once

#include "shell/ListWindow.h"

#include <QDialog>

class ACRptEngine;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TimeTextBox;

class frmMJHolidayManageAdd : public QDialog {
    Q_OBJECT
public:
    explicit frmMJHolidayManageAdd(QWidget *parent = nullptr);
    void cmdOK_Click();

    QLineEdit *txtMJHolidayId;
    QCheckBox *chkApply;
    QDateEdit *dtpBeginD, *dtpEndD;
    TimeTextBox *txtBeginT, *txtEndT;
    QPlainTextEdit *txtMemo;
    QPushButton *cmdOK, *cmdClose;
    QLabel *Label1, *Label2, *Label3, *Label4;
};

class frmMJHolidayManage : public ListWindow {
    Q_OBJECT
public:
    explicit frmMJHolidayManage(QWidget *parent = nullptr);

    Q_INVOKABLE void LoadData() override;
    void cmdUpdate_Click();
    void cmdUp_Click();
    void cmdPrint_Click();
    void cmdExport_Click();
    // Fills an editor with the holiday of the current row (public for the tests).
    void FillEditor(frmMJHolidayManageAdd *editor) const;
    // Hands the list to a report engine with its template; false when there is nothing to print.
    bool PrepareReport(ACRptEngine &engine) const;

protected:
    void FormatGrid() override;
    void GridDoubleClicked(int row) override;

private:
    Recordset m_list;
};
