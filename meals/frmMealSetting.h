// The meal settings: the canteen readers (the reader chooser), the counting rule with its interval
// and the record-type option, and the four meal periods with their prices; saved all at once.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class ReaderChooser;
class TimeTextBox;

class frmMealSetting final : public QDialog {
    Q_OBJECT
public:
    explicit frmMealSetting(QWidget *parent = nullptr);

    Q_INVOKABLE void frmMeetngLoadData1();
    Q_INVOKABLE void frmMeetngLoadData2();
    void cmdSave_Click();

    QTabWidget *tb;
    ReaderChooser *Chooser;
    QRadioButton *optRule[3];
    QLineEdit *txtDiffSeconds;
    QCheckBox *chkRecordType;
    QCheckBox *chkMealType[4];
    TimeTextBox *beginTime[4], *endTime[4];
    QLineEdit *txtMealPrice[4];
    QPushButton *cmdSave, *cmdCancel;

private:
    void Build();
    void SetDefaults();
    void LoadMealSettings();
    void LoadCaption();
    // The first failing check moves the focus and shows its message; true when all pass.
    bool Checked();

    QWidget *MealPlace, *MealRule, *MealTimeField;
    QLabel *Label5, *Label6, *Label7, *Label8, *Label9;
};
