// SPDX-License-Identifier: MIT
// Reply lines assembled from byte streams as the adapter's replies arrive between ticks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "link/reply_line.h"
#include "program_fixture.h"

using namespace std::string_literals;

namespace
{

struct TickSeen {
    std::vector<std::string> lines; // the line buffer after each tick
    std::vector<int> reads;         // reads each tick made
};

// Before each tick its bytes arrive in the receive queue; the tick then reads one byte at a
// time, as the engine does, until the line assembly says the reading ends.
TickSeen runTicks(const std::vector<std::string>& arrivals)
{
    char line[300] = {};
    short length = 0;
    std::string waiting;
    TickSeen seen;
    for (const std::string& arrival : arrivals) {
        waiting += arrival;
        int reads = 0;
        for (;;) {
            ++reads;
            char byte = '\n';
            int count = 0;
            if (!waiting.empty()) {
                byte = waiting.front();
                waiting.erase(0, 1);
                count = 1;
            }
            if (takeReplyRead(line, length, reads, count, byte) == ReadingEnds)
                break;
            if (reads > 10 * MostReadsPerTick) {
                ADD_FAILURE() << "a tick that never ends";
                break;
            }
        }
        seen.lines.push_back(line);
        seen.reads.push_back(reads);
    }
    return seen;
}

struct StreamCase {
    const char* name;
    std::vector<std::string> arrivals; // bytes that arrive before each tick
    std::vector<std::string> lines;    // the line after each tick
};

const std::string a255(255, 'A');
const std::string c44(44, 'C');

const StreamCase streamCases[] = {
    {"one line per tick", {"\r\nOK\r\n\r\n210-2\r\n", ""}, {"OK", "210-2"}},
    {"CR LF split across ticks", {"OK\r", "\n210\r\n"}, {"OK", "210"}},
    {"bare CR ends a line", {"OK\r210\r", ""}, {"OK", "210"}},
    {"bare LF ends a line", {"OK\n210\n", ""}, {"OK", "210"}},
    {"runs of line ends make no empty line", {"\r\r\n\n\r\nOK\r\n", "\r\n\r\n"}, {"OK", "OK"}},
    {"a line split by a tick is two lines", {"21", "0\r\n"}, {"21", "0"}},
    {"the last line stays while nothing comes", {"OK\r\n", "", ""}, {"OK", "OK", "OK"}},
    {"a shorter line replaces a longer one", {"210-2\r\nOK\r\n", ""}, {"210-2", "OK"}},
    {"NUL ends the text of a line", {"A\0B\r\nCD\r\n"s, ""}, {"A", "CD"}},
    {"255 characters are kept", {a255 + "\r\n", ""}, {a255, a255}},
    {"the 256th character is lost", {a255 + "B\r\n", ""}, {a255, a255}},
    {"300 characters make two lines", {a255 + "B" + c44 + "\r\n", ""}, {a255, c44}},
};

TEST(ReplyLine, AssemblesLinesFromByteStreams)
{
    for (const StreamCase& c : streamCases) {
        std::string all;
        for (const std::string& arrival : c.arrivals)
            all += visible(arrival) + " | ";
        SCOPED_TRACE(std::string(c.name) + ": " + all);
        EXPECT_EQ(runTicks(c.arrivals).lines, c.lines);
    }
}

// A flood of bare line ends takes several ticks instead of holding one.
TEST(ReplyLine, OneTickMakesAtMostMostReadsPerTick)
{
    TickSeen seen = runTicks({std::string(MostReadsPerTick, '\r') + "OK\r\n", "", ""});
    EXPECT_EQ(seen.reads, (std::vector<int>{MostReadsPerTick, 3, 2}));
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"", "OK", "OK"}));
}

// A read that fails (a negative count) still counts as a byte: the reading goes on.
TEST(ReplyLine, AnyNonZeroCountReadsOn)
{
    char line[300] = {};
    short length = 0;
    EXPECT_EQ(takeReplyRead(line, length, 1, -1, '\n'), ReadingGoesOn);
    EXPECT_EQ(takeReplyRead(line, length, 2, -1, 'X'), ReadingGoesOn);
    EXPECT_EQ(takeReplyRead(line, length, 3, 0, '\n'), ReadingEnds);
    EXPECT_STREQ(line, "X");
    EXPECT_EQ(length, 0);
}

} // namespace
