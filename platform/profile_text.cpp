// SPDX-License-Identifier: MIT
// The profile's text rules on bytes in memory (profile_text.h).
#include "platform/profile_text.h"

#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{

// A NUL, CR or LF does not count as blank, so trimming leaves them in place; parseLines gives
// those bytes their own meaning.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Narrows [begin, end) in place. A range holding only blanks comes back with begin == end, which
// parseLines tests to refuse a key without a name.
void trim(std::string_view bytes, std::size_t& begin, std::size_t& end)
{
    while (begin < end && isBlank(bytes[begin]))
        ++begin;
    while (end > begin && isBlank(bytes[end - 1]))
        --end;
}

// Names compare without regard to case; the table, made by the compiler, spares a call for
// each byte.
constexpr std::array<unsigned char, 256> upper = [] {
    std::array<unsigned char, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[static_cast<std::size_t>(i)] = AnsiToUpper(static_cast<unsigned char>(i));
    return table;
}();

// The cast matters where char is signed: the byte 0xE9 would otherwise become a negative index.
inline unsigned char up(char c)
{
    return upper[static_cast<unsigned char>(c)];
}

// Where the next `byte` is at or after pos (the size when there is none), kept while it is
// still ahead, so that each kind of byte is looked for once over the whole text.
struct NextByte {
    char byte;
    std::size_t at = 0;
    bool known = false;

    // Positions must not go back between calls: the kept answer is returned while at >= pos, so a
    // smaller pos could miss a byte lying before it. Once no such byte is left, at stays at
    // bytes.size(). A text with LF endings alone is therefore searched for CR once, not again for
    // each line.
    std::size_t from(std::string_view bytes, std::size_t pos)
    {
        if (!known || at < pos) {
            const void* found = pos < bytes.size()
                                    ? std::memchr(bytes.data() + pos, byte, bytes.size() - pos)
                                    : nullptr;
            at = found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data())
                       : bytes.size();
            known = true;
        }
        return at;
    }
};

// The first `byte` in [from, to), or to.
std::size_t findIn(std::string_view bytes, std::size_t from, std::size_t to, char byte)
{
    // The length to - from is unsigned and would wrap to a huge count if from were past to.
    if (from >= to)
        return to;
    const void* found = std::memchr(bytes.data() + from, byte, to - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : to;
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Quotes are added where parseLines would otherwise strip part of the value: a blank at either
// end, or a pair of quotes of its own. A value "a" that includes its quotes is stored as ""a"",
// and reading takes off the outer pair only. A lone quote character needs none, because parseLines
// unquotes from two bytes up.
std::string keyLine(std::string_view name, std::string_view value)
{
    std::string line(name);
    line += '=';
    bool quote =
        !value.empty() && (isBlank(value.front()) || isBlank(value.back()) ||
                           (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
    if (quote)
        line += '"';
    line += value;
    if (quote)
        line += '"';
    line += "\r\n";
    return line;
}

// The bytes after the change; the same bytes when there is nothing to do.
std::string applyChange(const ProfileText& text, std::string_view section, const char* key,
                        const char* value)
{
    const std::string& bytes = text.bytes();
    const std::vector<ProfileLine>& lines = text.lines();
    const std::string_view sectionName = ProfileTrimmed(section);

    // Line ranges [header, end) of each section of this name, the first being the one reads
    // see.
    std::vector<std::pair<std::size_t, std::size_t>> matches;
    // Any section header closes the range still open, whether or not its own name matches. With
    // five lines [A], x=1, [B], [a], y=2 and the name A, the ranges become [0, 2) and [3, 5).
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != ProfileLine::Kind::Section)
            continue;
        // An end equal to lines.size() marks a range that no later header has closed yet.
        if (!matches.empty() && matches.back().second == lines.size())
            matches.back().second = i;
        if (ProfileNamesMatch(text.name(lines[i]), sectionName))
            matches.emplace_back(i, lines.size());
    }

    // Copies whole lines from begin to next, so the lines that stay keep their own line endings,
    // spacing and comments byte for byte.
    auto without = [&](auto drop) {
        std::string out;
        out.reserve(bytes.size());
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (!drop(i))
                out.append(bytes, lines[i].begin, lines[i].next - lines[i].begin);
        return out;
    };

    if (!key) {
        if (matches.empty())
            return bytes;
        // Every section of this name goes, with the comments and blank lines under it. Dropping
        // just the first would let a later duplicate come into view for reads.
        return without([&](std::size_t i) {
            for (const auto& [header, end] : matches)
                if (i >= header && i < end)
                    return true;
            return false;
        });
    }

    const std::string_view keyName = ProfileTrimmed(key);
    if (!value) {
        if (matches.empty())
            return bytes;
        // Plain variables: clang 14 cannot capture structured bindings in a lambda.
        const std::size_t header = matches.front().first;
        const std::size_t end = matches.front().second;
        // Reads see the first section of a name, so the key is removed there alone; but all its
        // duplicates within that section go, or the next one would become the value read.
        return without([&](std::size_t i) {
            return i > header && i < end && lines[i].kind == ProfileLine::Kind::Key &&
                   ProfileNamesMatch(text.name(lines[i]), keyName);
        });
    }

    if (matches.empty()) {
        std::string out = bytes;
        if (!lines.empty()) {
            // next == end means the last line has no line break; without one added, the new header
            // would be glued to that line. The text a=1 becomes a=1, an empty line, then the
            // header and the key.
            if (lines.back().next == lines.back().end)
                out += "\r\n";
            if (lines.back().kind != ProfileLine::Kind::Blank)
                out += "\r\n";
        }
        out += '[';
        out += sectionName;
        out += "]\r\n";
        out += keyLine(keyName, value);
        return out;
    }

    auto [header, end] = matches.front();
    // The first match is rewritten in its place with the spelling the file already has. The line
    // is rebuilt whole: blanks around the name and bytes after a NUL are lost, and it ends in CRLF
    // whatever it had before. Later duplicates stay, since reads do not reach them.
    for (std::size_t i = header + 1; i < end; ++i) {
        const ProfileLine& line = lines[i];
        if (line.kind == ProfileLine::Kind::Key && ProfileNamesMatch(text.name(line), keyName)) {
            std::string out = bytes.substr(0, line.begin);
            out += keyLine(text.name(line), value);
            out.append(bytes, line.next, std::string::npos);
            return out;
        }
    }
    // A new key goes after the section's last line that is not blank, so blank lines before the
    // next header stay between the sections. In a section with nothing but blank lines, it follows
    // the header directly.
    std::size_t last = header;
    for (std::size_t i = header + 1; i < end; ++i)
        if (lines[i].kind != ProfileLine::Kind::Blank)
            last = i;
    std::size_t at = lines[last].next;
    std::string out = bytes.substr(0, at);
    if (lines[last].next == lines[last].end)
        out += "\r\n";
    out += keyLine(keyName, value);
    out.append(bytes, at, std::string::npos);
    return out;
}

// The names nameAt(0) to nameAt(count - 1), each with its NUL, then one more NUL; when they
// do not fit, cut and still ending in two NULs, the result then being size - 2. Empty names
// are left out.
template <typename NameAt> int copyList(std::size_t count, NameAt nameAt, LPSTR buffer, int size)
{
    // The cast relies on size being positive, which ProfileTextRead checks first.
    const std::size_t room = static_cast<std::size_t>(size);
    if (room < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view name = nameAt(i);
        if (name.empty())
            continue;
        // The 2 stands for the name's own NUL and the one closing the list. With size 8 and the
        // names abc and def, abc leaves used at 4; def would need 9, so two of its bytes are
        // copied, bytes 6 and 7 become NUL and the result is 6.
        if (used + name.size() + 2 > room) {
            // After a name that fitted exactly, used is room - 1, and room - 2 - used would wrap.
            // When bytes are copied, they are fewer than the name has, so the copy stays inside
            // it.
            if (used < room - 2)
                std::memcpy(buffer + used, name.data(), room - 2 - used);
            buffer[room - 2] = '\0';
            buffer[room - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + used, name.data(), name.size());
        used += name.size();
        buffer[used++] = '\0';
    }
    if (used == 0) {
        buffer[0] = '\0';
        buffer[1] = '\0';
        return 0;
    }
    // The closing NUL is written but not counted in the result.
    buffer[used] = '\0';
    return static_cast<int>(used);
}

// FNV-1a over the name's letters folded, then the owner mixed in so that one key name in many
// sections spreads over the table's low bits too.
std::size_t nameHash(std::size_t owner, std::string_view name)
{
    // Folding with up() keeps the hash in step with ProfileNamesMatch: names that match must hash
    // alike, or slotFor would not find them.
    std::size_t h = 14695981039346656037ull;
    for (char c : name)
        h = (h ^ up(c)) * 1099511628211ull;
    // Section names pass npos as owner, and npos + 1 wraps to 0, so nothing is mixed in for them.
    h ^= (owner + 1) * 0x9E3779B97F4A7C15ull;
    // slotFor uses the low bits to choose a slot, so the high half is folded into them.
    return h ^ (h >> 32);
}

} // namespace

namespace
{

// The lines of bytes into lines, which keeps its buffer.
void parseLines(std::string_view bytes, std::vector<ProfileLine>& lines)
{
    lines.clear();
    const std::size_t size = bytes.size();
    NextByte cr{'\r'}, lf{'\n'}, nul{'\0'};
    std::size_t pos = 0;
    while (pos < size) {
        ProfileLine line{};
        line.begin = pos;
        // Whichever of CR and LF comes first ends the line, so a lone CR is a line break too.
        const std::size_t end = std::min(cr.from(bytes, pos), lf.from(bytes, pos));
        // What the line means stops at a NUL, as the program's C strings would.
        const std::size_t stop = std::min(nul.from(bytes, pos), end);
        line.end = end;
        line.next = end;
        // CRLF counts as one break: in a, CR, LF, b the first line has end 1 and next 3. Since
        // next is past end here, next == end holds just for a last line without a break, which
        // applyChange relies on.
        if (end < size)
            line.next = (bytes[end] == '\r' && end + 1 < size && bytes[end + 1] == '\n') ? end + 2
                                                                                         : end + 1;
        pos = line.next;

        std::size_t first = line.begin;
        while (first < stop && isBlank(bytes[first]))
            ++first;

        line.kind = ProfileLine::Kind::Other;
        if (first == end) {
            line.kind = ProfileLine::Kind::Blank;
        } else if (first == stop) {
            // Blanks and then a NUL: means nothing, but it is not a blank line to write past.
        } else if (bytes[first] == ';') {
            line.kind = ProfileLine::Kind::Comment;
        } else if (bytes[first] == '[') {
            // Text after the bracket is ignored. Without a closing bracket before stop the line
            // stays Other and does not end the section above it. An empty name still makes a
            // Section.
            const std::size_t close = findIn(bytes, first + 1, stop, ']');
            if (close < stop) {
                line.kind = ProfileLine::Kind::Section;
                line.nameBegin = first + 1;
                line.nameEnd = close;
                trim(bytes, line.nameBegin, line.nameEnd);
            }
        } else {
            // The first '=' divides name from value, so a=b=c is the key a with the value b=c. A
            // line without '=' or without a name stays Other, and writes carry it along.
            const std::size_t equals = findIn(bytes, first, stop, '=');
            if (equals < stop) {
                std::size_t nameBegin = first;
                std::size_t nameEnd = equals;
                trim(bytes, nameBegin, nameEnd);
                if (nameBegin < nameEnd) {
                    line.kind = ProfileLine::Kind::Key;
                    line.nameBegin = nameBegin;
                    line.nameEnd = nameEnd;
                    line.valueBegin = equals + 1;
                    line.valueEnd = stop;
                    trim(bytes, line.valueBegin, line.valueEnd);
                    // Trimming comes first, so blanks outside the quotes go and those inside stay.
                    // The length check keeps a lone quote from serving as both ends, which would
                    // put valueEnd before valueBegin.
                    if (line.valueEnd - line.valueBegin >= 2 && bytes[line.valueBegin] == '"' &&
                        bytes[line.valueEnd - 1] == '"') {
                        ++line.valueBegin;
                        --line.valueEnd;
                    }
                }
            }
        }
        if (line.kind != ProfileLine::Kind::Section && line.kind != ProfileLine::Kind::Key)
            line.nameBegin = line.nameEnd = line.begin;
        if (line.kind != ProfileLine::Kind::Key)
            line.valueBegin = line.valueEnd = line.begin;
        lines.push_back(line);
    }
}

} // namespace

// The lines hold offsets into bytes, not text, so they mean something only together with the same
// bytes.
std::vector<ProfileLine> ProfileParseLines(std::string_view bytes)
{
    std::vector<ProfileLine> lines;
    parseLines(bytes, lines);
    return lines;
}

// The result is a view into the caller's text and lives no longer than it.
std::string_view ProfileTrimmed(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    trim(text, begin, end);
    return text.substr(begin, end - begin);
}

// Does not trim; callers pass names already trimmed. Folding maps one byte to one byte, so names
// of different lengths cannot match.
bool ProfileNamesMatch(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (up(a[i]) != up(b[i]))
            return false;
    return true;
}

bool ProfileValidSection(std::string_view name)
{
    std::string_view seen = ProfileTrimmed(name);
    return !seen.empty() && !hasLineBreak(name) && seen.find(']') == std::string_view::npos &&
           seen[0] != '[' && seen[0] != ';';
}

// Each refused form would not read back as this key: parseLines cuts the name at the first '=',
// takes a leading ';' for a comment and a leading '[' for a header.
bool ProfileValidKey(std::string_view name)
{
    std::string_view seen = ProfileTrimmed(name);
    return !seen.empty() && !hasLineBreak(name) && seen.find('=') == std::string_view::npos &&
           seen[0] != '[' && seen[0] != ';';
}

bool ProfileValidValue(std::string_view value)
{
    return !hasLineBreak(value);
}

// Views, line pointers and section pointers obtained earlier must not be used after this. slots_
// keeps its old content, which does no harm because index() refills it before the next lookup.
void ProfileText::assign(std::string bytes)
{
    bytes_ = std::move(bytes);
    parseLines(bytes_, lines_);
    indexed_ = false;
    sections_.clear();
    keyLines_.clear();
}

std::string_view ProfileText::name(const ProfileLine& line) const
{
    return std::string_view(bytes_).substr(line.nameBegin, line.nameEnd - line.nameBegin);
}

std::string_view ProfileText::value(const ProfileLine& line) const
{
    return std::string_view(bytes_).substr(line.valueBegin, line.valueEnd - line.valueBegin);
}

const std::vector<ProfileText::Section>& ProfileText::sections()
{
    index();
    return sections_;
}

// A slot's target has two meanings: for a section (owner npos) it is a position in sections_, for
// a key a position in lines_.
std::string_view ProfileText::slotName(const Slot& slot) const
{
    return name(
        lines_[slot.owner == std::string_view::npos ? sections_[slot.target].header : slot.target]);
}

// Returns the slot holding this name, or the free slot where it belongs; callers tell them apart
// by target being npos. The mask needs a table size that is a power of two, and the loop ends
// because index() leaves at least half of the slots free.
ProfileText::Slot& ProfileText::slotFor(std::size_t owner, std::string_view name, std::size_t hash)
{
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        Slot& slot = slots_[at];
        if (slot.target == std::string_view::npos ||
            (slot.hash == hash && slot.owner == owner && ProfileNamesMatch(slotName(slot), name)))
            return slot;
    }
}

const ProfileText::Section* ProfileText::findSection(std::string_view section)
{
    index();
    const std::string_view name = ProfileTrimmed(section);
    const Slot& slot =
        slotFor(std::string_view::npos, name, nameHash(std::string_view::npos, name));
    return slot.target == std::string_view::npos ? nullptr : &sections_[slot.target];
}

// The section's position is the key's owner, so equal key names in different sections have
// separate slots.
const ProfileLine* ProfileText::findKey(std::string_view section, std::string_view key)
{
    const Section* s = findSection(section);
    if (!s)
        return nullptr;
    const std::size_t owner = static_cast<std::size_t>(s - sections_.data());
    const std::string_view name = ProfileTrimmed(key);
    const Slot& slot = slotFor(owner, name, nameHash(owner, name));
    return slot.target == std::string_view::npos ? nullptr : &lines_[slot.target];
}

// Writes scan the lines instead, so the index is built only when a read asks for it.
void ProfileText::index()
{
    if (indexed_)
        return;
    indexed_ = true;
    constexpr std::size_t none = std::string_view::npos;
    std::size_t names = 0;
    for (const ProfileLine& line : lines_)
        names += line.kind == ProfileLine::Kind::Section || line.kind == ProfileLine::Kind::Key;
    // Starting at 16 and doubling keeps the size a power of two: 10 names give 32 slots.
    // Duplicates are counted in names, so it is an upper bound.
    std::size_t count = 16;
    while (count < 2 * names)
        count *= 2;
    slots_.assign(count, Slot{0, none, none});

    // Room for every key, so that the sections' spans into it stay where they point.
    keyLines_.reserve(names);
    std::size_t current = none;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const ProfileLine& line = lines_[i];
        if (line.kind == ProfileLine::Kind::Section) {
            // A repeated section leaves current at none, so its keys are skipped, as are keys
            // before the first header. This agrees with applyChange, which sets and deletes keys
            // in the first match.
            current = none;
            const std::string_view n = name(line);
            const std::size_t hash = nameHash(none, n);
            Slot& slot = slotFor(none, n, hash);
            if (slot.target == none) {
                current = sections_.size();
                slot = Slot{hash, none, current};
                // The span starts empty at the end of keyLines_. Keys are appended for the current
                // section alone, so each section's keys lie side by side and lengthening its span
                // by one takes in the new key.
                sections_.push_back(Section{i, {keyLines_.data() + keyLines_.size(), 0}});
            }
        } else if (line.kind == ProfileLine::Kind::Key && current != none) {
            const std::string_view n = name(line);
            const std::size_t hash = nameHash(current, n);
            Slot& slot = slotFor(current, n, hash);
            if (slot.target == none) {
                slot = Slot{hash, current, i};
                keyLines_.push_back(i);
                std::span<const std::size_t>& keys = sections_[current].keyOrder;
                keys = {keys.data(), keys.size() + 1};
            }
        }
    }
}

int ProfileTextRead(ProfileText& text, LPCSTR section, LPCSTR key, LPCSTR defaultValue,
                    LPSTR buffer, int size)
{
    if (size <= 0 || !buffer)
        return 0;
    if (!section || !key) {
        if (!section) {
            const std::vector<ProfileText::Section>& sections = text.sections();
            return copyList(
                sections.size(),
                [&](std::size_t i) { return text.name(text.lines()[sections[i].header]); }, buffer,
                size);
        }
        const ProfileText::Section* s = text.findSection(section);
        // A missing section gives an empty list: two NULs where they fit and the result 0. The
        // default plays no part in listings.
        const std::span<const std::size_t> keys = s ? s->keyOrder : std::span<const std::size_t>();
        return copyList(
            keys.size(), [&](std::size_t i) { return text.name(text.lines()[keys[i]]); }, buffer,
            size);
    }
    // The default is replaced as soon as the key exists, even when its value is empty.
    std::string_view found = defaultValue ? defaultValue : "";
    if (const ProfileLine* line = text.findKey(section, key))
        found = text.value(*line);
    return CopyTextInto(found, buffer, size);
}

UINT ProfileTextInt(ProfileText& text, LPCSTR section, LPCSTR key, int defaultValue)
{
    if (!section || !key)
        return static_cast<UINT>(defaultValue);
    const ProfileLine* line = text.findKey(section, key);
    if (!line)
        return static_cast<UINT>(defaultValue);
    // Digits only: a negative number reads as 0. Past UINT's range it wraps, as a plain
    // digit loop does.
    UINT result = 0;
    // The value comes without its outer quotes, so a quoted 42 reads as 42, while 12abc gives 12.
    for (char c : text.value(*line)) {
        if (c < '0' || c > '9')
            break;
        result = result * 10u + static_cast<UINT>(c - '0');
    }
    return result;
}

bool ProfileTextChange(const ProfileText& text, LPCSTR section, LPCSTR key, LPCSTR value,
                       std::string& out)
{
    // Everything is checked before out is touched, so a refused change leaves it as it was. A null
    // section is refused here, though reads accept it as a request for the list. On success out
    // may equal the present bytes, as when the key to delete does not exist.
    if (!section || !ProfileValidSection(section) || (key && !ProfileValidKey(key)) ||
        (value && !ProfileValidValue(value)))
        return false;
    out = applyChange(text, section, key, value);
    return true;
}
