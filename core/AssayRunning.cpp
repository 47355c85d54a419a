/*
 * Holds the one shared flag, which starts out as not running.
 */
#include "core/AssayRunning.h"

bool gAssayRunning = false;
