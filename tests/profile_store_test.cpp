// SPDX-License-Identifier: MIT
// The fixed keys between the profile and the current settings.
#include "platform/testhooks.h"
#include "program_fixture.h"
#include "settings/profile_store.h"
#include "settings_fixture.h"

namespace
{

// The store places and reads the main window it is given; here a plain window stands in.
class ProfileStoreTest : public SettingsTest
{
  protected:
    // Null until SetUp has run, so a test body is the earliest place to use it.
    HWND owner = nullptr;

    void SetUp() override
    {
        // The base fixture is set up before the window exists and torn down after it is destroyed,
        // so the window lives wholly inside what the base provides. Keep the two orders mirrored.
        SettingsTest::SetUp();
        owner = createOwnerWindow(WS_OVERLAPPEDWINDOW);
        // A fatal failure here makes GoogleTest skip the test body, so no test hands a null window
        // to the store.
        ASSERT_NE(owner, nullptr);
    }

    void TearDown() override
    {
        DestroyWindow(owner);
        SettingsTest::TearDown();
    }
};

} // namespace

// The file exists and has another program's section, so this covers a missing section rather than
// a missing file. The three choices default to the text 0, the other strings to empty, and the
// window is shown at 10, 10.
TEST_F(ProfileStoreTest, WithoutTheSectionEverythingTakesItsDefault)
{
    writeFile("[Other]\r\nkey=1\r\n");
    loadSettings(owner);
    loadPortSettings();
    EXPECT_STREQ(CurrentSettings.localMsn, "0");
    EXPECT_STREQ(CurrentSettings.s27Choice, "0");
    EXPECT_STREQ(CurrentSettings.s28Choice, "0");
    EXPECT_EQ(CurrentSettings.s27Value, 0);
    EXPECT_EQ(CurrentSettings.s28Value, 0);
    EXPECT_STREQ(CurrentSettings.dialNumber, "");
    EXPECT_STREQ(CurrentSettings.currentSetName, "");
    EXPECT_STREQ(CurrentSettings.portName, "");
    EXPECT_STREQ(CurrentSettings.baudText, "");
    EXPECT_EQ(CurrentSettings.displayStyle, 0);
    EXPECT_TRUE(IsWindowVisible(owner));
    RECT window;
    GetWindowRect(owner, &window);
    EXPECT_EQ(window.left, 10);
    EXPECT_EQ(window.top, 10);
    EXPECT_EQ(readFile(), "[Other]\r\nkey=1\r\n") << "reading writes nothing";
}

// CURRPAR names the key Halle, and that key's value is the record. X4 3 replaces the choices 2 and
// 1, N012 and M345 join with a blank into 012 345 in place of 089 1, and T21 splits into
// zeroPrefixMode 2 and msnOff 1.
TEST_F(ProfileStoreTest, CurrentSetOverridesTheStoredValues)
{
    writeFile("[ZELK_REVUVODI]\r\nS27=2\r\nS28=1\r\nISDN_NR=089 1\r\nCURRPAR=Halle\r\n"
              "Halle=X4 3 N012 M345 T21\r\nDISPSTYLE=1\r\nLOCAL_MSN=77\r\n");
    loadSettings(owner);
    EXPECT_EQ(CurrentSettings.displayStyle, 1);
    EXPECT_STREQ(CurrentSettings.s27Choice, "4");
    EXPECT_STREQ(CurrentSettings.s28Choice, "3");
    // S27=2 gives 60 and the record's 4 does not touch it, so after loading a set the choice text
    // and the value may disagree.
    EXPECT_EQ(CurrentSettings.s27Value, 60) << "the values stay derived from S27 and S28";
    EXPECT_EQ(CurrentSettings.s28Value, 1);
    EXPECT_STREQ(CurrentSettings.dialNumber, "012 345");
    EXPECT_EQ(CurrentSettings.zeroPrefixMode, 2);
    EXPECT_EQ(CurrentSettings.msnOff, 1);
    // The record has no part for LOCAL_MSN, so the value of the fixed key stands.
    EXPECT_STREQ(CurrentSettings.localMsn, "77");
}

// The name Weg is kept although no key Weg exists, and the choices and the number come from the
// fixed keys. ISDN_NR carries no T part here, so the prefix mode is 0.
TEST_F(ProfileStoreTest, CurrentSetWithoutRecordLoadsNothingFromIt)
{
    writeFile("[ZELK_REVUVODI]\r\nS27=2\r\nS28=1\r\nISDN_NR=089 1\r\nCURRPAR=Weg\r\n");
    loadSettings(owner);
    EXPECT_STREQ(CurrentSettings.currentSetName, "Weg");
    EXPECT_STREQ(CurrentSettings.s27Choice, "2");
    EXPECT_STREQ(CurrentSettings.dialNumber, "089 1");
    EXPECT_EQ(CurrentSettings.zeroPrefixMode, 0);
}

// A hand-edited CURRPAR that names a fixed key or an index entry is no set: its value is
// not read as a record (it would make "089" and "555" the timer choices).
TEST_F(ProfileStoreTest, CurrentSetNamingAFixedKeyIsNotLoaded)
{
    // The second name has a leading blank and small letters, so the comparison with the fixed keys
    // has to trim and ignore case. The quotes around CURRPAR's value below keep that blank through
    // the profile read.
    const char* names[] = {"ISDN_NR", " isdn_nr", "PARA000", "S27"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // A fresh record for each name, so that values loaded for the previous one cannot satisfy
        // the checks.
        CurrentSettings = CurrentSettingsRecord{};
        writeFile(std::string("[ZELK_REVUVODI]\r\nS27=2\r\nS28=1\r\nISDN_NR=089 555T21\r\n"
                              "PARA000=089 555\r\nCURRPAR=\"") +
                  name + "\"\r\n");
        loadSettings(owner);
        EXPECT_STREQ(CurrentSettings.s27Choice, "2");
        EXPECT_STREQ(CurrentSettings.s28Choice, "1");
        EXPECT_STREQ(CurrentSettings.dialNumber, "089 555") << "as for a set without record";
        // The stored number carries its own suffix: 089 555T21 splits into the number 089 555 and,
        // from T21, mode 2.
        EXPECT_EQ(CurrentSettings.zeroPrefixMode, 2);
    }
}

TEST_F(ProfileStoreTest, HandEditedValuesFallBackToTheDefaults)
{
    // One row is a SIZE and an S27 as written in the file, with the window corner, the choice text
    // and the timer value expected from them.
    struct EditCase {
        const char* size;
        int x, y;
        const char* s27;
        const char* s27Choice;
        short s27Value;
    };
    // Digits before other text count, so 3x gives 120 like a plain 3 while the text stays 3x. The
    // blank before 1 is gone because the profile read trims it. A SIZE without four numbers puts
    // the window at 10, 10.
    const EditCase cases[] = {
        {"40 50 300 200", 40, 50, "6", "6", 255},
        // Text that is not a number counts as choice 0 and stays as written.
        {"40 50", 10, 10, "abc", "abc", 0},
        {"x y z w", 10, 10, "", "", 0},
        // Read as 99999, off the screen: the window comes onto its right edge.
        {"99999999999 5 300 200", GetSystemMetrics(SM_CXSCREEN) - 300, 5, "3x", "3x", 120},
        {" -4 -4 300 200", -4, -4, " 1", "1", 30},
        // What a Wayland run once stored: the title bar above the screen, moved onto it.
        {"-3 -30 308 176", 0, 0, "0", "0", 0},
    };
    // The settings are not reset between rows, so the row with an empty S27 also shows that
    // loading replaces the abc of the row before it.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.size);
        writeFile(std::string("[ZELK_REVUVODI]\r\nSIZE=") + c.size + "\r\nS27=" + c.s27 + "\r\n");
        loadSettings(owner);
        RECT window;
        GetWindowRect(owner, &window);
        EXPECT_EQ(window.left, c.x);
        EXPECT_EQ(window.top, c.y);
        EXPECT_STREQ(CurrentSettings.s27Choice, c.s27Choice);
        EXPECT_EQ(CurrentSettings.s27Value, c.s27Value);
    }
    int numbers[4];
    // The result is 1 when four numbers were read and 0 otherwise. After a failure the array holds
    // default extents: 1 2 3 leaves 100 in the third place, not the 3 that was there to read.
    EXPECT_EQ(readWindowSize("99999999999 5 300 200", numbers), 1);
    EXPECT_EQ(numbers[0], 99999);
    EXPECT_EQ(readWindowSize("1 2 3", numbers), 0);
    EXPECT_EQ(numbers[2], 100);
    EXPECT_EQ(numbers[3], 50);
}

// CURRPAR and the record's key spell the umlaut as FC and DC, the small and capital letter in
// Windows-1252. The record is found only if case folding covers those bytes too.
TEST_F(ProfileStoreTest, ProfileFromTheOriginalPlatformReadsTheSame)
{
    const std::string original =
        "; WIN.INI\r\n[windows]\r\nload=\r\n\r\n[ZELK_REVUVODI]\r\n"
        "COM=COM2\r\nBAUD=9600\r\nLOCAL_MSN=5\r\nCURRPAR=B\xFCro M\xFCnchen\r\n"
        "PARA000=B\xFCro M\xFCnchen\r\nb\xDCro m\xDCnchen=X1 2 N089 M4711 T00\r\n"
        "\r\n[Other Program]\r\nZELK=1\r\n";
    writeFile(original);
    loadSettings(owner);
    loadPortSettings();
    EXPECT_STREQ(CurrentSettings.portName, "COM2");
    EXPECT_STREQ(CurrentSettings.localMsn, "5");
    EXPECT_STREQ(CurrentSettings.currentSetName, "B\xFCro M\xFCnchen");
    EXPECT_STREQ(CurrentSettings.dialNumber, "089 4711") << "umlauts match without case";
    saveInterfaceSettings();
    EXPECT_EQ(readFile(), original) << "rewriting the same values changes nothing";
}

TEST_F(ProfileStoreTest, SavingWritesTheWindowAndTheCurrentValues)
{
    // SIZE stores left, top, width and height in the order MoveWindow takes them, hence 30 40 320
    // 200 below.
    MoveWindow(owner, 30, 40, 320, 200, TRUE);
    CurrentSettings.displayStyle = 1;
    copyField(CurrentSettings.s27Choice, "3");
    copyField(CurrentSettings.s28Choice, "4");
    copyField(CurrentSettings.dialNumber, "012 345");
    saveSettings(owner);
    EXPECT_EQ(value("STYLE"), "5");
    EXPECT_EQ(value("DISPSTYLE"), "1");
    EXPECT_EQ(value("SIZE"), "30 40 320 200");
    EXPECT_EQ(value("S27"), "3");
    EXPECT_EQ(value("S28"), "4");
    EXPECT_EQ(value("ISDN_NR"), "012 345");
    EXPECT_EQ(value("COM"), "<missing>") << "the interface is saved only when confirmed";

    // One replacement of the file for all six keys, and none when nothing changed.
    const int before = PlatformProfileReplacements();
    // A second save of unchanged values must leave the replacement count alone. The next save
    // changes two keys, S27 and DISPSTYLE, and still raises the count by one.
    saveSettings(owner);
    EXPECT_EQ(PlatformProfileReplacements(), before);
    copyField(CurrentSettings.s27Choice, "zehn");
    CurrentSettings.displayStyle = 0;
    saveSettings(owner);
    EXPECT_EQ(PlatformProfileReplacements(), before + 1);
    EXPECT_EQ(value("S27"), "zehn") << "text that is no number is kept";
    // Changed values stay in the place where the first save put their keys, so the order of the
    // lines is that of the first save.
    EXPECT_EQ(readFile(), "[ZELK_REVUVODI]\r\nSTYLE=5\r\nDISPSTYLE=0\r\nSIZE=30 40 320 200\r\n"
                          "S27=zehn\r\nS28=4\r\nISDN_NR=012 345\r\n");

    // STYLE records the window's state, not the command that led to it: SW_MINIMIZE is 6, yet 2 is
    // stored, the value of SW_SHOWMINIMIZED. A normal window gave 5 above, and a maximized one
    // gives 3.
    ShowWindow(owner, SW_MINIMIZE);
    saveSettings(owner);
    EXPECT_EQ(value("STYLE"), "2");
    ShowWindow(owner, SW_SHOWMAXIMIZED);
    saveSettings(owner);
    EXPECT_EQ(value("STYLE"), "3");
}
