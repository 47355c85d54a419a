// The rotating shift editor: one row of MoreShift with up to four periods, their sign-in, sign-out
// and overtime flags, and five tolerances in minutes. New when ShiftId is empty, a change otherwise.
#pragma once

#include <QDialog>
#include <QPointer>

class frmMoreShift;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TimeTextBox;

class frmMoreShiftInfo final : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ShiftId MEMBER ShiftId)
public:
    explicit frmMoreShiftInfo(QWidget *parent = nullptr);

    // The shift to change as text; empty for a new shift. Set before Form_Load.
    QString ShiftId;
    // The list that opened the editor: reloaded after a save, asked for the next editor.
    QPointer<frmMoreShift> List;

    // Fills the editor for ShiftId (run once; showing the window runs it when nobody did).
    Q_INVOKABLE void Form_Load();
    void cmdOK_Click();
    void cmdAddGoOn_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ShowPeriods();
    void LoadCaption();
    bool SaveShift();
    bool Refuse(const char *key, QWidget *focus);

    bool m_loaded = false;
    QComboBox *cmbId, *cmbCardType;
    QLineEdit *txtMoreShiftName;
    QLineEdit *txtLateIgnore, *txtLeaveIgnore, *txtAheadAndDelay, *txtDeferMins, *txtOverTimeMins;
    QFrame *Frame[4];
    TimeTextBox *beginTime[4], *endTime[4];
    QCheckBox *chkSignIn[4], *chkSignOut[4], *IsOverTime[4];
    QPushButton *cmdAddGoOn, *cmdOK, *cmdCancel;
    QLabel *lblShiftNo, *lblShiftName, *lblCardsCount, *lblTip[5], *lblHead[5];
};
