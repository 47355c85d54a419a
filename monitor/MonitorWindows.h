// The live monitor, the remote door control and the area windows, registered by name.
#pragma once

void RegisterMonitorWindows();
