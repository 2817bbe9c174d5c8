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

} // namespace

Modem::Modem(ModemSettings settings) : settings_(std::move(settings))
{
    active_ = Factory();
    stored_ = active_;
}

Profile Modem::Factory() const
{
    Profile p;
    p.echo = settings_.echoDefault;
    p.s[96] = settings_.eib == EibMode::Disallow ? 0 : kEibAllowed;
    return p;
}

std::vector<std::string> Modem::Listing(const Profile& p) const
{
    std::vector<std::string> lines;
    lines.push_back("AKTIVES PROFIL:");
    lines.push_back(std::string("E") + (p.echo ? "1" : "0") + " Q" + (p.quiet ? "1" : "0") + " V" +
                    (p.verbose ? "1" : "0"));
    lines.push_back("MSN:" + p.msn);
    lines.push_back("S27:" + Reg(p.s[27]) + " S28:" + Reg(p.s[28]) + " S59:" + Reg(p.s[59]) +
                    " S99:" + Reg(p.s[99]));
    if (settings_.eib != EibMode::Missing) {
        bool allowed = (p.s[96] & kEibAllowed) != 0;
        lines.push_back("S96:" + Reg(p.s[96]) +
                        (allowed ? " EIB-Protokoll erlaubt" : " EIB-Protokoll disabled"));
    }
    return lines;
}

CommandResult Modem::Execute(std::string_view rawLine)
{
    CommandResult r;
    std::string line = Trim(rawLine);
    if (line.size() < 2 || Upper(line[0]) != 'A' || Upper(line[1]) != 'T')
        return r;

    // Work on copies so that a line with an error changes nothing.
    Profile active = active_;
    Profile stored = stored_;
    std::vector<std::string> info;
    bool wrote = false;
    auto fail = [&r] {
        r.final = Final::Error;
        return r;
    };

    std::string_view s(line);
    size_t i = 2;
    while (i < s.size()) {
        char c = Upper(s[i++]);
        int n = 0;
        switch (c) {
        case ' ':
        case '\t': break;
        case 'E':
        case 'Q':
        case 'V':
            if (!Number(s, i, 0, 1, n))
                return fail();
            (c == 'E' ? active.echo : c == 'Q' ? active.quiet : active.verbose) = n == 1;
            break;
        case 'I':
            if (!Number(s, i, 0, 9, n))
                return fail();
            if (n == 0)
                info.push_back(settings_.firmware);
            else if (n == 1)
                info.push_back("Trivo21");
            else
                return fail();
            break;
        case 'Z':
            if (!Number(s, i, 0, 0, n))
                return fail();
            active = stored;
            break;
        case 'H':
            // The adapter keeps no call in command mode, so hanging up has nothing to end.
            if (!Number(s, i, 0, 0, n))
                return fail();
            break;
        case 'S': {
            int reg = 0;
            if (i >= s.size() || !IsDigit(s[i]) || !Number(s, i, 0, 255, reg))
                return fail();
            if (i < s.size() && s[i] == '?') {
                ++i;
                info.push_back(Reg(active.s[reg]));
                break;
            }
            if (i >= s.size() || s[i] != '=')
                return fail();
            ++i;
            int value = 0;
            if (!Number(s, i, 0, 255, value))
                return fail();
            if (reg == 96 && settings_.eib == EibMode::Disallow)
                value = 0;
            active.s[reg] = value;
            break;
        }
        case '&': {
            if (i >= s.size())
                return fail();
            char sub = Upper(s[i++]);
            if (!Number(s, i, 0, 0, n))
                return fail();
            if (sub == 'F') {
                active = Factory();
            } else if (sub == 'W') {
                stored = active;
                wrote = true;
            } else if (sub == 'V') {
                auto listing = Listing(active);
                info.insert(info.end(), listing.begin(), listing.end());
            } else {
                return fail();
            }
            break;
        }
        case '$': {
            if (i >= s.size() || Upper(s[i]) != 'M')
                return fail();
            ++i;
            if (i < s.size() && s[i] == '?') {
                ++i;
                info.push_back(active.msn);
                break;
            }
            if (i >= s.size() || s[i] != '=')
                return fail();
            ++i;
            std::string msn;
            while (i < s.size() && IsDigit(s[i]))
                msn += s[i++];
            if (msn.size() > 20)
                return fail();
            active.msn = msn;
            break;
        }
        case 'D':
            // The rest of the line is the number, blanks included.
            r.dial = ParseDial(s.substr(i));
            i = s.size();
            break;
        default: return fail();
        }
    }

    active_ = active;
    stored_ = stored;
    r.info = std::move(info);
    r.stored = wrote;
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
