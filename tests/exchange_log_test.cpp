// SPDX-License-Identifier: MIT
// The exchange log as a support person reads it: the header, one line per line that crossed
// the port with its time and direction, control bytes made visible, the notes and the end;
// private folder and file, one older generation at 1 MiB, and a log that cannot be written
// never stopping the bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "link/exchange_outcome.h"
#include "link/exchange_record.h"
#include "platform/comm.h"
#include "platform/profile.h"
#include "platform/testhooks.h"
#include "program/exchange_log.h"
#include "revuvodi_version.h"
#include "settings/current_settings.h"
#include "test_files.h"

namespace
{

// The log as the exchange's record drives it: begun with the side and the settings the
// exchange runs with (the device as the COM name leads to it then), ended with its end text.
void beginLog(ExchangeSide side, const char* comName, const char* speed)
{
    ExchangeOutcome outcome{};
    outcome.side = side;
    ExchangeSettingsUsed used{};
    copyField(used.portName, comName);
    GetCommDevice(comName, used.device, sizeof used.device);
    copyField(used.baudText, speed);
    beginExchangeLog(outcome, used);
}

void endLog(const char* endText)
{
    ExchangeOutcome outcome{};
    copyField(outcome.endText, endText);
    endExchangeLog(outcome);
}

class ExchangeLog : public testing::Test
{
  protected:
    std::string folder;
    std::string log;
    MemoryCommDevice device;
    int id = -1;

    void SetUp() override
    {
        char dir[] = "/tmp/exchange_log_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        log = folder + "/state/revuvodi/exchange.log";
        PlatformSetProfilePath((folder + "/win.ini").c_str());
        WriteProfileString("SerialDevices", "COM1", "/dev/serial/by-id/usb-adapter-if00");
        PlatformAttachMemoryComm("COM1", &device);
        id = OpenComm("COM1", 2048, 1024);
        ASSERT_GE(id, 0);
    }
    void TearDown() override
    {
        CloseComm(id);
        PlatformAttachMemoryComm("COM1", nullptr);
        PlatformSetProfilePath(nullptr);
        removeTree(folder);
    }

    // One byte per call, as the exchange sends.
    void send(const std::string& bytes)
    {
        for (char c : bytes)
            WriteComm(id, &c, 1);
    }
    // One byte per call until nothing waits, as the exchange reads.
    void receive(const std::string& bytes)
    {
        device.feed(bytes);
        char c;
        while (ReadComm(id, &c, 1) == 1) {
        }
    }
};

TEST_F(ExchangeLog, RecordsTheConversationLineByLine)
{
    beginLog(PcSide, "com1", "9600");
    send("AT\nAT&F\n");
    receive("\r\nOK\r\n\r\nOK\r\n");
    receive("\r\n21"); // a reply cut in two by a tick ...
    send("ATI\n");
    receive("0-2\r\n");  // ... and its rest
    receive("\r\nOK\r"); // the read stops at the CR; the LF is read after the next command
    send("AT\n");
    receive("\n");
    receive(std::string("\x00\x85\\ 0\r1\r", 8)); // a lone CR ends a line at the next byte
    send("AT$M=12\nATS27=30 \n");
    noteExchangeLog("Firmware-Warnung: Nullen \xFC"
                    "ber");
    send("ATD"); // cut off by the end
    endLog("Trivo21 erfolgreich konfiguriert\r\nTerminaladapter kann jetzt an EIB");
    send("AT\n"); // after the end: not recorded

    std::vector<std::string> got = lines(readAll(log));
    ASSERT_FALSE(got.empty());
    std::smatch header;
    ASSERT_TRUE(std::regex_match(got[0], header,
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*))")))
        << got[0];
    EXPECT_EQ(header[1].str(), "=== revuvodi " REVUVODI_VERSION
                               ", PC-Seite, com1 = /dev/serial/by-id/usb-adapter-if00, 9600 Baud");
    const char* expected[] = {
        "-> AT\\n",
        "-> AT&F\\n",
        "<- \\r\\nOK\\r\\n",
        "<- \\r\\nOK\\r\\n",
        "<- \\r\\n21",
        "-> ATI\\n",
        "<- 0-2\\r\\n",
        "<- \\r\\nOK\\r\\n",
        "-> AT\\n",
        "<- \\x00\\x85\\\\ 0\\r",
        // A line that may still get its LF holds back those after it: the file keeps the
        // order in which lines ended.
        "<- 1\\r",
        "-> AT$M=12\\n",
        "-> ATS27=30 \\n",
        "-- Firmware-Warnung: Nullen über",
        "-> ATD",
        "== Trivo21 erfolgreich konfiguriert\\r\\nTerminaladapter kann jetzt an EIB",
    };
    ASSERT_EQ(got.size(), 1 + std::size(expected)) << readAll(log);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        std::smatch line;
        ASSERT_TRUE(std::regex_match(got[i + 1], line, std::regex(R"(\d\d:\d\d:\d\d\.\d{3} (.*))")))
            << got[i + 1];
        EXPECT_EQ(line[1].str(), expected[i]) << "line " << i + 2;
    }
    EXPECT_EQ(device.received, "AT\nAT&F\nATI\nAT\nAT$M=12\nATS27=30 \nATDAT\n");
}

// A profile may name the port "com1:"; the port opens as COM1, and the log follows it there.
TEST_F(ExchangeLog, APortNamedWithAColonIsRecordedAsItsPort)
{
    beginLog(PcSide, "com1:", "9600");
    send("AT\n");
    receive("\r\nOK\r\n");
    endLog("fertig");
    std::string text = readAll(log);
    EXPECT_NE(text.find(", com1: = /dev/serial/by-id/usb-adapter-if00, "), std::string::npos)
        << text;
    EXPECT_NE(text.find(" -> AT\\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" <- \\r\\nOK\\r\\n\n"), std::string::npos) << text;
}

// A device that goes in the middle of an exchange is said once in the log, and what the
// program goes on "sending" after that never left, so it is not logged as sent.
TEST_F(ExchangeLog, ALostDeviceIsSaidOnceAndNothingAfterItIsSent)
{
    beginLog(PcSide, "COM1", "9600");
    send("AT\n");
    PlatformAttachMemoryComm("COM1", nullptr); // the adapter is unplugged
    send("ATI\n");
    receive("");
    send("AT&V\n");
    endLog("Trivo21 konnte nicht konfiguriert werden");
    std::vector<std::string> got = lines(readAll(log));
    ASSERT_EQ(got.size(), 4u) << readAll(log);
    EXPECT_NE(got[1].find(" -> AT\\n"), std::string::npos) << got[1];
    EXPECT_NE(got[2].find(" -- Gerät nicht mehr erreichbar"), std::string::npos) << got[2];
    EXPECT_NE(got[3].find(" == Trivo21 konnte nicht"), std::string::npos) << got[3];
}

TEST_F(ExchangeLog, FolderAndFileArePrivateAndTheLogAppends)
{
    for (int run = 0; run < 2; ++run) {
        beginLog(EibSide, "COM1", "9600");
        send("AT\n");
        endLog("Ende");
    }
    struct stat st {
    };
    ASSERT_EQ(stat((folder + "/state/revuvodi").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(lines(readAll(log)).size(), 6u) << "two records of three lines";
    EXPECT_EQ(std::string(exchangeLogPath()), log);
}

TEST_F(ExchangeLog, MovesToTheOlderGenerationAtOneMebibyte)
{
    beginLog(PcSide, "COM1", "9600");
    endLog("Ende");
    const std::string older = log + ".1";
    std::ofstream(older) << "the generation before\n";
    // Filled to 50 bytes short of 1 MiB: the next header no longer fits.
    std::size_t first = readAll(log).size();
    std::ofstream(log, std::ios::app) << std::string((1 << 20) - 51 - first, 'x') << "\n";

    beginLog(PcSide, "COM1", "9600");
    send("AT\nAT&F\n");
    endLog("Ende");

    std::string moved = readAll(older);
    EXPECT_EQ(moved.size(), (std::size_t{1} << 20) - 50);
    EXPECT_NE(moved.find(std::string(100, 'x')), std::string::npos) << "the full log moved";
    EXPECT_EQ(moved.find("the generation before"), std::string::npos) << "one generation kept";
    std::string now = readAll(log);
    EXPECT_LT(now.size(), 1000u);
    EXPECT_NE(now.find("-> AT&F\\n"), std::string::npos) << now;
}

TEST_F(ExchangeLog, UnwritableLogIsSaidOnceAndTheBytesStillGo)
{
    std::ofstream(folder + "/state") << "a file where the folder should be";
    testing::internal::CaptureStderr();
    for (int run = 0; run < 2; ++run) {
        beginLog(PcSide, "COM1", "9600");
        send("AT\n");
        receive("\r\nOK\r\n");
        endLog("Ende");
    }
    const std::string stderrText = testing::internal::GetCapturedStderr();

    std::vector<std::string> said = lines(stderrText);
    ASSERT_EQ(said.size(), 1u) << stderrText;
    EXPECT_EQ(said[0].rfind("revuvodi: Protokoll " + log + " kann nicht geschrieben werden", 0), 0u)
        << said[0];
    EXPECT_EQ(device.received, "AT\nAT\n");
}

// An exchange that could not start because the profile lacks COM or BAUD says which, in its
// header and its end, as the record describes it.
TEST_F(ExchangeLog, HeaderAndEndSayWhatThePortLacks)
{
    const struct {
        const char* port;
        const char* speed;
        const char* header; // after the side
        const char* end;
    } cases[] = {
        {"", "9600", "COM fehlt im Profil, 9600 Baud", "nicht gestartet: COM fehlt im Profil"},
        {"COM1", "", "COM1 = /dev/serial/by-id/usb-adapter-if00, BAUD fehlt im Profil",
         "nicht gestartet: BAUD fehlt im Profil"},
        {"", "", "COM fehlt im Profil, BAUD fehlt im Profil",
         "nicht gestartet: COM und BAUD fehlen im Profil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.port) + "|" + c.speed);
        std::remove(log.c_str());
        CurrentSettings = CurrentSettingsRecord{};
        copyField(CurrentSettings.portName, c.port);
        copyField(CurrentSettings.baudText, c.speed);
        beginLog(EibSide, c.port, c.speed);
        ExchangeOutcome outcome{};
        outcome.kind = PortNotConfigured;
        copyField(outcome.detail, missingPortText());
        endExchangeLog(outcome);
        std::vector<std::string> got = lines(readAll(log));
        ASSERT_EQ(got.size(), 2u) << readAll(log);
        EXPECT_EQ(got[0].substr(got[0].find(" === ")),
                  " === revuvodi " REVUVODI_VERSION ", EIB-Seite, " + std::string(c.header));
        EXPECT_EQ(got[1].substr(got[1].find(" == ")), " == " + std::string(c.end));
    }
}

} // namespace
