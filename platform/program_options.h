// SPDX-License-Identifier: MIT
// The program's command line, read before any window system is touched.
//
//   PlatformHandleCommandLine(argc, argv)  answers --help, --version, --ports and --map itself
//       (no display needed), takes --profile FILE, and notes --send pc|eib. A wrong option
//       or argument: one line and the usage hint on stderr. Returns the exit status when the
//       program is done, -1 when it goes on (to its window, or to the exchange without one)
//   PlatformSendSide()                     see platform/entry.h
#pragma once

int PlatformHandleCommandLine(int argc, char** argv);
