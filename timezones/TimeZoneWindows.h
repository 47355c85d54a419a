// The windows of the time-zone folder, by name.
#pragma once

// Adds the time zone, holiday and timed door-opening windows to the window registry.
void RegisterTimeZoneWindows();
