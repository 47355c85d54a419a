// The anti-passback ("Return") mode of one controller: the grouping of doors as a two-character
// code sent with "2D" and kept in MJ_MoreTool (iMacType, isReturn, cReturn) once the controller
// has taken it.
#pragma once

#include "doors/HandedControllerWindow.h"

class frmReturnInfo : public HandedControllerWindow {
    Q_OBJECT
public:
    explicit frmReturnInfo(QWidget *parent = nullptr);

    void Form_Resize() override;
    void cmdOK_Click() override;
    // The code the boxes stand for (type and "0" when off) and whether it is an active one.
    QString ReturnCode(bool *active = nullptr) const;

private:
    void chkOk_Click();
    QGroupBox *FrameOfType() const;
    void SetBoxes(const QString &code);

    QCheckBox *chkOk, *chkReturn11, *chkReturn21, *chkReturn22, *chkReturn23;
    QCheckBox *chkReturn41, *chkReturn42, *chkReturn43, *chkReturn44, *chkReturn45;
    QGroupBox *Frame1, *Frame2, *Frame4;
};
