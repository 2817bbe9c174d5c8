// SPDX-License-Identifier: MIT
// Set names as the profile sees them. A set's name is a key of the program's section, and the
// profile drops the blanks and tabs around a key and compares keys without regard to case:
// every place where a name meets the profile asks here, so that the program and the profile
// never disagree about which key a name means.
#pragma once

#include <cstdint>
#include <string>

#include "settings/current_settings.h"

// Why a name can or cannot be a set's.
enum SetNameCheck {
    SetNameUsable = 0,
    SetNameEmpty,      // nothing but blanks and tabs
    SetNameReserved,   // one of the section's fixed keys or a "PARA%03d" key of the index
    SetNameEquals,     // contains "=", which ends a key
    SetNameLineBreak,  // contains a line break
    SetNameBadStart,   // begins with "[" or ";", which the profile reads as a section or comment
    SetNameUnwritable, // holds a character that the profile's Windows-1252 cannot write
};

// The name as the profile will store and match it: without the blanks and tabs around it.
void seenSetName(char (&seen)[sizeof CurrentSettings.currentSetName], const char* name);
// 1 when the profile takes a and b for the same key.
int sameSetName(const char* a, const char* b);
// For a name already trimmed as seenSetName trims it: the same number for every name the
// profile takes for the same key (letters without regard to case), for looking names up.
std::uint32_t setNameHash(const char* trimmed);
// For a name already trimmed as seenSetName trims it: the same text for every name the
// profile takes for the same key (letters without regard to case), for keeping names apart
// outside the profile (the history).
std::string setNameKey(const char* trimmed);
// What the profile would make of name as a set's key; writable is 0 when the text that name
// came from held characters that were lost on the way into Windows-1252.
SetNameCheck checkSetName(const char* name, int writable);
// 1 when name is one of the section's fixed keys or a name-index key, as the profile sees it.
int isReservedKey(const char* name);
// 1 when checkSetName(name, 1) finds nothing against it.
int isUsableSetName(const char* name);
