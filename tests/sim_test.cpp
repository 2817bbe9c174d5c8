// SPDX-License-Identifier: MIT
// The adapter simulator's pieces without a pseudo terminal: commands, replies, faults,
// options and the shared line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "sim/faults.h"
#include "sim/line.h"
#include "sim/modem.h"
#include "sim/options.h"
#include "sim/store.h"

namespace
{

using sim::Final;

// Builds the settings the tests start a modem from. echoDefault keeps the value ModemSettings
// gives it, so a test that needs echo off at the start changes the returned copy before it makes
// the modem.
sim::ModemSettings Settings(const char* firmware = "210-2", sim::EibMode eib = sim::EibMode::Allow)
{
    sim::ModemSettings s;
    s.firmware = firmware;
    s.eib = eib;
    return s;
}

// One row of the reply table. A line that is no command expects Final::None and no info, while a
// refused command expects Final::Error.
struct CommandCase {
    const char* name;
    sim::ModemSettings settings;
    std::vector<std::string> before; // run first, their replies not looked at
    std::string line;
    Final final;
    std::vector<std::string> info;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const CommandCase& c, std::ostream* os)
{
    *os << c.name << " '" << c.line << "'";
}

// The part of the AT&V listing that does not depend on the EIB mode. It must stay above
// kCommandCases: that table copies it during dynamic initialization, which runs in order of
// definition within a source file.
const std::vector<std::string> kFactoryHead = {"AKTIVES PROFIL:", "E1 Q0 V1",
                                               "MSN:", "S27:000 S28:000 S59:000 S99:000"};

// Takes the list by value, so the rows can extend kFactoryHead without changing it for the rows
// after them.
std::vector<std::string> With(std::vector<std::string> v, const std::string& last)
{
    v.push_back(last);
    return v;
}

const CommandCase kCommandCases[] = {
    {"Attention", Settings(), {}, "AT", Final::Ok, {}},
    {"LowerCase", Settings(), {}, "at", Final::Ok, {}},
    {"FirmwareOld", Settings("210"), {}, "ATI", Final::Ok, {"210"}},
    {"FirmwareNew", Settings("210-2"), {}, "ATI", Final::Ok, {"210-2"}},
    {"FirmwareI0", Settings("210"), {}, "ATI0", Final::Ok, {"210"}},
    {"UnknownInfo", Settings(), {}, "ATI7", Final::Error, {}},
    {"UnknownCommand", Settings(), {}, "ATX", Final::Error, {}},
    {"UnknownAmpersand", Settings(), {}, "AT&Q", Final::Error, {}},
    {"UnknownDollar", Settings(), {}, "AT$X=1", Final::Error, {}},
    {"EchoOutOfRange", Settings(), {}, "ATE2", Final::Error, {}},
    {"RegisterOutOfRange", Settings(), {}, "ATS256=1", Final::Error, {}},
    {"ValueOutOfRange", Settings(), {}, "ATS27=256", Final::Error, {}},
    {"RegisterWithoutValue", Settings(), {}, "ATS27", Final::Error, {}},
    {"NotACommand", Settings(), {}, "hello", Final::None, {}},
    {"EmptyLine", Settings(), {}, "", Final::None, {}},
    {"LoneA", Settings(), {}, "A", Final::None, {}},
    {"EmptyMsn", Settings(), {"AT$M=345"}, "AT$M=", Final::Ok, {}},
    {"EmptyMsnClears", Settings(), {"AT$M=345", "AT$M="}, "AT$M?", Final::Ok, {""}},
    {"MsnQuery", Settings(), {"AT$M=345"}, "AT$M?", Final::Ok, {"345"}},
    {"SeveralRegistersTrailingBlank",
     Settings(),
     {"ATS27=5S28=7S96=32S99=3 "},
     "ATS27?S28?S96?S99?",
     Final::Ok,
     {"005", "007", "032", "003"}},
    {"DisallowedEibIgnoresS96",
     Settings("210-2", sim::EibMode::Disallow),
     {"ATS96=32"},
     "ATS96?",
     Final::Ok,
     {"000"}},
    {"ErrorLineChangesNothing", Settings(), {"ATS27=5X"}, "ATS27?", Final::Ok, {"000"}},
    {"ListingAllowed",
     Settings(),
     {},
     "AT&V",
     Final::Ok,
     With(kFactoryHead, "S96:032 EIB-Protokoll erlaubt")},
    {"ListingDisallowed",
     Settings("210", sim::EibMode::Disallow),
     {},
     "AT&V",
     Final::Ok,
     With(kFactoryHead, "S96:000 EIB-Protokoll disabled")},
    {"ListingMissing", Settings("210", sim::EibMode::Missing), {}, "AT&V", Final::Ok, kFactoryHead},
    {"ListingAfterSettings",
     Settings(),
     {"ATE0Q0", "AT$M=345", "ATS27=1S28=2S59=1S96=0S99=3&w "},
     "AT&V",
     Final::Ok,
     {"AKTIVES PROFIL:", "E0 Q0 V1", "MSN:345", "S27:001 S28:002 S59:001 S99:003",
      "S96:000 EIB-Protokoll disabled"}},
    {"InfoBeforeDial", Settings("210"), {}, "ATID012 345", Final::Pending, {"210"}},
};

class sim_commands : public testing::TestWithParam<CommandCase>
{
};

TEST_P(sim_commands, Reply)
{
    const CommandCase& c = GetParam();
    // A new modem for each row keeps settings from leaking between rows, so a row can rely on
    // factory values plus its own before lines.
    sim::Modem modem(c.settings);
    for (const auto& line : c.before)
        modem.Execute(line);
    sim::CommandResult r = modem.Execute(c.line);
    EXPECT_EQ(r.final, c.final);
    EXPECT_EQ(r.info, c.info);
}

// The generator turns the name field into the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, sim_commands, testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows the three profiles through the commands that copy between them: &w takes the active one
// to the stored one, &F the factory one to the active one, and Z the stored one back to the active
// one.
TEST(sim_profile, StoreFactoryAndRestore)
{
    sim::Modem modem(Settings());
    ASSERT_EQ(modem.Execute("ATE0").final, Final::Ok);
    ASSERT_EQ(modem.Execute("AT$M=345").final, Final::Ok);
    // The &w stands last, so it stores S27=4 and S96=0 from its own line together with the echo
    // and MSN set by the two lines before.
    ASSERT_EQ(modem.Execute("ATS27=4S96=0&w").final, Final::Ok);
    EXPECT_EQ(modem.Stored().msn, "345");
    EXPECT_EQ(modem.Stored().s[27], 4);
    EXPECT_FALSE(modem.StoredEibAllowed());

    sim::CommandResult f = modem.Execute("AT&F");
    EXPECT_EQ(f.final, Final::Ok);
    EXPECT_FALSE(f.stored);
    EXPECT_EQ(modem.Active(), modem.Factory());
    EXPECT_TRUE(modem.Active().echo);
    EXPECT_EQ(modem.Active().s[96], sim::kEibAllowed);
    EXPECT_EQ(modem.Stored().msn, "345") << "&F must not touch the stored profile";

    // Echo was on after &F. Its being off after ATZ shows that E0 had reached the stored profile.
    ASSERT_EQ(modem.Execute("ATZ").final, Final::Ok);
    EXPECT_EQ(modem.Active(), modem.Stored());
    EXPECT_FALSE(modem.Active().echo);
}

TEST(sim_profile, FactoryFollowsOptions)
{
    sim::ModemSettings s = Settings("210", sim::EibMode::Disallow);
    // Has to be set before the modem is constructed from these settings, as the factory profile is
    // expected to reflect it.
    s.echoDefault = false;
    sim::Modem modem(s);
    EXPECT_FALSE(modem.Active().echo);
    // Moves echo and S27 away from their factory values, so that &F has something to undo. S96 is
    // 0 here because the mode is Disallow, where Allow gives kEibAllowed.
    modem.Execute("ATE1S27=9");
    modem.Execute("AT&F");
    EXPECT_FALSE(modem.Active().echo);
    EXPECT_EQ(modem.Active().s[27], 0);
    EXPECT_EQ(modem.Active().s[96], 0);
}

// The stored flag reports that a line carried out &w, not that the active profile changed:
// AT$M=345 changes the MSN and leaves the flag false.
TEST(sim_profile, WriteReportsStore)
{
    sim::Modem modem(Settings());
    EXPECT_FALSE(modem.Execute("AT$M=345").stored);
    EXPECT_TRUE(modem.Execute("ATS27=0&w ").stored);
    EXPECT_FALSE(modem.Execute("AT&wX").stored) << "an erroneous line stores nothing";
}

// A profile as the EIB side leaves it: MSN, the registers of its command, stored with &w.
sim::Profile ConfiguredProfile()
{
    // Goes through real commands instead of filling in a Profile, so the store tests work with
    // what a modem would actually hold.
    sim::Modem modem(Settings());
    modem.Execute("ATE0Q0");
    modem.Execute("AT$M=345");
    // The &w must end the line, since Stored() returns only what was active when it ran. S40 is
    // set as well because the AT&V listing leaves it out, while the store file has to carry it.
    modem.Execute("ATS27=30S59=2S28=6S96=32S99=3S40=7&w");
    return modem.Stored();
}

TEST(sim_store, TextRoundTripAndRejects)
{
    const sim::Profile p = ConfiguredProfile();
    const std::string text = sim::FormatStore(p);
    // The newlines on both sides pin the whole line: s59=2 must not be satisfied by s59=20 or by a
    // key that merely ends in s59.
    EXPECT_NE(text.find("\nmsn=345\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ns59=2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ns40=7\n"), std::string::npos) << "every register that is set";
    sim::Profile back;
    ASSERT_TRUE(sim::ParseStore(text, back)) << text;
    EXPECT_EQ(back, p);

    // back still holds S96=32 from the profile parsed above. A zero that was left out when
    // writing, or skipped when reading, would therefore show up as a difference.
    sim::Profile zeros;
    zeros.s[96] = 0;
    ASSERT_TRUE(sim::ParseStore(sim::FormatStore(zeros), back));
    EXPECT_EQ(back, zeros) << "a register stored as 0 reads back as 0";

    // A valid start that lacks only the msn line. Each tail below adds a single fault to it, and
    // the last check, with an empty msn, proves that the head itself is accepted.
    const std::string head = "revuvodi-adapter-sim stored profile 1\necho=0\nquiet=0\nverbose=1\n";
    const char* rejected[] = {
        "",
        "echo=0\nquiet=0\nverbose=1\nmsn=1\n", // no first line
        "revuvodi-adapter-sim stored profile 2\necho=0\nquiet=0\nverbose=1\nmsn=1\n",
    };
    for (const char* bad : rejected)
        EXPECT_FALSE(sim::ParseStore(bad, back)) << bad;
    // The numeric limits are tested one past the end: registers run to 255 and so do their values,
    // which makes s256=1 and s27=256 the first ones refused.
    const char* rejectedTails[] = {
        "",                // no msn
        "msn=12a\n",       // not digits
        "msn=1\ns256=1\n", // no such register
        "msn=1\ns27=256\n",
        "msn=1\ns27=\n",
        "msn=1\nx=1\n",
        "msn=1\ns27\n",
        "msn=123456789012345678901\n", // longer than $M takes
    };
    for (const char* tail : rejectedTails)
        EXPECT_FALSE(sim::ParseStore(head + tail, back)) << tail;
    EXPECT_TRUE(sim::ParseStore(head + "msn=\n", back)) << "an empty MSN is an MSN";
}

TEST(sim_store, PowerUpAnswersTheStoredProfile)
{
    const sim::Profile stored = ConfiguredProfile();
    sim::Modem modem(Settings());
    // PowerUp fills both the active and the stored profile: the queries below read the values
    // without an ATZ, and Stored() still returns them after &F. Register values are answered with
    // three digits, so 30 reads as 030.
    modem.PowerUp(stored);
    EXPECT_EQ(modem.Execute("ATS27?S28?S59?S96?S99?").info,
              (std::vector<std::string>{"030", "006", "002", "032", "003"}));
    EXPECT_EQ(modem.Execute("AT&V").info,
              (std::vector<std::string>{"AKTIVES PROFIL:", "E0 Q0 V1", "MSN:345",
                                        "S27:030 S28:006 S59:002 S99:003",
                                        "S96:032 EIB-Protokoll erlaubt"}));
    modem.Execute("AT&F");
    EXPECT_EQ(modem.Stored(), stored) << "&F leaves the stored profile";
    modem.Execute("ATZ");
    EXPECT_EQ(modem.Active(), stored);

    // The stored profile holds S96=32, but the Disallow setting wins over it at power-up.
    sim::Modem refusing(Settings("210-2", sim::EibMode::Disallow));
    refusing.PowerUp(stored);
    EXPECT_EQ(refusing.Execute("ATS96?").info, (std::vector<std::string>{"000"}))
        << "an adapter that refuses EIB keeps S96 at 0 whatever the file says";
}

TEST(sim_store, ReadAndWriteTheFile)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time apart. Removing the folder
    // first clears what an earlier run with the same id may have left, which the Missing check
    // depends on.
    fs::path dir = fs::path(testing::TempDir()) / ("sim_store_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "adapter.profile").string();
    sim::Profile p;
    std::string error;
    EXPECT_EQ(sim::ReadStore(path, p, &error), sim::StoreRead::Missing);

    const sim::Profile stored = ConfiguredProfile();
    ASSERT_TRUE(sim::WriteStore(path, stored, &error)) << error;
    ASSERT_TRUE(sim::WriteStore(path, stored, &error)) << "writing again replaces: " << error;
    EXPECT_EQ(sim::ReadStore(path, p, &error), sim::StoreRead::Read) << error;
    EXPECT_EQ(p, stored);
    // The profile must be the only file in the folder after two writes, so whatever a write
    // creates on the way has to be gone when it returns.
    for (const auto& item : fs::directory_iterator(dir))
        EXPECT_EQ(item.path().filename(), "adapter.profile") << "temporary file left behind";

    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before ReadStore opens it.
    std::ofstream(path) << "area=012\n";
    // Cleared so that the path found in the message below can only come from this read.
    error.clear();
    EXPECT_EQ(sim::ReadStore(path, p, &error), sim::StoreRead::Bad);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(p, stored) << "a bad file changes nothing";

    error.clear();
    // The parent folders do not exist and WriteStore must not create them; it has to return false
    // and give a message.
    EXPECT_FALSE(sim::WriteStore((dir / "no" / "such" / "folder").string(), stored, &error));
    EXPECT_FALSE(error.empty());
    fs::remove_all(dir);
}

struct DialCase {
    std::string line;
    std::string area;
    std::string subscriber;
};

// A blank between digits separates area from subscriber. "012 345" gives both, while "345" and "
// 345" give an empty area. A blank at the end starts no further part, and a bare ATD is still a
// dial request, with both parts empty.
TEST(sim_profile, DialNumbers)
{
    const DialCase cases[] = {
        {"ATD012 345", "012", "345"},
        {"ATD 345", "", "345"},
        {"ATDT089 12", "089", "12"},
        {"ATD345", "", "345"},
        {"ATD012 345 ", "012", "345"},
        {"ATS27=0D012 345", "012", "345"},
        {"ATD", "", ""},
    };
    for (const auto& c : cases) {
        sim::Modem modem(Settings());
        sim::CommandResult r = modem.Execute(c.line);
        ASSERT_EQ(r.final, Final::Pending) << c.line;
        // This has to be an ASSERT, because the lines below dereference r.dial.
        ASSERT_TRUE(r.dial) << c.line;
        EXPECT_EQ(r.dial->area, c.area) << c.line;
        EXPECT_EQ(r.dial->subscriber, c.subscriber) << c.line;
    }
}

std::string Bytes(const std::vector<sim::WireLine>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l.Bytes();
    return s;
}

TEST(sim_wire, ReplyFormats)
{
    sim::Modem modem(Settings());
    // All calls share one modem, so the order of the checks matters: V0 holds from its own reply
    // on, until V1Q1 switches the long form back on and the result codes off.
    auto reply = [&](const std::string& line) {
        return Bytes(sim::WireReply(modem.Execute(line), modem.Active()));
    };
    EXPECT_EQ(reply("AT"), "\r\nOK\r\n");
    EXPECT_EQ(reply("ATI"), "\r\n210-2\r\n\r\nOK\r\n");
    // Info lines share one leading CR LF and each ends with its own; the result code then gets a
    // full frame of its own.
    EXPECT_EQ(reply("ATS27?S28?"), "\r\n000\r\n000\r\n\r\nOK\r\n");
    EXPECT_EQ(reply("ATI&X"), "\r\nERROR\r\n") << "no info text before ERROR";
    EXPECT_EQ(reply("ATD012 345"), "") << "the dial result comes later";
    EXPECT_EQ(reply("hello"), "");
    EXPECT_EQ(reply("ATV0"), "0\r");
    // With V0 the info text loses its leading CR LF, and the result is a digit followed by CR
    // alone.
    EXPECT_EQ(reply("ATI"), "210-2\r\n0\r");
    EXPECT_EQ(reply("ATX"), "4\r");
    EXPECT_EQ(reply("ATV1Q1"), "");
    EXPECT_EQ(reply("ATI"), "\r\n210-2\r\n") << "Q1 keeps info text, drops the result code";
}

TEST(sim_faults, ShapeEachFault)
{
    sim::Profile p;
    auto ok = sim::WireResult("OK", sim::Code::Ok, p);
    auto connect = sim::WireResult("CONNECT 64000", sim::Code::Connect, p);

    sim::Faults none;
    // The delay passed in ends up on the chunk. An empty reply gives no chunk at all, as the next
    // check shows.
    EXPECT_EQ(sim::Shaper(none, 1).Shape(ok, 250), (std::vector<sim::Chunk>{{"\r\nOK\r\n", 250}}));
    EXPECT_TRUE(sim::Shaper(none, 1).Shape({}, 0).empty());

    sim::Faults split;
    split.split = true;
    // The six bytes of the OK reply are cut in the middle, three and three, and only the second
    // half waits for kSplitPauseMs.
    EXPECT_EQ(sim::Shaper(split, 1).Shape(ok, 0),
              (std::vector<sim::Chunk>{{"\r\nO", 0}, {"K\r\n", sim::kSplitPauseMs}}));

    sim::Faults nul;
    nul.nul = true;
    auto nulChunks = sim::Shaper(nul, 1).Shape(ok, 0);
    ASSERT_EQ(nulChunks.size(), 1u);
    // The length of 8 must be given, since a string built from the literal alone would end at its
    // first NUL. It is the six reply bytes plus one NUL before the first byte and one between O
    // and K.
    EXPECT_EQ(nulChunks[0].bytes, std::string("\0\r\nO\0K\r\n", 8));

    sim::Faults longLine;
    longLine.longLine = true;
    auto longChunks = sim::Shaper(longLine, 1).Shape(ok, 0);
    ASSERT_EQ(longChunks.size(), 2u);
    EXPECT_EQ(longChunks[0].bytes, "\r\n" + std::string(sim::kLongLineLength, 'X') + "\r\n");
    EXPECT_EQ(longChunks[1].bytes, "\r\nOK\r\n");
    EXPECT_EQ(sim::Shaper(longLine, 1).Shape(connect, 0).size(), 1u) << "only before OK";

    sim::Faults garbage;
    garbage.garbage = true;
    sim::Shaper g(garbage, 7);
    // The garbage is not fixed, so many rounds check its limits instead of exact bytes: 1 to 8 of
    // them, in a chunk of their own ahead of an unchanged reply.
    for (int round = 0; round < 50; ++round) {
        auto chunks = g.Shape(ok, 30);
        ASSERT_EQ(chunks.size(), 2u);
        EXPECT_EQ(chunks[0].delayMs, 30) << "the delay comes before the garbage";
        EXPECT_EQ(chunks[1].bytes, "\r\nOK\r\n");
        const std::string& junk = chunks[0].bytes;
        ASSERT_GE(junk.size(), 1u);
        ASSERT_LE(junk.size(), 8u);
        // Only control characters and bytes from 0x7f up may occur, so junk never looks like reply
        // text. CR and LF are excluded because they would end a line, and 0x11 and 0x13 are the
        // XON and XOFF of software flow control.
        for (unsigned char c : junk) {
            EXPECT_TRUE(c < 0x20 || c >= 0x7f) << int(c);
            EXPECT_TRUE(c != '\r' && c != '\n' && c != 0 && c != 0x11 && c != 0x13) << int(c);
        }
    }
}

TEST(sim_faults, FloodRunsOnAcrossCalls)
{
    // FloodText continues from the counter and advances it by the bytes it returns. The pieces of
    // 100, 37 and 863 add up to 1000 and break inside lines, the second one within a line's
    // number, so a restart at a call boundary would show.
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::string whole = sim::FloodText(1000, a);
    std::string parts = sim::FloodText(100, b);
    parts += sim::FloodText(37, b);
    parts += sim::FloodText(863, b);
    EXPECT_EQ(whole, parts);
    EXPECT_EQ(a, 1000u);
    EXPECT_EQ(whole.substr(0, 21), "FLOOD 0000000000 ABCD");
    // A line takes 64 bytes: 17 for the word, the ten-digit number and its blanks, 45 of pattern,
    // then CR LF at 62 and 63. The next number therefore begins with the line at 64.
    EXPECT_EQ(whole.substr(62, 2), "\r\n");
    EXPECT_EQ(whole.substr(64, 17), "FLOOD 0000000001 ");
}

TEST(sim_line, EntryRoundTripAndRejects)
{
    // The name stays empty because the entry's text does not carry it; a published entry has it in
    // its file name, as in A.adapter.
    sim::LineEntry e{"", "012", "345", true};
    sim::LineEntry back;
    ASSERT_TRUE(sim::ParseEntry(sim::FormatEntry(e), back));
    EXPECT_EQ(back, e);
    // back still holds the first entry, so empty values have to overwrite old ones rather than be
    // skipped.
    sim::LineEntry empty{"", "", "", false};
    ASSERT_TRUE(sim::ParseEntry(sim::FormatEntry(empty), back));
    EXPECT_EQ(back, empty);
    EXPECT_FALSE(sim::ParseEntry("area=012\nmsn=345\n", back)) << "half an entry";
    EXPECT_FALSE(sim::ParseEntry("", back));
}

TEST(sim_line, PublishReadRemove)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::path(testing::TempDir()) / ("sim_line_" + std::to_string(getpid()));
    fs::remove_all(dir);
    // The folder was just removed and is not made again here, so PublishEntry has to create it.
    ASSERT_TRUE(sim::PublishEntry(dir.string(), {"A", "012", "345", true}, nullptr));
    ASSERT_TRUE(sim::PublishEntry(dir.string(), {"B", "089", "1", false}, nullptr));
    ASSERT_TRUE(sim::PublishEntry(dir.string(), {"A", "012", "346", false}, nullptr))
        << "publishing again replaces";
    // Two decoys for ReadEntries: a complete entry under the wrong extension, and half an entry
    // under the right one. Neither may be counted, hence the 2 for reader C below.
    std::ofstream(dir / "notes.txt") << "area=1\nmsn=2\neib=1\n";
    std::ofstream(dir / "broken.adapter") << "area=1\n";

    // The name passed is the reader's own, whose entry is left out: B sees only A, while C, which
    // has published nothing, sees both.
    auto others = sim::ReadEntries(dir.string(), "B");
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0], (sim::LineEntry{"A", "012", "346", false}));
    EXPECT_EQ(sim::ReadEntries(dir.string(), "C").size(), 2u);

    sim::RemoveEntry(dir.string(), "A");
    EXPECT_FALSE(fs::exists(dir / "A.adapter"));
    for (const auto& item : fs::directory_iterator(dir))
        EXPECT_NE(item.path().filename().string()[0], '.') << "temporary file left behind";
    fs::remove_all(dir);
}

TEST(sim_line, ResolveDial)
{
    // A and D share the subscriber 345 in different areas, so only the area can tell them apart. C
    // does not allow EIB, which makes a call to it rejected rather than unallocated.
    const std::vector<sim::LineEntry> entries = {
        {"A", "012", "345", true},
        {"C", "012", "777", false},
        {"D", "089", "345", true},
    };
    struct Case {
        std::string area, subscriber;
        bool connected;
        int cause;
        std::string peer;
    };
    // An empty area stands for the caller's own, 089, so 345 reaches D and not A. A rejected call
    // still names its peer, but an unallocated number leaves the peer empty.
    const Case cases[] = {
        {"012", "345", true, 0, "A"},
        {"012", "999", false, sim::kCauseUnallocated, ""},
        {"", "345", true, 0, "D"}, // own area 089
        {"012", "777", false, sim::kCauseCallRejected, "C"},
        {"099", "345", false, sim::kCauseUnallocated, ""},
        {"", "", false, sim::kCauseUnallocated, ""},
    };
    for (const auto& c : cases) {
        auto out = sim::ResolveDial(entries, "089", c.area, c.subscriber);
        EXPECT_EQ(out.connected, c.connected) << c.area << " " << c.subscriber;
        EXPECT_EQ(out.cause, c.cause) << c.area << " " << c.subscriber;
        EXPECT_EQ(out.peer, c.peer) << c.area << " " << c.subscriber;
    }
}

TEST(sim_options, DefaultsAndValues)
{
    std::string error;
    auto o = sim::ParseOptions({}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->dial, sim::DialMode::Connect);
    EXPECT_EQ(o->dialDelayMs, 1500);
    EXPECT_EQ(o->area, "089");
    EXPECT_EQ(o->modem.firmware, "210-2");
    EXPECT_EQ(o->modem.eib, sim::EibMode::Allow);
    EXPECT_TRUE(o->modem.echoDefault);

    // Mixes both ways to give a value, --fault=split and --fault followed by its value, and
    // repeats --fault to check that the faults add up instead of replacing each other.
    o = sim::ParseOptions({"--line", "/tmp/x", "--fault=split", "--fault", "hangup-after=5",
                           "--firmware=210", "--eib", "missing", "--no-echo", "--dial-delay",
                           "100"},
                          &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->dial, sim::DialMode::Line) << "--line makes the line the default";
    EXPECT_TRUE(o->faults.split);
    EXPECT_EQ(o->faults.hangupAfter, 5);
    EXPECT_FALSE(o->faults.flood);
    EXPECT_EQ(o->modem.firmware, "210");
    EXPECT_EQ(o->modem.eib, sim::EibMode::Missing);
    EXPECT_FALSE(o->modem.echoDefault);
    EXPECT_EQ(o->dialDelayMs, 100);

    // An explicit --dial takes precedence over the Line mode that --line would bring.
    o = sim::ParseOptions({"--line", "/tmp/x", "--dial", "release", "--store=/tmp/p"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->dial, sim::DialMode::Release);
    EXPECT_EQ(o->store, "/tmp/p");

    o = sim::ParseOptions({"--fault", "flood=garbage"}, &error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->faults.flood);
    EXPECT_EQ(o->faults.floodKind, sim::FloodKind::Garbage);
}

TEST(sim_options, Rejects)
{
    // "--dial line" is refused here because no --line names a folder. A hangup-after count must be
    // at least 1, and a delay must be a whole number without sign or unit, so "1s" is not read as
    // 1.
    const std::vector<std::vector<std::string>> bad = {
        {"--dial", "line"},
        {"--fault", "hangup-after=x"},
        {"--fault", "hangup-after=0"},
        {"--fault", "smoke"},
        {"--fault", "flood=smoke"},
        {"--firmware", "211"},
        {"--eib", "yes"},
        {"--dial-delay", "-1"},
        {"--dial-delay", "1s"},
        {"--bogus"},
        {"--verbose=1"},
        {"--line"},
        {"--store"},
        {"--store="},
        {"--name", "a/b"},
        {"--dial", "maybe"},
    };
    for (const auto& args : bad) {
        // A new string for each case, so a message left by an earlier one cannot hide a rejection
        // that gives none.
        std::string error;
        EXPECT_FALSE(sim::ParseOptions(args, &error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

} // namespace
