// SPDX-License-Identifier: MIT
// The set-name policy: how the profile sees a name, and which names may key a set's record.
#include "settings/set_names.h"

#include <array>
#include <cstring>
#include <string_view>

#include "platform/text.h"
#include "platform/windows.h"

namespace
{

// With their lengths: every name is checked against them each time the sets are listed, and
// only a key of the same length can be the same name.
constexpr std::string_view fixedKeys[] = {"DISPSTYLE", "STYLE",     "SIZE", "S27",  "S28",
                                          "ISDN_NR",   "LOCAL_MSN", "COM",  "BAUD", "CURRPAR"};

// "PARA" and three or more digits: the index reader asks for PARA000 on, and from 1000 on the
// number simply has four digits.
bool isIndexKey(const char* seen, std::size_t length)
{
    if (length < 7 || (seen[0] != 'P' && seen[0] != 'p'))
        return false;
    char prefix[5];
    copyField(prefix, seen);
    if (!ProfileSameName(prefix, "PARA"))
        return false;
    for (const char* p = seen + 4; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// For a name that is trimmed already.
bool isReservedSeenName(const char* seen)
{
    const std::size_t length = std::strlen(seen);
    for (std::string_view key : fixedKeys)
        if (key.size() == length && sameSetName(seen, key.data()))
            return true;
    return isIndexKey(seen, length);
}

} // namespace

void seenSetName(char (&seen)[sizeof CurrentSettings.currentSetName], const char* name)
{
    ProfileSeenName(name, seen, sizeof seen);
}

int sameSetName(const char* a, const char* b)
{
    return ProfileSameName(a, b) ? 1 : 0;
}

std::uint32_t setNameHash(const char* trimmed)
{
    // The profile's own comparison of names takes each byte's AnsiToUpper.
    static const auto upper = [] {
        std::array<unsigned char, 256> table{};
        for (int i = 0; i < 256; ++i)
            table[i] = AnsiToUpper(static_cast<unsigned char>(i));
        return table;
    }();
    std::uint32_t hash = 2166136261u;
    for (const char* p = trimmed; *p; ++p)
        hash = (hash ^ upper[static_cast<unsigned char>(*p)]) * 16777619u;
    return hash;
}

std::string setNameKey(const char* trimmed)
{
    std::string key(trimmed);
    for (char& c : key)
        c = static_cast<char>(AnsiToUpper(static_cast<unsigned char>(c)));
    return key;
}

int isReservedKey(const char* name)
{
    char seen[sizeof CurrentSettings.currentSetName];
    seenSetName(seen, name);
    return isReservedSeenName(seen) ? 1 : 0;
}

SetNameCheck checkSetName(const char* name, int writable)
{
    char seen[sizeof CurrentSettings.currentSetName];
    seenSetName(seen, name);
    if (seen[0] == '\0')
        return SetNameEmpty;
    if (std::strpbrk(name, "\r\n") != nullptr)
        return SetNameLineBreak;
    if (std::strchr(name, '=') != nullptr)
        return SetNameEquals;
    if (seen[0] == '[' || seen[0] == ';')
        return SetNameBadStart;
    if (isReservedSeenName(seen))
        return SetNameReserved;
    if (!writable)
        return SetNameUnwritable;
    return SetNameUsable;
}

int isUsableSetName(const char* name)
{
    return checkSetName(name, 1) == SetNameUsable ? 1 : 0;
}
