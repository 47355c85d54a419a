// The operator name and password rows that the login and the lock screen share.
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
