// SPDX-License-Identifier: MIT
// Other copies of the program writing the history: two at once, and one killed at any moment.
#include "tests/history_fixture.h"
#include "tests/writer_process.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

class HistoryProcessTest : public HistoryTest
{
  protected:
    // Starts history_writer (see there) for the set; it begins once its standard input,
    // stdinFd, reaches its end, and tells of its first row on startedFd.
    pid_t startWriter(const std::string& set, long first, long last, int stdinFd,
                      int startedFd = -1)
    {
        return startWriterProcess(args(set, first, last), stdinFd, startedFd);
    }
    pid_t startWriterNow(const std::string& set, long first, long last, int startedFd = -1)
    {
        return startWriterProcessNow(args(set, first, last), startedFd);
    }
    std::vector<std::string> args(const std::string& set, long first, long last) const
    {
        return {HISTORY_WRITER, path, set, std::to_string(first), std::to_string(last)};
    }
    void removeHistory()
    {
        for (const char* end : {"", "-wal", "-shm"})
            std::filesystem::remove(path + end);
    }
};

TEST_F(HistoryProcessTest, TwoWritersAtOnceLoseNoRow)
{
    int go[2];
    ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
    const int count = 300;
    auto start = std::chrono::steady_clock::now();
    pid_t window = startWriter("Fenster", 0, count - 1, go[0]);
    pid_t send = startWriter("Senden", 0, count - 1, go[0]);
    close(go[0]);
    close(go[1]); // both start now, on a history that neither has made yet
    EXPECT_EQ(exitCode(window), 0);
    EXPECT_EQ(exitCode(send), 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    for (const char* set : {"Fenster", "Senden"}) {
        RowsRead read = readHistory(set);
        ASSERT_EQ(read.result, count) << set << ": " << historyProblem();
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(read.rows[static_cast<std::size_t>(i)].outcome.startedAt, i) << set;
    }
    EXPECT_EQ(readHistory(nullptr).result, 2 * count);
    EXPECT_EQ(queryFile(path, "PRAGMA integrity_check"), "ok");
    std::printf("%d rows by two writers at once in %.2f s\n", 2 * count, seconds);
}

// The writer appends rows i = next, next + 1, ... until it is killed. Whenever it dies, the
// file passes SQLite's integrity check and holds every row it committed, without a gap. Now
// and then the history is removed first and the writer killed while it makes the file.
TEST_F(HistoryProcessTest, KilledWriterLeavesAWholeHistory)
{
    std::mt19937 random(4711);
    long next = 0;
    long kept = 0; // rows in the file now
    const int rounds = 200;
    int killedAtStart = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const bool atStart = round % 10 == 0;
        if (atStart) {
            removeHistory();
            kept = 0;
            ++killedAtStart;
        }
        int started[2];
        ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
        pid_t pid = startWriterNow("Kill", next, -1, atStart ? -1 : started[1]);
        ASSERT_GT(pid, 0);
        close(started[1]);
        if (!atStart) {
            char byte;
            EXPECT_EQ(read(started[0], &byte, 1), 1) << "the writer did not start";
        }
        close(started[0]);
        timespec pause{0, static_cast<long>(random() % (atStart ? 3'000'000 : 10'000'000))};
        nanosleep(&pause, nullptr);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        if (!std::filesystem::exists(path)) {
            ASSERT_TRUE(atStart);
            continue;
        }
        ASSERT_EQ(queryFile(path, "PRAGMA integrity_check"), "ok");
        RowsRead read = readHistory(nullptr);
        ASSERT_GE(read.result, kept) << historyProblem();
        for (std::size_t i = static_cast<std::size_t>(kept); i < read.rows.size(); ++i)
            ASSERT_EQ(read.rows[i].outcome.startedAt, next + static_cast<long>(i) - kept)
                << "rows are whole and in order";
        next += read.result - kept;
        kept = read.result;
    }
    std::printf("%d writers killed (%d while making the file), %ld rows in all\n", rounds,
                killedAtStart, next);
    EXPECT_GE(next, rounds - killedAtStart) << "each round's writer wrote once at least";

    // After all those deaths a writer works as usual.
    ASSERT_EQ(exitCode(startWriterNow("Kill", next, next + 9)), 0);
    EXPECT_EQ(readHistory(nullptr).result, kept + 10);
}

} // namespace
