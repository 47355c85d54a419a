// The time-zone editor: one new time zone (TimeId empty) or one stored zone, in the advanced
// model (Mode "New": name and limit options) or the simple one ("Old": weekdays).
#pragma once

#include <QDialog>
#include <QString>
#include <QVector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TimeTextBox;

class frmMacTimeInfo : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString TimeId MEMBER TimeId)
    Q_PROPERTY(QString Mode MEMBER Mode)
public:
    explicit frmMacTimeInfo(QWidget *parent = nullptr);

    QString TimeId;
    QString Mode;
    // Fills the window for TimeId and Mode (run once both are set, before it is shown).
    Q_INVOKABLE void Prepare();
    bool SaveDB();

    QComboBox *cmbId;
    QLineEdit *txtTimaName;
    QVector<TimeTextBox *> beginTime;
    QVector<TimeTextBox *> endTime;
    QVector<QComboBox *> cmbInType;
    QVector<QCheckBox *> isApplay;
    QVector<QRadioButton *> ChkbLimit;
    QGroupBox *Frame2, *Frame3, *Frame4, *Frame5;
    QLabel *Label1, *Label4, *Label10;
    QPushButton *cmdGoOn, *cmdOK, *cmdCancel;

private:
    void InitTime_New();
    void InitTime_Old();
    void InitTime(bool advanced);
    void LoadCaption();
    void SetLimit(int option); // -1 neither
    void cmdOK_Click();
    void cmdGoOn_Click();

    QButtonGroup *m_limitGroup;
    QVector<QLabel *> m_fieldLabels;
    QVector<QLabel *> m_passLabels;
};
