// The windows of the access-rights folder, by name.
#pragma once

// Adds the access-right windows to the window registry.
void RegisterRightWindows();
