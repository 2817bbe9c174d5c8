// SPDX-License-Identifier: MIT
// Names, paths and lines made safe to print: what each encoding keeps as it is and what it
// shows as an escape.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

using namespace std::string_literals;

namespace
{

struct EscapeCase {
    const char* label;
    std::string text;
    TextEncoding encoding;
    std::string shown;
};

const EscapeCase cases[] = {
    {"plain path", "/dev/ttyUSB0", TEXT_UTF8, "/dev/ttyUSB0"},
    {"line ends and backslash", "a\r\nb\\c", TEXT_ANSI, "a\\r\\nb\\\\c"},
    {"terminal controls", "/dev/x\x1b[31m\x07y", TEXT_UTF8, "/dev/x\\x1b[31m\\x07y"},
    {"tab, NUL and DEL", "a\tb\0c\x7f"s, TEXT_ANSI, "a\\x09b\\x00c\\x7f"},
    // Windows-1252 letters stay; the five bytes it has no character for do not.
    {"Windows-1252 letters", "Ger\xE4t \x80 \x9F", TEXT_ANSI, "Ger\xE4t \x80 \x9F"},
    {"Windows-1252 gaps", "\x81\x8D\x8F\x90\x9D", TEXT_ANSI, "\\x81\\x8d\\x8f\\x90\\x9d"},
    // UTF-8 letters of any script stay; broken sequences are shown byte by byte.
    {"UTF-8 letters", "usb-\xD0\x96-\xE2\x82\xAC-\xF0\x9F\x94\x8C", TEXT_UTF8,
     "usb-\xD0\x96-\xE2\x82\xAC-\xF0\x9F\x94\x8C"},
    {"byte that begins nothing", "/dev/\xff\xfe", TEXT_UTF8, "/dev/\\xff\\xfe"},
    {"cut sequence", "a\xE2\x82", TEXT_UTF8, "a\\xe2\\x82"},
    {"overlong slash", "\xC0\xAF", TEXT_UTF8, "\\xc0\\xaf"},
    {"surrogate", "\xED\xA0\x80", TEXT_UTF8, "\\xed\\xa0\\x80"},
    // CSI as one character: a terminal acts on it like ESC [.
    {"C1 control in UTF-8",
     "a\xC2\x9B"
     "2Jb",
     TEXT_UTF8, "a\\xc2\\x9b2Jb"},
    {"the same bytes in Windows-1252", "a\xC2\x9B", TEXT_ANSI, "a\xC2\x9B"},
    // What crossed a line is no text: everything beyond printable ASCII is a byte.
    {"line bytes", "\r\nOK\xE4\x00"s, TEXT_BYTES, "\\r\\nOK\\xe4\\x00"},
    {"empty", "", TEXT_UTF8, ""},
};

TEST(EscapeText, EachEncodingKeepsItsCharactersAndEscapesTheRest)
{
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string shown = EscapeText(c.text, c.encoding);
        EXPECT_EQ(shown, c.shown);
        // No C0 control or DEL is left for a terminal to act on.
        for (unsigned char byte : shown)
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << static_cast<int>(byte);
    }
}

} // namespace
