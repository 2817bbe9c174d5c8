// SPDX-License-Identifier: MIT
// The register commands of both sides, byte for byte.
#include "exchange_fixture.h"

// Checks the register commands at two levels. The table tests call the compose functions directly
// and compare the finished text, while the fixture tests set CurrentSettings, open a dialog, tick
// it to its end and look at the bytes the in-memory adapter received. Settings are changed before
// the dialog opens, and runToEnd() must return more than 0 before the received bytes count as a
// whole exchange.
struct PcCommandCase {
    const char* localMsn;
    int s27;
    int s28;
    const char* command;
};

TEST(RegisterCommands, PcSideCarriesNumberOrEndDigitAndTimers)
{
    // A single digit leaves AT$M empty and goes into S99, so "3" gives S99=3. Longer numbers go
    // into AT$M whole with S99=0, and "07" keeps its leading zero.
    const PcCommandCase cases[] = {
        {"12", 30, 2, "AT$M=12\nATS27=30S28=2S96=32S99=0 "},
        {"3", 30, 2, "AT$M=\nATS27=30S28=2S96=32S99=3 "},
        {"0", 0, 0, "AT$M=\nATS27=0S28=0S96=32S99=0 "},
        {"1234567890123456789", 255, 6, "AT$M=1234567890123456789\nATS27=255S28=6S96=32S99=0 "},
        {"07", 120, 1, "AT$M=07\nATS27=120S28=1S96=32S99=0 "},
    };
    for (const PcCommandCase& c : cases) {
        char command[100];
        composePcRegisterCommand(command, sizeof command, c.localMsn, c.s27, c.s28);
        EXPECT_EQ(visible(command), visible(c.command)) << c.localMsn;
    }
}

struct EibCommandCase {
    const char* dialNumber;
    int msnOff;
    int zeroPrefixMode;
    const char* command;
};

TEST(RegisterCommands, EibSideCarriesSubscriberPartAndZeroPrefix)
{
    // AT$M takes everything after the first blank, so "012 345 67" gives "345 67". With msnOff at
    // 1 it stays empty even though a subscriber part is there. zeroPrefixMode becomes S59.
    const EibCommandCase cases[] = {
        {"089 555", 0, 2, "AT$M=555\nATS27=0S59=2S28=0S96=32S99=0&w "},
        {"012 345", 0, 0, "AT$M=345\nATS27=0S59=0S28=0S96=32S99=0&w "},
        {"012 345", 1, 1, "AT$M=\nATS27=0S59=1S28=0S96=32S99=0&w "},
        {" 345", 0, 0, "AT$M=345\nATS27=0S59=0S28=0S96=32S99=0&w "}, // empty area code
        {"012345", 0, 0, "AT$M=\nATS27=0S59=0S28=0S96=32S99=0&w "},  // no blank
        {"012 345 67", 0, 0, "AT$M=345 67\nATS27=0S59=0S28=0S96=32S99=0&w "},
    };
    for (const EibCommandCase& c : cases) {
        char command[100];
        composeEibRegisterCommand(command, sizeof command, c.dialNumber, c.msnOff,
                                  c.zeroPrefixMode);
        EXPECT_EQ(visible(command), visible(c.command)) << c.dialNumber;
    }
}

TEST_F(ExchangeTest, EibSideIgnoresTimersAndLocalNumber)
{
    // On the PC side these values would give S99=7, S27=255 and S28=6; here all three registers
    // must stay 0.
    copyField(CurrentSettings.localMsn, "7");
    CurrentSettings.s27Value = 255;
    CurrentSettings.s28Value = 6;
    CurrentSettings.msnOff = 1;
    openEibSide();
    ASSERT_GT(runToEnd(), 0);
    EXPECT_EQ(visible(adapter.device.received),
              visible(configureStream("AT$M=\nATS27=0S59=0S28=0S96=32S99=0&w ")));
}

TEST_F(ExchangeTest, DialCommandIsTheNumberExactlyAsHeld)
{
    // The blanks in front, in the middle and at the end must all reach ATD.
    copyField(CurrentSettings.dialNumber, " 0 12  345 ");
    copyField(CurrentSettings.localMsn, "5");
    open();
    ASSERT_GT(runToEnd(), 0);
    EXPECT_NE(adapter.device.received.find("AT$M=\nATS27=30S28=2S96=32S99=5 \n"),
              std::string::npos);
    EXPECT_NE(adapter.device.received.find("\nATD 0 12  345 \n"), std::string::npos)
        << visible(adapter.device.received);
}

TEST_F(ExchangeTest, WarnedRunDoesNotCarryOverToTheNext)
{
    // Mode 1 together with the reply 210 instead of 210-2 sets the flag.
    CurrentSettings.zeroPrefixMode = 1;
    adapter.replies["ATI"] = "\r\n210\r\n\r\nOK\r\n";
    openEibSide();
    ASSERT_GT(runToEnd(), 0);
    EXPECT_EQ(CurrentSettings.firmwareLacksZeroPrefix, 1);
    DestroyWindow(dialog);
    adapter.reset();
    adapter.replies["ATI"] = "\r\n210-2\r\n\r\nOK\r\n";
    openEibSide();
    EXPECT_EQ(CurrentSettings.firmwareLacksZeroPrefix, 0) << "cleared at the start";
    ASSERT_GT(runToEnd(), 0);
    EXPECT_EQ(text(StatusField), EibConfiguredText);
    // boxes is not emptied between the runs, so this counts both.
    EXPECT_EQ(boxes.size(), 1u);
}
