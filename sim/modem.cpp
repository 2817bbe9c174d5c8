// SPDX-License-Identifier: MIT
// The adapter's command interpreter: a command line is split into its commands, each run by
// its own handler from one table of command prefixes; then the wire form of the replies.
#include "sim/modem.h"

#include <cctype>
#include <cstdio>

namespace sim
{

namespace
{

char Upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trim(std::string_view s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && (IsBlank(s[e - 1]) || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string Reg(int v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", v);
    return buf;
}

// Reads a decimal number at s[i]; none there gives `fallback`, as Hayes does for "E" = "E0".
// Returns false when the number does not fit `max`.
bool Number(std::string_view s, size_t& i, int fallback, int max, int& out)
{
    if (i >= s.size() || !IsDigit(s[i])) {
        out = fallback;
        return true;
    }
    long v = 0;
    while (i < s.size() && IsDigit(s[i])) {
        v = v * 10 + (s[i] - '0');
        if (v > max)
            return false;
        ++i;
    }
    out = static_cast<int>(v);
    return true;
}

DialRequest ParseDial(std::string_view rest)
{
    std::string raw(rest);
    while (!raw.empty() && IsBlank(raw.back()))
        raw.pop_back();
    // A tone or pulse modifier makes no difference on ISDN.
    if (!raw.empty() && (Upper(raw[0]) == 'T' || Upper(raw[0]) == 'P'))
        raw.erase(0, 1);
    DialRequest d;
    d.number = raw;
    size_t blank = raw.find(' ');
    if (blank == std::string::npos) {
        d.subscriber = Trim(raw);
    } else {
        d.area = Trim(std::string_view(raw).substr(0, blank));
        d.subscriber = Trim(std::string_view(raw).substr(blank + 1));
    }
    return d;
}

// One command line being run. The handlers work on copies of the profiles, so that a line
// with an error changes nothing.
struct CommandLine {
    const Modem& modem;
    std::string_view s;
    size_t i; // next character after the command's prefix
    Profile active;
    Profile stored;
    std::vector<std::string> info;
    std::optional<DialRequest> dial;
    bool wrote = false;
};

std::vector<std::string> Listing(const ModemSettings& settings, const Profile& p)
{
    std::vector<std::string> lines;
    lines.push_back("AKTIVES PROFIL:");
    lines.push_back(std::string("E") + (p.echo ? "1" : "0") + " Q" + (p.quiet ? "1" : "0") + " V" +
                    (p.verbose ? "1" : "0"));
    lines.push_back("MSN:" + p.msn);
    lines.push_back("S27:" + Reg(p.s[27]) + " S28:" + Reg(p.s[28]) + " S59:" + Reg(p.s[59]) +
                    " S99:" + Reg(p.s[99]));
    if (settings.eib != EibMode::Missing) {
        bool allowed = (p.s[96] & kEibAllowed) != 0;
        lines.push_back("S96:" + Reg(p.s[96]) +
                        (allowed ? " EIB-Protokoll erlaubt" : " EIB-Protokoll disabled"));
    }
    return lines;
}

// Each handler runs one command whose prefix has been read; false means ERROR.

bool Blank(CommandLine&)
{
    return true;
}

bool Flag(CommandLine& c, bool Profile::*flag)
{
    int n = 0;
    if (!Number(c.s, c.i, 0, 1, n))
        return false;
    c.active.*flag = n == 1;
    return true;
}

bool Echo(CommandLine& c)
{
    return Flag(c, &Profile::echo);
}

bool Quiet(CommandLine& c)
{
    return Flag(c, &Profile::quiet);
}

bool Verbose(CommandLine& c)
{
    return Flag(c, &Profile::verbose);
}

// I0 (or I) the firmware, I1 the model.
bool Identify(CommandLine& c)
{
    int n = 0;
    if (!Number(c.s, c.i, 0, 9, n) || n > 1)
        return false;
    c.info.push_back(n == 0 ? c.modem.Settings().firmware : "Trivo21");
    return true;
}

bool RestoreStored(CommandLine& c)
{
    int n = 0;
    if (!Number(c.s, c.i, 0, 0, n))
        return false;
    c.active = c.stored;
    return true;
}

// The adapter keeps no call in command mode, so hanging up has nothing to end.
bool HangUp(CommandLine& c)
{
    int n = 0;
    return Number(c.s, c.i, 0, 0, n);
}

// Sn? reads a register, Sn=v writes it.
bool Register(CommandLine& c)
{
    int reg = 0;
    if (c.i >= c.s.size() || !IsDigit(c.s[c.i]) || !Number(c.s, c.i, 0, 255, reg))
        return false;
    if (c.i < c.s.size() && c.s[c.i] == '?') {
        ++c.i;
        c.info.push_back(Reg(c.active.s[reg]));
        return true;
    }
    if (c.i >= c.s.size() || c.s[c.i] != '=')
        return false;
    ++c.i;
    int value = 0;
    if (!Number(c.s, c.i, 0, 255, value))
        return false;
    if (reg == 96 && c.modem.Settings().eib == EibMode::Disallow)
        value = 0;
    c.active.s[reg] = value;
    return true;
}

bool FactorySettings(CommandLine& c)
{
    int n = 0;
    if (!Number(c.s, c.i, 0, 0, n))
        return false;
    c.active = c.modem.Factory();
    return true;
}

bool Store(CommandLine& c)
{
    int n = 0;
    if (!Number(c.s, c.i, 0, 0, n))
        return false;
    c.stored = c.active;
    c.wrote = true;
    return true;
}

bool ViewProfile(CommandLine& c)
{
    int n = 0;
    if (!Number(c.s, c.i, 0, 0, n))
        return false;
    auto listing = Listing(c.modem.Settings(), c.active);
    c.info.insert(c.info.end(), listing.begin(), listing.end());
    return true;
}

// $M? reads the adapter's own number, $M=digits sets it (at most 20).
bool Msn(CommandLine& c)
{
    if (c.i < c.s.size() && c.s[c.i] == '?') {
        ++c.i;
        c.info.push_back(c.active.msn);
        return true;
    }
    if (c.i >= c.s.size() || c.s[c.i] != '=')
        return false;
    ++c.i;
    std::string msn;
    while (c.i < c.s.size() && IsDigit(c.s[c.i]))
        msn += c.s[c.i++];
    if (msn.size() > 20)
        return false;
    c.active.msn = msn;
    return true;
}

// The rest of the line is the number, blanks included.
bool Dial(CommandLine& c)
{
    c.dial = ParseDial(c.s.substr(c.i));
    c.i = c.s.size();
    return true;
}

struct Command {
    const char* prefix; // matched without regard to case
    bool (*run)(CommandLine&);
};

// clang-format off
const Command kCommands[] = {
    {" ",  Blank},           // blanks between commands
    {"\t", Blank},
    {"E",  Echo},            // E0 E1
    {"Q",  Quiet},           // Q0 Q1: result codes on, off
    {"V",  Verbose},         // V0 V1: numeric or text result codes
    {"I",  Identify},        // I0 firmware, I1 model
    {"Z",  RestoreStored},   // active profile from the stored one
    {"H",  HangUp},
    {"S",  Register},        // Sn? Sn=v
    {"&F", FactorySettings},
    {"&W", Store},           // stored profile from the active one
    {"&V", ViewProfile},     // the profile listing with its S96 line
    {"$M", Msn},             // $M? $M=digits
    {"D",  Dial},            // the rest of the line is the number
};
// clang-format on

// The command whose prefix stands at s[i], with i moved past the prefix; nullptr for none.
const Command* FindCommand(std::string_view s, size_t& i)
{
    for (const Command& command : kCommands) {
        std::string_view prefix(command.prefix);
        if (s.size() - i < prefix.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < prefix.size(); ++k)
            same = same && Upper(s[i + k]) == prefix[k];
        if (same) {
            i += prefix.size();
            return &command;
        }
    }
    return nullptr;
}

} // namespace

Modem::Modem(ModemSettings settings) : settings_(std::move(settings))
{
    active_ = Factory();
    stored_ = active_;
}

void Modem::PowerUp(const Profile& stored)
{
    stored_ = stored;
    if (settings_.eib == EibMode::Disallow)
        stored_.s[96] = 0;
    active_ = stored_;
}

Profile Modem::Factory() const
{
    Profile p;
    p.echo = settings_.echoDefault;
    p.s[96] = settings_.eib == EibMode::Disallow ? 0 : kEibAllowed;
    return p;
}

CommandResult Modem::Execute(std::string_view rawLine)
{
    CommandResult r;
    std::string line = Trim(rawLine);
    if (line.size() < 2 || Upper(line[0]) != 'A' || Upper(line[1]) != 'T')
        return r;

    CommandLine c{*this, line, 2, active_, stored_, {}, {}, false};
    while (c.i < c.s.size()) {
        const Command* command = FindCommand(c.s, c.i);
        if (command == nullptr || !command->run(c)) {
            r.final = Final::Error;
            return r;
        }
    }

    active_ = c.active;
    stored_ = c.stored;
    r.info = std::move(c.info);
    r.dial = std::move(c.dial);
    r.stored = c.wrote;
    r.final = r.dial ? Final::Pending : Final::Ok;
    return r;
}

std::vector<WireLine> WireInfo(const std::vector<std::string>& lines, const Profile& p)
{
    std::vector<WireLine> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        WireLine w;
        w.prefix = p.verbose && i == 0 ? "\r\n" : "";
        w.text = lines[i];
        w.suffix = "\r\n";
        out.push_back(std::move(w));
    }
    return out;
}

std::vector<WireLine> WireResult(std::string_view text, Code code, const Profile& p)
{
    if (p.quiet)
        return {};
    WireLine w;
    if (p.verbose) {
        w.prefix = "\r\n";
        w.text = std::string(text);
        w.suffix = "\r\n";
    } else {
        w.text = std::to_string(static_cast<int>(code));
        w.suffix = "\r";
    }
    w.isOk = code == Code::Ok;
    return {w};
}

std::vector<WireLine> WireReply(const CommandResult& r, const Profile& p)
{
    std::vector<WireLine> out;
    if (r.final == Final::None)
        return out;
    if (r.final != Final::Error)
        out = WireInfo(r.info, p);
    if (r.final == Final::Ok) {
        auto res = WireResult("OK", Code::Ok, p);
        out.insert(out.end(), res.begin(), res.end());
    } else if (r.final == Final::Error) {
        out = WireResult("ERROR", Code::Error, p);
    }
    return out;
}

} // namespace sim
