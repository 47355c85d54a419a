// The patrol tasks of the guards the operator may see: plan new ones, change one, delete the
// ticked ones, export and print.
#pragma once

#include "shell/BoundListWindow.h"

class frmPatrolTask final : public BoundListWindow {
    Q_OBJECT
public:
    explicit frmPatrolTask(QWidget *parent = nullptr);

    void cmdNew_Click();
    void cmdModify_Click();
    void cmdDel_Click();

protected:
    void FormatGrid() override;
    void GridDoubleClicked(int row) override;

private:
    bool Empty() const;
};
