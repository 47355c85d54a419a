// The time-zone window: the time zones (and, in the advanced model, the time groups) as lists,
// with new, change, delete, upload, export and ticks. The model is read once, at load: the
// advanced model shows `tb` (time groups, time zones), the simple one `tb1` (time zones).
#pragma once

#include "shell/ListWindow.h"

class QTabWidget;

class frmMacTime : public ListWindow {
    Q_OBJECT
public:
    explicit frmMacTime(QWidget *parent = nullptr);

    Q_INVOKABLE void LoadData() override; // advanced time zones (gListSql)
    Q_INVOKABLE void LoadData1();         // time groups
    Q_INVOKABLE void LoadData2();         // simple time zones
    Q_INVOKABLE void cmdNew_Click();

    bool AdvancedLayout() const;
    // The list shown: CoolGrid1 (advanced, first tab), CoolGrid (advanced, second tab), CoolGrid2.
    CoolGrid *VisibleGrid() const;

    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdUpTime_Click();
    void cmdExport_Click();
    // An editor saved with "save and add": the next new editor opens when this one has closed.
    void RequestNewAfterSave() { m_goOnRequested = true; }

protected:
    void GridDoubleClicked(int row) override;

private:
    void LoadAll();
    void NewOnce(bool *goOn);
    void FillZoneGrid(CoolGrid *grid, const QString &sql, bool advanced);
    void FormatZoneGrid(CoolGrid *grid, bool advanced);
    void FormatGroupGrid();
    void WriteCount(int rows);

    QTabWidget *tb;
    QTabWidget *tb1;
    CoolGrid *CoolGrid1;
    CoolGrid *CoolGrid2;
    bool m_goOnRequested = false;
};
