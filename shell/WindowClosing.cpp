#include "shell/WindowClosing.h"

#include "devicelib/Yield.h"

#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

const char *const kClosePendingProperty = "velmoraClosePending";
bool gWindowClosingUnloading = false;
// Longer than any device wait a window's work holds (a controller's replies and retries).
constexpr int kWindowClosingWaitMs = 30000;

} // namespace

void SetClosePending(QWidget *window, bool pending)
{
    if (window)
        window->setProperty(kClosePendingProperty, pending);
}

bool ClosePending(const QWidget *window) { return window && window->property(kClosePendingProperty).toBool(); }

bool ProgramUnloading() { return gWindowClosingUnloading; }

void SetProgramUnloading(bool unloading) { gWindowClosingUnloading = unloading; }

bool CloseAndWait(QWidget *window)
{
    QPointer<QWidget> alive(window);
    // A work window in the main window's area puts off its own close, not its frame's.
    auto *frame = qobject_cast<QMdiSubWindow *>(window);
    QPointer<QWidget> inner(frame && frame->widget() ? frame->widget() : window);
    if (window->close())
        return true;
    QElapsedTimer waited;
    waited.start();
    while (alive && inner && ClosePending(inner) && waited.elapsed() < kWindowClosingWaitMs)
        Yield::pause(10);
    if (!alive)
        return true;
    // The work window closed itself: its empty frame closes now.
    if (!inner || !inner->isVisible())
        return window->close();
    return false;
}
