// The filter frame of the record reports that list people's records: the department, an
// employee number with its search, and a window of dates with times of day. The swipe report
// and the meal reports show it under their toolbar.
#pragma once

#include <QDateTime>
#include <QFrame>
#include <QString>
#include <QVariantList>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TimeTextBox;

class RecordFilterPanel : public QFrame {
    Q_OBJECT
public:
    // The people row alone (a report of one month), or with the window of dates and times below.
    enum class Rows { PeopleAndWindow, PeopleOnly };
    // Captions from the report's language section: Depart, `employeeKey`, All, From, To.
    RecordFilterPanel(const QString &section, QWidget *parent = nullptr, Rows rows = Rows::PeopleAndWindow,
                      const QString &employeeKey = QStringLiteral("Emplyee"));

    QComboBox *cmbDepart;
    QLineEdit *txtEmpId;
    QPushButton *cmdBrowse;
    // Null in a people-only panel, as are the window's functions below.
    QDateEdit *txtBeginDate = nullptr, *txtEndDate = nullptr;
    TimeTextBox *beginTime = nullptr, *endTime = nullptr;
    QLabel *Label3, *Label4;

    // Both time boxes hold a time of day.
    bool TimesValid() const;
    // The first moment of the window, and the moment that follows its last whole minute (the end
    // time "hh:mm" takes in every second of that minute).
    QDateTime Begin() const;
    QDateTime EndBefore() const;
    // The people condition on `employee` and `depart` columns: the operator's departments when he
    // is restricted, then the employee number as typed when one is given, else the chosen
    // department.
    QString PersonCondition(const QString &employee, const QString &depart, QVariantList *params) const;
};
