// The rights list: the persons' rights (MJ_MacPower with the holder and the door) narrowed by
// employee number, door and department; upload of every listed right ("1D"), deletion of the
// ticked ones on their controllers ("1E") and then in the database, the assignment window, print
// and export. Each row keeps its own card and door id in hidden columns, so an action always
// works on the very right the row shows. One action at a time; every way out of it is idle again.
#pragma once

#include "rights/RightsListWindow.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class frmMacPower : public RightsListWindow {
    Q_OBJECT
    Q_PROPERTY(bool IsQueried MEMBER IsQueried)
public:
    explicit frmMacPower(QWidget *parent = nullptr);

    bool IsQueried = false;

    // Shows the list of the last query; nothing before the first query.
    void LoadData() override;

public slots:
    void cmdFind_Click();
    void cmdUpPower_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();
    void CmdBrowse_Click();

protected:
    void FormatGrid() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FillFilters();
    QString ChosenDoorId() const;
    QString m_listSql; // the last query; empty until the first Find

    QGroupBox *Frame1, *Frame2;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label6, *Label7, *lblIndex, *lblCount;
    QLineEdit *txtCardNo, *txtEmpId;
    QComboBox *cmbDoor, *cmbDepart;
    QPushButton *CmdBrowse;
    QProgressBar *ProcBar;
};
