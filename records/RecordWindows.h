// The windows of the records folder, by name.
#pragma once

// Adds the record collection, timed task, button, alarm and door in/out report windows to the
// window registry.
void RegisterRecordWindows();
