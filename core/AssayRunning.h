// Set while one of the calculations that share gAssayRunParams (core/Globals.h) runs: attendance,
// meals, patrol. Another one is not started meanwhile.
#pragma once

extern bool gAssayRunning;
