// SPDX-License-Identifier: MIT
// The set-name policy: how the profile sees a name, and which names may key a set's record.
#include "settings/set_names.h"

#include <cstring>

#include "platform/text.h"
#include "platform/windows.h"

namespace
{

const char* const fixedKeys[] = {"DISPSTYLE", "STYLE",     "SIZE", "S27",  "S28",
                                 "ISDN_NR",   "LOCAL_MSN", "COM",  "BAUD", "CURRPAR"};

// "PARA" and three or more digits: the index reader asks for PARA000 on, and from 1000 on the
// number simply has four digits.
bool isIndexKey(const char* seen)
{
    char prefix[5];
    copyField(prefix, seen);
    if (!ProfileSameName(prefix, "PARA"))
        return false;
    const char* digits = seen + 4;
    if (std::strlen(digits) < 3)
        return false;
    for (const char* p = digits; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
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
    for (const char* key : fixedKeys)
        if (sameSetName(seen, key))
            return 1;
    return isIndexKey(seen) ? 1 : 0;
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
    if (isReservedKey(seen))
        return SetNameReserved;
    if (!writable)
        return SetNameUnwritable;
    return SetNameUsable;
}

int isUsableSetName(const char* name)
{
    return checkSetName(name, 1) == SetNameUsable ? 1 : 0;
}
