// The temporary-card rights list: finds the rights, opens their assignment, and puts them onto the
// controllers. An upload is always whole: each controller that holds temporary-card rights is
// cleared ("41", all zeros), then gets every right of its doors as one "41" each under a running
// index. Stop and the first close during a run take effect once the current controller has all
// its rights, so no controller is left cleared and half written.
#pragma once

#include "controllers/ControllerExchange.h"
#include "rights/RightCommands.h"
#include "shell/ListWindow.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class frmCardTempPower : public ListWindow {
    Q_OBJECT
    Q_PROPERTY(bool IsQueried MEMBER IsQueried)
public:
    explicit frmCardTempPower(QWidget *parent = nullptr);

    bool IsQueried = false;

    // Shows the list query of the last Find with its values.
    void LoadData() override;

    // Clears the temporary-card rights of one controller: up to four sends per door row of the
    // controller until one is confirmed. False when none was, or without the upload right.
    bool cmdClearPowerByDoorId(const QString &macId);
    // Sends the right of temporary card `id` at `doorId` under `index`; true when confirmed or
    // when there is nothing to send.
    bool cmdUpPower(const QString &id, const QString &doorId, int index);

    bool IsRunning() const { return m_running; }
    ControllerExchange &Exchange() { return m_exchange; }

public slots:
    void cmdFind_Click();
    void cmdUpPower_Click();
    void cmdUpPowerAfterDele_Click();
    void cmdDelePower_Click();
    void cmdStopPower_Click();
    void cmdPower_Click();
    void cmdPrint_Click();
    void CmdBrowse_Click();

protected:
    void FormatGrid() override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum class RunEnd { Finished, Stopped, Ended };
    // The upload run from idle back to idle, with or without its progress display.
    void RunUpload(bool display, const QString &place);
    // Every controller's clear and rights; `display` drives the count, labels and bar.
    RunEnd UploadRun(bool display);
    // Rights of one controller after its clear; Ended when the operator said No.
    RunEnd UploadController(const QString &macId, bool display, int total, int *counter);
    bool AskGoOn(const QString &text);
    void EnterRunning(bool display);
    void LeaveRunning();
    static QStringList Controllers();
    void FillDoorList();

    ControllerExchange m_exchange;
    RightSender m_sender{m_exchange};
    int m_stopFlag = 1;     // 1 idle or stop asked, 0 while a run goes on
    bool m_running = false; // a run or a delete is in hand: no second one, no close
    QVariantList m_listParams;

    QFrame *Frame1, *Frame2;
    QLabel *Label2, *Label4, *Label6, *Label7, *lblIndex, *lblCount;
    QComboBox *cmbDoor;
    QLineEdit *txtEmpId;
    QPushButton *CmdBrowse;
    QProgressBar *ProcBar;
};
