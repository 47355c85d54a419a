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

enum class CloseStep {
    Closed,   // the window has closed
    Pending,  // it ends its work in hand and then closes itself
    Refused,  // it kept itself open
};

// The one way a window closes itself (its own Close button, or once the work that put its close
// off has ended): with its frame when it stands in one in the main window's area (the frame would
// stay behind, empty), with its host dialog when shown modally in one. The window is asked first
// and may keep itself open (the frame or host then stays too).
void CloseItself(QWidget *window);

// Asks `window` to close, without waiting: its work in hand may only end once the caller's own
// handler has returned (the caller may run inside it), so whoever asked looks again later. A
// frame in the main window's area whose work window closed itself closes with it.
CloseStep AskToClose(QWidget *window);
