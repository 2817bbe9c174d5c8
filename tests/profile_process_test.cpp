// SPDX-License-Identifier: MIT
// Other processes writing the profile: seen at once, killed at any moment, writing together.
#include "tests/profile_fixture.h"
#include "tests/writer_process.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

class profile_process : public ProfileTest
{
  protected:
    // Starts profile_writer (see there) with the given arguments after the path; it begins
    // once its standard input, stdinFd, reaches its end, and tells of its first write on
    // startedFd.
    pid_t startWriter(const std::vector<std::string>& args, int stdinFd, int startedFd = -1)
    {
        return startWriterProcess(withPath(args), stdinFd, startedFd);
    }
    pid_t startWriterNow(const std::vector<std::string>& args, int startedFd = -1)
    {
        return startWriterProcessNow(withPath(args), startedFd);
    }
    std::vector<std::string> withPath(const std::vector<std::string>& args) const
    {
        std::vector<std::string> all{PROFILE_WRITER, path};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
    // "win.ini.tmp." and six letters or digits, as every write names its temporary file.
    static bool isTempName(const std::string& name)
    {
        const std::string stem = "win.ini.tmp.";
        return name.size() == stem.size() + 6 && name.compare(0, stem.size(), stem) == 0 &&
               std::all_of(name.begin() + static_cast<std::ptrdiff_t>(stem.size()), name.end(),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    }
    std::set<std::string> folderEntries() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.insert(entry.path().filename());
        return names;
    }
};

TEST_F(profile_process, ReaderSeesAnotherProcesssWriteAtOnce)
{
    writeFile("[Sec]\r\nK7=old\r\n");
    EXPECT_EQ(get("Sec", "K7"), "old");
    ASSERT_EQ(exitCode(startWriterNow({"Sec", "K", "7", "7", "0"})), 0);
    EXPECT_EQ(get("Sec", "K7"), "7");
    ASSERT_EQ(exitCode(startWriterNow({"Sec", "K", "8", "8", "0"})), 0);
    EXPECT_EQ(get("Sec", "K7"), "7");
    EXPECT_EQ(GetProfileInt("Sec", "K8", 0), 8u);
}

// The writer counts i = 5, 6, ... into KEY<i % 5>. Whenever it dies, the file must be the
// state after some whole number of writes: each KEYj holds the last i with i % 5 == j, and
// every byte around them is as it was.
TEST_F(profile_process, KilledWriterLeavesTheOldOrTheNewFile)
{
    const std::string head = "; von einem anderen Programm\r\n[windows]\r\nBeep=yes\r\n\r\n";
    const std::string tail = "\r\n[Andere]\r\nWert=\xE4\xF6\xFC\n";
    auto fileFor = [&](const std::array<long, 5>& values) {
        std::string bytes = head + "[Crash]\r\n";
        for (int j = 0; j < 5; ++j)
            bytes += "KEY" + std::to_string(j) + "=" + std::to_string(values[j]) + "\r\n";
        return bytes + tail;
    };
    std::array<long, 5> values{0, 1, 2, 3, 4};
    writeFile(fileFor(values));

    std::mt19937 random(4711);
    long next = 5;
    const int rounds = 300;
    int killedWhileWriting = 0;
    for (int round = 0; round < rounds; ++round) {
        int started[2];
        ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
        pid_t pid = startWriterNow({"Crash", "KEY", std::to_string(next), "-1", "5"}, started[1]);
        ASSERT_GT(pid, 0);
        close(started[1]);
        char byte;
        EXPECT_EQ(read(started[0], &byte, 1), 1) << "the writer did not start";
        close(started[0]);
        timespec pause{0, static_cast<long>(random() % 10'000'000)};
        nanosleep(&pause, nullptr);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        long last = next - 1;
        for (int j = 0; j < 5; ++j) {
            values[j] = GetProfileInt("Crash", ("KEY" + std::to_string(j)).c_str(), -1);
            last = std::max(last, values[j]);
        }
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(values[j] % 5, j) << "round " << round;
            EXPECT_GT(values[j], last - 5) << "round " << round << " key " << j;
        }
        ASSERT_EQ(fileBytes(), fileFor(values)) << "round " << round;
        // A writer killed in the middle may leave its temporary file, no more: the next
        // writer removes it.
        int temps = 0;
        for (const std::string& name : folderEntries()) {
            ASSERT_TRUE(name == "win.ini" || name == "win.ini.lock" || isTempName(name)) << name;
            temps += isTempName(name) ? 1 : 0;
        }
        ASSERT_LE(temps, 1) << "round " << round;
        killedWhileWriting += temps;
        next = last + 1;
    }
    EXPECT_GE(next, 5 + rounds) << "each round's writer wrote once at least";
    std::printf("%d writers killed, %d of them with a temporary file, %ld writes in all\n", rounds,
                killedWhileWriting, next - 5);

    // After all those deaths, with perhaps a temporary file left, a writer works as usual.
    ASSERT_EQ(exitCode(startWriterNow(
                  {"Crash", "KEY", std::to_string(next), std::to_string(next + 9), "5"})),
              0);
    for (int j = 0; j < 5; ++j)
        values[j] = next + 5 + ((j - next - 5) % 5 + 5) % 5;
    EXPECT_EQ(fileBytes(), fileFor(values));
    EXPECT_EQ(folderEntries(), (std::set<std::string>{"win.ini", "win.ini.lock"}));
}

TEST_F(profile_process, TwoWritersAtOnceLoseNothing)
{
    writeFile("[Andere]\r\nx=1\r\n");
    int go[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    const int count = 300;
    pid_t a = startWriter({"Beide", "A", "0", std::to_string(count - 1), "0"}, go[0]);
    pid_t b = startWriter({"Beide", "B", "0", std::to_string(count - 1), "0"}, go[0]);
    close(go[0]);
    close(go[1]); // both start now
    EXPECT_EQ(exitCode(a), 0);
    EXPECT_EQ(exitCode(b), 0);

    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(GetProfileInt("Beide", ("A" + std::to_string(i)).c_str(), -1), UINT(i));
        EXPECT_EQ(GetProfileInt("Beide", ("B" + std::to_string(i)).c_str(), -1), UINT(i));
    }
    std::vector<char> list(count * 2 * 6 + 2);
    GetProfileString("Beide", nullptr, "", list.data(), static_cast<int>(list.size()));
    int keys = 0;
    for (const char* name = list.data(); *name; name += std::strlen(name) + 1)
        ++keys;
    EXPECT_EQ(keys, 2 * count);
    EXPECT_EQ(get("Andere", "x"), "1");
}

} // namespace
