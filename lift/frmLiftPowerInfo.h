// The lift floor-rights list: the rights of MJ_LiftPowerInfo with their holders, narrowed by
// department or a search text, the floors of the current right beside them; the assignment
// window, upload of every listed right ("1D") and deletion of the ticked ones ("1E", then the
// row), print and export. Each row keeps its own hex card in a hidden column; one run at a time,
// and every way out of it is idle again.
#pragma once

#include "rights/RightsListWindow.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class SplitPanel;

class frmLiftPowerInfo : public RightsListWindow {
    Q_OBJECT
public:
    explicit frmLiftPowerInfo(QWidget *parent = nullptr);

    void LoadData() override;

public slots:
    void cmdFind_Click();
    void cmdUpPower_Click();
    void cmdDelePower_Click();
    void cmdPrint_Click();
    void CmdBrowse_Click();
    void ShowRowFloors();

protected:
    void FormatGrid() override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The list's condition (" and ...", aliases E for the employee), without its order.
    QString Where(QVariantList *params) const;
    QString CardColumn() const;

    QString m_listSql;    // the list's query; empty until the first Find
    QString m_listWhere;  // its condition and order, for the print
    QString m_listCondition;  // its condition alone

    QGroupBox *Frame1, *Frame2;
    QLabel *Label1, *Label3, *Label4, *Label6, *lblIndex, *lblCount;
    QComboBox *cmbDepart;
    QLineEdit *txtEmpId;
    QPushButton *CmdBrowse;
    QProgressBar *ProcBar;
    QListWidget *ListView1;
    SplitPanel *SplitPanel1;
};
