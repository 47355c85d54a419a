// The employee editor: one employee's fields, department, card, door password, validity, photo
// and attendance flag, checked and written by SaveDB; fields and photo can also come from a
// second-generation identity card on the reader.
#pragma once

#include "core/Recordset.h"
#include "shell/DepartTree.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class IdCardPoll;
class PhotoBox;

class frmEmployeeAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(bool PhotoCleared READ photoCleared WRITE setPhotoCleared)
    Q_PROPERTY(bool Reading READ Reading)
public:
    explicit frmEmployeeAdd(QWidget *parent = nullptr);
    ~frmEmployeeAdd() override;

    QString Mode;              // "new" or "update"; emptied when the editor closes
    QPointer<QObject> ListWindowRef; // the list reloaded after a save (its cmdFind_Click)

    // The controls, by the names the save and the opener use.
    QLineEdit *txtId, *txtEmpId, *txtEmpName, *txtCardNo, *txtDoorPassword, *txtPosition;
    QLineEdit *txtPoliticalBackground, *txtPhoneNO, *txtAddress, *txtMemo, *txtEmpIdentyCode;
    QComboBox *cmbSex, *txtEduBackground, *txtNation, *txtProvinceName;
    QTreeWidget *TV;
    QDateEdit *beginDate, *endDate, *dtpBirthday, *dtpWorkIn, *dtpWorkOut;
    QCheckBox *chkIsAttend;
    QLabel *picPhoto, *lblTip;
    QPushButton *cmdOK, *cmdAddGoOn, *cmdExit, *cmdClear, *cmdOCRStart, *cmdOCRStop;
    QTimer *Timer1;

    // The photo: its PhotoCleared removes the stored photo on save (a confirmed Clear).
    PhotoBox &Photo() { return *m_photo; }
    bool photoCleared() const;
    void setPhotoCleared(bool on);

    DepartTreeBuilder &Tree() { return m_tree; }
    // Puts a stored employee into the fields (the open-for-edit of the list window).
    void FillFromRecord(const Recordset &rs);

    Q_INVOKABLE bool SaveDB();
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdAddGoOn_Click();
    Q_INVOKABLE void cmdExit_Click();
    Q_INVOKABLE void cmdClear_Click();
    Q_INVOKABLE void picPhoto_Click();
    // The file dialog's choice: shown when it ends in BMP, JPG, JIF or ICO; kept as the photo file.
    Q_INVOKABLE void PhotoFileChosen(const QString &fileName);
    Q_INVOKABLE void cmdOCRStart_Click();
    Q_INVOKABLE void cmdOCRStop_Click();
    Q_INVOKABLE void Timer1_Timer();
    Q_INVOKABLE void LoadReadData();

    bool GoOn() const { return m_goOn; }   // saved by save-and-add-another
    bool Saved() const { return m_saved; }
    bool Reading() const;
    QString PhotoFile() const;

    void done(int result) override;

private:
    void LoadLists();
    void LoadCaption();
    QString Text(const QString &key) const;
    bool Refuse(const char *key, int icon, QWidget *focus);

    DepartTreeBuilder m_tree;
    PhotoBox *m_photo;
    IdCardPoll *m_poll;
    bool m_goOn = false;
    bool m_saved = false;
};
