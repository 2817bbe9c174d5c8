// SPDX-License-Identifier: MIT
// The program on the desktops people have: under a Wayland compositor of its own (weston,
// headless), on a Wayland session that offers X11 as well, and on one whose Qt lacks the
// Wayland plug-in.
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "test_files.h"

namespace
{

using Clock = std::chrono::steady_clock;
using Environment = std::map<std::string, const char*>; // nullptr: unset

std::string buildDir()
{
    const char* build = std::getenv("REVUVODI_BUILD_DIR");
    return build ? build : ".";
}

// Calls done() every 20 ms until it is true or the time is up; its last answer.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct Child {
    pid_t pid = -1;
    int status = -1; // the exit status once it ended, -1 while it runs or when it was killed

    // Runs program with arguments, the environment changed as given, stdout and stderr into
    // output, in folder.
    void start(const std::vector<std::string>& command, const Environment& changes,
               const std::string& output, const std::string& folder)
    {
        pid = fork();
        if (pid != 0)
            return;
        for (const auto& [name, value] : changes) {
            if (value == nullptr)
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value, 1);
        }
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        FILE* out = std::freopen(output.c_str(), "w", stdout);
        if (out == nullptr || dup2(fileno(stdout), STDERR_FILENO) < 0)
            _exit(126);
        std::vector<char*> argv;
        for (const std::string& part : command)
            argv.push_back(const_cast<char*>(part.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }

    bool ended()
    {
        if (pid < 0)
            return true;
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) != pid)
            return false;
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        pid = -1;
        return true;
    }

    // The exit status, or -1 when it did not end within the limit (it is killed then).
    int waitForEnd(std::chrono::milliseconds limit)
    {
        if (waitFor([this] { return ended(); }, limit))
            return status;
        stop();
        return -1;
    }

    void stop()
    {
        if (pid < 0)
            return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    ~Child() { stop(); }
};

// A scratch folder, mode 0700 as a runtime folder must be; removed with everything in it.
struct Scratch {
    std::string path;
    Scratch()
    {
        char name[] = "/tmp/revuvodi-wayland-XXXXXX";
        path = mkdtemp(name) ? name : "";
    }
    ~Scratch() { removeTree(path); }
};

constexpr const char* Program = "revuvodi";
const char StartProfile[] = "[ZELK_REVUVODI]\r\nCOM=COM1\r\nBAUD=9600\r\nSIZE=200 150 308 176\r\n";

class Desktop : public testing::Test
{
  protected:
    Scratch scratch;
    std::string runtime, profile;

    void SetUp() override
    {
        ASSERT_FALSE(scratch.path.empty());
        runtime = scratch.path + "/runtime";
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        profile = scratch.path + "/win.ini";
        writeAll(profile, StartProfile);
    }

    std::string output(const char* name) const { return scratch.path + "/" + name; }

    // The program's environment on a desktop: only what the case gives says where to show.
    Environment desktop(Environment changes) const
    {
        Environment base = {
            {"XDG_RUNTIME_DIR", runtime.c_str()}, {"REVUVODI_WIN_INI", profile.c_str()},
            {"QT_QPA_PLATFORM", nullptr},         {"DISPLAY", nullptr},
            {"WAYLAND_DISPLAY", nullptr},         {"XDG_SESSION_TYPE", nullptr}};
        for (const auto& [name, value] : changes)
            base[name] = value;
        return base;
    }

    std::string sizeStored() const
    {
        for (const std::string& line : lines(readAll(profile))) {
            if (line.rfind("SIZE=", 0) == 0)
                return line.substr(5, line.find('\r') - 5);
        }
        return "<missing>";
    }
};

// Whether a Unix socket at the path takes a connection.
bool accepts(const std::string& path)
{
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = unixSocketAddress(path);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return ok;
}

// weston with its headless back end on a socket in the runtime folder, drawing with pixman so
// that the screenshot protocol (allowed by --debug) reads real pixels.
struct HeadlessWeston {
    Child process;
    std::string socket = "revuvodi-test";

    bool start(const std::string& runtime, const std::string& log)
    {
        process.start({"weston", "--backend=headless-backend.so", "--socket=" + socket,
                       "--use-pixman", "--debug", "--no-config", "--idle-time=0", "--width=800",
                       "--height=600", "--log=" + log},
                      {{"XDG_RUNTIME_DIR", runtime.c_str()},
                       {"WAYLAND_DISPLAY", nullptr},
                       {"DISPLAY", nullptr}},
                      log + ".out", runtime);
        const std::string path = runtime + "/" + socket;
        return waitFor([&] { return process.ended() || accepts(path); },
                       std::chrono::seconds(20)) &&
               process.pid > 0;
    }
};

// The whole output of the compositor now, as weston-screenshooter writes it; null on failure.
QImage screenshot(const std::string& runtime, const std::string& socket)
{
    const std::string folder = runtime + "/shots";
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove(entry.path());
    Child shooter;
    shooter.start({"weston-screenshooter"},
                  {{"XDG_RUNTIME_DIR", runtime.c_str()}, {"WAYLAND_DISPLAY", socket.c_str()}},
                  runtime + "/shooter.out", folder);
    if (shooter.waitForEnd(std::chrono::seconds(20)) != 0)
        return QImage();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".png")
            return QImage(QString::fromStdString(entry.path().string()))
                .convertToFormat(QImage::Format_RGB32);
    }
    return QImage();
}

// The main window's menu bar and status panel are the grey of the classic desktop, in runs no
// part of weston's own desktop shows: the longest run of that grey on one line.
int longestFaceRun(const QImage& image)
{
    const QRgb face = qRgb(192, 192, 192);
    int longest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = image.pixel(x, y) == face ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// Chosen by QT_QPA_PLATFORM, or by the program itself where the X display that the session
// names does not answer (a DISPLAY left over from another session): the window opens on
// Wayland, ends on SIGTERM and keeps its stored place.
TEST_F(Desktop, UnderWestonTheWindowShowsEndsOnSigtermAndKeepsItsStoredPlace)
{
    HeadlessWeston weston;
    ASSERT_TRUE(weston.start(runtime, output("weston.log")))
        << "weston did not come up:\n"
        << readAll(output("weston.log")) << readAll(output("weston.log.out"));

    const struct {
        const char* what;
        const char* platform; // QT_QPA_PLATFORM, nullptr: unset
    } cases[] = {{"QT_QPA_PLATFORM chooses Wayland", "wayland"},
                 {"the X display does not answer", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeAll(profile, StartProfile);
        Environment session = {{"WAYLAND_DISPLAY", weston.socket.c_str()},
                               {"DISPLAY", ":revuvodi-none"},
                               {"QT_QPA_PLATFORM", c.platform}};
#ifdef __SANITIZE_ADDRESS__
        // What Qt's Wayland client leaves at exit is allocated in part by a graphics driver
        // that is unloaded before the leak check: only whole stacks show the system library
        // that made it, which the suppressions name.
        const char* inherited = std::getenv("ASAN_OPTIONS");
        const std::string sanitizer =
            std::string(inherited ? inherited : "") + ":fast_unwind_on_malloc=0";
        session["ASAN_OPTIONS"] = sanitizer.c_str();
#endif
        Child program;
        program.start({buildDir() + "/" + Program}, desktop(session), output("program.out"),
                      scratch.path);

        QImage shown;
        const bool appeared = waitFor(
            [&] {
                if (program.ended())
                    return true;
                shown = screenshot(runtime, weston.socket);
                return longestFaceRun(shown) >= 150;
            },
            std::chrono::seconds(60));
        ASSERT_TRUE(appeared && program.pid > 0) << "no window; the program said:\n"
                                                 << readAll(output("program.out"));
        if (c.platform != nullptr) {
            std::filesystem::create_directories(buildDir() + "/screenshots");
            EXPECT_TRUE(
                shown.save(QString::fromStdString(buildDir() + "/screenshots/main-wayland.png")));
        }

        kill(program.pid, SIGTERM);
        const int status = program.waitForEnd(std::chrono::seconds(30));
        const std::string said = readAll(output("program.out"));
        EXPECT_EQ(status, 0) << said;
        EXPECT_EQ(said.find("die Anzeige antwortet nicht"), std::string::npos) << said;
        EXPECT_EQ(sizeStored(), "200 150 308 176")
            << "Wayland does not tell a window's place: the stored one stays";
    }
}

struct ChoiceCase {
    const char* what;
    Environment environment;
    std::vector<std::string> arguments;
    const char* said; // a line of what the program says on stderr
};

// Where the display does not answer, the program names the window system it chose.
TEST_F(Desktop, TheWindowSystemIsChosenAsTheSessionOffersIt)
{
    const std::string noSocket = "revuvodi-no-compositor";
    const ChoiceCase cases[] = {
        {"Wayland and X11: X11",
         {{"WAYLAND_DISPLAY", noSocket.c_str()}, {"DISPLAY", ":revuvodi-none"}},
         {},
         "die Anzeige antwortet nicht (xcb, DISPLAY=:revuvodi-none)"},
        {"a Wayland session by its type and X11: X11",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":revuvodi-none"}},
         {},
         "die Anzeige antwortet nicht (xcb, DISPLAY=:revuvodi-none)"},
        {"Wayland only: Wayland",
         {{"WAYLAND_DISPLAY", noSocket.c_str()}},
         {},
         "die Anzeige antwortet nicht (wayland, WAYLAND_DISPLAY=revuvodi-no-compositor)"},
        {"-platform chooses",
         {{"WAYLAND_DISPLAY", noSocket.c_str()}, {"DISPLAY", ":revuvodi-none"}},
         {"-platform", "wayland"},
         "die Anzeige antwortet nicht (wayland, WAYLAND_DISPLAY=revuvodi-no-compositor)"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> command = {buildDir() + "/" + Program};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        Child program;
        program.start(command, desktop(c.environment), output("program.out"), scratch.path);
        EXPECT_EQ(program.waitForEnd(std::chrono::seconds(60)), 2);
        const std::string said = readAll(output("program.out"));
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find("This application failed"), std::string::npos) << said;
    }
    EXPECT_EQ(readAll(profile), StartProfile) << "a program that never showed saves nothing";
}

// A copy of the program beside a qt.conf that points Qt at an empty plug-in folder: its Qt
// has no window system at all.
TEST_F(Desktop, WithoutTheWaylandPlugInItSaysWhatToInstallAndExitsWithTwo)
{
    const std::string folder = scratch.path + "/bin";
    std::filesystem::create_directories(folder + "/plugins");
    std::filesystem::copy_file(buildDir() + "/" + Program, folder + "/" + Program);
    writeAll(folder + "/qt.conf", "[Paths]\nPlugins=" + folder + "/plugins\n");

    Child program;
    program.start({folder + "/" + Program}, desktop({{"WAYLAND_DISPLAY", "wayland-0"}}),
                  output("program.out"), scratch.path);
    EXPECT_EQ(program.waitForEnd(std::chrono::seconds(60)), 2);
    const std::string said = readAll(output("program.out"));
    EXPECT_NE(said.find("das Qt-Plattformmodul \xE2\x80\x9Ewayland\xE2\x80\x9C ist nicht "
                        "installiert"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("sudo apt install qt6-wayland"), std::string::npos) << said;
    EXPECT_EQ(said.find("This application failed"), std::string::npos) << said;
}

} // namespace
