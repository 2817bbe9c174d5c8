// SPDX-License-Identifier: MIT
// The history file: rows written and read back whole, found by set and side, where the file
// lives and who may read it, older and newer files, and files that cannot be written.
#include "tests/history_fixture.h"

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

// Gives the permission bits with setuid, setgid and sticky, without the file type. A path that
// cannot be examined gives 0, so a missing file shows up as a wrong mode in the caller's
// comparison.
mode_t modeOf(const std::string& path)
{
    // The word struct is needed here, because the function stat hides the type of the same name.
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Two records of different side, kind and text go in, and each is compared field by field with
// what comes out, so a column left out or swapped with another of a different value shows.
TEST_F(HistoryTest, RowReadsBackAsItWasWritten)
{
    // \xFC is a u with umlaut as one ANSI byte. The end text also carries a line break and the
    // detail below carries quotes, which must come back unaltered.
    ExchangeRecords eib = exchangeOf("M\xFCller Halle", EibSide, ConfigureAction, EibConfigured,
                                     1714572202123, "Trivo21 erfolgreich konfiguriert\r\nTA");
    setField(eib.outcome.detail, "Nicht alle \"Einstellungen\", sagt er");
    setField(eib.used.device, "/dev/serial/by-id/usb-\xC4rger");
    ExchangeRecords pc =
        exchangeOf("M\xFCller Halle", PcSide, ConfigureAction, Connected, 1714572302000,
                   "Verbindung aufgebaut, EIB-SW kann gestartet werden");
    // A non-zero value here lets the comparison of msnOff see a flag that is set.
    pc.used.msnOff = 1;
    ASSERT_EQ(append(eib), HistoryOk) << historyProblem();
    ASSERT_EQ(append(pc), HistoryOk) << historyProblem();

    // nullptr asks for the rows of all sets, and the result is the number of rows.
    RowsRead read = readHistory(nullptr);
    ASSERT_EQ(read.result, 2) << historyProblem();
    ASSERT_EQ(read.rows.size(), 2u);
    // Rows come back in the order they were appended. The loop below needs this, as it pairs row i
    // with written[i].
    EXPECT_LT(read.rows[0].id, read.rows[1].id);
    const ExchangeRecords* written[] = {&eib, &pc};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ExchangeOutcome& a = read.rows[i].outcome;
        const ExchangeOutcome& b = written[i]->outcome;
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.side, b.side);
        EXPECT_EQ(a.action, b.action);
        EXPECT_EQ(a.firmwareVariant, b.firmwareVariant);
        EXPECT_STREQ(a.firmwareReply, b.firmwareReply);
        EXPECT_STREQ(a.registerCommand, b.registerCommand);
        EXPECT_STREQ(a.listing, b.listing);
        EXPECT_STREQ(a.eibLine, b.eibLine);
        EXPECT_STREQ(a.dialLine, b.dialLine);
        EXPECT_STREQ(a.endText, b.endText);
        EXPECT_STREQ(a.detail, b.detail);
        EXPECT_EQ(a.startedAt, b.startedAt);
        EXPECT_EQ(a.endedAt, b.endedAt);
        const ExchangeSettingsUsed& u = read.rows[i].used;
        const ExchangeSettingsUsed& v = written[i]->used;
        EXPECT_STREQ(u.setName, v.setName);
        EXPECT_STREQ(u.localMsn, v.localMsn);
        EXPECT_STREQ(u.dialNumber, v.dialNumber);
        EXPECT_STREQ(u.areaCode, v.areaCode);
        EXPECT_STREQ(u.subscriber, v.subscriber);
        EXPECT_EQ(u.s27, v.s27);
        EXPECT_EQ(u.s28, v.s28);
        EXPECT_EQ(u.s59, v.s59);
        EXPECT_EQ(u.s99, v.s99);
        EXPECT_EQ(u.msnOff, v.msnOff);
        EXPECT_STREQ(u.portName, v.portName);
        EXPECT_STREQ(u.device, v.device);
        EXPECT_STREQ(u.baudText, v.baudText);
    }
    // Other programs read the texts as UTF-8.
    EXPECT_EQ(queryFile(path, "SELECT set_name FROM exchange WHERE id = 1"), "M\xC3\xBCller Halle");
}

// A fixed-width field may arrive full to its last byte, and the file may hold more than a field
// can take. In both cases the text read back ends in a NUL inside the field.
TEST_F(HistoryTest, FullFieldsAreCutToTheirWidthWhenRead)
{
    ExchangeRecords r = exchangeOf("Lang", EibSide, ConfigureAction, EibConfigured, 1000);
    // With the whole array filled, the write has to stop at the field's size, since there is no
    // NUL to stop at.
    std::memset(r.outcome.listing, 'x', sizeof r.outcome.listing); // no terminator at all
    std::memset(r.used.portName, 'C', sizeof r.used.portName);
    ASSERT_EQ(append(r), HistoryOk) << historyProblem();
    // A longer text in the file (another program's) is cut to the field, with its NUL.
    ASSERT_TRUE(runOnFile(path, "UPDATE exchange SET firmware_reply = printf('%.100c', 'y')"));
    // SQLite's printf turned the reply of the row into 100 times y, more than the field holds.
    RowsRead read = readHistory(nullptr);
    ASSERT_EQ(read.result, 1);
    // The last character gives way to the NUL, so a field of N bytes gives N - 1 characters back.
    EXPECT_EQ(std::string(read.rows[0].outcome.listing),
              std::string(sizeof r.outcome.listing - 1, 'x'));
    // The port name comes back as 9 characters, one byte of the field going to the NUL. By the
    // same rule 31 of the 100 y are left in the reply.
    EXPECT_EQ(std::string(read.rows[0].used.portName), std::string(9, 'C'));
    EXPECT_EQ(std::string(read.rows[0].outcome.firmwareReply), std::string(31, 'y'));
}

// Names match without regard to case or to blanks around them, but otherwise as a whole. Each row
// has its own start time, which serves to tell which rows were found.
TEST_F(HistoryTest, SetsAreFoundAsTheProfileMatchesTheirNames)
{
    const char* sets[] = {"Beispiel", "Andere", "", "M\xFCller", "Beispiel 2"};
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(append(exchangeOf(sets[i], EibSide, ConfigureAction, EibConfigured, 1000 + i)),
                  HistoryOk);
    // This name differs from the first one in case alone, so both rows, 1000 and 2000, belong to
    // one set.
    ASSERT_EQ(append(exchangeOf("beispiel", PcSide, ConfigureAction, Connected, 2000)), HistoryOk);

    struct Case {
        const char* asked;
        std::vector<std::int64_t> started;
    };
    // The umlaut is folded too: \xDC asked for finds \xFC written, row 1003. "Beispiel" does not
    // bring in "Beispiel 2", row 1004. An empty name finds the row with the empty name, 1002, and
    // not all rows as nullptr does.
    const Case cases[] = {
        {"Beispiel", {1000, 2000}},
        {" BEISPIEL\t", {1000, 2000}},
        {"m\xDCller", {1003}},
        {"M\xFCller", {1003}},
        {"Beispiel 2", {1004}},
        {"", {1002}},
        {"Keine", {}},
    };
    for (const Case& c : cases) {
        RowsRead read = readHistory(c.asked);
        // A set without rows gives 0, which is a result and not a failure.
        ASSERT_EQ(read.result, static_cast<int>(c.started.size())) << c.asked;
        std::vector<std::int64_t> started;
        for (const HistoryRow& row : read.rows)
            started.push_back(row.outcome.startedAt);
        EXPECT_EQ(started, c.started) << c.asked;
    }
    // Five rows from the array and the one in small letters make six.
    EXPECT_EQ(readHistory(nullptr).result, 6);
}

// The latest row is looked up by set and side, and by action unless that is -1. The start times
// rise with each append, so the expected time names the row.
TEST_F(HistoryTest, LatestRowOfASetForEachSideAndAction)
{
    // The results of these appends are not checked here; a lost row would show as a wrong time or
    // result in the cases below.
    append(exchangeOf("Halle", EibSide, ConfigureAction, TimedOut, 1000));
    append(exchangeOf("Halle", EibSide, ConfigureAction, EibConfigured, 2000));
    append(exchangeOf("Halle", EibSide, CheckAction, CheckDiffers, 3000));
    append(exchangeOf("Halle", PcSide, ConfigureAction, Connected, 4000));
    append(exchangeOf("Halle", PcSide, ConfigureAction, DialReleased, 5000));
    append(exchangeOf("Andere", EibSide, ConfigureAction, EibNotAllowed, 6000));

    struct Case {
        const char* set;
        int side, action;
        int result;
        std::int64_t started;
    };
    // For Halle on the EIB side, ConfigureAction gives 2000, the later of 1000 and 2000, while -1
    // takes in the check as well and gives 3000. The result is 1 for a row found and 0 for none.
    const Case cases[] = {
        {"Halle", EibSide, ConfigureAction, 1, 2000},
        {"halle", EibSide, CheckAction, 1, 3000},
        {"Halle", EibSide, -1, 1, 3000},
        {"Halle", PcSide, -1, 1, 5000},
        {"Halle", PcSide, CheckAction, 0, 0},
        {"Andere", PcSide, -1, 0, 0},
        {"Andere", EibSide, ConfigureAction, 1, 6000},
        {"Keine", EibSide, -1, 0, 0},
    };
    for (const Case& c : cases) {
        HistoryRow row;
        // The -1 is there to be overwritten: where no row is found the cases expect 0, so the call
        // must clear the row and not leave old contents in it.
        row.outcome.startedAt = -1;
        EXPECT_EQ(latestHistoryRow(c.set, c.side, c.action, &row), c.result)
            << c.set << " " << c.side << " " << c.action;
        EXPECT_EQ(row.outcome.startedAt, c.started) << c.set << " " << c.side << " " << c.action;
    }
}

// The first append has to make the folders and the file by itself, and the modes, the journal mode
// and the version are then looked at from outside.
TEST_F(HistoryTest, FileIsPrivateInWriteAheadModeWithItsSchemaVersion)
{
    // Without a path set, the place is worked out from the environment. REVUVODI_HISTORY is unset
    // below because it would win over XDG_DATA_HOME.
    setHistoryPath(nullptr);
    const std::string data = dir + "/data";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    unsetenv("REVUVODI_HISTORY");
    // Under this mask a folder made with the usual 0777 would end up as 0755 and a file made with
    // 0666 as 0644. The 0700 and 0600 expected below must therefore come from the history code and
    // not from the mask.
    const mode_t oldMask = umask(022);
    ASSERT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 1000)), HistoryOk)
        << historyProblem();
    // The mask belongs to the whole process, so it is put back for the tests that follow.
    umask(oldMask);
    const std::string file = data + "/revuvodi/history.sqlite";
    EXPECT_STREQ(historyPath(), file.c_str());
    EXPECT_EQ(modeOf(data), 0700u);
    EXPECT_EQ(modeOf(data + "/revuvodi"), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
    // Write-ahead mode is recorded in the database file, so another connection sees it as well.
    EXPECT_EQ(queryFile(file, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(queryFile(file, "PRAGMA user_version"), std::to_string(historySchemaVersion()));
    EXPECT_EQ(queryFile(file, "PRAGMA integrity_check"), "ok");
    unsetenv("XDG_DATA_HOME");
}

// REVUVODI_HISTORY names the file itself and comes first, then XDG_DATA_HOME as a base folder,
// then .local/share under HOME.
TEST_F(HistoryTest, PathComesFromTheEnvironment)
{
    setHistoryPath(nullptr);
    const std::string home = dir + "/home";
    struct Case {
        const char* history; // REVUVODI_HISTORY, nullptr for unset
        const char* data;    // XDG_DATA_HOME
        std::string expected;
    };
    // An empty variable counts as unset, and a relative XDG_DATA_HOME is passed over:
    // "relative/data" leads to the same path under HOME as no value at all.
    const Case cases[] = {
        {nullptr, nullptr, home + "/.local/share/revuvodi/history.sqlite"},
        {nullptr, "", home + "/.local/share/revuvodi/history.sqlite"},
        {nullptr, "relative/data", home + "/.local/share/revuvodi/history.sqlite"},
        {nullptr, "/srv/data", "/srv/data/revuvodi/history.sqlite"},
        {"/tmp/h.sqlite", "/srv/data", "/tmp/h.sqlite"},
        {"", "/srv/data", "/srv/data/revuvodi/history.sqlite"},
    };
    const char* oldHome = std::getenv("HOME");
    // The value is copied before setenv changes HOME, as the pointer from getenv may not outlast
    // that call.
    std::string keptHome = oldHome != nullptr ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    // The path is set to nullptr once, before the loop, so each case also shows that historyPath()
    // follows a changed environment.
    for (const Case& c : cases) {
        c.history ? setenv("REVUVODI_HISTORY", c.history, 1) : unsetenv("REVUVODI_HISTORY");
        c.data ? setenv("XDG_DATA_HOME", c.data, 1) : unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(historyPath(), c.expected)
            << (c.history ? c.history : "(unset)") << " " << (c.data ? c.data : "(unset)");
    }
    setenv("HOME", keptHome.c_str(), 1);
    unsetenv("REVUVODI_HISTORY");
    unsetenv("XDG_DATA_HOME");
}

// Looking at a history that does not exist says HistoryAbsent and leaves no file behind, for the
// list of rows as for the latest row.
TEST_F(HistoryTest, ReadingCreatesNothing)
{
    EXPECT_EQ(readHistory(nullptr).result, HistoryAbsent);
    HistoryRow row;
    EXPECT_EQ(latestHistoryRow("A", EibSide, -1, &row), HistoryAbsent);
    EXPECT_FALSE(std::filesystem::exists(path));

    // A file that is there but empty (a copy killed right after making it) reads as empty
    // and has its schema afterwards.
    writeAll(path, "");
    // An empty file is there, so the result is 0 rows and not HistoryAbsent. This read also puts
    // the schema in, which the next line checks before anything was appended.
    EXPECT_EQ(readHistory(nullptr).result, 0) << historyProblem();
    EXPECT_EQ(queryFile(path, "PRAGMA user_version"), std::to_string(historySchemaVersion()));
}

// The first version's table, as that version left a file, with two rows in it.
const char firstVersionFile[] =
    "CREATE TABLE exchange (id INTEGER PRIMARY KEY, started_at INTEGER NOT NULL,"
    " ended_at INTEGER NOT NULL, side INTEGER NOT NULL, action INTEGER NOT NULL,"
    " kind INTEGER NOT NULL, firmware_variant INTEGER NOT NULL, firmware_reply TEXT NOT NULL,"
    " register_command TEXT NOT NULL, listing TEXT NOT NULL, eib_line TEXT NOT NULL,"
    " dial_line TEXT NOT NULL, end_text TEXT NOT NULL, detail TEXT NOT NULL,"
    " set_name TEXT NOT NULL, local_msn TEXT NOT NULL, dial_number TEXT NOT NULL,"
    " area_code TEXT NOT NULL, subscriber TEXT NOT NULL, s27 INTEGER NOT NULL,"
    " s28 INTEGER NOT NULL, s59 INTEGER NOT NULL, s99 INTEGER NOT NULL,"
    " msn_off INTEGER NOT NULL, port TEXT NOT NULL, device TEXT NOT NULL, baud TEXT NOT NULL"
    ") STRICT;"
    "INSERT INTO exchange VALUES (1, 1000, 2000, 2, 0, 1, 2, '210-2', 'AT$M=345', '', "
    " 'S96=032 EIB', '', 'Trivo21 erfolgreich konfiguriert', '', 'M\xC3\xBCller', '12',"
    " '012 345', '012', '345', 0, 0, 2, 0, 0, 'COM1', '/dev/ttyS0', '9600');"
    "INSERT INTO exchange VALUES (2, 3000, 4000, 1, 0, 3, 2, '210-2', 'AT$M=12', '', "
    " 'S96=032 EIB', 'CONNECT', 'Verbindung aufgebaut', '', 'Andere', '12',"
    " '012 345', '012', '345', 3, 2, 2, -1, 0, 'COM2', '/dev/ttyS1', '9600');"
    "PRAGMA user_version = 1;";

// A file of version 1 is raised when it is first opened, here by a read. Its old rows must keep
// their ids and texts and be found by name like new ones.
TEST_F(HistoryTest, OlderFileIsBroughtToThisVersionWithItsRows)
{
    ASSERT_TRUE(runOnFile(path, firstVersionFile));
    // The row holds the name in UTF-8 and in mixed case, while the question is in ANSI capitals.
    // Finding it shows that the name matching covers rows written before the change.
    RowsRead read = readHistory("M\xDCLLER");
    ASSERT_EQ(read.result, 1) << historyProblem();
    EXPECT_EQ(read.rows[0].id, 1);
    EXPECT_STREQ(read.rows[0].outcome.endText, "Trivo21 erfolgreich konfiguriert");
    EXPECT_STREQ(read.rows[0].used.setName, "M\xFCller");
    EXPECT_EQ(queryFile(path, "PRAGMA user_version"), std::to_string(historySchemaVersion()));

    // The new row is spelt in small letters and the old one is "Andere". Both are found under one
    // name, the old one of 3000 first and the new one of 5000 after it.
    ASSERT_EQ(append(exchangeOf("andere", PcSide, ConfigureAction, Connected, 5000)), HistoryOk);
    read = readHistory("Andere");
    ASSERT_EQ(read.result, 2);
    EXPECT_EQ(read.rows[0].outcome.startedAt, 3000);
    EXPECT_EQ(read.rows[1].outcome.startedAt, 5000);
    EXPECT_EQ(queryFile(path, "PRAGMA integrity_check"), "ok");
}

// The table lacks the columns this program writes, and version 99 is above its own. Appending
// fails with one notice for both rows, and reading has a result of its own, HistoryTooNew.
TEST_F(HistoryTest, NewerFileIsRefusedSaidAndLeftUntouched)
{
    ASSERT_TRUE(runOnFile(path, "CREATE TABLE exchange (id INTEGER PRIMARY KEY, more TEXT);"
                                "INSERT INTO exchange VALUES (1, 'x');"
                                "PRAGMA user_version = 99;"));
    // Taken after the file was prepared, so a later difference can only come from the calls under
    // test.
    const PathSeen before = PathSeen::of(path);
    std::vector<std::string> heard;
    // The notice function captures nothing, so it reaches the local list through this static
    // pointer.
    static std::vector<std::string>* notices;
    notices = &heard;
    setHistoryNotice([](const char* text) { notices->push_back(text); });

    testing::internal::CaptureStderr();
    EXPECT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 1000)),
              HistoryFailed);
    EXPECT_EQ(append(exchangeOf("A", PcSide, ConfigureAction, Connected, 2000)), HistoryFailed);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(readHistory(nullptr).result, HistoryTooNew);
    HistoryRow row;
    EXPECT_EQ(latestHistoryRow("A", EibSide, -1, &row), HistoryTooNew);

    // The text is put together in ANSI, as the notice function receives it. Standard error gets
    // the same text in UTF-8, with the program's name in front and a line end.
    const std::string expected = "Verlauf " + path +
                                 " stammt von einer neueren Version des Programms (Schema 99, "
                                 "dieses Programm kennt " +
                                 std::to_string(historySchemaVersion()) +
                                 ") und bleibt unver\xE4ndert; der Austausch wird nicht "
                                 "aufgezeichnet";
    EXPECT_EQ(said, "revuvodi: " + AnsiToUtf8(expected) + "\n");
    EXPECT_EQ(heard, std::vector<std::string>{expected});
    // Compared before the query below opens the file, so that only the history's own calls are
    // judged.
    EXPECT_EQ(PathSeen::of(path), before);
    EXPECT_EQ(queryFile(path, "SELECT count(*) FROM exchange"), "1");
}

// A negative version is none this program wrote: the file is no history of its own, said as
// such, and kept as it is.
TEST_F(HistoryTest, FileWithANegativeVersionIsRefusedAndLeftUntouched)
{
    ASSERT_TRUE(runOnFile(path, "CREATE TABLE exchange (id INTEGER PRIMARY KEY, more TEXT);"
                                "PRAGMA user_version = -1;"));
    const PathSeen before = PathSeen::of(path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 1000)),
              HistoryFailed);
    const std::string said = testing::internal::GetCapturedStderr();
    // The literal is split after \xE4 because the d that follows is a hex digit and would be read
    // as part of the escape.
    EXPECT_NE(said.find(AnsiToUtf8("besch\xE4"
                                   "digt oder keine Verlaufsdatei")),
              std::string::npos)
        << said;
    // A plain failure, unlike the version 99 file, which reads as HistoryTooNew.
    EXPECT_EQ(readHistory(nullptr).result, HistoryFailed);
    HistoryRow row;
    EXPECT_EQ(latestHistoryRow("A", EibSide, -1, &row), HistoryFailed);
    EXPECT_EQ(PathSeen::of(path), before);
    EXPECT_EQ(queryFile(path, "PRAGMA user_version"), "-1");
}

// How a history that cannot be written fails: a reason, said once however many rows are lost,
// and again once a row was written in between.
TEST_F(HistoryTest, HistoryThatCannotBeWrittenIsSaidOnce)
{
    // Each case spoils the place in its own way and names the reason expected in the notice. The
    // spoil functions capture nothing, so folder and file are handed to them.
    struct Case {
        const char* name;
        void (*spoil)(const std::string& dir, const std::string& path);
        const char* reason;
    };
    const Case cases[] = {
        {"corrupt file",
         [](const std::string& sub, const std::string& file) {
             std::filesystem::create_directory(sub);
             writeAll(file, std::string(4096, '\x5A'));
         },
         "besch\xE4"
         "digt oder keine Verlaufsdatei"},
        {"folder in its place",
         [](const std::string& sub, const std::string& file) {
             std::filesystem::create_directory(sub);
             std::filesystem::create_directory(file);
         },
         "keine Datei"},
        {"folder cannot be made",
         [](const std::string& sub, const std::string&) { writeAll(sub, "not a folder"); },
         "kann nicht ge\xF6"
         "ffnet werden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The position in the table gives each case its own folder, 0, 1 or 2. This needs c to be
        // a reference into the array, as a copy would have another address.
        const std::string sub = dir + "/" + std::to_string(&c - cases);
        const std::string file = sub + "/history.sqlite";
        setHistoryPath(file.c_str());
        c.spoil(sub, file);
        const PathSeen before = PathSeen::of(file);

        testing::internal::CaptureStderr();
        // Three rows are lost but the output compared below holds the notice once. The next case
        // must speak again under its new path, although no row was written in between.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 1000 + i)),
                      HistoryFailed);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "revuvodi: " +
                            AnsiToUtf8("Verlauf " + file + " kann nicht geschrieben werden (" +
                                       c.reason + "); der Austausch wird nicht aufgezeichnet") +
                            "\n");
        EXPECT_EQ(PathSeen::of(file), before) << "what is there is left as it is";
        // Where a plain file stands in place of the folder, there is no history at that path, so
        // reading says HistoryAbsent. In the other two cases something is there that cannot be
        // read as one.
        EXPECT_EQ(readHistory(nullptr).result,
                  std::string(c.name) == "folder cannot be made" ? HistoryAbsent : HistoryFailed);
    }

    // Written again in between: the next failure is a new one and is said again.
    const std::string good = dir + "/good.sqlite";
    // Rows 1 and 4 are written, rows 2, 3 and 5 fail. Row 2 is said, row 3 is not, row 4 ends that
    // silence, and row 5 is said again, which makes the two notices counted at the end.
    setHistoryPath(good.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 1)), HistoryOk);
    std::filesystem::remove(good);
    // A folder of the same name keeps the file from being opened; removing it, empty as it is,
    // lets row 4 make a new file.
    std::filesystem::create_directory(good);
    EXPECT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 2)), HistoryFailed);
    EXPECT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 3)), HistoryFailed);
    std::filesystem::remove(good);
    EXPECT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 4)), HistoryOk);
    std::filesystem::remove(good);
    std::filesystem::create_directory(good);
    EXPECT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 5)), HistoryFailed);
    EXPECT_EQ(occurrences(testing::internal::GetCapturedStderr(), "kann nicht geschrieben"), 2);
}

// Write permission is taken away after one row. The next row fails with a reason of its own, and
// the first is still there afterwards.
TEST_F(HistoryTest, ReadOnlyHistoryIsSaidAndKeepsItsRows)
{
    if (asRoot())
        GTEST_SKIP() << "root writes a read-only file all the same";
    ASSERT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 1)), HistoryOk);
    chmod(path.c_str(), 0400);
    testing::internal::CaptureStderr();
    EXPECT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 2)), HistoryFailed);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("nur lesbar"), std::string::npos);
    // The file is made writable again before reading; the count of 1 shows that the failed row
    // left nothing behind.
    chmod(path.c_str(), 0600);
    EXPECT_EQ(readHistory(nullptr).result, 1);
}

// Another copy holds the file for writing and does not let go: the row is given up after a
// few seconds, not at once and not after long.
TEST_F(HistoryTest, HistoryLockedByAnotherCopyIsGivenUpAfterAFewSeconds)
{
    ASSERT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 1)), HistoryOk);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without changing anything, and holds it until
    // the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    testing::internal::CaptureStderr();
    // A steady clock is used so that a change of the system time cannot falsify the wait.
    Clock::time_point start = Clock::now();
    EXPECT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 2)), HistoryFailed);
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("von einem anderen Programm gesperrt"), std::string::npos) << said;
    // Less than 2.5 seconds would mean giving up too early. The upper bound is wide, so that a
    // slow machine does not fail the test.
    EXPECT_GE(waited, 2.5);
    EXPECT_LT(waited, 15.0);
    // Readers are not kept waiting meanwhile.
    EXPECT_EQ(readHistory(nullptr).result, 1);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // With the lock gone the next row goes in. Rows 1 and 3 make the two counted below; row 2 was
    // given up and is not written later.
    EXPECT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 3)), HistoryOk);
    EXPECT_EQ(readHistory(nullptr).result, 2);
}

// A disk that fills up in the middle of a row: the row is lost and said, the rows before it
// stay whole. A child process with a limit on file sizes stands in for the full disk.
TEST_F(HistoryTest, FullDiskLosesOnlyTheRowBeingWritten)
{
    // These rows are written before the limit exists, and the same 20 must be there at the end.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(append(exchangeOf("A", EibSide, ConfigureAction, EibConfigured, i)), HistoryOk);
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    pid_t child = fork();
    if (child == 0) {
        // The child's standard error goes into the pipe, so the parent can count the notices.
        dup2(output[1], 2);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error instead, as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        struct stat st = {};
        stat(path.c_str(), &st);
        // The limit is the present size of the history, so that file cannot grow. It holds for
        // each file the child writes, those beside the history included, and not for the parent,
        // as it is set after the fork.
        rlimit limit{static_cast<rlim_t>(st.st_size), static_cast<rlim_t>(st.st_size)};
        setrlimit(RLIMIT_FSIZE, &limit);
        ExchangeRecords big = exchangeOf("A", EibSide, ConfigureAction, EibConfigured, 99);
        std::memset(big.outcome.listing, 'L', sizeof big.outcome.listing - 1);
        int failed = 0;
        for (int i = 0; i < 50; ++i)
            failed += append(big) == HistoryFailed ? 1 : 0;
        // _exit leaves at once, without running the exit handlers or flushing the output buffers
        // that the child inherited from the test program. Status 0 means that all 50 rows failed.
        _exit(failed == 50 ? 0 : 1);
    }
    // The parent must close its own writing end, or the loop below would never see the end of the
    // pipe.
    close(output[1]);
    std::string said;
    char buffer[512];
    // The pipe is read to its end before waiting for the child; the other way round, a child
    // blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every row failed: " << said;
    // Fifty lost rows in a row give a single notice.
    EXPECT_EQ(occurrences(said, "kann nicht geschrieben werden"), 1) << said;
    EXPECT_EQ(queryFile(path, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(readHistory(nullptr).result, 20);
}

} // namespace
