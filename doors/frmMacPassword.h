// Door passwords: at most two a door, kept in MJ_MacPassword, listed with their controller and
// door, and uploaded with "25": one command per door controller carrying all four door slots.
// Adding and deleting change only the table; the controllers learn it at the next upload.
#pragma once

#include "controllers/ControllerExchange.h"

#include <QDialog>
#include <QString>

class CoolGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The command "25" for a controller's doors (door ids in door order; each door's stored
// passwords): four slots of two six-digit passwords, "F" where none, then "000000" and "01".
QString DoorPasswordCommand(const QList<QStringList> &passwordsByDoor);

class frmMacPassword : public QDialog {
    Q_OBJECT
public:
    explicit frmMacPassword(QWidget *parent = nullptr);

    Q_INVOKABLE void LoadData();
    Q_INVOKABLE void CmdBrowse_Click();
    Q_INVOKABLE void cmdAdd_Click();
    Q_INVOKABLE void cmdDelete_Click();
    Q_INVOKABLE void cmdUpPassword_Click();
    Q_INVOKABLE void cmdClose_Click();

    ControllerExchange &Exchange() { return m_exchange; }

private:
    void UploadDoorPasswords();
    void Refuse(const QString &text);
    QString Text(const QString &key) const;

    QGroupBox *Frame1;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *txtDoorId, *txtPassword;
    QPushButton *CmdBrowse, *cmdAdd, *cmdDelete, *cmdUpPassword, *cmdClose;
    CoolGrid *m_list; // "CoolGrid"
    ControllerExchange m_exchange;
    ControllerAddress m_last; // the controller handled last, named by the upload's last log line
};
