// SPDX-License-Identifier: MIT
// Opening and closing the adapter's port.
#include "exchange_fixture.h"

using AdapterPortTest = ExchangeTest;

// The port is a device in memory that records its settings and counts the calls, so the test can
// tell a second open that does nothing from one that sets the port up again.
TEST_F(AdapterPortTest, OpensWithQueuesFrameAndTheSettingsSpeed)
{
    MemoryCommDevice com3;
    PlatformAttachMemoryComm("COM3", &com3);
    copyField(CurrentSettings.portName, "COM3");
    copyField(CurrentSettings.baudText, "19200");
    ASSERT_EQ(openAdapterPort(), 0);
    EXPECT_TRUE(com3.isOpen);
    EXPECT_EQ(com3.inQueue, 2048u);
    EXPECT_EQ(com3.outQueue, 1024u);
    EXPECT_EQ(com3.state.BaudRate, 19200u);
    EXPECT_EQ(com3.state.ByteSize, 8);
    EXPECT_EQ(com3.state.Parity, NOPARITY);
    EXPECT_EQ(com3.state.StopBits, TWOSTOPBITS);
    // Opening also stores the number read from baudText.
    EXPECT_EQ(CurrentSettings.baudRate, 19200u);

    // Open again: 0, and the port is left as it is.
    copyField(CurrentSettings.baudText, "4800");
    // The new text 4800 must not reach the open device; a second setup would raise stateSets to 2.
    EXPECT_EQ(openAdapterPort(), 0);
    EXPECT_EQ(com3.stateSets, 1);
    EXPECT_EQ(com3.opens, 1);

    closeAdapterPort();
    EXPECT_FALSE(com3.isOpen);
    closeAdapterPort(); // twice is harmless
    EXPECT_EQ(com3.closes, 1);
    EXPECT_EQ(AdapterPort.commId, -1);
    // com3 is a local variable, so it has to be detached before it goes out of scope.
    PlatformAttachMemoryComm("COM3", nullptr);
}

TEST_F(AdapterPortTest, SpeedTextIsReadAsLeadingDecimal)
{
    struct SpeedCase {
        const char* text;
        std::uint32_t expected;
    };
    // Leading blanks are skipped and reading stops at the first non-digit. Text without a number
    // keeps the earlier 2400. 115200 would not fit into 16 bits.
    const SpeedCase cases[] = {
        {"  19200", 19200}, {"9600baud", 9600}, {"115200", 115200}, {"x", 2400}, {" ", 2400},
    };
    for (const SpeedCase& c : cases) {
        CurrentSettings.baudRate = 2400; // what an earlier open left
        copyField(CurrentSettings.baudText, c.text);
        ASSERT_EQ(openAdapterPort(), 0) << c.text;
        EXPECT_EQ(adapter.device.state.BaudRate, c.expected) << c.text;
        EXPECT_EQ(adapter.device.state.StopBits, TWOSTOPBITS);
        // Needed in each round: a port still open would ignore the next speed.
        closeAdapterPort();
    }
}

TEST_F(AdapterPortTest, FailedOpenLeavesNothingToClose)
{
    adapter.device.refuseOpen = true;
    EXPECT_EQ(openAdapterPort(), -1);
    EXPECT_LT(AdapterPort.commId, 0) << "holds the negative result";
    // Must reset commId to -1 without calling the device, which was never opened.
    closeAdapterPort();
    EXPECT_EQ(adapter.device.closes, 0);
    EXPECT_EQ(AdapterPort.commId, -1);
    // One message for one failed open. Its literal is split after \xF6 because the f that follows
    // would count as another hex digit.
    ASSERT_EQ(boxes.size(), 1u);
    // The first line as it always was; the second says why.
    EXPECT_EQ(boxes[0].text, "kann COM1 nicht \xF6"
                             "ffnen\nCOM1 wird von einem anderen Programm benutzt");
}
