// Every window of the program in the window registry: each folder's own registering function,
// called once here at the top, so that no folder needs to know another's windows.
#pragma once

void RegisterProgramWindows();
