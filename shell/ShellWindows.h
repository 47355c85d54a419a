// The windows of the shell folder, by name.
#pragma once

// Adds the windows of the shell (operators, system tools, company and system information, file relations, export) to the window registry.
void RegisterShellWindows();
