// SPDX-License-Identifier: MIT
// Profiles that are not what they seem: something other than a regular file at the path or
// at the lock's, files and symlinks planted under the names a write could use for its
// temporary file, a folder that cannot be written and a disk that fills up. Reads never
// wait, writes never follow, replace or lose anything, and each problem is said once.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "platform/profile.h"
#include "test_files.h"

namespace
{

const std::string oldProfile = "[Sec]\r\nK=old\r\n";

class HostileProfile : public testing::Test
{
  protected:
    std::string root;

    void SetUp() override
    {
        std::string pattern = "/tmp/profile_hostile.XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        PlatformSetProfilePath(nullptr);
        PlatformSetProfileTempSeed(0);
        PlatformFailProfileWrites(0);
        removeTree(root);
    }

    static std::string get(const char* key)
    {
        char buffer[64];
        GetProfileString("Sec", key, "dflt", buffer, sizeof buffer);
        return buffer;
    }
};

struct HostileCase {
    const char* name;
    // Makes the hostile thing in folder for the profile path; false: not possible here.
    std::function<bool(const std::string& folder, const std::string& path)> make;
    const char* read;                   // what a read of K gives
    bool writes;                        // whether a write of K succeeds
    bool saysRead;                      // a line on stderr about reading
    bool saysWrite;                     // a line on stderr about writing
    std::vector<std::string> untouched; // paths (relative to the folder) left as they were
};

TEST_F(HostileProfile, NothingWaitsFollowsReplacesOrIsLost)
{
    const std::vector<HostileCase> cases = {
        {"fifo",
         [](auto&, auto& p) { return mkfifo(p.c_str(), 0600) == 0; },
         "dflt",
         false,
         true,
         true,
         {"win.ini"}},
        {"socket",
         [](auto&, auto& p) { return bindSocketAt(p); },
         "dflt",
         false,
         true,
         true,
         {"win.ini"}},
        {"directory",
         [](auto&, auto& p) { return mkdir(p.c_str(), 0700) == 0; },
         "dflt",
         false,
         true,
         true,
         {"win.ini"}},
        {"symlink to /dev/null",
         [](auto&, auto& p) { return symlink("/dev/null", p.c_str()) == 0; },
         "dflt",
         false,
         true,
         true,
         {"win.ini"}},
        {"device node",
         [](auto&, auto& p) {
             return asRoot() && mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         },
         "dflt",
         false,
         true,
         true,
         {"win.ini"}},
        {"dangling symlink",
         [](auto& f, auto& p) { return symlink((f + "/nowhere").c_str(), p.c_str()) == 0; },
         "dflt",
         false,
         false,
         true,
         {"win.ini", "nowhere"}},
        {"mode 000, not root",
         [](auto&, auto& p) {
             writeAll(p, oldProfile);
             return !asRoot() && chmod(p.c_str(), 0) == 0;
         },
         "dflt",
         false,
         true,
         true,
         {"win.ini"}},
        {"mode 000, root reads and keeps the mode",
         [](auto&, auto& p) {
             writeAll(p, oldProfile);
             return asRoot() && chmod(p.c_str(), 0) == 0;
         },
         "old",
         true,
         false,
         false,
         {}},
        {"read-only folder, not root",
         [](auto& f, auto& p) {
             writeAll(p, oldProfile);
             return !asRoot() && chmod(f.c_str(), 0555) == 0;
         },
         "old",
         false,
         false,
         true,
         {"win.ini"}},
        {"lock file is a FIFO",
         [](auto&, auto& p) {
             writeAll(p, oldProfile);
             return mkfifo((p + ".lock").c_str(), 0600) == 0;
         },
         "old",
         false,
         false,
         true,
         {"win.ini", "win.ini.lock"}},
        {"lock file is a symlink",
         [](auto& f, auto& p) {
             writeAll(p, oldProfile);
             return symlink((f + "/elsewhere").c_str(), (p + ".lock").c_str()) == 0;
         },
         "old",
         false,
         false,
         true,
         {"win.ini", "win.ini.lock", "elsewhere"}},
        {"full disk",
         [](auto&, auto& p) {
             writeAll(p, oldProfile);
             PlatformFailProfileWrites(ENOSPC);
             return true;
         },
         "old",
         false,
         false,
         true,
         {"win.ini"}},
    };

    int n = 0;
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = root + "/" + std::to_string(n++);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string path = folder + "/win.ini";
        if (!c.make(folder, path)) {
            std::printf("[ SKIPPED  ] row \"%s\" (needs %s)\n", c.name,
                        asRoot() ? "a non-root user" : "root");
            chmod(folder.c_str(), 0700);
            continue;
        }
        std::vector<PathSeen> before;
        for (const std::string& name : c.untouched)
            before.push_back(PathSeen::of(folder + "/" + name));
        PlatformSetProfilePath(path.c_str());

        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(get("K"), c.read);
        EXPECT_EQ(get("K"), c.read);
        EXPECT_EQ(WriteProfileString("Sec", "K", "new") != FALSE, c.writes);
        EXPECT_EQ(WriteProfileString("Sec", "L", "new") != FALSE, c.writes);
        const auto took = std::chrono::steady_clock::now() - start;
        const std::string said = testing::internal::GetCapturedStderr();
        PlatformFailProfileWrites(0);

        EXPECT_LT(took, std::chrono::seconds(1));
        EXPECT_EQ(occurrences(said, "nicht gelesen"), c.saysRead ? 1 : 0) << said;
        EXPECT_EQ(occurrences(said, "nicht gespeichert"), c.saysWrite ? 1 : 0) << said;
        if (!said.empty()) {
            EXPECT_NE(said.find(folder), std::string::npos) << "the path is named: " << said;
        }
        for (std::size_t i = 0; i < c.untouched.size(); ++i)
            EXPECT_TRUE(PathSeen::of(folder + "/" + c.untouched[i]) == before[i]) << c.untouched[i];
        EXPECT_FALSE(PathSeen::of("/dev/null.lock").exists);
        if (c.writes) {
            EXPECT_EQ(get("K"), "new");
            struct stat st = {};
            ASSERT_EQ(lstat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0u) << "the mode is kept";
        }
        // No temporary file is left by a write that failed.
        chmod(folder.c_str(), 0700);
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                << entry.path();
    }
}

// Files and symlinks planted under every name that a write would try for its temporary file
// (known here through the test seed) are passed over and left as they were; a symlink is
// never followed, and the write still replaces the profile.
TEST_F(HostileProfile, PlantedTemporaryNamesArePassedOver)
{
    const std::string path = root + "/win.ini";
    writeAll(path, oldProfile);
    writeAll(root + "/victim", "victim\n");
    const unsigned seed = 4711;
    std::vector<std::string> planted;
    for (int n = 0; n < 6; ++n)
        planted.push_back(ProfileTempName(path, seed, n));
    writeAll(planted[0], "planted\n");
    ASSERT_EQ(symlink((root + "/victim").c_str(), planted[1].c_str()), 0);
    ASSERT_EQ(symlink((root + "/ghost").c_str(), planted[2].c_str()), 0);
    ASSERT_EQ(mkfifo(planted[3].c_str(), 0600), 0);
    ASSERT_EQ(mkdir(planted[4].c_str(), 0700), 0);
    ASSERT_EQ(symlink((root + "/victim").c_str(), (path + ".tmp").c_str()), 0);
    planted.pop_back(); // the sixth name is free: the write takes it
    planted.push_back(path + ".tmp");
    planted.push_back(root + "/victim");
    std::vector<PathSeen> before;
    for (const std::string& p : planted)
        before.push_back(PathSeen::of(p));

    PlatformSetProfilePath(path.c_str());
    PlatformSetProfileTempSeed(seed);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(WriteProfileString("Sec", "K", "new"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(readAll(path), "[Sec]\r\nK=new\r\n");
    for (std::size_t i = 0; i < planted.size(); ++i)
        EXPECT_TRUE(PathSeen::of(planted[i]) == before[i]) << planted[i];
    EXPECT_FALSE(PathSeen::of(root + "/ghost").exists) << "a dangling symlink is not followed";
    EXPECT_FALSE(PathSeen::of(ProfileTempName(path, seed, 5)).exists) << "renamed into place";
}

// A write that fails halfway (the disk fills up) leaves the old file whole and no temporary
// file, says so once, and the next write after the disk has room again works.
TEST_F(HostileProfile, FullDiskKeepsTheOldFileAndSaysItOnce)
{
    const std::string path = root + "/win.ini";
    writeAll(path, oldProfile);
    PlatformSetProfilePath(path.c_str());
    PlatformFailProfileWrites(ENOSPC);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(WriteProfileString("Sec", "K", "new"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(occurrences(said, "\n"), 1) << said;
    EXPECT_NE(said.find(path), std::string::npos);
    EXPECT_NE(said.find(std::strerror(ENOSPC)), std::string::npos) << said;
    EXPECT_EQ(readAll(path), oldProfile);
    EXPECT_EQ(get("K"), "old");
    PlatformFailProfileWrites(0);
    EXPECT_TRUE(WriteProfileString("Sec", "K", "new"));
    EXPECT_EQ(get("K"), "new");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root))
        ++entries;
    EXPECT_EQ(entries, 2) << "win.ini and its lock";
}

// Several keys in one write: one replacement of the file, the same bytes as one write after
// the other, nothing at all when nothing changes, and nothing when one pair is refused.
TEST_F(HostileProfile, SeveralKeysGoInOneReplacement)
{
    const std::string path = root + "/win.ini";
    writeAll(path, "; Kopf\r\n[Sec]\r\nB=2\r\n\r\n[Other]\r\nx=1\r\n");
    PlatformSetProfilePath(path.c_str());
    const ProfileKeyValue pairs[] = {{"A", "1"}, {"b", "3"}, {"C", " blank "}, {"x", nullptr}};
    const int before = PlatformProfileReplacements();
    EXPECT_TRUE(WriteProfileStrings("Sec", pairs, 4));
    EXPECT_EQ(PlatformProfileReplacements(), before + 1);
    EXPECT_EQ(readAll(path),
              "; Kopf\r\n[Sec]\r\nB=3\r\nA=1\r\nC=\" blank \"\r\n\r\n[Other]\r\nx=1\r\n");
    EXPECT_TRUE(WriteProfileStrings("Sec", pairs, 4));
    EXPECT_EQ(PlatformProfileReplacements(), before + 1) << "nothing changed, nothing written";
    const ProfileKeyValue refused[] = {{"A", "9"}, {"a=b", "1"}};
    EXPECT_FALSE(WriteProfileStrings("Sec", refused, 2));
    EXPECT_EQ(get("A"), "1");
}

} // namespace

// A profile that the user made read-only, in a folder that may be written, is not replaced:
// each write is refused, said once with the path, and leaves the file's bytes, mode and inode
// and no lock or temporary file beside it; reads give what was written for as long as the
// file stays as it is. Made writable again, the file is what reads give and writes change.
TEST_F(HostileProfile, ReadOnlyFileIsKeptAndTheChangesHoldInMemory)
{
    const struct {
        const char* name;
        mode_t mode;
        bool throughLink; // the profile's path is a symlink to the file
    } cases[] = {
        {"0444", 0444, false},
        {"0400", 0400, false},
        {"0444 behind a symlink", 0444, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = root + "/" + std::to_string(n++);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string file = folder + "/real.ini";
        const std::string path = c.throughLink ? folder + "/win.ini" : file;
        writeAll(file, oldProfile);
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        if (c.throughLink) {
            ASSERT_EQ(symlink(file.c_str(), path.c_str()), 0);
        }
        const PathSeen before = PathSeen::of(file);
        PlatformSetProfilePath(path.c_str());

        testing::internal::CaptureStderr();
        EXPECT_FALSE(WriteProfileString("Sec", "K", "new"));
        EXPECT_EQ(get("K"), "new");
        EXPECT_FALSE(WriteProfileString("Sec", "L", "2"));
        EXPECT_EQ(get("K"), "new");
        EXPECT_EQ(get("L"), "2");
        const ProfileKeyValue pairs[] = {{"K", nullptr}, {"M", "3"}};
        EXPECT_FALSE(WriteProfileStrings("Sec", pairs, 2));
        EXPECT_EQ(get("K"), "dflt");
        EXPECT_EQ(get("M"), "3");
        EXPECT_FALSE(WriteProfileString("Sec", nullptr, nullptr));
        EXPECT_EQ(get("L"), "dflt");
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(occurrences(said, "\n"), 1) << said;
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find("schreibgesch\xC3\xBCtzt"), std::string::npos) << said;
        EXPECT_TRUE(PathSeen::of(file) == before) << "bytes, mode and inode as they were";
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename());
        EXPECT_EQ(names.size(), c.throughLink ? 2u : 1u) << "no lock, no temporary file";

        ASSERT_EQ(chmod(file.c_str(), 0644), 0);
        EXPECT_EQ(get("K"), "old") << "the file as it is now";
        EXPECT_EQ(get("L"), "dflt");
        EXPECT_TRUE(WriteProfileString("Sec", "K", "new"));
        EXPECT_EQ(readAll(file), "[Sec]\r\nK=new\r\n");
        struct stat st = {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
}
