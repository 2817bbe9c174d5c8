// SPDX-License-Identifier: MIT
// The simulated adapter as a process, spoken to over its pseudo terminal the way the tool does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// REVUVODI_BUILD_DIR names the build folder; without it, the simulator is looked for beside this
// test program and one folder up (the test programs live in <build>/tests).
std::string SimBinary()
{
    if (const char* dir = std::getenv("REVUVODI_BUILD_DIR"))
        return std::string(dir) + "/revuvodi-adapter-sim";
    std::error_code ec;
    const char* name = "revuvodi-adapter-sim";
    fs::path self = fs::read_symlink("/proc/self/exe", ec).parent_path();
    for (const fs::path& candidate : {self / name, self.parent_path() / name})
        if (fs::exists(candidate, ec))
            return candidate.string();
    return name;
}

int MsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Runs the simulator with its standard output on a pipe.
class SimProcess
{
  public:
    explicit SimProcess(const std::vector<std::string>& args)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::string binary = SimBinary();
        std::vector<char*> argv;
        argv.push_back(binary.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
    }
    ~SimProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0)
            close(out_);
    }

    // All of standard output until `done` holds for it, the pipe closes, or the time is up.
    std::string ReadOutput(int timeoutMs, bool untilLine = false)
    {
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!(untilLine && stdout_.find('\n') != std::string::npos)) {
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, MsLeft(deadline)) <= 0)
                break;
            char buf[4096];
            ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0)
                break;
            stdout_.append(buf, static_cast<size_t>(n));
        }
        return stdout_;
    }

    // The slave device from the first line of output.
    std::string Slave()
    {
        std::string out = ReadOutput(5000, true);
        auto nl = out.find('\n');
        return nl == std::string::npos ? std::string() : out.substr(0, nl);
    }

    // Waits for the process to end by itself; -1 when it is still running after timeoutMs.
    int Wait(int timeoutMs)
    {
        if (pid_ <= 0)
            return -1;
        int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            int rc = poll(&p, 1, timeoutMs);
            close(pidfd);
            if (rc <= 0)
                return -1;
        }
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_)
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    int Terminate()
    {
        if (pid_ <= 0)
            return -1;
        kill(pid_, SIGTERM);
        return Wait(5000);
    }

    bool Started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string stdout_;
};

// The tool's side of the line: the slave opened raw, 8 data bits, 2 stop bits.
class Port
{
  public:
    explicit Port(const std::string& path)
    {
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0)
            return;
        termios t{};
        tcgetattr(fd_, &t);
        cfmakeraw(&t);
        t.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(fd_, TCSANOW, &t);
    }
    ~Port() { Close(); }
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    bool IsOpen() const { return fd_ >= 0; }

    // One byte at a time, as the tool does.
    void Send(const std::string& text, int pauseMs = 2)
    {
        for (char c : text) {
            ASSERT_EQ(write(fd_, &c, 1), 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
    }

    // Reads until `done` holds for what has arrived, or the time is up; arrival times of each
    // byte go to *times when given.
    template <typename Done>
    std::string ReadUntil(Done done, int timeoutMs, std::vector<Clock::time_point>* times = nullptr)
    {
        std::string got;
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done(got)) {
            pollfd p{fd_, POLLIN, 0};
            int rc = poll(&p, 1, MsLeft(deadline));
            if (rc <= 0)
                break;
            char buf[4096];
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) {
                lastReadFailed_ = true;
                break;
            }
            got.append(buf, static_cast<size_t>(n));
            if (times)
                times->insert(times->end(), static_cast<size_t>(n), Clock::now());
        }
        return got;
    }
    std::string ReadFor(int ms)
    {
        return ReadUntil([](const std::string&) { return false; }, ms);
    }
    bool LastReadFailed() const { return lastReadFailed_; }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
    bool lastReadFailed_ = false;
};

// Complete lines (ended by CR or LF), empty ones left out.
std::vector<std::string> Lines(const std::string& raw)
{
    std::vector<std::string> lines;
    std::string cur;
    for (char c : raw) {
        if (c == '\r' || c == '\n') {
            if (!cur.empty())
                lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return lines;
}

bool IsFinal(const std::string& line)
{
    return line == "OK" || line == "ERROR" || line.rfind("CONNECT", 0) == 0 ||
           line.rfind("RELEASE", 0) == 0;
}

// Sends a command and collects the reply lines up to one result code per command line.
std::vector<std::string> Command(Port& port, const std::string& text, int timeoutMs = 2000)
{
    size_t wanted = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    port.Send(text);
    std::string raw = port.ReadUntil(
        [wanted](const std::string& got) {
            auto lines = Lines(got);
            return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), IsFinal)) >=
                   wanted;
        },
        timeoutMs);
    return Lines(raw);
}

using Strings = std::vector<std::string>;

class SimTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        dir_ = fs::path(testing::TempDir()) /
               ("sim_e2e_" + std::to_string(getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts a simulator and opens its port.
    std::unique_ptr<SimProcess> Start(const Strings& args)
    {
        auto p = std::make_unique<SimProcess>(args);
        EXPECT_TRUE(p->Started()) << SimBinary();
        return p;
    }
    std::unique_ptr<Port> Open(SimProcess& sim)
    {
        std::string slave = sim.Slave();
        EXPECT_EQ(slave.rfind("/dev/pts/", 0), 0u) << "first line: '" << slave << "'";
        auto port = std::make_unique<Port>(slave);
        EXPECT_TRUE(port->IsOpen()) << slave;
        return port;
    }

    fs::path dir_;
};

struct HandshakeCase {
    const char* name;
    const char* firmware;
    const char* eib;
};

void PrintTo(const HandshakeCase& c, std::ostream* os)
{
    *os << c.name;
}

class sim_program_handshake : public SimTest, public testing::WithParamInterface<HandshakeCase>
{
};

// The tool's whole configuration exchange, PC side then EIB side.
TEST_P(sim_program_handshake, ToolExchange)
{
    const HandshakeCase& c = GetParam();
    auto sim = Start({"--firmware", c.firmware, "--eib", c.eib});
    auto port = Open(*sim);
    ASSERT_TRUE(port->IsOpen());

    EXPECT_EQ(Command(*port, "AT\n"), (Strings{"AT", "OK"})) << "echo is on after power-up";
    EXPECT_EQ(Command(*port, "AT&F\n"), (Strings{"AT&F", "OK"}));
    EXPECT_EQ(Command(*port, "ATE0Q0\n"), (Strings{"ATE0Q0", "OK"}))
        << "E0 takes effect after its own line";
    EXPECT_EQ(Command(*port, "ATI\n"), (Strings{c.firmware, "OK"}));
    EXPECT_EQ(Command(*port, "AT$M=345\nATS27=1S28=2S96=32S99=3 \n"), (Strings{"OK", "OK"}));
    EXPECT_EQ(Command(*port, "AT$M=\nATS27=0S59=1S28=0S96=32S99=0&w \n"), (Strings{"OK", "OK"}));
    EXPECT_EQ(Command(*port, "ATQ\n"), (Strings{"OK"})) << "Q is Q0";

    Strings listing = Command(*port, "AT&V\n");
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing.back(), "OK");
    EXPECT_NE(std::find(listing.begin(), listing.end(), "E0 Q0 V1"), listing.end());
    EXPECT_NE(std::find(listing.begin(), listing.end(), "MSN:"), listing.end());
    EXPECT_NE(std::find(listing.begin(), listing.end(), "S27:000 S28:000 S59:001 S99:000"),
              listing.end());
    auto s96 = std::find_if(listing.begin(), listing.end(),
                            [](const std::string& l) { return l.rfind("S96", 0) == 0; });
    std::string eib = c.eib;
    if (eib == "missing") {
        EXPECT_EQ(s96, listing.end());
    } else {
        ASSERT_NE(s96, listing.end());
        if (eib == "allow") {
            EXPECT_NE(s96->find("EIB"), std::string::npos) << *s96;
            EXPECT_EQ(s96->find("disa"), std::string::npos) << *s96;
        } else {
            EXPECT_NE(s96->find("disa"), std::string::npos) << *s96;
        }
    }
    EXPECT_EQ(Command(*port, "ATX\n"), (Strings{"ERROR"}));
    EXPECT_EQ(sim->Terminate(), 0);
}

INSTANTIATE_TEST_SUITE_P(Variants, sim_program_handshake,
                         testing::Values(HandshakeCase{"Old_Allow", "210", "allow"},
                                         HandshakeCase{"Old_Disallow", "210", "disallow"},
                                         HandshakeCase{"New_Allow", "210-2", "allow"},
                                         HandshakeCase{"New_Disallow", "210-2", "disallow"},
                                         HandshakeCase{"New_Missing", "210-2", "missing"}),
                         [](const auto& info) { return std::string(info.param.name); });

using sim_program = SimTest;

TEST_F(sim_program, NoEcho)
{
    auto sim = Start({"--no-echo"});
    auto port = Open(*sim);
    EXPECT_EQ(Command(*port, "AT\n"), (Strings{"OK"}));
    EXPECT_EQ(Command(*port, "ATE1\n"), (Strings{"OK"}));
    EXPECT_EQ(Command(*port, "AT\n"), (Strings{"AT", "OK"}));
    EXPECT_EQ(Command(*port, "AT&F\n"), (Strings{"AT&F", "OK"}));
    EXPECT_EQ(Command(*port, "AT\n"), (Strings{"OK"})) << "factory echo follows --no-echo";
}

TEST_F(sim_program, PortClosedAndOpenedAgain)
{
    auto sim = Start({"--no-echo"});
    std::string slave = sim->Slave();
    {
        Port first(slave);
        EXPECT_EQ(Command(first, "ATS27=7\n"), (Strings{"OK"}));
    }
    std::this_thread::sleep_for(100ms);
    Port second(slave);
    ASSERT_TRUE(second.IsOpen());
    EXPECT_EQ(Command(second, "ATS27?\n"), (Strings{"007", "OK"})) << "the adapter stays powered";
    EXPECT_EQ(sim->Terminate(), 0);
}

TEST_F(sim_program, RecordLinkAndCleanExit)
{
    fs::path record = dir_ / "record.txt";
    fs::path link = dir_ / "COM1";
    std::ofstream(link) << "stale";
    auto sim = Start({"--record", record.string(), "--link", link.string()});
    std::string slave = sim->Slave();
    ASSERT_TRUE(fs::is_symlink(link)) << "an existing file is replaced";
    EXPECT_EQ(fs::read_symlink(link).string(), slave);

    Port port(link.string());
    ASSERT_TRUE(port.IsOpen());
    port.Send("AT\n", 20);
    port.ReadUntil([](const std::string& s) { return s.find("OK\r\n") != std::string::npos; },
                   2000);

    // Read while the simulator still runs: it flushes as it goes.
    std::ifstream in(record);
    std::string line;
    std::vector<double> times;
    std::vector<std::string> bytes;
    std::regex format(R"(^(\d+\.\d{3}) ([0-9a-f]{2})$)");
    while (std::getline(in, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, format)) << line;
        times.push_back(std::stod(m[1]));
        bytes.push_back(m[2]);
    }
    EXPECT_EQ(bytes, (Strings{"41", "54", "0a"}));
    ASSERT_EQ(times.size(), 3u);
    EXPECT_LE(times[0], times[1]);
    EXPECT_GE(times[2] - times[0], 30.0) << "20 ms between the bytes";

    EXPECT_EQ(sim->Terminate(), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "link removed on exit";
}

struct DialCase {
    const char* name;
    Strings args;
    const char* prefix; // nullptr: no result
};

void PrintTo(const DialCase& c, std::ostream* os)
{
    *os << c.name;
}

class sim_program_dial : public SimTest, public testing::WithParamInterface<DialCase>
{
};

TEST_P(sim_program_dial, Result)
{
    const DialCase& c = GetParam();
    Strings args = c.args;
    args.insert(args.end(), {"--no-echo", "--dial-delay", "100"});
    auto sim = Start(args);
    auto port = Open(*sim);
    port->Send("ATD012 345\n");
    auto sent = Clock::now();
    Strings lines = Lines(port->ReadUntil(
        [](const std::string& s) { return s.size() > 2 && s.substr(s.size() - 2) == "\r\n"; },
        c.prefix ? 2000 : 400));
    if (!c.prefix) {
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(Command(*port, "AT\n"), (Strings{"OK"})) << "still answers after a silent dial";
        return;
    }
    auto took = Clock::now() - sent;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(c.prefix, 0), 0u) << lines[0];
    EXPECT_GE(took, 90ms) << "the result waits for --dial-delay";
}

INSTANTIATE_TEST_SUITE_P(Modes, sim_program_dial,
                         testing::Values(DialCase{"DefaultConnects", {}, "CONNECT"},
                                         DialCase{"Release", {"--dial", "release"}, "RELEASE"},
                                         DialCase{"Silent", {"--dial", "silent"}, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

// An EIB side configured first and a PC side dialling it afterwards, as in an installation.
TEST_F(sim_program, SharedLine)
{
    fs::path line = dir_ / "line";
    const Strings common = {"--line", line.string(), "--no-echo", "--dial-delay", "100"};
    auto withArgs = [&](Strings more) {
        more.insert(more.end(), common.begin(), common.end());
        return more;
    };
    auto a = Start(withArgs({"--area", "012", "--name", "A"}));
    auto portA = Open(*a);
    EXPECT_EQ(Command(*portA, "AT$M=345\nATS27=0S59=1S28=0S96=32S99=0 \n"), (Strings{"OK", "OK"}));
    EXPECT_FALSE(fs::exists(line / "A.adapter")) << "nothing is on the line before &w";
    EXPECT_EQ(Command(*portA, "AT&w\n"), (Strings{"OK"}));
    ASSERT_TRUE(fs::exists(line / "A.adapter"));

    auto b = Start(withArgs({"--area", "089", "--name", "B"}));
    auto portB = Open(*b);
    auto dial = [&](Port& port, const std::string& number) {
        Strings r = Command(port, "ATD" + number + "\n");
        return r.empty() ? std::string() : r.back();
    };
    EXPECT_EQ(dial(*portB, "012 345"), "CONNECT 64000");
    EXPECT_EQ(dial(*portB, "012 999").rfind("RELEASE", 0), 0u);
    EXPECT_EQ(dial(*portB, " 345").rfind("RELEASE", 0), 0u) << "own area 089 has no 345";

    auto c = Start(withArgs({"--area", "012", "--name", "C"}));
    auto portC = Open(*c);
    EXPECT_EQ(dial(*portC, " 345"), "CONNECT 64000") << "empty area code: the caller's own";

    // Only what is stored counts: A's active profile changes nothing until &w.
    EXPECT_EQ(Command(*portA, "ATS96=0\n"), (Strings{"OK"}));
    EXPECT_EQ(dial(*portB, "012 345"), "CONNECT 64000");
    EXPECT_EQ(Command(*portA, "AT&w\n"), (Strings{"OK"}));
    EXPECT_EQ(dial(*portB, "012 345").rfind("RELEASE", 0), 0u) << "A refuses EIB now";

    EXPECT_EQ(a->Terminate(), 0);
    EXPECT_FALSE(fs::exists(line / "A.adapter")) << "removed on exit";
    EXPECT_EQ(dial(*portC, " 345").rfind("RELEASE", 0), 0u);
}

// An adapter started with --eib disallow publishes that it refuses EIB even after S96=32.
TEST_F(sim_program, SharedLineDisallowedAdapter)
{
    fs::path line = dir_ / "line";
    auto a = Start({"--line", line.string(), "--area", "012", "--name", "A", "--eib", "disallow",
                    "--no-echo"});
    auto portA = Open(*a);
    EXPECT_EQ(Command(*portA, "AT$M=345\nATS96=32&w \n"), (Strings{"OK", "OK"}));
    auto b = Start({"--line", line.string(), "--name", "B", "--no-echo", "--dial-delay", "0"});
    auto portB = Open(*b);
    Strings r = Command(*portB, "ATD012 345\n");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].rfind("RELEASE", 0), 0u) << r[0];
}

// A restart with the same --store is a power cycle: what &w stored is what the adapter holds.
TEST_F(sim_program, StoreSurvivesARestart)
{
    fs::path store = dir_ / "adapter.profile";
    fs::path line = dir_ / "line";
    const Strings args = {"--store", store.string(), "--line", line.string(), "--name",
                          "A",       "--area",       "012"};
    {
        auto sim = Start(args);
        auto port = Open(*sim);
        EXPECT_EQ(Command(*port, "ATE0Q0\n"), (Strings{"ATE0Q0", "OK"}));
        EXPECT_EQ(Command(*port, "ATS27?S28?S59?S96?S99?\n"),
                  (Strings{"000", "000", "000", "032", "000", "OK"}))
            << "factory values before anything is stored";
        EXPECT_FALSE(fs::exists(store)) << "nothing stored before &w";
        EXPECT_EQ(Command(*port, "AT$M=345\nATS27=0S59=2S28=0S96=32S99=0&w \n"),
                  (Strings{"OK", "OK"}));
        EXPECT_TRUE(fs::exists(store));
        EXPECT_EQ(Command(*port, "ATS59=0S27=30\n"), (Strings{"OK"})) << "changed, not stored";
        EXPECT_EQ(sim->Terminate(), 0);
    }
    for (const auto& item : fs::directory_iterator(dir_))
        EXPECT_EQ(item.path().filename().string().find(".tmp"), std::string::npos)
            << "temporary file left behind: " << item.path();

    auto sim = Start(args);
    auto port = Open(*sim);
    EXPECT_EQ(Command(*port, "ATS27?S28?S59?S96?S99?\n"),
              (Strings{"000", "000", "002", "032", "000", "OK"}))
        << "echo off as stored, and the registers as stored, not as last changed";
    port->Send("ATS59?\n");
    EXPECT_EQ(
        port->ReadUntil([](const std::string& s) { return s.find("OK\r\n") != s.npos; }, 2000),
        "\r\n002\r\n\r\nOK\r\n")
        << "the register query as a Hayes adapter answers it";
    Strings listing = Command(*port, "AT&V\n");
    EXPECT_NE(std::find(listing.begin(), listing.end(), "MSN:345"), listing.end());
    EXPECT_NE(std::find(listing.begin(), listing.end(), "S96:032 EIB-Protokoll erlaubt"),
              listing.end());
    EXPECT_TRUE(fs::exists(line / "A.adapter")) << "on the line with its stored number at once";

    auto caller = Start({"--line", line.string(), "--name", "B", "--no-echo", "--dial-delay", "0"});
    auto callerPort = Open(*caller);
    Strings dialled = Command(*callerPort, "ATD012 345\n");
    ASSERT_EQ(dialled.size(), 1u);
    EXPECT_EQ(dialled[0], "CONNECT 64000");
}

TEST_F(sim_program, BadStoreRefusesToStart)
{
    fs::path store = dir_ / "adapter.profile";
    std::ofstream(store) << "not a profile\n";
    SimProcess sim({"--store", store.string()});
    EXPECT_EQ(sim.ReadOutput(2000), "") << "no device is announced";
    EXPECT_EQ(sim.Wait(2000), 1);
    std::ifstream in(store);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "not a profile") << "the file is left as it was";
}

TEST_F(sim_program, FaultSilence)
{
    auto sim = Start({"--fault", "silence"});
    auto port = Open(*sim);
    port->Send("AT\nATI\n");
    EXPECT_EQ(port->ReadFor(300), "");
}

TEST_F(sim_program, FaultSplit)
{
    auto sim = Start({"--fault", "split", "--no-echo"});
    auto port = Open(*sim);
    port->Send("AT\n");
    std::vector<Clock::time_point> times;
    std::string got =
        port->ReadUntil([](const std::string& s) { return s.size() >= 6; }, 2000, &times);
    ASSERT_EQ(got, "\r\nOK\r\n");
    EXPECT_GE(times[3] - times[2], 50ms) << "pause between \"\\r\\nO\" and \"K\\r\\n\"";
}

TEST_F(sim_program, FaultLongLine)
{
    auto sim = Start({"--fault", "long-line", "--no-echo"});
    auto port = Open(*sim);
    EXPECT_EQ(Command(*port, "AT\n"), (Strings{std::string(300, 'X'), "OK"}));
    EXPECT_EQ(Command(*port, "ATX\n"), (Strings{"ERROR"})) << "only OK gets the long line";
}

TEST_F(sim_program, FaultFlood)
{
    auto sim = Start({"--fault", "flood"});
    auto port = Open(*sim);
    port->Send("AT\n");
    auto start = Clock::now();
    std::string got = port->ReadUntil([](const std::string& s) { return s.size() > 8192; }, 2000);
    EXPECT_GT(got.size(), 8192u);
    EXPECT_LT(Clock::now() - start, 1500ms);
    Strings lines = Lines(got);
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "OK"), lines.end());
    EXPECT_EQ(got.find("AT\n"), std::string::npos) << "no echo either";
    port->Close();
    EXPECT_EQ(sim->Terminate(), 0);
}

// The same endless stream of NUL bytes, or of random bytes in which no line ever ends.
TEST_F(sim_program, FaultFloodOfNulsAndRandomBytes)
{
    const struct {
        const char* fault;
        bool (*byteOfIt)(unsigned char);
    } kinds[] = {
        {"flood=nul", [](unsigned char c) { return c == 0; }},
        {"flood=garbage", [](unsigned char c) { return c != 0 && c != '\r' && c != '\n'; }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.fault);
        auto sim = Start({"--fault", kind.fault});
        auto port = Open(*sim);
        port->Send("AT\n");
        std::string got =
            port->ReadUntil([](const std::string& s) { return s.size() > 8192; }, 2000);
        EXPECT_GT(got.size(), 8192u);
        EXPECT_TRUE(std::all_of(got.begin(), got.end(), [&](char c) {
            return kind.byteOfIt(static_cast<unsigned char>(c));
        }));
        port->Close();
        EXPECT_EQ(sim->Terminate(), 0);
    }
}

TEST_F(sim_program, FaultNul)
{
    auto sim = Start({"--fault", "nul", "--no-echo"});
    auto port = Open(*sim);
    port->Send("ATI\n");
    const char bytes[] = "\0\r\n2\00010-2\r\n\0\r\nO\0K\r\n";
    const std::string expected(bytes, sizeof bytes - 1);
    EXPECT_EQ(
        port->ReadUntil([&](const std::string& s) { return s.size() >= expected.size(); }, 2000),
        expected);
}

TEST_F(sim_program, FaultGarbage)
{
    auto sim = Start({"--fault", "garbage", "--no-echo"});
    auto port = Open(*sim);
    std::string all;
    for (int i = 0; i < 2; ++i) {
        port->Send("AT\n");
        all += port->ReadUntil(
            [](const std::string& s) { return s.find("OK\r\n") != std::string::npos; }, 2000);
    }
    std::string clean;
    size_t junk = 0;
    for (unsigned char ch : all) {
        if (ch == '\r' || ch == '\n' || (ch >= 0x20 && ch < 0x7f))
            clean += static_cast<char>(ch);
        else
            ++junk;
    }
    EXPECT_GE(junk, 2u);
    EXPECT_EQ(clean, "\r\nOK\r\n\r\nOK\r\n") << "garbage only between the replies";
}

TEST_F(sim_program, FaultHangupAfter)
{
    fs::path link = dir_ / "COM1";
    auto sim = Start({"--fault", "hangup-after=3", "--link", link.string()});
    auto port = Open(*sim);
    port->Send("AT");
    EXPECT_EQ(port->ReadUntil([](const std::string& s) { return s.size() >= 2; }, 1000), "AT")
        << "still there before the third byte";
    port->Send("\n");
    port->ReadFor(1000);
    EXPECT_TRUE(port->LastReadFailed()) << "reading the port fails once the master is gone";
    char c = 'A';
    EXPECT_LT(write(port->fd(), &c, 1), 1);
    EXPECT_EQ(sim->Wait(2000), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
}

TEST_F(sim_program, HelpAndBadOption)
{
    SimProcess help({"--help"});
    std::string text = help.ReadOutput(2000);
    EXPECT_EQ(help.Wait(2000), 0);
    for (const char* opt :
         {"--firmware", "--eib", "--no-echo", "--dial", "--dial-delay", "--line", "--area",
          "--name", "--fault", "--link", "--record", "--store", "--verbose", "hangup-after=N"})
        EXPECT_NE(text.find(opt), std::string::npos) << opt;

    SimProcess bad({"--fault", "smoke"});
    EXPECT_EQ(bad.ReadOutput(2000), "") << "no device is announced";
    EXPECT_EQ(bad.Wait(2000), 2);
}

} // namespace
