// A list of rights with two long runs over its rows, an upload and a deletion on the controllers:
// one run at a time. While one goes on, the commands that start something are refused and off,
// the filter frame gives way to the progress frame, and the run's own Stop is on; Stop ends the
// run at its next test; every way out of a run (end, Stop, No, error) is idle again.
//
//     AddStartCommand("cmdUpPower", "UploadPower", RightKind::Add, [this] { cmdUpPower_Click(); });
//     AddStopCommand("cmdStopUp", "StopUploadPower", Action::Upload);
//     BeginAction(Action::Upload);
//     AtExit idle{[this] { EndAction(); }};
//     for (...) { if (!Yield()) break; ... }
#pragma once

#include "controllers/ControllerExchange.h"
#include "platform/Ui.h"
#include "shell/BoundListWindow.h"
#include "rights/RightCommands.h"
#include "rights/RunFrame.h"

#include <QPointer>

class QProgressBar;

class RightsListWindow : public BoundListWindow {
    Q_OBJECT
public:
    RightsListWindow(const QString &section, int functionId, QWidget *parent = nullptr);

    bool IsRunning() const { return m_action != Action::None; }
    ControllerExchange &Exchange() { return m_exchange; }

protected:
    enum class Action { None, Upload, Delete };

    // A command that no running action lets start, whichever road (toolbar, pop-up, a call) asks.
    void AddStartCommand(const QString &key, const QString &captionKey, int rightPosition, std::function<void()> run);
    // The Stop of one run: off while that run does not go on; the upload's also empties the bar.
    void AddStopCommand(const QString &key, const QString &captionKey, Action action);
    // What a run swaps: the filters give way to the progress frame with its bar.
    void SetRunFrames(QWidget *filters, QWidget *progress, QProgressBar *bar);
    void BeginAction(Action action);
    void EndAction();
    // Lets the window breathe; false once Stop was asked.
    bool Yield();

    // What became of one ticked row in a deletion run.
    enum class RowDeletion { Deleted, PassedOver, NotConfirmed };
    // Deletes the ticked rows as they stand when it starts (ticks changed during the run change
    // nothing): "PowerSele" when none is ticked; each row's texts (by grid column, trimmed) go to
    // `deleteRow`; after a row no controller confirmed, the question `askGoOn` gives for it (Yes
    // goes on); Stop ends the run. The end counts the deleted rows ("DelePowerOk[n]", with
    // `doneIcon`) and reads the list again; an error is reported under `place`.
    void DeleteTickedRows(const QString &place, Ui::Icon doneIcon,
                          const std::function<RowDeletion(const QStringList &row)> &deleteRow,
                          const std::function<QString(const QStringList &row)> &askGoOn);

    ControllerExchange m_exchange;
    RightSender m_sender{m_exchange};
    Action m_action = Action::None;

private:
    bool m_stop = true;
    RunBreath m_breath;
    QStringList m_startKeys;
    QString m_stopUpload, m_stopDelete;
    QPointer<QWidget> m_filters, m_progress;
    QPointer<QProgressBar> m_bar;
};
