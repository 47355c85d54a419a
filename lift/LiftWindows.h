#pragma once

// Registers the lift windows under their names.
void RegisterLiftWindows();
