// The operator list: new, change, delete, rights, export, select all and clear.
#pragma once

#include "shell/ListWindow.h"

class frmUserManage : public ListWindow {
    Q_OBJECT
public:
    explicit frmUserManage(QWidget *parent = nullptr);
    Q_INVOKABLE void cmdFind_Click();
    void cmdNew_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdUserPower_Click();
    void cmdExcel_Click();

protected:
    void FormatGrid() override;
    void GridDoubleClicked(int row) override;

private:
    QString CurrentName() const;
};
