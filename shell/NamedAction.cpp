/*
 * Adds a toolbar button whose action and widget carry the same key, so either can be found by it.
 */
#include "shell/NamedAction.h"

#include <QAction>
#include <QToolBar>

QAction *AddNamedAction(QToolBar *bar, const QString &key, const QString &caption, const QIcon &icon)
{
    QAction *action = bar->addAction(icon, caption);
    action->setObjectName(key);
    if (QWidget *button = bar->widgetForAction(action))
        button->setObjectName(key);
    return action;
}
