// SPDX-License-Identifier: MIT
// The rules of a reply line: CR and LF end it, runs of them make no empty lines, a line longer
// than LongestReplyLine is cut and the byte that cuts it is lost.
#include "link/reply_line.h"

ReplyReading takeReplyRead(char* line, short& lineLength, int readsThisTick, int count, char byte)
{
    if (byte == '\n' || byte == '\r' || lineLength >= LongestReplyLine) {
        // A partial line is never carried over to the next tick: the preset line feed of an
        // empty read ends it here.
        if (lineLength != 0) {
            lineLength = 0;
            return ReadingEnds;
        }
    } else {
        line[lineLength] = byte;
        ++lineLength;
        line[lineLength] = '\0';
    }
    if (count == 0 || readsThisTick >= MostReadsPerTick)
        return ReadingEnds;
    return ReadingGoesOn;
}
