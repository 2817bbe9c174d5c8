// SPDX-License-Identifier: MIT
// A device path, a parameter set's name and a profile's path that hold terminal controls
// (ESC, BEL) and bytes that are no character, written into the profile by hand, through every
// output that shows them: --ports, --map's reply, the profile's message, --send's stdout and
// stderr, the exchange log, --history, --protocol's reasons, an option's error, and the
// window's error box. Each shows them escaped, never raw.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "link/adapter_port.h"
#include "link/exchange_dialog.h"
#include "link/exchange_host.h"
#include "platform/testhooks.h"
#include "platform/windows.h"
#include "program_fixture.h"
#include "program_run.h"
#include "settings/profile_store.h"
#include "test_files.h"
#include "ui/program_handles.h"

namespace
{

class EscapedNames : public testing::Test
{
  protected:
    std::string folder;
    std::string profileFolder; // holds ESC, BEL and a byte that begins no UTF-8 character
    std::string profile;
    std::string device; // Windows-1252 as the profile holds it: ESC, BEL and 0x81, none a letter

    void SetUp() override
    {
        char dir[] = "/tmp/revuvodi-names-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        profileFolder = folder + "/prof\x1b]2;x\x07\xff";
        ASSERT_EQ(mkdir(profileFolder.c_str(), 0700), 0);
        profile = profileFolder + "/win.ini";
        device = folder + "/tty\x1b[31m\x07\x81";
        writeAll(profile, "[ZELK_REVUVODI]\r\nCOM=COM1\r\nBAUD=9600\r\nLOCAL_MSN=12\r\n"
                          "CURRPAR=An\x1b[5mlage\r\nAn\x1b[5mlage=X3 2 N012 M345 T00\r\n"
                          "[SerialDevices]\r\nCOM1=" +
                              device + "\r\n");
    }
    void TearDown() override
    {
        PlatformSetMessageBoxHook(nullptr);
        PlatformSetProfilePath(nullptr);
        removeTree(folder);
    }

    ProgramRun run(const std::vector<std::string>& arguments)
    {
        return runProgram(arguments, underHomes(folder + "/state", folder + "/data"));
    }
};

// Nothing that a terminal acts on, and no character put in place of a byte it could not
// show (U+FFFD in UTF-8, a lone 0x81 in Windows-1252).
void expectNothingRaw(const std::string& where, const std::string& text)
{
    SCOPED_TRACE(where + ": " + visible(text));
    for (char raw : {'\x1b', '\x07', '\x81', '\xff'})
        EXPECT_EQ(text.find(raw), std::string::npos) << visible(std::string(1, raw));
    EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << "a replacement character";
}

const std::string shownDevice = "tty\\x1b[31m\\x07\\x81";
const std::string shownProfile = "prof\\x1b]2;x\\x07\\xff/win.ini";

TEST_F(EscapedNames, ThroughEveryOutputOfTheCommandLine)
{
    ProgramRun ports = run({"--profile", profile, "--ports"});
    EXPECT_EQ(ports.status, 0) << ports.err;
    expectNothingRaw("--ports", ports.out + ports.err);
    const std::vector<std::string> shown = lines(ports.out);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_NE(shown[0].find(shownProfile), std::string::npos) << shown[0];
    // The device, and the reason that names it.
    EXPECT_EQ(occurrences(shown[1], shownDevice), 2) << shown[1];

    ProgramRun mapped = run({"--profile", profile, "--map", "COM2=/dev/null"});
    EXPECT_EQ(mapped.status, 0) << mapped.err;
    expectNothingRaw("--map", mapped.out + mapped.err);
    EXPECT_NE(mapped.out.find("eingetragen in " + folder + "/" + shownProfile), std::string::npos)
        << mapped.out;

    ProgramRun sent = run({"--profile", profile, "--send", "pc"});
    EXPECT_EQ(sent.status, 2) << sent.out << sent.err;
    expectNothingRaw("--send", sent.out + sent.err);
    EXPECT_NE(sent.err.find(shownDevice + " ist nicht vorhanden"), std::string::npos) << sent.err;
    EXPECT_NE(sent.out.find(shownDevice + " ist nicht vorhanden"), std::string::npos)
        << "the error box, printed: " << sent.out;
    const std::string log = readAll(folder + "/state/revuvodi/exchange.log");
    expectNothingRaw("the exchange log", log);
    EXPECT_NE(log.find("COM1 = " + folder + "/" + shownDevice + ", 9600 Baud"), std::string::npos)
        << log;
    EXPECT_NE(log.find("-- kann COM1 nicht \xC3\xB6"
                       "ffnen: " +
                       folder + "/" + shownDevice),
              std::string::npos)
        << log;

    ProgramRun history = run({"--profile", profile, "--history"});
    EXPECT_EQ(history.status, 0) << history.err;
    expectNothingRaw("--history", history.out + history.err);
    EXPECT_NE(history.out.find("An\\x1b[5mlage"), std::string::npos) << history.out;

    // The protocol's reasons: a file that cannot be written, a set that is not there.
    ProgramRun protocol = run({"--profile", profile, "--protocol", "An\x1b[5mlage", "--output",
                               folder + "/no\x1b[1m/p.pdf"});
    EXPECT_EQ(protocol.status, 2) << protocol.err;
    expectNothingRaw("--protocol", protocol.out + protocol.err);
    EXPECT_NE(protocol.err.find("nach " + folder + "/no\\x1b[1m/p.pdf geschrieben"),
              std::string::npos)
        << protocol.err;
    ProgramRun noSet = run({"--profile", profile, "--protocol", "X\x07", "--output", "p.pdf"});
    EXPECT_EQ(noSet.status, 2) << noSet.err;
    expectNothingRaw("--protocol", noSet.out + noSet.err);
    EXPECT_NE(noSet.err.find("X\\x07"), std::string::npos) << noSet.err;

    // The profile's own message, for a profile that is a folder.
    const std::string folderProfile = profileFolder + "/dir\x1b[1m.ini";
    ASSERT_EQ(mkdir(folderProfile.c_str(), 0700), 0);
    ProgramRun refused = run({"--profile", folderProfile, "--map", "COM2=/dev/null"});
    EXPECT_EQ(refused.status, 1) << refused.err;
    expectNothingRaw("the profile's message", refused.out + refused.err);
    EXPECT_NE(refused.err.find("prof\\x1b]2;x\\x07\\xff/dir\\x1b[1m.ini: ist ein Ordner"),
              std::string::npos)
        << refused.err;

    // What the user typed, in an option's error.
    ProgramRun wrong = run({"--send", "\x1b[2J\x07"});
    EXPECT_EQ(wrong.status, 2);
    expectNothingRaw("an option's error", wrong.out + wrong.err);
    EXPECT_NE(wrong.err.find("\\x1b[2J\\x07"), std::string::npos) << wrong.err;
}

TEST_F(EscapedNames, InTheWindowsErrorBox)
{
    instanceHandle = PlatformInstance();
    mainWindow = createOwnerWindow(WS_OVERLAPPEDWINDOW);
    std::vector<std::string> boxes;
    PlatformSetMessageBoxHook([&boxes](HWND, LPCSTR text, LPCSTR, UINT) {
        boxes.emplace_back(text);
        return IDOK;
    });
    setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    PlatformSetProfilePath(profile.c_str());
    loadSettings(mainWindow);
    loadPortSettings();
    AdapterPort.commId = -1;
    ExchangeHostRecord program = ExchangeHost;
    ExchangeHost.offerInterfaceDialog = [] {};
    DLGPROC procedure = MakeProcInstance(pcSideExchangeProc, instanceHandle);
    DialogBox(instanceHandle, "Send", mainWindow, procedure);
    FreeProcInstance(procedure);
    ExchangeHost = program;
    DestroyWindow(mainWindow);
    mainWindow = nullptr;

    ASSERT_EQ(boxes.size(), 1u);
    // The box's text is Windows-1252: its own letters stay, the device's bytes do not.
    for (char raw : {'\x1b', '\x07', '\x81'})
        EXPECT_EQ(boxes[0].find(raw), std::string::npos) << visible(boxes[0]);
    EXPECT_EQ(boxes[0].rfind("kann COM1 nicht \xF6"
                             "ffnen\n" +
                                 folder + "/" + shownDevice + " ist nicht vorhanden",
                             0),
              0u)
        << visible(boxes[0]);
}

} // namespace
