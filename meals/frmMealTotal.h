// The meal totals of one month on two tabs: per canteen place (narrowed by ticked readers and the
// operator's doors) and per employee (narrowed by a department or one employee); the tab shown is
// printed or exported.
#pragma once

#include "meals/MealReportWindow.h"

class CoolGrid;
class QDateEdit;
class QLabel;
class QTabWidget;

class frmMealTotal final : public MealReportWindow {
    Q_OBJECT
public:
    explicit frmMealTotal(QWidget *parent = nullptr);

    QString PlaceSql; // the place totals' statement of the last query
    QLabel *Label2;
    QDateEdit *dtpYearMonth;
    QTabWidget *tb;     // tab 0 places (CoolGrid), tab 1 employees (CoolGrid1)
    CoolGrid *CoolGrid1;

    // The month text of the picker: "2024-3".
    QString MonthKey() const;
    // The employee totals from gListSql into CoolGrid1.
    Q_INVOKABLE void LoadData() override;
    // The place totals from PlaceSql into CoolGrid; the status bar ends with their count.
    void LoadData1();

protected:
    void FormatGrid() override;
    void Query() override;
    void Export() override;
    void Print() override;
    void ReadersRequeried() override;

private:
    QVariantList m_placeParams;
    QString m_month; // of the last query, printed in the report's title
};
