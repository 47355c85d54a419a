// Timed door opening: the weekly schedule (three intervals a weekday) with its editor, and the
// check box that says whether timed opening is in force when the schedule is uploaded.
#pragma once

#include <QDialog>
#include <QVector>
#include <QWidget>

class CoolGrid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolBar;
class TimeTextBox;

class frmMacTimeOpen : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString WeekId MEMBER WeekId)
public:
    explicit frmMacTimeOpen(QWidget *parent = nullptr);

    QString WeekId;
    // Reads the row of WeekId into the boxes; false (reported) when the read fails.
    bool LoadWeekday();
    void cmdSave_Click();

    QLabel *lblWeek;
    QVector<QLabel *> Label1;
    QVector<TimeTextBox *> beginTime, endTime;
    QPushButton *cmdSave, *cmdCancel;
};

class frmMacTimeOpenDoor : public QWidget {
    Q_OBJECT
public:
    explicit frmMacTimeOpenDoor(QWidget *parent = nullptr);

    Q_INVOKABLE void LoadData();
    void EditWeekday();
    void ShowUploadWindow();
    bool TimedOpeningInForce() const;

    QToolBar *ToolBarFrm;
    QGroupBox *Frame1, *Frame2;
    QCheckBox *chkBWork;
    CoolGrid *Grid; // objectName "CoolGrid"

private:
    void SetGridFormat();
    void RunToolbarKey(const QString &key);
};
