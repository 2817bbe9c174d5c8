// SPDX-License-Identifier: MIT
// What the profile's line parser must give for any bytes, said once for the two profile
// fuzzers: the lines cover the bytes without gaps, and each line's kind and ranges are what
// its text up to the first NUL says (worked out here on its own, not with the parser's code).
#pragma once

#include "fuzz_check.h"
#include "platform/profile_text.h"
#include "platform/text.h"

#include <string>
#include <string_view>
#include <vector>

namespace profile_check
{

// Only space and tab count; a NUL is not blank, which matters where a line's kind is worked out
// below.
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Folds byte by byte, so the length stays the same. The unsigned cast keeps bytes from 0x80 up
// from being passed as negative numbers where char is signed.
inline std::string fold(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(AnsiToUpper(static_cast<unsigned char>(c)));
    return folded;
}

// Takes an end offset where substr takes a length. begin must not be past end, or the subtraction
// wraps and the view runs on to the end of bytes.
inline std::string_view range(std::string_view bytes, std::size_t begin, std::size_t end)
{
    return bytes.substr(begin, end - begin);
}

inline void checkLines(std::string_view bytes, const std::vector<ProfileLine>& lines)
{
    using Kind = ProfileLine::Kind;
    CHECK(lines.empty() == bytes.empty());
    std::size_t pos = 0;
    for (const ProfileLine& line : lines) {
        CHECK(line.begin == pos);
        CHECK(line.begin <= line.end && line.end <= line.next && line.next <= bytes.size());
        // Each line takes at least one byte, so a final line break starts no further empty line:
        // "a\n" is one line with begin 0, end 1, next 2.
        CHECK(line.next > line.begin);
        std::string_view text = range(bytes, line.begin, line.end);
        for (char c : text)
            CHECK(c != '\r' && c != '\n');
        std::string_view lineBreak = range(bytes, line.end, line.next);
        // Only the last line may lack a break. A lone CR counts as one only when no LF follows, so
        // CR LF can't be split over two lines.
        if (lineBreak.empty())
            CHECK(line.next == bytes.size());
        else
            CHECK(lineBreak == "\n" || lineBreak == "\r\n" ||
                  (lineBreak == "\r" && bytes.substr(line.next, 1) != "\n"));
        pos = line.next;

        const std::size_t nul = text.find('\0');
        const std::string_view meaning = text.substr(0, nul);
        std::size_t first = 0;
        while (first < meaning.size() && isBlank(meaning[first]))
            ++first;
        if (first == meaning.size())
            first = std::string_view::npos;
        const char lead = first == std::string_view::npos ? '\0' : meaning[first];
        // An unclosed "[a=b" finds no ']' and is not searched for '=' either, so it ends up as
        // Other.
        const std::size_t close = lead == '[' ? meaning.find(']', first) : std::string_view::npos;
        const std::size_t equals =
            lead == '\0' || lead == ';' || lead == '[' ? std::string_view::npos : meaning.find('=');

        // Looks at the whole text, not just the part before the NUL: a space followed by a NUL has
        // an empty meaning but is Other, not Blank.
        bool blank = true;
        for (char c : text)
            blank = blank && isBlank(c);
        Kind expected = Kind::Other;
        if (blank)
            expected = Kind::Blank;
        else if (lead == ';')
            expected = Kind::Comment;
        else if (close != std::string_view::npos)
            expected = Kind::Section;
        else if (equals != std::string_view::npos && !trimmed(meaning.substr(0, equals)).empty())
            expected = Kind::Key;
        CHECK(line.kind == expected);

        const std::size_t at = line.begin;
        if (line.kind == Kind::Section) {
            CHECK(range(bytes, line.nameBegin, line.nameEnd) ==
                  trimmed(range(meaning, first + 1, close)));
            // Equal text could also stand elsewhere in the bytes, so the position is checked too:
            // the name lies between the brackets.
            CHECK(line.nameBegin > at + first && line.nameEnd <= at + close);
        } else if (line.kind == Kind::Key) {
            CHECK(range(bytes, line.nameBegin, line.nameEnd) == trimmed(meaning.substr(0, equals)));
            CHECK(line.nameBegin >= at + first && line.nameEnd <= at + equals);
            std::string_view value = trimmed(meaning.substr(equals + 1));
            // One pair of quotes comes off after trimming, so blanks inside it stay: k = " a "
            // gives a value of three characters. The size test leaves a single quote mark as it
            // is.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            CHECK(range(bytes, line.valueBegin, line.valueEnd) == value);
            CHECK(line.valueBegin > at + equals && line.valueEnd <= at + meaning.size());
        } else {
            // Ranges that a kind has no use for are empty and stand at the line's begin.
            CHECK(line.nameBegin == line.begin && line.nameEnd == line.begin);
        }
        if (line.kind != Kind::Key)
            CHECK(line.valueBegin == line.begin && line.valueEnd == line.begin);
    }
    CHECK(pos == bytes.size());
}

inline bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// What a write may use: nothing that would add lines, keys or sections.
inline bool acceptable(std::string_view section, std::string_view key, std::string_view value)
{
    // Names are judged without their outer blanks, as the parser reads them: " ;x" would come back
    // as a comment.
    std::string_view s = trimmed(section);
    std::string_view k = trimmed(key);
    // A ']' would end the section name early, and a key "a=b" would read back as key "a". The
    // empty tests come before s[0] and k[0], which need a first character. An empty value is
    // accepted.
    return !hasLineBreak(section) && !s.empty() && s.find(']') == std::string_view::npos &&
           s[0] != '[' && s[0] != ';' && !hasLineBreak(key) && !k.empty() &&
           k.find('=') == std::string_view::npos && k[0] != '[' && k[0] != ';' &&
           !hasLineBreak(value);
}

} // namespace profile_check
