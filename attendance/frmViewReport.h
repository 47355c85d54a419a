// The swipe record report: the card records of registered employees within a window of dates
// and times, narrowed to ticked readers, a department or one employee; printed and exported.
#pragma once

#include "shell/BoundListWindow.h"

class QListWidget;
class QListWidgetItem;
class RecordFilterPanel;
class SplitPanel;

class frmViewReport : public BoundListWindow {
    Q_OBJECT
    Q_PROPERTY(bool IsQueried MEMBER IsQueried)
public:
    explicit frmViewReport(QWidget *parent = nullptr);

    bool IsQueried = false;
    RecordFilterPanel *Frame1;
    QListWidget *listAllReader;
    SplitPanel *SplitPanel1;

public slots:
    void RunQuery();
    void cmdPrint_Click();

protected:
    void FormatGrid() override;

private:
    void ReaderTicked(QListWidgetItem *item);
};
