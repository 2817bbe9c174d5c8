// SPDX-License-Identifier: MIT
// The manual page and its German version stay in step: section for section they have the same
// items (options, reasons, files, environment variables, exit statuses) in the same order, and
// both name every option that `revuvodi --help` lists. An option documented in one page only
// fails here until the other has it too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{

struct Section {
    std::string name;
    std::vector<std::string> items; // the line after each .TP, its words as compared
};

// The words of a page that its translation changes: the placeholders of the options.
const std::map<std::string, std::string> translatedWords = {
    {"GERÄT", "DEVICE"},
    {"DATEI", "FILE"},
    {"SEKUNDEN", "SECONDS"},
};

// An item line as both pages must have it: its arguments without the macro, quoted ones as
// one word, the separators (", ") left out, the translated placeholders in English.
std::string itemWords(const std::string& line)
{
    std::vector<std::string> words;
    std::size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        if (line[i] == '"') {
            std::size_t end = line.find('"', i + 1);
            word = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? end : end + 1;
        } else {
            std::size_t end = line.find(' ', i);
            word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end;
        }
        std::size_t first = word.find_first_not_of(' '), last = word.find_last_not_of(' ');
        word = first == std::string::npos ? "" : word.substr(first, last - first + 1);
        if (word.empty() || word == ",")
            continue;
        auto translated = translatedWords.find(word);
        words.push_back(translated != translatedWords.end() ? translated->second : word);
    }
    std::string joined;
    for (const std::string& word : words)
        joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

std::vector<Section> readPage(const std::string& path)
{
    std::ifstream in(path);
    std::vector<Section> sections;
    bool itemNext = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH ", 0) == 0) {
            sections.push_back({line.substr(4), {}});
            itemNext = false;
        } else if (line == ".TP") {
            itemNext = true;
        } else if (itemNext && !line.empty() && line[0] == '.' && line.rfind(".\\\"", 0) != 0) {
            if (!sections.empty())
                sections.back().items.push_back(itemWords(line));
            itemNext = false;
        }
    }
    return sections;
}

std::string source(const std::string& file)
{
    const char* dir = std::getenv("REVUVODI_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + file;
}

// The long options that the program's help lists.
std::set<std::string> helpOptions()
{
    const char* build = std::getenv("REVUVODI_BUILD_DIR");
    std::string command = std::string(build != nullptr ? build : ".") + "/revuvodi --help";
    std::set<std::string> options;
    std::FILE* help = ::popen(command.c_str(), "r");
    if (help == nullptr)
        return options;
    std::string text;
    char chunk[512];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, help)) > 0;)
        text.append(chunk, n);
    ::pclose(help);
    const std::regex option("--[a-z][a-z0-9-]*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    return options;
}

// Whether an item of the page names the option (written \-\- in roff) as one of its words.
bool names(const std::vector<Section>& page, const std::string& option)
{
    std::string roff;
    for (char c : option)
        roff += c == '-' ? std::string("\\-") : std::string(1, c);
    for (const Section& section : page) {
        for (const std::string& item : section.items) {
            std::size_t at = (" " + item + " ").find(" " + roff + " ");
            if (at != std::string::npos)
                return true;
        }
    }
    return false;
}

TEST(ManPages, TheGermanPageHasTheItemsOfTheEnglishOneSectionForSection)
{
    const std::vector<Section> english = readPage(source("packaging/man/revuvodi.1"));
    const std::vector<Section> german = readPage(source("packaging/man/revuvodi.de.1"));
    ASSERT_GT(english.size(), 5u) << "the English page was not read";
    ASSERT_EQ(german.size(), english.size()) << "the two pages have different sections";
    for (std::size_t i = 0; i < english.size(); ++i) {
        SCOPED_TRACE("section " + english[i].name + " / " + german[i].name +
                     ": an item of one page is missing in the other; write it there too "
                     "(packaging/man/revuvodi.1 in English, revuvodi.de.1 in German)");
        EXPECT_EQ(german[i].items, english[i].items);
    }
}

TEST(ManPages, BothNameEveryOptionOfTheHelp)
{
    const std::set<std::string> options = helpOptions();
    ASSERT_TRUE(options.count("--help") == 1 && options.count("--ports") == 1)
        << "revuvodi --help was not read";
    const struct {
        const char* file;
        std::vector<Section> page;
    } pages[] = {
        {"packaging/man/revuvodi.1", readPage(source("packaging/man/revuvodi.1"))},
        {"packaging/man/revuvodi.de.1", readPage(source("packaging/man/revuvodi.de.1"))},
    };
    for (const auto& page : pages) {
        for (const std::string& option : options)
            EXPECT_TRUE(names(page.page, option))
                << page.file << " has no item for " << option << ", which revuvodi --help lists";
    }
}

} // namespace
