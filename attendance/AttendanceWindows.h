// The shift and attendance-rule windows, registered by name for the main window and their openers.
#pragma once

void RegisterAttendanceWindows();
