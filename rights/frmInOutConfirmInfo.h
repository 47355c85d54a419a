// The in/out confirmation setting of one door: the flag MJ_DoorInfo.bInOutConfirm and up to five
// confirmation cards (MJ_MacInOutConfirm). Upload stores both in one transaction and sends them to
// the door's controller as one "15". The door picker sets DoorId and calls LoadData.
#pragma once

#include "controllers/ControllerExchange.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class CardChooser;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

class frmInOutConfirmInfo : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString DoorId MEMBER DoorId)
public:
    explicit frmInOutConfirmInfo(QWidget *parent = nullptr);

    QString DoorId;
    Q_INVOKABLE void LoadData();
    Q_INVOKABLE void cmdOK_Click();
    void chkBInOut_Click();

    // The "15" command of a door: door number, flag, five 4-byte card slots zero-filled.
    static QString InOutCommand(const QString &doorId, bool on, const QStringList &cards);

    CardChooser *Chooser() const { return m_chooser; }
    // Stored cards of the door whose holders the operator cannot see: kept with every upload.
    QStringList KeptCards() const { return m_keptCards; }
    ControllerExchange &Exchange() { return m_exchange; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Form_Load();
    void LoadCaption();
    QString Text(const QString &key) const;
    void Finish(bool ok, const QString &macId, const QString &macSn);

    QStringList m_keptCards;
    ControllerExchange m_exchange;
    bool m_busy = false;

    QCheckBox *chkBInOut;
    QGroupBox *Frame1;
    CardChooser *m_chooser;
    QLabel *Label1;
    QPushButton *cmdOK, *cmdCancel;
};
