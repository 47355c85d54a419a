// The checkpoints: readers of the doors the operator may see; a save replaces the checkpoints
// he may see and keeps the others.
#pragma once

#include "patrol/PatrolChooserWindow.h"

class frmPatrolPlace final : public PatrolChooserWindow {
    Q_OBJECT
public:
    explicit frmPatrolPlace(QWidget *parent = nullptr);

    void LoadData1();
    void LoadData2();

protected:
    QList<SqlStatement> SaveStatements() const override;
};
