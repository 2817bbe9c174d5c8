// Process entry: the platform's main() sets up the GUI and the signal handling, then calls
// the program's WinMain and exits with its result.
#pragma once

#include "platform/types.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
