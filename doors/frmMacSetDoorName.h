// Asks for a door's new name for the live door control. ReturnValue holds the name as typed after
// OK, blanks at the ends kept, and is empty when the dialog was left otherwise.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class frmMacSetDoorName : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ReturnValue MEMBER ReturnValue)
public:
    explicit frmMacSetDoorName(QWidget *parent = nullptr);

    QString ReturnValue;

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdExit_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QString Text(const QString &key) const;

    QLabel *Label1;
    QLineEdit *txtDoorName;
    QPushButton *cmdOK, *cmdExit;
};
