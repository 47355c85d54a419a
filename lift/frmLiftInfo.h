// The two settings of one lift controller, kept as key=value lines of MJ_LiftInfo: the door-open
// delay ("iLiftDelay", a number 0 to 65535, fractions kept) and whether the lift asks for a
// password ("bLiftPassword", 1 or 0). Opened by the controller editor with the lift filled in.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmLiftInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmLiftInfo(QWidget *parent = nullptr);

    void cmdOK_Click();

    QLineEdit *txtLiftId, *txtLiftDelay;
    QCheckBox *chkIsPassword;
    QPushButton *cmdOK, *cmdExit;

private:
    QString Text(const QString &key) const;
    QLabel *Label1, *Label2, *Label23;
};

// The plain decimal text of a typed delay ("03" gives "3", "2.50" gives "2.5"); empty when the
// text is not a number from 0 to 65535.
QString LiftDelayText(const QString &typed);
