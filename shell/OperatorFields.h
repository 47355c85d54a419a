// The operator name and password rows that the login and the lock screen share, and the credential
// rules of every road (login, unlock, setting a password), kept here once so that they agree.
#pragma once

#include <QString>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;

struct OperatorFields {
    QComboBox *user = nullptr;    // cmbUserName: editable, offering every operator
    QLineEdit *password = nullptr; // txtPassword

    // Adds the two captioned rows at `row` of `grid`, with captions from `section`.
    static OperatorFields AddTo(QGridLayout *grid, int row, const QString &section, QWidget *owner);
};

// The operator name as compared: without outer blanks.
QString EnteredName(const QComboBox *user);
QString EnteredName(const QLineEdit *user);
// A password as compared: exactly as typed, blanks included.
QString EnteredPassword(const QLineEdit *password);
// A password being set may not begin or end with a blank (it could be lost on the way in): shows
// the reason and returns true when `password` has one.
bool RefuseOuterBlanks(const QString &password, QWidget *parent);
