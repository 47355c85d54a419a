// How the shell starts over and ends: the restart road (unload the main window, then the start-up
// road again, login included) and what happens when no window is left.
#pragma once

#include <functional>

struct ShellHookSet {
    std::function<void()> startup;      // the start-up road; Main() in the program
    std::function<void()> programEnded; // the last window is gone and no restart follows
};
ShellHookSet &ShellHooks();

// Unloads the main window (it asks its exit question) and, only when it really unloaded, runs the
// start-up road again. False when the operator kept the main window.
bool RestartProgram();

// Puts the login window on the start-up road (Hooks().showLogin).
void InstallLoginHook();

// The same, once the handler that asked for it has returned (for dialogs and list windows that
// must not be unloaded under their own feet).
void RestartProgramLater();
