#include "shell/WindowClosing.h"

#include <QDialog>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

const char *const kClosePendingProperty = "velmoraClosePending";
bool gWindowClosingUnloading = false;

} // namespace

void SetClosePending(QWidget *window, bool pending)
{
    if (window)
        window->setProperty(kClosePendingProperty, pending);
}

bool ClosePending(const QWidget *window) { return window && window->property(kClosePendingProperty).toBool(); }

bool ProgramUnloading() { return gWindowClosingUnloading; }

void SetProgramUnloading(bool unloading) { gWindowClosingUnloading = unloading; }

void CloseItself(QWidget *window)
{
    SetClosePending(window, false);
    // A window of its own (a dialog, a top-level window) closes as it is; a work window closes
    // what holds it, which asks the work window first.
    QWidget *holder = window->isWindow() ? nullptr : window->parentWidget();
    if (auto *frame = qobject_cast<QMdiSubWindow *>(holder)) {
        frame->close();
    } else if (auto *host = qobject_cast<QDialog *>(holder)) {
        // Shown modally in a host dialog: the host's modal run ends with it.
        if (window->close())
            host->reject();
    } else {
        window->close();
    }
}

CloseStep AskToClose(QWidget *window)
{
    // A work window in the main window's area puts off its own close, not its frame's.
    auto *frame = qobject_cast<QMdiSubWindow *>(window);
    QPointer<QWidget> inner(frame && frame->widget() ? frame->widget() : window);
    if (ClosePending(inner))
        return CloseStep::Pending;
    if (window->close())
        return CloseStep::Closed;
    return ClosePending(inner) ? CloseStep::Pending : CloseStep::Refused;
}
