// SPDX-License-Identifier: MIT
// The parameter sets: reading a set record in both of its forms, the T digits of the dial
// number, and storing, deleting and choosing sets through the name index PARA000...
#include "settings/parameter_sets.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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

// The section as the listing needs it, gathered in one pass: the name in each index entry by
// the entry's number, and which keys hold a record. Kept in flat arrays rather than a map of
// strings: with a hundred thousand sets a map's nodes lie all over memory, and looking a name
// up in them waits for memory once or twice.
struct SectionListing {
    std::string text;                  // the names of the entries and the keys, each with its NUL
    std::vector<std::uint32_t> entry;  // by entry number: where its name starts in text
    std::vector<std::uint32_t> record; // where each key with a record starts in text, in order
    std::size_t keyCount = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries; // (number, name) as read
    std::size_t next = 0;             // the record after the one found last
    std::vector<std::uint64_t> slots; // open addressing over record: hash, index + 1; 0 free
};

constexpr std::uint32_t noEntry = UINT32_MAX;

// The slot of a name's hash in a table of size slots (a power of two), from the hash's high
// bits mixed once more: names such as "Set1", "Set2" ... differ only in their last letters.
std::size_t slotOf(std::uint32_t hash, std::size_t size)
{
    return static_cast<std::size_t>((std::uint64_t{hash} * 0x9E3779B97F4A7C15ull) >> 32) &
           (size - 1);
}

// The number of an index entry's key as indexKey writes it ("PARA%03d"); -1 for any other key.
long entryNumber(const char* key)
{
    char prefix[5];
    copyField(prefix, key);
    if (!sameSetName(prefix, "PARA"))
        return -1;
    const char* digits = key + 4;
    std::size_t length = std::strlen(digits);
    if (length < 3 || length > 9 || (length > 3 && digits[0] == '0'))
        return -1;
    long number = 0;
    for (const char* p = digits; *p; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        number = number * 10 + (*p - '0');
    }
    return number;
}

std::uint32_t keep(SectionListing& listing, const char* text)
{
    auto at = static_cast<std::uint32_t>(listing.text.size());
    listing.text.append(text);
    listing.text.push_back('\0');
    return at;
}

// Keys come from the profile trimmed and each name once, the first of its lines. An index
// entry's key is no set's name, so it is kept out of the records.
void gatherKey(LPCSTR key, LPCSTR value, void* context)
{
    auto& listing = *static_cast<SectionListing*>(context);
    ++listing.keyCount;
    long number = entryNumber(key);
    if (number >= 0)
        listing.entries.emplace_back(static_cast<std::uint32_t>(number), keep(listing, value));
    else if (value[0] != '\0')
        listing.record.push_back(keep(listing, key));
}

// Only entries that a listing can reach count: the listing stops at the first number without
// one, so a number beyond the count of keys is never reached.
void numberEntries(SectionListing& listing)
{
    listing.entry.assign(listing.keyCount, noEntry);
    for (const auto& [number, name] : listing.entries)
        if (number < listing.entry.size())
            listing.entry[number] = name;
}

void fillSlots(SectionListing& listing)
{
    std::size_t size = 16;
    while (size < 2 * listing.record.size())
        size *= 2;
    listing.slots.assign(size, 0);
    for (std::size_t i = 0; i < listing.record.size(); ++i) {
        std::uint32_t hash = setNameHash(listing.text.c_str() + listing.record[i]);
        std::size_t slot = slotOf(hash, size);
        while (listing.slots[slot] != 0)
            slot = (slot + 1) & (size - 1);
        listing.slots[slot] = std::uint64_t{hash} << 32 | (i + 1);
    }
}

// Where the record of name is among the records; -1 when it has none.
long lookUpRecord(SectionListing& listing, const char* name)
{
    if (listing.slots.empty())
        fillSlots(listing);
    const std::size_t size = listing.slots.size();
    const std::uint32_t hash = setNameHash(name);
    for (std::size_t slot = slotOf(hash, size); listing.slots[slot] != 0;
         slot = (slot + 1) & (size - 1)) {
        std::uint64_t kept = listing.slots[slot];
        std::size_t at = (kept & 0xFFFFFFFFu) - 1;
        if (static_cast<std::uint32_t>(kept >> 32) == hash &&
            sameSetName(listing.text.c_str() + listing.record[at], name))
            return static_cast<long>(at);
    }
    return -1;
}

// The program writes a set's entry and record together, so records mostly follow in the order
// of the entries, a fixed key or two between them: the next few records are looked at first,
// in memory as it comes. The table of all records is made only when that fails.
constexpr std::size_t recordsAhead = 8;

bool hasRecord(SectionListing& listing, const char* name)
{
    const std::size_t last = std::min(listing.next + recordsAhead, listing.record.size());
    for (std::size_t at = listing.next; at < last; ++at) {
        if (sameSetName(listing.text.c_str() + listing.record[at], name)) {
            listing.next = at + 1;
            return true;
        }
    }
    long at = lookUpRecord(listing, name);
    if (at < 0)
        return false;
    listing.next = static_cast<std::size_t>(at) + 1;
    return true;
}

} // namespace

// The section is read once: with thousands of sets, a read of the profile for every index
// entry and every record would make the list slow to open.
void listSetNames(void (*yield)(const char* name, void* context), void* context)
{
    SectionListing listing;
    ForEachProfileKey(ProfileSection, gatherKey, &listing);
    numberEntries(listing);
    for (std::uint32_t at : listing.entry) {
        if (at == noEntry || listing.text[at] == '\0')
            return;
        char name[100];
        copyField(name, listing.text.c_str() + at);
        // A name cut short may end in a blank, which a read of its record would drop.
        char seen[sizeof CurrentSettings.currentSetName];
        seenSetName(seen, name);
        if (isUsableSetName(name) && hasRecord(listing, seen))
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
