// The sign-card register: lists manual sign-ins by number, employee text, department and sign
// dates, adds them through the sign-card entry window, deletes the ticked ones, prints and exports.
// A wrong entry is deleted and entered again: there is no change.
#pragma once

#include "attendance/RegisterList.h"

class frmSignCard : public RegisterList {
    Q_OBJECT
public:
    explicit frmSignCard(QWidget *parent = nullptr);

    QLineEdit *SignCardNO;
    QPushButton *CmdBrowse, *cmdBrowse1;
    QDateEdit *SBeginDate, *SEndDate;

public slots:
    void cmdFind_Click();
    void cmdNew_Click();
    void DeleteSignCards();

protected:
    void FormatGrid() override;
};
