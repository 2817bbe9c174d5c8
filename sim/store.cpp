// SPDX-License-Identifier: MIT
// The stored profile in a file: its text form, and reading and writing it.
#include "sim/store.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sim
{

namespace
{

// Turns a profile into lines of text and back, and moves that text to and from a file. Writing
// formats the whole text first and puts it in place by a rename; reading loads the whole file and
// hands it to the parser, which accepts it only if the first line equals this header exactly. The
// parser fills a fresh profile and passes it on as its last step, so a rejected text leaves the
// caller's profile as it was.
const char kHeader[] = "revuvodi-adapter-sim stored profile 1";
// Shown in the file even when 0, so that a reader sees what the program writes.
const int kAlwaysShown[] = {27, 28, 59, 96, 99};

bool Shown(const Profile& p, int reg)
{
    for (int r : kAlwaysShown)
        if (r == reg)
            return true;
    return p.s[reg] != 0;
}

// The whole string must be one decimal number from min to max: from_chars stops at the first
// foreign character, so the end check turns "12x" away, and empty text gives an error code. out is
// written only on success.
bool ParseInt(const std::string& s, int min, int max, int& out)
{
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max)
        return false;
    out = v;
    return true;
}

// Empty text passes, so a profile without a number survives the round trip as "msn=".
bool AllDigits(const std::string& s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::string FormatStore(const Profile& p)
{
    std::string text = std::string(kHeader) + "\n";
    text += std::string("echo=") + (p.echo ? "1" : "0") + "\n";
    text += std::string("quiet=") + (p.quiet ? "1" : "0") + "\n";
    text += std::string("verbose=") + (p.verbose ? "1" : "0") + "\n";
    text += "msn=" + p.msn + "\n";
    for (int reg = 0; reg < static_cast<int>(p.s.size()); ++reg)
        if (Shown(p, reg))
            text += "s" + std::to_string(reg) + "=" + std::to_string(p.s[reg]) + "\n";
    return text;
}

bool ParseStore(const std::string& text, Profile& out)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader)
        return false;
    Profile p;
    // One mark for each key that must occur. Registers have none, since zero ones may be left out
    // of the file.
    bool echo = false, quiet = false, verbose = false, msn = false;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        auto eq = line.find('=');
        if (eq == std::string::npos)
            return false;
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        int n = 0;
        if (key == "echo" || key == "quiet" || key == "verbose") {
            if (!ParseInt(value, 0, 1, n))
                return false;
            // The key picks both the mark and the member to set: "quiet=1" sets p.quiet and marks
            // quiet as seen. A repeated key is accepted and the last line wins.
            bool& seen = key == "echo" ? echo : key == "quiet" ? quiet : verbose;
            bool Profile::*flag = key == "echo"    ? &Profile::echo
                                  : key == "quiet" ? &Profile::quiet
                                                   : &Profile::verbose;
            p.*flag = n == 1;
            seen = true;
        } else if (key == "msn") {
            if (value.size() > 20 || !AllDigits(value))
                return false;
            p.msn = value;
            msn = true;
        } else if (key.size() > 1 && key[0] == 's') {
            int reg = 0;
            if (!ParseInt(key.substr(1), 0, 255, reg) || !ParseInt(value, 0, 255, n))
                return false;
            p.s[reg] = n;
        } else {
            return false;
        }
    }
    if (!echo || !quiet || !verbose || !msn)
        return false;
    out = p;
    return true;
}

StoreRead ReadStore(const std::string& path, Profile& out, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // *error stays untouched here: a missing file is a result of its own, not a failure to
        // report.
        if (errno == ENOENT)
            return StoreRead::Missing;
        if (error)
            *error = "cannot read " + path + ": " + std::strerror(errno);
        return StoreRead::Bad;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!ParseStore(text.str(), out)) {
        if (error)
            *error = path + " is not a stored profile of revuvodi-adapter-sim";
        return StoreRead::Bad;
    }
    return StoreRead::Read;
}

bool WriteStore(const std::string& path, const Profile& p, std::string* error)
{
    // The process id keeps two running simulators out of each other's temporary file; the same
    // directory keeps the rename within one file system.
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    const std::string text = FormatStore(p);
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    };
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return fail("cannot write " + temp);
    size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than offered, so the next round goes on from done; an
        // interrupted call that wrote nothing is repeated.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            return fail("cannot write " + temp);
        }
        done += static_cast<size_t>(n);
    }
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // empty or partial file.
    if (fsync(fd) != 0) {
        close(fd);
        return fail("cannot sync " + temp);
    }
    if (close(fd) != 0)
        return fail("cannot write " + temp);
    if (std::rename(temp.c_str(), path.c_str()) != 0)
        return fail("cannot rename " + temp + " to " + path);
    return true;
}

} // namespace sim
