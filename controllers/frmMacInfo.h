// The controller register as a list: reload, new and edit through the editor, delete with
// everything hanging on the doors, the device commands on the current row (clear "2A", clock "19",
// run information "18", door parameters "22"), the network search, export, print, ticks.
#pragma once

#include "controllers/ControllerExchange.h"
#include "controllers/ControllerWindows.h"
#include "shell/ListWindow.h"

class frmMacAdd;

class frmMacInfo : public ListWindow {
    Q_OBJECT
public:
    explicit frmMacInfo(QWidget *parent = nullptr);

    Q_INVOKABLE void cmdFind_Click();
    Q_INVOKABLE void LoadData() override;

    // The commands; their rights are tested by RunCommand (toolbar, pop-up menu, double click).
    void NewController();
    void EditController();
    void OpenNetworkSearch();
    void ExportControllerList();
    void cmdPrint_Click();
    void cmdClearPower_Click();
    void DeleteController();
    void cmdSetTime_Click();
    void cmdView_Click();
    void cmdUpMacInfo_Click();

    // The current row as a controller (empty when the list has no row).
    ControllerAddress CurrentTarget() const;
    ControllerExchange &Exchange() { return m_exchange; }

protected:
    void FormatGrid() override;
    void GridDoubleClicked(int row) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool HasRows() const;
    void UploadControllerParameters();
    void ShowRunInformation();
    // One controller's deletion in one transaction; "" on success, else the failed step's key.
    QString DeleteOneController(const QString &macId, const QSet<QString> &tables);
    ExchangeOutcome RunExchange(const ControllerAddress &target, const QString &command);
    void SetCommandEnabled(const QString &key, bool enabled);

    ControllerExchange m_exchange;
    CloseDeferral m_deferral{this};
    QString m_lastNewCode;
    // Run information between reading and showing.
    struct RunInfo {
        QString macId, serial, clock, records, rights, modes, delays, protocol;
    } m_runInfo;
};
