// SPDX-License-Identifier: MIT
// Parameter-set records, the name index and selecting a set.
#include <cerrno>
#include <vector>

#include "platform/profile.h"
#include "settings_fixture.h"

struct RecordCase {
    const char* text;
    RecordForm form;
    const char* s27;
    const char* s28;
    const char* dial;
    short mode;
    short msnOff;
    const char* area;       // dialog form only
    const char* subscriber; // dialog form only
};

// Before each case: s27 "9", s28 "9", dialNumber "old 1".
const RecordCase recordCases[] = {
    {"X3 2 N012 M345 T10", DialogForm, "3", "2", "012 345", 1, 0, "012", "345"},
    {"X3 2 N012 M345 T10", StartupForm, "3", "2", "012 345", 1, 0, nullptr, nullptr},
    {"3 2 012 345T11", DialogForm, "3", "2", "012 345", 1, 1, "012", "345T11"},
    {"3 2 012 345T11", StartupForm, "3", "2", "012 345", 1, 1, nullptr, nullptr},
    {"X3 2 N M345 T00", DialogForm, "3", "2", " 345", 0, 0, "", "345"},
    {"X1 4 N01/23 M4-5 T21", DialogForm, "1", "4", "01/23 4-5", 2, 1, "01/23", "4-5"},
    {"X5", DialogForm, "5", "9", " ", 0, 0, "", ""},
    {"X6 1 N089 M555", DialogForm, "6", "1", "089 555", 0, 0, "089", "555"},
    {"4 1", DialogForm, "4", "1", "old 1", 0, 0, "old", "1"},
    {"4", StartupForm, "4", "9", "old 1", 0, 0, nullptr, nullptr},
    {"", DialogForm, "9", "9", "old 1", 0, 0, "-", "-"},
    {"", StartupForm, "9", "9", "old 1", 0, 0, nullptr, nullptr},
    // Over-long tokens are cut to their fields.
    {"X1234567890123 45678901234 N0123456789012345678901 M99999999999999999999999 T00", DialogForm,
     "123456789", "456789012", "012345678901234567 999999999999999999", 0, 0, "012345678901234567",
     "999999999999999999"},
    {"1 2 0123456789012345678901234567890123456789012345", StartupForm, "1", "2",
     "012345678901234567890123456789012345678", 0, 0, nullptr, nullptr},
};

TEST_F(SettingsTest, RecordsReadInBothForms)
{
    for (const RecordCase& c : recordCases) {
        SCOPED_TRACE(std::string(c.text) + (c.form == DialogForm ? " (dialog)" : " (start-up)"));
        copyField(CurrentSettings.s27Choice, "9");
        copyField(CurrentSettings.s28Choice, "9");
        copyField(CurrentSettings.dialNumber, "old 1");
        CurrentSettings.zeroPrefixMode = 2;
        CurrentSettings.msnOff = 1;
        SetNumbers numbers;
        copyField(numbers.areaCode, "-");
        copyField(numbers.subscriberNumber, "-");
        parseSetRecord(c.text, c.form, &numbers);
        EXPECT_STREQ(CurrentSettings.s27Choice, c.s27);
        EXPECT_STREQ(CurrentSettings.s28Choice, c.s28);
        EXPECT_STREQ(CurrentSettings.dialNumber, c.dial);
        EXPECT_EQ(CurrentSettings.zeroPrefixMode, c.mode);
        EXPECT_EQ(CurrentSettings.msnOff, c.msnOff);
        if (c.area != nullptr) {
            EXPECT_STREQ(numbers.areaCode, c.area);
            EXPECT_STREQ(numbers.subscriberNumber, c.subscriber);
        }
    }
}

TEST_F(SettingsTest, StartupFormCutsTDigitsOffTheLoadedDialNumber)
{
    copyField(CurrentSettings.dialNumber, "012 345T20");
    parseSetRecord("", StartupForm, nullptr);
    EXPECT_STREQ(CurrentSettings.dialNumber, "012 345");
    EXPECT_EQ(CurrentSettings.zeroPrefixMode, 2);
    EXPECT_EQ(CurrentSettings.msnOff, 0);
}

TEST(ParameterSets, TimerChoicesMapToRegisterValues)
{
    const short s27[][2] = {{0, 0},   {1, 30},  {2, 60}, {3, 120}, {4, 180},
                            {5, 240}, {6, 255}, {7, 0},  {-1, 0}};
    for (auto [index, value] : s27) {
        deriveS27Value(index);
        EXPECT_EQ(CurrentSettings.s27Value, value) << index;
    }
    const short s28[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 6}, {5, 0}, {-3, 0}};
    for (auto [index, value] : s28) {
        deriveS28Value(index);
        EXPECT_EQ(CurrentSettings.s28Value, value) << index;
    }
}

TEST(ParameterSets, RecordAndDialNumberAreComposed)
{
    char record[100];
    formatSetRecord(record, sizeof record, "3", "2", "012", "345", 1, 0);
    EXPECT_STREQ(record, "X3 2 N012 M345 T10");
    formatSetRecord(record, sizeof record, "0", "0", "", "345", 0, 1);
    EXPECT_STREQ(record, "X0 0 N M345 T01");

    const char* dial[][3] = {
        {"(012)", "12-34", "012 1234"},
        {"", "345", " 345"},
        {"0 1", "a5b", "01 5"},
        {"123456789012345678", "123456789012345678", "123456789012345678 123456789012345678"},
        {"1234567890123456789012345", "1234567890123456789012345",
         "1234567890123456789012345 1234567890123"},
    };
    for (auto& c : dial) {
        composeDialNumber(c[0], c[1]);
        EXPECT_STREQ(CurrentSettings.dialNumber, c[2]) << c[0] << "|" << c[1];
    }
}

std::vector<std::string> listedNames()
{
    std::vector<std::string> names;
    listSetNames(
        [](const char* name, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(name);
        },
        &names);
    return names;
}

using Names = std::vector<std::string>;

TEST_F(SettingsTest, NameIndexAppendsReusesAndSkipsDeleted)
{
    storeParameterSet("Haus", "X1 1 N01 M1 T00");
    storeParameterSet("B\xFCro", "X2 2 N02 M2 T00");
    storeParameterSet("Halle", "X3 3 N03 M3 T00");
    EXPECT_EQ(value("PARA000"), "Haus");
    EXPECT_EQ(value("PARA002"), "Halle");
    EXPECT_EQ(value("CURRPAR"), "Halle");
    EXPECT_STREQ(CurrentSettings.currentSetName, "Halle");
    EXPECT_EQ(findIndexSlot("Neu"), 3);

    storeParameterSet("B\xFCro", "X4 4 N04 M4 T00"); // an existing name keeps its entry
    EXPECT_EQ(value("PARA003"), "<missing>");
    EXPECT_EQ(value("B\xFCro"), "X4 4 N04 M4 T00");

    deleteParameterSet("B\xFCro");
    EXPECT_EQ(listedNames(), (Names{"Haus", "Halle"}));
    EXPECT_EQ(value("PARA001"), "B\xFCro") << "the index entry outlives the set";
    EXPECT_EQ(value("CURRPAR"), "B\xFCro") << "deleting does not change the current set";
    storeParameterSet("B\xFCro", "X5 0 N05 M5 T00");
    EXPECT_EQ(value("PARA003"), "<missing>");
    EXPECT_EQ(listedNames(), (Names{"Haus", "B\xFCro", "Halle"}));
}

TEST_F(SettingsTest, MissingIndexEntryEndsTheListingAndIsFilledNext)
{
    writeFile("[ZELK_REVUVODI]\r\nPARA000=A\r\nPARA002=C\r\nA=X1 1 N1 M1 T00\r\nC=X1 1 N1 M1 "
              "T00\r\n");
    EXPECT_EQ(listedNames(), (Names{"A"}));
    storeParameterSet("D", "X1 1 N1 M2 T00");
    EXPECT_EQ(value("PARA001"), "D");
    EXPECT_EQ(listedNames(), (Names{"A", "D", "C"}));
}

// The listing reads index entries and records as a read of each would: names matched
// without regard to case or surrounding blanks, the first of a name winning, names cut to
// 99 characters, sets without a record left out.
TEST_F(SettingsTest, ListingSeesNamesAsTheProfileReadsThem)
{
    const std::string longName(120, 'L');
    writeFile("[ZELK_REVUVODI]\r\npara000=Haus\r\nPARA000=Doppelt\r\nPARA001= B\xFCro \r\n"
              "PARA002=Leer\r\nPARA003=" +
              longName +
              "\r\nPARA005=Danach\r\n"
              "  haus  = X1 1 N1 M1 T00\r\nB\xDCRO=X2 2 N2 M2 T00\r\nLeer=\r\n" +
              longName.substr(0, 99) + "=X3 3 N3 M3 T00\r\nDoppelt=X4\r\nDanach=X5\r\n");
    EXPECT_EQ(listedNames(), (Names{"Haus", "B\xFCro", longName.substr(0, 99)}));
}

// Records far from their entries, in another order than the index's and with other keys
// between them, are found all the same; an entry numbered past every key of the section is
// never reached.
TEST_F(SettingsTest, ListingFindsRecordsInAnyOrder)
{
    std::string profile = "[ZELK_REVUVODI]\r\nCOM=COM1\r\n";
    Names expected;
    for (int i = 0; i < 30; ++i) {
        char entry[40];
        std::snprintf(entry, sizeof entry, "PARA%03d=Satz%d\r\n", i, i);
        profile += entry;
        if (i != 17)
            expected.push_back("Satz" + std::to_string(i));
    }
    profile += "PARA999999=Fern\r\nFern=X1 1 N1 M1 T00\r\n";
    for (int i = 29; i >= 0; --i) {
        if (i == 17)
            continue; // a deleted set: its entry stays, its record is gone
        profile += "satz" + std::to_string(i) + "=X1 1 N1 M" + std::to_string(i) + " T00\r\n";
        if (i % 7 == 0)
            profile += "BAUD=9600\r\nLOCAL_MSN=12\r\n";
    }
    writeFile(profile);
    EXPECT_EQ(listedNames(), expected);
}

// The profile takes names that differ only in letter case or in blanks around them for one
// key, so they are one set with one index entry, which keeps the spelling stored last.
TEST_F(SettingsTest, NamesDifferingInCaseShareOneRecordAndOneEntry)
{
    storeParameterSet("Keller", "X1 1 N1 M1 T00");
    storeParameterSet("KELLER", "X2 2 N2 M2 T00");
    storeParameterSet(" keller\t", "X3 3 N3 M3 T00");
    EXPECT_EQ(value("PARA000"), "keller");
    EXPECT_EQ(value("PARA001"), "<missing>");
    EXPECT_EQ(value("CURRPAR"), "keller");
    EXPECT_EQ(readFile().find("Keller=X3 3 N3 M3 T00\r\n") != std::string::npos, true)
        << readFile();
    EXPECT_EQ(listedNames(), (Names{"keller"}));
    EXPECT_EQ(findIndexSlot("K\xC4LLER"), 1) << "an umlaut is another letter";
}

TEST_F(SettingsTest, SelectingASetLoadsAndDerives)
{
    storeParameterSet("A", "X3 4 N012 M345 T21");
    storeParameterSet("B", "X0 0 N9 M9 T00");
    ASSERT_STREQ(CurrentSettings.currentSetName, "B");
    EXPECT_EQ(selectParameterSet("B", nullptr), 0) << "already current";

    SetNumbers numbers{};
    EXPECT_EQ(selectParameterSet("A", &numbers), 1);
    EXPECT_STREQ(numbers.areaCode, "012");
    EXPECT_STREQ(numbers.subscriberNumber, "345");
    EXPECT_STREQ(CurrentSettings.currentSetName, "A");
    EXPECT_EQ(value("CURRPAR"), "A");
    EXPECT_STREQ(CurrentSettings.dialNumber, "012 345");
    EXPECT_EQ(CurrentSettings.s27Value, 120);
    EXPECT_EQ(CurrentSettings.s28Value, 6);
    EXPECT_EQ(CurrentSettings.zeroPrefixMode, 2);
    EXPECT_EQ(CurrentSettings.msnOff, 1);

    deleteParameterSet("B");
    EXPECT_EQ(selectParameterSet("B", nullptr), 0) << "no record";
    EXPECT_EQ(value("CURRPAR"), "B") << "still becomes current";
    EXPECT_STREQ(CurrentSettings.dialNumber, "012 345");
    EXPECT_EQ(CurrentSettings.zeroPrefixMode, 0);
}

// A name that is no set's, as the profile would see it, is never written, selected or
// deleted, and an index entry edited to name a fixed key is no set in the listing.
TEST_F(SettingsTest, NamesThatAreNoSetsChangeNothing)
{
    const std::string seed =
        "[ZELK_REVUVODI]\r\nBAUD=9600\r\nCURRPAR=Test\r\nPARA000=Test\r\n"
        "PARA001= BAUD\r\nTest=X1 1 N01 M111 T00\r\nHaus=X2 2 N02 M222 T00\r\n";
    const char* names[] = {"",    "  \t", " BAUD", "currpar\t", "PARA001 ",
                           "a=b", "a\nb", " [x",   ";x"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        writeFile(seed);
        readCurrentSetName();
        EXPECT_EQ(storeParameterSet(name, "X0 0 N0 M0 T00"), 0);
        EXPECT_EQ(selectParameterSet(name, nullptr), 0);
        EXPECT_EQ(deleteParameterSet(name), 0);
        char record[100] = "-";
        readSetRecord(name, record, sizeof record);
        EXPECT_STREQ(record, "");
        EXPECT_EQ(readFile(), seed);
    }
    EXPECT_EQ(listedNames(), (Names{"Test"}));

    // Deleting " haus " removes exactly the set Haus.
    EXPECT_EQ(deleteParameterSet(" haus "), 1);
    EXPECT_EQ(value("Haus"), "<missing>");
    EXPECT_EQ(value("Test"), "X1 1 N01 M111 T00");
    // Selecting " test" when Test is current changes nothing; " haus" becomes "haus".
    EXPECT_EQ(selectParameterSet(" test", nullptr), 0);
    EXPECT_EQ(selectParameterSet(" haus", nullptr), 0) << "no record any more";
    EXPECT_EQ(value("CURRPAR"), "haus");
}

// A set that the profile could not take (the disk is full) is not reported as stored or
// deleted, and the file stays as it was.
TEST_F(SettingsTest, AWriteThatFailsIsNotReportedAsDone)
{
    const std::string seed = "[ZELK_REVUVODI]\r\nPARA000=Haus\r\nHaus=X2 2 N02 M222 T00\r\n";
    writeFile(seed);
    PlatformFailProfileWrites(ENOSPC);
    testing::internal::CaptureStderr();
    EXPECT_EQ(storeParameterSet("Keller", "X1 1 N01 M111 T00"), 0);
    EXPECT_EQ(deleteParameterSet("Haus"), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    PlatformFailProfileWrites(0);
    EXPECT_NE(said.find("gespeichert"), std::string::npos) << said;
    EXPECT_EQ(readFile(), seed);
    EXPECT_EQ(storeParameterSet("Keller", "X1 1 N01 M111 T00"), 1);
    EXPECT_EQ(deleteParameterSet("Haus"), 1);
}
