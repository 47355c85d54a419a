// The guard patrol windows, by name.
#pragma once

void RegisterPatrolWindows();
