// SPDX-License-Identifier: MIT
// Parsing the command line of adapter-sim into its options, and the usage text.
#include "sim/options.h"

#include <charconv>

namespace sim
{

namespace
{

// Accepts s only if all of it is a decimal number within min..max. A leading minus is read, but a
// leading plus or blank is not. On failure out keeps its old value.
bool ParseLong(const std::string& s, long min, long max, long& out)
{
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end check refuses trailing text: "12ms" stops at the m, short of the end. An empty
    // string and a number too big for long come back as an error in ec.
    if (ec != std::errc() || end != s.data() + s.size() || v < min || v > max)
        return false;
    out = v;
    return true;
}

// Adds one fault to f and leaves the others set there alone, so repeated calls accumulate. An
// unknown name or a bad count returns false with f unchanged.
bool ParseFault(const std::string& v, Faults& f)
{
    const std::string hangup = "hangup-after=";
    if (v == "silence")
        f.silence = true;
    else if (v == "split")
        f.split = true;
    else if (v == "long-line")
        f.longLine = true;
    else if (v == "flood" || v == "flood=text") {
        // A bare "flood" means the text kind. There is one floodKind field, so a later flood value
        // replaces the kind set by an earlier one.
        f.flood = true;
        f.floodKind = FloodKind::Text;
    } else if (v == "flood=nul") {
        f.flood = true;
        f.floodKind = FloodKind::Nul;
    } else if (v == "flood=garbage") {
        f.flood = true;
        f.floodKind = FloodKind::Garbage;
    } else if (v == "nul")
        f.nul = true;
    else if (v == "garbage")
        f.garbage = true;
    else if (v.rfind(hangup, 0) == 0) {
        // The count is what follows the prefix: "hangup-after=100" gives 100. Nothing after the
        // equals sign fails, and so does 0, as the range starts at 1.
        long n = 0;
        if (!ParseLong(v.substr(hangup.size()), 1, 1L << 40, n))
            return false;
        f.hangupAfter = n;
    } else
        return false;
    return true;
}

} // namespace

// Each element of args is read as an option or its value, so the program name must not be among
// them. The first error ends parsing with nullopt and a message in error, which may be null. When
// an option is repeated the last value wins, except that faults add up. --help does not end the
// loop, so a bad option after it still fails.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error)
{
    Options o;
    // Tells an explicit "--dial connect" from the default, which the check after the loop needs.
    bool dialGiven = false;
    auto bad = [error](const std::string& msg) -> std::optional<Options> {
        if (error)
            *error = msg;
        return std::nullopt;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        std::string opt = args[i];
        std::optional<std::string> inlineValue;
        // Only the first equals sign splits, so "--fault=flood=nul" gives the option --fault and
        // the value "flood=nul". Short options are not split: "-v=1" stays whole and ends as an
        // unknown option.
        if (auto eq = opt.find('='); opt.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = opt.substr(eq + 1);
            opt = opt.substr(0, eq);
        }
        auto flag = [&]() {
            if (inlineValue)
                throw std::string(opt + " takes no value");
        };
        // Takes the inline value if there is one, even an empty one as in "--area=", else the next
        // argument. Moving i on keeps the loop from reading that argument as an option, so a
        // branch must call this just once and keep the result.
        auto value = [&]() -> std::string {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= args.size())
                throw std::string(opt + " needs a value");
            return args[++i];
        };
        // flag() and value() throw their message as a std::string, so a branch can use them
        // without testing for failure; the catch below turns it into the same result as bad().
        try {
            if (opt == "--help" || opt == "-h") {
                flag();
                o.help = true;
            } else if (opt == "--verbose" || opt == "-v") {
                flag();
                o.verbose = true;
            } else if (opt == "--no-echo") {
                flag();
                o.modem.echoDefault = false;
            } else if (opt == "--firmware") {
                std::string v = value();
                if (v != "210" && v != "210-2")
                    return bad("--firmware must be 210 or 210-2, not '" + v + "'");
                o.modem.firmware = v;
            } else if (opt == "--eib") {
                std::string v = value();
                if (v == "allow")
                    o.modem.eib = EibMode::Allow;
                else if (v == "disallow")
                    o.modem.eib = EibMode::Disallow;
                else if (v == "missing")
                    o.modem.eib = EibMode::Missing;
                else
                    return bad("--eib must be allow, disallow or missing, not '" + v + "'");
            } else if (opt == "--dial") {
                std::string v = value();
                if (v == "connect")
                    o.dial = DialMode::Connect;
                else if (v == "release")
                    o.dial = DialMode::Release;
                else if (v == "silent")
                    o.dial = DialMode::Silent;
                else if (v == "line")
                    o.dial = DialMode::Line;
                else
                    return bad("--dial must be connect, release, silent or line, not '" + v + "'");
                dialGiven = true;
            } else if (opt == "--dial-delay") {
                long ms = 0;
                std::string v = value();
                if (!ParseLong(v, 0, 600000, ms))
                    return bad("--dial-delay needs milliseconds (0..600000), not '" + v + "'");
                o.dialDelayMs = static_cast<int>(ms);
            } else if (opt == "--line") {
                o.lineDir = value();
                // An empty directory is refused here because the checks after the loop read an
                // empty lineDir as no line given.
                if (o.lineDir.empty())
                    return bad("--line needs a directory");
            } else if (opt == "--area") {
                o.area = value();
            } else if (opt == "--name") {
                o.name = value();
                // Refusing a leading dot also rules out "." and "..".
                if (o.name.empty() || o.name.find('/') != std::string::npos || o.name[0] == '.')
                    return bad("--name must be a plain file name, not '" + o.name + "'");
            } else if (opt == "--fault") {
                std::string v = value();
                if (!ParseFault(v, o.faults))
                    return bad("unknown --fault '" + v + "'");
            } else if (opt == "--link") {
                o.link = value();
            } else if (opt == "--record") {
                o.record = value();
            } else if (opt == "--store") {
                o.store = value();
                if (o.store.empty())
                    return bad("--store needs a file");
            } else if (opt == "--seed") {
                long n = 0;
                std::string v = value();
                // The upper limit is the largest 32-bit value, so the cast below keeps the number
                // where unsigned has 32 bits.
                if (!ParseLong(v, 0, 0xffffffffL, n))
                    return bad("--seed needs a number, not '" + v + "'");
                o.seed = static_cast<unsigned>(n);
            } else {
                // Quotes args[i] and not opt, which may have lost its "=value" part by now.
                return bad("unknown option '" + args[i] + "' (see --help)");
            }
        } catch (const std::string& msg) {
            return bad(msg);
        }
    }

    // Done after the loop so that the order of --line and --dial does not matter. "--line d" alone
    // selects Line, while "--line d --dial connect" stays with Connect.
    if (!dialGiven && !o.lineDir.empty())
        o.dial = DialMode::Line;
    if (o.dial == DialMode::Line && o.lineDir.empty())
        return bad("--dial line needs --line DIR");
    return o;
}

// The defaults and ranges in this text are written by hand, so a change to an option above or to
// its default has to be repeated here.
std::string Usage()
{
    return R"(Usage: revuvodi-adapter-sim [OPTION]...
Simulates a Trivo21 ISDN terminal adapter on a pseudo terminal. Prints the slave
device (the serial port to open) as the first line on standard output.

  --firmware 210|210-2     what ATI answers (default 210-2)
  --eib allow|disallow|missing
                           allow: S96 as written, factory 32 (default);
                           disallow: S96 stays 0 ("EIB-Protokoll disabled");
                           missing: the AT&V listing has no S96 line
  --no-echo                command echo off after power-up and AT&F
  --dial connect|release|silent|line
                           result of ATD (default line with --line, else connect)
  --dial-delay MS          time from ATD to its result (default 1500)
  --line DIR               share a simulated ISDN line with the adapters in DIR
  --area CODE              this adapter's own area code on the line (default 089)
  --name NAME              this adapter's name on the line (default the process id)
  --fault F                add a fault, may repeat: silence, split, long-line, flood,
                           flood=nul, flood=garbage, nul, garbage, hangup-after=N
  --seed N                 seed for the garbage faults (default 1)
  --link PATH              symbolic link PATH -> slave device, removed on exit
  --record FILE            append each received byte: "<ms since start> <hex>"
  --store FILE             keep the profile stored with &W in FILE: read at start,
                           written on every &W (a restart is a power cycle)
  --verbose, -v            log commands and replies to standard error
  --help, -h               this text
)";
}

} // namespace sim
