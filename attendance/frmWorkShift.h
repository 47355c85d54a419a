// The fixed shift: the one row of `shifts` that the attendance calculation applies to every day
// without a schedule row, with its tolerances, absence units, overtime threshold and periods.
#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TimeTextBox;

class frmWorkShift final : public QDialog {
    Q_OBJECT
public:
    explicit frmWorkShift(QWidget *parent = nullptr);

    void cmdOK_Click();

private:
    void Build();
    void LayOut();
    void LoadShift();
    void LoadCaption();
    void ShowMode();
    // Index of period 1 and of period 2 (-1 in two-swipe mode) in the control arrays.
    QList<int> ShownPeriods() const;
    bool Refuse(QWidget *box);
    bool Save();

    QLineEdit *txtLateIgnore, *txtLateCalHrs, *txtLeaveIgnore, *txtLeaveCalHrs, *txtDeferMins;
    QComboBox *cmbLateCalHrs, *cmbLeaveCalHrs;
    QRadioButton *chkT, *chkF;
    QFrame *FrameT, *FrameF;
    TimeTextBox *beginTime[3], *endTime[3];
    QLineEdit *txtAhead[3], *txtDelay[3];
    QPushButton *cmdOK, *cmdCancel;
    QLabel *lblTip[5], *lblHead[4], *lblRow[2];
};
