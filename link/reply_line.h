// SPDX-License-Identifier: MIT
// Assembling the terminal adapter's reply lines from what one tick's reads bring. Nothing
// here touches the port: the engine reads a byte and hands it over, so the rules can be
// checked from a table of byte streams.
#pragma once

// At most this many characters of a line are kept; the byte after them ends the line.
constexpr short LongestReplyLine = 255;
// A tick never makes more reads than the receive queue holds, so even a stream of bare line
// ends cannot keep one tick busy.
constexpr int MostReadsPerTick = 2048;

enum ReplyReading : short {
    ReadingGoesOn = 0, // read the next byte in this tick
    ReadingEnds = 1,   // a line is complete, nothing more waits, or the tick has read enough
};

// Takes the outcome of one read: `count` as the read returned it (0 when nothing was waiting,
// any other value counts as a byte) and `byte`, which the caller presets to a line feed so
// that an empty read ends a started line. `readsThisTick` counts this read (1 for the tick's
// first). `line` holds at least LongestReplyLine + 1 bytes, NUL-terminated; `lineLength` is
// the number of characters assembled so far and drops to 0 when a line is complete, which
// then stays in `line` as the last line read.
ReplyReading takeReplyRead(char* line, short& lineLength, int readsThisTick, int count, char byte);
