// The time-group editor: one new group (TimeGroupId empty) or one stored group, a time zone for
// each weekday chosen from the stored zones.
#pragma once

#include <QDialog>
#include <QString>
#include <QVector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmMacTimeGroup : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString TimeGroupId MEMBER TimeGroupId)
public:
    explicit frmMacTimeGroup(QWidget *parent = nullptr);

    QString TimeGroupId;
    // Fills the window for TimeGroupId (run once it is set, before the window is shown).
    Q_INVOKABLE void Prepare();
    bool SaveDB();

    // The number a weekday picker holds ("" when none is chosen).
    static QString PickerValue(const QComboBox *picker);

    QComboBox *cmbTimeGroupId;
    QLineEdit *txtTimeGroupName;
    QVector<QComboBox *> cmbWeek; // 0 Sunday ... 6 Saturday
    QPlainTextEdit *txtTimeMemo;
    QVector<QLabel *> Label2;     // 6 Sunday, 0 Monday ... 5 Saturday
    QLabel *Label1, *Label3, *Label4;
    QGroupBox *Frame1;
    QPushButton *cmdAddGoOn, *cmdOK, *cmdCancel;

private:
    void LoadCaption();
    void SetPicker(QComboBox *picker, const QString &value);
    void cmdAddGoOn_Click();
};
