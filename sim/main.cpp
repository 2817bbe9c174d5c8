// SPDX-License-Identifier: MIT
// revuvodi-adapter-sim: a Trivo21 terminal adapter on a pseudo terminal.
// One thread, one poll loop; every wait is a poll timeout.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "sim/faults.h"
#include "sim/line.h"
#include "sim/modem.h"
#include "sim/options.h"
#include "sim/store.h"

namespace
{

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Runs the adapter as a single poll loop between a pseudo terminal and the modem model. Bytes read
// are gathered into command lines, the modem executes them, and the shaped replies wait in a queue
// of timed chunks until they are due. Stored settings go to the store file and to the shared line
// directory, where a dial looks for its peer. A signal reaches the loop as a byte in a pipe, so
// that cleaning up happens in normal code and not in the handler.
int g_signalPipe[2] = {-1, -1};

// Does only what is allowed in a signal handler: one write to the non-blocking pipe. If the pipe
// is full the byte is lost, which does no harm, as one waiting byte is enough to end the loop.
void OnSignal(int)
{
    // The interrupted code may be about to look at errno, which write can change.
    int saved = errno;
    char c = 1;
    [[maybe_unused]] ssize_t n = write(g_signalPipe[1], &c, 1);
    errno = saved;
}

// Makes wire bytes readable in the log: a carriage return becomes \r and byte 0x1b becomes \x1b.
// The loop variable is unsigned so that bytes from 0x80 on compare as large and print as two
// digits.
std::string Escape(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

void SetNonBlocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The flood fault writes this much every tick: 100 kB/s.
constexpr size_t kFloodChunk = 1000;
constexpr auto kFloodTick = 10ms;
// A flood nobody reads for this long means the port was closed.
constexpr auto kFloodStall = 1000ms;
// Longer lines are not executed but answered with ERROR; see OnBytes.
constexpr size_t kMaxCommandLine = 1024;

// Owns both ends of the terminal, the link, the line entry and the record file. Run is the one
// entry point and gives them back through Cleanup; there is no destructor that would do it.
class Simulator
{
  public:
    // modem_ and shaper_ are built from o_, not from the parameter that was just moved from, so o_
    // must stay declared before them.
    explicit Simulator(sim::Options options)
        : o_(std::move(options)), modem_(o_.modem), shaper_(o_.faults, o_.seed),
          start_(Clock::now())
    {
        if (o_.name.empty())
            o_.name = std::to_string(getpid());
    }

    int Run();

  private:
    // The arguments go on to fprintf unchanged, so strings must be passed as c_str().
    template <typename... Args> void Log(const char* fmt, Args... args)
    {
        if (!o_.verbose)
            return;
        std::fprintf(stderr, "[%9.3f] ", MsSinceStart(Clock::now()));
        // A message without arguments is plain text, not a format.
        if constexpr (sizeof...(args) == 0)
            std::fputs(fmt, stderr);
        else
            std::fprintf(stderr, fmt, args...);
        std::fputc('\n', stderr);
    }
    double MsSinceStart(Clock::time_point t) const
    {
        return std::chrono::duration<double, std::milli>(t - start_).count();
    }

    bool Open();
    bool PowerUp();
    void Cleanup();
    void Record(const char* data, size_t n);
    void OnBytes(const char* data, size_t n);
    void OnLine(const std::string& line);
    void Dial(const sim::DialRequest& d);
    void Publish();
    void Enqueue(const std::vector<sim::Chunk>& chunks);
    void FlushEcho();
    void WriteDue();
    void FloodTick();
    void Hangup();
    int Timeout() const;

    struct Pending {
        std::string bytes;
        Clock::time_point due;
    };

    sim::Options o_;
    sim::Modem modem_;
    sim::Shaper shaper_;
    Clock::time_point start_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    // This and published_ record what this process has made, so that Cleanup removes nothing else.
    bool linkMade_ = false;
    bool published_ = false;
    FILE* record_ = nullptr;
    bool stop_ = false;

    long received_ = 0;
    std::string line_;
    bool lineOverflow_ = false;
    // Echo gathered while a block of input is worked through, so that it goes out in one piece
    // instead of byte by byte.
    std::string echo_;
    std::deque<Pending> queue_;
    // When the last chunk ever queued is due; the next one is timed from here if that is still
    // ahead.
    Clock::time_point lastDue_{};

    bool flooding_ = false;
    // What the terminal has not yet taken of the current flood chunk.
    std::string floodPending_;
    std::uint64_t floodCounter_ = 0;
    Clock::time_point nextFlood_{};
    Clock::time_point floodPendingSince_{}; // when floodPending_ was filled
};

// On failure it returns at once with whatever is open so far; Run then calls Cleanup, which copes
// with a half-finished start.
bool Simulator::Open()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        std::fprintf(stderr, "revuvodi-adapter-sim: cannot open a pseudo terminal: %s\n",
                     std::strerror(errno));
        return false;
    }
    const char* name = ptsname(master_);
    if (!name) {
        std::fprintf(stderr, "revuvodi-adapter-sim: ptsname: %s\n", std::strerror(errno));
        return false;
    }
    slavePath_ = name;
    // Holding the slave open keeps the master from reading EIO (and the line discipline
    // settings from being lost) while the tool has the port closed.
    slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        std::fprintf(stderr, "revuvodi-adapter-sim: cannot open %s: %s\n", slavePath_.c_str(),
                     std::strerror(errno));
        return false;
    }
    termios t{};
    if (tcgetattr(slave_, &t) == 0) {
        // Raw mode keeps the terminal layer from echoing, translating line ends or holding input
        // back until a line is complete. The port starts at 9600 baud with eight data bits, no
        // parity and two stop bits.
        cfmakeraw(&t);
        t.c_cflag &= ~(CSIZE | PARENB);
        t.c_cflag |= CS8 | CSTOPB | CREAD | CLOCAL;
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(slave_, TCSANOW, &t);
    }
    // With a single thread, a write into a full terminal buffer must return at once instead of
    // stopping the loop.
    SetNonBlocking(master_);

    if (!o_.link.empty()) {
        // A link left by an earlier run is replaced; that there is none is the normal case and no
        // error.
        if (unlink(o_.link.c_str()) != 0 && errno != ENOENT) {
            std::fprintf(stderr, "revuvodi-adapter-sim: cannot replace %s: %s\n", o_.link.c_str(),
                         std::strerror(errno));
            return false;
        }
        if (symlink(slavePath_.c_str(), o_.link.c_str()) != 0) {
            std::fprintf(stderr, "revuvodi-adapter-sim: cannot link %s: %s\n", o_.link.c_str(),
                         std::strerror(errno));
            return false;
        }
        linkMade_ = true;
    }
    if (!o_.record.empty()) {
        // Appending keeps what earlier runs recorded.
        record_ = std::fopen(o_.record.c_str(), "a");
        if (!record_) {
            std::fprintf(stderr, "revuvodi-adapter-sim: cannot open %s: %s\n", o_.record.c_str(),
                         std::strerror(errno));
            return false;
        }
    }
    return true;
}

// The profile stored before the last restart, as the adapter finds it when switched on; an
// adapter that holds a number is on the line from the start.
bool Simulator::PowerUp()
{
    if (o_.store.empty())
        return true;
    sim::Profile stored;
    std::string error;
    switch (sim::ReadStore(o_.store, stored, &error)) {
    // A missing store is an adapter never configured, so it starts with its defaults, while an
    // unreadable one ends the start.
    case sim::StoreRead::Missing: Log("no stored profile in %s yet", o_.store.c_str()); return true;
    case sim::StoreRead::Bad:
        std::fprintf(stderr, "revuvodi-adapter-sim: %s\n", error.c_str());
        return false;
    case sim::StoreRead::Read: break;
    }
    modem_.PowerUp(stored);
    Log("stored profile read from %s: msn '%s'", o_.store.c_str(), stored.msn.c_str());
    if (!o_.lineDir.empty())
        Publish();
    return true;
}

// Each resource is tested and then reset, so this works after a failed start and after Hangup,
// which has closed the terminal already.
void Simulator::Cleanup()
{
    if (linkMade_)
        unlink(o_.link.c_str());
    linkMade_ = false;
    if (published_)
        sim::RemoveEntry(o_.lineDir, o_.name);
    published_ = false;
    if (record_)
        std::fclose(record_);
    record_ = nullptr;
    if (master_ >= 0)
        close(master_);
    if (slave_ >= 0)
        close(slave_);
    master_ = slave_ = -1;
}

// Writes one line per byte, such as "12.345 41". All bytes of one read share a time, and the flush
// keeps the file up to date while the simulator runs.
void Simulator::Record(const char* data, size_t n)
{
    if (!record_)
        return;
    double ms = MsSinceStart(Clock::now());
    for (size_t i = 0; i < n; ++i)
        std::fprintf(record_, "%.3f %02x\n", ms, static_cast<unsigned char>(data[i]));
    std::fflush(record_);
}

// Takes input in blocks of any size; an unfinished line stays in line_ until a later call. The
// faults are tested first: with hangupAfter 3, the third byte closes the terminal and is itself
// neither echoed nor added to the line.
void Simulator::OnBytes(const char* data, size_t n)
{
    for (size_t i = 0; i < n && !stop_; ++i) {
        char c = data[i];
        ++received_;
        if (o_.faults.hangupAfter && received_ >= *o_.faults.hangupAfter) {
            Hangup();
            return;
        }
        if (o_.faults.silence)
            continue;
        if (!o_.faults.flood && modem_.Active().echo)
            echo_ += c;
        // CR and LF each end a line, so CR LF yields the command and then an empty line.
        if (c == '\r' || c == '\n') {
            std::string line;
            // Takes the text and leaves line_ empty for the next command in the same block.
            line.swap(line_);
            bool overflow = lineOverflow_;
            lineOverflow_ = false;
            if (o_.faults.flood) {
                // Under the flood fault commands are never executed; the first non-empty line only
                // sets the stream going.
                if (!line.empty() && !flooding_) {
                    Log("flood starts after '%s'", Escape(line).c_str());
                    flooding_ = true;
                    nextFlood_ = Clock::now();
                }
                continue;
            }
            // The line has lost its end, so executing the rest could do something the sender never
            // asked for.
            if (overflow) {
                Log("command line too long");
                FlushEcho();
                Enqueue(
                    shaper_.Shape(sim::WireResult("ERROR", sim::Code::Error, modem_.Active()), 0));
                continue;
            }
            OnLine(line);
        } else if (c == '\b') {
            if (!line_.empty())
                line_.pop_back();
        } else if (c != '\0') {
            // Bytes beyond the limit are dropped, but the line is still followed to its end, so
            // that its tail is not taken for a new command.
            if (line_.size() < kMaxCommandLine)
                line_ += c;
            else
                lineOverflow_ = true;
        }
    }
    FlushEcho();
}

// The order matters: settings are saved and published before the reply is queued, so a tool that
// has seen the reply finds them in place. The echo is queued ahead of the reply, and the result of
// a dial behind it.
void Simulator::OnLine(const std::string& line)
{
    sim::CommandResult r = modem_.Execute(line);
    if (r.final == sim::Final::None) {
        if (!line.empty())
            Log("ignored '%s' (no AT)", Escape(line).c_str());
        return;
    }
    Log("command '%s' -> %s", Escape(line).c_str(),
        r.final == sim::Final::Ok      ? "OK"
        : r.final == sim::Final::Error ? "ERROR"
                                       : "dialling");
    if (r.stored && !o_.store.empty()) {
        std::string error;
        // A failed write is reported on stderr only; the reply to the tool stays the same.
        if (sim::WriteStore(o_.store, modem_.Stored(), &error))
            Log("stored profile written to %s", o_.store.c_str());
        else
            std::fprintf(stderr, "revuvodi-adapter-sim: %s\n", error.c_str());
    }
    if (r.stored && !o_.lineDir.empty())
        Publish();
    FlushEcho();
    Enqueue(shaper_.Shape(sim::WireReply(r, modem_.Active()), 0));
    if (r.dial)
        Dial(*r.dial);
}

// Queues the final result of a call according to the dial mode. In line mode, a number that no
// entry holds gives "RELEASE 1", and one whose adapter refuses EIB gives "RELEASE 21".
void Simulator::Dial(const sim::DialRequest& d)
{
    std::string text;
    sim::Code code = sim::Code::Connect;
    switch (o_.dial) {
    case sim::DialMode::Connect: text = "CONNECT 64000"; break;
    case sim::DialMode::Release:
        text = "RELEASE 34";
        code = sim::Code::NoCarrier;
        break;
    case sim::DialMode::Silent:
        Log("dial '%s': no result (silent)", Escape(d.number).c_str());
        return;
    case sim::DialMode::Line: {
        // The directory is read anew for each call, so adapters that have come or gone since the
        // last one are taken into account.
        auto outcome =
            sim::ResolveDial(sim::ReadEntries(o_.lineDir, o_.name), o_.area, d.area, d.subscriber);
        if (outcome.connected) {
            text = "CONNECT 64000";
        } else {
            text = "RELEASE " + std::to_string(outcome.cause);
            code = sim::Code::NoCarrier;
        }
        Log("dial area '%s' subscriber '%s' on the line: %s%s%s", d.area.c_str(),
            d.subscriber.c_str(), text.c_str(), outcome.peer.empty() ? "" : " via ",
            outcome.peer.c_str());
        break;
    }
    }
    // The dial delay counts from the last chunk already queued, not from now, if that chunk is
    // still to come.
    Enqueue(shaper_.Shape(sim::WireResult(text, code, modem_.Active()), o_.dialDelayMs));
}

// Uses the stored number and not the active one, so a change shows on the line only once it has
// been saved. Publishing again replaces the entry; if that fails, published_ stays set, because
// the earlier entry is still there to be removed.
void Simulator::Publish()
{
    sim::LineEntry e{o_.name, o_.area, modem_.Stored().msn, modem_.StoredEibAllowed()};
    std::string error;
    if (sim::PublishEntry(o_.lineDir, e, &error)) {
        published_ = true;
        Log("on the line as %s: area %s msn '%s' eib %d", o_.name.c_str(), e.area.c_str(),
            e.msn.c_str(), e.eib ? 1 : 0);
    } else {
        std::fprintf(stderr, "revuvodi-adapter-sim: %s\n", error.c_str());
    }
}

void Simulator::FlushEcho()
{
    if (echo_.empty())
        return;
    // Goes round the shaper, so the echo is never split, garbled or preceded by garbage.
    Enqueue({{echo_, 0}});
    echo_.clear();
}

void Simulator::Enqueue(const std::vector<sim::Chunk>& chunks)
{
    auto now = Clock::now();
    for (const auto& c : chunks) {
        // Due times never go backwards, which keeps the queue in sending order. With now at 1000
        // and nothing outstanding, delays of 0 and 60 give 1000 and 1060; a chunk without delay
        // added at 1010 is then due at 1060 too.
        auto base = std::max(now, lastDue_);
        lastDue_ = base + std::chrono::milliseconds(c.delayMs);
        queue_.push_back({c.bytes, lastDue_});
    }
}

void Simulator::WriteDue()
{
    auto now = Clock::now();
    while (!queue_.empty() && queue_.front().due <= now && master_ >= 0) {
        Pending& p = queue_.front();
        ssize_t n = write(master_, p.bytes.data(), p.bytes.size());
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR)
                Log("write: %s", std::strerror(errno));
            // The chunk stays at the front, to be tried again in a later round.
            return;
        }
        Log("sent '%s'", Escape(p.bytes.substr(0, static_cast<size_t>(n))).c_str());
        if (static_cast<size_t>(n) < p.bytes.size()) {
            // The unsent rest keeps its place and its due time, so nothing can slip in between the
            // two parts.
            p.bytes.erase(0, static_cast<size_t>(n));
            return;
        }
        queue_.pop_front();
    }
}

void Simulator::FloodTick()
{
    if (!flooding_ || master_ < 0)
        return;
    auto now = Clock::now();
    if (floodPending_.empty() && now >= nextFlood_) {
        floodPending_ = shaper_.Flood(kFloodChunk, floodCounter_);
        floodPendingSince_ = now;
        // Ticks keep their 10 ms grid when the loop is slightly late, but missed ones are not made
        // up in a burst: with a tick planned for 100, now at 105 gives 110, while now at 150 gives
        // 150.
        nextFlood_ = std::max(nextFlood_ + kFloodTick, now);
    }
    if (floodPending_.empty())
        return;
    ssize_t n = write(master_, floodPending_.data(), floodPending_.size());
    if (n > 0)
        floodPending_.erase(0, static_cast<size_t>(n));
    if (floodPending_.empty())
        return;
    // A reader takes one chunk in a few milliseconds. One that has waited this long in a full
    // buffer means nobody reads: the port is closed. Drop what waits unread so that the next
    // opener starts clean; the next command line starts the flood again.
    if (now - floodPendingSince_ >= kFloodStall) {
        Log("flood stalled, port closed? flood stops after %llu bytes",
            static_cast<unsigned long long>(floodCounter_));
        tcflush(slave_, TCIFLUSH);
        flooding_ = false;
        floodPending_.clear();
    }
}

// Only the terminal is closed here. The link, the line entry and the record file are left to
// Cleanup, which Run reaches once stop_ has ended the loop.
void Simulator::Hangup()
{
    Log("hangup after %ld bytes: closing the pseudo terminal", received_);
    if (master_ >= 0)
        close(master_);
    if (slave_ >= 0)
        close(slave_);
    master_ = slave_ = -1;
    stop_ = true;
}

// The result is in poll's terms: -1 waits without limit, 0 not at all. With 2.3 ms left, adding
// 0.999 gives 3.299, which is cut to 3.
int Simulator::Timeout() const
{
    auto now = Clock::now();
    std::optional<Clock::time_point> wake;
    auto consider = [&wake](Clock::time_point t) {
        if (!wake || t < *wake)
            wake = t;
    };
    if (!queue_.empty() && queue_.front().due > now)
        consider(queue_.front().due);
    // With a chunk partly written, poll is woken by the terminal becoming writable, so only the
    // stall limit needs a timeout.
    if (flooding_)
        consider(floodPending_.empty() ? nextFlood_ : floodPendingSince_ + kFloodStall);
    if (!wake)
        return -1;
    if (*wake <= now)
        return 0;
    // Round up: waking a little early would only poll again with a zero timeout.
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(*wake - now + 999us).count());
}

int Simulator::Run()
{
    // The pipe must exist before the handlers are installed, since OnSignal writes to it.
    if (pipe(g_signalPipe) != 0)
        return 1;
    SetNonBlocking(g_signalPipe[0]);
    SetNonBlocking(g_signalPipe[1]);
    struct sigaction sa {
    };
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    // Writing to a pipe whose reader has gone then fails with an error instead of ending the
    // process before Cleanup.
    std::signal(SIGPIPE, SIG_IGN);

    // The store is read first, so a bad one ends the start before any terminal or link is made.
    // PowerUp may already have published the entry when Open fails, hence the Cleanup.
    if (!PowerUp() || !Open()) {
        Cleanup();
        return 1;
    }
    std::printf("%s\n", slavePath_.c_str());
    // Output to a pipe is buffered, so without the flush a program waiting for the path would not
    // get it.
    std::fflush(stdout);
    Log("adapter on %s, firmware %s, name %s", slavePath_.c_str(), o_.modem.firmware.c_str(),
        o_.name.c_str());

    while (!stop_) {
        auto now = Clock::now();
        // Writability is asked for only when something is due. A terminal with room in its buffer
        // is always writable, and poll would otherwise return at once in every round.
        bool wantOut =
            (!queue_.empty() && queue_.front().due <= now) || (flooding_ && !floodPending_.empty());
        pollfd fds[2] = {{g_signalPipe[0], POLLIN, 0},
                         {master_, static_cast<short>(POLLIN | (wantOut ? POLLOUT : 0)), 0}};
        int rc = poll(fds, 2, Timeout());
        // An interrupted poll is no failure: revents are still zero, so the round falls through
        // and the next one finds the signal's byte.
        if (rc < 0 && errno != EINTR) {
            std::fprintf(stderr, "revuvodi-adapter-sim: poll: %s\n", std::strerror(errno));
            break;
        }
        if (fds[0].revents & POLLIN) {
            Log("signal: ending");
            break;
        }
        // Input that is still waiting is read before a hangup ends the loop.
        if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[1].revents & POLLIN)) {
            // Cannot happen while the slave is held open; ending beats spinning on it.
            std::fprintf(stderr, "revuvodi-adapter-sim: the pseudo terminal hung up\n");
            break;
        }
        if (fds[1].revents & POLLIN) {
            char buf[4096];
            ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0) {
                Record(buf, static_cast<size_t>(n));
                OnBytes(buf, static_cast<size_t>(n));
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                std::fprintf(stderr, "revuvodi-adapter-sim: read: %s\n", std::strerror(errno));
                break;
            }
        }
        // After Hangup the replies still queued are dropped, as there is no terminal left to take
        // them.
        if (stop_)
            break;
        WriteDue();
        FloodTick();
    }
    Cleanup();
    return 0;
}

} // namespace

// The exit code is 2 for bad options, 1 when the start fails and 0 otherwise, including an end by
// signal.
int main(int argc, char** argv)
{
    std::string error;
    auto options = sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::fprintf(stderr, "revuvodi-adapter-sim: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(sim::Usage().c_str(), stdout);
        return 0;
    }
    Simulator simulator(std::move(*options));
    return simulator.Run();
}
