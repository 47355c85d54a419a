// The two patrol parameters: the on-time tolerance and the match window, in minutes.
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmPatrolSetting final : public QDialog {
    Q_OBJECT
public:
    explicit frmPatrolSetting(QWidget *parent = nullptr);

    void cmdConfirm_Click();

private:
    void Build();
    void LoadData();
    void LoadCaption();

    QGroupBox *Frame1;
    QLabel *Label1, *Label2;
    QLineEdit *txtMaxMinute, *txtMinuteOut;
    QPushButton *cmdConfirm, *cmdCancel;
};
