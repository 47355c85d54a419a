// Every window of the program in the window registry: each folder's own registering function,
// called once here at the top, so that no folder needs to know another's windows.
#pragma once

void RegisterProgramWindows();

#include <functional>

// The program's life: its application object, the shell's hooks, every window, `start` (the
// start-up road), the event loop while a window is shown, and its end, by which nothing that
// holds Qt resources is left for after the application object. Gives the exit code.
int RunProgram(int argc, char *argv[], const std::function<void()> &start);
