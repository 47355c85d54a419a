// The leave register: lists the leave entries a search finds, adds entries through the leave
// entry window, changes one, deletes the ticked ones, prints and exports the list and opens the
// leave-type window.
#pragma once

#include "attendance/RegisterList.h"

class frmRegleave : public RegisterList {
    Q_OBJECT
public:
    explicit frmRegleave(QWidget *parent = nullptr);

    QDateEdit *RBeginDate;
    QLineEdit *RegLeaveNO;
    QPushButton *cmdBrowse1, *CmdBrowse;

public slots:
    void cmdNew_Click();
    void FindRegleave();
    void EditRegleave();
    void DeleteRegleave();

protected:
    void FormatGrid() override;
    void GridDoubleClicked(int row) override;

private:
    void ShowRegleaveTypes();
};
