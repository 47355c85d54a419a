// Every window opens whole: at least as large as its size hint (what its controls need) and inside
// the work area, whatever size it was given before its texts were set or its language chosen.
// The program installs the rule once at its top; the main window applies it to the windows it shows
// in its own work area.
#pragma once

#include <initializer_list>

class QListWidget;
class QRect;
class QWidget;

// Grows `window` to its size hint, never past `area`, and moves it inside `area` (in the
// coordinates of the window's parent, or of the desktop for a window of its own).
void FitIntoArea(QWidget *window, const QRect &area);
// From now on every window of its own and every dialog is fitted into its screen's work area as it
// is shown.
void InstallOpeningSizeRule();
// Each of `lists` at least as wide as the widest entry of any of them (lists that trade entries
// keep one width), but no wider than a third of the screen: longer entries scroll sideways.
void FitListsToEntries(std::initializer_list<QListWidget *> lists);
