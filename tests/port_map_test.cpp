// SPDX-License-Identifier: MIT
// `revuvodi --map COMn=DEVICE` as a process, with devices that cannot be stored as they were
// typed: each is refused with exit status 2 and its reason on stderr (control characters
// escaped there, never raw), and the profile keeps every byte, with no lock or other file
// made beside it. What can be stored is stored as typed; a read-only profile is kept.
#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "program_run.h"
#include "test_files.h"

namespace
{

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    return names;
}

const std::string profileBytes = "; von Hand\r\n[ZELK_REVUVODI]\r\nCOM=COM1\r\n\r\n"
                                 "[SerialDevices]\r\nCOM2=/dev/ttyUSB1\r\n";

class PortMap : public testing::Test
{
  protected:
    std::string root, folder, profile;

    void SetUp() override
    {
        std::string pattern = "/tmp/revuvodi-map-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = root + "/profile";
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        profile = folder + "/win.ini";
        writeAll(profile, profileBytes);
    }
    void TearDown() override { removeTree(root); }

    ProgramRun map(const std::string& assignment)
    {
        // Its exchange log beside the profile's folder, which holds the profile alone.
        return runProgram({"--profile", profile, "--map", assignment}, underHomes(root, root));
    }
};

TEST_F(PortMap, DevicesThatCannotBeStoredAsTypedAreRefusedAndTheProfileStays)
{
    const std::string tooLong = "/dev/serial/" + std::string(PATH_MAX - 13, 'a');
    const struct {
        const char* name;
        std::string device;
        std::string reason; // part of the line on stderr
    } cases[] = {
        {"a character Windows-1252 has not", "/dev/serial/by-id/usb-\xD0\x96-port0",
         "\xE2\x80\x9E\xD0\x96\xE2\x80\x9C, das das Profil (Windows-1252) nicht speichern kann"},
        {"bytes that are no UTF-8", "/dev/\xFF\xFE", "Bytes, die in UTF-8 kein Zeichen sind"},
        {"a continuation byte alone", "/dev/tty\x80", "Bytes, die in UTF-8 kein Zeichen sind"},
        {"an overlong slash", "/dev\xC0\xAFttyS0", "Bytes, die in UTF-8 kein Zeichen sind"},
        {"a line feed", "/dev/ttyUSB0\nCOM3=/dev/ttyS0", "das Steuerzeichen \\n"},
        {"a carriage return", "/dev/tty\rUSB0", "das Steuerzeichen \\r"},
        {"an escape sequence", "/dev/tty\x1B]2;x\x07USB0", "das Steuerzeichen \\x1b"},
        {"a tab", "/dev/tty\tUSB0", "das Steuerzeichen \\x09"},
        {"delete", "/dev/tty\x7FUSB0", "das Steuerzeichen \\x7f"},
        {"a C1 control",
         "/dev/tty\xC2\x9B"
         "2J",
         "das Steuerzeichen \\xc2\\x9b"},
        {"a relative path", "ttyUSB0", "braucht den vollst\xC3\xA4ndigen Pfad"},
        {"a blank before the path", " /dev/ttyUSB0", "braucht den vollst\xC3\xA4ndigen Pfad"},
        {"a path of PATH_MAX bytes", tooLong + "b",
         "ist " + std::to_string(PATH_MAX) + " Bytes lang"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = map("COM1=" + c.device);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("revuvodi: --map", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(occurrences(run.err, "\n"), 1) << run.err;
        for (char b : run.err.substr(0, run.err.size() - 1))
            EXPECT_FALSE(static_cast<unsigned char>(b) < 0x20 || b == '\x7F')
                << "raw control byte on stderr: " << run.err;
        EXPECT_EQ(readAll(profile), profileBytes);
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"win.ini"}) << "no lock file";
    }

    // One byte shorter fits, and so does every character the profile's code page holds.
    const struct {
        std::string device;
        std::string stored; // Windows-1252
    } stored[] = {
        {tooLong, tooLong},
        {"/dev/serial/by-id/usb-M\xC3\xBCller_\xE2\x82\xAC-if00",
         "/dev/serial/by-id/usb-M\xFCller_\x80-if00"},
    };
    for (const auto& s : stored) {
        SCOPED_TRACE(s.device.substr(0, 40));
        const ProgramRun run = map("COM1=" + s.device);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(readAll(profile).find("\r\nCOM1=" + s.stored + "\r\n"), std::string::npos);
    }
}

// A read-only profile (its folder writable): --map changes nothing, says so once with the
// profile's path, and exits with 1.
TEST_F(PortMap, ReadOnlyProfileIsKept)
{
    ASSERT_EQ(chmod(profile.c_str(), 0444), 0);
    const PathSeen before = PathSeen::of(profile);
    const ProgramRun run = map("COM1=/dev/ttyUSB0");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(occurrences(run.err, profile), 1) << run.err;
    EXPECT_NE(run.err.find(profile + ": ist schreibgesch\xC3\xBCtzt"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("revuvodi: --map: COM1 wurde nicht zugeordnet\n"), std::string::npos)
        << run.err;
    EXPECT_TRUE(PathSeen::of(profile) == before) << "bytes, mode and inode as they were";
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"win.ini"});
}

} // namespace
