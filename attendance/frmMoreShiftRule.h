// The shift rules: every rule in one editable grid, a cycle of up to 100 days each naming a
// rotating shift or a rest day, saved all at once.
#pragma once

#include "shell/ListWindow.h"

class QFrame;
class QLabel;

class frmMoreShiftRule final : public ListWindow {
    Q_OBJECT
public:
    explicit frmMoreShiftRule(QWidget *parent = nullptr);

    Q_INVOKABLE void LoadData() override;
    void cmdInsert_Click();
    void cmdDelete_Click();
    void cmdSave_Click();
    void cmdExpert_Click();
    // The check after an id cell was edited: a whole number, else "TipErr5" and the cell emptied.
    void CheckIdCell(int row);

protected:
    void FormatGrid() override;

private:
    void Tell(const char *key);
    QString DayList() const;

    QFrame *Frame1;
    QLabel *lblTip[3];
};
