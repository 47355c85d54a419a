// Toolbar commands found by name: the action and the button the toolbar shows for it both carry
// the command's key as their object name.
#pragma once

#include <QIcon>
#include <QString>

class QAction;
class QToolBar;

QAction *AddNamedAction(QToolBar *bar, const QString &key, const QString &caption, const QIcon &icon = QIcon());
