// The weekend rule of the fixed shift (table HolidayWeek) and the list of named holidays (table
// Holiday), with the holiday editor that enters one named holiday over a range of days.
#pragma once

#include <QDialog>

class CoolGrid;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmHoliday final : public QDialog {
    Q_OBJECT
public:
    explicit frmHoliday(QWidget *parent = nullptr);

    Q_INVOKABLE void LoadData();
    Q_INVOKABLE void cmdHolidayAdd_Click();
    void cmdOK_Click();
    void cmdDeleteHoliday_Click();

private:
    void SetGridHeader();
    void LoadCaption();

    QGroupBox *Frame1, *Frame2;
    QRadioButton *SatDay[3], *SunDay[3];
    CoolGrid *CoolGrid_;
    QPushButton *cmdOK, *cmdHolidayAdd, *cmdDeleteHoliday, *cmdCancel;
};

class frmHolidayAdd final : public QDialog {
    Q_OBJECT
public:
    // `list`: the holiday list that opened the editor, reloaded and asked for the next editor by
    // save-and-add-another.
    explicit frmHolidayAdd(frmHoliday *list = nullptr, QWidget *parent = nullptr);

    void cmdOK_Click();
    void cmdAddGoOn_Click();

private:
    bool SaveHoliday();
    bool Refuse(const char *key, QWidget *focus);

    frmHoliday *m_list;
    QLineEdit *txtName;
    QDateEdit *beginDate, *endDate;
    QComboBox *cmdFrom, *cmbTO;
    QLineEdit *txtMemo;
    QPushButton *cmdOK, *cmdAddGoOn, *cmdCancel;
    QLabel *Label1, *Label2, *Label3, *Label4;
};
