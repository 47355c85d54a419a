// The upload window of time rules and access holidays: the controllers with ticks, a result list,
// and by Mode ("MacTimeGroup" or "MJHoliday") the upload and clear routines. Each routine sends,
// controller by controller in grid order, its commands to every ticked controller and writes one
// result row per command. While a batch runs the buttons are disabled; Close stops the batch
// after the exchange in progress.
#pragma once

#include "controllers/ControllerExchange.h"
#include "controllers/ControllerWindows.h"

#include <QDialog>
#include <QString>
#include <functional>

class CoolGrid;
class QAction;
class QToolBar;
class Recordset;

class frmMacUpTime : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString Mode MEMBER Mode)
    Q_PROPERTY(bool AdvancedModel MEMBER AdvancedModel)
public:
    explicit frmMacUpTime(QWidget *parent = nullptr);

    QString Mode;
    // Set by the time-zone window with Mode: whether it shows the advanced model.
    bool AdvancedModel = false;
    // Loads the controllers and lays out the toolbar and caption for Mode.
    Q_INVOKABLE void Prepare();
    void LoadData();

    void cmdUpTime_Click();
    void cmdClearTime_Click();
    void cmdClearTimeGroup_Click();
    void UploadTimeZones();
    void UpTime_New();
    void UpTime_Old();
    void UpHoliday_Click();
    void cmdClearMJHoliday_Click();

    bool Running() const { return m_running > 0; }
    ControllerExchange &Exchange() { return m_exchange; }

    CoolGrid *Grid;       // objectName "CoolGrid"
    CoolGrid *ResultGrid; // objectName "CoolGrid1"
    QToolBar *ToolBarFrm;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Pass {
        const char *procedure;
        QString sql;
        std::function<QString(const Recordset &)> command;
        const char *idField = nullptr; // "[id]" before the result text when set
        bool sendKey = false;
        bool testEmpty = false;
        const char *action;
        const char *ok;
        const char *err;
    };
    struct Tally {
        int sent = 0;
        int succeeded = 0;
    };
    // The per-controller send procedure; false when no controller is listed.
    bool RunPass(const Pass &pass, Tally *tally);
    void AddCommand(const QString &key, const QString &captionKey, std::function<void()> run);
    void SetBusy(bool busy);
    QString T(const char *key) const;

    ControllerExchange m_exchange;
    CloseDeferral m_deferral{this};
    int m_running = 0;
    bool m_stop = false;
    bool m_inAdvancedRun = false;
    int m_advancedSent = 0;
    int m_advancedSucceeded = 0;
    QList<QAction *> m_actions;
};
