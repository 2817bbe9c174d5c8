// SPDX-License-Identifier: MIT
// A parser for the program's command line, over Qt's, that touches no window system. The
// program hands it a table of its options; Qt's own options (-platform, -style, ...) pass the
// parser and stay in argv for the GUI. Options may come as --name, -name, --name=value or
// --name value, before or after other words.
//
//   PlatformParseOptions(argc, argv, options, count)  fills each option's `given` and `value`.
//       Returns OPTIONS_OK, or OPTIONS_UNKNOWN (an option that is neither in the table nor
//       Qt's), OPTIONS_NO_VALUE (an option without its value) or OPTIONS_ARGUMENT (a word that
//       is no option); PlatformOptionsError() then names it
//   PlatformParseOptionsAndWords(argc, argv, options, count, maxWords)  the same, with up to
//       maxWords words that are no option taken as the program's arguments; one more is
//       OPTIONS_ARGUMENT, naming it
//   PlatformOptionsWordCount(), PlatformOptionsWord(i)  the words of the last good parse, in
//                                   order; PlatformOptionsWord gives nullptr past the last
//   PlatformOptionsError()          the option as typed ("--frobnicate") or the word of the last
//                                   failed parse; "" after a good one. Valid until the next parse
//   PlatformWindowSystemNamed()     TRUE when the last parsed command line (-platform) or the
//                                   environment (QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY)
//                                   names a window system to show windows on
#pragma once

#include "platform/types.h"

constexpr int OPTIONS_OK = 0;
constexpr int OPTIONS_UNKNOWN = 1;
constexpr int OPTIONS_NO_VALUE = 2;
constexpr int OPTIONS_ARGUMENT = 3;

struct CommandOption {
    LPCSTR names;    // without dashes, ',' between: "h,help"
    BOOL takesValue; // TRUE: "--map COM1=..."
    int given;       // filled by the parse: how often the option came
    LPCSTR value;    // filled by the parse: its last value as typed, or nullptr
};

int PlatformParseOptions(int argc, char** argv, CommandOption* options, int count);
int PlatformParseOptionsAndWords(int argc, char** argv, CommandOption* options, int count,
                                 int maxWords);
int PlatformOptionsWordCount();
LPCSTR PlatformOptionsWord(int index);
LPCSTR PlatformOptionsError();
BOOL PlatformWindowSystemNamed();
