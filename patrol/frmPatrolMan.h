// The guards: employees with a card chosen from the register; a save replaces the guards the
// operator may see and keeps the others.
#pragma once

#include "patrol/PatrolChooserWindow.h"

class frmPatrolMan final : public PatrolChooserWindow {
    Q_OBJECT
public:
    explicit frmPatrolMan(QWidget *parent = nullptr);

protected:
    QList<SqlStatement> SaveStatements() const override;

private:
    void LoadData();
};
