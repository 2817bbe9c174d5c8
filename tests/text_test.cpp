// SPDX-License-Identifier: MIT
// Reading UTF-8 strictly and the characters Windows-1252 holds: what decides whether a text
// typed on the command line can be stored in the profile as it was typed.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace
{

TEST(text, Utf8DecodeTakesOnlyWellFormedCharacters)
{
    const struct {
        const char* name;
        std::string bytes;
        int length;          // 0: begins no character
        unsigned long value; // when length > 0
    } cases[] = {
        {"ASCII", "a", 1, 'a'},
        {"NUL", std::string(1, '\0'), 1, 0},
        {"two bytes", "\xC3\xA4", 2, 0xE4},
        {"three bytes", "\xE2\x82\xAC", 3, 0x20AC},
        {"four bytes", "\xF0\x9F\x98\x80", 4, 0x1F600},
        {"the last character", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"a continuation byte alone", "\x80", 0, 0},
        {"a lead byte at the end", "\xC3", 0, 0},
        {"a lead byte before ASCII",
         "\xC3"
         "a",
         0, 0},
        {"overlong slash", "\xC0\xAF", 0, 0},
        {"overlong in three bytes", "\xE0\x80\xAF", 0, 0},
        {"overlong in four bytes", "\xF0\x80\x80\xAF", 0, 0},
        {"a surrogate", "\xED\xA0\x80", 0, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"no lead byte", "\xFF", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned long value = 4711;
        EXPECT_EQ(Utf8Decode(c.bytes, 0, &value), c.length);
        EXPECT_EQ(value, c.length > 0 ? c.value : 4711ul) << "untouched when nothing is read";
    }
    EXPECT_EQ(Utf8Decode("ab\xC3\xA4", 2, nullptr), 2) << "from a position";
    EXPECT_EQ(Utf8Decode("ab", 2, nullptr), 0) << "past the end";
}

TEST(text, AnsiFromCodePointKnowsWindows1252)
{
    const struct {
        unsigned long cp;
        int ansi;
    } cases[] = {
        {'A', 'A'},     {0x7F, 0x7F},   {0xE4, 0xE4},  {0xFF, 0xFF},  {0x20AC, 0x80},
        {0x0160, 0x8A}, {0x0178, 0x9F}, {0x81, -1},    {0x9B, -1},    {0x0416, -1},
        {0xFFFD, -1},   {0x1F600, -1},  {0x120AC, -1}, {0x100E4, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnsiFromCodePoint(c.cp), c.ansi) << std::hex << c.cp;
}

// What cannot be read as a character becomes '?' and counts as a loss, however it was
// malformed: an overlong NUL never reaches a profile or a field as a NUL byte.
TEST(text, Utf8ToAnsiLosesOnlyWhatIsNoCharacterOfWindows1252)
{
    const struct {
        const char* name;
        std::string utf8;
        std::string ansi;
        bool lost;
    } cases[] = {
        {"ASCII and umlauts", "K\xC3\xB6ln \xE2\x82\xAC", "K\xF6ln \x80", false},
        {"a character Windows-1252 lacks", "\xD0\x96", "?", true},
        {"overlong NUL",
         "a\xC0\x80"
         "b",
         "a??b", true},
        {"a surrogate", "\xED\xA0\x80", "???", true},
        {"a lead byte at the end", "ok\xC3", "ok?", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned long before = Utf8ToAnsiLosses();
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
        EXPECT_EQ(Utf8ToAnsiLosses() - before, c.lost ? 1u : 0u);
    }
}

} // namespace
