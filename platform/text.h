// SPDX-License-Identifier: MIT
// Text encoding at the edge of the platform: the program's texts are Windows-1252 bytes.
//
//   AnsiToUtf8(text)      Windows-1252 to UTF-8 (bytes with no character become U+FFFD)
//   Utf8ToAnsi(text)      UTF-8 to Windows-1252 ('?' for what it cannot hold)
//   Utf8ToAnsiLosses()    how many Utf8ToAnsi calls so far put a '?' for a character, so
//                         that a caller can tell a typed '?' from a lost character
//   Utf8Decode(text, pos, &cp)  the character at pos of strict UTF-8 (no overlong forms, no
//                         surrogates, nothing past U+10FFFF): its bytes, cp set; 0 when the
//                         bytes at pos begin no character
//   AnsiFromCodePoint(cp) the Windows-1252 byte of a character; -1 when it has none
//   AnsiToUpper(byte)     the upper-case letter of a Windows-1252 byte (a-z, à-þ but ÷, š œ ž ÿ)
//   AnsiCompareNoCase(a, b)  <0, 0, >0 comparing Windows-1252 texts without regard to case
//   CopyTextInto(text, buffer, size)  copies at most size-1 bytes and the NUL; the bytes
//                         copied (0 for no buffer or no room)
//   EscapeText(text, encoding)  a name, path or line made safe to print, log or show: line
//                         feed, carriage return and backslash as \n \r \\, every other
//                         control character (C0 and DEL; in UTF-8 the C1 controls too) and
//                         every byte that is no character of the encoding as \xNN; all else
//                         as it is, in the same encoding. TEXT_BYTES (what came over a line)
//                         keeps only printable ASCII
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

std::string AnsiToUtf8(const std::string& text);
std::string Utf8ToAnsi(const std::string& text);
unsigned long Utf8ToAnsiLosses();
int Utf8Decode(std::string_view text, std::size_t pos, unsigned long* cp);
int AnsiFromCodePoint(unsigned long cp);
constexpr unsigned char AnsiToUpper(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A: return 0x8A; // š
    case 0x9C: return 0x8C; // œ
    case 0x9E: return 0x8E; // ž
    case 0xFF: return 0x9F; // ÿ
    }
    return c;
}
int AnsiCompareNoCase(const char* a, const char* b);
int CopyTextInto(std::string_view text, char* buffer, int size);

enum TextEncoding {
    TEXT_BYTES = 0, // no encoding: only printable ASCII is a character
    TEXT_ANSI = 1,  // Windows-1252, the program's texts and the profile
    TEXT_UTF8 = 2,  // the terminal, the file system's names, the command line
};
std::string EscapeText(std::string_view text, TextEncoding encoding);
