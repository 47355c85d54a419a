/*
 * Holds the state that an upload and a deletion share: m_action says which run goes on, m_stop
 * asks it to end. BeginAction sets both and switches the commands, Yield hands events on so that a
 * Stop click can raise m_stop, and EndAction brings back the idle state. DeleteTickedRows drives a
 * whole deletion over these calls and leaves the work on each row to its callbacks. The start
 * commands and both Stops must be added before the first run, since BeginAction and EndAction look
 * them up by key.
 */
#include "rights/RightsListWindow.h"

#include "core/ErrorReport.h"
#include "core/LangText.h"
#include "core/RuntimeError.h"
#include "devicelib/pubOpterDerviceMJ.h"
#include "shell/CoolGrid.h"

#include <QAction>
#include <QCoreApplication>
#include <QProgressBar>

RightsListWindow::RightsListWindow(const QString &section, int functionId, QWidget *parent)
    : BoundListWindow(section, functionId, parent)
{
    // Stop ends an upload between two tries of one right too.
    m_sender.SetGoOn([this] { return m_action != Action::Upload || !m_stop; });
}

void RightsListWindow::AddStartCommand(const QString &key, const QString &captionKey, int rightPosition, std::function<void()> run)
{
    m_startKeys << key;
    // The test is made when the command fires: Yield hands events on, so a start can arrive in the
    // middle of a run and would nest a second one inside it.
    AddCommand(key, captionKey, rightPosition, [this, run = std::move(run)] {
        if (!IsRunning())
            run();
    });
}

void RightsListWindow::AddStopCommand(const QString &key, const QString &captionKey, Action action)
{
    (action == Action::Upload ? m_stopUpload : m_stopDelete) = key;
    AddCommand(key, captionKey, 0, [this, key, action] {
        // Both runs share m_stop, so without this test the Stop of one would end the other.
        if (m_action != action)
            return;
        m_stop = true;
        if (action == Action::Upload) {
            if (m_bar)
                m_bar->setValue(0);
            Command(key)->setEnabled(false);
        }
    });
    Command(key)->setEnabled(false);
}

void RightsListWindow::SetRunFrames(QWidget *filters, QWidget *progress, QProgressBar *bar)
{
    m_filters = filters;
    m_progress = progress;
    m_bar = bar;
}

bool RightsListWindow::Yield()
{
    // Events come first, so a Stop click handled here already counts in the value returned.
    m_breath.Take();
    return !m_stop;
}

void RightsListWindow::BeginAction(Action action)
{
    m_action = action;
    m_stop = false;
    for (const QString &key : m_startKeys)
        Command(key)->setEnabled(false);
    Command(action == Action::Upload ? m_stopUpload : m_stopDelete)->setEnabled(true);
    // Sends of an earlier run that no controller answered (a run stopped while a lift was silent)
    // are owed their answers a moment longer; until then an answer to this run could be taken for
    // one of theirs, and its command sent again.
    pubOpterDerviceMJ::AwaitOwedAnswers();
}

void RightsListWindow::EndAction()
{
    m_action = Action::None;
    m_stop = true;
    // BeginAction does not swap the frames, so after some runs this changes nothing; the pointers
    // are null while SetRunFrames has not been called.
    if (m_progress)
        m_progress->hide();
    if (m_filters)
        m_filters->show();
    if (m_bar)
        m_bar->setValue(0);
    for (const QString &key : m_startKeys)
        Command(key)->setEnabled(true);
    Command(m_stopUpload)->setEnabled(false);
    Command(m_stopDelete)->setEnabled(false);
}

void RightsListWindow::DeleteTickedRows(const QString &place, Ui::Icon doneIcon,
                                        const std::function<RowDeletion(const QStringList &row)> &deleteRow,
                                        const std::function<QString(const QStringList &row)> &askGoOn)
{
    const auto publicText = [](const char *key) { return LangText(QStringLiteral("Public"), QLatin1String(key)); };
    CoolGrid *grid = Grid();
    QList<QStringList> ticked;
    for (int row : grid->TickedRows()) {
        QStringList cells;
        for (int c = 0; c < grid->Cols(); ++c)
            cells << grid->TextMatrix(row, c).trimmed();
        ticked.append(cells);
    }
    if (ticked.isEmpty()) {
        Ui::MsgBox(Text(QStringLiteral("PowerSele")), publicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::Ok, this);
        return;
    }
    int deleted = 0;
    {
        BeginAction(Action::Delete);
        // The guard lives in the inner block, so the window is idle again before the count is
        // shown and the list is read; after an error it goes idle once the message is closed.
        struct Idle {
            RightsListWindow *window;
            ~Idle() { window->EndAction(); }
        } idle{this};
        try {
            for (const QStringList &row : std::as_const(ticked)) {
                if (!Yield())
                    break;
                const RowDeletion outcome = deleteRow(row);
                if (outcome == RowDeletion::Deleted)
                    ++deleted;
                if (outcome != RowDeletion::NotConfirmed)
                    continue;
                if (Ui::MsgBox(askGoOn(row), publicText("Error"), Ui::Icon::Exclamation, Ui::Buttons::YesNo, this) != Ui::Answer::Yes)
                    break;
            }
        } catch (const RuntimeError &e) {
            ShowErrorMessage(windowTitle(), place, e);
            return;
        }
    }
    // Reached after Stop or No as well. Of five ticked rows with three deleted, one passed over
    // and one not confirmed, the text ends in "[3]".
    Ui::MsgBox(Text(QStringLiteral("DelePowerOk")) + QLatin1Char('[') + QString::number(deleted) + QLatin1Char(']'),
               publicText("Success"), doneIcon, Ui::Buttons::Ok, this);
    LoadData();
}
