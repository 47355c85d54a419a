/*
 * Passes the command line and Main to RunProgram and returns its result as the exit code.
 */
#include "ProgramWindows.h"
#include "core/Startup.h"

int main(int argc, char *argv[]) { return RunProgram(argc, argv, Main); }
