// The meal detail report: one row per meal the calculation recorded, within a window of dates and
// times, narrowed to ticked canteen readers, a department or one employee; printed and exported.
#pragma once

#include "meals/MealReportWindow.h"

class frmMealReport final : public MealReportWindow {
    Q_OBJECT
public:
    explicit frmMealReport(QWidget *parent = nullptr);

    // Loads the list of the last query, under the wait window.
    Q_INVOKABLE void LoadData() override;

protected:
    void FormatGrid() override;
    void Query() override;
    void Export() override;
    void Print() override;

private:
    // The statement and its values: the query's whole statement, or (before the first query) the
    // list restricted only by the operator's departments and doors.
    QString Statement(bool withChoices, QVariantList *params) const;

    QString m_period; // the window of the last query, printed in the report's header
};
