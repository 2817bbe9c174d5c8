// SPDX-License-Identifier: MIT
// The profile on any bytes through its file: the profile functions on a file holding the
// bytes, each input put in place, read, written (locked, to a temporary file, synced and
// renamed) and read again, so about a thousand runs a second. The text rules alone, in
// memory and at full speed, are profile_text_fuzzer's. What the functions return is checked
// against a model of the file built from the parser's lines: the first section of each name
// and, in it, the first line of each key, names compared without case.
//
// The last line of the input also supplies a key and a value to write: the part before its
// first '=' is the key, the rest the value; '\x01' stands for LF, '\x02' for CR and '\x03'
// for '=', so that names and values the profile must refuse occur too.
#include "fuzz_check.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "profile_lines_check.h"
#include "profile_read_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

using Kind = ProfileLine::Kind;
using namespace profile_check;

struct Section {
    std::string name; // as the file spells it
    std::vector<std::string> keyOrder;
    std::map<std::string, std::string> values; // folded key name to value
};

struct Model {
    std::string bytes;
    std::size_t lineCount = 0;
    std::vector<std::string> sectionOrder;
    std::map<std::string, Section> sections; // by folded name

    const Section* find(std::string_view name) const
    {
        auto it = sections.find(fold(trimmed(name)));
        return it == sections.end() ? nullptr : &it->second;
    }
    bool operator==(const Model& o) const
    {
        if (sections.size() != o.sections.size())
            return false;
        for (const auto& [name, section] : sections) {
            auto it = o.sections.find(name);
            if (it == o.sections.end() || it->second.values != section.values)
                return false;
        }
        return true;
    }
};

Model modelOf(std::string_view bytes)
{
    const std::vector<ProfileLine> lines = ProfileParseLines(bytes);
    checkLines(bytes, lines);
    Model model;
    model.bytes = bytes;
    model.lineCount = lines.size();
    Section* current = nullptr;
    for (const ProfileLine& line : lines) {
        if (line.kind == Kind::Section) {
            std::string_view name = range(bytes, line.nameBegin, line.nameEnd);
            auto [it, added] = model.sections.try_emplace(fold(name));
            current = added ? &it->second : nullptr;
            if (added) {
                current->name = name;
                model.sectionOrder.emplace_back(name);
            }
        } else if (line.kind == Kind::Key && current) {
            std::string_view name = range(bytes, line.nameBegin, line.nameEnd);
            if (current->values
                    .try_emplace(fold(name), range(bytes, line.valueBegin, line.valueEnd))
                    .second)
                current->keyOrder.emplace_back(name);
        }
    }
    return model;
}

std::string folder;
std::string path;

void removeFiles()
{
    for (const char* suffix : {"", ".lock", ".tmp", ".new"})
        unlink((path + suffix).c_str());
    rmdir(folder.c_str());
}

// A new file each time (written beside it and renamed over it), as another program replacing
// the profile would leave it.
void putFile(std::string_view bytes)
{
    const std::string temp = path + ".new";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    CHECK(fd >= 0);
    CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    close(fd);
    CHECK(rename(temp.c_str(), path.c_str()) == 0);
}

std::string fileBytes()
{
    std::string bytes;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    CHECK(fd >= 0);
    char chunk[8192];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<std::size_t>(n));
    close(fd);
    return bytes;
}

// GetProfileString into a buffer of `size` with a guard behind it; checks the NULs that end
// what it returns and that nothing is written past size.
std::string readProfile(const char* section, const char* key, const char* defaultValue, int size)
{
    std::vector<char> buffer;
    guardedBuffer(buffer, size);
    const int result = GetProfileString(section, key, defaultValue, buffer.data(), size);
    checkReadBuffer(buffer, size, result, section == nullptr || key == nullptr);
    return std::string(buffer.data(), static_cast<std::size_t>(result));
}

std::string joinedList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        if (!name.empty())
            list += name + '\0';
    return list;
}

// A list read into a buffer of every size in sizes is the whole list, or its beginning cut
// to size - 2 bytes.
void checkList(const char* section, const std::vector<std::string>& names,
               const std::vector<int>& sizes)
{
    const std::string whole = joinedList(names);
    for (int size : sizes)
        checkListRead(readProfile(section, nullptr, "default", size), whole, size);
}

// Every key of the section reads its value, whole and cut; GetProfileInt agrees with it.
void checkSection(const Section& section, const std::vector<int>& sizes)
{
    const char* name = section.name.c_str();
    checkList(name, section.keyOrder, sizes);
    std::size_t checked = 0;
    for (const std::string& key : section.keyOrder) {
        if (++checked > 8)
            break;
        const std::string& value = section.values.at(fold(key));
        for (int size : sizes) {
            CHECK(readProfile(name, key.c_str(), "\x01", size) ==
                  value.substr(0, static_cast<std::size_t>(size) - 1));
        }
        std::size_t digits = 0;
        while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9')
            ++digits;
        const UINT number = GetProfileInt(name, key.c_str(), 4711);
        if (digits == 0)
            CHECK(number == 0);
        else if (digits <= 9)
            CHECK(number == std::strtoul(value.substr(0, digits).c_str(), nullptr, 10));
    }
    if (section.values.count(fold("\x01missing")) == 0) {
        CHECK(readProfile(name, "\x01missing", "fallback", 64) == "fallback");
        CHECK(GetProfileInt(name, "\x01missing", 4711) == 4711);
    }
}

// What a write does to the file's lines: a changed key keeps its line, a new key adds one,
// a new section adds its header and key after a blank line unless there is one already,
// deleting removes lines, and a write with nothing to do leaves every byte.
enum class Lines { Unchanged, Same, OneMore, NewSection, Fewer };

void checkLineCount(const Model& before, const Model& after, Lines change)
{
    switch (change) {
    case Lines::Unchanged: CHECK(after.bytes == before.bytes); break;
    case Lines::Same: CHECK(after.lineCount == before.lineCount); break;
    case Lines::OneMore: CHECK(after.lineCount == before.lineCount + 1); break;
    case Lines::NewSection:
        CHECK(after.lineCount == before.lineCount + 2 || after.lineCount == before.lineCount + 3);
        break;
    case Lines::Fewer: CHECK(after.lineCount < before.lineCount); break;
    }
}

bool hasKey(const Model& model, const std::string& section, const std::string& key)
{
    const Section* s = model.find(section);
    return s && s->values.count(fold(trimmed(key))) != 0;
}

// Writes and checks that the file now holds what it held with only this change.
void writeAndCheck(Model& model, const std::string& section, const std::string& key,
                   const std::string& value)
{
    const BOOL written = WriteProfileString(section.c_str(), key.c_str(), value.c_str());
    const bool accept = acceptable(section, key, value);
    CHECK(written == (accept ? TRUE : FALSE));
    Model after = modelOf(fileBytes());
    Lines change = Lines::Unchanged;
    if (accept) {
        change = hasKey(model, section, key) ? Lines::Same
                 : model.find(section)       ? Lines::OneMore
                                             : Lines::NewSection;
        Section& changed = model.sections[fold(trimmed(section))];
        changed.values[fold(trimmed(key))] = value;
        const int size = static_cast<int>(value.size()) + 1;
        CHECK(readProfile(section.c_str(), key.c_str(), "\x01", size) == value);
    }
    CHECK(after == model);
    checkLineCount(model, after, change);
    model = std::move(after);
}

void deleteAndCheck(Model& model, const std::string& section, const char* key)
{
    CHECK(WriteProfileString(section.c_str(), key, nullptr) == TRUE);
    Model after = modelOf(fileBytes());
    Lines change = Lines::Unchanged;
    if (key) {
        if (hasKey(model, section, key)) {
            change = Lines::Fewer;
            model.sections[fold(trimmed(section))].values.erase(fold(trimmed(key)));
        }
        CHECK(readProfile(section.c_str(), key, "gone", 16) == "gone");
    } else {
        if (model.find(section)) {
            change = Lines::Fewer;
            model.sections.erase(fold(trimmed(section)));
        }
        CHECK(!after.find(section));
    }
    CHECK(after == model);
    checkLineCount(model, after, change);
    model = std::move(after);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    struct stat st {
    };
    const char* tmp = std::getenv("TMPDIR");
    std::string base =
        stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0
            ? "/dev/shm"
        : tmp && *tmp ? tmp
                      : "/tmp";
    std::string pattern = base + "/profile_fuzzer.XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror(pattern.c_str());
        std::exit(1);
    }
    folder = pattern;
    path = folder + "/win.ini";
    PlatformSetProfilePath(path.c_str());
    std::atexit(removeFiles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    putFile(bytes);
    Model model = modelOf(bytes);

    const int small = size > 0 ? 1 + data[0] % 24 : 5;
    const std::vector<int> sizes = {1, 2, 3, small, static_cast<int>(size) + 8};
    CHECK(GetProfileString(nullptr, nullptr, "", nullptr, 16) == 0);
    char untouched = guard;
    CHECK(GetProfileString("a", "b", "c", &untouched, 0) == 0 && untouched == guard);

    checkList(nullptr, model.sectionOrder, sizes);
    for (std::size_t i = 0; i < model.sectionOrder.size() && i < 3; ++i)
        checkSection(*model.find(model.sectionOrder[i]), sizes);
    if (!model.find("\x01missing")) {
        CHECK(readProfile("\x01missing", "key", "fallback", 64) == "fallback");
        checkList("\x01missing", {}, {2, 16});
    }

    writeAndCheck(model, "FuzzSection", "FuzzKey", "fuzz value");

    const auto [key, value] = lastLineWrite(bytes);
    const std::string section = model.sectionOrder.empty() ? "FuzzSection" : model.sectionOrder[0];
    writeAndCheck(model, section, key, value);

    if (acceptable(section, key, ""))
        deleteAndCheck(model, section, key.c_str());
    deleteAndCheck(model, "FuzzSection", nullptr);
    return 0;
}
