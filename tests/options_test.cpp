// SPDX-License-Identifier: MIT
// The platform's command-line parser over a program's table of options: how often each came
// and its last value, Qt's own options let through, and each kind of mistake named as typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/options.h"

namespace
{

// Three table-driven tests build an argument vector from writable copies of each row's words,
// parse it, then compare the result and what the parse left behind. The option table is handed in
// and filled by the parse, while the error text, the plain words and the window-system answer come
// from calls that take no argument for the parse they refer to. So each row is checked before the
// next one is parsed.
struct ParseCase {
    std::vector<std::string> words; // after the program's name
    int result;
    const char* error; // PlatformOptionsError() afterwards
    // Compared only in rows that expect OPTIONS_OK: the row "--flag", "word" has 0 here although
    // the flag came before the mistake.
    int flagGiven;     // of "f,flag"
    int valueGiven;    // of "value"
    // An empty value differs from none: "--value" followed by "" must give "", not nullptr.
    const char* value; // its last value; nullptr when not given
};

// A value begins after the first equals sign, so "-value=x=y" gives "x=y"; an unknown option is
// named without its value, "-x=1" as "-x".
const ParseCase parseCases[] = {
    {{}, OPTIONS_OK, "", 0, 0, nullptr},
    {{"-f"}, OPTIONS_OK, "", 1, 0, nullptr},
    {{"--flag", "--value", "a b"}, OPTIONS_OK, "", 1, 1, "a b"},
    {{"-value=x=y"}, OPTIONS_OK, "", 0, 1, "x=y"},
    {{"--value", "1", "--value", "2"}, OPTIONS_OK, "", 0, 2, "2"},
    {{"--value", ""}, OPTIONS_OK, "", 0, 1, ""},
    // Qt's own options pass, with their values, for the GUI to take.
    {{"-platform", "offscreen", "-style", "fusion", "--flag", "-reverse"},
     OPTIONS_OK,
     "",
     1,
     0,
     nullptr},
    {{"--frobnicate"}, OPTIONS_UNKNOWN, "--frobnicate", 0, 0, nullptr},
    {{"-x=1"}, OPTIONS_UNKNOWN, "-x", 0, 0, nullptr},
    {{"--value"}, OPTIONS_NO_VALUE, "--value", 0, 0, nullptr},
    {{"--flag", "word"}, OPTIONS_ARGUMENT, "word", 0, 0, nullptr},
};

TEST(CommandOptions, TableIsFilledOrTheMistakeNamed)
{
    for (const ParseCase& c : parseCases) {
        std::string shown;
        // The brackets keep an empty word visible: "--value" and "" show as "[--value][]".
        for (const std::string& word : c.words)
            shown += "[" + word + "]";
        SCOPED_TRACE(shown);
        // The table is const but argv needs char*. The copies must not grow or go away while argv
        // points into them.
        std::vector<std::string> copies = c.words;
        std::vector<char*> argv{const_cast<char*>("revuvodi")};
        for (std::string& word : copies)
            argv.push_back(word.data());
        // The stale contents prove that a parse resets both entries: "-f" must count 1, not 8, and
        // leave both values nullptr.
        CommandOption options[] = {{"f,flag", FALSE, 7, "stale"}, {"value", TRUE, 7, "stale"}};
        int result = PlatformParseOptions(static_cast<int>(argv.size()), argv.data(), options, 2);
        EXPECT_EQ(result, c.result);
        EXPECT_STREQ(PlatformOptionsError(), c.error);
        if (result != OPTIONS_OK)
            continue;
        EXPECT_EQ(options[0].given, c.flagGiven);
        EXPECT_EQ(options[0].value, nullptr) << "a flag has no value";
        EXPECT_EQ(options[1].given, c.valueGiven);
        if (c.value == nullptr)
            EXPECT_EQ(options[1].value, nullptr);
        else
            EXPECT_STREQ(options[1].value, c.value);
    }
}

TEST(CommandOptions, WordsUpToTheirNumberAreTheProgramsArguments)
{
    // A word taken as an option's value doesn't count: "eins", "--value", "v", "zwei" fits a limit
    // of 2. "--" isn't counted either, and makes the "--flag" after it a plain word. A limit of -1
    // acts like 0.
    const struct {
        std::vector<std::string> words;
        int maxWords;
        int result;
        std::vector<std::string> taken; // or, when the parse fails, the word it names
    } cases[] = {
        {{"--flag"}, 1, OPTIONS_OK, {}},
        {{"--flag", "M\xC3\xBCller Halle"}, 1, OPTIONS_OK, {"M\xC3\xBCller Halle"}},
        {{"eins", "--value", "v", "zwei"}, 2, OPTIONS_OK, {"eins", "zwei"}},
        {{"--", "--flag"}, 1, OPTIONS_OK, {"--flag"}},
        {{"eins", "zwei"}, 1, OPTIONS_ARGUMENT, {"zwei"}},
        {{"eins"}, 0, OPTIONS_ARGUMENT, {"eins"}},
        {{"eins"}, -1, OPTIONS_ARGUMENT, {"eins"}},
    };
    for (const auto& c : cases) {
        // Every row needs at least one word, as back() on an empty vector is undefined.
        SCOPED_TRACE(c.words.back() + " " + std::to_string(c.maxWords));
        std::vector<std::string> copies = c.words;
        std::vector<char*> argv{const_cast<char*>("revuvodi")};
        for (std::string& word : copies)
            argv.push_back(word.data());
        CommandOption options[] = {{"f,flag", FALSE, 0, nullptr}, {"value", TRUE, 0, nullptr}};
        ASSERT_EQ(PlatformParseOptionsAndWords(static_cast<int>(argv.size()), argv.data(), options,
                                               2, c.maxWords),
                  c.result);
        if (c.result != OPTIONS_OK) {
            // A failing row must therefore name its word in taken[0].
            EXPECT_STREQ(PlatformOptionsError(), c.taken[0].c_str());
            continue;
        }
        std::vector<std::string> taken;
        for (int i = 0; i < PlatformOptionsWordCount(); ++i)
            taken.push_back(PlatformOptionsWord(i));
        EXPECT_EQ(taken, c.taken);
        // The index just past the last word gives nullptr, even at 0 when no word was taken.
        EXPECT_EQ(PlatformOptionsWord(PlatformOptionsWordCount()), nullptr);
    }
}

TEST(CommandOptions, PlatformOptionNamesAWindowSystem)
{
    // Variables inherited from the desktop running the test would turn the first row's FALSE into
    // TRUE.
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const struct {
        std::vector<std::string> words;
        const char* environment; // set to "x" before the parse; nullptr: none
        BOOL named;
    } cases[] = {
        {{}, nullptr, FALSE},          {{"-platform", "offscreen"}, nullptr, TRUE},
        {{}, "DISPLAY", TRUE},         {{}, "WAYLAND_DISPLAY", TRUE},
        {{}, "QT_QPA_PLATFORM", TRUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment != nullptr ? c.environment : "(none)");
        std::vector<std::string> copies = c.words;
        std::vector<char*> argv{const_cast<char*>("revuvodi")};
        for (std::string& word : copies)
            argv.push_back(word.data());
        if (c.environment != nullptr)
            setenv(c.environment, "x", 1);
        // With no option table at all, "-platform" and its value must still be accepted.
        ASSERT_EQ(PlatformParseOptions(static_cast<int>(argv.size()), argv.data(), nullptr, 0),
                  OPTIONS_OK);
        EXPECT_EQ(PlatformWindowSystemNamed(), c.named);
        // Cleared only after the check, and before the next row, which must see just its own
        // variable.
        if (c.environment != nullptr)
            unsetenv(c.environment);
    }
}

} // namespace
