// SPDX-License-Identifier: MIT
// The profile's text rules on any bytes, in memory, so that libFuzzer runs them at full speed
// and up to the longest input: the line parser, every key and every list read from the text,
// then a change (in one run of four a second one on the text the first made), each checked
// byte for byte and read back.
//
// The reads are checked against a model built from the parser's (checked) lines alone: the
// first section of each name and, in it, the first line of each key, names compared with
// their letters folded. Each change is checked in two ways: its bytes are the old ones with
// only what the change names put in or taken out (every other byte stays where it was), and
// the new text reads as the old one did but for the changed key, which reads as written.
//
// The input is the text. Its size chooses the kinds of the changes, and its bytes 1 to 4 the
// sections and keys they change; its first line gives the value written; its last line
// gives one more key and value to write (the part before its first '=' is the key; '\x01'
// stands for LF, '\x02' for CR and '\x03' for '='), so that names and values the profile
// must refuse occur too.
#include "fuzz_check.h"
#include "platform/profile_text.h"
#include "profile_lines_check.h"
#include "profile_read_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

using namespace profile_check;
using Kind = ProfileLine::Kind;

// The text as reads must see it. Names are compared on a folded copy of the bytes, so that
// they compare as plain bytes.
struct Model {
    struct Section {
        std::size_t header;    // the line of its first "[name]"
        std::size_t end;       // one past its last line: the next section line of any name
        std::size_t keysBegin; // its keys, first of each name in file order, in keyLines
        std::size_t keysEnd;
    };
    struct Entry {
        std::string_view section; // folded
        std::string_view key;     // folded
        std::string_view value;
        bool operator==(const Entry& o) const
        {
            return section == o.section && key == o.key && value == o.value;
        }
    };

    std::string_view bytes;             // the text's
    std::span<const ProfileLine> lines; // the text's
    std::string folded;                 // the names' bytes folded, where they stand in bytes
    std::vector<Section> sections;      // first of each name, in file order
    std::vector<std::size_t> keyLines;
    std::vector<Entry> entries; // one for each line of keyLines, in its order

    Model() = default;
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    std::string_view name(std::size_t line) const
    {
        return range(bytes, lines[line].nameBegin, lines[line].nameEnd);
    }
    std::string_view foldedName(std::size_t line) const
    {
        return range(folded, lines[line].nameBegin, lines[line].nameEnd);
    }
    std::string_view value(std::size_t line) const
    {
        return range(bytes, lines[line].valueBegin, lines[line].valueEnd);
    }

    // The first section of the name (trimmed, folded), or nullptr.
    const Section* find(const std::string& foldedSection) const
    {
        for (const Section& s : sections)
            if (foldedName(s.header) == foldedSection)
                return &s;
        return nullptr;
    }
    // The first line of the key in that section, or lines.size().
    std::size_t keyLine(const Section& s, const std::string& foldedKey) const
    {
        for (std::size_t k = s.keysBegin; k < s.keysEnd; ++k)
            if (foldedName(keyLines[k]) == foldedKey)
                return keyLines[k];
        return lines.size();
    }
};

std::uint64_t hashOf(std::string_view name)
{
    std::uint64_t h = 14695981039346656037ull;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// The first line of each name among these, in file order: a table of the folded names seen
// so far (open addressing, its slots kept from call to call and told apart by a round number).
void firstOfEachName(const Model& m, const std::vector<std::size_t>& candidates,
                     std::vector<std::size_t>& first)
{
    struct Slot {
        std::uint64_t round;
        std::size_t line;
    };
    static std::vector<Slot> slots;
    static std::uint64_t round = 0;
    std::size_t count = 16;
    while (count < 2 * candidates.size())
        count *= 2;
    if (slots.size() < count)
        slots.assign(count, Slot{0, 0});
    ++round;
    const std::size_t mask = count - 1;
    first.clear();
    for (std::size_t line : candidates) {
        const std::string_view name = m.foldedName(line);
        std::size_t at = static_cast<std::size_t>(hashOf(name)) & mask;
        while (slots[at].round == round && m.foldedName(slots[at].line) != name)
            at = (at + 1) & mask;
        if (slots[at].round != round) {
            slots[at] = Slot{round, line};
            first.push_back(line);
        }
    }
}

// The model of a text, from the lines its parse gave; it points into the text. (The lines are
// checked for the input: a change's bytes are any bytes to the parser too, checked by the
// runs that have them as input.)
void build(Model& m, const ProfileText& text)
{
    m.bytes = text.bytes();
    m.lines = text.lines();
    static const std::array<char, 256> upper = [] {
        std::array<char, 256> table{};
        for (int i = 0; i < 256; ++i)
            table[static_cast<std::size_t>(i)] =
                static_cast<char>(AnsiToUpper(static_cast<unsigned char>(i)));
        return table;
    }();
    // Only the names are compared, so only their bytes are folded; the rest of folded is
    // whatever an earlier text left there.
    m.folded.resize(m.bytes.size());
    for (const ProfileLine& line : m.lines)
        for (std::size_t i = line.nameBegin; i < line.nameEnd; ++i)
            m.folded[i] = upper[static_cast<unsigned char>(m.bytes[i])];
    m.sections.clear();
    m.keyLines.clear();
    m.entries.clear();

    static std::vector<std::size_t> headers, firstHeaders, keys, firstKeys;
    headers.clear();
    for (std::size_t i = 0; i < m.lines.size(); ++i)
        if (m.lines[i].kind == Kind::Section)
            headers.push_back(i);
    firstOfEachName(m, headers, firstHeaders);
    std::size_t nextHeader = 0; // into headers
    for (std::size_t header : firstHeaders) {
        while (nextHeader < headers.size() && headers[nextHeader] <= header)
            ++nextHeader;
        Model::Section s{header, nextHeader < headers.size() ? headers[nextHeader] : m.lines.size(),
                         m.keyLines.size(), 0};
        keys.clear();
        for (std::size_t i = header + 1; i < s.end; ++i)
            if (m.lines[i].kind == Kind::Key)
                keys.push_back(i);
        firstOfEachName(m, keys, firstKeys);
        for (std::size_t key : firstKeys) {
            m.keyLines.push_back(key);
            m.entries.push_back({m.foldedName(header), m.foldedName(key), m.value(key)});
        }
        s.keysEnd = m.keyLines.size();
        m.sections.push_back(s);
    }
}

std::vector<char> buffer;

// ProfileTextRead into `size` bytes with a guard behind them: what it returns ends in the
// NULs it must, and nothing is written past size.
std::string_view read(ProfileText& text, const char* section, const char* key,
                      const char* defaultValue, int size)
{
    guardedBuffer(buffer, size);
    const int result = ProfileTextRead(text, section, key, defaultValue, buffer.data(), size);
    checkReadBuffer(buffer, size, result, section == nullptr || key == nullptr);
    return std::string_view(buffer.data(), static_cast<std::size_t>(result));
}

// A list read whole is every name (an empty one left out), each with its NUL; cut, it is its
// beginning, size - 2 bytes of it.
void checkList(ProfileText& text, const char* section, const std::string& whole,
               std::span<const int> sizes)
{
    for (int size : sizes)
        checkListRead(read(text, section, nullptr, "default", size), whole, size);
}

UINT expectedNumber(std::string_view value)
{
    UINT n = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            break;
        n = n * 10u + static_cast<UINT>(c - '0');
    }
    return n;
}

// Every section and every key of the model as the reads give them: the list of sections whole
// and cut, each section's list of keys and each value whole; in one section, chosen by `small`,
// also its list of keys cut, one key's value cut under another spelling of the names (other
// letter case, blanks around), that value as GetProfileInt's number, and a key that is not
// there.
void checkReads(ProfileText& text, const Model& m, int small)
{
    static const std::string missing = fold("\x01missing");
    static std::string sectionList, keyList, section, key;
    sectionList.clear();
    for (const Model::Section& s : m.sections)
        if (!m.name(s.header).empty())
            (sectionList += m.name(s.header)) += '\0';
    const int listSizes[] = {1, 2, small, static_cast<int>(sectionList.size()) + 2};
    checkList(text, nullptr, sectionList, listSizes);

    const std::size_t chosen =
        m.sections.empty() ? 0 : static_cast<std::size_t>(small) % m.sections.size();
    for (std::size_t i = 0; i < m.sections.size(); ++i) {
        const Model::Section& s = m.sections[i];
        section.assign(m.name(s.header));
        keyList.clear();
        for (std::size_t k = s.keysBegin; k < s.keysEnd; ++k)
            (keyList += m.name(m.keyLines[k])) += '\0';
        const int whole[] = {static_cast<int>(keyList.size()) + 2};
        const int cut[] = {small, static_cast<int>(keyList.size()) + 2};
        checkList(text, section.c_str(), keyList,
                  i == chosen ? std::span<const int>(cut) : std::span<const int>(whole));

        for (std::size_t k = s.keysBegin; k < s.keysEnd; ++k) {
            const std::size_t line = m.keyLines[k];
            key.assign(m.name(line));
            const std::string_view value = m.value(line);
            CHECK(read(text, section.c_str(), key.c_str(), "\x01",
                       static_cast<int>(value.size()) + 1) == value);
        }
        if (i != chosen)
            continue;
        if (s.keysEnd > s.keysBegin) {
            const std::size_t line = m.keyLines[s.keysBegin + static_cast<std::size_t>(small) %
                                                                  (s.keysEnd - s.keysBegin)];
            const std::string spelled = " \t" + std::string(m.foldedName(s.header)) + " ";
            key.assign(m.foldedName(line)) += '\t';
            const std::string_view value = m.value(line);
            const int size = 1 + small % static_cast<int>(value.size() + 1);
            CHECK(read(text, spelled.c_str(), key.c_str(), "\x01", size) ==
                  value.substr(0, static_cast<std::size_t>(size) - 1));
            CHECK(ProfileTextInt(text, spelled.c_str(), key.c_str(), 4711) ==
                  expectedNumber(value));
        }
        if (m.keyLine(s, missing) == m.lines.size()) {
            CHECK(read(text, section.c_str(), "\x01missing", "fallback", 64) == "fallback");
            CHECK(ProfileTextInt(text, section.c_str(), "\x01missing", 4711) == 4711);
        }
    }
    if (!m.find(missing)) {
        CHECK(read(text, "\x01missing", "key", "fallback", 64) == "fallback");
        const int sizes[] = {1, 2, 16};
        checkList(text, "\x01missing", "", sizes);
    }
}

// Whether bytes are those of the lines of m for which keep(i) holds, in order.
template <typename Keep> bool linesWhere(std::string_view bytes, const Model& m, Keep keep)
{
    std::size_t at = 0;
    for (std::size_t i = 0; i < m.lines.size(); ++i) {
        if (!keep(i))
            continue;
        const std::string_view line = range(m.bytes, m.lines[i].begin, m.lines[i].next);
        if (bytes.substr(at, line.size()) != line)
            return false;
        at += line.size();
    }
    return at == bytes.size();
}

// `added` is one key line as a write puts it: the key's trimmed name as given, or as the file
// spells it, and a value that reads back as written; it ends in CR LF.
void checkKeyLine(std::string_view added, std::string_view name, std::string_view value)
{
    CHECK(added.size() >= 2 && added.substr(added.size() - 2) == "\r\n");
    CHECK(added.find_first_of("\r\n") == added.size() - 2);
    const std::vector<ProfileLine> lines = ProfileParseLines(added);
    CHECK(lines.size() == 1 && lines[0].kind == Kind::Key);
    CHECK(range(added, lines[0].nameBegin, lines[0].nameEnd) == name);
    CHECK(range(added, lines[0].valueBegin, lines[0].valueEnd) == value);
}

// The text a run has come to and its model, beside the ones before the last change, which
// that change's checks compare with.
struct Chain {
    ProfileText texts[2]; // the text now, and the one before it
    Model models[2];      // theirs
    int current = 0;
    std::deque<std::string> keep; // values and names expected entries point into

    ProfileText& text() { return texts[current]; }
    const Model& model() const { return models[current]; }
};

// One change as WriteProfileString(section, key, value) makes it, checked and then made the
// text that the next change starts from.
void change(Chain& c, const std::string& section, const char* key, const char* value)
{
    const Model& m = c.model();
    std::string out = "\x02untouched";
    const bool done = ProfileTextChange(c.text(), section.c_str(), key, value, out);
    const bool accept = acceptable(section, key ? key : "x", value ? value : "");
    CHECK(done == accept);
    if (!done) {
        CHECK(out == "\x02untouched");
        return;
    }

    const std::string sectionName(trimmed(section));
    const std::string foldedSection = fold(sectionName);
    const Model::Section* s = m.find(foldedSection);
    static std::vector<Model::Entry> expected;
    expected = m.entries;
    auto entryOf = [&](const std::string& foldedKey) {
        return std::find_if(expected.begin(), expected.end(), [&](const Model::Entry& e) {
            return e.section == foldedSection && e.key == foldedKey;
        });
    };

    if (!key) {
        // Every section of the name goes, from its header to the next section line.
        bool inside = false;
        CHECK(linesWhere(out, m, [&](std::size_t i) {
            if (m.lines[i].kind == Kind::Section)
                inside = m.foldedName(i) == foldedSection;
            return !inside;
        }));
        std::erase_if(expected, [&](const Model::Entry& e) { return e.section == foldedSection; });
    } else if (!value) {
        // Every line of the key in the section reads see.
        const std::string foldedKey = fold(trimmed(key));
        CHECK(linesWhere(out, m, [&](std::size_t i) {
            return !(s && i > s->header && i < s->end && m.lines[i].kind == Kind::Key &&
                     m.foldedName(i) == foldedKey);
        }));
        if (auto it = entryOf(foldedKey); it != expected.end())
            expected.erase(it);
    } else {
        const std::string keyName(trimmed(key));
        const std::string foldedKey = fold(keyName);
        const std::size_t line = s ? m.keyLine(*s, foldedKey) : m.lines.size();
        std::string_view before = m.bytes, after = out;
        if (line < m.lines.size()) {
            // The key's line is replaced, in place, keeping the file's spelling of its name.
            const ProfileLine& old = m.lines[line];
            const std::size_t tail = m.bytes.size() - old.next;
            CHECK(after.size() >= old.begin + tail);
            CHECK(after.substr(0, old.begin) == before.substr(0, old.begin));
            CHECK(after.substr(after.size() - tail) == before.substr(old.next));
            checkKeyLine(after.substr(old.begin, after.size() - tail - old.begin), m.name(line),
                         value);
        } else if (s) {
            // A new line after the section's last line that is not blank.
            std::size_t last = s->header;
            for (std::size_t i = s->header + 1; i < s->end; ++i)
                if (m.lines[i].kind != Kind::Blank)
                    last = i;
            const std::size_t at = m.lines[last].next;
            const std::size_t tail = m.bytes.size() - at;
            const bool terminate = m.lines[last].next == m.lines[last].end;
            CHECK(after.size() > at + tail);
            CHECK(after.substr(0, at) == before.substr(0, at));
            CHECK(after.substr(after.size() - tail) == before.substr(at));
            std::string_view added = after.substr(at, after.size() - tail - at);
            if (terminate) {
                CHECK(added.substr(0, 2) == "\r\n");
                added.remove_prefix(2);
            }
            checkKeyLine(added, keyName, value);
        } else {
            // A new section at the end, after a blank line unless the text ends in one.
            CHECK(after.substr(0, before.size()) == before);
            std::string_view added = after.substr(before.size());
            if (!m.lines.empty()) {
                const ProfileLine& last = m.lines.back();
                if (last.next == last.end) {
                    CHECK(added.substr(0, 2) == "\r\n");
                    added.remove_prefix(2);
                }
                if (last.kind != Kind::Blank) {
                    CHECK(added.substr(0, 2) == "\r\n");
                    added.remove_prefix(2);
                }
            }
            const std::string header = "[" + sectionName + "]\r\n";
            CHECK(added.substr(0, header.size()) == header);
            checkKeyLine(added.substr(header.size()), keyName, value);
        }
        c.keep.push_back(value);
        const std::string_view written = c.keep.back();
        if (auto it = entryOf(foldedKey); it != expected.end()) {
            it->value = written;
        } else {
            // The new key comes last in its section, a new section last in the text.
            c.keep.push_back(foldedSection);
            const std::string_view sectionView = c.keep.back();
            c.keep.push_back(foldedKey);
            expected.insert(s ? expected.begin() + static_cast<std::ptrdiff_t>(s->keysEnd)
                              : expected.end(),
                            {sectionView, c.keep.back(), written});
        }
    }

    // The entries point into the old model and into keep; the new model is the other one.
    ProfileText& nextText = c.texts[1 - c.current];
    Model& next = c.models[1 - c.current];
    nextText.assign(std::move(out));
    build(next, nextText);
    CHECK(next.entries == expected);
    c.current = 1 - c.current;
    if (key && value) {
        const std::size_t whole = std::strlen(value) + 1;
        CHECK(read(c.text(), section.c_str(), key, "\x01", static_cast<int>(whole)) == value);
    }
}

// A key name that the section does not have yet.
std::string newKey(const Model& m, const Model::Section& s)
{
    std::string name = "FuzzKey";
    while (m.keyLine(s, fold(name)) != m.lines.size())
        name += '+';
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto pick = [&](std::size_t i, std::size_t n) { return i < size ? data[i] % n : 0; };

    // Kept from run to run, so that their buffers are not allocated again each time.
    static Chain c;
    c.keep.clear();
    c.text().assign(std::string(bytes));
    checkLines(bytes, c.text().lines());
    build(c.models[c.current], c.text());
    const int small = 1 + static_cast<int>(pick(0, 24));
    checkReads(c.text(), c.model(), small);

    // The value to write: the first line up to a NUL or line break.
    const std::string value(bytes.substr(0, bytes.find_first_of(std::string_view("\0\r\n", 3))));
    // The key and value of the last line, which may be refused.
    const auto [lastKey, lastValue] = lastLineWrite(bytes);

    // Two writes are always refused, and change nothing.
    change(c, "[refused", "k", "v");
    change(c, "Sec", "k", "line\r\nbreak");

    // A change of a kind the input chooses, and in one run of four a second one on the text
    // the first made: an existing key gets the value, a new key goes into an existing section,
    // a new section comes, the last line's key goes into the first section (perhaps refused),
    // a key that is there or one that is not is deleted, a section that is there or one that
    // is not.
    const std::size_t rounds = size % 32 < 8 ? 2 : 1;
    for (std::size_t round = 0; round < rounds; ++round) {
        const Model& m = c.model();
        const std::size_t kind = (round == 0 ? size : size / 32) % 8;
        const std::size_t at = 1 + round * 2;
        const Model::Section* s =
            m.sections.empty() ? nullptr : &m.sections[pick(at, m.sections.size())];
        const std::string section = s ? std::string(m.name(s->header)) : "FuzzSection";
        std::string key =
            s && s->keysEnd > s->keysBegin
                ? std::string(
                      m.name(m.keyLines[s->keysBegin + pick(at + 1, s->keysEnd - s->keysBegin)]))
                : "FuzzKey";
        std::string fresh = "FuzzSection";
        while (m.find(fold(fresh)))
            fresh += '+';
        switch (kind) {
        case 0: change(c, section, key.c_str(), value.c_str()); break;
        case 1:
            key = s ? newKey(m, *s) : key;
            change(c, section, key.c_str(), value.c_str());
            break;
        case 2: change(c, fresh, "k", value.c_str()); break;
        case 3:
            change(c, m.sections.empty() ? fresh : std::string(m.name(m.sections[0].header)),
                   lastKey.c_str(), lastValue.c_str());
            break;
        case 4: change(c, section, key.c_str(), nullptr); break;
        case 5:
            key = s ? newKey(m, *s) : key;
            change(c, section, key.c_str(), nullptr);
            break;
        case 6: change(c, section, nullptr, nullptr); break;
        case 7: change(c, fresh, nullptr, nullptr); break;
        }
    }
    return 0;
}
