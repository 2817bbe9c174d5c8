// SPDX-License-Identifier: MIT
// The parameter sets: reading a set record in both of its forms, the T digits of the dial
// number, and storing, deleting and choosing sets through the name index PARA000...
#include "settings/parameter_sets.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/text.h"
#include "platform/windows.h"

const char ProfileSection[] = "ZELK_REVUVODI";

namespace
{

const short standbyEndValues[] = {0, 30, 60, 120, 180, 240, 255};
const short hangUpValues[] = {0, 1, 2, 3, 6};

const char currentSetKey[] = "CURRPAR";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

const char* skipBlanks(const char* text)
{
    while (isBlank(*text))
        ++text;
    return text;
}

// Copies the next blank-separated token into field (cut to its width) and returns where
// reading goes on; nullptr when there is no further token.
template <std::size_t Width> const char* nextToken(const char* text, char (&field)[Width])
{
    text = skipBlanks(text);
    if (*text == '\0')
        return nullptr;
    std::size_t length = 0;
    while (text[length] != '\0' && !isBlank(text[length]))
        ++length;
    std::size_t kept = length < Width - 1 ? length : Width - 1;
    std::memcpy(field, text, kept);
    field[kept] = '\0';
    return text + length;
}

void writeCurrentSetName(const char* name)
{
    WriteProfileString(ProfileSection, currentSetKey, name);
    readCurrentSetName();
}

void indexKey(char (&key)[16], int n)
{
    std::snprintf(key, sizeof key, "PARA%03d", n);
}

void joinDialNumber(const char* areaCode, const char* subscriberNumber)
{
    char joined[sizeof CurrentSettings.dialNumber];
    std::snprintf(joined, sizeof joined, "%s %s", areaCode, subscriberNumber);
    copyField(CurrentSettings.dialNumber, joined);
}

void parseXForm(const char* text, RecordForm form, SetNumbers* numbers)
{
    // Each choice holds 9 characters after its tag, each tagged number token 19 with its
    // tag, the rest of the line 39.
    char s27[11] = "", s28[10] = "", area[20] = "", subscriber[20] = "", rest[40] = "";
    const char* next = nextToken(text, s27);
    copyField(CurrentSettings.s27Choice, s27 + 1);
    next = next != nullptr ? nextToken(next, s28) : nullptr;
    if (next != nullptr)
        copyField(CurrentSettings.s28Choice, s28);
    next = next != nullptr ? nextToken(next, area) : nullptr;
    next = next != nullptr ? nextToken(next, subscriber) : nullptr;
    if (next != nullptr)
        copyField(rest, skipBlanks(next));

    const char* areaCode = area[0] != '\0' ? area + 1 : "";
    const char* subscriberNumber = subscriber[0] != '\0' ? subscriber + 1 : "";
    readTDigits(rest);
    joinDialNumber(areaCode, subscriberNumber);
    if (form == DialogForm && numbers != nullptr) {
        copyField(numbers->areaCode, areaCode);
        copyField(numbers->subscriberNumber, subscriberNumber);
    }
}

void parsePlainForm(const char* text, RecordForm form, SetNumbers* numbers)
{
    char s27[10], s28[10];
    const char* next = nextToken(text, s27);
    if (next != nullptr) {
        copyField(CurrentSettings.s27Choice, s27);
        next = nextToken(next, s28);
    }
    if (next != nullptr) {
        copyField(CurrentSettings.s28Choice, s28);
        next = skipBlanks(next);
        if (*next != '\0')
            copyField(CurrentSettings.dialNumber, next);
    }
    if (form == DialogForm && numbers != nullptr) {
        numbers->areaCode[0] = '\0';
        numbers->subscriberNumber[0] = '\0';
        const char* rest = nextToken(CurrentSettings.dialNumber, numbers->areaCode);
        if (rest != nullptr)
            nextToken(rest, numbers->subscriberNumber);
    }
    readTDigits(CurrentSettings.dialNumber);
}

} // namespace

const char* readDecimal(const char* text, int* value)
{
    text = skipBlanks(text);
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    if (*text < '0' || *text > '9')
        return nullptr;
    long number = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (number < 100000)
            number = number * 10 + (*text - '0');
    if (number > 99999)
        number = 99999;
    *value = static_cast<int>(negative ? -number : number);
    return text;
}

int leadingDecimal(const char* text, int fallback)
{
    int value = fallback;
    readDecimal(text, &value);
    return value;
}

void deriveS27Value(short index)
{
    CurrentSettings.s27Value = index >= 0 && index < 7 ? standbyEndValues[index] : 0;
}

void deriveS28Value(short index)
{
    CurrentSettings.s28Value = index >= 0 && index < 5 ? hangUpValues[index] : 0;
}

void readTDigits(char* text)
{
    std::size_t length = std::strlen(text);
    if (length <= 2 || text[length - 3] != 'T')
        return;
    if (text[length - 2] == '1')
        CurrentSettings.zeroPrefixMode = 1;
    if (text[length - 2] == '2')
        CurrentSettings.zeroPrefixMode = 2;
    if (text[length - 1] == '1')
        CurrentSettings.msnOff = 1;
    text[length - 3] = '\0';
}

void parseSetRecord(const char* text, RecordForm form, SetNumbers* numbers)
{
    CurrentSettings.zeroPrefixMode = 0;
    CurrentSettings.msnOff = 0;
    if (form == DialogForm && text[0] == '\0')
        return;
    if (text[0] == 'X')
        parseXForm(text, form, numbers);
    else
        parsePlainForm(text, form, numbers);
}

void formatSetRecord(char* record, int size, const char* s27Choice, const char* s28Choice,
                     const char* areaCode, const char* subscriberNumber, int zeroPrefixMode,
                     int msnOff)
{
    std::snprintf(record, static_cast<std::size_t>(size), "X%s %s N%s M%s T%d%d", s27Choice,
                  s28Choice, areaCode, subscriberNumber, zeroPrefixMode, msnOff);
}

void composeDialNumber(const char* areaCode, const char* subscriberNumber)
{
    char* out = CurrentSettings.dialNumber;
    char* const last = out + sizeof CurrentSettings.dialNumber - 1;
    for (const char* p = areaCode; *p && out < last; ++p)
        if (*p >= '0' && *p <= '9')
            *out++ = *p;
    if (out < last)
        *out++ = ' ';
    for (const char* p = subscriberNumber; *p && out < last; ++p)
        if (*p >= '0' && *p <= '9')
            *out++ = *p;
    *out = '\0';
}

namespace
{

// The section's keys as the profile matches names: blanks around them trimmed, letters
// without regard to case; the first line of each name wins.
using SectionKeys = std::unordered_map<std::string, std::string>;

void keepKey(LPCSTR key, LPCSTR value, void* keys)
{
    // The keys come trimmed from the profile, and so do the index entries' names looked up.
    static_cast<SectionKeys*>(keys)->emplace(setNameKey(key), value);
}

const std::string* valueOf(const SectionKeys& keys, const char* name)
{
    auto found = keys.find(setNameKey(name));
    return found == keys.end() ? nullptr : &found->second;
}

} // namespace

// The section is read once: with thousands of sets, a read of the profile for every index
// entry and every record would make the list slow to open.
void listSetNames(void (*yield)(const char* name, void* context), void* context)
{
    SectionKeys keys;
    ForEachProfileKey(ProfileSection, keepKey, &keys);
    for (int n = 0;; ++n) {
        char key[16], name[100];
        indexKey(key, n);
        const std::string* entry = valueOf(keys, key);
        if (entry == nullptr || entry->empty())
            return;
        copyField(name, entry->c_str());
        const std::string* record = valueOf(keys, name);
        if (isUsableSetName(name) && record != nullptr && !record->empty())
            yield(name, context);
    }
}

void readCurrentSetName()
{
    GetProfileString(ProfileSection, currentSetKey, "", CurrentSettings.currentSetName,
                     sizeof CurrentSettings.currentSetName);
}

void readSetRecord(const char* name, char* record, int size)
{
    if (size <= 0)
        return;
    record[0] = '\0';
    // A fixed key's value is no set's record, now or at the next start.
    if (isUsableSetName(name))
        GetProfileString(ProfileSection, name, "", record, size);
}

int findIndexSlot(const char* name)
{
    for (int n = 0;; ++n) {
        char key[16], entry[100];
        indexKey(key, n);
        GetProfileString(ProfileSection, key, "", entry, sizeof entry);
        if (entry[0] == '\0' || sameSetName(entry, name))
            return n;
    }
}

int storeParameterSet(const char* name, const char* record)
{
    if (!isUsableSetName(name))
        return 0;
    char seen[sizeof CurrentSettings.currentSetName];
    seenSetName(seen, name);
    char key[16];
    indexKey(key, findIndexSlot(seen));
    // The name made current, its index entry and its record in one write: a set is stored
    // whole or not at all.
    const ProfileKeyValue keys[] = {{currentSetKey, seen}, {key, seen}, {seen, record}};
    BOOL stored = WriteProfileStrings(ProfileSection, keys, static_cast<int>(std::size(keys)));
    readCurrentSetName();
    return stored ? 1 : 0;
}

int deleteParameterSet(const char* name)
{
    if (!isUsableSetName(name))
        return 0;
    return WriteProfileString(ProfileSection, name, nullptr) ? 1 : 0;
}

int selectParameterSet(const char* name, SetNumbers* numbers)
{
    if (!isUsableSetName(name) || sameSetName(name, CurrentSettings.currentSetName))
        return 0;
    char seen[sizeof CurrentSettings.currentSetName];
    seenSetName(seen, name);
    char record[100];
    readSetRecord(seen, record, sizeof record);
    writeCurrentSetName(seen);
    SetNumbers unused;
    parseSetRecord(record, DialogForm, numbers != nullptr ? numbers : &unused);
    if (record[0] == '\0')
        return 0;
    deriveS28Value(static_cast<short>(leadingDecimal(CurrentSettings.s28Choice, 0)));
    deriveS27Value(static_cast<short>(leadingDecimal(CurrentSettings.s27Choice, 0)));
    return 1;
}
