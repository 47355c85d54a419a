// How the program's windows close when there is work in hand: a close put off until that work has
// ended, and the main window's unloading, when every window that polls or runs ends its work and
// closes instead of refusing.
#pragma once

class QWidget;

// A window whose close waits for the work in hand (a device wait, a poll cycle, a timed pass) and
// then closes itself is marked so while it waits, so that whoever asked can wait for it.
void SetClosePending(QWidget *window, bool pending);
bool ClosePending(const QWidget *window);

// Whether the main window is unloading: the program ends or starts again.
bool ProgramUnloading();
void SetProgramUnloading(bool unloading);

// Asks `window` to close; one that puts its close off is waited for, the event loop running,
// while it ends its work (a few seconds at most). True once it has closed.
bool CloseAndWait(QWidget *window);
