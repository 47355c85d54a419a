// The meeting place editor: a place's name and its readers, chosen with the reader chooser. A new
// place, or a change of the place `OldName`, saved in one transaction; a rename carries the new
// name into every meeting held there.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class ReaderChooser;

class frmMeetingAddr final : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString EditMode MEMBER EditMode)
public:
    explicit frmMeetingAddr(QWidget *parent = nullptr);

    QString EditMode;  // "update" changes the place OldName; anything else saves a new place
    QString OldName;   // the place being changed, as the place list's current row names it

    Q_INVOKABLE void frmMeetngLoadData1();
    Q_INVOKABLE void frmMeetngLoadData2();
    void cmdSave_Click();

    QLineEdit *txtMeetingAddrName;
    ReaderChooser *Chooser;

private:
    bool NameTaken(const QString &name) const;

    QLabel *Label1;
    QPushButton *cmdSave, *cmdCancel;
};
