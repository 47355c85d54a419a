// What the two meal reports share: the toolbar (find, meal calculation, export, print, close), the
// people filter under it, and the canteen-reader list beside the list, whose ticks query at once.
#pragma once

#include "shell/BoundListWindow.h"
#include "records/RecordFilterPanel.h"

class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class SplitPanel;

class MealReportWindow : public BoundListWindow {
    Q_OBJECT
    Q_PROPERTY(bool IsQueried MEMBER IsQueried)
public:
    // False until a query passed its checks; print (and the totals' export) wait for it.
    bool IsQueried = false;
    RecordFilterPanel *Frame1;
    QListWidget *listAllReader;
    SplitPanel *SplitPanel1;

    // Opens the meal calculation modally, for an operator with its right.
    void cmdMealData_Click();

protected:
    // `mealDataKey`, `employeeKey`: the caption keys of the calculation button and of the
    // employee box in the window's section.
    MealReportWindow(const QString &section, int functionId, const QString &mealDataKey, const QString &employeeKey,
                     RecordFilterPanel::Rows filterRows, QWidget *parent);

    virtual void Query() = 0;
    virtual void Export() = 0;
    virtual void Print() = 0;
    // After a change of the reader ticks has run the query.
    virtual void ReadersRequeried() {}

    // The row under the toolbar that holds Frame1 (a window may put more beside it).
    QHBoxLayout *FilterRow() const { return m_filterRow; }
    // " and ((<macColumn>=? and <readerColumn>=?) or …)" for the ticked readers; "" for all.
    QString ReaderCondition(const QString &macColumn, const QString &readerColumn, QVariantList *params) const;

private:
    void FillReaders();
    void ReaderTicked(QListWidgetItem *item);

    QHBoxLayout *m_filterRow;
};
