// SPDX-License-Identifier: MIT
// The profile's text rules on bytes in memory: how a WIN.INI text splits into lines and what
// each means, how a key is read from it, and what the bytes are after one key is changed. No
// file, lock or cache: profile.cpp reads and writes the file through these, and they take
// any bytes.
//
//   ProfileParseLines(bytes)
//       the lines (below); a NUL ends what a line means, its bytes stay part of the line.
//   ProfileText
//       bytes with their lines and the index reads look up (built on the first look-up): the
//       first section of each name and, in it, the first line of each key.
//   ProfileTextRead(text, section, key, default, buffer, size)
//       GetProfileString on the text: the value (or the default) cut to size-1 bytes and a
//       NUL; key == nullptr lists the section's keys, section == nullptr the sections, each
//       NUL-terminated with one more NUL at the end (cut: still two NULs, result size-2).
//       Returns the bytes copied; 0 for no buffer or size <= 0.
//   ProfileTextInt(text, section, key, default)
//       GetProfileInt on the text: the digits at the start of the value (0 when there are
//       none; past UINT's range it wraps); the default for a missing key.
//   ProfileTextChange(text, section, key, value, out)
//       the bytes after WriteProfileString(section, key, value) into out: value == nullptr
//       deletes the key, key == nullptr the section. False, out untouched, when a name or
//       value is refused (ProfileValidSection, ProfileValidKey, ProfileValidValue).
//   ProfileValidSection(name), ProfileValidKey(name), ProfileValidValue(value)
//       whether a write may use it: nothing that would add lines, keys or sections (a line
//       break anywhere; an empty name; '=' in a key; ']' in a section; a name beginning
//       with '[' or ';').
//   ProfileNamesMatch(a, b)
//       a and b name the same key or section once trimmed: Windows-1252 letters compare
//       without regard to case.
//   ProfileTrimmed(text)
//       text without the blanks and tabs at either end.
//
// The text is Windows-1252: letters fold to upper case by its table (AnsiToUpper). What is
// written: changed and added lines end in CR LF, every other byte stays. A new key goes after
// the last non-blank line of its section; a new section to the end, after a blank line unless
// the text ends in one. A value with blanks or tabs at either end, or one that begins and
// ends with '"', is written in quotes so that it reads back as given. Deleting a key removes
// every line of that name in the section reads see; deleting a section removes every section
// of that name.
#pragma once

#include "platform/types.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The lines cover the input without gaps: the first begins at 0, each `next` is the following
// line's `begin`, the last `next` is the size.
struct ProfileLine {
    enum class Kind : unsigned char {
        Blank,   // nothing but spaces and tabs
        Comment, // ';' after leading blanks
        Section, // "[name]", anything after ']' ignored
        Key,     // "name=value" with a name that is not empty
        Other,   // kept as it is, means nothing (also "[name" without ']')
    };
    Kind kind;
    std::size_t begin;     // the line's first byte
    std::size_t end;       // one past its last byte before the line break
    std::size_t next;      // past the line break (CR LF, LF or CR; == end at the end of file)
    std::size_t nameBegin; // Section, Key: the name, blanks trimmed
    std::size_t nameEnd;
    std::size_t valueBegin; // Key: the value, blanks trimmed, one pair of quotes removed
    std::size_t valueEnd;
};
std::vector<ProfileLine> ProfileParseLines(std::string_view bytes);

std::string_view ProfileTrimmed(std::string_view text);
bool ProfileNamesMatch(std::string_view a, std::string_view b);
bool ProfileValidSection(std::string_view name);
bool ProfileValidKey(std::string_view name);
bool ProfileValidValue(std::string_view value);

class ProfileText
{
  public:
    struct Section {
        std::size_t header = 0;                // the line of "[name]"
        std::span<const std::size_t> keyOrder; // the lines of its keys, first of each name
    };

    ProfileText() = default;
    explicit ProfileText(std::string bytes) { assign(std::move(bytes)); }
    // The index points into the bytes; a copy would point into the other's.
    ProfileText(const ProfileText&) = delete;
    ProfileText& operator=(const ProfileText&) = delete;

    // The buffers of the text before are used again, so that a text assigned over and over
    // allocates nothing once they are large enough.
    void assign(std::string bytes);
    const std::string& bytes() const { return bytes_; }
    const std::vector<ProfileLine>& lines() const { return lines_; }
    std::string_view name(const ProfileLine& line) const;
    std::string_view value(const ProfileLine& line) const;

    const std::vector<Section>& sections();
    const Section* findSection(std::string_view section);
    const ProfileLine* findKey(std::string_view section, std::string_view key);

  private:
    // One table for every name: a section's under no owner, a key's under its section's
    // number. Open addressing; a slot is free while its target is npos.
    struct Slot {
        std::size_t hash;
        std::size_t owner;  // npos for a section, else the number of the key's section
        std::size_t target; // a section: its number; a key: its line
    };
    void index();
    std::string_view slotName(const Slot& slot) const;
    // The slot of the name (trimmed) under owner: the one that has it, or the free one where
    // it would go.
    Slot& slotFor(std::size_t owner, std::string_view name, std::size_t hash);

    std::string bytes_;
    std::vector<ProfileLine> lines_;
    bool indexed_ = false;
    std::vector<Section> sections_;
    std::vector<std::size_t> keyLines_; // every section's keyOrder, one after the other
    std::vector<Slot> slots_;           // a power of two of them, at most half in use
};

int ProfileTextRead(ProfileText& text, LPCSTR section, LPCSTR key, LPCSTR defaultValue,
                    LPSTR buffer, int size);
UINT ProfileTextInt(ProfileText& text, LPCSTR section, LPCSTR key, int defaultValue);
bool ProfileTextChange(const ProfileText& text, LPCSTR section, LPCSTR key, LPCSTR value,
                       std::string& out);
