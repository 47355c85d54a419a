// The rotating shifts: every MoreShift row in one grid under two header rows, created and changed
// in the editor, deleted with their schedule days and rule days, printed and exported.
#pragma once

#include "core/Recordset.h"
#include "shell/ListWindow.h"

class ACRptEngine;

class frmMoreShift final : public ListWindow {
    Q_OBJECT
public:
    explicit frmMoreShift(QWidget *parent = nullptr);

    Q_INVOKABLE void LoadData() override;
    Q_INVOKABLE void cmdNew_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();
    void cmdExport_Click();
    // Hands the list to a report engine with its template; false when there is nothing to print.
    bool PrepareReport(ACRptEngine &engine) const;

protected:
    void FormatGrid() override;
    void GridDoubleClicked(int row) override;

private:
    void OpenEditor(const QString &shiftId);

    Recordset m_list;
};
