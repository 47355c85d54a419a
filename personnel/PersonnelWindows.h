// The windows of the personnel folder, by name.
#pragma once

// Adds the department and employee windows and the personnel pickers to the window registry.
void RegisterPersonnelWindows();
