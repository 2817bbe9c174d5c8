// SPDX-License-Identifier: MIT
// `revuvodi --check eib` as a process without a display, against the simulated adapter on a
// pseudo-terminal reached through the profile's port mapping: an adapter freshly configured
// by the EIB side's exchange matches; after a register was changed behind the program's back
// and the adapter was switched off and on, the difference is named; what the adapter received
// from the check holds no write, its stored profile stays as it was; the log and the history
// keep each check as a check.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "program_run.h"
#include "sim_process.h"
#include "test_files.h"

namespace
{

const char everyQuery[] = "AT\nATE0Q0\nATI\nATS27?\nATS28?\nATS59?\nATS96?\nATS99?\nAT&V\n";

// A command typed to the adapter by someone else (a terminal program): sent as is, answered
// within the deadline with "OK".
bool typeToAdapter(const std::string& device, const std::string& command)
{
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool written =
        write(fd, command.data(), command.size()) == static_cast<ssize_t>(command.size());
    std::string reply;
    QElapsedTimer clock;
    clock.start();
    while (written && reply.find("OK\r\n") == std::string::npos && clock.elapsed() < 10000) {
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, 100) > 0) {
            char bytes[256];
            ssize_t count = read(fd, bytes, sizeof bytes);
            if (count > 0)
                reply.append(bytes, static_cast<std::size_t>(count));
        }
    }
    close(fd);
    return reply.find("OK\r\n") != std::string::npos;
}

class CheckCommand : public testing::Test
{
  protected:
    std::string folder;
    std::string profile;
    std::string store; // the adapter's stored profile across its restarts
    SimProcess adapter;

    void SetUp() override
    {
        char dir[] = "/tmp/revuvodi-check-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        folder = dir;
        profile = folder + "/win.ini";
        store = folder + "/eib.profile";
    }
    void TearDown() override
    {
        adapter.stop();
        removeTree(folder);
    }

    // Switches the adapter on (again) with its stored profile; COM1 leads to it.
    void switchOn()
    {
        adapter.stop();
        ASSERT_TRUE(adapter.start({"--store", store}));
        std::ofstream(profile, std::ios::binary)
            << "[ZELK_REVUVODI]\r\nCOM=COM1\r\nBAUD=9600\r\nLOCAL_MSN=12\r\n"
            << "CURRPAR=Anlage\r\nAnlage=X3 2 N012 M345 T20\r\n"
            << "[SerialDevices]\r\nCOM1=" << adapter.slave << "\r\n";
    }

    // The program's exchange log and history under the test's folder.
    Environment homes() const { return underHomes(folder + "/state", folder + "/data"); }
    ProgramRun check() { return runProgram({"--profile", profile, "--check", "eib"}, homes()); }
};

// Every byte the check sent: the queries and nothing else, so no factory reset ("&F"), no
// store ("&w"), no register or MSN write ("="), no dial ("ATD").
void expectNoWrite(const std::string& received)
{
    EXPECT_EQ(received, everyQuery);
    for (const char* write : {"&F", "&f", "&W", "&w", "=", "ATD"})
        EXPECT_EQ(received.find(write), std::string::npos) << write;
}

TEST_F(CheckCommand, MatchesAFreshConfigurationAndNamesALaterChange)
{
    switchOn();
    ProgramRun configured = runProgram({"--profile", profile, "--send", "eib"}, homes());
    ASSERT_EQ(configured.status, 0) << configured.out << configured.err;

    // Switched off and on: the check reads what was stored.
    switchOn();
    const std::string stored = readAll(store);
    ProgramRun matching = check();
    EXPECT_EQ(matching.status, 0) << matching.out << matching.err;
    ASSERT_FALSE(lines(matching.out).empty()) << matching.err;
    EXPECT_EQ(lines(matching.out).back(), "Trivo21 stimmt mit der Konfiguration \xC3\xBC"
                                          "berein");
    expectNoWrite(adapter.received());
    EXPECT_EQ(readAll(store), stored) << "the adapter stored nothing";

    // Someone sets S59 to 0 and stores it; the adapter is switched off and on.
    ASSERT_TRUE(typeToAdapter(adapter.slave, "ATS59=0&w\r"));
    switchOn();
    ProgramRun differing = check();
    EXPECT_EQ(differing.status, 1) << differing.out << differing.err;
    std::vector<std::string> printed = lines(differing.out);
    ASSERT_GE(printed.size(), 2u) << differing.err;
    EXPECT_EQ(printed[printed.size() - 2], "Trivo21 weicht von der Konfiguration ab:");
    EXPECT_EQ(printed.back(), "S59 ist 0, erwartet 2");
    expectNoWrite(adapter.received());

    // The exchange log tells the two checks from the configuration.
    std::string log = readAll(folder + "/state/revuvodi/exchange.log");
    EXPECT_EQ(occurrences(log, ", EIB-Seite (Pr\xC3\xBC"
                               "fung), COM1 = "),
              2)
        << log;
    EXPECT_NE(log.find("== Trivo21 weicht von der Konfiguration ab:\\r\\nS59 ist 0, erwartet 2"),
              std::string::npos)
        << log;
    // So does the history: the configuration, then the two checks with their end texts.
    ProgramRun history = runProgram({"--history"}, homes());
    EXPECT_EQ(history.status, 0) << history.err;
    std::vector<std::string> rows = lines(history.out);
    ASSERT_EQ(rows.size(), 4u) << history.out;
    EXPECT_EQ(rows[1].find("(Pr\xC3\xBC"
                           "fung)"),
              std::string::npos)
        << rows[1];
    EXPECT_NE(rows[2].find("EIB-Seite (Pr\xC3\xBC"
                           "fung)"),
              std::string::npos)
        << rows[2];
    EXPECT_NE(rows[2].find("Trivo21 stimmt mit der Konfiguration"), std::string::npos) << rows[2];
    EXPECT_NE(rows[3].find("S59 ist 0, erwartet 2"), std::string::npos) << rows[3];
}

// An adapter that was never configured differs in its MSN; one whose listing lacks the S96
// line cannot be read whole. Neither is written to.
TEST_F(CheckCommand, NeverConfiguredDiffersAndAListingWithoutS96IsUnreadable)
{
    switchOn();
    ProgramRun factory = check();
    EXPECT_EQ(factory.status, 1) << factory.out << factory.err;
    EXPECT_NE(factory.out.find("MSN fehlt, erwartet 345"), std::string::npos) << factory.out;
    EXPECT_NE(factory.out.find("S59 ist 0, erwartet 2"), std::string::npos) << factory.out;
    expectNoWrite(adapter.received());

    adapter.stop();
    ASSERT_TRUE(adapter.start({"--eib", "missing"}));
    std::ofstream(profile, std::ios::binary)
        << "[ZELK_REVUVODI]\r\nCOM=COM1\r\nBAUD=9600\r\nLOCAL_MSN=12\r\n"
        << "CURRPAR=Anlage\r\nAnlage=X3 2 N012 M345 T20\r\n"
        << "[SerialDevices]\r\nCOM1=" << adapter.slave << "\r\n";
    ProgramRun unreadable = check();
    EXPECT_EQ(unreadable.status, 1) << unreadable.out << unreadable.err;
    ASSERT_FALSE(lines(unreadable.out).empty());
    EXPECT_EQ(lines(unreadable.out).back(), "keine S96-Zeile in AT&V");
    expectNoWrite(adapter.received());
}

TEST_F(CheckCommand, CallsThatCannotStart)
{
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* said; // on stderr
    };
    std::ofstream(profile, std::ios::binary)
        << "[ZELK_REVUVODI]\r\nBAUD=9600\r\nLOCAL_MSN=12\r\nCURRPAR=Anlage\r\n"
        << "Anlage=X3 2 N012 M345 T20\r\n";
    const Case cases[] = {
        {{"--check", "pc"}, 2, "--check erwartet eib"},
        {{"--check", "e\x1b[2Jib"}, 2, "--check erwartet eib, nicht „e\\x1b[2Jib“"},
        {{"--check", "eib", "--timeout", "0"}, 2, "--timeout erwartet Sekunden von 1 bis 86400"},
        {{"--check"}, 2, "braucht einen Wert"},
        {{"--check", "eib", "--send", "eib"}, 2, "gehen nur einzeln"},
        {{"--profile", profile, "--check", "eib"}, 2, "COM oder BAUD fehlt im Profil"},
    };
    for (const Case& c : cases) {
        ProgramRun run = runProgram(c.arguments, homes());
        EXPECT_EQ(run.status, c.status) << c.arguments.front() << ": " << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
}

} // namespace
