// The temporary-card editor: one visitor card (number 0 to 99) with its card number, validity,
// the visitor's particulars and photo, the visited department and person, and the reason of the
// visit; the particulars can come from an identity card on the reader. The temporary-card list
// opens it modally for a new card or for its current row and lists again after a save.
#pragma once

#include "core/Recordset.h"
#include "shell/DepartTree.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class IdCardPoll;
class PhotoBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class TimeTextBox;

class frmCardTempManageAdd : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(bool IsReading READ IsReading)
public:
    explicit frmCardTempManageAdd(QWidget *parent = nullptr);
    ~frmCardTempManageAdd() override;

    QString Mode;                    // "new" adds a card; anything else changes the loaded one
    QPointer<QObject> ListWindowRef; // the list whose cmdFind_Click runs after a save

    QComboBox *cmbId, *cmbEmpSex;
    QLineEdit *txtEmpId, *txtEmpName, *txtCardNo, *txtEmpCompany, *txtVisitEmp, *txtEmpIdentyCode, *txtEmpAddr;
    QLineEdit *txtVisitCause, *txtVisitMemo;
    QDateEdit *dtpBeginD, *dtpEndD, *dtpEmpBirth;
    TimeTextBox *txtBeginT, *txtEndT;
    QTreeWidget *TV;
    QLabel *picPhoto, *lblTip;
    QPushButton *CmdBrowse, *cmdLoad, *cmdClear, *cmdRead, *cmdStop, *cmdAddGoOn, *cmdOK, *cmdClose;
    QTimer *Timer1;

    DepartTreeBuilder &Tree() { return m_tree; }
    PhotoBox &Photo() { return *m_photo; }
    // A new card's defaults: today's dates, "00:00" to "23:59".
    void SetNewCardDefaults();
    // Puts a stored temporary card into the fields (the list's edit).
    void FillFromRecord(const Recordset &rs);

    Q_INVOKABLE bool SaveDB();
    Q_INVOKABLE void cmdOK_Click();
    Q_INVOKABLE void cmdAddGoOn_Click();
    Q_INVOKABLE void cmdClose_Click();
    Q_INVOKABLE void CmdBrowse_Click();
    Q_INVOKABLE void cmdRead_Click();
    Q_INVOKABLE void cmdStop_Click();
    Q_INVOKABLE void Timer1_Timer();
    Q_INVOKABLE void LoadReadData();

    bool IsReading() const;
    bool GoOn() const { return m_goOn; } // saved by save-and-add-another

    void done(int result) override;

private:
    void LoadCaption();
    // The slots no temporary card holds yet, and `own` (the card being edited) when given.
    void LoadFreeSlots(int own = -1);
    QString Text(const QString &key) const;
    bool Refuse(const QString &text, QWidget *focus = nullptr);

    DepartTreeBuilder m_tree;
    PhotoBox *m_photo;
    IdCardPoll *m_poll;
    bool m_goOn = false;
};
