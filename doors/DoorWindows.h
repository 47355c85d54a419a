// The door windows by name, and what they share: showing a window handed over by name, modally,
// and the door number of a door id.
#pragma once

#include <QString>

class QWidget;

// Adds the door setting, interlock, anti-passback, first-card, multi-card and alarm windows to the
// window registry.
void RegisterDoorWindows();

// Shows a window made by the window registry modally over `parent` (a window that is not a
// dialog is hosted in one) and deletes it when its showing ends.
void RunHandedOverModal(QWidget *window, QWidget *parent);

// The door number of a door id: what follows the last "-" (M0001-3 gives 3); 0 when that is
// not a number.
int DoorNumberOf(const QString &doorId);
