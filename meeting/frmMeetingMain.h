// The meeting list: every meeting with a tick column; new, change and delete, the live sign-in and
// the statistics of the current meeting, export and print.
#pragma once

#include "shell/BoundListWindow.h"

class frmMeetingMain final : public BoundListWindow {
    Q_OBJECT
public:
    explicit frmMeetingMain(QWidget *parent = nullptr);

    Q_INVOKABLE void cmdNew_Click();
    Q_INVOKABLE void LoadData() override;
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdReal_Click();
    void cmdViewStatics_Click();
    void cmdExport_Click();
    void cmdPrint_Click();

    // The meeting of the current row: its number (column 2), date-time (4) and place (5).
    QString CurrentMeeting(int col = 2) const;

protected:
    void FormatGrid() override;
    void GridDoubleClicked(int row) override;

private:
    bool Empty() const;
};
