// SPDX-License-Identifier: MIT
// Both exchanges end to end: the program's SEND dialog with real timers, the simulated
// adapter on a pseudo-terminal, reached through the profile's port mapping.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "link/adapter_port.h"
#include "link/at_exchange.h"
#include "link/exchange_dialog.h"
#include "link/exchange_scripts.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program_fixture.h"
#include "settings/current_settings.h"
#include "sim_process.h"
#include "test_files.h"
#include "ui/dialog_runners.h"
#include "ui/program_handles.h"

namespace
{

// Runs the SEND dialog against a simulated adapter and compares the outcome with the bytes that
// adapter received. A test starts a SimProcess, maps COM1 to its pseudo-terminal, runs one side of
// the exchange and then looks at the status text, the settings and the port. The mapping has to
// follow the start, because it uses the slave path of the running adapter. CurrentSettings and
// AdapterPort are shared with the program, so each test sets them afresh.
long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// What an exchange sends before ATI. A silent adapter receives this and nothing more.
const std::string resetBytes = "AT\nAT&F\nATE0Q0\n";

// Owns the profile and the line folder of one test. The owner window is made once and serves the
// whole suite.
class ExchangeEndToEnd : public testing::Test
{
  protected:
    ScratchProfile profile{"revuvodi-e2e"};
    // Folder through which two simulated adapters find each other when both get it as --line.
    std::string lineDir;

    static void SetUpTestSuite()
    {
        instanceHandle = PlatformInstance();
        mainWindow = createOwnerWindow(WS_OVERLAPPEDWINDOW);
    }

    void SetUp() override
    {
        char dir[] = "/tmp/revuvodi-line-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        lineDir = dir;

        seedExchangeSettings();
        // A negative id means that no port is open, so nothing is carried over from an earlier
        // test.
        AdapterPort.commId = -1;
        // A box fails the test but is still answered with IDOK, so the exchange can go on to its
        // end.
        PlatformSetMessageBoxHook([](HWND, LPCSTR text, LPCSTR, UINT) {
            ADD_FAILURE() << "unexpected message box: " << text;
            return IDOK;
        });
    }

    void TearDown() override
    {
        PlatformSetMessageBoxHook(nullptr);
        removeTree(lineDir);
    }

    // COM1 leads to the adapter's pseudo-terminal, as a user would map a real port.
    void mapPort(const SimProcess& adapter)
    {
        WriteProfileString("SerialDevices", "COM1", adapter.slave.c_str());
    }

    // The port is free again: another open succeeds.
    bool portReleased()
    {
        // Opening by name goes through the mapping again. The id is closed at once so that the
        // check itself does not keep the port, and the program's own id must be negative as well.
        int id = OpenComm("COM1", 64, 64);
        if (id < 0)
            return false;
        CloseComm(id);
        return AdapterPort.commId < 0;
    }
};

TEST_F(ExchangeEndToEnd, PcSideConfiguresAndConnects)
{
    SimProcess adapter;
    ASSERT_TRUE(adapter.start({"--dial", "connect", "--dial-delay", "300"}));
    mapPort(adapter);
    DialogRun outcome = runExchange(
        {runPcSideExchange, nullptr, 20000, -1, "send-running.png", "send-connected.png"});
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, ConnectedText);
    EXPECT_EQ(outcome.command, "ATD012 345");
    EXPECT_EQ(outcome.reply.rfind("CONNECT", 0), 0u) << outcome.reply;
    // The register command holds a line end of its own, so AT$M and ATS27 arrive as two lines
    // between ATI and AT&V. The dial command comes last, after the registers have been read back.
    EXPECT_EQ(visible(adapter.received()),
              visible(resetBytes + "ATI\nAT$M=12\nATS27=30S28=2S96=32S99=0 \nAT&V\nATD012 345\n"));
    EXPECT_EQ(CurrentSettings.firmwareVariant, 2);
    EXPECT_TRUE(portReleased());
}

TEST_F(ExchangeEndToEnd, EibSideConfiguresStoresAndFinishes)
{
    SimProcess adapter;
    ASSERT_TRUE(adapter.start({"--firmware", "210"}));
    mapPort(adapter);
    copyField(CurrentSettings.dialNumber, "089 555");
    DialogRun outcome =
        runExchange({runEibSideExchange, nullptr, 20000, -1, nullptr, "send-eib-configured.png"});
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, EibConfiguredText);
    // The subscriber part 555 of "089 555" becomes AT$M. This side ends with AT&V and dials
    // nothing.
    EXPECT_EQ(visible(adapter.received()),
              visible(resetBytes + "ATI\nAT$M=555\nATS27=0S59=0S28=0S96=32S99=0&w \nAT&V\n"));
    // Firmware 210 gives variant 1; the PC side test above gets 2 from the simulator's default.
    EXPECT_EQ(CurrentSettings.firmwareVariant, 1);
    EXPECT_TRUE(portReleased());
}

TEST_F(ExchangeEndToEnd, EibSideConfiguredFirstThenPcSideReachesIt)
{
    SimProcess eibSide;
    // The EIB side must be configured first: it stores 345 under area 012, which is the number the
    // PC side dials afterwards. Its process stays alive to the end of the test so that it can be
    // reached on the line.
    ASSERT_TRUE(eibSide.start({"--line", lineDir, "--area", "012", "--name", "eib"}));
    mapPort(eibSide);
    DialogRun configured = runExchange({runEibSideExchange});
    ASSERT_TRUE(configured.ended);
    ASSERT_EQ(configured.status, EibConfiguredText);

    SimProcess pcSide;
    ASSERT_TRUE(
        pcSide.start({"--line", lineDir, "--area", "089", "--name", "pc", "--dial-delay", "200"}));
    // COM1 now leads to the second adapter; the first is reached only over the line.
    mapPort(pcSide);
    DialogRun dialled = runExchange({runPcSideExchange});
    ASSERT_TRUE(dialled.ended);
    EXPECT_EQ(dialled.status, ConnectedText);

    // A number that no adapter on the line stored is released.
    copyField(CurrentSettings.dialNumber, "012 999");
    DialogRun wrong =
        runExchange({runPcSideExchange, nullptr, 20000, -1, nullptr, "send-released.png"});
    ASSERT_TRUE(wrong.ended);
    EXPECT_EQ(wrong.status, DialFailedText);
    EXPECT_EQ(wrong.reply.rfind("RELEAS", 0), 0u) << wrong.reply;
    EXPECT_TRUE(portReleased());
}

TEST_F(ExchangeEndToEnd, SilentAdapterTimesOut)
{
    SimProcess adapter;
    ASSERT_TRUE(adapter.start({"--fault", "silence"}));
    mapPort(adapter);
    DialogRun outcome =
        runExchange({nullptr, pcSideExchangeProc, 20000, -1, nullptr, "send-failed.png"});
    ASSERT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, TimedOutText);
    // 37 ticks in all: 16 for the reset and 21 in which no reply arrives.
    EXPECT_EQ(outcome.ticks, 16 + 21) << "the reset, then 21 reading ticks";
    EXPECT_LT(outcome.seconds, 3.0);
    // ATI is missing here, so the exchange gave up before sending it.
    EXPECT_EQ(adapter.received(), resetBytes);
    EXPECT_TRUE(portReleased()) << "released when the dialog ends";
}

TEST_F(ExchangeEndToEnd, AdapterHangingUpInTheMiddleEndsByTimeOutAsGone)
{
    SimProcess adapter;
    ASSERT_TRUE(adapter.start({"--fault", "hangup-after=20"}));
    mapPort(adapter);
    DialogRun outcome =
        runExchange({nullptr, pcSideExchangeProc, 20000, -1, nullptr, "send-device-gone.png"});
    ASSERT_TRUE(outcome.ended);
    // The time-out text stays first, and the lost device is added as a second line.
    EXPECT_EQ(outcome.status, std::string(TimedOutText) + "\r\n" + DeviceGoneText);
    EXPECT_LT(outcome.seconds, 10.0);
    EXPECT_LT(outcome.closeSeconds, 0.5);
    // Only the id is checked, since portReleased() would also need COM1 to open again and its
    // adapter has hung up.
    EXPECT_EQ(AdapterPort.commId, -1);
}

TEST_F(ExchangeEndToEnd, FloodKeepsTheDialogResponsiveAndCancelEndsAtOnce)
{
    SimProcess adapter;
    ASSERT_TRUE(adapter.start({"--fault", "flood"}));
    mapPort(adapter);
    // Taken just before the run, so the difference below covers the exchange alone. It counts this
    // process, not the simulator.
    const long before = residentKilobytes();
    DialogRun outcome = runExchange({nullptr, pcSideExchangeProc, 20000, 2000});
    // The flood never lets the exchange finish, so the run has to end by cancelling.
    EXPECT_FALSE(outcome.ended) << outcome.status;
    EXPECT_GT(outcome.ticks, 50) << "ticks went on under the flood";
    EXPECT_LT(outcome.longestGap, 0.25) << "no tick was held up";
    EXPECT_LT(outcome.closeSeconds, 0.2) << "Abbrechen ends the dialog at once";
    // The limit is 20480 kilobytes, or 20 MB, of growth.
    EXPECT_LT(residentKilobytes() - before, 20 * 1024) << "memory stays bounded";
    EXPECT_TRUE(portReleased());
}

} // namespace
