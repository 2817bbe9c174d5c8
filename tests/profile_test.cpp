// SPDX-License-Identifier: MIT
// The profile's semantics, each case from the file's bytes to the result and the bytes after.
#include "tests/profile_fixture.h"

#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace
{

// As the original platform left it: CR LF, Windows-1252 letters, other programs' sections.
const std::string sample = "[windows]\r\n"
                           "load=\r\n"
                           "Beep=yes\r\n"
                           "\r\n"
                           "[intl]\r\n"
                           "sCountry=Deutschland\r\n"
                           "iCountry=49\r\n"
                           "\r\n"
                           "; Einstellungen f\xFCr den Adapter\r\n"
                           "[ZELK_REVUVODI]\r\n"
                           "Port=COM2\r\n"
                           "K\xC4SE=Gouda\r\n"
                           "  Anschlu\xDF \t=  \"  ISDN  \"  \r\n"
                           "Baud=19200\r\n"
                           "\r\n"
                           "[Fonts]\r\n"
                           "Arial (TrueType)=ARIAL.FOT\r\n";

using profile_file = ProfileTest;

// Folds byte by byte with the platform's own upper-casing, so \xE4 becomes \xC4 just as a becomes
// A. The cast to unsigned char keeps bytes above 127 from turning negative on the way in. The
// random test below uses the result as map key, so spellings that differ in case count as one
// name.
std::string fold(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(AnsiToUpper(static_cast<unsigned char>(c)));
    return name;
}

// Builds expected bytes as the input with one change, so a row also states that the rest of the
// file stays as it was. The first match alone is replaced. A text that is not found is reported as
// a failure and leaves the input unchanged, which keeps a mistyped row from passing unnoticed.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Test names from the cases' descriptions.
template <typename Case> std::string caseName(const testing::TestParamInfo<Case>& info)
{
    // GoogleTest takes letters, digits and underscores in a test name, and names must differ
    // within a suite. Other characters become underscores, and the index keeps apart descriptions
    // that end up equal: the first read case is named plain_value_0.
    std::string name;
    // isalnum is undefined for negative values other than EOF, hence the cast to unsigned char.
    for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name + "_" + std::to_string(info.index);
}

// A row is one call of GetProfileString on a file with the given bytes. A null key asks for the
// list of keys, a null section for the list of sections.
struct ReadCase {
    const char* what;
    std::optional<std::string> file; // nullopt: no file
    const char* section;
    const char* key;
    const char* defaultValue;
    int size;
    // The closing NULs are part of the text, which is why the rows use string literals with the s
    // suffix: a plain literal would end at its first NUL.
    std::string expected; // what the buffer holds up to its last NUL
    // The count leaves out the final NUL. In a list the NUL after each name counts: x, Y and z
    // give 6, in a buffer of at least 7 bytes.
    int result;
};

// A value is cut to size-1 characters, a list to size-2 because it ends in two NULs. With 9 bytes,
// alpha and beta become alpha, NUL, b and two NULs, and the result is 7. With 6 bytes the list x,
// Y, z keeps its first 4 bytes, so z is lost whole. Among duplicates the first section and the
// first key win, and keys of a later section with the same name are not seen. Lists give names in
// file order and in their first spelling.
const ReadCase readCases[] = {
    {"plain value", sample, "ZELK_REVUVODI", "Port", "x", 64, "COM2\0"s, 4},
    {"names match without case, umlauts too", sample, "zelk_revuvodi", "k\xE4se", "x", 64,
     "Gouda\0"s, 5},
    {"blanks trimmed, one pair of quotes removed", sample, "ZELK_REVUVODI", "anschlu\xDF", "", 64,
     "  ISDN  \0"s, 8},
    {"lookup names trimmed", sample, " intl ", "\ticountry ", "", 64, "49\0"s, 2},
    {"empty value", sample, "windows", "load", "x", 64, "\0"s, 0},
    {"missing key: default", sample, "intl", "sLanguage", "deu", 64, "deu\0"s, 3},
    {"missing section: default", sample, "nowhere", "Port", "COM1", 64, "COM1\0"s, 4},
    {"missing file: default", std::nullopt, "intl", "iCountry", "1", 64, "1\0"s, 1},
    {"null default reads as empty", sample, "intl", "none", nullptr, 64, "\0"s, 0},
    {"value cut to size-1", sample, "ZELK_REVUVODI", "Port", "", 3, "CO\0"s, 2},
    {"default cut to size-1", sample, "intl", "none", "abcdef", 4, "abc\0"s, 3},
    {"size 1 holds only the NUL", sample, "ZELK_REVUVODI", "Port", "", 1, "\0"s, 0},
    {"size 0 writes nothing", sample, "ZELK_REVUVODI", "Port", "", 0, "", 0},
    {"negative size writes nothing", sample, "ZELK_REVUVODI", "Port", "", -5, "", 0},
    {"first of duplicate keys", "[s]\r\na=1\r\nA=2\r\n", "s", "a", "", 64, "1\0"s, 1},
    {"first of duplicate sections", "[s]\r\na=1\r\n[t]\r\n[S]\r\na=3\r\n", "s", "a", "", 64, "1\0"s,
     1},
    {"one key name in two sections, each its own", "[a]\r\nx=1\r\n[b]\r\nX=2\r\n", "B", "x", "", 64,
     "2\0"s, 1},
    {"a key named like a section is no key of it", "[x]\r\n[y]\r\nx=5\r\n", "x", "x", "-", 64,
     "-\0"s, 1},
    {"keys of a later duplicate section are not seen", "[s]\r\na=1\r\n[S]\r\nb=2\r\n", "s", "b",
     "none", 64, "none\0"s, 4},
    {"LF line ends", "[a]\nx=1\n[b]\ry=2\r[c]\r\nz=3", "a", "x", "", 64, "1\0"s, 1},
    {"CR line ends", "[a]\nx=1\n[b]\ry=2\r[c]\r\nz=3", "b", "y", "", 64, "2\0"s, 1},
    {"last line without line end", "[a]\nx=1\n[b]\ry=2\r[c]\r\nz=3", "c", "z", "", 64, "3\0"s, 1},
    {"key before any section belongs to none", "x=1\r\n[a]\r\n", "a", "x", "-", 64, "-\0"s, 1},
    {"comment is no key", "[a]\r\n  ;x=1\r\n", "a", ";x", "-", 64, "-\0"s, 1},
    {"[ without ] is no section", "[a]\r\n[broken\r\nx=1\r\n", "a", "x", "", 64, "1\0"s, 1},
    {"blanks inside the brackets", "[ a\t]\r\nx=1\r\n", "A", "x", "", 64, "1\0"s, 1},
    {"NUL cuts the value", "[a]\r\nx=ab\0cd\r\n"s, "a", "x", "", 64, "ab\0"s, 2},
    {"quotes only as a pair", "[a]\r\nx=\"q\r\n", "a", "x", "", 64, "\"q\0"s, 2},
    {"empty quotes", "[a]\r\nx=\"\"\r\n", "a", "x", "-", 64, "\0"s, 0},
    {"inner quotes stay", "[a]\r\nx=a \"b\"\r\n", "a", "x", "", 64, "a \"b\"\0"s, 5},
    {"a lone quote stays", "[a]\r\nx= \" \r\n", "a", "x", "", 64, "\"\0"s, 1},

    {"key list, first spelling of each",
     "[a]\r\nx=1\r\nY=2\r\nX=3\r\n;c\r\nother\r\nz=\r\n[b]\r\nw=1", "a", nullptr, "ignored", 64,
     "x\0Y\0z\0\0"s, 6},
    {"key list exactly fits", "[a]\r\nx=1\r\nY=2\r\nz=3\r\n", "a", nullptr, "", 7, "x\0Y\0z\0\0"s,
     6},
    {"key list one byte short", "[a]\r\nx=1\r\nY=2\r\nz=3\r\n", "a", nullptr, "", 6, "x\0Y\0\0\0"s,
     4},
    {"key list cut inside a name", "[a]\r\nalpha=1\r\nbeta=2\r\n", "a", nullptr, "", 9,
     "alpha\0b\0\0"s, 7},
    {"key list in 2 bytes", "[a]\r\nalpha=1\r\n", "a", nullptr, "", 2, "\0\0"s, 0},
    {"key list in 1 byte", "[a]\r\nalpha=1\r\n", "a", nullptr, "", 1, "\0"s, 0},
    {"key list of a missing section", sample, "nowhere", nullptr, "x", 64, "\0\0"s, 0},
    {"key list of the first duplicate section", "[s]\r\na=1\r\n[S]\r\nb=2\r\n", "S", nullptr, "",
     64, "a\0\0"s, 2},
    {"section list", sample, nullptr, nullptr, "", 64, "windows\0intl\0ZELK_REVUVODI\0Fonts\0\0"s,
     33},
    {"section list ignores the key", sample, nullptr, "Port", "", 64,
     "windows\0intl\0ZELK_REVUVODI\0Fonts\0\0"s, 33},
    {"section list: duplicates and empty names left out", "[a]\r\n[B]\r\n[A]\r\n[]\r\n[ c ]\r\n",
     nullptr, nullptr, "", 64, "a\0B\0c\0\0"s, 6},
    {"section list cut", sample, nullptr, nullptr, "", 12, "windows\0in\0\0"s, 10},
    {"section list of a missing file", std::nullopt, nullptr, nullptr, "", 64, "\0\0"s, 0},
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the type. A failing case then shows its description instead of the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    *out << c.what;
}

// Joins the fixture with the table, so each row runs as its own test with a fresh folder and
// profile path.
class profile_read : public ProfileTest, public testing::WithParamInterface<ReadCase>
{
};

TEST_P(profile_read, Case)
{
    const ReadCase& c = GetParam();
    // For a row without a file nothing is created: the path is set but names nothing.
    if (c.file)
        writeFile(*c.file);
    // At least 16 guard bytes follow the size passed to the call. The fill value 7F occurs in no
    // expected result, so a byte written by mistake stands out. A negative size is taken as 0 for
    // this sum, which keeps the guard at its full length.
    std::vector<char> buffer(std::max(c.size, 0) + 16, '\x7F');
    int result = GetProfileString(c.section, c.key, c.defaultValue, buffer.data(), c.size);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(std::string(buffer.data(), c.expected.size()), c.expected);
    // The check starts right after the expected text, not at the end of the given size. For COM2
    // in 64 bytes, bytes 5 to 79 must be untouched, so the rest of the caller's buffer may not be
    // padded either.
    for (std::size_t i = c.expected.size(); i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], '\x7F') << "byte " << i << " written";
}

// The cases appear as Table/profile_read.Case/ followed by the name from caseName, which is what a
// test filter has to match.
INSTANTIATE_TEST_SUITE_P(Table, profile_read, testing::ValuesIn(readCases), caseName<ReadCase>);

// The default stands in for a missing key alone. A value that is there but has no leading digits,
// such as abc or an empty one, reads as 0 and not as the default 7.
struct IntCase {
    const char* what;
    const char* value; // nullptr: no such key
    int defaultValue;
    // Unsigned like the function's result: 4294967295 fits, and a default of -1 comes back as the
    // largest UINT.
    UINT expected;
};

void PrintTo(const IntCase& c, std::ostream* out)
{
    *out << c.what;
}

class profile_int : public ProfileTest, public testing::WithParamInterface<IntCase>
{
};

// The lookup uses another case than the file for both names, so each row depends on matching
// without case as well.
TEST_P(profile_int, Case)
{
    const IntCase& c = GetParam();
    // For the missing key the section is still written, so the row tests the key's absence and not
    // the section's.
    writeFile(c.value ? "[Ziffern]\r\nWert=" + std::string(c.value) + "\r\n" : "[Ziffern]\r\n");
    EXPECT_EQ(GetProfileInt("ZIFFERN", "wert", c.defaultValue), c.expected);
}

// Reading stops at the first character that is not a digit: 42abc gives 42. A sign stops it at
// once, so -5 and +3 both give 0. Quotes are gone before the digits are read.
INSTANTIATE_TEST_SUITE_P(
    Table, profile_int,
    testing::Values(IntCase{"number", "42", 7, 42}, IntCase{"digits then text", "  42abc ", 7, 42},
                    IntCase{"leading zeros", "007", 7, 7}, IntCase{"in quotes", "\"12\"", 7, 12},
                    IntCase{"negative reads as 0", "-5", 7, 0}, IntCase{"text", "abc", 7, 0},
                    IntCase{"plus sign", "+3", 7, 0}, IntCase{"empty", "", 7, 0},
                    IntCase{"largest", "4294967295", 7, 4294967295u},
                    IntCase{"missing key", nullptr, 7, 7},
                    IntCase{"negative default", nullptr, -1, UINT(-1)}),
    caseName<IntCase>);

TEST_F(profile_file, IntOfMissingFileIsTheDefault)
{
    EXPECT_EQ(GetProfileInt("a", "b", 19200), 19200u);
}

// A row is one call of WriteProfileString and the file's exact bytes after it. A null value
// deletes the key. A null key deletes the section, and the value is then ignored.
struct WriteCase {
    const char* what;
    std::optional<std::string> file; // nullopt: no file
    const char* section;
    const char* key;
    const char* value;
    BOOL result;
    // Optional because no file and an empty file are different outcomes: deleting a key where no
    // profile exists must not create one.
    std::optional<std::string> expected; // nullopt: still no file
};

// A new key goes behind the section's last line that is not blank. A new section gets one blank
// line before it unless the file already ends with one. Changing touches the first duplicate, but
// deleting removes the later ones too, since otherwise the next one would show up in reads. Quotes
// go around a value that already has them because a read strips one pair. Names and values that
// would break the line structure are refused: v, CR LF and iCountry=1 as one value would add a
// second key.
const WriteCase writeCases[] = {
    {"new file", std::nullopt, "S", "k", "v", TRUE, "[S]\r\nk=v\r\n"},
    {"empty file", "", "S", "k", "v", TRUE, "[S]\r\nk=v\r\n"},
    {"deleting in a missing file creates none", std::nullopt, "S", "k", nullptr, TRUE,
     std::nullopt},
    {"change keeps the key's spelling and place", sample, "zelk_revuvodi", "k\xE4se", "Edamer",
     TRUE, replaced(sample, "K\xC4SE=Gouda", "K\xC4SE=Edamer")},
    {"changed line loses its blanks and quotes", sample, "ZELK_REVUVODI", "ANSCHLU\xDF", "S0", TRUE,
     replaced(sample, "  Anschlu\xDF \t=  \"  ISDN  \"  ", "Anschlu\xDF=S0")},
    {"new key after the section's last line, before the blank line", sample, "ZELK_REVUVODI", "Neu",
     "1", TRUE, replaced(sample, "Baud=19200\r\n", "Baud=19200\r\nNeu=1\r\n")},
    {"new key after a trailing comment", "[a]\r\nx=1\r\n; Ende\r\n\r\n\r\n[b]\r\n", "a", "y", "2",
     TRUE, "[a]\r\nx=1\r\n; Ende\r\ny=2\r\n\r\n\r\n[b]\r\n"},
    {"new key in an empty section", "[a]\r\n[b]\r\n", "A", "y", "2", TRUE, "[a]\r\ny=2\r\n[b]\r\n"},
    {"new section at the end after a blank line", sample, " Neu ", "k", "v", TRUE,
     sample + "\r\n[Neu]\r\nk=v\r\n"},
    {"new section after a file's own blank line", "[a]\r\nx=1\r\n\r\n", "b", "y", "2", TRUE,
     "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
    {"new section in a file without line end", "[a]\r\nx=1", "b", "y", "2", TRUE,
     "[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n"},
    {"new key in a file without line end", "[a]\r\nx=1", "a", "y", "2", TRUE,
     "[a]\r\nx=1\r\ny=2\r\n"},
    {"changed last line without line end", "[a]\r\nx=1", "a", "x", "2", TRUE, "[a]\r\nx=2\r\n"},
    {"LF file: only the changed line gets CR LF", "[a]\nx=1\ny=2\n", "a", "x", "5", TRUE,
     "[a]\nx=5\r\ny=2\n"},
    {"mixed line ends kept around a change", "[a]\nx=1\ry=2\n\n[b]\rz=3", "a", "y", "5", TRUE,
     "[a]\nx=1\ry=5\r\n\n[b]\rz=3"},
    {"mixed line ends kept around a new key", "[a]\nx=1\ry=2\n\n[b]\rz=3", "a", "w", "0", TRUE,
     "[a]\nx=1\ry=2\nw=0\r\n\n[b]\rz=3"},
    {"new key in a last section without line end", "[a]\nx=1\ry=2\n\n[b]\rz=3", "b", "q", "1", TRUE,
     "[a]\nx=1\ry=2\n\n[b]\rz=3\r\nq=1\r\n"},
    {"first of duplicate keys changed", "[s]\r\na=1\r\nA=2\r\n", "s", "a", "3", TRUE,
     "[s]\r\na=3\r\nA=2\r\n"},
    {"new key goes to the first of duplicate sections", "[s]\r\na=1\r\n[t]\r\n[S]\r\nb=2\r\n", "s",
     "b", "3", TRUE, "[s]\r\na=1\r\nb=3\r\n[t]\r\n[S]\r\nb=2\r\n"},
    {"delete key", sample, "ZELK_REVUVODI", "port", nullptr, TRUE,
     replaced(sample, "Port=COM2\r\n", "")},
    {"delete removes duplicate keys too", "[s]\r\na=1\r\nb=0\r\nA=2\r\n[t]\r\na=3\r\n", "s", "a",
     nullptr, TRUE, "[s]\r\nb=0\r\n[t]\r\na=3\r\n"},
    {"delete a missing key", sample, "ZELK_REVUVODI", "none", nullptr, TRUE, sample},
    {"delete in a missing section", sample, "none", "Port", nullptr, TRUE, sample},
    {"delete section up to the next one", sample, "zelk_revuvodi", nullptr, nullptr, TRUE,
     replaced(sample,
              "[ZELK_REVUVODI]\r\nPort=COM2\r\nK\xC4SE=Gouda\r\n  Anschlu\xDF \t=  \"  ISDN  \"  "
              "\r\nBaud=19200\r\n\r\n",
              "")},
    {"delete section removes duplicates too", "[s]\r\na=1\r\n[t]\r\n[S]\r\nb=2\r\n", "s", nullptr,
     nullptr, TRUE, "[t]\r\n"},
    {"delete last section without line end", "[a]\r\nx=1\r\n[b]\r\ny=2", "b", nullptr, "ignored",
     TRUE, "[a]\r\nx=1\r\n"},
    {"value with blanks at its ends is quoted", "[a]\r\n", "a", "x", "  padded ", TRUE,
     "[a]\r\nx=\"  padded \"\r\n"},
    {"quoted value is quoted again", "[a]\r\n", "a", "x", "\"q\"", TRUE, "[a]\r\nx=\"\"q\"\"\r\n"},
    {"empty value", "[a]\r\nx=1\r\n", "a", "x", "", TRUE, "[a]\r\nx=\r\n"},
    {"NUL bytes elsewhere kept", "[a]\r\nx=ab\0cd\r\ny=2\r\n"s, "a", "y", "3", TRUE,
     "[a]\r\nx=ab\0cd\r\ny=3\r\n"s},
    {"[ without ] kept", "[a]\r\n[broken\r\nx=1\r\n", "a", "x", "2", TRUE,
     "[a]\r\n[broken\r\nx=2\r\n"},
    {"Windows-1252 bytes written as they are", "[a]\r\n", "a", "\xC4nderung", "\x80\xE4\xFF", TRUE,
     "[a]\r\n\xC4nderung=\x80\xE4\xFF\r\n"},

    {"refused: empty section", sample, "", "k", "v", FALSE, sample},
    {"refused: blank section", sample, " \t", "k", "v", FALSE, sample},
    {"refused: ] in section", sample, "a]b", "k", "v", FALSE, sample},
    {"refused: section starting with [", sample, " [a", "k", "v", FALSE, sample},
    {"refused: section starting with ;", sample, ";a", "k", "v", FALSE, sample},
    {"refused: LF in section", sample, "a\nb", "k", "v", FALSE, sample},
    {"refused: CR in section", sample, "intl\r", nullptr, nullptr, FALSE, sample},
    {"refused: = in key", sample, "intl", "a=b", "v", FALSE, sample},
    {"refused: key starting with [", sample, "intl", "[k]", "v", FALSE, sample},
    {"refused: key starting with ;", sample, "intl", " ;k", "v", FALSE, sample},
    {"refused: empty key", sample, "intl", "", "v", FALSE, sample},
    {"refused: line break in key", sample, "intl", "iCountry\r\n", nullptr, FALSE, sample},
    {"refused: value adding a key", sample, "intl", "k", "v\r\niCountry=1", FALSE, sample},
    {"refused: value adding a section", sample, "intl", "k", "v\n[windows]", FALSE, sample},
    {"refused: CR in value", sample, "intl", "k", "v\r", FALSE, sample},
    {"refused: null section", sample, nullptr, "k", "v", FALSE, sample},
    {"refused write creates no file", std::nullopt, "a]", "k", "v", FALSE, std::nullopt},
};

void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << c.what;
}

// Same arrangement as for the reads: a fresh folder for each row, so a file left by one write
// cannot reach the next.
class profile_write : public ProfileTest, public testing::WithParamInterface<WriteCase>
{
};

TEST_P(profile_write, Case)
{
    const WriteCase& c = GetParam();
    if (c.file)
        writeFile(*c.file);
    EXPECT_EQ(WriteProfileString(c.section, c.key, c.value), c.result);
    std::optional<std::string> bytes = fileBytes();
    // Fatal, because the comparison below dereferences both optionals once the file's bytes are
    // there.
    ASSERT_EQ(bytes.has_value(), c.expected.has_value());
    if (bytes) {
        EXPECT_EQ(*bytes, *c.expected);
    } else {
        // A successful write leaves win.ini.lock beside the profile, so asking for an empty folder
        // is stricter than asking whether the profile is absent.
        EXPECT_TRUE(std::filesystem::is_empty(dir)) << "no lock file or folder either";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, profile_write, testing::ValuesIn(writeCases), caseName<WriteCase>);

// A round trip for values that trimming, quoting or parsing could damage. They go into the same
// key one after the other, so from the second value on a change of an existing line is tested too.
TEST_F(profile_file, ValuesReadBackAsWritten)
{
    for (const char* value :
         {"  padded ", "\t", "\"q\"", "\"", "", "a=b;c [d]", "\xE4\xF6\xFC\xDF"}) {
        ASSERT_TRUE(WriteProfileString("Werte", "v", value));
        // The default is a dash so that the empty value, which must read back as empty, can be
        // told from a key that was lost.
        EXPECT_EQ(get("Werte", "v", "-"), value);
    }
    // With key and value both null the whole section goes, so the read after it falls back to the
    // default.
    ASSERT_TRUE(WriteProfileString("Werte", nullptr, nullptr));
    EXPECT_EQ(get("Werte", "v", "-"), "-");
}

TEST_F(profile_file, CreatesFoldersAndKeepsTheFileMode)
{
    // The fixture's own path is changed, not a local copy, so fileBytes below looks at the new
    // place. The folder stays inside dir, and TearDown removes it with the rest.
    path = dir + "/config/revuvodi/win.ini";
    PlatformSetProfilePath(path.c_str());
    ASSERT_TRUE(WriteProfileString("a", "k", "1"));
    struct stat st = {};
    ASSERT_EQ(stat((dir + "/config").c_str(), &st), 0);
    // Created folders are for the owner alone, and so is the new file with 0600.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A write puts a new file in place of the old one, so the mode has to be carried over. 0640
    // differs from the 0600 of a new file, so a fallback to the creation mode would show.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteProfileString("a", "k", "2"));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(fileBytes(), "[a]\r\nk=2\r\n");

    // Two writes have run by now. The profile and its lock are all that may remain, so a leftover
    // temporary file would fail the comparison.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "/config/revuvodi"))
        names.push_back(entry.path().filename());
    // directory_iterator gives entries in no particular order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"win.ini", "win.ini.lock"}));
}

// Renaming a new file onto the link itself would turn it into a regular file and leave the target
// with the old bytes. The replacement therefore has to happen where the link points.
TEST_F(profile_file, WritesThroughASymlink)
{
    const std::string real = dir + "/real.ini";
    std::ofstream(real, std::ios::binary) << "[a]\r\nk=1\r\n";
    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    ASSERT_TRUE(WriteProfileString("a", "k", "2"));
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // fileBytes opens the link's path and so reads the target. Together with the check that the
    // link still exists this shows that real.ini was changed.
    EXPECT_EQ(fileBytes(), "[a]\r\nk=2\r\n");
}

TEST_F(profile_file, WriteThatCannotBeDoneFailsAndLeavesNothing)
{
    // A file where the folder should be.
    writeFile("[a]\r\nk=1\r\n");
    // The profile file is used as if it were a folder, so neither the profile nor its parent
    // folder can be created at this path.
    std::string below = path + "/win.ini";
    PlatformSetProfilePath(below.c_str());
    EXPECT_FALSE(WriteProfileString("a", "k", "2"));
    EXPECT_EQ(get("a", "k", "none"), "none");

    // A folder where the file should be: the rename fails, the temporary file goes.
    std::string folder = dir + "/folder.ini";
    // The folder is empty at the start, so the check at the end also shows that nothing was put
    // into it.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    PlatformSetProfilePath(folder.c_str());
    EXPECT_FALSE(WriteProfileString("a", "k", "2"));
    EXPECT_EQ(get("a", "k", "none"), "none");
    EXPECT_FALSE(std::filesystem::exists(folder + ".tmp"));
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    PlatformSetProfilePath(path.c_str());
    // The first failed write went through this file as a folder, and its bytes must have survived
    // that.
    EXPECT_EQ(fileBytes(), "[a]\r\nk=1\r\n");
}

TEST_F(profile_file, ReadsSeeTheFileAsItIsNow)
{
    // From here on the file is changed behind the profile code's back: in place, by rewriting, by
    // removal and by creating it anew. The read after each step must give the new state, not one
    // remembered from the read before.
    writeFile("[a]\r\nk=1\r\n");
    EXPECT_EQ(get("a", "k"), "1");
    {
        // Same size, same inode, at once: only the time (or the bytes) can tell.
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        // Offset 7 is the value's single digit: [a] takes bytes 0 to 2, CR LF 3 and 4, k and = 5
        // and 6. Opening for input and output does not truncate, so the size stays. The block
        // closes the stream, and so flushes it, before the next read.
        f.seekp(7);
        f << '2';
    }
    EXPECT_EQ(get("a", "k"), "2");
    writeFile("[a]\r\nk=333\r\n");
    EXPECT_EQ(get("a", "k"), "333");
    EXPECT_EQ(GetProfileInt("a", "k", 0), 333u);
    // Once the file is gone its last content must not live on: the read gives the default. The
    // file written next is then read like any other.
    std::filesystem::remove(path);
    EXPECT_EQ(get("a", "k", "gone"), "gone");
    writeFile("[a]\r\nk=4\r\n");
    EXPECT_EQ(get("a", "k"), "4");
}

TEST_F(profile_file, WriteStartsFromTheFileAsItIsNow)
{
    // This write comes first so that the profile code has seen the file without the key theirs.
    // The second write has to read the file again, because working from the earlier state would
    // drop that key.
    ASSERT_TRUE(WriteProfileString("a", "mine", "1"));
    writeFile("[a]\r\nmine=1\r\ntheirs=2\r\n");
    ASSERT_TRUE(WriteProfileString("a", "mine", "3"));
    EXPECT_EQ(fileBytes(), "[a]\r\nmine=3\r\ntheirs=2\r\n");
}

TEST_F(profile_file, PathFromTheEnvironment)
{
    // Unset and set to an empty string are different states, so the value is optional and can be
    // restored exactly.
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"REVUVODI_WIN_INI", "XDG_CONFIG_HOME", "HOME"}) {
        // The text is copied into a string at once, as the pointer from getenv may not survive the
        // setenv calls below.
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    // A path set by call wins over the environment. Passing nullptr takes it back, and the
    // variables then count in this order: REVUVODI_WIN_INI as the whole path, XDG_CONFIG_HOME, and
    // HOME with .config below it.
    EXPECT_STREQ(PlatformProfilePath(), path.c_str());
    PlatformSetProfilePath(nullptr);
    setenv("REVUVODI_WIN_INI", "/x/mine.ini", 1);
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_STREQ(PlatformProfilePath(), "/x/mine.ini");
    unsetenv("REVUVODI_WIN_INI");
    EXPECT_STREQ(PlatformProfilePath(), "/xdg/revuvodi/win.ini");
    // A relative XDG_CONFIG_HOME is treated as if it were not set, so the result is the same as
    // after the unsetenv below.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_STREQ(PlatformProfilePath(), "/home/u/.config/revuvodi/win.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_STREQ(PlatformProfilePath(), "/home/u/.config/revuvodi/win.ini");
    // Until here paths were compared and no file was touched. Before the first read the variable
    // points back into the test's folder, so the invented paths are not opened.
    setenv("REVUVODI_WIN_INI", path.c_str(), 1);
    writeFile("[a]\r\nk=env\r\n");
    EXPECT_EQ(get("a", "k"), "env");
    // The environment belongs to the process, so later tests would see these values. The checks
    // above are EXPECT, not ASSERT, so that a failure among them still reaches this loop.
    for (const Saved& s : saved) {
        if (s.value)
            setenv(s.name, s.value->c_str(), 1);
        else
            unsetenv(s.name);
    }
}

TEST_F(profile_file, TenThousandKeysListedAndRead)
{
    // Large enough that the list is far longer than the small buffers of the other tests. The
    // sections before and after it show that listing stops at the section's bounds.
    const int count = 10000;
    std::string bytes = "[vorher]\r\nx=1\r\n[Parameters\xE4tze]\r\n";
    for (int i = 0; i < count; ++i)
        bytes += "Satz" + std::to_string(i) + "=Wert " + std::to_string(i * 7) + "\r\n";
    writeFile(bytes + "[nachher]\r\ny=2\r\n");

    // The longest name, Satz9999, takes 9 bytes with its NUL, so 10 bytes a key leave room. The
    // whole list comes to 88890 bytes in a buffer of 100002.
    std::vector<char> list(count * 10 + 2);
    int length = GetProfileString("PARAMETERS\xC4TZE", nullptr, "", list.data(),
                                  static_cast<int>(list.size()));
    ASSERT_GT(length, 0);
    // A list that was cut returns exactly size-2, so a smaller result means that the list is
    // complete.
    ASSERT_LT(length, static_cast<int>(list.size()) - 2);
    int i = 0;
    char value[64];
    // Names follow one another, each closed by a NUL, and an empty name marks the end. The loop
    // also counts, and the check after it catches a list that ends early.
    for (const char* name = list.data(); *name; name += std::strlen(name) + 1, ++i) {
        ASSERT_EQ(name, "Satz" + std::to_string(i));
        GetProfileString("Parameters\xE4tze", name, "", value, sizeof value);
        // Values are seven times the index, so a value taken from a neighbouring line would not
        // match.
        ASSERT_EQ(std::string(value), "Wert " + std::to_string(i * 7));
    }
    EXPECT_EQ(i, count);
}

// One read for a whole section yields what a read of each key would: the first line of each
// name, in file order, with the value trimmed and unquoted; a yield may read the profile.
TEST_F(profile_file, EachKeyOfASectionAsReadsSeeIt)
{
    // Three lines here must not be yielded: the comment, HAUS as a second spelling of Haus, and
    // noch, which stands in a later section of the same name.
    writeFile("[andere]\r\nb=0\r\n[Sets]\r\n  Haus = \" X1 2 \" \r\n;Kommentar\r\n"
              "B\xFCro=X2\r\nHAUS=zweite\r\nleer=\r\n[sets]\r\nnoch=eins\r\n");
    // keys holds what was yielded and reads what a separate lookup gave for the same name, so the
    // two ways can be compared.
    struct Seen {
        std::vector<std::pair<std::string, std::string>> keys;
        std::vector<std::string> reads;
    } seen;
    ForEachProfileKey(
        "SETS",
        [](LPCSTR key, LPCSTR value, void* context) {
            // The callback is a lambda without captures, which can be passed as a function
            // pointer, so its state comes in through context.
            auto* s = static_cast<Seen*>(context);
            s->keys.emplace_back(key, value);
            char read[64];
            // A read from inside the callback, while the walk over the section is still going on.
            // It must neither disturb the walk nor give another value.
            GetProfileString("Sets", key, "-", read, sizeof read);
            s->reads.push_back(read);
        },
        &seen);
    using Keys = std::vector<std::pair<std::string, std::string>>;
    // Blanks around the key and outside the quotes are gone, those inside the quotes remain, and a
    // key with an empty value is yielded too.
    EXPECT_EQ(seen.keys, (Keys{{"Haus", " X1 2 "}, {"B\xFCro", "X2"}, {"leer", ""}}));
    EXPECT_EQ(seen.reads, (std::vector<std::string>{" X1 2 ", "X2", ""}));

    // Emptied first, so that the last check can tell that a missing section makes no call at all.
    seen.keys.clear();
    ForEachProfileKey(
        "fehlt",
        [](LPCSTR key, LPCSTR value, void* context) {
            static_cast<Seen*>(context)->keys.emplace_back(key, value);
        },
        &seen);
    EXPECT_TRUE(seen.keys.empty());
}

struct ParseCase {
    std::string bytes;
    std::vector<std::pair<ProfileLine::Kind, std::string>> lines; // kind and line with break
};

TEST(profile_parse, SplitsLinesAndTellsTheirKind)
{
    using K = ProfileLine::Kind;
    // CR LF is one break, but a CR before another CR ends a line of its own, so the third row has
    // three blank lines. Text after the closing bracket still leaves a section, while a line
    // starting with = has no name and is Other. A NUL is no blank: before or inside the brackets
    // it makes the line Other, and so it does in a line of blanks.
    const ParseCase cases[] = {
        {"", {}},
        {"a", {{K::Other, "a"}}},
        {"\r\r\n\n", {{K::Blank, "\r"}, {K::Blank, "\r\n"}, {K::Blank, "\n"}}},
        {" \t\r\n[s]x\n;c\r=v\n k = v ",
         {{K::Blank, " \t\r\n"},
          {K::Section, "[s]x\n"},
          {K::Comment, ";c\r"},
          {K::Other, "=v\n"},
          {K::Key, " k = v "}}},
        {"\0[a]\r\n [b\0]\r\n \0\r\n"s,
         {{K::Other, "\0[a]\r\n"s}, {K::Other, " [b\0]\r\n"s}, {K::Other, " \0\r\n"s}}},
    };
    for (const ParseCase& c : cases) {
        std::vector<ProfileLine> lines = ProfileParseLines(c.bytes);
        // Fatal, because the loop below indexes the expected lines with the same i.
        ASSERT_EQ(lines.size(), c.lines.size()) << testing::PrintToString(c.bytes);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].kind, c.lines[i].first) << i << testing::PrintToString(c.bytes);
            // From begin to next is the line with its break, while end would leave the break out.
            EXPECT_EQ(c.bytes.substr(lines[i].begin, lines[i].next - lines[i].begin),
                      c.lines[i].second);
        }
    }
}

// Random bytes of the characters that mean something, as a fuzzer would try them: the lines
// cover the input, and a write changes the one key and no other.
TEST_F(profile_file, AnyBytesParseAndWriteChangesOnlyItsKey)
{
    // An array and not a string literal, so sizeof counts exactly these 14 characters. The NUL is
    // one of them, put there on purpose. Both cases of a are included so that duplicates differing
    // in case turn up.
    const char alphabet[] = {'[',  ']', '=',  ';', '\r', '\n', ' ',
                             '\t', '"', '\0', 'a', 'A',  'b',  '\xE4'};
    // A fixed seed gives the same inputs on each run, so a failing round can be repeated.
    std::mt19937 random(20240611);
    // Splits a list at its NULs and stops at the empty name that ends it. The names are copied
    // out, so the caller may use its buffer again while it goes through them.
    auto names = [](const std::string& list) {
        std::vector<std::string> out;
        for (std::size_t at = 0; at < list.size() && list[at]; at = list.find('\0', at) + 1)
            out.push_back(list.c_str() + at);
        return out;
    };
    // Takes a picture of the profile through the public reads: sections, their keys and the
    // values, under folded names. A section without keys leaves no trace in it. The 4096 bytes are
    // ample for inputs of fewer than 60.
    auto everything = [&] {
        std::map<std::pair<std::string, std::string>, std::string> values;
        char buffer[4096];
        GetProfileString(nullptr, nullptr, "", buffer, sizeof buffer);
        for (const std::string& section : names(std::string(buffer, sizeof buffer))) {
            GetProfileString(section.c_str(), nullptr, "", buffer, sizeof buffer);
            for (const std::string& key : names(std::string(buffer, sizeof buffer)))
                values[{fold(section), fold(key)}] = get(section.c_str(), key.c_str());
        }
        return values;
    };
    for (int round = 0; round < 300; ++round) {
        // Between 0 and 59 bytes, so the empty file can occur too.
        std::string bytes(random() % 60, ' ');
        for (char& c : bytes)
            c = alphabet[random() % sizeof alphabet];
        std::vector<ProfileLine> lines = ProfileParseLines(bytes);
        std::size_t at = 0;
        for (const ProfileLine& line : lines) {
            // Each line begins where the one before it ended and takes at least one byte. With the
            // check after the loop that at has reached the end, the lines cover the input without
            // gap or overlap.
            ASSERT_EQ(line.begin, at);
            ASSERT_LE(line.end, line.next);
            ASSERT_GT(line.next, line.begin);
            std::string content = bytes.substr(line.begin, line.end - line.begin);
            std::string lineBreak = bytes.substr(line.end, line.next - line.end);
            ASSERT_EQ(content.find_first_of("\r\n"), std::string::npos);
            // A line without a break is allowed at the very end of the input and nowhere else.
            ASSERT_TRUE(lineBreak == "\r\n" || lineBreak == "\n" || lineBreak == "\r" ||
                        (lineBreak.empty() && line.next == bytes.size()));
            // Holds for lines of any kind, so code that uses these offsets stays within the line
            // even where there is no name or value.
            ASSERT_TRUE(line.begin <= line.nameBegin && line.nameBegin <= line.nameEnd &&
                        line.nameEnd <= line.end);
            ASSERT_TRUE(line.begin <= line.valueBegin && line.valueBegin <= line.valueEnd &&
                        line.valueEnd <= line.end);
            if (line.kind == ProfileLine::Kind::Key) {
                ASSERT_LT(line.nameBegin, line.nameEnd);
            }
            at = line.next;
        }
        ASSERT_EQ(at, bytes.size());

        writeFile(bytes);
        // The picture is taken before the write and then changed by hand in the same way.
        // Comparing it with the picture afterwards shows both the intended change and that no
        // other key moved.
        auto before = everything();
        // Both names in upper case, because everything() folds them; the writes below use small
        // letters.
        const std::pair<std::string, std::string> target{"A", "A"};
        // The rounds take turns: set the key, delete the key, delete the section. Each write must
        // succeed whether or not the random bytes contain the section and the key.
        switch (round % 3) {
        case 0:
            ASSERT_TRUE(WriteProfileString("a", "a", "neu"));
            before[target] = "neu";
            break;
        case 1:
            ASSERT_TRUE(WriteProfileString("a", "a", nullptr));
            // Erasing a key that is not in the map does nothing, which matches a delete that finds
            // nothing.
            before.erase(target);
            break;
        case 2:
            ASSERT_TRUE(WriteProfileString("a", nullptr, nullptr));
            // Every key under the folded section name goes. A later section of the same name must
            // not come to light, so this relies on the delete removing the duplicates as well.
            std::erase_if(before, [](const auto& kv) { return kv.first.first == "A"; });
            break;
        }
        // The message prints the input with its control bytes escaped, enough to turn a failing
        // round into a row of its own.
        ASSERT_EQ(everything(), before) << testing::PrintToString(bytes);
    }
}

} // namespace
