// The patrol routes, one row per stop at a door the operator may see, in the order the stops
// were stored; the route number merged over its stops. Add, change, delete, export and print.
#pragma once

#include "shell/BoundListWindow.h"

class frmPatrolRoute final : public BoundListWindow {
    Q_OBJECT
public:
    explicit frmPatrolRoute(QWidget *parent = nullptr);

    void cmdFind_Click();
    void cmdNew_Click();
    void ModifyRoute();
    void DeleteRoute();

protected:
    void FormatGrid() override;
    void GridDoubleClicked(int row) override;

private:
    bool Empty() const;
    QString CurrentRoute() const;
    // Runs the editor; true when the operator saved with "save and continue".
    bool RunEditor(const QString &mode, const QString &route);
    bool HasHiddenStops(const QString &route) const;
};
