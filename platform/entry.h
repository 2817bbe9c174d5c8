// SPDX-License-Identifier: MIT
// Process entry: the platform's main() calls the program's two entries, in this order, and
// exits with the result of the one that ends the program:
//   ProgramCommandLine(argc, argv)  first, before any window system is touched: what needs
//                                   no window ends here with its exit status; -1 goes on
//   WinMain(instance, ...)          then, with the GUI and the session signals set up
//
// For the program's command line:
//   PlatformStartWindowless(argc, argv)  sets up the GUI unseen, on Qt's offscreen platform
//                                   (unless -platform named another): nothing is shown,
//                                   message boxes are printed on stdout and answered with
//                                   their default button, and SIGINT, SIGTERM or SIGHUP reach
//                                   every dialog as WM_ENDSESSION. argv must outlive the GUI.
//                                   Returns the program instance, as WinMain receives it
//   PlatformEndingSignal()          the signal that ended the session (SIGINT ...), 0 before
//                                   one came
//   ReportProblem(text)             one line on stderr: "revuvodi: " and the Windows-1252 text
#pragma once

#include "platform/types.h"

int ProgramCommandLine(int argc, char** argv);
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);

HINSTANCE PlatformStartWindowless(int argc, char** argv);
int PlatformEndingSignal();
void ReportProblem(LPCSTR text);
