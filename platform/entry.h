// SPDX-License-Identifier: MIT
// Process entry: the platform's main() reads the command line, sets up the GUI and the signal
// handling, then calls the program's WinMain and exits with its result.
//
//   PlatformSendSide()      what the command line asks of WinMain: 0 the window as always;
//                           1 (--send pc) or 2 (--send eib) one exchange without a window, on
//                           Qt's offscreen platform: nothing is shown, message boxes are
//                           printed on stdout and answered with their default button, and
//                           SIGINT, SIGTERM or SIGHUP reach every dialog as WM_ENDSESSION
//   PlatformEndingSignal()  the signal that ended the session (SIGINT ...), 0 before one came
#pragma once

#include "platform/types.h"

int PlatformSendSide();
int PlatformEndingSignal();

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
