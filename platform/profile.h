// SPDX-License-Identifier: MIT
// WIN.INI profile functions over one real INI file.
//
//   GetProfileString(section, key, default, buffer, size)
//       copies the value (or the default) into buffer, at most size-1 bytes and a NUL;
//       returns the number of bytes copied. key == nullptr lists the section's keys, each
//       NUL-terminated, with a second NUL at the end; section == nullptr lists the sections.
//       A buffer too small for the list is cut and still ends in two NULs (result size-2).
//   GetProfileInt(section, key, default)
//       the decimal number at the start of the value; the default when the key is missing;
//       0 when the value does not begin with a number or is negative.
//   ForEachProfileKey(section, yield, context)
//       one read of the file for a whole section: calls yield with each of its keys (the
//       first line of each name, in file order) and the value GetProfileString would read
//       for it. Nothing when the section is missing. For lists of thousands of keys, which
//       one read each would make slow.
//   WriteProfileString(section, key, value)
//       sets the key; value == nullptr deletes the key, key == nullptr deletes the section.
//       Returns FALSE, changing nothing, when the file cannot be written or when a name or
//       value would add lines or keys (a line break anywhere, '=' in a key, a key or
//       section beginning with '[' or ';', ']' in a section name).
//   WriteProfileStrings(section, pairs, count)
//       sets several keys of one section, each pair as WriteProfileString would, under one
//       lock with one replacement of the file (nothing is written when nothing changes).
//       Returns FALSE, changing nothing, when any pair is refused or the file cannot be
//       written.
//   ProfileSameName(a, b)
//       TRUE when the profile takes a and b for one key or section name: blanks and tabs
//       around them do not count, letters compare without regard to case. FALSE for nullptr.
//   ProfileSeenName(name, buffer, size)
//       the name as the profile stores and matches it (without the blanks and tabs around
//       it), at most size-1 bytes and a NUL; returns the number of bytes copied.
//
// Names match without regard to case (Windows-1252 letters), the first match wins; the text
// rules themselves (lines, trimming, quotes, comments, where a write puts its line) are
// profile_text.h's. Every read sees the file as it is now. Writes are atomic and serialised
// across processes.
//
// A profile whose file the user made read-only (its mode lets us read but not write it; for
// root: readable by someone, writable by no one) is not replaced: a write returns FALSE, says
// so once, and keeps the change in memory, where reads find it for as long as the process
// runs and the file stays as it is.
//
// Only a regular file is read or replaced; the profile and its lock are opened without ever
// waiting (a FIFO or a device at the path reads as an empty profile and is never written).
// Why settings could not be read, or cannot be saved, is said once per profile path on
// standard error, with the path and the reason; the results stay as above.
#pragma once

#include "platform/profile_text.h"
#include "platform/types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
using ProfileKeyYield = void (*)(LPCSTR key, LPCSTR value, void* context);
void ForEachProfileKey(LPCSTR section, ProfileKeyYield yield, void* context);

struct ProfileKeyValue {
    LPCSTR key;
    LPCSTR value; // nullptr deletes the key
};
BOOL WriteProfileStrings(LPCSTR section, const ProfileKeyValue* pairs, int count);

BOOL ProfileSameName(LPCSTR a, LPCSTR b);
int ProfileSeenName(LPCSTR name, LPSTR buffer, int size);

// Where the profile lives: the path set here, else $REVUVODI_WIN_INI, else
// $XDG_CONFIG_HOME/revuvodi/win.ini, else ~/.config/revuvodi/win.ini.
// nullptr returns to the default. The folder is created on the first write.
void PlatformSetProfilePath(const char* path);
// The path in use now (for messages and tests); never nullptr. Valid until the next call.
const char* PlatformProfilePath();

// The user's home folder: $HOME, else the one the password database names; empty when
// neither names one. The profile and the exchange log are found from it.
std::string PlatformHomeFolder();
// Creates the folders above the file at path that are missing, each private to the user.
bool PlatformMakeFoldersFor(const std::string& path);

// For tests. A write's temporary file is "<profile>.tmp." and six letters or digits drawn
// from a generator that each process seeds from the system's random source; a seed set here
// (0: random again) makes the names that the next writes try known in advance: the n-th is
// ProfileTempName(target, seed, n), n counting from 0 for the first try after the seed.
void PlatformSetProfileTempSeed(unsigned seed);
std::string ProfileTempName(std::string_view target, unsigned seed, int n);
// While error is not 0, writing a temporary file stops halfway with that errno (ENOSPC: the
// disk is full), as a file system would.
void PlatformFailProfileWrites(int error);
// How often this process has replaced the profile file.
int PlatformProfileReplacements();
