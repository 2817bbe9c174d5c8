// SPDX-License-Identifier: MIT
// Windows-1252 <-> UTF-8 and case folding of Windows-1252 letters.
#include "platform/text.h"
#include "platform/entry.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>

namespace
{

// Code points of 0x80..0x9F; 0 where Windows-1252 has no character.
const std::uint16_t high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Writes one to three bytes, so cp must not exceed 0xFFFF; the table entries, 0xFFFD and single
// bytes passed in here all fit. For 0x20AC the last branch gives E2 82 AC.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Returns the byte 0x00..0xFF, or -1. Code points 0x80..0x9F are not taken over as bytes: they
// fall through to the table, which holds none of them, and so give -1.
int ansiFromCodePoint(std::uint32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (high[i] != 0 && high[i] == cp)
            return 0x80 + i;
    return -1;
}

// Atomic, so that conversions running on different threads can count without a data race.
std::atomic<unsigned long> losses{0};

} // namespace

std::string AnsiToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    // The unsigned type matters: a plain char may be negative from 0x80 up, which would break the
    // comparisons and the table index.
    for (unsigned char c : text) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0xA0)
            appendUtf8(out, high[c - 0x80] ? high[c - 0x80] : 0xFFFD);
        else
            appendUtf8(out, c);
    }
    return out;
}

std::string Utf8ToAnsi(const std::string& text)
{
    bool lost = false;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned long cp = 0;
        const int length = Utf8Decode(text, i, &cp);
        // A byte that begins no character stands for one lost character.
        const int ansi = length > 0 ? AnsiFromCodePoint(cp) : -1;
        out += ansi < 0 ? '?' : static_cast<char>(ansi);
        lost = lost || ansi < 0;
        i += length > 0 ? static_cast<std::size_t>(length) : 1;
    }
    // Counted once per call, however many characters were replaced.
    if (lost)
        ++losses;
    return out;
}

unsigned long Utf8ToAnsiLosses()
{
    return losses.load();
}

// Leaves *cp untouched on failure; cp may be nullptr when only the length is wanted.
int Utf8Decode(std::string_view text, std::size_t pos, unsigned long* cp)
{
    if (pos >= text.size())
        return 0;
    const auto lead = static_cast<unsigned char>(text[pos]);
    int length = 0;
    unsigned long value = 0;
    unsigned long least = 0; // the smallest character of that length: shorter forms are overlong
    if (lead < 0x80) {
        length = 1;
        value = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    // The check above guarantees pos < size, so this subtraction cannot wrap around.
    if (text.size() - pos < static_cast<std::size_t>(length))
        return 0;
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits below those gathered so far.
        value = (value << 6) | (next & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 AF decodes to 0x2F, below the 0x800 that
    // three bytes must reach, and F4 90 80 80 to 0x110000.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    if (cp != nullptr)
        *cp = value;
    return length;
}

int AnsiFromCodePoint(unsigned long cp)
{
    // The range is tested before narrowing: where unsigned long has 64 bits, 0x100000041 would
    // otherwise turn into 0x41, the letter A.
    return cp > 0xFFFF ? -1 : ansiFromCodePoint(static_cast<std::uint32_t>(cp));
}

// Both texts must be non-null and NUL-terminated. The order is that of the upper-cased byte
// values, not a dictionary's; a text that is a prefix of the other sorts first, because its NUL is
// the smaller byte.
int AnsiCompareNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char x = AnsiToUpper(static_cast<unsigned char>(*a));
        unsigned char y = AnsiToUpper(static_cast<unsigned char>(*b));
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

int CopyTextInto(std::string_view text, char* buffer, int size)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    // With size 4, "hello" gives min(5, 3) = 3: "hel" and the NUL. The cut counts bytes, so it can
    // split a multi-byte UTF-8 character.
    std::size_t count = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    text.copy(buffer, count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

void ReportProblem(LPCSTR text)
{
    std::fprintf(stderr, "revuvodi: %s\n", AnsiToUtf8(text != nullptr ? text : "").c_str());
}

namespace
{

bool controlCharacter(unsigned long cp, TextEncoding encoding)
{
    // The C1 range is tested for UTF-8 only, since in Windows-1252 the bytes 0x80..0x9F are mostly
    // printable characters.
    return cp < 0x20 || cp == 0x7F || (encoding == TEXT_UTF8 && cp >= 0x80 && cp <= 0x9F);
}

void appendEscaped(std::string& out, unsigned char c)
{
    if (c == '\n') {
        out += "\\n";
    } else if (c == '\r') {
        out += "\\r";
    } else if (c == '\\') {
        out += "\\\\";
    } else {
        // Room for the backslash, the x, two digits and the NUL; an unsigned char never needs a
        // third digit.
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", c);
        out += hex;
    }
}

// How many bytes at pos form one character that is shown as it is; 0: escape the byte.
int shownAsItIs(std::string_view text, std::size_t pos, TextEncoding encoding)
{
    const auto c = static_cast<unsigned char>(text[pos]);
    // Escaped in every encoding, so that a backslash followed by n in the text stays distinct from
    // an escaped line feed.
    if (c == '\\')
        return 0;
    switch (encoding) {
    case TEXT_BYTES: return c >= 0x20 && c < 0x7F ? 1 : 0;
    case TEXT_ANSI:
        if (c >= 0x80 && c < 0xA0)
            return high[c - 0x80] != 0 ? 1 : 0;
        return controlCharacter(c, encoding) ? 0 : 1;
    case TEXT_UTF8: {
        unsigned long cp = 0;
        int length = Utf8Decode(text, pos, &cp);
        // A failed decode leaves cp at 0, so the length is tested first.
        return length > 0 && !controlCharacter(cp, encoding) ? length : 0;
    }
    }
    return 0;
}

} // namespace

std::string EscapeText(std::string_view text, TextEncoding encoding)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        if (int length = shownAsItIs(text, pos, encoding); length > 0) {
            out.append(text, pos, static_cast<std::size_t>(length));
            pos += static_cast<std::size_t>(length);
        } else {
            // Escapes one byte only, even of a longer character: the UTF-8 control C2 85 becomes
            // \xc2, and then 85, which begins no character by itself, becomes \x85.
            appendEscaped(out, static_cast<unsigned char>(text[pos]));
            ++pos;
        }
    }
    return out;
}
