/*
 * Sizes and places windows as they appear. An event filter on the application sees each Show event
 * and passes windows and dialogs to FitIntoArea, which can also be called directly.
 * FitListsToEntries is separate and evens out the widths of lists.
 */
#include "shell/OpeningSize.h"

#include <QApplication>
#include <QEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

class OpeningSizeRule : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            const Qt::WindowType type = w->windowType();
            if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog) && !w->isMaximized() && !w->isFullScreen())
                if (const QScreen *screen = w->screen())
                    FitIntoArea(w, screen->availableGeometry());
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void FitIntoArea(QWidget *window, const QRect &area)
{
    if (!window || area.isEmpty())
        return;
    // A window of its own is placed by its frame (title bar and edges), a window in the main
    // window's area by its own geometry.
    const QRect outer = window->isWindow() ? window->frameGeometry() : window->geometry();
    const QSize edges = outer.size() - window->size();
    QSize size = window->size();
    const QSize hint = window->sizeHint();
    if (hint.isValid())
        size = size.expandedTo(hint);
    // The order decides who wins: the area caps the hint, the minimum size overrides the area, and
    // the maximum size overrides both.
    size = size.boundedTo(area.size() - edges).expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    QRect placed(outer.topLeft(), size + edges);
    // In an area from 0 to 999 a window 400 wide gets a left edge of at most 999 - 400 + 1 = 600.
    // The inner qMax pins a window wider than the area to its left edge.
    placed.moveLeft(qBound(area.left(), placed.left(), qMax(area.left(), area.right() - placed.width() + 1)));
    placed.moveTop(qBound(area.top(), placed.top(), qMax(area.top(), area.bottom() - placed.height() + 1)));
    if (size != window->size())
        window->resize(size);
    if (placed.topLeft() != outer.topLeft())
        window->move(placed.topLeft());
}

void InstallOpeningSizeRule()
{
    static OpeningSizeRule *rule = nullptr;
    // A second filter would fit each window twice. A call before the application exists does
    // nothing and may be repeated later.
    if (rule || !qApp)
        return;
    rule = new OpeningSizeRule(qApp);
    qApp->installEventFilter(rule);
}

void FitListsToEntries(std::initializer_list<QListWidget *> lists)
{
    int widest = 0;
    for (QListWidget *list : lists)
        for (int i = 0; i < list->count(); ++i)
            widest = qMax(widest, list->sizeHintForIndex(list->model()->index(i, 0)).width());
    for (QListWidget *list : lists) {
        const QScreen *screen = list->screen() ? list->screen() : QGuiApplication::primaryScreen();
        const int most = screen ? screen->availableGeometry().width() / 3 : 400;
        const int edges = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
        // With a widest entry of 300 and edges of 19, a screen 1920 wide gives min(319, 640) =
        // 319.
        list->setMinimumWidth(qMin(widest + edges, most));
    }
}
