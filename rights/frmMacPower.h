// The rights list: the persons' rights (MJ_MacPower with the holder and the door) narrowed by
// employee number, door and department; upload of every listed right ("1D"), deletion of the
// ticked ones on their controllers ("1E") and then in the database, the assignment window, print
// and export. Each row keeps its own card and door id in hidden columns, so an action always
// works on the very right the row shows. One action at a time; every way out of it is idle again.
#pragma once

#include "controllers/ControllerExchange.h"
#include "records/BoundListWindow.h"
#include "rights/RightCommands.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class frmMacPower : public BoundListWindow {
    Q_OBJECT
    Q_PROPERTY(bool IsQueried MEMBER IsQueried)
public:
    explicit frmMacPower(QWidget *parent = nullptr);

    bool IsQueried = false;

    // Shows the list of the last query; nothing before the first query.
    void LoadData() override;
    bool IsRunning() const { return m_action != Action::None; }
    ControllerExchange &Exchange() { return m_exchange; }

public slots:
    void cmdFind_Click();
    void cmdUpPower_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();
    void CmdBrowse_Click();

protected:
    void FormatGrid() override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Action { None, Upload, Delete };

    void FillFilters();
    QString ChosenDoorId() const;
    // Adds a command that no running action lets start.
    void AddStartCommand(const QString &key, const QString &captionKey, int rightPosition, std::function<void()> run);
    void BeginAction(Action action);
    void EndAction();
    bool Yield();

    ControllerExchange m_exchange;
    RightSender m_sender{m_exchange};
    Action m_action = Action::None;
    bool m_stop = true;
    QString m_listSql; // the last query; empty until the first Find
    QStringList m_startKeys;

    QGroupBox *Frame1, *Frame2;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label6, *Label7, *lblIndex, *lblCount;
    QLineEdit *txtCardNo, *txtEmpId;
    QComboBox *cmbDoor, *cmbDepart;
    QPushButton *CmdBrowse;
    QProgressBar *ProcBar;
};
