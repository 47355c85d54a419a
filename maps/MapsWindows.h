// The map window, its layout editor and the two map dialogs, registered by name.
#pragma once

void RegisterMapsWindows();
