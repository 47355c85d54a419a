// The interlock of one two-door or four-door controller: the grouping of doors as a two-character
// code kept in MJ_MoreTool.cLocks, stored first and then sent with "2C".
#pragma once

#include "doors/HandedControllerWindow.h"

class frmLocksInfo : public HandedControllerWindow {
    Q_OBJECT
public:
    explicit frmLocksInfo(QWidget *parent = nullptr);

    void Form_Resize() override;
    void cmdOK_Click() override;
    // The code the boxes stand for ("20"/"21", "40" to "45"; "" for other types).
    QString InterlockCode() const;

private:
    void chkBWork_Click();
    void EnableFrames(bool enabled);
    void SetFourDoorBoxes(const QString &code);

    QCheckBox *chkBWork, *chkReturn21, *chkReturn41, *chkReturn42, *chkReturn43, *chkReturn44;
    QGroupBox *Frame2, *Frame4;
};
