// The lost-card window: find an employee, type the new card or read it at a controller, and
// confirm. The old card's rights leave the controllers, every card-bearing table moves to the new
// card in one transaction and the new card's rights are uploaded; an employee without a card only
// gets the number. The employee list opens it modally and lists again when it closes.
#pragma once

#include "controllers/HandedController.h"
#include <QDialog>
#include <QString>
#include <QVariantList>
#include <memory>

class CardReading;
class CoolGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmRegLost : public QDialog, public HandedController {
    Q_OBJECT
    HANDED_CONTROLLER_PROPERTIES
public:
    explicit frmRegLost(QWidget *parent = nullptr);
    ~frmRegLost() override;

    Q_INVOKABLE void CmdBrowse_Click();
    Q_INVOKABLE void cmdFind_Click();
    Q_INVOKABLE void LoadData();
    Q_INVOKABLE void cmdConfirm_Click();
    Q_INVOKABLE void cmdRead_Click();
    Q_INVOKABLE void cmdStop_Click();

    CardReading &Reading() { return *m_reading; }
    // True while a replacement talks to the controllers.
    bool Replacing() const { return m_replacing; }
    CoolGrid *Grid() const { return CoolGrid_; }

    QComboBox *cmbDepart;
    QLineEdit *txtEmpId, *txtEmpCardNo;
    QLabel *lbEmpId, *lbEmpName, *lbEmpDepart, *lbEmpCardNo;
    QPushButton *cmdRead, *cmdStop, *cmdConfirm, *cmdCancel, *cmdMessage, *cmdFind, *CmdBrowse;
    QGroupBox *Frame1, *Frame2;

    // Close: refused while a card is read or a replacement runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void FormatGrid();
    void LoadCaption();
    void RowChosen();
    bool MayClose();
    void SetReplacing(bool on);
    QString Text(const QString &key) const;

    CoolGrid *CoolGrid_;
    QLabel *Label2, *Label3, *Label4;
    QLabel *Label1[5];
    QString m_listSql;
    QVariantList m_listParams;
    bool m_replacing = false;
    bool m_loading = false;
    std::unique_ptr<CardReading> m_reading;
};
